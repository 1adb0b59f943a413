#include "PreviousInstance.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <sys/socket.h>
#include <unistd.h>

#include <memory>

namespace {
// Names tried before giving up on the single-instance test; each one another user squats
// costs a connect.
constexpr int kSeriesLength = 8;

enum class Holder { ThisUser, Other };

// Who listens on an abstract name: asked of the kernel through a connection, whose peer
// credentials are the listener's.
Holder holderOf(const QString& name)
{
    // A holder between its bind and its listen refuses connections for a moment: a start of
    // our own at the same instant. Only a lasting refusal counts as a stranger.
    for (int attempt = 0; attempt < 5; ++attempt) {
        QLocalSocket probe;
        probe.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
        probe.connectToServer(name);
        if (probe.waitForConnected(1000)) {
            ucred peer{};
            socklen_t size = sizeof peer;
            const bool known = ::getsockopt(int(probe.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0;
            return known && peer.uid == ::getuid() ? Holder::ThisUser : Holder::Other;
        }
        // A full backlog or any other answer: nobody of ours keeps a name that way.
        if (probe.error() != QLocalSocket::ConnectionRefusedError)
            return Holder::Other;
        QThread::msleep(20);
    }
    return Holder::Other;
}

// Listens on the first name of the series that is free or held by this user's instance.
// Returns the server or nullptr; `running` tells whether this user's instance holds the name.
std::unique_ptr<QLocalServer> claimSeries(const QString& name, bool* running)
{
    *running = false;
    for (int i = 0; i < kSeriesLength; ++i) {
        const QString candidate = i == 0 ? name : QStringLiteral("%1~%2").arg(name).arg(i);
        auto server = std::make_unique<QLocalServer>();
        server->setSocketOptions(QLocalServer::AbstractNamespaceOption);
        if (server->listen(candidate)) {
            // Connections only ask who holds the name: answered by the kernel, then dropped, so
            // the backlog never fills and a later start always gets through.
            QLocalServer* listening = server.get();
            QObject::connect(listening, &QLocalServer::newConnection, listening, [listening] {
                while (QLocalSocket* asked = listening->nextPendingConnection())
                    asked->deleteLater();
            });
            return server;
        }
        const bool inUse = server->serverError() == QAbstractSocket::AddressInUseError;
        server.reset();
        // Any other failure must not lock the user out.
        if (!inUse)
            return nullptr;
        switch (holderOf(candidate)) {
        case Holder::ThisUser:
            *running = true;
            return nullptr;
        case Holder::Other:
            break;
        }
    }
    return nullptr; // every name squatted: this start cannot tell, so it runs
}
} // namespace

// One instance per user and display: a player left running on another display (a test's virtual
// one, a second seat) cannot be seen from here, so it must not turn this start away.
QString PreviousInstance::defaultName()
{
    const QString key = displayKey(qEnvironmentVariable("WAYLAND_DISPLAY"), qEnvironmentVariable("DISPLAY"),
                                   qEnvironmentVariable("XDG_RUNTIME_DIR"));
    return QStringLiteral("lumivo-tv-%1-%2").arg(::getuid()).arg(key);
}

QString PreviousInstance::displayKey(const QString& waylandDisplay, const QString& x11Display,
                                     const QString& runtimeDir)
{
    if (waylandDisplay.isEmpty())
        return normalizedX11Display(x11Display);
    QString folder = runtimeDir;
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    if (!folder.isEmpty() && waylandDisplay.startsWith(folder + u'/')
        && !waylandDisplay.mid(folder.size() + 1).contains(u'/'))
        return waylandDisplay.mid(folder.size() + 1);
    return waylandDisplay;
}

// [protocol/][host]:number[.screen], or a socket path. The screen is left out (one server, one
// instance); so is "unix", the local socket. A host named for TCP stays apart from the local
// socket even when it is this machine: a forwarded display answers on localhost as well.
QString PreviousInstance::normalizedX11Display(const QString& display)
{
    static const QString socketFolder = QStringLiteral("/tmp/.X11-unix/X");
    QString rest = display.trimmed();
    if (rest.startsWith(socketFolder)) {
        bool number = false;
        const uint n = rest.mid(socketFolder.size()).toUInt(&number);
        return number ? QStringLiteral(":%1").arg(n) : display;
    }
    if (rest.startsWith(u'/'))
        return display; // another socket path: taken as it stands
    QString protocol;
    const int slash = rest.indexOf(u'/');
    if (slash >= 0) {
        protocol = rest.left(slash).toLower();
        rest = rest.mid(slash + 1);
    }
    const int colon = rest.lastIndexOf(u':');
    if (colon < 0)
        return display;
    QString host = rest.left(colon).toLower();
    QString number = rest.mid(colon + 1);
    if (host.endsWith(u':'))
        return display; // a DECnet name: no shorter spelling known
    if (const int dot = number.indexOf(u'.'); dot >= 0) {
        bool screen = false;
        number.mid(dot + 1).toUInt(&screen);
        if (!screen)
            return display;
        number.truncate(dot);
    }
    bool ok = false;
    const uint n = number.toUInt(&ok);
    if (!ok || number.startsWith(u'+') || number.startsWith(u'-'))
        return display;
    if (host == u"unix" || protocol == u"unix")
        host.clear();
    return QStringLiteral("%1:%2").arg(host).arg(n);
}

PreviousInstance::PreviousInstance(const QString& name) : m_claim(claimSeries(name, &m_wasRunning)) {}

PreviousInstance::~PreviousInstance() = default;

void PreviousInstance::release() { m_claim.reset(); }
