// The steps of the molecule completion with the candidates found through a position hash,
// the atoms of each group kept in lists and the atoms of each name in a table. Every step
// visits its candidates in the order of the plain scans and tests them with the same
// arithmetic, so the results are the same as theirs.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <unordered_map>
#include <vector>

#include "analysis/molecule_group_steps.hpp"
#include "structure/atom_flags.hpp"

namespace gittron::molecule_steps {

namespace {

constexpr float kCellSize = 1.0f;      // edge of a hash cell (Angstrom)
constexpr float kGridLimit = 1.0e5f;   // atoms with a coordinate beyond this are kept apart

// How far a candidate may lie from a probe point in each coordinate: the tolerance and a
// margin for the rounding of the float sums that the exact tests make.
float reach(float magnitude) { return kSame * 1.1f + 1.0e-6f * magnitude; }

// The non-pseudo atoms from a start atom on, by the hash cell of their position. Atoms that
// move are taken out and put back.
class PositionHash {
public:
    explicit PositionHash(int32_t start) : key_(static_cast<std::size_t>(atoms_in_use()) + 1, kNone) {
        const int32_t n = atoms_in_use();
        cells_.reserve(static_cast<std::size_t>(std::max(n - start + 1, 0)));
        for (int32_t a = start; a <= n; ++a) {
            if (!pseudo(a)) insert(a);
        }
    }
    void insert(int32_t a) {
        const uint64_t k = key_of(position(a));
        key_[static_cast<std::size_t>(a)] = k;
        if (k == kFar) {
            far_.push_back(a);
        } else {
            cells_[k].push_back(a);
        }
    }
    void erase(int32_t a) {
        const uint64_t k = key_[static_cast<std::size_t>(a)];
        std::vector<int32_t>& list = k == kFar ? far_ : cells_[k];
        list.erase(std::find(list.begin(), list.end(), a));
        key_[static_cast<std::size_t>(a)] = kNone;
    }
    // Every atom that may lie within reach(scale) of p in each coordinate (and maybe others),
    // each once.
    template <typename Visit>
    void near(const Vec& p, float scale, Visit&& visit) const {
        const float r = reach(scale);
        std::array<int64_t, 3> lo{}, hi{};
        bool inside = true;
        for (std::size_t c = 0; c < 3; ++c) {
            const float a = std::max(p[c] - r, -kGridLimit), b = std::min(p[c] + r, kGridLimit);
            if (!(a <= b)) inside = false;  // also a NaN probe
            if (!inside) break;
            lo[c] = cell_index(a);
            hi[c] = cell_index(b);
        }
        if (inside) {
            for (int64_t i = lo[0]; i <= hi[0]; ++i) {
                for (int64_t j = lo[1]; j <= hi[1]; ++j) {
                    for (int64_t k = lo[2]; k <= hi[2]; ++k) {
                        const auto it = cells_.find(pack(i, j, k));
                        if (it == cells_.end()) continue;
                        for (int32_t a : it->second) visit(a);
                    }
                }
            }
        }
        for (int32_t a : far_) visit(a);
    }

private:
    static constexpr uint64_t kNone = std::numeric_limits<uint64_t>::max();
    static constexpr uint64_t kFar = kNone - 1;
    static constexpr int64_t kOffset = int64_t{1} << 20;

    static int64_t cell_index(float v) { return static_cast<int64_t>(std::floor(v / kCellSize)); }
    static uint64_t pack(int64_t i, int64_t j, int64_t k) {
        return (static_cast<uint64_t>(i + kOffset) << 42) | (static_cast<uint64_t>(j + kOffset) << 21) |
               static_cast<uint64_t>(k + kOffset);
    }
    static uint64_t key_of(const Vec& p) {
        for (float v : p) {
            if (!(std::fabs(v) <= kGridLimit)) return kFar;
        }
        return pack(cell_index(p[0]), cell_index(p[1]), cell_index(p[2]));
    }

    std::vector<uint64_t> key_;
    std::unordered_map<uint64_t, std::vector<int32_t>> cells_;
    std::vector<int32_t> far_;
};

float magnitude(const Vec& v) { return std::fabs(v[0]) + std::fabs(v[1]) + std::fabs(v[2]); }

// The non-pseudo atoms from the start atom on, by group number, in increasing order.
using GroupLists = std::vector<std::vector<int32_t>>;

GroupLists group_lists(int32_t start) {
    GroupLists lists(static_cast<std::size_t>(kMaxGroupNumber) + 1);
    for (int32_t a = start; a <= atoms_in_use(); ++a) {
        if (!pseudo(a)) lists[static_cast<std::size_t>(group_of(a))].push_back(a);
    }
    return lists;
}

std::vector<int32_t>& members(GroupLists& lists, int32_t g) { return lists[static_cast<std::size_t>(g)]; }

void remove_group(GroupLists& lists, int32_t g) {
    weight(g) = 0.0f;
    for (int32_t a : members(lists, g)) mark(a);
}

// Join step: for face atom m, the lowest atom e above `after` of another group that lies a
// cell translation from m as the atoms stand now; 0 when there is none.
int32_t next_partner(const PositionHash& hash, const Translations& cell, int32_t m, int32_t after) {
    const Vec pm = position(m);
    const int32_t gm = group_of(m);
    int32_t best = std::numeric_limits<int32_t>::max();
    cell.each([&](const Vec& t) {
        const Vec probe{pm[0] + t[0], pm[1] + t[1], pm[2] + t[2]};
        hash.near(probe, magnitude(pm) + magnitude(t), [&](int32_t e) {
            if (e <= after || e >= best || e == m || flag(e, kFlagMarker) || group_of(e) == gm) return;
            const Vec pe = position(e);
            std::array<int, 3> ijk{};
            if (cell.find({pm[0] - pe[0], pm[1] - pe[1], pm[2] - pe[2]}, ijk)) best = e;
        });
    });
    return best == std::numeric_limits<int32_t>::max() ? 0 : best;
}

void move_group(GroupLists& lists, PositionHash& hash, int32_t from, const Vec& by, int32_t to) {
    for (int32_t a : members(lists, from)) {
        hash.erase(a);
        move_by(a, by);
        set_group(a, to);
        hash.insert(a);
    }
    std::vector<int32_t>& target = members(lists, to);
    target.insert(target.end(), members(lists, from).begin(), members(lists, from).end());
    members(lists, from).clear();
}

}  // namespace

bool join_fragments_hashed(int32_t start, const Translations& cell, Progress& progress) {
    const int32_t n = atoms_in_use();
    const int32_t step = progress.step(7);
    GroupLists lists = group_lists(start);
    PositionHash hash(start);
    for (int32_t m = start; m <= n; ++m) {
        if ((m - start) % step == step - 1 && !progress.at(static_cast<double>(m) * 0.333 / n)) return false;
        if (pseudo(m) || !flag(m, kFlagExpand) || flag(m, kFlagMarker)) continue;
        for (int32_t e = next_partner(hash, cell, m, start - 1); e != 0; e = next_partner(hash, cell, m, e)) {
            const Vec pm = position(m), pe = position(e);
            const Vec d{pm[0] - pe[0], pm[1] - pe[1], pm[2] - pe[2]};
            const int32_t gm = group_of(m), ge = group_of(e);
            if (ge > gm) {
                move_group(lists, hash, ge, d, gm);
            } else {
                move_group(lists, hash, gm, {-d[0], -d[1], -d[2]}, ge);
            }
            weight(std::max(gm, ge)) = 0.0f;
            weight(std::min(gm, ge)) = 1.0f;
        }
    }
    return true;
}

void centre_groups_listed(int32_t start, int32_t groups, const Translations& cell) {
    const GroupLists lists = group_lists(start);
    for (int32_t g = 1; g <= groups; ++g) {
        if (!counts(g)) continue;
        const std::vector<int32_t>& atoms = lists[static_cast<std::size_t>(g)];
        CrystalSum sum;
        for (int32_t a : atoms) {
            if (!marked(a) && !flag(a, kFlagMarker)) sum.add(a);
        }
        const Vec by = sum.move(cell);
        if (by == Vec{0.0f, 0.0f, 0.0f}) continue;
        for (int32_t a : atoms) {
            if (!marked(a)) move_by(a, by);
        }
    }
}

void mark_face_groups_hashed(int32_t start, int32_t groups, const Translations& cell) {
    GroupLists lists = group_lists(start);
    const PositionHash hash(start);
    for (int32_t g = 1; g <= groups; ++g) {
        if (!counts(g)) continue;
        std::array<bool, 3> axes{false, false, false};
        for (int32_t a : members(lists, g)) {
            if (flag(a, kFlagMarker)) continue;
            set_flag(a, kFlagExpand, false);
            const Vec fa = crystal(a);
            if (inside_cell(fa)) continue;
            const Vec pa = position(a);
            cell.each([&](const Vec& t) {
                const Vec probe{pa[0] + t[0], pa[1] + t[1], pa[2] + t[2]};
                // The notes only ever set, so a partner met twice does no harm.
                hash.near(probe, magnitude(pa) + magnitude(t), [&](int32_t f) {
                    if (f != a && group_of(f) == g && !flag(f, kFlagMarker)) face_partner(a, fa, f, cell, axes);
                });
            });
        }
        set_face_weight(g, axes);
    }
}

void keep_groups_hashed(int32_t start, int32_t groups, bool keep_faces) {
    GroupLists lists = group_lists(start);
    const PositionHash hash(start);
    for (int32_t g = 1; g <= groups; ++g) {
        if (!counts(g)) continue;
        const std::vector<int32_t>& atoms = members(lists, g);
        const bool given =
            std::any_of(atoms.begin(), atoms.end(), [](int32_t a) { return !marked(a) && flag(a, kFlagGiven); });
        if (!(keep_faces && weight(g) > 1.5f) && !given) {
            remove_group(lists, g);
            continue;
        }
        for (int32_t a : atoms) {
            if (marked(a)) continue;
            const Vec pa = position(a);
            hash.near(pa, magnitude(pa), [&](int32_t b) {
                if (b > a && group_of(b) == g && !marked(b) && coincide(pa, position(b))) mark(b);
            });
        }
    }
}

void remove_repeats_hashed(int32_t start, int32_t groups, bool keep_faces) {
    auto usable = [](int32_t a) { return !pseudo(a) && !marked(a) && !flag(a, kFlagMarker); };
    auto name = [](int32_t a) {
        return static_cast<uint64_t>(element_of(a)) * kGroupFactor + static_cast<uint64_t>(std::abs(atom_table.label_code[a]) % kGroupFactor);
    };
    GroupLists lists = group_lists(start);
    std::unordered_map<uint64_t, std::vector<int32_t>> by_name;
    for (int32_t a = start; a <= atoms_in_use(); ++a) {
        if (!pseudo(a) && !flag(a, kFlagMarker)) by_name[name(a)].push_back(a);
    }
    std::vector<int32_t> repeats;
    for (int32_t g = 1; g <= groups; ++g) {
        if (!counts(g) || (keep_faces && weight(g) > 1.5f)) continue;
        for (int32_t i : members(lists, g)) {
            if (!usable(i)) continue;
            repeats.clear();
            for (int32_t j : by_name[name(i)]) {
                const int32_t h = group_of(j);
                if (h <= g || !counts(h) || !usable(j)) continue;
                if (std::find(repeats.begin(), repeats.end(), h) == repeats.end()) repeats.push_back(h);
            }
            if (repeats.empty()) continue;
            for (int32_t h : repeats) remove_group(lists, h);
            break;
        }
    }
}

void duplicate_copies_hashed(int mode, int32_t start) {
    const PositionHash hash(start);
    for (int32_t i = start; i <= atoms_in_use(); ++i) {
        if (marked(i) || pseudo(i) || !flag(i, kFlagMarker)) continue;
        const Vec pi = position(i);
        int32_t twin = std::numeric_limits<int32_t>::max();
        hash.near(pi, magnitude(pi), [&](int32_t j) {
            if (j < twin && j != i && !marked(j) && coincide(pi, position(j))) twin = j;
        });
        settle_copy(mode, i, twin == std::numeric_limits<int32_t>::max() ? 0 : twin);
    }
}

}  // namespace gittron::molecule_steps
