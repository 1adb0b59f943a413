#include "HandedOverStream.h"

#include "HttpFetch.h"

#include <utility>

HandedOverStream::Handle HandedOverStream::adopt(HttpFetch* fetch, const QByteArray& already, const Limits& limits)
{
    // Dropped from the event loop: the last handle may go inside one of the answer's own signals.
    return Handle(new HandedOverStream(fetch, already, limits), [](HandedOverStream* stream) {
        stream->closeConnection();
        stream->deleteLater();
    });
}

HandedOverStream::HandedOverStream(HttpFetch* fetch, const QByteArray& already, const Limits& limits)
    : m_fetch(fetch),
      m_buffer(std::make_shared<StreamBuffer>(limits.bufferBytes, limits.readTimeout)),
      m_pending(already),
      m_url(fetch->url()),
      m_contentType(fetch->header("Content-Type"))
{
    fetch->setParent(this);
    connect(fetch, &HttpFetch::readyRead, this, &HandedOverStream::pump);
    connect(fetch, &HttpFetch::finished, this, &HandedOverStream::pump);
    // Called on the reader's thread: only queue a pump here, once.
    m_buffer->setWake([this] {
        if (!m_pumpQueued.exchange(true)) {
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_pumpQueued = false;
                    pump();
                },
                Qt::QueuedConnection);
        }
    });
    pump();
}

HandedOverStream::~HandedOverStream() { closeConnection(); }

bool HandedOverStream::connected() const { return m_fetch && !m_fetch->isFinished() && !m_buffer->readerGone(); }

void HandedOverStream::pump()
{
    if (!m_fetch)
        return;
    if (m_buffer->readerGone()) {
        closeConnection(); // the engine has let go: nothing more is wanted from the server
        return;
    }
    while (true) {
        if (m_pending.isEmpty()) {
            const qsizetype room = m_buffer->room();
            if (room <= 0 || m_fetch->bytesAvailable() <= 0)
                break;
            m_pending = m_fetch->read(room);
        }
        const qsizetype taken = m_buffer->write(m_pending.constData(), m_pending.size());
        m_pending.remove(0, taken);
        if (!m_pending.isEmpty())
            return; // full: the answer waits in the socket until the reader makes room
    }
    if (m_fetch->isFinished() && m_fetch->bytesAvailable() <= 0 && m_pending.isEmpty()) {
        const bool clean = m_fetch->error() == HttpFetch::Error::None;
        m_buffer->finish(clean ? StreamBuffer::End::Eof : StreamBuffer::End::Error);
    }
}

void HandedOverStream::closeConnection()
{
    // The wake is cleared first (waiting for one in flight), so the reader's thread never posts
    // to this object once it is going.
    m_buffer->setWake(nullptr);
    if (HttpFetch* fetch = std::exchange(m_fetch, nullptr)) {
        disconnect(fetch, nullptr, this, nullptr);
        fetch->abort();
        fetch->deleteLater();
    }
    // A reader still reading sees an error rather than a clean end: the answer was cut short.
    m_buffer->finish(StreamBuffer::End::Error);
}
