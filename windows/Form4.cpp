/*
 * Builds the portal window: a menu bar of links to the other windows followed by the shared
 * site-help items, a fixed 943 by 568 client area, and one browser pane set at an offset and made
 * far larger than the window, all centred on screen. Form_Load and reloadContent both send that
 * pane to the portal page.
 */
#include "Form4.h"

#include "SkinStyle.h"

#include "BrowserControl.h"
#include "MenuBuilder.h"
#include "Placement.h"
#include "Services.h"
#include "SiteHelpMenu.h"
#include "WebPages.h"

using placement::Unit;
using placement::place;

namespace {

const QList<menus::MenuRow>& menuRows()
{
    // Built on the first call and kept, so each later call returns the same list: the five window
    // items first, then the help rows.
    static const QList<menus::MenuRow> rows =
        QList<menus::MenuRow>{
            {QStringLiteral("cntv"), QStringLiteral("高清电视直播"), {}},
            {QStringLiteral("vqtvzb"), QStringLiteral("Lumivo电视直播"), {}},
            {QStringLiteral("vqtvzbw"), QStringLiteral("Lumivo影剧院"), {}},
            {QStringLiteral("kugou"), QStringLiteral("酷狗音乐"), {}},
            {QStringLiteral("vqchat"), QStringLiteral("Lumivo聊天室"), {}},
        }
        + sitehelp::rows(sitehelp::portalHelp());
    return rows;
}

QList<menus::ActionRow> menuActions()
{
    using menus::Verb;
    // Actions are matched to menu items by key. The vqtvzbw item names this window's own content,
    // so it carries Reload instead of a window to switch to.
    return QList<menus::ActionRow>{
               {QStringLiteral("cntv"), Verb::Switch, QStringLiteral("Form3")},
               {QStringLiteral("vqtvzb"), Verb::Switch, QStringLiteral("Form1")},
               {QStringLiteral("vqtvzbw"), Verb::Reload},
               {QStringLiteral("kugou"), Verb::Switch, QStringLiteral("Form7")},
               {QStringLiteral("vqchat"), Verb::Open, QStringLiteral("Form6")},
           }
           + sitehelp::actions(sitehelp::portalHelp());
}

} // namespace

Form4::Form4(QWidget* parent) : Form(parent)
{
    skinstyle::apply(this);
    setWindowTitle(QStringLiteral("Lumivo网络电视5.5(电视直播.电影.电视剧) "));
    addMenuBar();
    setFixedBorder(false, false);
    // The bar's items first: its height decides the window's outer size.
    menus::install(this, menus::build(this, menuBar(), menuRows()), menuActions());
    setClientSize(QSize(943, 568));

    // Offset and far larger than the window: the page's margins and the pane's scroll bars stay
    // out of sight.
    WebBrowser1 =
        place(new BrowserControl(services(), clientArea()), "WebBrowser1", {-435, -1440, 15255, 99980}, Unit::Twips);

    webpages::centreOnScreen(this);
}

void Form4::Form_Load() { WebBrowser1->Navigate(webpages::portalPage()); }

void Form4::reloadContent() { WebBrowser1->Navigate(webpages::portalPage()); }
