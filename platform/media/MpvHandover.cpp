#include "MpvHandover.h"

#include "StreamBuffer.h"

#include <mpv/stream_cb.h>

#include <map>
#include <mutex>

namespace mpvhandover {
namespace {

struct Offers
{
    std::mutex mutex;
    std::map<QByteArray, std::shared_ptr<StreamBuffer>> byAddress;
    quint64 next = 0;
};

// Never destroyed: a core's reader may call in while the process exits.
Offers& offers()
{
    static auto* all = new Offers;
    return *all;
}

struct Reader
{
    std::shared_ptr<StreamBuffer> buffer;
};

int64_t readFn(void* cookie, char* out, uint64_t size)
{
    return static_cast<Reader*>(cookie)->buffer->read(out, qint64(std::min<uint64_t>(size, 1u << 30)));
}

// A stop or a new load while the core's reader waits: its read returns at once.
void cancelFn(void* cookie) { static_cast<Reader*>(cookie)->buffer->cancel(); }

void closeFn(void* cookie)
{
    auto* reader = static_cast<Reader*>(cookie);
    reader->buffer->closeRead(); // the connection closes on our side
    delete reader;
}

int openFn(void*, char* uri, mpv_stream_cb_info* info)
{
    std::shared_ptr<StreamBuffer> buffer;
    {
        Offers& all = offers();
        std::lock_guard lock(all.mutex);
        const auto it = all.byAddress.find(QByteArray(uri));
        if (it == all.byAddress.end())
            return MPV_ERROR_LOADING_FAILED; // taken back, or opened once already
        buffer = std::move(it->second);
        all.byAddress.erase(it);
    }
    // No seek or size: the answer is read once, front to back, as a live stream is.
    info->cookie = new Reader{std::move(buffer)};
    info->read_fn = readFn;
    info->seek_fn = nullptr;
    info->size_fn = nullptr;
    info->close_fn = closeFn;
    info->cancel_fn = cancelFn;
    return 0;
}

} // namespace

void registerProtocol(mpv_handle* core) { mpv_stream_cb_add_ro(core, Protocol, nullptr, openFn); }

QByteArray offer(std::shared_ptr<StreamBuffer> buffer)
{
    Offers& all = offers();
    std::lock_guard lock(all.mutex);
    // No digits a reader of the log could take for an HTTP status: the number is spelt in letters.
    QByteArray name;
    for (quint64 n = ++all.next; n > 0; n /= 26)
        name += char('a' + n % 26);
    const QByteArray address = QByteArray(Protocol) + "://" + name;
    all.byAddress[address] = std::move(buffer);
    return address;
}

void withdraw(const QByteArray& address)
{
    if (address.isEmpty())
        return;
    Offers& all = offers();
    std::lock_guard lock(all.mutex);
    all.byAddress.erase(address);
}

int pendingOffers()
{
    Offers& all = offers();
    std::lock_guard lock(all.mutex);
    return int(all.byAddress.size());
}

} // namespace mpvhandover
