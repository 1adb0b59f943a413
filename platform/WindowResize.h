#pragma once

#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QWidget>

// Starts the user's resize of `window` by the given edges from a button press at `globalPos`
// (screen pixels): the window manager's own resize loop where there is one, otherwise the edges
// follow the pointer until the button is released.
void beginWindowResize(QWidget* window, Qt::Edges edges, const QPointF& globalPos);

// Thin invisible handles along the edges and corners of a window without a system frame, above
// all its other children, that let the user resize it.
class ResizeGrips : public QObject
{
    Q_OBJECT
public:
    static constexpr int Thickness = 3; // pixels; corners take three times as much along each edge

    explicit ResizeGrips(QWidget* window);
    void apply();
    // The grips leave the visible part of `control` (a small handle at an edge) to the control:
    // they let clicks there through, wherever the control or the elements holding it move.
    void keepClear(QWidget* control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QRect visibleRect(const QWidget* control) const;

    QWidget* m_window;
    QList<QWidget*> m_grips;
    QList<QPointer<QWidget>> m_clear;
};
