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
#include "analysis/molecule_group_steps.hpp"
#include "analysis/selection_words.hpp"
#include "common/atom_table.hpp"
#include "common/bond_table.hpp"
#include "common/control_block.hpp"
#include "common/group_weights.hpp"
#include "common/model_dataset.hpp"
#include "shell/messages.hpp"
#include "structure/atom_flags.hpp"
#include "structure/view_transform.hpp"

namespace gittron {

namespace {

using namespace molecule_steps;

constexpr int32_t kNumberedMark = 10000;  // subtracted from the element codes of a numbered set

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
            // Seeds of the first fill that could not join keep their negative label codes.
            if (group == 0) {
                for (int32_t j = start; j <= n; ++j) atom_table.label_code[j] = std::abs(atom_table.label_code[j]);
            }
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

}  // namespace

void molecule_groups(int mode) {
    const int m = std::abs(mode);
    const int32_t start = mode < 0 ? std::max(data_set.first_atom, 1) : 1;
    const int32_t n = atoms_in_use();
    selection_state() = 3;
    for (int32_t i = start; i <= n; ++i) atom_table.element_code[i] = std::abs(atom_table.element_code[i]);
    const bool plain = geometry_switches.plain_scan != 0;
    if (m >= 10) {
        plain ? duplicate_copies_plain(mode, start) : duplicate_copies_hashed(mode, start);
        return;
    }
    Progress progress(n, m == 7 ? PanelStatus::building_starts : PanelStatus::grouping_starts);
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
    if (plain) {
        if (!join_fragments_plain(start, cell, progress)) return;
        centre_groups_plain(start, groups, cell);
        mark_face_groups_plain(start, groups, cell);
        keep_groups_plain(start, groups, keep_faces);
    } else {
        if (!join_fragments_hashed(start, cell, progress)) return;
        centre_groups_listed(start, groups, cell);
        mark_face_groups_hashed(start, groups, cell);
        keep_groups_hashed(start, groups, keep_faces);
    }
    if (!progress.at(0.667)) return;
    if (data_set.duplicate_label_flag == 0) {
        plain ? remove_repeats_plain(start, groups, keep_faces) : remove_repeats_hashed(start, groups, keep_faces);
    }
    if (m == 8) plain ? duplicate_copies_plain(mode, start) : duplicate_copies_hashed(mode, start);
}

}  // namespace gittron
