/*
 * Runs the commands that steer a command file while it is read: waits, conditions that skip lines,
 * the check of a recorded window against the present one, and the early end of the file. RDCO25
 * picks the work by the second command letter and reports through its result. Device and parameter
 * conditions each own a skip flag and a branch flag in echo_block, and each kind stands still
 * while the other is skipping. The statement reader tests the same two skip flags and drops every
 * line that does not start with letter code 25, so the conditions here are what ends a skip.
 */
#include "app/commands/command_file_group.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "analysis/parameter_changer.hpp"
#include "common/control_block.hpp"
#include "common/device_kind.hpp"
#include "common/device_table.hpp"
#include "common/file_name_block.hpp"
#include "common/panel_state.hpp"
#include "common/parameter_block.hpp"
#include "devices/raster/raster_commands.hpp"
#include "platform/record_format.hpp"
#include "render/picture/model_slots.hpp"
#include "shell/character_table.hpp"
#include "shell/command_reader.hpp"
#include "shell/keyboard.hpp"
#include "shell/log_echo.hpp"
#include "shell/messages.hpp"
#include "shell/tokenizer.hpp"
#include "shell/unbuilt_services.hpp"

namespace gittron {

namespace {

// Gives the codes the reader stores in command_letters: 'A' is 1, 'D' is 4 and 'Z' is 26.
constexpr int32_t letter(char c) { return c - 'A' + 1; }

// A scan column from 2 to 80 means more text waits on the line; 81 or 82 means it is used up.
bool last_statement_of_line() { return !(item_list.scan_column >= 2 && item_list.scan_column <= 80); }

// First separator class behind the command word.
int32_t separator_behind_command() {
    // The last command word sits just before the first argument. With a one-word command the index
    // is 2 but the item count is 1, so the range check returns 0, no separator.
    const int32_t index = command_reader.first_argument_index - 1;
    if (index < 1 || index > item_list.item_count) return 0;
    return std::abs(item_list.item_types[index]) % 100;
}

// Shading condition of '+' (units digit 0) and '*' (units digit not 0).
bool shading_matches(int32_t sep) {
    if (sep == kSepPlus) return device_table.shading_units == 0;
    if (sep == kSepStar) return device_table.shading_units != 0;
    return true;
}

// A condition that fails leaves branch as it was, so the later "else" form can still see that an
// earlier condition held.
void set_condition(int32_t& skip, int32_t& branch, bool holds) {
    if (command_reader.negated_word_flag != 0) holds = !holds;
    if (holds) {
        skip = 0;
        branch = 1;
    } else {
        skip = 1;
    }
}

// Sets the device flags from up to three numbers. Without a number it either tests the shading
// alone, behind '+' or '*', or ends the skip; a negative first number is the "else".
void device_condition(int32_t& result) {
    CommandReaderBlock& r = command_reader;
    EchoBlock& e = echo_block;
    if (!last_statement_of_line()) {
        result = kGroupUnrecognised;
        return;
    }
    // Conditions nested in a part that a parameter condition skips must not touch the device
    // flags, which may belong to an outer condition.
    if (e.parameter_skip != 0) return;
    const int32_t sep = separator_behind_command();
    if (r.argument_count == 0) {
        if (sep == kSepPlus || sep == kSepStar) {
            set_condition(e.device_skip, e.device_branch, shading_matches(sep));
        } else {
            e.device_skip = 0;
        }
        return;
    }
    // The "else" form: its lines are skipped if an earlier branch has run, and run if none has.
    if (r.integer_arguments[1] < 0) {
        e.device_skip = e.device_branch != 0 ? 1 : 0;
        return;
    }
    const int32_t d = chosen_device_number();
    const int32_t res = device_table.resolution_code;
    // Joins device number and resolution code: device 4 with resolution 12 gives 412, with
    // resolution 3 gives 43, and with 0 gives 41.
    const int32_t code = res >= 10 ? 100 * d + res : 10 * d + std::max(res, 1);
    const bool bang = r.command_variant_flag != 0;
    const int32_t n = std::min(r.argument_count, 3);
    int32_t v[4] = {0, 0, 0, 0};
    for (int32_t k = 1; k <= n; ++k) {
        int32_t x = r.integer_arguments[k];
        // A first number ending in 0 is moved to the lowest code, as resolution 0 is coded as 1:
        // 40 becomes 41 and -40 becomes -41.
        if (k == 1 && x % 10 == 0) x = x >= 0 ? x + 1 : x - 1;
        // 42 is compared as 411, the code that device 4 has with resolution 11; the next line
        // turns 44 into 413 likewise. The sign is kept because it marks a range end.
        if (std::abs(x) == 42) x = x < 0 ? -411 : 411;
        if (std::abs(x) == 44) x = x < 0 ? -413 : 413;
        // The shift goes away from zero, so 41 becomes 1041 and a range end of -45 becomes -1045.
        if (bang) x = x < 0 ? x - 1000 : x + 1000;
        v[k] = x;
    }
    const auto matches = [d, code](int32_t x) { return x == d || x == code; };
    const auto in_range = [d, code](int32_t lo, int32_t hi) {
        return (d >= lo && d <= hi) || (code >= lo && code <= hi);
    };
    bool holds = false;
    // A negative second number closes a range: 41 -45 holds for device 4 with resolution 3, whose
    // code 43 lies between 41 and 45. A third number is one more alternative.
    if (n >= 2 && v[2] < 0) {
        holds = in_range(v[1], -v[2]);
        if (n >= 3) holds = holds || matches(v[3]);
    } else if (n >= 3 && v[3] < 0) {
        holds = matches(v[1]) || in_range(v[2], -v[3]);
    } else {
        for (int32_t k = 1; k <= n; ++k) holds = holds || matches(v[k]);
    }
    if (sep == kSepPlus || sep == kSepStar) holds = holds && shading_matches(sep);
    set_condition(e.device_skip, e.device_branch, holds);
}

void parameter_condition(int32_t& result) {
    EchoBlock& e = echo_block;
    if (!last_statement_of_line()) {
        result = kGroupUnrecognised;
        return;
    }
    // The counterpart of the test in device_condition: parameter flags stay untouched while a
    // device condition skips.
    if (e.device_skip != 0) return;
    if (stand_in_parameters.quoted_text_flag <= 0) {
        e.parameter_skip = 0;
        return;
    }
    const std::string_view text = file_name_block.quoted_text.slice(1, 6);
    if (text.substr(0, 2) == "-1") {
        e.parameter_skip = e.parameter_branch != 0 ? 1 : 0;
        return;
    }
    bool holds = false;
    for (int i = 1; i <= 3; ++i) holds = holds || file_name_block.echo_parameters[i] == text;
    // A star in the text also holds when the first parameter is blank, which lets a command file
    // supply a default case.
    if (text.find('*') != std::string_view::npos && file_name_block.echo_parameters[1].blank()) holds = true;
    set_condition(e.parameter_skip, e.parameter_branch, holds);
}

// Both limits belong to the range, hence the + 1: limits 0 and 1023 give a width of 1024.
int32_t packed_width(int32_t packed) { return limit_max(packed) - limit_min(packed) + 1; }

void window_line() {
    CommandReaderBlock& r = command_reader;
    StandInParameterWords& p = stand_in_parameters;
    if (echo_block.replay_level_argument == 1) return;
    const int32_t unit = control_block.next_replay_unit;
    // The size of the mark names the replay unit that set it, and its sign tells whether scaling
    // was needed (positive) or not (negative). A window line from another unit is refused as a
    // replay error.
    if (p.window_adaptation_mark != 0 && std::abs(p.window_adaptation_mark) != unit) {
        r.replay_error_state = 1;
        WRITS(kMessageEchoFromEchoFile);
        return;
    }
    RecordReader in(r.card_line.full());
    int32_t w = 0, h = 0;
    float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    // Fixed columns: nine are skipped, then come two integers of 12 columns and four reals of 8,
    // ending at column 65.
    in.x(9);
    if (!in.i(12, w) || !in.i(12, h) || !in.f(8, 3, x1) || !in.f(8, 3, x2) || !in.f(8, 3, y1) || !in.f(8, 3, y2)) {
        WRITS(kMessageReadOrFileError);
        return;
    }
    float ex = x2 - x1, ey = y2 - y1;
    const int32_t device = std::clamp(device_table.device_number, 1, kDeviceEntries);
    const DeviceEntry& entry = device_table.entry[device];
    const int32_t cur_w = packed_width(entry.x_limit), cur_h = packed_width(entry.y_limit);
    const int32_t rec_w = packed_width(w), rec_h = packed_width(h);
    // A window line that cannot be a recorded window (no extent, no size) is refused.
    if (!(ex > 0.0f) || !(ey > 0.0f) || cur_w <= 0 || cur_h <= 0 || rec_w <= 0 || rec_h <= 0 || w < 0 || h < 0) {
        WRITS(kMessageReadOrFileError);
        return;
    }
    p.window_adaptation_mark = -unit;
    float sx = (p.picture_right - p.picture_left) / ex;
    float sy = (p.picture_top - p.picture_bottom) / ey;
    float rx = static_cast<float>(rec_w) / static_cast<float>(cur_w);
    float ry = static_cast<float>(rec_h) / static_cast<float>(cur_h);
    p.recorded_width = w / kPackFactor;
    p.recorded_height = h / kPackFactor;
    // Deviations up to one percent count as equal, for the pixel sizes as well as for the picture
    // extents.
    const bool adapted = std::max(std::fabs(rx - 1.0f), std::fabs(ry - 1.0f)) > 0.01f ||
                         std::max(std::fabs(sx - 1.0f), std::fabs(sy - 1.0f)) > 0.01f;
    if (adapted) p.window_adaptation_mark = unit;
    if (std::fabs(sx - 1.0f) <= 0.01f) sx = 1.0f;
    if (std::fabs(sy - 1.0f) <= 0.01f) sy = 1.0f;
    if (!adapted) {
        p.picture_right = echo_block.saved_picture_extents[1];
        p.picture_top = echo_block.saved_picture_extents[2];
        ex = p.picture_right - p.picture_left;
        ey = p.picture_top - p.picture_bottom;
    }
    // At level 2 the two axes keep their own factors. Otherwise the smaller factor serves both:
    // with 1.2 across and 0.9 up, both become 0.9 and the right edge moves to 0.9 times the extent
    // from the left edge.
    if (echo_block.replay_level_argument != 2) {
        r.argument_count = 2;
        r.real_arguments[1] = 0.0f;
        if (sy < sx) {
            sx = sy;
            rx = ry;
            r.real_arguments[2] = ex;
            CHAPAR(50);
            p.picture_right = ex * sx + p.picture_left;
        } else {
            sy = sx;
            ry = rx;
            r.real_arguments[2] = ey;
            CHAPAR(51);
            p.picture_top = ey * sy + p.picture_bottom;
        }
    }
    if (adapted) {
        message_block.message_reals[1] = sx;
        message_block.message_reals[2] = sy;
        WRITS(echo_block.replay_level_argument == 2 ? kMessageParameterFactors : kMessageParameterFactor);
    }
}

// Y C: keeps the pen and the colour mode the user chose, so that the "S C 1000" that ends
// a repeat line puts them back after the one-colour picture in between.
void save_pen() {
    ParameterBlock& p = parameters;
    p.saved_pen_main_colour = p.line_main_colour;
    p.saved_pen_step = p.line_step;
    p.saved_colour_mode = p.colour_mode_copy;
    p.saved_pen_flag = 1;
}

}  // namespace

void RDCO25(int32_t& result) {
    CommandReaderBlock& r = command_reader;
    EchoBlock& e = echo_block;
    result = kGroupDone;
    const int32_t second = r.command_letters[2];
    const bool keyboard = control_block.current_input_unit == control_block.keyboard_unit;
    // From the keyboard only the pen-saving command acts; the others return as done, without a
    // message.
    if (keyboard && second != letter('C')) return;
    const bool skipping = e.device_skip != 0 || e.parameter_skip != 0;
    // These four letters must get through a skip: D and P can end it, and their own checks decide
    // whether they may.
    if (skipping && second != letter('D') && second != letter('P') && second != letter('M') && second != letter('S')) {
        return;
    }
    switch (second) {
        case letter('T'): {
            if (r.replay_error_state != 0) return;
            // When the picture is made in tiles, the wait takes place for the first tile only.
            if (panel_state.enhancement_factor != 0 && (panel_state.tile_column != 0 || panel_state.tile_row != 0)) {
                return;
            }
            const int32_t i1 = r.integer_arguments[1];
            // A number below -1 asks for the return key, and -1 does so only if no window mark is
            // set. Zero or more waits for that value, capped at 100.
            if (i1 < -1 || (i1 == -1 && stand_in_parameters.window_adaptation_mark == 0)) {
                WRITS(kMessagePressReturn);
            } else if (i1 >= 0) {
                WAITSL(std::min(r.real_arguments[1], 100.0f));
            }
            return;
        }
        case letter('C'):
            save_pen();
            return;
        case letter('D'):
            device_condition(result);
            return;
        case letter('P'):
            parameter_condition(result);
            return;
        case letter('M'):
            return;
        case letter('R'):
            if (r.argument_count == 0) {
                result = kGroupEndCommandFile;
            } else if (stand_in_parameters.window_adaptation_mark != 0) {
                // With an argument the file ends only if a window line has set the mark, and then
                // with the error state raised for the reader to pass on.
                WRITS(kMessageResxFromEchoFile);
                r.replay_error_state = 1;
                result = kGroupEndCommandFile;
            }
            return;
        case letter('F'):
            panel_state.text_pick_word = 0;
            return;
        case letter('W'):
            window_line();
            return;
        case letter('J'):
            merge_tiles_command();
            return;
        case letter('S'): {
            int32_t& flag = panel_state.system_echo_call_flag;
            // A flag above 1 is cleared first, whatever the argument. If no case applies, the flag
            // keeps its value.
            if (flag > 1) {
                flag = 0;
            } else if (r.integer_arguments[1] < 0) {
                flag = 0;
            } else if (replay_level() == 1 || r.integer_arguments[1] > 1) {
                flag = -1;
            }
            return;
        }
        case letter('K'):
            PARSAV(r.integer_arguments[1], r.integer_arguments[2], r.integer_arguments[3]);
            return;
        default:
            result = kGroupUnrecognised;
            return;
    }
}

}  // namespace gittron
