#pragma once
// The month in the titles of the high-score screen and the score bulletins.

#include <cstdint>
#include <string>

// "for March " and so on for months 1..12; "" for any other month.
std::string month_title(std::int32_t month);
