/*
 * Builds the model's own data set as card lines in memory and writes them only when both halves
 * fit the chosen layout. Either writer first asks own_data_set_refusal, which composes the atom
 * cards and the bond and parameter cards and discards them, so a misfit in the second half also
 * stops the first. Card records whether its numbers fitted, Cards gathers that over the lines, and
 * write_cards sends the lines to the output unit. The atom cards must go out first, because the
 * bond and parameter step ends the data set and closes the unit.
 */
#include "analysis/own_data_set_writer.hpp"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/atom_table.hpp"
#include "common/bond_table.hpp"
#include "common/control_block.hpp"
#include "common/parameter_block.hpp"
#include "platform/record_format.hpp"
#include "platform/runtime_units.hpp"
#include "shell/command_reader.hpp"
#include "shell/file_manager.hpp"
#include "shell/messages.hpp"
#include "structure/atom_flags.hpp"
#include "structure/zpar_fields.hpp"

namespace gittron {

namespace {

constexpr int32_t kOldLayoutAtomLimit = 9999;
constexpr int32_t kOldBondFactor = 10000;
constexpr int32_t kZparGroupsOfOldLayout = 6;

// One card line; remembers whether every number fitted its field (a field that overflows
// is written as asterisks and cannot be read back).
class Card {
public:
    Card& lit(std::string_view s) { w_.lit(s); return *this; }
    Card& x(int n) { w_.x(n); return *this; }
    Card& a(int width, std::string_view s) { w_.a(width, s); return *this; }
    Card& i(int width, int64_t v) {
        // Formats the value once just to look for the asterisk; a failed field keeps fits_ false
        // however many good fields follow.
        fits_ = fits_ && format_i(width, v).front() != '*';
        w_.i(width, v);
        return *this;
    }
    Card& f(int width, int decimals, double v) {
        // Infinity and not-a-number are tested apart, since their text need not start with an
        // asterisk.
        fits_ = fits_ && std::isfinite(v) && format_f(width, decimals, v).front() != '*';
        w_.f(width, decimals, v);
        return *this;
    }
    bool fits() const { return fits_; }
    const std::string& str() const { return w_.str(); }

private:
    RecordWriter w_;
    bool fits_ = true;
};

// The cards and whether all of them fit.
struct Cards {
    std::vector<std::string> lines;
    bool fits = true;
    void add(const Card& c) {
        lines.push_back(c.str());
        fits = fits && c.fits();
    }
    // Fixed texts hold no number fields, so this form leaves fits as it is.
    void add(std::string line) { lines.push_back(std::move(line)); }
};

Cards atom_cards(bool old_layout) {
    Cards out;
    const FixedText<kTitleWidth>& title = command_reader.title_buffer;
    out.add("TITL " + std::string(title.slice(1, 73)));
    out.add("CELL");
    out.add(Card().lit("JVRS ").i(2, old_layout ? 92 : 96));
    // Such models hold ordinary radii at a fifth of their size, so a stored 0.3 goes out as 1.5;
    // pseudo atoms go out as stored.
    const bool reduced_radii = parameters.model_code % 10 == 0;
    int32_t group = 1;
    const int32_t n = atoms_in_use();
    for (int32_t i = 1; i <= n; ++i) {
        const int32_t element = element_of(i);
        const int32_t label = std::abs(atom_table.label_code[i]);
        const int32_t atom_group = label / kGroupFactor;
        // Atoms stay in table order, and group 1 is assumed until a GRUP card says otherwise:
        // groups 1, 2, 1 give GRUP 2 and later GRUP 1.
        if (atom_group != group) {
            group = atom_group;
            out.add(Card().lit("GRUP").i(5, group));
        }
        const bool pseudo = element == 1;
        const float radius = reduced_radii && !pseudo ? atom_table.radius[i] * 5.0f : atom_table.radius[i];
        Card c;
        c.lit("ATOM").x(3).a(6, atom_label_text(element, label));
        c.f(9, 4, atom_table.x[i]).f(9, 4, atom_table.y[i]).f(9, 4, atom_table.z[i]).f(8, 3, radius);
        c.i(7, atom_table.colour_code[i]).i(old_layout ? 6 : 7, atom_table.flag_word[i]);
        c.i(10, atom_table.label_position[i]);
        out.add(c);
    }
    return out;
}

void add_bond(Card& c, int32_t b, bool old_layout) {
    const int32_t code = bond_table.bond_code[b];
    if (old_layout) {
        const int32_t sign = code < 0 ? -1 : 1;
        // Atoms 12 and 345 pack to 120345. A second atom above 9,999 would carry into the first,
        // which is why own_data_set_refusal checks the limit beforehand.
        const int64_t packed = static_cast<int64_t>(bond_first_atom(code)) * kOldBondFactor + bond_second_atom(code);
        c.i(10, sign * packed).i(7, bond_table.style_code[b]).f(7, 3, bond_table.bond_radius[b]);
    } else {
        c.i(11, code).i(7, bond_table.style_code[b]).f(7, 3, bond_table.bond_radius[b]);
        c.i(3, bond_table.kind_flag[b]);
    }
}

// ZPAR card of group g, checked field by field against its edit descriptor.
Card parameter_card(int32_t g) {
    Card c;
    c.lit("ZPAR ").i(1, g);
    for (int32_t k = 1; k <= zpar_field_count(g); ++k) {
        const ZparField f = zpar_field(g, k);
        if (f.integer != nullptr) {
            c.i(f.width, *f.integer);
        } else {
            c.f(f.width, f.decimals, *f.real);
        }
    }
    return c;
}

// Live bonds two to a card, then the parameter cards and END. Deleted slots are left
// out rather than taking their partner on the card with them.
Cards bond_and_parameter_cards(bool old_layout) {
    Cards out;
    std::vector<int32_t> live;
    for_each_bond([&](int32_t b) { live.push_back(b); });
    for (std::size_t k = 0; k < live.size(); k += 2) {
        Card c;
        // The extra blank makes up for the narrower first field: 5 + 10 and 4 + 11 both end the
        // first bond code in column 15.
        c.lit(old_layout ? "CONN " : "CONN");
        add_bond(c, live[k], old_layout);
        if (k + 1 < live.size()) add_bond(c, live[k + 1], old_layout);
        out.add(c);
    }
    const int32_t groups = old_layout ? kZparGroupsOfOldLayout : kZparGroups;
    for (int32_t g = 1; g <= groups; ++g) out.add(parameter_card(g));
    out.add("END");
    return out;
}

bool old_layout_bond_codes_unique() {
    bool unique = true;
    for_each_bond([&](int32_t b) {
        const int32_t code = bond_table.bond_code[b];
        if (bond_first_atom(code) > kOldLayoutAtomLimit || bond_second_atom(code) > kOldLayoutAtomLimit) unique = false;
    });
    return unique;
}

// Trailing blanks are cut from a copy of the line, and the first failed write ends the output
// without telling the caller.
void write_cards(const Cards& cards) {
    const int32_t unit = control_block.output_data_set_unit;
    for (std::string line : cards.lines) {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        if (write_record(unit, line) != Io::ok) return;
    }
}

}  // namespace

int32_t own_data_set_refusal(bool old_layout) {
    if (old_layout && !old_layout_bond_codes_unique()) return kMessageDataSetRefused;
    // The check runs the same card builders as the writing, so the two cannot disagree about what
    // fits.
    if (!atom_cards(old_layout).fits || !bond_and_parameter_cards(old_layout).fits) return -kMessageDataSetRefused;
    return 0;
}

void write_own_atom_cards(bool old_layout) {
    if (own_data_set_refusal(old_layout) != 0) return;
    write_cards(atom_cards(old_layout));
}

void write_own_bond_and_parameter_cards(bool old_layout) {
    const int32_t unit = control_block.output_data_set_unit;
    if (own_data_set_refusal(old_layout) == 0) {
        write_cards(bond_and_parameter_cards(old_layout));
        endfile_unit(unit);
    }
    // The unit is closed after a refusal too, while the end-of-file mark is set only behind
    // written cards.
    CLOSEF(unit);
}

}  // namespace gittron
