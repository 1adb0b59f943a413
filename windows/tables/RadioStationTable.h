#pragma once

#include "MenuTable.h"

#include <QString>

// The radio window's station menus (gn, gat, gwdt) with each station's stream address, in menu
// order. A row's value is the URL the player opens unchanged.
namespace RadioStationTable {

inline constexpr int StationCount = 227; // station items in the menus
inline constexpr int EntryCount = 226;   // stations with an address: all but twtblxyydt

const MenuTable& table();

// The station's URL; nullptr for twtblxyydt (no address: choosing it does nothing), sub-menus and
// unknown keys. Exact, case-sensitive.
const QString* find(const QString& key);

// True when the build replaced the address table with a packager's file, whose hosts and URL
// forms are the packager's choice.
bool hasPackagerTable();

} // namespace RadioStationTable
