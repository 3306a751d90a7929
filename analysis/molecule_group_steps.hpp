// The steps of the molecule completion, shared by the plain scans over all atoms and the
// hashed forms that find the same candidates faster: the atom words the steps read and
// write, the cell translations, the progress indicator, and the steps themselves.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "common/panel_state.hpp"
#include "common/atom_table.hpp"
#include "common/control_block.hpp"
#include "common/group_weights.hpp"
#include "common/view_block.hpp"
#include "shell/graphics_window.hpp"
#include "shell/hooks.hpp"
#include "shell/keyboard.hpp"
#include "shell/unbuilt_services.hpp"
#include "structure/atom_flags.hpp"
#include "structure/view_transform.hpp"

namespace gittron::molecule_steps {

using Vec = std::array<float, 3>;

inline constexpr float kSame = 0.01f;  // positions closer than this in x, y and z coincide
inline constexpr float kInsideLow = -0.00005f, kInsideHigh = 1.00005f;

inline bool pseudo(int32_t i) { return element_of(i) == 1; }
inline bool flag(int32_t i, int f) { return flag_is_set(atom_table.flag_word[i], f); }
inline void set_flag(int32_t i, int f, bool on) { atom_table.flag_word[i] = with_flag(atom_table.flag_word[i], f, on); }
inline int32_t group_of(int32_t i) { return std::abs(atom_table.label_code[i]) / kGroupFactor; }
inline void set_group(int32_t i, int32_t g) {
    atom_table.label_code[i] = g * kGroupFactor + std::abs(atom_table.label_code[i]) % kGroupFactor;
}
inline bool marked(int32_t i) { return atom_table.element_code[i] < 0; }
inline void mark(int32_t i) { atom_table.element_code[i] = -std::abs(atom_table.element_code[i]); }
inline Vec position(int32_t i) { return {atom_table.x[i], atom_table.y[i], atom_table.z[i]}; }
inline void move_by(int32_t i, const Vec& by) {
    atom_table.x[i] += by[0];
    atom_table.y[i] += by[1];
    atom_table.z[i] += by[2];
}
inline bool coincide(const Vec& a, const Vec& b) {
    return std::fabs(a[0] - b[0]) <= kSame && std::fabs(a[1] - b[1]) <= kSame && std::fabs(a[2] - b[2]) <= kSame;
}
inline float& weight(int32_t g) { return group_weights.weight[std::clamp(g, 1, kGroupLimit)]; }
inline bool counts(int32_t g) { return g >= 1 && g <= kGroupLimit && weight(g) >= 0.5f; }

inline Vec crystal(int32_t i) {
    view_block.reference.atom = i;
    TRANSF(transf::fractional_coordinates);
    return {view_block.reference.vector[1], view_block.reference.vector[2], view_block.reference.vector[3]};
}
inline bool inside_cell(const Vec& f) {
    return std::all_of(f.begin(), f.end(), [](float v) { return v >= kInsideLow && v <= kInsideHigh; });
}

// The three cell translations, and the first of the 27 (i, j, k in -1, 0, 1, i outermost)
// that brings d to within the tolerance of 0; false when none does.
struct Translations {
    std::array<Vec, 3> edge{};
    // visit(t) for the 27 translations in that order.
    template <typename Visit>
    void each(Visit&& visit) const {
        for (int i = -1; i <= 1; ++i) {
            for (int j = -1; j <= 1; ++j) {
                for (int k = -1; k <= 1; ++k) visit(at(i, j, k));
            }
        }
    }
    Vec at(int i, int j, int k) const {
        Vec t{};
        for (std::size_t c = 0; c < 3; ++c) {
            t[c] = static_cast<float>(i) * edge[0][c] + static_cast<float>(j) * edge[1][c] +
                   static_cast<float>(k) * edge[2][c];
        }
        return t;
    }
    bool find(const Vec& d, std::array<int, 3>& ijk) const {
        for (int i = -1; i <= 1; ++i) {
            for (int j = -1; j <= 1; ++j) {
                for (int k = -1; k <= 1; ++k) {
                    const Vec t = at(i, j, k);
                    bool hit = true;
                    for (std::size_t c = 0; c < 3 && hit; ++c) hit = std::fabs(t[c] + d[c]) <= kSame;
                    if (hit) {
                        ijk = {i, j, k};
                        return true;
                    }
                }
            }
        }
        return false;
    }
};

// Centring: the crystal coordinates of a group's atoms summed, and the move by whole cell
// translations along each axis whose mean lies below -0.33 (+1) or above 1.33 (-1); no move
// without atoms.
struct CrystalSum {
    std::array<double, 3> sum{0.0, 0.0, 0.0};
    int32_t count = 0;
    void add(int32_t a) {
        const Vec f = crystal(a);
        for (std::size_t c = 0; c < 3; ++c) sum[c] += f[c];
        ++count;
    }
    Vec move(const Translations& cell) const {
        Vec by{0.0f, 0.0f, 0.0f};
        for (std::size_t axis = 0; axis < 3 && count > 0; ++axis) {
            const double mean = sum[axis] / count;
            const float s = mean < -0.33 ? 1.0f : mean > 1.33 ? -1.0f : 0.0f;
            for (std::size_t c = 0; c < 3; ++c) by[c] += s * cell.edge[axis][c];
        }
        return by;
    }
};

// Face groups: atom a outside the cell (crystal coordinates fa) against another atom f of
// its group. Where they lie a cell translation apart, its axes are noted, and a gets flag 9
// unless it lies strictly inside the cell along one of them.
inline void face_partner(int32_t a, const Vec& fa, int32_t f, const Translations& cell, std::array<bool, 3>& axes) {
    const Vec pa = position(a), pf = position(f);
    std::array<int, 3> ijk{};
    if (!cell.find({pa[0] - pf[0], pa[1] - pf[1], pa[2] - pf[2]}, ijk)) return;
    bool strictly_inside = false;
    for (std::size_t c = 0; c < 3; ++c) {
        if (ijk[c] == 0) continue;
        axes[c] = true;
        if (fa[c] > kInsideLow && fa[c] < kInsideHigh) strictly_inside = true;
    }
    if (!strictly_inside && ijk != std::array<int, 3>{0, 0, 0}) set_flag(a, kFlagExpand, true);
}
inline void set_face_weight(int32_t g, const std::array<bool, 3>& axes) {
    if (axes[0] || axes[1] || axes[2]) {
        weight(g) = 10.0f + (axes[0] ? 1.0f : 0.0f) + (axes[1] ? 2.0f : 0.0f) + (axes[2] ? 4.0f : 0.0f);
    }
}

// Duplicate copies: copy i (flag 11) standing on the atom twin is marked (in mode 10 the twin
// gets flag 12); a copy without a twin (0) is a cut-off atom: flag 9, a third of its radius.
inline void settle_copy(int mode, int32_t i, int32_t twin) {
    if (twin != 0) {
        mark(i);
        if (std::abs(mode) == 10) set_flag(twin, kFlagMarker2, true);
    } else {
        set_flag(i, kFlagExpand, true);
        atom_table.radius[i] *= 0.3333f;
    }
}

// Progress of a long run: the status indicator and the Esc poll.
class Progress {
public:
    Progress(int32_t atoms, int32_t start_code) : on_(atoms > 1000), atoms_(atoms) {
        if (on_) hooks.SFINTA(start_code);
    }
    ~Progress() {
        if (on_) hooks.SFINTA(PanelStatus::long_work_ends);
    }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;
    // False when Esc stops the run.
    bool at(double fraction) {
        if (on_) {
            panel_state.progress_fraction = static_cast<float>(fraction);
            hooks.SFINTA(PanelStatus::progress);
            WINFUN(WindowService::poll_escape);
            if (control_block.status != 0) return false;
        }
        KEYCHK(2);
        return control_block.status == 0;
    }
    int32_t step(int32_t parts) const { return std::max(atoms_ / parts, 1); }

private:
    bool on_;
    int32_t atoms_;
};

// The steps after the numbering, from atom start on; groups is the highest group number.
// Each has a plain form (every atom against every atom) and a hashed form with the same
// result. join_fragments is false when Esc stopped it.
bool join_fragments_plain(int32_t start, const Translations& cell, Progress& progress);
bool join_fragments_hashed(int32_t start, const Translations& cell, Progress& progress);
void centre_groups_plain(int32_t start, int32_t groups, const Translations& cell);
void centre_groups_listed(int32_t start, int32_t groups, const Translations& cell);
void mark_face_groups_plain(int32_t start, int32_t groups, const Translations& cell);
void mark_face_groups_hashed(int32_t start, int32_t groups, const Translations& cell);
void keep_groups_plain(int32_t start, int32_t groups, bool keep_faces);
void keep_groups_hashed(int32_t start, int32_t groups, bool keep_faces);
void remove_repeats_plain(int32_t start, int32_t groups, bool keep_faces);
void remove_repeats_hashed(int32_t start, int32_t groups, bool keep_faces);
void duplicate_copies_plain(int mode, int32_t start);
void duplicate_copies_hashed(int mode, int32_t start);

}  // namespace gittron::molecule_steps
