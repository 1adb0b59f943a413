#pragma once

// Property and command names of the playback engine that the engine wrapper sets, observes and
// sends. The core's start-up options live with the core (MpvCore.cpp).
namespace mpvnames {

inline constexpr char Volume[] = "volume";
inline constexpr char Mute[] = "mute";
inline constexpr char Pause[] = "pause";
inline constexpr char KeepAspect[] = "keepaspect";
inline constexpr char VideoUnscaled[] = "video-unscaled";
// Per-file option: RTSP transport; "lavf" lets the demuxer try UDP, then TCP.
inline constexpr char RtspTransport[] = "rtsp-transport";
inline constexpr char RtspTransportAuto[] = "lavf";
// Per-file option: the core's cache, which it gives network streams by itself.
inline constexpr char Cache[] = "cache";
inline constexpr char PausedForCache[] = "paused-for-cache";
inline constexpr char CacheBufferingState[] = "cache-buffering-state";
inline constexpr char TimePos[] = "time-pos";
inline constexpr char Duration[] = "duration";
inline constexpr char Seekable[] = "seekable";
inline constexpr char VoConfigured[] = "vo-configured";
// The now-playing title an internet radio sends in its stream (StreamTitle).
inline constexpr char IcyTitle[] = "metadata/by-key/icy-title";

inline constexpr char AudioOutput[] = "ao";

inline constexpr char LoadFile[] = "loadfile";
inline constexpr char Replace[] = "replace";
inline constexpr char Stop[] = "stop";
inline constexpr char Seek[] = "seek";
inline constexpr char Absolute[] = "absolute";

// Log levels asked for: the reason an open fails is only told at the verbose level.
inline constexpr char LogVerbose[] = "v";
inline constexpr char LogWarnings[] = "warn";

// Observation ids.
enum Observed : unsigned long long {
    ObsPause = 1,
    ObsPausedForCache,
    ObsBufferingState,
    ObsTimePos,
    ObsDuration,
    ObsSeekable,
    ObsVoConfigured,
    ObsIcyTitle
};

} // namespace mpvnames
