/*
 * Looks up the month's words for a title, each with a trailing blank so that the year can follow
 * directly: month 3 reads index 2, "for March ".
 */
#include "game/month_title.h"

#include <array>
#include <string_view>

namespace {

constexpr std::array<std::string_view, 12> MONTH_TITLES = {
    "for January ",   "for February ", "for March ",    "for April ",
    "for May ",       "for June ",     "for July ",     "for August ",
    "for September ", "for October ",  "for November ", "for December "};

}  // namespace

std::string month_title(std::int32_t month) {
    if (month < 1 || month > 12) return "";
    return std::string(MONTH_TITLES[static_cast<std::size_t>(month - 1)]);
}
