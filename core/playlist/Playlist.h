#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// Playlists as stations and our content server publish them: XML playlists of entries with
// references, the server-side XML form, the old INI "[Reference]" form, and the M3U and PLS lists
// of radio stations. A pure function of the bytes: no network, no engine.
namespace playlist {

// M3U means a list of streams; an HTTP live-streaming index (an M3U with "#EXT-X-" tags) is a
// stream the engine plays itself and sniffs as NotPlaylist.
enum class Kind { NotPlaylist, Asx, Wsx, Reference, M3u, Pls };

struct Parsed
{
    Kind kind = Kind::NotPlaylist;
    // Every reference in document order (entries in order, refs within an entry in order),
    // resolved against the playlist's own URL; duplicates removed, first occurrence kept.
    QList<QUrl> candidates;
    // The same references as a sequence of entries, each the list of its alternatives: the refs
    // of one ENTRY (or one switch, or the numbered refs of the "[Reference]" form) stand for one
    // stream, tried in order; the entries follow each other (an intro, then the live stream).
    // An ENTRYREF, a ref outside any entry and every line of an M3U or PLS is an entry of its own.
    // Refused addresses and duplicates within an entry are left out, and so are entries left empty.
    QList<QList<QUrl>> entries;
    // References dropped because they lead somewhere other than a network stream, as written.
    QStringList refused;
    QString error; // set when the kind was recognised but nothing usable came out
};

// Recognises a playlist by its first bytes (BOM, whitespace and an XML declaration allowed).
Kind sniff(QByteArrayView head);

// The same for bytes still arriving: no value while `head` is too short to tell. Decides at the
// latest once `head` holds sniffWindow bytes.
std::optional<Kind> sniffPrefix(QByteArrayView head);
inline constexpr qsizetype sniffWindow = 16 * 1024;

// True when the first bytes are an HTML page (doctype or root element), which no engine plays.
bool looksLikeHtml(QByteArrayView head);

// `charset` is what the answer's Content-Type declares, if anything. A byte order mark comes first,
// then the document's own declaration, then `charset`; text with neither that is not UTF-8 is
// read as GB18030, the encoding of Chinese playlists saved by hand.
Parsed parse(QByteArrayView bytes, const QUrl& base, QByteArrayView charset = {});

// Only network streams may come out of a remote playlist.
bool isNetworkStreamUrl(const QUrl& url);

} // namespace playlist
