#include "WebEnginePage.h"

#include "media/RenderPath.h"

#include <QAuthenticator>
#include <QChildEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QWebEngineDownloadRequest>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

// The web views are drawn by a scene graph that makes the toolkit compose the whole window through
// OpenGL. Where the GL is a software rasteriser (the video is drawn in software then too), the
// scene graph's own software back end costs well under half the CPU. Settled once, before the
// first view exists: it cannot change afterwards.
void chooseWebDrawing()
{
    static const bool chosen = [] {
        if (chosenRenderPath() == RenderPath::Software)
            QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        return true;
    }();
    Q_UNUSED(chosen);
}

// The pages are the maker's ads and outside sites: nothing they do may reach the desktop, ask the
// user anything, write to the terminal or touch a device. The panels handle no browser events of
// their own, so every question a page puts gets the quiet answer.
class PanelPage : public QWebEnginePage
{
public:
    explicit PanelPage(QObject* parent) : QWebEnginePage(sharedWebProfile(), parent)
    {
        connect(this, &QWebEnginePage::featurePermissionRequested, this, [this](const QUrl& origin, Feature feature) {
            setFeaturePermission(origin, feature, PermissionDeniedByUser);
        });
        connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
                [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
        connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
                [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
        // A null answer cancels the request: no password box.
        connect(this, &QWebEnginePage::authenticationRequired, this,
                [](const QUrl&, QAuthenticator* answer) { *answer = QAuthenticator(); });
        connect(this, &QWebEnginePage::proxyAuthenticationRequired, this,
                [](const QUrl&, QAuthenticator* answer, const QString&) { *answer = QAuthenticator(); });
        connect(this, &QWebEnginePage::renderProcessTerminated, this, [this] { rendererEnded(); });
        connect(this, &QWebEnginePage::visibleChanged, this, [this] { fitLifecycle(); });
        connect(this, &QWebEnginePage::recentlyAudibleChanged, this, [this] { fitLifecycle(); });
        m_clock.start();
    }

    void loadForProgram(const QUrl& url)
    {
        m_programUrl = url;
        m_recovery.handle(RendererRecovery::Event::ProgramNavigated, m_clock.elapsed());
        load(url);
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        // Only the program's own loads arrive as typed navigations; a redirect of one does not.
        const auto source = type == NavigationTypeTyped ? NavigationSource::Program : NavigationSource::Page;
        if (!pageMayLoad(url, source))
            return false;
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    }

    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
    QStringList chooseFiles(FileSelectionMode, const QStringList&, const QStringList&) override { return {}; }
    void javaScriptAlert(const QUrl&, const QString&) override {}
    bool javaScriptConfirm(const QUrl&, const QString& message) override
    {
        // The engine asks the same way whether a page may be left; a page must never keep the
        // program's own navigation from happening, so that one question is answered yes.
        return message == leavePageQuestion();
    }
    bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override { return false; }
    // Pages log as they like; none of it is the user's business, nor the terminal's.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}

private:
    static QString leavePageQuestion()
    {
        return QCoreApplication::translate(
            "QWebEnginePage", "Are you sure you want to leave this page? Changes that you made may not be saved.");
    }

    void rendererEnded()
    {
        switch (m_recovery.handle(RendererRecovery::Event::RendererEnded, m_clock.elapsed())) {
        case RendererRecovery::Action::Reload:
            if (!m_programUrl.isEmpty())
                load(m_programUrl);
            break;
        case RendererRecovery::Action::ShowBlank:
            load(QUrl(QStringLiteral("about:blank")));
            break;
        case RendererRecovery::Action::None:
            break;
        }
    }

    // A panel nobody can see (the ad switched off, its window in the tray) costs nothing: its page
    // is frozen until it shows again. A page still playing sound is left alone, as the user hears it.
    void fitLifecycle()
    {
        if (isVisible()) {
            if (lifecycleState() != LifecycleState::Active)
                setLifecycleState(LifecycleState::Active);
        } else if (!recentlyAudible() && lifecycleState() == LifecycleState::Active) {
            setLifecycleState(LifecycleState::Frozen);
        }
    }

    QUrl m_programUrl;
    RendererRecovery m_recovery;
    QElapsedTimer m_clock;
};

// The view itself opens a few boxes of its own for a page (the colour picker of a colour field):
// they are refused before they reach the screen.
class BoxRefuser : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ChildPolished) {
            if (auto* box = qobject_cast<QDialog*>(static_cast<QChildEvent*>(event)->child())) {
                box->setAttribute(Qt::WA_DontShowOnScreen);
                QMetaObject::invokeMethod(box, &QDialog::reject, Qt::QueuedConnection);
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

class WebEngineWebPage : public WebPage
{
public:
    explicit WebEngineWebPage(QWidget* parent) : m_view((chooseWebDrawing(), new QWebEngineView(parent)))
    {
        m_page = new PanelPage(m_view);
        m_view->setPage(m_page);
        m_view->setContextMenuPolicy(Qt::NoContextMenu);
        m_view->installEventFilter(new BoxRefuser(m_view));
    }
    QWidget* widget() override { return m_view; }
    void load(const QUrl& url) override { m_page->loadForProgram(url); }

private:
    QWebEngineView* m_view; // owned by the control's widget tree
    PanelPage* m_page;      // owned by the view
};

} // namespace

QWebEngineProfile* sharedWebProfile()
{
    // No storage name: off the record. Parented to the application so it outlives every page.
    static QWebEngineProfile* profile = [] {
        // A page asking for a camera or microphone (or only listing them) would otherwise reach the
        // sound server and the devices before its request is refused: pages see stand-ins only.
        // The engine reads its flags once, when the first profile is made; programs we start later
        // get the user's own environment back.
        const QByteArray flagsVariable = "QTWEBENGINE_CHROMIUM_FLAGS";
        const bool hadFlags = qEnvironmentVariableIsSet(flagsVariable.constData());
        const QByteArray userFlags = qgetenv(flagsVariable.constData());
        // Nothing is started through the engine's unsandboxed zygote (its GPU and network
        // services run inside this process), so that idle helper process is not made. Pages
        // still get their sandboxed renderers as before.
        qputenv(flagsVariable.constData(),
                (userFlags + " --use-fake-device-for-media-stream --no-unsandboxed-zygote").trimmed());
        auto* p = new QWebEngineProfile(QCoreApplication::instance());
        if (hadFlags)
            qputenv(flagsVariable.constData(), userFlags);
        else
            qunsetenv(flagsVariable.constData());
        p->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        p->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        p->setSpellCheckEnabled(false);
        QWebEngineSettings* s = p->settings();
        // The engine's own way to the desktop's scheme handlers, closed as well.
        s->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
        s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
        s->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
        s->setAttribute(QWebEngineSettings::AllowWindowActivationFromJavaScript, false);
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        s->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
        s->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
        s->setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, true);
        // Nothing a page offers is saved.
        QObject::connect(p, &QWebEngineProfile::downloadRequested, p,
                         [](QWebEngineDownloadRequest* d) { d->cancel(); });
        return p;
    }();
    return profile;
}

std::unique_ptr<WebPage> makeWebEnginePage(QWidget* parent) { return std::make_unique<WebEngineWebPage>(parent); }
