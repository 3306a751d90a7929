/*
 * Maps a card group and a field number to the live word behind it, together with its width and
 * decimals, and builds the card text from that same mapping. The field count guards the lookup,
 * and the text writer walks the fields from 1 to that count. Because a field holds a pointer and
 * not a value, writing through it changes the parameter or control block at once.
 */
#include "structure/zpar_fields.hpp"

#include "common/control_block.hpp"
#include "common/parameter_block.hpp"
#include "platform/record_format.hpp"

namespace gittron {

namespace {

// Decimals of -1 mark the integer form; the null pointer tells callers which of the two kinds they
// hold.
ZparField int_field(int32_t& word, int32_t width) { return {&word, nullptr, width, -1}; }
ZparField real_field(float& word, int32_t width, int32_t decimals) { return {nullptr, &word, width, decimals}; }

}  // namespace

// These counts must match the word lists in zpar_field(): a larger count would index past a list,
// a smaller one would cut fields off the card.
int32_t zpar_field_count(int32_t group) {
    switch (group) {
        case 1: return 12;
        case 2: case 3: case 4: case 5: case 6: return 6;
        case 7: return 11;
        default: return 0;
    }
}

ZparField zpar_field(int32_t group, int32_t field) {
    // An unknown group has count 0, so any field number fails here, and field - 1 stays inside the
    // lists below.
    if (field < 1 || field > zpar_field_count(group)) return {};
    ParameterBlock& p = parameters;
    ControlBlock& c = control_block;
    switch (group) {
        case 1: {
            // The position in the list is the position on the card. Reordering the entries would
            // give data sets already written another meaning.
            int32_t* words[12] = {&p.model_code,        &p.shading_switch,      &p.cell_display_mode, &p.hatch_style,
                                  &p.shading_code_flag, &p.perspective_flag,    &p.line_width_cue_mode,
                                  &p.colour_cue_mode,   &p.stereo_code,         &p.dash_period,       &p.dash_length,
                                  &p.grid_line_code};
            // Eleven fields of 5 columns and a last one of 8 make 63 columns after the card name
            // and group digit.
            return int_field(*words[field - 1], field == 12 ? 8 : 5);
        }
        case 2: {
            // The scale factor lives in the control block, unlike the other five words of this
            // card; the light angles of group 3 and field 2 of group 7 are there too.
            float* words[6] = {&c.model_scale_factor, &p.viewing_distance, &p.width_parameter_1,
                               &p.width_parameter_2,  &p.line_width_scale, &p.label_distance_factor};
            return real_field(*words[field - 1], 10, 3);
        }
        case 3:
            return real_field(c.light_angles[field - 1], 10, 3);
        case 4: {
            float* words[6] = {&p.taper_parameter,   &p.contrast,          &p.code37_second,
                               &p.code37_first,      &p.stereo_depth_word, &p.stereo_angle};
            return real_field(*words[field - 1], 10, 3);
        }
        case 5: {
            float* words[6] = {&p.ball_line_width,  &p.stick_line_width, &p.line_width_cue_a,
                               &p.line_width_cue_b, &p.label_size,       &p.label_size_2};
            return real_field(*words[field - 1], 10, 3);
        }
        case 6: {
            float* words[6] = {&p.darkness,     &p.code35_value,       &p.colour_cue_a,
                               &p.colour_cue_b, &p.shadow_depth_limit, &p.section_offset};
            return real_field(*words[field - 1], 10, 3);
        }
        // Group 7 alone gets here, since the guard above has turned away groups without fields. It
        // mixes integer and real fields, all 5 columns wide, so it needs a switch instead of one
        // list.
        default:
            switch (field) {
                case 1: return int_field(p.depth_intensity_switch, 5);
                case 2: return int_field(c.default_shading_code, 5);
                case 3: return int_field(p.shadow_only_setting, 5);
                case 4: return int_field(p.outline_line_count_setting, 5);
                case 5: return real_field(p.ball_outline_lightening, 5, 2);
                case 6: return real_field(p.outline_emphasis, 5, 2);
                case 7: return int_field(p.shading_density_setting, 5);
                case 8: return int_field(p.density_cue_mode, 5);
                // No decimals are written for the two density cue values, so a fraction does not
                // survive writing and reading back.
                case 9: return real_field(p.density_cue_a, 5, 0);
                case 10: return real_field(p.density_cue_b, 5, 0);
                default: return int_field(p.dot_pattern, 5);
            }
    }
}

std::string zpar_card_text(int32_t group) {
    const int32_t n = zpar_field_count(group);
    if (n == 0) return {};
    RecordWriter w;
    w.lit("ZPAR ").i(1, group);
    // Fields follow each other without separators, so the widths alone place them: in groups 2 to
    // 6, field k starts at column 7 + 10 * (k - 1).
    for (int32_t k = 1; k <= n; ++k) {
        const ZparField f = zpar_field(group, k);
        if (f.integer != nullptr) {
            w.i(f.width, *f.integer);
        } else {
            w.f(f.width, f.decimals, *f.real);
        }
    }
    return w.str();
}

}  // namespace gittron
