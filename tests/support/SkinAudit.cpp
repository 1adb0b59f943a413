/*
 * Checks on-screen text for two things, whether it is whole and whether it stands out, by reading
 * grabs of the live widgets. auditWidgets finds each visible label and button that has text and
 * works out where that text is drawn. It checks that rectangle against the element, against each
 * ancestor that clips it and against the window, then measures contrast on a grab taken with the
 * element hidden. The menu audits grab the menu once and compare each row's most common colour
 * with the colour farthest from it. maskForeignContent and differingShare work together so that
 * two grabs of a window can be compared without the content that changes by itself.
 */
#include "SkinAudit.h"

#include <QAbstractButton>
#include <QAction>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextLayout>
#include <QtMath>
#include <QTreeView>
#include <QWidget>

#include <cmath>
#include <functional>

namespace skinaudit {
namespace {

// Turns an 8-bit sRGB channel into linear light from 0 to 1. Values up to 10 (s up to 0.04045) lie
// on the straight segment, so 10 gives about 0.003. Values above that follow the power curve, so
// 128 gives about 0.216 and 255 gives 1.
double channel(int c)
{
    const double s = c / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
}

// Relative luminance from the linear channels, weighted most towards green; the weights add up to
// 1, so white gives 1 and black gives 0.
double luminance(const QColor& c)
{
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

// A report label of the form WindowClass::element, where the element is its object name, or its
// class when it has no name (e.g. WindowClass::QLabel).
QString describe(const QWidget* w)
{
    const QString name =
        w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    return w->window()->metaObject()->className() + QStringLiteral("::") + name;
}

// The part of `w`'s rectangle that its ancestors do not clip away, in window coordinates.
QRect visibleRect(const QWidget* w)
{
    QRect r(w->mapTo(w->window(), QPoint(0, 0)), w->size());
    // Each ancestor, up to and including the window, cuts the rectangle down to its own bounds; a
    // child pushed past an edge yields a smaller or empty rectangle.
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        r &= QRect(p->mapTo(p->window(), QPoint(0, 0)), p->size());
    return r;
}

// Where a label draws its text, in the label's coordinates.
QRect labelTextRect(const QLabel* label)
{
    const QRect area = label->contentsRect();
    const bool wordsWhole = label->property("wrapWords").toBool();
    if (wordsWhole || label->wordWrap()) {
        // A label that keeps its words whole breaks only at spaces and around CJK characters.
        QString text = label->text();
        // Walking from the end keeps the earlier indices valid while characters are inserted.
        // QChar(0x2060) goes between every two in-word characters, so the layout may break only
        // where none went: at spaces and next to characters from 0x2E80 up. A label that merely
        // word-wraps skips this loop.
        for (qsizetype i = text.size() - 1; i > 0 && wordsWhole; --i) {
            const auto inWord = [](QChar c) { return !c.isSpace() && c.unicode() < 0x2E80; };
            if (inWord(text.at(i - 1)) && inWord(text.at(i)))
                text.insert(i, QChar(0x2060));
        }
        // Lays the text out at the content width one line at a time. The height is the sum of the
        // line heights and the width is the widest line, placed at the area's top left whatever
        // the alignment.
        QTextLayout layout(text, label->font());
        QTextOption option(label->alignment());
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        qreal y = 0;
        qreal widest = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(area.width());
            y += line.height();
            widest = qMax(widest, line.naturalTextWidth());
        }
        layout.endLayout();
        return QRect(area.topLeft(), QSize(qCeil(widest), qCeil(y)));
    }
    const QFontMetrics fm = label->fontMetrics();
    QString shown = label->text();
    // Rich text is not measured; the empty rectangle makes auditWidgets skip the label.
    if (label->textFormat() != Qt::PlainText && Qt::mightBeRichText(shown))
        return {};
    // Mnemonic markers are not drawn, so "&Play" is measured as "Play".
    shown.remove(QLatin1Char('&'));
    const QSize size(fm.horizontalAdvance(shown), fm.height());
    // The single line is placed in the content area the way the label's alignment and layout
    // direction would place it.
    return QStyle::alignedRect(label->layoutDirection(), label->alignment(), size, area);
}

// Takes a button's caption as a text-sized box at the left of the style's content rectangle for
// that kind of button, centred vertically, with ampersands removed before measuring.
QRect buttonTextRect(const QAbstractButton* button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const QStyle::SubElement element = button->inherits("QRadioButton") ? QStyle::SE_RadioButtonContents
                                       : button->inherits("QCheckBox")  ? QStyle::SE_CheckBoxContents
                                                                        : QStyle::SE_PushButtonContents;
    const QRect area = button->style()->subElementRect(element, &option, button);
    const QFontMetrics fm = button->fontMetrics();
    QString shown = button->text();
    shown.remove(QLatin1Char('&'));
    const QSize size(fm.horizontalAdvance(shown), fm.height());
    return QStyle::alignedRect(button->layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter, size, area);
}

// The worst contrast between the text colour and any pixel under `rect`. The rectangle is in
// logical pixels and is scaled to device pixels first: at ratio 1.5, (10,5 20x8) becomes (15,7
// 30x12). The search starts at 21, the highest ratio, and gives 0 when no pixel lies inside the
// image, which is below any real ratio.
double lowestContrast(const QImage& behind, const QRect& rect, const QColor& text)
{
    const qreal dpr = behind.devicePixelRatio();
    const QRect device(qFloor(rect.x() * dpr), qFloor(rect.y() * dpr), qCeil(rect.width() * dpr),
                       qCeil(rect.height() * dpr));
    const QRect area = device & behind.rect();
    double lowest = 21;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            lowest = qMin(lowest, contrastRatio(text, behind.pixelColor(x, y)));
    return area.isEmpty() ? 0 : lowest;
}

// One opaque 32-bit format, so every pixel reads the same way and equal colours are equal as QRgb
// keys.
QImage grab(QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// The row's background is its most frequent colour; the caption is the pixel that differs most
// from it. A caption drawn in a colour of too little contrast fails either way.
double rowContrast(const QImage& image, const QRect& row)
{
    const qreal dpr = image.devicePixelRatio();
    const QRect device =
        QRect(qFloor(row.x() * dpr), qFloor(row.y() * dpr), qCeil(row.width() * dpr), qCeil(row.height() * dpr))
        & image.rect();
    QHash<QRgb, int> counts;
    for (int y = device.top(); y <= device.bottom(); ++y)
        for (int x = device.left(); x <= device.right(); ++x)
            ++counts[image.pixel(x, y)];
    // On a tie for the most frequent colour, the hash's iteration order decides which one is the
    // background.
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    // Starts at 1, the ratio of a colour with itself, so a row of one colour (or an empty row,
    // which has no counts) scores 1.
    double best = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = qMax(best, contrastRatio(QColor(background), QColor(it.key())));
    return best;
}

} // namespace

// The brighter luminance over the darker, each plus 0.05. White on black gives 1.05 / 0.05 = 21,
// any colour on itself gives 1, and swapping the arguments changes nothing.
double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

// Yields one Text for each label or button that is visible to the window, is not a window itself,
// has non-blank text, gives a non-empty text rectangle and is at least partly in sight.
QList<Text> auditWidgets(QWidget* window)
{
    QList<Text> found;
    const QRect windowRect(QPoint(0, 0), window->size());
    const QList<QWidget*> all = window->findChildren<QWidget*>();
    for (QWidget* w : all) {
        if (!w->isVisibleTo(window) || w->isWindow())
            continue;
        QRect local;
        QString text;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->text().trimmed().isEmpty())
                continue;
            text = label->text();
            local = labelTextRect(label);
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            if (button->text().trimmed().isEmpty())
                continue;
            text = button->text();
            local = buttonTextRect(button);
        } else {
            continue;
        }
        if (local.isEmpty())
            continue;
        Text t;
        t.where = describe(w);
        t.text = text;
        const QRect own = w->rect();
        // The text's rectangle moves from element to window coordinates and keeps its size.
        t.rect = QRect(w->mapTo(window, local.topLeft()), local.size());
        const QRect visible = visibleRect(w);
        if (!visible.intersects(t.rect))
            continue; // wholly out of sight (the control bar below the edge in compact mode)
        // A text is cut in one of two ways: it is larger than its own element (e.g. "text 120x17
        // in a 100x20 element"), or it reaches past a clipping ancestor or the window's edge. When
        // both hold, only the first is reported.
        if (!own.contains(local)) {
            t.whole = false;
            t.why = QStringLiteral("text %1x%2 in a %3x%4 element")
                        .arg(local.width())
                        .arg(local.height())
                        .arg(own.width())
                        .arg(own.height());
        } else if (!visible.contains(t.rect) || !windowRect.contains(t.rect)) {
            t.whole = false;
            t.why = QStringLiteral("text at (%1,%2 %3x%4) outside the visible (%5,%6 %7x%8)")
                        .arg(t.rect.x())
                        .arg(t.rect.y())
                        .arg(t.rect.width())
                        .arg(t.rect.height())
                        .arg(visible.x())
                        .arg(visible.y())
                        .arg(visible.width())
                        .arg(visible.height());
        }
        // What lies behind the text: the window drawn without this element.
        const QColor colour = w->palette().color(w->foregroundRole());
        // The element is shown again straight after the one grab it needs. Only the part of the
        // text in sight is measured, against the colour of the element's foreground role.
        w->hide();
        const QImage behind = grab(window);
        w->show();
        t.contrast = lowestContrast(behind, t.rect & visible, colour);
        found.push_back(t);
    }
    return found;
}

// Uses one grab for the whole menu, so the menu must already be laid out. Separators and hidden
// actions are skipped. A caption wider, without its ampersands, than its row's geometry is marked
// not whole.
QList<Text> auditMenu(QMenu* menu)
{
    QList<Text> found;
    const QImage image = grab(menu);
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() || !action->isVisible())
            continue;
        Text t;
        t.where = QStringLiteral("menu ") + menu->objectName();
        t.text = action->text();
        t.rect = menu->actionGeometry(action);
        t.contrast = rowContrast(image, t.rect);
        QString shown = action->text();
        shown.remove(QLatin1Char('&'));
        if (menu->fontMetrics().horizontalAdvance(shown) > t.rect.width()) {
            t.whole = false;
            t.why = QStringLiteral("wider than its row");
        }
        found.push_back(t);
    }
    return found;
}

// Checks every visible action on the bar. An item fails when its geometry is empty, when it lies
// even partly outside the bar, or when its caption is wider than its geometry.
QList<Text> auditMenuBar(QMenuBar* bar)
{
    QList<Text> found;
    const QImage image = grab(bar);
    for (QAction* action : bar->actions()) {
        if (!action->isVisible())
            continue;
        Text t;
        t.where = QStringLiteral("menu bar of ") + QString::fromLatin1(bar->window()->metaObject()->className());
        t.text = action->text();
        t.rect = bar->actionGeometry(action);
        t.contrast = rowContrast(image, t.rect);
        QString shown = action->text();
        shown.remove(QLatin1Char('&'));
        if (t.rect.isEmpty() || !bar->rect().contains(t.rect)
            || bar->fontMetrics().horizontalAdvance(shown) > t.rect.width()) {
            t.whole = false;
            t.why = QStringLiteral("not shown whole on the bar");
        }
        found.push_back(t);
    }
    return found;
}

// Expands every node so that each caption has a row, walks column 0 depth first, and at the end
// collapses every node, including those that were open before.
QStringList cutTreeCaptions(QTreeView* tree)
{
    tree->expandAll();
    QStringList cut;
    const int visibleRight = tree->viewport()->width();
    QAbstractItemModel* model = tree->model();
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            const QString caption = index.data(Qt::DisplayRole).toString();
            const QRect cell = tree->visualRect(index);
            const int needed = tree->fontMetrics().horizontalAdvance(caption) + 8; // the style's text margins
            // E.g. a caption 100 pixels wide at x 40 needs 108 and ends at 148, so in a viewport
            // 120 wide it is too wide. It is still not reported if the view elides text and its
            // cell is narrower than 108, because the view shortens it.
            const bool tooWide = cell.x() + needed > visibleRight;
            // The view shortens a caption with "…" only when its column is narrower than the text.
            const bool elided = tree->textElideMode() != Qt::ElideNone && cell.width() < needed;
            if (tooWide && !elided)
                cut.push_back(caption);
            walk(index);
        }
    };
    walk(QModelIndex());
    tree->collapseAll();
    return cut;
}

// Fills each visible child of class BrowserControl, each OpenGL widget and each child named
// videoSurface with one fixed colour. The fill is in window coordinates and clipped to what the
// child's ancestors leave visible.
void maskForeignContent(QImage& image, QWidget* window)
{
    QPainter p(&image);
    const qreal dpr = image.devicePixelRatio();
    p.scale(1 / dpr * dpr, 1 / dpr * dpr);
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window))
            continue;
        const char* cls = w->metaObject()->className();
        if (qstrcmp(cls, "BrowserControl") != 0 && !w->inherits("QOpenGLWidget")
            && w->objectName() != QLatin1String("videoSurface"))
            continue;
        p.fillRect(QRect(w->mapTo(window, QPoint(0, 0)), w->size()) & visibleRect(w), QColor(0x80, 0x00, 0x80));
    }
}

// Counts the pixels whose red, green or blue channel moved by more than `tolerance`, ignoring
// alpha: with tolerance 2, 100 to 103 counts and 100 to 102 does not. E.g. 250 such pixels in
// 100x100 give 0.025; two empty images of equal size give 0, since the divisor is at least 1.
double differingShare(const QImage& a, const QImage& b, int tolerance)
{
    if (a.size() != b.size())
        return 1;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    qint64 differing = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            if (qAbs(qRed(p[col]) - qRed(q[col])) > tolerance || qAbs(qGreen(p[col]) - qGreen(q[col])) > tolerance
                || qAbs(qBlue(p[col]) - qBlue(q[col])) > tolerance)
                ++differing;
    }
    return double(differing) / double(qMax<qint64>(1, qint64(x.width()) * x.height()));
}

} // namespace skinaudit
