/*
 * Draws the player bar's transport icons as vector shapes on a 16-unit grid and keeps each
 * finished icon for reuse. barIcon paints the chosen shape into transparent 16- and 32-pixel
 * pixmaps, with the painter scaled so that the grid fills each one. draw takes its fill colour
 * from the painter's pen, so the pen has to be set before it is called. The cache is a
 * function-local static shared by every caller in the process.
 */
#include "BarIcons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// One icon on a 16-unit grid, scaled to the pixmap.
void draw(QPainter& p, BarIcon which)
{
    // Every shape is filled with the pen's colour, so draw needs no colour argument of its own.
    switch (which) {
    case BarIcon::Play: {
        QPainterPath path;
        path.moveTo(4.5, 3);
        path.lineTo(13, 8);
        path.lineTo(4.5, 13);
        path.closeSubpath();
        p.fillPath(path, p.pen().color());
        return;
    }
    case BarIcon::Pause:
        p.fillRect(QRectF(4, 3, 3, 10), p.pen().color());
        p.fillRect(QRectF(9, 3, 3, 10), p.pen().color());
        return;
    case BarIcon::Stop:
        p.fillRect(QRectF(4, 4, 8, 8), p.pen().color());
        return;
    case BarIcon::Volume:
    // Both icons share the speaker and differ only in what is drawn to its right.
    case BarIcon::Muted: {
        QPainterPath speaker;
        speaker.moveTo(1.5, 6);
        speaker.lineTo(4.5, 6);
        speaker.lineTo(8, 2.5);
        speaker.lineTo(8, 13.5);
        speaker.lineTo(4.5, 10);
        speaker.lineTo(1.5, 10);
        speaker.closeSubpath();
        p.fillPath(speaker, p.pen().color());
        // Only the cross and the waves are stroked, and this widened round-capped pen is left on a
        // painter that is ended right after.
        QPen pen = p.pen();
        pen.setWidthF(1.4);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        if (which == BarIcon::Muted) {
            p.drawLine(QPointF(10.5, 5.5), QPointF(14.5, 10.5));
            p.drawLine(QPointF(14.5, 5.5), QPointF(10.5, 10.5));
        } else {
            // Two sound waves: quarter arcs centred on the speaker's mouth.
            p.drawArc(QRectF(6.5, 5, 6, 6), -50 * 16, 100 * 16);
            p.drawArc(QRectF(5, 2, 10, 12), -50 * 16, 100 * 16);
        }
        return;
    }
    }
}

} // namespace

QIcon barIcon(BarIcon which, const QColor& colour)
{
    static QHash<QPair<int, QRgb>, QIcon> made;
    // The key is the icon kind plus the colour's RGBA, so the same colour with a different alpha
    // gets its own entry.
    const auto key = qMakePair(int(which), colour.rgba());
    if (const auto found = made.constFind(key); found != made.cend())
        return *found;
    QIcon icon;
    for (int size : {16, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // At size 32 the factor is 2, so the tip of the play triangle at (13, 8) lands at pixel
        // (26, 16).
        p.scale(size / 16.0, size / 16.0);
        p.setPen(QPen(colour, 1));
        draw(p, which);
        // The painter is ended before the pixmap is handed to the icon.
        p.end();
        icon.addPixmap(pixmap);
    }
    made.insert(key, icon);
    return icon;
}
