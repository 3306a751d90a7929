/*
 * Reads gtn99win.ini into shell_words by line position, not by keyword: five value lines, then one
 * editor line. Leading '#' lines are skipped first; the numbered loop then takes one value per
 * record. Settings stored before a bad line stay in force, and once the unit is open each way out
 * closes it.
 */
#include "shell/window_settings.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "common/control_block.hpp"
#include "common/directory_table.hpp"
#include "platform/record_format.hpp"
#include "platform/runtime_units.hpp"
#include "shell/file_manager.hpp"

namespace gittron {

namespace {

// Largest sleeper time in seconds (keeps the milliseconds inside 32 bits).
constexpr int32_t kLongestSleep = 2000000;
// Keeps the cast to int32_t in read_value inside its range.
constexpr float kLargestValue = 1.0e9f;

// A value line (8X,F8.0) as an integer (value + 0.1 with its sign, truncated).
// False on a bad line, which ends the reading.
bool read_value(const std::string& line, float& value, int32_t& whole) {
    RecordReader reader(line);
    reader.x(8);
    if (!reader.f(8, 0, value)) return false;
    if (!std::isfinite(value) || std::fabs(value) > kLargestValue) return false;
    // The 0.1 absorbs values just short of a whole number: 2.95 becomes 3.05 and gives 3, -2.95
    // gives -3.
    whole = static_cast<int32_t>(value + std::copysign(0.1f, value));
    return true;
}

}  // namespace

void WININI() {
    // Cleared before the file is looked for, so an early return leaves no editor command behind.
    shell_words.editor_command.clear();
    const std::string name = std::string(directory_table.folder(kUserFolder)) + "gtn99win.ini";
    int32_t result = 0;
    OPENF(1, 0, name, "OLD", result);
    if (result != 0) return;
    const int unit = control_block.next_replay_unit;
    OPENF(2, unit, name, "READONLY", result);
    if (result != 0) return;

    std::string line;
    // Comment lines at the top.
    for (;;) {
        if (read_record(unit, line) != Io::ok) {
            CLOSEF(unit);
            return;
        }
        if (line.empty() || line[0] != '#') break;
    }
    backspace_unit(unit);

    for (int n = 1;; ++n) {
        if (read_record(unit, line) != Io::ok) break;
        float value = 0.0f;
        int32_t whole = 0;
        if (!read_value(line, value, whole)) break;
        switch (n) {
            case 1:
                // Zero or a negative number keeps the present width, 1 to 99 stores 0, and 100 or
                // more is taken as it is. The height works alike with 67 as its limit.
                if (whole > 0) shell_words.start_width = whole < 100 ? 0 : whole;
                break;
            case 2:
                if (whole > 0) shell_words.start_height = whole < 67 ? 0 : whole;
                break;
            case 3:
                if (whole > 0) shell_words.window_mode += 1;
                break;
            case 4:
                break;
            case 5:
                // Tests value, not whole, because -0.5 truncates to 0 but still counts as
                // negative. The time -1001 then fails the test against 999 below, so state -2
                // stays.
                if (value < 0.0f) {
                    shell_words.sleeper_state = -2;
                    shell_words.sleeper_time = -1001;
                } else {
                    // Capping before multiplying avoids overflow: 2000000 gives 2000000000, which
                    // still fits. A line with 30 gives 30000 and state 0; a line with 0 gives time
                    // 0 and leaves the state alone.
                    shell_words.sleeper_time = std::min(whole, kLongestSleep) * 1000;
                }
                shell_words.idle_limit = shell_words.sleeper_time;
                if (shell_words.sleeper_time > 999) shell_words.sleeper_state = 0;
                break;
            default:
                break;
        }
        if (n == 5) {
            // The editor line.
            if (read_record(unit, line) != Io::ok) {
                shell_words.editor_flag = 0;
                break;
            }
            // A blank or '#' line leaves editor_flag as it was; only a missing record clears it.
            if (!line.empty() && line[0] != '#') {
                if (FixedText<80>::fits(line)) {
                    shell_words.editor_command = line;
                    shell_words.editor_flag = 1;
                } else {
                    std::fprintf(stderr, "*** gtn99win.ini: editor command longer than 80 characters ignored\n");
                }
            }
        }
    }
    CLOSEF(unit);
}

}  // namespace gittron
