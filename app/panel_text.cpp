#include "app/panel_text.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "analysis/formula_elements.hpp"
#include "common/control_block.hpp"
#include "common/device_table.hpp"
#include "common/element_table.hpp"
#include "common/panel_state.hpp"
#include "panel/panel_install.hpp"
#include "panel/panel_services.hpp"
#include "render/addition/additions.hpp"
#include "shell/command_reader.hpp"

namespace gittron {

namespace {

// Runs `work` with the title text set to `text` and the command's arguments, title and
// the additions' text position kept.
template <class Work>
void with_title_text(const char* text, int32_t length, Work work) {
    CommandReaderBlock& r = command_reader;
    const auto real = r.real_arguments;
    const auto integer = r.integer_arguments;
    const int32_t count = r.argument_count, hide = r.hide_mark;
    const auto title = r.title_buffer;
    const AdditionState state = addition_state;
    r.title_buffer.assign(std::string_view(text, static_cast<std::size_t>(std::max(length, 0))));
    r.integer_arguments = {};
    r.hide_mark = 0;
    work();
    r.real_arguments = real;
    r.integer_arguments = integer;
    r.argument_count = count;
    r.hide_mark = hide;
    r.title_buffer = title;
    addition_state = state;
}

// A label through the title text of the 2-D additions, at a pixel of the screen.
void panel_label(int32_t x, int32_t y, const char* text, int32_t length) {
    with_title_text(text, length, [x, y] {
        CommandReaderBlock& r = command_reader;
        const DeviceTable& t = device_table;
        const float scale = t.picture_scale > 0.0f ? t.picture_scale : 1.0f;
        const float tile_x = static_cast<float>(t.frame.pixel_width * panel_state.tile_column);
        const float tile_y = static_cast<float>(t.frame.pixel_height * panel_state.tile_row);
        // A position of (0, 0) would ask for the cursor: a label never stands there exactly.
        r.real_arguments[1] = std::max((static_cast<float>(x) + control_block.plot_shift[0] + tile_x) / scale, 0.002f);
        r.real_arguments[2] = std::max((static_cast<float>(y) + control_block.plot_shift[1] + tile_y) / scale, 0.002f);
        r.argument_count = 2;
        ADDPL(10);
    });
}

// Where a label drawn from pixel x reaches to the left and right of x.
void panel_label_extent(const char* text, int32_t length, float& left, float& right) {
    with_title_text(text, length, [&left, &right] { measure_title_text(left, right); });
}

int32_t panel_formula(int32_t* codes, int32_t room) {
    int32_t count = 0;
    FORMEL(count, 0);
    count = std::min(count, room);
    for (int32_t i = 1; i <= count; ++i) {
        const int32_t z = formula_list.atomic_number[i];
        codes[i - 1] = z >= 1 && z <= kElementCount ? element_table.symbol_code[z] : 0;
    }
    return count;
}

}  // namespace

void install_panel_services() {
    install_panel_hooks();
    panel_services.draw_text = panel_label;
    panel_services.text_extent = panel_label_extent;
    panel_services.formula = panel_formula;
}

}  // namespace gittron
