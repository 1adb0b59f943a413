/*
 * Makes a web page from the web engine's runtime module when its entry resolves. Otherwise it
 * reports the start failure, unless the program is already ending, and hands back an empty page so
 * the caller still gets a widget to place.
 */
#include "ModuleWebPage.h"

#include "HostServices.h"
#include "modules/ModuleEntries.h"
#include "RuntimeModules.h"

#include <QWidget>

namespace {

class EmptyPage : public WebPage
{
public:
    // The bare widget is owned by its Qt parent, not by the page.
    explicit EmptyPage(QWidget* parent) : m_widget(new QWidget(parent)) {}
    QWidget* widget() override { return m_widget; }
    void load(const QUrl&) override {}

private:
    QWidget* m_widget;
};

} // namespace

std::unique_ptr<WebPage> makeModuleWebPage(QWidget* parent, HostServices& host)
{
    QString error;
    if (auto make = reinterpret_cast<WebPageEntry>(runtimemodules::entry(runtimemodules::Module::Web, &error)))
        return std::unique_ptr<WebPage>(make(parent));
    // No report once the program is already ending.
    if (!host.programEnding())
        host.failStart(error);
    return std::make_unique<EmptyPage>(parent);
}
