// Symmetry, duplication, transformation, generator, setting and space-group cards.
#include "structure/card_family.hpp"

#include "common/card_numbers.hpp"
#include "structure/zpar_fields.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <string>

#include "common/atom_table.hpp"
#include "common/control_block.hpp"
#include "common/model_bond_lists.hpp"
#include "common/model_card_values.hpp"
#include "common/model_dataset.hpp"
#include "common/parameter_block.hpp"
#include "platform/record_format.hpp"
#include "shell/command_reader.hpp"
#include "shell/file_manager.hpp"
#include "shell/log_echo.hpp"
#include "shell/messages.hpp"
#include "shell/tokenizer.hpp"
#include "structure/atom_flags.hpp"
#include "structure/card_duplicate_index.hpp"
#include "structure/card_services.hpp"
#include "structure/dataset_reader.hpp"
#include "structure/model_builder.hpp"
#include "structure/packing_cards.hpp"
#include "structure/space_group_file.hpp"
#include "structure/symmetry_operators.hpp"

namespace gittron::cards {

// ---- symmetry cards ------------------------------------------------------------------------

namespace {

// Reads the card's items into the card matrix (values 1-12). axis_letters is set when the
// text form uses a, b, c.
bool parse_operator(CardKind kind, bool& axis_letters) {
    // Two written forms are accepted: twelve plain numbers, or three rows of text such as
    // x+1/2,y,z+1/2. Each row fills four values, three coefficients and then the shift. That
    // example ends with values 1, 6 and 11 at 1, values 4 and 12 at 0.5 and the others at 0, the
    // state every value is given here first.
    axis_letters = false;
    const int32_t count = item_list.item_count;
    for (int c = 1; c <= 12; ++c) value(c) = 0.0f;
    bool text = false;
    for (int32_t k = 1; k <= std::min(count, 12); ++k) {
        if (item_is_word(k) || item_is_glued(k)) text = true;
    }
    if (!text) {
        // In the numeric form the shift comes first in each row, while the matrix wants it last,
        // so 0.5 -1 0 0 is stored as -1 0 0 0.5. A setting card must use letters.
        if (kind == CardKind::setting || count < 12) return false;
        for (int r = 1; r <= 3; ++r) {
            const int b = 4 * r - 3;
            for (int c = 0; c < 4; ++c) {
                if (!std::isfinite(item_value(b + c))) return false;
            }
            value(b) = static_cast<float>(item_value(b + 1));
            value(b + 1) = static_cast<float>(item_value(b + 2));
            value(b + 2) = static_cast<float>(item_value(b + 3));
            value(b + 3) = static_cast<float>(item_value(b));
        }
        return true;
    }
    // Each pass reads one term of the current row, and a comma or the last item ends the row.
    // Anything left after the third row is refused at the top of the loop.
    int row = 1;
    double factor = 1.0;
    bool factor_pending = false;
    int32_t k = 1;
    while (k <= count) {
        if (row > 3) return false;
        int32_t last = k;  // last item of this step
        if (item_is_word(k)) {
            const int32_t code = word_code_of_item(k);
            // X, Y and Z (24 to 26) and A, B and C (1 to 3) name columns 1 to 3. A word with
            // another code leaves col at 0 and the card is refused.
            int col = 0;
            if (code >= 24 && code <= 26) col = code - 23;
            if (code >= 1 && code <= 3) {
                col = code;
                axis_letters = true;
            }
            const int32_t s = separator_after(k);
            if (col == 0 || item_is_glued(k) || s == kSepSlash || s == kSepStar) return false;
            const double sign = item_value(k) < 0 ? -1.0 : 1.0;
            value(4 * (row - 1) + col) = static_cast<float>(sign * factor);
            factor = 1.0;
            factor_pending = false;
        } else {
            const double v = item_value(k);
            if (!std::isfinite(v)) return false;
            const int32_t s = separator_after(k);
            const bool row_ends_here = s == kSepComma || k == count;
            if (item_is_glued(k)) {
                // A factor written directly against its letter, as in 2x, is allowed in a
                // transformation only. The star form below is open to the other kinds too.
                if (kind != CardKind::transformation || k == count || !item_is_word(k + 1)) return false;
                factor = v;
                factor_pending = true;
            } else if (s == kSepStar) {
                if (row_ends_here || !item_is_word(k + 1)) return false;
                factor = v;
                factor_pending = true;
            } else if (s == kSepSlash) {
                if (row_ends_here || !item_is_number(k + 1)) return false;
                // The fraction takes two items, so last moves on to the denominator. The sign
                // comes from the numerator, and the result is added to what the row's shift
                // already holds: -1/2 adds -0.5.
                const double den = item_value(k + 1);
                if (!std::isfinite(den) || den == 0.0) return false;
                value(4 * row) = static_cast<float>(value(4 * row) + v / den);
                last = k + 1;
            } else {
                value(4 * row) = static_cast<float>(value(4 * row) + v);
            }
        }
        // The separator is looked up after last, not after k, because the comma of a fraction
        // stands behind its denominator.
        const bool row_end = separator_after(last) == kSepComma || last == count;
        if (row_end) {
            // A factor must meet its letter before the row ends, or it would carry over into the
            // next row.
            if (factor_pending) return false;
            ++row;
        }
        k = last + 1;
    }
    // Three finished rows leave row at 4, so a card with fewer rows is refused here.
    return row == 4;
}

// Both callers run M4TRP first, so what is kept is the card matrix as that call leaves it.
void copy_card_to_setting() {
    for (int c = 1; c <= 12; ++c) operator_matrices.setting[c] = value(c);
}

// Applies the operator in the card matrix: copies (code 2) or in place (code 3).
void apply_operator(CardKind kind) {
    DataSetBlock& d = data_set;
    // A duplication takes block_group off the new group number and the other kinds use it as it
    // is. If copy_group rises to 5 with block_group at 2, current_group is 3 for a duplication and
    // 5 otherwise.
    d.group_step = kind == CardKind::duplication ? 1 : 0;
    d.copy_group += 1;
    d.current_group = d.copy_group - reader_state.block_group * d.group_step;
    if (kind == CardKind::transformation) {
        reader_prepa(prepa::operator_in_place);
    } else {
        reader_prepa(prepa::symmetry_copies);
        reader_state.block_atom_count = 0;
    }
}

// Gives the full card for a short lattice code, or null when the code has none. Codes 6, 18 and 27
// hold several operators separated by semicolons. Each text has more than one item, so it does not
// take the one-item branch of symmetry_card again when it is read.
const char* du_code_line(int32_t code) {
    switch (code) {
        case -1: return "DU -x,-y,-z";
        case 1: return "DU x,y+1/2,z+1/2";
        case 2: return "DU x+1/2,y,z+1/2";
        case 3: return "DU x+1/2,y+1/2,z";
        case 6: return "DU x,y+1/2,z+1/2;x+1/2,y,z+1/2;x+1/2,y+1/2,z";
        case 9: return "DU x+1/2,y+1/2,z+1/2";
        case 18: return "DU x+2/3,y+1/3,z+1/3;x+1/3,y+2/3,z+2/3";
        case 27: return "DU x+1/3,y+2/3,z+1/3;x+2/3,y+1/3,z+2/3";
        case 24: return "DU 1+x,y,z";
        case 25: return "DU x,1+y,z";
        case 26: return "DU x,y,1+z";
        default: return nullptr;
    }
}

}  // namespace

// Handles five card kinds in a fixed order: expand a short DU code, copy the line, parse it,
// convert it if a setting is in force, then store or apply the result. The steps hand the operator
// on through the shared card values, so nothing may write to those between parsing and applying.
CardResult symmetry_card(CardKind kind, bool continuation) {
    DataSetReaderState& st = reader_state;
    DataSetBlock& d = data_set;
    if (st.reading_mode == 1) return CardResult::next;
    if (d.running_atom_count == 0) return CardResult::order_error;
    if (kind == CardKind::duplication && item_list.item_count == 1) {
        // A number, or a letter whose code names the lattice (DU F is code 6, DU X code 24).
        const double v = item_value(1);
        if (!std::isfinite(v)) return CardResult::syntax_error;
        // Any number below -0.5 counts as the inversion, so DU -3 acts as DU -1.
        const int32_t code = v < -0.5 ? -1 : card_integer(v);
        const char* line = du_code_line(code);
        if (line == nullptr) return CardResult::syntax_error;
        COMSAV(-1, 0);
        queue_command(line);
        return CardResult::next;
    }
    // The line is copied once, with all its value groups.
    if (st.space_group_flag != 1 && !continuation) scratch_write(command_reader.card_line.full());
    bool axis_letters = false;
    if (!parse_operator(kind, axis_letters)) return CardResult::syntax_error;
    if (kind == CardKind::symmetry || kind == CardKind::duplication || kind == CardKind::generator) GETLAT();
    if (st.setting_flag != 0) {
        // Once a setting card has been read, operators are converted by M4TRN before use. Symmetry
        // and duplication cards are exempt while space_group_flag is 1, and so is a generator with
        // a star in column 3. The error word is cleared first so that an older error is not taken
        // for a failure of this call.
        const bool transform = ((kind == CardKind::symmetry || kind == CardKind::duplication) && st.space_group_flag != 1) ||
                               (kind == CardKind::generator && command_reader.card_line.at(3) != '*');
        if (transform) {
            d.error_word = 0;
            M4TRN();
            if (d.error_word != 0) return CardResult::setting_error;
        }
    }
    if (kind == CardKind::setting) {
        if (!card_input_is_scratch()) echo_card();
        // A data set takes one setting; a second card is an order error and leaves the first
        // matrix in place.
        if (st.setting_flag != 0) return CardResult::order_error;
        st.setting_flag = 1;
        M4TRP();
        copy_card_to_setting();
        return CardResult::next;
    }
    if (kind == CardKind::generator) {
        d.error_word = 0;
        M4GEN();
        if (d.error_word != 0) return CardResult::setting_error;
        // Only operators not yet applied are used. With first_generator_index at 2 and a count of
        // 4, entries 2 to 4 are applied and the index moves to 5; if the next card brings the
        // count to 8, it applies 5 to 8. The limit keeps the index inside the list.
        const int32_t last = std::min(d.operator_count, kOperatorListLimit);
        for (int32_t i = std::max(st.first_generator_index, 1); i <= last; ++i) {
            d.operator_code_word = d.operator_list[i];
            M4DEC();
            for (int c = 1; c <= 12; ++c) value(c) = card_values.result(c);
            // Applied as a symmetry card, so every entry makes copies and raises copy_group by
            // one.
            apply_operator(CardKind::symmetry);
        }
        st.first_generator_index = last + 1;
        return CardResult::next;
    }
    // A transformation written in a, b, c goes through M4TRP and M4INV before it is applied, and
    // it uses the same setting matrix that a setting card fills.
    if (kind == CardKind::transformation && axis_letters) {
        M4TRP();
        copy_card_to_setting();
        d.error_word = 0;
        M4INV();
        if (d.error_word != 0) return CardResult::setting_error;
    }
    apply_operator(kind);
    return CardResult::next;
}

// ---- space-group cards ---------------------------------------------------------------------

namespace {

// Column of the end of the first word of a statement that starts at the given column.
int32_t card_word_end(int32_t from) {
    // Skips to the first letter, then past the run of letters, and returns the column of the last
    // one. For SPGR P21 from column 1 that is 4. A line without letters gives the full line width.
    const FixedText<kCardLineWidth>& line = command_reader.card_line;
    int32_t c = std::max(from, 1);
    while (c <= kCardLineWidth && !std::isalpha(static_cast<unsigned char>(line.at(c)))) ++c;
    while (c <= kCardLineWidth && std::isalpha(static_cast<unsigned char>(line.at(c)))) ++c;
    return c - 1;
}

}  // namespace

// A space-group symbol is expanded by M4SPGR, and card input is then switched to the scratch unit
// so that the setting and generator cards there are read like typed ones. SG END switches it back.
// space_group_flag is 0 with no group, 1 for a symbol and -1 for the SY form.
CardResult space_group_card(int32_t statement_start) {
    DataSetReaderState& st = reader_state;
    DataSetBlock& d = data_set;
    if (st.reading_mode == 1) return CardResult::next;
    const int32_t count = item_list.item_count;
    if (count >= 1 && item_is_word(1) && word_code_of_item(1) % 10000 == 5 + 100 * 14) {  // SG END
        control_block.card_input_unit = st.saved_card_input_unit;
        // With no generators the flag returns to 0, so later symmetry lines are copied to the
        // scratch unit again and another space-group card is accepted.
        if (d.generator_count == 0) st.space_group_flag = 0;
        return CardResult::next;
    }
    echo_card();
    if (st.space_group_flag != 0) return CardResult::order_error;
    FixedText<kCardLineWidth>& line = command_reader.card_line;
    const int32_t word_end = card_word_end(statement_start);
    // The command word and all before it are blanked and replaced by SP in columns 1 and 2, the
    // mark that the scan below looks for.
    for (int32_t c = 1; c <= std::min(word_end, kCardLineWidth); ++c) line.at(c) = ' ';
    line.at(1) = 'S';
    line.at(2) = 'P';
    scratch_write(line.full());
    if (count >= 1 && item_is_word(1) && word_code_of_item(1) % 10000 == 19 + 100 * 25) {  // SPGR SY...
        st.space_group_flag = -1;
        return CardResult::next;
    }
    st.space_group_flag = 1;
    status_word() = 0;
    const SpaceGroupResult result = M4SPGR(1);
    if (result == SpaceGroupResult::file_missing) {
        // Message 301 came from the file manager: the card is refused and reading goes on.
        st.space_group_flag = 0;
        status_word() = 0;
        return CardResult::next;
    }
    if (status_word() != 0) {
        // Trivial group or unknown symbol: no generator cards. The status word is cleared
        // so that the data set is still built at its end.
        status_word() = 0;
        return CardResult::next;
    }
    // Find this data set's section and its first setting or generator card.
    const int32_t unit = control_block.card_scratch_unit;
    rewind_unit(unit);
    bool in_section = false, seen_sp = false, found = false;
    std::string s;
    for (int32_t n = 0; n < kScratchScanLimit; ++n) {
        const Io io = read_record(unit, s);
        if (io != Io::ok) break;
        if (!s.empty() && s[0] == '.') {
            RecordReader r(s);
            int32_t counter = 0;
            r.x(1);
            // A record starting with a point opens a section and carries a three-column counter.
            // Only the section whose counter matches this data set is searched, since the unit
            // also holds others.
            in_section = r.i(3, counter) && counter == st.data_set_counter;
            continue;
        }
        if (!in_section) continue;
        if (s.compare(0, 2, "SP") == 0) seen_sp = true;
        // A setting card counts only after the SP line, so one that stands earlier in the section
        // is passed over.
        if (s.compare(0, 2, "GE") == 0 || (seen_sp && s.compare(0, 2, "SE") == 0)) {
            found = true;
            break;
        }
    }
    // The scan has already consumed the card it found; stepping back makes it the next one read.
    if (found) backspace_unit(unit);
    st.saved_card_input_unit = control_block.card_input_unit;
    control_block.card_input_unit = unit;
    return CardResult::next;
}

}  // namespace gittron::cards
