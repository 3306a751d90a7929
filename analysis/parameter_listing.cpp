// LISTP: the drawing parameters as a form. Each template line gets its values at fixed
// columns and is shown one column to the right.
#include "analysis/parameter_listing.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "analysis/listing_hooks.hpp"
#include "analysis/listing_pager.hpp"
#include "analysis/model_listings_internal.hpp"
#include "analysis/parameter_changer.hpp"
#include "common/control_block.hpp"
#include "common/device_kind.hpp"
#include "common/device_table.hpp"
#include "common/panel_state.hpp"
#include "common/limits.hpp"
#include "common/parameter_block.hpp"
#include "common/scale_words.hpp"
#include "platform/record_format.hpp"
#include "platform/runtime_units.hpp"
#include "shell/file_manager.hpp"
#include "shell/messages.hpp"
#include "shell/text_lines.hpp"
#include "structure/picture_scale.hpp"

namespace gittron {

namespace {

// Fixed words of the unscrambling; the multiplier and the modulus are parameter-block words.
constexpr int64_t kSeed = 4711;
// The state is divided by this divisor before a shift is taken from it, so its last three decimal
// digits have no effect on the shift.
constexpr int64_t kIncrement = 7;
constexpr int64_t kDivisor = 1000;
// Codes 32 to 126 form the ring of 95 characters in which the unscrambling turns a character;
// other codes pass through unchanged.
constexpr int kFirstPrintable = 32, kLastPrintable = 126;
constexpr int kTemplateWidth = 78;
constexpr int kFullLines = 44, kShortLines = 22, kPauseLine = 22;

// One template line: values are put at 1-based columns.
class FormLine {
public:
    // The text is padded or cut to the template width once here; put() never changes the length,
    // and shown() relies on it.
    explicit FormLine(std::string text) : text_(std::move(text)) { text_.resize(kTemplateWidth, ' '); }
    // Overwrites template characters from the given column on. What would run past the last column
    // is dropped, so a value that is too long is cut and does not lengthen the line.
    void put(int column, std::string_view s) {
        for (std::size_t k = 0; k < s.size(); ++k) {
            const std::size_t at = static_cast<std::size_t>(column - 1) + k;
            if (at < text_.size()) text_[at] = s[k];
        }
    }
    // The writer's whole field is put, leading blanks included, so a number also wipes template
    // text under the empty part of its field. This makes the order of overlapping puts matter.
    void put(int column, const RecordWriter& w) { put(column, w.str()); }
    // Both ends are included.
    void blank(int first, int last) {
        for (int c = first; c <= last; ++c) put(c, " ");
    }
    // The line as shown: one column to the right, its 78th character dropped.
    std::string shown() const { return " " + text_.substr(0, kTemplateWidth - 1); }

private:
    std::string text_;
};

// These helpers build the fields for one or two values. The result is moved out of the temporary
// writer, so what the caller gets is an object of its own.
RecordWriter I(int w, int64_t v) { return std::move(RecordWriter().i(w, v)); }
RecordWriter F(int w, int d, double v) { return std::move(RecordWriter().f(w, d, v)); }
// Two fields of equal width side by side: put at column c, the second starts at c + w.
RecordWriter F2(int w, int d, double a, double b) { return std::move(RecordWriter().f(w, d, a).f(w, d, b)); }
RecordWriter I2(int w, int64_t a, int64_t b) { return std::move(RecordWriter().i(w, a).i(w, b)); }

// Truncation toward zero of a value that may be far out of range (it then fills its field
// with asterisks) or not a number.
int32_t truncated(double x) {
    // Only a NaN differs from itself. It has to be caught before the cast, because the clamp lets
    // it through and converting it to an integer is undefined.
    if (!(x == x)) return 0;
    // The bounds lie inside the int32_t range, so the cast is defined even for infinities, while
    // ten digits are still wider than the fields that show these values.
    return static_cast<int32_t>(std::clamp(std::trunc(x), -1.0e9, 1.0e9));
}

// The absolute value of INT32_MIN does not fit an int32_t, so the largest positive value stands in
// for it.
int32_t magnitude(int32_t v) { return v == INT32_MIN ? INT32_MAX : std::abs(v); }
// Expects m to be non-negative; a zero in the second argument counts as positive. It gives the
// sign back to digits that were split off a magnitude.
int32_t with_sign(int32_t m, int32_t of) { return of < 0 ? -m : m; }
float degrees(float radians) { return radians * parameters.degrees_per_radian; }
bool automatic_scale() { return scale_words.automatic_scale_flag != 0; }

// Words that several lines of both forms show.
struct FormValues {
    // These limits come from the page cell when a page has more than one cell per side, else from
    // the window; form_values makes the choice.
    float x_lo = 0, x_hi = 0, y_lo = 0, y_hi = 0;  // drawing limits in cm from the device's low corner
    int32_t grid_kind = -1;                          // grid sub-kind of a grid shading, else -1
    std::string capability;                          // colour capability words
    // These start from the device table and the panel words, but are replaced when the system
    // printer is selected, so they can differ from the table's own device number.
    int32_t device_number = 0, device_choice = 0;
    int32_t pixel_width = 0, pixel_height = 0;
    std::string placement_word, layout_word;         // label placement and layout words
    int32_t placement_digit = 0;
};

std::string capability_words() {
    switch (device_table.output_class) {
        case 0: return "MonoScrn";
        case 1: return "Printfle";
        default: return "ColrScrn";
    }
}

// The words of the label placement word w: where labels go (after DETJWO completes w) and
// the layout of two-line labels. Layout digits above 2 and bracket digits above 3 have no
// word of their own; they show the digit.
void placement_words(FormValues& v) {
    // DETJWO works on the parameter word itself. The word is saved first and put back after the
    // completed value is read, so that listing the parameters does not change them.
    const int32_t w = parameters.label_placement_word;
    listing_hooks.DETJWO();
    const int32_t completed = parameters.label_placement_word;
    parameters.label_placement_word = w;
    if (completed < 0) {
        v.placement_word = "curs";
    } else {
        // The completed word is split by decimal digits: tens choose the word, units are the digit
        // shown beside it. For 1213 the tens digit 1 gives "outs" and the digit is 3.
        const int32_t tens = (magnitude(completed) % 100) / 10;
        v.placement_word = tens == 0 ? "insd" : tens == 1 ? "outs" : "mixd";
    }
    v.placement_digit = magnitude(completed) % 10;
    // The layout comes from the word as it was set, not from the completed one. For 1213 the
    // hundreds digit h is 2 and the bracket number b is 1, which gives "() V".
    const int32_t h = (magnitude(w) / 100) % 10;
    const int32_t b = magnitude(w) / 1000;
    const char layout_letter = h == 0 ? 'B' : h == 1 ? 'H' : h == 2 ? 'V' : static_cast<char>('0' + h);
    if (b == 0) {
        v.layout_word = h == 0 ? "both" : h == 1 ? "horz" : h == 2 ? "vert" : std::string("lay") + layout_letter;
    } else if (b <= 3) {
        // The pair of brackets, a blank and the letter make four characters, as wide as the plain
        // layout words, so either kind covers the same columns.
        v.layout_word = std::string(b == 1 ? "()" : b == 2 ? "[]" : "{}") + " " + layout_letter;
    } else {
        // The bracket number is capped at 9 to stay one character wide: for 12300, b is 12 and h
        // is 3, which gives "b9 3".
        v.layout_word = std::string("b") + static_cast<char>('0' + std::min(b, 9)) + " " + layout_letter;
    }
}

// Gathers what needs more than a plain parameter read. show_form calls it once before the first
// line, so DETJWO runs once per form and the lines share one set of values.
FormValues form_values() {
    FormValues v;
    const ParameterBlock& p = parameters;
    const PageCellView cells = listing_hooks.page_cells();
    const bool page_cells = cells.cells_per_side > 1;
    v.x_lo = from_low_corner_x(page_cells ? p.page_cell_low_x : p.window_x_lo);
    v.x_hi = from_low_corner_x(page_cells ? p.page_cell_high_x : p.window_x_hi);
    v.y_lo = from_low_corner_y(page_cells ? p.page_cell_low_y : p.window_y_lo);
    v.y_hi = from_low_corner_y(page_cells ? p.page_cell_high_y : p.window_y_hi);
    const int32_t s = p.shading_switch;
    // Switches -1 to -98 are grid shadings, and the units digit of (-s - 1) is the sub-kind: -1
    // gives 0, -2 gives 1, -3 gives 2, and -11 gives 0 again. Outside that range the -1 default
    // stays and matches no grid line.
    if (s > -99 && s < 0) v.grid_kind = ((-s) - 1) % 10;
    v.capability = capability_words();
    const DeviceTable& d = device_table;
    v.device_number = d.device_number;
    v.device_choice = panel_changer_words.device_choice;
    // For the system printer the printer's own device number is shown and the choice is held to at
    // most 1.
    if (system_printer_selected()) {
        v.device_number = device_number_of(DeviceKind::printer);
        v.device_choice = std::min(v.device_choice, 1);
    }
    if (selected_device_kind() != DeviceKind::unknown) {
        // The entry is looked up with the table's device number, not with v.device_number, which
        // may just have been set to the printer. With an unknown device kind the lookup is skipped
        // and both sizes stay 0.
        const DeviceEntry& e = d.entry[d.device_number];
        // Both limits belong to the range, hence the added 1: limits 0 and 1023 give 1024 pixels.
        v.pixel_width = limit_max(e.x_limit) - limit_min(e.x_limit) + 1;
        v.pixel_height = limit_max(e.y_limit) - limit_min(e.y_limit) + 1;
    }
    placement_words(v);
    return v;
}

// Mode 0 is "none", 1 and negative modes are "linr", 2 is "cosi", and 3 or more is "sigm". The
// words have four letters, which just fills the space between the brackets that cue_mode puts.
const char* cue_word(int32_t mode) { return mode == 0 ? "none" : mode < 2 ? "linr" : mode == 2 ? "cosi" : "sigm"; }

// The mode number stays blank for mode 0, but the bracketed word is shown for that mode too.
void cue_mode(FormLine& f, int32_t mode) {
    if (mode != 0) f.put(29, I(3, mode));
    f.put(46, "[");
    f.put(47, cue_word(mode));
    f.put(51, "]");
}

// With mode 0 there is no range to show, so the plain value fills both fields.
void cue_values(FormLine& f, int column, int32_t mode, float plain, float a, float b) {
    f.put(column, mode == 0 ? F2(7, 2, plain, plain) : F2(7, 2, a, b));
}

// Gives the pair of numbers shown for the shading density, in cued and uncued form alike.
std::pair<int32_t, int32_t> density_values() {
    const ParameterBlock& p = parameters;
    if (p.density_cue_mode == 0) {
        const int32_t s = p.shading_density_setting;
        // The setting moves one step toward zero and stops there: 4 shows as 3, -3 as -2, and 1, 0
        // and -1 all show as 0.
        const int32_t d = s < 0 ? s + 1 : std::max(s - 1, 0);
        return {d, d};
    }
    // Adding 0.234 before the truncation lifts a value just below a whole number to it, then one
    // is taken off: 3.9 becomes 4.134, then 4, and shows as 3. Small values stop at 0.
    const auto value = [](float x) { return std::max(truncated(x + 0.234f) - 1, 0); };
    return {value(p.density_cue_a), value(p.density_cue_b)};
}

// Counts are held as floating-point words. The added 0.234 keeps one that is slightly short of a
// whole number from losing a unit: 2.8 shows as 3, but 2.5 as 2.
int32_t trunc_count(float x) { return truncated(x + 0.234f); }

// The cap keeps a very large depth limit within its field: -999.9 takes six columns, and the
// narrowest field used for it has seven.
float z_limit(float z) { return std::clamp(z, -999.9f, 999.9f); }

// Stick hiding and line width scale: the value v and whether the choice is marked.
int32_t stick_value() {
    const ParameterBlock& p = parameters;
    // The hiding mode counts in tens and the width scale adds about half its value: mode 2 with
    // scale 2 gives 20 + 1.01, shown as 21. The factor slightly above one half lets a scale of
    // 1.99 still count as one unit.
    return truncated(10.0 * p.stick_hiding_mode + 0.505 * p.line_width_scale);
}

// The last four digits are hundredths and the ten-thousands digit carries the sign, with 0 meaning
// negative: 10250 gives 2.50 and 250 gives -2.50. The hundred-thousands part does not enter here;
// the forms test it separately.
float grid_line_value() {
    const int32_t g = parameters.grid_line_code;
    const float v = static_cast<float>(g % 10000) / 100.0f;
    return (g / 10000) % 10 == 0 ? -v : v;
}

const char* pen_group_word(bool yes) { return yes ? " Yes" : "  no"; }
// Mode 1 depends on the device and counts as on only with palette class 1; a higher mode is on
// regardless of the palette.
bool pen_groups_on() {
    const int32_t m = parameters.pen_group_mode;
    return m > 1 || (m == 1 && device_table.palette_class == 1);
}

std::string dot_pattern_word(int32_t pattern) {
    if (pattern < 2) return "random";
    // Patterns 8 and 9 are ordered patterns of the second size beyond C.
    const char letter = (pattern == 2 || pattern == 5) ? 'A' : (pattern == 3 || pattern == 6) ? 'B'
                      : (pattern == 4 || pattern == 7) ? 'C' : pattern == 8 ? 'D' : 'E';
    // Patterns 2 to 4 are A, B and C of the first size, and 5 to 7 the same letters of the second,
    // so 6 gives "regB 2". The result has six characters, like "random", so either word covers the
    // same columns.
    return std::string("reg") + letter + (pattern <= 4 ? " 1" : " 2");
}

// Marks the shading choice on the current line. The callers test conditions that exclude one
// another, so at most one line of the page gets this mark and the code beside it.
void shading_mark(FormLine& f) {
    f.put(56, "**");
    f.put(71, I(3, parameters.shading_code));
}

// Digits of the shading, hatch, dot pattern, depth-intensity and outline settings at the
// given columns; the signs of the pattern and the depth switch go two columns before them.
void kind_digits(FormLine& f, int shading, int hatch, int pattern, int depth, int outline) {
    const ParameterBlock& p = parameters;
    f.put(shading, I(1, p.shading_mode));
    f.put(hatch, I(1, p.hatch_style));
    // The sign of the dot pattern is kept in a word of its own, while that of the depth switch
    // below is the sign of the value itself.
    if (p.dot_pattern_sign != 0) f.put(pattern - 2, "-");
    f.put(pattern, I(1, p.dot_pattern));
    if (p.depth_intensity_switch < 0) f.put(depth - 2, "-");
    f.put(depth, I(1, magnitude(p.depth_intensity_switch)));
    f.put(outline, I(1, p.outline_line_count_setting));
}

// The cell display value and word.
void cell_display(FormLine& f, int value, int word) {
    const int32_t mode = parameters.cell_display_mode;
    // Modes 0 and 1 trade places: 0 shows as 1, and 1 becomes 0, which is left blank. From 2 on
    // the mode is shown as it is. The word is " Yes" for mode 1 and modes 2 to 4, and "  no" for 0
    // and from 5 on.
    const int32_t cv = mode < 2 ? 1 - mode : mode;
    if (cv != 0) f.put(value, I(1, cv));
    f.put(word, mode != 0 && cv < 5 ? " Yes" : "  no");
}

// The stereo half (1 left, 2 right) and word; true when stereo is on.
bool stereo_half(FormLine& f, int value, int word) {
    const int32_t s = parameters.stereo_code;
    if (s == 0) {
        f.put(word, "  no");
        return false;
    }
    // The sign of the stereo code selects the half. Under automatic scaling the word becomes
    // "Both", though the digit still follows the sign.
    f.put(value, I(1, s > 0 ? 1 : 2));
    f.put(word, automatic_scale() ? "Both" : s > 0 ? "Left" : "Righ");
    return true;
}

// Stick hiding and line width scale: the value and the word.
void stick_hiding(FormLine& f, int value, int word, float scale_limit) {
    const ParameterBlock& p = parameters;
    if (p.stick_hiding_mode != 0 || p.line_width_scale > scale_limit) {
        // A value that truncates to 0 is left blank although the word says " Yes": hiding mode 0
        // with a width scale of 1.5 gives 0.7575, hence no number.
        if (stick_value() != 0) f.put(value, I(3, stick_value()));
        f.put(word, " Yes");
    } else {
        f.put(word, "  no");
    }
}

// The first page of the full form (lines before the pause line): device, resolution, ball
// and shading choices, window, origin, scale, label and text sizes, label placement.
void fill_full_first_page(int line, FormLine& f, const FormValues& v) {
    const ParameterBlock& p = parameters;
    const bool automatic = automatic_scale();
    // The case numbers are template line numbers, so they have to change together with the
    // template. Lines without a case are shown as the template has them.
    switch (line) {
        case 1:
            f.put(15, RecordWriter().a(8, device_table.device_name.view()));
            f.put(25, v.capability);
            if (panel_changer_words.black_white != 0) f.put(34, "*");
            break;
        case 2:
            f.put(16, I(5, v.pixel_width));
            f.put(21, "  x  ");
            // The field is made just wide enough for the number, so the height follows the \"x\"
            // without a gap when it has three to five digits.
            f.put(26, I(v.pixel_height < 1000 ? 3 : v.pixel_height < 10000 ? 4 : 5, v.pixel_height));
            if (p.model_code == 0) f.put(51, "**");
            if (p.shading_switch == 0) shading_mark(f);
            break;
        case 3:
            if (p.model_code == 1) f.put(51, "**");
            if (p.shading_switch == 1) shading_mark(f);
            break;
        case 4:
            // The three numbers share one run of columns: the device number in 14, the resolution
            // code in 15 to 18 and the choice in 19 to 21.
            f.put(14, RecordWriter().i(1, v.device_number).i(4, device_table.resolution_code).i(3, v.device_choice));
            if (panel_changer_words.black_white != 0) f.put(12, "*");
            if (p.model_code > 9) f.put(51, "**");
            if (v.grid_kind == 1) shading_mark(f);
            break;
        case 5:
            // Five columns with four decimals leave room for the point but for no digit before it.
            f.put(14, RecordWriter().f(5, 4, device_table.line_width).i(3, device_table.raster_step));
            if (v.grid_kind == 2) shading_mark(f);
            break;
        case 6:
            if (v.grid_kind == 0) shading_mark(f);
            break;
        case 7: {
            f.put(12, I2(4, p.colour_steps, p.main_colour_count));
            if (p.shading_switch < -99) {
                f.put(56, "**");
                const float x = p.section_offset;
                // The offset is rounded on its magnitude and then gets its sign back, so both
                // directions behave alike: -12.6 becomes 13.099, then 13, and shows as -13. An
                // exact half goes toward zero.
                f.put(70, I(4, with_sign(truncated(std::fabs(x) + 0.499f), x < 0 ? -1 : 1)));
            } else {
                f.put(54, I(1, control_block.default_shading_code));
            }
            const int32_t w = p.main_colour_hue_word;
            if (w != 0) {
                f.put(36, "***");
                // The word packs two numbers. The thousands are shown negative whatever the sign
                // of the word, and the last three digits take the word's sign: 12045 gives -12 and
                // 45, while -12045 gives -12 and -45.
                f.put(39, I2(6, -(magnitude(w) / 1000), with_sign(magnitude(w) % 1000, w)));
                f.put(54, ":");
            }
            break;
        }
        case 9:
            kind_digits(f, 13, 24, 35, 46, 57);
            f.put(58, RecordWriter().x(1).f(2, 1, p.ball_outline_lightening).x(1).f(2, 1, p.outline_emphasis));
            f.put(68, I(1, p.raster_jitter_code));
            break;
        case 10: {
            f.put(13, p.shading_mode <= 0 ? " dots " : p.shading_mode == 1 ? "csteps" : "+lines");
            const int32_t h = p.hatch_style;
            f.put(24, h == 1 ? "1*shrt" : h == 2 ? "3*long" : h == 3 ? "3*shrt" : "1*long");
            f.put(35, dot_pattern_word(p.dot_pattern));
            const int32_t di = magnitude(p.depth_intensity_switch);
            f.put(46, di == 0 ? "normal" : di == 1 ? "depth " : "depthZ");
            f.put(57, I(1, p.outline_line_count_setting));
            const int32_t j = p.raster_jitter_code;
            f.put(68, j == 1 ? "intens." : j == 2 ? "posit.n" : j == 3 ? " both  " : "regular");
            break;
        }
        case 12:
            f.put(11, RecordWriter().f(8, 2, v.x_lo).x(1).f(8, 2, v.x_hi));
            cell_display(f, 54, 71);
            break;
        case 13:
            f.put(11, RecordWriter().f(8, 2, v.y_lo).x(1).f(8, 2, v.y_hi));
            // The angle is shown only when stereo_half reports that stereo is on.
            if (stereo_half(f, 54, 71)) f.put(65, F(4, 1, degrees(p.stereo_angle)));
            break;
        case 14:
            f.put(11, RecordWriter().f(8, 1, z_limit(p.window_z_lo)).x(1).f(8, 1, z_limit(p.window_z_hi)));
            stick_hiding(f, 52, 71, 1.0f);
            break;
        case 15:
            f.put(11, RecordWriter().f(8, 2, from_low_corner_x(picture_origin_x())).x(1).f(8, 2, from_low_corner_y(picture_origin_y())));
            if (automatic) {
                // The two asterisks go into the blank between the fields and the column after the
                // second one, so they hide no digit.
                f.put(19, "*");
                f.put(28, "*");
            }
            if (p.perspective_flag != 0) {
                // The distance is cut to a whole number and takes the sign of the perspective
                // flag: 35.7 with flag -1 shows as -35.
                f.put(50, I(5, with_sign(truncated(std::fabs(p.viewing_distance)), p.perspective_flag)));
                f.put(71, " Yes");
            } else {
                f.put(71, "  no");
            }
            break;
        case 17:
            f.put(11, F(7, 2, scale_factor()));
            if (automatic) {
                f.put(18, "*");
                f.put(23, "optimized");
            } else {
                f.put(23, "f i x e d");
            }
            if (p.clear_switch == 0) {
                // The sum is formed in 64 bits so that it cannot overflow.
                f.put(54, I(1, static_cast<int64_t>(p.clear_companion) + 2));
                f.put(71, "  no");
            } else {
                f.put(54, "1");
                // A plot file or printer draws no background: "  no" there too.
                f.put(71, device_table.output_class != 1 ? " Yes" : "  no");
            }
            break;
        case 18:
            f.put(11, F2(7, 2, p.label_size, p.label_size_2));
            f.put(54, p.text_switch == 0 ? "2" : "1");
            f.put(71, p.text_switch == 0 ? "  no" : " Yes");
            break;
        case 19:
            f.put(11, F2(7, 2, p.text_size_x, p.text_size_y));
            f.put(54, I(1, p.pen_group_mode));
            f.put(71, pen_group_word(pen_groups_on()));
            break;
        case 21: {
            const int32_t w = p.label_placement_word;
            // The word as set is shown in two parts: -1213 gives -13 and 12. The word and digit
            // put after it come from the completed value, so the two can differ.
            f.put(12, RecordWriter().i(4, with_sign(magnitude(w) % 100, w)).i(3, magnitude(w) / 100));
            f.put(22, v.placement_word);
            f.put(26, I(1, v.placement_digit));
            f.put(29, v.layout_word);
            if (panel_state.label_choice_word != 0) f.put(50, " !");
            const int32_t lw = p.label_word_2;
            f.put(52, I(3, lw));
            // The tens of the word count quarter turns of 90 degrees and its last digit is shown
            // apart: 23 gives 180 and 3. The 64-bit product avoids overflow for a large word.
            f.put(63, I(3, (static_cast<int64_t>(lw) / 10) * 90));
            f.put(74, I(1, lw % 10));
            break;
        }
        default:
            break;
    }
}

// The second page of the full form (lines after the pause line): magnification, widths,
// label and text sizes in detail, depth cues, taper, shadows, contrast, light, background and
// colour modes, line widths.
void fill_full_second_page(int line, FormLine& f) {
    const ParameterBlock& p = parameters;
    const bool automatic = automatic_scale();
    switch (line) {
        case 23:
            // A flag of zero or below is shown itself, together with the two margins; a positive
            // flag shows the scale factor instead.
            if (p.magnification_flag <= 0) {
                f.put(15, I(3, p.magnification_flag));
                f.put(18, F2(7, 2, scale_words.margin_x, scale_words.margin_y));
            } else {
                f.put(11, F(7, 2, scale_factor()));
            }
            f.put(67, F(7, 3, scale_factor()));
            if (automatic) f.put(74, "*");
            break;
        case 24:
            f.put(11, RecordWriter().f(7, 2, p.width_parameter_1).f(7, 2, p.width_parameter_2).f(7, 2, p.label_distance_factor));
            f.put(67, F(7, 3, from_low_corner_x(picture_origin_x())));
            if (automatic) f.put(74, "*");
            break;
        case 25: {
            // This size follows the drawing scale only for a positive label size. One within 0.001
            // of zero gives a fixed 0.5, and a negative one gives half its magnitude, so -0.8
            // gives 0.4 at any scale.
            float h = p.line1_glyph_scale * p.label_size * scale_factor() * 28.0f;
            if (std::fabs(p.label_size) < 0.001f) h = 0.5f;
            else if (p.label_size < -0.001f) h = -0.5f * p.label_size;
            f.put(11, RecordWriter().f(7, 2, p.label_size).f(7, 2, p.label_size_2).f(7, 2, h));
            // The third number's field covers columns 25 to 31, so the bracket has to be put after
            // it or the field's leading blanks would wipe it out.
            f.put(27, "[");
            f.put(32, F(7, 2, h * p.label_size_2));
            f.put(67, F(7, 3, from_low_corner_y(picture_origin_y())));
            if (automatic) f.put(74, "*");
            break;
        }
        case 26:
            f.put(11, RecordWriter().f(7, 2, p.text_size_x).f(7, 2, p.text_size_y).f(7, 2, p.text_size_x / 2.0f));
            f.put(27, "[");
            f.put(32, F(7, 2, p.text_size_y / 2.0f));
            f.put(62, automatic ? "optimized" : "f i x e d");
            break;
        case 28:
            cue_values(f, 11, p.colour_cue_mode, p.darkness, p.colour_cue_a, p.colour_cue_b);
            cue_mode(f, p.colour_cue_mode);
            f.put(71, I(5, kAtomLimit));
            break;
        case 29: {
            const auto [a, b] = density_values();
            f.put(11, I2(7, a, b));
            cue_mode(f, p.density_cue_mode);
            break;
        }
        case 30:
            f.put(11, F2(7, 2, p.code37_second, p.code37_first));
            f.put(69, F(7, 2, p.taper_parameter));
            break;
        case 31:
            f.put(11, F(7, 2, p.code35_value));
            f.put(18, F(7, 1, p.shadow_depth_limit));
            f.put(69, RecordWriter().i(4, p.dash_period).i(3, p.dash_length));
            break;
        case 32: {
            const int32_t sw = panel_changer_words.code67_switch;
            // With switch 0 or -2 the contrast is shown; otherwise the triple replaces it, and the
            // template's label in the first ten columns is overwritten to say so.
            if (sw == 0 || sw == -2) {
                f.put(11, F(7, 2, p.contrast));
            } else {
                const auto& t = panel_changer_words.code67_triple;
                f.put(1, "Set  ABS  ");
                f.put(11, RecordWriter().f(7, 2, t[1]).f(7, 2, t[2]));
                // The third value is optional and left out below 0.001. The blanking that follows
                // clears the template text that belongs to the contrast.
                if (t[3] >= 0.001f) f.put(25, F(7, 2, t[3]));
                f.blank(32, 40);
            }
            f.put(69, F(7, 2, control_block.grid_factor));
            break;
        }
        case 33:
            f.put(69, F(7, 2, grid_line_value()));
            break;
        case 34:
            f.put(11, F(7, 1, degrees(control_block.light_angles[3])));
            f.put(18, F(7, 1, degrees(control_block.light_angles[4])));
            // Any value above the last five digits of the code selects "vari"; grid_line_value
            // reads the lower digits of the same word.
            if (p.grid_line_code / 100000 != 0) {
                f.put(31, "1");
                f.put(47, "vari");
            } else {
                f.put(47, "fixd");
            }
            f.put(68, F(8, 2, p.shading_switch < -99 ? p.section_offset : 0.0f));
            break;
        case 36:
            f.put(11, F(7, 1, degrees(control_block.light_angles[0])));
            f.put(18, F(7, 1, degrees(control_block.light_angles[1])));
            f.put(68, F(8, 2, p.perspective_flag < 0 ? -p.viewing_distance : p.viewing_distance));
            break;
        case 37: {
            const int32_t c = p.background_colour_code;
            // Three numbers are packed in groups of three digits and shown in the order low, high,
            // middle: 12034056 gives 56, 12 and 34.
            f.put(11, RecordWriter().i(7, c % 1000).i(7, c / 1000000).i(7, (c / 1000) % 1000));
            break;
        }
        case 38:
            if (p.colour_word_switch != 0) {
                const int32_t q = p.packed_colour_word_2;
                f.put(11, I(7, q % 1000));
                // The part above the last three digits is shown only when present: 7020 gives 20
                // and 7, while 20 gives 20 alone.
                if (q / 1000 != 0) f.put(18, I(7, q / 1000));
            }
            break;
        case 39:
            f.put(11, I(7, p.colour_mode));
            // A negative mode has no step to show, so its field stays blank and the bracketed word
            // takes the place of the two labels.
            if (p.colour_mode < 0) {
                f.put(34, "[");
                f.put(35, "indv");
                f.put(39, "]");
            } else {
                f.put(18, I(7, p.colour_mode_step));
                f.put(35, "main");
                f.put(41, "step");
            }
            break;
        case 41:
            cue_values(f, 11, p.line_width_cue_mode, p.ball_line_width, p.line_width_cue_a, p.line_width_cue_b);
            cue_mode(f, p.line_width_cue_mode);
            f.put(69, F(7, 2, p.ball_line_width));
            break;
        case 42:
            f.put(11, I2(7, trunc_count(p.text_copies_across), trunc_count(p.text_copies_up)));
            f.put(25, F(7, 2, p.character_spacing));
            f.put(69, F(7, 2, p.ball_line_width));
            break;
        case 43:
            f.put(11, I2(7, trunc_count(p.line_work_count), trunc_count(p.arrow_width_term)));
            f.put(69, F(7, 2, p.stick_line_width));
            break;
        default:
            break;
    }
}

// The pause line never gets here, because show_form handles it before any values are put.
void fill_full(int line, FormLine& f, const FormValues& v) {
    if (line < kPauseLine) fill_full_first_page(line, f, v);
    else fill_full_second_page(line, f);
}

// Shows much the same values as the full form, packed into 22 lines with narrower fields. The
// columns are its own, so a change to one form does not carry over to the other.
void fill_short(int line, FormLine& f, const FormValues& v) {
    const ParameterBlock& p = parameters;
    const bool automatic = automatic_scale();
    switch (line) {
        case 1: {
            f.put(1, RecordWriter().a(8, device_table.device_name.view()));
            f.put(11, v.capability);
            if (panel_changer_words.black_white != 0) f.put(20, "*");
            f.put(28, p.model_code / 10 != 0 ? "WIRE" : p.model_code != 0 ? "CUPS" : "BALL");
            const int32_t s = p.shading_switch;
            // The order of the tests matters: the section range is taken out first, then zero and
            // positive switches, so that only grid shadings reach the sub-kind. Sub-kinds other
            // than 0 and 1 show as "MERI".
            f.put(53, s <= -99 ? "INTR" : s == 0 ? "OUTL" : s > 0 ? "SHAD" : v.grid_kind == 0 ? "GRID" : v.grid_kind == 1 ? "LINE" : "MERI");
            if (s > -99) f.put(57, I(3, p.shading_code));
            else f.put(58, F(6, 1, p.section_offset));
            break;
        }
        case 3: {
            f.put(12, RecordWriter().i(1, v.device_number).i(3, device_table.resolution_code).i(3, v.device_choice));
            if (panel_changer_words.black_white != 0) f.put(10, "*");
            if (p.clear_switch == 0) {
                f.put(36, I(1, static_cast<int64_t>(p.clear_companion) + 2));
                f.put(42, "  no");
            } else {
                f.put(36, "1");
                f.put(42, device_table.output_class != 1 ? "auto" : "  no");
            }
            cell_display(f, 59, 72);
            break;
        }
        case 4:
            f.put(10, RecordWriter().f(5, 4, device_table.line_width).i(3, device_table.raster_step));
            f.put(36, p.text_switch == 0 ? "2" : "1");
            f.put(42, p.text_switch == 0 ? "  no" : "auto");
            // The result is ignored here, since this form has no column for the stereo angle.
            stereo_half(f, 59, 72);
            break;
        case 5:
            f.put(9, I2(5, p.colour_steps, p.main_colour_count));
            f.put(36, I(1, p.pen_group_mode));
            f.put(42, pen_groups_on() ? "auto" : "  no");
            stick_hiding(f, 57, 72, 1.001f);
            break;
        case 6:
            if (control_block.default_shading_code != 0) f.put(57, I(3, control_block.default_shading_code));
            break;
        case 7:
            kind_digits(f, 12, 18, 24, 30, 36);
            f.put(42, I(1, p.raster_jitter_code));
            if (p.perspective_flag == 0) {
                f.put(59, "0");
                f.put(72, "  no");
            } else {
                f.put(57, F(6, 1, p.perspective_flag < 0 ? -p.viewing_distance : p.viewing_distance));
                f.put(72, " Yes");
            }
            break;
        case 9: {
            f.put(10, F2(7, 2, v.x_lo, v.x_hi));
            f.put(39, F(6, 2, scale_factor()));
            if (automatic) {
                f.put(45, F2(6, 2, scale_words.margin_x, scale_words.margin_y));
                // The asterisk goes into the first column of the margin field, so it must be put
                // after the numbers, whose field would otherwise cover it.
                f.put(45, "*");
            }
            const int32_t w = p.label_placement_word;
            f.put(69, RecordWriter().i(4, with_sign(magnitude(w) % 100, w)).i(3, magnitude(w) / 100));
            break;
        }
        case 10:
            f.put(10, F2(7, 2, v.y_lo, v.y_hi));
            f.put(39, F(6, 2, p.width_parameter_1));
            f.put(45, F2(6, 2, p.width_parameter_2, p.label_distance_factor));
            f.put(64, v.placement_word);
            f.put(69, I(1, v.placement_digit));
            f.put(72, v.layout_word);
            break;
        case 11:
            f.put(10, F2(7, 1, z_limit(p.window_z_lo), z_limit(p.window_z_hi)));
            f.put(39, F2(6, 2, p.label_size, p.label_size_2));
            if (panel_state.label_choice_word != 0) f.put(68, " !");
            f.put(70, I(3, p.label_word_2));
            break;
        case 12:
            f.put(10, F2(7, 2, from_low_corner_x(picture_origin_x()), from_low_corner_y(picture_origin_y())));
            if (automatic) {
                // Column 17 is the first column of the second number's field, so the asterisks
                // have to follow the numbers.
                f.put(17, "*");
                f.put(24, "*");
            }
            f.put(39, F2(6, 2, p.text_size_x, p.text_size_y));
            f.put(66, I(3, (static_cast<int64_t>(p.label_word_2) / 10) * 90));
            f.put(75, I(1, p.label_word_2 % 10));
            break;
        case 14:
            cue_values(f, 10, p.colour_cue_mode, p.darkness, p.colour_cue_a, p.colour_cue_b);
            if (p.colour_cue_mode != 0) f.put(24, I(3, p.colour_cue_mode));
            f.put(39, F(6, 1, degrees(control_block.light_angles[3])));
            f.put(45, F(6, 1, degrees(control_block.light_angles[4])));
            if (p.grid_line_code / 100000 != 0) f.put(56, "1");
            f.put(69, F(7, 2, p.taper_parameter));
            break;
        case 15: {
            const auto [a, b] = density_values();
            f.put(10, I2(7, a, b));
            if (p.density_cue_mode != 0) f.put(24, I(3, p.density_cue_mode));
            f.put(39, F(6, 1, degrees(control_block.light_angles[0])));
            f.put(45, F(6, 1, degrees(control_block.light_angles[1])));
            f.put(69, RecordWriter().i(4, p.dash_period).i(3, p.dash_length));
            break;
        }
        case 16: {
            f.put(10, F2(7, 2, p.code37_second, p.code37_first));
            const int32_t c = p.background_colour_code;
            f.put(39, RecordWriter().i(6, c % 1000).i(6, c / 1000000).i(6, (c / 1000) % 1000));
            f.put(69, F(7, 2, control_block.grid_factor));
            break;
        }
        case 17:
            f.put(10, F(7, 2, p.code35_value));
            f.put(17, F(7, 1, p.shadow_depth_limit));
            if (p.colour_word_switch != 0) {
                const int32_t q = p.packed_colour_word_2;
                f.put(39, I(6, q % 1000));
                if (q / 1000 != 0) f.put(45, I(6, q / 1000));
            }
            f.put(69, F(7, 2, grid_line_value()));
            break;
        case 18: {
            const int32_t sw = panel_changer_words.code67_switch;
            if (sw == 0 || sw == -2) {
                f.put(10, F(7, 2, p.contrast));
            } else {
                const auto& t = panel_changer_words.code67_triple;
                f.put(1, "s ABS    ");
                // Two values get the usual seven columns. Three are squeezed into five columns
                // each, starting at column 12, so that they end at column 26.
                if (t[3] < 0.001f) f.put(10, F2(7, 2, t[1], t[2]));
                else f.put(12, RecordWriter().f(5, 2, t[1]).f(5, 2, t[2]).f(5, 2, t[3]));
            }
            f.put(39, I(6, p.colour_mode));
            if (p.colour_mode >= 0) f.put(45, I(6, p.colour_mode_step));
            f.put(73, I(3, p.shading_code));
            break;
        }
        case 20:
            cue_values(f, 10, p.line_width_cue_mode, p.ball_line_width, p.line_width_cue_a, p.line_width_cue_b);
            if (p.line_width_cue_mode != 0) f.put(24, I(3, p.line_width_cue_mode));
            f.put(39, F(6, 2, p.ball_line_width));
            f.put(70, F(6, 2, p.ball_line_width));
            break;
        case 21:
            f.put(10, I2(7, trunc_count(p.text_copies_across), trunc_count(p.text_copies_up)));
            // A spacing within 0.001 of zero counts as none and leaves the field blank.
            if (std::fabs(p.character_spacing) > 0.001f) f.put(25, F(4, 1, p.character_spacing));
            f.put(39, I2(6, trunc_count(p.line_work_count), trunc_count(p.arrow_width_term)));
            f.put(70, F(6, 2, p.stick_line_width));
            break;
        default:
            break;
    }
}

// Reads the template lines after the marker of the form and shows them with their values.
void show_form(bool full) {
    // The template is read from the system text unit, from wherever it stands; LISTP prepares the
    // unit before and closes it afterwards.
    const int unit = control_block.system_text_unit;
    std::string record;
    bool found = false;
    while (read_record(unit, record) == Io::ok) {
        // The full form begins after a record that starts with \".#\". The short form takes the
        // first record of two or more characters that starts with a dot, whatever follows it, so
        // in the text its marker must come before any other such record.
        if (record.size() >= 2 && record[0] == '.' && (!full || record[1] == '#')) {
            found = true;
            break;
        }
    }
    // Without a marker nothing is shown, not even the empty line that opens the form.
    if (!found) return;
    const FormValues values = form_values();
    // One unscrambler serves the whole form, because its state runs on from line to line. Lines
    // must pass through it in order from the first one after the marker; skipping one would garble
    // those that follow.
    TemplateUnscrambler unscrambler;
    const int lines = full ? kFullLines : kShortLines;
    for (int line = 1; line <= lines; ++line) {
        // If the text ends early, the rest of the form is built on blank lines, so the values
        // still appear without their labels.
        if (read_record(unit, record) != Io::ok) record.clear();
        // The record must have the full width before its buffer is handed over with that length.
        record.resize(kTemplateWidth, ' ');
        unscrambler.line(record.data(), kTemplateWidth);
        if (line == 1) WROUT(-1);
        // This test stands after the unscrambling on purpose: the pause line is not shown, but its
        // characters still advance the state that the second page needs.
        if (full && line == kPauseLine) {
            // A refusal ends the form here; LISTP still closes the unit.
            if (!listing_goes_on()) return;
            // Two empty lines before the second page (one at a time: WROUT(-2) shows
            // nothing while the text area is on).
            WROUT(-1);
            WROUT(-1);
            continue;
        }
        // Values are put only after the template has been unscrambled, since they are plain text
        // and must not be shifted.
        FormLine f(record);
        if (full) fill_full(line, f, values);
        else fill_short(line, f, values);
        show_line(f.shown());
    }
}

}  // namespace

// Starting from a fixed seed makes each new object repeat the same sequence, so a form reads the
// same on every call as long as the two parameter words stay the same.
TemplateUnscrambler::TemplateUnscrambler() : state_(kSeed) {}

// Works in place on the given characters and leaves the state ready for the next line.
void TemplateUnscrambler::line(char* text, int length) {
    const int64_t multiplier = parameters.scrambler_multiplier;
    // A modulus of zero or less would break the remainder below, so at least 1 is used.
    const int64_t modulus = std::max<int64_t>(parameters.scrambler_modulus, 1);
    // Trailing blanks are left out and do not advance the state, so it makes no difference whether
    // a record was stored with its padding. A blank line leaves the state as it was.
    int last = length;
    while (last > 0 && text[last - 1] == ' ') --last;
    constexpr int range = kLastPrintable - kFirstPrintable + 1;
    for (int k = 0; k < last; ++k) {
        // The state advances before the printable test, so a character that is passed over still
        // uses up one step of the sequence.
        state_ = (state_ * multiplier + kIncrement) % modulus;
        const int shift = static_cast<int>((state_ / kDivisor) % range);
        // The detour over unsigned char keeps bytes above 127 from turning negative; they then
        // fail the upper limit and stay as they are.
        const int c = static_cast<unsigned char>(text[k]);
        if (c < kFirstPrintable || c > kLastPrintable) continue;
        // Turns the character back by the shift within the 95 printable ones. Adding the range
        // makes a negative remainder positive: 'A' (65) with shift 40 gives 33 - 40 = -7, then 88,
        // hence code 120, 'x'.
        text[k] = static_cast<char>(kFirstPrintable + ((c - kFirstPrintable - shift) % range + range) % range);
    }
}

// Code 0 asks for the full form and any other value for the short one; the code itself is not
// changed.
void LISTP(int32_t& code) {
    FACBER(1);
    MACH(3);
    // The form is shown and the unit closed only if the status is good after MACH(3). The closing
    // FACBER(2) stands outside the test, so it follows FACBER(1) on either path.
    if (status_word() == kStatusOk) {
        show_form(code == 0);
        close_unit(control_block.system_text_unit);
    }
    FACBER(2);
}

}  // namespace gittron
