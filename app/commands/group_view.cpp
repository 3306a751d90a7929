#include "app/commands/group_view.hpp"

#include <algorithm>
#include <cstdint>

#include "analysis/bond_stubs.hpp"
#include "analysis/coordination_polyhedra.hpp"
#include "analysis/geometric_analyses.hpp"
#include "analysis/hydrogen_addition.hpp"
#include "analysis/parameter_changer.hpp"
#include "analysis/selection.hpp"
#include "analysis/unrolling.hpp"
#include "common/atom_table.hpp"
#include "common/control_block.hpp"
#include "common/device_kind.hpp"
#include "common/device_table.hpp"
#include "common/panel_state.hpp"
#include "common/shift_slots.hpp"
#include "app/commands/group_pictures.hpp"
#include "render/addition/additions.hpp"
#include "common/view_block.hpp"
#include "shell/command_reader.hpp"
#include "shell/command_table.hpp"
#include "shell/hooks.hpp"
#include "app/commands/group_services.hpp"
#include "shell/messages.hpp"
#include "shell/unbuilt_services.hpp"
#include "structure/bond_search.hpp"
#include "structure/view_commands.hpp"
#include "structure/view_geometry.hpp"

namespace gittron {

namespace {

CommandReaderBlock& R() { return command_reader; }

constexpr int32_t code(char c) { return c - 'A' + 1; }

// The pattern of "$patt" that places the text line with the cursor.
constexpr int32_t kTextPickPattern = 999;

constexpr int64_t kMaxFormCode = 2000000000;

// Screen axis 1, 2, 3 of the axis letters X, Y, Z; 0 for any other letter.
int32_t axis_of(int32_t letter) {
    if (letter == code('X')) return 1;
    if (letter == code('Y')) return 2;
    if (letter == code('Z')) return 3;
    return 0;
}

// A B: bond search for the whole model, or for the atoms a selection left visible.
void bond_search() {
    CommandReaderBlock& r = R();
    if (r.replay_error_state != 0) return;
    int32_t argument = 0;
    if (r.argument_count > 0 || r.hide_mark != 0) {
        if (r.hide_mark != 1) return;
        argument = -1;
    }
    hooks.SFINTA(PanelStatus::busy);
    note_group_call("AUTBND", argument);
    AUTBND(argument);
    hooks.SFINTA(PanelStatus::idle);
    keep_replay_error();
    control_block.status = 0;
}

// A plane, line or bond axis (LSQPL), then the turn to it unless the fit failed.
void fit_and_turn(int mode) {
    note_group_call("LSQPL", mode);
    LSQPL(mode);
    if (R().no_selection_flag != 0) return;
    note_group_call("ROTAT", mode);
    ROTAT(mode);
}

// A D and A F: a lattice direction [u v w] (mode 3) or the normal of plane (h k l) (mode
// 4) towards the viewer; with '!' the longest cell edge then also goes along x (the view
// the rotation's lattice alignment reaches and writes as "ALN Dir !").
void align(int mode) {
    CommandReaderBlock& r = R();
    const int32_t u = r.integer_arguments[1], v = r.integer_arguments[2], w = r.integer_arguments[3];
    if (!set_direction_from_lattice(mode, u, v, w)) return;
    note_group_call("ROTAT", -1);
    ROTAT(-1);
    if (r.command_variant_flag != 0) {
        note_group_call("TRANSF", 7);
        align_lattice_direction(u, v, w);
    }
}

// T D: the model moves along the viewing axis so that its front (or the depth the second
// argument chooses) stands at the first argument.
void translate_to_depth() {
    CommandReaderBlock& r = R();
    float z = 0.0f;
    // Without a visible ordinary atom there is no depth to go by: the start values would
    // throw the model 10000 A back.
    if (DETZSZ(r.integer_arguments[2], z) <= 0) {
        WRITS(kMessageNothingFound);
        return;
    }
    note_group_call("CHAPOS", 2);
    shift_model_along(3, r.real_arguments[1] - z);
}

// T T: the position of the next text. Without arguments it is picked on the picture with
// the pattern command, which is not built.
void text_position() {
    CommandReaderBlock& r = R();
    if (system_printer_selected()) {
        WRITS(kMessageInappropriateDevice);
        return;
    }
    if (r.argument_count == 0) {
        // The position is picked with the cursor: the pattern file's text form places the
        // text line, whose first cursor takes no recorded line of the file running now.
        hooks.SFINTA(PanelStatus::command_waits);
        panel_state.text_pick_word = 1;
        r.integer_arguments[1] = kTextPickPattern;
        note_group_call("pattern", kTextPickPattern);
        run_pattern(kTextPickPattern);
        return;
    }
    note_group_call("text_position", 0);
    set_text_position(r.real_arguments[1], r.real_arguments[2]);
}

// T O: shift slot n (integer argument 3, 1 when 0), one x and one y per device number,
// := real arguments 1 and 2: slot 1 shifts a restored raster picture (pixels), slot 6 moves
// the PostScript page (cm). With '!' and the PostScript device number the orientation
// switch (y of slot 0): EPS upright, or turned again when real argument 2 exceeds 0.5.
void set_shift_slot() {
    CommandReaderBlock& r = R();
    if (r.command_variant_flag != 0) {
        if (kind_of_device_number(r.integer_arguments[1]) == DeviceKind::postscript) {
            shift_slots.y[0] = r.real_arguments[2] > 0.5f ? 0.0f : 1.0f;
        }
        return;
    }
    int32_t n = r.integer_arguments[3];
    if (n == 0) n = 1;
    if (n < 1 || n >= kShiftSlots) {
        WRITS(kMessageShiftSlotRefused);
        return;
    }
    shift_slots.x[static_cast<std::size_t>(n)] = r.real_arguments[1];
    shift_slots.y[static_cast<std::size_t>(n)] = r.real_arguments[2];
}

}  // namespace

void run_i_group() {
    const CommandEntry* entry = built_command_or_refuse();
    if (entry == nullptr || selection_refused()) return;
    const int32_t axis = axis_of(R().command_letters[2]);
    const int32_t selector = axis == 0 ? 1 : axis + 1;
    note_group_call("CHAPOS", 3);
    mirror_model(selector);
}

void run_r_group() {
    const CommandEntry* entry = built_command_or_refuse();
    if (entry == nullptr || selection_refused()) return;
    const int32_t second = R().command_letters[2];
    if (second >= code('A') && second <= code('C')) {
        // About the best line through the line atoms (A: through the origin, B: through their
        // centre) or about a bond (C), by the angle in degrees.
        work_vector.spare = R().real_arguments[1] * kRadiansPerDegree;
        fit_and_turn(4 + second - code('A'));
        return;
    }
    const int32_t axis = axis_of(second);
    if (axis == 0) {
        WRITS(kMessageLabelError);
        return;
    }
    note_group_call("ROTMAT", axis);
    turn_model(axis, R().real_arguments[1]);
}

void run_t_group() {
    CommandReaderBlock& r = R();
    const CommandEntry* entry = built_command_or_refuse();
    if (entry == nullptr) return;
    if (r.command_letters[2] == code('P')) {
        // Polyhedra around the selected centres.
        note_group_call("POLY", r.integer_arguments[1]);
        POLY(r.integer_arguments[1]);
        return;
    }
    if (r.command_letters[2] == code('F')) {
        // Cut-off atoms as bond stubs (or back, or deleted when they have no partner).
        const int64_t form = static_cast<int64_t>(r.integer_arguments[1]) + 10;
        const int32_t form_code = static_cast<int32_t>(std::clamp<int64_t>(form, -kMaxFormCode, kMaxFormCode));
        note_group_call("FORM", form_code);
        FORM(form_code);
        return;
    }
    if (r.command_letters[2] == code('U')) {
        note_group_call("ABROLL", 0);
        ABROLL();
        return;
    }
    if (r.command_letters[2] == code('O')) {
        set_shift_slot();
        return;
    }
    if (selection_refused()) return;
    const int32_t axis = axis_of(r.command_letters[2]);
    if (axis != 0) {
        note_group_call("CHAPOS", 2);
        shift_model_along(axis, r.real_arguments[1]);
    } else if (r.command_letters[2] == code('D')) {
        translate_to_depth();
    } else if (r.command_letters[2] == code('S')) {
        note_group_call("CHAPOS", 2);
        shift_model(r.real_arguments[1], r.real_arguments[2], r.real_arguments[3]);
    } else if (r.command_letters[2] == code('T')) {
        text_position();
    } else {
        WRITS(kMessageLabelError);
    }
}

void RDCO01(int32_t& result) {
    CommandReaderBlock& r = R();
    result = kGroupDone;
    bool unbuilt = false;
    if (built_command(unbuilt) == nullptr) {
        if (unbuilt) {
            WRITS(kMessageNotPossible);
        } else {
            result = kGroupUnrecognised;
        }
        return;
    }
    const int32_t second = r.command_letters[2];
    const bool turning = second == code('P') || second == code('Q') || second == code('D') || second == code('F');
    if (turning && r.hide_mark != 0 && stand_in_parameters.selection_switch == 0) {
        result = kGroupSelectionRefused;
        return;
    }
    switch (second) {
        case code('P'):
            fit_and_turn(1);
            break;
        case code('Q'):
            fit_and_turn(r.real_arguments[1] > 2.99f ? 3 : 2);
            break;
        case code('D'):
        case code('F'):
            align(second == code('D') ? 3 : 4);
            break;
        case code('T'):
            if (stand_in_parameters.quoted_text_flag <= 0) {
                WRITS(kMessageEnterAtomLabel);
                WRITS(kMessageReadAnswer);
            }
            change_parameter(71);
            panel_changer_words.stale = 1;
            break;
        case code('B'):
            bond_search();
            break;
        case code('H'):
            note_group_call("HADD", 0);
            HADD();
            break;
        case code('R'):
            result = kGroupReadMore;
            break;
        default:
            result = kGroupUnrecognised;
            break;
    }
}

void RDCO04(int32_t& result) {
    CommandReaderBlock& r = R();
    result = kGroupDone;
    bool unbuilt = false;
    const CommandEntry* entry = built_command(unbuilt);
    if (entry == nullptr) {
        if (unbuilt) {
            WRITS(kMessageNotPossible);
        } else {
            result = kGroupUnrecognised;
        }
        return;
    }
    const int32_t k = entry->position;
    if (k == 8) {
        // Save (or clear) the visibility; later selections stay within the saved set.
        view_block.selection_word = r.hide_mark;
        ABCSAV(r.hide_mark != 0 ? 2 : -2);
        return;
    }
    if (k == 2 && r.integer_arguments[1] < 0) {
        // Groups by connectivity: every connected set of atoms becomes one group.
        note_group_call("LSQPL", 7);
        LSQPL(7);
        return;
    }
    const bool shift = k == 1 || (k == 3 && !(r.real_arguments[1] > 0.1f));
    if (shift) {
        view_block.rotation_axis_selector = 0;
        view_block.shift_vector.fill(0.0f);
    }
    change_parameter(k + 9);
    const int32_t s = view_block.rotation_axis_selector;
    if (shift && s != 0) {
        for (int32_t i = 1; i <= 3; ++i) {
            float v = -view_block.shift_vector[i] / static_cast<float>(s);
            if (k == 1) v -= r.real_arguments[i];
            view_block.shift_vector[i] = v;
        }
        r.hide_mark_copy = 0;
        note_group_call("CHAPOS", 2);
        CHAPOS(2);
        return;
    }
    if (k == 5 || k == 6) {
        FixedArray<int32_t, 3>& list0 = view_block.reference_atoms[0];
        if (r.hide_mark == 0) list0 = FixedArray<int32_t, 3>{{1, 2, 3}};
        view_block.reference_atoms[static_cast<std::size_t>(k - 4)] = list0;
    }
}

}  // namespace gittron
