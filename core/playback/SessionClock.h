#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

// Time as a playback session sees it: a steady "now" and one-shot alarms. The system clock runs
// on the event loop; a test hands in a clock it moves by hand, so waits and backoffs are exact.
class SessionClock
{
public:
    class Alarm
    {
    public:
        virtual ~Alarm() = default;
        // Arms the alarm (again) to go off once, `ms` from now, from the event loop.
        virtual void start(qint64 ms) = 0;
        virtual void stop() = 0;
        virtual bool isActive() const = 0;
    };

    virtual ~SessionClock() = default;
    virtual qint64 nowMs() const = 0;
    // An alarm that calls `fired` each time it goes off; it never goes off once destroyed.
    virtual std::unique_ptr<Alarm> alarm(std::function<void()> fired) = 0;

    // The process's clock: steady time and the event loop's timers.
    static SessionClock& system();
};
