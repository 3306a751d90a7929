// The sleeper: its dialog, the sleep window and the indicator.
#pragma once

#include <cstdint>

namespace gittron {

// The Sleeper dialog; returns 2 (the start dialog stays open).
int SETSLP();

// Applies a sleeper time in seconds as the Sleeper dialog does: t <= 0 gives state t - 1
// (0 never, -1 indicator mode), t > 0 arms the sleeper; time and idle limit := t * 1000.
void apply_sleeper_seconds(int32_t seconds);

// The modal sleep window (WindowService::sleep_window) and the sleeper indicator
// (WindowService::sleeper_indicator).
void show_sleep_window();
void show_sleeper_indicator();
void close_sleeper_indicator();

}  // namespace gittron
