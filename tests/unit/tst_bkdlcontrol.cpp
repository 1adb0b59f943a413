/*
 * Exercises a download control against a local HTTP server, covering how it derives file names,
 * stores properties, reports mouse events, orders its download events, saves or discards files and
 * uses memory. One server is set up with scripted routes in initTestCase and shared by every test
 * slot, while each download test builds its own control through prepare. Each test attaches an
 * EventLog that records every signal as a string in arrival order, then starts BeginDownload.
 * Without waiting, the test polls isDownloading; with waiting, all events run inside the call. The
 * result is judged from the condensed log, the files left in a temporary folder and the server's
 * request record. Stalled routes hold a download at exactly half its body so tests can act on it
 * mid-transfer.
 */
#include "bkDLControl.h"
#include "DownloadFileName.h"
#include "LocalHttpServer.h"
#include "RecordingHost.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <sys/resource.h>

namespace {

// Milliseconds allowed for a network download to finish inside the QTRY polling macros; the 200
// MiB download uses its own longer limit.
constexpr int NetTimeout = 30000;
// 209,715,200 bytes; the ll suffix makes the multiplication 64-bit so it cannot overflow int.
constexpr qint64 BigSize = 200ll * 1024 * 1024;

// Everything the control raised, in order; consecutive DLProgress events count as one entry.
struct EventLog
{
    // One DLProgress report as raised, so percent can later be checked against bytesRead and
    // total.
    struct Progress
    {
        float percent;
        qint64 bytesRead;
        qint64 total;
    };

    // Every event name in arrival order; error codes and completion byte counts are folded into
    // the strings so whole sequences compare as string lists.
    QStringList all;
    QList<Progress> progress;
    // Each DLError as (code, text); download rows expect at most one entry.
    QList<QPair<int, QString>> errors;
    // Byte count of each DLComplete; a failed download shows up here as 0.
    QList<qint64> completes;
    // Address from the last DLConnected, later compared with 127.0.0.1.
    QString connected;
    QString cacheFile;

    // Connects every signal with the control as context object, so the connections end when the
    // control is destroyed. The slot lambdas capture this, so the log must stay alive while the
    // control can still emit.
    explicit EventLog(bkDLControl& c)
    {
        // Captured by copy into each slot below; it captures this, so every copy appends to the
        // same list.
        auto add = [this](const QString& e) { all << e; };
        QObject::connect(&c, &bkDLControl::DLProgress, &c, [this, add](float p, qint64 read, qint64 total) {
            progress << Progress{p, read, total};
            add(QStringLiteral("DLProgress"));
        });
        QObject::connect(&c, &bkDLControl::DLCanceled, &c, [add] { add(QStringLiteral("DLCanceled")); });
        QObject::connect(&c, &bkDLControl::DLError, &c, [this, add](int e, const QString& text) {
            errors << qMakePair(e, text);
            add(QStringLiteral("DLError %1").arg(e));
        });
        QObject::connect(&c, &bkDLControl::DLComplete, &c, [this, add](qint64 bytes) {
            completes << bytes;
            add(QStringLiteral("DLComplete %1").arg(bytes));
        });
        QObject::connect(&c, &bkDLControl::DLConnected, &c, [this, add](const QString& a) {
            connected = a;
            add(QStringLiteral("DLConnected"));
        });
        QObject::connect(&c, &bkDLControl::DLRedirect, &c,
                         [add](const QString&) { add(QStringLiteral("DLRedirect")); });
        QObject::connect(&c, &bkDLControl::DLCacheFile, &c, [this, add](const QString& f) {
            cacheFile = f;
            add(QStringLiteral("DLCacheFile"));
        });
        QObject::connect(&c, &bkDLControl::DLMIMEType, &c,
                         [add](const QString&) { add(QStringLiteral("DLMIMEType")); });
        QObject::connect(&c, &bkDLControl::DLFileSize, &c,
                         [add](qint64 b) { add(QStringLiteral("DLFileSize %1").arg(b)); });
        QObject::connect(&c, &bkDLControl::DLBeginDownload, &c, [add] { add(QStringLiteral("DLBeginDownload")); });
    }

    // Collapses each run of DLProgress into one entry so expected sequences do not depend on how
    // many pieces the server sent: DLBeginDownload, DLProgress, DLProgress, DLComplete 5 becomes
    // DLBeginDownload, DLProgress, DLComplete 5. Repeats of any other event are kept.
    QStringList condensed() const
    {
        QStringList out;
        // An entry is dropped only when it is DLProgress and the kept entry before it is also
        // DLProgress.
        for (const QString& e : all)
            if (out.isEmpty() || e != QLatin1String("DLProgress") || out.last() != e)
                out << e;
        return out;
    }
};

// Splits a comma list into names; SkipEmptyParts makes an empty string give an empty list rather
// than one empty name.
QStringList names(const char* list) { return QString::fromLatin1(list).split(QLatin1Char(','), Qt::SkipEmptyParts); }

// Events a successful connection raises before the size is known, in this order; the download rows
// build on it.
const char* const Body = "DLConnected,DLMIMEType,DLCacheFile";

// Reads one field of /proc/self/status in KiB, so "VmRSS:   123456 kB" gives 123456. Returns -1
// when the file cannot be opened or the key is absent, which ties it to Linux.
qint64 statusKiB(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // The colon is part of the prefix so a key cannot match a longer key that begins with the same
    // letters.
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Fraction of the first row's pixels that have the colour.
double rowFraction(const QImage& image, QRgb colour, int y)
{
    // Counts exact colour matches across row y; 100 matching pixels in a 200-pixel row give 0.5.
    int n = 0;
    for (int x = 0; x < image.width(); ++x)
        n += image.pixel(x, y) == colour;
    return double(n) / image.width();
}

} // namespace

// Test fixture. The server and default host are shared by all slots, so per-test state that must
// not leak uses local objects instead.
class TestBkDLControl : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void saveFileNameRules_data();
    void saveFileNameRules();
    void propertiesNotifyAndRoundTrip();
    void mouseEventsInTwips();
    void downloads_data();
    void downloads();
    void beginRefused_data();
    void beginRefused();
    void startFailureShowsBox_data();
    void startFailureShowsBox();
    void beginWhileRunningChangesNothing();
    void progressBarPaintsFraction();
    void cancelRaisesOnlyCanceled();
    void destroyWhileRunningIsSilent();
    void waitRunsOtherEvents_data();
    void waitRunsOtherEvents();
    void failedSaveKeepsPreviousFile();
    void lostCacheCopyReportedAfterSave();
    void hugeBodyKeepsMemoryFlat();

private:
    // Resets the control to defaults, then sets the temporary folder and the server URL for path.
    void prepare(bkDLControl& control, const QTemporaryDir& dir, const QByteArray& path);
    // Starts a download of /stall.bin and returns once exactly 50000 bytes have been reported.
    void startStalled(bkDLControl& control, EventLog& log);

    // Its request list grows across all tests, so tests take a snapshot count before starting and
    // only look past it.
    LocalHttpServer m_server;
    // Tests that inspect boxes create their own RecordingHost, so boxes from earlier tests cannot
    // be counted.
    RecordingHost m_host; // shows no box unless a test looks
};

void TestBkDLControl::initTestCase()
{
    // Every test needs the server, so a server that is not listening fails here instead of in each
    // download.
    QVERIFY(m_server.isListening());
    using R = LocalHttpServer::Response;
    // pieceSize splits the 100000-byte body so several progress reports arrive.
    R plain = R::generated(100000);
    plain.pieceSize = 16384;
    m_server.route("/files/plain.bin", plain);
    m_server.route("/files/target.bin", R::generated(50000));
    // The body "index" is 5 bytes, which is why rows ending at this folder expect DLFileSize 5.
    m_server.route("/files/", R::data("index", "text/html"));
    // The body "root" is 4 bytes; the /redirect/dotdot row lands here and expects DLFileSize 4.
    m_server.route("/", R::data("root", "text/html"));
    m_server.route("/redirect/start.bin", R::redirect("/files/target.bin"));
    // A 301 to another redirect, so the download passes through two hops before reaching
    // target.bin.
    m_server.route("/redirect/chain.bin", R::redirect("/redirect/start.bin", 301));
    m_server.route("/redirect/to-folder", R::redirect("/files/"));
    m_server.route("/redirect/dotdot", R::redirect("/files/.."));
    // Points at a file: URL; the control is expected to stop with error 99 rather than read a
    // local file.
    m_server.route("/redirect/local", R::redirect("file:///etc/hostname"));
    R unknown = R::generated(70000);
    // No length is announced, so these rows expect DLFileSize 0 even though 70000 bytes arrive.
    unknown.framing = R::Framing::CloseDelimited;
    unknown.pieceSize = 8192;
    m_server.route("/unknown.bin", unknown);
    R chunked = unknown;
    // Same 70000 bytes, sent chunked, which also announces no length.
    chunked.framing = R::Framing::Chunked;
    m_server.route("/chunked.bin", chunked);
    // A zero-length body, expected to fail with error 3 and save nothing.
    m_server.route("/empty.bin", R::data(QByteArray()));
    R drop = R::generated(100000);
    // Closes the connection after 40000 of the announced 100000 bytes, so a short body must not be
    // saved.
    drop.dropAfter = 40000;
    drop.pieceSize = 8192;
    m_server.route("/drop.bin", drop);
    R dropChunked = drop;
    dropChunked.framing = R::Framing::Chunked;
    m_server.route("/dropchunked.bin", dropChunked);
    m_server.route("/page.php", R::data("page", "text/plain"));
    // The 300-character path segment becomes the save name, which is longer than the usual
    // 255-byte file-name limit, so saving fails with error 4.
    m_server.route("/long/" + QByteArray(300, 'a'), R::data("long"));
    R stall = R::generated(100000);
    // Sends 50000 of 100000 bytes and then nothing, leaving the download running at exactly half
    // for the stalled tests.
    stall.stallAfter = 50000;
    stall.pieceSize = 10000;
    m_server.route("/stall.bin", stall);
    R slow = R::generated(40000);
    slow.pieceSize = 4000;
    // Ten 4000-byte pieces with a 20 ms delay between them keep a waiting download busy long
    // enough for other events to run.
    slow.pieceDelayMs = 20;
    m_server.route("/slow.bin", slow);
    R big = R::generated(BigSize);
    // 256 KiB pieces, so the 200 MiB body arrives as 800 pieces.
    big.pieceSize = 256 * 1024;
    m_server.route("/big.bin", big);
}

void TestBkDLControl::prepare(bkDLControl& control, const QTemporaryDir& dir, const QByteArray& path)
{
    // InitProperties comes first because it resets to defaults; FailOnRedirect and ShowProgress
    // start true.
    control.InitProperties();
    control.setSaveFilePath(dir.path());
    control.setFileURL(m_server.url(path));
}

// SaveFileName is the folder plus the URL's text after its last / or backslash, with query and
// escapes kept. It is empty when either input is empty, and it is just the folder and a separator
// when the URL ends in a slash.
void TestBkDLControl::saveFileNameRules_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("saveFileName");
    QTest::newRow("plain") << "/home/u/dl"
                           << "http://h/a/b/setup.exe"
                           << "/home/u/dl/setup.exe";
    QTest::newRow("folder with separator") << "/home/u/dl/"
                                           << "http://h/setup.exe"
                                           << "/home/u/dl/setup.exe";
    QTest::newRow("query kept") << "/dl"
                                << "http://h/get.php?id=3&f=a"
                                << "/dl/get.php?id=3&f=a";
    QTest::newRow("backslash") << "/dl"
                               << "http://h/a\\b\\c.txt"
                               << "/dl/c.txt";
    QTest::newRow("no separator") << "/dl"
                                  << "file.txt"
                                  << "/dl/file.txt";
    // With no path, the last separator is the one before the host, so the name is the host, "h".
    QTest::newRow("host only") << "/dl"
                               << "http://h"
                               << "/dl/h";
    // Folder plus separator with no name; downloading such a URL later fails to save with error 4.
    QTest::newRow("ends in slash") << "/dl"
                                   << "http://h/dir/"
                                   << "/dl/";
    QTest::newRow("escapes unchanged") << "/dl"
                                       << "http://h/a%20b.txt"
                                       << "/dl/a%20b.txt";
    QTest::newRow("empty url") << "/dl"
                               << ""
                               << "";
    QTest::newRow("empty folder") << ""
                                  << "http://h/a.txt"
                                  << "";
}

void TestBkDLControl::saveFileNameRules()
{
    QFETCH(QString, folder);
    QFETCH(QString, url);
    QFETCH(QString, saveFileName);
    // The name is derived again on whichever setter runs last, so both controls below must agree.
    bkDLControl control(m_host);
    control.InitProperties();
    control.setFileURL(url);
    control.setSaveFilePath(folder);
    QCOMPARE(control.SaveFileName(), saveFileName);
    // Either order of writing gives the same name.
    bkDLControl other(m_host);
    other.InitProperties();
    other.setSaveFilePath(folder);
    other.setFileURL(url);
    QCOMPARE(other.SaveFileName(), saveFileName);
}

void TestBkDLControl::propertiesNotifyAndRoundTrip()
{
    bkDLControl control(m_host);
    QFont ambient(QStringLiteral("DejaVu Sans"), 11);
    // The ambient font is set before InitProperties, which takes Font from it.
    control.setAmbientFont(ambient);
    control.InitProperties();
    QCOMPARE(control.Font(), ambient);
    QVERIFY(control.FailOnRedirect() && control.ShowProgress());
    QVERIFY(!control.RenameOnRedirect()); // stored true, but redirects fail
    PropertyBag empty;
    // WriteProperties writes only values that differ from the defaults, so a freshly initialised
    // control writes nothing.
    control.WriteProperties(empty);
    QCOMPARE(empty.size(), 0); // nothing differs from its default

    // Each setter emits one PropertyChanged with the property name as its first argument, so ten
    // setters give ten names in call order. setEnabledFlag reports Enabled and setFontObject
    // reports Font.
    QSignalSpy changed(&control, &UserControl::PropertyChanged);
    control.setBackColor(0x00ff0000);
    control.setForeColor(0x0000ff00);
    control.setEnabledFlag(false);
    control.setFontObject(QFont(QStringLiteral("DejaVu Serif"), 9));
    control.setBorderStyle(0);
    control.setFileURL(QStringLiteral("http://h/x.zip"));
    control.setSaveFilePath(QStringLiteral("/tmp/dl"));
    control.setFailOnRedirect(false);
    control.setRenameOnRedirect(false);
    control.setShowProgress(false);
    QStringList got;
    for (const auto& args : changed)
        got << args.at(0).toString();
    QCOMPARE(
        got,
        names(
            "BackColor,ForeColor,Enabled,Font,BorderStyle,FileURL,SaveFilePath,FailOnRedirect,RenameOnRedirect,ShowProgress"));
    // RenameOnRedirect reads as the stored flag only while FailOnRedirect is false: stored false
    // reads false, stored true now reads true.
    QVERIFY(!control.RenameOnRedirect());
    control.setRenameOnRedirect(true);
    QVERIFY(control.RenameOnRedirect());
    control.setRenameOnRedirect(false);

    PropertyBag bag;
    control.WriteProperties(bag);
    // All ten properties differ from their defaults; the derived SaveFileName is not among them.
    QCOMPARE(bag.size(), 10);
    bkDLControl loaded(m_host);
    // The same ambient font is supplied so the loaded font comes from the bag, not from a
    // different default.
    loaded.setAmbientFont(ambient);
    loaded.ReadProperties(bag);
    QCOMPARE(loaded.BackColor(), 0x00ff0000u);
    QCOMPARE(loaded.ForeColor(), 0x0000ff00u);
    QVERIFY(!loaded.Enabled());
    QCOMPARE(loaded.Font().family(), QStringLiteral("DejaVu Serif"));
    QCOMPARE(loaded.BorderStyle(), qint16(0));
    QCOMPARE(loaded.SaveFileName(), QStringLiteral("/tmp/dl/x.zip")); // derived on load
    QVERIFY(!loaded.FailOnRedirect() && !loaded.RenameOnRedirect() && !loaded.ShowProgress());

    // Enabled is the control's own flag: a disabled container neither changes it nor gets it saved.
    QWidget container;
    // The container owns the control and deletes it at the end of the scope.
    auto* inside = new bkDLControl(m_host, &container);
    // Disabling the parent disables the child widget in Qt, yet Enabled() still reports the
    // control's own flag.
    container.setEnabled(false);
    QVERIFY(inside->Enabled());
    PropertyBag insideBag;
    inside->WriteProperties(insideBag);
    QVERIFY(!insideBag.contains(QStringLiteral("Enabled")));
    inside->setEnabledFlag(false);
    // Re-enabling the container does not restore a flag the control cleared itself.
    container.setEnabled(true);
    QVERIFY(!inside->Enabled());
}

void TestBkDLControl::mouseEventsInTwips()
{
    bkDLControl control(m_host);
    // Sized and shown so the clicked points fall inside the widget.
    control.resize(100, 20);
    control.show();
    QStringList seen;
    // Each signal carries button, shift state and position, with pixels scaled by 15 into twips.
    connect(&control, &bkDLControl::MouseDown, &control, [&](qint16 b, qint16 s, float x, float y) {
        seen << QStringLiteral("down %1 %2 %3 %4").arg(b).arg(s).arg(x).arg(y);
    });
    connect(&control, &bkDLControl::MouseUp, &control, [&](qint16 b, qint16 s, float x, float y) {
        seen << QStringLiteral("up %1 %2 %3 %4").arg(b).arg(s).arg(x).arg(y);
    });
    connect(&control, &bkDLControl::Click, &control, [&] { seen << QStringLiteral("click"); });
    connect(&control, &bkDLControl::DblClick, &control, [&] { seen << QStringLiteral("dblclick"); });
    QTest::mouseClick(&control, Qt::RightButton, Qt::ShiftModifier, QPoint(10, 5));
    // Right button is 2 and Shift is 1; pixel (10, 5) becomes 150, 75 twips.
    QCOMPARE(seen, QStringList({"down 2 1 150 75", "up 2 1 150 75", "click"}));
    seen.clear();
    QTest::mouseDClick(&control, Qt::LeftButton, {}, QPoint(2, 3));
    // The release after the double click should raise MouseUp at 30, 45 twips and no Click.
    QTest::mouseRelease(&control, Qt::LeftButton, {}, QPoint(2, 3));
    QCOMPARE(seen.count(QStringLiteral("dblclick")), 1);
    // No second click after the double click.
    QCOMPARE(seen.mid(seen.indexOf(QStringLiteral("dblclick")) + 1), QStringList{"up 1 0 30 45"});
}

void TestBkDLControl::downloads_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<bool>("failOnRedirect");
    QTest::addColumn<bool>("renameOnRedirect");
    QTest::addColumn<QStringList>("events");
    // The table lists each route's full condensed event sequence, the name it is saved under and
    // its bytes.
    QTest::addColumn<QString>("savedName"); // empty: nothing may be saved
    QTest::addColumn<QByteArray>("content");

    const QStringList body = names(Body);
    // A successful download: the connection events, announced size, start, progress and DLComplete
    // with the byte count.
    auto ok = [&](const char* fileSize, qint64 bytes) {
        return body
               + QStringList{QStringLiteral("DLFileSize ") + fileSize, "DLBeginDownload", "DLProgress",
                             QStringLiteral("DLComplete %1").arg(bytes)};
    };
    // The body arrived but saving failed: the error comes after progress and is followed by
    // DLComplete 0.
    auto failedSave = [&](const char* fileSize, int code) {
        return body
               + QStringList{QStringLiteral("DLFileSize ") + fileSize, "DLBeginDownload", "DLProgress",
                             QStringLiteral("DLError %1").arg(code), "DLComplete 0"};
    };
    // Each redirect raises DLConnected and DLRedirect before the next connection's events.
    const QStringList hop{"DLConnected", "DLRedirect"};
    // The first 50000 generated bytes are what every redirect row ends up receiving from
    // target.bin.
    const QByteArray target = LocalHttpServer::generatedBytes(0, 50000);

    QTest::newRow("plain") << QByteArray("/files/plain.bin") << true << true << ok("100000", 100000) << "plain.bin"
                           << LocalHttpServer::generatedBytes(0, 100000);
    // With FailOnRedirect set, the first redirect stops the download with error 2 before any body.
    QTest::newRow("redirect refused") << QByteArray("/redirect/start.bin") << true << true
                                      << names("DLConnected,DLError 2,DLComplete 0") << "" << QByteArray();
    // Renamed rows save under the target's name; the next row keeps the requested name but stores
    // the target's bytes.
    QTest::newRow("redirect renamed") << QByteArray("/redirect/start.bin") << false << true << hop + ok("50000", 50000)
                                      << "target.bin" << target;
    QTest::newRow("redirect keeps name") << QByteArray("/redirect/start.bin") << false << false
                                         << hop + ok("50000", 50000) << "start.bin" << target;
    QTest::newRow("two redirects renamed") << QByteArray("/redirect/chain.bin") << false << true
                                           << hop + hop + ok("50000", 50000) << "target.bin" << target;
    // After renaming, the name derived from /files/ is empty, so saving the 5-byte index fails
    // with error 4.
    QTest::newRow("redirect rename to folder")
        << QByteArray("/redirect/to-folder") << false << true << hop + failedSave("5", 4) << "" << QByteArray();
    QTest::newRow("redirect rename to parent")
        << QByteArray("/redirect/dotdot") << false << true << hop + failedSave("4", 4) << "" << QByteArray();
    QTest::newRow("redirect to local file")
        << QByteArray("/redirect/local") << false << true << names("DLConnected,DLRedirect,DLError 99,DLComplete 0")
        << "" << QByteArray();
    QTest::newRow("unknown size") << QByteArray("/unknown.bin") << true << true << ok("0", 70000) << "unknown.bin"
                                  << LocalHttpServer::generatedBytes(0, 70000);
    QTest::newRow("chunked") << QByteArray("/chunked.bin") << true << true << ok("0", 70000) << "chunked.bin"
                             << LocalHttpServer::generatedBytes(0, 70000);
    QTest::newRow("zero bytes") << QByteArray("/empty.bin") << true << true << failedSave("0", 3) << "" << QByteArray();
    QTest::newRow("dropped mid-body") << QByteArray("/drop.bin") << true << true << failedSave("100000", 99) << ""
                                      << QByteArray();
    QTest::newRow("dropped mid-chunk") << QByteArray("/dropchunked.bin") << true << true << failedSave("0", 99) << ""
                                       << QByteArray();
    // A 404 raises only the connection, error 99 and DLComplete 0; no MIME type or cache file is
    // reported.
    QTest::newRow("404") << QByteArray("/missing.bin") << true << true << names("DLConnected,DLError 99,DLComplete 0")
                         << "" << QByteArray();
    QTest::newRow("url ends in slash") << QByteArray("/files/") << true << true << failedSave("5", 4) << ""
                                       << QByteArray();
    // The query characters stay in the file name and the file is saved under it as is.
    QTest::newRow("query kept in name") << QByteArray("/page.php?id=3&x=y") << true << true << ok("4", 4)
                                        << "page.php?id=3&x=y" << QByteArray("page");
    QTest::newRow("name too long") << "/long/" + QByteArray(300, 'a') << true << true << failedSave("4", 4) << ""
                                   << QByteArray();
}

void TestBkDLControl::downloads()
{
    QFETCH(QByteArray, path);
    QFETCH(bool, failOnRedirect);
    QFETCH(bool, renameOnRedirect);
    QFETCH(QStringList, events);
    QFETCH(QString, savedName);
    QFETCH(QByteArray, content);

    // A local host keeps boxes from other rows out of this row's check.
    RecordingHost host;
    QTemporaryDir dir;
    bkDLControl control(host);
    prepare(control, dir, path);
    control.setFailOnRedirect(failOnRedirect);
    control.setRenameOnRedirect(renameOnRedirect);
    EventLog log(control);
    // The server's request list is shared, so only requests made after this snapshot are checked.
    const int requestsBefore = m_server.requests().size();

    // Without waiting, BeginDownload returns as soon as the transfer starts.
    QVERIFY(control.BeginDownload(false));
    QVERIFY(control.isDownloading());
    QVERIFY(log.all.isEmpty()); // reports never arrive inside the call
    // QTRY runs the event loop while polling, which is what lets the transfer proceed.
    QTRY_VERIFY_WITH_TIMEOUT(!control.isDownloading(), NetTimeout);

    QCOMPARE(log.condensed(), events);
    QCOMPARE(log.connected, QStringLiteral("127.0.0.1"));
    QCOMPARE(control.ConnectionAddress(), QStringLiteral("127.0.0.1"));
    QVERIFY(host.boxes.isEmpty());
    // Every request this row made, including each redirect hop, must carry Cache-Control:
    // no-cache.
    for (qsizetype i = requestsBefore; i < m_server.requests().size(); ++i)
        QCOMPARE(m_server.requests().at(i).headers.value("cache-control"), QByteArray("no-cache"));

    // Percent is the fraction of the announced size, 0 when none was announced; bytes only grow.
    qint64 lastRead = 0;
    for (const auto& p : std::as_const(log.progress)) {
        // 50000 of 100000 bytes gives 0.5; with total 0, as for chunked bodies, percent stays 0.
        QCOMPARE(p.percent, p.total < 1 ? 0.0f : float(p.bytesRead) / float(p.total));
        QVERIFY(p.bytesRead >= lastRead);
        lastRead = p.bytesRead;
    }
    // The cache file is announced only once the body starts; whether the download saved or failed,
    // it must be gone afterwards.
    if (!log.cacheFile.isEmpty()) {
        QCOMPARE(control.CacheFile(), log.cacheFile);
        QVERIFY2(!QFile::exists(log.cacheFile), qPrintable(log.cacheFile));
    }

    // Hidden files are listed too, so no hidden partial file can stay in the folder.
    const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    if (savedName.isEmpty()) {
        QVERIFY2(left.isEmpty(), qPrintable(left.join(u',')));
        QVERIFY(!control.isCompleted());
        QCOMPARE(log.errors.size(), 1);
        QCOMPARE(log.completes, QList<qint64>{0});
        const auto& [code, text] = log.errors.constFirst();
        // For code 2 the text names the redirect target's URL.
        if (code == 2)
            QCOMPARE(text, QStringLiteral("Redirected to ") + m_server.url("/files/target.bin"));
        // For code 4 the text ends with the intended save path in brackets.
        if (code == 4)
            QVERIFY2(text.endsWith(QStringLiteral(" [") + control.SaveFileName() + QStringLiteral("]")),
                     qPrintable(text));
        // RedirectFile keeps the last redirect target; /files/.. resolves to the server root.
        if (!failOnRedirect && code != 99)
            QCOMPARE(control.RedirectFile(), m_server.url(path == "/redirect/dotdot" ? "/" : "/files/"));
        // A failed download leaves progress at 0.
        QCOMPARE(control.progress(), 0.0f);
    } else {
        // Exactly one file, under the expected name, and nothing else.
        QCOMPARE(left, QStringList{savedName});
        QCOMPARE(control.SaveFileName(), dir.path() + QLatin1Char('/') + savedName);
        QFile saved(control.SaveFileName());
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), content);
        QVERIFY(control.isCompleted());
        // BytesRead and the final progress report both equal the saved size.
        QCOMPARE(control.BytesRead(), qint64(content.size()));
        QCOMPARE(log.progress.last().bytesRead, qint64(content.size()));
        QVERIFY(!control.MIMEType().isEmpty());
    }
}

// With either the URL or the folder missing, the control refuses to start.
void TestBkDLControl::beginRefused_data()
{
    QTest::addColumn<bool>("withUrl");
    QTest::addColumn<bool>("withFolder");
    QTest::newRow("no url") << false << true;
    QTest::newRow("no folder") << true << false;
}

void TestBkDLControl::beginRefused()
{
    QFETCH(bool, withUrl);
    QFETCH(bool, withFolder);
    RecordingHost host;
    QTemporaryDir dir;
    bkDLControl control(host);
    control.InitProperties();
    if (withUrl)
        control.setFileURL(m_server.url("/files/plain.bin"));
    if (withFolder)
        control.setSaveFilePath(dir.path());
    EventLog log(control);
    const int requests = m_server.requests().size();
    // Refused starts raise no event, show no box and send no request, whether waiting or not.
    QVERIFY(!control.BeginDownload(false));
    QVERIFY(!control.BeginDownload(true)); // and no wait either
    QVERIFY(!control.isDownloading());
    // SaveFileName stays empty because one of its two inputs is empty.
    QCOMPARE(control.SaveFileName(), QString());
    // Gives any queued event time to arrive before asserting there was none.
    QTest::qWait(100);
    QVERIFY(log.all.isEmpty());
    QVERIFY(host.boxes.isEmpty());
    QCOMPARE(m_server.requests().size(), requests);
}

// The number is the one expected in the host box: 301 for an unsupported scheme, 302 for a
// relative or hostless URL.
void TestBkDLControl::startFailureShowsBox_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("number");
    QTest::newRow("unknown protocol") << "ftp://127.0.0.1/x.bin" << 301;
    QTest::newRow("relative") << "downloads/x.bin" << 302;
    QTest::newRow("no host") << "http:///x.bin" << 302;
}

// A start that fails at once reports inside the call: DLError 1 and DLComplete 0, plus one
// critical box.
void TestBkDLControl::startFailureShowsBox()
{
    QFETCH(QString, url);
    QFETCH(int, number);
    RecordingHost host;
    QTemporaryDir dir;
    bkDLControl control(host);
    control.InitProperties();
    control.setSaveFilePath(dir.path());
    control.setFileURL(url);
    EventLog log(control);
    QVERIFY(!control.BeginDownload(false));
    QVERIFY(!control.isDownloading());
    QCOMPARE(log.condensed(), names("DLError 1,DLComplete 0"));
    const QString description = log.errors.constFirst().second;
    QVERIFY(!description.isEmpty());
    QCOMPARE(host.boxes.size(), 1);
    QCOMPARE(host.boxes[0].icon, HostServices::Icon::Critical);
    QCOMPARE(host.boxes[0].caption, QStringLiteral("bkDLControl Internal Error: %1").arg(number));
    // The box text is the number, "Error: ", CR LF and then the same description the error event
    // carried.
    QCOMPARE(host.boxes[0].text, QStringLiteral("%1Error: \r\n").arg(number) + description);
}

void TestBkDLControl::startStalled(bkDLControl& control, EventLog& log)
{
    // The helper's checks return only from itself, so the callers go on after a failure here.
    QVERIFY(control.BeginDownload(false));
    // The server sends half of the body and then nothing more.
    QTRY_VERIFY_WITH_TIMEOUT(!log.progress.isEmpty() && log.progress.last().bytesRead == 50000, NetTimeout);
}

// A second BeginDownload while one is running must leave the running download untouched.
void TestBkDLControl::beginWhileRunningChangesNothing()
{
    RecordingHost host;
    QTemporaryDir dir;
    bkDLControl control(host);
    prepare(control, dir, "/stall.bin");
    EventLog log(control);
    startStalled(control, log);
    // Counted per path, so requests to other routes cannot affect the comparison.
    const int requests = m_server.requestCount("/stall.bin");
    const QStringList before = log.all;
    const QString cache = control.CacheFile();

    QVERIFY(!control.BeginDownload(false));
    QVERIFY(!control.BeginDownload(true));
    QTest::qWait(100);
    QCOMPARE(log.all, before);
    QCOMPARE(m_server.requestCount("/stall.bin"), requests);
    QVERIFY(control.isDownloading());
    QCOMPARE(control.BytesRead(), qint64(50000));
    QCOMPARE(control.FileSize(), qint64(100000));
    QCOMPARE(control.CacheFile(), cache);
    QCOMPARE(control.progress(), 0.5f); // a fraction, not a percentage
    QVERIFY(host.boxes.isEmpty());
    control.CancelDownload();
}

// Paints a red bar over white with no border, so pixel colours map directly to the progress
// fraction.
void TestBkDLControl::progressBarPaintsFraction()
{
    QTemporaryDir dir;
    bkDLControl control(m_host);
    prepare(control, dir, "/stall.bin");
    control.resize(200, 10);
    control.setBorderStyle(0);
    control.setBackColor(0x00ffffff);
    // Colour values hold red in the lowest byte, so 0x000000ff maps to qRgb(255, 0, 0).
    control.setForeColor(0x000000ff); // red
    EventLog log(control);
    const QRgb red = qRgb(255, 0, 0);
    const QRgb white = qRgb(255, 255, 255);

    // Row 5 is the middle of the 10-pixel-high control.
    QCOMPARE(rowFraction(control.grab().toImage(), white, 5), 1.0); // idle: no bar
    startStalled(control, log);
    QImage half = control.grab().toImage();
    // Half of 200 pixels, so 100 red in the top and bottom rows: the bar fills the full height.
    QCOMPARE(rowFraction(half, red, 0), 0.5);
    QCOMPARE(rowFraction(half, red, 9), 0.5);
    QCOMPARE(half.pixel(0, 5), red); // the bar starts at the left edge
    // Hiding progress removes the bar while the download keeps running.
    control.setShowProgress(false);
    QCOMPARE(rowFraction(control.grab().toImage(), white, 5), 1.0);
    control.setShowProgress(true);
    control.CancelDownload();
    QCOMPARE(rowFraction(control.grab().toImage(), white, 5), 1.0); // the bar goes with the download
}

void TestBkDLControl::cancelRaisesOnlyCanceled()
{
    QTemporaryDir dir;
    bkDLControl control(m_host);
    prepare(control, dir, "/stall.bin");
    EventLog log(control);
    control.CancelDownload(); // idle: nothing
    QVERIFY(log.all.isEmpty());

    startStalled(control, log);
    const QString cache = control.CacheFile();
    // The cache file exists while the download runs; cancelling must delete it.
    QVERIFY(QFile::exists(cache));
    const int before = log.all.size();
    control.CancelDownload();
    QVERIFY(!control.isDownloading());
    QCOMPARE(control.progress(), 0.0f);
    QVERIFY(!QFile::exists(cache));
    // The server seeing its connection closed shows the transfer stopped rather than only being
    // ignored.
    QTRY_COMPARE_WITH_TIMEOUT(m_server.openConnections(), 0, NetTimeout); // the transfer really stopped
    // Leaves time for any late event to arrive before checking that only DLCanceled followed.
    QTest::qWait(200);
    QCOMPARE(log.all.mid(before), QStringList{"DLCanceled"});
    // A second cancel when idle adds nothing.
    control.CancelDownload();
    QCOMPARE(log.all.mid(before), QStringList{"DLCanceled"});
    QVERIFY(QDir(dir.path()).isEmpty());

    // The control is ready for the next download.
    control.setFileURL(m_server.url("/files/target.bin"));
    // A waiting BeginDownload returns after saving, so the file exists at once.
    QVERIFY(control.BeginDownload(true));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("target.bin"))));
}

void TestBkDLControl::destroyWhileRunningIsSilent()
{
    QTemporaryDir dir;
    // Heap objects let the control be deleted mid-download while the log lives on to be checked.
    auto* control = new bkDLControl(m_host);
    prepare(*control, dir, "/stall.bin");
    auto* log = new EventLog(*control);
    startStalled(*control, *log);
    const QString cache = control->CacheFile();
    const int before = log->all.size();
    int after = 0;
    // These connections count any cancel or begin signal raised while the control is being
    // deleted.
    for (auto sig : {&bkDLControl::DLCanceled, &bkDLControl::DLBeginDownload})
        connect(control, sig, [&after] { ++after; });
    delete control;
    QCOMPARE(log->all.size(), before);
    QCOMPARE(after, 0);
    // Deleting the control also removes the cache file of the running download.
    QVERIFY(!QFile::exists(cache));
    QTRY_COMPARE_WITH_TIMEOUT(m_server.openConnections(), 0, NetTimeout);
    delete log;
}

void TestBkDLControl::waitRunsOtherEvents_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<bool>("result");
    QTest::newRow("saved") << QByteArray("/slow.bin") << true;
    QTest::newRow("404") << QByteArray("/missing.bin") << false;
    QTest::newRow("redirect refused") << QByteArray("/redirect/start.bin") << false;
}

void TestBkDLControl::waitRunsOtherEvents()
{
    QFETCH(QByteArray, path);
    QFETCH(bool, result);
    QTemporaryDir dir;
    bkDLControl control(m_host);
    prepare(control, dir, path);
    EventLog log(control);
    int ticks = 0;
    // Nothing runs an event loop before BeginDownload, so a tick can only come from the loop the
    // waiting call runs.
    QTimer::singleShot(0, &control, [&ticks] { ++ticks; }); // due at the next turn of any event loop
    const int logBefore = int(log.all.size());

    // A waiting BeginDownload returns true only when the file was saved.
    QCOMPARE(control.BeginDownload(true), result);
    // Everything happened inside the call: the download's events and other events alike.
    QVERIFY(log.all.size() > logBefore);
    // Exactly one DLComplete, whether the download saved or failed.
    QCOMPARE(log.completes.size(), 1);
    QVERIFY(ticks > 0);
    QVERIFY(!control.isDownloading());
    QCOMPARE(control.isCompleted(), result);
    QCOMPARE(QFile::exists(control.SaveFileName()), result);
}

void TestBkDLControl::failedSaveKeepsPreviousFile()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("plain.bin"));
    // Writes a short old file under the name the download will use.
    auto writeOld = [&] {
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("previous contents");
    };
    writeOld();
    bkDLControl control(m_host);
    prepare(control, dir, "/files/plain.bin");
    EventLog log(control);

    // Every byte is on disk in the cache when the last progress arrives; from then on the disk
    // takes only 1000 more bytes per file, so saving fails midway.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit original{};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &original) == 0);
    bool limited = false;
    // Connected after the log, so it runs after the log records the report. Once read equals
    // total, it lowers the process-wide file-size limit to 1000 bytes, so writing the 100000-byte
    // file fails. limited records whether setrlimit succeeded.
    connect(&control, &bkDLControl::DLProgress, &control, [&](float, qint64 read, qint64 total) {
        if (read == total && !limited) {
            rlimit small = original;
            small.rlim_cur = 1000;
            limited = setrlimit(RLIMIT_FSIZE, &small) == 0;
        }
    });
    QVERIFY(!control.BeginDownload(true));
    // The limit is restored right after the call so the second download and later tests can write
    // normally.
    setrlimit(RLIMIT_FSIZE, &original);
    QVERIFY(limited);
    QCOMPARE(log.errors.size(), 1);
    QCOMPARE(log.errors[0].first, 4);
    QVERIFY2(log.errors[0].second.endsWith(QStringLiteral(" [") + target + QStringLiteral("]")),
             qPrintable(log.errors[0].second));
    QFile old(target);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("previous contents"));
    // Only the old file is left; no partial copy sits beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"plain.bin"});
    QVERIFY(!QFile::exists(log.cacheFile));
    old.close();

    // Without the limit the same download replaces the file entirely.
    QVERIFY(control.BeginDownload(true));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), LocalHttpServer::generatedBytes(0, 100000));
}

void TestBkDLControl::lostCacheCopyReportedAfterSave()
{
    QTemporaryDir dir;
    bkDLControl control(m_host);
    prepare(control, dir, "/files/target.bin");
    EventLog log(control);
    // The host takes the cache copy away before the control deletes it.
    connect(&control, &bkDLControl::DLComplete, &control, [&](qint64 bytes) {
        if (bytes > 0)
            QFile::remove(control.CacheFile());
    });
    QVERIFY(control.BeginDownload(true)); // the file was saved, so the saved flag stays set
    // After the success come error 4 and a second DLComplete 0, as the last three condensed
    // entries.
    QCOMPARE(log.condensed().mid(log.condensed().size() - 3), names("DLComplete 50000,DLError 4,DLComplete 0"));
    QVERIFY2(log.errors[0].second.endsWith(QStringLiteral(" [") + control.SaveFileName() + QStringLiteral("]")),
             qPrintable(log.errors[0].second));
    QVERIFY(!control.isDownloading());
    QCOMPARE(QFileInfo(control.SaveFileName()).size(), qint64(50000)); // the saved file stays
}

void TestBkDLControl::hugeBodyKeepsMemoryFlat()
{
    QTemporaryDir dir;
    bkDLControl control(m_host);
    prepare(control, dir, "/big.bin");
    EventLog log(control);
    // Reset the peak so it measures this download only.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // Writing 5 to clear_refs resets the kernel's peak resident size; peakReset records whether
    // that worked.
    const bool peakReset = clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
    clear.close();
    // Resident size before the download starts, the base that growth is measured from.
    const qint64 baseline = statusKiB("VmRSS");
    qint64 peakSampled = baseline;
    int reports = 0;
    connect(&control, &bkDLControl::DLProgress, &control, [&](float, qint64, qint64) {
        // Sampled on every 16th report to limit the cost of reading /proc during the download.
        if (++reports % 16 == 0)
            peakSampled = std::max(peakSampled, statusKiB("VmRSS"));
    });

    QVERIFY(control.BeginDownload(false));
    // 110 seconds for 200 MiB, well above NetTimeout.
    QTRY_VERIFY_WITH_TIMEOUT(!control.isDownloading(), 110000);
    // With the reset, VmHWM gives the true peak; otherwise the sampled maximum is used.
    const qint64 peak = std::max(peakSampled, peakReset ? statusKiB("VmHWM") : 0);
    // KiB to whole MiB: 40960 KiB of growth gives 40.
    const qint64 growthMiB = (peak - baseline) / 1024;
    qInfo("200 MiB download: baseline RSS %lld KiB, peak %lld KiB (%s), growth %lld MiB, %d progress reports", baseline,
          peak, peakReset ? "VmHWM after reset" : "sampled VmRSS", growthMiB, reports);
    QCOMPARE(log.errors.size(), 0);
    QCOMPARE(log.completes, QList<qint64>{BigSize});
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer keeps freed blocks in quarantine, so resident memory grows with every
    // buffer that came and went: the bound only means something in a plain build.
    qInfo("address sanitizer build: memory bound not checked");
#else
    // 64 MiB is under a third of the 200 MiB body, so the body cannot have been held in memory
    // whole.
    QVERIFY2(growthMiB < 64, qPrintable(QStringLiteral("grew by %1 MiB").arg(growthMiB)));
#endif
    QVERIFY(!QFile::exists(log.cacheFile));

    QFile saved(control.SaveFileName());
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.size(), BigSize);
    // Offsets 0, 8, 16 … 192 MiB give 25 samples of 1 MiB, each compared with the generator at
    // that offset.
    for (qint64 at = 0; at < BigSize; at += 8 * 1024 * 1024) { // every 8th MiB, read and compared
        const QByteArray chunk = saved.read(1024 * 1024);
        QVERIFY2(chunk == LocalHttpServer::generatedBytes(at, chunk.size()), qPrintable(QString::number(at)));
        // The read moved the position 1 MiB forward, so this seek jumps to the next sample.
        saved.seek(at + 8 * 1024 * 1024);
    }
}

// Creates the application object and runs the private slots in declaration order; the .moc include
// follows because Q_OBJECT is declared in this .cpp.
QTEST_MAIN(TestBkDLControl)
#include "tst_bkdlcontrol.moc"
