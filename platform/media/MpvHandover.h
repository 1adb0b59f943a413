#pragma once

#include <QByteArray>

#include <memory>

class StreamBuffer;
struct mpv_handle;

// Answers handed over by the resolver reach the engine's core through a protocol of our own: the
// core's reader thread reads the answer's StreamBuffer through the stream callbacks. Each offer
// is opened at most once and is taken back when the attempt ends, so nothing stays behind; the
// reader holds the buffer itself, so it never reads a freed object whoever goes first.
namespace mpvhandover {

// Our protocol's prefix in the addresses the core is given.
inline constexpr char Protocol[] = "lumivo-handover";

// Makes the protocol known to a core (once per core).
void registerProtocol(mpv_handle* core);
// Puts `buffer` up for the core to open once; returns the address to load.
QByteArray offer(std::shared_ptr<StreamBuffer> buffer);
// Takes back an offer the core has not opened (no-op for one it has, or an empty address).
void withdraw(const QByteArray& address);
// Offers not yet opened or taken back (for tests).
int pendingOffers();

} // namespace mpvhandover
