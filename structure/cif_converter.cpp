/*
 * Turns one data block of a lexed CIF into card lines, plus notes and errors to show. CIFIN reads
 * unit records into a CifLexer, lets MLDATS or default_cif_block pick the block and hands the
 * items to convert_cif_block, which convert_cif_text also uses for text in memory. There
 * read_cif_block sorts the items into pairs and loops, and convert_block appends cards in their
 * fixed order, returning early with ok still false at the first error. Cells, atoms and operators
 * are held as item indices, so the item vector must outlive the conversion and stay unchanged
 * during it.
 */
#include "structure/cif_converter.hpp"

#include <algorithm>
#include <initializer_list>
#include <set>

#include "common/control_block.hpp"
#include "platform/runtime_units.hpp"
#include "shell/keyboard.hpp"
#include "shell/text_lines.hpp"
#include "structure/block_menu.hpp"
#include "structure/cif_block.hpp"
#include "structure/cif_values.hpp"
#include "structure/cif_work_file.hpp"
#include "structure/converter_text.hpp"

namespace gittron {

namespace {

constexpr std::size_t kShownTextWidth = 60;   // copied text within a message line
constexpr std::size_t kShownValueWidth = 40;  // a value shown beside its tag

// Text of the file shown in a message: cut, control characters as blanks.
std::string shown(std::string_view text, std::size_t width = kShownTextWidth) {
    std::string s(text.substr(0, std::min(text.size(), width)));
    for (char& c : s) {
        const auto u = static_cast<unsigned char>(c);
        // A multi-line text field carries its newlines in the item text, so without this one value
        // could break a message into several lines. The unsigned cast keeps bytes above 127 from
        // counting as negative, and they pass unchanged.
        if (u < 32 || u == 127) c = ' ';
    }
    return s;
}

constexpr std::string_view kLayout = "CIF";

// A loop, or the single-valued tags of the block read as a table of one row.
class Table {
public:
    // Keeps a reference to the view and the bare loop pointer, so both must outlive the table. A
    // null loop selects the single-valued tags.
    Table(const CifBlockView& view, const CifLoop* loop) : view_(view), loop_(loop) {}
    int32_t rows() const { return loop_ != nullptr ? loop_->rows() : 1; }
    int32_t column(std::string_view key) const {
        return loop_ != nullptr ? view_.column_of(*loop_, key) : view_.value_of(key);
    }
    // Item index of the value in the row and column, or -1.
    int32_t value(int32_t row, int32_t column) const {
        if (column < 0) return -1;
        // Without a loop, column() has already returned the item index of the value itself, so it
        // is passed through and the row is ignored.
        if (loop_ == nullptr) return column;
        // Values lie row by row: with 4 columns, row 2 and column 1 (both from 0) give 2 * 4 + 1 =
        // 9. The row must be below rows(), as nothing is checked here.
        return loop_->values[static_cast<std::size_t>(row) * loop_->tags.size() + static_cast<std::size_t>(column)];
    }

private:
    const CifBlockView& view_;
    const CifLoop* loop_;
};

// The table holding the first key found (loop or single tags); false when none does.
bool find_table(const CifBlockView& view, std::initializer_list<std::string_view> keys, const CifLoop*& loop) {
    // Loops are tried for all keys before single tags are looked at, so a loop with the second key
    // wins over a single tag with the first. When only a single tag matches, loop is left null,
    // which is the form Table expects.
    for (const std::string_view key : keys) {
        int32_t column = -1;
        loop = view.loop_of(key, column);
        if (loop != nullptr) return true;
    }
    loop = nullptr;
    for (const std::string_view key : keys) {
        if (view.value_of(key) >= 0) return true;
    }
    return false;
}

// Cuts or pads to exactly width characters, so that the fields after it on a card keep their
// columns.
std::string field(const std::string& text, std::size_t width) {
    std::string s = text.substr(0, width);
    s.resize(width, ' ');
    return s;
}


// The order here is the order of the numbers on the CELL card. The keys are written in the form
// cif_tag_key gives, lower case with '_' for '.'.
const char* const kCellKeys[6] = {"_cell_length_a", "_cell_length_b", "_cell_length_c",
                                  "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};

}  // namespace

int32_t default_cif_block(const std::vector<CifItem>& items) {
    const std::vector<DataBlockEntry> blocks = list_data_blocks(items);
    // The position in a menu entry counts items from 1, so position 1 is item index 0.
    if (!blocks.empty()) return blocks.front().position - 1;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Reached when the menu list is empty: any data_ item will do then, so that the conversion
        // can still say what the block lacks.
        if (items[i].kind == CifItemKind::data_block) return static_cast<int32_t>(i);
    }
    return -1;
}

namespace {

// The rows of a loop the conversion reads cannot be read past a fault of the syntax in
// them, nor when they are out of step: refused, naming the line.
bool refuse_faulty_rows(const std::vector<CifItem>& items, const CifLoop* loop, std::string_view rows,
                        CifConversion& out, const CifLoop*& refused) {
    // Single-valued tags have no rows that could shift against their columns.
    if (loop == nullptr) return false;
    const bool lexed_first =
        loop->lexed_fault_line != 0 && (!loop->out_of_step || loop->lexed_fault_line <= loop->fault_line);
    if (lexed_first) {
        out.lines.push_back(error_line(
            kLayout, "syntax error on line " + std::to_string(loop->lexed_fault_line) + " in the " + std::string(rows)));
        out.lines.push_back("     " + std::string(cif_lex_fault_text(loop->lexed_fault)));
    } else if (loop->out_of_step) {
        out.lines.push_back(
            error_line(kLayout, "syntax error on line " + std::to_string(loop->fault_line) + ", rows out of step"));
        out.lines.push_back("     " + shown(cif_loop_fault_text(items, *loop)));
    } else {
        return false;
    }
    refused = loop;
    return true;
}

// The cards of one block read past its faults; refused names the loop whose fault made
// the conversion fail.
void convert_block(const std::vector<CifItem>& items, const CifBlock& block, CifConversion& out,
                   const CifLoop*& refused) {
    const CifBlockView view(items, block);
    const auto item = [&](int32_t index) -> const CifItem& { return items[static_cast<std::size_t>(index)]; };
    const auto bad_number = [&](int32_t index, std::string_view key) {
        out.lines.push_back(error_line(kLayout, "bad number on line " + std::to_string(item(index).line)));
        out.lines.push_back("     " + std::string(key) + " '" + shown(item(index).text, kShownValueWidth) + "'");
    };

    // Title: the formula sum.
    const int32_t formula = view.value_of("_chemical_formula_sum");
    // The title is optional: a missing or unknown formula gives no card and no message.
    if (formula >= 0 && !cif_value_unknown(item(formula))) {
        out.cards.push_back(trimmed("TITL " + neutralise_card_text(item(formula).text.substr(0, 75))));
    }

    // Cell.
    std::string cell = "CELL ";
    for (int k = 0; k < 6; ++k) {
        const int32_t index = view.value_of(kCellKeys[k]);
        double value = 0.0;
        // An absent tag has index -1 and must not reach item(), which would index outside the
        // vector. It is treated like a value given as unknown.
        const CifNumber kind = index >= 0 ? parse_cif_number(item(index), value) : CifNumber::unknown;
        if (kind == CifNumber::bad) {
            bad_number(index, kCellKeys[k]);
            return;
        }
        const std::string text = kind == CifNumber::number ? card_number(value) : std::string{};
        // Empty for an unknown value and also when card_number returns no text. Either way the
        // conversion ends, since all six cell values are required.
        if (text.empty()) {
            out.lines.push_back(error_line(kLayout, std::string("no complete cell: ") + kCellKeys[k] + " missing"));
            return;
        }
        if (k > 0) cell.push_back(' ');
        // Fields of 9 with one blank between them, after the 5 characters of "CELL ", start in
        // columns 6, 16, 26, 36, 46 and 56.
        cell += field(text, 9);
    }
    out.cards.push_back(trimmed(cell));

    // Atoms: the table with fractional coordinates.
    const CifLoop* atom_loop = nullptr;
    if (!find_table(view, {"_atom_site_fract_x"}, atom_loop)) {
        out.lines.push_back(error_line(kLayout, "no atoms with fractional coordinates"));
        return;
    }
    // Must come before any row is read: with a value missing or extra, the later values would be
    // taken from the wrong columns and could still parse as numbers.
    if (refuse_faulty_rows(items, atom_loop, "atom rows", out, refused)) return;
    const Table atoms(view, atom_loop);
    const int32_t col_x = atoms.column("_atom_site_fract_x");
    const int32_t col_y = atoms.column("_atom_site_fract_y");
    const int32_t col_z = atoms.column("_atom_site_fract_z");
    const int32_t col_label = atoms.column("_atom_site_label");
    const int32_t col_type = atoms.column("_atom_site_type_symbol");
    // The table was chosen by x alone. y and z are looked up in that same table, and a column of
    // -1 would lead to item(-1) in the row loop.
    if (col_y < 0 || col_z < 0) {
        out.lines.push_back(error_line(kLayout, "atom table without _atom_site_fract_y or _z"));
        return;
    }
    int32_t atoms_written = 0;
    int32_t rows_unknown = 0;
    int32_t rows_without_element = 0;
    for (int32_t row = 0; row < atoms.rows(); ++row) {
        const int32_t coordinate_column[3] = {col_x, col_y, col_z};
        const char* const keys[3] = {"_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z"};
        std::string coordinates[3];
        bool unknown = false;
        for (int c = 0; c < 3; ++c) {
            const int32_t index = atoms.value(row, coordinate_column[c]);
            double value = 0.0;
            const CifNumber kind = parse_cif_number(item(index), value);
            if (kind == CifNumber::bad) {
                bad_number(index, keys[c]);
                return;
            }
            // The first unknown coordinate settles the row, so later ones are not parsed: x '?'
            // with an unreadable y is counted as unknown and not refused as a bad number.
            if (kind == CifNumber::unknown) {
                unknown = true;
                break;
            }
            coordinates[c] = card_number(value);
            if (coordinates[c].empty()) {
                bad_number(index, keys[c]);
                return;
            }
        }
        if (unknown) {
            ++rows_unknown;
            continue;
        }
        // Label and type symbol are both optional. A missing column is -1, value() passes that on,
        // and the text becomes empty, leaving element_of_atom to work with the other one.
        const int32_t label_index = atoms.value(row, col_label);
        const int32_t type_index = atoms.value(row, col_type);
        const std::string label =
            label_index >= 0 && !cif_value_unknown(item(label_index)) ? item(label_index).text : std::string{};
        const std::string type =
            type_index >= 0 && !cif_value_unknown(item(type_index)) ? item(type_index).text : std::string{};
        const std::string element = element_of_atom(type, label);
        if (element.empty()) {
            ++rows_without_element;
            continue;
        }
        // Fixed columns: the label in 6 to 11, x in 13 to 21, y in 23 to 31, and z from 33.
        out.cards.push_back(trimmed("ATOM " + field(card_atom_label(element, label), 6) + " " +
                                       field(coordinates[0], 9) + " " + field(coordinates[1], 9) + " " +
                                       coordinates[2]));
        ++atoms_written;
    }
    // The notes on skipped rows come before the check for no atoms, so that a file whose rows were
    // all skipped also shows why.
    if (rows_unknown > 0) {
        out.lines.push_back(note_line(kLayout, std::to_string(rows_unknown) + " atom rows with unknown coordinates skipped"));
    }
    if (rows_without_element > 0) {
        out.lines.push_back(note_line(kLayout, std::to_string(rows_without_element) + " atom rows without element skipped"));
    }
    if (atoms_written == 0) {
        out.lines.push_back(error_line(kLayout, "no atoms with fractional coordinates"));
        return;
    }

    // Space-group symbol (either tag generation).
    std::string cif_symbol;
    // An unknown value under the first key does not end the search, so a '?' there still lets the
    // older tag supply the symbol.
    for (const std::string_view key : {"_space_group_name_h-m_alt", "_symmetry_space_group_name_h-m"}) {
        const int32_t index = view.value_of(key);
        if (index >= 0 && !cif_value_unknown(item(index))) {
            cif_symbol = item(index).text;
            break;
        }
    }

    // Symmetry operators (either tag generation; the column may stand anywhere).
    const CifLoop* operator_loop = nullptr;
    // Operators take precedence over the symbol, which is then written only as a comment card.
    if (find_table(view, {"_space_group_symop_operation_xyz", "_symmetry_equiv_pos_as_xyz"}, operator_loop)) {
        if (refuse_faulty_rows(items, operator_loop, "symmetry operators", out, refused)) return;
        const Table operators(view, operator_loop);
        int32_t column = operators.column("_space_group_symop_operation_xyz");
        // find_table may have matched on the second key, in which case the first has no column in
        // this table.
        if (column < 0) column = operators.column("_symmetry_equiv_pos_as_xyz");
        std::set<std::string> seen;
        for (int32_t row = 0; row < operators.rows(); ++row) {
            const CifItem& op_item = item(operators.value(row, column));
            SymmetryOperator op;
            if (!parse_symmetry_operator(op_item.text, op)) {
                out.lines.push_back(error_line(kLayout, "symmetry operator on line " + std::to_string(op_item.line) +
                                               " not understood"));
                out.lines.push_back("     '" + shown(op_item.text) + "'");
                return;
            }
            // The identity gets no card. A loop holding only the identity therefore leaves "SPGR
            // symops" without SYMM cards, the same cards as for P 1.
            if (is_identity_operator(op)) continue;
            const std::string text = symmetry_operator_text(op);
            // Duplicates are compared by the text made from the parsed operator, not by the
            // spelling in the file.
            if (!seen.insert(text).second) continue;
            out.cards.push_back("SYMM " + text);
        }
        out.cards.push_back("SPGR symops");
        if (!cif_symbol.empty()) {
            out.cards.push_back(trimmed("#SPGR " + neutralise_card_text(cif_symbol.substr(0, 73))));
        }
    } else if (!cif_symbol.empty()) {
        std::string symbol;
        std::string note;
        // The note has two uses: with false it is the error text, with true an optional remark.
        // True with an empty symbol means that no symmetry was given.
        const bool ok = card_space_group_symbol(cif_symbol, symbol, note);
        if (!ok) {
            out.lines.push_back(error_line(kLayout, note));
            return;
        }
        if (!note.empty()) out.lines.push_back(note_line(kLayout, note));
        if (symbol.empty()) {
            out.lines.push_back(note_line(kLayout, "no symmetry given: P 1 assumed"));
            out.cards.push_back("SPGR symops");
        } else {
            // Two blanks after "SPGR" put the symbol in column 7.
            out.cards.push_back("SPGR  " + symbol);
        }
    } else if (find_table(view, {"_space_group_symop_ssg_operation_algebraic"}, operator_loop)) {
        out.lines.push_back(error_line(kLayout, "superspace symmetry (modulated structure) not supported"));
        return;
    } else {
        out.lines.push_back(note_line(kLayout, "no symmetry given: P 1 assumed"));
        out.cards.push_back("SPGR symops");
    }
    out.cards.push_back("STOP");
    // Set only here, after the last card. Each early return above leaves it false.
    out.ok = true;
}

}  // namespace

CifConversion convert_cif_block(const std::vector<CifItem>& items, int32_t block_start) {
    const CifBlock block = read_cif_block(items, block_start);
    CifConversion body;
    const CifLoop* refused = nullptr;
    convert_block(items, block, body, refused);

    // The faults read past come first, then what the conversion says.
    CifConversion out;
    out.ok = body.ok;
    out.cards = std::move(body.cards);
    // The faults of a refused loop were not read past: they are not noted.
    const int32_t refused_index = refused != nullptr ? static_cast<int32_t>(refused - block.loops.data()) : -1;
    // Counts down to the faults that have no line of their own. With 8 faults, 2 of them in the
    // refused loop, and 5 kept, 1 of those in that loop: 8 - 2 = 6, less 4 shown, leaves 2
    // further.
    int32_t further = block.fault_count - (refused != nullptr ? refused->faults : 0);
    for (const CifFault& f : block.faults) {
        // The second test matters: faults outside any loop also carry -1 and would be dropped
        // whenever no loop was refused.
        if (f.loop == refused_index && refused_index >= 0) continue;
        --further;
        out.lines.push_back(note_line(kLayout, "syntax error on line " + std::to_string(f.line) + " read past"));
        out.lines.push_back("     " + shown(f.text));
    }
    if (further > 0) {
        out.lines.push_back(note_line(kLayout, std::to_string(further) + " further syntax error" +
                                                   (further == 1 ? "" : "s") + " read past"));
    }
    out.lines.insert(out.lines.end(), body.lines.begin(), body.lines.end());
    out.warn = out.ok && block.fault_count > 0;
    return out;
}

CifConversion convert_cif_text(std::string_view text) {
    CifLexer lexer = lex_cif_text(text);
    if (!lexer.ok()) {
        CifConversion out;
        out.lines.push_back(error_line(kLayout, "syntax error on line " + std::to_string(lexer.error_line())));
        out.lines.push_back("     " + shown(lexer.error()));
        return out;
    }
    return convert_cif_block(lexer.items(), default_cif_block(lexer.items()));
}

void CIFIN() {
    if (control_block.rotation_state != 0) {
        show_line(" Command file must not contain 'Use Xtaldataf 6'");
        show_line(" if used for on-screen rotations mode !!");
        show_line(" ** Command 'Use Xtaldataf 6' has been ignored **");
        WAITSL(1.0f);
        status_word() = kStatusFailed;
        return;
    }
    // Shared ending of the failures after the rotation check: it shows the reason, closes the
    // foreign file and sets the status, so callers only have to return.
    const auto fail = [](const std::vector<std::string>& lines) {
        for (const std::string& line : lines) show_line(line);
        show_line(kCifWarningText);
        SOUNDG();
        WAITSL(1.0f);
        close_foreign_file();
        status_word() = kStatusFailed;
    };

    // The item stream, in memory.
    CifLexer lexer;
    const int unit = control_block.foreign_file_unit;
    std::string record;
    for (;;) {
        const Io io = read_record(unit, record);
        if (io == Io::end) break;
        if (io != Io::ok) {
            fail({error_line(kLayout, "read error")});
            return;
        }
        lexer.add_line(record);
    }
    if (!lexer.finish()) {
        fail({error_line(kLayout, "syntax error on line " + std::to_string(lexer.error_line())), "     " + shown(lexer.error())});
        return;
    }

    int32_t skip = 0;
    MLDATS(kBlockMenuKindCif, lexer.items(), skip);
    // A choice counts items from 1, so skip 5 means index 4. Zero means no choice was made.
    const int32_t start = skip > 0 ? skip - 1 : default_cif_block(lexer.items());
    const CifConversion conversion = convert_cif_block(lexer.items(), start);
    if (!conversion.ok) {
        fail(conversion.lines);
        return;
    }
    for (const std::string& line : conversion.lines) show_line(line);
    if (!write_conversion_work_file(conversion.cards)) {
        // No reason line is passed, so only the general warning appears.
        fail({});
        return;
    }
    close_foreign_file();
    if (conversion.warn) {
        // Read past faults of the syntax: the data set is read all the same.
        show_line(kCifWarningText);
        SOUNDG();
        WAITSL(1.0f);
    }
}

}  // namespace gittron
