// Telling an MMS-over-HTTP server by the head of its answer to a plain GET, and the addresses that
// play such servers. The heads are those real servers send (VLC 3's MMS-over-HTTP output captured
// as it stands), beside the ordinary web and radio servers that must not be taken for one.
#include "MmsOverHttp.h"

#include <QTest>

namespace {

// Test heads are written with bare newlines. Each one becomes CRLF and gets a closing blank line,
// so "HTTP/1.1 200 OK\n" reaches parseHead as "HTTP/1.1 200 OK\r\n\r\n".
httpwire::Head head(const QByteArray& text)
{
    QByteArray raw = text;
    // The replacement happens before the final CRLF is appended, so that terminator is not
    // doubled.
    raw.replace("\n", "\r\n");
    const httpwire::HeadParse parsed = httpwire::parseHead(raw + "\r\n");
    // A row whose text does not parse as a whole head aborts the run, rather than testing the
    // detector on a partial head.
    if (parsed.status != httpwire::HeadStatus::Complete)
        qFatal("not a whole head: %s", text.constData());
    return parsed.head;
}

// Turns the URLs into strings, so the result is compared against the plain string lists of the
// data rows.
QStringList strings(const QList<QUrl>& urls)
{
    QStringList out;
    for (const QUrl& url : urls)
        out << url.toString();
    return out;
}

} // namespace

class TestMmsOverHttp : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void answerIsTold_data();
    void answerIsTold();
    void addressForTheEngine_data();
    void addressForTheEngine();
    void referenceEntries_data();
    void referenceEntries();
};

void TestMmsOverHttp::answerIsTold_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("mmsOverHttp");
    QTest::newRow("VLC 3 MMS-over-HTTP output (captured)") << QByteArray("HTTP/1.0 200 OK\n"
                                                                         "Content-type: application/octet-stream\n"
                                                                         "Server: Cougar 4.1.0.3921\n"
                                                                         "Pragma: no-cache\n"
                                                                         "Pragma: client-id=29250\n"
                                                                         "Pragma: features=\"broadcast\"\n"
                                                                         "Cache-Control: no-cache\n"
                                                                         "Connection: close\n")
                                                           << true;
    QTest::newRow("Windows Media server: stream header, one pragma line")
        << QByteArray("HTTP/1.0 200 OK\nContent-Type: application/vnd.ms.wms-hdr.asfv1\nServer: Cougar/9.01.01.3814\n"
                      "Pragma: no-cache,client-id=3320437311,xResetStrm=1,features=\"broadcast,playlist\"\n")
        << true;
    // Only the server name marks this one, because the content type is the same one the
    // file-serving rows below use.
    QTest::newRow("Windows Media server: \"[Reference]\" answer") << QByteArray(
        "HTTP/1.0 200 OK\nContent-Type: video/x-ms-asf\nServer: Cougar/9.01.01.3814\nContent-Length: 107\n")
                                                                  << true;
    // The header name and the product name both match without regard to letter case.
    QTest::newRow("server name in other letter case") << QByteArray("HTTP/1.1 200 OK\nserver: COUGAR 4.1\n") << true;
    QTest::newRow("stream header type, no server name")
        << QByteArray("HTTP/1.1 200 OK\nContent-Type: application/vnd.ms.wms-hdr.asfv1\n") << true;
    QTest::newRow("framed stream type") << QByteArray("HTTP/1.1 200 OK\nContent-Type: application/x-mms-framed\n")
                                        << true;
    QTest::newRow("feature pragma only, behind a proxy that renames the server")
        << QByteArray("HTTP/1.1 200 OK\nServer: squid\nPragma: no-cache\nPragma: features=\"seekable,stridable\"\n")
        << true;

    QTest::newRow("icecast2 MP3 mount") << QByteArray(
        "HTTP/1.0 200 OK\nServer: Icecast 2.4.4\nContent-Type: audio/mpeg\n"
        "Cache-Control: no-cache, no-store\nPragma: no-cache\n"
        "icy-name:no name\nicy-pub:0\n") << false;
    // This has the same content type as the reference-answer row above, but the server differs, so
    // the type alone is not taken as a sign.
    QTest::newRow("nginx: an ASX file") << QByteArray(
        "HTTP/1.1 200 OK\nServer: nginx/1.22.1\nContent-Type: video/x-ms-asf\n"
        "Content-Length: 160\nConnection: keep-alive\n")
                                        << false;
    QTest::newRow("nginx: a recorded ASF file")
        << QByteArray("HTTP/1.1 200 OK\nServer: nginx/1.22.1\nContent-Type: video/x-ms-asf\nAccept-Ranges: bytes\n")
        << false;
    QTest::newRow("MPEG-TS over plain HTTP") << QByteArray("HTTP/1.1 200 OK\nContent-Type: video/mp2t\n") << false;
    // The product name must lead the Server value. Appearing inside another server's name does not
    // count.
    QTest::newRow("\"Cougar\" inside another server's name")
        << QByteArray("HTTP/1.1 200 OK\nServer: Apache (Cougar build)\nContent-Type: video/x-ms-asf\n") << false;
    QTest::newRow("feature word not as a pragma")
        << QByteArray("HTTP/1.1 200 OK\nX-Pragma: features=\"broadcast\"\nContent-Type: text/plain\n") << false;
    // An error page is an error, whoever sends it.
    QTest::newRow("Windows Media server: 404")
        << QByteArray("HTTP/1.0 404 Not Found\nServer: Cougar/9.01.01.3814\nContent-Type: text/html\n") << false;
    // Only success answers count. A 404 and a 302 are both refused even when the Server header
    // matches.
    QTest::newRow("Windows Media server: redirect")
        << QByteArray("HTTP/1.0 302 Found\nServer: Cougar/9.01.01.3814\nLocation: http://media.example/b\n") << false;
}

void TestMmsOverHttp::answerIsTold()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, mmsOverHttp);
    // Every row goes through the same parse in head() before it is judged.
    QCOMPARE(mmsh::isMmsOverHttpAnswer(head(text)), mmsOverHttp);
}

void TestMmsOverHttp::addressForTheEngine_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("expected");
    // Only an http scheme, in any letter case, is rewritten to mmsh. Host, port, path, query and
    // credentials are kept as they are.
    QTest::newRow("http") << "http://media.example:8080/live?MSWMExt=.asf"
                          << "mmsh://media.example:8080/live?MSWMExt=.asf";
    QTest::newRow("upper-case scheme") << "HTTP://media.example/live"
                                       << "mmsh://media.example/live";
    QTest::newRow("user and password kept") << "http://u:p@media.example/a"
                                            << "mmsh://u:p@media.example/a";
    // https is left alone because there is no MMS over TLS to turn it into.
    QTest::newRow("https: no such protocol over TLS") << "https://media.example/live"
                                                      << "https://media.example/live";
    QTest::newRow("mms unchanged") << "mms://media.example/live"
                                   << "mms://media.example/live";
    QTest::newRow("rtsp unchanged") << "rtsp://media.example/live"
                                    << "rtsp://media.example/live";
}

void TestMmsOverHttp::addressForTheEngine()
{
    QFETCH(QString, url);
    QFETCH(QString, expected);
    QCOMPARE(mmsh::asMmsOverHttp(QUrl(url)).toString(), expected);
}

void TestMmsOverHttp::referenceEntries_data()
{
    QTest::addColumn<QStringList>("refs");
    QTest::addColumn<QStringList>("candidates");
    // Each http entry expands in place into its mmsh form followed by the plain http form, so two
    // entries give four candidates in the same order.
    QTest::newRow("one http entry: MMS over HTTP first, then plain http")
        << QStringList{"http://media.example/live?MSWMExt=.asf"}
        << QStringList{"mmsh://media.example/live?MSWMExt=.asf", "http://media.example/live?MSWMExt=.asf"};
    QTest::newRow("two entries keep their order")
        << QStringList{"http://a.example/1", "http://b.example/2"}
        << QStringList{"mmsh://a.example/1", "http://a.example/1", "mmsh://b.example/2", "http://b.example/2"};
    // Entries with any other scheme pass through once, unchanged.
    QTest::newRow("other schemes as they stand")
        << QStringList{"mms://a.example/1", "https://b.example/2", "rtsp://c.example/3"}
        << QStringList{"mms://a.example/1", "https://b.example/2", "rtsp://c.example/3"};
    // An empty reference list gives no candidates.
    QTest::newRow("none") << QStringList{} << QStringList{};
}

void TestMmsOverHttp::referenceEntries()
{
    QFETCH(QStringList, refs);
    QFETCH(QStringList, candidates);
    QList<QUrl> urls;
    for (const QString& ref : refs)
        urls << QUrl(ref);
    // The data rows are turned into QUrl before the call, and the result is turned back into
    // strings to compare.
    QCOMPARE(strings(mmsh::referenceCandidates(urls)), candidates);
}

QTEST_GUILESS_MAIN(TestMmsOverHttp)
#include "tst_mmsoverhttp.moc"
