/*
 * Carries out the parameter commands on the atom, bond and element tables. CHAPAR takes a snapshot
 * of the command reader's arguments, splits its code into a tens digit group and a units digit
 * sub, and sends them to the atom pass, the bond pass, the element table, the naming code or the
 * adding and deleting of atoms; other groups go to change_parameter_words. Signs serve as marks
 * throughout: a negative element or bond code means selected, a negative colour code means hidden.
 * Deleting sets bond codes to 0 first and closes the gaps afterwards with compact_bonds.
 */
#include "analysis/parameter_changer.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "analysis/element_defaults.hpp"
#include "analysis/parameter_bounds.hpp"
#include "analysis/parameter_changer_internal.hpp"
#include "common/atom_table.hpp"
#include "common/blocks.hpp"
#include "common/bond_table.hpp"
#include "common/card_numbers.hpp"
#include "common/element_table.hpp"
#include "common/model_dataset.hpp"
#include "common/model_flag_words.hpp"
#include "common/parameter_block.hpp"
#include "common/view_block.hpp"
#include "shell/command_reader.hpp"
#include "shell/messages.hpp"
#include "shell/tokenizer.hpp"
#include "structure/atom_flags.hpp"
#include "structure/view_transform.hpp"

namespace gittron {

GITTRON_BLOCK(ParameterChangerWords, changer_words);
GITTRON_BLOCK(AtomNameWords, atom_name_words);
GITTRON_BLOCK(PanelChangerWords, panel_changer_words);

namespace changer {

int32_t clamp32(int64_t v) {
    // The lower bound is one above INT32_MIN, so the result can be negated or passed to std::abs
    // without overflow.
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN + 1, INT32_MAX));
}

int64_t abs64(int32_t v) { return v < 0 ? -static_cast<int64_t>(v) : v; }

int32_t shade_formula(int32_t i1, int32_t i2, int32_t i3) {
    // Arguments 5, 1, 2 give 2 * 240 + 1 * 20 + 5 = 505. The cap at 999 keeps the shade within its
    // three digits, so it cannot carry into the main colour.
    const int64_t s = std::min<int64_t>(abs64(i3), 3) * 240 + std::min<int64_t>(abs64(i2), 2) * 20 +
                      std::max<int64_t>(i1, 1);
    return static_cast<int32_t>(std::min<int64_t>(s, 999));
}

Arguments current_arguments(int code) {
    const CommandReaderBlock& r = command_reader;
    Arguments c;
    c.code = code;
    c.n = std::clamp(r.argument_count, 0, 3);
    c.r1 = r.real_arguments[1];
    c.r2 = r.real_arguments[2];
    c.r3 = r.real_arguments[3];
    c.i1 = r.integer_arguments[1];
    c.i2 = r.integer_arguments[2];
    c.i3 = r.integer_arguments[3];
    c.typed_i1 = c.i1;
    c.op = std::abs(r.argument_operators[1]);
    c.op2 = std::abs(r.argument_operators[2]);
    c.command_form = r.command_variant_flag != 0;
    c.selection = r.hide_mark;
    // The floor keeps a division by this value away from zero; a zero or negative first argument
    // acts as 0.0001.
    c.a = std::max(c.r1, 0.0001f);
    return c;
}

}  // namespace changer

using namespace changer;

namespace {

// Work array of deleting marked atoms: the new number of every atom (0 = removed).
struct ChangerScratch {
    FixedArray<int32_t, kAtomLimit> new_number{};
};
GITTRON_BLOCK(ChangerScratch, changer_scratch);

constexpr int32_t kUnknownRadiusEntry = 86;  // radius of an element not in the table
constexpr int32_t kUnknownColourEntry = 13;  // colours of an element not in the table

int32_t atom_count() { return atom_table.count(); }

bool is_pseudo(int32_t atom) { return std::abs(atom_table.element_code[atom]) == 1; }

bool atom_takes_part(int32_t atom, int32_t selection) {
    const int32_t e = atom_table.element_code[atom];
    // Without a selection, code +1 alone is left out; with one, the atoms marked by a code of zero
    // or below take part.
    return selection <= 0 ? e != 1 : e <= 0;
}

bool bond_takes_part(int32_t bond, int32_t selection) {
    const int32_t code = bond_table.bond_code[bond];
    if (selection > 0) return code <= 0;
    const int32_t first = bond_first_atom(code);
    // The range test comes before the table is read, so a bond code with an atom number outside
    // the table still takes part instead of indexing past it.
    return !(first >= 1 && first <= atom_count() && atom_table.element_code[first] == 1);
}

// group x 1,000,000 + member; false when the group or member is out of range or the
// code would not fit 32 bits.
bool label_code_of(int64_t group, int64_t member, int32_t& code) {
    if (group < 0 || group > kMaxGroupNumber || member < 0 || member >= kGroupFactor) return false;
    // The sum is formed in 64 bits, so a code too large for 32 bits is noticed before it is
    // narrowed.
    const int64_t v = group * kGroupFactor + member;
    if (v > INT32_MAX) return false;
    code = static_cast<int32_t>(v);
    return true;
}

int32_t with_sign_of(int32_t magnitude, int32_t sign_source) { return sign_source < 0 ? -magnitude : magnitude; }

// The squared distance window that a selection expression sets (on below 1,000,000).
bool distance_window_on() { return view_block.selection.max_distance_squared < 1.0e6f; }

bool in_distance_window(int32_t i, int32_t j) {
    const float dx = atom_table.x[j] - atom_table.x[i];
    const float dy = atom_table.y[j] - atom_table.y[i];
    const float dz = atom_table.z[j] - atom_table.z[i];
    const float upper = view_block.selection.max_distance_squared;
    // One axis alone can rule a pair out, which spares the full sum for distant atoms. An atom
    // paired with itself has distance 0 and passes only when the lower limit is not above 0.
    if (dx * dx > upper || dy * dy > upper || dz * dz > upper) return false;
    const float d2 = dx * dx + dy * dy + dz * dz;
    return d2 >= view_block.selection.min_distance_squared && d2 <= upper;
}

int32_t read_flag(int32_t atom, int32_t flag) {
    // FLAGG takes the flag and atom number from the shared flag_call block, so both must be set
    // before the call, and the answer must be read before another call replaces it.
    flag_call.flag_number = flag;
    flag_call.atom_number = atom;
    int32_t test = 0;
    FLAGG(test);
    return flag_call.answer;
}

void write_flag(int32_t atom, int32_t flag, bool on) {
    flag_call.flag_number = flag;
    flag_call.atom_number = atom;
    flag_call.action = on ? 1 : 0;
    // The argument 1 asks FLAGG to store the action, where read_flag passes 0 to query.
    int32_t set = 1;
    FLAGG(set);
}

// New main colour of a colour or style code, keeping its shade and sign.
int32_t with_main_colour(int32_t code, int64_t main) {
    const int64_t c = abs64(code);
    const int64_t shade = c % 1000;
    // Code -6011 with main colour 100 becomes -100011: the last three digits and the sign survive.
    return with_sign_of(clamp32(main * 1000 + shade), code);
}

int32_t with_shade(int32_t code, int32_t shade) {
    const int64_t c = abs64(code);
    return with_sign_of(clamp32((c / 1000) * 1000 + shade), code);
}

int64_t main_colour_argument(int32_t i1) {
    int64_t main = bounded_main_colour(i1);
    // Main colour 99 is not passed on; it is replaced by 100.
    if (main == 99) main = 100;
    return main;
}

// ---- atom pass ---------------------------------------------------------------------------

void radius_of_atom(int32_t atom, const Arguments& c, int32_t flag_number) {
    float& radius = atom_table.radius[atom];
    // Scaling works on the stored radius directly and returns early, since a ratio is the same
    // whether or not the model holds its radii at a fifth.
    if (c.op == kOpTimes) {
        radius *= c.a;
        return;
    }
    if (c.op == kOpDivide) {
        radius /= c.a;
        return;
    }
    if (c.n == 0) {
        // Atoms with a vanishing radius do not get the element default back. The limit lies just
        // above 0.0001, the smallest radius that can be typed.
        if (radius < 0.00011f) return;
        const bool ionic = read_flag(atom, flag_number) != 0;
        int32_t entry = element_entry_exact(std::abs(atom_table.element_code[atom]));
        if (entry == 0) entry = kUnknownRadiusEntry;
        radius = element_radius(entry, ionic);
    } else {
        // This limit is lower than the one for defaults, so an atom set to 0.0001, stored as
        // 0.00002 in a model with reduced radii, can still be given a new radius.
        if (radius < 0.00001f) return;
        radius = c.a;
    }
    // Radii set from the table or from an argument arrive at full size: 1.5 is stored as 0.3 in
    // such a model.
    if (parameters.model_code % 10 == 0) radius /= 5.0f;
}

int32_t element_colour_of(int32_t atom) {
    int32_t entry = element_entry_exact(std::abs(atom_table.element_code[atom]));
    if (entry == 0) entry = kUnknownColourEntry;
    return element_table.colour_code[entry];
}

void centroid_sum(int32_t atom) {
    // The axis selector is borrowed as the atom counter and the shift vector as the coordinate
    // sums. Neither is cleared here, so the sums go on from whatever the block holds.
    view_block.rotation_axis_selector += 1;
    view_block.shift_vector[1] += atom_table.x[atom];
    view_block.shift_vector[2] += atom_table.y[atom];
    view_block.shift_vector[3] += atom_table.z[atom];
}

void show_selection(int32_t atom) {
    if (is_pseudo(atom)) return;
    // The atom pass has just made the colour code of an unmarked atom negative, so this change of
    // sign shows it: 6011 became -6011 and is now 6011 again.
    atom_table.colour_code[atom] = -atom_table.colour_code[atom];
    if (distance_window_on()) {
        for (int32_t j = 1; j <= atom_count(); ++j) {
            if (is_pseudo(j) || !in_distance_window(atom, j)) continue;
            atom_table.colour_code[j] = std::abs(atom_table.colour_code[j]);
            // The negative label code tells the atom pass not to hide this neighbour when the loop
            // reaches it later; the pass removes these marks at its end.
            atom_table.label_code[j] = -std::abs(atom_table.label_code[j]);
        }
    }
    centroid_sum(atom);
}

void depth_slab(int32_t atom, const Arguments& c) {
    float low = -1.0e6f, high = 1.0e6f;
    // With both limits at zero the slab is practically unbounded. Otherwise it is widened by
    // 0.0001 at either end, so limits 1 and 3 accept depths from 0.9999 to 3.0001 and atoms lying
    // on a limit are not lost to rounding.
    if (std::fabs(c.r1) >= 0.0001f || std::fabs(c.r2) >= 0.0001f) {
        low = c.r1 - 0.0001f;
        high = c.r2 + 0.0001f;
    }
    const float z = atom_table.z[atom];
    if (z >= low && z <= high) atom_table.flag_word[atom] = -atom_table.flag_word[atom];
    if (distance_window_on()) {
        for (int32_t j = 1; j <= atom_count(); ++j) {
            if (is_pseudo(j) || !in_distance_window(atom, j)) continue;
            // Here the mark is a negative flag word; the negative label code keeps the atom pass
            // from making it positive again.
            atom_table.flag_word[j] = -std::abs(atom_table.flag_word[j]);
            atom_table.label_code[j] = -std::abs(atom_table.label_code[j]);
        }
    }
}

// Runs the atom pass with pass sub `sub` (0-14); flag_number is the flag the radius
// handler reads (8 for the C group, the just cleared flag for codes 17-19).
void atom_pass(int32_t sub, const Arguments& c, int32_t flag_number, int32_t cleared_flag) {
    const int32_t n = atom_count();
    for (int32_t i = 1; i <= n; ++i) {
        // These resets stand before the selection test on purpose: they also reach atoms that take
        // no part, so hiding, slab marks and flags left from an earlier command do not linger
        // outside the new selection.
        if (sub == 7 && !is_pseudo(i) && atom_table.label_code[i] >= 0) {
            atom_table.colour_code[i] = -std::abs(atom_table.colour_code[i]);
        } else if (sub == 8 && !is_pseudo(i) && atom_table.label_code[i] >= 0) {
            atom_table.flag_word[i] = std::abs(atom_table.flag_word[i]);
        } else if (sub >= 9 && cleared_flag > 0) {
            write_flag(i, cleared_flag, false);
        }
        if (!atom_takes_part(i, c.selection)) continue;
        switch (sub) {
            case 0: case 1: case 12: case 13: case 14:
                radius_of_atom(i, c, flag_number);
                break;
            case 2: {
                // Without an argument the main colour comes from the element table, where colour
                // 6011 means main colour 6 and shade 11.
                const int64_t main = c.n == 0 ? element_colour_of(i) / 1000 : main_colour_argument(c.i1);
                atom_table.colour_code[i] = with_main_colour(atom_table.colour_code[i], main);
                break;
            }
            case 3: {
                const int32_t shade = c.n == 0 ? element_colour_of(i) % 1000 : shade_formula(c.i1, c.i2, c.i3);
                atom_table.colour_code[i] = with_shade(atom_table.colour_code[i], shade);
                break;
            }
            case 4: case 5:
                centroid_sum(i);
                break;
            case 6: {
                const int64_t group = std::max<int64_t>(c.i1, 1);
                int32_t code = 0;
                // The member number is kept and the group replaced: label 2000015 moved to group 3
                // becomes 3000015. A group that does not fit leaves the label as it was.
                if (label_code_of(group, abs64(atom_table.label_code[i]) % kGroupFactor, code)) {
                    atom_table.label_code[i] = code;
                }
                break;
            }
            case 7: show_selection(i); break;
            case 8: depth_slab(i, c); break;
            case 9: case 10: write_flag(i, sub - 8, true); break;
            default: break;
        }
    }
    // Takes back the negative label marks set for neighbours. It has to wait until the loop is
    // over, because atoms further on still depend on them.
    if ((sub == 7 || sub == 8) && distance_window_on()) {
        for (int32_t i = 1; i <= n; ++i) atom_table.label_code[i] = std::abs(atom_table.label_code[i]);
    }
}

// ---- bond pass ---------------------------------------------------------------------------

void stick_radius(int32_t b, const Arguments& c) {
    float& radius = bond_table.bond_radius[b];
    const float m = std::fabs(radius);
    const float f = std::fmod(m, 1.0f);
    // The whole part is the stick style count and the fraction the stick radius, so only the
    // fraction is scaled: 2.068 times 2 becomes 2.136.
    const float k = m - f;
    float fraction = 0.068f;
    if (c.op == kOpTimes) {
        fraction = f * c.a;
    } else if (c.op == kOpDivide) {
        fraction = f / c.a;
    } else if (c.n > 0) {
        fraction = c.a;
    }
    // The upper bound of 0.5 also keeps a large factor from spilling into the style count.
    fraction = bounded_stick_radius(fraction);
    const float v = std::fabs(k + fraction);
    radius = radius < 0.0f ? -v : v;
}

void bond_pass(int32_t sub, const Arguments& c) {
    const int32_t n = bond_slots_in_use();
    if (sub == 7) {
        // Signs are cleared over the whole list first, so afterwards the negative kind flags are
        // those of the bonds that take part in this command.
        for (int32_t b = 1; b <= n; ++b) bond_table.kind_flag[b] = std::abs(bond_table.kind_flag[b]);
    }
    for_each_bond([&](int32_t b) {
        if (!bond_takes_part(b, c.selection)) return;
        int32_t& style = bond_table.style_code[b];
        float& radius = bond_table.bond_radius[b];
        switch (sub) {
            case 0: case 1: stick_radius(b, c); break;
            case 2:
                if (c.n > 0) {
                    style = with_main_colour(style, main_colour_argument(c.i1));
                } else if (style > 0) {
                    // Without an argument, positive style codes return to main colour 6, while
                    // codes that are negative or zero keep theirs.
                    style = with_main_colour(style, 6);
                }
                break;
            case 3:
                // The default shade depends on the sign: 11 for negative style codes, 4 for the
                // others.
                style = with_shade(style, c.n > 0 ? shade_formula(c.i1, c.i2, c.i3) : (style < 0 ? 11 : 4));
                break;
            case 4: radius = c.i1 != 0 ? std::fabs(radius) : -std::fabs(radius); break;
            case 5: {
                const float f = std::fmod(std::fabs(radius), 1.0f);
                // Replaces the style count and keeps the stick radius: 2.068 with argument 4
                // becomes 4.068.
                const float v = std::fabs(f + bounded_stick_style_count(std::trunc(c.r1)));
                radius = radius < 0.0f ? -v : v;
                break;
            }
            // The slot is only emptied here; compaction waits until the walk is over, so that no
            // bond changes its slot while the list is being visited.
            case 6: bond_table.bond_code[b] = 0; break;
            case 7: bond_table.kind_flag[b] = -bond_table.kind_flag[b]; break;
            default: break;
        }
    });
    if (sub == 6) compact_bonds();
}

// ---- group 7: add and delete atoms ---------------------------------------------------------

void add_atom(const Arguments& c) {
    if (atom_table.atom_count + 1 > kAtomLimit) {
        WRITS(kMessageTooManyAtoms);
        return;
    }
    int32_t group = 0;
    int32_t label = 0;
    // A nonzero element code means a name is already waiting in atom_name_words; otherwise the
    // name is decoded from the command line now.
    if (atom_name_words.element_code == 0) {
        DECDAC(group);
        if (group < 0) return;
        label = atom_name_words.label_code;
    } else {
        group = atom_name_words.label_code / kGroupFactor;
        label = atom_name_words.label_code % kGroupFactor;
    }
    int32_t label_code = 0;
    // Group 0 counts as group 1. If the label does not fit, the waiting name is dropped, so the
    // next add decodes its own.
    if (!label_code_of(std::max(group, 1), label, label_code)) {
        atom_name_words.element_code = 0;
        return;
    }
    int32_t n = atom_table.atom_count + 1;
    atom_table.atom_count = n;
    atom_table.element_code[n] = atom_name_words.element_code;
    atom_table.label_code[n] = label_code;
    atom_table.x[n] = atom_table.y[n] = atom_table.z[n] = 0.0f;
    atom_table.flag_word[n] = c.i1 != 0 ? kFlagOffset + 256 : kFlagOffset;
    atom_table.label_position[n] = 0;
    // The name is used once; the next add decodes the command line again.
    atom_name_words.element_code = 0;
    atom_name_words.label_code = 0;
    int32_t keep = 0;
    // The atom's name, position and flags are stored and the atom is counted before DEFPAR
    // receives its number.
    DEFPAR(n, keep);
}

bool is_kept_corner(int32_t atom) {
    view_block.reference.atom = atom;
    TRANSF(transf::fractional_coordinates);
    int32_t p[3];
    for (int k = 0; k < 3; ++k) {
        const float v = view_block.reference.vector[k + 1];
        // A coordinate that is not finite or is huge becomes 2, a value none of the kept corners
        // has, so such an atom is never kept.
        p[k] = std::isfinite(v) && std::fabs(v) < 1.0e6f ? card_integer(v) : 2;
    }
    if (p[0] == 0 && p[1] == 0 && p[2] == 0) return true;
    // Besides the origin this accepts 1,0,0 and its permutations. The minimum test turns away sums
    // of 1 such as 2,-1,0.
    return p[0] + p[1] + p[2] == 1 && std::min({p[0], p[1], p[2]}) == 0;
}

void delete_marked_atoms() {
    const int32_t n = atom_count();
    // A model of fewer than five atoms is left unchanged, marked atoms included.
    if (n < 5) return;
    // The cell must be set up before is_kept_corner asks for fractional coordinates in the loop
    // below.
    TRANSF(transf::cell_set_up);
    ParameterBlock& p = parameters;
    // New number of every atom, found in one pass in atom order.
    FixedArray<int32_t, kAtomLimit>& new_number = changer_scratch.new_number;
    int32_t removed = 0;
    for (int32_t i = 1; i <= n; ++i) {
        const int32_t e = atom_table.element_code[i];
        bool remove = e <= 0;
        if (e == -1) {
            if (is_kept_corner(i)) {
                remove = false;
            } else {
                data_set.corner_count -= 1;
            }
        }
        if (!remove) {
            // Survivors move down by the number of atoms removed before them: with 2 and 4 removed
            // from five atoms, the new numbers are 1, 0, 2, 0, 3.
            new_number[i] = i - removed;
            continue;
        }
        new_number[i] = 0;
        const int32_t current = i - removed;  // the atom's number while earlier ones are gone
        // Removing an atom at or below either axis atom would leave the stored axis numbers
        // pointing at other atoms, so the axis is dropped by zeroing its first atom.
        if (current <= p.axis_atom_1 || current <= p.axis_atom_2) p.axis_atom_1 = 0;
        ++removed;
    }
    if (removed == 0) return;
    for (int32_t b = 1; b <= bond_slots_in_use(); ++b) {
        const int32_t code = std::abs(bond_table.bond_code[b]);
        if (code == 0) continue;
        const int32_t first = bond_first_atom(code), second = bond_second_atom(code);
        const bool valid = first >= 1 && first <= n && second >= 1 && second <= n;
        // Bonds are still numbered by the old atoms here, so they are checked against the old
        // count n. A bond that loses an end is emptied, and the rest are rebuilt with the new
        // numbers.
        if (!valid || new_number[first] == 0 || new_number[second] == 0) {
            bond_table.bond_code[b] = 0;
        } else {
            bond_table.bond_code[b] = make_bond_code(new_number[first], new_number[second]);
        }
    }
    for (int32_t i = 1; i <= n; ++i) {
        const int32_t to = new_number[i];
        if (to == 0 || to == i) continue;
        // Atoms move to lower numbers in ascending order, so a slot is overwritten only after its
        // own atom has been moved or dropped.
        atom_table.copy_atom(to, i);
    }
    atom_table.atom_count = n - removed;
    compact_bonds();
}

// ---- group 8: element table, names, label positions and flags --------------------------------

void change_element_table(int32_t sub, const Arguments& c) {
    const int32_t count = item_list.item_count;
    const auto has_equals = [](int32_t type) {
        const int32_t t = std::abs(type);
        // A type holds up to three separator classes as pairs of decimal digits: 30502 holds 2, 5
        // and 3. An equals sign in one of them is enough.
        return t % 100 == kSepEquals || (t / 100) % 100 == kSepEquals || t / 10000 == kSepEquals;
    };
    for (int32_t k = std::max(command_reader.first_argument_index, 1); k <= std::min(count, kMaxItems); ++k) {
        const int32_t type = item_list.item_types[k];
        const double value = item_list.item_values[k];
        if (type >= 0 || value < 0.0 || has_equals(type)) continue;
        // A word that follows an equals sign is the value of a keyword, not an element symbol.
        if (k > 1 && item_list.item_types[k - 1] < 0 && has_equals(item_list.item_types[k - 1])) continue;
        if (value > 1.0e9) continue;
        const int32_t symbol = static_cast<int32_t>(value);
        const int32_t entry = element_entry_exact(symbol);
        if (entry == 0) continue;
        int32_t& packed = element_table.packed_radii[entry];
        int32_t& colour = element_table.colour_code[entry];
        switch (sub) {
            case 0: case 1: {
                const float scaled = std::fabs(c.r1) * 1000.0f;
                const int32_t v = scaled >= 9999.0f ? 9999 : std::max(static_cast<int32_t>(scaled), 1);
                const int32_t old = std::abs(packed);
                if (c.i2 == 0) {
                    // Two radii in thousandths share one word, four digits each. A new radius of
                    // 1.5 turns 7701230 into 15001230 when the second argument is 0; otherwise the
                    // lower four digits are replaced and the sign follows that argument.
                    packed = with_sign_of(v * 10000 + old % 10000, packed);
                } else {
                    packed = with_sign_of((old / 10000) * 10000 + v, c.i2);
                }
                break;
            }
            case 2:
                // A negative main colour becomes 0 here and 99 stays 99, unlike
                // main_colour_argument, which drops the sign and replaces 99.
                colour = with_main_colour(colour, std::clamp<int64_t>(c.i1, 0, 999));
                break;
            case 3:
                colour = with_shade(colour, shade_formula(c.i1, c.i2, c.i3));
                break;
            default: break;
        }
    }
}

void change_names(int32_t sub, const Arguments& c) {
    int32_t group = 0;
    // Sub 4 decodes the name from the command line; subs 8 and 9 use the name already in
    // atom_name_words, and with group 0 the atoms keep their own groups.
    if (sub == 4) {
        DECDAC(group);
        if (group < 0) return;
    }
    if (sub == 4 || sub == 8 || sub == 9) {
        if (atom_name_words.element_code == 0) return;
        const int32_t n = atom_count();
        for (int32_t i = 1; i <= n; ++i) {
            if (!atom_takes_part(i, c.selection)) continue;
            atom_table.element_code[i] = atom_name_words.element_code;
            // A bare element symbol carries no number, so the labels then stay as they are.
            if (atom_name_words.item_count > 1) {
                const int32_t own = std::abs(atom_table.label_code[i]) / kGroupFactor;
                int32_t code = 0;
                if (label_code_of(group != 0 ? group : own, atom_name_words.label_code % kGroupFactor, code)) {
                    atom_table.label_code[i] = code;
                }
            }
            if (c.n == 0) {
                // The hidden state is noted before DEFPAR and restored after it, so new default
                // colours cannot bring a hidden atom into view.
                const bool hidden = atom_table.colour_code[i] < 0;
                int32_t atom = i, keep = 1;
                DEFPAR(atom, keep);
                if (hidden) atom_table.colour_code[i] = -std::abs(atom_table.colour_code[i]);
            }
        }
        return;
    }
    const int32_t n = atom_count();
    for (int32_t i = 1; i <= n; ++i) {
        if (!atom_takes_part(i, c.selection)) continue;
        if (sub == 5) atom_table.label_position[i] = 0;
        // Argument 0, which includes no argument when the reader leaves it at 0, switches the flag
        // on; another value switches it off.
        if (sub == 6) write_flag(i, kFlagExpand, c.i1 == 0);
        if (sub == 7) write_flag(i, kFlagIonic, c.i1 == 0);
    }
}

}  // namespace

void compact_bonds() {
    const int32_t n = bond_slots_in_use();
    ParameterBlock& p = parameters;
    int32_t kept = 0;
    // Live bonds slide down in place and keep their order. The write position never passes the
    // read position, so no unread bond is overwritten.
    for (int32_t b = 1; b <= n; ++b) {
        if (bond_table.bond_code[b] == 0) {
            // Emptied bonds with a negative style code are counted as edges of the data set, so
            // the edge count has to follow. The style code must therefore still be intact when a
            // slot is emptied.
            if (bond_table.style_code[b] < 0) data_set.edge_count -= 1;
            // The axis bond is stored by slot number, so a gap at or below it makes the number
            // stale and the axis is dropped.
            if (b <= p.axis_bond) p.axis_atom_1 = 0;
            continue;
        }
        ++kept;
        if (kept == b) continue;
        bond_table.bond_code[kept] = bond_table.bond_code[b];
        bond_table.style_code[kept] = bond_table.style_code[b];
        bond_table.kind_flag[kept] = bond_table.kind_flag[b];
        bond_table.bond_radius[kept] = bond_table.bond_radius[b];
    }
    // An empty list keeps the count 0: a slot with code 0 would read as a bond of atom 0.
    bond_table.bond_count = kept;
}

void DECDAC(int32_t& group) {
    // Tokenize the name on its own, keeping the reader's item list and scan column.
    const ItemListBlock saved = item_list;
    // INTPRT works on the shared item list, so its result is copied out and the saved list put
    // back; otherwise the caller would go on reading at the wrong column.
    item_list.scan_column = 1;
    item_list.letter_limit = 2;
    INTPRT(1);
    const ItemListBlock name = item_list;
    item_list = saved;

    const int32_t count = name.item_count;
    atom_name_words.item_count = count;
    const auto whole = [&](int32_t k) { return card_word_code(name.item_values[k]); };
    const auto separator = [&](int32_t k) { return std::abs(name.item_types[k]) % 100; };
    group = 0;
    atom_name_words.label_code = 0;
    atom_name_words.element_code = count >= 1 ? whole(1) : 0;
    if (atom_name_words.element_code == 0 || count > 4) {
        // Group -1 tells the caller that no usable name was found: no items, an empty first word
        // or more than four items.
        group = -1;
        return;
    }
    if (count == 1) return;
    // An apostrophe before the last item makes that item the group: C12'3 gives label 12 in group
    // 3, and C'3 gives group 3 with label 0.
    if (separator(count - 1) == kSepApostrophe) group = whole(count);
    const int32_t second = whole(2);
    if (count == 2) {
        if (group == 0) atom_name_words.label_code = second;
        return;
    }
    atom_name_words.label_code = second;
    // A blank (stored as class 1) counts as no separator, like a joined item: "N1 3" is N1 + 3.
    const int32_t third = separator(2) <= 1 ? whole(3) : second;
    if (count == 3 && group != 0) return;
    // The third item is packed above the second: N1 3 gives 3 * 10000 + 1 = 30001.
    atom_name_words.label_code = clamp32(static_cast<int64_t>(third) * 10000 + second);
}

void CHAPAR(int code) {
    Arguments c = current_arguments(code);
    panel_changer_words.stale = 1;
    // The sign of the code plays no part in the choice: 72 gives group 7 and sub 2, which deletes
    // the marked atoms.
    const int32_t magnitude = std::abs(code);
    int32_t group = magnitude / 10;
    int32_t sub = magnitude % 10;
    // In the command form the codes 0 to 4 change the element table instead of the atoms and
    // bonds; 4 becomes 1, a radius change.
    if (group == 0 && sub < 5 && c.command_form) {
        group = 8;
        if (sub == 4) sub = 1;
    }
    switch (group) {
        case 0:
            if (sub == 0) sub = 1;  // code 0 acts as code 1
            if (sub <= 3) {
                // Selection 2 leaves the atoms alone and selection 1 the bonds; any other value
                // changes both.
                if (c.selection != 2) atom_pass(sub, c, kFlagIonic, 0);
                if (c.selection != 1) bond_pass(sub, c);
            } else if (sub == 4) {
                atom_pass(1, c, kFlagIonic, 0);
            } else if (sub <= 8) {
                // Code 5 runs the stick radius pass; 6, 7 and 8 run bond passes 4, 5 and 6: radius
                // sign, style count and deletion.
                bond_pass(sub == 5 ? 1 : sub - 2, c);
            }
            return;
        case 1: {
            const int32_t flag = sub - 3;
            if (sub == 6) {
                bond_pass(7, c);
                return;
            }
            // Code 14 runs pass 9 with flag 1, and code 17 runs pass 12, a radius change, with
            // flag 4. Passes below 9 clear no flag.
            const int32_t pass = sub + 5;
            const int32_t cleared = pass >= 9 ? flag : 0;
            atom_pass(pass, c, flag, cleared);
            return;
        }
        case 7:
            if (sub == 2) {
                delete_marked_atoms();
            } else {
                add_atom(c);
            }
            return;
        case 8:
            if (sub <= 3) {
                change_element_table(sub, c);
            } else {
                change_names(sub, c);
            }
            return;
        default:
            change_parameter_words(c);
            return;
    }
}

}  // namespace gittron
