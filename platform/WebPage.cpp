#include "WebPage.h"

#include "UrlRules.h"

WebPage::~WebPage() = default;

bool isWebScheme(const QString& scheme)
{
    const QString s = scheme.toLower();
    return urlrules::isHttpScheme(s) || s == u"file" || s == u"about";
}

bool pageMayLoad(const QUrl& url, NavigationSource source)
{
    if (urlrules::isHttp(url))
        return true;
    const QString scheme = url.scheme().toLower();
    if (source == NavigationSource::Program)
        return isWebScheme(scheme);
    // A page's own frames: empty documents, inline data and its own blobs. The engine keeps
    // its own rules on top (no top-level data: documents from a page).
    if (scheme == u"about")
        return url.path() == u"blank" || url.path() == u"srcdoc";
    return scheme == u"data" || scheme == u"blob";
}

RendererRecovery::Action RendererRecovery::handle(Event event, qint64 nowMs)
{
    if (event == Event::ProgramNavigated) {
        m_state = State::Live;
        return Action::None;
    }
    switch (m_state) {
    case State::Live:
        m_state = State::Reloaded;
        m_reloadedAtMs = nowMs;
        return Action::Reload;
    case State::Reloaded:
        if (nowMs - m_reloadedAtMs >= kSettledMs) {
            m_reloadedAtMs = nowMs;
            return Action::Reload;
        }
        m_state = State::Blank;
        return Action::ShowBlank;
    case State::Blank:
        return Action::None;
    }
    return Action::None;
}
