// FINDRG: the atoms and bonds whose projected positions lie inside the region polygon.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "analysis/selection.hpp"
#include "analysis/selection_projection.hpp"
#include "analysis/selection_words.hpp"
#include "common/atom_table.hpp"
#include "common/bond_table.hpp"
#include "common/selection_lists.hpp"
#include "structure/picture_scale.hpp"

namespace gittron {

namespace {

// Serves two purposes: vertices closer than this count as one point, and no edge crossing is taken
// further left than this.
constexpr float kSameVertex = 0.0001f;

// Even-odd test: the number of edges that a ray from (x, y) to the right crosses.
bool inside(const std::vector<float>& px, const std::vector<float>& py, float x, float y) {
    bool in = false;
    for (std::size_t k = 0; k + 1 < px.size(); ++k) {
        const float y1 = py[k], y2 = py[k + 1];
        // Edges that miss the height of the point are passed over, and so are nearly level ones,
        // whose slope would divide by almost zero. With the square (1,1), (3,1), (3,3), (1,3),
        // (1,1) and the point (2,2), only the edge at x = 3 toggles the flag, so the point is
        // inside.
        if (y < std::min(y1, y2) || y > std::max(y1, y2) || std::fabs(y2 - y1) < 0.000001f) continue;
        const float crossing = std::max(px[k] + (px[k + 1] - px[k]) / (y2 - y1) * (y - y1), kSameVertex);
        if (crossing > x) in = !in;
    }
    return in;
}

}  // namespace

void FINDRG() {
    RegionPolygon& g = region_polygon;
    const int32_t count = std::min(g.count, kRegionPolygonCapacity);
    if (count <= 0) return;
    FACBER(1);
    // Vertices count from 1. The closing vertex goes into the shared polygon, so a second call
    // finds it closed and does not let it grow again.
    if (std::fabs(g.x[count] - g.x[1]) > kSameVertex || std::fabs(g.y[count] - g.y[1]) > kSameVertex) {
        if (count < kRegionPolygonCapacity) {
            g.count = count + 1;
            g.x[count + 1] = g.x[1];
            g.y[count + 1] = g.y[1];
        }
    }
    std::vector<float> px, py;
    for (int32_t k = 1; k <= std::min(g.count, kRegionPolygonCapacity); ++k) {
        px.push_back(g.x[k]);
        py.push_back(g.y[k]);
    }
    // A full polygon that is still open is closed here without storing the vertex.
    if (px.back() != px.front() || py.back() != py.front()) {
        px.push_back(px.front());
        py.push_back(py.front());
    }

    const int32_t n = atoms_in_use();
    std::vector<char> in(static_cast<std::size_t>(n) + 1, 0);
    for (int32_t i = 1; i <= n; ++i) {
        float x = 0.0f, y = 0.0f;
        if (atom_table.colour_code[i] >= 0 && device_position(i, x, y)) in[static_cast<std::size_t>(i)] = inside(px, py, x, y);
    }
    SelectionReaderWords& s = selection_reader;
    const int32_t state = selection_state();
    // State 1 marks atoms only, 2 bonds only, and other values both; region_words sets it before
    // the call.
    if (state != 2) {
        for (int32_t i = 1; i <= n; ++i) {
            int32_t& e = atom_table.element_code[i];
            if (in[static_cast<std::size_t>(i)] == 0 || e < 0) continue;
            e = -e;
            s.selected_atoms += 1;
        }
    }
    if (state != 1) {
        for_each_bond([&](int32_t b) {
            int32_t& code = bond_table.bond_code[b];
            const int32_t a1 = bond_first_atom(code), a2 = bond_second_atom(code);
            // A bond needs both ends inside. One that is already negative is left alone, since a
            // second sign change would unselect it and count it twice.
            if (a1 < 1 || a1 > n || a2 < 1 || a2 > n || code < 0) return;
            if (in[static_cast<std::size_t>(a1)] == 0 || in[static_cast<std::size_t>(a2)] == 0) return;
            code = -code;
            s.selected_bonds += 1;
        });
    }
    FACBER(2);
}

}  // namespace gittron
