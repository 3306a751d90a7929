// NEIGHB: short contacts between atoms compared with the sum of their van der Waals radii,
// and the bonded partners of each centre with the angles between them.
//
// The contact table finds the partners of a centre in a grid of cells as wide as the
// largest search box and visits them in table order; the bond partners come from per-atom
// bond lists in bond order. Both give exactly what the plain scans of the whole atom and
// bond tables give; the plain scans stay behind neighbour_words.plain_scan as the oracle.
#include "analysis/neighbour_listing.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "analysis/listing_pager.hpp"
#include "analysis/neighbour_lists.hpp"
#include "common/atom_table.hpp"
#include "common/bond_table.hpp"
#include "common/element_table.hpp"
#include "common/model_bond_lists.hpp"
#include "common/parameter_block.hpp"
#include "common/view_block.hpp"
#include "platform/record_format.hpp"
#include "shell/command_reader.hpp"
#include "shell/messages.hpp"
#include "shell/text_lines.hpp"
#include "structure/atom_flags.hpp"
#include "structure/atom_grid.hpp"

namespace gittron {

GITTRON_BLOCK(NeighbourWords, neighbour_words);

namespace {

constexpr float kNoRadius = 0.001f;
// A squared window limit at or above this is not set.
constexpr float kWindowUnset = 1.0e6f;
// The partner radius a contact box allows for beside the centre's own.
constexpr float kPartnerRadiusReach = 2.5f;
constexpr const char* kCodeTexts[] = {"    ", "BOND", "conn", "*   ", "**  ", "*** ", "****"};

bool reduced_radii() { return std::abs(parameters.model_code % 10) == 0; }
float full_radius(int32_t atom) { return atom_table.radius[atom] * (reduced_radii() ? 5.0f : 1.0f); }

// Van der Waals radii of the first 20 element types of the model, in list order.
void build_radius_cache() {
    NeighbourWords& w = neighbour_words;
    w.radius_count = 0;
    const int32_t n = atoms_in_use();
    for (int32_t i = 1; i <= n && w.radius_count < kNeighbourRadiusTypes; ++i) {
        const int32_t e = element_of(i);
        if (e == 1) continue;
        bool cached = false;
        for (int32_t k = 1; k <= w.radius_count && !cached; ++k) cached = w.radius_element[k] == e;
        if (cached) continue;
        float r = full_radius(i);
        for (int32_t z = 1; z <= kElementCount; ++z) {
            if (element_table.symbol_code[z] != e) continue;
            r = static_cast<float>(std::abs(element_table.packed_radii[z]) / 10000) / 1000.0f;
            break;
        }
        ++w.radius_count;
        w.radius_element[w.radius_count] = e;
        w.radius[w.radius_count] = r;
    }
}

// Radius of an atom for the contact test: its element's cached radius, else its own.
float contact_radius(int32_t atom, bool own_radii) {
    if (!own_radii) {
        const NeighbourWords& w = neighbour_words;
        const int32_t e = element_of(atom);
        for (int32_t k = 1; k <= w.radius_count; ++k)
            if (w.radius_element[k] == e) return w.radius[k];
    }
    return full_radius(atom);
}

bool selected(int32_t atom) { return atom_table.element_code[atom] <= 0; }
bool partner_candidate(int32_t j) { return element_of(j) != 1 && atom_table.radius[j] >= kNoRadius; }
int32_t group_of(int32_t atom) { return std::abs(atom_table.label_code[atom]) / kGroupFactor; }
std::string label_of(int32_t atom) { return atom_label_text(element_of(atom), atom_table.label_code[atom]); }

struct ContactSearch {
    int32_t mode = 0;
    float factor = 1.0f;
    bool window = false;
    float max2 = 0.0f, min2 = 0.0f;
    bool own_radii = false;
    bool selection = false;
};

// One listed pair, or code -1 when the pair is not listed.
struct Contact {
    int32_t code = -1;
    float r2 = 0.0f, distance = 0.0f, quotient = 0.0f;
};

Contact test_pair(const ContactSearch& s, int32_t i, int32_t j, float r1, float half_width, const PairCodes& codes) {
    Contact c;
    if (j == i || !partner_candidate(j)) return c;
    const float dx = atom_table.x[j] - atom_table.x[i];
    const float dy = atom_table.y[j] - atom_table.y[i];
    const float dz = atom_table.z[j] - atom_table.z[i];
    if (std::fabs(dx) > half_width || std::fabs(dy) > half_width || std::fabs(dz) > half_width) return c;
    const float d2 = dx * dx + dy * dy + dz * dz;
    const float d = std::sqrt(d2);
    if (d > half_width) return c;
    const float r2 = contact_radius(j, s.own_radii);
    const float quotient = d / std::max(r1 + r2, 1.0e-6f);
    const bool listed = s.window ? (s.max2 >= d2 && d2 >= s.min2) : quotient <= s.factor;
    if (!listed) return c;
    int32_t code = codes.code_of(j);
    if (code != 0) {
        if (s.mode != 0) return c;
    } else {
        if (s.mode != 0 && quotient > 1.0f) return c;
        code = quotient < 0.6f ? 6 : quotient < 0.75f ? 5 : quotient < 0.85f ? 4 : quotient < 1.0f ? 3 : 0;
    }
    c.code = code;
    c.r2 = r2;
    c.distance = d;
    c.quotient = quotient;
    return c;
}

void contact_table(int32_t mode) {
    const CommandReaderBlock& r = command_reader;
    const bool plain = neighbour_words.plain_scan != 0;
    ContactSearch s;
    s.mode = mode;
    s.factor = std::fabs(r.real_arguments[1]);
    if (!(s.factor >= 0.001f)) s.factor = 1.0f - 0.15f * static_cast<float>(mode);
    s.max2 = view_block.selection.max_distance_squared;
    s.min2 = view_block.selection.min_distance_squared;
    s.window = mode == 0 && (s.max2 < kWindowUnset || s.min2 >= 0.001f);
    s.own_radii = r.integer_arguments[2] != 0;
    s.selection = r.hide_mark >= 1;
    if (!s.own_radii) build_radius_cache();

    const int32_t n = atoms_in_use();
    // The box around a centre reaches its own radius plus 2.5 A (the largest radius of the
    // element table), times the factor; in window mode the largest distance of the window.
    std::vector<int32_t> candidates_all;
    for (int32_t j = 1; j <= n; ++j) {
        if (partner_candidate(j)) candidates_all.push_back(j);
    }
    const auto half_width_of = [&](float r1) {
        return s.window ? std::sqrt(s.max2) : (r1 + kPartnerRadiusReach) * s.factor;
    };
    std::vector<int32_t> centres;
    float reach = 0.0f;
    // The grid finds the partners only when every box is a number: test_pair's box of
    // 0 x an infinite factor stops no partner at all.
    bool boxed = true;
    for (int32_t i = 1; i <= n; ++i) {
        const bool centre = s.selection ? selected(i) && atom_table.radius[i] >= kNoRadius : element_of(i) != 1;
        if (!centre) continue;
        centres.push_back(i);
        const float half_width = half_width_of(contact_radius(i, s.own_radii));
        boxed = boxed && !std::isnan(half_width);
        reach = std::max(reach, half_width);
    }
    const BondLists bonds(plain);
    PairCodes codes(bonds);
    std::vector<int32_t> candidates, room;
    std::unique_ptr<AtomGrid> cells;
    if (!plain && boxed && std::isfinite(reach)) cells = std::make_unique<AtomGrid>(candidates_all, reach);

    Pager pager(" ..#1...#2....AT1....AT2.....G1..G2....R1.....R2.......DIST...QUOT..CODE");
    bool any = false;
    for (int32_t i : centres) {
        bonds.partners(i, -1);
        codes.prepare(i);
        const float r1 = contact_radius(i, s.own_radii);
        const float half_width = half_width_of(r1);
        std::span<const int32_t> partners;
        if (cells) {
            // The partners within the centre's box: test_pair skips every other one.
            partners = cells->near(i, 0, half_width, AtomGrid::kNoDistanceLimit, room);
        } else {
            candidates.clear();
            for (int32_t j = 1; j <= n; ++j) candidates.push_back(j);
            partners = candidates;
        }
        for (int32_t j : partners) {
            if (!s.selection && j <= i) continue;
            const Contact c = test_pair(s, i, j, r1, half_width, codes);
            if (c.code < 0) continue;
            any = true;
            RecordWriter w;
            w.i(5, i).i(5, j).x(3).x(1).a(6, label_of(i)).x(1).a(6, label_of(j));
            w.x(1).i(3, group_of(i)).x(1).i(3, group_of(j)).x(2);
            w.x(2).f(5, 3, r1).x(2).f(5, 3, c.r2).x(2).f(7, 3, c.distance).x(1).f(5, 2, c.quotient);
            w.x(2).a(4, kCodeTexts[c.code]);
            show_line(w.str());
            if (!pager.line_done()) return;
        }
    }
    if (!any) WRITS(kMessageNothingFound);
}

// Counts shown lines of the partner listing and pauses at every full page.
class LineCounter {
public:
    bool add(int32_t lines) {
        count_ += lines;
        if (count_ < std::max(parameters.page_length, 1)) return true;
        count_ = 0;
        return listing_goes_on();
    }
    void restart() { count_ = 0; }

private:
    int32_t count_ = 0;
};

struct AngleItem {
    int32_t atom;
    float angle;
};

void partner_table() {
    const CommandReaderBlock& r = command_reader;
    const bool plain = neighbour_words.plain_scan != 0;
    const bool no_angles = r.integer_arguments[1] != 0;
    const bool selection = r.hide_mark >= 1;
    const bool pauses = !no_angles && parameters.page_length <= 100000;
    const BondLists bonds(plain);
    LineCounter lines;
    bool first = true;
    const int32_t n = atoms_in_use();
    for (int32_t i = 1; i <= n; ++i) {
        if (selection ? !selected(i) : element_of(i) == 1) continue;
        if (!first && pauses) {
            if (!listing_goes_on()) return;
            lines.restart();
        }
        first = false;
        WROUT(-1);
        RecordWriter head;
        head.lit(" *** Central atom  ").a(6, label_of(i)).lit(" (#").i(4, i).lit("; G").i(3, group_of(i));
        head.lit(").     [# = atom no., G = group no.]");
        show_line(head.str());
        WROUT(-1);
        if (!lines.add(3)) return;
        bonds.partners(i, 0);
        const BondPartnerList& p = bond_partners;
        const int32_t kept = std::min(p.count, kPartnerLimit);
        for (int32_t k = 1; k <= kept; ++k) {
            const int32_t a = p.atom[k];
            RecordWriter w;
            w.x(1).lit("Bonded to ").a(6, label_of(a)).f(8, 3, p.distance[k]).lit(" (#").i(4, a);
            w.lit("; G").i(3, group_of(a)).lit(")");
            if (k == kept || no_angles) {
                show_line(w.str());
                if (!lines.add(1)) return;
                continue;
            }
            w.lit(".").x(4).lit(" Angles  ").a(6, label_of(a)).lit("- ").a(6, label_of(i)).lit("- ... :");
            show_line(w.str());
            if (!lines.add(1)) return;
            std::vector<AngleItem> items;
            const float lk = std::sqrt(p.dx[k] * p.dx[k] + p.dy[k] * p.dy[k] + p.dz[k] * p.dz[k]);
            for (int32_t m = k + 1; m <= kept; ++m) {
                const float lm = std::sqrt(p.dx[m] * p.dx[m] + p.dy[m] * p.dy[m] + p.dz[m] * p.dz[m]);
                const float dot = p.dx[k] * p.dx[m] + p.dy[k] * p.dy[m] + p.dz[k] * p.dz[m];
                const float cosine = std::clamp(dot / std::max(lk * lm, 0.000001f), -1.0f, 1.0f);
                items.push_back({p.atom[m], std::acos(cosine) * parameters.degrees_per_radian});
            }
            // Groups of three, written two to a line.
            for (std::size_t g = 0; g < items.size(); g += 3) {
                const std::size_t end = std::min(g + 3, items.size());
                for (std::size_t f = g; f < end; f += 2) {
                    RecordWriter a;
                    for (std::size_t q = f; q < std::min(f + 2, end); ++q) {
                        a.x(2).a(6, label_of(items[q].atom)).f(7, 2, items[q].angle).lit(" (#");
                        a.i(4, items[q].atom).lit("); ");
                    }
                    show_line(a.str());
                    if (!lines.add(1)) return;
                }
            }
        }
    }
}

}  // namespace

void NEIGHB(int32_t mode) {
    if (mode <= 2) {
        contact_table(std::max(mode, 0));
    } else {
        partner_table();
    }
}

}  // namespace gittron
