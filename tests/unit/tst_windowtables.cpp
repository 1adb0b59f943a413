/*
 * Checks the built-in radio-station and web-TV menu tables against fixed counts, rows, captions,
 * paths and value forms, and checks the faults MenuTable reports for small hand-written sources.
 * The helpers walk MenuTable::rows() and use menuPath() and parentKey to count entries and compare
 * single rows. radioForm sorts a station URL into one named form so that counts per form can be
 * compared. Each data-driven test pairs a _data function that fills columns with a body that
 * fetches them. Radio tests that depend on real addresses skip when
 * RadioStationTable::hasPackagerTable() is true.
 */
#include "LumivoBuildValues.h"
#include "MenuTable.h"
#include "RadioStationTable.h"
#include "UrlRules.h"
#include "WebTvChannelTable.h"

#include <QHash>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <stdexcept>
#include <string_view>

namespace {

// Rows under `menu` at any depth that are items, using the menu paths the tables compute.
int itemsUnder(const MenuTable& table, const QString& menu)
{
    int n = 0;
    for (const MenuRow& r : table.rows())
        n += !r.isMenu && table.menuPath(r).split(u'/').contains(menu) ? 1 : 0;
    return n;
}

// Counts rows whose parent is exactly menu, menus and items alike, without descending into
// sub-menus.
int directEntries(const MenuTable& table, const QString& menu)
{
    int n = 0;
    for (const MenuRow& r : table.rows())
        n += r.parentKey == menu ? 1 : 0;
    return n;
}

// The row at `index` is `key` with `caption`, under the menus of `path` (whose last key is its parent).
void compareRow(const MenuTable& table, int index, const QString& key, const QString& caption, const QString& path)
{
    QVERIFY(index < table.rows().size());
    const MenuRow& r = table.rows().at(index);
    QCOMPARE(r.key, key);
    QCOMPARE(r.caption, caption);
    QCOMPARE(table.menuPath(r), path);
    // A top-level row has an empty path, and section(-1) of an empty string is empty, which
    // matches its empty parentKey.
    QCOMPARE(r.parentKey, path.section(u'/', -1));
    // row(key) must return the address of that very element of rows(), not a copy.
    QCOMPARE(table.row(key), &r);
}

QString radioForm(const QUrl& url)
{
    const QString path = url.path();
    if (url.scheme() == u"mms")
        return path.isEmpty() || path == u"/" ? QStringLiteral("mms root") : QStringLiteral("mms path");
    if (url.scheme() != u"http")
        return url.scheme();
    for (const char* suffix : {".asx", ".php", ".swf"})
        if (path.endsWith(QLatin1String(suffix)))
            return QLatin1String(suffix + 1) + (url.hasQuery() ? QStringLiteral("?") : QString());
    // Only the last path segment is examined, so a dot in an earlier directory name still yields
    // http plain.
    return path.section(u'/', -1).contains(u'.') ? QStringLiteral("other file") : QStringLiteral("http plain");
}

} // namespace

class TestWindowTables : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void radioCounts();
    void radioMenus_data();
    void radioMenus();
    void radioRows_data();
    void radioRows();
    void radioKeysWithoutUrl_data();
    void radioKeysWithoutUrl();
    void radioUrlForms_data();
    void radioUrlForms();
    void radioHosts();
    void radioSharedPairs();

    void webTvCounts();
    void webTvMenus_data();
    void webTvMenus();
    void webTvRows_data();
    void webTvRows();
    void webTvSchemes();
    void firstChannel();
    void playerPageUrl_data();
    void playerPageUrl();

    void valueForms_data();
    void valueForms();
    void checks_data();
    void checks();
};

void TestWindowTables::radioMenus_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<int>("entries");  // rows directly under it, sub-menus included
    QTest::addColumn<int>("stations"); // at any depth
    // Worked check for gd: its 19 entries include the sub-menus gzt, sz and fs, so 16 stations sit
    // directly under it and 16 + 15 + 5 + 6 = 42 at any depth. gn's 206 is the sum of the station
    // counts of its eleven sub-menus.
    const QList<std::tuple<const char*, const char*, const char*, int, int>> menus{
        {"gn", "国内电台", "", 11, 206},   {"zy", "中央", "gn", 14, 14},        {"bj", "北京", "gn", 17, 17},
        {"sh", "上海", "gn", 6, 6},        {"tddtbhzs0", "天津", "gn", 10, 10}, {"cq", "重庆", "gn", 6, 6},
        {"gd", "广东", "gn", 19, 42},      {"gzt", "广州", "gd", 15, 15},       {"sz", "深圳", "gd", 5, 5},
        {"fs", "佛山", "gd", 6, 6},        {"gx", "广西", "gn", 19, 19},        {"hn", "湖南", "gn", 10, 10},
        {"sc", "四川", "gn", 19, 19},      {"zj", "浙江", "gn", 35, 40},        {"zjhz", "湖州", "zj", 4, 4},
        {"zjtz", "台州", "zj", 3, 3},      {"ah", "安徽", "gn", 20, 23},        {"ahwl", "安徽网络", "ah", 4, 4},
        {"gat", "港澳台电台", "", 17, 17}, {"gwdt", "国外电台", "", 4, 4},
    };
    for (const auto& [key, caption, parent, entries, stations] : menus)
        QTest::newRow(key) << QString::fromLatin1(key) << QString::fromUtf8(caption) << QString::fromLatin1(parent)
                           << entries << stations;
}

void TestWindowTables::radioCounts()
{
    // radioMenus lists all 20 sub-menus; the rest are the stations.
    const MenuTable& table = RadioStationTable::table();
    int menuRows = 0, stations = 0, withUrl = 0;
    QStringList titles;
    for (const MenuRow& r : table.rows()) {
        menuRows += r.isMenu ? 1 : 0;
        stations += r.isMenu ? 0 : 1;
        // Menu rows never have a URL (radioMenus checks all 20), so this counts stations with an
        // address: 227 stations minus the one without gives 226.
        withUrl += RadioStationTable::find(r.key) ? 1 : 0;
        if (r.parentKey.isEmpty())
            titles << r.key;
    }
    QCOMPARE(table.rows().size(), 247);
    QCOMPARE(menuRows, 20);
    QCOMPARE(stations, RadioStationTable::StationCount);
    QCOMPARE(stations, 227);
    QCOMPARE(withUrl, RadioStationTable::EntryCount);
    QCOMPARE(withUrl, 226);
    // Top-level rows are collected in table order, so the order of this list is part of the check.
    QCOMPARE(titles, QStringList({"gn", "gat", "gwdt"}));
}

void TestWindowTables::radioMenus()
{
    QFETCH(QString, key);
    QFETCH(QString, caption);
    QFETCH(QString, parent);
    QFETCH(int, entries);
    QFETCH(int, stations);
    const MenuTable& table = RadioStationTable::table();
    const MenuRow* r = table.row(key);
    QVERIFY(r);
    QVERIFY(r->isMenu);
    QCOMPARE(r->caption, caption);
    QCOMPARE(r->parentKey, parent);
    // A menu key never resolves in the station URL lookup.
    QVERIFY(!RadioStationTable::find(key));
    QCOMPARE(directEntries(table, key), entries);
    QCOMPARE(itemsUnder(table, key), stations);
}

void TestWindowTables::radioRows_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("path");
    const auto row = [](int index, const char* key, const char* caption, const char* path) {
        // Each row is named by its index and key, for example "41 tddtbhzs0", so a failing row is
        // easy to locate.
        QTest::addRow("%d %s", index, key)
            << index << QString::fromLatin1(key) << QString::fromUtf8(caption) << QString::fromLatin1(path);
    };
    row(0, "gn", "国内电台", "");
    row(1, "zy", "中央", "gn");
    row(2, "cctvxwpdyp", "CCTV新闻频道(音频)", "gn/zy");
    row(12, "gjdtnb919", "国际电台Nairobi 91.9", "gn/zy");
    row(33, "qmyyt7", "青檬音乐台", "gn/bj");
    row(41, "tddtbhzs0", "天津", "gn");
    row(70, "gzxwdt7", "广州新闻电台", "gn/gd/gzt");
    row(74, "gzqsn88", "广州青少年广播-飞扬88", "gn/gd/gzt");
    // This caption ends in a space, so captions are compared verbatim, without trimming.
    row(124, "lbgzzs", "来宾桂中之声 ", "gn/gx");
    row(137, "scxwgb1061", "四川新闻广播(FM106.1)", "gn/sc");
    row(174, "hzjtjjgb2", "湖州交通经济广播", "gn/zj/zjhz");
    row(193, "zydt982", "诸暨电台（FM98.2）", "gn/zj");
    row(224, "gat", "港澳台电台", "");
    row(231, "twtblxyydt", "台北流行音乐电台", "gat");
    row(246, "hgkbsyypd", "韩国KBS音乐频道", "gwdt");
}

void TestWindowTables::radioRows()
{
    QFETCH(int, index);
    QFETCH(QString, key);
    QFETCH(QString, caption);
    QFETCH(QString, path);
    compareRow(RadioStationTable::table(), index, key, caption, path);
}

void TestWindowTables::radioKeysWithoutUrl_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("inMenu");
    // Every key here lacks a URL, and inMenu says whether the menu table still has a row for it.
    // The last three rows show that lookup is exact: a change of letter case, a trailing space or
    // an empty key all miss.
    QTest::newRow("station without address") << "twtblxyydt" << true;
    QTest::newRow("menu-bar title") << "gn" << true;
    QTest::newRow("sub-menu") << "gzt" << true;
    QTest::newRow("sub-menu with a digit") << "tddtbhzs0" << true;
    QTest::newRow("window's own item") << "zxh" << false;
    QTest::newRow("help menu") << "bz" << false;
    QTest::newRow("letter case") << "TWTBLXYYDT" << false;
    QTest::newRow("trailing space") << "qmyyt7 " << false;
    QTest::newRow("empty") << "" << false;
}

void TestWindowTables::radioKeysWithoutUrl()
{
    QFETCH(QString, key);
    QFETCH(bool, inMenu);
    QVERIFY(!RadioStationTable::find(key));
    QCOMPARE(RadioStationTable::table().row(key) != nullptr, inMenu);
    // A known station must still resolve, so the misses above cannot come from an empty lookup.
    QVERIFY(RadioStationTable::find(QStringLiteral("qmyyt7")));
}

void TestWindowTables::radioUrlForms_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<int>("count");
    // The six counts add up to 192 + 21 + 8 + 1 + 3 + 1 = 226, which is every URL, so no "other
    // file" or unexpected scheme occurs.
    QTest::newRow("mms path") << "mms path" << 192;
    QTest::newRow("mms root") << "mms root" << 21;
    QTest::newRow("asx") << "asx" << 8;
    QTest::newRow("php") << "php" << 1;
    QTest::newRow("http plain") << "http plain" << 3;
    QTest::newRow("swf with query") << "swf?" << 1;
}

void TestWindowTables::radioUrlForms()
{
    QFETCH(QString, form);
    QFETCH(int, count);
    if (RadioStationTable::hasPackagerTable())
        QSKIP("the packager's file chooses its own URL forms");
    QHash<QString, int> forms;
    for (const MenuRow& r : RadioStationTable::table().rows()) {
        if (r.value.isEmpty())
            continue;
        // StrictMode makes QUrl reject malformed addresses instead of repairing them, so isValid()
        // fails for them.
        const QUrl url(r.value, QUrl::StrictMode);
        QVERIFY2(url.isValid() && !url.host().isEmpty(), qPrintable(r.value));
        const QString f = radioForm(url);
        ++forms[f];
        // A streaming server's root is reached by host and port.
        if (f == u"mms root")
            QVERIFY2(url.port() > 0, qPrintable(r.value));
    }
    // forms.value returns 0 for a form never seen, so a missing form fails as a count mismatch.
    QCOMPARE(forms.value(form), count);
    int all = 0;
    for (int n : std::as_const(forms))
        all += n;
    // The total over all forms must equal the number of stations that have a URL.
    QCOMPARE(all, 226);
}

void TestWindowTables::radioHosts()
{
    if (RadioStationTable::hasPackagerTable())
        QSKIP("the packager's file names real hosts");
    // Numeric hosts must lie in one of these three address blocks, matched by their first three
    // parts.
    static const QRegularExpression documentationRange(
        QStringLiteral(R"(^(192\.0\.2|198\.51\.100|203\.0\.113)\.\d{1,3}$)"));
    // Any host made only of digits and dots counts as numeric, so a malformed one still has to
    // pass the range check.
    static const QRegularExpression numeric(QStringLiteral(R"(^[0-9.]+$)"));
    int numericHosts = 0, ports = 0;
    for (const MenuRow& r : RadioStationTable::table().rows()) {
        if (r.value.isEmpty())
            continue;
        const QUrl url(r.value);
        const QString host = url.host();
        if (numeric.match(host).hasMatch()) {
            ++numericHosts;
            QVERIFY2(documentationRange.match(host).hasMatch(), qPrintable(r.value));
        } else {
            QVERIFY2(host.endsWith(u".invalid"), qPrintable(r.value));
        }
        // port() is -1 when the URL gives no port; 39 addresses state one explicitly.
        ports += url.port() != -1 ? 1 : 0;
    }
    QCOMPARE(numericHosts, 111);
    QCOMPARE(ports, 39);
}

void TestWindowTables::radioSharedPairs()
{
    if (RadioStationTable::hasPackagerTable())
        QSKIP("the packager's addresses decide which stations share a stream");
    QHash<QString, QStringList> byUrl;
    for (const MenuRow& r : RadioStationTable::table().rows())
        if (!r.value.isEmpty())
            byUrl[r.value] << r.key;
    QList<QStringList> shared;
    for (const QStringList& keys : std::as_const(byUrl))
        if (keys.size() > 1)
            shared << keys;
    // QHash iteration order is unspecified; sorting makes the comparison independent of it.
    std::sort(shared.begin(), shared.end());
    QCOMPARE(shared, QList<QStringList>({{"gjdtxwpd0", "cngjdtwl9"}, {"gxdwgbdt", "gxhbwzs"}}));
}

void TestWindowTables::webTvMenus_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("entries");
    // Every menu except cntv sits directly under cntv. cntv's 36 entries are the 17 other menus
    // plus 19 channels, and 19 plus the 117 entries of those sub-menus gives the 136 channels
    // counted in webTvCounts.
    const QList<std::tuple<const char*, const char*, int>> menus{
        {"cntv", "CNTV电视直播", 36},
        {"cctv", "中央标准频道", 26},
        {"cctvgq", "中央高清频道", 33},
        {"bj", "北京", 9},
        {"sh", "上海", 2},
        {"hnhn", "湖南", 2},
        {"js", "江苏", 8},
        {"sd", "山东", 3},
        {"xj", "新疆", 6},
        {"hb", "河北", 2},
        {"sc", "四川", 3},
        {"lnln", "辽宁", 3},
        {"hlj", "黑龙江", 2},
        {"xm", "厦门", 3},
        {"gd", "广东", 9},
        {"zj", "浙江", 2},
        {"jxt", "江西", 2},
        {"sxsx", "陕西", 2},
    };
    for (const auto& [key, caption, entries] : menus)
        QTest::newRow(key) << QString::fromLatin1(key) << QString::fromUtf8(caption) << entries;
}

void TestWindowTables::webTvCounts()
{
    // webTvMenus lists all 18 menus; every other row is a channel with a value.
    const MenuTable& table = WebTvChannelTable::table();
    int menuRows = 0, channels = 0;
    for (const MenuRow& r : table.rows()) {
        menuRows += r.isMenu ? 1 : 0;
        if (!r.isMenu) {
            ++channels;
            // find returns the address of the row's own value field, so a lookup points into the
            // table rather than at a copy.
            QCOMPARE(WebTvChannelTable::find(r.key), &r.value);
        }
    }
    QCOMPARE(table.rows().size(), 154);
    QCOMPARE(menuRows, 18);
    QCOMPARE(channels, WebTvChannelTable::EntryCount);
    QCOMPARE(channels, 136);
    QCOMPARE(itemsUnder(table, QStringLiteral("cntv")), 136);
}

void TestWindowTables::webTvMenus()
{
    QFETCH(QString, key);
    QFETCH(QString, caption);
    QFETCH(int, entries);
    const MenuRow* r = WebTvChannelTable::table().row(key);
    QVERIFY(r);
    QVERIFY(r->isMenu);
    QCOMPARE(r->caption, caption);
    // The web-TV menu tree has two levels: cntv at the top and every other menu directly under it.
    QCOMPARE(r->parentKey, key == u"cntv" ? QString() : QStringLiteral("cntv"));
    QVERIFY(r->value.isEmpty());
    QVERIFY(!WebTvChannelTable::find(key));
    QCOMPARE(directEntries(WebTvChannelTable::table(), key), entries);
}

void TestWindowTables::webTvRows_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("value");
    const auto row = [](int index, const char* key, const char* caption, const char* path, const char* value) {
        QTest::addRow("%d %s", index, key) << index << QString::fromLatin1(key) << QString::fromUtf8(caption)
                                           << QString::fromLatin1(path) << QString::fromLatin1(value);
    };
    row(0, "cntv", "CNTV电视直播", "", "");
    row(1, "cctv", "中央标准频道", "cntv", "");
    row(2, "cctv1", "CCTV-1(综合)", "cntv/cctv", "pa://cctv_p2p_cctv1");
    row(4, "CCTV3", "CCTV-3(综艺)", "cntv/cctv", "pa://cctv_p2p_cctv3");
    row(9, "cntvtyt", "CNTV体育台", "cntv/cctv", "pa://cctv_p2p264_sports");
    row(61, "cctvsjdl", "CCTV-世界地理频道", "cntv/cctvgq", "pb://cctv_p2p_hdshijiedili");
    row(75, "tjws", "天津卫视", "cntv", "pl://cctv_p2p_hdtianjin");
    row(100, "sxws3", "山西卫视", "cntv", "pl://cctv_p2p_hdshan-xi");
    row(131, "gdfsxwzhpd", "佛山新闻综合频道", "cntv/gd", "pb://cctv_p2p_foshan");
    row(151, "sxxwzhpd", "陕西新闻综合频道", "cntv/sxsx", "pa://cctv_p2p_xianyang");
    row(153, "whjypd", "武汉教育频道", "cntv", "pa://cctv_p2p_wuhanjiaoyu");
}

void TestWindowTables::webTvRows()
{
    QFETCH(int, index);
    QFETCH(QString, key);
    QFETCH(QString, caption);
    QFETCH(QString, path);
    QFETCH(QString, value);
    compareRow(WebTvChannelTable::table(), index, key, caption, path);
    // A failed check inside compareRow returns only from compareRow, so this guard keeps
    // rows().at(index) from being reached with an index it rejected.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(WebTvChannelTable::table().rows().at(index).value, value);
    // Keys are exact: the one upper-case key has no lower-case twin.
    QVERIFY(!WebTvChannelTable::find(QStringLiteral("cctv3")));
}

void TestWindowTables::webTvSchemes()
{
    QHash<QString, int> schemes;
    QStringList otherIds;
    for (const MenuRow& r : WebTvChannelTable::table().rows()) {
        if (r.isMenu)
            continue;
        ++schemes[r.value.section(QStringLiteral("://"), 0, 0)];
        if (!r.value.section(QStringLiteral("://"), 1).startsWith(u"cctv_p2p_"))
            otherIds << r.value;
    }
    QCOMPARE(schemes.value("pl"), 66);
    QCOMPARE(schemes.value("pa"), 52);
    QCOMPARE(schemes.value("pb"), 18);
    // Exactly three schemes are present, and 66 + 52 + 18 = 136, so every channel uses one of
    // them.
    QCOMPARE(schemes.size(), 3);
    // Every channel id except one starts with the common prefix; the single exception is listed
    // here.
    QCOMPARE(otherIds, QStringList{"pa://cctv_p2p264_sports"});
}

void TestWindowTables::firstChannel()
{
    // FirstChannelKey is converted from Latin-1 before lookup, and it must name a channel row with
    // the caption and value checked below.
    const MenuRow* r = WebTvChannelTable::table().row(QString::fromLatin1(WebTvChannelTable::FirstChannelKey));
    QVERIFY(r);
    QCOMPARE(r->caption, QStringLiteral("CCTV-1(综合)"));
    QCOMPARE(r->value, QStringLiteral("pa://cctv_p2p_cctv1"));
}

void TestWindowTables::playerPageUrl_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("query");
    QTest::newRow("hyphen") << "pl://cctv_p2p_hdshan-xi"
                            << "width=550&height=480&channel=pl://cctv_p2p_hdshan-xi&type=p2p";
    QTest::newRow("digits in id") << "pa://cctv_p2p264_sports"
                                  << "width=550&height=480&channel=pa://cctv_p2p264_sports&type=p2p";
}

void TestWindowTables::playerPageUrl()
{
    QFETCH(QString, value);
    QFETCH(QString, query);
    // The channel value is inserted into the query as it is, with "://" and the hyphen unencoded,
    // between fixed width, height and type parameters. The part before the path comes from the
    // build value WebTvPageServer.
    QCOMPARE(WebTvChannelTable::playerPageUrl(value),
             QString::fromUtf8(buildvalues::WebTvPageServer) + "/cctv/cctvplayer.html?" + query);
}

void TestWindowTables::valueForms_data()
{
    // Web-TV channel values; station addresses have the table form tst_urlrules checks.
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("valid");
    const auto channel = [](const char* name, const char* value, bool valid) {
        QTest::newRow(name) << QString::fromLatin1(value) << valid;
    };
    // The cases vary the scheme, the "://" separator and an id that must be non-empty and free of
    // &, # and space; each false case breaks one of these.
    channel("pl with hyphen", "pl://cctv_p2p_hdshan-xi", true);
    channel("pb", "pb://cctv_p2p_foshan", true);
    channel("unknown scheme", "pc://cctv_p2p_cctv1", false);
    channel("no id", "pa://", false);
    channel("one slash", "pa:/cctv_p2p_cctv1", false);
    channel("query delimiter", "pa://cctv1&type=x", false);
    channel("fragment", "pa://cctv1#x", false);
    channel("space", "pa://cctv 1", false);
}

void TestWindowTables::valueForms()
{
    QFETCH(QString, value);
    QFETCH(bool, valid);
    QCOMPARE(WebTvChannelTable::isChannelValue(value), valid);
}

void TestWindowTables::checks_data()
{
    // A radio-style table (menu, then a separate key -> URL table) or a web-TV-style one (values in
    // a fourth column), and the fault its first use reports; empty when it builds.
    QTest::addColumn<bool>("webTv");
    QTest::addColumn<QByteArray>("menu");
    QTest::addColumn<QByteArray>("values");
    QTest::addColumn<QString>("error");
    const auto radio = [](const char* name, const char* menu, const char* values, const char* error) {
        QTest::newRow(name) << false << QByteArray(menu) << QByteArray(values) << QString::fromLatin1(error);
    };
    const auto webTv = [](const char* name, const char* menu, const char* error) {
        QTest::newRow(name) << true << QByteArray(menu) << QByteArray() << QString::fromLatin1(error);
    };
    // a > b > c, a > d
    const char* menu = "# comment\na\tA\t\nb\tB\ta\nc\tC\tb\nd\tD\ta\n";
    // A menu line holds key, caption and parent separated by tabs, and the trailing tab in
    // "a\tA\t" gives an empty third field, which makes a a top-level row. A line starting with #
    // does not stop the build.
    radio("radio ok", menu, "c\tmms://h.example.invalid/x\n", "");
    radio("key twice", "a\tA\t\nb\tB\ta\na\tC\t\n", "", "m line 3: key 'a' occurs twice");
    radio("parent after child", "b\tB\ta\na\tA\t\n", "", "m line 1: parent 'a' of 'b' is not an earlier row");
    radio("unknown parent", "a\tA\t\nb\tB\tx\n", "", "m line 2: parent 'x' of 'b' is not an earlier row");
    radio("key form", "a b\tA\t\n", "", "m line 1: key 'a b' is not letters");
    radio("blank caption", "a\t \t\n", "", "m line 1: 'a' has no caption");
    // Without the trailing tab, "a\tA" splits into only 2 fields, one short of the 3 that a menu
    // line needs.
    radio("missing column", "a\tA\n", "", "m line 1: 2 fields, expected 3");
    // A value line holds a key and a URL, and the key must name an item row, so both a sub-menu
    // and an unknown key are rejected.
    radio("value for a sub-menu", menu, "b\tmms://h.example.invalid/x\n", "v line 1: 'b' is not an item of m");
    radio("value for an unknown key", menu, "x\tmms://h.example.invalid/x\n", "v line 1: 'x' is not an item of m");
    radio("value twice", menu, "c\tmms://h/x\nd\tmms://h/y\nc\tmms://h/z\n", "v line 3: key 'c' occurs twice");
    // The expected text ends at "is not", so only the start of the message is fixed. An mms URL
    // with a port but no host is rejected by the URL check.
    radio("bad URL", menu, "c\tmms://:1755/x\n", "v line 1: 'c': value 'mms://:1755/x' is not");
    radio("values missing a column", menu, "c\n", "v line 1: 1 fields, expected 2");
    // Web-TV lines carry a fourth value column that is empty for menus. Here d also gets a value,
    // which is why the check for a valueless d below applies only to the radio case.
    webTv("web-TV ok", "a\tA\t\t\nb\tB\ta\t\nc\tC\tb\tpl://cctv_p2p_a-b\nd\tD\ta\tpb://d\n", "");
    webTv("sub-menu with a value", "m\tM\t\tpl://x\nc\tC\tm\tpl://y\n", "m line 1: 'm' holds entries but has a value");
    webTv("bad channel value", "m\tM\t\t\nc\tC\tm\tpl://x&type=y\n", "m line 2: 'c': value 'pl://x&type=y' is not");
}

void TestWindowTables::checks()
{
    QFETCH(bool, webTv);
    QFETCH(QByteArray, menu);
    QFETCH(QByteArray, values);
    QFETCH(QString, error);
    // These views point into the fetched byte arrays, which stay alive until the end of this
    // function, where the table is used.
    const std::string_view menuText(menu.constData(), size_t(menu.size()));
    const std::string_view valuesText(values.constData(), size_t(values.size()));
    // A web-TV source keeps its values in the menu text and has no separate values source. A radio
    // source names its values source "v" and checks it with urlrules::isTableUrl. The last two
    // fields are the validator and a phrase naming the kind of value.
    const MenuTable::Source source =
        webTv
            ? MenuTable::Source{"m", menuText, true, nullptr, {}, WebTvChannelTable::isChannelValue, "a channel value"}
            : MenuTable::Source{"m", menuText, false, "v", valuesText, urlrules::isTableUrl, "a URL"};
    // Construction throws std::logic_error at the first fault, and an empty expected error means
    // the table must build.
    try {
        const MenuTable table(source);
        // This is reached only after a successful build, which counts as a failure when an error
        // was expected.
        QVERIFY2(error.isEmpty(), qPrintable("built despite: " + error));
        const MenuRow* c = table.row(QStringLiteral("c"));
        QVERIFY(c && !c->isMenu);
        // In the shared fixture c's path is a/b, matching the tree a > b > c.
        QCOMPARE(table.menuPath(*c), QStringLiteral("a/b"));
        QVERIFY(table.row(QStringLiteral("b"))->isMenu);
        QVERIFY(!table.value(QStringLiteral("b")));
        QVERIFY(table.value(QStringLiteral("c")));
        if (!webTv)
            QVERIFY(!table.value(QStringLiteral("d")));
    } catch (const std::logic_error& e) {
        QVERIFY2(!error.isEmpty(), e.what());
        // Only the start of the message must match, so any wording after the expected prefix is
        // free.
        QVERIFY2(QString::fromUtf8(e.what()).startsWith(error), e.what());
    }
}

// No application object is created, since these tests use neither windows nor events.
QTEST_APPLESS_MAIN(TestWindowTables)
#include "tst_windowtables.moc"
