/*
 * Turns the cards of a data set into the atom and bond tables of the model. The reader leaves card
 * values in the shared items and calls PREPA with a step code; steps that work on one atom, on
 * corners or on a block to remove go through PREHR. Atoms, symmetry copies and packing work in the
 * coordinates of the cards, and the end of the data set converts them, has bonds searched unless
 * they were given, reports, centres and transforms. Running counts tell the filled slots, while
 * attempted counts go on past the table limit so that an overflow can be reported.
 * model_begin_data_set has to come before the first card of each data set.
 */
#include "structure/model_builder.hpp"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <cstdlib>
#include <string>

#include "common/atom_table.hpp"
#include "common/bond_table.hpp"
#include "common/card_numbers.hpp"
#include "common/control_block.hpp"
#include "common/model_card_values.hpp"
#include "common/model_dataset.hpp"
#include "common/model_flag_words.hpp"
#include "common/parameter_block.hpp"
#include "platform/record_format.hpp"
#include "platform/runtime_units.hpp"
#include "shell/hooks.hpp"
#include "structure/atom_flags.hpp"
#include "structure/bond_search.hpp"
#include "structure/duplicate_index.hpp"
#include "structure/element_data.hpp"
#include "structure/model_messages.hpp"
#include "structure/packing.hpp"

namespace gittron {

// Carries what one PREPA call leaves for a later one: whether bonds were given, the corner cards
// dropped so far, the central atom and the duplicate grid.
GITTRON_BLOCK(ModelBuilderState, model_builder);

namespace {

// Fractional positions of the unit-cell corners 1-8.
constexpr float kCornerPosition[8][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0},
                                         {0, 1, 1}, {1, 0, 1}, {1, 1, 0}, {1, 1, 1}};

// Truncation toward zero of a card value; values that do not fit an integer give 0.
int32_t trunc_value(float v) {
    // Converting a float outside the integer range is undefined in C++, so such values and NaN are
    // caught first; 3.9 gives 3 and -3.9 gives -3.
    if (!std::isfinite(v) || std::fabs(v) >= 2.1e9f) return 0;
    return static_cast<int32_t>(v);
}


// The same items hold card fields, then a 3x4 operator by rows, then the cell matrix, so each step
// must use them before the next one fills them.
float& item(int k) { return card_values.item[k]; }

int32_t clamp_count(int32_t n) { return std::clamp(n, 0, kAtomLimit); }

// The limit line; the count's field (I5) widens to hold a count above 99,999 in full.
void show_limit_line(int32_t attempted, const char* what) {
    const int width = std::max(5, static_cast<int>(std::to_string(attempted).size()));
    RecordWriter line;
    line.x(1).lit("***").i(width, attempted).x(1).a(4, what).lit("s: (Maximum: ").i(5, kAtomLimit).lit(") ***");
    model_show_line(line.str());
}

void write_output_record(const std::string& record) {
    write_record(control_block.output_data_set_unit, record);
}

// Corner count, corner state and edge count of the model as it stands.
void recount_corners_and_edges() {
    int32_t corners = 0;
    for (int32_t a = 1; a <= atom_table.atom_count; ++a) {
        // Symmetry copies carry a negative element code until the data set ends, so the sign is
        // ignored here.
        if (std::abs(atom_table.element_code[a]) == 1) ++corners;
    }
    int32_t edges = 0;
    for (int32_t b = 1; b <= bond_table.bond_count; ++b) {
        // A zero bond code is an empty entry, and a negative style marks a cell edge.
        if (bond_table.bond_code[b] != 0 && bond_table.style_code[b] < 0) ++edges;
    }
    data_set.corner_count = corners;
    data_set.edge_count = edges;
    data_set.corner_state = corners > 0 ? 1 : 0;
}

void finish_data_set() {
    // Every loop over the data set starts at first_atom, so moving it past the last atom ends the
    // access to these atoms; this must stay the last step. The next data set is then appended
    // behind them.
    data_set.first_atom = atom_table.atom_count + 1;
    const int32_t before = control_block.clock;
    model_read_clock();
    data_set.elapsed_time = static_cast<float>(control_block.clock - before) / 1000.0f;
}

// Rejection takes back only the data set being read: the model keeps what it held before
// (nothing for a fresh data set), never atoms in fractional units or bonds to them.
void reject_data_set() {
    model_show_line("      *** Data Set Rejected ***");
    // first_atom above 1 means that earlier atoms are in the model. store_bonds does not touch
    // bond_table.bond_count, so in that case it still counts the earlier bonds and can stay.
    const bool appended = data_set.first_atom > 1;
    atom_table.atom_count = clamp_count(data_set.first_atom - 1);
    if (!appended) bond_table.bond_count = 0;
    bond_table.bond_count = std::min(bond_table.bond_count, kAtomLimit);
    // Running and attempted counts return to the kept model too, or the next data set would start
    // with the rejected entries and could be rejected in turn.
    data_set.running_atom_count = atom_table.atom_count;
    data_set.attempted_atom_count = atom_table.atom_count;
    data_set.running_bond_count = bond_table.bond_count;
    data_set.attempted_bond_count = bond_table.bond_count;
    recount_corners_and_edges();
    finish_data_set();
}

void too_many_atoms() {
    model_make_room(3);
    model_show_line("");
    // The attempted count has to be shown before the rejection, which overwrites it.
    show_limit_line(data_set.attempted_atom_count, "atom");
    reject_data_set();
}

// Stores the values of a new atom n (the caller checked the capacity).
void set_corner_values(int32_t n, int32_t serial, float x, float y, float z) {
    atom_table.element_code[n] = 1;
    atom_table.label_code[n] = serial;
    atom_table.radius[n] = kCornerRadius;
    atom_table.colour_code[n] = kCornerColour;
    atom_table.flag_word[n] = kFlagOffset;
    atom_table.label_position[n] = 0;
    atom_table.tolerance_factor[n] = 0.0f;
    atom_table.element_radius[n] = kCornerRadius;
    atom_table.x[n] = x;
    atom_table.y[n] = y;
    atom_table.z[n] = z;
}

void add_corner(int32_t serial, float x, float y, float z) {
    // Counted even when the table is full: the attempted count then exceeds the limit, and the end
    // of the data set reports and rejects it.
    ++data_set.attempted_atom_count;
    if (data_set.running_atom_count >= kAtomLimit) return;
    const int32_t n = ++data_set.running_atom_count;
    set_corner_values(n, serial, x, y, z);
    ++data_set.corner_count;
}

// Label position word from the card's own values: high half x 100,000 + low half.
int32_t label_position_from_card() {
    // A float holds every integer only up to 16,777,216, so the word comes in two items: 123 and
    // 45678 give 12345678. A sum outside 32 bits gives 0, the value for no placement.
    const int64_t high = card_integer(item(9));
    const int64_t low = trunc_value(item(10));
    const int64_t word = high * 100000 + low;
    if (word > INT32_MAX || word < INT32_MIN) return 0;
    return static_cast<int32_t>(word);
}

// Stores one atom card in slot running_atom_count, which the caller must already have raised
// together with the attempted count. Items 1-5 are element, serial and coordinates. A negative
// code leaves the label position at 0.
void store_atom(int32_t code) {
    // An atom card after bond cards takes the mark back, so the end of the data set converts
    // coordinates and searches bonds again.
    model_builder.bonds_given = 0;
    const int32_t e = trunc_value(item(1));
    // This value in item 12 marks a card that brings its own radius, colour and flags in items
    // 6-8; otherwise they come from the element data.
    const bool explicit_values = trunc_value(item(12)) == 2727;
    const int32_t serial = trunc_value(item(2));

    // A corner card while the model has corners: dropped, later atom numbers close up.
    if (e == 1 && serial <= 9 && data_set.corner_state == 1) {
        // Takes back the counts that the caller raised for this card.
        --data_set.running_atom_count;
        --data_set.attempted_atom_count;
        if (model_builder.dropped_run == 0 && model_builder.dropped_records < kAtomLimit) {
            const int32_t r = ++model_builder.dropped_records;
            // Position is the number of atoms of this data set kept before the run. If atoms 1-5
            // are kept and cards 6 and 7 are corners, the record ends up with position 5 and count
            // 2, from which store_bonds turns atom number 8 into 6.
            model_builder.dropped_position[r] = data_set.running_atom_count - data_set.first_atom + 1;
        }
        // Corner cards in direct succession share one record, whose count is rewritten as the run
        // grows.
        ++model_builder.dropped_run;
        if (model_builder.dropped_records > 0) {
            model_builder.dropped_count[model_builder.dropped_records] = model_builder.dropped_run;
        }
        return;
    }
    const int32_t n = data_set.running_atom_count;
    if (n < 1 || n > kAtomLimit) {  // counted only; the end of the data set rejects it
        atom_table.atom_count = clamp_count(data_set.running_atom_count);
        return;
    }
    atom_table.x[n] = item(3);
    atom_table.y[n] = item(4);
    atom_table.z[n] = item(5);
    atom_table.label_position[n] = 0;
    if (explicit_values) {
        atom_table.radius[n] = item(6);
        atom_table.colour_code[n] = card_integer(item(7));
        atom_table.flag_word[n] = flag_word_from_card(card_integer(item(8)));
        // Layouts before 96 get both marker flags cleared, whatever the card's flag word holds.
        if (data_set.layout_version < 96) {
            atom_table.flag_word[n] = with_flag(atom_table.flag_word[n], kFlagMarker, false);
            atom_table.flag_word[n] = with_flag(atom_table.flag_word[n], kFlagMarker2, false);
        }
        if (code >= 0) atom_table.label_position[n] = label_position_from_card();
        // Element data for the bond criterion, so a later search reads no stale values.
        atom_table.tolerance_factor[n] = e == 1 ? 0.0f : tolerance_factor_of_entry(element_entry(e));
        atom_table.element_radius[n] = atom_table.radius[n];
    }
    if (e == 1) {
        // Corner state 0 means no corners, 1 that the model has them, and 2 that this data set
        // brings its own, from which the cell is later worked out.
        if (serial <= 9 && data_set.corner_state != 1) data_set.corner_state = 2;
        ++data_set.corner_count;
        if (!explicit_values) set_corner_values(n, serial, item(3), item(4), item(5));
    } else if (!explicit_values) {
        // IDATM needs the ionic choice in place before the call; the lines after it build on the
        // element radius and colour code held for the atom, so they cannot move above it.
        flag_call.answer = data_set.ionic_switch != 0 ? 1 : 0;
        int32_t mode = 0, element = e, atom = n;
        IDATM(mode, element, atom);
        atom_table.radius[n] = atom_table.element_radius[n];
        // The molecule number rides above the colour as a multiple of kGroupFactor until
        // settle_radii_and_colours strips it. The sum is formed in 64 bits, and one that does not
        // fit leaves the plain colour.
        const int64_t colour = static_cast<int64_t>(atom_table.colour_code[n]) +
                               static_cast<int64_t>(data_set.molecule_number) * kGroupFactor;
        if (colour <= INT32_MAX && colour >= INT32_MIN) atom_table.colour_code[n] = static_cast<int32_t>(colour);
        int32_t flags = kDefaultAtomFlags + (data_set.ionic_switch != 0 ? 128 : 0);
        const int32_t selector = data_set.marker_flag_selector;
        // Selector 1 sets flag 11 and selector 2 sets flag 12.
        if (selector == 1 || selector == 2) flags = with_flag(flags, 10 + selector, true);
        if (data_set.flag16_switch != 0) flags = with_flag(flags, kFlagNoSymmetry, true);
        atom_table.flag_word[n] = flags;
    }
    atom_table.element_code[n] = e;
    atom_table.label_code[n] = serial;
    if (e != 1) {
        int32_t with_group = 0;
        // Only a serial below kGroupFactor gets the current group; a larger one already has a
        // group part and stays as read, as does one for which no label code can be made.
        if (serial / kGroupFactor == 0 && serial >= 0 &&
            make_label_code(data_set.current_group, serial, with_group)) {
            atom_table.label_code[n] = with_group;
        }
        // An atom that is not a corner ends the run, so the next dropped corner opens a new record
        // with its own position.
        model_builder.dropped_run = 0;
    }
    atom_table.atom_count = clamp_count(data_set.running_atom_count);
}

void symmetry_copies() {
    // The end is fixed before copies are added. Otherwise the loop would apply the operator to its
    // own copies; with 10 atoms, one pass makes at most 10 new ones.
    data_set.pass_end_atom = atom_table.atom_count;
    const int32_t pass_end = data_set.pass_end_atom;
    // Stays open through the loop because the three PREHR steps used here do not move stored
    // atoms.
    open_duplicate_grid();
    for (int32_t i = std::max(data_set.symmetry_start_atom, 1); i <= pass_end; ++i) {
        data_set.current_atom = i;
        if (data_set.symmetry_exclusion_switch != 0 && flag_is_set(atom_table.flag_word[i], kFlagNoSymmetry)) continue;
        // With a group step of 0, atoms that are themselves copies, known by their negative
        // element code, are not copied again.
        if (data_set.group_step == 0 && atom_table.element_code[i] < 0) continue;
        int32_t mode = prehr::image;
        PREHR(mode);
        mode = prehr::duplicate_test;
        PREHR(mode);
        // PREHR clears this flag at every call, so it has to be read straight after the duplicate
        // test.
        if (data_set.not_added_flag == 0) {
            mode = prehr::add_copy;
            PREHR(mode);
        }
    }
    close_duplicate_grid();
    atom_table.atom_count = clamp_count(data_set.running_atom_count);
}

// Takes a, b, c and the three angles in degrees from items 1-6. The lengths must be above zero and
// the angles must close a cell, since the reciprocal values divide by the lengths, the sines and
// the volume factor.
void cell_metric() {
    CellMetric& m = data_set.cell;
    m.a = item(1);
    m.b = item(2);
    m.c = item(3);
    const float alpha = item(4) * 0.01745329f, beta = item(5) * 0.01745329f, gamma = item(6) * 0.01745329f;
    m.sin_alpha = std::sin(alpha);
    m.sin_beta = std::sin(beta);
    m.sin_gamma = std::sin(gamma);
    m.cos_alpha = std::cos(alpha);
    m.cos_beta = std::cos(beta);
    m.cos_gamma = std::cos(gamma);
    m.a2 = m.a * m.a;
    m.b2 = m.b * m.b;
    m.c2 = m.c * m.c;
    m.ab_cos_gamma = m.a * m.b * m.cos_gamma;
    m.ac_cos_beta = m.a * m.c * m.cos_beta;
    m.bc_cos_alpha = m.b * m.c * m.cos_alpha;
    // The cell volume divided by a b c: 1 for right angles, so that a = 5 then gives a* = 0.2.
    m.volume_factor = std::sqrt(1.0f - m.cos_alpha * m.cos_alpha - m.cos_beta * m.cos_beta -
                                m.cos_gamma * m.cos_gamma + 2.0f * m.cos_alpha * m.cos_beta * m.cos_gamma);
    m.a_star = m.sin_alpha / (m.a * m.volume_factor);
    m.b_star = m.sin_beta / (m.b * m.volume_factor);
    m.c_star = m.sin_gamma / (m.c * m.volume_factor);
    m.cos_alpha_star = (m.cos_beta * m.cos_gamma - m.cos_alpha) / (m.sin_beta * m.sin_gamma);
    m.cos_beta_star = (m.cos_alpha * m.cos_gamma - m.cos_beta) / (m.sin_alpha * m.sin_gamma);
    m.cos_gamma_star = (m.cos_alpha * m.cos_beta - m.cos_gamma) / (m.sin_alpha * m.sin_beta);
    if (data_set.output_switch != 0) {
        RecordWriter line;
        line.lit("CELL");
        for (int k = 1; k <= 6; ++k) line.f(10, 3, item(k));
        write_output_record(line.str());
    }
}

void show_corner_line(int32_t asked) {
    model_make_room(1);
    RecordWriter line;
    line.lit(" +++ ").i(3, asked).lit(" u.c. corners added  +++ ");
    model_show_line(line.str());
}

// Corners 1-4 of the data set's own corner atoms (step 4 of the end of a data set).
void add_missing_marker_corners() {
    // Looks which of corners 1-4, the three axis ends and the origin, the data set already has,
    // within 0.1 of their places, and adds the rest. The search ends before the first corner is
    // added, so new corners cannot affect it.
    for (int k = 1; k <= 4; ++k) model_builder.corner_found[k] = 0;
    for (int32_t a = data_set.first_atom; a <= atom_table.atom_count; ++a) {
        if (std::abs(atom_table.element_code[a]) != 1) continue;
        const float x = std::fabs(atom_table.x[a]), y = std::fabs(atom_table.y[a]), z = std::fabs(atom_table.z[a]);
        // Written as a negated test so that NaN coordinates are passed over as well.
        if (!(x <= 1.1f && y <= 1.1f && z <= 1.1f)) continue;
        const float xa = atom_table.x[a], ya = atom_table.y[a], za = atom_table.z[a];
        if (std::fabs(xa - 1.0f) < 0.1f && y < 0.1f && z < 0.1f) model_builder.corner_found[1] = 1;
        if (std::fabs(ya - 1.0f) < 0.1f && x < 0.1f && z < 0.1f) model_builder.corner_found[2] = 1;
        if (std::fabs(za - 1.0f) < 0.1f && x < 0.1f && y < 0.1f) model_builder.corner_found[3] = 1;
        if (std::max({x, y, z}) < 0.1f) model_builder.corner_found[4] = 1;
    }
    for (int k = 1; k <= 4; ++k) {
        if (model_builder.corner_found[k] != 0) continue;
        // PREHR splits this mode again: the last digit is the corner number and the rest is the
        // step.
        int32_t mode = prehr::corner_alone + k;
        PREHR(mode);
    }
}

// Step 4 of the end of a data set: the missing corners, then the cell-to-Cartesian matrix
// in items 1-12.
void prepare_cell_matrix(int32_t code) {
    // A positive code gives a model without corners all eight; otherwise a code of zero or above
    // fills up corners 1-4 only, and a negative code adds none.
    if (data_set.corner_state == 0 && code > 0) {
        int32_t mode = prehr::corners;
        PREHR(mode);
    } else if (code >= 0) {
        add_missing_marker_corners();
    }
    const CellMetric& m = data_set.cell;
    // Clearing leaves the shifts in items 4, 8 and 12 and the unset matrix terms at zero. A
    // right-angled cell of 5, 6, 7 gives the diagonal 5, 6, 7, since 1 / c* is then c.
    card_values.clear();
    item(1) = m.a;
    item(2) = m.b * m.cos_gamma;
    item(3) = m.c * m.cos_beta;
    item(6) = m.b * m.sin_gamma;
    item(7) = -m.c * m.sin_beta * m.cos_alpha_star;
    item(11) = 1.0f / m.c_star;
}

// Step 5: element radii, output lines, conversion to Cartesian coordinates, markers.
void convert_atoms(bool bonds_given, bool central_mode) {
    model_builder.central_atom = 0;
    for (int32_t i = data_set.first_atom; i <= atom_table.atom_count; ++i) {
        // The mark of symmetry copies ends here; later steps compare the element code with 1
        // directly.
        atom_table.element_code[i] = std::abs(atom_table.element_code[i]);
        // Kept before settle_radii_and_colours may shrink the drawn radius.
        atom_table.element_radius[i] = atom_table.radius[i];
        const bool corner = atom_table.element_code[i] == 1;
        // Output records are written before the conversion because they carry cell coordinates.
        // Corners numbered below 9 are left out.
        if (data_set.output_switch != 0 && (!corner || std::abs(atom_table.label_code[i]) >= 9)) {
            RecordWriter line;
            line.lit("ATOM").x(3).a(6, atom_label_text(atom_table.element_code[i], atom_table.label_code[i]));
            line.f(8, 4, atom_table.x[i]).f(8, 4, atom_table.y[i]).f(8, 4, atom_table.z[i]);
            write_output_record(line.str());
        }
        // With given bonds no cell matrix was prepared, so the coordinates stay as they are.
        if (bonds_given) continue;
        // The centre point is in cell coordinates, so the comparison must come before the operator
        // overwrites the atom's position.
        if (central_mode && std::fabs(atom_table.x[i] - data_set.centre_point[1]) <= 0.001f &&
            std::fabs(atom_table.y[i] - data_set.centre_point[2]) <= 0.001f &&
            std::fabs(atom_table.z[i] - data_set.centre_point[3]) <= 0.001f) {
            model_builder.central_atom = i;
        }
        data_set.current_atom = i;
        int32_t mode = prehr::operator_in_place;
        PREHR(mode);
        // Corners 1 to 4 go to items 13-15, 16-18, 19-21 and 22-24, clear of the matrix in items
        // 1-12 that the following atoms still need.
        const int32_t k = std::abs(atom_table.label_code[i]) % kSuffixFactor;
        if (data_set.corner_state == 2 && corner && k >= 1 && k <= 4) {
            item(10 + 3 * k) = atom_table.x[i];
            item(11 + 3 * k) = atom_table.y[i];
            item(12 + 3 * k) = atom_table.z[i];
        }
    }
}

// Step 6: the output data set ends.
void close_output_data_set() {
    // Ends and rewinds the file before the saved unit number replaces its own, since after that
    // the unit could not be reached through the control block.
    write_output_record("END");
    endfile_unit(control_block.output_data_set_unit);
    rewind_unit(control_block.output_data_set_unit);
    control_block.output_data_set_unit = data_set.saved_output_unit;
}

// Step 7: the cell from the four marker corners kept in items 13-24.
void cell_from_marker_corners() {
    float p[5][3];
    for (int k = 1; k <= 4; ++k) {
        for (int r = 0; r < 3; ++r) p[k][r] = item(10 + 3 * k + r);
    }
    float v[4][3];
    for (int k = 1; k <= 3; ++k) {
        // Corner 4 is the cell origin, and its differences to corners 1-3 are the axes. With
        // corner 1 at (5, 0, 0) and corner 4 at zero, a is 5.
        for (int r = 0; r < 3; ++r) v[k][r] = p[k][r] - p[4][r];
    }
    const auto dot = [&](int s, int t) { return v[s][0] * v[t][0] + v[s][1] * v[t][1] + v[s][2] * v[t][2]; };
    // Only the lengths and the cosines of the angles are replaced; the sines and reciprocal values
    // stay as they were.
    CellMetric& m = data_set.cell;
    m.a = std::sqrt(dot(1, 1));
    m.b = std::sqrt(dot(2, 2));
    m.c = std::sqrt(dot(3, 3));
    m.cos_alpha = dot(2, 3) / (m.b * m.c);
    m.cos_beta = dot(1, 3) / (m.a * m.c);
    m.cos_gamma = dot(1, 2) / (m.a * m.b);
}

// Steps 8 and 9: the bond count within the table, and the report of atoms and bonds.
void report_counts() {
    // Too many bonds cut the list and give a message, whereas too many atoms reject the data set.
    bond_table.bond_count = std::min(data_set.running_bond_count, kAtomLimit);
    if (data_set.attempted_bond_count > kAtomLimit) {
        model_make_room(1);
        show_limit_line(data_set.attempted_bond_count, "bond");
    }
    model_make_room(3);
    model_show_line("");
    RecordWriter atoms;
    // The table counts include corners and edges, so these are taken off: 28 entries with 8
    // corners show as 20 atoms + 8 corners.
    atoms.x(3).i(5, atom_table.atom_count - data_set.corner_count).lit(" atoms +").i(4, data_set.corner_count);
    atoms.lit(" corners");
    model_show_line(atoms.str());
    RecordWriter bonds;
    bonds.x(3).i(5, bond_table.bond_count - data_set.edge_count).lit(" bonds +").i(4, data_set.edge_count);
    bonds.lit("  edges");
    model_show_line(bonds.str());
}

// Step 10: radii and colours of the data set's atoms.
void settle_radii_and_colours() {
    // A model code ending in 0 draws atoms at a fifth of their radius, 1.5 becoming 0.3; corners
    // keep theirs.
    const bool reduced = parameters.model_code % 10 == 0;
    for (int32_t i = data_set.first_atom; i <= atom_table.atom_count; ++i) {
        if (atom_table.element_code[i] == 1) continue;
        float r = std::fabs(atom_table.radius[i]);
        if (reduced) r /= 5.0f;
        atom_table.radius[i] = r;
        // Removes the molecule part that store_atom added. This comes after BONDS, so the codes
        // still carry that part during the search.
        if (atom_table.colour_code[i] > 0) atom_table.colour_code[i] %= kGroupFactor;
    }
}

// Step 11: the data set's atoms moved so that the central atom, or else their centre,
// lies at the origin.
void centre_atoms(bool central_mode) {
    float shift[3] = {0, 0, 0};
    if (central_mode && model_builder.central_atom != 0) {
        const int32_t c = model_builder.central_atom;
        shift[0] = atom_table.x[c];
        shift[1] = atom_table.y[c];
        shift[2] = atom_table.z[c];
    } else {
        // Summed in double, since many float additions would lose digits. Corners do not count
        // towards the centre but are moved with the atoms: two atoms at x = 1 and 3 end at -1 and
        // 1.
        double sum[3] = {0, 0, 0};
        int32_t n = 0;
        for (int32_t i = data_set.first_atom; i <= atom_table.atom_count; ++i) {
            if (atom_table.element_code[i] == 1) continue;
            sum[0] += atom_table.x[i];
            sum[1] += atom_table.y[i];
            sum[2] += atom_table.z[i];
            ++n;
        }
        // A data set of corners alone has no centre and stays in place.
        if (n == 0) return;
        for (int r = 0; r < 3; ++r) shift[r] = static_cast<float>(sum[r] / n);
    }
    // The shift stays in the generated position after the step, where later code can read it.
    for (int r = 0; r < 3; ++r) data_set.generated_position[r + 1] = shift[r];
    for (int32_t i = data_set.first_atom; i <= atom_table.atom_count; ++i) {
        atom_table.x[i] -= shift[0];
        atom_table.y[i] -= shift[1];
        atom_table.z[i] -= shift[2];
    }
}

// Step 12: the coordinate transformation of the data set.
void transform_atoms() {
    const auto& t = data_set.transformation_matrix;
    for (int32_t i = data_set.first_atom; i <= atom_table.atom_count; ++i) {
        // All three old values are needed for each new one, so they are read before the first is
        // overwritten. The matrix holds nine words by rows, without a shift.
        const float x = atom_table.x[i], y = atom_table.y[i], z = atom_table.z[i];
        atom_table.x[i] = t[1] * x + t[2] * y + t[3] * z;
        atom_table.y[i] = t[4] * x + t[5] * y + t[6] * z;
        atom_table.z[i] = t[7] * x + t[8] * y + t[9] * z;
    }
}

// Step 13, central-atom mode: only the central atom and its partners stay visible.
void show_central_atom_only() {
    // Found anew by position, because centring has put the atom at the origin. A negative colour
    // hides an atom, so all are hidden first and then the central one and its bond partners get
    // the positive sign back.
    model_builder.central_atom = 0;
    for (int32_t i = data_set.first_atom; i <= atom_table.atom_count; ++i) {
        if (atom_table.element_code[i] == 1) continue;
        atom_table.colour_code[i] = -std::abs(atom_table.colour_code[i]);
        if (std::fabs(atom_table.x[i]) <= 0.0001f && std::fabs(atom_table.y[i]) <= 0.0001f &&
            std::fabs(atom_table.z[i]) <= 0.0001f) {
            atom_table.colour_code[i] = std::abs(atom_table.colour_code[i]);
            model_builder.central_atom = i;
        }
    }
    const int32_t c = model_builder.central_atom;
    // Without an atom at the origin the loop does not run, and the atoms of the data set stay
    // hidden.
    for (int32_t b = 1; b <= bond_table.bond_count && c != 0; ++b) {
        const int32_t code = bond_table.bond_code[b];
        if (code == 0) continue;
        const int32_t a1 = bond_first_atom(code), a2 = bond_second_atom(code);
        if (a1 != c && a2 != c) continue;
        if (a1 >= 1 && a1 <= kAtomLimit) atom_table.colour_code[a1] = std::abs(atom_table.colour_code[a1]);
        if (a2 >= 1 && a2 <= kAtomLimit) atom_table.colour_code[a2] = std::abs(atom_table.colour_code[a2]);
    }
}

// The order carries the result: output needs cell coordinates, bonds need converted ones, the
// marker corners must be read before centring moves them, and the transformation turns the atoms
// about the origin that centring set. Rejections return before any of this.
void end_of_data_set(int32_t code) {
    // 1. Failure or too many atoms.
    if (control_block.status != 0) {
        reject_data_set();
        return;
    }
    if (data_set.attempted_atom_count > kAtomLimit) {
        too_many_atoms();
        return;
    }
    // 2.
    if (data_set.clear_text_switch != 0) {
        model_clear_text();
        model_show_line("");
    }
    // 3.
    atom_table.atom_count = clamp_count(data_set.running_atom_count);
    // Given bonds switch off the matrix, the conversion, the search and the centring together.
    const bool bonds_given = model_builder.bonds_given != 0;
    const bool central_mode = data_set.central_atom_word < -1;
    if (!bonds_given) prepare_cell_matrix(code);
    convert_atoms(bonds_given, central_mode);
    if (data_set.output_switch != 0) close_output_data_set();
    if (!bonds_given) {
        // Items 13-24 hold the corners only in state 2, when convert_atoms has filled them.
        if (data_set.corner_state == 2) cell_from_marker_corners();
        int32_t argument = 0;
        BONDS(argument);
    }
    report_counts();
    // From now on corner cards of an appended data set are dropped by store_atom, and corner edges
    // by store_bonds.
    data_set.corner_state = 1;
    settle_radii_and_colours();
    if (data_set.keep_origin_switch == 0 && !bonds_given) centre_atoms(central_mode);
    if (data_set.transformation_switch != 0) transform_atoms();
    if (central_mode) show_central_atom_only();
    // 14.
    finish_data_set();
}

void packing() {
    // A table that is already over its limit is rejected before any packing is tried.
    if (data_set.attempted_atom_count > kAtomLimit) {
        too_many_atoms();
        return;
    }
    model_panel_status(PanelStatus::busy);
    int32_t argument = data_set.packing_argument;
    CELLS(argument);
    // Set before the status test, so that the panel does not stay busy after a failure.
    model_panel_status(PanelStatus::idle);
    if (control_block.status != 0) {
        model_make_room(1);
        reject_data_set();
    }
}

void corners_once() {
    if (data_set.corner_state != 0) return;
    // Setting the state also keeps prepare_cell_matrix from adding the full set of eight again.
    data_set.corner_state = 1;
    int32_t mode = prehr::corners;
    PREHR(mode);
}

// Two bonds of a connection line or bond card. Bonds count against the capacity like
// those of the bond search; atom numbers outside the model are dropped.
void store_bonds() {
    // Cards number the atoms from 1 within their data set; the base turns this into table numbers.
    const int32_t base = data_set.first_atom - 1;
    model_builder.bonds_given = 1;
    // Kept at 1 or more because it is a divisor.
    const int32_t factor = std::max(data_set.atom_number_factor, 1);
    for (int j = 1; j <= 2; ++j) {
        // Bond 1 takes pair code, style and radius from items 1-3, the upper part of the code from
        // item 7 and its kind from item 11; bond 2 takes items 4-6, 10 and 12.
        const int o = 3 * (j - 1);
        // The pair code in two parts: its last five digits and the part above them.
        int64_t p = trunc_value(item(1 + o)) + static_cast<int64_t>(trunc_value(item(7 + o))) * 100000;
        if (p == 0) continue;
        const float style = item(2 + o);
        // Edges and bonds without a positive style are skipped when the model already has its
        // corners.
        if (!(style > 0.0f) && data_set.corner_state == 1) continue;
        const int32_t sign = p < 0 ? -1 : 1;
        p = std::llabs(p);
        // With factor 1000, a lower part of 12034 and an upper part of 3 form 312034, which is
        // atom 312 and atom 34. The sign was set aside before and goes back onto the bond code.
        int64_t a1 = p / factor, a2 = p % factor;
        // Closes the gaps left by dropped corner cards. Positions count kept atoms, so the records
        // must be applied in the order they were made, each on the number already lowered by those
        // before it.
        for (int32_t r = 1; r <= model_builder.dropped_records; ++r) {
            if (a1 > model_builder.dropped_position[r]) a1 -= model_builder.dropped_count[r];
            if (a2 > model_builder.dropped_position[r]) a2 -= model_builder.dropped_count[r];
        }
        const int64_t first = base + a1, second = base + a2;
        if (first < 1 || first > kAtomLimit || second < 1 || second > kAtomLimit) continue;
        // Counted before the capacity test, so that report_counts can tell how many bonds were
        // asked for.
        ++data_set.attempted_bond_count;
        if (data_set.running_bond_count >= kAtomLimit) continue;
        const int32_t n = ++data_set.running_bond_count;
        bond_table.bond_code[n] = sign * make_bond_code(static_cast<int32_t>(first), static_cast<int32_t>(second));
        // Style and radius bounded as the bond commands bound them.
        bond_table.style_code[n] = hooks.bounded_style_code(trunc_value(style));
        // Layouts up to 93 have no kind on the card and get 1.
        bond_table.kind_flag[n] = data_set.layout_version > 93 ? trunc_value(item(10 + j)) : 1;
        bond_table.bond_radius[n] = hooks.bounded_bond_radius(item(3 + o));
        if (bond_table.style_code[n] < 0) ++data_set.edge_count;
    }
}

}  // namespace

void model_begin_data_set() {
    // Records left from the previous data set would shift the atom numbers in store_bonds, and a
    // left-over bond mark would suppress conversion and bond search.
    model_builder.bonds_given = 0;
    model_builder.dropped_records = 0;
    model_builder.dropped_run = 0;
    model_builder.central_atom = 0;
}

void PREPA(int32_t& code) {
    // The size of the code picks the step, and 0 or anything above 8 is taken as 1. The sign is
    // not lost: storing an atom and ending the data set receive the code as it came and treat
    // negative values differently.
    int32_t c = std::abs(code);
    if (c == 0 || c > 8) c = 1;
    switch (c) {
        case prepa::store_atom: store_atom(code); break;
        case prepa::symmetry_copies: symmetry_copies(); break;
        case prepa::operator_in_place: {
            // Applies the operator in items 1-12 to each atom of the data set, overwriting its
            // coordinates.
            for (int32_t i = data_set.first_atom; i <= atom_table.atom_count; ++i) {
                data_set.current_atom = i;
                int32_t mode = prehr::operator_in_place;
                PREHR(mode);
            }
            break;
        }
        case prepa::cell_metric: cell_metric(); break;
        case prepa::end_of_data_set: end_of_data_set(code); break;
        case prepa::packing: packing(); break;
        case prepa::corners_once: corners_once(); break;
        case prepa::two_bonds: store_bonds(); break;
        default: break;
    }
}

namespace {

void image_of_current_atom(bool in_place) {
    const int32_t i = data_set.current_atom;
    if (i < 1 || i > kAtomLimit) return;
    // Read in full before any result is stored, as every new coordinate depends on all three old
    // ones. Items 4, 8 and 12 are the shift: with item 1 at -1, item 4 at 0.5 and the other terms
    // zero, x = 0.2 becomes 0.3.
    const float x = atom_table.x[i], y = atom_table.y[i], z = atom_table.z[i];
    auto& g = data_set.generated_position;
    g[1] = item(1) * x + item(2) * y + item(3) * z + item(4);
    g[2] = item(5) * x + item(6) * y + item(7) * z + item(8);
    g[3] = item(9) * x + item(10) * y + item(11) * z + item(12);
    if (in_place) {
        atom_table.x[i] = g[1];
        atom_table.y[i] = g[2];
        atom_table.z[i] = g[3];
    }
}

// Appends the generated position as a new atom with the properties of the current one. A full
// table still raises the attempted count and sets the not-added flag.
void add_copy() {
    ++data_set.attempted_atom_count;
    if (data_set.running_atom_count >= kAtomLimit) {
        data_set.not_added_flag = 1;
        return;
    }
    const int32_t s = data_set.current_atom;
    if (s < 1 || s > kAtomLimit) return;
    const int32_t n = ++data_set.running_atom_count;
    atom_table.radius[n] = atom_table.radius[s];
    atom_table.colour_code[n] = atom_table.colour_code[s];
    atom_table.tolerance_factor[n] = atom_table.tolerance_factor[s];
    atom_table.element_radius[n] = atom_table.element_radius[s];
    atom_table.flag_word[n] = with_flag(atom_table.flag_word[s], kFlagGiven, false);
    atom_table.label_position[n] = 0;
    // The negative code marks the atom as a copy until convert_atoms removes the sign.
    atom_table.element_code[n] = -std::abs(atom_table.element_code[s]);
    atom_table.x[n] = data_set.generated_position[1];
    atom_table.y[n] = data_set.generated_position[2];
    atom_table.z[n] = data_set.generated_position[3];
    const int32_t source_label = std::abs(atom_table.label_code[s]);
    const int32_t member = source_label % kGroupFactor;
    if (std::abs(atom_table.element_code[s]) == 1) {
        ++data_set.corner_count;
        // Corner copies numbered below 99 are renumbered by the running corner count, which was
        // raised just before; others keep their number.
        atom_table.label_code[n] = member < 99 ? data_set.corner_count : member;
        atom_table.flag_word[n] = kFlagOffset;
        atom_table.tolerance_factor[n] = 0.0f;
        return;
    }
    int32_t label = member;
    // Either all copies go into the current group, or the current group is added to that of the
    // source: group 2 with a current group of 3 gives 5. A group out of range leaves the bare
    // member number as label.
    if (data_set.fixed_group_switch != 0 || data_set.group_step == 0) {
        make_label_code(data_set.current_group, member, label);
    } else {
        const int64_t group = static_cast<int64_t>(source_label / kGroupFactor) + data_set.current_group;
        if (group >= 0 && group <= kMaxGroupNumber) {
            data_set.copy_group = static_cast<int32_t>(group);
            make_label_code(data_set.copy_group, member, label);
        }
    }
    atom_table.label_code[n] = label;
}

void duplicate_test() {
    const int32_t i = data_set.current_atom;
    if (i < 1 || i > kAtomLimit) return;
    DuplicateQuery q;
    q.x = data_set.generated_position[1];
    q.y = data_set.generated_position[2];
    q.z = data_set.generated_position[3];
    q.element_code = atom_table.element_code[i];
    // A positive pass end compares the image with its own source too, so an atom on a symmetry
    // element counts as its own duplicate. A negative one, say -20, tests atoms up to 20 but
    // leaves the source out; 0 skips none because atoms count from 1.
    q.skip_atom = data_set.pass_end_atom <= 0 ? i : 0;
    q.skip_marked = data_set.marker_test_switch != 0;
    const int32_t last = std::abs(data_set.pass_end_atom);
    bool found = false;
    if (model_builder.duplicate_grid_open != 0) {
        found = duplicate_grid_brought_up().has_duplicate(q, last);
    } else {
        found = duplicate_plain(q, data_set.first_atom, last);
    }
    // Only ever set here; PREHR cleared it on entry.
    if (found) data_set.not_added_flag = 1;
}

void add_corners(int32_t single) {
    // Counts the cell corners asked for, not those stored, and leaves out the surface corners
    // below.
    int asked = 0;
    for (int k = 1; k <= 8; ++k) {
        if (single != 0 && k != single) continue;
        add_corner(k, kCornerPosition[k - 1][0], kCornerPosition[k - 1][1], kCornerPosition[k - 1][2]);
        ++asked;
    }
    if (data_set.surface_mode == 2) {
        const auto& v = data_set.surface_vector;
        const auto significant = [&](int r) {
            return std::fabs(v(r, 1)) >= 0.001f || std::fabs(v(r, 2)) >= 0.001f || std::fabs(v(r, 3)) >= 0.001f;
        };
        // The four corners of the surface mesh need two vectors that are not practically zero.
        // Their numbers 91-94 lie above 9, so store_atom does not take them for cell corners.
        if (significant(1) && significant(2)) {
            add_corner(91, v(1, 1), v(1, 2), v(1, 3));
            add_corner(92, v(2, 1), v(2, 2), v(2, 3));
            add_corner(93, v(1, 1) + v(2, 1), v(1, 2) + v(2, 2), v(1, 3) + v(2, 3));
            add_corner(94, 0.0f, 0.0f, 0.0f);
        }
    }
    atom_table.atom_count = clamp_count(data_set.running_atom_count);
    model_make_room(1);
    show_corner_line(asked);
}

// Words to[k] := to[k + m] for k = 0 .. n - 1 in turn (m > 0), in fixed blocks that are
// loaded whole before they are stored: a block never reads a word already moved, and the
// fixed size moves through registers, not a library copy.
template <class T>
void move_words_down(T* to, int32_t m, std::size_t n) {
    constexpr std::size_t kBlock = 64;
    const T* from = to + m;
    std::size_t k = 0;
    for (; k + kBlock <= n; k += kBlock) {
        T block[kBlock];
        std::memcpy(block, from + k, sizeof block);
        std::memcpy(to + k, block, sizeof block);
    }
    // The rest goes word by word in rising order, which never overwrites a word still to be read
    // because the source lies ahead. For n = 100 that is one block of 64 and 36 single words.
    for (; k < n; ++k) to[k] = from[k];
}

void clear_words(int32_t* words, std::size_t n) {
    constexpr std::size_t kBlock = 64;
    std::size_t k = 0;
    for (; k + kBlock <= n; k += kBlock) std::memset(words + k, 0, kBlock * sizeof(int32_t));
    for (; k < n; ++k) words[k] = 0;
}

void remove_block() {
    const int32_t f = data_set.removal_first, m = data_set.removal_count;
    if (m <= 0 || f < 1) return;
    data_set.running_atom_count -= m;
    data_set.attempted_atom_count -= m;
    // The second bound keeps the source index last + m within the table. Removing 3 atoms at 5
    // from 20 leaves 17, and old atoms 8-20 move to 5-17.
    const int32_t last = std::min(data_set.running_atom_count, kAtomLimit - m);
    // The block was at the end, so lowering the counts is enough.
    if (last < f) return;
    // The atoms after the block move down by m, array by array: the same words as copying
    // them atom by atom in turn. Their label placements become automatic.
    const auto n = static_cast<std::size_t>(last - f + 1);
    AtomTable& t = atom_table;
    move_words_down(&t.element_code[f], m, n);
    move_words_down(&t.label_code[f], m, n);
    move_words_down(&t.colour_code[f], m, n);
    move_words_down(&t.flag_word[f], m, n);
    move_words_down(&t.radius[f], m, n);
    move_words_down(&t.x[f], m, n);
    move_words_down(&t.y[f], m, n);
    move_words_down(&t.z[f], m, n);
    move_words_down(&t.tolerance_factor[f], m, n);
    move_words_down(&t.element_radius[f], m, n);
    clear_words(&t.label_position[f], n);
}

}  // namespace

void open_duplicate_grid() {
    // Covers the atoms of the current data set only, up to those stored so far.
    model_builder.duplicate_grid.rebuild(data_set.first_atom, std::min(data_set.running_atom_count, kAtomLimit));
    model_builder.duplicate_grid_open = 1;
}

DuplicateIndex& duplicate_grid_brought_up() {
    DuplicateIndex& grid = model_builder.duplicate_grid;
    // add_copy stores atoms without telling the grid, so it is extended to the running count
    // before each query. If the data set's first atom has changed, the grid starts again empty and
    // is then filled by the extension.
    if (grid.first() != std::max(data_set.first_atom, 1)) grid.rebuild(data_set.first_atom, 0);
    grid.extend_to(std::min(data_set.running_atom_count, kAtomLimit));
    return grid;
}

void close_duplicate_grid() {
    model_builder.duplicate_grid_open = 0;
    // An empty range drops the entries, so no positions of atoms that move later remain.
    model_builder.duplicate_grid.rebuild(1, 0);
}

namespace {

// Removes the block to be removed from the open duplicate grid, when the block lies within
// the table (all of its atoms are dropped and those after it move down). False when the
// grid has to be rebuilt instead.
bool grid_follows_removal() {
    // Must run before remove_block lowers the counts, since it tests the block against the old
    // running count: with 20 atoms, a block of 3 from atom 19 would end at 21 and gives false.
    const int32_t f = data_set.removal_first, n = data_set.removal_count;
    if (n <= 0 || f < 1) return true;  // nothing is removed
    const int64_t running = data_set.running_atom_count;
    if (running > kAtomLimit || static_cast<int64_t>(f) + n - 1 > running) return false;
    return model_builder.duplicate_grid.remove_block(f, n);
}

}  // namespace

void PREHR(int32_t& mode) {
    // Cleared for every mode, so the flag speaks only of the latest call.
    data_set.not_added_flag = 0;
    int32_t m = mode, single = 0;
    if (m > 10) {
        // Modes above 10 carry a single corner number in the last digit; 0 there means all eight
        // corners.
        single = m % 10;
        m /= 10;
    }
    // The steps named here leave stored coordinates alone, so the grid stays valid through them.
    if (m != prehr::image && m != prehr::add_copy && m != prehr::duplicate_test && m != prehr::corners &&
        model_builder.duplicate_grid_open != 0) {
        // A removed block renumbers the atoms after it, which the grid follows; other
        // steps may move atoms.
        if (m != prehr::remove_block || !grid_follows_removal()) close_duplicate_grid();
    }
    switch (m) {
        case prehr::image: image_of_current_atom(false); break;
        case prehr::add_copy: add_copy(); break;
        case prehr::duplicate_test: duplicate_test(); break;
        case prehr::corners: add_corners(single); break;
        case prehr::remove_block: remove_block(); break;
        // Applying the operator in place is also what any mode not listed above does.
        default: image_of_current_atom(true); break;
    }
}

void GETLAT() {
    // Only an operator whose 3x3 part is the unit matrix is a pure lattice translation; any other
    // leaves the lattice code as it is.
    const auto near = [](float v, float target) { return std::fabs(v - target) <= 0.001f; };
    if (!near(item(2), 0) || !near(item(3), 0) || !near(item(5), 0) || !near(item(7), 0) || !near(item(9), 0) ||
        !near(item(10), 0) || !near(item(1), 1) || !near(item(6), 1) || !near(item(11), 1)) {
        return;
    }
    // Gives the shift in twelfths, or -1 for a value that fits no centring. Thirds have the wider
    // margin of 0.01, so that 0.33 and 0.67 from a card are accepted.
    const auto twelfths = [](float t) {
        if (std::fabs(t) < 0.001f) return 0;
        if (std::fabs(t - 0.5f) < 0.001f) return 6;
        if (std::fabs(t - 0.3333f) < 0.01f) return 4;
        if (std::fabs(t - 0.6667f) < 0.01f) return 8;
        return -1;
    };
    const int t1 = twelfths(item(4)), t2 = twelfths(item(8)), t3 = twelfths(item(12));
    int32_t& lattice = data_set.lattice_code;
    const auto is = [&](int a, int b, int c) { return t1 == a && t2 == b && t3 == c; };
    if (is(6, 6, 6)) {
        lattice = 2;
    } else if (is(0, 6, 6) || is(6, 0, 6) || is(6, 6, 0)) {
        // The first face centring gives 5, 6 or 7 and another raises it to 4: (0, 1/2, 1/2) gives
        // 5, (1/2, 0, 1/2) then makes 4, and (1/2, 1/2, 0) leaves it there.
        if (lattice == 4) return;
        if (lattice > 4) {
            lattice = 4;
        } else {
            lattice = is(0, 6, 6) ? 5 : (is(6, 0, 6) ? 6 : 7);
        }
    } else if (is(4, 8, 8) || is(8, 4, 4)) {
        // The shift (2/3, 1/3, 1/3) and its double belong to the obverse setting of a rhombohedral
        // lattice on hexagonal axes; the pair giving 9 belongs to the reverse setting.
        lattice = 3;
    } else if (is(8, 4, 8) || is(4, 8, 4)) {
        lattice = 9;
    }
}

}  // namespace gittron
