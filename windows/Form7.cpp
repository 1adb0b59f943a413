#include "Form7.h"

#include "WebPages.h"

namespace {

// Leaving for another window ends the music; only the chat room opens beside it. The ad panel
// covers the page's left edge; no placement of its own: the window manager decides where it
// first appears.
const PortalDescriptor& musicBox()
{
    using menus::Verb;
    static const PortalDescriptor descriptor{
        .title = "Lumivo网络电视5.5(酷狗音乐盒)",
        .clientSize = QSize(837, 492),
        .sizable = false,
        .centred = false,
        .menuRows =
            {
                {QStringLiteral("vqtv"), QStringLiteral("Lumivo电视直播"), {}},
                {QStringLiteral("cntv"), QStringLiteral("CNTV直播"), {}},
                {QStringLiteral("vqygy"), QStringLiteral("Lumivo影剧院"), {}},
                {QStringLiteral("vqfm"), QStringLiteral("Lumivo收音机"), {}},
                {QStringLiteral("vqchat"), QStringLiteral("Lumivo聊天室"), {}},
            },
        .menuActions =
            {
                {QStringLiteral("vqtv"), Verb::Switch, QStringLiteral("Form1")},
                {QStringLiteral("cntv"), Verb::Switch, QStringLiteral("Form3")},
                {QStringLiteral("vqygy"), Verb::Switch, QStringLiteral("Form4")},
                {QStringLiteral("vqfm"), Verb::Switch, QStringLiteral("Form5")},
                {QStringLiteral("vqchat"), Verb::Open, QStringLiteral("Form6")},
            },
        .contentTwips = {1200, -1200, 12300, 10005},
        .adTwips = {-120, -120, 1935, 7695},
        .contentPage = webpages::musicBox,
        .adLoadsFirst = false,
    };
    return descriptor;
}

} // namespace

Form7::Form7(QWidget* parent) : PortalWindow(musicBox(), parent) {}
