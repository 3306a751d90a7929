/*
 * Saves picture settings to two slots and brings them back, and converts the cursor between
 * page-cell and window coordinates. PARSAV reaches the live parameter and control blocks through
 * the pointer lists of int_word and real_word, so saving and restoring follow one order. For slot
 * 0 it can also pack one word per item number, holding either radii or colours of an atom and a
 * bond. RENCUR works apart from the slots and rewrites the device table's cursor in place, so a
 * repeated call converts again.
 */
#include "render/picture/model_slots.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/atom_table.hpp"
#include "common/blocks.hpp"
#include "common/bond_table.hpp"
#include "common/control_block.hpp"
#include "common/device_table.hpp"
#include "common/panel_state.hpp"
#include "common/parameter_block.hpp"
#include "common/device_coordinates.hpp"

namespace gittron {

GITTRON_BLOCK(ModelSlots, model_slots);
GITTRON_BLOCK(PageCellWords, page_cells);

namespace {

// The saved words in slot order: integers, then reals (the order of the slot table).
int32_t* int_word(int k, ParameterBlock& p = parameters, ControlBlock& c = control_block) {
    // The position in this list is the slot layout: PARSAV reads ints[0] as the model code and
    // kLineWidthCueInt counts into it, so a word inserted ahead of them shifts both.
    int32_t* words[17] = {&p.model_code, &p.shading_switch, &p.cell_display_mode, &p.hatch_style,
                          &p.shading_code_flag, &p.perspective_flag, &p.line_width_cue_mode, &p.colour_cue_mode,
                          &p.stereo_code, &p.dash_period, &p.dash_length, &p.grid_line_code,
                          &p.depth_intensity_switch, &c.default_shading_code, &p.shadow_only_setting,
                          &p.outline_line_count_setting, &p.shading_density_setting};
    return words[k];
}
constexpr int kLineWidthCueInt = 6;

float* real_word(int k, ParameterBlock& p = parameters, ControlBlock& c = control_block) {
    float* words[] = {&c.model_scale_factor, &p.viewing_distance, &p.width_parameter_1, &p.width_parameter_2,
                      &p.line_width_scale, &p.label_distance_factor, &c.light_angles[0], &c.light_angles[1],
                      &c.light_angles[2], &c.light_angles[3], &c.light_angles[4], &c.light_angles[5],
                      &p.taper_parameter, &p.contrast, &p.code37_first, &p.code37_second, &p.stereo_depth_word,
                      &p.stereo_angle, &p.ball_line_width, &p.stick_line_width, &p.line_width_cue_a,
                      &p.line_width_cue_b, &p.label_size, &p.label_size_2, &p.darkness, &p.code35_value,
                      &p.colour_cue_a, &p.colour_cue_b, &p.shadow_depth_limit, &p.section_offset,
                      &p.ball_outline_lightening, &p.density_cue_a, &p.density_cue_b};
    return words[k];
}
// Must equal the length of the list in real_word; the slot's reals hold two places more, for the
// integers of extra_int.
constexpr int kRealWords = 33;
constexpr int kFirstLineWidth = 18;  // the four line widths: reals 18-21

int32_t extra_int(int k, const ParameterBlock& p = parameters) { return k == 0 ? p.density_cue_mode : p.dot_pattern; }

// Copies the listed words of the two blocks into the slot.
void save_words(ParameterSlot& s, ParameterBlock& p, ControlBlock& c) {
    for (int k = 0; k < 17; ++k) s.ints[k] = *int_word(k, p, c);
    for (int k = 0; k < kRealWords; ++k) s.reals[k] = *real_word(k, p, c);
    s.reals[kRealWords] = static_cast<float>(extra_int(0, p));
    s.reals[kRealWords + 1] = static_cast<float>(extra_int(1, p));
}

// Packs a colour code without its sign: 12345 gives 345 + 12 * 890 = 11025. Main parts of 49 and
// more all become 49, which decode_colour reads as 100. The shade must be below 890 to come back
// unchanged.
int32_t colour_form(int32_t code) {
    const int32_t c = std::abs(code);
    const int32_t main = std::min(c / 1000 == 100 ? 49 : c / 1000, 49);
    const int32_t shade = c % 1000;
    return shade + main * 890;
}

int32_t decode_colour(int32_t a) {
    int32_t main = a / 890;
    if (main == 49) main = 100;
    return main * 1000 + a % 890;
}

// One saved word serves atom i and bond i together, so the longer table sets the count.
int32_t item_count() {
    return std::clamp(std::max(atom_table.atom_count, bond_table.bond_count), 0, kAtomLimit);
}

bool cell_corner(int32_t i) { return std::abs(atom_table.element_code[i]) == 1; }

}  // namespace

ParameterSlot start_slot() {
    ParameterSlot s;
    ParameterBlock p;
    ControlBlock c;
    save_words(s, p, c);
    return s;
}

// Direction 0 saves, any other restores, and 5 restores all but the line-width words. Only slot 0
// carries item words: negative items leaves them out, 1 means radii, other values colours. Both
// kinds share item_save and nothing notes which was stored, so a restore must pass the kind last
// saved.
void PARSAV(int direction, int slot, int items) {
    ParameterSlot& s = model_slots.slot[slot >= 1 ? 1 : 0];
    const bool first = slot < 1;
    const int32_t n = item_count();
    if (direction == 0) {
        save_words(s, parameters, control_block);
        if (first && items >= 0) {
            model_slots.items_saved = 1;
            for (int32_t i = 1; i <= n; ++i) {
                int32_t word = 0;
                if (items == 1) {
                    const float br = i <= bond_table.bond_count ? bond_table.bond_radius[i] : 0.0f;
                    const int32_t frac = saturating_trunc((br - std::trunc(br)) * 1000.0f);
                    const int32_t rad = i <= atom_table.atom_count
                                            ? std::min(saturating_trunc(atom_table.radius[i] * 1000.0f), 999999)
                                            : 0;
                    // Bond radius 2.25 and atom radius 1.5 give 250 * 1000000 + 1500 = 250001500.
                    // The cap of 999999 keeps the atom part out of the bond digits.
                    word = frac * 1000000 + rad;
                } else {
                    const int32_t a = (i <= atom_table.atom_count && !cell_corner(i))
                                          ? colour_form(atom_table.colour_code[i]) : 0;
                    const int32_t b = (i <= bond_table.bond_count && bond_table.style_code[i] >= 0)
                                          ? colour_form(bond_table.style_code[i]) : 0;
                    // With shades below 890 both parts stay below 44550, and the largest word
                    // still fits 32 bits.
                    word = b * 44550 + a;
                }
                model_slots.item_save[i] = word;
            }
        }
        return;
    }
    // Radii follow the model kind: reduced radii are a fifth of the full ones.
    const bool slot_reduced = s.ints[0] % 10 == 0, now_reduced = parameters.model_code % 10 == 0;
    // The kinds are compared before the loop below overwrites model_code. Going from a full model
    // to a reduced slot, a radius of 1.5 becomes 0.3.
    if (slot_reduced != now_reduced) {
        for (int32_t i = 1; i <= atom_table.count(); ++i) {
            if (cell_corner(i)) continue;
            if (slot_reduced) atom_table.radius[i] /= 5.0f;
            else atom_table.radius[i] *= 5.0f;
        }
    }
    for (int k = 0; k < 17; ++k) {
        if (direction == 5 && k == kLineWidthCueInt) continue;
        *int_word(k) = s.ints[k];
    }
    for (int k = 0; k < kRealWords; ++k) {
        if (direction == 5 && k >= kFirstLineWidth && k < kFirstLineWidth + 4) continue;
        *real_word(k) = s.reals[k];
    }
    parameters.density_cue_mode = static_cast<int32_t>(s.reals[kRealWords]);
    parameters.dot_pattern = static_cast<int32_t>(s.reals[kRealWords + 1]);
    if (!first || items < 0 || model_slots.items_saved == 0) return;
    for (int32_t i = 1; i <= n; ++i) {
        const int32_t word = model_slots.item_save[i];
        if (items == 1) {
            if (i <= atom_table.atom_count) atom_table.radius[i] = static_cast<float>(word % 1000000) / 1000.0f;
            if (i <= bond_table.bond_count) {
                float& br = bond_table.bond_radius[i];
                // The whole part of the bond radius was not saved, so the table's present one is
                // kept.
                br = std::trunc(br) + static_cast<float>(word / 1000000) / 1000.0f;
            }
        } else {
            if (i <= atom_table.atom_count && !cell_corner(i)) {
                const int32_t code = decode_colour(word % 44550);
                // The packed code has no sign, so the atom keeps the one it has now.
                atom_table.colour_code[i] = atom_table.colour_code[i] < 0 ? -code : code;
            }
            if (i <= bond_table.bond_count && bond_table.style_code[i] >= 0)
                bond_table.style_code[i] = decode_colour(word / 44550);
        }
    }
}

void RENCUR(int mode) {
    DeviceTable& t = device_table;
    const DeviceEntry& e = selected_entry();
    const float x0 = static_cast<float>(limit_min(e.x_limit)), y0 = static_cast<float>(limit_min(e.y_limit));
    float x = static_cast<float>(t.cursor_device_x), y = static_cast<float>(t.cursor_device_y);
    const int32_t n = page_cells.cells_per_side;
    const float w = static_cast<float>(t.area.width), h = static_cast<float>(t.area.height);
    if (mode >= 0) {
        if (n <= 1) return;
        if (mode == 0) {
            // Only a point read back from a recorded cursor line is a whole-window point; the
            // text placement's first cursor of a file replayed at the first level takes none.
            const int32_t in = control_block.current_input_unit;
            const int32_t pick = panel_state.text_pick_word;
            if (in == control_block.keyboard_unit || pick < 0 || (in == kBaseReplayUnit && pick != 0)) return;
            // Window to cell: with x0 0, two cells a side, width 1000 and column 1, x 600 becomes
            // 600 * 2 - 1000 = 200.
            x = (x - x0) * static_cast<float>(n) - w * static_cast<float>(page_cells.column) + x0;
            y = (y - y0) * static_cast<float>(n) - h * static_cast<float>(page_cells.row) + y0;
        } else {
            // Cell to page, without dividing by n: the 200 of that example becomes 1200, which is
            // n times the window point 600.
            x = x + w * static_cast<float>(page_cells.column) + static_cast<float>(n - 1) * x0;
            y = y + h * static_cast<float>(page_cells.row) + static_cast<float>(n - 1) * y0;
        }
    } else {
        const ParameterBlock& p = parameters;
        if (p.scaled_echo_level == 0) return;
        // Scales the distance from the recorded origin and measures it from this device's lower
        // limit; echo level 0 leaves the cursor alone.
        x = static_cast<float>(saturating_trunc(x0 + (x - p.recorded_origin_x) * p.echo_factor_x));
        y = static_cast<float>(saturating_trunc(y0 + (y - p.recorded_origin_y) * p.echo_factor_y));
    }
    t.cursor_device_x = saturating_trunc(x);
    t.cursor_device_y = saturating_trunc(y);
}

}  // namespace gittron
