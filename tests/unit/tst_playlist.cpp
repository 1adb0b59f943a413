/*
 * Tests the `playlist` module in three areas. First, content sniffing: `sniff` gives a `Kind` for
 * a whole buffer, and `sniffPrefix` gives nothing until a prefix is long enough to decide. Second,
 * `parse`: it returns a `Parsed` with the kind, a flat `candidates` list and grouped `entries`,
 * plus refused addresses and an error text. Third, `isNetworkStreamUrl`, which decides which
 * addresses count as network streams. Helpers in the anonymous namespace build UTF-16 and other
 * encoded byte strings and turn URL lists into strings. Relative addresses are resolved against
 * one fixed playlist address.
 */
#include "Playlist.h"

#include <QStringEncoder>
#include <QTest>

using playlist::Kind;

// Needed so `Kind` can be used as a `QTest` data column and fetched with `QFETCH`.
Q_DECLARE_METATYPE(playlist::Kind)

namespace {

// Writes each UTF-16 code unit as two bytes, with an optional byte-order mark first. For example,
// 'A' (0x0041) gives 00 41 in big-endian and 41 00 in little-endian. With `bom` false, the sniffer
// must work out the byte order from the bytes alone.
QByteArray utf16(const QString& text, bool bigEndian, bool bom = true)
{
    QByteArray out;
    if (bom)
        out += bigEndian ? QByteArray("\xFE\xFF", 2) : QByteArray("\xFF\xFE", 2);
    for (QChar c : text) {
        const char hi = char(c.unicode() >> 8);
        const char lo = char(c.unicode() & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    }
    return out;
}

// Compared against literal strings, so the expectations are written as `QUrl::toString` output.
QStringList strings(const QList<QUrl>& urls)
{
    QStringList out;
    for (const QUrl& url : urls)
        out += url.toString();
    return out;
}

// One string per entry, its alternatives separated by blanks.
QStringList entryStrings(const QList<QList<QUrl>>& entries)
{
    QStringList out;
    for (const QList<QUrl>& entry : entries)
        out += strings(entry).join(u' ');
    return out;
}

// Encodes text into a named legacy or Unicode encoding, giving the raw bytes a server might send.
QByteArray encoded(const char* encoding, const QString& text)
{
    QStringEncoder encoder(encoding);
    return encoder(text);
}

const QUrl base(QStringLiteral("http://srv.example/asx/cctv/cctv1.asx"));

} // namespace

class TestPlaylist : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sniffByContent_data();
    void sniffByContent();
    void sniffPrefixWaitsOnlyWhileUndecided_data();
    void sniffPrefixWaitsOnlyWhileUndecided();
    void parseKeepsOrder_data();
    void parseKeepsOrder();
    void parseGroupsEntries_data();
    void parseGroupsEntries();
    void parseReadsDeclaredEncodings_data();
    void parseReadsDeclaredEncodings();
    void parseRefusesWhatIsNotANetworkStream_data();
    void parseRefusesWhatIsNotANetworkStream();
    void damagedInputGivesAnError_data();
    void damagedInputGivesAnError();
    void networkStreamSchemes_data();
    void networkStreamSchemes();
};

void TestPlaylist::sniffByContent_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Kind>("kind");
    QTest::newRow("asx") << QByteArray("<asx version=\"3.0\"><entry/></asx>") << Kind::Asx;
    QTest::newRow("upper case") << QByteArray("<ASX VERSION=3.0>") << Kind::Asx;
    // The "<html>" inside a comment must not count, so the sniffer has to step over the BOM,
    // whitespace, the declaration and comments before it reads the root name.
    QTest::newRow("bom, blank lines, declaration, comments") << QByteArray(
        "\xEF\xBB\xBF \r\n\t<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<!-- made by hand -->\n<!-- <html> -->\n<Asx>")
                                                             << Kind::Asx;
    QTest::newRow("utf-16le with bom") << utf16(QStringLiteral("<?xml version=\"1.0\"?><asx version=\"3.0\">"), false)
                                       << Kind::Asx;
    QTest::newRow("utf-16be with bom") << utf16(QStringLiteral("\n<ASX>"), true) << Kind::Asx;
    QTest::newRow("utf-16le without bom") << utf16(QStringLiteral("<asx>"), false, false) << Kind::Asx;
    QTest::newRow("server-side form") << QByteArray("<?wsx version=\"1.0\"?>\r\n<smil>\r\n<seq>") << Kind::Wsx;
    QTest::newRow("server-side form, upper case") << QByteArray("<?WSX version='1.0'?><SMIL>") << Kind::Wsx;
    QTest::newRow("reference") << QByteArray("[Reference]\r\nRef1=http://a/b?MSWMExt=.asf\r\n") << Kind::Reference;
    QTest::newRow("reference, lower case, blank line first")
        << QByteArray("\r\n[reference]\nref1=mms://a/b") << Kind::Reference;
    // The root name must end after "asx"; a longer name that only starts with it is not a
    // playlist.
    QTest::newRow("name only starts like asx") << QByteArray("<asxml>") << Kind::NotPlaylist;
    QTest::newRow("html") << QByteArray("<!DOCTYPE html><html><body>") << Kind::NotPlaylist;
    QTest::newRow("other xml") << QByteArray("<?xml version=\"1.0\"?><MPD xmlns=\"urn:mpeg:dash\">")
                               << Kind::NotPlaylist;
    QTest::newRow("live-streaming index") << QByteArray("#EXTM3U\n#EXT-X-VERSION:3\n") << Kind::NotPlaylist;
    // A live-streaming tag anywhere in the window outweighs the #EXTM3U header, even when an
    // #EXTINF line comes before it.
    QTest::newRow("live-streaming index after an entry-info line")
        << QByteArray("#EXTM3U\r\n#EXTINF:10,\r\n#EXT-X-TARGETDURATION:10\r\nseg0.ts\r\n") << Kind::NotPlaylist;
    QTest::newRow("m3u") << QByteArray("#EXTM3U\n#EXTINF:-1,Radio\nhttp://a/live\n") << Kind::M3u;
    QTest::newRow("m3u, lower case, relative entry") << QByteArray("#extm3u\r\nlive.mp3\r\n") << Kind::M3u;
    // With no header, lines that start with a known scheme are enough to make an M3U.
    QTest::newRow("bare list of addresses") << QByteArray("http://a/live\nmms://b/x\n") << Kind::M3u;
    QTest::newRow("bare list after a comment") << QByteArray("# radio\nHTTP://a/live\n") << Kind::M3u;
    // Text with neither a header nor a scheme-led line is refused.
    QTest::newRow("text that is no address") << QByteArray("hello world\n") << Kind::NotPlaylist;
    QTest::newRow("pls") << QByteArray("[playlist]\nFile1=http://a/b\n") << Kind::Pls;
    QTest::newRow("pls, upper case, bom") << QByteArray("\xEF\xBB\xBF[PLAYLIST]\r\nNumberOfEntries=1\r\n") << Kind::Pls;
    QTest::newRow("m3u in utf-16 without bom")
        << utf16(QStringLiteral("#EXTM3U\nhttp://a/b\n"), false, false) << Kind::M3u;
    QTest::newRow("transport stream") << QByteArray("\x47\x40\x00\x10\x00\x00\xB0\x0D", 8) << Kind::NotPlaylist;
    QTest::newRow("empty") << QByteArray() << Kind::NotPlaylist;
    // A declaration with no root element after it decides nothing playable, so the result is
    // `NotPlaylist`.
    QTest::newRow("declaration cut off") << QByteArray("<?xml version=") << Kind::NotPlaylist;
}

void TestPlaylist::sniffByContent()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Kind, kind);
    QCOMPARE(playlist::sniff(bytes), kind);
}

void TestPlaylist::sniffPrefixWaitsOnlyWhileUndecided_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Every prefix shorter than `decidedAt` must give no verdict, and every longer one must give
    // the expected kind.
    QTest::addColumn<int>("decidedAt"); // length of the shortest prefix that decides
    QTest::addColumn<Kind>("kind");
    const QByteArray asx("\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- a -> b -->\n<asx version=\"3.0\">");
    // Five bytes past the start of "<asx" takes in the byte after the name, which is what
    // separates "<asx" from a name like "<asxml".
    QTest::newRow("asx decides once its name is complete") << asx << int(asx.indexOf("<asx") + 5) << Kind::Asx;
    const QByteArray ref("[Reference]\r\nRef1=http://a/");
    // 11 is the length of "[Reference]"; the header alone decides.
    QTest::newRow("reference decides on its header") << ref << 11 << Kind::Reference;
    QTest::newRow("a stream decides at its first byte") << QByteArray("\x47\x40\x11\x10", 4) << 1 << Kind::NotPlaylist;
    const QByteArray hls("#EXTM3U\n#EXT-X-VERSION:3\n");
    QTest::newRow("live-streaming index decides at its first tag")
        << hls << int(hls.indexOf("#EXT-X") + 7) << Kind::NotPlaylist;
    const QByteArray m3u("#EXTM3U\n#EXTINF:-1,x\nh");
    // 22 bytes, so the first byte of the entry line "h" is needed; the two tag lines alone leave
    // it undecided.
    QTest::newRow("m3u decides at its first entry") << m3u << int(m3u.size()) << Kind::M3u;
    QTest::newRow("bare list decides on its scheme") << QByteArray("rtsp://a/b") << 7 << Kind::M3u;
    QTest::newRow("pls decides on its header") << QByteArray("[playlist]\n") << 10 << Kind::Pls;
    QTest::newRow("other root decides with its name") << QByteArray("<html>") << 6 << Kind::NotPlaylist;
    // A comment that never closes runs to `sniffWindow + 4` bytes. The sniffer must give up with
    // `NotPlaylist` once the prefix reaches `sniffWindow`, rather than wait for more.
    const QByteArray endless = "<!--" + QByteArray(playlist::sniffWindow, 'x');
    QTest::newRow("endless comment gives up at the window")
        << endless << int(playlist::sniffWindow) << Kind::NotPlaylist;
}

void TestPlaylist::sniffPrefixWaitsOnlyWhileUndecided()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, decidedAt);
    QFETCH(Kind, kind);
    // Every short prefix, and the ones around the verdict: enough to catch an early or late one.
    QList<int> lengths;
    for (int n = 0; n <= bytes.size(); ++n) {
        // Tests every prefix under 128 bytes, those within 3 bytes of the decision point, and the
        // full length, which keeps long inputs such as the endless comment cheap to run.
        if (n < 128 || qAbs(n - decidedAt) < 4 || n == bytes.size())
            lengths.append(n);
    }
    for (int n : lengths) {
        // `first(n)` views the first n bytes without copying, so each call sees exactly that
        // prefix.
        const auto verdict = playlist::sniffPrefix(QByteArrayView(bytes).first(n));
        if (n < decidedAt)
            QVERIFY2(!verdict, qPrintable(QStringLiteral("decided early at %1 bytes").arg(n)));
        else
            QVERIFY2(verdict && *verdict == kind, qPrintable(QStringLiteral("wrong or no verdict at %1 bytes").arg(n)));
    }
}

void TestPlaylist::parseKeepsOrder_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("candidates");
    // `moreinfo` and `banner` hrefs are left out. Top-level refs, refs inside entries and
    // `entryref` all go into one flat list in document order.
    QTest::newRow("entries, refs within entries, refs at the top, entryref")
        << QByteArray("<asx version=\"3.0\">\n"
                      "  <title>CCTV-1</title>\n"
                      "  <ref href=\"http://top/0\"/>\n"
                      "  <entry><ref href=\"mms://a/1\"/><ref href=\"http://a/2\"/></entry>\n"
                      "  <entryref href=\"http://b/more.asx\" clientbind=\"no\"/>\n"
                      "  <entry>\n    <moreinfo href=\"http://info/\"/><banner href=\"http://banner/b.gif\"/>\n"
                      "    <ref href=\"rtsp://c/3\"/>\n    <ref href=\"mmst://c/4\"/>\n  </entry>\n"
                      "</asx>")
        << QStringList{"http://top/0", "mms://a/1", "http://a/2", "http://b/more.asx", "rtsp://c/3", "mmst://c/4"};
    QTest::newRow("case, quotes and spacing")
        << QByteArray("<ASX><Entry><REF HREF='mms://a/1'/><ref Href=http://a/2 ><rEf hReF = \"http://a/3\" /></Entry>"
                      "<ENTRYREF HREF=http://a/4.asx></ASX>")
        << QStringList{"mms://a/1", "http://a/2", "http://a/3", "http://a/4.asx"};
    // `&amp;`, `&#38;` and `&#x26;` all decode to '&', and a bare '&' is kept as it is.
    QTest::newRow("entities and bare ampersands") << QByteArray(
        "<asx><ref href=\"http://a/s?x=1&amp;y=2&#38;z=3&#x26;w=4\"/><ref href=\"http://a/t?x=1&y=2\"/></asx>")
                                                  << QStringList{"http://a/s?x=1&y=2&z=3&w=4", "http://a/t?x=1&y=2"};
    // "//other.example/x" keeps the playlist's scheme but changes host; "/root.asf" replaces the
    // whole path.
    QTest::newRow("relative addresses against the playlist's own") << QByteArray(
        "<asx><ref href=\"live.asf\"/><ref href=\"/root.asf\"/><ref href=\"../up.asf\"/><ref href=\"//other.example/x\"/></asx>")
                                                                   << QStringList{
                                                                          "http://srv.example/asx/cctv/live.asf",
                                                                          "http://srv.example/root.asf",
                                                                          "http://srv.example/asx/up.asf",
                                                                          "http://other.example/x"};
    // Whitespace, including line breaks, is trimmed from an address; an href that is only blanks
    // gives nothing.
    QTest::newRow("whitespace around the address")
        << QByteArray("<asx><ref href=\"\r\n   mms://a/1 \t\"/><ref href=\"   \"/></asx>") << QStringList{"mms://a/1"};
    QTest::newRow("duplicates: first one kept") << QByteArray(
        "<asx><entry><ref href=\"http://a/1\"/><ref href=\"http://a/2\"/></entry><entry><ref href=\"http://a/1\"/></entry></asx>")
                                                << QStringList{"http://a/1", "http://a/2"};
    QTest::newRow("comments and cdata are not read") << QByteArray(
        "<asx><!-- <ref href=\"http://old/\"/> --><abstract><![CDATA[<ref href=\"http://x/\">]]></abstract><ref href=\"http://a/1\"/></asx>")
                                                     << QStringList{"http://a/1"};
    // A tag missing its closing '>' ends where the next '<' begins, so both refs are read.
    QTest::newRow("unclosed tag ends at the next one")
        << QByteArray("<asx><entry><ref href=\"http://a/1\"\n<ref href=\"http://a/2\"></entry></asx>")
        << QStringList{"http://a/1", "http://a/2"};
    QTest::newRow("utf-16 with bom") << utf16(
        QStringLiteral(
            "<?xml version=\"1.0\"?>\r\n<ASX version=\"3.0\"><Entry><Ref href=\"mms://a/1\"/></Entry></ASX>"),
        false) << QStringList{"mms://a/1"};
    QTest::newRow("server-side form, nested")
        << QByteArray("<?wsx version=\"1.0\"?>\r\n<smil>\r\n <seq id=\"s\">\r\n  <media src=\"http://a/1\"/>\r\n"
                      "  <switch><media src=\"mms://a/2\"/><ref src=\"rtsp://a/3\"/></switch>\r\n"
                      "  <seq><MEDIA SRC=\"clip.wmv\"/></seq>\r\n </seq>\r\n</smil>")
        << QStringList{"http://a/1", "mms://a/2", "rtsp://a/3", "http://srv.example/asx/cctv/clip.wmv"};
    // Refs come out in number order (Ref1 before Ref2). Keys other than RefN, and anything under a
    // later section header, are ignored.
    QTest::newRow("reference, CRLF, numbered out of order")
        << QByteArray("[Reference]\r\nRef2=mms://a/2\r\nRef1=http://a/1?MSWMExt=.asf\r\nBandwidth=300000\r\n"
                      "[Other]\r\nRef3=http://ignored/\r\n")
        << QStringList{"http://a/1?MSWMExt=.asf", "mms://a/2"};
    // Refs that came before the cut are still returned, and no error is set.
    QTest::newRow("truncated: refs before the damage stand")
        << QByteArray("<asx><entry><ref href=\"http://a/1\"/></entry><entry><ref href=\"http://a/2")
        << QStringList{"http://a/1"};
}

void TestPlaylist::parseKeepsOrder()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, candidates);
    const playlist::Parsed parsed = playlist::parse(bytes, base);
    // Each row is expected to parse cleanly: a real kind and an empty error.
    QVERIFY(parsed.kind != Kind::NotPlaylist);
    QCOMPARE(strings(parsed.candidates), candidates);
    QVERIFY(parsed.error.isEmpty());
}

void TestPlaylist::parseGroupsEntries_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("an intro entry, then the live entry with two alternatives")
        << QByteArray("<ASX version=\"3.0\">\r\n<Entry><Ref href=\"http://a/intro.wmv\"/></Entry>\r\n"
                      "<Entry><Ref href=\"mms://a/live\"/><Ref href=\"http://a/live\"/></Entry>\r\n</ASX>")
        << QStringList{"http://a/intro.wmv", "mms://a/live http://a/live"};
    QTest::newRow("top-level ref and entryref are entries of their own")
        << QByteArray(
               "<asx><ref href=\"http://top/0\"/><entry><ref href=\"mms://a/1\"/><ref href=\"http://a/2\"/></entry>"
               "<entryref href=\"http://b/more.asx\"/><entry><ref href=\"rtsp://c/3\"/></entry></asx>")
        << QStringList{"http://top/0", "mms://a/1 http://a/2", "http://b/more.asx", "rtsp://c/3"};
    QTest::newRow("an entry left open ends at the next")
        << QByteArray("<asx><entry><ref href=\"http://a/1\"/><entry><ref href=\"http://a/2\"/></asx>")
        << QStringList{"http://a/1", "http://a/2"};
    // An empty entry, and one whose only ref is refused, are both dropped. A duplicate inside one
    // entry collapses to one. The same address in a later entry still forms an entry of its own.
    QTest::newRow("empty and refused-only entries are left out, duplicates within an entry once") << QByteArray(
        "<asx><entry/><entry><ref href=\"file:///x\"/></entry>"
        "<entry><ref href=\"http://a/1\"/><ref href=\"http://a/1\"/></entry><entry><ref href=\"http://a/1\"/></entry></asx>")
                                                                                                  << QStringList{
                                                                                                         "http://a/1",
                                                                                                         "http://a/1"};
    QTest::newRow("base of the document") << QByteArray(
        "<asx><base href=\"http://cdn.example/live/\"/><entry><ref href=\"ch1.asf\"/><ref href=\"/ch1b.asf\"/></entry></asx>")
                                          << QStringList{"http://cdn.example/live/ch1.asf http://cdn.example/ch1b.asf"};
    // An entry's own relative base "../mirror/" resolves against the playlist address, and it
    // holds only inside that entry; the next entry falls back to the playlist address.
    QTest::newRow("base of one entry, upper case, relative itself") << QByteArray(
        "<ASX><ENTRY><BASE HREF=\"../mirror/\"/><REF HREF=\"a.asf\"/></ENTRY><ENTRY><REF HREF=\"b.asf\"/></ENTRY></ASX>")
                                                                    << QStringList{
                                                                           "http://srv.example/asx/mirror/a.asf",
                                                                           "http://srv.example/asx/cctv/b.asf"};
    // The relative "passwd" resolves under the file base and is refused, while the absolute http
    // ref in the same entry stays.
    QTest::newRow("base naming a file does not let a ref out") << QByteArray(
        "<asx><base href=\"file:///etc/\"/><entry><ref href=\"passwd\"/><ref href=\"http://ok/1\"/></entry></asx>")
                                                               << QStringList{"http://ok/1"};
    QTest::newRow("repeat, param, moreinfo, cdata, comments and entities")
        << QByteArray("<asx version=\"3.0\"><param name=\"Prebuffer\" value=\"true\"/><repeat count=\"2\">"
                      "<entry><title><![CDATA[<ref href=\"http://x/\"/>]]></title><moreinfo href=\"http://info/\"/>"
                      "<param name=\"x\" value=\"http://param/\"/><!-- <ref href=\"http://old/\"/> -->"
                      "<ref href=\"http://a/s?x=1&amp;y=2\"/></entry></repeat></asx>")
        << QStringList{"http://a/s?x=1&y=2"};
    QTest::newRow("server-side form: media in sequence, a switch is one entry") << QByteArray(
        "<?wsx version=\"1.0\"?><smil><seq><media src=\"http://a/1\"/>"
        "<switch><media src=\"mms://a/2\"/><media src=\"rtsp://a/2\"/></switch><media src=\"http://a/3\"/></seq></smil>")
                                                                                << QStringList{"http://a/1",
                                                                                               "mms://a/2 rtsp://a/2",
                                                                                               "http://a/3"};
    QTest::newRow("reference: numbered refs are alternatives")
        << QByteArray("[Reference]\r\nRef1=http://a/live?MSWMExt=.asf\r\nRef2=http://b/live?MSWMExt=.asf\r\n")
        << QStringList{"http://a/live?MSWMExt=.asf http://b/live?MSWMExt=.asf"};
    // Files come out by number regardless of line order, with surrounding quotes removed; the key
    // name "file3" matches case-insensitively. The drive path is dropped, so two entries remain.
    QTest::newRow("pls: files in number order, each an entry") << QByteArray(
        "[playlist]\r\nNumberOfEntries=3\r\nFile2=http://b/live\r\nTitle2=B\r\nFile1=\"http://a/live\"\r\n"
        "file3=C:\\music\\x.mp3\r\nVersion=2\r\n") << QStringList{"http://a/live", "http://b/live"};
    QTest::newRow("m3u: extended, relative and comment lines")
        << QByteArray(
               "#EXTM3U\r\n#EXTINF:-1,Radio One\r\nhttp://a/one\r\n\r\n#EXTINF:-1,Two\r\ntwo.mp3\r\n/root/three\r\n")
        << QStringList{"http://a/one", "http://srv.example/asx/cctv/two.mp3", "http://srv.example/root/three"};
    QTest::newRow("m3u: bare addresses") << QByteArray("mms://a/1\nrtsp://b/2\n")
                                         << QStringList{"mms://a/1", "rtsp://b/2"};
}

void TestPlaylist::parseGroupsEntries()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, entries);
    const playlist::Parsed parsed = playlist::parse(bytes, base);
    QCOMPARE(entryStrings(parsed.entries), entries);
    // The flat list stays what it was: every ref once, in document order.
    QStringList flat;
    for (const QString& entry : entries) {
        for (const QString& url : entry.split(u' ')) {
            if (!flat.contains(url))
                flat += url;
        }
    }
    QCOMPARE(strings(parsed.candidates), flat);
}

// Chinese characters in a ref survive whichever way the playlist says how it is encoded.
void TestPlaylist::parseReadsDeclaredEncodings_data()
{
    const QString channel = QStringLiteral("中文/台北"); // in every encoding below, simplified and traditional
    const QString expected = QStringLiteral("http://a/") + channel;
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("charset");
    QTest::addColumn<QString>("url");
    auto asx = [&](const char* declared) {
        return QStringLiteral(
                   "<?xml version=\"1.0\" encoding=\"%1\"?>\r\n<asx><entry><ref href=\"http://a/%2\"/></entry></asx>")
            .arg(QLatin1String(declared), channel);
    };
    for (const char* encoding : {"gb2312", "GBK", "gb18030", "big5", "utf-8"}) {
        // `addRow` formats the tag the way printf does, so each encoding gets its own row name.
        QTest::addRow("declared %s", encoding) << encoded(encoding, asx(encoding)) << QByteArray() << expected;
    }
    QTest::newRow("declared with single quotes")
        << encoded("GBK", asx("gbk").replace(u'"', u'\'')) << QByteArray() << expected;
    const QString bare = QStringLiteral("<asx><ref href=\"http://a/%1\"/></asx>").arg(channel);
    // With no declaration in the bytes, the charset passed by the caller is used.
    QTest::newRow("charset of the answer") << encoded("GBK", bare) << QByteArray("gbk") << expected;
    QTest::newRow("declaration beats the answer's charset")
        << encoded("big5", asx("big5")) << QByteArray("iso-8859-1") << expected;
    // When nothing declares an encoding and the bytes are not valid UTF-8, the expected reading is
    // GB18030.
    QTest::newRow("undeclared, not utf-8: read as gb18030") << encoded("GB18030", bare) << QByteArray() << expected;
    QTest::newRow("undeclared utf-8") << bare.toUtf8() << QByteArray() << expected;
    QTest::newRow("damaged bytes next to the address stay apart from it")
        << QByteArray("<asx><title>\xC3\x28\xFF\xFE\xED\xA0\x80\xC3</title><ref href=\"") + bare.toUtf8().sliced(16)
        << QByteArray() << expected;
    // The declaration says UTF-16 but the bytes are 8-bit, and the expected address still comes
    // out.
    QTest::newRow("utf-16 declared, bytes are 8-bit") << asx("utf-16").toUtf8() << QByteArray() << expected;
    QTest::newRow("utf-16 with bom, declared utf-16") << utf16(asx("UTF-16"), false) << QByteArray() << expected;
    // The byte-order mark wins over both the declaration and a caller charset that disagrees.
    QTest::newRow("utf-16 big-endian with bom, answer says utf-8")
        << utf16(asx("UTF-16"), true) << QByteArray("utf-8") << expected;
    // Unknown names, both declared and passed in, fall back to UTF-8.
    QTest::newRow("unknown encoding name: utf-8 taken") << asx("x-no-such").toUtf8() << QByteArray("bogus") << expected;
    QTest::newRow("pls in gbk") << encoded("GBK", QStringLiteral("[playlist]\r\nFile1=http://a/%1\r\n").arg(channel))
                                << QByteArray("GBK") << expected;
}

void TestPlaylist::parseReadsDeclaredEncodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, charset);
    QFETCH(QString, url);
    const playlist::Parsed parsed = playlist::parse(bytes, base, charset);
    QCOMPARE(parsed.candidates.size(), 1);
    // Each row must yield exactly one address, equal to the expected URL with the Chinese path
    // intact.
    QCOMPARE(parsed.candidates.first(), QUrl(url));
}

void TestPlaylist::parseRefusesWhatIsNotANetworkStream_data()
{
    QTest::addColumn<QByteArray>("href");
    QTest::addColumn<QUrl>("base");
    // A default `QUrl`, used for the row with no playlist address to resolve against.
    const QUrl none;
    QTest::newRow("file url") << QByteArray("file:///etc/passwd") << base;
    QTest::newRow("local path, no base") << QByteArray("/etc/passwd") << none;
    QTest::newRow("local path against a local playlist")
        << QByteArray("/etc/passwd") << QUrl(QStringLiteral("file:///tmp/a.asx"));
    QTest::newRow("drive path") << QByteArray("C:\\x\\y.wmv") << base;
    QTest::newRow("drive path, forward slashes") << QByteArray("c:/x.wmv") << base;
    QTest::newRow("share") << QByteArray("\\\\server\\share\\x.wmv") << base;
    QTest::newRow("engine protocol lavf") << QByteArray("lavf://http://a/b") << base;
    QTest::newRow("engine protocol av") << QByteArray("av://v4l2:/dev/video0") << base;
    QTest::newRow("engine protocol memory") << QByteArray("memory://abc") << base;
    QTest::newRow("engine protocol edl") << QByteArray("edl://%10%/etc/passwd") << base;
    QTest::newRow("engine protocol ytdl") << QByteArray("ytdl://x") << base;
    QTest::newRow("engine protocol appending") << QByteArray("appending://http://a/b") << base;
    QTest::newRow("data") << QByteArray("data:video/mp2t;base64,AAAA") << base;
    QTest::newRow("ftp") << QByteArray("ftp://a/b") << base;
    QTest::newRow("no host") << QByteArray("http:///b") << base;
}

// Each forbidden address next to a good one: the good one stays, the other is dropped and named;
// alone, it leaves an error.
void TestPlaylist::parseRefusesWhatIsNotANetworkStream()
{
    QFETCH(QByteArray, href);
    // This local `base` shadows the namespace constant, so each row's own base is used, including
    // an empty one.
    QFETCH(QUrl, base);
    const playlist::Parsed mixed =
        playlist::parse("<asx><ref href=\"" + href + "\"/><ref href=\"http://ok/1\"/></asx>", base);
    QCOMPARE(strings(mixed.candidates), QStringList{"http://ok/1"});
    // Refused addresses are reported exactly as written in the href, not as resolved.
    QCOMPARE(mixed.refused, QStringList{QString::fromUtf8(href)});

    // The same address on its own in a Reference file must give the Reference kind, no candidates,
    // one refusal and an error.
    const playlist::Parsed alone = playlist::parse("[Reference]\r\nRef1=" + href + "\r\n", base);
    QCOMPARE(alone.kind, Kind::Reference);
    QVERIFY(alone.candidates.isEmpty());
    QCOMPARE(alone.refused.size(), 1);
    QVERIFY(!alone.error.isEmpty());
}

void TestPlaylist::damagedInputGivesAnError_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("binary") << QByteArray("\x00\xFF\x47\x40\x11\x10\x00\x42\xF0\x25", 10);
    QTest::newRow("root only") << QByteArray("<asx");
    QTest::newRow("cut inside the first ref") << QByteArray("<asx version=\"3.0\"><entry><ref href=\"http://a/");
    QTest::newRow("cut inside a comment") << QByteArray("<asx><!-- <ref href=\"http://a/1\"/>");
    QTest::newRow("no refs") << QByteArray("<asx><entry><title>x</title></entry></asx>");
    QTest::newRow("reference header only") << QByteArray("[Reference]\r\n");
    // HTML is not a playlist, so its ref is not read even though it looks like one.
    QTest::newRow("html") << QByteArray("<html><body><ref href=\"http://a/1\"></body></html>");
}

void TestPlaylist::damagedInputGivesAnError()
{
    QFETCH(QByteArray, bytes);
    const playlist::Parsed parsed = playlist::parse(bytes, base);
    QVERIFY(parsed.candidates.isEmpty());
    // Each damaged input yields no candidates and a non-empty error.
    QVERIFY(!parsed.error.isEmpty());
}

void TestPlaylist::networkStreamSchemes_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("http") << "http://a/b" << true;
    // Scheme and host match without regard to case.
    QTest::newRow("HTTPS") << "HTTPS://A/b" << true;
    QTest::newRow("rtsp") << "rtsp://a:554/b" << true;
    QTest::newRow("rtsps") << "rtsps://a/b" << true;
    QTest::newRow("mms") << "mms://a/b" << true;
    QTest::newRow("mmsh") << "mmsh://a/b" << true;
    QTest::newRow("MMST") << "MMST://a/b" << true;
    // A host is required, even with an allowed scheme.
    QTest::newRow("no host") << "mms:///b" << false;
    QTest::newRow("relative") << "//a/b" << false;
    QTest::newRow("no scheme") << "a/b" << false;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    // RTMP and UDP are refused, despite being stream protocols.
    QTest::newRow("rtmp") << "rtmp://a/b" << false;
    QTest::newRow("udp") << "udp://239.0.0.1:1234" << false;
    QTest::newRow("lavf") << "lavf://http://a/b" << false;
    QTest::newRow("empty") << "" << false;
}

void TestPlaylist::networkStreamSchemes()
{
    QFETCH(QString, url);
    QFETCH(bool, allowed);
    QCOMPARE(playlist::isNetworkStreamUrl(QUrl(url)), allowed);
}

QTEST_GUILESS_MAIN(TestPlaylist)
#include "tst_playlist.moc"
