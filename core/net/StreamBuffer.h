#pragma once

#include <QtGlobal>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

// A bounded byte queue between one writer on the GUI thread (an open HTTP answer) and one reader
// on another thread (the engine's demuxer), for a stream the engine reads through us.
//
// - Back-pressure: write() takes no more than room(); the writer then stops reading its socket
//   until wake() says the reader has made room (half the buffer free), so a fast server costs
//   the capacity and no more.
// - read() blocks until bytes, the end, a cancel or the read timeout: the engine's reader must
//   not wait longer for a stalled server than it would on its own connection.
// - Either side may close at any time: the writer with finish() (end of the answer, or an error),
//   the reader with closeRead(); cancel() (any thread, never blocks) makes every read, current
//   or future, return at once. The buffer is shared by both sides and outlives whichever goes
//   first, so neither ever touches a freed object.
class StreamBuffer
{
public:
    enum class End { Open, Eof, Error };

    StreamBuffer(qsizetype capacity, std::chrono::milliseconds readTimeout);

    // Writer side. A writer told "no room" (here or by a short write) is woken when room opens.
    qsizetype room();
    // Takes up to room() bytes of `data`; returns how many. Takes nothing once the reader is gone.
    qsizetype write(const char* data, qsizetype size);
    // No more bytes will come; the reader still drains what is queued, then sees `end`.
    void finish(End end);
    // Called on the reader's thread (or the one cancelling) when room opens after the writer was
    // refused some, and when the reader goes away. It must only post work to the writer's
    // thread. Cleared (nullptr) by the writer before it goes: the clear waits for a call in flight.
    void setWake(std::function<void()> wake);
    bool readerGone() const;

    // Reader side. Returns the bytes read (> 0), 0 at the end of the answer, -1 on an error, a
    // cancel, a writer gone without a clean end, or no byte within the read timeout.
    qint64 read(char* out, qint64 max);
    void cancel();
    void closeRead();
    // The last read failed because nothing arrived in time.
    bool timedOut() const;

    qsizetype queued() const;

private:
    void wakeWriter(std::unique_lock<std::mutex>& lock);

    const qsizetype m_capacity;
    const std::chrono::milliseconds m_readTimeout;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<char> m_ring;
    qsizetype m_head = 0; // first queued byte
    qsizetype m_size = 0;
    End m_end = End::Open;
    bool m_cancelled = false;
    bool m_readerGone = false;
    bool m_timedOut = false;
    bool m_writerRefused = false; // the writer was offered less room than it had bytes
    std::mutex m_wakeMutex;       // held while the wake runs, so the writer can clear it safely
    std::function<void()> m_wake;
};
