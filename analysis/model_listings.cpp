/*
 * Prints the atom and bond tables of the model and sends each LIST code to the table, writer or
 * other listing that serves it. Both tables walk the shared atom_table or bond_table from entry 1,
 * build one fixed-width row per kept entry and hand it to show_line, then ask the pager whether to
 * go on. The atom table first calls cell_corners_usable, whose TRANSF(1) call also fills the cell
 * edges, and only then asks TRANSF(2) for the crystal coordinates of each row. Colour codes are
 * split the same way for both tables.
 */
#include "analysis/model_listings.hpp"

#include "analysis/listing_hooks.hpp"
#include "analysis/listing_pager.hpp"
#include "analysis/model_listings_internal.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

#include "analysis/own_data_set_writer.hpp"
#include "common/atom_table.hpp"
#include "common/bond_table.hpp"
#include "common/limits.hpp"
#include "common/parameter_block.hpp"
#include "common/view_block.hpp"
#include "platform/record_format.hpp"
#include "shell/command_reader.hpp"
#include "shell/messages.hpp"
#include "shell/text_lines.hpp"
#include "structure/atom_flags.hpp"
#include "structure/view_transform.hpp"

namespace gittron {

ListingHooks listing_hooks;

namespace {

// An atom with a radius below this gets a star in the atom table, and so does a bond with such an
// atom at either end.
constexpr float kTinyRadius = 0.00008f;

char sign_char(bool on) { return on ? '+' : '-'; }

// The sign is dropped first, so a negative label code gives the same group as a positive one.
int32_t group_of(int32_t label_code) { return std::abs(label_code) / kGroupFactor; }

// The column positions mirror the field widths in list_atoms, so a width changed there must be
// changed here too. The letters F$PLWIET stand over the eight signs of a row.
std::string atom_heading() {
    RecordWriter w;
    w.lit(" ....#.ATOM....G.F$PLWIET");
    for (char c : {'X', 'Y', 'Z'}) w.lit("......").a(1, std::string(1, c));
    w.lit("...");
    for (char c : {'u', 'v', 'w'}) w.lit("....").a(1, std::string(1, c)).lit(".");
    w.lit("...R..C...D");
    return w.str();
}

void list_atoms() {
    const bool selection = command_reader.hide_mark != 0;
    // Settled once before the loop; without a usable cell the message appears and the table still
    // follows, with u, v and w left blank.
    const bool crystal = cell_corners_usable();
    if (!crystal) WRITS(kMessageNoInformation);
    Pager pager(atom_heading());
    TransformationReference& ref = view_block.reference;
    const int32_t n = atoms_in_use();
    for (int32_t i = 1; i <= n; ++i) {
        const int32_t element = atom_table.element_code[i];
        // With hide_mark at 0 all atoms except those of element code 1 are listed; otherwise only
        // codes of 0 or below. Code 6 is thus listed only without a selection, code -6 in both
        // cases.
        if (!((!selection && element != 1) || element <= 0)) continue;
        const int32_t flags = atom_table.flag_word[i];
        const int32_t colour = atom_table.colour_code[i];
        RecordWriter w;
        w.i(6, i).a(1, atom_table.radius[i] < kTinyRadius ? "*" : " ");
        w.a(6, atom_label_text(element_of(i), atom_table.label_code[i])).lit("'");
        w.i(2, group_of(atom_table.label_code[i])).x(1);
        // The order must stay that of the letters F$PLWIET in the heading.
        const std::array<bool, 8> marks = {colour > 0,
                                           flags < 0,
                                           flag_is_set(flags, kFlagPlane),
                                           flag_is_set(flags, kFlagLine),
                                           atom_table.label_position[i] != 0,
                                           flag_is_set(flags, kFlagIonic),
                                           flag_is_set(flags, kFlagExpand),
                                           flag_is_set(flags, 14)};
        for (bool m : marks) w.a(1, std::string(1, sign_char(m)));
        w.f(7, 2, atom_table.x[i]).f(7, 2, atom_table.y[i]).f(7, 2, atom_table.z[i]).x(2);
        if (crystal) {
            // TRANSF(2) takes its atom from this shared field and leaves the result in ref.vector,
            // so the index has to be set before each call.
            ref.atom = i;
            TRANSF(2);
            for (int k = 1; k <= 3; ++k) w.f(6, 3, ref.vector[k]);
        } else {
            // Fills the space of three 6-wide coordinates, which keeps the R, C and D columns in
            // place.
            w.x(18);
        }
        w.f(5, 2, atom_table.radius[i]).i(3, shown_main_colour(colour)).i(4, shade_of(colour));
        show_line(w.str());
        if (!pager.line_done()) return;
    }
}

void list_bonds() {
    const bool selection = command_reader.hide_mark != 0;
    Pager pager("  ...No....#1....#2...AT.1....AT.2...G1.G2...B$MT....DIST.....TH...C...D..F.");
    const int32_t atoms = atoms_in_use();
    // A plain loop rather than for_each_bond: the listing stops at a page pause.
    const int32_t slots = bond_slots_in_use();
    for (int32_t b = 1; b <= slots; ++b) {
        const int32_t code = bond_table.bond_code[b];
        // A code of 0 is an empty slot; the number shown is the slot index, so it can jump between
        // rows.
        if (code == 0) continue;
        const int32_t first = bond_first_atom(code);
        const int32_t second = bond_second_atom(code);
        // Both ends are checked before they index the atom arrays below.
        if (first < 1 || first > atoms || second < 1 || second > atoms) continue;
        // Without a selection only the first atom's element is tested, and a negative bond code is
        // listed regardless; with a selection only negative codes pass.
        if (!((!selection && element_of(first) != 1) || code < 0)) continue;
        const float radius = bond_table.bond_radius[b];
        const int32_t kind = bond_table.kind_flag[b];
        const int32_t style = bond_table.style_code[b];
        const float dx = atom_table.x[first] - atom_table.x[second];
        const float dy = atom_table.y[first] - atom_table.y[second];
        const float dz = atom_table.z[first] - atom_table.z[second];
        // One float carries three columns: the sign goes under M, the fraction under TH and the
        // whole part, at least 1, under F. A value of -3.15 shows +, 0.150 and 3; 0.15 shows -,
        // 0.150 and 1.
        const float magnitude = std::fabs(radius);
        RecordWriter w;
        w.x(1).i(6, b).i(6, first).i(6, second).x(3);
        w.a(6, atom_label_text(element_of(first), atom_table.label_code[first])).lit("= ");
        w.a(6, atom_label_text(element_of(second), atom_table.label_code[second]));
        w.i(3, group_of(atom_table.label_code[first])).i(3, group_of(atom_table.label_code[second])).x(4);
        w.a(1, std::string(1, sign_char(kind < 0))).a(1, std::string(1, sign_char(radius < 0)));
        w.a(1, std::string(1, sign_char(std::abs(kind) > 2)));
        w.f(8, 3, std::sqrt(dx * dx + dy * dy + dz * dz));
        const bool tiny = atom_table.radius[first] < kTinyRadius || atom_table.radius[second] < kTinyRadius;
        w.a(1, tiny ? "*" : " ").f(6, 3, magnitude - std::trunc(magnitude));
        w.i(4, shown_main_colour(style)).i(4, shade_of(style));
        w.i(3, std::max(static_cast<int32_t>(magnitude), 1));
        show_line(w.str());
        if (!pager.line_done()) return;
    }
}

}  // namespace

// The thousands hold the main colour: -12345 gives 12, and 100250 gives 100 and so 99.
int32_t shown_main_colour(int32_t colour_code) {
    const int32_t main = std::abs(colour_code) / 1000;
    return main == 100 ? 99 : main;
}
// The last three digits, whatever the sign: -12345 gives 345.
int32_t shade_of(int32_t colour_code) { return std::abs(colour_code) % 1000; }

bool cell_corners_usable() {
    std::array<bool, 4> found{};
    const int32_t n = atoms_in_use();
    for (int32_t i = 1; i <= n; ++i) {
        if (element_of(i) != 1) continue;
        // Sign and group part fall away, so a label code of -20003 counts as corner 3.
        const int32_t serial = std::abs(atom_table.label_code[i]) % 10000;
        if (serial >= 1 && serial <= 4) found[static_cast<std::size_t>(serial - 1)] = true;
    }
    // Leaves before TRANSF(1) when a corner is absent, so the edges are not set up in that case.
    if (!std::all_of(found.begin(), found.end(), [](bool f) { return f; })) return false;
    TRANSF(1);
    const auto& e = transform_words.edge;
    // Scalar triple product of the three edges, whose components sit at indexes 1 to 3. Edges in
    // one plane give 0, and the small threshold below absorbs rounding.
    const double volume = static_cast<double>(e[0][1]) * (e[1][2] * e[2][3] - e[1][3] * e[2][2]) -
                          static_cast<double>(e[0][2]) * (e[1][1] * e[2][3] - e[1][3] * e[2][1]) +
                          static_cast<double>(e[0][3]) * (e[1][1] * e[2][2] - e[1][2] * e[2][1]);
    return std::fabs(volume) > 1e-6;
}

// The last digit picks the listing. The sign matters only to the two writers and the tens only to
// the colours: -4 writes with the negative layout, 39 shows the ramp of colour 3 and 9 the hue
// table.
void LIST(int32_t& code) {
    switch (std::abs(code) % 10) {
        case 1:
            write_own_atom_cards(code < 0);
            break;
        case 4:
            write_own_bond_and_parameter_cards(code < 0);
            break;
        case 0:
        case 2:
            list_atoms();
            break;
        case 3:
            list_bonds();
            break;
        case 5:
            list_files_and_device();
            break;
        case 6:
            list_data_set();
            break;
        case 7:
            list_picture_geometry();
            break;
        case 8:
            list_view_direction();
            break;
        case 9:
            list_colours(std::abs(code) / 10);
            break;
        default:
            break;
    }
}

}  // namespace gittron
