/*
 * Fills a box, optionally cut by faces or a sphere, with whole-cell translations of the data set's
 * atoms. CELLS reads the box from the card values and hands single atoms, or runs of atoms with
 * one molecule key, to pack_unit, which wraps them into the box, removes them or copies them
 * through copy_range and copy_atoms. Ranges and translations travel in packing_work; the current
 * atom, trial position and duplicate answer travel in data_set, where PREHR works on them. Copies
 * are appended behind the sources, and once all sources are done finish marks atoms by colour sign
 * and flag.
 */
#include "structure/packing.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/atom_table.hpp"
#include "common/control_block.hpp"
#include "common/limits.hpp"
#include "common/model_card_values.hpp"
#include "common/model_dataset.hpp"
#include "platform/system_services.hpp"  // worker_thread_count
#include "structure/atom_flags.hpp"
#include "structure/dataset_reader.hpp"
#include "structure/duplicate_lookahead.hpp"
#include "structure/faces.hpp"
#include "structure/model_builder.hpp"
#include "structure/model_messages.hpp"

namespace gittron {

GITTRON_BLOCK(PackingWork, packing_work);

namespace {

constexpr float kPlaneTolerance = 0.001f;

// What places an atom or a molecule: the box and, with faces or a sphere, the plane values
// and the sphere radius (widened for atoms, unwidened for molecules under the expand switch).
struct PlacementRegion {
    // Low and high bound in turn for x, y and z, in cell fractions: axis i uses box[2 * i] and
    // box[2 * i + 1].
    float box[6] = {0, 0, 0, 0, 0, 0};
    bool unwidened = false;
};

bool faces_or_sphere() { return data_set.face_count != 0 || data_set.central_atom_word != 0; }

int32_t face_count() { return std::clamp(data_set.face_count, 0, kFaceLimit); }

float& coordinate(int32_t atom, int axis) {
    return axis == 0 ? atom_table.x[atom] : axis == 1 ? atom_table.y[atom] : atom_table.z[atom];
}

bool marker_skips_test(int32_t atom) {
    return data_set.marker_test_switch != 0 && flag_is_set(atom_table.flag_word[atom], kFlagMarker);
}

// Molecule key: molecule number and group.
int64_t molecule_key(int32_t atom) {
    // Widened to 64 bits before the absolute value, which would overflow for the smallest 32-bit
    // code. Signs are dropped, so an atom with a negated colour code keeps its key; quotients 3
    // and 2 give 30002.
    const int64_t colour = std::llabs(static_cast<int64_t>(atom_table.colour_code[atom]));
    const int64_t label = std::llabs(static_cast<int64_t>(atom_table.label_code[atom]));
    return colour / kGroupFactor * 10000 + label / kGroupFactor;
}

// Brings v into lo..hi by whole cells, as adding 1 while lo > v and then subtracting 1
// while hi < v would, without a loop whose length depends on v.
float wrap_into(float v, float lo, float hi, int32_t& shift) {
    // With lo 0 and hi 1, v = -1.3 needs up = 2 and ends at 0.7 with shift 2, while v = 2.4 needs
    // down = 2 and ends at 0.4 with shift -2.
    int64_t up = 0;
    if (lo > v) {
        // The count comes from double arithmetic but the position is rounded to float, so the two
        // loops correct it until it is the smallest count whose float result reaches lo.
        up = static_cast<int64_t>(std::ceil(static_cast<double>(lo) - static_cast<double>(v)));
        while (static_cast<float>(v + static_cast<float>(up)) < lo) ++up;
        while (up > 1 && static_cast<float>(v + static_cast<float>(up - 1)) >= lo) --up;
    }
    float p = v + static_cast<float>(up);
    int64_t down = 0;
    if (hi < p) {
        // In a range narrower than one cell this step can pass below lo: with 0 to 0.5, v = 0.7
        // becomes -0.3. The caller has to check the result against both bounds.
        down = static_cast<int64_t>(std::ceil(static_cast<double>(p) - static_cast<double>(hi)));
        while (static_cast<float>(p - static_cast<float>(down)) > hi) ++down;
        while (down > 1 && static_cast<float>(p - static_cast<float>(down - 1)) <= hi) --down;
    }
    p -= static_cast<float>(down);
    shift = static_cast<int32_t>(up - down);
    return p;
}

// The duplicate test of PREHR mode 4 through the hash grid (reopened after atoms moved).
void duplicate_test() {
    if (packing_work.use_duplicate_grid != 0 && model_builder.duplicate_grid_open == 0) open_duplicate_grid();
    int32_t mode = prehr::duplicate_test;
    PREHR(mode);
}

void remove_block(int32_t first, int32_t count) {
    data_set.removal_first = first;
    data_set.removal_count = count;
    int32_t mode = prehr::remove_block;
    PREHR(mode);
}

// Moves one atom by whole cells through PREHR mode 1 with a pure translation.
void move_atom(int32_t atom, const int32_t* shift) {
    // Cards 1, 6 and 11 are the diagonal of a 3 by 4 matrix stored by rows, and 4, 8 and 12 its
    // translation column. This overwrites the card values, which is why CELLS saves them first.
    card_values.clear();
    card_values.card(1) = 1.0f;
    card_values.card(6) = 1.0f;
    card_values.card(11) = 1.0f;
    card_values.card(4) = static_cast<float>(shift[0]);
    card_values.card(8) = static_cast<float>(shift[1]);
    card_values.card(12) = static_cast<float>(shift[2]);
    data_set.current_atom = atom;
    int32_t mode = prehr::operator_in_place;
    PREHR(mode);
}

// Squared length of a difference in cell fractions, taken straight from the cell metric. It is
// compared with squared radii, so neither Cartesian coordinates nor a square root are needed.
float metric_square(float x, float y, float z) {
    const CellMetric& m = data_set.cell;
    return m.a2 * x * x + m.b2 * y * y + m.c2 * z * z +
           2.0f * (m.ab_cos_gamma * x * y + m.ac_cos_beta * x * z + m.bc_cos_alpha * y * z);
}

// Positive on the inner side of the face, negative beyond it: indices (1, 0, 0) and plane value 2
// give 0.5 at x = 1.5 and -0.5 at x = 2.5.
float plane_side(int32_t f, float plane, float x, float y, float z) {
    const FaceList& fl = face_list;
    return plane - (static_cast<float>(fl.index(f, 1)) * x + static_cast<float>(fl.index(f, 2)) * y +
                    static_cast<float>(fl.index(f, 3)) * z);
}

void sphere_centre(float* c) {
    // A positive central atom word puts the centre at the origin; otherwise centre_point is used,
    // which counts from 1.
    for (int i = 0; i < 3; ++i) c[i] = data_set.central_atom_word > 0 ? 0.0f : data_set.centre_point[i + 1];
}

// Step 8: a position inside every face and the sphere.
bool accepted(const float* q, const PlacementRegion& region) {
    const FaceList& fl = face_list;
    for (int32_t f = 1; f <= face_count(); ++f) {
        const float plane = region.unwidened ? fl.unwidened_value[f] : fl.plane_value[f];
        // The tolerance keeps positions lying on a face: a rounding error that puts one up to
        // 0.001 beyond the plane does not reject it.
        if (plane_side(f, plane, q[0], q[1], q[2]) < -kPlaneTolerance) return false;
    }
    if (data_set.central_atom_word != 0) {
        float c[3];
        sphere_centre(c);
        const float r2 =
            region.unwidened ? packing_words.sphere_radius_squared : packing_words.widened_sphere_radius_squared;
        if (metric_square(q[0] - c[0], q[1] - c[1], q[2] - c[2]) > r2) return false;
    }
    return true;
}

bool over_atom_limit() { return data_set.attempted_atom_count > kAtomLimit; }

// Progress after copies or rejected positions; false when the packing has to stop.
bool progress(int32_t atoms) {
    PackingWork& w = packing_work;
    // Summed in 64 bits and capped, so a very long packing cannot overflow the counter.
    w.made = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(w.made) + atoms, INT32_MAX));
    // Integer division reports once per step: with a step of 100, going from 199 to 200 raises the
    // quotient from 1 to 2. Esc is polled at these steps only, while the atom limit is checked on
    // every call.
    if (w.progress_step > 0 && w.made / w.progress_step > w.last_progress) {
        w.last_progress = w.made / w.progress_step;
        model_progress(std::min(1.0f, static_cast<float>(w.made) / static_cast<float>(std::max(w.estimate, 1))));
        model_panel_status(PanelStatus::progress);
        model_poll(true);
        if (control_block.status != 0) return false;
    }
    return !over_atom_limit();
}

void copy_atoms(DuplicateLookahead* ahead, int32_t trial);

// Copies the range by (u, v, w); with `ahead`, the duplicate answer of the range's one atom
// is that of copy `trial` of the lookahead's open unit.
void copy_range(int32_t u, int32_t v, int32_t w, DuplicateLookahead* ahead, int32_t trial) {
    PackingWork& pw = packing_work;
    pw.translation[1] = u;
    pw.translation[2] = v;
    pw.translation[3] = w;
    for (int i = 0; i < 3; ++i) pw.trial_position[i + 1] = pw.cell_position[i + 1] + static_cast<float>(pw.translation[i + 1]);
    copy_atoms(ahead, trial);
}

// Opens a lookahead unit for the copies of a single atom over low..high, when the workers
// run and the duplicate grid is in use; null when the copies are tested in turn.
DuplicateLookahead* open_lookahead(DuplicateLookahead& lookahead, int32_t atom, int32_t count, const int32_t* low,
                                   const int32_t* high) {
    // Only a single atom that takes the duplicate test can be looked ahead, because a unit
    // describes one position and one element code.
    if (!lookahead.running() || count != 1 || atom < 1 || atom > kAtomLimit || packing_work.use_duplicate_grid == 0 ||
        marker_skips_test(atom)) {
        return nullptr;
    }
    // Moving or removing atoms since the last unit may have closed the grid.
    if (model_builder.duplicate_grid_open == 0) open_duplicate_grid();
    LookaheadUnit unit;
    for (int i = 0; i < 3; ++i) {
        unit.position[i] = coordinate(atom, i);
        unit.low[i] = low[i];
        unit.high[i] = high[i];
    }
    unit.element_code = atom_table.element_code[atom];
    unit.skip_marked = data_set.marker_test_switch != 0;
    // The unit is tied to the atoms that are in the grid now; copies added while it is open are
    // reported one by one from copy_atoms.
    unit.last = duplicate_grid_brought_up().last();
    return lookahead.begin_unit(unit) ? &lookahead : nullptr;
}

// Closes the lookahead unit of a copy loop however the loop ends.
struct LookaheadUnitEnd {
    DuplicateLookahead* ahead;
    ~LookaheadUnitEnd() {
        if (ahead != nullptr) ahead->end_unit();
    }
};

// Places one atom or molecule (atoms first .. first + count - 1, centre p) and makes its
// copies. Returns true when the atom or molecule itself was removed.
bool pack_unit(int32_t first, int32_t count, float* p, const PlacementRegion& region, DuplicateLookahead& lookahead) {
    PackingWork& pw = packing_work;
    DataSetBlock& d = data_set;
    pw.range_first = first;
    pw.range_count = count;
    int32_t shift[3] = {0, 0, 0};
    bool moved = false, outside = false;
    for (int i = 0; i < 3; ++i) {
        const float lo = region.box[2 * i], hi = region.box[2 * i + 1];
        p[i] = wrap_into(p[i], lo, hi, shift[i]);
        moved = moved || shift[i] != 0;
        // Wrapping cannot succeed on an axis whose box is narrower than a cell and misses the
        // atom. The negated test also counts a value that is not a number as outside.
        outside = outside || !(p[i] >= lo && p[i] <= hi);
        pw.cell_position[i + 1] = p[i];
    }
    if (outside) {
        remove_block(first, count);
        return true;
    }
    if (moved) {
        // Each atom is tested at its new place before it moves there. One duplicate removes the
        // whole range, including atoms already moved, so a molecule is never left in part; marker
        // atoms skip the test but still move along.
        for (int32_t t = first; t < first + count; ++t) {
            if (!marker_skips_test(t)) {
                for (int i = 0; i < 3; ++i) d.generated_position[i + 1] = coordinate(t, i) + static_cast<float>(shift[i]);
                d.current_atom = t;
                d.pass_end_atom = -d.running_atom_count;
                duplicate_test();
                if (d.not_added_flag != 0) {
                    remove_block(first, count);
                    return true;
                }
            }
            move_atom(t, shift);
        }
    }
    int32_t low[3], high[3];
    for (int i = 0; i < 3; ++i) {
        // As p lies in the box, the low difference is not positive and the high one not negative,
        // so truncating toward zero keeps the copies inside and the range includes 0. A box of 0
        // to 2.5 with p = 0.4 gives 0 to 2, thus 0.4, 1.4 and 2.4.
        low[i] = static_cast<int32_t>(std::trunc(region.box[2 * i] - p[i]));
        high[i] = static_cast<int32_t>(std::trunc(region.box[2 * i + 1] - p[i]));
        pw.range_low[i + 1] = low[i];
        pw.range_high[i + 1] = high[i];
    }
    const bool cut = faces_or_sphere();
    bool zero_accepted = false;
    float q[3];
    // The copies are numbered in loop order for the lookahead.
    DuplicateLookahead* ahead = open_lookahead(lookahead, first, count, low, high);
    const LookaheadUnitEnd unit_end{ahead};
    int32_t trial = -1;
    for (int32_t u = low[0]; u <= high[0]; ++u) {
        for (int32_t v = low[1]; v <= high[1]; ++v) {
            for (int32_t w = low[2]; w <= high[2]; ++w) {
                // Counted before any position is skipped, so the number depends on the loop order
                // alone. With 0 to 1 on each axis, (1, 0, 1) is trial 5.
                ++trial;
                const bool zero = u == 0 && v == 0 && w == 0;
                q[0] = p[0] + static_cast<float>(u);
                q[1] = p[1] + static_cast<float>(v);
                q[2] = p[2] + static_cast<float>(w);
                if (!cut) {
                    if (zero) continue;
                    bool in_box = true;
                    // Checked again because adding the cells in float can round a position just
                    // past a bound.
                    for (int i = 0; i < 3; ++i) in_box = in_box && q[i] >= region.box[2 * i] && q[i] <= region.box[2 * i + 1];
                    if (!in_box) continue;
                    copy_range(u, v, w, ahead, trial);
                } else if (accepted(q, region)) {
                    // The atom itself stays where it is; a copy onto it would only be
                    // caught by the duplicate test, which marker atoms skip.
                    if (zero) {
                        zero_accepted = true;
                        continue;
                    }
                    copy_range(u, v, w, ahead, trial);
                }
                if (!progress(count)) {
                    pw.stopped = 1;
                    return false;
                }
            }
        }
    }
    // The source atoms are removed only now, since the copies were made from their coordinates.
    if (cut && !zero_accepted) {
        remove_block(first, count);
        return true;
    }
    return false;
}

// The centre of the run first..last: the mean of its atoms, marker atoms left out under
// the marker test switch (from the second molecule on, the run's first atom always counts).
void molecule_centre(int32_t first, int32_t last, bool later_molecule, float* p) {
    double sum[3] = {0, 0, 0};
    int32_t n = 0;
    for (int32_t t = first; t <= last; ++t) {
        // Counting the first atom of a later molecule even when it is a marker means such a run
        // has at least one atom in its mean.
        if (marker_skips_test(t) && !(later_molecule && t == first)) continue;
        for (int i = 0; i < 3; ++i) sum[i] += coordinate(t, i);
        ++n;
    }
    // If no atom counted, the first atom's own position stands in and a division by zero is
    // avoided.
    for (int i = 0; i < 3; ++i) p[i] = n > 0 ? static_cast<float>(sum[i] / n) : coordinate(first, i);
}

void finish(const float* unwidened_box) {
    DataSetBlock& d = data_set;
    const FaceList& fl = face_list;
    const int32_t last = std::min(d.running_atom_count, kAtomLimit);
    if (d.surface_cut_word != 0 && last < kAtomLimit && d.face_count >= 2) {
        // The sign of the surface cut word picks face 1 or face 2, hence the demand for two faces
        // above. The depth of the cut is kept in slot 7 of the plane values.
        const int32_t f = d.surface_cut_word > 0 ? 1 : 2;
        const float cut = fl.plane_value[7];
        for (int32_t a = d.first_atom; a <= last; ++a) {
            if (plane_side(f, cut, atom_table.x[a], atom_table.y[a], atom_table.z[a]) > 0.0f) {
                // Copies on this side of the cut were already left out by copy_atoms. Taking the
                // absolute value first keeps a code that is already negative from turning
                // positive.
                atom_table.colour_code[a] = -std::abs(atom_table.colour_code[a]);
            }
        }
    }
    // With the expand switch the atoms were packed into the widened region. Those outside the
    // unwidened box, or outside the unwidened faces and sphere when there are any, get the expand
    // flag here.
    if (d.expand_switch != 0) {
        const bool cut = faces_or_sphere();
        float c[3];
        sphere_centre(c);
        for (int32_t a = d.first_atom; a <= last; ++a) {
            const float pos[3] = {atom_table.x[a], atom_table.y[a], atom_table.z[a]};
            bool out = false;
            if (!cut) {
                for (int i = 0; i < 3; ++i) out = out || pos[i] < unwidened_box[2 * i] || pos[i] > unwidened_box[2 * i + 1];
            } else {
                for (int32_t f = 1; f <= face_count() && !out; ++f) {
                    out = plane_side(f, fl.unwidened_value[f], pos[0], pos[1], pos[2]) < -kPlaneTolerance;
                }
                if (!out && d.central_atom_word != 0) {
                    out = metric_square(pos[0] - c[0], pos[1] - c[1], pos[2] - c[2]) > packing_words.sphere_radius_squared;
                }
            }
            if (out) atom_table.flag_word[a] = with_flag(atom_table.flag_word[a], kFlagExpand, true);
        }
    }
}

double box_volume(const float* box) {
    return (static_cast<double>(box[1]) - box[0]) * (static_cast<double>(box[3]) - box[2]) *
           (static_cast<double>(box[5]) - box[4]);
}

int32_t data_set_atoms() { return std::max(std::min(data_set.running_atom_count, kAtomLimit) - data_set.first_atom + 1, 0); }

}  // namespace

// Atoms times box volume in cells: 10 atoms in a box of 2 by 2 by 1 cells give 40. The volume is
// computed in double, so a large box does not overflow before CELLS clamps the result.
double packing_estimate(const float* box) { return static_cast<double>(data_set_atoms()) * box_volume(box); }

bool packing_input_is_sane(const float* box) {
    const auto fits = [](float v) { return std::isfinite(v) && std::fabs(v) <= kPackingCoordinateLimit; };
    double trials = static_cast<double>(data_set_atoms());
    for (int i = 0; i < 3; ++i) {
        if (!fits(box[2 * i]) || !fits(box[2 * i + 1])) return false;
        // A stretch of length L holds at most L + 1 positions one cell apart, so this bounds the
        // trials from above: 10 atoms in 2 by 2 by 1 cells count as 10 * 3 * 3 * 2 = 180. An
        // inverted axis counts as 1.
        trials *= std::max(static_cast<double>(box[2 * i + 1]) - box[2 * i], 0.0) + 1.0;
    }
    if (trials > kPackingTrialLimit) return false;
    const int32_t last = std::min(data_set.running_atom_count, kAtomLimit);
    // Atom coordinates are checked as well, because wrap_into and the shift counts turn their
    // distance from the box into integers.
    for (int32_t a = std::max(data_set.first_atom, 1); a <= last; ++a) {
        if (!fits(atom_table.x[a]) || !fits(atom_table.y[a]) || !fits(atom_table.z[a])) return false;
    }
    return true;
}

// Copies the range already set in packing_work by its stored translation, testing for duplicates
// in turn without a lookahead.
void CELLHR() { copy_atoms(nullptr, 0); }

namespace {

void copy_atoms(DuplicateLookahead* ahead, int32_t trial) {
    PackingWork& pw = packing_work;
    DataSetBlock& d = data_set;
    const FaceList& fl = face_list;
    // Taken once before the loop, so every atom of the range is tested with the same pass end
    // although copies are being appended.
    const int32_t pass_end = d.running_atom_count;
    const int32_t cut_face = d.surface_cut_word == 0 ? 0 : d.surface_cut_word > 0 ? 1 : 2;
    const float cut = fl.plane_value[7];
    const int32_t last = std::min(pw.range_first + pw.range_count - 1, kAtomLimit);
    for (int32_t t = std::max(pw.range_first, 1); t <= last; ++t) {
        auto& g = d.generated_position;
        for (int i = 0; i < 3; ++i) g[i + 1] = coordinate(t, i) + static_cast<float>(pw.translation[i + 1]);
        if (cut_face != 0 && plane_side(cut_face, cut, g[1], g[2], g[3]) > 0.0f) continue;
        d.current_atom = t;
        if (!marker_skips_test(t)) {
            d.pass_end_atom = pass_end;
            if (ahead != nullptr) {
                // The lookahead's answer goes into the same flag that PREHR sets, so the code
                // below need not know which of them tested.
                d.not_added_flag = ahead->duplicate(trial) ? 1 : 0;
            } else {
                duplicate_test();
            }
            if (d.not_added_flag != 0) continue;
        }
        const int32_t before = d.running_atom_count;
        int32_t mode = prehr::add_copy;
        PREHR(mode);
        // The copy may have been refused. Unless the count grew by exactly one, the last atom is
        // not this copy and must not get its label.
        if (d.not_added_flag != 0 || d.running_atom_count != before + 1) continue;
        const int32_t n = d.running_atom_count;
        const int32_t source = std::abs(atom_table.label_code[t]);
        int32_t label = source;
        // With a fixed group, the label is built anew from the current group and the source's
        // remainder within its own group; otherwise the copy keeps the source label without its
        // sign.
        if (d.fixed_group_switch != 0) make_label_code(d.current_group, source % kGroupFactor, label);
        atom_table.label_code[n] = label;
        if (ahead != nullptr) ahead->copied(n);
    }
}

}  // namespace

void CELLS(int32_t& packing_argument) {
    DataSetBlock& d = data_set;
    PackingWork& pw = packing_work;
    // The choice of the hash grid is the caller's and has to survive the reset of the work block.
    const bool keep_grid = pw.use_duplicate_grid != 0;
    pw = PackingWork{};
    pw.use_duplicate_grid = keep_grid ? 1 : 0;
    d.removal_count = 1;

    // The card values are borrowed for the moves; the box is kept here and they are
    // given back at the end.
    FixedArray<float, 24> saved{};
    for (int k = 1; k <= 24; ++k) saved[k] = card_values.item[k];
    PlacementRegion atoms, molecules;
    float unwidened_box[6];
    for (int k = 0; k < 6; ++k) {
        // Cards 1 to 6 hold the box used for packing and cards 13 to 18 the unwidened one.
        atoms.box[k] = saved[k + 1];
        unwidened_box[k] = saved[k + 13];
    }
    // Returning here leaves atoms and card values as they were, since nothing has been moved yet.
    if (!packing_input_is_sane(atoms.box) || (d.expand_switch != 0 && !packing_input_is_sane(unwidened_box))) return;
    molecules = atoms;
    // Under the expand switch a molecule is placed by its centre in the unwidened region, while
    // single atoms use the widened one.
    if (d.expand_switch != 0) {
        for (int k = 0; k < 6; ++k) molecules.box[k] = unwidened_box[k];
        molecules.unwidened = true;
    }

    const double estimate = std::trunc(packing_estimate(atoms.box));
    // Clamped below the largest 32-bit integer before the cast; the step below then gives about 20
    // progress reports.
    pw.estimate = static_cast<int32_t>(std::clamp(estimate, 0.0, 2.0e9));
    if (pw.estimate > 1000) {
        pw.progress_step = pw.estimate / 20;
        model_panel_status(PanelStatus::packing_starts);
    }
    if (pw.use_duplicate_grid != 0) {
        open_duplicate_grid();
        // The copies join the grid one by one: room for as many as the packing may make.
        model_builder.duplicate_grid.reserve(static_cast<int32_t>(std::min(estimate + d.running_atom_count, 1.0 * kAtomLimit)));
    }
    // With several threads, workers test the copies of an atom ahead of the copy loop.
    DuplicateLookahead lookahead;
    // Molecules are left out because a lookahead unit covers one atom, and small packings because
    // they have too few trials.
    if (pw.use_duplicate_grid != 0 && packing_argument == 0 && pw.estimate >= 4 * DuplicateLookahead::kFewestTrials) {
        lookahead.start(worker_thread_count(), model_builder.duplicate_grid);
    }

    // Fixed before the first copy is appended, so copies are not packed again as sources.
    int32_t last_source = std::min(d.running_atom_count, kAtomLimit);
    int32_t s = std::max(d.first_atom, 1);
    int32_t molecule = 0;
    while (s <= last_source && pw.stopped == 0) {
        model_poll(false);
        if (control_block.status != 0) {
            pw.stopped = 1;
            break;
        }
        float p[3];
        int32_t e = s;
        if (packing_argument == 0) {
            for (int i = 0; i < 3; ++i) p[i] = coordinate(s, i);
        } else {
            // The stored key is cut to nine digits to fit its 32-bit field; the run itself is
            // found with full keys. It takes in consecutive atoms only, so a molecule split up in
            // the table is packed as several units.
            pw.molecule_key = static_cast<int32_t>(molecule_key(s) % 1000000000);
            while (e + 1 <= last_source && molecule_key(e + 1) == molecule_key(s)) ++e;
            molecule_centre(s, e, molecule > 0, p);
            ++molecule;
        }
        const int32_t count = e - s + 1;
        const bool removed = pack_unit(s, count, p, packing_argument == 0 ? atoms : molecules, lookahead);
        if (removed) {
            // The following atoms have moved down into the gap, so s stays and only the end
            // shrinks: removing atom 2 of 5 leaves s at 2 and the end at 4.
            last_source -= count;
        } else {
            s = e + 1;
        }
    }
    if (model_builder.duplicate_grid_open != 0) close_duplicate_grid();
    // The cards and the atom count are set for a stopped packing too; only the marking in finish
    // and the closing panel code are skipped.
    for (int k = 1; k <= 24; ++k) card_values.item[k] = saved[k];
    atom_table.atom_count = std::clamp(d.running_atom_count, 0, kAtomLimit);
    if (pw.stopped != 0) return;
    finish(unwidened_box);
    if (pw.progress_step > 0) model_panel_status(PanelStatus::long_work_ends);
}

}  // namespace gittron
