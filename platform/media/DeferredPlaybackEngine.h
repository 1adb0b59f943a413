#pragma once

#include "PlaybackEngine.h"
#include "VideoOutput.h"

#include <QPointer>

#include <functional>
#include <vector>

// Stands in for the playback engine while its module is still loading, so a player can be made
// and painted before the engine exists. Every call is kept, in order, and replayed on the real
// engine once it comes; its reports are passed on as this engine's own. Its picture surface is a
// frame the real surface fills later.
class DeferredPlaybackEngine : public PlaybackEngine, public VideoOutput
{
    Q_OBJECT
public:
    using PlaybackEngine::PlaybackEngine;
    ~DeferredPlaybackEngine() override;

    void open(const QUrl& url) override;
    void openHandedOver(const QUrl& url, const HandedOverStream::Handle& stream) override;
    void stop() override;
    void setPaused(bool paused) override;
    void setVolume(int volume) override;
    void setMute(bool mute) override;
    void setStretchToFit(bool stretch) override;
    void seek(double seconds) override;

    QWidget* createVideoSurface(QWidget* parent) override;

    // Hands over to the real engine: its surface goes into the frame, the kept calls are replayed.
    void become(std::unique_ptr<PlaybackEngine> real);
    PlaybackEngine* real() const { return m_real.get(); }
    // Calls kept for the real engine (for tests).
    size_t pendingCalls() const { return m_pending.size(); }

Q_SIGNALS:
    // The first call that needs the engine came before it: whoever loads it should hurry.
    void wanted();

private:
    void forward(std::function<void(PlaybackEngine&)> call);

    std::unique_ptr<PlaybackEngine> m_real;
    std::vector<std::function<void(PlaybackEngine&)>> m_pending;
    QPointer<QWidget> m_frame;
};
