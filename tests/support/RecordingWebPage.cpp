/*
 * Each page logs its loads both on itself and on the RecordingPages that made it.
 */
#include "RecordingWebPage.h"

void RecordingWebPage::load(const QUrl& url)
{
    loads.push_back(url);
    m_all->allLoads.push_back(url);
}

WebPageFactory RecordingPages::factory()
{
    return [this](QWidget* parent) { return std::make_unique<RecordingWebPage>(parent, this); };
}
