/*
 * Draws the control panel on the screen, one field at a time. SURFAC picks the routine by action
 * number, and the sign often chooses a variant. Action 0 lays out the geometry, action 1 saves the
 * program's drawing words and sets the screen's, the drawing actions follow, and action 2 puts the
 * saved words back. A drawing routine computes a pixel box and stores it with colour and shade in
 * panel_block, where FIELD and field_label work on it, so a label must come directly after its own
 * field.
 */
#include "panel/panel_painter.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "common/blocks.hpp"
#include "common/control_block.hpp"
#include "common/device_kind.hpp"
#include "common/device_table.hpp"
#include "common/panel_state.hpp"
#include "common/parameter_block.hpp"
#include "common/pen_words.hpp"
#include "common/selection_lists.hpp"
#include "common/palette.hpp"
#include "devices/cursor.hpp"
#include "devices/device_layer.hpp"
#include "devices/device_selection.hpp"
#include "devices/text_area.hpp"
#include "panel/choice_page.hpp"
#include "panel/panel_block.hpp"
#include "panel/panel_cells_paint.hpp"
#include "panel/panel_fields.hpp"
#include "panel/panel_services.hpp"
#include "panel/parameter_slots.hpp"
#include "panel/status_row.hpp"
#include "shell/command_reader.hpp"
#include "shell/log_echo.hpp"
#include "shell/graphics_window.hpp"
#include "shell/keyboard.hpp"
#include "shell/messages.hpp"
#include "shell/text_lines.hpp"

namespace gittron {

GITTRON_BLOCK(PanelBlock, panel_block);

namespace {

// What painting changes, kept from action 1 to action 2.
struct PanelSaved {
    ParameterBlock parameters;
    DeviceTable devices;
    PenWords pen;
    float plot_scale = 1.0f, plot_origin_x = 0.0f, plot_origin_y = 0.0f;
    FixedText<kTitleWidth> title;
};
// During painting this holds the program's words. Inside with_program_words it briefly holds the
// painter's instead, so nothing may restore from it there.
GITTRON_BLOCK(PanelSaved, panel_saved);

PanelBlock& B() { return panel_block; }
const PanelGeometry& G() { return panel_block.geometry; }

// The fraction is cut off, but at least one pixel stays: 2.7 gives 2 and 0.6 gives 1, so
// neighbouring fields keep a gap.
int32_t line_px() { return std::max(1, static_cast<int32_t>(G().line_width)); }

// The box of row r, half columns h1..h2, inset by the margin (not at the window's left edge).
PixelBox field(int32_t row, int32_t h1, int32_t h2) {
    // Only the left and top edges move inward, which leaves one margin between neighbours instead
    // of two. y grows upward, so lowering the top makes the box smaller. Row 1 keeps its full
    // height.
    PixelBox b = G().box(row, h1, h2);
    const int32_t m = line_px();
    if (b.left > G().x0) b.left += m;
    if (row > 1) b.top -= m;
    return b;
}

// Cells of 0.4 column width in the two left columns (rows 2-3), as the click sees them.
PixelBox cell_field(int32_t row, int32_t c) {
    const PanelGeometry& g = G();
    PixelBox b = g.box(row, 1, 1);
    // Both edges round up, so the five cells fill the two columns without gap or overlap. With 33
    // pixels per column, two is 66: cell 1 takes pixels 0-13, cell 2 takes 14-26 and cell 5 ends
    // at 65. A click test that rounded differently would hit the wrong cell at the borders.
    const int64_t two = 2 * static_cast<int64_t>(g.column_pixels);
    b.left = g.x0 + static_cast<int32_t>(((c - 1) * two + 4) / 5);
    b.right = g.x0 + static_cast<int32_t>((c * two + 4) / 5) - 1;
    const int32_t m = line_px();
    if (b.left > g.x0) b.left += m;
    b.top -= m;
    return b;
}

void paint(const PixelBox& box, int32_t colour, float shade, int style, int frame_style = 0) {
    PanelBlock& p = B();
    // Box, colour and shade stay set after the call, so the field_label or FIELD(4, ...) that
    // follows works on the same field.
    p.box = box;
    p.colour = colour;
    p.shade = shade;
    FIELD(1, style);
    FIELD(2, frame_style);
}

// A tick mark at the left top of the current field (every fifth group or row).
void tick(float shade) {
    PanelBlock& p = B();
    const PixelBox keep = p.box;
    const int32_t m = line_px();
    // The mark is a twentieth of a column wide and a tenth of a row high, but at least one pixel
    // each way, so that it does not vanish in a small window.
    const int32_t w = std::max(1, G().column_pixels / 20);
    const int32_t h = std::max(1, G().row_pixels / 10);
    SURCOL(p.colour, shade);
    pen.move_x = static_cast<float>(keep.left + m);
    // Move and draw points are the two opposite corners of the filled rectangle; the +1 and -1
    // make it exactly w by h pixels, both ends counted.
    pen.move_y = static_cast<float>(keep.top - m - h + 1);
    pen.draw_x = static_cast<float>(keep.left + m + w - 1);
    pen.draw_y = static_cast<float>(keep.top - m);
    GRAFTM(GraphicsService::fill);
}

// Device mode words of the current device: the kind limited to 2 (the first gives 1 for a
// colour plot file).
int32_t device_mode(int which) {
    const int32_t kind = selected_entry().kind;
    // Kind -2 gives 1 for the first word but stays -2 for the second. Kind 5 gives 2 for both.
    if (which == 1 && kind == -2) return 1;
    return std::min(kind, 2);
}

void enter_painting() {
    PanelBlock& p = B();
    PanelSaved& s = panel_saved;
    // A second action 1 must do nothing: it would save the painter's own words over the program's,
    // and action 2 could no longer bring those back.
    if (p.painting != 0) return;
    p.painting = 1;
    // -1 marks a panel that is busy painting; leave_painting sets it to 1 again.
    panel_state.panel_active = -1;
    s.parameters = parameters;
    // The whole table is copied, so action 2 also undoes whatever a drawing routine changed in it
    // in between.
    s.devices = device_table;
    s.pen = pen;
    s.plot_scale = colour_tables.plot_scale;
    s.plot_origin_x = colour_tables.plot_origin_x;
    s.plot_origin_y = colour_tables.plot_origin_y;
    s.title = command_reader.title_buffer;
    CLRTXT(0);

    ParameterBlock& q = parameters;
    const PanelGeometry& g = G();
    q.dash_period = 0;
    q.line_work_count = g.line_width;
    q.text_copies_across = g.label_shadow_x;
    q.text_copies_up = g.label_shadow_y;
    q.text_size_x = q.text_size_y = g.text_size;
    q.character_spacing = 0.0f;
    q.label_word_2 = 0;
    q.shading_density_setting = 0;

    DeviceTable& t = device_table;
    // Everything drawn until action 2 goes to the screen, whatever device the program had
    // selected.
    t.device_number = t.screen_device;
    pen.device_code = kCodeScreen;
    t.output_class = 2;
    t.palette_class = 2;
    DeviceEntry& screen = t.entry[t.screen_device];
    t.line_width = screen.line_width;
    t.picture_scale = screen.units_per_cm;
    // The code packs two numbers: 16008 means 8 main colours and 16 steps. The lower limit of 1
    // keeps both usable as counts when the code is 0 or has no thousands.
    const int32_t code = std::abs(t.screen_colour_code);
    q.main_colour_count = std::max(code % 1000, 1);
    q.colour_steps = std::max(code / 1000, 1);
}

void leave_painting() {
    PanelBlock& p = B();
    PanelSaved& s = panel_saved;
    // Without a painting begun, the saved words may be old or empty, so they must not be copied
    // back.
    if (p.painting == 0) return;
    p.painting = 0;
    parameters = s.parameters;
    device_table = s.devices;
    pen = s.pen;
    colour_tables.plot_scale = s.plot_scale;
    colour_tables.plot_origin_x = s.plot_origin_x;
    colour_tables.plot_origin_y = s.plot_origin_y;
    command_reader.title_buffer = s.title;
    panel_state.panel_active = 1;
    RESTCL(0);
}

// The same call swaps there and back, so calls must come in pairs. Plot scale, plot origin and
// title take no part: code run between the two swaps sees them as painting left them.
void swap_program_words() {
    PanelSaved& s = panel_saved;
    std::swap(parameters, s.parameters);
    std::swap(device_table, s.devices);
    std::swap(pen, s.pen);
}

void group_row() {
    PanelBlock& p = B();
    const MenuLayout& l = p.layout;
    // first_group and last_group let a caller repaint part of the row. Both ends are clamped to
    // the groups that the menu file really has.
    const int32_t last = std::min(p.last_group, l.group_count);
    float last_shade = 0.0f;
    for (int32_t j = std::max(p.first_group, 1); j <= last; ++j) {
        const int32_t value = l.group_values[j];
        const float shade = value % 10 == 0 ? 0.1f : 0.25f;
        last_shade = shade;
        // Group j fills one whole column, so group 3 takes half columns 5 and 6.
        p.box = field(1, 2 * j - 1, 2 * j);
        p.colour = 1;
        p.shade = shade;
        FIELD(1, 0);
        // The tens digit holds the quick-command flags: 1 draws the left mark, 2 the right one and
        // 3 both. An odd tens digit means left, and anything above 1 includes right.
        if ((value / 10) % 2 == 1) FIELD(4, 0);
        if (value / 10 > 1) FIELD(4, 1);
        FIELD(2, -1);
        if (j % 5 == 0) tick(j % 10 == 0 ? 0.9f : 0.5f);
        p.highlight = value % 10 == 0 ? 1 : 2;
        field_label(l.group_codes[j].view(), 3, 1);
        p.highlight = 0;
    }
    // The rest of the row right of the last group.
    if (last == l.group_count && 2 * last < 2 * G().group_count) {
        paint(field(1, 2 * last + 1, 2 * G().group_count), 1, last_shade >= 0.25f ? 0.1f : 0.25f, 0);
    }
}

void control_cells() {
    PanelBlock& p = B();
    static constexpr char kRow2[5] = {'-', 'l', 'K', 'P', ' '};
    static constexpr char kRow3[5] = {'>', 'r', 'K', 't', ' '};
    const int32_t status = panel_state.status_value;
    // Key rows 1 and 2 are panel rows 2 and 3, hence the +1 on both ends. As in group_row, the
    // ranges allow a partial repaint.
    for (int32_t row = std::max(p.first_key_row, 1) + 1; row <= std::min(p.last_key_row, 2) + 1; ++row) {
        for (int32_t c = std::max(p.first_cell, 1); c <= std::min(p.last_cell, 5); ++c) {
            int32_t colour = c == 1 ? 2 : c == 3 ? 3 : c == 4 ? 4 : 1;
            // The K of cell 3 moves with the status: normally it stands in row 2, at status -11 in
            // row 3 on colour 2. The label test below blanks the other row's cell, so one K shows
            // at a time.
            if (c == 3 && row == 3 && status == -11) colour = 2;
            paint(cell_field(row, c), colour, 0.5f, 0);
            char label = row == 2 ? kRow2[c - 1] : kRow3[c - 1];
            if (row == 3 && c == 2 && device_mode(1) == 1) label = 'x';
            if (c == 3 && ((row == 2 && status == -11) || (row == 3 && status != -11))) label = ' ';
            if (label != ' ') field_label(std::string(1, label), 3, 6);
        }
    }
}

void ok_fields(bool both) {
    PanelBlock& p = B();
    PixelBox b = field(2, 5, 6);
    // Taking the bottom edge from row 3 makes one field over both rows, margin between them
    // included.
    b.bottom = G().box(3, 5, 6).bottom;
    paint(b, PanelBlock::highlight_colour, 0.36f, 0);
    field_label("[OK]", -3, -6);
    if (!both) return;
    b = field(2, 31, 32);
    b.bottom = G().box(3, 31, 32).bottom;
    paint(b, PanelBlock::highlight_colour, 0.36f, 0);
    field_label("[OK]", -3, -6);
    const int32_t halves = 2 * G().group_count;
    // A window with more than 16 columns has space to the right of the second field. It is filled
    // here, as nothing else in this action covers it.
    if (halves > 32) {
        b = field(2, 33, halves);
        b.bottom = G().box(3, 33, halves).bottom;
        p.box = b;
        p.colour = 1;
        p.shade = 0.42f;
        FIELD(1, 0);
    }
}

void command_file_cells() {
    PanelBlock& p = B();
    ParameterBlock& q = parameters;
    const float size = q.text_size_x;
    // These names are set smaller. The size is put back at the end, because later fields of the
    // same painting use it too.
    q.text_size_x = q.text_size_y = size * 0.85f;
    // A page or the key grid drew over these rows with fields of other widths: their frames
    // reach into the margins between the cells, which the cells' own fields leave alone.
    PixelBox area = G().box(2, 7, std::min(30, 2 * G().group_count));
    area.bottom = G().box(3, 7, 7).bottom;
    fill_background(area);
    for (int32_t row = 1; row <= kCellRows; ++row) {
        for (int32_t c = 1; c <= kCellColumns; ++c) {
            // Cell c covers half columns 2c+5 and 2c+6, so cell 1 takes 7-8 and cell 7 takes
            // 19-20. Of the six characters of a name, five are shown.
            paint(field(row + 1, 2 * c + 5, 2 * c + 6), 3, c % 2 == 0 ? 0.25f : 0.42f, 4);
            field_label(p.layout.cell_names[row][c].view().substr(0, 5), -3, -4);
        }
        // Half columns 21-30 stay empty until the key grid is shown.
        for (int32_t h = 21; h <= std::min(30, 2 * G().group_count); ++h) {
            p.box = field(row + 1, h, h);
            p.colour = 1;
            p.shade = h == 25 ? 0.25f : 0.42f;
            FIELD(1, 0);
        }
    }
    q.text_size_x = q.text_size_y = size;
}

// The letters of a formula entry: the character-table letter of e mod 100 (upper case) and
// of e div 100 (lower case, none for 0).
std::string trimmed_text(std::string_view s) {
    // An all-blank text gives an empty string. Once a non-blank character is found, the search
    // from the end must find one too, so the substr range is valid.
    const std::size_t a = s.find_first_not_of(' ');
    if (a == std::string_view::npos) return {};
    const std::size_t b = s.find_last_not_of(' ');
    return std::string(s.substr(a, b - a + 1));
}

// 1203 gives "Cl": 1203 mod 100 is 3, the letter C, and 1203 div 100 is 12, the letter l. 8 gives
// "H". A part outside 1-26 adds no letter.
std::string element_label(int32_t e) {
    std::string s;
    const int32_t hi = e % 100, lo = e / 100;
    if (hi >= 1 && hi <= 26) s += static_cast<char>('A' + hi - 1);
    if (lo >= 1 && lo <= 26) s += static_cast<char>('a' + lo - 1);
    return s;
}

void key_grid(bool digit_row) {
    PanelBlock& p = B();
    const int32_t d3 = p.digits[3];
    if (digit_row) {
        // The digits show only in mode 2. In other modes the ten half columns are blanked, which
        // also wipes an input line standing there, so its shown flag must fall with it.
        const bool shown = panel_state.mode[kModeKeyGrid] == 2;
        for (int32_t k = 1; k <= 10; ++k) {
            p.box = field(4, 20 + k, 20 + k);
            p.colour = shown ? 1 : 2;
            p.shade = shown ? 0.25f : 0.8f;
            FIELD(1, 0);
            if (shown) {
                FIELD(2, 0);
                field_label(std::string(1, static_cast<char>(k == 10 ? '0' : '0' + k)), 3, -2);
            }
        }
        if (!shown) p.input_line_shown = 0;
        return;
    }
    // Two labels depend on the present state and are set anew on each pass. They are stored in
    // key_labels, not only drawn, so the stored label follows the shown one.
    p.key_labels[1][5] = (d3 == 2 || d3 == 3 || d3 == 5 || d3 == 6) ? "= " : "  ";
    p.key_labels[2][4] = region_polygon.count > 0 ? "rg" : "tt";
    int32_t codes[24] = {};
    const int32_t count = panel_services.formula(codes, 24);
    const bool locked = d3 >= 4 && parameters.data_set_lock == 0;
    static constexpr char kNoAtoms[2][11] = {" no atoms ", " present! "};
    static constexpr char kLocked[2][11] = {" Model is ", "  locked  "};
    for (int32_t row = 1; row <= 2; ++row) {
        for (int32_t c = 1; c <= 10; ++c) {
            p.box = field(row + 1, 20 + c, 20 + c);
            p.colour = (c == 5 && row == 1 && (d3 == 2 || d3 == 5)) ? 2 : 4;
            p.shade = c == 5 ? 0.12f : 0.25f;
            FIELD(1, 0);
            FIELD(2, 0);
            std::string label;
            // The order of these tests matters: the notice about missing atoms comes before the
            // one about the lock, and either replaces the labels of all ten keys in both rows.
            if (count == 0) {
                label = std::string(1, kNoAtoms[row - 1][c - 1]);
            } else if (locked) {
                label = std::string(1, kLocked[row - 1][c - 1]);
            } else if (c > 5) {
                // Elements run down the columns: column 6 holds entries 1 and 2, column 7 holds 3
                // and 4. Up to ten fit, and later entries of the formula are not shown.
                const int32_t entry = 2 * (c - 5) - (row == 1 ? 1 : 0);
                if (entry <= count) label = element_label(codes[entry - 1]);
            } else if (panel_state.answer_kind != 2) {
                label = std::string(p.key_labels[row][c].view());
            }
            while (!label.empty() && label.back() == ' ') label.pop_back();
            // The element keys type the symbols they show; without atoms or with the model
            // locked they type nothing.
            if (c > 5) p.key_labels[row][c] = count > 0 && !locked ? label : std::string();
            if (!label.empty()) field_label(label, 3, label.size() == 1 ? -2 : -4);
        }
    }
}

}  // namespace

void with_program_words(void (*f)(int32_t), int32_t k) {
    // While painting, the program's parameters, devices and pen are swapped in for the call and
    // out again after it. Otherwise they are already in place. f must not end the painting,
    // because panel_saved then holds the painter's words.
    const bool painting = B().painting != 0;
    if (painting) swap_program_words();
    f(k);
    if (painting) swap_program_words();
}

bool item_shown(int32_t code) {
    // The tens digit of the code is the condition: code 1234 has 3 and shows only when the second
    // device mode is 2. Digits without a case always show.
    const int32_t d2 = (std::abs(code) / 10) % 10;
    const int32_t shading = device_table.shading_units;
    switch (d2) {
        case 1: return device_mode(1) == 1;
        case 2: return device_mode(1) != 1;
        case 3: return device_mode(2) == 2;
        case 4: return shading == 0;
        case 5: return shading == 0 && current_device_kind() == DeviceKind::screen;
        case 6: return shading == 0 && device_mode(2) == 2;
        case 8: return parameters.data_set_lock == 0;
        default: return true;
    }
}

namespace {

void item_column(bool below_menu) {
    PanelBlock& p = B();
    const int32_t group = std::max(p.open_group, 1);
    if (!below_menu) {
        std::vector<std::string> lines;
        MenuItems all;
        MenuWarnings warnings;
        if (read_menu_lines(panel_menu_path(), lines)) read_menu_items(lines, group, all, warnings);
        // Only the rows that pass the filter are kept, packed without gaps, so p.items matches the
        // screen row by row. Headers and empty rows are not filtered.
        p.items = MenuItems{};
        for (int32_t i = 1; i <= all.count && p.items.count < kItemRows; ++i) {
            if (all.rows[i].code > 0 && !item_shown(all.rows[i].code)) continue;
            p.items.rows[++p.items.count] = all.rows[i];
        }
    }
    // Under a command-file list only the rows the list covers (its entries from row 7 on).
    const int32_t rows = below_menu ? std::min(p.menu.count + 3, kItemRows) : std::min(kItemRows, kPanelRows - 3);
    // Item row i is panel row i + 3. A list of 5 entries ends in panel row 11, so items 1 to 8 are
    // redrawn under it. Rows past the last item are drawn empty, to cover a longer group shown
    // before.
    for (int32_t i = 1; i <= rows; ++i) {
        p.box = field(i + 3, 1, 4);
        p.colour = 4;
        p.shade = 0.25f;
        if (i > p.items.count) {
            FIELD(1, 10);
            FIELD(2, 0);
            continue;
        }
        const MenuItem& item = p.items.rows[i];
        if (item.code == 0) {
            FIELD(1, 10);
            FIELD(2, 0);
            continue;
        }
        if (item.code < 0) p.shade = 0.1f;
        // The units digit chooses the field's body style. Headers count as 0 here and get the
        // plain style 10.
        const int32_t units = item.code > 0 ? item.code % 10 : 0;
        FIELD(1, units == 0 ? 10 : units);
        if (item.diamond == 'R') FIELD(4, 2);
        if (item.diamond == 'G') FIELD(4, 3);
        const std::string name(item.name.view());
        // A name whose second word starts with a letter gets an extra FIELD(1, -1), except in the
        // answer group. "ab cd" gets it, "ab 12" and "ab" do not.
        const std::size_t blank = name.find(' ');
        if (group != kAnswerGroup && blank != std::string::npos) {
            const std::size_t second = name.find_first_not_of(' ', blank);
            if (second != std::string::npos && std::isalpha(static_cast<unsigned char>(name[second]))) {
                FIELD(1, -1);
            }
        }
        FIELD(2, 0);
        if ((i + 3) % 5 == 0) tick((i + 3) % 10 == 0 ? 0.9f : 0.5f);
        field_label(name, 3, -3);
    }
}


// The command-file list in the item column: the buttons, then one row per entry.
void command_list() {
    PanelBlock& p = B();
    const CommandFileMenu& m = p.menu;
    ParameterBlock& q = parameters;
    const float size = q.text_size_x;
    q.text_size_x = q.text_size_y = size * 0.85f;
    // Row 0 means no cell is open, and then the cell array must not be indexed.
    const int32_t value = m.row >= 1 ? p.layout.cell_values[m.row][m.column] : 0;
    // A cell with a value puts the suffix buttons in row 7 and moves the paging buttons to row 8.
    // Without one, paging takes row 7. The list entries in button rows are not written, so names
    // start one or two entries into m.names.
    const int32_t button_row = value != 0 ? 8 : 7;
    for (int32_t i = 1; i <= m.count && i + 6 <= kPanelRows; ++i) {
        const int32_t row = i + 6;
        paint(field(row, 1, 4), 3, i == 1 ? 0.25f : 0.42f, 0);
        if (row == button_row) {
            if (m.wanted_section > 1) {
                paint(field(row, 2, 2), 2, 0.5f, 0);
                field_label("<", 3, -2);
            }
            if (m.next_section != 0) {
                paint(field(row, 3, 3), 2, 0.5f, 0);
                field_label(">", 3, -2);
            }
            continue;
        }
        if (row == 7 && value != 0) {
            const char* labels[3] = {"w", value == 3 ? "p" : "$", ""};
            const int32_t last = value == 2 ? 3 : 2;
            for (int32_t b = 1; b <= std::min(last, 2); ++b) {
                // The suffix in force is drawn in colour 5, the other in 4.
                paint(field(row, b + 1, b + 1), p.suffix_mode == b ? 5 : 4, 0.5f, 0);
                field_label(labels[b - 1], 3, -2);
            }
            continue;
        }
        field_label(m.names[i].view(), 3, -3);
    }
    q.text_size_x = q.text_size_y = size;
}

// Row 4: the status indicator with the answer keys of a waiting prompt ("Save" or "Print"
// after the device selected when the painting began).
void status_row() {
    PanelBlock& p = B();
    StatusRowWords w = status_row_words();
    // While painting, device_table names the screen as current device, so the program's own choice
    // must come from the saved copy.
    w.saved_device = panel_saved.devices.device_number;
    for (const StatusField& f : status_row_fields(panel_state.status_value, w)) {
        paint(field(4, f.first_half, f.last_half), f.colour, f.shade, f.body_style, f.frame_style);
        if (!f.label.blank()) field_label(f.label.view(), 3, f.label_style);
        if (f.first_half == 21) p.input_line_shown = 0;  // the digit row's half columns blanked
    }
}

// The input-line field of row 4: the message line from its first to its last character
// (taken away again by the next line's end, or by whatever blanks its half columns).
void input_line_field(bool remove_only) {
    PanelBlock& p = B();
    const auto& text = message_block.message_line;
    if (remove_only) {
        // Painted only if a line is shown; otherwise this would wipe whatever else stands in these
        // half columns, such as the digit row.
        if (p.input_line_shown != 0) paint(field(4, 21, std::min(30, 2 * G().group_count)), 2, 0.8f, 0, -1);
        p.input_line_shown = 0;
        return;
    }
    p.input_line_shown = 1;
    const std::string t = trimmed_text(text.full());
    // The field grows in whole columns with the text: 12 characters give 12 / 5.5 + 1 = 3.18, cut
    // to 3, so 6 half columns with room for 18 characters. An empty line still gets 2 half
    // columns, and past 10 the text is cut at 30 characters.
    const int32_t halves = std::clamp(static_cast<int32_t>(static_cast<float>(t.size()) / 5.5f + 1.0f) * 2, 2, 10);
    paint(field(4, 21, 20 + halves), 1, 0.25f, 0);
    p.highlight = 1;
    field_label(t.substr(0, static_cast<std::size_t>(halves) * 3), 3, -2);
    p.highlight = 0;
}

// The data-entry field (half column 6 of row 2, over the "[OK]" field): the item's letter,
// on red while it is set behind the command, on light blue while it is not.
void data_entry_field() {
    PanelBlock& p = B();
    const bool set = p.letter_flag != 0;
    paint(field(2, 6, 6), set ? 2 : 4, set ? 0.5f : 0.25f, 0);
    p.highlight = set ? 1 : 0;
    field_label(std::string(1, p.item_letter), 3, -2);
    p.highlight = 0;
}

// Pixels of quarter columns q1..q2 of row r (as the click sees them), inset by the margin.
PixelBox quarter_field(int32_t row, int32_t q1, int32_t q2) {
    const PanelGeometry& g = G();
    PixelBox b = g.box(row, 1, 1);
    const int64_t cw = g.column_pixels;
    // Edges round up as in cell_field. With 33 pixels per column, quarter 1 takes pixels 0-8 and
    // quarter 2 takes 9-16, before the margin comes off.
    b.left = g.x0 + static_cast<int32_t>(((q1 - 1) * cw + 3) / 4);
    b.right = g.x0 + static_cast<int32_t>((q2 * cw + 3) / 4) - 1;
    const int32_t m = line_px();
    b.left += m;
    b.top -= m;
    return b;
}

}  // namespace

void paint_slot_value(int32_t s) {
    int32_t row = 0, start = 0;
    // A slot that the page's layout does not have is left undrawn, so callers need not check s
    // first.
    if (!slot_position(panel_block.digits[5], s, row, start)) return;
    paint(quarter_field(row, start + 2, start + 7), 1, 0.25f, 0);
    PanelBlock& p = B();
    p.highlight = 1;
    field_label("@" + std::string(slot_text(s).view()) + "@", 3, -2);
    p.highlight = 0;
    paint_choice_text(s);
}

namespace {

// The numeric slots of an open page: per slot the fast and single arrows down, the value
// between at signs, the single and fast arrows up.
void slot_block(int32_t s) {
    int32_t row = 0, start = 0;
    if (!slot_position(panel_block.digits[5], s, row, start)) return;
    // A slot is ten quarter columns wide: arrows at start and start + 1, the value over the six
    // from start + 2, and arrows at start + 8 and start + 9.
    paint(quarter_field(row, start, start), 2, 0.5f, 0);
    field_label("<<", 3, -4);
    paint(quarter_field(row, start + 1, start + 1), 4, 0.5f, 0);
    field_label("<", 3, -2);
    paint_slot_value(s);
    paint(quarter_field(row, start + 8, start + 8), 4, 0.5f, 0);
    field_label(">", 3, -2);
    paint(quarter_field(row, start + 9, start + 9), 2, 0.5f, 0);
    field_label(">>", 3, -4);
}

void slot_columns() {
    // Layout 7 has three slots, not seven. Other values are limited to the number of slots that
    // exist.
    const int32_t n = B().digits[5] == 7 ? 3 : std::clamp(B().digits[5], 0, kSlots);
    // The slots stand over the command-file cells that the page leaves without a click (all
    // of them, or with one slot the three cells under it): a band covers those cells whole,
    // so that no part of a cell shows beside a slot or its choice text.
    if (n > 0) {
        const int32_t last_half = n == 1 ? 12 : 20;
        for (int32_t row = 2; row <= 3; ++row) paint(field(row, 7, last_half), 2, 0.8f, 0, -1);
    }
    for (int32_t s = 1; s <= n; ++s) slot_block(s);
}
}  // namespace

void fill_background(const PixelBox& box) {
    // The whole pen is saved and put back, so this can be called between a caller's own pen
    // settings, and also when no painting is under way.
    const PenWords keep = pen;
    pen.device_code = kCodeScreen;
    pen.pen_word = 0;
    pen.move_x = static_cast<float>(box.left);
    pen.move_y = static_cast<float>(box.bottom);
    pen.draw_x = static_cast<float>(box.right);
    pen.draw_y = static_cast<float>(box.top);
    GRAFTM(GraphicsService::fill);
    pen = keep;
}

PixelBox panel_field(int32_t row, int32_t h1, int32_t h2) { return field(row, h1, h2); }
PixelBox panel_quarter_field(int32_t row, int32_t q1, int32_t q2) { return quarter_field(row, q1, q2); }
void paint_field(const PixelBox& box, int32_t colour, float shade, int style, int frame_style) {
    paint(box, colour, shade, style, frame_style);
}

bool lay_out_panel() {
    PanelBlock& p = B();
    // The menu comes first, because the geometry needs the group count. On failure nothing else is
    // touched, and geometry_ready at 0 makes SURFAC ignore the drawing actions.
    if (!load_panel_menu(p.layout)) {
        p.geometry_ready = 0;
        return false;
    }
    // A panel that comes on starts from a cleared window: the picture drawn without it would
    // otherwise show in the margins between the fields and below the strip.
    if (panel_state.panel_active == 0) {
        GRAFTM(GraphicsService::on);
        GRAFTM(GraphicsService::clear);
        GRAFTM(GraphicsService::off);
    }
    const DeviceTable& t = device_table;
    const DeviceEntry& screen = t.entry[t.screen_device];
    const int32_t x0 = limit_min(t.window_x_limit), x1 = limit_max(t.window_x_limit);
    const int32_t y0 = limit_min(t.window_y_limit), y1 = limit_max(t.window_y_limit);
    p.geometry = panel_geometry(x0, x1, y0, y1, screen.units_per_cm, p.layout.group_count);
    p.geometry_ready = 1;
    const PanelGeometry& g = p.geometry;
    panel_state.panel_active = 1;
    panel_state.width_class = g.width_class;
    panel_state.user_field_limit = g.user_field_limit;
    panel_state.exit_left = g.cursor_exit.left;
    panel_state.exit_right = g.cursor_exit.right;
    panel_state.exit_bottom = g.cursor_exit.bottom;
    panel_state.exit_top = g.cursor_exit.top;
    cursor_words.panel_x_min = g.cursor_exit.left;
    cursor_words.panel_x_max = g.cursor_exit.right;
    cursor_words.panel_y_min = g.cursor_exit.bottom;
    cursor_words.panel_y_max = g.cursor_exit.top;
    // The mouse limits take in the whole window, the strip and item column included, unlike the
    // picture limits set below.
    keyboard_block.mouse_x_min = x0;
    keyboard_block.mouse_x_max = x1;
    keyboard_block.mouse_y_min = y0;
    keyboard_block.mouse_y_max = y1;
    p.answer_labels = "?0-<+=>99n*";
    static constexpr const char* kKeys[2][5] = {{"? ", "$ ", "gg", "# ", "= "}, {"??", "B$", "dd", "tt", "( "}};
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 10; ++c) p.key_labels[r][c] = c <= 5 ? kKeys[r - 1][c - 1] : "  ";

    // The picture lies right of the item column and below the top four rows.
    DeviceTable& d = device_table;
    DeviceEntry& s = d.entry[d.screen_device];
    // The new limits must stand in the entry before SETXYP runs. Action 29 opens them to the whole
    // window again.
    s.x_limit = pack_limits(g.picture_left, x1);
    s.y_limit = pack_limits(y0, g.picture_bottom);
    const int32_t keep_device = d.device_number;
    // The screen is made the current device for the SETXYP calls and the earlier one is put back
    // after them. If that one is not the screen, the calls are repeated for it below.
    d.device_number = d.screen_device;
    if (g.width_class == 2) TXSIZE(1);
    SETXYP(1);
    SETXYP(2);
    SETXYP(3);
    d.device_number = keep_device;
    if (!screen_entry_selected()) {
        SETXYP(1);
        SETXYP(2);
        SETXYP(3);
    }
    parameters.first_text_column = g.text_first_column;
    parameters.text_rows = g.text_rows;
    // The text lines go into the picture area: right of the item column, below the strip.
    const int32_t cw = std::max<int32_t>(text_cell.width, 1), ch = std::max<int32_t>(text_cell.height, 1);
    // Rounded up to whole character cells so that text does not start inside the strip or the item
    // column: 130 pixels at 8 per cell give 17 cells, or 136 pixels. The minimum of 1 for the cell
    // size prevents a division by zero.
    text_lines.text_column_origin = (g.picture_left - x0 + cw - 1) / cw;
    text_lines.text_row_origin = (y1 - g.picture_bottom + ch - 1) / ch;
    p.input_mode = 0;
    return true;
}

void SURFAC(int action) {
    PanelBlock& p = B();
    // The size picks the action, and the sign is passed on only where a case uses it. Anything
    // beyond 30 counts as action 1.
    int a = std::abs(action);
    if (a > 30) a = 1;
    // While rotation_state is set, only laying out, beginning, ending and the rotation panel (7)
    // get through.
    if (a >= 3 && a != 7 && control_block.rotation_state != 0) return;
    // Drawing outside actions 1 and 2 would use the program's pen and device, so it is dropped
    // silently. Action 19 needs only the geometry, since fill_background guards the pen itself,
    // and 29 must work at any time.
    if (a >= 3 && (p.geometry_ready == 0 || p.painting == 0) && a != 29 && a != 19) return;
    if (a == 19 && p.geometry_ready == 0) return;
    switch (a) {
        case 0: lay_out_panel(); break;
        case 1: enter_painting(); break;
        case 2: leave_painting(); break;
        case 3: group_row(); break;
        case 4: control_cells(); break;
        case 5: ok_fields(action > 0); break;
        case 6: item_column(action < 0); break;
        case 8: command_file_cells(); break;
        case 9: key_grid(action < 0); break;
        case 10: paint_choice_rows(action < 0); break;
        case 11: paint_shade_row(action > 0); break;
        case 12:
        case 13:
        // Actions 12, 13 and 14 are slider rows 1, 2 and 3.
        case 14: paint_slider_row(a - 11); break;
        case 20:
        case 21:
        case 22:
        case 23: paint_value_field(action); break;
        case 15:
        case 16:
        case 17: slot_columns(); break;
        case 24:
            // The value is stepped before the slot is drawn, so the new value shows. The units
            // digit of slot_code is the slot number, whatever its sign.
            step_slot(panel_block.slot_code);
            slot_block(std::abs(panel_block.slot_code) % 10);
            break;
        case 26: data_entry_field(); break;
        case 27: command_list(); break;
        case 7: paint_rotation_panel(); break;
        case 28:
            // The ordinary status row is drawn only when paint_status_cells returns false.
            if (!paint_status_cells()) status_row();
            break;
        case 30: input_line_field(action < 0); break;
        case 19: {
            // The picture area's background.
            const PanelGeometry& g = G();
            PixelBox area;
            area.left = g.picture_left;
            area.bottom = g.y0;
            area.right = g.x0 + g.width - 1;
            area.top = g.picture_bottom;
            fill_background(area);
            break;
        }
        case 29: {
            // Colours the slider page borrowed go back to the palette before the panel goes.
            const int32_t keep_code = pen.device_code;
            // The pen is set to the screen by hand, because this action may run outside a
            // painting, when the pen still belongs to the program.
            pen.device_code = kCodeScreen;
            for (int32_t row = 1; row <= 3; ++row) FIELD(5, -row);
            pen.device_code = keep_code;
            panel_state.panel_active = 0;
            DeviceTable& d = device_table;
            DeviceEntry& s = d.entry[d.screen_device];
            // The screen gets the whole window back before the SETXYP calls, in the reverse sense
            // of lay_out_panel. TXSIZE(-1) likewise answers the TXSIZE(1) made there for width
            // class 2.
            s.x_limit = d.window_x_limit;
            s.y_limit = d.window_y_limit;
            if (panel_state.width_class == 2) TXSIZE(-1);
            SETXYP(1);
            SETXYP(2);
            SETXYP(3);
            parameters.first_text_column = 0;
            parameters.text_rows = 0;
            text_lines.text_column_origin = 0;
            text_lines.text_row_origin = 0;
            // From here on the drawing actions are ignored until action 0 lays the panel out
            // again.
            p.geometry_ready = 0;
            GRAFTM(GraphicsService::on);
            GRAFTM(GraphicsService::clear);
            GRAFTM(GraphicsService::off);
            WRTEYW(0);
            break;
        }
        default: break;
    }
}

}  // namespace gittron
