/*
 * Turns a shell mouse message into a synthetic mouse move, sent at once to the record's window.
 */
#include "NotifyArea.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QtGlobal>

NotifyArea::~NotifyArea() = default;

void NotifyArea::deliverCallback(const NotifyIconData& data, quint32 mouseMessage)
{
    QWidget* window = data.hWnd.data();
    if (!window || !(data.uFlags & notifyicon::NIF_MESSAGE) || data.uCallbackMessage != notifyicon::WM_MOUSEMOVE)
        return;
    // For example, WM_LBUTTONUP (0x202, that is 514) arrives as a move at (514, 0).
    const QPointF at(double(mouseMessage), 0.0);
    QMouseEvent move(QEvent::MouseMove, at, window->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &move);
}
