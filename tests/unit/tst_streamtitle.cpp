// Now-playing titles as stations send them, and what the status line and the desktop get.
#include "StreamTitle.h"

#include <QTest>

class TestStreamTitle : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fromNetwork_data();
    void fromNetwork();
    void longTitleCutWhole_data();
    void longTitleCutWhole();
};

void TestStreamTitle::fromNetwork_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << QByteArray("Artist - Song") << QStringLiteral("Artist - Song");
    QTest::newRow("utf-8 chinese") << QStringLiteral("周杰伦 - 晴天").toUtf8() << QStringLiteral("周杰伦 - 晴天");
    // 北京 in GBK: not UTF-8, so the legacy Chinese encoding.
    QTest::newRow("gbk") << QByteArray("\xb1\xb1\xbe\xa9 FM") << QStringLiteral("北京 FM");
    // Not UTF-8, not GB18030 (a lone high byte at the end): a Western station.
    QTest::newRow("windows-1252") << QByteArray("Caf\xe9") << QStringLiteral("Café");
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("spaces only") << QByteArray("   ") << QString();
    QTest::newRow("empty artist and song") << QByteArray(" - ") << QString();
    QTest::newRow("punctuation only") << QByteArray("-- / --") << QString();
    QTest::newRow("a symbol is something") << QStringLiteral("♫").toUtf8() << QStringLiteral("♫");
    QTest::newRow("trimmed, runs of spaces one")
        << QByteArray("  Artist   -\tSong  ") << QStringLiteral("Artist - Song");
    QTest::newRow("line breaks become spaces")
        << QByteArray("Line one\r\nLine two") << QStringLiteral("Line one Line two");
    // A terminal escape and a bell: the controls go, their printable tail is only text.
    QTest::newRow("c0 controls") << QByteArray("a\x1b]0;pwned\x07z\x01\x7f") << QStringLiteral("a]0;pwnedz");
    QTest::newRow("nul inside") << QByteArray("before\0after", 12) << QStringLiteral("beforeafter");
    QTest::newRow("c1 controls") << QStringLiteral("x\u0085y\u009bz").toUtf8() << QStringLiteral("xyz");
    // A right-to-left override would show "Song.exe" reversed around the rest of the line.
    QTest::newRow("override") << QStringLiteral("\u202Egnos\u202C title").toUtf8() << QStringLiteral("gnos title");
    QTest::newRow("isolates and marks") << QStringLiteral("\u2066a\u2069\u200Eb\u200Fc\u061Cd\u2067e\u2068f").toUtf8()
                                        << QStringLiteral("abcdef");
    QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbftitle") << QStringLiteral("title");
    QTest::newRow("noncharacters") << QStringLiteral("a\uFFFEb\uFDD0c").toUtf8() << QStringLiteral("abc");
    QTest::newRow("emoji and joiners kept")
        << QStringLiteral("👩\u200D💻 live").toUtf8() << QStringLiteral("👩\u200D💻 live");
    QTest::newRow("arabic text kept") << QStringLiteral("أغنية").toUtf8() << QStringLiteral("أغنية");
    QTest::newRow("ideographic space") << QStringLiteral("北京\u3000音乐").toUtf8() << QStringLiteral("北京 音乐");
}

void TestStreamTitle::fromNetwork()
{
    QFETCH(QByteArray, raw);
    QFETCH(QString, expected);
    QCOMPARE(streamtitle::fromNetwork(raw), expected);
}

void TestStreamTitle::longTitleCutWhole_data()
{
    QTest::addColumn<QString>("unit"); // one user-perceived character
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("cut");
    QTest::newRow("ascii at the cap") << QStringLiteral("a") << streamtitle::MaxLength << false;
    QTest::newRow("ascii past the cap") << QStringLiteral("a") << streamtitle::MaxLength + 1 << true;
    QTest::newRow("chinese, far past") << QStringLiteral("歌") << 5000 << true;
    QTest::newRow("surrogate pairs") << QStringLiteral("🎵") << streamtitle::MaxLength + 10 << true;
    QTest::newRow("combining sequences") << QStringLiteral("e\u0301\u0301") << streamtitle::MaxLength + 10 << true;
}

void TestStreamTitle::longTitleCutWhole()
{
    QFETCH(QString, unit);
    QFETCH(int, count);
    QFETCH(bool, cut);
    const QString title = streamtitle::fromNetwork(unit.repeated(count).toUtf8());
    const QString ellipsis(QChar(0x2026));
    if (!cut) {
        QCOMPARE(title, unit.repeated(count));
        return;
    }
    QVERIFY(title.endsWith(ellipsis));
    // Whole characters only, as many as the cap allows.
    QCOMPARE(title.chopped(1), unit.repeated(streamtitle::MaxLength));
}

QTEST_MAIN(TestStreamTitle)
#include "tst_streamtitle.moc"
