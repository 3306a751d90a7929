/*
 * Rewrites SHELX-type records as data-set cards, with messages collected beside them. SHELIN
 * passes the work to convert_shelx_records, which splits a record into fields and takes it as an
 * instruction or an atom by the number of letters it starts with. Atom lines depend on lists
 * filled in file order: an atom can use only the FVAR values and SFAC entries that stand above it.
 * The LATT number is merely kept and takes effect after the last record. Format 2 reads the
 * records a second time, so that the SYMM cards follow the ATOM cards.
 */
#include "structure/shelx_converter.hpp"

#include <cmath>
#include <limits>

#include "platform/record_format.hpp"
#include "structure/cif_values.hpp"

namespace gittron {

namespace {

using namespace ascii;

std::string upper_text(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = upper(c);
    return out;
}

// Blank-separated fields of the first 80 columns (control characters count as blanks).
std::vector<std::string> fields_of(const std::string& record) {
    const std::string line = record.substr(0, std::min(record.size(), kForeignLineWidth));
    std::vector<std::string> fields;
    std::string field;
    for (const char c : line) {
        // Without the cast, bytes above 127 would be negative where char is signed and would pass
        // as blanks.
        const auto u = static_cast<unsigned char>(c);
        if (u <= 32 || u == 127) {
            if (!field.empty()) fields.push_back(std::move(field));
            // A moved-from string has an unspecified value, so it is emptied before the next field
            // starts. Empty fields are never stored, which lets callers read a field's first
            // character unchecked.
            field.clear();
        } else {
            field.push_back(c);
        }
    }
    if (!field.empty()) fields.push_back(std::move(field));
    return fields;
}

bool number_of(const std::string& field, double& value) {
    return parse_cif_number_text(field, false, value) == CifNumber::number;
}

// Truncation toward zero that saturates instead of overflowing.
int64_t truncated(double v) {
    constexpr double limit = 1.0e15;
    // Both tests are negated so that a NaN is caught too: it fails the first comparison and gives
    // -1e15. Casting a NaN or an out-of-range double to an integer would be undefined.
    if (!(v > -limit)) return static_cast<int64_t>(-limit);
    if (!(v < limit)) return static_cast<int64_t>(limit);
    return static_cast<int64_t>(v);
}

// The copied line: 80 columns, card separators and quotes neutralised.
std::string copied_line(const std::string& record) {
    return trimmed(neutralise_card_text(record.substr(0, std::min(record.size(), kForeignLineWidth))));
}

enum class Instruction { none, title, cell, lattice, symmetry, free_variables, scattering_factors, reflections };

Instruction instruction_of(const std::string& letters) {
    const std::string key = upper_text(letters.substr(0, 3));
    if (key == "TIT") return Instruction::title;
    if (key == "CEL") return Instruction::cell;
    if (key == "LAT") return Instruction::lattice;
    if (key == "SYM") return Instruction::symmetry;
    if (key == "FVA") return Instruction::free_variables;
    if (key == "SFA") return Instruction::scattering_factors;
    if (key == "HKL") return Instruction::reflections;
    return Instruction::none;
}

// Lines written after the inversion for |lattice number| L.
std::vector<std::string_view> centring_lines(int64_t lattice) {
    switch (lattice) {
        case 1: return {};
        case 3: return {"DUPL  1/3+X, 2/3+Y, 2/3+Z", "DUPL  2/3+X, 1/3+Y, 1/3+Z"};
        case 4: return {"DUPL  X, 1/2+Y, 1/2+Z", "DUPL  1/2+X, Y, 1/2+Z", "DUPL  1/2+X, 1/2+Y, Z"};
        case 5: return {"DUPL  X, 1/2+Y, 1/2+Z"};
        case 6: return {"DUPL  1/2+X, Y, 1/2+Z"};
        case 7: return {"DUPL  1/2+X, 1/2+Y, Z"};
        default: return {"DUPL  1/2+X, 1/2+Y, 1/2+Z"};  // 2, and any value outside 1..7
    }
}

std::string shown_name(const std::string& name) { return trimmed(neutralise_card_text(name.substr(0, 8))); }

}  // namespace

bool decode_shelx_coordinate(double v, const std::vector<double>& free_variables, double& decoded,
                             int64_t& reference) {
    const double a = std::fabs(v);
    reference = 0;
    if (a <= 19.0) {
        // A fixed parameter may lie just below 10: 10.25 gives 0.25 and 9.75 gives -0.25.
        decoded = v > 5.0 ? v - 10.0 : v;
        return true;
    }
    // Here |v| is above 19, so m is at least 1 and the index m - 1 below cannot go negative. With
    // an empty list the next test always fails the look-up.
    const double m = std::trunc(a / 10.0);
    if (m > static_cast<double>(free_variables.size())) {
        reference = truncated(m);
        return false;
    }
    const double p = a - 10.0 * m;
    const double fv = free_variables[static_cast<std::size_t>(m) - 1];
    // With fv(2) = 0.3, 20.5 gives m = 2, p = 0.5 and 0.3 * 0.5 = 0.15, while -20.5 gives 0.5 * (1
    // - 0.3) = 0.35.
    decoded = v >= 0.0 ? fv * p : p * (1.0 - fv);
    return true;
}

std::string shelx_atom_label(std::string_view name, std::string_view element) {
    std::size_t i = 0;
    while (i < name.size() && is_letter(name[i])) ++i;
    // The whole leading run of letters must equal the element, so "CA1" does not pass for C.
    bool reads_back = name.size() <= 6 && upper_text(name.substr(0, i)) == upper_text(element);
    std::size_t digits = 0;
    while (i + digits < name.size() && is_digit(name[i + digits])) ++digits;
    i += digits;
    if (i < name.size() && is_letter(name[i])) ++i;
    // The name must be used up by letters, digits and one suffix letter: "C12A" passes for C,
    // while "C1'" stops at the quote and gets a made-up label.
    reads_back = reads_back && digits <= 4 && i == name.size();
    return reads_back ? std::string(name) : card_atom_label(element, name);
}

ForeignConversion convert_shelx_records(const std::vector<std::string>& records, int32_t format,
                                        std::string_view file_name) {
    ForeignConversion out;
    std::vector<double> free_variables;
    std::vector<std::string> elements;  // SFAC entries, 1 first
    int64_t lattice = 1;
    int32_t atoms = 0;
    int32_t without_element = 0;
    int32_t without_coordinates = 0;
    // Any format other than 2 is treated as format 1.
    const int passes = format == 2 ? 2 : 1;
    for (int pass = 1; pass <= passes; ++pass) {
        bool atom_section = false;
        for (const std::string& record : records) {
            const std::vector<std::string> fields = fields_of(record);
            if (fields.empty() || !is_letter(fields[0][0])) continue;
            const std::string& first = fields[0];
            std::size_t letter_count = 0;
            while (letter_count < first.size() && is_letter(first[letter_count])) ++letter_count;
            const std::string letters = upper_text(first.substr(0, letter_count));
            // Tested before the letter count, since a three-letter word would otherwise be taken
            // for an atom inside the atom section.
            if (letters == "REM") continue;

            // Counts leading letters, not the length of the word: "C12A" has one and can be an
            // atom, but a name starting with four letters is taken as an instruction.
            if (letter_count >= 4) {
                switch (instruction_of(letters)) {
                    case Instruction::title:
                        atom_section = true;
                        if (pass == 1) out.cards.push_back(copied_line(record));
                        break;
                    case Instruction::cell:
                        if (pass == 1) {
                            double v[7] = {0, 0, 0, 0, 0, 0, 0};
                            int n = 0;
                            for (std::size_t k = 1; k < fields.size() && n < 7; ++k) {
                                // A field that is not a number does not advance n, so the next
                                // number takes its place. v[0], the wavelength, is read to keep
                                // the order but not written to the card.
                                if (number_of(fields[k], v[n])) ++n;
                            }
                            RecordWriter w;
                            w.lit("CELL").x(9).f(8, 3, v[1]).f(8, 3, v[2]).f(8, 3, v[3]);
                            w.f(9, 3, v[4]).f(9, 3, v[5]).f(9, 3, v[6]);
                            out.cards.push_back(w.str());
                        }
                        break;
                    case Instruction::lattice:
                        if (pass == 1 && fields.size() > 1) {
                            double v = 0.0;
                            if (number_of(fields[1], v)) lattice = truncated(v);
                        }
                        break;
                    case Instruction::symmetry:
                        if (pass == 2) out.cards.push_back(copied_line(record));
                        break;
                    case Instruction::free_variables:
                        if (pass != 1) break;
                        for (std::size_t k = 1; k < fields.size(); ++k) {
                            double v = 0.0;
                            if (!number_of(fields[k], v)) continue;
                            if (static_cast<int32_t>(free_variables.size()) >= kShelxMaxFreeVariables) {
                                out.lines.emplace_back(kShelxTooManyFreeVariables);
                                // One value too many gives up the whole file: the cards made so
                                // far are dropped and the return comes before ok is set.
                                out.cards.clear();
                                return out;
                            }
                            // fmod keeps the sign: 10.5 becomes 0.5 and -10.5 becomes -0.5.
                            free_variables.push_back(std::fmod(v, 10.0));
                        }
                        break;
                    case Instruction::scattering_factors:
                        if (pass != 1) break;
                        for (std::size_t k = 1; k < fields.size(); ++k) {
                            // Numbers among the entries are passed over and take no place: "SFAC C
                            // 2.3 H" makes C number 1 and H number 2.
                            if (is_letter(fields[k][0])) elements.push_back(fields[k]);
                        }
                        break;
                    case Instruction::reflections:
                    case Instruction::none:
                        break;
                }
                continue;
            }

            if (!atom_section) continue;
            if (letters == "END") {
                atom_section = false;
                continue;
            }
            // The letters stop at the first point, leaving just "L", so the text itself is
            // compared.
            if (upper_text(first.substr(0, 3)) == "L.S") continue;
            // Atoms are handled in the first pass alone; a second time would double their cards,
            // counts and messages.
            if (pass != 1) continue;

            // Atom: name, scattering-factor number, x, y, z.
            double sfac = 0.0;
            double raw[3] = {0, 0, 0};
            // The field count is tested first, which keeps the indexes 1 to 4 in range.
            if (fields.size() < 5 || !number_of(fields[1], sfac) || !number_of(fields[2], raw[0]) ||
                !number_of(fields[3], raw[1]) || !number_of(fields[4], raw[2])) {
                ++without_coordinates;
                continue;
            }
            double xyz[3] = {0, 0, 0};
            bool known = true;
            // Stops at the first coordinate that cannot be decoded, so an atom gives at most one
            // such message.
            for (int k = 0; k < 3 && known; ++k) {
                int64_t reference = 0;
                known = decode_shelx_coordinate(raw[k], free_variables, xyz[k], reference);
                if (!known) {
                    out.lines.push_back(" *** SHELX: atom " + shown_name(first) + " refers to free variable " +
                                        std::to_string(reference) + ", which FVAR does not give: atom skipped ***");
                }
            }
            if (!known) continue;
            const int64_t n = truncated(sfac);
            std::string element;
            // Entries count from 1. A number of 0, below 0 or past the list leaves the element
            // empty, and the atom's name is tried instead.
            if (n >= 1 && n <= static_cast<int64_t>(elements.size())) {
                element = element_of_atom(elements[static_cast<std::size_t>(n - 1)], "");
            }
            if (element.empty()) element = element_of_atom("", first);
            if (element.empty()) {
                ++without_element;
                continue;
            }
            const std::string label = shelx_atom_label(first, element);
            RecordWriter w;
            // The label field is at least four wide and grows with a longer label, which moves the
            // coordinates right: a six-character label shifts them by two columns.
            w.lit("ATOM").x(3).a(static_cast<int>(std::max<std::size_t>(label.size(), 4)), label).x(2);
            w.f(8, 4, xyz[0]).f(8, 4, xyz[1]).f(8, 4, xyz[2]);
            out.cards.push_back(w.str());
            ++atoms;
        }
    }
    if (without_coordinates > 0) {
        out.lines.push_back(" +++ SHELX: " + std::to_string(without_coordinates) +
                            " lines in the atom section without name, number and x, y, z skipped +++");
    }
    if (without_element > 0) {
        out.lines.push_back(" +++ SHELX: " + std::to_string(without_element) + " atoms without element skipped +++");
    }
    // A title or CELL card alone is no data set, so the cards are dropped, but the messages above
    // stay.
    if (atoms == 0) {
        out.lines.push_back(no_atoms_line("SHELX", file_name));
        out.cards.clear();
        return out;
    }
    if (format == 2) {
        if (lattice >= 0) out.cards.emplace_back("DUPL  1-X, 1-Y, 1-Z");
        // Only the sign decides about the inversion, so -7 gives the same centring line as 7
        // without it. The negation cannot overflow, because truncated keeps the number within
        // 1e15.
        const int64_t magnitude = lattice < 0 ? -lattice : lattice;
        for (const std::string_view line : centring_lines(magnitude)) out.cards.emplace_back(line);
        out.cards.emplace_back("SPGR  symops");
    }
    out.cards.emplace_back("STOP");
    // Set on this path alone, so the early returns above leave it untouched.
    out.ok = true;
    return out;
}

void SHELIN(int32_t& format) {
    // The caller's format is only read; the lambda holds its own copy of the value.
    const int32_t f = format;
    const std::string name = foreign_file_name();
    run_foreign_conversion("SHELX", [f, &name](const std::vector<std::string>& records) {
        return convert_shelx_records(records, f, name);
    });
}

}  // namespace gittron
