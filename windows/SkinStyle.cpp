/*
 * Supplies the shared look. Windows get one style sheet through apply(); fonts and dark areas are
 * set per widget.
 */
#include "SkinStyle.h"

#include <QPalette>
#include <QWidget>

namespace skinstyle {

// The size is in pixels, not points, so the strips' text keeps its 12-pixel height whatever the
// screen's DPI. If the named face is missing, Qt substitutes another.
QFont song(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// The sheet repeats the header's colours as literals: #2a6ac0 is Accent and #e0e0e0 is WindowGrey.
// Changing a constant needs the matching edit here.
QString styleSheet()
{
    // Focus is a 2-pixel accent ring on every control that takes it from the keyboard.
    return QStringLiteral(R"(
QMenu { background: #f7f7f7; color: black; border: 1px solid #8e9399; padding: 3px 0; }
QMenu::item { padding: 3px 24px 3px 20px; background: transparent; }
QMenu::item:selected { background: #2a6ac0; color: white; }
QMenu::item:disabled { color: #595959; }
QMenu::separator { height: 1px; background: #b4b8bd; margin: 3px 8px; }
QMenuBar { background: #e0e0e0; color: black; border-bottom: 1px solid #a9aeb4; }
QMenuBar::item { padding: 2px 5px; background: transparent; }
QMenuBar::item:selected, QMenuBar::item:pressed { background: #2a6ac0; color: white; }
QTreeView { background: white; color: black; border: 1px solid #a9aeb4;
            selection-background-color: #2a6ac0; selection-color: white; }
QTreeView:focus { border: 1px solid #2a6ac0; }
QScrollBar:vertical { background: #e6e6e6; width: 12px; margin: 0; border-left: 1px solid #d0d0d0; }
QScrollBar:horizontal { background: #e6e6e6; height: 12px; margin: 0; border-top: 1px solid #d0d0d0; }
QScrollBar::handle:vertical { background: #a9aeb4; min-height: 24px; border-radius: 3px; margin: 2px 2px 2px 3px; }
QScrollBar::handle:horizontal { background: #a9aeb4; min-width: 24px; border-radius: 3px; margin: 3px 2px 2px 2px; }
QScrollBar::handle:hover { background: #7d848c; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
QRadioButton { spacing: 2px; border: 1px solid transparent; border-radius: 2px; }
QRadioButton:focus { border: 1px solid #2a6ac0; background: #dce8f8; }
QToolTip { background: #ffffe1; color: black; border: 1px solid #8e9399; }
)");
}

// A sheet set on the window reaches all of its children and replaces any sheet the window held
// before.
void apply(QWidget* window) { window->setStyleSheet(styleSheet()); }

void makeDark(QWidget* area)
{
    // Under a style sheet a palette reaches no child: the area paints its own background, and
    // each text on it is given its colour (lightText).
    area->setAttribute(Qt::WA_StyledBackground, true);
    // The rule's selector is the area's object name, so the background applies only to the area
    // itself, not to its children. The object name must be set before this call.
    area->setStyleSheet(QStringLiteral("#%1 { background-color: %2; }").arg(area->objectName(), DarkSurround.name()));
}

void lightText(QWidget* text)
{
    // Only WindowText changes on a copy of the text's current palette, so its other roles keep
    // their colours.
    QPalette p = text->palette();
    p.setColor(QPalette::WindowText, LightText);
    text->setPalette(p);
}

} // namespace skinstyle
