/*
 * Selects the drawing device and sets up what other device routines read: classes, limits, scales,
 * colour words and the monitor preview. SETDEV packs the words in force into a DeviceChoice;
 * select_device finds the table entry, applies presets, calls SETXYP for bounds, frame and
 * preview, then initialises the device or shows what it holds. MONIT clears the screen or prepares
 * the preview, TWSIZE switches the text area and RESTCL puts the line colour back. Several
 * routines point the shared device words at the screen for a while and restore them afterwards.
 */
#include "common/panel_state.hpp"
#include "devices/colour_state.hpp"
#include "devices/device_selection.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/control_block.hpp"
#include "common/device_table.hpp"
#include "common/palette.hpp"
#include "common/parameter_block.hpp"
#include "common/scale_words.hpp"
#include "common/work_lists.hpp"
#include "devices/colour_model.hpp"
#include "devices/colour_steps.hpp"
#include "devices/device_layer.hpp"
#include "devices/device_writer.hpp"
#include "devices/pen_plot.hpp"
#include "devices/windows_printer.hpp"
#include "devices/text_area.hpp"
#include "platform/record_format.hpp"
#include "shell/command_reader.hpp"
#include "shell/graphics_window.hpp"
#include "shell/hooks.hpp"
#include "shell/log_echo.hpp"
#include "shell/messages.hpp"
#include "shell/text_lines.hpp"
#include "shell/unbuilt_services.hpp"

namespace gittron {

namespace {

int32_t trunc_int(float v) {
    // Written as negated tests so that NaN, which fails every comparison, also lands on
    // -2000000000 and does not reach the cast.
    if (!(v > -2.0e9f)) return -2000000000;
    if (!(v < 2.0e9f)) return 2000000000;
    return static_cast<int32_t>(v);
}

void set_name_part(FixedText<8>& name, int from, const char* text) {
    // Positions count from 1 and text past position 8 is cut off. Other positions keep their
    // characters, so the model part and the paper part of a name can be set separately.
    for (int i = 0; text[i] != '\0' && from + i <= 8; ++i) name.at(from + i) = text[i];
}

// The plot file of a file device drawn again on its monitor preview.
void replay_plot_file(int32_t number) { device_writer(kind_of_device_number(number)).replay(); }

// Paper size by the paper digit of a resolution code.
void paper_preset(DeviceEntry& e, int32_t code) {
    // The last digit repeats in groups of four: 1, 5 and 9 give A4, 2 and 6 give A3. Code 13 has
    // digit 3 and gives " A"; a last digit of 0 falls to the default, A4.
    const int r = ((code % 10) - 1) % 4 + 1;
    switch (r) {
        case 2: e.paper_width = 40.189f, e.paper_height = 27.46f, set_name_part(e.name, 7, "A3"); break;
        case 3: e.paper_width = 25.78f, e.paper_height = 19.804f, set_name_part(e.name, 7, " A"); break;
        case 4: e.paper_width = 41.388f, e.paper_height = 25.78f, set_name_part(e.name, 7, " B"); break;
        default: e.paper_width = 27.46f, e.paper_height = 19.205f, set_name_part(e.name, 7, "A4"); break;
    }
}

// Writes paper, line width, raster step and colour code for entry n. The code comes by reference
// because device 4 may replace it, and select_device stores the result back in the table.
void apply_presets(int n, int32_t& code) {
    DeviceTable& t = device_table;
    DeviceEntry& e = t.entry[n];
    if (n == 3 || (n >= 5 && n <= 8)) paper_preset(e, code);
    if (n == 3) {
        e.line_width = 0.033f;
        e.raster_step = 13;
        e.colour_code = 1006;
        set_name_part(e.name, 1, "HP-GL");
        // The tens digit picks the fineness: code 21 is A4 paper with tens digit 2, so line width
        // 0.011 and raster step 5.
        const int tens = code / 10;
        if (tens == 1) e.line_width = 0.017f, e.raster_step = 8;
        else if (tens == 2) e.line_width = 0.011f, e.raster_step = 5;
        else if (tens >= 3) e.line_width = 0.008f, e.raster_step = 4;
        if (t.shading_tens != 0) {
            e.colour_code = 1008;
            set_name_part(e.name, 1, "HPGL+");
        }
    }
    // Without shading units, devices 5 to 8 take over the colour code of the screen.
    if (n >= 5 && n <= 8 && t.shading_units == 0) e.colour_code = t.entry[t.screen_device].colour_code;
    if (n == 4) {
        // The short codes 2 and 4 are rewritten as 11 and 13, so the digits below can be read the
        // same way: the units digit for the paper, the tens digit for the resolution.
        if (code == 2) code = 11;
        else if (code == 4) code = 13;
        e.resolution_code = code;
        e.paper_width = 28.695f;
        e.paper_height = 18.459f;
        // 300 dots per inch are 300 / 2.54 = 118.11 per cm. Tens digit 0 keeps these units but
        // steps by two of them, which makes 150; from 2 up the units double to 236.22 for 600.
        e.units_per_cm = 118.11024f;
        e.line_width = 0.008467f;
        e.raster_step = 1;
        dot_raster.pcl_resolution = 300;
        set_name_part(e.name, 7, "A4");
        if (code % 10 == 3) {
            e.paper_width = 26.925f;
            e.paper_height = 19.052f;
            set_name_part(e.name, 7, " A");
        }
        const int tens = code / 10;
        if (tens == 0) {
            e.line_width = 0.016933f;
            e.raster_step = 2;
            dot_raster.pcl_resolution = 150;
        } else if (tens >= 2) {
            e.units_per_cm = 236.22047f;
            e.line_width = 0.004233f;
            e.raster_step = 1;
            dot_raster.pcl_resolution = 600;
        }
    }
}

void report_selection() {
    const DeviceTable& t = device_table;
    PCERS(0);
    WROUT(-1);
    show_line(RecordWriter()
                  .lit(" New Device: ")
                  .a(8, t.device_name.full())
                  .lit(" (Code:")
                  .i(2, pen.device_code)
                  .i(2, t.resolution_code)
                  .lit(")  Resolution: ")
                  .f(5, 3, t.line_width)
                  .str());
    WROUT(-1);
    show_line(" The following default values for this device have been reset:");
    show_line(RecordWriter()
                  .lit(" Colour Code :")
                  .i(3, parameters.colour_mode)
                  .x(3)
                  .lit("Shading Code:")
                  .i(3, parameters.shading_mode)
                  .x(3)
                  .lit("X-Limits:")
                  .f(7, 2, parameters.window_x_lo)
                  .f(7, 2, parameters.window_x_hi)
                  .str());
    show_line(RecordWriter()
                  .lit(" Main Colours:")
                  .i(3, parameters.main_colour_count)
                  .x(3)
                  .lit("Colour Steps:")
                  .i(3, parameters.colour_steps)
                  .x(3)
                  .lit("Y-Limits:")
                  .f(7, 2, parameters.window_y_lo)
                  .f(7, 2, parameters.window_y_hi)
                  .str());
    show_line(RecordWriter()
                  .lit(" Origo positioned at")
                  .f(6, 2, t.centre_x)
                  .f(6, 2, t.centre_y)
                  .lit(" (for fixed scale factor only)")
                  .str());
}

}  // namespace

int32_t device_units(float cm, float units_per_cm) {
    // Sizes in cm are decimal values: round the product to 1/1000 unit before truncating,
    // so 19.205 cm at 200 units gives 3841 whatever the float rounding of 19.205.
    const double product = static_cast<double>(cm) * static_cast<double>(units_per_cm);
    const double rounded = std::round(product * 1000.0) / 1000.0;
    // NaN and products of a thousand million or more in size give 0, which keeps the cast defined.
    if (!(rounded > -1.0e9) || !(rounded < 1.0e9)) return 0;
    return static_cast<int32_t>(rounded);
}

// One argument is a device number alone and three or more include the shading codes. Two
// arguments, and also none, count as a number with a resolution.
DeviceChoice::Typed typed_codes(int32_t argument_count) {
    if (argument_count == 1) return DeviceChoice::Typed::number;
    return argument_count >= 3 ? DeviceChoice::Typed::codes : DeviceChoice::Typed::resolution;
}

DeviceChoice choice_in_force(DeviceChoice::Typed typed) {
    const DeviceTable& t = device_table;
    return DeviceChoice{t.device_number, t.resolution_code, t.shading_tens, t.shading_units, typed};
}

// Expects the wanted number, resolution and shading digits to stand in the device table already;
// select_device writes the same words back before it resolves them.
void SETDEV() { select_device(choice_in_force(typed_codes(command_reader.argument_count))); }

void centre_picture_origin() {
    picture_origin_x() = device_table.centre_x;
    picture_origin_y() = device_table.centre_y;
}

void select_device(const DeviceChoice& choice) {
    DeviceTable& t = device_table;
    t.device_number = choice.number;
    t.resolution_code = choice.resolution;
    t.shading_tens = choice.shading_tens;
    t.shading_units = choice.shading_units;
    // device_set becomes 1 near the end of a completed selection, so one that returns early leaves
    // the first-call steps to be done again.
    const bool first_call = t.device_set == 0;
    // A new device draws the program's mark in its first picture again.
    control_block.mark_counter = 0;
    // 1. First call: input units, work-list limits, current hues and saturations.
    if (first_call) {
        control_block.current_input_unit = control_block.keyboard_unit;
        control_block.command_input_unit = control_block.keyboard_unit;
        control_block.card_input_unit = control_block.work_data_set_unit;
        set_work_list_limits(control_block.work_list_base);
        for (int m = 1; m <= kMainColourTable; ++m) {
            colour_tables.hue[m] = colour_tables.default_hue[m];
            colour_tables.saturation[m] = colour_tables.default_saturation[m];
        }
    }
    // 2. The signed number is the change mark.
    int32_t mark = t.device_number;
    if (mark == 0 || mark == 2) mark = t.screen_device;
    int32_t n = std::abs(mark);
    t.device_number = n;
    // 3. Not installed: the previous selection stays in force.
    const int32_t count = std::min(t.device_count, kDeviceEntries);
    // A negative resolution code in the table marks an entry as not installed, just as a number
    // beyond the device count does.
    if (n < 1 || n > count || t.entry[n].resolution_code < 0) {
        show_line(RecordWriter().lit(" Device ").i(2, n).lit(" not installed !").str());
        t.device_number = t.selected_device;
        control_block.status = kStatusDeviceNotInstalled;
        return;
    }
    // 4. Classes from the kind.
    DeviceEntry* e = &t.entry[n];
    // Kinds 0 to 2 in absolute value give colour flag 1, and 3 to 5 give 0. The output class stops
    // at 2, so kind 3 has class 2; kind -2 is the mixed case, with output class 1 but palette
    // class 2.
    colour_tables.colour_flag = 1 - std::abs(e->kind) / 3;
    t.output_class = std::min(std::abs(e->kind), 2);
    t.palette_class = t.output_class;
    if (e->kind == -2) {
        t.output_class = 1;
        t.palette_class = 2;
    }
    t.area.output_class = t.output_class;
    t.area.palette_class = t.palette_class;
    t.dot_raster = 0;
    // 5. File and printer devices: resolution code and shading digits.
    if (t.output_class == 1) {
        if (e->kind == -1) t.dot_raster = 1;
        // Changing to another file device makes the mark negative, which also selects the state -2
        // for the file question during begin.
        if (t.previous_file_device != n) mark = -std::abs(mark);
        const bool codes_typed = choice.typed == DeviceChoice::Typed::codes;
        // The resolution stored for the device is used when just a number was typed, or when the
        // typed codes have 0 in that place.
        if (choice.typed == DeviceChoice::Typed::number || (codes_typed && t.resolution_code == 0)) {
            t.resolution_code = e->resolution_code;
        }
        // Negative codes become 9, which keeps the entry as it stands. A last digit of 0 gets
        // paper digit 1: 20 becomes 21, and 0 becomes 1.
        if (t.resolution_code < 0) t.resolution_code = 9;
        else if (t.resolution_code % 10 == 0) t.resolution_code += 1;
        if (t.resolution_code != e->resolution_code) mark = std::min(mark, 0);
        e->resolution_code = t.resolution_code;
        // The tens digit comes from the device's stored shading code unless codes were typed; the
        // units digit is the one from the choice. Any difference from the stored pair asks for
        // initialisation.
        if (!codes_typed) t.shading_tens = t.shading_code[n] / 10;
        if (t.shading_tens != t.shading_code[n] / 10 || t.shading_units != t.shading_code[n] % 10)
            mark = std::min(mark, 0);
    }
    // 6. Rainbow switch and shading digits.
    control_block.rainbow_switch = std::abs(control_block.rainbow_switch);
    // On devices 1 and 2 a nonzero rainbow switch turns into -1, and the palette size below
    // depends on that sign.
    if (n < 3) {
        if (control_block.rainbow_switch != 0) control_block.rainbow_switch = -1;
        // At resolution 0 or 1 the shading units are remembered; from 2 up the remembered units
        // replace those of the choice.
        if (t.resolution_code < 2) t.saved_shading_units = t.shading_units;
        else t.shading_units = t.saved_shading_units;
    }
    t.shading_code[n] = t.shading_tens * 10 + t.shading_units;
    // 7. Presets.
    int32_t code = t.resolution_code;
    // Code 9 leaves paper, line width and limits of a file device as the table holds them.
    const bool keep_entry = t.output_class == 1 && code == 9;
    if (!keep_entry) {
        apply_presets(n, code);
        t.resolution_code = code;
        // 8. Windows printer through the HP-GL/2 entry, else the limits from the paper.
        t.windows_printer = 0;
        if (n == kWindowsPrinterDevice) {
            t.windows_printer = 8;
            // The printer is driven through the HP-GL/2 entry, so n, the device number and e must
            // move together; from here on e is no longer the printer's own entry.
            n = kHpgl2Device;
            t.device_number = n;
            e = &t.entry[n];
            if (t.shading_tens != 0) t.shading_tens = 10;
            // Cleared so that the test after WINPRT sees what that call reports and not an older
            // status.
            control_block.status = 0;
            WINPRT(1);
            if (control_block.status != 0) {
                // Zeroing the code makes the next printer selection find a changed resolution in
                // step 5 and so initialise again.
                t.entry[kWindowsPrinterDevice].resolution_code = 0;
                t.windows_printer = 0;
                t.device_number = t.selected_device;
                return;
            }
            if (t.windows_printer < 0) mark = std::min(mark, 0);
            t.windows_printer = 8;
        } else if (n > 2) {
            // Both ends are turned from cm into device units: a paper width of 19.205 cm at 200
            // units per cm gives the upper limit 3841.
            e->x_limit = pack_limits(device_units(e->x_margin, e->units_per_cm),
                                     device_units(e->paper_width, e->units_per_cm));
            e->y_limit = pack_limits(device_units(e->y_margin, e->units_per_cm),
                                     device_units(e->paper_height, e->units_per_cm));
        }
    }
    // 9. Drawing area, frame, preview; name; colour words.
    SETXYP(1);
    SETXYP(2);
    SETXYP(3);
    if (first_call) centre_picture_origin();
    t.device_name = t.windows_printer != 0 ? FixedText<8>("WinPrint") : e->name;
    // A code of 12006 gives 12 steps and 6 main colours. The sign is dropped here but kept in
    // screen_colour_code, where TWSIZE reads it.
    const int32_t colour_code = std::abs(e->colour_code);
    parameters.colour_steps = colour_code / 1000;
    parameters.main_colour_count = colour_code % 1000;
    if (n <= 2) t.screen_colour_code = e->colour_code;
    parameters.colour_mode = t.output_class == 0 ? 0 : -1;
    parameters.colour_mode_copy = parameters.colour_mode;
    parameters.saved_colour_mode = parameters.colour_mode;
    parameters.shading_mode = 0;
    if (t.palette_class == 2) {
        parameters.shading_mode = 1;
        parameters.real_step_count = parameters.colour_steps + 1;
        // With 12 steps and 6 main colours the palette has 12 * 6 + 2 = 74 entries, or 12 + 1 = 13
        // with the rainbow switch negative.
        parameters.palette_size = control_block.rainbow_switch < 0
                                      ? parameters.colour_steps + 1
                                      : parameters.colour_steps * parameters.main_colour_count + 2;
        parameters.colour_count = parameters.colour_steps;
    }
    // 10. Device code.
    pen.device_code = n == 1 ? 0 : n;
    t.area.device_code = pen.device_code;
    // 11. Report.
    if (!first_call) report_selection();
    // 12. Initialise.
    control_block.status = 0;
    bool initialised = false;
    // A resolution code of 0 means that the device has not been initialised yet; a mark of zero or
    // below asks for it again.
    if (e->resolution_code == 0 || mark <= 0) {
        initialised = true;
        if (t.output_class == 1) {
            t.plot_picture_counter = 0;
            control_block.command_input_unit = control_block.current_input_unit;
            const int32_t open = parameters.open_plot_file_device;
            if (open != 0 && open != n) {
                // INTEP works on the device in the pen words, so code and number are lent to the
                // device with the open plot file while it is ended, then put back for the new one.
                const int32_t code_now = pen.device_code, number_now = t.device_number;
                pen.device_code = open;
                t.device_number = open;
                INTEP(PictureControl::end);
                pen.device_code = code_now;
                t.device_number = number_now;
            }
        }
        // Holds during begin alone: -2 after a negative mark, otherwise -1, and 0 again as soon as
        // begin returns.
        control_block.file_question_state = mark < 0 ? -2 : -1;
        INTEP(PictureControl::begin);
        control_block.file_question_state = 0;
        if (t.output_class == 1) SAFIP(0, 0);
        // Returning here skips step 13, so selected_device keeps the earlier device. A negative
        // status also zeroes the resolution code, which makes the next attempt initialise again.
        if (control_block.status != 0) {
            if (control_block.status < 0) e->resolution_code = 0;
            return;
        }
        if (e->resolution_code == 0) e->resolution_code = 1;
        // Main colour 1 at step 0 is set up and plotted between graphics on and off, so the device
        // starts with a defined colour.
        if (parameters.colour_mode < 0) {
            int m = 1;
            GRAB(colour_state, m, 0);
            colour_state.current_main_colour = m;
            GRAFTM(GraphicsService::on);
            PLOTTD(colour_state);
            GRAFTM(GraphicsService::off);
        }
        if (!first_call) {
            WROUT(-1);
            show_line(" Device has been initialized !");
        }
    }
    // 13. Selected.
    t.device_set = 1;
    // The printer is remembered under its own number, although n holds the HP-GL/2 entry by now.
    t.selected_device = t.windows_printer != 0 ? kWindowsPrinterDevice : n;
    if (t.output_class == 1) t.previous_file_device = n;
    hooks.SFINTA(PanelStatus::device_selected);
    // 14. Without initialisation: show what the device holds.
    if (!initialised) {
        if (t.output_class == 1) {
            // The preview is cleared first, then the plot file is flushed so that the replay can
            // read back what has been written so far.
            MONIT(0);
            INTEP(PictureControl::flush_for_read_back);
            replay_plot_file(t.device_number);
        } else {
            MONIT(2);
        }
    }
    // 15.
    if (t.output_class == 1) WRITS(kMessagePrinterFileName);
}

// Points the device words at the screen for the lifetime of the object. The old values are saved
// in the initialisers, before the body changes them; the palette class is left alone, so it needs
// no saving.
ScreenDeviceScope::ScreenDeviceScope()
    : device_number_(device_table.device_number), device_code_(pen.device_code),
      output_class_(device_table.output_class) {
    DeviceTable& t = device_table;
    t.device_number = t.screen_device;
    pen.device_code = t.screen_device;
    if (t.output_class == 1 && t.palette_class == 2) t.output_class = 2;
}

// Restores the words when the scope ends, on early returns too, so nested scopes unwind in the
// right order.
ScreenDeviceScope::~ScreenDeviceScope() {
    device_table.device_number = device_number_;
    pen.device_code = device_code_;
    device_table.output_class = output_class_;
}

// Derives geometry from the table entry in three parts: bounds for k = 1, frame and scale for k =
// 2, preview for k = 3. Parts 2 and 3 read the drawing area, so it must be up to date.
void SETXYP(int k) {
    DeviceTable& t = device_table;
    const int n = std::clamp(t.device_number, 1, kDeviceEntries);
    DeviceEntry& e = t.entry[n];
    if (k == 2) {
        t.line_width = e.line_width;
        t.raster_step = e.raster_step;
        t.picture_scale = e.units_per_cm;
        parameters.window_x_lo = e.x_margin;
        parameters.window_y_lo = e.y_margin;
        parameters.window_x_hi = e.paper_width;
        parameters.window_y_hi = e.paper_height;
        PictureFrame& f = t.frame;
        f.lower_left_x = e.x_margin;
        f.lower_left_y = e.y_margin;
        f.upper_right_x = e.paper_width;
        f.upper_right_y = e.paper_height;
        panel_state.enhancement_factor = 0;
        panel_state.tile_column = 0;
        panel_state.tile_row = 0;
        f.tile_shift_x = 0.0f;
        f.tile_shift_y = 0.0f;
        scale_words.tile_width = 0.0f;
        scale_words.tile_height = 0.0f;
        parameters.frame_low_x = f.lower_left_x;
        parameters.frame_low_y = f.lower_left_y;
        parameters.frame_high_x = f.upper_right_x;
        parameters.frame_high_y = f.upper_right_y;
        // The paper width and height act as far edges and not as extents: a margin of 1 and a
        // width of 21 put the centre at 11.
        t.centre_x = (e.paper_width + e.x_margin) / 2.0f;
        t.centre_y = (e.paper_height + e.y_margin) / 2.0f;
        f.centre_x = t.centre_x;
        f.centre_y = t.centre_y;
        const int32_t r = t.resolution_code;
        if (e.kind == 2 && r > 1) {
            // The enlarged screen picture, rendered in r x r tiles.
            panel_state.enhancement_factor = r;
            const float rf = static_cast<float>(r);
            t.picture_scale *= rf;
            t.line_width /= rf;
            // The shift keeps the margin on the same pixel at the larger scale. For r = 2 and a
            // frame from 1 to 21 cm, the shift is 0.5, the frame runs from 0.5 to 20.5, the window
            // from 0.5 to 10.5, and one tile is 10 cm wide.
            f.tile_shift_x = (rf - 1.0f) / rf * f.lower_left_x;
            f.lower_left_x -= f.tile_shift_x;
            f.upper_right_x -= f.tile_shift_x;
            parameters.window_x_lo = f.lower_left_x;
            parameters.window_x_hi = (f.upper_right_x - f.lower_left_x) / rf + f.lower_left_x;
            f.tile_shift_y = (rf - 1.0f) / rf * f.lower_left_y;
            f.lower_left_y -= f.tile_shift_y;
            f.upper_right_y -= f.tile_shift_y;
            parameters.window_y_lo = f.lower_left_y;
            parameters.window_y_hi = (f.upper_right_y - f.lower_left_y) / rf + f.lower_left_y;
            // One tile is the visible part of the picture: the picture of tile (i, j) is
            // the whole picture moved by i tile widths and j tile heights.
            scale_words.tile_width = parameters.window_x_hi - parameters.window_x_lo;
            scale_words.tile_height = parameters.window_y_hi - parameters.window_y_lo;
            f.centre_x = (f.upper_right_x + f.lower_left_x) / 2.0f;
            f.centre_y = (f.upper_right_y + f.lower_left_y) / 2.0f;
            // Both limits belong to the area, hence the 1: pixels 0 to 799 make a width of 800.
            f.pixel_width = t.area.x_max - t.area.x_min + 1;
            f.pixel_height = t.area.y_max - t.area.y_min + 1;
        }
        f.copy_lower_left_x = f.lower_left_x;
        f.copy_lower_left_y = f.lower_left_y;
        f.copy_upper_right_x = f.upper_right_x;
        f.copy_upper_right_y = f.upper_right_y;
        return;
    }
    if (k == 3) {
        MonitorPreview& p = t.preview;
        const DeviceEntry& s = t.entry[t.screen_device];
        p.x_min = limit_min(s.x_limit);
        p.x_max = limit_max(s.x_limit);
        p.y_min = limit_min(s.y_limit);
        p.y_max = limit_max(s.y_limit);
        const float ws = static_cast<float>(p.x_max - p.x_min + 1);
        const float hs = static_cast<float>(p.y_max - p.y_min + 1);
        const float a = hs / ws;
        const float b = static_cast<float>(t.area.y_max + 1) / static_cast<float>(t.area.x_max + 1);
        p.edge_x = p.x_min;
        p.edge_y = p.y_min;
        float factor = 1.0f;
        // The tighter direction sets the factor. On a screen of 800 by 600, an area of 2000 by
        // 3000 has b = 1.5 above a = 0.75: the factor is 3000 / 600 = 5, and edge_x = 599 / 1.5
        // truncates to 399, where the picture ends on the right.
        if (b > a) {
            factor = static_cast<float>(t.area.y_max + 1) / hs;
            p.edge_x = trunc_int(static_cast<float>(p.x_min) + static_cast<float>(p.y_max - p.y_min) / b);
        } else {
            factor = static_cast<float>(t.area.x_max + 1) / ws;
            p.edge_y = trunc_int(static_cast<float>(p.y_min) + static_cast<float>(p.x_max - p.x_min) * b);
        }
        // Also catches NaN; other routines divide by the factor, so it must be positive.
        if (!(factor > 0.0f)) factor = 1.0f;
        p.factor = factor;
        p.factor_copy = factor;
        dot_raster.preview_step = std::max(trunc_int(factor), 1);
        // With the panel active the cursor keeps its place; otherwise it starts in the middle of
        // the screen. Its device position is recomputed from the new factor in both cases.
        if (panel_state.panel_active == 0) {
            t.cursor_start_x = (p.x_max - p.x_min) / 2 + 1;
            t.cursor_start_y = (p.y_max - p.y_min) / 2 + 1;
        }
        t.cursor_device_x = trunc_int(static_cast<float>(t.cursor_start_x) * factor);
        t.cursor_device_y = trunc_int(static_cast<float>(t.cursor_start_y) * factor);
        return;
    }
    // k = 1 (and any other k): bounds.
    DrawingArea& a = t.area;
    a.x_min = limit_min(e.x_limit);
    a.x_max = limit_max(e.x_limit);
    a.y_min = limit_min(e.y_limit);
    a.y_max = limit_max(e.y_limit);
    a.width = a.x_max - a.x_min;
    a.height = a.y_max - a.y_min;
    if (e.kind == 2) {
        // For kind 2 the pixel limits are given and the cm follow from them. The half pixel lets
        // the far edge convert back: (799 + 0.5) / 40 cm times 40 is 799.5, which truncates to
        // 799.
        e.x_margin = static_cast<float>(a.x_min) / e.units_per_cm;
        e.paper_width = (static_cast<float>(a.x_max) + 0.5f) / e.units_per_cm;
        e.y_margin = static_cast<float>(a.y_min) / e.units_per_cm;
        e.paper_height = (static_cast<float>(a.y_max) + 0.5f) / e.units_per_cm;
        parameters.text_area_left = a.x_min;
        // The text area reaches 79 cell widths to the right and 27 cell heights down, cut off at
        // the window's edge and at 0.
        parameters.text_area_right = std::min(a.x_min + 79 * text_cell.width, limit_max(t.window_x_limit));
        parameters.text_area_top = a.y_max;
        parameters.text_area_bottom = std::max(a.y_max - 27 * text_cell.height, 0);
    }
}

// For a file device, k = 0 prepares an empty preview and other values call TXTWDW(1). For other
// devices k = 0 does nothing, k = 1 clears, and the rest also set the background colour.
void MONIT(int k) {
    DeviceTable& t = device_table;
    if (t.output_class == 1) {
        if (k != 0) {
            TXTWDW(1);
            return;
        }
        const int32_t code_before = pen.device_code;
        // The drawing below must reach the screen and not the plot file, so the device code is
        // switched first and put back before RESTCL restores the device's own colour.
        pen.device_code = t.screen_device == 1 ? 0 : t.screen_device;
        GRAFTM(GraphicsService::on);
        GRAFTM(GraphicsService::clear);
        pen.entry_index = 0;
        pen.entry_r = pen.entry_g = pen.entry_b = 255;
        GRAFTM(GraphicsService::background);
        parameters.background_brightness = 255;
        TCOLRS(1);
        const int steps = std::abs(t.screen_colour_code) / 1000;
        // About two thirds up the steps and at least 2: 12 steps give 7.92 + 1, truncated to 8.
        pen.pen_word = std::max(trunc_int(static_cast<float>(steps) * 0.66f + 1.0f), 2);
        NEWCOL();
        const MonitorPreview& p = t.preview;
        // Fills the strip that the picture leaves free, line by line: right of edge_x over the
        // full height, or above edge_y over the full width, depending on which edge SETXYP moved.
        for (int y = p.y_max; y >= p.edge_y; --y) {
            pen.move_x = static_cast<float>(p.edge_x) + 0.01f;
            pen.move_y = static_cast<float>(y) + 0.01f;
            MOVEP();
            pen.draw_x = static_cast<float>(p.x_max) + 0.01f;
            pen.draw_y = static_cast<float>(y) + 0.01f;
            DRAWP();
        }
        TXTWDW(0);
        pen.device_code = code_before;
        RESTCL(0);
        GRAFTM(GraphicsService::off);
        return;
    }
    if (k == 0) return;
    GRAFTM(GraphicsService::on);
    GRAFTM(GraphicsService::clear);
    if (k == 1) {
        GRAFTM(GraphicsService::off);
        return;
    }
    const int32_t code = parameters.background_colour_code;
    pen.entry_index = 0;
    // The code packs three values of three digits, lowest first: 100050240 gives 240, 50 and 100.
    pen.entry_r = code % 1000;
    pen.entry_g = (code / 1000) % 1000;
    pen.entry_b = code / 1000000;
    HLSRGB();
    GRAFTM(GraphicsService::background);
    // Taken after HLSRGB, so the mean is that of the converted components; CRSCOL reads it to
    // choose the cursor colour.
    parameters.background_brightness = (pen.entry_r + pen.entry_g + pen.entry_b) / 3;
    TCOLRS(1);
    GRAFTM(GraphicsService::off);
}

void TWSIZE(int k) {
    DeviceTable& t = device_table;
    if (k == 1) {
        GRMODE(1);
        shell_words.text_area_switch = 0;
        return;
    }
    if (k != 2) GRMODE(0);
    // INTEP and the routines under it read these shared words, so they describe the screen during
    // begin and are put back straight after it.
    const int32_t code = pen.device_code, number = t.device_number;
    const int32_t out_class = t.output_class, pal_class = t.palette_class;
    const int32_t flag = colour_tables.colour_flag;
    const int32_t mains = parameters.main_colour_count, steps = parameters.colour_steps;
    pen.device_code = t.screen_device;
    t.device_number = t.screen_device;
    t.output_class = 2;
    t.palette_class = 1;
    colour_tables.colour_flag = 1;
    const int32_t screen_code = std::abs(t.screen_colour_code);
    parameters.colour_steps = screen_code / 1000;
    parameters.main_colour_count = screen_code % 1000;
    parameters.colour_count = parameters.colour_steps;
    parameters.real_step_count = parameters.colour_steps + 1;
    // The marker is set for a negative screen colour code and holds during begin alone.
    if (t.screen_colour_code < 0) parameters.rainbow_marker = 1;
    INTEP(PictureControl::begin);
    parameters.rainbow_marker = 0;
    pen.device_code = code;
    t.device_number = number;
    t.output_class = out_class;
    t.palette_class = pal_class;
    colour_tables.colour_flag = flag;
    parameters.main_colour_count = mains;
    parameters.colour_steps = steps;
    // These two are worked out again from the restored step count and not saved beforehand.
    parameters.colour_count = steps;
    parameters.real_step_count = steps + 1;
    // Once the file device's words are back, its preview is cleared and the plot file drawn onto
    // it again.
    if (t.output_class == 1 && (k == 0 || k == 3)) {
        MONIT(0);
        INTEP(PictureControl::flush_for_read_back);
        replay_plot_file(t.device_number);
    }
    shell_words.text_area_switch = 1;
    text_lines.line_counter = 0;
    text_lines.widest_text_column = 0;
    // Device code 0 stands for device 1, so it is raised to 1 before the comparison with the
    // screen device.
    if (std::max(pen.device_code, 1) == t.screen_device) {
        GRAFTM(GraphicsService::on);
        GRAFTM(GraphicsService::clear);
        GRAFTM(GraphicsService::off);
    }
}

void RESTCL(int k) {
    // With the panel active, a PCL 5 device sets the colour on the screen: code and pen word are
    // borrowed for NEWCOL and then put back.
    if (pen.device_code == kCodePcl5 && panel_state.panel_active != 0) {
        const int32_t word = pen.pen_word;
        pen.device_code = 0;
        pen.pen_word = parameters.palette_size;
        NEWCOL();
        pen.pen_word = word;
        pen.device_code = kCodePcl5;
        return;
    }
    // For k = 0 a negative colour mode leaves the colour as it is, except on PCL 5.
    if (k == 0 && parameters.colour_mode < 0 && pen.device_code != kCodePcl5) return;
    int m = parameters.line_main_colour;
    GRAB(colour_state, m, parameters.line_step);
    colour_state.current_main_colour = m;
    // The remembered colour is dropped before PLOTTD runs, so that the colour counts as new for
    // palette class 1.
    if (device_table.palette_class == 1) pen.last_colour = -1;
    PLOTTD(colour_state);
}

}  // namespace gittron
