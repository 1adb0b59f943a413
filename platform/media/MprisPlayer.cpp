/*
 * Publishes one MediaPlayer on the D-Bus session bus as an MPRIS 2 player. The constructor opens a
 * private named connection and attaches two adaptors, one for the root interface and one for the
 * Player interface. The adaptors turn the desktop's property reads and method calls into calls on
 * MprisPlayer, which reads and drives the player's PlaybackSession. The adaptors are created
 * before the object is registered so that registration finds them. Only once the bus name is taken
 * are the player's signals wired to announce, which sends PropertiesChanged. The destructor undoes
 * registration in reverse order and then drops the connection.
 */
#include "MprisPlayer.h"

#include "MediaPlayer.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <cmath>

namespace {

// The one object path that both adaptors are served at and that every PropertiesChanged signal
// comes from.
const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

// A session bus the desktop set up; never one started on our behalf just to be asked nothing.
bool sessionBusConfigured()
{
    // True when the environment names a bus address, or when the runtime folder holds a "bus"
    // entry; an empty runtime variable counts as no bus.
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

// Answers the root interface mostly with constants; only Identity and Raise reach the owner, and
// Quit does nothing, in keeping with CanQuit being false.
class RootAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)
public:
    explicit RootAdaptor(MprisPlayer* owner) : QDBusAbstractAdaptor(owner), m_owner(owner) {}
    bool canQuit() const { return false; }
    bool canRaise() const { return true; }
    bool hasTrackList() const { return false; }
    QString identity() const { return m_owner->identity(); }
    QString desktopEntry() const { return QString::fromLatin1(MprisPlayer::DesktopEntry); }
    QStringList supportedUriSchemes() const { return {}; }
    QStringList supportedMimeTypes() const { return {}; }

public Q_SLOTS:
    void Raise() { m_owner->raise(); }
    void Quit() {}

private:
    MprisPlayer* m_owner;
};

// Rate, MinimumRate and MaximumRate all read 1.0, so the rate is fixed. Position reads 0 and
// CanSeek, CanGoNext and CanGoPrevious read false, matching the empty slots below.
class PlayerAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Rate READ rate WRITE setRate)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(double MinimumRate READ rate)
    Q_PROPERTY(double MaximumRate READ rate)
    Q_PROPERTY(bool CanGoNext READ no)
    Q_PROPERTY(bool CanGoPrevious READ no)
    Q_PROPERTY(bool CanPlay READ yes)
    Q_PROPERTY(bool CanPause READ yes)
    Q_PROPERTY(bool CanSeek READ no)
    Q_PROPERTY(bool CanControl READ yes)
public:
    explicit PlayerAdaptor(MprisPlayer* owner) : QDBusAbstractAdaptor(owner), m_owner(owner) {}
    QString playbackStatus() const { return m_owner->playbackStatus(); }
    double rate() const { return 1.0; }
    void setRate(double) {} // live streams play at their own pace
    QVariantMap metadata() const { return m_owner->metadata(); }
    double volume() const { return m_owner->volume(); }
    // Passes the raw value on; MprisPlayer::setVolume does the range checks.
    void setVolume(double v) { m_owner->setVolume(v); }
    qlonglong position() const { return 0; }
    bool yes() const { return true; }
    bool no() const { return false; }

public Q_SLOTS:
    void PlayPause() { m_owner->playPause(); }
    void Play() { m_owner->play(); }
    void Pause() { m_owner->pause(); }
    void Stop() { m_owner->stop(); }
    // Stations and channels are chosen in the window; the rest of the interface has nothing to do.
    void Next() {}
    void Previous() {}
    void Seek(qlonglong) {}
    void SetPosition(const QDBusObjectPath&, qlonglong) {}
    void OpenUri(const QString&) {}

Q_SIGNALS:
    void Seeked(qlonglong position);

private:
    MprisPlayer* m_owner;
};

} // namespace

MprisPlayer::MprisPlayer(MediaPlayer* player, Role role, const QString& identity, QObject* parent)
    : QObject(parent), m_player(player), m_role(role), m_identity(identity)
{
    if (!sessionBusConfigured())
        return;
    // A connection of its own: one connection serves one object at the player path.
    const QString connection = QStringLiteral("lumivo-mpris-%1").arg(quintptr(this), 0, 16);
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connection);
    if (!bus.isConnected()) {
        // The named entry is dropped even when the connection failed, so nothing stays registered
        // under that name.
        QDBusConnection::disconnectFromBus(connection);
        return;
    }
    // Set before registration so that the destructor drops the connection even if a later step
    // fails.
    m_connection = connection;
    new RootAdaptor(this);
    new PlayerAdaptor(this);
    const QString name = serviceNameFor(role, QCoreApplication::applicationPid());
    if (!bus.registerObject(kPath, this))
        return;
    // If the name is refused, the object is taken off the path again and m_service stays empty, so
    // registered() is false and announce sends nothing.
    if (!bus.registerService(name)) {
        bus.unregisterObject(kPath);
        return;
    }
    m_service = name;

    // Each change is pushed to the desktop as a PropertiesChanged signal carrying only the
    // property it affects.
    connect(player, &MediaPlayer::stageChanged, this, [this] { announce({QStringLiteral("PlaybackStatus")}); });
    connect(player->session(), &PlaybackSession::pausedChanged, this,
            [this] { announce({QStringLiteral("PlaybackStatus")}); });
    connect(player->session(), &PlaybackSession::streamTitleChanged, this,
            [this] { announce({QStringLiteral("Metadata")}); });
    connect(player, &MediaPlayer::volumeChanged, this, [this] { announce({QStringLiteral("Volume")}); });
}

MprisPlayer::~MprisPlayer()
{
    // Nothing was connected, so there is nothing to undo.
    if (m_connection.isEmpty())
        return;
    QDBusConnection bus(m_connection);
    if (!m_service.isEmpty()) {
        bus.unregisterService(m_service);
        bus.unregisterObject(kPath);
    }
    QDBusConnection::disconnectFromBus(m_connection);
}

QString MprisPlayer::serviceNameFor(Role role, qint64 pid)
{
    // The two-argument arg fills %1 and %2 and the next fills %3; for example Tv with pid 42 gives
    // "org.mpris.MediaPlayer2.lumivo.tv.instance42".
    return QStringLiteral("org.mpris.MediaPlayer2.%1.%2.instance%3")
        .arg(QLatin1String(DesktopEntry), role == Role::Radio ? QLatin1String("radio") : QLatin1String("tv"))
        .arg(pid);
}

void MprisPlayer::setCaption(const QString& caption)
{
    m_caption = caption;
    announce({QStringLiteral("Metadata")});
}

QString MprisPlayer::playbackStatus() const
{
    const PlaybackSession* session = m_player->session();
    // The session's pause flag takes precedence over its stage. Connecting, buffering and
    // reconnecting read as Playing because sound is on its way; any stage not listed reads as
    // Stopped.
    if (session->paused())
        return QStringLiteral("Paused");
    switch (session->stage()) {
    case PlaybackStage::Connecting:
    case PlaybackStage::Buffering:
    case PlaybackStage::Playing:
    case PlaybackStage::Reconnecting:
        return QStringLiteral("Playing");
    case PlaybackStage::Paused:
        return QStringLiteral("Paused");
    default:
        return QStringLiteral("Stopped");
    }
}

// The player keeps volume as 0 to 100, so 50 is reported as 0.5.
double MprisPlayer::volume() const { return m_player->volume() / 100.0; }

void MprisPlayer::setVolume(double volume)
{
    // NaN would pass the bounds below unchanged and land in the engine as silence.
    if (!std::isfinite(volume))
        return;
    // For example, 1.7 is held to 1.0 and becomes 100; 0.333 becomes 33.3 and rounds to 33.
    m_player->setVolume(qRound(qBound(0.0, volume, 1.0) * 100.0));
}

QVariantMap MprisPlayer::metadata() const
{
    QVariantMap map;
    // The track id is a fixed path per role, since there is no track list to tell entries apart.
    map.insert(QStringLiteral("mpris:trackid"),
               QVariant::fromValue(QDBusObjectPath(m_role == Role::Radio ? QStringLiteral("/org/lumivo/radio/station")
                                                                         : QStringLiteral("/org/lumivo/tv/channel"))));
    const QString streamTitle = m_player->session()->streamTitle();
    // With stream title "Song" and caption "Station", the title is "Song" and the artist is
    // ["Station"]; without a stream title, the title is "Station"; with neither, only the track id
    // is sent.
    if (!streamTitle.isEmpty()) {
        map.insert(QStringLiteral("xesam:title"), streamTitle);
        if (!m_caption.isEmpty())
            map.insert(QStringLiteral("xesam:artist"), QStringList{m_caption});
    } else if (!m_caption.isEmpty()) {
        map.insert(QStringLiteral("xesam:title"), m_caption);
    }
    return map;
}

// Toggles whatever the current state is, unlike play and pause below, which check first.
void MprisPlayer::playPause() { m_player->session()->togglePause(); }

void MprisPlayer::play()
{
    PlaybackSession* session = m_player->session();
    // Toggling is used only when it starts sound: from paused, or from stopped with a URL to
    // resume; a session that is already playing is left alone.
    if (session->paused() || (session->stage() == PlaybackStage::Stopped && !session->URL().isEmpty()))
        session->togglePause();
}

void MprisPlayer::pause()
{
    PlaybackSession* session = m_player->session();
    // Skips toggling when already paused or inactive, so a second Pause never resumes playback.
    if (!session->paused() && session->active())
        session->togglePause();
}

void MprisPlayer::stop()
{
    // Only an active session is told to stop.
    if (m_player->session()->active())
        m_player->session()->stop();
}

void MprisPlayer::announce(const QStringList& names)
{
    if (m_service.isEmpty())
        return;
    QVariantMap changed;
    for (const QString& name : names) {
        // Names other than the three known ones are skipped silently.
        if (name == u"PlaybackStatus")
            changed.insert(name, playbackStatus());
        else if (name == u"Volume")
            changed.insert(name, volume());
        else if (name == u"Metadata")
            changed.insert(name, metadata());
    }
    QDBusMessage signal = QDBusMessage::createSignal(kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    // The arguments are the interface, the changed values and an empty list of invalidated names,
    // as PropertiesChanged expects.
    signal << kPlayerInterface << changed << QStringList();
    // The connection is looked up by the name stored in m_connection, so the signal goes out over
    // this player's own connection.
    QDBusConnection(m_connection).send(signal);
}

#include "MprisPlayer.moc"
