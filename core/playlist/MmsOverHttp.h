#pragma once

#include "HttpWire.h"

#include <QList>
#include <QUrl>

// Windows Media servers (and VLC's MMS-over-HTTP output) speak their own protocol over HTTP: a
// plain GET gets only the stream's header, or a "[Reference]" file naming the same address,
// while a client that asks as an MMS-over-HTTP player gets the stream. These functions tell such
// an answer from its head and name the address the engine's MMS-over-HTTP client must open.
namespace mmsh {

// Whether the head of a successful answer to a plain GET comes from an MMS-over-HTTP server.
bool isMmsOverHttpAnswer(const httpwire::Head& head);

// The same address for the engine's MMS-over-HTTP client (scheme mmsh); other schemes unchanged.
QUrl asMmsOverHttp(const QUrl& url);

// The candidates of a "[Reference]" file: each http entry first as MMS over HTTP, as every player
// of that form does, then as it stands for an ordinary web server; other entries unchanged.
QList<QUrl> referenceCandidates(const QList<QUrl>& refs);

} // namespace mmsh
