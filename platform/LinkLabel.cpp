#include "LinkLabel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QtMath>

LinkLabel::LinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent) { setMouseTracking(true); }

void LinkLabel::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    Q_EMIT MouseMove();
}

void LinkLabel::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
    // A press on a link is the link's own: it never reaches the surface beneath (a drag, a
    // double-click that closes the window).
    event->accept();
    Q_EMIT MouseDown(event->button());
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (click)
        Q_EMIT Click();
}

namespace {

// An address breaks best after its dots, slashes and at-sign: mark those places for the layout
// only, the label's text stays as it is.
QString breakable(QString text)
{
    for (int i = text.size() - 1; i >= 0; --i)
        if (QStringView(u"./@:").contains(text.at(i)))
            text.insert(i + 1, QChar(0x200B));
    return text;
}

QTextOption wrapping(Qt::Alignment alignment)
{
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

} // namespace

void LinkLabel::setWrapAnywhere(bool wrap)
{
    m_wrapAnywhere = wrap;
    update();
}

QRect LinkLabel::textBounds() const
{
    const QRect area = contentsRect();
    if (!m_wrapAnywhere)
        return fontMetrics().boundingRect(area, int(alignment()), text());
    QTextLayout layout(breakable(text()), font());
    layout.setTextOption(wrapping(alignment()));
    layout.beginLayout();
    qreal y = 0;
    qreal widest = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(area.width());
        line.setPosition(QPointF(0, y));
        y += line.height();
        widest = qMax(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return QRect(area.topLeft(), QSize(qCeil(widest), qCeil(y)));
}

void LinkLabel::paintEvent(QPaintEvent* event)
{
    if (!m_wrapAnywhere) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter p(this);
    p.setPen(palette().color(foregroundRole()));
    p.setFont(font());
    p.drawText(QRectF(contentsRect()), breakable(text()), wrapping(alignment()));
}
