/*
 * Echoes the message line through WRTE and formats a slot value into six columns. SURFWR reads and
 * updates panel_echo, so an echo depends on the one before it; SURFNO keeps no state and relies on
 * fixed_text returning an empty text to signal that a number did not fit.
 */
#include "panel/input_line.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/blocks.hpp"
#include "common/parameter_block.hpp"
#include "shell/messages.hpp"
#include "shell/text_lines.hpp"

namespace gittron {

GITTRON_BLOCK(PanelEchoWords, panel_echo);

void SURFWR(int32_t n) {
    FixedText<kMessageLineWidth>& line = message_block.message_line;
    int32_t m = std::clamp(n, 0, kMessageLineWidth);
    while (m > 1 && line.at(m) == ' ') --m;
    const int32_t row = parameters.echo_row;
    int32_t shown = m;
    if (row == panel_echo.previous_row) {
        // Ten columns followed by six on the same row write ten, with columns 7 to 10 blank. The
        // padded length is what gets kept, so it cannot shrink while the row stays the same.
        shown = std::max(m, panel_echo.previous_length);
        for (int32_t c = m + 1; c <= shown; ++c) line.at(c) = ' ';
    }
    if (shown > 0) WRTE(shown, 0);
    panel_echo.previous_length = shown;
    panel_echo.previous_row = row;
}

namespace {

// v with d decimals in at most `width` columns, or "" when it needs more.
std::string fixed_text(double v, int d, int width) {
    char text[64];
    if (d == 0) {
        std::snprintf(text, sizeof text, "%*lld", width, static_cast<long long>(std::trunc(v)));
    } else {
        std::snprintf(text, sizeof text, "%*.*f", width, d, v);
    }
    const std::string s = text;
    return static_cast<int>(s.size()) <= width ? s : std::string();
}

}  // namespace

FixedText<6> SURFNO(int32_t kind, int32_t integer_value, float real_value, bool range_markers, int32_t slot) {
    // Room for the number: all six columns, or five behind a range marker.
    const int width = range_markers && (slot == 1 || slot == 2) ? 5 : 6;
    const int32_t decimals = std::abs(kind) % 10;
    std::string text;
    if (decimals == 0) {
        // An integer too wide for its columns is held at the nearest one that fits.
        const int64_t top = width == 6 ? 999999 : 99999;
        const int64_t bottom = width == 6 ? -99999 : -9999;
        text = fixed_text(static_cast<double>(std::clamp<int64_t>(integer_value, bottom, top)), 0, width);
    } else {
        const double v = real_value;
        int d = 4 - static_cast<int>(std::log10(std::max(std::fabs(v), 0.001)));
        if (v < 0.0) --d;
        if (range_markers) --d;
        d = std::clamp(d, 0, decimals);
        // 99.9999 with three decimals allowed starts at d = 3 but rounds to 100.000, seven
        // columns; the next pass gives 100.00, which fits.
        for (; d >= 0 && text.empty(); --d) text = fixed_text(v, d, width);
        if (text.empty()) {
            const double limit = width == 6 ? 999999.0 : 99999.0;
            // The negative limit is a tenth of the positive one because the minus sign takes a
            // column: -99999 against 999999.
            text = fixed_text(std::clamp(v, -limit / 10.0, limit), 0, width);
        }
    }
    if (width == 5) text = std::string(1, slot == 1 ? '>' : '<') + text;
    return FixedText<6>(text);
}

}  // namespace gittron
