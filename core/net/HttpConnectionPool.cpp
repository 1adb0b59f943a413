/*
 * Keeps connections whose answer has ended in m_idle, oldest first, each tagged with the server
 * key from keyFor. take() hands out the newest live one for a key. give() evicts the oldest
 * entries to stay within the per-server and total limits, then watches the socket so any data,
 * close or error drops it. A single-shot timer, re-armed by sweep() for the next entry to expire,
 * closes connections unused for idleMs.
 */
#include "HttpConnectionPool.h"

#include "UrlRules.h"

#include <QTcpSocket>
#include <QUrl>

HttpConnectionPool::HttpConnectionPool(QObject* parent) : QObject(parent)
{
    m_sweep.setSingleShot(true);
    connect(&m_sweep, &QTimer::timeout, this, &HttpConnectionPool::sweep);
}

HttpConnectionPool::~HttpConnectionPool()
{
    for (const Idle& idle : std::as_const(m_idle)) {
        disconnect(idle.socket, nullptr, this, nullptr);
        idle.socket->abort();
    }
}

QString HttpConnectionPool::keyFor(const QUrl& url, const QUrl& proxy)
{
    const QString scheme = url.scheme().toLower();
    const int port = url.port(urlrules::isHttps(url) ? 443 : 80);
    QString key = scheme + QLatin1String("://") + url.host(QUrl::FullyEncoded).toLower() + u':' + QString::number(port);
    if (proxy.isValid())
        key += QLatin1String(" via ") + proxy.toString(QUrl::FullyEncoded);
    return key;
}

QTcpSocket* HttpConnectionPool::take(const QString& key)
{
    // Searches newest first; a matching socket that is no longer connected, or has unread bytes
    // the server sent unasked, is closed on the way and the search goes on.
    for (qsizetype i = m_idle.size() - 1; i >= 0; --i) {
        if (m_idle[i].key != key)
            continue;
        QTcpSocket* socket = m_idle.takeAt(i).socket;
        disconnect(socket, nullptr, this, nullptr);
        if (socket->state() == QAbstractSocket::ConnectedState && socket->bytesAvailable() == 0)
            return socket;
        socket->abort();
        socket->deleteLater();
    }
    return nullptr;
}

void HttpConnectionPool::give(const QString& key, QTcpSocket* socket)
{
    socket->setParent(this);
    int sameServer = 0;
    for (const Idle& idle : std::as_const(m_idle))
        sameServer += idle.key == key ? 1 : 0;
    // The oldest go first: of the same server, then of any.
    for (qsizetype i = 0; i < m_idle.size() && sameServer >= m_limits.perServer;) {
        if (m_idle[i].key == key) {
            drop(m_idle[i].socket);
            --sameServer;
        } else {
            ++i;
        }
    }
    while (!m_idle.isEmpty() && m_idle.size() >= m_limits.total)
        drop(m_idle.first().socket);
    // Runs after eviction, so zero limits empty the pool of this server and still keep nothing.
    if (m_limits.perServer <= 0 || m_limits.total <= 0) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    // Anything the server says now is unasked (or its close): the connection is no longer ours.
    connect(socket, &QIODevice::readyRead, this, [this, socket] { drop(socket); });
    connect(socket, &QAbstractSocket::disconnected, this, [this, socket] { drop(socket); });
    connect(socket, &QAbstractSocket::errorOccurred, this, [this, socket] { drop(socket); });
    Idle idle{key, socket, {}};
    idle.since.start();
    m_idle.append(idle);
    // A running timer already aims at an older entry, which expires first.
    if (!m_sweep.isActive())
        m_sweep.start(m_limits.idleMs);
}

void HttpConnectionPool::drop(QTcpSocket* socket)
{
    for (qsizetype i = 0; i < m_idle.size(); ++i) {
        if (m_idle[i].socket != socket)
            continue;
        m_idle.removeAt(i);
        disconnect(socket, nullptr, this, nullptr);
        socket->abort();
        socket->deleteLater();
        return;
    }
}

void HttpConnectionPool::sweep()
{
    while (!m_idle.isEmpty() && m_idle.first().since.elapsed() >= m_limits.idleMs)
        drop(m_idle.first().socket);
    if (!m_idle.isEmpty())
        m_sweep.start(int(std::max<qint64>(1, m_limits.idleMs - m_idle.first().since.elapsed())));
}
