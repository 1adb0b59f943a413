// Every window and view state as a user sees it, at the scale the test runs at (1, or 2 with
// QT_SCALE_FACTOR=2): each text whole and at 4.5:1 or better against what lies behind it, and the
// picture of the window the same as its reference in tests/reference/skin/ within a small
// tolerance. Web pages and video are doubles here (fixed content) and masked out besides.
//
// Refreshing a reference is a deliberate step: run with LUMIVO_SKIN_REFRESH=1, look at every
// picture it wrote, and commit them with the change that alters the look. LUMIVO_SKIN_SHOTS=DIR
// writes the grabs and a table of every text (contrast, whole or cut) without failing.
#include "Bd.h"
#include "Form1.h"
#include "Form2.h"
#include "Form3.h"
#include "Form4.h"
#include "Form5.h"
#include "Form6.h"
#include "Form7.h"
#include "Form8.h"
#include "Module1.h"
#include "ProcessSetup.h"
#include "RegisterWindows.h"
#include "SkinAudit.h"
#include "TreeView.h"
#include "WindowFixture.h"
#include "WindowRegistry.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTest>
#include <QTextStream>

#ifndef LUMIVO_SKIN_REFERENCES
#error "LUMIVO_SKIN_REFERENCES names the folder of the reference pictures"
#endif

class TestSkin : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void windowLooksFinished_data();
    void windowLooksFinished();
    void treeCaptionsAreWholeOrShortened();

private:
    // Shows the window in the named state; the widget to picture (the window, or an open menu)
    // and the windows whose texts to audit.
    QWidget* enter(const QString& state);
    void report(const QString& state, const QList<skinaudit::Text>& texts);

    WindowFixture* m_fixture = nullptr;
    QString m_shots;
    int m_scale = 1;
    double m_lowest = 21;
    int m_cut = 0;
};

void TestSkin::initTestCase()
{
    processsetup::afterApplication(); // the fonts the program uses
    m_shots = qEnvironmentVariable("LUMIVO_SKIN_SHOTS");
    m_scale = qRound(qApp->devicePixelRatio());
    if (!m_shots.isEmpty())
        QDir().mkpath(m_shots);
}

void TestSkin::init()
{
    m_fixture = new WindowFixture;
    registerWindows();
}

void TestSkin::cleanup()
{
    if (Module1::fullScreenState().fullScreen)
        if (auto* f = WindowRegistry::instance().find<Form1>())
            Module1::ToggleFullScreen(f, f->Tr, f->Rc, f->Br);
    delete m_fixture;
}

void TestSkin::cleanupTestCase()
{
    if (!m_shots.isEmpty())
        qInfo("skin at %dx: lowest contrast %.2f, %d texts cut", m_scale, m_lowest, m_cut);
}

QWidget* TestSkin::enter(const QString& state)
{
    WindowRegistry& windows = WindowRegistry::instance();
    if (state.startsWith(QLatin1String("main"))) {
        Form1* f = windows.show<Form1>();
        f->resize(Form1::DesignClientWidth, Form1::DesignClientHeight);
        f->Form_Resize();
        if (state == QLatin1String("main-list-hidden"))
            f->ImageA_Click();
        else if (state == QLatin1String("main-compact"))
            f->Mnumini_Click();
        else if (state == QLatin1String("main-fullscreen"))
            Module1::ToggleFullScreen(f, f->Tr, f->Rc, f->Br);
        QTest::qWait(50);
        if (state == QLatin1String("main-file-menu") || state == QLatin1String("main-help-menu")) {
            QMenu* menu = state == QLatin1String("main-file-menu") ? f->MnuFile : f->MnuHelp;
            if (menu == f->MnuFile)
                f->Mnu1_MouseDown();
            else
                f->Mnu4_Click();
            if (!QTest::qWaitForWindowExposed(menu))
                return nullptr;
            return menu;
        }
        return f;
    }
    Form* form = nullptr;
    if (state == QLatin1String("about"))
        form = windows.show<Form2>();
    else if (state == QLatin1String("radio"))
        form = windows.show<Form5>();
    else if (state == QLatin1String("webtv"))
        form = windows.show<Form3>();
    else if (state == QLatin1String("portal-form4"))
        form = windows.show<Form4>();
    else if (state == QLatin1String("portal-form6"))
        form = windows.show<Form6>();
    else if (state == QLatin1String("portal-form7"))
        form = windows.show<Form7>();
    else if (state == QLatin1String("portal-form8"))
        form = windows.show<Form8>();
    if (form) {
        form->move(0, 0);
        QTest::qWait(50);
    }
    return form;
}

void TestSkin::report(const QString& state, const QList<skinaudit::Text>& texts)
{
    if (m_shots.isEmpty())
        return;
    QFile file(QDir(m_shots).filePath(QStringLiteral("texts@%1x.tsv").arg(m_scale)));
    if (!file.open(QIODevice::Append | QIODevice::Text))
        return;
    QTextStream out(&file);
    for (const skinaudit::Text& t : texts) {
        out << state << '\t' << t.where << '\t' << t.text << '\t' << QString::number(t.contrast, 'f', 2) << '\t'
            << (t.whole ? QStringLiteral("whole") : t.why) << '\t'
            << QStringLiteral("%1,%2 %3x%4").arg(t.rect.x()).arg(t.rect.y()).arg(t.rect.width()).arg(t.rect.height())
            << '\n';
        m_lowest = qMin(m_lowest, t.contrast);
        m_cut += t.whole ? 0 : 1;
    }
}

void TestSkin::windowLooksFinished_data()
{
    QTest::addColumn<QString>("state");
    for (const char* state :
         {"main-normal", "main-list-hidden", "main-compact", "main-fullscreen", "main-file-menu", "main-help-menu",
          "about", "radio", "webtv", "portal-form4", "portal-form6", "portal-form7", "portal-form8"})
        QTest::newRow(state) << QString::fromLatin1(state);
}

void TestSkin::windowLooksFinished()
{
    QFETCH(QString, state);
    QWidget* shown = enter(state);
    QVERIFY(shown);
    QVERIFY(QTest::qWaitForWindowExposed(shown->window()));
    // Focus rings are part of the look: the window is the active one, as on a desktop.
    if (!qobject_cast<QMenu*>(shown)) {
        shown->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(shown));
    }

    QList<skinaudit::Text> texts;
    if (auto* menu = qobject_cast<QMenu*>(shown)) {
        texts = skinaudit::auditMenu(menu);
        texts += skinaudit::auditWidgets(WindowRegistry::instance().find<Form1>()); // the framed title
    } else {
        texts = skinaudit::auditWidgets(shown);
        if (auto* form = qobject_cast<Form*>(shown); form && form->menuBar())
            texts += skinaudit::auditMenuBar(form->menuBar());
    }
    report(state, texts);

    QImage picture = shown->grab().toImage().convertToFormat(QImage::Format_RGB32);
    skinaudit::maskForeignContent(picture, shown);
    const QString name = QStringLiteral("%1@%2x.png").arg(state).arg(m_scale);
    if (!m_shots.isEmpty()) {
        picture.save(QDir(m_shots).filePath(name));
        if (qobject_cast<QMenu*>(shown)) // the window under the open menu, its title framed
            WindowRegistry::instance().find<Form1>()->grab().save(
                QDir(m_shots).filePath(QStringLiteral("%1-window@%2x.png").arg(state).arg(m_scale)));
    }
    if (auto* menu = qobject_cast<QMenu*>(shown))
        menu->close();

    // A full screen smaller than the window's design size (the test screen at scale 2) cuts the
    // window itself; its texts are judged by contrast only.
    const bool fitsScreen = shown->width() >= Form1::DesignClientWidth || !state.startsWith(QLatin1String("main"));
    for (const skinaudit::Text& t : texts) {
        const QByteArray what = (t.where + QStringLiteral(" \"") + t.text + QStringLiteral("\" ")).toUtf8();
        if (!m_shots.isEmpty())
            continue;
        if (fitsScreen)
            QVERIFY2(t.whole, (what + t.why.toUtf8()).constData());
        QVERIFY2(t.contrast >= 4.5, (what + "contrast " + QByteArray::number(t.contrast, 'f', 2)).constData());
    }

    const QString reference = QDir(QStringLiteral(LUMIVO_SKIN_REFERENCES)).filePath(name);
    if (qEnvironmentVariableIntValue("LUMIVO_SKIN_REFRESH") == 1) {
        QVERIFY(picture.save(reference));
        QSKIP("reference written");
    }
    if (!m_shots.isEmpty())
        return;
    const QImage expected(reference);
    QVERIFY2(!expected.isNull(), qPrintable(QStringLiteral("no reference picture ") + reference));
    // Small differences in anti-aliasing may come and go; a moved or recoloured element does not.
    const double share = skinaudit::differingShare(picture, expected, 24);
    QVERIFY2(
        share < 0.002,
        qPrintable(
            QStringLiteral("%1: %2% of the pixels differ from the reference").arg(name).arg(share * 100, 0, 'f', 2)));
}

void TestSkin::treeCaptionsAreWholeOrShortened()
{
    Form1* f = WindowRegistry::instance().show<Form1>();
    f->resize(Form1::DesignClientWidth, Form1::DesignClientHeight);
    f->Form_Resize();
    QVERIFY(QTest::qWaitForWindowExposed(f));
    const QStringList cut = skinaudit::cutTreeCaptions(f->TreeView1);
    QVERIFY2(cut.isEmpty(), qPrintable(QString::number(cut.size()) + QStringLiteral(" cut, e.g. ") + cut.value(0)));
    QVERIFY(!f->TreeView1->horizontalScrollBar()->isVisible());
}

QTEST_MAIN(TestSkin)
#include "tst_skin.moc"
