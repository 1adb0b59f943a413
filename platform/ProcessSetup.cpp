#include "ProcessSetup.h"

#include "media/RenderPath.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QIcon>
#include <QLocale>
#include <QStandardPaths>
#include <QtGlobal>

#include <clocale>
#include <cstdio>
#include <fontconfig/fontconfig.h>
#include <malloc.h>
#include <unistd.h>
#include <utility>
#include <xcb/xcb.h>

// The icons live in an archive; naming their initialiser keeps the linker from dropping them.
static void initIconResources() { Q_INIT_RESOURCE(lumivo_icons); }

namespace {
constexpr char kGlIntegration[] = "QT_XCB_GL_INTEGRATION";
bool g_glIntegrationSetHere = false;
xcb_connection_t* g_displayHeld = nullptr;
QtMessageHandler g_previousHandler = nullptr;

// The web engine still asks for a shared GL context while the application starts; that it cannot
// have one is the point, not news for the user's terminal.
void quietAboutMissingGl(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message.startsWith(u"QXcbIntegration: Cannot create platform OpenGL context"))
        return;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}
} // namespace

namespace processsetup {

void limitAllocatorArenas()
{
    if (qEnvironmentVariableIsEmpty("MALLOC_ARENA_MAX")) // the user's own setting stands
        mallopt(M_ARENA_MAX, 2);
}

QString displayProblem()
{
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    if ((!platform.isEmpty() && !platform.startsWith(QLatin1String("xcb")))
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return {};
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty())
        return platform.isEmpty() ? QStringLiteral("找不到可用的显示（DISPLAY 与 WAYLAND_DISPLAY 均未设置）")
                                  : QStringLiteral("找不到可用的显示（DISPLAY 未设置）");
    // A server whose last client leaves starts over and turns connections away meanwhile (a bare
    // X server does): the connection stays open until the toolkit has its own (afterApplication),
    // and one turned away is asked again for up to two seconds before the display counts as gone.
    for (int attempt = 0;; ++attempt) {
        xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
        if (xcb_connection_has_error(connection) == 0) {
            g_displayHeld = connection;
            return {};
        }
        xcb_disconnect(connection);
        if (attempt == 20)
            return QStringLiteral("无法连接到显示 %1").arg(QString::fromLocal8Bit(display));
        ::usleep(100 * 1000);
    }
}

void beforeApplication()
{
    // Nothing of ours may land on disk: no shader caches from Qt or Mesa.
    QCoreApplication::setAttribute(Qt::AA_DisableShaderDiskCache);
    qputenv("MESA_SHADER_CACHE_DISABLE", "true");
    qputenv("QT_DISABLE_SHADER_DISK_CACHE", "1");
    // Web panels and GL video share contexts. The web engine is loaded after the application
    // exists and needs the shared context object made by then, even where it cannot be created
    // (no GL integration below): it reads its format.
    const bool gpu = machineHasGpuDevice();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Without a GPU device nothing is drawn through GL, yet the toolkit and the web engine would
    // still load the software GL driver before the first window: about 30 % of the start and 50 MB.
    // Only the toolkit's own start sees this; programs we launch get the user's environment.
    if (!gpu && qEnvironmentVariableIsEmpty(kGlIntegration)) {
        qputenv(kGlIntegration, "none");
        g_glIntegrationSetHere = true;
        g_previousHandler = qInstallMessageHandler(quietAboutMissingGl);
    }
    keepSoundClientOutOfHome();
    keepOffAutolaunchedBus();

    // The browser engine refuses to start as root unless its sandbox is off.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
        std::fputs("lumivo: running as root, web panels run without their sandbox\n", stderr);
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
}

void keepSoundClientOutOfHome()
{
    // Without a session runtime folder (su, a bare X server, a chroot) the sound server's client
    // library would leave a link in ~/.config/pulse. Send it where Qt puts its own runtime files
    // in that case (a private folder under the temporary directory, made here if missing).
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") || !qEnvironmentVariableIsEmpty("PULSE_RUNTIME_PATH"))
        return;
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty())
        qputenv("PULSE_RUNTIME_PATH", QFile::encodeName(runtime + QStringLiteral("/pulse")));
}

void keepOffAutolaunchedBus()
{
    // With no session bus, the bus library would start one of its own through the X display on
    // first use (the toolkit's accessibility bridge asks at start): a daemon that outlives us
    // and files in ~/.dbus and the runtime folder. A desktop session names its bus or keeps it
    // at $XDG_RUNTIME_DIR/bus; without either, no one would listen to us there anyway.
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime + QStringLiteral("/bus")).exists())
        return;
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}

void installFontSubstitutes()
{
    // The windows' rectangles are drawn for a Song face whose 12-pixel line is 12 pixels high and
    // whose Latin letters are half as wide as a Han character; this one has those metrics. The
    // Noto faces (taller lines, wider Latin) stand in when it is missing.
    const QString song = QStringLiteral("AR PL UMing CN");
    const QString serif = QStringLiteral("Noto Serif CJK SC");
    const QString sans = QStringLiteral("Noto Sans CJK SC");
    for (const char16_t* face : {u"宋体", u"SimSun", u"仿宋_GB2312", u"仿宋", u"新宋体"})
        QFont::insertSubstitutions(QString::fromUtf16(face), {song, serif, sans});
    for (const char16_t* face : {u"黑体", u"微软雅黑", u"SimHei", u"Microsoft YaHei"})
        QFont::insertSubstitutions(QString::fromUtf16(face), {sans, serif});
}

void identifyApplication()
{
    // Pinned rather than taken from the executable's name: a renamed copy of the portable program
    // still gets the X11 class "lumivo" that the desktop entry's StartupWMClass names.
    QCoreApplication::setApplicationName(QStringLiteral("lumivo"));
    QGuiApplication::setDesktopFileName(QStringLiteral("lumivo"));
}

void setApplicationIcon()
{
    initIconResources();
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/lumivo-%1.png").arg(size), QSize(size, size));
    QGuiApplication::setWindowIcon(icon);
}

std::future<void> readFontConfigAside()
{
    // The library keeps the configuration it reads as its default; the toolkit's font database
    // then starts from it.
    return std::async(std::launch::async, [] { FcInit(); });
}

void afterApplication()
{
    if (g_displayHeld)
        xcb_disconnect(std::exchange(g_displayHeld, nullptr));
    if (std::exchange(g_glIntegrationSetHere, false)) {
        qunsetenv(kGlIntegration);
        qInstallMessageHandler(g_previousHandler);
    }
    identifyApplication();
    installFontSubstitutes();
    QFont app = QApplication::font();
    app.setFamilies({app.family(), QStringLiteral("Noto Sans CJK SC")});
    QApplication::setFont(app);
    // The program speaks Simplified Chinese whatever the system's language: the web engine takes
    // the language of its own pages (a page that cannot be loaded) from the default locale.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China));
    // The playback engine parses numbers with C conventions.
    std::setlocale(LC_NUMERIC, "C");
}

} // namespace processsetup
