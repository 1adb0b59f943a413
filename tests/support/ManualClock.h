#pragma once

#include "SessionClock.h"

#include <QList>

#include <algorithm>
#include <limits>

// A session clock that stands still until the test moves it: advance() fires every alarm that
// falls due on the way, earliest first, each at its own time, and nothing ever fires by itself.
class ManualClock : public SessionClock
{
public:
    qint64 nowMs() const override { return m_now; }

    std::unique_ptr<Alarm> alarm(std::function<void()> fired) override
    {
        return std::make_unique<ManualAlarm>(this, std::move(fired));
    }

    // Moves time on by `ms`, firing what falls due (also alarms armed by those that fire).
    void advance(qint64 ms)
    {
        const qint64 until = m_now + ms;
        while (ManualAlarm* next = earliestDueBy(until)) {
            m_now = next->due;
            next->active = false;
            next->fired();
        }
        m_now = until;
    }

    // When the next alarm is due, or -1 when none is armed.
    qint64 nextDue() const
    {
        const ManualAlarm* next = earliestDueBy(std::numeric_limits<qint64>::max());
        return next ? next->due : -1;
    }

private:
    struct ManualAlarm : Alarm
    {
        ManualAlarm(ManualClock* clock, std::function<void()> f) : clock(clock), fired(std::move(f))
        {
            clock->m_alarms.append(this);
        }
        ~ManualAlarm() override { clock->m_alarms.removeOne(this); }
        void start(qint64 ms) override
        {
            due = clock->m_now + std::max<qint64>(0, ms);
            active = true;
        }
        void stop() override { active = false; }
        bool isActive() const override { return active; }

        ManualClock* clock;
        std::function<void()> fired;
        qint64 due = 0;
        bool active = false;
    };

    ManualAlarm* earliestDueBy(qint64 until) const
    {
        ManualAlarm* best = nullptr;
        for (ManualAlarm* a : m_alarms)
            if (a->active && a->due <= until && (!best || a->due < best->due))
                best = a;
        return best;
    }

    qint64 m_now = 0;
    QList<ManualAlarm*> m_alarms;
};
