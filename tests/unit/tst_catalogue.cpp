/*
 * Checks the static channel catalogue that ChannelCatalogue::records() and
 * ChannelCatalogue::find() expose. It checks the totals, the number of children under each group,
 * selected rows word for word, the form of each key and its uniqueness when case is folded, and
 * that the flat list is laid out as a pre-order tree. In that tree each record's order equals its
 * position plus one. The tests only read the catalogue, so they can run in any order, and none of
 * them needs an application object.
 */
#include "ChannelCatalogue.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

class TestCatalogue : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void counts();
    void childCounts_data();
    void childCounts();
    void exactRows_data();
    void exactRows();
    void keysAreWellFormedAndUnique();
    void parentsPrecedeChildren();
};

// Top-level records have an empty parentKey. A record counts as a channel when no record names it
// as its parent, so a group with no children would also be counted as a channel.
void TestCatalogue::counts()
{
    const auto& all = ChannelCatalogue::records();
    QCOMPARE(all.size(), ChannelCatalogue::RecordCount);
    int top = 0, regions = 0, channels = 0;
    QSet<QString> parents;
    // The first pass collects every key used as a parent, so the second pass can tell leaves from
    // groups whatever order the records are in.
    for (const auto& r : all)
        if (!r.parentKey.isEmpty())
            parents.insert(r.parentKey);
    for (const auto& r : all) {
        if (r.parentKey.isEmpty())
            ++top;
        else if (r.parentKey == u"difang")
            ++regions;
        if (!parents.contains(r.key))
            ++channels;
    }
    QCOMPARE(top, 5);
    QCOMPARE(regions, 27);
    QCOMPARE(channels, 556);
    // order is 1-based and dense: record i must carry order i + 1. exactRows and
    // parentsPrecedeChildren rely on this when they index records() with order - 1 or order - 2.
    for (int i = 0; i < all.size(); ++i)
        QCOMPARE(all[i].order, i + 1);
}

void TestCatalogue::childCounts_data()
{
    QTest::addColumn<QString>("parent");
    QTest::addColumn<int>("order");
    QTest::addColumn<int>("children");
    // Each row is key, order and number of direct children, and the orders follow the pre-order
    // layout. zhongyang is at 1 with 24 children at 2..25, so difang comes at 26. beijing is at 27
    // with 9 children ending at 36, so zhongqing is at 37.
    const QList<std::tuple<const char*, int, int>> rows{
        {"zhongyang", 1, 24},  {"difang", 26, 27},       {"beijing", 27, 9},    {"zhongqing", 37, 8},
        {"guangdong", 46, 36}, {"guangxi", 83, 13},      {"hunan", 97, 11},     {"jiangxi", 109, 10},
        {"jiangsu", 120, 32},  {"sichuan", 153, 11},     {"zhejiang", 165, 44}, {"xiamen", 210, 5},
        {"nanjing", 216, 8},   {"shanghai", 225, 17},    {"hubei", 243, 19},    {"anhui", 263, 13},
        {"shandong", 277, 21}, {"shanxi", 299, 4},       {"henan", 304, 6},     {"hebei", 311, 17},
        {"fujian", 329, 1},    {"heilongjiang", 331, 5}, {"liaoning", 337, 17}, {"jilin", 355, 7},
        {"guizhou", 363, 3},   {"yunnan", 367, 4},       {"shanxis", 372, 4},   {"neimenggu", 377, 6},
        {"qita", 384, 3},      {"gangtai", 388, 64},     {"guowai", 453, 105},  {"shexiangtou", 559, 29},
    };
    for (const auto& [key, order, children] : rows)
        QTest::newRow(key) << QString::fromLatin1(key) << order << children;
}

void TestCatalogue::childCounts()
{
    QFETCH(QString, parent);
    QFETCH(int, order);
    QFETCH(int, children);
    // find must resolve every group key, and a null result fails here before r is dereferenced.
    const ChannelRecord* r = ChannelCatalogue::find(parent);
    QVERIFY(r);
    QCOMPARE(r->order, order);
    // Only direct children are counted, so the regions under difang count toward difang's 27 but
    // their own channels do not.
    int n = 0;
    for (const auto& c : ChannelCatalogue::records())
        n += c.parentKey == parent ? 1 : 0;
    QCOMPARE(n, children);
}

void TestCatalogue::exactRows_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("parent");
    // Each row is named "order key", so a failure names both the position and the expected key.
    const auto row = [](int order, const char* key, const char* caption, const char* parent) {
        QTest::addRow("%d %s", order, key)
            << order << QString::fromUtf8(key) << QString::fromUtf8(caption) << QString::fromUtf8(parent);
    };
    row(1, "zhongyang", "中央电视台", "");
    row(2, "yitao1", "CCTV-1综合", "zhongyang");
    row(17, "cctv-hd", "CCTV-高清", "zhongyang");
    row(19, "cctv_sjdl", "CCTV-世界地理", "zhongyang");
    row(36, "btv-ku", "北京卡酷动画", "beijing");
    row(70, "gdtvs22", "TVS-★", "guangdong");
    row(198, "090206lxxw", "兰溪电视台", "zhejiang");
    row(330, "dnws", "东南卫视", "fujian");
    row(385, "JoyLive", "天津卫视", "qita");
    row(398, "hy1", "华娱卫视①", "gangtai");
    row(421, "tvbshl", "IMTV网络电视", "gangtai");
    row(466, "cIubtv2", "韩国UBC频道", "guowai");
    row(509, "Reaearch", "英国Reaearch电视台", "guowai");
    row(515, "France", "法国 BFM TV", "guowai");
    row(529, "child", "俄罗斯Smile of a child电视台", "guowai");
    row(545, "Velevisa", ">西班牙Velevisa电视台", "guowai");
    row(559, "shexiangtou", "世界摄像头直播", "");
    row(560, "csRacheed", "美国.加利福尼亚.博尔德克里克.未知", "shexiangtou");
    row(567, "panorama_ktn_live", "奥地利.卡林西亚.湖光山色", "shexiangtou");
    row(588, "csharriesteenbruggen", "荷兰.未知地点.窗外", "shexiangtou");
}

void TestCatalogue::exactRows()
{
    QFETCH(int, order);
    QFETCH(QString, key);
    QFETCH(QString, caption);
    QFETCH(QString, parent);
    // at(order - 1) turns the 1-based order into an index. Comparing find's result by address
    // checks that find returns the very element inside records().
    const ChannelRecord& r = ChannelCatalogue::records().at(order - 1);
    QCOMPARE(r.key, key);
    QCOMPARE(r.caption, caption);
    QCOMPARE(r.parentKey, parent);
    QCOMPARE(ChannelCatalogue::find(key), &r);
}

void TestCatalogue::keysAreWellFormedAndUnique()
{
    // A key is 2 to 20 ASCII letters, digits, underscores or hyphens.
    static const QRegularExpression keyForm(QStringLiteral("^[A-Za-z0-9_-]{2,20}$"));
    // Holds lowercased keys, so two keys that differ only in letter case count as duplicates, even
    // though find itself is case-sensitive.
    QSet<QString> folded;
    for (const auto& r : ChannelCatalogue::records()) {
        QVERIFY2(keyForm.match(r.key).hasMatch(), qPrintable(r.key));
        QVERIFY2(!folded.contains(r.key.toLower()), qPrintable("duplicate key " + r.key));
        folded.insert(r.key.toLower());
        // Caption length is counted in UTF-16 code units, as QString::size gives it.
        QVERIFY2(r.caption.size() >= 3 && r.caption.size() <= 22, qPrintable(r.caption));
    }
    // Lookups are exact: a key that differs in letter case finds nothing.
    QVERIFY(ChannelCatalogue::find(QStringLiteral("cIubtv2")));
    QVERIFY(!ChannelCatalogue::find(QStringLiteral("clubtv2")));
    QVERIFY(!ChannelCatalogue::find(QStringLiteral("joylive")));
}

void TestCatalogue::parentsPrecedeChildren()
{
    // Only which keys have already appeared is used; the stored order value is never read.
    QHash<QString, int> seen;
    QString lastParent;
    for (const auto& r : ChannelCatalogue::records()) {
        if (!r.parentKey.isEmpty()) {
            QVERIFY2(seen.contains(r.parentKey), qPrintable("orphan " + r.key));
            // Pre-order: a child follows its parent or a sibling, never a later group.
            const ChannelRecord& previous = ChannelCatalogue::records().at(r.order - 2);
            // Because order equals index + 1, the record at order - 2 is the one just before r,
            // and the parent check above ensures r is not the first record. The allowed
            // predecessors are the parent itself, a sibling, or a child of a sibling, which is
            // where a sibling's group of children ends.
            QVERIFY2(previous.key == r.parentKey || previous.parentKey == r.parentKey
                         || ChannelCatalogue::find(previous.parentKey)->parentKey == r.parentKey,
                     qPrintable(r.key));
        }
        seen.insert(r.key, r.order);
    }
}

// Runs the tests without creating a QApplication, as nothing here needs widgets or an event loop.
QTEST_APPLESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
