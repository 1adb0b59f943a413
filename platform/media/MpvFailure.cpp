#include "MpvFailure.h"

#include "Timeouts.h"

#include <mpv/client.h>

#include <QRegularExpression>

namespace {

// What one log line says, read from the forms the engine and FFmpeg write.
struct LineFacts
{
    int httpStatus = 0;
    PlaybackFailure connect = PlaybackFailure::None; // from a failed connect or name lookup
    bool certificate = false;
    bool noFormat = false;
};

// Addresses in log lines carry ports, paths and names that must never be read as a reason.
QString withoutAddresses(QString text)
{
    static const QRegularExpression address(QStringLiteral(R"([A-Za-z][A-Za-z0-9+.\-]*://\S*)"));
    return text.replace(address, QStringLiteral("<address>"));
}

PlaybackFailure failureForErrno(const QString& text)
{
    const QString t = text.trimmed().toLower();
    if (t == u"connection refused")
        return PlaybackFailure::Refused;
    if (t == u"connection timed out" || t == u"operation timed out")
        return PlaybackFailure::TimedOut;
    if (t == u"network is unreachable" || t == u"no route to host")
        return PlaybackFailure::Refused;
    return PlaybackFailure::Other;
}

LineFacts readLine(const QString& line)
{
    LineFacts facts;
    // "ffmpeg: http: HTTP error 404 Not Found" — the status FFmpeg's HTTP client received.
    static const QRegularExpression httpError(QStringLiteral(R"(^ffmpeg(?:/\w+)?: \w+: HTTP error (\d{3})\b)"));
    // "ffmpeg: rtsp: method DESCRIBE failed: 404 Not Found" — the same for RTSP.
    static const QRegularExpression rtspError(
        QStringLiteral(R"(^ffmpeg(?:/\w+)?: rtsp: method \w+ failed: (\d{3})\b)"));
    // "ffmpeg: tcp: Connection to <address> failed: Connection refused" — the errno of a connect.
    static const QRegularExpression connectFailed(
        QStringLiteral(R"(^ffmpeg(?:/\w+)?: \w+: Connection to <address> failed: ([^:]+)$)"));
    // "ffmpeg: tcp: Failed to resolve hostname <name>: Name or service not known".
    static const QRegularExpression unresolved(
        QStringLiteral(R"(^ffmpeg(?:/\w+)?: \w+: Failed to resolve hostname \S+: )"));
    // "ffmpeg: tls: Peer certificate failed verification" and the TLS libraries' own words.
    static const QRegularExpression tls(QStringLiteral(R"(^ffmpeg(?:/\w+)?: tls: .*(certificate|verif))"),
                                        QRegularExpression::CaseInsensitiveOption);
    // "lavf: No format found, try lowering probescore or forcing the format."
    static const QRegularExpression noFormat(
        QStringLiteral(R"(^(lavf: No format found|cplayer: Failed to recognize file format))"));

    const QString text = withoutAddresses(line);
    QRegularExpressionMatch m;
    if ((m = httpError.match(text)).hasMatch() || (m = rtspError.match(text)).hasMatch())
        facts.httpStatus = m.captured(1).toInt();
    else if ((m = connectFailed.match(text)).hasMatch())
        facts.connect = failureForErrno(m.captured(1));
    else if (unresolved.match(text).hasMatch())
        facts.connect = PlaybackFailure::HostNotFound;
    else if (tls.match(text).hasMatch())
        facts.certificate = true;
    else if (noFormat.match(text).hasMatch())
        facts.noFormat = true;
    return facts;
}

} // namespace

MpvFailure mpvFailure(const MpvFailureFacts& facts)
{
    int httpStatus = 0;
    PlaybackFailure connect = PlaybackFailure::None;
    bool certificate = false;
    bool noFormat = false;
    for (const QString& line : facts.log) {
        const LineFacts f = readLine(line);
        // The last answer counts: a redirect's target may answer differently from the first.
        if (f.httpStatus)
            httpStatus = f.httpStatus;
        if (f.connect != PlaybackFailure::None)
            connect = f.connect;
        certificate = certificate || f.certificate;
        noFormat = noFormat || f.noFormat;
    }
    // A server's own answer is the most definite fact; then whether a connection was made at all.
    if (httpStatus) {
        const PlaybackFailure byStatus = failureForHttpStatus(httpStatus);
        if (byStatus != PlaybackFailure::None)
            return {byStatus, httpStatus};
    }
    if (connect != PlaybackFailure::None)
        return {connect, 0};
    if (certificate)
        return {PlaybackFailure::Certificate, 0};
    if (noFormat || facts.endOfFile || facts.endError == MPV_ERROR_UNKNOWN_FORMAT)
        return {PlaybackFailure::NotAStream, 0};
    // FFmpeg gives up on a silent server without a word: its own wait having passed is the fact.
    if (facts.endError == MPV_ERROR_LOADING_FAILED && facts.elapsedMs >= timeouts::FfmpegIo.count() * 9 / 10)
        return {PlaybackFailure::TimedOut, 0};
    return {PlaybackFailure::Other, 0};
}
