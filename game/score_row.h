#pragma once
// A row of the door's score tables, shared by the limit busters' screen and the league's.

#include <cstdint>
#include <string_view>

// One row of the limit busters' table and its like: the name at column 1, "$" and the amount at
// column 30, `last` at `last_column`, each followed by a line end.
void show_score_row(int row, std::string_view name, std::int32_t amount, int last_column,
                    std::string_view last);
