#include "Form6.h"

#include "WebPages.h"

namespace {

// The chat stays where it is: every window item opens beside it. The theatre item leads to the
// web-TV window, not to the portal. The ad panel covers the chat pane where they overlap.
const PortalDescriptor& chatRoom()
{
    using menus::Verb;
    static const PortalDescriptor descriptor{
        .title = "Lumivo网络电视5.5(聊天室)",
        .clientSize = QSize(751, 455),
        .sizable = false,
        .centred = true,
        .menuRows =
            {
                {QStringLiteral("vqtv"), QStringLiteral("Lumivo电视直播"), {}},
                {QStringLiteral("cntv"), QStringLiteral("CNTV直播"), {}},
                {QStringLiteral("vqyg"), QStringLiteral("Lumivo影剧院"), {}},
                {QStringLiteral("eitv"), QStringLiteral("易视直播"), {}},
                {QStringLiteral("vqfm"), QStringLiteral("Lumivo收音机"), {}},
            },
        .menuActions =
            {
                {QStringLiteral("vqtv"), Verb::Open, QStringLiteral("Form1")},
                {QStringLiteral("cntv"), Verb::Open, QStringLiteral("Form3")},
                {QStringLiteral("vqyg"), Verb::Open, QStringLiteral("Form3")},
                {QStringLiteral("eitv"), Verb::Open, QStringLiteral("Form8")},
                {QStringLiteral("vqfm"), Verb::Open, QStringLiteral("Form5")},
            },
        .contentTwips = {1800, 0, 9495, 6855},
        .adTwips = {-120, -240, 1935, 7215},
        .contentPage = webpages::chatRoom,
        .adLoadsFirst = false,
    };
    return descriptor;
}

} // namespace

Form6::Form6(QWidget* parent) : PortalWindow(chatRoom(), parent) {}
