#include "structure/pdb_converter.hpp"

#include <algorithm>
#include <limits>

#include "platform/record_format.hpp"
#include "structure/cif_values.hpp"
#include "structure/converter_text.hpp"
#include "structure/foreign_records.hpp"

namespace gittron {

namespace {

constexpr std::size_t kRecordWidth = 80;

using namespace ascii;

// A record cut or blank-padded to 80 columns, held without allocating.
class PaddedRecord {
public:
    explicit PaddedRecord(std::string_view record) {
        const std::size_t n = std::min(record.size(), kRecordWidth);
        std::copy_n(record.data(), n, text_);
        std::fill(text_ + n, text_ + kRecordWidth, ' ');
    }
    std::string_view view() const { return {text_, kRecordWidth}; }

private:
    char text_[kRecordWidth];
};

bool is_atom_record(std::string_view r) { return r.substr(0, 4) == "ATOM" || r.substr(0, 4) == "HETA"; }

constexpr std::string_view kLayout = "PDB";

// A coordinate as F8.3 reads it. A field that F8.3 would write back as it stands (blanks,
// a minus, digits without a leading zero, a point and three decimals: at most seven
// digits, whose single-precision value lies within half a thousandth of the field) is kept
// as its text.
struct Coordinate {
    float value = 0;
    char text[8] = {};
    bool as_text = false;
};

struct AtomFields {
    int32_t residue = 0;
    Coordinate x, y, z;
};

bool written_back_as_it_stands(std::string_view f) {
    if (f.size() != 8 || f[4] != '.' || !is_digit(f[5]) || !is_digit(f[6]) || !is_digit(f[7])) return false;
    std::size_t k = 0;
    while (k < 4 && f[k] == ' ') ++k;
    const bool negative = k < 4 && f[k] == '-';
    if (negative) ++k;
    if (k == 4 || (f[k] == '0' && k != 3)) return false;  // no digit before the point, or a leading zero
    for (std::size_t j = k; j < 4; ++j) {
        if (!is_digit(f[j])) return false;
    }
    return !(negative && f.substr(3) == "0.000");  // -0.000 is written without its minus
}

bool read_coordinate(RecordReader& reader, std::string_view record, Coordinate& c) {
    const std::string_view field = record.substr(static_cast<std::size_t>(reader.column()), 8);
    if (written_back_as_it_stands(field)) {
        std::copy(field.begin(), field.end(), c.text);
        c.as_text = true;
        reader.x(8);
        return true;
    }
    return reader.f(8, 3, c.value);
}

// Columns 23-26 (residue number) and 31-54 (x, y, z) of an atom record.
bool read_atom_fields(std::string_view record, AtomFields& f) {
    RecordReader reader(record);
    reader.x(22);
    if (!reader.i(4, f.residue)) return false;
    reader.x(4);
    return read_coordinate(reader, record, f.x) && read_coordinate(reader, record, f.y) &&
           read_coordinate(reader, record, f.z);
}

// F8.3 of a coordinate.
void append_coordinate(std::string& out, const Coordinate& c) {
    if (c.as_text) {
        out.append(c.text, sizeof c.text);
    } else {
        append_f(out, 8, 3, c.value);
    }
}

// The element of an atom record padded to 80 columns.
std::string atom_name_of_padded(std::string_view r) {
    std::string_view field = r.substr(76, 2);
    // Columns 77-78 hold an element only when they are letters and blanks (old files
    // carry an identifier and serial in columns 73-80 instead).
    const bool element_field = field != "  " && (field[0] == ' ' || is_letter(field[0])) &&
                               (field[1] == ' ' || is_letter(field[1]));
    if (!element_field) {
        field = r.substr(12, 2);
        if (field == " A") field = "AX";
    }
    std::size_t i = 0;
    while (i < field.size() && !is_letter(field[i])) ++i;
    std::string name;
    while (i < field.size() && is_letter(field[i])) name.push_back(field[i++]);
    return name;
}

}  // namespace

std::string pdb_atom_name(std::string_view record) { return atom_name_of_padded(PaddedRecord(record).view()); }

ForeignCardConversion convert_pdb_views(std::span<const std::string_view> records) {
    ForeignCardConversion out;

    // Residue numbers below 1 are raised so that every group number is positive.
    int32_t lowest = std::numeric_limits<int32_t>::max();
    std::vector<AtomFields> fields;
    for (std::size_t n = 0; n < records.size(); ++n) {
        const PaddedRecord padded(records[n]);
        const std::string_view r = padded.view();
        if (!is_atom_record(r)) continue;
        AtomFields f;
        if (!read_atom_fields(r, f)) {
            out.lines.push_back(error_line(kLayout, "bad number field on line " + std::to_string(n + 1)));
            return out;
        }
        lowest = std::min(lowest, f.residue);
        fields.push_back(f);
    }
    const int32_t offset = !fields.empty() && lowest < 0 ? 1 - lowest : 0;

    std::string title(60, ' ');
    bool header_written = false;
    std::vector<std::pair<std::string, int32_t>> names;  // name, serial counter
    int32_t last_group = 0;
    int32_t clamped = 0;
    int32_t unnamed = 0;
    std::size_t atom = 0;
    std::string& text = out.cards.text();
    for (const std::string_view raw : records) {
        const PaddedRecord padded(raw);
        const std::string_view r = padded.view();
        const std::string_view kind = r.substr(0, 4);
        if (kind == "COMP") {
            title = neutralise_card_text(r.substr(6, 60));
        } else if (kind == "AUTH" || kind == "CRYS") {
            out.cards.add(trimmed("REM   " + neutralise_card_text(r.substr(6, 74))));
        } else if (is_atom_record(r)) {
            const AtomFields f = fields[atom++];
            if (!header_written) {
                out.cards.add(trimmed("TITL  " + title));
                out.cards.add("CELL");
                out.cards.add("ASSU B");
                header_written = true;
            }
            const std::string name = atom_name_of_padded(r);
            if (name.empty()) {
                ++unnamed;
                continue;
            }
            int32_t residue = f.residue + offset;
            if (residue > kPdbMaxGroup) {
                residue = kPdbMaxGroup;
                ++clamped;
            }
            auto entry = std::find_if(names.begin(), names.end(), [&](const auto& e) { return e.first == name; });
            int32_t serial = 1;
            if (entry != names.end()) {
                entry->second = std::min(entry->second + 1, kPdbMaxSerial);
                serial = entry->second;
            } else if (static_cast<int32_t>(names.size()) < kPdbMaxNames) {
                names.emplace_back(name, 1);
            } else {
                names.back() = {name, 1};
            }
            if (residue != last_group) {
                text += "GRUP";
                append_i(text, 6, residue);
                out.cards.end_card();
                last_group = residue;
            }
            // ATOM, the name in two columns, the serial in six, a blank, x, y, z as F8.3.
            text += "ATOM  ";
            text += name;
            text.append(2 - name.size(), ' ');
            append_i(text, 6, serial);
            text += ' ';
            append_coordinate(text, f.x);
            append_coordinate(text, f.y);
            append_coordinate(text, f.z);
            out.cards.end_card();
        }
    }
    out.cards.add("END");
    if (offset != 0) {
        out.lines.push_back(note_line(kLayout, "residue numbers below 1: all raised by " + std::to_string(offset)));
    }
    if (clamped > 0) {
        out.lines.push_back(note_line(kLayout, std::to_string(clamped) + " atoms of residues above " +
                                      std::to_string(kPdbMaxGroup) + " put into group " + std::to_string(kPdbMaxGroup)));
    }
    if (unnamed > 0) out.lines.push_back(note_line(kLayout, std::to_string(unnamed) + " atoms without element skipped"));
    out.ok = true;
    return out;
}

PdbConversion convert_pdb_records(const std::vector<std::string>& records) {
    const std::vector<std::string_view> views(records.begin(), records.end());
    const ForeignCardConversion c = convert_pdb_views(views);
    PdbConversion out;
    out.ok = c.ok;
    out.cards = c.cards.strings();
    out.lines = c.lines;
    return out;
}

PdbConversion convert_pdb_text(std::string_view text) { return convert_pdb_records(foreign_text_records(text)); }

void PDBIN() { run_foreign_card_conversion("PDB", convert_pdb_views); }

}  // namespace gittron
