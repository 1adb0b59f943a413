#pragma once

#include "WebPage.h"

#include <QList>
#include <QUrl>
#include <QWidget>

class RecordingPages;

// A page that only records what it was asked to load, made by RecordingPages::factory() instead
// of a web engine view.
class RecordingWebPage : public WebPage
{
public:
    RecordingWebPage(QWidget* parent, RecordingPages* all) : m_widget(new QWidget(parent)), m_all(all) {}
    QWidget* widget() override { return m_widget; }
    void load(const QUrl& url) override;

    QList<QUrl> loads;

private:
    QWidget* m_widget;
    RecordingPages* m_all;
};

class RecordingPages
{
public:
    // Makes recording pages; the pages must not outlive this object.
    WebPageFactory factory();
    // Every URL loaded by any page this object made, in order.
    QList<QUrl> allLoads;
};
