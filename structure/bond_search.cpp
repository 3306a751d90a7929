/*
 * Finds bonds by comparing squared distances of atom pairs and appends them to the global bond
 * table. AUTBND prepares the atoms and counters and calls BONDS, which sets up a BondSearch, takes
 * near pairs from an AtomGrid and hands them to visit; visit decides and store writes. Corner
 * atoms stay out of the grid and go through the edge rules instead. The tables are shared globals
 * counted from 1, and running_bond_count must hold the current number of bonds before BONDS
 * starts. A nonzero control_block.status seen at a poll ends a scan early and keeps the bonds
 * stored so far. BPART reads the table back as the partners of one atom.
 */
#include "structure/bond_search.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_set>
#include <vector>

#include "common/atom_table.hpp"
#include "common/bond_table.hpp"
#include "common/control_block.hpp"
#include "common/model_bond_lists.hpp"
#include "common/model_dataset.hpp"
#include "common/model_flag_words.hpp"
#include "platform/record_format.hpp"
#include "structure/atom_flags.hpp"
#include "structure/atom_grid.hpp"
#include "structure/element_data.hpp"
#include "structure/model_messages.hpp"

namespace gittron {

namespace {

// Atoms whose absolute radius is below this take no part when the argument is nonzero; a search
// with argument 0 ignores the radius.
constexpr float kSmallRadius = 0.00011f;

// Corner atoms are told by element code 1 or -1 alone; they bond to other corners by the edge
// rules and never to ordinary atoms.
bool is_corner(int32_t atom) { return std::abs(atom_table.element_code[atom]) == 1; }

// A point, or the difference of two points, in the model frame.
struct Xyz {
    float x = 0, y = 0, z = 0;
};

Xyz position(int32_t atom) { return {atom_table.x[atom], atom_table.y[atom], atom_table.z[atom]}; }

// One lattice vector an edge may run along: its squared length, tolerance and (when the
// corner markers exist) its direction in the current frame.
struct EdgeLength {
    float length2 = 0;
    float tolerance = 0;
    // While this is false, a matching length alone is enough for an edge.
    bool has_vector = false;
    Xyz vector{};
};

// Everything one search needs; the pair test and the store are shared by both scans.
class BondSearch {
public:
    // Limits are squared distances: the start value 16 means 4 A, and a specification with upper
    // limit 25 raises limit_ to 25 and root_ to 5. The corner positions, cell data, specifications
    // and bond table are read here, so they must be ready before the object is made.
    explicit BondSearch(int32_t argument) : argument_(argument) {
        limit_ = 16.0f;
        for (int32_t k = 1; k <= std::min(bond_specs.count, kBondSpecLimit); ++k) {
            limit_ = std::max(limit_, bond_specs.upper[k]);
        }
        root_ = std::sqrt(limit_);
        reach_ = root_;
        reach2_ = limit_ + limit_ * 1.0e-4f;
        setup_edges();
        // A snapshot of the pairs already bonded, so that visit does not store them twice. With a
        // positive argument it holds all bonds, with a negative one those of the single atom; with
        // 0 it stays empty. Entries with bond code 0 are empty slots and are passed over.
        if (argument_ > 0) {
            const int32_t n = std::min(data_set.running_bond_count, kAtomLimit);
            for (int32_t b = 1; b <= n; ++b) {
                const int32_t code = bond_table.bond_code[b];
                if (code != 0) existing_.insert(pair_key(bond_first_atom(code), bond_second_atom(code)));
            }
        } else if (argument_ < 0) {
            const int32_t atom = -argument_;
            const int32_t n = std::min(data_set.running_bond_count, kAtomLimit);
            for (int32_t b = 1; b <= n; ++b) {
                const int32_t code = bond_table.bond_code[b];
                if (code == 0) continue;
                const int32_t a1 = bond_first_atom(code), a2 = bond_second_atom(code);
                if (a1 == atom) existing_.insert(pair_key(atom, a2));
                if (a2 == atom) existing_.insert(pair_key(atom, a1));
            }
        }
    }

    // The pair test reaches no farther than the largest upper limit of a bond
    // specification, or (|ri| + |rj|)^2 * f with the largest element radius and tolerance
    // factor of the atoms from `first` on (1.5 when two of them may be ionic), computed
    // as the pair test computes it (rounding keeps the order of values). Narrows reach()
    // and reach2().
    void narrow_to_atoms_from(int32_t first) {
        // Example: largest radius 1.5 and factor 1.3 give 3.0 * 3.0 * 1.3 = 11.7, below the usual
        // 16, so reach_ shrinks from 4 to about 3.421 and the grid offers fewer pairs.
        float radius = 0.0f, factor = 0.0f;
        bool ionic = false;
        const int32_t count = atom_table.count();
        for (int32_t a = std::max(first, 1); a <= count; ++a) {
            if (is_corner(a)) continue;
            radius = std::max(radius, std::fabs(atom_table.element_radius[a]));
            factor = std::max(factor, atom_table.tolerance_factor[a]);
            ionic = ionic || flag_is_set(atom_table.flag_word[a], kFlagIonic);
        }
        // One ionic atom is enough to raise the factor; this may leave the bound wider than needed
        // but never too narrow.
        if (ionic) factor = std::max(factor, 1.5f);
        const float sum = radius + radius;
        float widest = sum * sum * factor;
        for (int32_t k = 1; k <= std::min(bond_specs.count, kBondSpecLimit); ++k) widest = std::max(widest, bond_specs.upper[k]);
        if (!(widest < limit_)) return;  // the search limit stays the bound
        // The added parts in 1.0e-4 absorb rounding, so a pair exactly at the limit still reaches
        // visit; root_ caps the result because visit rejects anything beyond it along an axis.
        reach2_ = widest + widest * 1.0e-4f;
        reach_ = std::min(root_, std::sqrt(reach2_) * 1.0001f);
    }

    // Two placed atoms that are not corners and lie farther apart than reach() along an axis,
    // or farther than reach2() in squared distance (with visit's own distance arithmetic),
    // are farther apart than any bond: visit stores nothing for them. The bounds leave a
    // little room, so a pair within them is still decided by visit.
    float reach() const { return reach_; }
    float reach2() const { return reach2_; }

    // True when first atom i takes part at all.
    bool first_usable(int32_t i) const {
        return argument_ == 0 || std::fabs(atom_table.radius[i]) >= kSmallRadius;
    }

    // The pair test of first atom i and second atom j, with the store.
    void visit(int32_t i, int32_t j) {
        // The cheap rejections come first. The order of i and j matters for corners, whose edge
        // styles and some outline rules depend on which atom is first.
        if (argument_ != 0) {
            if (std::fabs(atom_table.radius[j]) < kSmallRadius) return;
            if (existing_.count(pair_key(i, j)) != 0) return;
        }
        // Corners are settled before the distance tests, because a cell edge may be much longer
        // than root_.
        if (is_corner(i)) {
            if (is_corner(j)) edge(i, j);
            return;
        }
        if (is_corner(j)) return;
        const float dx = atom_table.x[j] - atom_table.x[i];
        // The negated comparison also rejects a coordinate difference that is not a number; the
        // same form is used in the tests below.
        if (!(std::fabs(dx) <= root_)) return;
        const float dy = atom_table.y[j] - atom_table.y[i];
        if (!(std::fabs(dy) <= root_)) return;
        const float dz = atom_table.z[j] - atom_table.z[i];
        if (!(std::fabs(dz) <= root_)) return;
        const float d2 = dx * dx + dy * dy + dz * dz;
        if (!(d2 <= limit_)) return;

        const int32_t spec = deciding_spec(i, j);
        // The first matching specification decides alone: outside its limits the pair gets no
        // bond, even if the radii would allow one. Such a pair also passes by the ionic and
        // close-distance rules below.
        if (spec != 0) {
            if (bond_specs.lower[spec] <= d2 && d2 <= bond_specs.upper[spec]) {
                store(i, j, kAtomBondStyle, kAtomBondRadius, false);
            }
            return;
        }
        const bool ionic_i = flag_is_set(atom_table.flag_word[i], kFlagIonic);
        const bool ionic_j = flag_is_set(atom_table.flag_word[j], kFlagIonic);
        // An ionic atom bonds by radius only to another ionic atom.
        if (ionic_i != ionic_j) return;
        const float ri = atom_table.element_radius[i];
        const float rj = atom_table.element_radius[j];
        float f = (atom_table.tolerance_factor[i] + atom_table.tolerance_factor[j]) / 2.0f;
        // Two ionic atoms whose radii do not share a strict sign use 1.5 in place of the mean
        // factor; a radius of 0 counts as not sharing.
        if (ionic_i && ionic_j && !((ri > 0.0f && rj > 0.0f) || (ri < 0.0f && rj < 0.0f))) f = 1.5f;
        const float sum = std::fabs(ri) + std::fabs(rj);
        // Example: radii 0.8 and 0.7 with mean factor 1.2 allow 1.5 * 1.5 * 1.2 = 2.7, a distance
        // up to about 1.64 A.
        if (!(sum * sum * f >= d2)) return;
        // Closer than 0.5 A. A marked atom loses the bond when the switch is on, and a given atom
        // brings a message. The bond is still stored afterwards unless the atoms are within 0.01 A
        // (0.0001 squared).
        if (d2 < 0.25f) {
            const bool marked = flag_is_set(atom_table.flag_word[i], kFlagMarker) ||
                                flag_is_set(atom_table.flag_word[j], kFlagMarker);
            if (data_set.marker_test_switch != 0 && marked) return;
            if (flag_is_set(atom_table.flag_word[i], kFlagGiven) || flag_is_set(atom_table.flag_word[j], kFlagGiven)) {
                model_make_room(101);
                RecordWriter line;
                line.x(3).lit("*** atoms").i(5, j).lit(" and").i(5, i).lit(" only").f(5, 2, std::sqrt(d2)).lit(" A apart ***");
                model_show_line(line.str());
            }
            if (d2 < 0.0001f) return;
        }
        store(i, j, kAtomBondStyle, kAtomBondRadius, false);
    }

private:
    // The smaller number goes first, so (7, 3) and (3, 7) give the same key; the 64-bit product
    // keeps the key from overflowing.
    static int64_t pair_key(int32_t a, int32_t b) {
        const int32_t lo = std::min(a, b), hi = std::max(a, b);
        return static_cast<int64_t>(lo) * kBondCodeFactor + hi;
    }

    // The sign of the atom's element code is ignored. A label part of 0 in the specification
    // accepts any label of that element.
    static bool fits(int32_t slot, int32_t atom) {
        if (std::abs(atom_table.element_code[atom]) != bond_specs.element_code[slot]) return false;
        const int32_t part = bond_specs.label_part[slot];
        return part == 0 || part == std::abs(atom_table.label_code[atom]) % kGroupFactor;
    }

    // Specification k owns the slots 2k - 1 and 2k, so k = 3 uses slots 5 and 6. The lowest
    // matching k wins, which makes the order of specifications significant; 0 means that the radii
    // decide.
    static int32_t deciding_spec(int32_t i, int32_t j) {
        const int32_t n = std::min(bond_specs.count, kBondSpecLimit);
        for (int32_t k = 1; k <= n; ++k) {
            const int32_t s1 = 2 * k - 1, s2 = 2 * k;
            // An empty second slot makes the specification one-sided: it applies as soon as either
            // atom fits the first slot, whatever the partner is.
            if (bond_specs.element_code[s2] == 0) {
                if (fits(s1, i) || fits(s1, j)) return k;
            } else if ((fits(s1, i) && fits(s2, j)) || (fits(s2, i) && fits(s1, j))) {
                return k;
            }
        }
        return 0;
    }

    // The tolerance grows with the squared length but never drops below the floor: with floor
    // 0.00007, a squared length of 400 gets 0.0002, while 100 would give 0.00005 and gets the
    // floor.
    static EdgeLength make_length(float length2, float floor) {
        EdgeLength e;
        e.length2 = length2;
        e.tolerance = std::max(length2 / 2000000.0f, floor);
        return e;
    }

    // The first corner atom with label code `serial`, or 0.
    static int32_t corner_with_label(int32_t serial) {
        const int32_t n = atom_table.count();
        for (int32_t a = 1; a <= n; ++a) {
            if (is_corner(a) && atom_table.label_code[a] == serial) return a;
        }
        return 0;
    }

    // All or nothing: if the origin or one end corner is absent, no vector is set and along falls
    // back to lengths. The array of ends holds three, so count must not exceed 3.
    static void attach_vectors(EdgeLength* lengths, int count, int32_t origin_serial, const int32_t* serials) {
        const int32_t origin = corner_with_label(origin_serial);
        if (origin == 0) return;
        int32_t ends[3] = {0, 0, 0};
        for (int k = 0; k < count; ++k) {
            ends[k] = corner_with_label(serials[k]);
            if (ends[k] == 0) return;
        }
        const Xyz o = position(origin);
        for (int k = 0; k < count; ++k) {
            const Xyz p = position(ends[k]);
            lengths[k].vector = {p.x - o.x, p.y - o.y, p.z - o.z};
            lengths[k].has_vector = true;
        }
    }

    void setup_edges() {
        const CellMetric& m = data_set.cell;
        cell_[0] = make_length(m.a2, 0.00007f);
        cell_[1] = make_length(m.b2, 0.00007f);
        cell_[2] = make_length(m.c2, 0.00007f);
        // Corner 4 is the origin of the cell and corners 1, 2 and 3 end its three axes; for the
        // surface, corner 94 is the origin with ends 91 and 92.
        static constexpr int32_t kCellEnds[3] = {1, 2, 3};
        attach_vectors(cell_, 3, 4, kCellEnds);
        surface_mode_ = data_set.surface_mode == 2;
        if (surface_mode_) {
            const float u = data_set.surface_length[1], v = data_set.surface_length[2];
            surface_[0] = make_length(u * u, 0.00005f);
            surface_[1] = make_length(v * v, 0.00005f);
            static constexpr int32_t kSurfaceEnds[2] = {91, 92};
            attach_vectors(surface_, 2, 94, kSurfaceEnds);
        }
    }

    // An edge runs along one lattice vector: its length matches and, when the vector is
    // known, so does its direction (a length alone joins |a+b| = a in hexagonal cells).
    static bool along(const EdgeLength* lengths, int count, const Xyz& d, float d2) {
        for (int k = 0; k < count; ++k) {
            const EdgeLength& e = lengths[k];
            // A failed length goes on to the next vector, since several axes may have nearly the
            // same length.
            if (!(std::fabs(d2 - e.length2) <= e.tolerance)) continue;
            if (!e.has_vector) return true;
            const Xyz& v = e.vector;
            const float m2 = (d.x - v.x) * (d.x - v.x) + (d.y - v.y) * (d.y - v.y) + (d.z - v.z) * (d.z - v.z);
            const float p2 = (d.x + v.x) * (d.x + v.x) + (d.y + v.y) * (d.y + v.y) + (d.z + v.z) * (d.z + v.z);
            // The difference may be parallel or opposite to the vector, and its end may miss by a
            // tenth of the length: for length 10 the squared miss must be at most 0.01 * 100 = 1.
            if (std::min(m2, p2) <= 0.01f * e.length2) return true;
        }
        return false;
    }

    // The label's remainder is split into a group (hundreds) and a number within it: 215 is number
    // 15 of group 2. Group 0 holds the cell and surface corners, and the other groups are outlines
    // with rules of their own.
    void edge(int32_t i, int32_t j) {
        const int32_t li = std::abs(atom_table.label_code[i]) % kSuffixFactor;
        const int32_t lj = std::abs(atom_table.label_code[j]) % kSuffixFactor;
        const int32_t gi = li / 100, gj = lj / 100;
        if (gi == 0 && gj == 0) {
            const Xyz d{atom_table.x[j] - atom_table.x[i], atom_table.y[j] - atom_table.y[i],
                         atom_table.z[j] - atom_table.z[i]};
            const float d2 = d.x * d.x + d.y * d.y + d.z * d.z;
            const bool surface_i = li > 90, surface_j = lj > 90;
            // In surface mode a corner numbered above 90 joins only another such corner. Without
            // that mode these corners are tested against the cell vectors like the rest.
            if (surface_mode_ && (surface_i || surface_j)) {
                if (!(surface_i && surface_j)) return;
                if (!along(surface_, 2, d, d2)) return;
                int32_t style = -9011;
                // The two axes from the origin get their own styles only when corner 94 is the
                // second atom; other surface edges keep -9011.
                if (atom_table.label_code[j] == 94 && atom_table.label_code[i] == 91) style = -5011;
                if (atom_table.label_code[j] == 94 && atom_table.label_code[i] == 92) style = -7011;
                store(i, j, style, kEdgeRadius, true);
                return;
            }
            if (!along(cell_, 3, d, d2)) return;
            int32_t style = -4011;
            const int32_t first = atom_table.label_code[i];
            // The axes at the origin get styles of their own: first label 2 with second label 4
            // gives -1000 * 2 - 11 = -2011. Other cell edges keep -4011.
            if (atom_table.label_code[j] == 4 && first >= 1 && first <= 3) style = -1000 * first - 11;
            store(i, j, style, kEdgeRadius, true);
            return;
        }
        if (gi != gj) return;
        // Group 4 and all higher ones share the last rule, which joins each pair of corners within
        // the same group. Group numbers were compared before this, so corners of groups 5 and 6
        // are not joined.
        const int32_t g = std::min(gi, 4);
        const int32_t ri = li % 100, rj = lj % 100;
        bool is_edge = false;
        if (g == 1) {
            // Group 1 is a chain: consecutive numbers are joined, 3 with 4 but not 3 with 5.
            is_edge = std::abs(ri - rj) == 1;
        } else if (g == 2 || g == 3) {
            const int32_t p = ri % 10, q = rj % 10;
            // Only the last digits count in groups 2 and 3; 0 and 9 have no edges.
            if (p == q || p == 0 || q == 0 || std::max(p, q) == 9) return;
            if (g == 2) {
                // Twelve edges of a box in which 4 and 8 are opposite corners: 4 joins 1, 2 and 3,
                // 8 joins 5, 6 and 7, and 1 joins 6 and 7. The tests expect the lower digit on the
                // first atom, so p = 4 with q = 1 gives nothing.
                is_edge = (q == 4 && p < 4) || (q == 8 && p > 4) || (p == 3 && (q == 5 || q == 6)) ||
                          (p == 2 && (q == 5 || q == 7)) || (p == 1 && (q == 6 || q == 7));
            } else {
                const int32_t diff = std::abs(p - q), larger = std::max(p, q);
                // Also twelve box edges, but numbered in two rings, 1-2-3-4 and 5-6-7-8. A
                // difference of 4 links the rings, a difference of 3 closes one (1-4, 5-8), and
                // 4-5 is excluded because it would step from ring to ring. The order of the atoms
                // does not matter.
                is_edge = diff == 4 || (diff == 3 && (larger == 4 || larger == 8)) || (diff == 1 && larger != 5);
            }
        } else {
            is_edge = true;
        }
        if (is_edge) store(i, j, -8011, kEdgeRadius, true);
    }

    // The attempt is counted even when the table is full, so attempted_bond_count can exceed the
    // bonds stored. The running count stops at kAtomLimit, which keeps the writes inside the
    // table.
    void store(int32_t i, int32_t j, int32_t style, float radius, bool is_edge) {
        ++data_set.attempted_bond_count;
        if (data_set.running_bond_count >= kAtomLimit) return;
        const int32_t n = ++data_set.running_bond_count;
        bond_table.bond_code[n] = make_bond_code(i, j);
        bond_table.style_code[n] = style;
        bond_table.bond_radius[n] = radius;
        bond_table.kind_flag[n] = 1;
        if (is_edge) ++data_set.edge_count;
        // With argument 0 the public bond_count is left alone here, and the caller must set it
        // from the running count afterwards, as AUTBND does.
        if (argument_ != 0) bond_table.bond_count = data_set.running_bond_count;
    }

    int32_t argument_;
    float limit_ = 16.0f;
    float root_ = 4.0f;
    float reach_ = 4.0f;    // largest distance along an axis of a pair that may bond
    float reach2_ = 16.0f;  // largest squared distance of a pair that may bond
    EdgeLength cell_[3];
    EdgeLength surface_[2];
    bool surface_mode_ = false;
    // Filled once by the constructor; bonds stored during the scan are not added, which suffices
    // because a scan visits each pair at most once.
    std::unordered_set<int64_t> existing_;
};

// Progress and polling shared by both scans.
class SearchProgress {
public:
    // Progress is shown only for more than 1000 first atoms. An empty range gives range_ = 0 and
    // shows nothing, so the division by range_ is not reached.
    SearchProgress(int32_t first, int32_t last) : first_(first), range_(last - first + 1) {
        shows_ = range_ > 1000;
        if (shows_) model_panel_status(PanelStatus::bond_search_starts);
    }
    void after_first_atom(int32_t i) {
        if (!shows_) return;
        const int32_t done = i - first_ + 1;
        const int32_t percent = static_cast<int32_t>(static_cast<int64_t>(done) * 100 / range_);
        // Reports only when the whole percent changes: with 2000 first atoms, once in 20 atoms.
        if (percent != last_percent_) {
            last_percent_ = percent;
            model_progress(static_cast<float>(done) / static_cast<float>(range_));
            model_panel_status(PanelStatus::progress);
        }
    }
    // Doing this in the destructor resets the panel on each way out of a scan, including a stop by
    // the poll.
    ~SearchProgress() {
        if (shows_) model_panel_status(PanelStatus::long_work_ends);
        model_panel_status(PanelStatus::idle);
    }

private:
    int32_t first_;
    int32_t range_;
    bool shows_ = false;
    int32_t last_percent_ = 0;
};

// Polls as the plain scan does at second atom j; true when the search must stop.
bool poll_stops(int32_t j) {
    // Polls at 1, 101, 201 and so on, passing true at 1, 501, 1001. Between these the status is
    // not looked at, so a stop takes effect at the next poll.
    if (j % 100 != 1) return false;
    model_poll(j % 500 == 1);
    return control_block.status != 0;
}

struct Range {
    int32_t first = 1, last = 0;
};

Range first_atom_range(int32_t argument) {
    const int32_t count = atom_table.count();
    if (argument < 0) {
        const int32_t atom = -argument;
        // An atom beyond the table gives an empty range, first above last, and the scan then does
        // nothing.
        if (atom > count) return {1, 0};
        return {atom, atom};
    }
    // The last atom is left out as a first atom because no atom follows it. A positive argument
    // also starts at data_set.first_atom, so a search of the whole model needs that set to 1.
    return {std::max(data_set.first_atom, 1), count - 1};
}

void single_atom_scan(BondSearch& search, int32_t atom) {
    const int32_t count = atom_table.count();
    if (!search.first_usable(atom)) return;
    // Atoms on both sides of this one are tried, so the second atom may have the lower number
    // here, unlike in the full scans.
    for (int32_t j = 1; j <= count; ++j) {
        if (poll_stops(j)) return;
        if (j != atom) search.visit(atom, j);
    }
}

}  // namespace

void bonds_plain_scan(int32_t argument) {
    model_panel_status(PanelStatus::busy);
    BondSearch search(argument);
    const Range range = first_atom_range(argument);
    SearchProgress progress(range.first, range.last);
    if (argument < 0) {
        if (range.first <= range.last) single_atom_scan(search, range.first);
        return;
    }
    const int32_t count = atom_table.count();
    for (int32_t i = range.first; i <= range.last; ++i) {
        if (search.first_usable(i)) {
            for (int32_t j = i + 1; j <= count; ++j) {
                if (poll_stops(j)) return;
                search.visit(i, j);
            }
        }
        progress.after_first_atom(i);
    }
}

void BONDS(int32_t& argument) {
    const int32_t arg = argument;
    // One atom against all others is a single pass already, so no grid is built for it.
    if (arg < 0) {
        bonds_plain_scan(arg);
        return;
    }
    model_panel_status(PanelStatus::busy);
    BondSearch search(arg);
    const Range range = first_atom_range(arg);
    SearchProgress progress(range.first, range.last);
    const int32_t count = atom_table.count();
    // Must come before the lists are reserved: past this point at least two atoms remain, so the
    // size computed below is positive.
    if (range.first > range.last) return;

    std::vector<int32_t> gridded, corners;
    gridded.reserve(static_cast<std::size_t>(count - range.first + 1));
    // Both lists come out in increasing order; the upper_bound search in corners relies on that.
    for (int32_t a = range.first; a <= count; ++a) (is_corner(a) ? corners : gridded).push_back(a);
    // Must precede the grid, whose cells are laid out for the narrowed reach.
    search.narrow_to_atoms_from(range.first);
    const AtomGrid grid(gridded, search.reach());
    // Every atom's nearby atoms at once, unless an atom lies far out: then one by one.
    const bool listed = grid.none_far();
    const AtomGrid::PairLists lists = listed ? grid.pair_lists(search.reach(), search.reach2()) : AtomGrid::PairLists{};
    std::vector<int32_t> room;
    for (int32_t i = range.first; i <= range.last; ++i) {
        // The grid visits few second atoms, so it polls by first atoms.
        if (poll_stops(i)) return;
        if (search.first_usable(i)) {
            if (is_corner(i)) {
                // Starting after i visits each pair of corners once, with the lower number first.
                for (auto j = std::upper_bound(corners.begin(), corners.end(), i); j != corners.end(); ++j) {
                    search.visit(i, *j);
                }
            } else {
                // The atoms after i in increasing order; pairs too far apart to bond are left
                // out (their visit stores nothing).
                const std::span<const int32_t> near =
                    listed ? lists.after(i) : grid.near(i, i, search.reach(), search.reach2(), room);
                for (int32_t j : near) search.visit(i, j);
            }
        }
        progress.after_first_atom(i);
    }
}

void AUTBND(int32_t& argument) {
    if (argument == 0) {
        bond_table.bond_count = 0;
        data_set.edge_count = 0;  // every edge went with the bonds
    }
    // Taken after the reset above, so a fresh search starts filling at slot 1 and the other modes
    // append to the bonds they keep.
    data_set.running_bond_count = bond_table.bond_count;
    // Clears an earlier stop, which would otherwise end the new search at its first poll.
    control_block.status = 0;
    const int32_t count = atom_table.count();
    // Runs over the atoms before the search, because the pair test reads the ionic flag and the
    // element data of both atoms.
    for (int32_t a = 1; a <= count; ++a) {
        if (is_corner(a)) continue;
        flag_call.flag_number = kFlagIonic;
        flag_call.atom_number = a;
        int32_t test = 0;
        FLAGG(test);
        int32_t mode = 1;
        int32_t element = atom_table.element_code[a];
        IDATM(mode, element, a);
    }
    if (argument >= 0) {
        // The data set's own start is put back afterwards, also when the search was stopped.
        const int32_t saved_first = data_set.first_atom;
        data_set.first_atom = 1;
        int32_t arg = argument;
        BONDS(arg);
        data_set.first_atom = saved_first;
    } else {
        // Each call takes a new snapshot of the bonds, including those of the calls before it:
        // when atoms 5 and 9 are both searched, the bond found from 5 is not stored again from 9.
        for (int32_t a = 1; a <= count; ++a) {
            if (is_corner(a) || atom_table.element_code[a] >= 0) continue;
            int32_t arg = -a;
            BONDS(arg);
            if (control_block.status != 0) break;
        }
    }
    bond_table.bond_count = std::min(data_set.running_bond_count, kAtomLimit);
}

// The bond must touch the atom; otherwise its first atom is taken as the partner. The count rises
// before the limit test, so it can exceed kPartnerLimit while no entry is written past it.
void add_bond_partner(int32_t atom, int32_t b, int32_t mode) {
    const int32_t code = bond_table.bond_code[b];
    const int32_t a1 = bond_first_atom(code), a2 = bond_second_atom(code);
    const int32_t k = ++bond_partners.count;
    if (k > kPartnerLimit) return;
    const int32_t other = a1 == atom ? a2 : a1;
    if (other < 1 || other > kAtomLimit) return;
    bond_partners.atom[k] = other;
    bond_partners.bond[k] = b;
    if (mode < 0) return;
    float dx = atom_table.x[other] - atom_table.x[atom];
    float dy = atom_table.y[other] - atom_table.y[atom];
    float dz = atom_table.z[other] - atom_table.z[atom];
    if (mode == 0) {
        // The floor of 1e-8 keeps the distance at 0.0001 or more, so coincident atoms cause no
        // division by zero. A difference of (3, 4, 0) gives distance 5 and the unit vector (0.6,
        // 0.8, 0).
        const float d = std::sqrt(std::max(dx * dx + dy * dy + dz * dz, 1e-8f));
        bond_partners.distance[k] = d;
        dx /= d;
        dy /= d;
        dz /= d;
    }
    bond_partners.dx[k] = dx;
    bond_partners.dy[k] = dy;
    bond_partners.dz[k] = dz;
}

void BPART(int32_t& atom, int32_t& mode) {
    // Cleared before the range test, so an atom number out of range leaves an empty list and not
    // the previous atom's partners.
    bond_partners.count = 0;
    if (atom < 1 || atom > kAtomLimit) return;
    const int32_t n = std::min(bond_table.bond_count, kAtomLimit);
    for (int32_t b = 1; b <= n; ++b) {
        const int32_t code = bond_table.bond_code[b];
        if (code == 0) continue;
        const int32_t a1 = bond_first_atom(code), a2 = bond_second_atom(code);
        if (a1 != atom && a2 != atom) continue;
        add_bond_partner(atom, b, mode);
    }
}

}  // namespace gittron
