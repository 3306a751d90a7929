#include "render/stick/stick_bond_grid.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/blocks.hpp"
#include "common/bond_table.hpp"
#include "common/parameter_block.hpp"
#include "common/projected_model.hpp"
#include "render/hiding/occluder_candidate_grid.hpp"
#include "render/hiding/candidate_prefetch.hpp"
#include "devices/depth_cue.hpp"
#include "render/picture/picture_settings.hpp"
#include "render/picture/renderer_state.hpp"
#include "render/stick/stick_entries.hpp"

namespace gittron {

namespace {

// A bond in a cell, with its stick box widened as in the cells: a query tests the box where
// it reads the cell, without looking the bond up. The high sides are kept negated, so that
// the four tests of a box that misses are all "greater than" (a < b exactly when -a > -b).
struct CellBond {
    float lo_x, neg_hi_x, lo_y, neg_hi_y;
    int32_t bond;
};
static_assert(offsetof(CellBond, neg_hi_y) == 3 * sizeof(float), "the box is four floats in a row");

// A query box as the misses test reads it: hi x, -lo x, hi y, -lo y.
struct QueryBox {
    float v[4];
};

// True when the bond's box misses the query box: its low x beyond the query's high x, its high
// x below the query's low x, and the same in y.
[[gnu::always_inline]] inline bool misses(const CellBond& e, const QueryBox& q) {
#if defined(__SSE2__)
    return _mm_movemask_ps(_mm_cmpgt_ps(_mm_loadu_ps(&e.lo_x), _mm_loadu_ps(q.v))) != 0;
#else
    return e.lo_x > q.v[0] || e.neg_hi_x > q.v[1] || e.lo_y > q.v[2] || e.neg_hi_y > q.v[3];
#endif
}
struct BondGrid {
    bool valid = false;
    bool built = false;  // built since the model last changed (a grid of no use stays not valid)
    float x0 = 0, y0 = 0, widening = 0;
    double per_cell = 1.0;  // cells per unit of length
    int32_t nx = 0, ny = 0;
    int32_t bond_count = 0;  // of the table the grid was built from
    std::vector<int32_t> start;   // per cell, its first entry
    std::vector<CellBond> bonds;  // cells
    // Per bond (4 b .. 4 b + 3): its stick box widened as in the cells, lo x, hi x, lo y, hi y.
    std::vector<float> box;
    std::vector<int32_t> own_start, own_bonds;  // per atom
};
struct StickGrids {
    BondGrid grids[2];  // [0] view frame, [1] light frame
    // Atoms around a stick, cell corners included: [0] view frame with the view radii, [1]
    // light frame with the radii before perspective.
    OccluderCandidateGrid stick_atoms[2];
    std::vector<float> light_radii;
    // Whether the balls' grid of the light frame serves as the light-frame one (0 not yet
    // known; 1 it does; 2 the sticks have their own), decided at the first ask of a pass.
    int32_t light_shared = 0;
};
GITTRON_BLOCK(StickGrids, stick_grids);

bool valid_ends(int32_t b, int32_t& a1, int32_t& a2) {
    const int32_t code = projected_model.bond_code[b];
    a1 = bond_first_atom(code);
    a2 = bond_second_atom(code);
    return a1 >= 1 && a2 >= 1 && a1 <= projected_model.atom_count && a2 <= projected_model.atom_count;
}

// Cell index of v along an axis starting at v0, clamped to 0 .. n - 1 before any conversion:
// the floor of (v - v0) times the cells per unit is above 0 from 1 on, and at least n - 1 from
// n - 1 on; in between it is the truncation. It never falls as v grows, and the grid's bonds
// and its queries take it alike: a bond's box that meets a query box has a cell the query
// visits.
int32_t cell_index(float v, float v0, double per_cell, int32_t n) {
    const double c = (double(v) - double(v0)) * per_cell;
    if (!(c >= 1.0)) return 0;
    if (c >= double(n - 1)) return n - 1;
    return static_cast<int32_t>(c);
}

// Largest working stick radius any collector can use in this picture pass, over the bonds
// placed in the grid (placed[b] set).
float largest_working_radius(const std::vector<char>& placed) {
    const ParameterBlock& pb = picture_words();
    const bool perspective = perspective_applied(pb);
    const float cue = std::max({depth_cue_block.line_width_high, depth_cue_block.line_width_low, 1.0f}) - 1.0f;
    float widest = std::max(0.0f, (pb.stick_line_width - 1.0f) * pb.half_line_width);
    for_each_projected_bond([&](int32_t b) {
        if (placed[static_cast<size_t>(b)] == 0) return;
        const int32_t code = projected_model.bond_code[b];
        const int32_t a1 = bond_first_atom(code), a2 = bond_second_atom(code);
        float r = stick_fraction(projected_model.bond_radius[b]);
        if (perspective) {
            const float f = std::min(1.0f - saved_depth(a1) / pb.viewing_distance,
                                     1.0f - saved_depth(a2) / pb.viewing_distance);
            r = f > 1.0E-6f ? r / f : 3.0e37f;
        }
        if (pb.line_width_cue_mode != 0) r += std::fabs(pb.half_line_width) * cue;
        widest = std::max(widest, r);
    });
    return widest + 1.0E-4f;
}

// Builds the grid of the view frame or the light frame. Each bond's box and cell range are
// worked out once and kept for the passes that count and fill the cells. Reads only the
// projected model and the picture's words: two threads may build the two grids at once.
void build(BondGrid& g, bool light) {
    const float* const fx = light ? &picture_scratch.light_x[1] : &projected_model.x[1];
    const float* const fy = light ? &picture_scratch.light_y[1] : &projected_model.y[1];
    g.valid = true;
    g.built = true;
    g.start.clear();
    g.bonds.clear();
    g.bond_count = std::max(projected_model.bond_count, 0);
    const int32_t n = projected_model.atom_count;
    const size_t bond_slots = static_cast<size_t>(std::max(projected_model.bond_count, 0)) + 1;
    g.own_start.assign(static_cast<size_t>(std::max(n, 0)) + 2, 0);
    g.own_bonds.clear();
    g.box.assign(4 * bond_slots, 0.0f);
    std::vector<char> placed(bond_slots, 0);  // both ends within the table and finite
    float lo_x = 0, hi_x = 0, lo_y = 0, hi_y = 0;
    int32_t used = 0;
    double length_sum = 0.0;
    for_each_projected_bond([&](int32_t b) {
        int32_t a1, a2;
        if (!valid_ends(b, a1, a2)) return;
        ++g.own_start[static_cast<size_t>(a1) + 1];
        if (a2 != a1) ++g.own_start[static_cast<size_t>(a2) + 1];
        const float x1 = fx[a1 - 1], x2 = fx[a2 - 1], y1 = fy[a1 - 1], y2 = fy[a2 - 1];
        if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return;
        placed[static_cast<size_t>(b)] = 1;
        const float bx0 = std::min(x1, x2), bx1 = std::max(x1, x2);
        const float by0 = std::min(y1, y2), by1 = std::max(y1, y2);
        float* const box = &g.box[4 * static_cast<size_t>(b)];
        box[0] = bx0, box[1] = bx1, box[2] = by0, box[3] = by1;
        if (used == 0) {
            lo_x = bx0, hi_x = bx1, lo_y = by0, hi_y = by1;
        } else {
            lo_x = std::min(lo_x, bx0), hi_x = std::max(hi_x, bx1), lo_y = std::min(lo_y, by0), hi_y = std::max(hi_y, by1);
        }
        length_sum += std::max(bx1 - bx0, by1 - by0);
        ++used;
    });
    for (size_t i = 1; i < g.own_start.size(); ++i) g.own_start[i] += g.own_start[i - 1];
    g.own_bonds.assign(static_cast<size_t>(g.own_start.back()), 0);
    {
        std::vector<int32_t> fill(g.own_start.begin(), g.own_start.end() - 1);
        for_each_projected_bond([&](int32_t b) {
            int32_t a1, a2;
            if (!valid_ends(b, a1, a2)) return;
            g.own_bonds[static_cast<size_t>(fill[static_cast<size_t>(a1)]++)] = b;
            if (a2 != a1) g.own_bonds[static_cast<size_t>(fill[static_cast<size_t>(a2)]++)] = b;
        });
    }
    g.widening = largest_working_radius(placed);
    if (used == 0 || !std::isfinite(g.widening) || g.widening > 1.0e30f) {
        g.nx = g.ny = 0;
        g.valid = g.widening <= 1.0e30f;
        return;
    }
    lo_x -= g.widening, hi_x += g.widening, lo_y -= g.widening, hi_y += g.widening;
    double cell = std::max(length_sum / used + 2.0 * g.widening, 1.0e-3);
    const double area = std::max(1.0e-6, double(hi_x - lo_x) * double(hi_y - lo_y));
    cell = std::max(cell, std::sqrt(area / used));
    cell = std::max({cell, double(hi_x - lo_x) / 1000.0, double(hi_y - lo_y) / 1000.0});
    g.per_cell = 1.0 / double(static_cast<float>(cell));
    g.x0 = lo_x;
    g.y0 = lo_y;
    g.nx = std::min<int32_t>(1000, static_cast<int32_t>((hi_x - lo_x) / cell) + 1);
    g.ny = std::min<int32_t>(1000, static_cast<int32_t>((hi_y - lo_y) / cell) + 1);
    const size_t cells = static_cast<size_t>(g.nx) * static_cast<size_t>(g.ny);
    g.start.assign(cells + 1, 0);
    // Each placed bond's box widened, and the cells it covers (first x, last x, first y, last y).
    std::vector<int32_t> range(4 * bond_slots, 0);
    for_each_projected_bond([&](int32_t b) {
        if (placed[static_cast<size_t>(b)] == 0) return;
        float* const box = &g.box[4 * static_cast<size_t>(b)];
        box[0] -= g.widening, box[1] += g.widening, box[2] -= g.widening, box[3] += g.widening;
        int32_t* const r = &range[4 * static_cast<size_t>(b)];
        r[0] = cell_index(box[0], g.x0, g.per_cell, g.nx);
        r[1] = cell_index(box[1], g.x0, g.per_cell, g.nx);
        r[2] = cell_index(box[2], g.y0, g.per_cell, g.ny);
        r[3] = cell_index(box[3], g.y0, g.per_cell, g.ny);
        for (int32_t cy = r[2]; cy <= r[3]; ++cy)
            for (int32_t cx = r[0]; cx <= r[1]; ++cx) ++g.start[static_cast<size_t>(cy) * g.nx + cx + 1];
    });
    for (size_t c = 1; c <= cells; ++c) g.start[c] += g.start[c - 1];
    g.bonds.assign(static_cast<size_t>(g.start[cells]), CellBond{});
    std::vector<int32_t> fill(g.start.begin(), g.start.end() - 1);
    for_each_projected_bond([&](int32_t b) {
        if (placed[static_cast<size_t>(b)] == 0) return;
        const int32_t* const r = &range[4 * static_cast<size_t>(b)];
        const float* const box = &g.box[4 * static_cast<size_t>(b)];
        const CellBond entry{box[0], -box[1], box[2], -box[3], b};
        for (int32_t cy = r[2]; cy <= r[3]; ++cy)
            for (int32_t cx = r[0]; cx <= r[1]; ++cx)
                g.bonds[static_cast<size_t>(fill[static_cast<size_t>(cy) * g.nx + cx]++)] = entry;
    });
}

// Builds the grid of the frame asked for. The light stage of a picture pass asks first, and
// its view stage asks for the view grid next: when that is not built either, another thread
// builds it meanwhile.
void build_grids(bool light) {
    forget_gathered_candidates();  // lists gathered from the grids before
    BondGrid& g = stick_grids.grids[light ? 1 : 0];
    BondGrid& view = stick_grids.grids[0];
    std::thread other;
    if (light && !view.built && worker_thread_count() > 1) {
        try {
            other = std::thread([&] { build(view, false); });
        } catch (const std::system_error&) {
            // built when the view stage asks for it
        }
    }
    build(g, light);
    if (other.joinable()) other.join();
}

}  // namespace

void invalidate_bond_grid() {
    forget_gathered_candidates();
    for (BondGrid& g : stick_grids.grids) g.valid = g.built = false;
    stick_grids.stick_atoms[0].invalidate();
    stick_grids.stick_atoms[1].invalidate();
    stick_grids.light_shared = 0;
}

namespace {

// Whether the balls' grid of the light frame hands out the atoms the sticks' own would: a
// square gives exactly the shown atoms within it, whatever the cells, so it does when no
// shown atom is a cell corner (which it leaves out) and its radii are those before
// perspective (bit for bit), as the sticks' are.
bool ball_light_grid_serves() {
    if (!light_grid().valid()) return false;
    const ProjectedModel& at = projected_model;
    for (int32_t i = 1; i <= at.atom_count; ++i) {
        if (at.colour_code[i] < 0) continue;
        if (std::abs(at.element_code[i]) == 1) return false;
        const float a = picture_scratch.light_radius[i], b = saved_radius(i);
        if (std::memcmp(&a, &b, sizeof a) != 0) return false;
    }
    return true;
}

}  // namespace

const OccluderCandidateGrid* stick_atom_grid(bool light) {
    if (renderer.use_plain_scan != 0) return nullptr;
    // The balls' grid of the view frame is built from the same positions, radii, colour and
    // element codes, with the cell corners: the same grid, when it is built already.
    if (!light && view_grid().valid()) return &view_grid();
    if (light) {
        if (stick_grids.light_shared == 0) stick_grids.light_shared = ball_light_grid_serves() ? 1 : 2;
        if (stick_grids.light_shared == 1) return &light_grid();
    }
    OccluderCandidateGrid& g = stick_grids.stick_atoms[light ? 1 : 0];
    if (!g.valid()) {
        const ProjectedModel& at = projected_model;
        const int32_t n = std::max(at.atom_count, 0);
        if (light) {
            stick_grids.light_radii.assign(static_cast<size_t>(n) + 1, 0.0f);
            for (int32_t i = 1; i <= n; ++i) stick_grids.light_radii[static_cast<size_t>(i) - 1] = saved_radius(i);
            g.build(picture_scratch.light_x.data(), picture_scratch.light_y.data(), stick_grids.light_radii.data(),
                    at.colour_code.data(), n, false, at.element_code.data());
        } else {
            g.build(at.x.data(), at.y.data(), at.radius.data(), at.colour_code.data(), n, false,
                    at.element_code.data());
        }
    }
    return &g;
}

namespace {

// Bond b into out unless this query took it already (bonds outside the table are left to
// the duplicate pass after the sort).
inline void take_once(int32_t b, int32_t bonds, uint32_t* stamp, uint32_t query, std::vector<int32_t>& out) {
    if (b >= 1 && b <= bonds) {
        if (stamp[b] == query) return;
        stamp[b] = query;
    }
    out.push_back(b);
}

// The bonds of the entries [first, last) of a cell run whose boxes meet the query box, each
// once by the stamp of the query, for a grid whose bonds may lie beyond the table.
inline void take_meeting(const CellBond* entries, int32_t first, int32_t last, const QueryBox& box, int32_t bonds,
                         uint32_t* stamp, uint32_t query, std::vector<int32_t>& out) {
    for (int32_t k = first; k < last; ++k) {
        const CellBond& e = entries[k];
        // A bond whose widened stick box misses the query box cannot meet it, whichever
        // cells they share.
        if (misses(e, box)) continue;
        take_once(e.bond, bonds, stamp, query, out);
    }
}

void gather(const BondGrid& g, float lo_x, float hi_x, float lo_y, float hi_y, int32_t atom,
            std::vector<int32_t>& out, GridScratch& scratch) {
    out.clear();
    const int32_t bonds = projected_model.bond_count;
    // A bond stands in every cell its box meets: each is taken once, by the stamp of the query.
    std::vector<uint32_t>& taken = scratch.taken;
    if (taken.size() < static_cast<size_t>(std::max(bonds, 0)) + 1 || ++scratch.query == 0) {
        taken.assign(static_cast<size_t>(std::max(bonds, 0)) + 1, 0);
        scratch.query = 1;
    }
    const uint32_t q = scratch.query;
    uint32_t* const stamp = taken.data();
    // Every bond of the grid is within 1 .. g.bond_count, and the stamps cover the table: only
    // a grid built from a longer table has bonds beyond it, which the stamps leave to the
    // duplicate pass after the sort.
    const bool checked = g.bond_count > bonds;
    if (atom >= 1 && static_cast<size_t>(atom) + 1 < g.own_start.size()) {
        for (int32_t k = g.own_start[static_cast<size_t>(atom)]; k < g.own_start[static_cast<size_t>(atom) + 1]; ++k)
            take_once(g.own_bonds[static_cast<size_t>(k)], bonds, stamp, q, out);
    }
    if (g.nx > 0 && std::isfinite(lo_x) && std::isfinite(hi_x) && std::isfinite(lo_y) && std::isfinite(hi_y)) {
        const float band = std::max(1.0e-4f, 1.0e-4f * (std::fabs(lo_x) + std::fabs(hi_x) + std::fabs(lo_y) + std::fabs(hi_y)));
        const int32_t cx0 = cell_index(lo_x - band, g.x0, g.per_cell, g.nx);
        const int32_t cx1 = cell_index(hi_x + band, g.x0, g.per_cell, g.nx);
        const int32_t cy0 = cell_index(lo_y - band, g.y0, g.per_cell, g.ny);
        const int32_t cy1 = cell_index(hi_y + band, g.y0, g.per_cell, g.ny);
        const float qx0 = lo_x - band, qx1 = hi_x + band, qy0 = lo_y - band, qy1 = hi_y + band;
        const QueryBox box{{qx1, -qx0, qy1, -qy0}};
        const CellBond* const entries = g.bonds.data();
        // The cells of one row are one run of g.bonds, visited in the same order cell by cell.
        const size_t nx = static_cast<size_t>(g.nx);
        if (checked) {
            for (int32_t cy = cy0; cy <= cy1; ++cy) {
                const size_t row = static_cast<size_t>(cy) * nx;
                take_meeting(entries, g.start[row + static_cast<size_t>(cx0)],
                             g.start[row + static_cast<size_t>(cx1) + 1], box, bonds, stamp, q, out);
            }
        } else {
            // Every bond of the grid lies within the table (it was built from this table or a
            // longer one), so none needs the range test of take_once. First the runs' bonds whose
            // boxes meet the query box (a box that misses cannot meet it, whichever cells they
            // share), after the atom's own bonds; then those the query took already dropped in
            // place by the stamps.
            const size_t own = out.size();
            append_row_runs(
                g.start.data(), nx, cx0, cx1, cy0, cy1, entries, [](const CellBond& e) { return e.bond; },
                [&](const CellBond& e) { return !misses(e, box); }, out);
            int32_t* const list = out.data() + own;
            int32_t* const met = out.data() + out.size();
            int32_t* kept = list;
            for (const int32_t* at = list; at < met; ++at) {
                const int32_t b = *at;
                *kept = b;
                kept += stamp[b] != q ? 1 : 0;
                stamp[b] = q;
            }
            out.resize(own + static_cast<size_t>(kept - list));
        }
    }
    if (out.size() * 8 < static_cast<size_t>(bonds)) {
        sort_candidates(out);
        if (checked) out.erase(std::unique(out.begin(), out.end()), out.end());
        return;
    }
    // A large box (the reach of a label beside its ball): bond order by marks, in linear
    // time rather than by sorting.
    std::vector<char>& marks = scratch.marks;
    marks.assign(static_cast<size_t>(bonds) + 1, 0);
    for (const int32_t b : out)
        if (b >= 1 && b <= bonds) marks[static_cast<size_t>(b)] = 1;
    out.clear();
    for (int32_t b = 1; b <= bonds; ++b)
        if (marks[static_cast<size_t>(b)] != 0) out.push_back(b);
}

}  // namespace

bool stick_candidates(float lo_x, float hi_x, float lo_y, float hi_y, int32_t atom, std::vector<int32_t>& out,
                      GridScratch& scratch, bool light) {
    out.clear();
    if (renderer.use_plain_scan != 0) return false;
    BondGrid& g = stick_grids.grids[light ? 1 : 0];
    if (!g.built) build_grids(light);
    if (!g.valid) return false;
    const float box[4] = {lo_x, hi_x, lo_y, hi_y};
    if (atom >= 1 && take_gathered(light ? CandidateKind::light_bonds : CandidateKind::view_bonds, atom, box, out))
        return true;
    gather(g, lo_x, hi_x, lo_y, hi_y, atom, out, scratch);
    return true;
}

void prepare_stick_grids() {
    if (renderer.use_plain_scan != 0) return;
    const ParameterBlock& pb = picture_words();
    // As the first ball asks: its light stage first (the view grid built meanwhile), then its
    // view stage.
    const bool light = pb.shading_switch != 0 && pb.shading_code_flag == 0;
    if (light && !stick_grids.grids[1].built) build_grids(true);
    if (!stick_grids.grids[0].built) build_grids(false);
    if (projected_model.bond_count > 0) stick_atom_grid(false);
}

void prepare_every_stick_grid() {
    if (renderer.use_plain_scan != 0) return;
    prepare_stick_grids();
    if (!stick_grids.grids[1].built) build_grids(true);
    if (projected_model.bond_count > 0) stick_atom_grid(true);
}

bool bond_grid_built(bool light) { return stick_grids.grids[light ? 1 : 0].valid; }

void own_bonds_of(int32_t atom, const int32_t*& first, int32_t& count) {
    first = nullptr;
    count = 0;
    for (const BondGrid& g : stick_grids.grids) {
        if (!g.valid || atom < 1 || static_cast<size_t>(atom) + 1 >= g.own_start.size()) continue;
        const int32_t begin = g.own_start[static_cast<size_t>(atom)];
        first = g.own_bonds.data() + begin;
        count = g.own_start[static_cast<size_t>(atom) + 1] - begin;
        return;
    }
}

bool built_grid_candidates(const float (&box)[4], int32_t atom, bool light, std::vector<int32_t>& out,
                           GridScratch& scratch) {
    const BondGrid& g = stick_grids.grids[light ? 1 : 0];
    if (!g.valid) return false;
    gather(g, box[0], box[1], box[2], box[3], atom, out, scratch);
    return true;
}

}  // namespace gittron
