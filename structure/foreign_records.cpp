/*
 * Reads a foreign structure file into cleaned records, passes them to a converter and turns its
 * cards into the work file. The two run functions share one path: read_foreign_records tries the
 * whole file at once and falls back to reading record by record, take_views exposes the records,
 * and finish_conversion shows the messages and writes the cards. A failed read, conversion or
 * write closes the file and sets the status word to kStatusFailed. Small helpers give one-based,
 * blank-padded access to the columns of a line.
 */
#include "structure/foreign_records.hpp"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <span>
#include <system_error>
#include <utility>

#include "common/blocks.hpp"
#include "common/control_block.hpp"
#include "platform/runtime_units.hpp"
#include "shell/text_lines.hpp"
#include "structure/cif_work_file.hpp"

namespace gittron {

namespace {

// Cleans a record where it stands; most records hold neither byte and stay untouched.
void clean_in_place(std::string& record) {
    if (std::memchr(record.data(), '\r', record.size()) == nullptr &&
        std::memchr(record.data(), '\0', record.size()) == nullptr) {
        return;
    }
    // kept never passes the character being read, so compacting in the same string loses nothing:
    // the four bytes A, CR, NUL, B become A, blank, B.
    std::size_t kept = 0;
    for (const char c : record) {
        if (c == '\r') continue;
        record[kept++] = c == '\0' ? ' ' : c;
    }
    record.resize(kept);
}

}  // namespace

std::string clean_foreign_record(std::string_view record) {
    std::string out(record);
    clean_in_place(out);
    return out;
}

std::vector<std::string> foreign_text_records(std::string_view text) {
    std::vector<std::string> records;
    std::size_t start = 0;
    // Text that ends in a newline gives no empty record after it, but an empty line inside does:
    // a, newline, newline, b gives three records.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        records.push_back(clean_foreign_record(text.substr(start, end - start)));
        start = end + 1;
    }
    return records;
}

std::string foreign_line(std::string_view record) {
    // Cut or padded to one fixed width, so a column past the end of a short record still holds a
    // blank.
    std::string line(record.substr(0, std::min(record.size(), kForeignLineWidth)));
    line.resize(kForeignLineWidth, ' ');
    return line;
}

// Columns count from 1; one outside the line reads as a blank instead of failing, so callers can
// test columns without checking the length.
char column(const std::string& line, int c) {
    if (c < 1 || static_cast<std::size_t>(c) > line.size()) return ' ';
    return line[static_cast<std::size_t>(c - 1)];
}

std::string columns(const std::string& line, int first, int last) {
    std::string out;
    for (int c = first; c <= last; ++c) out.push_back(column(line, c));
    return out;
}

std::string foreign_file_name() {
    const std::string path = unit_path(control_block.foreign_file_unit);
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string no_atoms_line(std::string_view layout, std::string_view file_name) {
    // A longer name loses its front, so the file's extension stays in the message.
    const std::string_view name = file_name.size() > 50 ? file_name.substr(file_name.size() - 50) : file_name;
    return " *** " + std::string(layout) + ": no atoms in " + std::string(name) + " ***";
}

// Gives the list away when a whole file was adopted, so it can be taken once; otherwise builds
// views from the offsets in ranges_. Views into text_ hold only while its characters stay where
// they are, so call this after the last record is added.
std::vector<std::string_view> RecordText::take_views() {
    if (whole_file_) return std::move(adopted_);
    std::vector<std::string_view> out;
    out.reserve(ranges_.size());
    for (const auto& [from, to] : ranges_) out.push_back(std::string_view(text_.data() + from, to - from));
    return out;
}

namespace {

// Files up to this size get their room at once (a larger one grows as it is read).
constexpr std::uintmax_t kReservedFileLimit = std::uintmax_t{1} << 28;

struct ForeignReadChoice {
    bool at_once = true;
};
GITTRON_BLOCK(ForeignReadChoice, foreign_read_choice);

// Lines up to this length are cut from a file read at once; a file with a longer one is read
// record by record, as the unit cuts and reports such lines.
constexpr std::size_t kWholeReadLineLimit = std::size_t{1} << 16;

// The file of unit 12, still at its start, read at once and cut into records as reading the
// unit record by record gives them (cut at each line end, carriage returns dropped, NULs
// made blanks). False, with nothing added, when it cannot be read so.
bool read_whole_foreign_file(int unit, std::uintmax_t size, RecordText& records) {
    // The bytes are taken from offset 0, so a unit already read from would have its first records
    // given twice.
    if (unit_offset(unit) != 0) return false;
    const auto bytes = static_cast<std::size_t>(size);
    // Into memory taken at once where it can be: fresh memory costs the system a fault a page.
    UnitFileMap map = map_unit_file(unit, size);
    std::unique_ptr<char[]> block;
    std::string_view text;
    if (map) {
        text = map.bytes();
    } else {
        block.reset(new char[bytes + 1]);  // not cleared: every byte is read
        // One byte more than size is asked for: a file that grew since it was measured returns a
        // larger count, one that shrank a smaller, and both go back to the record-by-record way.
        if (read_unit_bytes(unit, 0, std::span<char>(block.get(), bytes + 1)) != static_cast<std::int64_t>(size)) return false;
        text = std::string_view(block.get(), bytes);
    }
    std::vector<std::string_view> lines;
    // Guesses 64 bytes a line: 6400 bytes reserve room for 116 views.
    lines.reserve(bytes / 64 + 16);
    for (std::size_t from = 0; from < bytes;) {
        const void* end = std::memchr(text.data() + from, '\n', bytes - from);
        const std::size_t to = end != nullptr ? static_cast<std::size_t>(static_cast<const char*>(end) - text.data()) : bytes;
        // Nothing is in records yet, so the caller can start over; a line of 65536 bytes still
        // passes, one of 65537 does not.
        if (to - from > kWholeReadLineLimit) return false;
        lines.push_back(text.substr(from, to - from));
        from = to + 1;
    }
    if (std::memchr(text.data(), '\r', bytes) == nullptr && std::memchr(text.data(), '\0', bytes) == nullptr) {
        // The lines already equal their cleaned form and are kept as views; map and block go with
        // them because they own the bytes the views point to.
        records.adopt(std::move(map), std::move(block), std::move(lines));
        return true;
    }
    // Cleaning can change a line's length, so it works on a copy, one string reused for each line,
    // and leaves the bytes read alone.
    std::string record;
    for (const std::string_view line : lines) {
        record.assign(line);
        clean_in_place(record);
        records.add(record);
    }
    return true;
}

// Reads unit 12 whole as cleaned records. After a read error the error is shown, the file
// closed and the status word set, and the result is false.
bool read_foreign_records(std::string_view layout, RecordText& records) {
    const int unit = control_block.foreign_file_unit;
    std::error_code size_error;
    // The error_code form does not throw; a file whose size is unknown goes straight to the record
    // loop.
    const std::uintmax_t size = std::filesystem::file_size(unit_path(unit), size_error);
    if (!size_error && size <= kReservedFileLimit) {
        if (foreign_read_choice.at_once && is_regular_file(unit_path(unit)) && read_whole_foreign_file(unit, size, records)) {
            return true;
        }
        // Reached also when the whole-file read refused; records is still empty then, and the size
        // only sets aside room.
        records.reserve(static_cast<std::size_t>(size));
    }
    std::string record;
    for (;;) {
        const Io io = read_record(unit, record);
        if (io == Io::end) return true;
        if (io != Io::ok) {
            show_line(" *** " + std::string(layout) + ": read error ***");
            close_foreign_file();
            // The callers simply return on false, so the message, the closing and the status must
            // be complete here.
            status_word() = kStatusFailed;
            return false;
        }
        clean_in_place(record);
        records.add(record);
    }
}

// Shows the conversion's lines and writes its cards as the work file; closes unit 12.
template <class Conversion>
void finish_conversion(const Conversion& conversion) {
    // Shown before ok is looked at, so a failed conversion's messages appear as well.
    for (const std::string& line : conversion.lines) show_line(line);
    // The order matters: when ok is false the write is skipped, and no cards of a failed
    // conversion reach the work file.
    if (!conversion.ok || !write_conversion_work_file(conversion.cards)) {
        close_foreign_file();
        status_word() = kStatusFailed;
        return;
    }
    close_foreign_file();
}

}  // namespace

// The choice is looked up at each read, so a change counts from the next conversion.
void set_foreign_file_read_at_once(bool at_once) { foreign_read_choice.at_once = at_once; }

void run_foreign_conversion(std::string_view layout, const ForeignConverter& convert) {
    RecordText text;
    if (!read_foreign_records(layout, text)) return;
    const std::vector<std::string_view> views = text.take_views();
    // This converter takes owned strings, so each view is copied; run_foreign_card_conversion
    // spares that copy.
    const std::vector<std::string> records(views.begin(), views.end());
    finish_conversion(convert(records));
}

void run_foreign_card_conversion(std::string_view layout, ForeignCardConverter convert) {
    RecordText text;
    if (!read_foreign_records(layout, text)) return;
    const std::vector<std::string_view> records = text.take_views();
    // text lives until finish_conversion has written the cards, so the conversion's result may
    // still refer to the views up to then, but not after.
    finish_conversion(convert(records));
}

// The raw string ends at the first closing parenthesis directly followed by a double quote, so the
// text must never contain that pair.
std::string foreign_file_reference_markdown() {
    return R"(## Foreign structure files

"Use Xtaldataf" (U X) reads a structure file written by other programs. The file is rewritten
as cards in the work file gtn99.cnv of the user folder, which is then read as a data set. A
file that cannot be converted (or that holds no atoms in the layout asked for) gives a message
naming it, and the model stays as it was.

| command | file |
|---|---|
| U X 0 | SHELX-type instruction or result file: the atoms as given (the asymmetric unit) |
| U X 1 | the same with its symmetry (LATT, SYMM): one packed cell |
| U X 2 | CSD-style file of '#' sections |
| U X 3 | ICSD-style file of named records |
| U X 4 | STN file of named records |
| U X 5 | PDB file |
| U X 6 | CIF |

Lines are read up to column 80. Words are known by the letters given in capitals below, in
either case.

### SHELX-type files

| word | what it gives |
|---|---|
| TITl | opens the atom section; the line becomes the title |
| CELl | wavelength, a, b, c, alpha, beta, gamma |
| LATt | lattice number: negative without inversion; 1 P, 2 I, 3 R, 4 F, 5 A, 6 B, 7 C |
| SYMm | one symmetry operator, as written (U X 1 only) |
| FVAr | free variables (at most 64) |
| SFAc | the elements, numbered in order, that the atom lines name |
| HKLf | nothing; every other instruction of four or more letters is ignored |
| REM | the line is skipped |
| END | closes the atom section (peaks after it are not read) |
| L.S. | the line is skipped |

Every other line in the atom section whose first word has at most three letters is an atom:
name, SFAC number, x, y, z (10 + v is a fixed v; m x 10 + p is p times free variable m, and
-(m x 10 + p) is p times 1 - fv(m)). The atom takes its element from SFAC and keeps its name
when that reads as the element, else it is named by element and serial (HO1 of hydrogen: H1).

### CSD-style files

Sections: #FORM (title from column 8), #CELL, #ATOM (atom lines; the first may follow #ATOM on
its line), and #CONN, #DIAG, #CRYC, #BOND, #SATO, #MDAT, #END, which are skipped. Other lines
become comments. In the #CELL section each word is followed by its number on the same line:

| word | what it gives |
|---|---|
| A, B, C | cell lengths (b and c default to a) |
| ALpha, BEta, GAmma | cell angles (alpha defaults to 90, beta and gamma to alpha; with b, c and alpha given, to 90) |
| SG | the space-group symbol: the text after "sg", once a further word follows on the line |
| ORigin | 2: the second origin choice ('#' after the symbol) |

Atom lines: name, x, y, z; a comma starts an uncertainty (0.1234,5), apostrophes in the name are
dropped.

### ICSD-style and STN files

| record | what it gives |
|---|---|
| TITle | the title (ICSD columns 7-66, STN columns 6-65) |
| CELl | the six cell values, each the number after an '=' (a=5.64 b=5.64 c=5.64 alpha=90 ...) |
| SGR | the space-group symbol (ICSD from column 6 up to '(', with blanks: " F m -3 m"; STN in columns 6-14 with the bar after the digit: Fm3-m) |
| PARm | the atom list follows (STN: after three heading lines) |

Atom lines: ICSD columns 2 and 3 blank, the element in columns 6-8; STN the element in columns
2-4. Then the atom number, three further items (oxidation state, multiplicity, Wyckoff letter)
and x, y, z; 0.25(2) drops its uncertainty; ICSD also reads fractions (1/3). A coordinate beyond
+-3 drops the line. The list ends at a line with column 2 or 3 filled (ICSD) or at an empty line
(STN).

Operators, instead of the symbol: ICSD lines from a "SYM" record on (column 2 blank continues
them), up to three operators per line, each ended by two bytes above 128; the first line's
columns 6-18 hold the identity and are not read. STN: the line "     X, Y, Z" (X in column 6)
starts the block, then one operator per line with columns 1 and 2 blank. The symbol's lattice
letter adds the centring (DUP F). STN lines lose their "***" separators first.
)";
}

}  // namespace gittron
