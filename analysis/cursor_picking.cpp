// FINDA 7-9: picking atoms and bonds with the cursor. Every click toggles the frontmost ball
// or the stick under the cursor; with the listing on, the last picked atoms are listed with
// their distance, bond angle and dihedral angle.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>

#include "analysis/selection_internal.hpp"
#include "analysis/selection_projection.hpp"
#include "analysis/selection_words.hpp"
#include "common/atom_table.hpp"
#include "common/bond_table.hpp"
#include "common/control_block.hpp"
#include "common/device_table.hpp"
#include "common/model_flag_words.hpp"
#include "common/palette.hpp"
#include "common/parameter_block.hpp"
#include "common/scale_words.hpp"
#include "common/selection_lists.hpp"
#include "devices/cursor.hpp"
#include "shell/hooks.hpp"
#include "shell/messages.hpp"
#include "shell/text_lines.hpp"
#include "structure/atom_flags.hpp"
#include "structure/picture_scale.hpp"

namespace gittron {

namespace {

constexpr int32_t kEndPicking = 1;     // cursor state that ends picking (Esc)
constexpr int32_t kRestartChain = 13;  // cursor state that empties the picked chain (right button)
constexpr float kNoHit = 100000.0f;
constexpr float kThinnestBall = 0.068f;  // smallest pickable ball radius, cm on the page
constexpr float kSameAtom = 0.001f;

struct Hit {
    float best = kNoHit;           // ball: squared cursor distance; stick: distance from its axis
    float front = -kNoHit;         // depth of the frontmost ball point under the cursor
    int32_t item = 0;              // atom number, or minus the bond number
};

// Projected ball of atom i with its radius raised to what can still be hit.
bool pickable_ball(int32_t i, float thinnest, ProjectedAtom& a) {
    if (!project_atom(i, a)) return false;
    a.radius = std::max(a.radius, thinnest);
    return true;
}

void find_ball(float cx, float cy, float thinnest, Hit& hit) {
    const int32_t n = atoms_in_use();
    for (int32_t i = 1; i <= n; ++i) {
        ProjectedAtom a;
        if (atom_table.colour_code[i] < 0 || !pickable_ball(i, thinnest, a)) continue;
        const float r = a.radius;
        if (std::fabs(cx - a.x) > r || std::fabs(cy - a.y) > r) continue;
        const float d2 = (a.x - cx) * (a.x - cx) + (a.y - cy) * (a.y - cy);
        if (!(d2 < r * r)) continue;
        const float front = std::sqrt(r * r - d2) + a.depth;
        if (front >= hit.front) {
            hit.front = front;
            hit.best = d2;
            hit.item = i;
        }
    }
}

// The stick of bond b under the cursor: its visible part between the two balls, within its
// radius of the axis.
void find_stick(int32_t b, float cx, float cy, float thinnest, Hit& hit) {
    const int32_t code = bond_table.bond_code[b];
    const int32_t i = bond_first_atom(code), j = bond_second_atom(code);
    const int32_t n = atoms_in_use();
    if (i < 1 || i > n || j < 1 || j > n) return;
    if (atom_table.colour_code[i] < 0 || atom_table.colour_code[j] < 0) return;
    ProjectedAtom a1, a2;
    if (!pickable_ball(i, thinnest, a1) || !pickable_ball(j, thinnest, a2)) return;
    const float whole = std::fabs(bond_table.bond_radius[b]);
    float rho = whole - std::trunc(whole);
    rho /= (a1.divisor + a2.divisor) * 0.5f;
    if (cx < std::min(a1.x, a2.x) - rho || cx > std::max(a1.x, a2.x) + rho) return;
    if (cy < std::min(a1.y, a2.y) - rho || cy > std::max(a1.y, a2.y) + rho) return;
    float dx = a2.x - a1.x;
    if (std::fabs(dx) < 0.0001f) dx = dx < 0.0f ? -0.0001f : 0.0001f;
    const float dy = a2.y - a1.y, dz = a2.depth - a1.depth;
    const float l2 = std::sqrt(dx * dx + dy * dy), l3 = std::sqrt(dx * dx + dy * dy + dz * dz);
    const float c = dz * rho / l3;
    float start = l2 * a1.radius / l3 - c, end = l2 * a2.radius / l3 + c;
    if (dz > 0.0f) {
        end = a2.radius > rho ? a2.radius : end - 2.0f * c;
    } else {
        start = a1.radius > rho ? a1.radius : start - 2.0f * c;
    }
    const float g = (l2 - start - end) * 0.5f;
    const float mx = a1.x + (g + start) / l2 * dx, my = a1.y + (g + start) / l2 * dy;
    if (g * g < (cx - mx) * (cx - mx) + (cy - my) * (cy - my)) return;
    const float m = dy / dx;
    const float off_axis = std::fabs(cy - m * cx - (a1.y - m * a1.x)) / std::sqrt(m * m + 1.0f);
    if (off_axis <= rho && off_axis <= hit.best) {
        hit.best = off_axis;
        hit.item = -b;
    }
}

struct Vec {
    double x, y, z;
};
Vec position(int32_t i) { return {atom_table.x[i], atom_table.y[i], atom_table.z[i]}; }
Vec minus(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double length(Vec a) { return std::sqrt(dot(a, a)); }
double degrees(double cosine) { return std::acos(std::clamp(cosine, -1.0, 1.0)) * 180.0 / std::numbers::pi; }

// Lists the picked atom with the chain of the atoms picked before it; false when the pick
// repeats the chain's last atom.
bool list_pick(int32_t atom) {
    PickedChain& chain = picked_chain;
    MessageBlock& m = message_block;
    if (chain.listing_switch == 1) {
        show_line(" Name......No....Dist...Angle...Dihdr");
        chain.listing_switch = -1;
    }
    m.message_ints[1] = atom;
    if (chain.length > 0) {
        const int32_t last = chain.atoms[chain.length];
        if (std::fabs(atom_table.x[atom] - atom_table.x[last]) <= kSameAtom &&
            std::fabs(atom_table.y[atom] - atom_table.y[last]) <= kSameAtom &&
            std::fabs(atom_table.z[atom] - atom_table.z[last]) <= kSameAtom)
            return false;
    }
    if (chain.length == kPickedChainCapacity) {
        for (int32_t k = 1; k < kPickedChainCapacity; ++k) chain.atoms[k] = chain.atoms[k + 1];
        chain.length -= 1;
    }
    chain.atoms[++chain.length] = atom;
    const int32_t len = chain.length;
    std::array<Vec, 5> p{};
    for (int32_t k = 1; k <= len; ++k) p[static_cast<std::size_t>(k)] = position(chain.atoms[k]);
    const auto at = [&](int32_t k) { return p[static_cast<std::size_t>(k)]; };
    m.message_reals[1] = 0.0f;
    m.message_reals[2] = 0.0f;
    if (len >= 2) {
        const double d = length(minus(at(len), at(len - 1)));
        m.message_ints[2] = static_cast<int32_t>(std::trunc(1000.0 * d));
    }
    if (len >= 3) {
        const Vec u = minus(at(len), at(len - 1)), w = minus(at(len - 1), at(len - 2));
        const double lu = length(u), lw = length(w);
        m.message_reals[1] = lu < 0.000001 || lw < 0.000001 ? 0.0f : static_cast<float>(degrees(-dot(u, w) / (lu * lw)));
    }
    if (len == 4) {
        const Vec u = minus(at(4), at(3)), w = minus(at(3), at(2)), t = minus(at(2), at(1));
        const Vec pn = cross(w, u), qn = cross(t, w);
        const double lp = length(pn), lq = length(qn);
        double dihedral = 0.0;
        if (lp >= 0.000001 && lq >= 0.000001) {
            // Signed as usual in a right-handed frame (the view frame is one): positive when
            // the far bond turns clockwise from the near one, seen along the middle bond.
            dihedral = degrees(dot(pn, qn) / (lp * lq));
            if (dot(qn, u) < 0.0) dihedral = -dihedral;
        }
        m.message_reals[2] = static_cast<float>(dihedral);
    }
    m.message_ints[3] = len;
    return true;
}

void toggle_stick(int32_t b) {
    int32_t& code = bond_table.bond_code[b];
    code = -code;
    selection_reader.selected_bonds += code < 0 ? 1 : -1;
    message_block.message_ints[1] = code < 0 ? -b : b;
    message_block.message_ints[3] = 0;
    WRITS(kMessageBondItem);
}

void toggle_ball(int32_t i) {
    int32_t& e = atom_table.element_code[i];
    e = -e;
    append_found_atom(i);
    selection_reader.selected_atoms += e < 0 ? 1 : -1;
    MessageBlock& m = message_block;
    m.message_ints[1] = e < 0 ? -i : i;
    parameters.label_atom_word = i;
    LISTHR();
    m.atom_label_text = label_words.label_text.full();
    if (picked_chain.listing_switch == 0) {
        m.message_ints[3] = 0;
        WRITS(kMessageAtomItem);
    } else if (list_pick(i)) {
        WRITS(kMessageAtomItem);
    }
}

}  // namespace

void pick_with_cursor(int mode) {
    hooks.SFINTA(PanelStatus::command_waits);
    FoundAtomList& found = found_atoms;
    found.count = 0;
    for (int32_t k = 1; k <= kFoundAtomCapacity; ++k) found.atoms[k] = 0;
    FACBER(1);
    hooks.TXTWDW(1);
    for (;;) {
        CURSOR(1);
        const int32_t state = control_block.status;
        if (state == kEndPicking) break;
        if (state == kRestartChain) picked_chain.length = 0;
        hooks.RENCUR(0);
        const ColourTables& c = colour_tables;
        const float scale = c.plot_scale != 0.0f ? c.plot_scale : 1.0f;
        const float cx = (static_cast<float>(device_table.cursor_device_x) - c.plot_origin_x) / scale;
        const float cy = (static_cast<float>(device_table.cursor_device_y) - c.plot_origin_y) / scale;
        const float magnification = scale_factor() > 0.001f ? scale_factor() : 1.0f;
        const float thinnest = kThinnestBall / magnification;
        Hit hit;
        if (mode != 8) find_ball(cx, cy, thinnest, hit);
        if (mode != 7) for_each_bond([&](int32_t b) { find_stick(b, cx, cy, thinnest, hit); });
        if (hit.best > 99999.0f) continue;
        if (hit.item < 0) {
            toggle_stick(-hit.item);
        } else {
            toggle_ball(hit.item);
        }
    }
    control_block.status = 0;
    FACBER(2);
}

}  // namespace gittron
