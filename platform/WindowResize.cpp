/*
 * Places eight borderless child grips along the edges and corners of a window and starts a resize
 * when one is pressed. beginWindowResize first asks the window system to resize; if it refuses,
 * followEdges moves the edges with the pointer itself. apply() lays the grips out again from the
 * window's size and cuts out the visible parts of the controls registered through keepClear. The
 * event filter, installed on the window and on each kept-clear control and its holders, reruns
 * apply() whenever any of those elements changes size, position or visibility.
 */
#include "WindowResize.h"

#include "PointerTracker.h"

#include <QEvent>
#include <QMouseEvent>
#include <QRegion>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace {

// Without a window manager nobody resizes the window for us: move its edges with the pointer. The
// opposite edge stays put; an edge stops where the window would get too small.
void followEdges(QWidget* window, Qt::Edges edges, const QPoint& start)
{
    const QRect geometry = window->geometry();
    pointertracker::track(
        window,
        [window, edges, start, geometry](const QPoint& now) {
            // Each step works from the press point and the geometry captured at the press, so
            // rounding never builds up. With a minimum width of 100, edges at 0 and 299, and the
            // left edge dragged 250 to the right, left becomes min(250, 299 + 1 - 100) = 200, and
            // the window keeps its 100 pixels.
            const QPoint delta = now - start;
            QRect g = geometry;
            // A minimum of zero still leaves at least one pixel, so an edge can never pass the
            // opposite one.
            const QSize min = window->minimumSize().expandedTo(QSize(1, 1));
            if (edges & Qt::LeftEdge)
                g.setLeft(std::min(g.left() + delta.x(), g.right() + 1 - min.width()));
            if (edges & Qt::RightEdge)
                g.setRight(std::max(g.right() + delta.x(), g.left() + min.width() - 1));
            if (edges & Qt::TopEdge)
                g.setTop(std::min(g.top() + delta.y(), g.bottom() + 1 - min.height()));
            if (edges & Qt::BottomEdge)
                g.setBottom(std::max(g.bottom() + delta.y(), g.top() + min.height() - 1));
            window->setGeometry(g);
            return pointertracker::Step::Consume;
        },
        /*consumeRelease=*/true);
}

class Grip : public QWidget
{
public:
    Grip(QWidget* window, Qt::Edges edges) : QWidget(window), m_edges(edges)
    {
        setObjectName(QStringLiteral("resizeGrip"));
        // The side grips get straight arrows, top-left and bottom-right get the falling diagonal,
        // and the other two corners get the rising one.
        const bool horizontal = edges == Qt::LeftEdge || edges == Qt::RightEdge;
        const bool vertical = edges == Qt::TopEdge || edges == Qt::BottomEdge;
        const bool mainDiagonal = edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge);
        setCursor(horizontal     ? Qt::SizeHorCursor
                  : vertical     ? Qt::SizeVerCursor
                  : mainDiagonal ? Qt::SizeFDiagCursor
                                 : Qt::SizeBDiagCursor);
    }

    Qt::Edges edges() const { return m_edges; }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        event->accept();
        beginWindowResize(window(), m_edges, event->globalPosition());
    }

private:
    Qt::Edges m_edges;
};

} // namespace

void beginWindowResize(QWidget* window, Qt::Edges edges, const QPointF& globalPos)
{
    QWidget* top = window->window();
    // startSystemResize returns false where the platform cannot resize the window; only then does
    // the pointer move the edges.
    if (QWindow* handle = top->windowHandle(); handle && handle->startSystemResize(edges))
        return;
    followEdges(top, edges, globalPos.toPoint());
}

ResizeGrips::ResizeGrips(QWidget* window) : QObject(window), m_window(window)
{
    for (Qt::Edges e : {Qt::Edges(Qt::TopEdge), Qt::Edges(Qt::BottomEdge), Qt::Edges(Qt::LeftEdge),
                        Qt::Edges(Qt::RightEdge), Qt::TopEdge | Qt::LeftEdge, Qt::TopEdge | Qt::RightEdge,
                        Qt::BottomEdge | Qt::LeftEdge, Qt::BottomEdge | Qt::RightEdge})
        m_grips << new Grip(window, e);
    window->installEventFilter(this);
    apply();
}

void ResizeGrips::apply()
{
    const int w = m_window->width();
    const int h = m_window->height();
    const int t = Thickness;
    // Corners are squares of three thicknesses, and the side grips run between them. With a
    // thickness of 4 and a width of 200, the top grip starts at x 12 and is 176 wide.
    const int c = 3 * Thickness;
    for (QWidget* grip : m_grips) {
        const Qt::Edges e = static_cast<Grip*>(grip)->edges();
        QRect r;
        if (e == Qt::TopEdge)
            r = QRect(c, 0, w - 2 * c, t);
        else if (e == Qt::BottomEdge)
            r = QRect(c, h - t, w - 2 * c, t);
        else if (e == Qt::LeftEdge)
            r = QRect(0, c, t, h - 2 * c);
        else if (e == Qt::RightEdge)
            r = QRect(w - t, c, t, h - 2 * c);
        else
            r = QRect((e & Qt::LeftEdge) ? 0 : w - c, (e & Qt::TopEdge) ? 0 : h - c, c, c);
        // In a window narrower or shorter than two corners, the side rectangles would have a
        // negative size; this clips every grip to the window.
        r = r.normalized().intersected(QRect(0, 0, w, h));
        grip->setGeometry(r);
        // The open area is given in the grip's own coordinates, so each control's rectangle is
        // shifted by the grip's top-left before it is taken away.
        QRegion open(QRect(QPoint(0, 0), r.size()));
        for (const QPointer<QWidget>& control : std::as_const(m_clear))
            if (control)
                open -= QRegion(visibleRect(control).translated(-r.topLeft()));
        if (open.isEmpty())
            grip->hide();
        else {
            grip->show();
            // A grip that nothing covers drops its mask instead of keeping one that is equal to
            // its whole area.
            if (open == QRegion(QRect(QPoint(0, 0), r.size())))
                grip->clearMask();
            else
                grip->setMask(open);
        }
        grip->raise(); // above whatever the window placed since
    }
}

void ResizeGrips::keepClear(QWidget* control)
{
    // The entry is a QPointer, so apply() skips a control once it has been deleted.
    m_clear.push_back(control);
    // The control and every element holding it, up to the window: any of them may move or hide.
    for (QWidget* w = control; w && w != m_window; w = w->parentWidget())
        w->installEventFilter(this);
    apply();
}

// The part of `control` that shows in the window: its rectangle clipped by every element holding
// it (a handle wider than the strip it sits in shows only its left part). Empty when hidden.
QRect ResizeGrips::visibleRect(const QWidget* control) const
{
    if (!control->isVisibleTo(m_window))
        return {};
    QRect r = control->rect();
    // Each step moves the rectangle into the parent's coordinates and clips it to the parent.
    for (const QWidget* w = control; w != m_window; w = w->parentWidget()) {
        if (!w->parentWidget())
            return {}; // not inside this window
        r.translate(w->pos());
        r &= w->parentWidget()->rect();
    }
    return r;
}

bool ResizeGrips::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Show:
        apply();
        break;
    case QEvent::Move:
    case QEvent::Hide:
        // Moving or hiding the window itself leaves the grips where they are; a kept-clear control
        // doing so changes the cut-outs.
        if (watched != m_window)
            apply();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
