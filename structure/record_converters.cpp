/*
 * Turns the lines of an ICSD-style or STN file into data-set cards, with one Reading carrying the
 * progress from line to line. For each line convert_record_file asks first whether it belongs to
 * an operator block, then whether the atom list has begun, then whether cell numbers are still
 * wanted, and after that looks for a record name. Title, cell and space group must precede the
 * atom list, since these records are no longer looked for once it starts. finish adds the operator
 * or space-group cards when at least one atom was written.
 */
#include "structure/record_converters.hpp"

#include <array>
#include <cmath>

#include "platform/record_format.hpp"
#include "structure/cif_values.hpp"
#include "structure/foreign_line_items.hpp"
#include "structure/record_symbols.hpp"

namespace gittron {

namespace {

constexpr int32_t kLetterLimit = 3;
constexpr std::size_t kMaxOperatorLines = 1000;
constexpr int kStnHeadingLines = 3;
constexpr int32_t kSepEquals = 5;
constexpr int32_t kSepSlash = 4;
constexpr int32_t kSepCloseParen = 14;
// Largest magnitude accepted as a coordinate. icsd_coordinates handles denominators before this
// test, so the 4 of 1/4 is not held against the limit.
constexpr double kCoordinateLimit = 3.0;

enum class Record { other, title, cell, space_group, atom_list };

Record record_of(const LineItems& items) {
    if (items.count < 1 || items.is_number(1)) return Record::other;
    const int32_t w = items.word(1);
    if (w == word_code("TIT", kLetterLimit)) return Record::title;
    if (w == word_code("CEL", kLetterLimit)) return Record::cell;
    if (w == word_code("SGR", kLetterLimit)) return Record::space_group;
    if (w == word_code("PAR", kLetterLimit)) return Record::atom_list;
    return Record::other;
}

// The kind of block a line stands in. It outlives the line: one with column 2 blank (STN: columns
// 1 and 2) inherits the kind of the line before it.
enum class Kind { ordinary, operators, cell };

struct Reading {
    RecordLayout layout = RecordLayout::icsd;
    int phase = 0;       // 0 looking for records, 1 cell record read again, 2 collecting cell numbers
    int atom_state = 0;  // 0 header, 1 first line after the atom-list record, 2 in the atom list
    Kind kind = Kind::ordinary;
    bool operators_found = false;
    // Counted over the whole file: the first three bytes above 128 in cell lines become A, B and G
    // in that order, and later ones stay.
    int greek_replaced = 0;
    int headings_to_skip = 0;
    std::string title;
    SpaceGroupField group;
    std::array<double, 6> cell{};
    int cell_count = 0;
    // Coordinates of the last accepted atom line; a line with fewer than three numbers takes the
    // missing ones from here.
    std::array<double, 3> xyz{};
    std::vector<std::string> operator_lines;
    int32_t atoms = 0;
    ForeignConversion out;
};

bool above_128(char c) { return static_cast<unsigned char>(c) > 128; }

void write_header(Reading& r) {
    r.out.cards.emplace_back("");
    r.out.cards.push_back(trimmed("TITL " + neutralise_card_text(r.title)));
    RecordWriter w;
    w.lit("CELL ").f(8, 3, r.cell[0]).f(8, 3, r.cell[1]).f(8, 3, r.cell[2]);
    w.f(8, 2, r.cell[3]).f(8, 2, r.cell[4]).f(8, 2, r.cell[5]);
    r.out.cards.push_back(w.str());
    r.out.cards.emplace_back("ASSM B");
    r.out.cards.emplace_back("#ASSM I");
}

void write_atom(Reading& r, const std::string& line, const LineItems& items) {
    const std::string name = r.layout == RecordLayout::icsd ? columns(line, 6, 8) : columns(line, 2, 4);
    RecordWriter w;
    w.lit("ATOM").x(2).a(3, neutralise_card_text(name)).i(4, truncated_int(items.value(2)));
    w.f(9, 4, r.xyz[0]).f(9, 4, r.xyz[1]).f(9, 4, r.xyz[2]);
    r.out.cards.push_back(trimmed(w.str()));
    ++r.atoms;
}

// Coordinates of an ICSD-style atom line from its sixth item on; false drops the line.
bool icsd_coordinates(Reading& r, const LineItems& items) {
    // Works on a copy, so a line dropped halfway leaves the stored coordinates untouched.
    std::array<double, 3> xyz = r.xyz;
    int found = 0;
    for (int32_t i = 6; i <= items.count; ++i) {
        if (!items.is_number(i)) {
            if (found < 3) return false;
            continue;
        }
        const double v = items.value(i);
        // In 0.25(2) the 2 is followed by the closing parenthesis and passed over, so the next
        // number still counts as the next coordinate.
        if (items.separator(i) == kSepCloseParen) continue;
        // A number behind a slash divides the coordinate just stored: 1/3 stores 1, then the 3
        // makes it 0.3333. The lower bound keeps zero from becoming a divisor.
        if (found > 0 && items.separator(i - 1) == kSepSlash && std::fabs(v) > 0.5) {
            xyz[static_cast<std::size_t>(found - 1)] /= v;
            continue;
        }
        // The loop runs on after the third number because its denominator may still follow, as in
        // 0 0 1/2.
        if (found == 3) continue;
        if (std::fabs(v) > kCoordinateLimit) return false;
        xyz[static_cast<std::size_t>(found++)] = v;
    }
    r.xyz = xyz;
    return true;
}

// Coordinates of an STN atom line: the first three numbers from the sixth item on.
bool stn_coordinates(Reading& r, const LineItems& items) {
    std::array<double, 3> xyz = r.xyz;
    int found = 0;
    // Unlike in the ICSD layout, a word between the numbers is skipped without dropping the line,
    // and slashes are not looked at, so the loop can stop at the third number.
    for (int32_t i = 6; i <= items.count && found < 3; ++i) {
        if (!items.is_number(i) || items.separator(i) == kSepCloseParen) continue;
        const double v = items.value(i);
        if (std::fabs(v) > kCoordinateLimit) return false;
        xyz[static_cast<std::size_t>(found++)] = v;
    }
    r.xyz = xyz;
    return true;
}

// One line of the atom list; false when it ends the list.
bool atom_line(Reading& r, const std::string& line, const LineItems& items) {
    if (r.atom_state == 1) {
        write_header(r);
        r.atom_state = 2;
    }
    if (r.layout == RecordLayout::icsd) {
        if (column(line, 2) != ' ' || column(line, 3) != ' ') return false;
        if (items.count == 0) return true;  // an empty line writes nothing
        if (icsd_coordinates(r, items)) write_atom(r, line, items);
    } else {
        if (items.count == 0) return false;
        if (column(line, 2) == ' ' && column(line, 3) == ' ') return true;
        if (stn_coordinates(r, items)) write_atom(r, line, items);
    }
    return true;
}

// Phase 2 brings the following lines back here until six numbers are stored; phase 0 then resumes
// the search for records. In "CELL A=5.64" item 3 is taken because an equals sign stands behind
// item 2. Stopping at the sixth number also keeps the index inside the cell array.
void collect_cell(Reading& r, const LineItems& items) {
    r.phase = 2;
    for (int32_t i = 2; i <= items.count && r.phase == 2; ++i) {
        if (!items.is_number(i) || items.separator(i - 1) != kSepEquals) continue;
        r.cell[static_cast<std::size_t>(r.cell_count++)] = items.value(i);
        if (r.cell_count == 6) r.phase = 0;
    }
}

void finish(Reading& r) {
    ForeignConversion& out = r.out;
    const bool icsd = r.layout == RecordLayout::icsd;
    if (r.operators_found) {
        if (icsd) {
            for (std::string& card : icsd_operator_cards(r.operator_lines)) out.cards.push_back(std::move(card));
        } else {
            for (const std::string& line : r.operator_lines) {
                if (line.find_first_not_of(' ', 3) != std::string::npos) out.cards.push_back(trimmed(line));
            }
        }
        const char letter = r.group.lattice;
        if (letter != ' ' && letter != 'P' && !(icsd && letter == 'p')) {
            out.cards.push_back(std::string(icsd ? "DUP " : "DUP  ") + letter);
        }
        out.cards.emplace_back("SPGR  symops");
        if (icsd) out.cards.push_back(trimmed("#SPGR " + r.group.symbol));
    } else {
        out.cards.push_back(trimmed("SPGR  " + r.group.symbol));
    }
    out.cards.emplace_back("STOP");
    out.ok = true;
}

}  // namespace

ForeignConversion convert_record_file(const std::vector<std::string>& records, RecordLayout layout,
                                      std::string_view file_name) {
    Reading r;
    r.layout = layout;
    const bool icsd = layout == RecordLayout::icsd;
    std::size_t n = 0;
    // Each branch advances n itself, because the CELL record has to come round twice.
    while (n < records.size()) {
        if (r.headings_to_skip > 0) {
            --r.headings_to_skip;
            ++n;
            continue;
        }
        // Columns are counted on the cleaned line: in an STN line the text behind a removed star
        // run has already moved left.
        std::string line = icsd ? foreign_line(records[n]) : without_star_runs(records[n]);
        const std::string key = line.substr(0, 4);

        if (icsd) {
            // The reset must come before the tests below: a SYM or CELL record has text in column
            // 2 itself, so a later reset would close its block at once.
            if (line[1] != ' ') r.kind = Kind::ordinary;
            if (key == "SYM " || key == " SYM") {
                r.operators_found = true;
                r.operator_lines.clear();
                r.kind = Kind::operators;
            } else if ((key == "CELL" || key == " CEL") && r.phase != 0) {
                // On the first reading of the record the phase is still 0 and the line stays
                // ordinary; the letter replacement below acts on the second reading and the
                // continuation lines.
                r.kind = Kind::cell;
            }
        } else {
            if (line[0] != ' ' || line[1] != ' ') r.kind = Kind::ordinary;
            // The STN identity line opens the block without being stored. The ICSD SYM line goes
            // on to be stored, since it can hold further operators; icsd_operator_cards blanks its
            // identity later.
            if (line[5] == 'X' && line[6] == ',' && line[8] == 'Y' && line[9] == ',') {
                r.operators_found = true;
                r.operator_lines.clear();
                r.kind = Kind::operators;
                ++n;
                continue;
            }
        }
        if (r.kind == Kind::operators) {
            if (r.operator_lines.size() < kMaxOperatorLines) {
                if (icsd) {
                    r.operator_lines.push_back(icsd_operator_line(line));
                } else {
                    line = neutralise_card_text(line);
                    line.replace(0, 3, "SYM");
                    r.operator_lines.push_back(line);
                }
            }
            ++n;
            continue;
        }
        if (r.kind == Kind::cell) {
            static constexpr std::array<char, 3> kGreek = {'A', 'B', 'G'};
            for (char& c : line) {
                if (above_128(c) && r.greek_replaced < 3) c = kGreek[static_cast<std::size_t>(r.greek_replaced++)];
            }
        }

        const LineItems items = line_items(line, kLetterLimit);
        if (r.atom_state != 0) {
            // The end of the atom list ends the whole reading, so records behind it are not seen.
            if (!atom_line(r, line, items)) break;
            ++n;
            continue;
        }
        const bool parameter_line = icsd && (key == "PARM" || key == " PAR");
        // In phase 1 the CELL line was already copied on its first reading.
        if (!parameter_line && r.phase != 1) {
            const std::string copy = icsd ? "#" + line.substr(1, 77) : "#" + line.substr(0, 78);
            r.out.cards.push_back(trimmed(neutralise_card_text(copy)));
        }
        if (r.phase != 0) {
            collect_cell(r, items);
            ++n;
            continue;
        }
        switch (record_of(items)) {
            case Record::title:
                r.title = icsd ? columns(line, 7, 66) : columns(line, 6, 65);
                break;
            case Record::cell:
                // The record line is read again to collect its numbers.
                r.cell_count = 0;
                r.phase = 1;
                continue;
            case Record::space_group:
                r.group = icsd ? icsd_space_group(line) : stn_space_group(line);
                break;
            case Record::atom_list:
                r.atom_state = 1;
                if (!icsd) r.headings_to_skip = kStnHeadingLines;
                break;
            case Record::other:
                break;
        }
        ++n;
    }
    // The cards gathered so far are given up with r; the failed result gets just the message line.
    if (r.atoms == 0) {
        ForeignConversion failed;
        failed.lines.push_back(no_atoms_line(icsd ? "ICSD" : "STN", file_name));
        return failed;
    }
    finish(r);
    return r.out;
}

void ICSDIN() {
    const std::string name = foreign_file_name();
    run_foreign_conversion("ICSD", [&name](const std::vector<std::string>& records) {
        return convert_record_file(records, RecordLayout::icsd, name);
    });
}

void STNIN() {
    const std::string name = foreign_file_name();
    run_foreign_conversion("STN", [&name](const std::vector<std::string>& records) {
        return convert_record_file(records, RecordLayout::stn, name);
    });
}

}  // namespace gittron
