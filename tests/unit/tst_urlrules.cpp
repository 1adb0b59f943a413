/*
 * Tests the urlrules predicates. kinds checks every predicate on one parsed QUrl per row.
 * isPlainHttp must equal http and not https, and isHttpScheme, given only the scheme string, must
 * agree with isHttp. tableForm checks isTableUrl on raw strings read from a tab-separated file
 * named by the LUMIVO_TABLE_URL_CASES define, plus rows such a file cannot express.
 */
#include "UrlRules.h"

#include <QFile>
#include <QTest>

class TestUrlRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void kinds_data();
    void kinds();
    void tableForm_data();
    void tableForm();
};

void TestUrlRules::kinds_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("http");     // isHttp
    QTest::addColumn<bool>("https");    // isHttps
    QTest::addColumn<bool>("dialable"); // isDialableHttp
    QTest::addColumn<bool>("stream");   // isNetworkStream
    // The lambda keeps each row on one line, in column order.
    const auto row = [](const char* name, const QString& url, bool http, bool https, bool dialable, bool stream) {
        QTest::newRow(name) << url << http << https << dialable << stream;
    };
    row("http", QStringLiteral("http://h.example/a"), true, false, true, true);
    row("https", QStringLiteral("https://h.example/a"), true, true, true, true);
    row("upper-case scheme", QStringLiteral("HTTPS://H.EXAMPLE/"), true, true, true, true);
    row("mixed-case scheme", QStringLiteral("hTtP://h.example/"), true, false, true, true);
    row("userinfo", QStringLiteral("http://user:pw@h.example/"), true, false, true, true);
    row("IDN host", QStringLiteral("http://电视.中国/直播"), true, false, true, true);
    row("empty host", QStringLiteral("http:///live"), true, false, false, false);
    row("scheme only", QStringLiteral("http:"), true, false, false, false);
    row("leading white space", QStringLiteral(" http://h.example/"), false, false, false, false);
    row("scheme with a suffix", QStringLiteral("httpx://h.example/"), false, false, false, false);
    row("scheme with a prefix", QStringLiteral("xhttp://h.example/"), false, false, false, false);
    row("no colon", QStringLiteral("http//h.example/"), false, false, false, false);
    row("relative", QStringLiteral("live/a.asx"), false, false, false, false);
    row("file", QStringLiteral("file:///etc/passwd"), false, false, false, false);
    row("javascript", QStringLiteral("javascript:alert(1)"), false, false, false, false);
    row("ftp", QStringLiteral("ftp://h.example/a"), false, false, false, false);
    row("mms", QStringLiteral("mms://h.example/a"), false, false, false, true);
    row("mmsh upper case", QStringLiteral("MMSH://h.example/a"), false, false, false, true);
    row("mmst", QStringLiteral("mmst://h.example/a"), false, false, false, true);
    row("rtsp", QStringLiteral("rtsp://h.example:554/a"), false, false, false, true);
    row("rtsps", QStringLiteral("rtsps://h.example/a"), false, false, false, true);
    row("rtsp without host", QStringLiteral("rtsp:///a"), false, false, false, false);
    row("rtmp", QStringLiteral("rtmp://h.example/a"), false, false, false, false);
    row("data", QStringLiteral("data:text/plain,x"), false, false, false, false);
}

// Every question asked of one address at once, so a helper that answers another's question
// (https for http, a stream for a file) shows in the row.
void TestUrlRules::kinds()
{
    QFETCH(QString, url);
    QFETCH(bool, http);
    QFETCH(bool, https);
    QFETCH(bool, dialable);
    QFETCH(bool, stream);
    const QUrl parsed(url);
    QCOMPARE(urlrules::isHttp(parsed), http);
    QCOMPARE(urlrules::isHttps(parsed), https);
    QCOMPARE(urlrules::isPlainHttp(parsed), http && !https);
    QCOMPARE(urlrules::isHttpScheme(parsed.scheme()), http);
    QCOMPARE(urlrules::isDialableHttp(parsed), dialable);
    QCOMPARE(urlrules::isNetworkStream(parsed), stream);
}

// The rows the build's own check runs too (unit.table_url_form): the two forms agree.
void TestUrlRules::tableForm_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("valid");
    // A missing file fails at once and names the path.
    QFile cases(QStringLiteral(LUMIVO_TABLE_URL_CASES));
    QVERIFY2(cases.open(QIODevice::ReadOnly), LUMIVO_TABLE_URL_CASES);
    while (!cases.atEnd()) {
        // readLine keeps the newline, and chopped(1) drops the line's last character.
        const QString line = QString::fromUtf8(cases.readLine()).chopped(1);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // The fields are a flag, the row name and the URL. Only "1" marks a valid URL, and any
        // other flag counts as invalid.
        const QStringList fields = line.split(u'\t');
        // A malformed line stops data collection right here, rather than producing a row with the
        // wrong columns.
        QCOMPARE(fields.size(), 3);
        QTest::newRow(qPrintable(fields[1])) << fields[2] << (fields[0] == u"1");
    }
    // Beyond what a line of the build's file can hold.
    QTest::newRow("tab") << QStringLiteral("http://h.example/a\tb") << false;
    QTest::newRow("line break") << QStringLiteral("http://h.example/a\nhttp://x/") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestUrlRules::tableForm()
{
    QFETCH(QString, url);
    QFETCH(bool, valid);
    QCOMPARE(urlrules::isTableUrl(url), valid);
}

QTEST_GUILESS_MAIN(TestUrlRules)
#include "tst_urlrules.moc"
