#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QWidget;

// The page surface behind a browser control. The real one is a web engine view; unit tests
// put a recording double here so that no browser process starts.
class WebPage
{
public:
    virtual ~WebPage();
    virtual QWidget* widget() = 0;
    virtual void load(const QUrl& url) = 0;
};

// Schemes a page shows itself; any other scheme belongs to a desktop handler.
bool isWebScheme(const QString& scheme);

// Where a navigation inside a page comes from: the program's own load, or anything the page
// does (links, scripts, forms, redirects, refreshes, frames), with or without a user's click.
enum class NavigationSource { Program, Page };

// Whether a page shows a navigation. Nothing a page asks for ever reaches a desktop handler:
// the program's own non-web links go to the desktop before they reach a page.
bool pageMayLoad(const QUrl& url, NavigationSource source);

// What a web panel does when its page's renderer process ends, as one state machine: the page
// is loaded again once; a renderer that dies again soon after is a page that kills it, and the
// panel then goes blank rather than loop. The program's next navigation starts afresh.
class RendererRecovery
{
public:
    enum class State { Live, Reloaded, Blank };
    enum class Event { RendererEnded, ProgramNavigated };
    enum class Action { None, Reload, ShowBlank };

    // A reloaded page that has run this long has earned another reload after its next end.
    static constexpr qint64 kSettledMs = 60'000;

    Action handle(Event event, qint64 nowMs);
    State state() const { return m_state; }

private:
    State m_state = State::Live;
    qint64 m_reloadedAtMs = 0;
};

using WebPageFactory = std::function<std::unique_ptr<WebPage>(QWidget* parent)>;
