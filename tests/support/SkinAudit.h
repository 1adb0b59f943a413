#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

class QMenu;
class QMenuBar;
class QTreeView;
class QWidget;

// Looks at every text a user sees in a window the way a demanding reader would: is it whole
// inside its rectangle and inside the window, and does it stand out from the pixels behind it?
namespace skinaudit {

struct Text
{
    QString where; // object name or class of the element, and the window
    QString text;
    QRect rect;          // where the text is drawn, in the window's coordinates
    double contrast = 0; // lowest ratio against any pixel behind the text
    bool whole = true;   // the text fits its element and lies inside the window
    QString why;         // what is cut, when not whole
};

// The WCAG contrast ratio of two colours, 1 to 21.
double contrastRatio(const QColor& a, const QColor& b);

// Every visible label, button and option caption of `window`. The pixels behind a text are the
// window drawn with that element hidden.
QList<Text> auditWidgets(QWidget* window);
// Items of an open pop-up menu or of a menu bar: each caption against its own row.
QList<Text> auditMenu(QMenu* menu);
QList<Text> auditMenuBar(QMenuBar* bar);
// Captions of a tree, every node expanded, that the view cuts without an ellipsis: wider than
// the visible part of the view while the view does not shorten them itself.
QStringList cutTreeCaptions(QTreeView* tree);

// Paints over the parts of a grab that are not the skin's own (web pages, the video) with one
// fixed colour, so that two grabs compare stably.
void maskForeignContent(QImage& image, QWidget* window);
// The share of pixels whose channels differ by more than `tolerance`, 0 to 1; 1 when the sizes
// differ.
double differingShare(const QImage& a, const QImage& b, int tolerance);

} // namespace skinaudit
