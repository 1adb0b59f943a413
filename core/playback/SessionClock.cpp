/*
 * Backs the process's SessionClock with real time. nowMs counts from a QElapsedTimer started when
 * the clock is built, and each alarm wraps a single-shot QTimer, so alarms fire from the event
 * loop.
 */
#include "SessionClock.h"

#include <QElapsedTimer>
#include <QTimer>

namespace {

class TimerAlarm : public SessionClock::Alarm
{
public:
    explicit TimerAlarm(std::function<void()> fired)
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, std::move(fired));
    }
    // A negative delay is clamped to zero, so the alarm fires on a later event-loop pass. Starting
    // an active timer again reschedules it.
    void start(qint64 ms) override { m_timer.start(std::chrono::milliseconds(qMax<qint64>(0, ms))); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

class SystemClock : public SessionClock
{
public:
    SystemClock() { m_elapsed.start(); }
    qint64 nowMs() const override { return m_elapsed.elapsed(); }
    std::unique_ptr<Alarm> alarm(std::function<void()> fired) override
    {
        return std::make_unique<TimerAlarm>(std::move(fired));
    }

private:
    QElapsedTimer m_elapsed;
};

} // namespace

SessionClock& SessionClock::system()
{
    // Built on the first call, so nowMs counts from the first use of system().
    static SystemClock clock;
    return clock;
}
