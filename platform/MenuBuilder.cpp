#include "MenuBuilder.h"

#include "Form.h"
#include "HostServices.h"
#include "LinkLabel.h"
#include "Services.h"
#include "WindowRegistry.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSet>

namespace menus {

// Turns menu rows into menus and actions, and actions into behaviour. build first collects every
// name used as a parent. It then walks the rows in order, making a QMenu for each parent and a
// QAction for every other row, and records them by name in Menus. bind connects each ActionRow to
// a built action or to a LinkLabel child of the same name. Each connection leads to run(), which
// hands the verb to the window registry, the form or the host. install is bind whose leftovers are
// reported.
Menus build(QWidget* owner, QMenuBar* bar, const QList<MenuRow>& rows)
{
    // A first pass is needed because a row becomes a menu only when some row, possibly a later
    // one, names it as its parent.
    QSet<QString> parents;
    for (const MenuRow& row : rows)
        if (!row.parent.isEmpty())
            parents.insert(row.parent);

    Menus made;
    for (const MenuRow& row : rows) {
        // The parent must already be built; in release builds, where the assert is gone, a row
        // whose parent comes later is placed as if it were top-level.
        QMenu* parentMenu = row.parent.isEmpty() ? nullptr : made.m_menus.value(row.parent);
        Q_ASSERT_X(row.parent.isEmpty() || parentMenu, "menus::build", "a parent row must come before its items");
        if (parents.contains(row.name)) {
            auto* menu = new QMenu(row.caption, owner);
            menu->setObjectName(row.name);
            if (parentMenu)
                parentMenu->addMenu(menu);
            else if (bar)
                bar->addMenu(menu);
            // Without a bar a top-level menu is attached nowhere and is reachable only through
            // titles(), as a pop-up of owner.
            if (!parentMenu)
                made.m_titles.push_back(menu);
            made.m_menus.insert(row.name, menu);
            // A menu's own action is recorded too, so bind can tie an action row to a menu by its
            // name.
            made.m_actions.insert(row.name, menu->menuAction());
            continue;
        }
        // A separator carries no text: a style would draw it as a heading beside the line.
        const bool separator = row.caption == u"-";
        auto* action = new QAction(separator ? QString() : row.caption, owner);
        action->setObjectName(row.name);
        if (separator)
            action->setSeparator(true);
        if (!row.shortcut.isEmpty()) {
            action->setShortcut(row.shortcut);
            action->setShortcutContext(Qt::WindowShortcut);
            owner->addAction(action); // the shortcut works with every menu closed
        }
        if (parentMenu)
            parentMenu->addAction(action);
        else if (bar)
            bar->addAction(action);
        // QHash::insert replaces, so with duplicate names the later row wins every lookup.
        made.m_actions.insert(row.name, action);
    }
    return made;
}

void run(Form* owner, const ActionRow& action)
{
    switch (action.verb) {
    case Verb::Switch:
        WindowRegistry::instance().switchFrom(owner, action.target);
        return;
    case Verb::Open:
        WindowRegistry::instance().show(action.target);
        return;
    case Verb::Reload:
        owner->reloadContent();
        return;
    case Verb::Link:
        openLink(owner->services().host, action.target);
        return;
    case Verb::Handler:
        // A Handler row without a function does nothing.
        if (action.handler)
            action.handler();
        return;
    }
}

QStringList bind(Form* owner, const Menus& built, const QList<ActionRow>& actions)
{
    QStringList missing;
    for (const ActionRow& row : actions) {
        // The row is captured by copy, handler included; connecting with owner as context drops
        // the connection when the window is destroyed.
        const auto fire = [owner, row] { run(owner, row); };
        // A menu item wins over a link label of the same name.
        if (QAction* action = built.action(row.name))
            QObject::connect(action, &QAction::triggered, owner, fire);
        else if (auto* label = owner->findChild<LinkLabel*>(row.name))
            QObject::connect(label, &LinkLabel::Click, owner, fire);
        else
            missing.push_back(row.name);
    }
    return missing;
}

void install(Form* owner, const Menus& built, const QList<ActionRow>& actions)
{
    const QStringList missing = bind(owner, built, actions);
    if (missing.isEmpty())
        return;
    // Every missing name is listed in one line, separated by commas.
    qCritical("lumivo: %s has no item or link label named %s", owner->metaObject()->className(),
              qPrintable(missing.join(QStringLiteral(", "))));
    // Compiled out in release builds, where the rows that were found stay bound.
    Q_ASSERT_X(false, "menus::install", "an action row without its item");
}

} // namespace menus
