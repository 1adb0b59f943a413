#pragma once

#include <chrono>

// Every bound on waiting for the network or the engine, in one place.
//
// They nest, innermost first, so that each layer hears the inner one's own reason before its own
// bound runs out and a user never sees "timed out" where a clearer reason was on its way:
//
//   connect attempt (3 s)      one address of a name; the next address gets its turn
//   FFmpeg I/O (5 s)           one read or connect inside the engine
//   engine network (10 s)      the engine's own network wait, above FFmpeg's
//   playlist resolve (10 s)    one playlist fetched, redirects included
//   engine watchdog (15 s)     one open in the engine, every form of an mms address together
//                              (the first mms form gets half, above FFmpeg's wait)
//   session open (30 s)        one URL written, every playlist and stream it leads to
//   reconnect budget (30 s)    reopening a dropped live stream, counted from the drop
//
// Outside the nesting: the engine's log lines that tell why an open failed may come just after
// the failure (log wait), the program ends within the exit grace whatever still runs, and the
// start's check that the playback engine can start gets the module check's time before it is
// given up (it has no network to wait for; the bound only covers a machine that is very slow).
namespace timeouts {

using namespace std::chrono_literals;
using Ms = std::chrono::milliseconds;

inline constexpr Ms ConnectAttempt = 3s;
inline constexpr Ms FfmpegIo = 5s;
inline constexpr Ms EngineNetwork = 10s;
inline constexpr Ms PlaylistResolve = 10s;
inline constexpr Ms EngineWatchdog = 15s;
inline constexpr Ms SessionOpen = 30s;
inline constexpr Ms ReconnectBudget = 30s;
inline constexpr Ms StableRun = 30s; // a live stream that ran this long earns a full reconnect budget anew

inline constexpr Ms EngineLogWait = 60ms;
inline constexpr Ms ExitGrace = 1500ms;
inline constexpr Ms ModuleCheck = 60s;

// The first of the two mms forms (MMS over HTTP, then MMS over TCP) gets this share of the watchdog.
inline constexpr Ms mmsFirstFormWatchdog(Ms watchdog) { return watchdog / 2; }

inline constexpr int ms(Ms d) { return int(d.count()); }

static_assert(ConnectAttempt < FfmpegIo && FfmpegIo < EngineNetwork);
static_assert(ConnectAttempt < PlaylistResolve);
static_assert(PlaylistResolve < EngineWatchdog && EngineNetwork < EngineWatchdog);
static_assert(FfmpegIo < mmsFirstFormWatchdog(EngineWatchdog));
static_assert(EngineWatchdog < SessionOpen);

} // namespace timeouts
