#pragma once

#include "HandedOverStream.h"
#include "PlaybackStatus.h"

#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>

// The engine that plays one stream at a time for a playback session.
//
// Every report concerns the most recent open(): whatever an earlier stream still reports is
// dropped inside the engine, so a replaced stream never reaches the session. All reports come on
// the GUI thread, never from inside the call that caused them.
//
// After open(url), one attempt runs through these stages:
//   connected()                      once, when the source answers and data arrives
//   buffering(percent)               any number of times, before and while playing
//   playing()                        playback runs; the first picture is on its way
//   frameRendered()                  each picture of this stream that reached a surface
//   positionChanged(seconds, dur)    while playing; dur 0 for a live stream
//   pausedChanged(paused)            after setPaused, and when the engine pauses by itself
//   titleChanged(title)              the stream's own now-playing title (a radio's song), made
//                                    safe to show; empty when the stream stops naming one
// and ends in exactly one terminal report:
//   openFailed(failure, detail)      it never played: refused, not found, timed out, ...
//   ended(failure)                   it played and stopped: None for the end of a recorded
//                                    file, Interrupted (or another reason) for a drop
// stop() and a new open() end the attempt without any terminal report. An open that hangs is
// ended by the engine itself with openFailed(TimedOut) within its watchdog time.
class PlaybackEngine : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~PlaybackEngine() override = default;

    // Replaces whatever plays with `url` and starts it.
    virtual void open(const QUrl& url) = 0;
    // The same, for an address whose answer the resolver already holds open (see
    // HandedOverStream): the engine reads `stream` instead of asking the server again. What it
    // reports is the same as for open(url); `url` stays the stream's address (logs, reopening).
    // An engine that cannot read a handed-over answer lets it go and opens `url` itself.
    virtual void openHandedOver(const QUrl& url, const HandedOverStream::Handle& stream)
    {
        Q_UNUSED(stream);
        open(url);
    }
    virtual void stop() = 0;
    virtual void setPaused(bool paused) = 0;
    virtual void setVolume(int volume) = 0;
    virtual void setMute(bool mute) = 0;
    // True: the picture fills the surface as far as its shape allows; false: its own size, scaled
    // down only when larger. Either way it keeps its display aspect, with black bars around it.
    virtual void setStretchToFit(bool stretch) = 0;
    virtual void seek(double seconds) = 0;

Q_SIGNALS:
    void connected();
    void buffering(int percent);
    void playing();
    void pausedChanged(bool paused);
    void frameRendered();
    void openFailed(PlaybackFailure failure, const QString& detail);
    void ended(PlaybackFailure failure);
    void positionChanged(double seconds, double duration);
    void titleChanged(const QString& title);
};

using PlaybackEngineFactory = std::function<std::unique_ptr<PlaybackEngine>()>;
