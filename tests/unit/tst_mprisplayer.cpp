// The player as the desktop's media keys see it. The bus cases need a session bus of their own
// (the test is also registered under dbus-run-session); without one they skip.
#include "FakeEngines.h"
#include "MediaPlayer.h"
#include "MprisPlayer.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

namespace {

// The MPRIS object path and interface names that every bus call here uses.
const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// Restores an environment variable when it goes.
class EnvOverride
{
public:
    // Records whether the variable was set at all, so the destructor can unset it again instead of
    // leaving it set to an empty value. m_name is kept as a bare pointer, so the name must outlive
    // the object; the callers pass string literals.
    EnvOverride(const char* name, const QByteArray& value) : m_name(name), m_had(qEnvironmentVariableIsSet(name))
    {
        m_old = qgetenv(name);
        qputenv(name, value);
    }
    ~EnvOverride()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

} // namespace

class TestMprisPlayer : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    // Connected to the bus's PropertiesChanged signal. It keeps only the changes of the Player
    // interface, in the order they arrive, so tests can look for the latest Metadata they were
    // given.
    void propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList&)
    {
        if (interface == kPlayer)
            m_changes << changed;
    }

private Q_SLOTS:
    void init();
    void cleanup();
    void withoutBusStaysQuiet();
    void registersWhileAlive();
    void transportFromTheBus_data();
    void transportFromTheBus();
    void volumeBothWays();
    void volumeFromTheBus_data();
    void volumeFromTheBus();
    void titleAndStatusAnnounced();
    void streamTitleBeforeCaption_data();
    void streamTitleBeforeCaption();
    void raiseFromTheBus();
    void radioAndTvSideBySide();

private:
    // Sends a method call to this test's own service, waiting asynchronously; see the definition.
    QDBusMessage call(const QString& interface, const QString& method, const QVariantList& args = {});
    QVariant property(const QString& interface, const QString& name);
    bool startOnBus();

    // m_engines and m_player are created in init. m_mpris is created only by startOnBus, so tests
    // that skip or make their own never set it.
    FakeEngines* m_engines = nullptr;
    MediaPlayer* m_player = nullptr;
    MprisPlayer* m_mpris = nullptr;
    QList<QVariantMap> m_changes;
};

void TestMprisPlayer::init()
{
    m_engines = new FakeEngines;
    // Default settings, with engines from the fake factory, so each engine the player gets can be
    // driven and inspected through m_engines.
    m_player = new MediaPlayer(MediaPlayer::Settings{}, nullptr, m_engines->factory(), nullptr);
    // Cleared for every test, because the bus subscription outlives the test and keeps adding to
    // it.
    m_changes.clear();
}

void TestMprisPlayer::cleanup()
{
    // Deleted in order of dependence: the MprisPlayer was built on m_player, and the player's
    // engines come from m_engines' factory.
    delete m_mpris;
    m_mpris = nullptr;
    delete m_player;
    delete m_engines;
}

// Skips when the session-bus address variable is empty; otherwise setting up the service must
// succeed. The do/while(false) wrapper lets the macro stand as one statement, and QSKIP and
// QVERIFY return from the test function that uses it.
#define REQUIRE_BUS()                                                                                                  \
    do {                                                                                                               \
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))                                                   \
            QSKIP("no session bus of the test's own");                                                                 \
        QVERIFY(startOnBus());                                                                                         \
    } while (false)

// Builds the radio service and a second connection named "client" to talk to it. It returns false
// if either fails or if the signal subscription could not be made.
bool TestMprisPlayer::startOnBus()
{
    m_mpris = new MprisPlayer(m_player, MprisPlayer::Role::Radio, QStringLiteral("Lumivo网络收音机"));
    // connectToBus hands back the already open connection when the name is reused, so later tests
    // share the first "client".
    QDBusConnection client = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("client"));
    if (!m_mpris->registered() || !client.isConnected())
        return false;
    // Once for the whole run: the same name comes back in every test.
    static const bool listening =
        client.connect(m_mpris->serviceName(), kPath, kProperties, QStringLiteral("PropertiesChanged"), this,
                       SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    // The subscription is made once, in the first test that reaches it, and later tests reuse that
    // result. It still matches because the pid-based service name is the same each time.
    return listening;
}

// The service answers on this same thread, so a blocking call could not be served. qWait(10) keeps
// the event loop running for up to 10 seconds, and after that the reply is returned as it stands.
QDBusMessage TestMprisPlayer::call(const QString& interface, const QString& method, const QVariantList& args)
{
    // Asynchronous, so this thread keeps serving the player while the call is out.
    QDBusMessage message = QDBusMessage::createMethodCall(m_mpris->serviceName(), kPath, interface, method);
    message.setArguments(args);
    QDBusPendingCall pending = QDBusConnection(QStringLiteral("client")).asyncCall(message);
    QDeadlineTimer deadline(10000);
    while (!pending.isFinished() && !deadline.hasExpired())
        QTest::qWait(10);
    return pending.reply();
}

QVariant TestMprisPlayer::property(const QString& interface, const QString& name)
{
    // Properties.Get takes the interface and the property name and answers with the value wrapped
    // in a QDBusVariant.
    const QDBusMessage reply = call(kProperties, QStringLiteral("Get"), {interface, name});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    // An error or an empty reply gives an invalid QVariant, which reads as 0, false or an empty
    // string in the checks.
    return reply.arguments().first().value<QDBusVariant>().variant();
}

void TestMprisPlayer::withoutBusStaysQuiet()
{
    // The address is emptied and the runtime directory points at an empty temporary one, so no
    // session bus can be found. Both overrides restore the old values when they go out of scope.
    QTemporaryDir runtime; // no bus socket in it
    EnvOverride address("DBUS_SESSION_BUS_ADDRESS", {});
    EnvOverride dir("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    // Built locally, so cleanup's delete of m_mpris, which is still null here, does not touch it.
    MprisPlayer mpris(m_player, MprisPlayer::Role::Radio, QStringLiteral("Lumivo网络收音机"));
    QVERIFY(!mpris.registered());
    QVERIFY(mpris.serviceName().isEmpty());
    // Everything still works locally; nothing is sent anywhere.
    mpris.setCaption(QStringLiteral("北京电台音乐台"));
    m_player->setURL(QStringLiteral("mms://radio.example.invalid/live"));
    // The playback status is still worked out locally, and setURL alone already makes it read
    // Playing.
    QCOMPARE(mpris.playbackStatus(), QStringLiteral("Playing"));
}

void TestMprisPlayer::registersWhileAlive()
{
    REQUIRE_BUS();
    const QString name = m_mpris->serviceName();
    // The service name is a fixed prefix, the radio role and the process id, so several running
    // instances do not claim the same name.
    QCOMPARE(name,
             QStringLiteral("org.mpris.MediaPlayer2.lumivo.radio.instance%1").arg(QCoreApplication::applicationPid()));
    QDBusConnectionInterface* bus = QDBusConnection(QStringLiteral("client")).interface();
    QVERIFY(bus->isServiceRegistered(name));
    const QString root = QStringLiteral("org.mpris.MediaPlayer2");
    QCOMPARE(property(root, QStringLiteral("Identity")).toString(), QStringLiteral("Lumivo网络收音机"));
    // The desktop finds the program's name and icon through its installed entry, lumivo.desktop.
    QCOMPARE(property(root, QStringLiteral("DesktopEntry")).toString(), QStringLiteral("lumivo"));
    QCOMPARE(property(root, QStringLiteral("CanRaise")).toBool(), true);
    QCOMPARE(property(root, QStringLiteral("CanQuit")).toBool(), false);
    QCOMPARE(property(kPlayer, QStringLiteral("CanGoNext")).toBool(), false);
    QCOMPARE(property(kPlayer, QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Stopped"));

    // Deleting the MprisPlayer gives up the name. The bus may only learn of this later, hence the
    // retrying check.
    delete m_mpris;
    m_mpris = nullptr;
    QTRY_VERIFY(!bus->isServiceRegistered(name));
}

void TestMprisPlayer::transportFromTheBus_data()
{
    // Methods are sent in list order. Afterwards come the bus status, the fake engine's paused
    // flag, and how many times the engine was stopped.
    QTest::addColumn<QStringList>("methods");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("enginePaused");
    QTest::addColumn<int>("engineStops");
    QTest::newRow("pause") << QStringList{"Pause"} << "Paused" << true << 0;
    // PlayPause toggles, so two calls come back to Playing. Play while already playing, and Next,
    // are accepted but change nothing.
    QTest::newRow("play/pause twice") << QStringList{"PlayPause", "PlayPause"} << "Playing" << false << 0;
    QTest::newRow("pause, play") << QStringList{"Pause", "Play"} << "Playing" << false << 0;
    QTest::newRow("play while playing") << QStringList{"Play"} << "Playing" << false << 0;
    QTest::newRow("stop") << QStringList{"Stop"} << "Stopped" << false << 1;
    QTest::newRow("next has nothing to do") << QStringList{"Next"} << "Playing" << false << 0;
}

void TestMprisPlayer::transportFromTheBus()
{
    QFETCH(QStringList, methods);
    QFETCH(QString, status);
    QFETCH(bool, enginePaused);
    QFETCH(int, engineStops);
    REQUIRE_BUS();
    m_player->setURL(QStringLiteral("mms://radio.example.invalid/live"));
    // The engine the fake factory created last, the one driving this player.
    FakeVideoEngine* engine = m_engines->last();
    // Connected and then playing brings the player to Playing before any bus method is sent.
    Q_EMIT engine->connected();
    Q_EMIT engine->playing();
    // Every method, including the ones that do nothing, must get a normal reply rather than an
    // error.
    for (const QString& method : methods)
        QCOMPARE(call(kPlayer, method).type(), QDBusMessage::ReplyMessage);
    QCOMPARE(property(kPlayer, QStringLiteral("PlaybackStatus")).toString(), status);
    QCOMPARE(engine->paused, enginePaused);
    QCOMPARE(engine->stops, engineStops);
}

void TestMprisPlayer::volumeBothWays()
{
    REQUIRE_BUS();
    // The player starts at 50 on its 0–100 control, which the bus shows as 0.5.
    QCOMPARE(property(kPlayer, QStringLiteral("Volume")).toDouble(), 0.5);
    const QDBusMessage set = call(kProperties, QStringLiteral("Set"),
                                  {kPlayer, QStringLiteral("Volume"), QVariant::fromValue(QDBusVariant(0.3))});
    QCOMPARE(set.type(), QDBusMessage::ReplyMessage);
    // A bus value of 0.3 reaches both the player control and the engine as 30.
    QCOMPARE(m_player->volume(), 30);
    QCOMPARE(m_engines->last()->volume, 30);
    // The user's own control is seen on the bus.
    m_player->setVolume(20);
    QCOMPARE(property(kPlayer, QStringLiteral("Volume")).toDouble(), 0.2);
}

void TestMprisPlayer::volumeFromTheBus_data()
{
    QTest::addColumn<double>("sent");
    QTest::addColumn<int>("control"); // starting from 50
    // Finite values are clamped to 0–100 after scaling, so 7.0 gives 100 and −0.5 gives 0.
    // Non-finite values are ignored, and the starting 50 stays.
    constexpr double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("in range") << 0.33 << 33;
    QTest::newRow("zero") << 0.0 << 0;
    QTest::newRow("above the range") << 7.0 << 100;
    QTest::newRow("below the range") << -0.5 << 0;
    // Not a number: no volume at all, so nothing changes (a NaN once muted the player).
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 50;
    QTest::newRow("+inf") << inf << 50;
    QTest::newRow("-inf") << -inf << 50;
}

void TestMprisPlayer::volumeFromTheBus()
{
    QFETCH(double, sent);
    QFETCH(int, control);
    REQUIRE_BUS();
    const QDBusMessage set = call(kProperties, QStringLiteral("Set"),
                                  {kPlayer, QStringLiteral("Volume"), QVariant::fromValue(QDBusVariant(sent))});
    QCOMPARE(set.type(), QDBusMessage::ReplyMessage);
    QCOMPARE(m_player->volume(), control);
    QCOMPARE(m_engines->last()->volume, control);
    // The value reads back as control / 100. For example, 0.33 becomes 33 and then reads as 0.33
    // again.
    QCOMPARE(property(kPlayer, QStringLiteral("Volume")).toDouble(), control / 100.0);
}

void TestMprisPlayer::titleAndStatusAnnounced()
{
    REQUIRE_BUS();
    // The trailing space in the caption is expected back in the title as well, so the caption is
    // not trimmed.
    m_mpris->setCaption(QStringLiteral("来宾桂中之声 "));
    m_player->setURL(QStringLiteral("mms://radio.example.invalid/live"));
    // Waits until at least two change signals have arrived. The loop then keeps the latest
    // Metadata and notes whether any change reported Playing.
    QTRY_VERIFY(m_changes.size() >= 2);
    QVariantMap metadata;
    bool playing = false;
    for (const QVariantMap& change : m_changes) {
        if (change.contains(QStringLiteral("Metadata")))
            metadata = qdbus_cast<QVariantMap>(change.value(QStringLiteral("Metadata")));
        // |= keeps the flag set once any change has said Playing, whatever order the signals came
        // in.
        playing |= change.value(QStringLiteral("PlaybackStatus")).toString() == u"Playing";
    }
    QCOMPARE(metadata.value(QStringLiteral("xesam:title")).toString(), QStringLiteral("来宾桂中之声 "));
    QVERIFY(playing);
    // The same title must also come back when the property is asked for directly.
    const QVariant asked = property(kPlayer, QStringLiteral("Metadata"));
    QCOMPARE(qdbus_cast<QVariantMap>(asked).value(QStringLiteral("xesam:title")).toString(),
             QStringLiteral("来宾桂中之声 "));
}

void TestMprisPlayer::streamTitleBeforeCaption_data()
{
    // What the stream names, step by step, and the metadata the desktop then reads.
    QTest::addColumn<QString>("step");
    // A song named by the stream becomes the title, and the caption then moves to the artist list.
    // Without a song, the caption is the title and the artist list is empty.
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("artist");
    const QString station = QStringLiteral("北京音乐广播");
    // Each row is one step of the same sequence, starting again from a fresh player and service.
    QTest::newRow("caption only") << "playing" << station << QStringList{};
    QTest::newRow("the stream names its song") << "song" << QStringLiteral("周杰伦 - 晴天") << QStringList{station};
    QTest::newRow("the song changes") << "next song" << QStringLiteral("Artist - Next") << QStringList{station};
    QTest::newRow("the stream stops naming it") << "no song" << station << QStringList{};
    QTest::newRow("stopped") << "stop" << station << QStringList{};
    QTest::newRow("another station") << "new url" << station << QStringList{};
    // Dropped and reopened: the old song is not claimed for the reopened stream.
    QTest::newRow("a drop") << "drop" << station << QStringList{};
}

void TestMprisPlayer::streamTitleBeforeCaption()
{
    QFETCH(QString, step);
    QFETCH(QString, title);
    QFETCH(QStringList, artist);
    REQUIRE_BUS();
    m_mpris->setCaption(QStringLiteral("北京音乐广播"));
    m_player->setURL(QStringLiteral("mms://radio.example.invalid/live"));
    FakeVideoEngine* engine = m_engines->last();
    Q_EMIT engine->connected();
    Q_EMIT engine->playing();
    // Every row except "playing" first has the stream name a song, so each later step shows what
    // replaces or clears it.
    if (step != u"playing")
        Q_EMIT engine->titleChanged(QStringLiteral("周杰伦 - 晴天"));
    // Stop goes through the bus, a new URL goes through the player, and a drop comes as the
    // engine's ended signal with an interruption.
    if (step == u"next song")
        Q_EMIT engine->titleChanged(QStringLiteral("Artist - Next"));
    else if (step == u"no song")
        Q_EMIT engine->titleChanged(QString());
    else if (step == u"stop")
        call(kPlayer, QStringLiteral("Stop"));
    else if (step == u"new url")
        m_player->setURL(QStringLiteral("mms://radio.example.invalid/other"));
    else if (step == u"drop")
        Q_EMIT engine->ended(PlaybackFailure::Interrupted);

    // Asked directly, so this checks the current state, apart from what was announced.
    const QVariantMap metadata = qdbus_cast<QVariantMap>(property(kPlayer, QStringLiteral("Metadata")));
    QCOMPARE(metadata.value(QStringLiteral("xesam:title")).toString(), title);
    QCOMPARE(metadata.value(QStringLiteral("xesam:artist")).toStringList(), artist);
    // The status line says the same.
    QCOMPARE(m_player->statusText().contains(QStringLiteral("周杰伦")), step == u"song");
    // And every change reached the bus without being asked for.
    const auto lastAnnouncedTitle = [this] {
        // The latest Metadata announced among the changes gathered so far. QTRY_COMPARE calls it
        // again while events are processed, until it matches or times out.
        QVariantMap announced;
        for (const QVariantMap& change : std::as_const(m_changes))
            if (change.contains(QStringLiteral("Metadata")))
                announced = qdbus_cast<QVariantMap>(change.value(QStringLiteral("Metadata")));
        return announced.value(QStringLiteral("xesam:title")).toString();
    };
    QTRY_COMPARE(lastAnnouncedTitle(), title);
}

void TestMprisPlayer::raiseFromTheBus()
{
    REQUIRE_BUS();
    // Counts raiseRequested emissions, which is how a bus Raise reaches the program.
    QSignalSpy raised(m_mpris, &MprisPlayer::raiseRequested);
    // Raise is sent to the root MPRIS interface, not to the Player interface.
    QCOMPARE(call(QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Raise")).type(),
             QDBusMessage::ReplyMessage);
    QCOMPARE(raised.size(), 1);
    // Quit stays refused: the program ends through its windows only.
    QCOMPARE(call(QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Quit")).type(), QDBusMessage::ReplyMessage);
    // Quit gets an ordinary reply, but nothing further is emitted, in line with CanQuit being
    // false.
    QCOMPARE(raised.size(), 1);
}

void TestMprisPlayer::radioAndTvSideBySide()
{
    REQUIRE_BUS();
    // A second player, with its own engine from the same factory.
    MediaPlayer tvPlayer(MediaPlayer::Settings{}, nullptr, m_engines->factory(), nullptr);
    // Taken right after construction, so it is the TV player's engine and not the radio one made
    // in init.
    FakeVideoEngine* tvEngine = m_engines->last();
    MprisPlayer tv(&tvPlayer, MprisPlayer::Role::Tv, QStringLiteral("Lumivo网络电视"));
    QVERIFY(tv.registered());
    // serviceNameFor gives the name from role and pid without needing an instance, so it must
    // match what the TV service registered.
    QCOMPARE(tv.serviceName(), MprisPlayer::serviceNameFor(MprisPlayer::Role::Tv, QCoreApplication::applicationPid()));
    QVERIFY(tv.serviceName() != m_mpris->serviceName());
    tv.setCaption(QStringLiteral("CCTV-1综合"));
    m_mpris->setCaption(QStringLiteral("北京音乐广播"));

    // Each name answers for its own player.
    const auto ask = [](const QString& service, const QString& interface, const QString& name) {
        // Works like property(), but for any service name, so the TV service can be asked as well
        // as the radio one.
        QDBusMessage message = QDBusMessage::createMethodCall(service, kPath, kProperties, QStringLiteral("Get"));
        message << interface << name;
        QDBusPendingCall pending = QDBusConnection(QStringLiteral("client")).asyncCall(message);
        QDeadlineTimer deadline(10000);
        while (!pending.isFinished() && !deadline.hasExpired())
            QTest::qWait(10);
        const QDBusMessage reply = pending.reply();
        return reply.arguments().isEmpty() ? QVariant() : reply.arguments().first().value<QDBusVariant>().variant();
    };
    QCOMPARE(ask(tv.serviceName(), QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Identity")).toString(),
             QStringLiteral("Lumivo网络电视"));
    QCOMPARE(qdbus_cast<QVariantMap>(ask(tv.serviceName(), kPlayer, QStringLiteral("Metadata")))
                 .value(QStringLiteral("xesam:title"))
                 .toString(),
             QStringLiteral("CCTV-1综合"));
    // The radio service still answers beside the TV one, with its own caption.
    QCOMPARE(property(kPlayer, QStringLiteral("Metadata")).isValid(), true);
    QCOMPARE(qdbus_cast<QVariantMap>(property(kPlayer, QStringLiteral("Metadata")))
                 .value(QStringLiteral("xesam:title"))
                 .toString(),
             QStringLiteral("北京音乐广播"));

    // The TV's transport and volume reach the TV's engine only.
    tvPlayer.setURL(QStringLiteral("mms://tv.example.invalid/cctv1"));
    // Brings the TV player to Playing, so that Pause has something to pause.
    Q_EMIT tvEngine->connected();
    Q_EMIT tvEngine->playing();
    QDBusMessage pause = QDBusMessage::createMethodCall(tv.serviceName(), kPath, kPlayer, QStringLiteral("Pause"));
    QDBusMessage volume = QDBusMessage::createMethodCall(tv.serviceName(), kPath, kProperties, QStringLiteral("Set"));
    volume << kPlayer << QStringLiteral("Volume") << QVariant::fromValue(QDBusVariant(0.8));
    // Each call is sent asynchronously, and QTRY_VERIFY processes events until the in-process
    // service has answered.
    for (const QDBusMessage& message : {pause, volume}) {
        QDBusPendingCall pending = QDBusConnection(QStringLiteral("client")).asyncCall(message);
        QTRY_VERIFY(pending.isFinished());
        QCOMPARE(pending.reply().type(), QDBusMessage::ReplyMessage);
    }
    QCOMPARE(tvEngine->paused, true);
    QCOMPARE(tvPlayer.volume(), 80);
    // The radio player keeps its starting volume of 50.
    QCOMPARE(m_player->volume(), 50);
    QCOMPARE(ask(tv.serviceName(), kPlayer, QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Paused"));
    // The radio was never given a URL, so it still reads Stopped while the TV reads Paused.
    QCOMPARE(property(kPlayer, QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Stopped"));
}

QTEST_MAIN(TestMprisPlayer)
#include "tst_mprisplayer.moc"
