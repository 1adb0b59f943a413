/*
 * Buffers calls meant for a playback engine until the real one is handed in. forward wraps each
 * call as a closure. It runs the closure at once when the real engine exists and otherwise appends
 * it to m_pending. become takes ownership of the real engine and relays its signals as this
 * object's own. It also puts the real engine's surface into the frame that createVideoSurface made
 * earlier, then replays the queue in order.
 */
#include "DeferredPlaybackEngine.h"

#include "VideoSurfaces.h"

#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// The frame the real surface fills later. It is a surface itself for the control, so clearing the
// picture reaches the real one once it is there; before that there is no picture to clear.
class DeferredVideoFrame : public QWidget, public VideoSurface
{
public:
    // No margins, so the real surface covers the frame exactly.
    explicit DeferredVideoFrame(QWidget* parent) : QWidget(parent)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    void fill(QWidget* surface)
    {
        m_surface = surface;
        layout()->addWidget(surface);
        surface->show();
    }
    void clearPicture() override
    {
        // The QPointer turns null if the surface is destroyed, and dynamic_cast of null yields
        // null, so nothing is called before fill or after the surface is gone.
        if (auto* real = dynamic_cast<VideoSurface*>(m_surface.data()))
            real->clearPicture();
    }

private:
    QPointer<QWidget> m_surface;
};

} // namespace

DeferredPlaybackEngine::~DeferredPlaybackEngine() = default;

void DeferredPlaybackEngine::forward(std::function<void(PlaybackEngine&)> call)
{
    if (m_real) {
        call(*m_real);
        return;
    }
    m_pending.push_back(std::move(call));
}

void DeferredPlaybackEngine::open(const QUrl& url)
{
    forward([url](PlaybackEngine& e) { e.open(url); });
    // Emitted on every open while no engine exists; queued stops, volume or seek changes do not
    // emit it.
    if (!m_real)
        Q_EMIT wanted();
}

// Kept until the engine comes: the answer meanwhile fills its bounded buffer and then waits.
void DeferredPlaybackEngine::openHandedOver(const QUrl& url, const HandedOverStream::Handle& stream)
{
    forward([url, stream](PlaybackEngine& e) { e.openHandedOver(url, stream); });
    if (!m_real)
        Q_EMIT wanted();
}

void DeferredPlaybackEngine::stop()
{
    forward([](PlaybackEngine& e) { e.stop(); });
}
void DeferredPlaybackEngine::setPaused(bool paused)
{
    forward([paused](PlaybackEngine& e) { e.setPaused(paused); });
}
void DeferredPlaybackEngine::setVolume(int volume)
{
    forward([volume](PlaybackEngine& e) { e.setVolume(volume); });
}
void DeferredPlaybackEngine::setMute(bool mute)
{
    forward([mute](PlaybackEngine& e) { e.setMute(mute); });
}
void DeferredPlaybackEngine::setStretchToFit(bool stretch)
{
    forward([stretch](PlaybackEngine& e) { e.setStretchToFit(stretch); });
}
void DeferredPlaybackEngine::seek(double seconds)
{
    forward([seconds](PlaybackEngine& e) { e.seek(seconds); });
}

QWidget* DeferredPlaybackEngine::createVideoSurface(QWidget* parent)
{
    m_frame = new DeferredVideoFrame(parent);
    return m_frame;
}

void DeferredPlaybackEngine::become(std::unique_ptr<PlaybackEngine> real)
{
    // Only the first non-null engine is taken; an engine passed in later is destroyed when this
    // returns.
    if (m_real || !real)
        return;
    m_real = std::move(real);
    PlaybackEngine* e = m_real.get();
    // Signal-to-signal connections, so whoever listens to this object hears the real engine's
    // reports.
    connect(e, &PlaybackEngine::connected, this, &PlaybackEngine::connected);
    connect(e, &PlaybackEngine::buffering, this, &PlaybackEngine::buffering);
    connect(e, &PlaybackEngine::playing, this, &PlaybackEngine::playing);
    connect(e, &PlaybackEngine::pausedChanged, this, &PlaybackEngine::pausedChanged);
    connect(e, &PlaybackEngine::frameRendered, this, &PlaybackEngine::frameRendered);
    connect(e, &PlaybackEngine::openFailed, this, &PlaybackEngine::openFailed);
    connect(e, &PlaybackEngine::ended, this, &PlaybackEngine::ended);
    connect(e, &PlaybackEngine::positionChanged, this, &PlaybackEngine::positionChanged);
    connect(e, &PlaybackEngine::titleChanged, this, &PlaybackEngine::titleChanged);
    // Only an engine that makes pictures fills the frame, and only if createVideoSurface was
    // called and its frame still exists; m_frame is only ever set to a DeferredVideoFrame, which
    // makes the static_cast valid.
    if (auto* output = dynamic_cast<VideoOutput*>(e); output && m_frame) {
        static_cast<DeferredVideoFrame*>(m_frame.data())->fill(output->createVideoSurface(m_frame));
    }
    // Example: open(url) then setVolume(30) before the engine comes leaves two closures, which
    // become replays as open, then setVolume. The swap empties m_pending first, and since m_real
    // is already set, calls made during the replay run directly.
    std::vector<std::function<void(PlaybackEngine&)>> pending;
    pending.swap(m_pending);
    for (auto& call : pending)
        call(*e);
}
