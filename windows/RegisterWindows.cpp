/*
 * Registers each of the eight window classes with the window registry, keyed by its class name, so
 * that other code can reach a window by that name (SiteHelpMenu's about item names "Form2").
 */
#include "RegisterWindows.h"

#include "Form1.h"
#include "Form2.h"
#include "Form3.h"
#include "Form4.h"
#include "Form5.h"
#include "Form6.h"
#include "Form7.h"
#include "Form8.h"
#include "WindowRegistry.h"

void registerWindows()
{
    // The registry is the process-wide instance, so these registrations hold for every later
    // lookup made through instance().
    WindowRegistry& registry = WindowRegistry::instance();
    registry.registerWindow<Form1>(QStringLiteral("Form1"));
    registry.registerWindow<Form2>(QStringLiteral("Form2"));
    registry.registerWindow<Form3>(QStringLiteral("Form3"));
    registry.registerWindow<Form4>(QStringLiteral("Form4"));
    registry.registerWindow<Form6>(QStringLiteral("Form6"));
    registry.registerWindow<Form7>(QStringLiteral("Form7"));
    registry.registerWindow<Form8>(QStringLiteral("Form8"));
    registry.registerWindow<Form5>(QStringLiteral("Form5"));
}
