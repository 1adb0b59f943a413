/*
 * Every Form takes its services from the window registry when it is built and asks the registry to
 * forget it when it is destroyed. Closing is routed through the registry's unload rather than
 * through a plain close. addMenuBar builds the bar, the client area and their layout on its first
 * call. setClientSize adds the bar's height and honours a fixed border.
 */
#include "Form.h"

#include "WindowRegistry.h"

#include <QCloseEvent>
#include <QMenuBar>
#include <QVBoxLayout>

Form::Form(QWidget* parent) : QWidget(parent, Qt::Window), m_services(WindowRegistry::instance().services()) {}

Form::~Form() { WindowRegistry::instance().forget(this); }

void Form::unloadMe() { WindowRegistry::instance().unload(this); }

void Form::closeEvent(QCloseEvent* event)
{
    // A close through the window manager unloads, as the window's own close control does.
    event->ignore();
    // The ignored event leaves the window open until the registry's unload removes it.
    unloadMe();
}

QMenuBar* Form::addMenuBar()
{
    // Later calls return the same bar; no second client area or layout is made.
    if (m_menuBar)
        return m_menuBar;
    m_menuBar = new QMenuBar(this);
    m_menuBar->setNativeMenuBar(false); // inside the window, as on every desktop it runs on
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("clientArea"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(m_menuBar);
    layout->addWidget(m_client);
    return m_menuBar;
}

void Form::setClientSize(const QSize& size)
{
    // For example, a 400×300 client size with a bar hinting 22 pixels gives a 400×322 window.
    const int bar = m_menuBar ? m_menuBar->sizeHint().height() : 0;
    const QSize outer(size.width(), size.height() + bar);
    // After setFixedBorder the size is set as fixed, so the window stays unresizable.
    if (m_fixed)
        setFixedSize(outer);
    else
        resize(outer);
    if (m_client)
        m_client->resize(size);
}

void Form::setFixedBorder(bool minimizeButton, bool maximizeButton)
{
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                            | Qt::WindowCloseButtonHint;
    if (minimizeButton)
        flags |= Qt::WindowMinimizeButtonHint;
    if (maximizeButton)
        flags |= Qt::WindowMaximizeButtonHint;
    // Changing the flags makes Qt re-create the native window, which hides a window that is
    // already shown.
    setWindowFlags(flags);
    m_fixed = true;
    // The current size becomes the fixed one, so call setClientSize afterwards to change it.
    setFixedSize(size());
}
