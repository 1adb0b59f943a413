/*
 * Checks the stream table against the channel catalogue and the build's content server. Content
 * entries must form their URL as the content server plus "/asx/<region>/<code>.asx", and direct
 * entries must carry a full network URL of a known form. Group keys in the catalogue must have no
 * entry, and entries must follow catalogue order. The `parentKeys` set, built from every record's
 * parent, is what tells groups from channels. Checks that depend on concrete direct URLs skip when
 * `hasPackagerDirectTable()` reports that the packager supplied its own direct table.
 */
#include "ChannelCatalogue.h"
#include "LumivoBuildValues.h"
#include "StreamTable.h"

#include <QHash>
#include <QSet>
#include <QTest>
#include <QUrl>

#include <algorithm>

namespace {

// Every content entry's URL must begin with this string, so a change to the build value moves all
// 418 content URLs together.
QString contentServer() { return QString::fromUtf8(buildvalues::ContentServer); }

// Collects every key that some record names as its parent, so a key in this set is a group in the
// tree rather than a playable channel.
QSet<QString> parentKeys()
{
    QSet<QString> parents;
    for (const ChannelRecord& r : ChannelCatalogue::records())
        parents.insert(r.parentKey);
    return parents;
}

} // namespace

class TestStreamTable : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void counts();
    void regionDirectories_data();
    void regionDirectories();
    void codeExceptions_data();
    void codeExceptions();
    void examplePaths_data();
    void examplePaths();
    void keysWithoutEntry_data();
    void keysWithoutEntry();
    void categoriesAndRegionsHaveNoEntry();
    void entriesAreCatalogueLeavesInOrder();
    void sharedUrls();
    void directForms_data();
    void directForms();
};

void TestStreamTable::counts()
{
    // The address comparisons below require `entry()` and `find()` to return pointers into the
    // same storage `entries()` exposes, not copies.
    const auto& all = StreamTable::entries();
    QCOMPARE(all.size(), StreamTable::EntryCount);
    QCOMPARE(StreamTable::EntryCount, 553);
    int content = 0, direct = 0;
    QSet<QString> keys;
    for (const StreamEntry& e : all) {
        QVERIFY2(!keys.contains(e.key), qPrintable("duplicate " + e.key));
        keys.insert(e.key);
        QCOMPARE(StreamTable::entry(e.key), &e);
        QCOMPARE(StreamTable::find(e.key), &e.url);
        if (e.isContent()) {
            ++content;
            // A content URL is exactly server plus path with nothing between them, so
            // `contentPath()` has to supply its own leading slash.
            QCOMPARE(e.url, contentServer() + e.contentPath());
        } else {
            ++direct;
            QVERIFY(e.code.isEmpty());
            QVERIFY(e.contentPath().isEmpty());
        }
    }
    // 418 content plus 135 direct accounts for all 553 entries, so every entry is one kind or the
    // other.
    QCOMPARE(content, 418);
    QCOMPARE(direct, 135);
}

void TestStreamTable::regionDirectories_data()
{
    QTest::addColumn<QString>("region");
    QTest::addColumn<QStringList>("parents");
    QTest::addColumn<int>("entries");
    // Each row holds a region directory, its space-separated parent keys and its entry count. The
    // counts sum to 418, matching the content total in `counts()`.
    const QList<std::tuple<const char*, const char*, int>> rows{
        {"cctv", "zhongyang", 24}, {"bj", "beijing", 9},    {"cq", "zhongqing", 8},     {"gd", "guangdong", 36},
        {"gx", "guangxi", 13},     {"hn", "hunan", 11},     {"jx", "jiangxi", 10},      {"js", "jiangsu", 32},
        {"sc", "sichuan", 11},     {"zj", "zhejiang", 44},  {"fj", "xiamen fujian", 6}, {"njs", "nanjing", 8},
        {"sh", "shanghai", 17},    {"hbt", "hubei", 19},    {"ah", "anhui", 13},        {"sd", "shandong", 21},
        {"sxt", "shanxi", 4},      {"hnt", "henan", 6},     {"hb", "hebei", 17},        {"hlj", "heilongjiang", 5},
        {"ln", "liaoning", 17},    {"jl", "jilin", 7},      {"gz", "guizhou", 3},       {"yn", "yunnan", 4},
        {"sx", "shanxis", 4},      {"nmg", "neimenggu", 6}, {"qt", "qita", 3},          {"hk", "gangtai", 60},
    };
    // Guards the literal list itself, so a dropped or duplicated row fails here instead of
    // silently testing less.
    QCOMPARE(rows.size(), 28);
    for (const auto& [region, parents, n] : rows)
        QTest::newRow(region) << QString::fromLatin1(region) << QString::fromLatin1(parents).split(u' ') << n;
}

void TestStreamTable::regionDirectories()
{
    QFETCH(QString, region);
    QFETCH(QStringList, parents);
    QFETCH(int, entries);
    // A region may gather several parents; the "fj" row requires both "xiamen" and "fujian" to map
    // to "fj".
    for (const QString& parent : parents)
        QCOMPARE(StreamTable::regionDirectory(parent), region);
    int n = 0;
    // Only entries whose region equals this row's directory are counted.
    for (const StreamEntry& e : StreamTable::entries()) {
        if (e.region != region)
            continue;
        ++n;
        // A playlist sits in the directory of the tree part its channel belongs to.
        QVERIFY2(parents.contains(ChannelCatalogue::find(e.key)->parentKey), qPrintable(e.key));
    }
    QCOMPARE(n, entries);
}

void TestStreamTable::codeExceptions_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("region");
    QTest::addColumn<QString>("code");
    // Each string alternates key and code, so "yitao1 cctv1" becomes key yitao1 with code cctv1 in
    // region cctv.
    const QList<std::pair<const char*, const char*>> groups{
        {"cctv", "yitao1 cctv1 ertao cctv2 santao1 cctv3 sitao1 cctv4 wutao1 cctv5 liutao cctv6 qitao cctv7 "
                 "batao cctv8 jiutao1 cctv9 shitao1 cctv10 shiyitao cctv11 shiertao1 cctv12 xinwen cctv13"},
        {"gd", "szws1 szws szgg gdszgg szty gdszty gdszdvsh gdszdv livesoms2 gddggg livesoms1 gddgxw gzzh gzzhpd "
               "gzxw gzxwpd gzjj gzjjpd gzse gzsepd gdtstv gdtsds gdfstv gdfsds gdzstv gdzsds"},
        {"gx", "lzxwpd gxlzxw nndstv gxnnds nnxwtv gxnnxw nnggtv gxnngg nndytv gxnndy gxwstv gxwspd"},
        {"hn", "yiyanggg hnyygg yiyangxw hnyyxw yiyangxz hnyyxz hnws1 hn_hnws1 xinwenlive hncsxw cszf hncszf"},
        {"jx", "jx2t jxds jx3t jxjs jx5t jxgg jx6t jxtv6 jx7t jxydds nc1t jxncxw nc2t jxncds"},
        {"js", "tzxw tzxwzh"},
        {"sc", "scwhly scwh scd4 scds lsdst sclsdst sdxw cdxw"},
        {"sh", "shdfws sh_dfws shdfdy sh_dfdy shdfyl sh_dfyl shdfse sh_dfse tnfbtv sh_jsdst"},
        {"fj", "dnws fjdnws"},
        {"ln", "lnxdm lnxdmpd"},
        {"qt", "JoyLive tjws"},
        {"hk", "fhzx1 ffzx1 gqxgfc tvbgq yzdst hk_atv yzdst1 hk_atv1 twsgtv tw_sgws"},
    };
    int n = 0;
    for (const auto& [region, pairs] : groups) {
        const QStringList words = QString::fromLatin1(pairs).split(u' ');
        // Steps by two over the words; an odd trailing word would be dropped because `i + 1` must
        // stay inside the list.
        for (qsizetype i = 0; i + 1 < words.size(); i += 2, ++n)
            QTest::newRow(qPrintable(words[i])) << words[i] << QString::fromLatin1(region) << words[i + 1];
    }
    // The 63 pairs here must match the 63 renamed entries counted in `codeExceptions()`.
    QCOMPARE(n, 63);
}

void TestStreamTable::codeExceptions()
{
    QFETCH(QString, key);
    QFETCH(QString, region);
    QFETCH(QString, code);
    const StreamEntry* e = StreamTable::entry(key);
    QVERIFY(e);
    QCOMPARE(e->region, region);
    QCOMPARE(e->code, code);
    // For yitao1 this expects the content server followed by "/asx/cctv/cctv1.asx": the code, not
    // the key, names the file.
    QCOMPARE(e->url, contentServer() + "/asx/" + region + u'/' + code + ".asx");

    // Every other content entry is named after its key, so the table above is the whole list.
    static const int renamed = [] {
        // The lambda is static, so this scan runs once and is reused by all 63 rows.
        int n = 0;
        for (const StreamEntry& x : StreamTable::entries())
            n += x.isContent() && x.code != x.key ? 1 : 0;
        return n;
    }();
    QCOMPARE(renamed, 63);
}

void TestStreamTable::examplePaths_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("path");
    // Each row pins one whole path. They cover an ordinary key, a renamed code, a key kept
    // unchanged in the shared fj directory, a dash, a leading digit and the last hk entry.
    QTest::newRow("btv-1") << "btv-1"
                           << "/asx/bj/btv-1.asx";
    QTest::newRow("yitao1") << "yitao1"
                            << "/asx/cctv/cctv1.asx";
    QTest::newRow("dnws") << "dnws"
                          << "/asx/fj/fjdnws.asx";
    QTest::newRow("xm1t shares fj") << "xm1t"
                                    << "/asx/fj/xm1t.asx";
    QTest::newRow("cctv-hd keeps its dash") << "cctv-hd"
                                            << "/asx/cctv/cctv-hd.asx";
    QTest::newRow("digit-first key") << "090206lxxw"
                                     << "/asx/zj/090206lxxw.asx";
    QTest::newRow("last hk entry") << "twhzws"
                                   << "/asx/hk/twhzws.asx";
}

void TestStreamTable::examplePaths()
{
    QFETCH(QString, key);
    QFETCH(QString, path);
    const QString* url = StreamTable::find(key);
    QVERIFY(url);
    QCOMPARE(*url, contentServer() + path);
}

void TestStreamTable::keysWithoutEntry_data()
{
    QTest::addColumn<QString>("key");
    // Lookup is exact: the rows differ from real keys only by letter case, a trailing space, a
    // missing suffix, or by being a code rather than a key.
    QTest::newRow("tvbshl") << "tvbshl";
    QTest::newRow("usxjdy") << "usxjdy";
    QTest::newRow("ajsat") << "ajsat";
    QTest::newRow("lower-case l") << "clubtv2";
    QTest::newRow("upper-case I first") << "CIubtv2";
    QTest::newRow("all upper") << "CIUBTV2";
    QTest::newRow("joylive") << "joylive";
    QTest::newRow("trailing space") << "cIubtv2 ";
    QTest::newRow("prefix") << "cIubtv";
    QTest::newRow("code, not key") << "cctv1";
    QTest::newRow("empty") << "";
}

void TestStreamTable::keysWithoutEntry()
{
    QFETCH(QString, key);
    QVERIFY(!StreamTable::find(key));
    QVERIFY(!StreamTable::entry(key));
    // The exact spellings next to the near misses do have entries.
    QVERIFY(StreamTable::find(QStringLiteral("cIubtv2")));
    QVERIFY(StreamTable::find(QStringLiteral("JoyLive")));
    QVERIFY(StreamTable::find(QStringLiteral("ajsat7")));
}

void TestStreamTable::categoriesAndRegionsHaveNoEntry()
{
    // Only keys that are some record's parent are visited; 32 such groups exist.
    const QSet<QString> parents = parentKeys();
    int groups = 0;
    for (const ChannelRecord& r : ChannelCatalogue::records()) {
        if (!parents.contains(r.key))
            continue;
        ++groups;
        QVERIFY2(!StreamTable::find(r.key), qPrintable(r.key));
    }
    QCOMPARE(groups, 32);
    // These three group keys have no region directory, so none of their channels is a content
    // entry.
    QVERIFY(StreamTable::regionDirectory(QStringLiteral("guowai")).isEmpty());
    QVERIFY(StreamTable::regionDirectory(QStringLiteral("shexiangtou")).isEmpty());
    QVERIFY(StreamTable::regionDirectory(QStringLiteral("difang")).isEmpty());
}

void TestStreamTable::entriesAreCatalogueLeavesInOrder()
{
    const QSet<QString> parents = parentKeys();
    // Starting at 0 assumes every catalogue order is positive. The strict increase makes table
    // order follow catalogue order and rules out two entries sharing a record.
    int lastOrder = 0;
    for (const StreamEntry& e : StreamTable::entries()) {
        const ChannelRecord* r = ChannelCatalogue::find(e.key);
        QVERIFY2(r, qPrintable(e.key));
        // An entry must be a leaf, never a group key.
        QVERIFY2(!parents.contains(e.key), qPrintable(e.key));
        QVERIFY2(r->order > lastOrder, qPrintable(e.key));
        lastOrder = r->order;
    }
    // 556 channels: all but the three without a stream are in the table.
    QCOMPARE(StreamTable::EntryCount + 3, 556);
}

void TestStreamTable::sharedUrls()
{
    QHash<QString, QStringList> byUrl;
    // Keys are appended in table order, so each expected pair below must be listed in that same
    // order.
    for (const StreamEntry& e : StreamTable::entries())
        byUrl[e.url].push_back(e.key);
    // The grouping is built before the skip, but the pair checks assume the built-in direct URLs.
    if (StreamTable::hasPackagerDirectTable())
        QSKIP("the packager's direct URLs decide which channels share a stream");
    const QList<QStringList> pairs{
        {"hgkbc", "hgknn"},   {"usxjdst", "party"},     {"nasatv", "makeplaylist"},
        {"uspcmc", "uspcma"}, {"usscctv", "usseattle"},
    };
    QSet<QString> shared;
    for (const QStringList& pair : pairs) {
        QVERIFY(StreamTable::find(pair[0]));
        // For each pair, the first key's URL must be held by exactly those two keys.
        QCOMPARE(byUrl.value(*StreamTable::find(pair[0])), pair);
        shared.insert(*StreamTable::find(pair[0]));
    }
    // Any URL with more than one key must be one of the five listed shared URLs.
    for (auto it = byUrl.cbegin(); it != byUrl.cend(); ++it)
        QVERIFY2(it.value().size() == 1 || shared.contains(it.key()), qPrintable(it.value().join(u' ')));
}

void TestStreamTable::directForms_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QString>("form");

    // Per category and scheme; ":form" marks a playlist, script, recorded file or query, the rest
    // are live streams.
    const QList<std::tuple<const char*, const char*, const char*>> groups{
        {"gangtai", "http", "hkyxxwt:asx hkyxjtt:asx hkyxcjt:asx"},
        {"guowai", "http",
         "hgsbs:asx hgkbc:asx hgknn:asx rbjptbs:asx jpfst:asx jpdjgw jpChannel:asx jpsstv:asx usxjdst "
         "nasatv:script ushtvpd uscbnnews usjctv:asx usmdldt usmesbds ushcgb wspftv35:script Bloomberg:asx "
         "Reaearch:asx yg3abn party church:asx els1tv dedwtv:asx dewmz nfsabc spptv ajsat7 albbbc"},
        {"guowai", "https", "hgjtv:asx"},
        {"guowai", "rtsp",
         "arirang cIubtv2 jpnhkbs1 jpyomiuri:wmv usnbc:asf SongwriterTV:wsx fgsspd fg24timee hlrtv Ibiza "
         "Velevisa Euronews"},
        {"guowai", "mms",
         "hgcts hgcbs encoder1 mkimbn200 vcont230k_3 hgwmkm hgsentv jpjal:wmv WORLDTV ustuby history usfox11 "
         "usarts usjjst uspcmc usvision usxnt16 uskosa usscctv Dunedin Woodworking ustct:query uspcma attvlive "
         "thvl1 thvl2 hntv1 hntv2 ynvnn ygbbc:wmv ClapTV France Inraci Dance fg24 Rock Groove fashion Toronto "
         "elsugra elsrbc elstbn child tgastv tgketv tgtpbs jpzds omjyyt xbyoc aslyapac flbuntv flbdzrh "
         "ydbroadcast Horas CeskaTV slova spcnh elsamtv11 Stroi usseattle Question:wmv"},
        {"shexiangtou", "mms",
         "csRacheed sloppys liveduvalstreet pandacam2 cscomroom csspag3 panorama_ktn_live kotel zbhzzc "
         "skybldg3 skybldg1 bvp5 csscarborovacuum twofriends holidayisle cowboybillsbullride cowboybillsstage "
         "oldtowntrolley greenparrot hogsbarcam hogsrawbarcam hogsstagecam marathon gorilla csharriesteenbruggen"},
        {"shexiangtou", "http", "makeplaylist:script kf6wax:script opera:asx kings:asx"},
    };
    QHash<QString, int> perScheme;
    int n = 0;
    // Each group gives a category, a scheme and a space-separated list of keys, each with an
    // optional form suffix.
    for (const auto& [category, scheme, keys] : groups) {
        for (const QString& word : QString::fromLatin1(keys).split(u' ')) {
            // "nasatv:script" yields key nasatv and form script; a word without a colon gets the
            // form "live".
            const QString key = word.section(u':', 0, 0);
            const QString form = word.contains(u':') ? word.section(u':', 1) : QStringLiteral("live");
            QTest::newRow(qPrintable(key))
                << key << QString::fromLatin1(category) << QString::fromLatin1(scheme) << form;
            ++perScheme[QString::fromLatin1(scheme)];
            ++n;
        }
    }
    // The 135 rows equal the direct count from `counts()`, and 86 + 36 + 12 + 1 splits them by
    // scheme.
    QCOMPARE(n, 135);
    QCOMPARE(perScheme.value("mms"), 86);
    QCOMPARE(perScheme.value("http"), 36);
    QCOMPARE(perScheme.value("rtsp"), 12);
    QCOMPARE(perScheme.value("https"), 1);
}

void TestStreamTable::directForms()
{
    QFETCH(QString, key);
    QFETCH(QString, category);
    QFETCH(QString, scheme);
    QFETCH(QString, form);

    const StreamEntry* e = StreamTable::entry(key);
    QVERIFY(e);
    QVERIFY(!e->isContent());
    QCOMPARE(ChannelCatalogue::find(key)->parentKey, category);
    // StrictMode rejects loosely formed URLs, and a host is required. These checks run before the
    // skip, so they hold for a packager table too.
    const QUrl url(e->url, QUrl::StrictMode);
    QVERIFY2(url.isValid() && !url.host().isEmpty(), qPrintable(e->url));
    static const QStringList networkSchemes{"http", "https", "rtsp", "mms"};
    QVERIFY2(networkSchemes.contains(url.scheme()), qPrintable(e->url));
    if (StreamTable::hasPackagerDirectTable())
        QSKIP("the packager's file chooses its own hosts and forms");

    QCOMPARE(url.scheme(), scheme);
    // Hosts under the reserved ".invalid" top-level name never resolve, so the built-in direct
    // table cannot reach a real server.
    QVERIFY2(url.host().endsWith(u".invalid"), qPrintable(e->url));
    const QString path = url.path();
    static const QStringList fileSuffixes{".asx", ".wsx", ".wmv", ".asf", ".php", ".asp", ".dll"};
    // True when the path ends in any known file suffix; live streams and queries must have none.
    const bool hasSuffix =
        std::any_of(fileSuffixes.cbegin(), fileSuffixes.cend(), [&](const QString& s) { return path.endsWith(s); });
    if (form == u"live" || form == u"query") {
        QVERIFY2(!hasSuffix, qPrintable(e->url));
        // A query form needs a query string, and a live form must have none.
        QCOMPARE(url.hasQuery(), form == u"query");
    } else if (form == u"script") {
        // A script is a server page taking parameters, so it needs both a script suffix and a
        // query.
        QVERIFY2(path.endsWith(u".php") || path.endsWith(u".asp") || path.endsWith(u".dll"), qPrintable(e->url));
        QVERIFY2(url.hasQuery(), qPrintable(e->url));
    } else {
        // The remaining forms name the suffix itself, e.g. jpjal:wmv requires a path ending ".wmv"
        // and no query.
        QVERIFY2(path.endsWith(u'.' + form), qPrintable(e->url));
        QVERIFY2(!url.hasQuery(), qPrintable(e->url));
    }
}

// Runs without creating any application object; the tests use only value types such as QString and
// QUrl.
QTEST_APPLESS_MAIN(TestStreamTable)
#include "tst_streamtable.moc"
