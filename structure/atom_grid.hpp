// A uniform grid of atoms for the searches that look for the atoms within a reach of each
// atom (the bond search, the distance search, the contact table): cubic cells at least the
// reach wide, so the atoms within the reach of a point along every axis lie in the 27 cells
// around it. Each query hands out those atoms in table order, so a search that visits them
// makes the same pairs, in the same order, as the plain scan of the whole table that skips
// the farther atoms; the plain scans stay as the oracles.
//
// Atoms with a coordinate beyond 1e6 or not finite wait in a list of their own that every
// query tests: one of them would stretch the grid over almost empty cells.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

namespace gittron {

class AtomGrid {
public:
    // The grid over the given atoms (in increasing table order), with their positions as the
    // atom table holds them now; they must not move while the grid is used.
    AtomGrid(const std::vector<int32_t>& atoms, float reach);

    // A squared distance that every pair within the reach along each axis passes.
    static constexpr float kNoDistanceLimit = std::numeric_limits<float>::infinity();

    // The atoms j > after of the grid that lie within `reach` of atom i along each axis and
    // within `reach2` in squared distance, in increasing order, kept in `room` (grown as
    // needed). The test is the pair tests' own arithmetic: |x_j - x_i| <= reach per axis,
    // then dx*dx + dy*dy + dz*dz <= reach2. `reach` is at most the reach the grid was built
    // for; atom i need not be one of the grid's atoms.
    std::span<const int32_t> near(int32_t i, int32_t after, float reach, float reach2,
                                  std::vector<int32_t>& room) const;

    // For every atom i of the grid, what near(i, i, reach, reach2) gives: the atoms j > i of
    // the grid within the reach, in increasing order. Each pair of cells is looked at once
    // (every pair of atoms is tested once, from both ends at a time), so this costs about half
    // of the queries one by one. Only for a grid without far atoms (none_far()). With several
    // threads a large grid is searched in slabs of layers, one a thread: each pair is found
    // once whichever slab finds it, and each list is sorted, so the lists are the same.
    class PairLists {
    public:
        std::span<const int32_t> after(int32_t i) const {
            if (i < 0 || static_cast<std::size_t>(i) + 1 >= start_.size()) return {};
            return {partners_.data() + start_[static_cast<std::size_t>(i)],
                    start_[static_cast<std::size_t>(i) + 1] - start_[static_cast<std::size_t>(i)]};
        }

    private:
        friend class AtomGrid;
        std::vector<uint32_t> start_;  // per atom number, its first partner; one more at the end
        std::vector<int32_t> partners_;
    };
    bool none_far() const { return far_.empty(); }
    PairLists pair_lists(float reach, float reach2) const;

private:
    // An atom with its position, as the grid holds it.
    struct Member {
        float x, y, z;
        int32_t atom;
    };
    int64_t index(int64_t x, int64_t y, int64_t z) const { return (z * dims_[1] + y) * dims_[0] + x; }
    struct FoundPairs;
    // The pairs of the members of the layers [z_from, z_to) with the members after them.
    void find_pairs(int64_t z_from, int64_t z_to, float reach, float reach2, FoundPairs& found) const;

    double cell_ = 1.0;
    double origin_[3] = {0, 0, 0};
    int64_t dims_[3] = {1, 1, 1};
    std::vector<uint32_t> start_;  // per cell, its first member; one more at the end
    std::vector<Member> members_;     // cell by cell, in increasing x within a cell
    std::vector<Member> far_;         // in table order
};

}  // namespace gittron
