#pragma once
// The configuration utility's main flow.

int run_setup();
