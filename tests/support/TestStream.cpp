/*
 * Builds a short MPEG transport stream with ffmpeg and returns the file's bytes. The video comes
 * from the lavfi source named by `source`, at `size` and 25 frames a second, and the audio is a
 * 440 Hz sine tone. The output goes to stream.ts in `dir`, replacing any earlier file; an empty
 * result means failure.
 */
#include "TestStream.h"

#include <QFile>
#include <QProcess>

QByteArray makeTestStream(const QString& dir, int seconds, const QString& size, const QString& source)
{
    const QString path = dir + QStringLiteral("/stream.ts");
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-loglevel",
                  "error",
                  "-y",
                  "-f",
                  "lavfi",
                  "-i",
                  QStringLiteral("%1=size=%2:rate=25:duration=%3").arg(source, size).arg(seconds),
                  "-f",
                  "lavfi",
                  "-i",
                  QStringLiteral("sine=frequency=440:duration=%1").arg(seconds),
                  "-c:v",
                  "libx264",
                  "-preset",
                  "ultrafast",
                  "-g",
                  "25",
                  "-pix_fmt",
                  "yuv420p",
                  "-c:a",
                  "aac",
                  "-f",
                  "mpegts",
                  path});
    // Waits up to 60 seconds. A missing ffmpeg, a timeout, a non-zero exit or an unreadable file
    // all give an empty array; on a timeout, the QProcess destructor kills the encoder that is
    // still running.
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        return {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}
