#pragma once

#include "Form.h"
#include "MenuBuilder.h"
#include "Placement.h"

#include <QSize>

class BrowserControl;

// What sets one web window of the chat room, music box and 易视直播 kind apart: its title and
// size, its own menu items (the help menu follows them), where its two panes lie and what the
// content pane loads. The windows are these descriptors; PortalWindow builds any of them.
struct PortalDescriptor
{
    const char* title;
    QSize clientSize;
    bool sizable; // a larger window shows more of the page; the panes keep their rectangles
    bool centred; // else the window manager decides where it first appears
    QList<menus::MenuRow> menuRows;
    QList<menus::ActionRow> menuActions;
    placement::Rect contentTwips; // WebBrowser1, under the ad panel
    placement::Rect adTwips;      // WebBrowser2, on top
    QString (*contentPage)();
    bool adLoadsFirst;
};

// A content page beside an ad panel, under a menu bar that ends with the site help menu.
class PortalWindow : public Form
{
    Q_OBJECT
public:
    void Form_Load() override;

    // Stacking order from the top.
    BrowserControl* WebBrowser2 = nullptr;
    BrowserControl* WebBrowser1 = nullptr;

protected:
    // `descriptor` outlives the window (the windows keep theirs as static data).
    PortalWindow(const PortalDescriptor& descriptor, QWidget* parent);

private:
    const PortalDescriptor& m_descriptor;
};
