#pragma once

#include "MenuBuilder.h"

// The help sub-menu every web window ends its menu bar with: about, the maker's home page, the
// bargain page and one site of the family. Two spellings exist, as data: the web-TV and portal
// windows' (Form3, Form4) and the chat room, music box and 易视直播 windows' (Form6 … Form8).
// Its rows come last on a menu bar, its actions after the window's own.
namespace sitehelp {

struct HelpMenu
{
    const char* menuKey;    // the sub-menu
    const char* bargainKey; // "淘宝特价"
    const char* siteKey;    // the family site's item
    const char* siteCaption;
    QString (*siteLink)();
};

// Form3 and Form4: `bz` … `taobao`, `vqw` "LumivoTV网" to the product site.
const HelpMenu& portalHelp();
// Form6, Form7 and Form8: `help` … `tao`, `zorbik` "Kivamo网" to the movie site.
const HelpMenu& siteHelp();

QList<menus::MenuRow> rows(const HelpMenu& menu);
QList<menus::ActionRow> actions(const HelpMenu& menu);

} // namespace sitehelp
