// The label passes of the ball routine: for one atom, the occluders of its label (the
// balls, sticks and labels around it), the placement search, storing and drawing.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/atom_table.hpp"
#include "common/control_block.hpp"
#include "common/device_coordinates.hpp"
#include "common/parameter_block.hpp"
#include "common/projected_model.hpp"
#include "devices/colour_model.hpp"
#include "devices/colour_state.hpp"
#include "devices/depth_cue.hpp"
#include "devices/depth_cue_words.hpp"
#include "devices/cursor.hpp"
#include "devices/device_layer.hpp"
#include "common/device_table.hpp"
#include "common/pen_words.hpp"
#include "render/picture/drawing_context.hpp"
#include "render/picture/model_slots.hpp"
#include "render/label/atom_labels.hpp"
#include "render/ball/ball.hpp"
#include "render/label/label_placement.hpp"
#include "render/label/label_overlay.hpp"
#include "render/label/label_position_word.hpp"
#include "render/label/label_sectors.hpp"
#include "render/hiding/occluder_list.hpp"
#include "render/picture/picture_settings.hpp"
#include "render/picture/picture_words.hpp"
#include "render/picture/renderer_state.hpp"
#include "render/picture/setup_services.hpp"
#include "render/stick/stick_hooks.hpp"
#include "render/addition/stroke_font.hpp"

namespace gittron {

namespace {

constexpr int32_t kCellCorner = 1;

// The side of the ball that faces the viewer (tilted towards the eye under perspective).
void facing_vector(DrawingContext& cx) {
    const ParameterBlock& pb = picture_words();
    const BallGeometry& s = cx.ball;
    StrokeText& t = stroke_text;
    t.facing_x = t.facing_y = 0.0f;
    t.facing_z = 1.0f;
    if (pb.perspective_flag == 0 || pb.viewing_distance == 0.0f) return;
    const float x = -s.x, y = -s.y, z = pb.viewing_distance - s.z;
    const float len = std::sqrt(x * x + y * y + z * z);
    if (len <= 0.0f) return;
    t.facing_x = x / len;
    t.facing_y = y / len;
    t.facing_z = z / len;
}

// Decides what happens to the label of `atom` before any search; false: nothing to do.
bool label_set_up(int32_t atom) {
    const ParameterBlock& pb = picture_words();
    LabelState& L = label_state;
    const int32_t word = label_word(atom);
    const float request = picture_command.label_request;
    if (request < -0.001f && word == 0) return false;
    if (L.cursor_count < 2) ++L.label_count_total;
    const bool offset_given = std::fabs(L.interactive_x) > 0.001f || std::fabs(L.interactive_y) > 0.001f;
    L.label_flag = request > 0.001f ? 1 : 0;
    if (L.label_flag == 0) {
        if (word != 0 && !offset_given) L.label_flag = -1;
        if (L.label_flag == -1 || offset_given) L.active_kind = 0;
        if (L.label_flag == 0 && L.cursor_count < 2) ++L.label_count_optimized;
    } else {
        if (word != 0 && !offset_given) return false;
        ++L.label_count_optimized;
    }
    (void)pb;
    return true;
}

}  // namespace

namespace {

// Steps of one label after its set-up: colour, layout, the stages of occluders and search,
// storing and drawing. False when the picture is to stop.
bool place_label(DrawingContext& cx, int mode, int32_t atom) {
    BallGeometry& s = cx.ball;
    const ParameterBlock& pb = picture_words();
    LabelState& L = label_state;
    const ProjectedModel& m = projected_model;
    L.ring_flag = 0;
    L.search_stage = 1;
    cx.ball_words.section_plane_flag = pb.shading_switch < -90 ? 1 : 0;
    s.outline_reduction = pb.width_parameter_1 >= 1.0f ? pb.hiding_margin : 0.0f;
    FARBE(cx.colour, 1, atom, picture_words());
    s.object_main_colour = std::abs(m.colour_code[atom]) / 1000;
    set_outline_copies(cx, atom);
    set_up_label_ball(cx, atom);
    INSCRB(cx, cx.occluders, cx.ball_words.hatch_spacing, mode, atom, 1);
    if (L.label_flag == -1) {
        // A redraw meets the occluders of the final stage of the placement.
        const int32_t word = label_word(atom);
        L.ring_flag = word > 0 && unpack_label_position(word).fit_mode != 0 ? 1 : 0;
        L.search_stage = 2;
    }
    for (;;) {
        // One stage: the ball (widened by the clearance while the label goes beside it),
        // its occluders and the label steps.
        L.ring_switch = L.ring_flag * L.active_kind;
        set_up_label_ball(cx, atom);
        if (L.ring_flag != 0) {
            s.r += L.clearance_diameter;
            s.r2 = s.r * s.r;
        }
        facing_vector(cx);
        const bool wire = (pb.model_code / 10) % 10 != 0;
        if (!wire) {
            collect_label_occluders(cx, mode, atom);
            if ((pb.model_code % 10 == 0 || pb.cell_display_mode != 0) && L.no_search == 0) {
                collect_stick_entries(cx, mode, atom);
            }
            cx.occluders.stick_entry_count = cx.occluders.count[4] + cx.occluders.count[5] + cx.occluders.count[6];
            if (s.nested != 0 || s.plane_missed != 0) return true;
            s.frame_crossing = (s.x - s.r <= pb.window_x_lo || s.x + s.r >= pb.window_x_hi ||
                                s.y - s.r <= pb.window_y_lo || s.y + s.r >= pb.window_y_hi) ? 1 : 0;
            if (L.ring_flag == 0) {
                stroke_text.facing_threshold =
                    L.active_kind != 0 ? pb.halo_width + s.half_outline_thickness : pb.hiding_margin;
            } else {
                if (L.label_flag >= 0 && L.search_stage == 1) DELBER();
                s.r = m.radius[atom];
                s.r2 = s.r * s.r;
            }
        } else {
            cx.occluders.count[1] = cx.occluders.count[3] = cx.occluders.count[4] = cx.occluders.count[5] = 0;
            cx.occluders.count[6] = cx.occluders.count[8] = 0;
            cx.occluders.ball_entry_flag = cx.occluders.stick_entry_count = 0;
            stroke_text.occluder_count = 0;
            label_sectors.count = 0;
            s.r = m.radius[atom];
            s.r2 = s.r * s.r;
        }
        if (L.label_flag == -1) {
            if (label_word(atom) > 0) INSCRB(cx, cx.occluders, cx.ball_words.hatch_spacing, mode, atom, 3);
            break;
        }
        if (L.active_kind != 0) {
            INSCRB(cx, cx.occluders, cx.ball_words.hatch_spacing, mode, atom, 2);
            if (status_word() != 0) return false;
            if (L.search_result < 0) {
                set_label_word(atom, kLabelNotPlaced);
                return true;
            }
            if (L.search_result != 0 && (pb.model_code / 10) % 10 == 0) {
                L.search_result = 0;
                L.ring_flag = 1;
                continue;
            }
        }
        // A label that found no fit on its ball reaches beyond it: it is kept as one that
        // needs no fit, and the balls around it hide it.
        if (L.storing_fit_mode == 0 && L.fixed == 0 && L.best_hidden >= 10000) L.storing_fit_mode = 1;
        if (L.search_stage == 1) {
            // Collect the occluders again around the place found, as a redraw from the
            // stored word will meet them, so both draw the same strokes.
            L.active_kind = 0;
            L.ring_flag = L.storing_fit_mode != 0 ? 1 : 0;
            L.search_stage = 2;
            continue;
        }
        INSCRB(cx, cx.occluders, cx.ball_words.hatch_spacing, mode, atom, 3);
        break;
    }
    // A second pen draws the label once more.
    for (int n = 0; n < 4; ++n) {
        FARBE(cx.colour, 4, atom, picture_words());
        if (cx.colour.two_colour_flag == 0) break;
        INSCRB(cx, cx.occluders, cx.ball_words.hatch_spacing, mode, atom, 3);
    }
    return true;
}

// The cursor form: the label goes where the user points, again and again, until the right
// button or Esc; the previous placement is taken back each time.
void cursor_labels(DrawingContext& cx, int mode, int32_t atom) {
    const ParameterBlock& pb = picture_words();
    LabelState& L = label_state;
    const ProjectedModel& m = projected_model;
    const int32_t q = pb.label_word_2 < 0 ? 0 : ((pb.label_word_2 % 100) / 10) % 4;
    const float x = m.x[atom], y = m.y[atom];
    const int32_t word = label_word(atom);
    float dx = 0.0f, dy = 0.0f;
    if (word > 0) {
        const LabelPosition p = unpack_label_position(word);
        L.forced_layout = p.layout + 1;
        dx = p.offset_x;
        dy = p.offset_y;
    }
    float ox = dx, oy = dy;
    turn_label_offset(q, true, ox, oy);
    device_table.cursor_device_x = saturating_trunc((x + ox) * plot_scale() + plot_origin_x());
    device_table.cursor_device_y = saturating_trunc((y + oy) * plot_scale() + plot_origin_y());
    const bool pen_device = colour_capability() == 1;
    bool place = false;
    if (word > 0 && !pen_device) {
        L.cursor_count = 1;
        place = true;  // the stored label is drawn first, without asking
    }
    for (;;) {
        if (place) {
            L.active_kind = mode;
            L.interactive_x = dx;
            L.interactive_y = dy;
            if (label_set_up(atom) && !place_label(cx, mode, atom)) return;
            if (status_word() != 0) return;
        }
        const int32_t kept_state = cursor_words.key;
        CURSOR(2);
        const int32_t state = cursor_words.key;
        status_word() = 0;
        ++L.cursor_count;
        if (state == 1 || state == 13) return;
        RENCUR(0);
        if (pen_device) {
            if (L.cursor_count == 1 && kept_state == 13) INTEP(PictureControl::mark);
            if (L.cursor_count >= 2) {
                INTEP(PictureControl::flush);
                INTEP(PictureControl::erase_current_drawing);
                INTEP(PictureControl::mark);
            }
        } else if (L.cursor_count >= 2) {
            // The previous label drawn once more in the background colour.
            pen.pen_word = 0;
            NEWCOL();
            L.label_flag = 0;
            INSCRB(cx, cx.occluders, cx.ball_words.hatch_spacing, mode, atom, 3);
        }
        dx = (static_cast<float>(device_table.cursor_device_x) - plot_origin_x()) / plot_scale() - x;
        dy = (static_cast<float>(device_table.cursor_device_y) - plot_origin_y()) / plot_scale() - y;
        turn_label_offset(q, false, dx, dy);
        place = true;
    }
}

}  // namespace

void label_of_ball(DrawingContext& cx, int mode, int32_t atom) {
    BallGeometry& s = cx.ball;
    const ParameterBlock& pb = picture_words();
    LabelState& L = label_state;
    const ProjectedModel& m = projected_model;
    L.cursor_count = 0;
    L.forced_layout = 0;
    L.no_search = 0;
    s.shaded = (pb.shading_switch != 0 && s.forced_shading_flag == 0) ? 1 : 0;
    if (std::abs(m.element_code[atom]) == kCellCorner) return;
    if (m.element_code[atom] < 0) return;
    L.active_kind = mode;
    if (pb.label_placement_word < 0) {
        // With search level 2 and above the cursor form collects no occluders.
        L.no_search = std::abs(pb.label_placement_word) % 10 >= 2 ? 1 : 0;
        const float kept_x = L.interactive_x, kept_y = L.interactive_y;
        cursor_labels(cx, mode, atom);
        L.interactive_x = kept_x;
        L.interactive_y = kept_y;
        return;
    }
    if (!label_set_up(atom)) return;
    place_label(cx, mode, atom);
}

}  // namespace gittron
