#pragma once
// The sample TAMBLE.CTL and TAMBLE.CFG the door ships with (data/), built into tambleset: in a
// fresh door directory its questions offer their values rather than nothing.

#include <string_view>

std::string_view shipped_control_sample();
std::string_view shipped_settings_sample();
