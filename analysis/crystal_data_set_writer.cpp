/*
 * Writes the visible atoms as a data set of text cards: title, cell, atom cards by group and, in
 * modes 1 and 2, the symmetry cards kept in the card scratch file. DUMP first asks
 * crystal_data_set_refusal, which builds the crystal records once just to test them, and then
 * builds them again for output. The records are collected in memory, so a refusal is known before
 * anything is written. Coordinates pass through the shared view_block.reference, and TRANSF has to
 * set up the cell before it is asked for them.
 */
#include "analysis/crystal_data_set_writer.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "analysis/model_listings.hpp"
#include "common/atom_table.hpp"
#include "common/control_block.hpp"
#include "common/view_block.hpp"
#include "platform/record_format.hpp"
#include "platform/runtime_units.hpp"
#include "shell/command_reader.hpp"
#include "shell/file_manager.hpp"
#include "shell/messages.hpp"
#include "structure/atom_flags.hpp"
#include "structure/card_table.hpp"
#include "common/group_weights.hpp"
#include "structure/view_transform.hpp"

namespace gittron {

namespace {

constexpr int32_t kScratchLineLimit = 10000;
constexpr double kDegreesPerRadian = 57.2958;

int32_t group_of_atom(int32_t i) { return std::abs(atom_table.label_code[i]) / kGroupFactor; }
bool visible(int32_t i) { return atom_table.colour_code[i] >= 0; }

double length(const Vector3& v) {
    return std::sqrt(static_cast<double>(v[1]) * v[1] + static_cast<double>(v[2]) * v[2] + static_cast<double>(v[3]) * v[3]);
}
double angle(const Vector3& u, const Vector3& v) {
    const double dot = static_cast<double>(u[1]) * v[1] + static_cast<double>(u[2]) * v[2] + static_cast<double>(u[3]) * v[3];
    // The lower bound avoids a division by zero, so a vector without length gives 90 degrees; the
    // clamp keeps rounding just past 1 from turning acos into NaN.
    return std::acos(std::clamp(dot / std::max(length(u) * length(v), 1e-30), -1.0, 1.0)) * kDegreesPerRadian;
}

struct Records {
    std::vector<std::string> lines;
    bool fits = true;
    void add(const RecordWriter& w) { lines.push_back(w.str()); }
    // A fractional coordinate in F9.4; asterisks could not be read back.
    void coordinate(RecordWriter& w, double v) {
        // Once false, fits stays false. Nine places hold 9999.9999, while 12345.0 needs ten and
        // turns the data set down.
        fits = fits && std::isfinite(v) && format_f(9, 4, v).front() != '*';
        w.f(9, 4, v);
    }
};

bool group_has_visible_atoms(int32_t g) {
    const int32_t n = atoms_in_use();
    for (int32_t i = 1; i <= n; ++i) {
        if (visible(i) && element_of(i) != 1 && group_of_atom(i) == g) return true;
    }
    return false;
}

// The caller keeps ionic from group to group, so an ASSM card appears only where the kind changes,
// not at each new group.
void atom_cards(int32_t g, bool& ionic, Records& out) {
    TransformationReference& ref = view_block.reference;
    const int32_t n = atoms_in_use();
    for (int32_t i = 1; i <= n; ++i) {
        if (!visible(i) || element_of(i) == 1 || group_of_atom(i) != g) continue;
        const int32_t flags = atom_table.flag_word[i];
        const bool atom_ionic = flag_is_set(flags, kFlagIonic);
        if (atom_ionic != ionic) {
            ionic = atom_ionic;
            out.add(RecordWriter().lit("ASSM   ").lit(ionic ? "I" : "M"));
        }
        ref.atom = i;
        TRANSF(transf::fractional_coordinates);
        // kFlagMarker2 wins when both flags are set.
        const char* marker = flag_is_set(flags, kFlagMarker2) ? "#" : flag_is_set(flags, kFlagMarker) ? "$" : " ";
        RecordWriter w;
        w.lit("ATOM").x(3).a(6, atom_label_text(element_of(i), atom_table.label_code[i]));
        for (int k = 1; k <= 3; ++k) out.coordinate(w, ref.vector[k]);
        w.x(1).lit(marker).lit(" ");
        out.add(w);
    }
}

// Title, cell and the atoms by group.
Records crystal_records(int32_t mode) {
    Records out;
    TRANSF(transf::cell_set_up);
    const auto& e = transform_words.edge;
    out.lines.push_back("TITL " + std::string(command_reader.title_buffer.slice(1, 73)));
    RecordWriter cell;
    cell.lit("CELL").f(10, 4, length(e[0])).f(10, 4, length(e[1])).f(10, 4, length(e[2]));
    cell.f(10, 4, angle(e[1], e[2])).f(10, 4, angle(e[0], e[2])).f(10, 4, angle(e[0], e[1]));
    out.add(cell);
    if (mode == 2) out.lines.emplace_back("ASSM   P");
    int32_t highest = 0;
    for (int32_t i = 1; i <= atoms_in_use(); ++i) {
        if (visible(i) && element_of(i) != 1) highest = std::max(highest, group_of_atom(i));
    }
    bool ionic = false;
    int32_t running_group = 1;
    for (int32_t g = 1; g <= highest; ++g) {
        const float weight = group_weight(g);
        if (mode == 2 && weight < 0.5f) continue;
        // A group without visible atoms gives no cards at all.
        if (!group_has_visible_atoms(g)) continue;
        // Counts the groups written, not g: with only groups 1 and 3 visible, group 3 gets GRUP 2.
        if (mode == 0 && running_group > 1) out.add(RecordWriter().lit("GRUP").i(4, running_group));
        if (mode == 2 && weight > 10.0f) {
            // The weight carries three numbers: 15.0 gives k = 5 after truncation, hence 1, 0 and
            // 1 on the card.
            const auto k = static_cast<int32_t>(weight - 9.766f);
            // This card takes the place of the plain separator left by the group before.
            if (!out.lines.empty() && out.lines.back() == "MOL") out.lines.pop_back();
            out.add(RecordWriter().lit("MOL").i(3, k % 2).i(3, (k % 4) / 2).i(3, k / 4));
        }
        atom_cards(g, ionic, out);
        // No separator follows the highest group.
        if (g == highest) break;
        if (mode == 0) {
            running_group += 1;
        } else {
            out.lines.emplace_back("MOL");
        }
    }
    return out;
}

bool card_line(const std::string& line) {
    return line.size() >= 2 && find_card(card_code_of_letters(line.substr(0, 2))) != nullptr;
}

// The symmetry cards of the structure from the card scratch file. Only card lines are
// copied: the operator listing kept there after a block of generators would not read back.
void symmetry_cards(Records& out) {
    const int32_t unit = control_block.card_scratch_unit;
    if (!unit_is_open(unit)) return;
    const int64_t end = unit_offset(unit);
    rewind_unit(unit);
    bool symmetry_part = false;
    std::string line;
    for (int32_t n = 0; n < kScratchLineLimit && read_record(unit, line) == Io::ok; ++n) {
        // The padding lets the fixed columns below be read from short lines.
        line.resize(std::max<std::size_t>(line.size(), 80), ' ');
        if (line[0] == '.') continue;
        const char first = static_cast<char>(std::toupper(static_cast<unsigned char>(line[0])));
        const char second = static_cast<char>(std::toupper(static_cast<unsigned char>(line[1])));
        if (first == 'S' && (second == 'P' || second == 'G')) symmetry_part = true;
        if (symmetry_part) {
            // Blank first columns end the copying only once an SP or SG card has been seen.
            if (line.compare(0, 2, "  ") == 0) break;
            if (line.compare(0, 2, "GE") == 0 || (first == 'S' && line[4] == 'E')) continue;
        }
        if (!card_line(line)) continue;
        out.lines.push_back(line.substr(0, 80));
    }
    // Puts the unit back where it stood, since reading moved it.
    position_unit(unit, end);
}

Records all_records(int32_t mode) {
    Records out = crystal_records(mode);
    if (mode >= 1) symmetry_cards(out);
    return out;
}

}  // namespace

// Gives 0 when the data set can be written, otherwise the number DUMP passes to WRITS. The corners
// are tested first because the records are computed from the cell.
int32_t crystal_data_set_refusal(int32_t mode) {
    if (!cell_corners_usable()) return kMessageNoInformation;
    if (!crystal_records(std::clamp(mode, 0, 2)).fits) return -kMessageDataSetRefused;
    return 0;
}

void DUMP(int32_t& mode) {
    const int32_t unit = control_block.output_data_set_unit;
    const int32_t refusal = crystal_data_set_refusal(mode);
    if (refusal != 0) {
        WRITS(refusal);
    } else {
        for (std::string line : all_records(std::clamp(mode, 0, 2)).lines) {
            while (!line.empty() && line.back() == ' ') line.pop_back();
            // A failed write ends the loop, yet the end mark and the close still follow.
            if (write_record(unit, line) != Io::ok) break;
        }
        endfile_unit(unit);
    }
    CLOSEF(unit);
}

}  // namespace gittron
