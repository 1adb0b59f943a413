/*
 * Configures the 易视直播 window entirely through a descriptor handed to PortalWindow. The descriptor
 * gives the title, client size, menu items and their actions, the two pane rectangles in twips,
 * the content page and the ad-first flag.
 */
#include "Form8.h"

#include "WebPages.h"

namespace {

// The ad panel covers the page's left side; the ad loads first.
const PortalDescriptor& yishiLive()
{
    using menus::Verb;
    // Built once, on the first call. The content pane starts 1800 twips above and to the left of
    // the client corner, so the page's top and left margins fall outside the window. The pane's
    // rectangle is fixed here, so resizing the window does not move it.
    static const PortalDescriptor descriptor{
        .title = "Lumivo网络电视5.5(易视直播)",
        .clientSize = QSize(946, 455),
        .sizable = true,
        .centred = true,
        .menuRows =
            {
                {QStringLiteral("vqtv"), QStringLiteral("Lumivo电视直播"), {}},
                {QStringLiteral("cntv"), QStringLiteral("CNTV直播"), {}},
                {QStringLiteral("vqyg"), QStringLiteral("Lumivo影剧院"), {}},
                {QStringLiteral("vqfm"), QStringLiteral("Lumivo收音机"), {}},
                {QStringLiteral("vqchat"), QStringLiteral("Lumivo聊天室"), {}},
            },
        .menuActions =
            {
                {QStringLiteral("vqtv"), Verb::Switch, QStringLiteral("Form1")},
                {QStringLiteral("cntv"), Verb::Switch, QStringLiteral("Form3")},
                {QStringLiteral("vqyg"), Verb::Switch, QStringLiteral("Form4")},
                {QStringLiteral("vqfm"), Verb::Switch, QStringLiteral("Form5")},
                {QStringLiteral("vqchat"), Verb::Open, QStringLiteral("Form6")},
            },
        .contentTwips = {-1800, -1800, 19905, 15000},
        .adTwips = {-120, -240, 1815, 7095},
        .contentPage = webpages::yishiLive,
        .adLoadsFirst = true,
    };
    return descriptor;
}

} // namespace

Form8::Form8(QWidget* parent) : PortalWindow(yishiLive(), parent) {}
