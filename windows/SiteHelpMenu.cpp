/*
 * Builds the help sub-menu's rows and actions from one of two static HelpMenu descriptions. rows()
 * and actions() read the same description, so every action's key matches an item row.
 */
#include "SiteHelpMenu.h"

#include "WebLinks.h"

namespace sitehelp {

// A function-local static is built on the first call and lives for the rest of the process, so
// callers may keep the returned reference.
const HelpMenu& portalHelp()
{
    static const HelpMenu menu{"bz", "taobao", "vqw", "LumivoTV网", weblinks::productSite};
    return menu;
}

const HelpMenu& siteHelp()
{
    static const HelpMenu menu{"help", "tao", "zorbik", "Kivamo网", weblinks::movieSite};
    return menu;
}

QList<menus::MenuRow> rows(const HelpMenu& menu)
{
    const QString parent = QString::fromLatin1(menu.menuKey);
    // The first row is the sub-menu itself, with an empty parent, and each later row names it as
    // parent. The sub-menu gets no action.
    return {
        {parent, QStringLiteral("帮助"), {}},
        {QStringLiteral("gywm"), QStringLiteral("关于我们"), parent},
        {QStringLiteral("orvx"), QStringLiteral("Orvalis"), parent},
        {QString::fromLatin1(menu.bargainKey), QStringLiteral("淘宝特价"), parent},
        {QString::fromLatin1(menu.siteKey), QString::fromUtf8(menu.siteCaption), parent},
    };
}

QList<menus::ActionRow> actions(const HelpMenu& menu)
{
    using menus::Verb;
    // siteLink is called each time actions() runs, so the link is read then, not when the static
    // description is built.
    return {
        {QStringLiteral("gywm"), Verb::Open, QStringLiteral("Form2")},
        {QStringLiteral("orvx"), Verb::Link, weblinks::homePage()},
        {QString::fromLatin1(menu.bargainKey), Verb::Link, weblinks::bargainPage()},
        {QString::fromLatin1(menu.siteKey), Verb::Link, menu.siteLink()},
    };
}

} // namespace sitehelp
