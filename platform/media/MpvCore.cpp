#include "MpvCore.h"

#include "Timeouts.h"

#include <QFileInfo>
#include <QString>

#include <mpv/client.h>

#include <atomic>
#include <clocale>
#include <mutex>
#include <stdexcept>
#include <unistd.h>

namespace {

// Nothing read from or written to disk, no scripts, no downloader, no key bindings of its own.
const char* const kOptions[][2] = {
    {"config", "no"},
    {"terminal", "no"},
    {"load-scripts", "no"},
    {"ytdl", "no"},
    {"input-default-bindings", "no"},
    {"input-builtin-bindings", "no"},
    {"input-vo-keyboard", "no"},
    {"osc", "no"},
    {"load-stats-overlay", "no"},
    {"load-osd-console", "no"},
    {"load-auto-profiles", "no"},
    {"save-position-on-quit", "no"},
    {"resume-playback", "no"},
    {"cache-on-disk", "no"},
    // Live channels cannot be seeked: packets already played are rarely needed again (the
    // engine's default keeps 50 MiB of them, which a live channel fills in minutes). A little is
    // kept: a station's title changes are applied from it (none at all loses every title). Ahead,
    // some seconds ride out a slow network; the default would read a whole file into memory.
    {"demuxer-max-back-bytes", "1MiB"},
    {"cache-secs", "20"},
    {"demuxer-max-bytes", "32MiB"},
    {"stop-screensaver", "no"},
    {"osd-level", "0"},
    {"idle", "yes"},
    {"vo", "libmpv"},
    {"video-timing-offset", "0"},
    {"user-agent", "Lumivo/5.5"},
    {"audio-client-name", "Lumivo"},
    // https streams are checked like any other https answer (the engine's default is not to).
    {"tls-verify", "yes"},
};

// The system's bundle of trusted authorities, where the distributions put it.
const char* systemCaBundle()
{
    for (const char* path : {"/etc/ssl/certs/ca-certificates.crt", "/etc/pki/tls/certs/ca-bundle.crt",
                             "/etc/ssl/ca-bundle.pem", "/etc/ssl/cert.pem"})
        if (::access(path, R_OK) == 0)
            return path;
    return nullptr;
}

std::atomic<bool> g_noAudioDevice{false};

// The sound server's client library makes its runtime folder when it looks for a server, also
// when none runs, and the system's ALSA set-up may route the default device through it too. Where
// no server socket is there to find, the engine looks only at the outputs that need no such
// server, and the library is told the one address it would have tried, so it neither makes a
// folder nor starts a server; a machine without one keeps nothing behind.
const char* audioOutputsWithoutAbsentServer()
{
    static const bool serverThere = [] {
        if (!qEnvironmentVariableIsEmpty("PULSE_SERVER"))
            return true;
        QString folder = qEnvironmentVariable("PULSE_RUNTIME_PATH");
        if (folder.isEmpty() && !qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
            folder = qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/pulse");
        const QString socket = folder.isEmpty() ? QString() : folder + QStringLiteral("/native");
        if (!socket.isEmpty() && QFileInfo::exists(socket))
            return true;
        qputenv("PULSE_SERVER",
                "unix:" + (socket.isEmpty() ? QByteArray("/nonexistent/pulse/native") : socket.toLocal8Bit()));
        return false;
    }();
    return serverThere ? nullptr : "pipewire,alsa";
}

// The sound server's client library writes a cookie into the user's folder when it finds none,
// though a local server knows its clients by their credentials and never asks for one. Where
// the user has no cookie, the library is handed one that reads as zeros and takes no writes;
// a cookie the user has (or one named in the environment) is used as it is.
void keepSoundCookieUnwritten()
{
    if (qEnvironmentVariableIsSet("PULSE_COOKIE"))
        return;
    const QString home = qEnvironmentVariable("HOME");
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() && !home.isEmpty())
        config = home + QStringLiteral("/.config");
    if ((!config.isEmpty() && QFileInfo::exists(config + QStringLiteral("/pulse/cookie")))
        || (!home.isEmpty() && QFileInfo::exists(home + QStringLiteral("/.pulse-cookie"))))
        return;
    qputenv("PULSE_COOKIE", "/dev/zero");
}

} // namespace

void MpvCore::noAudioDeviceFound() { g_noAudioDevice = true; }
bool MpvCore::audioDeviceMissing() { return g_noAudioDevice; }

std::shared_ptr<MpvCore> MpvCore::create(const Options& options)
{
    // The engine parses numbers with C conventions whatever the user's locale.
    std::setlocale(LC_NUMERIC, "C");
    static std::once_flag cookieKept;
    std::call_once(cookieKept, keepSoundCookieUnwritten);
    mpv_handle* h = mpv_create();
    if (!h)
        throw std::runtime_error("playback engine: cannot create a core");
    for (const auto& [name, value] : kOptions)
        mpv_set_option_string(h, name, value);
    // Bounded waits on every network open, inside the wrapper's own watchdog.
    const QByteArray networkSeconds = QByteArray::number(double(timeouts::EngineNetwork.count()) / 1000.0);
    const QByteArray ffmpegMicroseconds = "timeout=" + QByteArray::number(qint64(timeouts::FfmpegIo.count()) * 1000);
    mpv_set_option_string(h, "network-timeout", networkSeconds.constData());
    mpv_set_option_string(h, "demuxer-lavf-o", ffmpegMicroseconds.constData());
    if (const char* bundle = systemCaBundle())
        mpv_set_option_string(h, "tls-ca-file", bundle);
    if (options.audioOutput)
        mpv_set_option_string(h, "ao", options.audioOutput);
    else if (audioDeviceMissing())
        mpv_set_option_string(h, "ao", "null");
    else if (const char* outputs = audioOutputsWithoutAbsentServer())
        mpv_set_option_string(h, "ao", outputs);
    mpv_request_log_messages(h, "warn");
    if (mpv_initialize(h) < 0) {
        mpv_terminate_destroy(h);
        throw std::runtime_error("playback engine: cannot start a core");
    }
    return std::shared_ptr<MpvCore>(new MpvCore(h));
}

MpvCore::~MpvCore() { mpv_terminate_destroy(m_handle); }
