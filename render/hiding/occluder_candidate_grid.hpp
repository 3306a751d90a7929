// The occluder candidate grid: a 2-D grid of the shown atoms on the view frame or the light
// frame, built once per picture pass. It hands out the atoms that may lie within a square
// around a point (the balls that may hide a ball, a stick or a label there), in table
// order, so that a drawer visiting them sees exactly the atoms that the plain scan of the
// whole table would not skip, in the same order.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace gittron {

// Ascending order of a candidate list: most are short, and an insertion sort puts them in
// order with the fewest steps; a long one goes to std::sort.
inline void sort_candidates(std::vector<int32_t>& list) {
    const size_t n = list.size();
    if (n > 32) {
        std::sort(list.begin(), list.end());
        return;
    }
    int32_t* const a = list.data();
    for (size_t i = 1; i < n; ++i) {
        const int32_t x = a[i];
        size_t j = i;
        if (x < a[0]) {
            // A new least: everything before it moves up.
            for (; j > 0; --j) a[j] = a[j - 1];
        } else {
            // a[0] <= x stops the walk: no bound test.
            for (; a[j - 1] > x; --j) a[j] = a[j - 1];
        }
        a[j] = x;
    }
}

// Appends to out the entries of the cells cx0 .. cx1 of the rows cy0 .. cy1 of a grid whose
// cells lie row by row in one array (start: per cell, its first entry; a row's cells one run)
// for which keep(entry) holds, as id(entry). Room for every entry of the runs is made first
// (their starts fetched meanwhile); then each entry is written and kept or not without a
// branch.
template <class Entry, class Id, class Keep>
inline void append_row_runs(const int32_t* start, size_t nx, int32_t cx0, int32_t cx1, int32_t cy0, int32_t cy1,
                            const Entry* entries, Id id, Keep keep, std::vector<int32_t>& out) {
    size_t room = 0;
    for (int32_t cy = cy0; cy <= cy1; ++cy) {
        const size_t row = static_cast<size_t>(cy) * nx;
        const int32_t first = start[row + static_cast<size_t>(cx0)];
        __builtin_prefetch(entries + first);
        room += static_cast<size_t>(start[row + static_cast<size_t>(cx1) + 1] - first);
    }
    const size_t before = out.size();
    out.resize(before + room);
    int32_t* const list = out.data() + before;
    int32_t* kept = list;
    for (int32_t cy = cy0; cy <= cy1; ++cy) {
        const size_t row = static_cast<size_t>(cy) * nx;
        const int32_t last = start[row + static_cast<size_t>(cx1) + 1];
        for (int32_t k = start[row + static_cast<size_t>(cx0)]; k < last; ++k) {
            *kept = id(entries[k]);
            kept += keep(entries[k]) ? 1 : 0;
        }
    }
    out.resize(before + static_cast<size_t>(kept - list));
}

// Work lists of one caller of the grids' candidate queries (one per thread).
struct GridScratch {
    std::vector<char> marks;
    // Per bond, the number of the last query that took it (duplicates across cells).
    std::vector<uint32_t> taken;
    uint32_t query = 0;
};

class OccluderCandidateGrid {
public:
    // Builds the grid over atoms 1..count with colour code >= 0 from the given arrays
    // (0-based storage of atoms 1..count), with the largest radius taken from radius().
    // With depths z, each cell also keeps its atoms by depth for candidates_in_front.
    void build(const float* x, const float* y, const float* radius, const int32_t* colour, int32_t count,
               bool skip_cell_corners, const int32_t* element, const float* z = nullptr);
    // Makes room for the grid that build with the same atoms makes, so that build allocates
    // nothing: the memory then comes from the thread that reserves, not from the one that
    // builds (a thread's first allocation gives it a heap of its own, whose fresh pages cost
    // it dearly).
    void reserve(const float* x, const float* y, const float* radius, const int32_t* colour, int32_t count,
                 bool skip_cell_corners, const int32_t* element);
    // Atoms whose position lies within half-size h of (px, py), plus a safety band, in
    // ascending order, into out (cleared first), with the caller's work lists: threads may ask
    // at the same time.
    void candidates(float px, float py, float h, std::vector<int32_t>& out, GridScratch& scratch) const;
    // Only the atoms whose position lies within h (plus the band) of (px, py) in x and in y,
    // not the whole cells: for callers that skip every atom beyond that square anyway.
    void candidates_near(float px, float py, float h, std::vector<int32_t>& out, GridScratch& scratch) const;
    // Only the atoms whose position lies within [lo_x, hi_x] x [lo_y, hi_y] (plus the band):
    // for callers whose box test reaches further in one direction than in the other.
    void candidates_in_box(float lo_x, float hi_x, float lo_y, float hi_y, std::vector<int32_t>& out,
                           GridScratch& scratch) const;
    // The same atoms, each once, in no particular order: for callers that drop most of them
    // and put the rest in table order themselves.
    void candidates_in_box_unordered(float lo_x, float hi_x, float lo_y, float hi_y, std::vector<int32_t>& out) const;
    // Of those, only the atoms in front of depth z by more than 0 and at most depth_limit
    // (z_j > z and z_j - z <= depth_limit): the shadow casters of a ball in the light frame.
    // A grid built without depths gives candidates_near.
    void candidates_in_front(float px, float py, float h, float z, float depth_limit, std::vector<int32_t>& out,
                             GridScratch& scratch) const;
    float largest_radius() const { return largest_radius_; }
    bool valid() const { return valid_; }
    void invalidate() { valid_ = false; }

private:
    bool valid_ = false;
    float x0_ = 0, y0_ = 0, cell_ = 1;
    int32_t nx_ = 0, ny_ = 0;
    float largest_radius_ = 0;
    std::vector<int32_t> start_;  // per cell, offset into points_
    // An atom of a cell with its position and depth (0 in a grid built without depths), read
    // together by a query's walk.
    struct Point {
        float x, y, z;
        int32_t atom;
    };
    std::vector<Point> points_;  // atoms cell by cell, ascending within a cell (by depth with depths)
    // A cell as the cell by cell walk reads it: the box of its atoms and its run of points_.
    struct Cell {
        float lo_x, hi_x, lo_y, hi_y;
        int32_t first, last;
    };
    std::vector<Cell> cell_box_;
    bool depths_ = false;  // built with depths
    // Square: only atoms within the square; depth: only those in front of z (window).
    struct Window {
        bool square = false, depth = false;
        float z = 0.0f, limit = 0.0f;
    };
    void gather(float px, float py, float h, const Window& w, std::vector<int32_t>& out, GridScratch& scratch) const;
    // The cells meeting [lo_x, hi_x] x [lo_y, hi_y] (band included) into out, in table order.
    void gather_box(float lo_x, float hi_x, float lo_y, float hi_y, const Window& w, std::vector<int32_t>& out,
                    GridScratch& scratch) const;
    // The atoms within [lo_x, hi_x] x [lo_y, hi_y] (band included), row by row, appended to out;
    // false when the box lies wholly outside the grid (nothing to visit).
    bool gather_square(float lo_x, float hi_x, float lo_y, float hi_y, std::vector<int32_t>& out) const;
    int32_t count_ = 0;           // atoms of the table the grid was built over
    std::vector<int32_t> atom_cell_;  // work list of build: each atom's cell
    // Where the atoms lie: the atoms build takes, the largest radius, the cells.
    struct Layout {
        int32_t used = 0;
        bool depths = false;
        float largest_radius = 0.0f;
        float x0 = 0, y0 = 0, cell = 1;
        int32_t nx = 0, ny = 0;
    };
    // The layout of a grid over the given atoms; each atom build takes gets cell 0 in
    // cell_at (when given).
    static Layout layout(const float* x, const float* y, const float* radius, const int32_t* colour, int32_t count,
                         bool skip_cell_corners, const int32_t* element, const float* z, int32_t* cell_at);
};

// Grids of the current picture pass (view frame and light frame).
OccluderCandidateGrid& view_grid();
OccluderCandidateGrid& light_grid();
// Forgets every grid of the picture pass (these two, the stick grids and the gathered
// candidate lists): the next pass builds them again.
void invalidate_picture_grids();

}  // namespace gittron
