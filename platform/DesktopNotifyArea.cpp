/*
 * Gives each window's notification-area icon a toolkit tray icon, kept in m_icons under the
 * record's window and id. Add makes and shows the icon. Delete hides it and defers its deletion.
 * For an icon added with NIF_MESSAGE, each activation becomes the shell's pair of mouse messages,
 * handed one by one to NotifyArea::deliverCallback with a copy of the record taken when the icon
 * was added.
 */
#include "DesktopNotifyArea.h"

#include <QSystemTrayIcon>

namespace {

// The shell's sequence of mouse messages for what the toolkit reports as one activation.
QList<quint32> messagesFor(QSystemTrayIcon::ActivationReason reason)
{
    using namespace notifyicon;
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        return {WM_LBUTTONDOWN, WM_LBUTTONUP};
    case QSystemTrayIcon::DoubleClick:
        return {WM_LBUTTONDBLCLK, WM_LBUTTONUP};
    case QSystemTrayIcon::Context:
        return {WM_RBUTTONDOWN, WM_RBUTTONUP};
    case QSystemTrayIcon::MiddleClick:
        return {WM_MBUTTONDOWN, WM_MBUTTONUP};
    case QSystemTrayIcon::Unknown:
        break;
    }
    // Unknown yields no messages, so such an activation reaches the window as nothing.
    return {};
}

} // namespace

DesktopNotifyArea::DesktopNotifyArea() = default;

DesktopNotifyArea::~DesktopNotifyArea()
{
    // Icons still registered when the area goes are deleted with it.
    for (auto& [key, icon] : m_icons)
        delete icon;
}

bool DesktopNotifyArea::notifyIcon(Message message, const NotifyIconData& data)
{
    // The key pairs the window pointer with the id; a window already gone gives a null pointer
    // here, and Add refuses it below.
    const Key key(data.hWnd.data(), data.uID);
    const auto it = m_icons.find(key);
    if (message == Message::Delete) {
        if (it == m_icons.end())
            return false;
        it->second->hide();
        it->second->deleteLater(); // it may be inside its own activation
        m_icons.erase(it);
        return true;
    }
    // Add is refused for a record without a live window, for a key already present and when the
    // desktop has no tray.
    if (!data.hWnd || it != m_icons.end() || !QSystemTrayIcon::isSystemTrayAvailable())
        return false;

    auto* icon = new QSystemTrayIcon(this);
    if (data.uFlags & notifyicon::NIF_ICON)
        icon->setIcon(data.hIcon);
    if (data.uFlags & notifyicon::NIF_TIP)
        icon->setToolTip(
            QString::fromLocal8Bit(data.szTip.constData(), qstrnlen(data.szTip.constData(), data.szTip.size())));
    if (data.uFlags & notifyicon::NIF_MESSAGE) {
        // A copy, so later changes to the caller's record never reach the callback; its QPointer
        // window turns null if the window goes, and delivery then does nothing.
        const NotifyIconData record = data;
        connect(icon, &QSystemTrayIcon::activated, this, [record](QSystemTrayIcon::ActivationReason reason) {
            for (quint32 m : messagesFor(reason))
                NotifyArea::deliverCallback(record, m);
        });
    }
    icon->show();
    // Registered only after a successful add, so Delete answers false for any key that Add
    // refused.
    m_icons.emplace(key, icon);
    return true;
}
