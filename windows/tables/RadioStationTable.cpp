/*
 * Builds the radio menu once from two embedded texts: the menu without values, and a stream table
 * whose URLs are checked by the URL rule.
 */
#include "RadioStationTable.h"

#include "UrlRules.h"

namespace embedded {
std::string_view kRadioMenuTsv();
std::string_view kRadioStreamsTsv();
} // namespace embedded

namespace RadioStationTable {

const MenuTable& table()
{
    // Built on the first call; a bad embedded row throws here, at first use.
    static const MenuTable menu(MenuTable::Source{"radio-menu", embedded::kRadioMenuTsv(), false, "radio-streams",
                                                  embedded::kRadioStreamsTsv(), urlrules::isTableUrl,
                                                  "an http, https, rtsp or mms URL with a host"});
    return menu;
}

const QString* find(const QString& key) { return table().value(key); }

// Fixed when the program is built: a non-zero macro value selects the packager's table.
bool hasPackagerTable() { return LUMIVO_PACKAGER_RADIO_STREAMS != 0; }

} // namespace RadioStationTable
