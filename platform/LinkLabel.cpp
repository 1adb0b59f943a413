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

// Where the layout may not break: between two characters of one word. CJK (and everything from
// its radicals up) and spaces keep their break opportunities; the joiners are for the layout
// only, the label's text stays as it is.
bool inWord(QChar c) { return !c.isSpace() && c.unicode() < 0x2E80; }

QString joined(const QString& text)
{
    QString out;
    out.reserve(text.size() * 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (i > 0 && inWord(text.at(i - 1)) && inWord(text.at(i)))
            out.append(QChar(0x2060)); // WORD JOINER
        out.append(text.at(i));
    }
    return out;
}

QTextOption wrapping(Qt::Alignment alignment)
{
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::WordWrap);
    return option;
}

// The text laid out in lines of `width`: how tall, and how wide its widest line.
QSizeF laidOut(const QString& text, const QFont& font, Qt::Alignment alignment, qreal width)
{
    QTextLayout layout(joined(text), font);
    layout.setTextOption(wrapping(alignment));
    layout.beginLayout();
    qreal y = 0;
    qreal widest = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
        widest = qMax(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return {widest, y};
}

} // namespace

void LinkLabel::setWrapWords(bool wrap)
{
    m_wrapWords = wrap;
    update();
}

QRect LinkLabel::textBounds() const
{
    const QRect area = contentsRect();
    if (!m_wrapWords)
        return fontMetrics().boundingRect(area, int(alignment()), text());
    const QSizeF size = laidOut(text(), font(), alignment(), area.width());
    return QRect(area.topLeft(), QSize(qCeil(size.width()), qCeil(size.height())));
}

int LinkLabel::widestWord() const
{
    // Lines of no width hold one unbreakable piece each.
    return qCeil(laidOut(text(), font(), alignment(), 0).width());
}

void LinkLabel::paintEvent(QPaintEvent* event)
{
    if (!m_wrapWords) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter p(this);
    p.setPen(palette().color(foregroundRole()));
    p.setFont(font());
    p.drawText(QRectF(contentsRect()), joined(text()), wrapping(alignment()));
}
