/*
 * Lets the user place the cursor on the picture, or takes the place from a recorded cursor line,
 * and hands back a device position with the ending key. CURSOR tries replayed_position first;
 * failing that, it sets colour and start point, lets run_interactively work until a key or button
 * ends it, and converts the result to device units. Screen positions live in the cursor_start
 * words of the device table and device positions in its cursor_device words. The status word
 * carries the ending code through to cursor_words.key and the recorded line.
 */
#include "common/panel_state.hpp"
#include "devices/cursor.hpp"

#include <algorithm>
#include <cstdlib>

#include "common/blocks.hpp"
#include "common/control_block.hpp"
#include "common/device_table.hpp"
#include "common/parameter_block.hpp"
#include "common/scale_words.hpp"
#include "devices/device_layer.hpp"
#include "devices/text_area.hpp"
#include "platform/record_format.hpp"
#include "platform/runtime_units.hpp"
#include "platform/window.hpp"
#include "shell/command_reader.hpp"
#include "shell/graphics_window.hpp"
#include "shell/hooks.hpp"
#include "shell/keyboard.hpp"
#include "shell/log_echo.hpp"
#include "shell/text_lines.hpp"
#include "shell/unbuilt_services.hpp"

namespace gittron {

GITTRON_BLOCK(CursorWords, cursor_words);

namespace {

constexpr int32_t kStatusEsc = 1;
constexpr int32_t kLeftButton = 12;
constexpr int32_t kRightButton = 13;
// Shows the read-out line and lets the cursor run on, unlike the three codes above, which end it.
constexpr int32_t kReadout = 11;
constexpr int32_t kFromReplay = 10;

// Devices 1 and 2 take positions directly in screen pixels; higher numbers go through the factor
// and offset of the preview.
bool screen_device() { return device_table.device_number < 3; }

// A field of digits (with blanks and a sign): a blank field is no number here.
bool number_field(std::string_view field, int32_t& v) {
    if (field.find_first_not_of(' ') == std::string_view::npos) return false;
    RecordReader r(field);
    return r.i(static_cast<int>(field.size()), v);
}

// A cursor line of the command file being replayed, if the next line is one.
bool replayed_position() {
    CursorWords& c = cursor_words;
    const int32_t mark = stand_in_parameters.window_adaptation_mark;
    const int32_t in = control_block.current_input_unit;
    const int32_t pick = panel_state.text_pick_word;
    // Reading ahead needs mode 0, a mark, a pick word that is not negative and input from
    // somewhere other than the keyboard. The mark holds the unit number plus one with either sign,
    // so 8 and -8 both mean unit 7, and 0 means no unit.
    if (c.mode != 0 || mark == 0 || pick < 0 || in == control_block.keyboard_unit) return false;
    if (in == kBaseReplayUnit && pick != 0) return false;
    const int unit = std::abs(mark) - 1;
    std::string line;
    int32_t x = 0, y = 0, key = 0;
    const Io io = read_record(unit, line);
    if (io == Io::ok && read_cursor_line(line, x, y, key)) {
        device_table.cursor_device_x = x;
        device_table.cursor_device_y = y;
        c.key = key;
        hooks.RENCUR(-1);
        // Set after the hook, so that the recorded key is what the status word holds on return.
        control_block.status = key;
        c.result = kFromReplay;
        return true;
    }
    if (io != Io::error) backspace_unit(unit);  // the line stays for the command reader
    return false;
}

// Cursor screen position from the device position (clamped to the window).
void place_on_screen() {
    DeviceTable& t = device_table;
    const MonitorPreview& p = t.preview;
    int32_t x = t.cursor_device_x, y = t.cursor_device_y;
    if (!screen_device()) {
        // With factor 4 and x_min 10, device x 3000 becomes 3000 / 4 + 10 = 760. The clamp below
        // then pulls positions outside the window onto its edge.
        x = static_cast<int32_t>(static_cast<float>(x) / p.factor + static_cast<float>(p.x_min));
        y = static_cast<int32_t>(static_cast<float>(y) / p.factor + static_cast<float>(p.y_min));
    }
    t.cursor_start_x = std::clamp(x, limit_min(t.window_x_limit), limit_max(t.window_x_limit));
    t.cursor_start_y = std::clamp(y, limit_min(t.window_y_limit), limit_max(t.window_y_limit));
}

void pointer_to_cursor() {
    // MOUSEP(5) works from the mouse words, so they must hold the cursor position before the call.
    panel_state.mouse_x = device_table.cursor_start_x;
    panel_state.mouse_y = device_table.cursor_start_y;
    MOUSEP(5);
}

// Device position of the cursor screen position.
void device_position(int32_t& x, int32_t& y) {
    const DeviceTable& t = device_table;
    x = t.cursor_start_x;
    y = t.cursor_start_y;
    if (screen_device()) return;
    const MonitorPreview& p = t.preview;
    // Inverse of place_on_screen: with factor 4 and x_min 10, screen x 760 gives 750 * 4 + 1 =
    // 3001, and 3001 / 4 + 10 truncates back to 760. The added 1 keeps that truncation from losing
    // a pixel when the product rounds low.
    x = static_cast<int32_t>(static_cast<float>(x - p.x_min) * p.factor + 1.0f);
    y = static_cast<int32_t>(static_cast<float>(y - p.y_min) * p.factor + 1.0f);
}

// The read-out line: pixels, cm on the paper, model units and cm from the picture centre.
void read_out(int k, bool& shown) {
    shown = true;
    const DeviceTable& t = device_table;
    const DeviceEntry& e = t.entry[std::clamp(t.device_number, 1, kDeviceEntries)];
    int32_t sx = 0, sy = 0;
    device_position(sx, sy);
    // A scale that is zero or negative is replaced by 1 to keep the divisions below defined; a
    // zero scale factor is treated the same way further down.
    const float s = t.picture_scale > 0.0f ? t.picture_scale : 1.0f;
    const PictureFrame& f = t.frame;
    // The pixels of the tiles to the left are added before dividing by the pixels per cm. At 40
    // per cm, column 1 of tiles 800 pixels wide and sx 400 give 1200 / 40 = 30 cm; then the tile
    // shift is added and the margin taken off.
    const float paper_x = (static_cast<float>(f.pixel_width * panel_state.tile_column + sx)) / s + f.tile_shift_x - e.x_margin;
    const float paper_y = (static_cast<float>(f.pixel_height * panel_state.tile_row + sy)) / s + f.tile_shift_y - e.y_margin;
    // For k = 0 the two FACBER calls bracket the reading of the scale factor, so the model
    // coordinates must be worked out between them.
    if (k == 0) hooks.FACBER(1);
    const float centre_x = static_cast<float>(sx) / s - t.centre_x;
    const float centre_y = static_cast<float>(sy) / s - t.centre_y;
    const float scale = scale_factor() != 0.0f ? scale_factor() : 1.0f;
    const float model_x = centre_x / scale, model_y = centre_y / scale;
    if (k == 0) hooks.FACBER(2);
    // The text line is written with graphics off, in step with the on and off that CURSOR does for
    // the same k.
    if (k < 2) GRAFTM(GraphicsService::off);
    show_line(RecordWriter()
                  .lit(" Px:")
                  .i(6, t.cursor_start_x)
                  .i(6, t.cursor_start_y)
                  .lit("   CM:")
                  .f(6, 2, paper_x)
                  .f(6, 2, paper_y)
                  .lit("   A:")
                  .f(7, 2, model_x)
                  .f(7, 2, model_y)
                  .lit("   cm:")
                  .f(7, 2, centre_x)
                  .f(7, 2, centre_y)
                  .str());
    if (k < 2) GRAFTM(GraphicsService::on);
}

// One step of the cursor on the screen; false when it reached an edge of the preview.
void step(int32_t& dx, int32_t& dy) {
    // Moves the cursor inside the window and takes the mouse pointer along. A coordinate at or
    // past the edge of the preview gets its step cleared through the reference; once both steps
    // are zero, run_interactively goes back to polling the mouse.
    DeviceTable& t = device_table;
    const MonitorPreview& p = t.preview;
    // A short pause between steps, timed on the clock.
    WAITSL(0.003f);
    const int32_t x = std::clamp(t.cursor_start_x + dx, limit_min(t.window_x_limit), limit_max(t.window_x_limit));
    const int32_t y = std::clamp(t.cursor_start_y + dy, limit_min(t.window_y_limit), limit_max(t.window_y_limit));
    t.cursor_start_x = x;
    t.cursor_start_y = y;
    if (x <= p.x_min || x >= p.x_max) dx = 0;
    if (y <= p.y_min || y >= p.y_max) dy = 0;
    pointer_to_cursor();
}

// The interactive part: until a key or a button ends it.
void run_interactively(int k, bool& read_out_shown) {
    CursorWords& c = cursor_words;
    int32_t& status = control_block.status;
    int32_t dx = 0, dy = 0;
    // A pass without motion polls the mouse for a new position; a pass with motion skips the poll
    // and goes on from the last step. A nonzero status is acted on as it stands, and the keyboard
    // is read when the status is 0.
    for (;;) {
        if (dx == 0 && dy == 0) {
            // Without a display nothing else can end the cursor: it ends as by Esc.
            if (!input_may_come()) {
                status = kStatusEsc;
                return;
            }
            // Cleared first, so that a code left by an earlier call can neither steer nor end the
            // cursor.
            status = 0;
            WINFUN(WindowService::clear_key_code);
            if (status != 0) return;
            MOUSEP(3);
            device_table.cursor_start_x = panel_state.mouse_x;
            device_table.cursor_start_y = panel_state.mouse_y;
            if (c.mode < 0) return;
        }
        if (status == 0) {
            KEYCHK(key_check::read_key);
            if (c.mode > 0) {
                // The key stays in shell_words.key_code and the status is cleared: 8, 13 and codes
                // above 31 end the cursor with status 0, while other keys leave it where it is.
                status = 0;
                const int32_t key = shell_words.key_code;
                if (key == 8 || key == 13 || key > 31) return;
            }
        }
        switch (status) {
            case kStatusEsc:
            case kLeftButton:
            case kRightButton: return;
            case 0: break;
            // Codes 3 to 5, and the default to the right, add to the step: while the status word
            // keeps the code, dx runs -1, -2, -3 and the cursor speeds up until step clears it at
            // an edge. Codes 6 to 9 set a step of one pixel.
            case 3: dx -= 1, dy = 0; break;
            case 4: dy -= 1, dx = 0; break;
            case 5: dy += 1, dx = 0; break;
            case 6: dx = -1, dy = 0; break;
            case 7: dx = 1, dy = 0; break;
            case 8: dy = 1, dx = 0; break;
            case 9: dy = -1, dx = 0; break;
            case 10: dx = dy = 0; break;
            case kReadout:
                read_out(k, read_out_shown);
                dx = dy = 0;
                break;
            default: dx += 1, dy = 0; break;
        }
        if (dx != 0 || dy != 0) {
            step(dx, dy);
            // Codes from 6 up move the cursor once: the step is dropped, so the next pass polls
            // again.
            if (status >= 6) dx = dy = 0;
        }
    }
}

}  // namespace

// Position 120, 45 with key 12 gives "#   120    45 12": 16 characters, the least that
// read_cursor_line accepts.
std::string cursor_line(int32_t x, int32_t y, int32_t key) {
    return RecordWriter().lit("#").i(6, x).i(6, y).i(3, key).str();
}

bool read_cursor_line(std::string_view line, int32_t& x, int32_t& y, int32_t& key) {
    // Text after column 15 (counted from 0) is ignored. A later field can fail after x has been
    // filled, so the outputs count only when the result is true.
    if (line.size() < 16 || line[0] != '#') return false;
    return number_field(line.substr(1, 6), x) && number_field(line.substr(7, 6), y) &&
           number_field(line.substr(13, 3), key);
}

void CRSCOL() {
    // The colour code packs two numbers: 12006 means 12 steps and 6 main colours.
    const int32_t scc = std::abs(device_table.screen_colour_code);
    const int32_t steps = scc / 1000, mains = scc % 1000;
    const int32_t b = parameters.background_brightness;
    int32_t s = parameters.cursor_step;
    // With no step chosen, the background brightness decides: at 12 steps, brightness 0 gives 128
    // / 256 * 12 = 6, brightness 127 gives 0 and 128 gives 12.
    if (s == 0) s = static_cast<int32_t>(static_cast<float>(256 - (b + 128) % 256) / 256.0f * static_cast<float>(steps));
    // A main colour typed far out of range must not overflow the pen word.
    const int64_t word = (static_cast<int64_t>(parameters.cursor_main_colour) - 1) * steps + s + 1;
    // Main colour 3 with step 6 of 12 gives 2 * 12 + 6 + 1 = 31.
    pen.pen_word = static_cast<int32_t>(std::clamp<int64_t>(word, INT32_MIN, INT32_MAX));
    // These three tests run in order and the last one that applies wins, so their order matters.
    if (steps < 3 && s == 0) pen.pen_word = b > 144 ? parameters.palette_size : 1;
    if (parameters.cursor_main_colour > mains) pen.pen_word = parameters.palette_size;
    if (parameters.cursor_main_colour == 0 && parameters.cursor_step > 0) pen.pen_word = 1;
}

void CURSOR(int k) {
    CursorWords& c = cursor_words;
    const int ka = std::abs(k);
    int32_t& status = control_block.status;
    // 1. A replayed cursor line gives the position at once.
    if (replayed_position()) return;
    int32_t& pick = panel_state.text_pick_word;
    // Made negative after the replay attempt, so that a nonzero pick word stops later calls from
    // reading ahead until it is positive again.
    pick = -std::abs(pick);
    // 2.
    CRSCOL();
    if (ka < 2) GRAFTM(GraphicsService::on);
    c.result = 0;
    // 3.
    if (c.mode != -1) {
        place_on_screen();
        if (ka == 2) pointer_to_cursor();
    }
    bool read_out_shown = false;
    // Runs a further round just when a position beside the panel's picture has been refused.
    for (;;) {
        // 4.
        run_interactively(ka, read_out_shown);
        // 6.
        device_position(device_table.cursor_device_x, device_table.cursor_device_y);
        if (ka < 2) GRAFTM(GraphicsService::off);
        if (read_out_shown) TXTWDW(1);
        // 7. With the control panel: a position on the panel's picture ends the cursor;
        // one beside the picture is refused.
        if (c.mode == 0 && panel_state.panel_active != 0 && status != kStatusEsc) {
            const DeviceTable& t = device_table;
            const int32_t x = t.cursor_start_x, y = t.cursor_start_y;
            if (x > c.panel_x_min && x < c.panel_x_max && y > c.panel_y_min && y < c.panel_y_max) {
                // The status becomes Esc before it is copied to the key, so a point on the panel's
                // picture is recorded with key 1.
                status = kStatusEsc;
            } else if (x < t.preview.x_min || y > t.preview.y_max) {
                SOUNDG();
                // Graphics went off after the last round, so they go on again before the cursor
                // resumes.
                if (ka < 2) GRAFTM(GraphicsService::on);
                continue;
            }
        }
        break;
    }
    c.key = status;
    // 8. Every position taken goes into the log and, while recording, the Echo file.
    if (c.mode != 0) return;
    const std::string line = cursor_line(device_table.cursor_device_x, device_table.cursor_device_y, c.key);
    // The log line is left out when the second command letter word is 12 and the protocol switch
    // is set; the Echo line below does not depend on that.
    if (!(command_reader.command_letters[1] == 12 && control_block.protocol_switch != 0)) write_log_line(line);
    if (control_block.recording_flag != 0) {
        write_echo_line(line);
        control_block.recorded_line_count += 1;
    }
}

}  // namespace gittron
