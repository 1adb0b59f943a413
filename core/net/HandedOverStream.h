#pragma once

#include "StreamBuffer.h"
#include "Timeouts.h"

#include <QByteArray>
#include <QObject>
#include <QUrl>

#include <atomic>
#include <memory>

class HttpFetch;

// An HTTP answer whose head has been read and whose body is still on the wire, handed from the
// playlist resolver to the engine so a stream is requested once: the resolver's GET is the one
// the engine plays. Lives on the GUI thread and moves the body, as it arrives, into a bounded
// StreamBuffer the engine's reader drains on its own thread; while the buffer is full the socket
// is not read, so the server waits (TCP back-pressure) instead of filling our memory.
//
// Made by the resolver, passed as a shared handle (see Handle); dropping the last handle closes
// the connection and ends the reader's reads.
class HandedOverStream : public QObject
{
    Q_OBJECT
public:
    using Handle = std::shared_ptr<HandedOverStream>;

    struct Limits
    {
        qsizetype bufferBytes = 256 * 1024;
        // The engine's reader waits for a quiet server as long as it would on its own connection.
        std::chrono::milliseconds readTimeout = timeouts::FfmpegIo;
    };

    // Takes `fetch` (its head received) over, with `already` the body bytes read from it so far.
    static Handle adopt(HttpFetch* fetch, const QByteArray& already, const Limits& limits);
    ~HandedOverStream() override;

    // The address the answer came from (after redirects) and its type.
    QUrl url() const { return m_url; }
    QByteArray contentType() const { return m_contentType; }
    // What the reader reads from; shared, so a reader that outlives this object is safe.
    std::shared_ptr<StreamBuffer> buffer() const { return m_buffer; }
    // The connection is still open (the answer not yet ended and the reader not gone).
    bool connected() const;

private:
    HandedOverStream(HttpFetch* fetch, const QByteArray& already, const Limits& limits);
    void pump();
    void closeConnection();

    HttpFetch* m_fetch = nullptr;
    std::shared_ptr<StreamBuffer> m_buffer;
    QByteArray m_pending; // bytes taken from the answer that the buffer had no room for yet
    QUrl m_url;
    QByteArray m_contentType;
    std::atomic<bool> m_pumpQueued{false}; // set on the reader's thread, cleared on ours
};
