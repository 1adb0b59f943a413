/*
 * Runs deferred work after the first paint. then() installs an application-wide filter, a child of
 * the application that holds the work. On the first Paint event of any widget it removes itself,
 * queues the work with a zero timer and deletes itself later. Without an application object the
 * work is dropped.
 */
#include "FirstPaint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

namespace firstpaint {
namespace {

class Watch : public QObject
{
public:
    Watch(QObject* parent, std::function<void()> work) : QObject(parent), m_work(std::move(work)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            // Removed first, so later paints never reach this watch again before its deferred
            // deletion.
            QCoreApplication::instance()->removeEventFilter(this);
            QTimer::singleShot(0, QCoreApplication::instance(), std::move(m_work));
            deleteLater();
        }
        // Never consumes the event: the paint itself goes on.
        return false;
    }

private:
    std::function<void()> m_work;
};

} // namespace

void then(std::function<void()> work)
{
    if (auto* app = QCoreApplication::instance())
        app->installEventFilter(new Watch(app, std::move(work)));
}

} // namespace firstpaint
