// The web engine's own pages (a page that cannot be loaded) speak Chinese whatever the system's
// language: the process is set up as the player sets itself up, under the C and an English
// locale, and a web view is pointed at a port nobody listens on.
#include "ProcessSetup.h"
#include "RenderPath.h"

#include <QApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

class TestWebLanguage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void errorPageIsChinese();
};

void TestWebLanguage::errorPageIsChinese()
{
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const quint16 closed = probe.serverPort();
    probe.close();

    // As the player's web panels do: the scene graph in software where GL is.
    if (chosenRenderPath() == RenderPath::Software)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QWebEngineView view;
    view.resize(489, 361);
    view.show();
    QSignalSpy finished(&view, &QWebEngineView::loadFinished);
    view.load(QUrl(QStringLiteral("http://127.0.0.1:%1/ad/ad.html").arg(closed)));
    QVERIFY(finished.wait(30000));
    // The error page is put in place after the load has finished: ask for its text until it shows.
    QString text;
    bool asked = false;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            if (!asked) {
                asked = true;
                view.page()->toPlainText([&](const QString& t) {
                    text = t;
                    asked = false;
                });
            }
            return text.contains(QStringLiteral("无法访问此网站"));
        }(),
        20000);
    QVERIFY2(!text.contains(QStringLiteral("This site")), qPrintable(text));
}

int main(int argc, char** argv)
{
    // What a user's session may say; the program must not follow it for its own pages.
    const char* language = argc > 1 ? argv[1] : "C";
    qputenv("LC_ALL", language);
    qputenv("LANG", language);
    qputenv("LANGUAGE", language);
    processsetup::beforeApplication();
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    processsetup::afterApplication();
    TestWebLanguage test;
    char* args[] = {argv[0]};
    return QTest::qExec(&test, 1, args);
}

#include "tst_weblanguage_e2e.moc"
