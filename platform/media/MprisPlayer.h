#pragma once

#include <QObject>
#include <QString>

class MediaPlayer;

// Offers one media-player control to the desktop's media keys and sound applets (MPRIS 2 on the
// session bus) for as long as it lives: play/pause, stop, volume, what is playing, and a way to
// bring its window forward. Each player has a bus connection and a bus name of its own, so the
// radio and the TV player of one process show as two players. Without a session bus, or when the
// bus refuses the name, it stays quiet and does nothing.
class MprisPlayer : public QObject
{
    Q_OBJECT
public:
    // Which of the program's players this is; part of its bus name and of its track id.
    enum class Role { Radio, Tv };
    // The installed desktop entry (lumivo.desktop), for the program's name and icon.
    static constexpr char DesktopEntry[] = "lumivo";

    MprisPlayer(MediaPlayer* player, Role role, const QString& identity, QObject* parent = nullptr);
    ~MprisPlayer() override;

    bool registered() const { return !m_service.isEmpty(); }
    // The bus name taken, e.g. "org.mpris.MediaPlayer2.lumivo.radio.instance1234"; empty when none.
    QString serviceName() const { return m_service; }
    static QString serviceNameFor(Role role, qint64 pid);

    // The station's or channel's caption. It is the title the desktop shows until the stream
    // names what it plays; then that is the title and the caption its artist.
    void setCaption(const QString& caption);
    QString caption() const { return m_caption; }

    MediaPlayer* player() const { return m_player; }
    QString identity() const { return m_identity; }
    QString playbackStatus() const;
    double volume() const;
    // 0 to 1; beyond is held to the range, and a value that is not a number at all is ignored.
    void setVolume(double volume);
    QVariantMap metadata() const;

    void playPause();
    void play();
    void pause();
    void stop();
    void raise() { Q_EMIT raiseRequested(); }

Q_SIGNALS:
    // The desktop asks to see the player's window: it is shown, restored and brought forward.
    void raiseRequested();

private:
    void announce(const QStringList& names);

    MediaPlayer* m_player;
    Role m_role;
    QString m_identity;
    QString m_caption;
    QString m_connection;
    QString m_service;
};
