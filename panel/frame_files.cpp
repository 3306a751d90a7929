#include "panel/frame_files.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "common/atom_table.hpp"
#include "common/control_block.hpp"
#include "common/file_name_block.hpp"
#include "common/panel_state.hpp"
#include "common/view_block.hpp"
#include "panel/rotation_loop.hpp"
#include "panel/rotation_words.hpp"
#include "platform/record_format.hpp"
#include "shell/file_manager.hpp"
#include "shell/log_echo.hpp"
#include "shell/unbuilt_services.hpp"
#include "structure/view_commands.hpp"

namespace gittron {

namespace {

constexpr int32_t kMaxFrames = 999;

RotationWords& W() { return rotation_words; }
RotationArrays& A() { return rotation_arrays; }

// The vectors that turn with the model (view axes, reference directions) turned by the
// rotation part of the accumulated view transform.
void turn_attached_vectors() {
    const FixedArray<float, 12>& d = W().view_transform;
    auto turn = [&d](float& x, float& y, float& z) {
        const float x0 = x, y0 = y, z0 = z;
        x = d[1] * x0 + d[2] * y0 + d[3] * z0;
        y = d[5] * x0 + d[6] * y0 + d[7] * z0;
        z = d[9] * x0 + d[10] * y0 + d[11] * z0;
    };
    for (Vector3& v : view_block.view_axes) turn(v[1], v[2], v[3]);
    float* r1 = control_block.reference_direction_1;
    float* r2 = control_block.reference_direction_2;
    turn(r1[0], r1[1], r1[2]);
    turn(r2[0], r2[1], r2[2]);
}

// Every atom: p := D p (rotation and translation).
void apply_view_transform() {
    const FixedArray<float, 12>& d = W().view_transform;
    AtomTable& a = atom_table;
    const int32_t n = a.count();
    for (int32_t i = 1; i <= n; ++i) {
        const float x = a.x[i], y = a.y[i], z = a.z[i];
        a.x[i] = d[1] * x + d[2] * y + d[3] * z + d[4];
        a.y[i] = d[5] * x + d[6] * y + d[7] * z + d[8];
        a.z[i] = d[9] * x + d[10] * y + d[11] * z + d[12];
    }
}

// Every entry within what the written lines resolve (a turn of half a degree is not).
bool is_identity() {
    const FixedArray<float, 12>& d = W().view_transform;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 4; ++j) {
            const float unit = i == j ? 1.0f : 0.0f;
            if (std::fabs(d[4 * i + j + 1] - unit) > 5.0e-6f) return false;
        }
    }
    return true;
}

}  // namespace

void write_view_line(const std::string& line) {
    write_log_line(line);
    if (control_block.recording_flag != 0) write_echo_line(line);
}

void align_on_lattice(int32_t u, int32_t v, int32_t w) {
    if (!set_direction_from_lattice(3, u, v, w)) return;
    rotation_hooks.turn_to_direction();
    align_lattice_direction(u, v, w);
}

void SRCOOR(int k) {
    RotationWords& w = W();
    RotationArrays& a = A();
    if (k == -3) {
        // A view read back from command lines: the transform applies to the coordinates as
        // they stand (the coordinates the rotation began with were never kept in a replay).
        apply_view_transform();
        turn_attached_vectors();
        return;
    }
    const int m = std::abs(k);
    if (m == 2) {
        const int32_t n = atom_table.count();
        for (int32_t i = 1; i <= n; ++i) {
            a.saved_x[i] = atom_table.x[i];
            a.saved_y[i] = atom_table.y[i];
            a.saved_z[i] = atom_table.z[i];
        }
        a.saved_count = n;
        a.saved_view_axes = view_block.view_axes;
        for (int i = 0; i < 3; ++i) {
            a.saved_reference_1[i + 1] = control_block.reference_direction_1[i];
            a.saved_reference_2[i + 1] = control_block.reference_direction_2[i];
        }
        return;
    }
    if (m == 3) {
        // Only coordinates kept for this very model come back.
        if (a.saved_count != atom_table.count() || a.saved_count < 0) return;
        const int32_t n = a.saved_count;
        for (int32_t i = 1; i <= n; ++i) {
            atom_table.x[i] = a.saved_x[i];
            atom_table.y[i] = a.saved_y[i];
            atom_table.z[i] = a.saved_z[i];
        }
        view_block.view_axes = a.saved_view_axes;
        for (int i = 0; i < 3; ++i) {
            control_block.reference_direction_1[i] = a.saved_reference_1[i + 1];
            control_block.reference_direction_2[i] = a.saved_reference_2[i + 1];
        }
        const int32_t code = w.aligned_direction_code;
        if (code != 0) align_on_lattice(-(code / 100), -((code % 100) / 10), -(code % 10));
        apply_view_transform();
        turn_attached_vectors();
        return;
    }
    if (m == 4) {
        if (control_block.current_input_unit != control_block.keyboard_unit) return;
        const int32_t code = w.aligned_direction_code;
        if (code != 0) {
            write_view_line("ALN Dir !" + format_i(3, -(code / 100)) + format_i(3, -((code % 100) / 10)) +
                            format_i(3, -(code % 10)));
        }
        if (is_identity()) return;
        // Every turn and shift entered the transform, so it is written whenever it moved.
        const FixedArray<float, 12>& d = w.view_transform;
        for (int i = 1; i <= 3; ++i) {
            std::string line = "ORN Rot " + format_i(1, i);
            for (int j = 1; j <= 3; ++j) line += format_f(9, 5, d[4 * (i - 1) + j]);
            line += format_f(11, 4, d[4 * (i - 1) + 4]);
            write_view_line(line);
        }
        return;
    }
    w.view_transform = FixedArray<float, 12>{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}};
}

void frame_name(int32_t n) {
    const RotationWords& w = W();
    FixedText<kFileNameWidth>& name = file_name_block.requested_file_name;
    name = "";
    const int32_t length = w.frame_base_length;
    for (int32_t c = 1; c <= length; ++c) name.at(c) = w.frame_base.at(c);
    std::string digits = format_i(4, n);
    digits[0] = '_';
    for (std::size_t i = 1; i <= 2; ++i) {
        if (digits[i] == ' ') digits[i] = '0';
    }
    for (int32_t c = 0; c < 4; ++c) name.at(length + 1 + c) = digits[static_cast<std::size_t>(c)];
}

void ANIFIL(int k) {
    RotationWords& w = W();
    if (k == 0) {
        FixedText<164> base("g99_");
        if (control_block.category_name_flags[kSaveImg] != 0) base = file_name_block.full_names[kSaveImg].full();
        int32_t dot = 0, lowest_blank = 0;
        for (int32_t c = 164; c >= 1; --c) {
            if (base.at(c) == '.') {
                dot = c;
                break;
            }
            if (base.at(c) == ' ') lowest_blank = c;
        }
        int32_t end = dot != 0 ? dot - 1 : (lowest_blank != 0 ? lowest_blank - 1 : 164);
        int32_t start = 1;
        for (int32_t c = end; c >= 1; --c) {
            const char ch = base.at(c);
            if (ch == '/' || ch == '\\' || (control_block.system_code < 6 && ch == ':')) {
                start = c + 1;
                break;
            }
        }
        int32_t length = std::max(end - start + 1, 0);
        if (control_block.system_code < 4) length = std::min(length, 4);
        // Room for the counter behind the base.
        length = std::min(length, kFileNameWidth - 4);
        w.frame_base = "";
        for (int32_t c = 1; c <= length; ++c) w.frame_base.at(c) = base.at(start + c - 1);
        w.frame_base_length = length;
        w.frame_counter = 0;
        return;
    }
    // The number stops rising at the last one: later frames replace that frame.
    w.frame_counter = std::min(w.frame_counter + 1, kMaxFrames);
    frame_name(w.frame_counter);
    // The file manager keeps the name, shows no panel status and asks nothing while it opens
    // the file (a frame of an earlier recording is replaced as it stands).
    w.frame_name_flag = 1;
    panel_state.frame_flag = 1;
    int32_t& quoted = stand_in_parameters.quoted_text_flag;
    const int32_t kept = quoted;
    quoted = 1;
    MACH(10 + kSaveImg);
    quoted = kept;
    w.frame_name_flag = 0;
    panel_state.frame_flag = 0;
}

}  // namespace gittron
