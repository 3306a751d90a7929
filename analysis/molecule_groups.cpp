// LSQPL 7 and above: groups renumbered by connectivity, and the completion of the molecules
// of a packed crystal (fragments joined across cell faces, molecules moved next to the cell,
// repeated molecules and duplicate copies marked for deletion).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "analysis/flood_fill.hpp"
#include "analysis/geometric_analyses.hpp"
#include "analysis/selection_words.hpp"
#include "common/atom_table.hpp"
#include "common/bond_table.hpp"
#include "common/control_block.hpp"
#include "common/group_weights.hpp"
#include "common/model_dataset.hpp"
#include "common/panel_state.hpp"
#include "common/view_block.hpp"
#include "shell/graphics_window.hpp"
#include "shell/hooks.hpp"
#include "shell/keyboard.hpp"
#include "shell/messages.hpp"
#include "shell/unbuilt_services.hpp"
#include "structure/atom_flags.hpp"
#include "structure/view_transform.hpp"

namespace gittron {

namespace {

constexpr int32_t kNumberedMark = 10000;  // subtracted from the element codes of a numbered set
constexpr float kSame = 0.01f;            // positions closer than this in x, y and z coincide
constexpr float kInsideLow = -0.00005f, kInsideHigh = 1.00005f;
constexpr int kMessageNamesNotUnique = 322;
constexpr int kMessageTooManyGroups = 335;

using Vec = std::array<float, 3>;

bool pseudo(int32_t i) { return element_of(i) == 1; }
bool flag(int32_t i, int f) { return flag_is_set(atom_table.flag_word[i], f); }
void set_flag(int32_t i, int f, bool on) { atom_table.flag_word[i] = with_flag(atom_table.flag_word[i], f, on); }
int32_t group_of(int32_t i) { return std::abs(atom_table.label_code[i]) / kGroupFactor; }
void set_group(int32_t i, int32_t g) { atom_table.label_code[i] = g * kGroupFactor + std::abs(atom_table.label_code[i]) % kGroupFactor; }
bool marked(int32_t i) { return atom_table.element_code[i] < 0; }
void mark(int32_t i) { atom_table.element_code[i] = -std::abs(atom_table.element_code[i]); }
Vec position(int32_t i) { return {atom_table.x[i], atom_table.y[i], atom_table.z[i]}; }
bool coincide(const Vec& a, const Vec& b) {
    return std::fabs(a[0] - b[0]) <= kSame && std::fabs(a[1] - b[1]) <= kSame && std::fabs(a[2] - b[2]) <= kSame;
}
float& weight(int32_t g) { return group_weights.weight[std::clamp(g, 1, kGroupLimit)]; }
bool counts(int32_t g) { return g >= 1 && g <= kGroupLimit && weight(g) >= 0.5f; }

Vec crystal(int32_t i) {
    view_block.reference.atom = i;
    TRANSF(transf::fractional_coordinates);
    return {view_block.reference.vector[1], view_block.reference.vector[2], view_block.reference.vector[3]};
}
bool inside_cell(const Vec& f) {
    return std::all_of(f.begin(), f.end(), [](float v) { return v >= kInsideLow && v <= kInsideHigh; });
}

// Progress of a long run: the status indicator and the Esc poll.
class Progress {
public:
    Progress(int32_t atoms, int32_t start_code) : on_(atoms > 1000), atoms_(atoms) {
        if (on_) hooks.SFINTA(start_code);
    }
    ~Progress() {
        if (on_) hooks.SFINTA(39);
    }
    // False when Esc stops the run.
    bool at(double fraction) {
        if (on_) {
            panel_state.progress_fraction = static_cast<float>(fraction);
            hooks.SFINTA(38);
            WINFUN(1);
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

// Step 2: every connected set becomes one group, in the order of its first atom.
// False when Esc stopped it.
bool number_groups(int mode, int32_t start, bool stop_at_contacts, Progress& progress, bool& capped) {
    const int32_t n = atoms_in_use();
    const int code = (stop_at_contacts ? 1 : 0) + (mode < 0 ? 10 : 0);
    const int32_t step = progress.step(20);
    int32_t group = 0;
    bool stopped = false;
    const bool plain = geometry_switches.plain_scan != 0;
    const BondLists lists = plain ? BondLists{} : bonds_by_atom();
    std::vector<int32_t> reached, seeds;
    for (int32_t i = start; i <= n; ++i) {
        if ((i - start) % step == step - 1 && !progress.at(static_cast<double>(i) / n)) {
            stopped = true;
            break;
        }
        if (atom_table.element_code[i] <= 0 || atom_table.element_code[i] == 1) continue;
        atom_table.label_code[i] = -std::abs(atom_table.label_code[i]);
        // The first fill also takes any atom that stands as a seed already (a label code of 0).
        seeds.assign(1, i);
        if (group == 0) {
            seeds.clear();
            for (int32_t j = start; j <= n; ++j) {
                if (atom_table.label_code[j] < 1) seeds.push_back(j);
            }
        }
        reached.clear();
        if (plain) {
            FICOGR(code);
            for (int32_t j = 1; j <= n; ++j) {
                if (atom_table.element_code[j] < 0 && atom_table.element_code[j] > -kNumberedMark) reached.push_back(j);
            }
        } else {
            flood_fill_from(lists, code, seeds, reached);
        }
        if (group == kGroupLimit) capped = true;
        group = std::min(group + 1, kGroupLimit);
        for (int32_t j : reached) {
            atom_table.element_code[j] -= kNumberedMark;
            set_group(j, group);
        }
    }
    for (int32_t i = 1; i <= n; ++i) {
        int32_t& e = atom_table.element_code[i];
        if (e < -kNumberedMark) e += kNumberedMark;
        if (std::abs(mode) != 7) e = std::abs(e);
    }
    return !stopped;
}

// The three cell translations, and the first of the 27 (i, j, k in -1, 0, 1, i outermost)
// that brings d to within the tolerance of 0; false when none does.
struct Translations {
    std::array<Vec, 3> edge{};
    bool find(const Vec& d, std::array<int, 3>& ijk) const {
        for (int i = -1; i <= 1; ++i) {
            for (int j = -1; j <= 1; ++j) {
                for (int k = -1; k <= 1; ++k) {
                    bool hit = true;
                    for (std::size_t c = 0; c < 3 && hit; ++c) {
                        const float t = static_cast<float>(i) * edge[0][c] + static_cast<float>(j) * edge[1][c] +
                                        static_cast<float>(k) * edge[2][c];
                        hit = std::fabs(t + d[c]) <= kSame;
                    }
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

void move_group(int32_t group, int32_t start, const Vec& by, int32_t new_group) {
    const int32_t n = atoms_in_use();
    for (int32_t a = start; a <= n; ++a) {
        if (pseudo(a) || group_of(a) != group) continue;
        atom_table.x[a] += by[0];
        atom_table.y[a] += by[1];
        atom_table.z[a] += by[2];
        set_group(a, new_group);
    }
}

// Step 5: fragments of one molecule a cell translation apart are joined.
bool join_fragments(int32_t start, const Translations& cell, Progress& progress) {
    const int32_t n = atoms_in_use();
    const int32_t step = progress.step(7);
    for (int32_t m = start; m <= n; ++m) {
        if ((m - start) % step == step - 1 && !progress.at(static_cast<double>(m) * 0.333 / n)) return false;
        if (pseudo(m) || !flag(m, kFlagExpand) || flag(m, kFlagMarker)) continue;
        for (int32_t e = start; e <= n; ++e) {
            if (e == m || pseudo(e) || flag(e, kFlagMarker)) continue;
            const Vec pm = position(m), pe = position(e);
            const Vec d{pm[0] - pe[0], pm[1] - pe[1], pm[2] - pe[2]};
            std::array<int, 3> ijk{};
            if (!cell.find(d, ijk)) continue;
            const int32_t gm = group_of(m), ge = group_of(e);
            if (gm == ge) continue;
            if (ge > gm) {
                move_group(ge, start, d, gm);
            } else {
                move_group(gm, start, {-d[0], -d[1], -d[2]}, ge);
            }
            weight(std::max(gm, ge)) = 0.0f;
            weight(std::min(gm, ge)) = 1.0f;
        }
    }
    return true;
}

// Step 6: a molecule whose centre lies beyond a third of a cell outside moves back.
void centre_groups(int32_t start, int32_t groups, const Translations& cell) {
    const int32_t n = atoms_in_use();
    for (int32_t g = 1; g <= groups; ++g) {
        if (!counts(g)) continue;
        std::array<double, 3> sum{0.0, 0.0, 0.0};
        int32_t count = 0;
        for (int32_t a = start; a <= n; ++a) {
            if (group_of(a) != g || marked(a) || pseudo(a) || flag(a, kFlagMarker)) continue;
            const Vec f = crystal(a);
            for (std::size_t c = 0; c < 3; ++c) sum[c] += f[c];
            ++count;
        }
        if (count == 0) continue;
        Vec by{0.0f, 0.0f, 0.0f};
        for (std::size_t axis = 0; axis < 3; ++axis) {
            const double mean = sum[axis] / count;
            const float s = mean < -0.33 ? 1.0f : mean > 1.33 ? -1.0f : 0.0f;
            for (std::size_t c = 0; c < 3; ++c) by[c] += s * cell.edge[axis][c];
        }
        if (by == Vec{0.0f, 0.0f, 0.0f}) continue;
        for (int32_t a = start; a <= n; ++a) {
            if (group_of(a) != g || marked(a) || pseudo(a)) continue;
            atom_table.x[a] += by[0];
            atom_table.y[a] += by[1];
            atom_table.z[a] += by[2];
        }
    }
}

// Step 7: atoms on cell faces (flag 9) and the face weight of their groups.
void mark_face_groups(int32_t start, int32_t groups, const Translations& cell) {
    const int32_t n = atoms_in_use();
    for (int32_t g = 1; g <= groups; ++g) {
        if (!counts(g)) continue;
        std::array<bool, 3> axes{false, false, false};
        for (int32_t a = start; a <= n; ++a) {
            if (group_of(a) != g || pseudo(a) || flag(a, kFlagMarker)) continue;
            set_flag(a, kFlagExpand, false);
            const Vec fa = crystal(a);
            if (inside_cell(fa)) continue;
            for (int32_t f = start; f <= n; ++f) {
                if (f == a || group_of(f) != g || pseudo(f) || flag(f, kFlagMarker)) continue;
                const Vec pa = position(a), pf = position(f);
                std::array<int, 3> ijk{};
                if (!cell.find({pa[0] - pf[0], pa[1] - pf[1], pa[2] - pf[2]}, ijk)) continue;
                bool strictly_inside = false;
                for (std::size_t c = 0; c < 3; ++c) {
                    if (ijk[c] == 0) continue;
                    axes[c] = true;
                    if (fa[c] > kInsideLow && fa[c] < kInsideHigh) strictly_inside = true;
                }
                if (!strictly_inside && ijk != std::array<int, 3>{0, 0, 0}) set_flag(a, kFlagExpand, true);
            }
        }
        if (axes[0] || axes[1] || axes[2]) {
            weight(g) = 10.0f + (axes[0] ? 1.0f : 0.0f) + (axes[1] ? 2.0f : 0.0f) + (axes[2] ? 4.0f : 0.0f);
        }
    }
}

void remove_group(int32_t g, int32_t start) {
    weight(g) = 0.0f;
    const int32_t n = atoms_in_use();
    for (int32_t a = start; a <= n; ++a) {
        if (group_of(a) == g && !pseudo(a)) mark(a);
    }
}

// Step 8: groups without a given atom go; within a group, the later of two atoms in one
// place goes.
void keep_groups(int32_t start, int32_t groups, bool keep_faces) {
    const int32_t n = atoms_in_use();
    for (int32_t g = 1; g <= groups; ++g) {
        if (!counts(g)) continue;
        bool given = false;
        for (int32_t a = start; a <= n && !given; ++a) {
            given = group_of(a) == g && !pseudo(a) && !marked(a) && flag(a, kFlagGiven);
        }
        if (!(keep_faces && weight(g) > 1.5f) && !given) {
            remove_group(g, start);
            continue;
        }
        for (int32_t a = start; a <= n; ++a) {
            if (group_of(a) != g || pseudo(a) || marked(a)) continue;
            for (int32_t b = a + 1; b <= n; ++b) {
                if (group_of(b) == g && !pseudo(b) && !marked(b) && coincide(position(a), position(b))) mark(b);
            }
        }
    }
}

// Step 9: a later molecule that repeats an atom name of an earlier one goes.
void remove_repeats(int32_t start, int32_t groups, bool keep_faces) {
    const int32_t n = atoms_in_use();
    auto usable = [&](int32_t a) { return !pseudo(a) && !marked(a) && !flag(a, kFlagMarker); };
    auto low = [](int32_t a) { return std::abs(atom_table.label_code[a]) % kGroupFactor; };
    for (int32_t g = 1; g <= groups; ++g) {
        if (!counts(g) || (keep_faces && weight(g) > 1.5f)) continue;
        for (int32_t i = start; i <= n; ++i) {
            if (group_of(i) != g || !usable(i)) continue;
            std::vector<int32_t> repeats;
            for (int32_t j = start; j <= n; ++j) {
                const int32_t h = group_of(j);
                if (h <= g || !counts(h) || !usable(j)) continue;
                if (element_of(j) == element_of(i) && low(j) == low(i) &&
                    std::find(repeats.begin(), repeats.end(), h) == repeats.end()) {
                    repeats.push_back(h);
                }
            }
            if (repeats.empty()) continue;
            for (int32_t h : repeats) remove_group(h, start);
            break;
        }
    }
}

// Copies made by the distance search: one standing on another atom goes (its twin gets flag
// 12 in mode 10); one alone is a cut-off atom (flag 9, a third of its radius).
void duplicate_copies(int mode, int32_t start) {
    const int32_t n = atoms_in_use();
    for (int32_t i = start; i <= n; ++i) {
        if (marked(i) || pseudo(i) || !flag(i, kFlagMarker)) continue;
        int32_t twin = 0;
        for (int32_t j = start; j <= n && twin == 0; ++j) {
            if (j != i && !marked(j) && !pseudo(j) && coincide(position(i), position(j))) twin = j;
        }
        if (twin != 0) {
            mark(i);
            if (std::abs(mode) == 10) set_flag(twin, kFlagMarker2, true);
        } else {
            set_flag(i, kFlagExpand, true);
            atom_table.radius[i] *= 0.3333f;
        }
    }
}

}  // namespace

void molecule_groups(int mode) {
    const int m = std::abs(mode);
    const int32_t start = mode < 0 ? std::max(data_set.first_atom, 1) : 1;
    const int32_t n = atoms_in_use();
    selection_state() = 3;
    for (int32_t i = start; i <= n; ++i) atom_table.element_code[i] = std::abs(atom_table.element_code[i]);
    if (m >= 10) {
        duplicate_copies(mode, start);
        return;
    }
    Progress progress(n, m == 7 ? -34 : 34);
    bool capped = false;
    if (!number_groups(mode, start, command_reader.integer_arguments[1] < -1, progress, capped) || m == 7) return;
    if (capped) {
        // Beyond the last group number the sets share it: they are no molecule to complete.
        WRITS(kMessageTooManyGroups);
        return;
    }
    const bool keep_faces = command_reader.integer_arguments[2] != 0;
    if (!keep_faces && data_set.duplicate_label_flag != 0) WRITS(kMessageNamesNotUnique);
    group_weights.weight.fill(1.0f);
    int32_t groups = 0;
    for (int32_t i = start; i <= n; ++i) groups = std::max(groups, pseudo(i) ? 0 : group_of(i));
    TRANSF(transf::cell_set_up);
    Translations cell;
    for (std::size_t k = 0; k < 3; ++k) {
        for (std::size_t c = 0; c < 3; ++c) cell.edge[k][c] = transform_words.edge[k][static_cast<int>(c) + 1];
    }
    if (!join_fragments(start, cell, progress)) return;
    centre_groups(start, groups, cell);
    mark_face_groups(start, groups, cell);
    keep_groups(start, groups, keep_faces);
    if (!progress.at(0.667)) return;
    if (data_set.duplicate_label_flag == 0) remove_repeats(start, groups, keep_faces);
    if (m == 8) duplicate_copies(mode, start);
}

}  // namespace gittron
