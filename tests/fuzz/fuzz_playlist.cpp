// Playlists come from the network: whatever the bytes, sniffing and parsing must end, must not
// crash, and may only ever hand out network streams.
//
// Built two ways: as a libFuzzer target (LUMIVO_LIBFUZZER, clang only) and as a plain replay
// program (ReplayDriver).

#include "Playlist.h"
#include "ReplayDriver.h"

#include <QByteArray>
#include <QSet>
#include <QUrl>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz_playlist: broken: %s\n", what);
        std::abort();
    }
}

void runOne(QByteArrayView bytes)
{
    static const QUrl base(QStringLiteral("http://content.example/asx/cctv/cctv1.asx"));
    const playlist::Kind kind = playlist::sniff(bytes);
    const auto early = playlist::sniffPrefix(bytes);
    check(!early || *early == kind, "sniffPrefix disagrees with sniff");
    (void)playlist::looksLikeHtml(bytes);

    const playlist::Parsed parsed = playlist::parse(bytes, base);
    check(parsed.kind == kind, "parse and sniff disagree on the kind");
    check(kind != playlist::Kind::NotPlaylist || parsed.candidates.isEmpty(), "candidates from a non-playlist");
    check(!parsed.candidates.isEmpty() || !parsed.error.isEmpty(), "nothing usable, yet no error");
    QSet<QUrl> seen;
    for (const QUrl& candidate : parsed.candidates) {
        check(playlist::isNetworkStreamUrl(candidate), "a candidate that is not a network stream");
        check(!seen.contains(candidate), "a duplicate candidate");
        seen.insert(candidate);
    }
    // Entries hold the same addresses, grouped: none empty, none outside the candidates.
    check(parsed.entries.isEmpty() == parsed.candidates.isEmpty(), "entries and candidates disagree");
    for (const QList<QUrl>& entry : parsed.entries) {
        check(!entry.isEmpty(), "an empty entry");
        for (const QUrl& url : entry)
            check(seen.contains(url), "an entry address that is no candidate");
    }
    // A charset named by the server changes the text, never the rules.
    const playlist::Parsed named = playlist::parse(bytes, base, "gbk");
    for (const QUrl& candidate : named.candidates)
        check(playlist::isNetworkStreamUrl(candidate), "a candidate that is not a network stream (gbk)");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    runOne(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}

#ifndef LUMIVO_LIBFUZZER

int main(int argc, char** argv) { return fuzzreplay::run({"fuzz_playlist"}, argc, argv); }

#endif
