#include "PortalWindow.h"

#include "SkinStyle.h"

#include "BrowserControl.h"
#include "Services.h"
#include "SiteHelpMenu.h"
#include "WebPages.h"

using placement::Unit;
using placement::place;

PortalWindow::PortalWindow(const PortalDescriptor& descriptor, QWidget* parent) : Form(parent), m_descriptor(descriptor)
{
    skinstyle::apply(this);
    setWindowTitle(QString::fromUtf8(descriptor.title));
    addMenuBar();
    if (!descriptor.sizable)
        setFixedBorder(false, false);
    // The bar's items first: its height decides the window's outer size.
    menus::install(this, menus::build(this, menuBar(), descriptor.menuRows + sitehelp::rows(sitehelp::siteHelp())),
                   descriptor.menuActions + sitehelp::actions(sitehelp::siteHelp()));
    setClientSize(descriptor.clientSize);

    // Bottom of the stacking order first: the ad panel covers the content pane where they overlap.
    WebBrowser1 =
        place(new BrowserControl(services(), clientArea()), "WebBrowser1", descriptor.contentTwips, Unit::Twips);
    WebBrowser2 = place(new BrowserControl(services(), clientArea()), "WebBrowser2", descriptor.adTwips, Unit::Twips);

    if (descriptor.centred)
        webpages::centreOnScreen(this);
}

void PortalWindow::Form_Load()
{
    if (m_descriptor.adLoadsFirst)
        WebBrowser2->Navigate(webpages::cntvAdPage());
    WebBrowser1->Navigate(m_descriptor.contentPage());
    if (!m_descriptor.adLoadsFirst)
        WebBrowser2->Navigate(webpages::cntvAdPage());
}
