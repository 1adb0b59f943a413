#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

class QTcpSocket;
class QUrl;

// Connections whose last answer was read to its end, kept open for the next request to the same
// server: a click on the next channel then costs neither a name lookup nor a new connection.
// Bounded: a few connections in all, one per server, each closed after a while unused or as soon
// as the server closes it or sends anything unasked.
class HttpConnectionPool : public QObject
{
    Q_OBJECT
public:
    struct Limits
    {
        int perServer = 1;
        int total = 4;
        int idleMs = 30000; // below the keep-alive time of common servers (nginx 75 s, others 60 s)
    };

    explicit HttpConnectionPool(QObject* parent = nullptr);
    ~HttpConnectionPool() override;

    void setLimits(const Limits& limits) { m_limits = limits; }

    // The server a request for `url` goes to: scheme, host, port, and the proxy in between.
    static QString keyFor(const QUrl& url, const QUrl& proxy);

    // An open, idle connection to `key`, taken out of the pool (the caller becomes its parent);
    // nullptr when there is none.
    QTcpSocket* take(const QString& key);
    // Takes `socket` back for the next request to `key`.
    void give(const QString& key, QTcpSocket* socket);
    int idleCount() const { return int(m_idle.size()); }

private:
    struct Idle
    {
        QString key;
        QTcpSocket* socket = nullptr;
        QElapsedTimer since;
    };
    void drop(QTcpSocket* socket);
    void sweep();

    Limits m_limits;
    QList<Idle> m_idle; // oldest first
    QTimer m_sweep;
};
