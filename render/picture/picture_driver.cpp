#include "render/picture/picture_driver.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "common/atom_table.hpp"
#include "common/blocks.hpp"
#include "common/bond_table.hpp"
#include "common/control_block.hpp"
#include "common/device_kind.hpp"
#include "common/palette.hpp"
#include "common/parameter_block.hpp"
#include "common/projected_model.hpp"
#include "common/scale_words.hpp"
#include "common/work_lists.hpp"
#include "devices/colour_state.hpp"
#include "devices/colour_steps.hpp"
#include "devices/cursor.hpp"
#include "devices/device_layer.hpp"
#include "devices/pen_plot.hpp"
#include "devices/text_area.hpp"
#include "platform/runtime_units.hpp"
#include "render/ball/ball.hpp"
#include "render/hiding/candidate_prefetch.hpp"
#include "render/depth_order/dotted_pass.hpp"
#include "render/label/label_overlay.hpp"
#include "render/label/label_placement.hpp"
#include "render/hiding/occluder_list.hpp"
#include "render/picture/ball_pass.hpp"
#include "render/picture/drawing_context.hpp"
#include "render/picture/picture_settings.hpp"
#include "render/picture/stroke_record.hpp"
#include "render/picture/picture_setup.hpp"
#include "render/picture/picture_words.hpp"
#include "render/picture/renderer_state.hpp"
#include "render/picture/scope_guard.hpp"
#include "render/picture/setup_services.hpp"
#include "render/stick/stick_bond_grid.hpp"
#include "render/stick/stick_drawing.hpp"
#include "render/stick/stick_hooks.hpp"
#include "render/depth_order/wire_model.hpp"
#include "shell/graphics_window.hpp"
#include "shell/messages.hpp"
#include "shell/text_lines.hpp"
#include "shell/write_failures.hpp"

namespace gittron {

GITTRON_BLOCK(PictureReport, picture_report);

namespace {

// The cursor state of a wait that ended without a point.
constexpr int32_t kCursorFinished = 1;

// The result of the picture being drawn, filled as it is drawn.
GITTRON_BLOCK(PictureResult, drawn);

int32_t atoms() { return atom_table.count(); }

// The heap pages of the picture being drawn faulted in ahead (null: none).
HeapPagesAhead* pages_ahead = nullptr;
bool pass_context_made = false;

// Threads that may draw the ball pass of a picture: 0 when the picture draws no ball pass
// (a label pass, or a model of another kind).
int32_t ball_pass_threads(int mode, const ParameterBlock& p) {
    return mode != 0 || p.model_code >= 10 ? 0 : std::min(worker_thread_count(), atoms());
}

// What a picture's ball pass takes from the heap at least before its first ball, where it
// has several threads: about 100 bytes an atom for the grids, and the drawing thread's drawing
// context where there is none yet. 0 for another picture.
std::size_t ball_pass_heap_bytes(int mode, const ParameterBlock& p) {
    const int32_t threads = ball_pass_threads(mode, p);
    if (threads <= 1) return 0;
    std::size_t bytes = std::size_t{100} * static_cast<std::size_t>(atoms());
    // The workers' contexts are made on threads of their own, in heaps of their own.
    if (!pass_context_made) bytes += sizeof(DrawingContext);
    return bytes;
}

// Element and bond codes as the picture shows them: the command's temporary selection is
// shown inverted.
int32_t shown_element_code(int32_t i) {
    const int32_t e = atom_table.element_code[i];
    return picture_command.selection_active != 0 ? -e : e;
}
int32_t shown_bond_code(int32_t b) {
    const int32_t c = bond_table.bond_code[b];
    return picture_command.selection_active != 0 ? -c : c;
}

bool bond_atoms_shown(int32_t b) {
    const int32_t bc = bond_table.bond_code[b];
    const int32_t a1 = bond_first_atom(bc), a2 = bond_second_atom(bc);
    if (a1 < 1 || a1 > atoms() || a2 < 1 || a2 > atoms()) return false;
    return atom_table.colour_code[a1] > 0 && atom_table.colour_code[a2] > 0;
}

void one_sub_pass(int mode, int origin) {
    HEDRAW(origin, mode);
    if (status_word() == 0) {
        KUSTA(mode);
        // The finish runs whatever KUSTA left in the status word.
        const int32_t kept = status_word();
        status_word() = 0;
        HEDRAW(2 * origin, mode);
        if (status_word() == 0) status_word() = kept;
    }
    // A set-up refused before it turned the graphics on (the scale fit) leaves them off.
    if (set_up_turned_graphics_on()) GRAFTM(GraphicsService::off);
}

// One sub-pass per pen group: the set-up hides what belongs to the other pens.
void pen_group_sub_passes(int mode, int origin) {
    const int32_t n = atoms();
    for (int32_t i = 1; i <= n; ++i) {
        picture_scratch.picture_flags[i] &= ~(kPictureShown | kPictureBondShown);
        if (atom_table.colour_code[i] > 0 && shown_element_code(i) >= 0) picture_scratch.picture_flags[i] |= kPictureShown;
    }
    // Bond flags live beside the atom flags, one entry per bond number.
    for_each_bond([&](int32_t b) {
        picture_scratch.picture_flags[b] &= ~kPictureBondShown;
        if (bond_atoms_shown(b) && shown_bond_code(b) >= 0) picture_scratch.picture_flags[b] |= kPictureBondShown;
    });
    const int32_t groups = std::max(main_colour_count(), 1);
    for (int32_t g = 1; g <= groups && status_word() == 0; ++g) {
        int32_t counted = 0;
        for (int32_t i = 1; i <= n; ++i)
            if ((picture_scratch.picture_flags[i] & kPictureShown) != 0 && pen_group_of(atom_table.colour_code[i]) == g)
                ++counted;
        for_each_bond([&](int32_t b) {
            if ((picture_scratch.picture_flags[b] & kPictureBondShown) != 0 && pen_group_of(bond_table.style_code[b]) == g)
                ++counted;
        });
        if (counted == 0) continue;
        renderer.pen_group_pass = g;
        one_sub_pass(mode, origin);
        renderer.pen_group_pass = 0;
    }
    for (int32_t i = 1; i <= kAtomLimit && i <= std::max(n, bond_slots_in_use()); ++i)
        picture_scratch.picture_flags[i] &= ~(kPictureShown | kPictureBondShown);
}

std::string format_counters(const char* head, const FixedArray<int32_t, kWorkLists>& v) {
    std::string s = head;
    char buf[16];
    for (int i = 1; i <= kWorkLists; ++i) {
        std::snprintf(buf, sizeof buf, "%5d", static_cast<int>(v[i]));
        s += buf;
    }
    s += " *";
    return s;
}

// The whole picture, drawn with the picture's own words: the parameter block is only read.
// Returns what the picture leaves behind.
PictureResult draw_picture(int mode, int origin) {
    ParameterBlock& p = begin_picture_settings().words;
    HeapPagesAhead ahead(ball_pass_heap_bytes(mode, p), worker_thread_count());
    const WorkerContextsAhead contexts_ahead(ball_pass_threads(mode, p));
    const RestoreOnExit<HeapPagesAhead*> keep_ahead(pages_ahead, nullptr);
    pages_ahead = &ahead;
    PictureReport& report = drawn.report;
    TIMCHK(0);
    const int32_t start_clock = control_block.clock;
    status_word() = 0;
    drawn = PictureResult{};
    clear_label_overlay();
    // Overflow counters live for the whole picture: every eye and pen group adds to them.
    reset_needed_counters();

    p.shadow_only_switch = p.shading_switch == 0 ? 0 : p.shadow_only_setting;
    colour_state.picture_shading_density = p.shading_density_setting;
    p.picture_dot_pattern = p.dot_pattern;
    if (colour_capability() > 1 && picture_shading_code() != 0 && p.shading_density_setting > 1) p.picture_dot_pattern = 0;
    p.outline_line_count = p.outline_line_count_setting;
    p.dot_shading_word = (p.shading_density_setting != 0 || p.picture_dot_pattern != 0 || raster_printer_flag() != 0 ||
                          p.depth_intensity_switch != 0) ? 1 : 0;
    p.dot_pass_switch = p.dot_shading_word;
    p.dot_row_switch = (p.dot_pass_switch != 0 || p.shading_density_setting < 0) ? 1 : 0;
    p.printer_shading_switch = (colour_capability() == 1 && raster_printer_flag() != 0 && p.shading_switch > 0) ? 1 : 0;
    renderer.dither_mode = std::abs(p.picture_dot_pattern);
    renderer.dither_sign = p.picture_dot_pattern < 0 ? 1 : 0;

    // The device words changed for the picture come back on every way out.
    RestoreOnExit<float> keep_resolution(device_resolution());
    RestoreOnExit<int32_t> keep_dot_width(dot_width());

    renderer.picture_shading_switch = p.shading_switch;
    renderer.forced_shading_flag = 0;
    if (p.shading_switch == 0 && picture_shading_code() == 2 && p.shading_code_flag >= 0) {
        p.shading_switch = 1;
        renderer.forced_shading_flag = 1;
    }
    const DeviceKind device = selected_device_kind();
    const float kept_resolution = device_resolution();
    const int32_t kept_dot_width = dot_width();
    if ((device == DeviceKind::hpgl || device == DeviceKind::pcl5) && device_table.resolution_code > 19) {
        if (origin < 0 || (origin > 0 && renderer.picture_shading_switch <= 0)) device_resolution() = 2.0f * kept_resolution;
    } else if (device == DeviceKind::postscript) {
        device_resolution() = 0.66f * kept_resolution;
        dot_width() = static_cast<int32_t>(0.66f * static_cast<float>(kept_dot_width) + 1.0f);
        const bool keep = !(mode == -1 && picture_command.first_integer > 0) && origin > 0 &&
                          renderer.picture_shading_switch > 0 && picture_shading_code() != 0 &&
                          device_table.resolution_code < 10;
        if (keep) {
            device_resolution() = kept_resolution;
            dot_width() = kept_dot_width;
        }
    }
    if (p.scaled_echo_level != 0) {
        p.ball_line_width *= p.frame_fit_x;
        p.stick_line_width *= p.frame_fit_x;
        p.line_width_cue_a *= p.frame_fit_x;
        p.line_width_cue_b *= p.frame_fit_x;
    }
    DETJWO(p);
    const int32_t kept_stereo = p.stereo_code;
    const int32_t passes = (kept_stereo != 0 && (scale_factor() < 0.001f || scale_words.scale_lock != 0)) ? 2 : 1;

    if (p.colour_mode < 0) {
        int32_t m = 1;
        GRAB(colour_state, m, 0);
        colour_state.current_main_colour = 1;
        GRAFTM(GraphicsService::on);
        PLOTTD(colour_state);
        GRAFTM(GraphicsService::off);
    } else if (colour_class() != 1) {
        int32_t m = p.line_main_colour;
        GRAB(colour_state, m, p.line_step);
        colour_state.current_main_colour = p.line_main_colour;
        GRAFTM(GraphicsService::on);
        PLOTTD(colour_state);
        GRAFTM(GraphicsService::off);
    }
    int32_t pcl_page = 0;
    if (colour_capability() != 0) {
        if (!(origin < 0 && picture_command.command_form != 0)) INTEP(PictureControl::mark);
        if (raster_printer_flag() != 0) {
            pcl_page = ((p.shading_switch > 0 && origin > 0 && mode >= 0) ||
                        (mode == -1 && picture_command.first_integer > 0)) ? 1 : 0;
            if (pcl_page != 0) INTEP(PictureControl::raster_on);
        }
    }
    // Pens are grouped on a pen device, except for a plain (colour mode -1) outline picture
    // and a plain picture of the other drawing group, which draw in one pass.
    const bool pen_device_groups = colour_class() == 1 && p.pen_group_mode != 0 && p.model_code < 10 &&
                                   !(p.colour_mode == -1 && p.shading_switch == 0) &&
                                   !(p.colour_mode == -1 && origin < 0);
    const bool large_argument = origin >= 0 && std::abs(picture_command.first_integer) >= 2;
    const bool grouping = p.colour_mode < 0 && (p.pen_group_mode > 2 || (pen_device_groups && !large_argument));
    // Where the pens would be grouped, a first argument of 2 or more draws nothing.
    const bool grouped_nothing = p.colour_mode < 0 && !grouping && pen_device_groups && large_argument;
    for (int k = 1; k <= passes && status_word() == 0; ++k) {
        if (k == 2) {
            p.stereo_code = -p.stereo_code;
            if (scale_words.scale_lock != 0) scale_words.scale_lock = -1;
        }
        LabelState& labels = label_state;
        labels.label_count_total = 0;
        labels.label_count_optimized = 0;
        if (grouped_nothing) continue;
        if (grouping) pen_group_sub_passes(mode, origin);
        else one_sub_pass(mode, origin);
        // A stereo pair reports no labels: its two halves count them twice over.
        if (passes == 1) {
            report.labels_total = labels.label_count_total;
            report.labels_optimized = labels.label_count_optimized;
        }
        labels.label_count_total = 0;
    }
    if (pcl_page != 0) INTEP(PictureControl::raster_off);
    scale_words.scale_lock = std::abs(scale_words.scale_lock);
    report.saved_status = status_word();
    status_word() = 0;
    // What the parameter block keeps of the picture: the label counts of the last pass, the
    // model extent of the scale fit and the light of the last set-up.
    drawn.label_count_total = label_state.label_count_total;
    drawn.label_count_optimized = label_state.label_count_optimized;
    drawn.model_extent_xy = p.model_extent_xy;
    drawn.light_direction = p.light_direction;
    drawn.light_matrix = p.light_matrix;
    drawn.second_light_direction = p.second_light_direction;

    TIMCHK(0);
    report.drawing_time = static_cast<float>(control_block.clock - start_clock) / 1000.0f;
    TXTWDW(0);
    bool overflow = false;
    for (int i = 1; i <= kWorkLists; ++i) overflow = overflow || work_lists.needed[i] != 0;
    if (overflow) {
        FixedArray<int32_t, kWorkLists> limits{};
        for (int i = 1; i <= kWorkLists; ++i) limits[i] = slot_limit(i);
        show_line(" *** Warning: Program tried to exceed array limits ***");
        show_line(format_counters(" * needed : ", work_lists.needed));
        show_line(format_counters(" * maximum: ", limits));
        show_line(" ** D r a w i n g   m a y   b e   i n c o r r e c t **");
    }
    // The label report: labels whose position was optimized, and those read back from the
    // stored label positions.
    if (report.labels_total != 0) {
        const int32_t optimized = report.labels_optimized - (report.saved_status < 0 ? 1 : 0);
        message_block.message_ints[1] = optimized;
        message_block.message_ints[2] = report.labels_total - report.labels_optimized;
        WRITS(kMessageLabelPositionsOptimized);
    }
    // The picture is on disk once it is drawn; a plot file that could not be written
    // makes the picture a failed one.
    const int32_t plot = control_block.plot_file_unit;
    if (unit_is_open(plot)) flush_unit(plot);
    const bool file_failed = unit_is_open(plot) && unit_write_failed(plot);
    if (file_failed) report_write_failures();
    if (report.saved_status != 0 || file_failed) {
        // An interrupted or unsaved picture says so instead of "Complete".
        show_timed_outcome(file_failed ? "Failed" : "Stopped", report.drawing_time,
                           file_failed ? "  (picture file not written)" : "");
    } else {
        message_block.message_reals[1] = report.drawing_time;
        WRITS(kMessageComplete);
    }
    return drawn;
}

}  // namespace

// One for every picture, kept so that its lists keep their memory. Every member has its
// initializer, so the context is built by its constructor alone, without zeroing its
// megabytes of work lists first.
DrawingContext& pass_context() {
    static const std::unique_ptr<DrawingContext> cx = std::make_unique_for_overwrite<DrawingContext>();
    pass_context_made = true;
    return *cx;
}

void GRAFEX(int mode, int origin) { apply_picture_result(draw_picture(mode, origin)); }

void apply_picture_result(const PictureResult& r) {
    ParameterBlock& p = parameters;
    picture_report = r.report;
    p.label_count_total = r.label_count_total;
    p.label_count_optimized = r.label_count_optimized;
    p.model_extent_xy = r.model_extent_xy;
    p.light_direction = r.light_direction;
    p.light_matrix = r.light_matrix;
    p.second_light_direction = r.second_light_direction;
    apply_label_overlay();
}

namespace {

// The context takes the global colour words and the plot origin while the atom loop lives and
// gives them back on every way out.
class ContextColours {
public:
    explicit ContextColours(DrawingContext& cx) : cx_(cx) {
        PenPlotCapture* const plot_to = cx_.colour.plot_to;
        cx_.colour = colour_state;
        cx_.colour.plot_to = plot_to;
        cx_.colour.begin_ball();
        cx_.plot.begin_pass();
    }
    // The device layer sees the words as they are after the pass.
    ~ContextColours() {
        colour_state = cx_.colour;
        colour_state.plot_to = nullptr;
        colour_tables.plot_origin_x = cx_.plot.origin_x;
        colour_tables.plot_origin_y = cx_.plot.origin_y;
    }
    ContextColours(const ContextColours&) = delete;
    ContextColours& operator=(const ContextColours&) = delete;

private:
    DrawingContext& cx_;
};

void atom_loop(int mode) {
    const ParameterBlock& p = picture_words();
    DrawingContext& cx = pass_context();
    // Every pass begins with the picture's shading code and hatch style; the rows and the
    // section flag are each ball's own.
    cx.ball_words.shading_code = picture_shading_code();
    cx.ball_words.hatch_style = picture_settings().hatch_style;
    cx.ball.forced_shading_flag = renderer.forced_shading_flag;
    if (mode < 0) {
        BLAKUS(cx, std::abs(mode));
        return;
    }
    if (p.model_code >= 10 && mode <= 0) {
        WIRE(cx);
        return;
    }
    // The label offsets are given in cm on the page; the labels work in model units. The
    // command's words stay in cm, so every eye and pen group gets the same offset.
    const float f = scale_factor() > 0.0f ? scale_factor() : 1.0f;
    label_state.interactive_x = picture_command.label_offset_x / f;
    label_state.interactive_y = picture_command.label_offset_y / f;
    if (mode > 0) refresh_label_reach();
    // The cursor state starts cleared: a label wait finished without a point ends the pass.
    cursor_words.key = 0;
    const ProjectedModel& m = projected_model;
    // The drawers work on the context's colour words; what later commands see is put back.
    const ContextColours colours(cx);
    if (mode == 0) {
        // With workers to come, another thread builds the view grid: its room comes from
        // this thread first.
        if (worker_thread_count() > 1 && !view_grid().valid() && !light_grid().valid())
            view_grid().reserve(m.x.data(), m.y.data(), m.radius.data(), m.colour_code.data(), m.atom_count, false,
                                m.element_code.data());
        prepare_ball_grids();
        prepare_stick_grids();
        if (pages_ahead != nullptr) pages_ahead->stop();  // the workers need the cores now
        draw_ball_pass(cx, drawn.report.balls_visited);
        return;
    }
    // A label pass: a label reads the positions of the labels placed before it.
    for (int32_t i = 1; i <= m.atom_count; ++i) {
        if (m.colour_code[i] < 0) continue;
        ++drawn.report.balls_visited;
        cx.colour.begin_ball();
        KUGEL(cx, mode, i);
        if (status_word() != 0) return;
        // Esc and a resize are reported by a polling mode (mode 0 would only clear them).
        WINFUN(WindowService::poll_escape);
        if (status_word() != 0) return;
        if (cursor_words.key == kCursorFinished) return;
        if (cx.ball.stick_flag != 0) draw_sticks_of_atom(cx, i);
        if (status_word() != 0) return;
    }
}

}  // namespace

void KUSTA(int mode) {
    if (pass_hook != nullptr) pass_hook(false);
    atom_loop(mode);
    merge_needed_counters(pass_context());
    add_sticks_ahead_counts(pass_context());
    if (pass_hook != nullptr) pass_hook(true);
}

void WARNNG() {
    const ParameterBlock& p = parameters;
    bool warned = false;
    if (p.shading_switch != 0 && p.shading_switch >= -99 && p.perspective_flag != 0 && p.shading_code_flag == 0) {
        if (p.model_code == 1) {
            WRITS(kMessagePerspectiveCupShadows);
            warned = true;
        } else if (p.model_code == 0 && p.stereo_code != 0 && p.taper_parameter > 0.0f) {
            WRITS(kMessagePositiveTaperingStereo);
            warned = true;
        }
    } else if (p.shading_switch < -90 && (p.perspective_flag != 0 || p.stereo_code != 0)) {
        WRITS(kMessagePerspectiveOrStereoOn);
        warned = true;
    }
    if (warned && p.pause_switch != 0) WAITSL(1.0f);
}

void DETJWO() { DETJWO(parameters); }

void DETJWO(ParameterBlock& p) {
    const int32_t w = std::abs(p.label_placement_word);
    if (w % 100 != 0) return;
    const int32_t tens = p.model_code % 10 != 0 ? 2 : 1;
    const int32_t value = (w / 100) * 100 + tens * 10 + 5;
    p.label_placement_word = p.label_placement_word < 0 ? -value : value;
}

}  // namespace gittron
