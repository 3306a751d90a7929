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

// A record cut or blank-padded to 80 columns; a record of 80 columns or more is viewed
// where it stands, a shorter one is copied and padded without allocating.
class PaddedRecord {
public:
    explicit PaddedRecord(std::string_view record) {
        if (record.size() >= kRecordWidth) {
            view_ = record.substr(0, kRecordWidth);
            return;
        }
        std::copy_n(record.data(), record.size(), text_);
        std::fill(text_ + record.size(), text_ + kRecordWidth, ' ');
        view_ = std::string_view(text_, kRecordWidth);
    }
    PaddedRecord(const PaddedRecord&) = delete;
    PaddedRecord& operator=(const PaddedRecord&) = delete;
    std::string_view view() const { return view_; }

private:
    std::string_view view_;
    char text_[kRecordWidth];
};

bool is_atom_record(std::string_view r) { return r.substr(0, 4) == "ATOM" || r.substr(0, 4) == "HETA"; }

constexpr std::string_view kLayout = "PDB";

// Columns of the fields of an atom record (0-based): the residue number, x, y, z.
constexpr int kResidueColumn = 22;
constexpr int kCoordinateColumn = 30;
constexpr int kCoordinateWidth = 8;
constexpr std::size_t kAtomCardLength = 15 + 3 * kCoordinateWidth;

// A field that F8.3 would write back as it stands (blanks, a minus, digits without a
// leading zero, a point and three decimals: at most seven digits, whose single-precision
// value lies within half a thousandth of the field) is copied as its text; any other field
// is read as F8.3 reads it and written again.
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

std::string_view coordinate_field(std::string_view record, int k) {
    return record.substr(static_cast<std::size_t>(kCoordinateColumn + k * kCoordinateWidth), kCoordinateWidth);
}

// The coordinates of an atom record of which one or more is not copied as its text: the value
// of each that is not.
struct ReadCoordinates {
    float value[3] = {0, 0, 0};
    bool as_text[3] = {false, false, false};
};

// What the conversion keeps of an atom record between its two passes: the residue number,
// and which entry of the read coordinates is its (-1 for the usual record, whose three are all
// copied as their text). Small, as it is kept for every atom.
struct AtomFields {
    int32_t residue = 0;
    int32_t read = -1;
};

// I4 of the residue number. The usual field (blanks, an optional minus and digits) is read
// here directly, any other as the record reader reads it.
bool read_residue(std::string_view field, int32_t& residue) {
    std::size_t k = 0;
    while (k < field.size() && field[k] == ' ') ++k;
    const bool negative = k < field.size() && field[k] == '-';
    std::size_t d = negative ? k + 1 : k;
    if (d < field.size() || !negative) {
        int32_t v = 0;
        for (; d < field.size() && is_digit(field[d]); ++d) v = v * 10 + (field[d] - '0');
        if (d == field.size()) {
            residue = negative ? -v : v;
            return true;
        }
    }
    RecordReader reader(field);
    return reader.i(static_cast<int>(field.size()), residue);
}

// Columns 23-26 (residue number) and 31-54 (x, y, z) of an atom record.
bool read_atom_fields(std::string_view record, AtomFields& f, std::vector<ReadCoordinates>& read) {
    if (!read_residue(record.substr(kResidueColumn, 4), f.residue)) return false;
    ReadCoordinates c;
    bool all_as_text = true;
    for (int k = 0; k < 3; ++k) {
        c.as_text[k] = written_back_as_it_stands(coordinate_field(record, k));
        if (c.as_text[k]) continue;
        all_as_text = false;
        RecordReader field(record);
        field.x(kCoordinateColumn + k * kCoordinateWidth);
        if (!field.f(kCoordinateWidth, 3, c.value[k])) return false;
    }
    if (!all_as_text) {
        f.read = static_cast<int32_t>(read.size());
        read.push_back(c);
    }
    return true;
}

// F8.3 of coordinate k of an atom record (c: its read coordinates, none when all are copied).
void append_coordinate(std::string& out, std::string_view record, const ReadCoordinates* c, int k) {
    if (c == nullptr || c->as_text[k]) {
        out += coordinate_field(record, k);
    } else {
        append_f(out, 8, 3, c->value[k]);
    }
}

// I6 of a number from 0 to 99999 (the group and serial numbers) into six characters;
// false for any other number.
// (Two digits at a time from a table: a serial is written for every atom.)
bool put_i6(char* out, int32_t v) {
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    if (v < 0 || v > 99999) return false;
    std::fill_n(out, 5, ' ');
    int k = 5;
    for (; v >= 100; k -= 2, v /= 100) {
        const int32_t pair = v % 100;
        out[k - 1] = kPairs[2 * pair];
        out[k] = kPairs[2 * pair + 1];
    }
    if (v >= 10) {
        out[k - 1] = kPairs[2 * v];
        out[k] = kPairs[2 * v + 1];
    } else {
        out[k] = static_cast<char>('0' + v);
    }
    return true;
}

// I6 of a number: written here directly where put_i6 can, else by the general writer.
void append_i6(std::string& out, int32_t v) {
    char digits[6];
    if (put_i6(digits, v)) {
        out.append(digits, sizeof digits);
    } else {
        append_i(out, 6, v);
    }
}

// An element name of one or two letters, held without allocating.
struct AtomName {
    char letters[2] = {' ', ' '};
    std::size_t size = 0;
    std::string_view view() const { return {letters, size}; }
    bool operator==(const AtomName& o) const { return size == o.size && letters[0] == o.letters[0] && letters[1] == o.letters[1]; }
};

// The element of an atom record padded to 80 columns.
AtomName atom_name_of_padded(std::string_view r) {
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
    AtomName name;
    while (i < field.size() && is_letter(field[i])) name.letters[name.size++] = field[i++];
    return name;
}

// The names met so far, each with its serial counter.
class NameCounters {
public:
    // The serial of the next atom of this name.
    int32_t next_serial(const AtomName& name) {
        for (int32_t k = 0; k < count_; ++k) {
            if (names_[k] == name) {
                serials_[k] = std::min(serials_[k] + 1, kPdbMaxSerial);
                return serials_[k];
            }
        }
        // With the list full, the last name gives its place to the new one.
        const int32_t k = count_ < kPdbMaxNames ? count_++ : kPdbMaxNames - 1;
        names_[k] = name;
        serials_[k] = 1;
        return 1;
    }

private:
    AtomName names_[kPdbMaxNames];
    int32_t serials_[kPdbMaxNames] = {};
    int32_t count_ = 0;
};

// Bytes of the cards of a file of the given records, about: room for them is taken at once.
std::size_t card_text_estimate(std::span<const std::string_view> records) { return records.size() * 48 + 256; }

}  // namespace

std::string pdb_atom_name(std::string_view record) {
    const PaddedRecord padded(record);
    return std::string(atom_name_of_padded(padded.view()).view());
}

ForeignCardConversion convert_pdb_views(std::span<const std::string_view> records) {
    ForeignCardConversion out;

    // Residue numbers below 1 are raised so that every group number is positive.
    int32_t lowest = std::numeric_limits<int32_t>::max();
    std::size_t atom_records = 0;
    for (const std::string_view record : records) {
        if (is_atom_record(record.substr(0, std::min<std::size_t>(record.size(), 4)))) ++atom_records;
    }
    std::vector<AtomFields> fields;
    fields.reserve(atom_records);
    std::vector<ReadCoordinates> read;
    for (std::size_t n = 0; n < records.size(); ++n) {
        const PaddedRecord padded(records[n]);
        const std::string_view r = padded.view();
        if (!is_atom_record(r)) continue;
        AtomFields f;
        if (!read_atom_fields(r, f, read)) {
            out.lines.push_back(error_line(kLayout, "bad number field on line " + std::to_string(n + 1)));
            return out;
        }
        lowest = std::min(lowest, f.residue);
        fields.push_back(f);
    }
    const int32_t offset = !fields.empty() && lowest < 0 ? 1 - lowest : 0;

    std::string title(60, ' ');
    bool header_written = false;
    NameCounters names;
    int32_t last_group = 0;
    int32_t clamped = 0;
    int32_t unnamed = 0;
    std::size_t atom = 0;
    // A card per record, and a group card before at most every atom.
    out.cards.reserve(card_text_estimate(records), records.size() + atom_records + 8);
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
            const AtomFields& f = fields[atom++];
            const ReadCoordinates* c = f.read < 0 ? nullptr : &read[static_cast<std::size_t>(f.read)];
            if (!header_written) {
                out.cards.add(trimmed("TITL  " + title));
                out.cards.add("CELL");
                out.cards.add("ASSU B");
                header_written = true;
            }
            const AtomName name = atom_name_of_padded(r);
            if (name.size == 0) {
                ++unnamed;
                continue;
            }
            int32_t residue = f.residue + offset;
            if (residue > kPdbMaxGroup) {
                residue = kPdbMaxGroup;
                ++clamped;
            }
            const int32_t serial = names.next_serial(name);
            if (residue != last_group) {
                text += "GRUP";
                append_i6(text, residue);
                out.cards.end_card();
                last_group = residue;
            }
            // ATOM, the name in two columns, the serial in six, a blank, x, y, z as F8.3:
            // put together in place when the coordinates are copied as their text.
            char card[kAtomCardLength] = {'A', 'T', 'O', 'M', ' ', ' ', name.letters[0], name.size == 2 ? name.letters[1] : ' '};
            const bool in_place = c == nullptr && put_i6(card + 8, serial);
            if (in_place) {
                card[14] = ' ';
                for (int k = 0; k < 3; ++k) {
                    const std::string_view field = coordinate_field(r, k);
                    std::copy(field.begin(), field.end(), card + 15 + k * kCoordinateWidth);
                }
                text.append(card, sizeof card);
            } else {
                text.append(card, 8);
                append_i6(text, serial);
                text += ' ';
                for (int k = 0; k < 3; ++k) append_coordinate(text, r, c, k);
            }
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
