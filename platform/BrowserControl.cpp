/*
 * Hosts a web page widget, made in the constructor or from the event loop after the first paint,
 * and keeps it sized to the control; Navigate remembers the last web address so a page made later
 * loads it.
 */
#include "BrowserControl.h"

#include "HostServices.h"
#include "ModuleWebPage.h"
#include "Services.h"

#include <QResizeEvent>
#include <QTimer>

BrowserControl::BrowserControl(const Services& services, QWidget* parent, PageTiming timing)
    : QWidget(parent), m_services(services)
{
    // A page factory in the services is a test double: it is made at once, whatever the timing.
    m_waitingForPaint = timing == PageTiming::AfterFirstPaint && !m_services.pages;
    if (!m_waitingForPaint)
        makePage();
}

void BrowserControl::makePage()
{
    if (m_page)
        return;
    m_page = m_services.pages ? m_services.pages(this) : makeModuleWebPage(this, m_services.host);
    m_page->widget()->setGeometry(rect());
    m_page->widget()->setVisible(true);
    if (!m_lastNavigated.isEmpty())
        m_page->load(m_lastNavigated);
}

void BrowserControl::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (m_waitingForPaint) {
        m_waitingForPaint = false;
        // After this paint has reached the screen, not inside it.
        QTimer::singleShot(0, this, &BrowserControl::makePage);
    }
}

BrowserControl::~BrowserControl() = default;

void BrowserControl::Navigate(const QString& url)
{
    const QUrl target = QUrl::fromUserInput(url);
    // An invalid address still goes to the page; only a valid address with a non-web scheme goes
    // to the desktop handler.
    if (target.isValid() && !isWebScheme(target.scheme())) {
        m_services.host.openExternal(target);
        return;
    }
    m_lastNavigated = target;
    if (m_page)
        m_page->load(target);
}

void BrowserControl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_page)
        m_page->widget()->setGeometry(rect());
}
