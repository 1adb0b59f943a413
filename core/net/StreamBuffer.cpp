/*
 * A fixed ring of m_capacity bytes shared by one writer and one reader, with every field guarded
 * by m_mutex. write copies bytes in at (head + size) modulo the capacity and notifies m_changed.
 * read waits on m_changed, then copies bytes out from m_head. When the writer was given less room
 * than it wanted, m_writerRefused is set, so read and closeRead later call the wake callback. They
 * do so under m_wakeMutex, only after releasing m_mutex.
 */
#include "StreamBuffer.h"

#include <algorithm>
#include <cstring>

// A capacity of at least 1 keeps the modulo arithmetic from dividing by zero.
StreamBuffer::StreamBuffer(qsizetype capacity, std::chrono::milliseconds readTimeout)
    : m_capacity(std::max<qsizetype>(1, capacity)), m_readTimeout(readTimeout), m_ring(size_t(m_capacity))
{}

qsizetype StreamBuffer::room()
{
    std::lock_guard lock(m_mutex);
    if (m_readerGone || m_end != End::Open)
        return 0;
    // A full buffer counts as a refusal, so the writer is woken later.
    if (m_size == m_capacity)
        m_writerRefused = true; // the writer now waits for the wake
    return m_capacity - m_size;
}

qsizetype StreamBuffer::write(const char* data, qsizetype size)
{
    std::lock_guard lock(m_mutex);
    if (m_readerGone || m_end != End::Open || size <= 0)
        return 0;
    const qsizetype n = std::min(size, m_capacity - m_size);
    if (n < size)
        m_writerRefused = true;
    for (qsizetype done = 0; done < n;) {
        // With capacity 8, head 6, size 1 and n 4, the first run copies 1 byte at 7 and the second
        // copies 3 at 0.
        const qsizetype at = (m_head + m_size) % m_capacity;
        const qsizetype run = std::min(n - done, m_capacity - at);
        std::memcpy(m_ring.data() + at, data + done, size_t(run));
        m_size += run;
        done += run;
    }
    if (n > 0)
        m_changed.notify_all();
    return n;
}

void StreamBuffer::finish(End end)
{
    std::lock_guard lock(m_mutex);
    // Only the first finish counts, and finishing with Open is recorded as Error.
    if (m_end == End::Open)
        m_end = end == End::Open ? End::Error : end;
    m_changed.notify_all();
}

void StreamBuffer::setWake(std::function<void()> wake)
{
    std::lock_guard lock(m_wakeMutex);
    m_wake = std::move(wake);
}

bool StreamBuffer::readerGone() const
{
    std::lock_guard lock(m_mutex);
    return m_readerGone;
}

qint64 StreamBuffer::read(char* out, qint64 max)
{
    std::unique_lock lock(m_mutex);
    m_timedOut = false;
    // wait_for returns false only when the timeout passes with none of these true.
    const auto ready = [this] { return m_cancelled || m_readerGone || m_size > 0 || m_end != End::Open; };
    if (!m_changed.wait_for(lock, m_readTimeout, ready)) {
        m_timedOut = true;
        return -1;
    }
    if (m_cancelled || m_readerGone)
        return -1;
    // Queued bytes are drained before the end is reported; only Eof gives 0.
    if (m_size == 0)
        return m_end == End::Eof ? 0 : -1;
    const qsizetype n = qsizetype(std::min<qint64>(max, m_size));
    for (qsizetype done = 0; done < n;) {
        const qsizetype run = std::min(n - done, m_capacity - m_head);
        std::memcpy(out + done, m_ring.data() + m_head, size_t(run));
        m_head = (m_head + run) % m_capacity;
        m_size -= run;
        done += run;
    }
    // Waking the writer for every read would flood its thread: once half the buffer is free.
    if (m_writerRefused && m_size <= m_capacity / 2) {
        m_writerRefused = false;
        wakeWriter(lock);
    }
    return n;
}

void StreamBuffer::cancel()
{
    std::lock_guard lock(m_mutex);
    m_cancelled = true;
    m_changed.notify_all();
}

void StreamBuffer::closeRead()
{
    std::unique_lock lock(m_mutex);
    if (m_readerGone)
        return;
    m_readerGone = true;
    // Queued bytes are discarded, and the writer is woken so it can see readerGone.
    m_size = 0;
    m_changed.notify_all();
    wakeWriter(lock);
}

bool StreamBuffer::timedOut() const
{
    std::lock_guard lock(m_mutex);
    return m_timedOut;
}

qsizetype StreamBuffer::queued() const
{
    std::lock_guard lock(m_mutex);
    return m_size;
}

void StreamBuffer::wakeWriter(std::unique_lock<std::mutex>& lock)
{
    // Never called with the queue locked: the writer may be waiting for it.
    lock.unlock();
    // Held for the whole call, so a setWake(nullptr) on the writer's thread blocks until the wake
    // returns.
    std::lock_guard wakeLock(m_wakeMutex);
    if (m_wake)
        m_wake();
}
