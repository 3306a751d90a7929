#include "structure/atom_grid.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <type_traits>

#include "common/atom_table.hpp"
#include "platform/parts_on_threads.hpp"
#include "platform/system_services.hpp"

namespace gittron {

namespace {

constexpr float kFarCoordinate = 1.0e6f;  // atoms beyond this (or not placed) wait in the far list
// The narrowest and the widest cells: a reach that is not a number gives the narrowest, a
// reach beyond every coordinate one cell.
constexpr double kNarrowestCell = 1.0e-4;
constexpr double kWidestCell = 1.0e30;

bool moderate(float x, float y, float z) {
    return std::fabs(x) <= kFarCoordinate && std::fabs(y) <= kFarCoordinate && std::fabs(z) <= kFarCoordinate;
}

}  // namespace

AtomGrid::AtomGrid(const std::vector<int32_t>& atoms, float reach) {
    // The bounds of the gridded atoms; the others go to the far list.
    std::size_t gridded = 0;
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    for (int32_t a : atoms) {
        const Member m{atom_table.x[a], atom_table.y[a], atom_table.z[a], a};
        if (!moderate(m.x, m.y, m.z)) {
            far_.push_back(m);
            continue;
        }
        ++gridded;
        const double p[3] = {m.x, m.y, m.z};
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
        }
    }
    if (gridded == 0) return;
    // Slightly wider than the reach, so that atoms two cells apart always fail the test.
    cell_ = static_cast<double>(reach) * 1.001 + kNarrowestCell;
    if (!(cell_ >= kNarrowestCell)) cell_ = kNarrowestCell;  // also not a number
    cell_ = std::min(cell_, kWidestCell);
    // At most about eight cells per atom: wider cells when the atoms are spread thin.
    const double cap = std::max<double>(64.0, 8.0 * static_cast<double>(gridded));
    for (;;) {
        double total = 1.0;
        for (int k = 0; k < 3; ++k) {
            dims_[k] = static_cast<int64_t>((hi[k] - lo[k]) / cell_) + 1;
            total *= static_cast<double>(dims_[k]);
        }
        if (total <= cap) break;
        cell_ *= 1.5;
    }
    for (int k = 0; k < 3; ++k) origin_[k] = lo[k];
    // Members sorted by cell, in table order within a cell at first: each cell's count, the running
    // sums (where each cell ends), then the atoms from the last back, each put just before
    // the end of its cell, which leaves every entry at the start of its cell.
    const auto cells = static_cast<std::size_t>(dims_[0] * dims_[1] * dims_[2]);
    constexpr uint32_t kFar = std::numeric_limits<uint32_t>::max();
    start_.assign(cells + 1, 0);
    std::vector<uint32_t> cell_of(atoms.size(), kFar);
    for (std::size_t n = 0; n < atoms.size(); ++n) {
        const int32_t a = atoms[n];
        if (!moderate(atom_table.x[a], atom_table.y[a], atom_table.z[a])) continue;
        const double p[3] = {atom_table.x[a], atom_table.y[a], atom_table.z[a]};
        int64_t c[3];
        for (int k = 0; k < 3; ++k) {
            c[k] = std::clamp<int64_t>(static_cast<int64_t>((p[k] - origin_[k]) / cell_), 0, dims_[k] - 1);
        }
        cell_of[n] = static_cast<uint32_t>(index(c[0], c[1], c[2]));
        ++start_[cell_of[n]];
    }
    for (std::size_t c = 1; c < cells; ++c) start_[c] += start_[c - 1];
    start_[cells] = static_cast<uint32_t>(gridded);
    members_.resize(gridded);
    for (std::size_t n = atoms.size(); n-- > 0;) {
        if (cell_of[n] == kFar) continue;
        const int32_t a = atoms[n];
        members_[--start_[cell_of[n]]] = Member{atom_table.x[a], atom_table.y[a], atom_table.z[a], a};
    }
    // Each cell in increasing x (ties in table order), so that the cells of a row are in
    // increasing x as a whole: a pair search along a row stops at the first member beyond
    // its reach. A query sorts what it keeps, so the order within a cell changes no answer.
    // (An insertion sort: cells hold a few atoms.)
    for (std::size_t c = 0; c < cells; ++c) {
        for (std::size_t k = start_[c] + 1; k < start_[c + 1]; ++k) {
            const Member m = members_[k];
            std::size_t j = k;
            for (; j > start_[c] && members_[j - 1].x > m.x; --j) members_[j] = members_[j - 1];
            members_[j] = m;
        }
    }
}

std::span<const int32_t> AtomGrid::near(int32_t i, int32_t after, float reach, float reach2,
                                        std::vector<int32_t>& room) const {
    if (room.size() < members_.size() + far_.size()) room.resize(members_.size() + far_.size());
    int32_t* const out = room.data();
    std::size_t n = 0;
    const float xi = atom_table.x[i], yi = atom_table.y[i], zi = atom_table.z[i];
    // Each member is written and counted only when kept, without a branch: whether a
    // neighbour is kept cannot be guessed, and a scan that branched on it would stall at
    // every wrong guess.
    const auto take = [&](const Member* m, const Member* const end) {
        for (; m != end; ++m) {
            const float dx = m->x - xi, dy = m->y - yi, dz = m->z - zi;
            const float d2 = dx * dx + dy * dy + dz * dz;
            const int keep = int(m->atom > after) & int(std::fabs(dx) <= reach) & int(std::fabs(dy) <= reach) &
                             int(std::fabs(dz) <= reach) & int(d2 <= reach2);
            out[n] = m->atom;
            n += static_cast<std::size_t>(keep);
        }
    };
    // The cells around atom i; none when it lies more than a cell off the grid (or is not
    // placed). Along an axis of one cell that cell is always searched: it may be narrower
    // than a reach beyond every coordinate. The cells of a row along x lie next to each
    // other in the member list.
    int64_t c[3] = {0, 0, 0};
    bool inside = !members_.empty();
    const double p[3] = {xi, yi, zi};
    for (int k = 0; k < 3 && inside; ++k) {
        if (dims_[k] == 1) continue;
        // floor(u) from -1 to dims, without a library call.
        const double u = (p[k] - origin_[k]) / cell_;
        inside = u >= -1.0 && u < static_cast<double>(dims_[k] + 1);
        if (inside) c[k] = u < 0.0 ? -1 : static_cast<int64_t>(u);
    }
    if (inside) {
        const int64_t x0 = std::max<int64_t>(c[0] - 1, 0), x1 = std::min(c[0] + 1, dims_[0] - 1);
        for (int64_t z = std::max<int64_t>(c[2] - 1, 0); z <= std::min(c[2] + 1, dims_[2] - 1); ++z) {
            for (int64_t y = std::max<int64_t>(c[1] - 1, 0); y <= std::min(c[1] + 1, dims_[1] - 1); ++y) {
                take(members_.data() + start_[static_cast<std::size_t>(index(x0, y, z))],
                     members_.data() + start_[static_cast<std::size_t>(index(x1, y, z)) + 1]);
            }
        }
    }
    take(far_.data(), far_.data() + far_.size());
    std::sort(out, out + n);
    return {out, n};
}

}  // namespace gittron

namespace gittron {

// The pairs found by one slab, as (first, second) with first < second: firsts[0..n),
// seconds[0..n). Room not yet written costs nothing, so it is taken without zeroing it.
struct AtomGrid::FoundPairs {
    std::unique_ptr<int32_t[]> firsts, seconds;
    std::size_t room = 0, n = 0;
    void make_room(std::size_t more) {
        if (n + more <= room) return;
        room = std::max(2 * room, n + more);
        for (std::unique_ptr<int32_t[]>* list : {&firsts, &seconds}) {
            std::unique_ptr<int32_t[]> grown(new int32_t[room]);
            if (n > 0) std::copy_n(list->get(), n, grown.get());
            *list = std::move(grown);
        }
    }
};

void AtomGrid::find_pairs(int64_t z_from, int64_t z_to, float reach, float reach2, FoundPairs& slab) const {
    // Each candidate is written and counted only when kept, without a branch (whether a pair
    // is kept cannot be guessed); room for a whole run of candidates is made before it. The
    // words counted at every candidate are the thread's own (the slabs lie side by side).
    FoundPairs found = std::move(slab);
    std::size_t& n = found.n;
    // Member a tested against the members [from, to): every one within the reach along each
    // axis and in squared distance is kept. A run in increasing x (stops) ends at the first
    // member beyond the reach along x (no later one can be kept); the caller has passed over
    // the members before a.x - reach, so every |dx| within it is within the reach (a
    // difference and its negation round alike).
    const auto test_run = [&](const Member& a, std::size_t from, std::size_t to, auto stops) __attribute__((always_inline)) {
        found.make_room(to - from);
        int32_t* const f = found.firsts.get();
        int32_t* const g = found.seconds.get();
        for (std::size_t k = from; k < to; ++k) {
            const Member& b = members_[k];
            if (stops && b.x - a.x > reach) break;
            // The same arithmetic as near's, whichever atom is the centre: a difference and
            // its negation have the same size and the same square.
            const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
            const float d2 = dx * dx + dy * dy + dz * dz;
            const int keep = int(stops || std::fabs(dx) <= reach) & int(std::fabs(dy) <= reach) & int(std::fabs(dz) <= reach) &
                             int(d2 <= reach2);
            f[n] = std::min(a.atom, b.atom);
            g[n] = std::max(a.atom, b.atom);
            n += static_cast<std::size_t>(keep);
        }
    };
    constexpr std::true_type kStops;
    constexpr std::false_type kWholeRun;
    // Each member with the members after it in its own row, then with the members of the four
    // rows after it (the next row of its layer, and three of the next layer) that lie within
    // the reach along x. Cells are wider than the reach, so these are the pairs of each cell
    // with itself and its 13 neighbours after it, each pair once. The cells of a row lie next
    // to each other in the member list, in increasing x as a whole (cells are in increasing
    // x, each in increasing x).
    const int64_t across = dims_[0];
    constexpr int64_t kNext[4][2] = {{1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    // Where the grid holds fewer members than half its cells (atoms spread unevenly, as in a
    // molecule), cell by cell: each member against the members of the cells beside its cell
    // (one either side along x) in those rows, runs that every member of the cell tests alike,
    // so that neither where a run starts nor where it ends needs a search or a guess. Where
    // the cells are fuller (a crystal's even rows), row by row: along a row the members grow
    // in x, so where the reach of the next row starts only moves forward.
    const bool by_cell = 2 * members_.size() < start_.size() - 1;
    for (int64_t z = z_from; z < z_to; ++z) {
        for (int64_t y = 0; y < dims_[1]; ++y) {
            const auto base = static_cast<std::size_t>(index(0, y, z));
            const std::size_t row_from = start_[base], row_to = start_[base + static_cast<std::size_t>(across)];
            if (row_from == row_to) continue;
            // The first cell of each of the four rows; a row off the grid is left empty.
            std::size_t other_base[4];
            bool present[4];
            for (int r = 0; r < 4; ++r) {
                const int64_t ny = y + kNext[r][0], nz = z + kNext[r][1];
                present[r] = ny >= 0 && ny < dims_[1] && nz < dims_[2];
                other_base[r] = present[r] ? static_cast<std::size_t>(index(0, ny, nz)) : 0;
            }
            if (!by_cell) {
                std::size_t runs[4][2];
                for (int r = 0; r < 4; ++r) {
                    runs[r][0] = present[r] ? start_[other_base[r]] : 0;
                    runs[r][1] = present[r] ? start_[other_base[r] + static_cast<std::size_t>(across)] : 0;
                }
                for (std::size_t a = row_from; a < row_to; ++a) {
                    const Member& m = members_[a];
                    test_run(m, a + 1, row_to, kStops);
                    for (auto& [s, e] : runs) {
                        while (s < e && m.x - members_[s].x > reach) ++s;
                        test_run(m, s, e, kStops);
                    }
                }
                continue;
            }
            for (int64_t x = 0; x < across; ++x) {
                const std::size_t from = start_[base + static_cast<std::size_t>(x)];
                const std::size_t to = start_[base + static_cast<std::size_t>(x) + 1];
                if (from == to) continue;
                const auto lo = static_cast<std::size_t>(std::max<int64_t>(x - 1, 0));
                const auto hi = static_cast<std::size_t>(std::min(x + 1, across - 1)) + 1;
                const std::size_t own_end = start_[base + hi];
                std::size_t runs[4][2];
                for (int r = 0; r < 4; ++r) {
                    runs[r][0] = present[r] ? start_[other_base[r] + lo] : 0;
                    runs[r][1] = present[r] ? start_[other_base[r] + hi] : 0;
                }
                for (std::size_t a = from; a < to; ++a) {
                    const Member& m = members_[a];
                    test_run(m, a + 1, own_end, kWholeRun);
                    for (const auto& [s, e] : runs) test_run(m, s, e, kWholeRun);
                }
            }
        }
    }
    slab = std::move(found);
}

AtomGrid::PairLists AtomGrid::pair_lists(float reach, float reach2) const {
    PairLists lists;
    if (members_.empty()) return lists;
    // Slabs of whole layers with about equal shares of the members, one a thread, where each
    // has enough members to be worth a thread; the calling thread takes the first slab and
    // any that no thread took.
    constexpr std::size_t kFewestMembers = 8192;
    const auto layers = static_cast<std::size_t>(dims_[2]);
    const std::size_t parts = std::min({static_cast<std::size_t>(std::max(worker_thread_count(), 1)),
                                        std::max<std::size_t>(members_.size() / kFewestMembers, 1), layers});
    std::vector<int64_t> bounds{0};
    for (std::size_t k = 1; k < parts; ++k) {
        const std::size_t share = members_.size() * k / parts;
        int64_t z = bounds.back();
        while (z < dims_[2] && start_[static_cast<std::size_t>(index(0, 0, z))] < share) ++z;
        if (z > bounds.back() && z < dims_[2]) bounds.push_back(z);
    }
    bounds.push_back(dims_[2]);
    // Each slab's room made here, in the heap of the calling thread: a thread's own heap
    // takes its pages one by one.
    std::vector<FoundPairs> found(bounds.size() - 1);
    for (std::size_t k = 0; k < found.size(); ++k) {
        const std::size_t members = start_[static_cast<std::size_t>(index(0, 0, bounds[k + 1]))] -
                                    start_[static_cast<std::size_t>(index(0, 0, bounds[k]))];
        found[k].make_room(4 * members + 1);
    }
    run_parts_on_threads(found.size(),
                         [&](std::size_t k) { find_pairs(bounds[k], bounds[k + 1], reach, reach2, found[k]); });
    // Grouped by first atom (a counting sort, as the members by cell), each group in
    // increasing order.
    int32_t highest = 0;
    for (const Member& m : members_) highest = std::max(highest, m.atom);
    const auto groups = static_cast<std::size_t>(highest) + 1;
    lists.start_.assign(groups + 1, 0);
    std::size_t n = 0;
    for (const FoundPairs& f : found) {
        for (std::size_t k = 0; k < f.n; ++k) ++lists.start_[static_cast<std::size_t>(f.firsts[k])];
        n += f.n;
    }
    for (std::size_t k = 1; k < groups; ++k) lists.start_[k] += lists.start_[k - 1];
    lists.start_[groups] = static_cast<uint32_t>(n);
    lists.partners_.resize(n);
    for (const FoundPairs& f : found) {
        for (std::size_t k = f.n; k-- > 0;) lists.partners_[--lists.start_[static_cast<std::size_t>(f.firsts[k])]] = f.seconds[k];
    }
    for (std::size_t a = 0; a < groups; ++a) {
        const auto from = static_cast<std::ptrdiff_t>(lists.start_[a]), to = static_cast<std::ptrdiff_t>(lists.start_[a + 1]);
        if (to - from > 1) std::sort(lists.partners_.begin() + from, lists.partners_.begin() + to);
    }
    return lists;
}

}  // namespace gittron
