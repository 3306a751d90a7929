#include "structure/card_handlers.hpp"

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

namespace gittron {

// ---- item helpers --------------------------------------------------------------------------

double item_value(int32_t k) { return item_list.item_values[k]; }

bool item_is_glued(int32_t k) { return item_list.item_types[k] == 0; }

bool item_is_word(int32_t k) {
    // A glued item's kind is the opposite of the kind of the item that ended it.
    bool flip = false;
    for (int32_t i = k; i <= item_list.item_count; ++i) {
        const int32_t t = item_list.item_types[i];
        if (t != 0) return (t < 0) != flip;
        flip = !flip;
    }
    // Not reached for lists the tokenizer makes (their last item has a type).
    const double v = std::fabs(item_value(k));
    return std::fabs(v - std::floor(v) - kWordMark) < 1.0e-6;
}

bool item_is_number(int32_t k) { return !item_is_word(k); }

int32_t separator_after(int32_t k) { return std::abs(item_list.item_types[k]) % 100; }

int32_t word_code_of_item(int32_t k) { return card_word_code(item_value(k)); }

bool items_overflowed() { return item_list.dropped_items > 0; }

void show_syntax_error() {
    RecordWriter w;
    w.lit(" *** Syntax ERROR on line no.").i(3, reader_state.card_line_number).lit(" ***");
    reader_make_room(1);
    reader_show(w.str());
}

void show_end_of_file() {
    reader_make_room(2);
    reader_show(" +++ End-of-File encountered +++");
    reader_show("");
}

void echo_card() { CRDECH(); }

namespace {

float& value(int k) { return card_values.item[k]; }

bool finite_number(int32_t k) { return item_is_number(k) && std::isfinite(item_value(k)); }

// Every item of the card is a finite number.
bool all_numbers() {
    for (int32_t k = 1; k <= item_list.item_count; ++k) {
        if (!finite_number(k)) return false;
    }
    return true;
}

// ---- duplicate test ------------------------------------------------------------------------

}  // namespace

int32_t duplicate_position_scan(bool& same_label) {
    const DuplicateAnswer a = duplicate_scan(data_set.first_atom, data_set.running_atom_count,
                                             static_cast<int32_t>(std::trunc(value(1))),
                                             static_cast<int32_t>(std::trunc(value(2))), value(3), value(4), value(5));
    same_label = a.same_label;
    return a.position_twin;
}

namespace {

// The duplicate test through the index, brought up to date first.
DuplicateAnswer indexed_duplicate_test() {
    const int32_t first = std::max(data_set.first_atom, 1);
    const int32_t last = std::min(data_set.running_atom_count, kAtomLimit);
    if (duplicate_index_is_stale() || card_duplicates.index.first() != first || card_duplicates.index.last() != last) {
        card_duplicates.index.rebuild(first, last);
        set_duplicate_index_stale(false);
    }
    return card_duplicates.index.query(static_cast<int32_t>(std::trunc(value(1))),
                                       static_cast<int32_t>(std::trunc(value(2))), value(3), value(4), value(5));
}
}  // namespace

void atom_step() {
    DataSetBlock& d = data_set;
    DataSetReaderState& st = reader_state;
    const bool test = d.marker_flag_selector == 0 && static_cast<int32_t>(std::trunc(value(12))) != 2727 &&
                      static_cast<int32_t>(std::trunc(value(1))) != 1;
    if (test) {
        const DuplicateAnswer answer = indexed_duplicate_test();
        if (answer.same_label) d.duplicate_label_flag = 1;
        if (answer.position_twin != 0) {
            reader_make_room(1);
            reader_show(" *** 2nd atom on same position: rejected ***");
            return;
        }
    }
    d.attempted_atom_count += 1;
    if (d.running_atom_count >= kAtomLimit) return;
    d.running_atom_count += 1;
    if (st.block_atom_count == 0) {
        d.symmetry_start_atom = d.running_atom_count;
        if (d.fixed_group_switch == 0) {
            d.copy_group += 1;
            d.current_group = d.copy_group;
        }
        st.block_group = d.current_group;
    }
    st.block_atom_count += 1;
    const int32_t block_current_group = d.current_group;
    if (reader_state.explicit_label_group > 0) d.current_group = reader_state.explicit_label_group;
    const int32_t n = d.running_atom_count;
    reader_prepa(st.reading_mode == 5 ? -prepa::store_atom : prepa::store_atom);
    d.current_group = block_current_group;
    if (d.running_atom_count == n && !duplicate_index_is_stale() && card_duplicates.index.last() == n - 1) {
        card_duplicates.index.add(n);
    }
}

namespace {

// ---- atom card -----------------------------------------------------------------------------

CardResult atom_card() {
    DataSetReaderState& st = reader_state;
    DataSetBlock& d = data_set;
    if (st.first_atom_message == 0) {
        st.first_atom_message = 1;
        reader_make_room(1);
        reader_show(" atoms ..");
    }
    d.marker_flag_selector = 0;
    const int32_t count = item_list.item_count;
    if (count < 1 || !item_is_word(1)) return CardResult::syntax_error;
    value(1) = static_cast<float>(word_code_of_item(1) % 10000);

    // Label: serial, suffix and group number.
    int32_t k = 1;            // last item used by the label
    int32_t serial = 0, suffix = 0, group = 0;
    bool has_group = false;
    auto take_group = [&](int32_t after) -> bool {
        if (separator_after(after) != kSepApostrophe) return true;
        if (after + 1 > count || !finite_number(after + 1)) return false;
        if (!group_number_from_value(static_cast<float>(item_value(after + 1)), group)) return false;
        has_group = true;
        k = after + 1;
        return true;
    };
    auto take_serial = [&](int32_t i) -> bool {
        if (i > count || !finite_number(i)) return false;
        const int32_t s = card_integer(item_value(i));
        if (s < 0 || s >= kSuffixFactor) return false;
        serial = s;
        k = i;
        if (item_is_glued(i)) {  // a suffix letter follows
            if (i + 1 > count || !item_is_word(i + 1)) return false;
            const int32_t code = word_code_of_item(i + 1);
            if (code < 1 || code > 28) return false;
            suffix = code;
            k = i + 1;
            if (item_is_glued(i + 1)) return false;  // nothing may be glued after the suffix
        }
        return true;
    };
    if (st.label_syntax_switch == 0) {
        if (item_is_glued(1) && !take_serial(2)) return CardResult::syntax_error;
    } else {
        if (item_is_glued(1)) return CardResult::syntax_error;
        if (separator_after(1) != kSepApostrophe && count >= 2 && finite_number(2) && !take_serial(2)) {
            return CardResult::syntax_error;
        }
    }
    if (!take_group(k)) return CardResult::syntax_error;
    const int32_t label = serial + suffix * kSuffixFactor;
    value(2) = static_cast<float>(label);

    // Coordinates and the explicit values.
    value(12) = 0.0f;
    int32_t next_value = 3;
    int32_t numbers = 0;
    for (int32_t i = k + 1; i <= count; ++i) {
        if (item_is_word(i)) {
            const int32_t code = word_code_of_item(i);
            if (code == 2727) {
                value(12) = static_cast<float>(std::fabs(item_value(i)));
                st.connection_switch = 1;
            } else if (code == 27) {
                d.marker_flag_selector = 2;
            } else if (code == 28) {
                d.marker_flag_selector = 1;
            }
            continue;
        }
        const double v = item_value(i);
        if (!std::isfinite(v)) return CardResult::syntax_error;
        if (i > k + 1 && item_is_number(i - 1) && separator_after(i - 1) == kSepSlash && numbers > 0) {
            if (v == 0.0) return CardResult::syntax_error;
            value(next_value - 1) = static_cast<float>(value(next_value - 1) / v);
            continue;
        }
        if (next_value > 11) return CardResult::syntax_error;
        value(next_value++) = static_cast<float>(v);
        ++numbers;
    }
    const bool explicit_values = static_cast<int32_t>(std::trunc(value(12))) == 2727;
    if (numbers < (explicit_values ? 6 : 3)) return CardResult::syntax_error;
    for (int c = 3; c <= 5; ++c) {
        if (!(std::fabs(value(c)) <= kCoordinateLimit)) return CardResult::syntax_error;
    }
    if (d.marker_flag_selector > 0) d.marker_test_switch = 1;
    const auto& m = st.molecule_numbers;
    d.flag16_switch = std::max({m[1], m[2], m[3]}) != 0 ? 1 : 0;
    reader_state.explicit_label_group = has_group ? group : -1;
    atom_step();
    reader_state.explicit_label_group = -1;
    return CardResult::next;
}

// ---- symmetry cards ------------------------------------------------------------------------

// Reads the card's items into the card matrix (values 1-12). axis_letters is set when the
// text form uses a, b, c.
bool parse_operator(CardKind kind, bool& axis_letters) {
    axis_letters = false;
    const int32_t count = item_list.item_count;
    for (int c = 1; c <= 12; ++c) value(c) = 0.0f;
    bool text = false;
    for (int32_t k = 1; k <= std::min(count, 12); ++k) {
        if (item_is_word(k) || item_is_glued(k)) text = true;
    }
    if (!text) {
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
    int row = 1;
    double factor = 1.0;
    bool factor_pending = false;
    int32_t k = 1;
    while (k <= count) {
        if (row > 3) return false;
        int32_t last = k;  // last item of this step
        if (item_is_word(k)) {
            const int32_t code = word_code_of_item(k);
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
                if (kind != CardKind::transformation || k == count || !item_is_word(k + 1)) return false;
                factor = v;
                factor_pending = true;
            } else if (s == kSepStar) {
                if (row_ends_here || !item_is_word(k + 1)) return false;
                factor = v;
                factor_pending = true;
            } else if (s == kSepSlash) {
                if (row_ends_here || !item_is_number(k + 1)) return false;
                const double den = item_value(k + 1);
                if (!std::isfinite(den) || den == 0.0) return false;
                value(4 * row) = static_cast<float>(value(4 * row) + v / den);
                last = k + 1;
            } else {
                value(4 * row) = static_cast<float>(value(4 * row) + v);
            }
        }
        const bool row_end = separator_after(last) == kSepComma || last == count;
        if (row_end) {
            if (factor_pending) return false;
            ++row;
        }
        k = last + 1;
    }
    return row == 4;
}

void copy_card_to_setting() {
    for (int c = 1; c <= 12; ++c) operator_matrices.setting[c] = value(c);
}

// Applies the operator in the card matrix: copies (code 2) or in place (code 3).
void apply_operator(CardKind kind) {
    DataSetBlock& d = data_set;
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

CardResult symmetry_card(CardKind kind, bool continuation) {
    DataSetReaderState& st = reader_state;
    DataSetBlock& d = data_set;
    if (st.reading_mode == 1) return CardResult::next;
    if (d.running_atom_count == 0) return CardResult::order_error;
    if (kind == CardKind::duplication && item_list.item_count == 1) {
        // A number, or a letter whose code names the lattice (DU F is code 6, DU X code 24).
        const double v = item_value(1);
        if (!std::isfinite(v)) return CardResult::syntax_error;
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
        const int32_t last = std::min(d.operator_count, kOperatorListLimit);
        for (int32_t i = std::max(st.first_generator_index, 1); i <= last; ++i) {
            d.operator_code_word = d.operator_list[i];
            M4DEC();
            for (int c = 1; c <= 12; ++c) value(c) = card_values.result(c);
            apply_operator(CardKind::symmetry);
        }
        st.first_generator_index = last + 1;
        return CardResult::next;
    }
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

// Column of the end of the first word of a statement that starts at the given column.
int32_t card_word_end(int32_t from) {
    const FixedText<kCardLineWidth>& line = command_reader.card_line;
    int32_t c = std::max(from, 1);
    while (c <= kCardLineWidth && !std::isalpha(static_cast<unsigned char>(line.at(c)))) ++c;
    while (c <= kCardLineWidth && std::isalpha(static_cast<unsigned char>(line.at(c)))) ++c;
    return c - 1;
}

CardResult space_group_card(int32_t statement_start) {
    DataSetReaderState& st = reader_state;
    DataSetBlock& d = data_set;
    if (st.reading_mode == 1) return CardResult::next;
    const int32_t count = item_list.item_count;
    if (count >= 1 && item_is_word(1) && word_code_of_item(1) % 10000 == 5 + 100 * 14) {  // SG END
        control_block.card_input_unit = st.saved_card_input_unit;
        if (d.generator_count == 0) st.space_group_flag = 0;
        return CardResult::next;
    }
    echo_card();
    if (st.space_group_flag != 0) return CardResult::order_error;
    FixedText<kCardLineWidth>& line = command_reader.card_line;
    const int32_t word_end = card_word_end(statement_start);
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
            in_section = r.i(3, counter) && counter == st.data_set_counter;
            continue;
        }
        if (!in_section) continue;
        if (s.compare(0, 2, "SP") == 0) seen_sp = true;
        if (s.compare(0, 2, "GE") == 0 || (seen_sp && s.compare(0, 2, "SE") == 0)) {
            found = true;
            break;
        }
    }
    if (found) backspace_unit(unit);
    st.saved_card_input_unit = control_block.card_input_unit;
    control_block.card_input_unit = unit;
    return CardResult::next;
}

// ---- cell, title, option, group, corner, output, connection, molecule, layout ----------------

CardResult cell_card() {
    DataSetReaderState& st = reader_state;
    echo_card();
    float c[7] = {0, 1.0f, 1.0f, 1.0f, 90.0f, 90.0f, 90.0f};
    int n = 0;
    for (int32_t k = 1; k <= item_list.item_count && n < 6; ++k) {
        if (item_is_word(k)) continue;
        if (k > 1 && item_is_word(k - 1) && item_is_glued(k - 1)) continue;
        if (!std::isfinite(item_value(k))) return CardResult::syntax_error;
        c[++n] = static_cast<float>(item_value(k));
    }
    if (n == 1) {
        c[2] = c[3] = c[1];
    } else if (n == 2) {
        const float angle = c[2];
        c[2] = c[3] = c[1];
        c[4] = c[5] = c[6] = angle;
    } else if (n == 4) {
        const float angle = c[4];
        if (std::fabs(c[1] - c[2]) >= 0.0001f || std::fabs(angle - 120.0f) >= 0.0001f) {
            c[5] = angle;
            c[6] = 90.0f;
        } else {
            c[5] = 90.0f;
            c[6] = 120.0f;
        }
        c[4] = 90.0f;
    }
    for (int i = 1; i <= 6; ++i) {
        if (!(c[i] >= 1.0f) || !std::isfinite(c[i])) return CardResult::syntax_error;
    }
    // Angles must leave a real cell (a volume factor above zero).
    const double ca = std::cos(c[4] * 0.017453292), cb = std::cos(c[5] * 0.017453292), cg = std::cos(c[6] * 0.017453292);
    if (!(1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg > 1.0e-6)) return CardResult::syntax_error;
    for (int i = 1; i <= 6; ++i) value(i) = c[i];
    // Only a valid cell counts as seen, so a data set whose cell was refused is not built
    // on a stale cell metric.
    st.cell_seen = 1;
    reader_prepa(prepa::cell_metric);
    if (st.append == 0) {
        const CellMetric& m = data_set.cell;
        st.crystal_cell[1] = m.a;
        st.crystal_cell[2] = m.b;
        st.crystal_cell[3] = m.c;
        st.crystal_cell[4] = std::acos(std::clamp(m.cos_alpha, -1.0f, 1.0f));
        st.crystal_cell[5] = std::acos(std::clamp(m.cos_beta, -1.0f, 1.0f));
        st.crystal_cell[6] = std::acos(std::clamp(m.cos_gamma, -1.0f, 1.0f));
    }
    return CardResult::next;
}

CardResult title_card() {
    DataSetReaderState& st = reader_state;
    echo_card();
    st.title_seen = 1;
    if (st.append != 0 || item_list.item_count == 0) return CardResult::line_used;
    const FixedText<kCardLineWidth>& line = command_reader.card_line;
    int32_t p = 1;
    while (p <= kCardLineWidth && line.at(p) != ' ') ++p;
    FixedText<kTitleWidth>& title = command_reader.title_buffer;
    for (int32_t c = 1; c <= kCardLineWidth - p; ++c) title.at(c) = line.at(p + c);
    st.short_title.clear();
    for (int32_t c = 1; c <= kShortTitleWidth && p + c <= kCardLineWidth; ++c) st.short_title.at(c) = line.at(p + c);
    return CardResult::line_used;
}

CardResult output_card() {
    DataSetBlock& d = data_set;
    d.output_switch = d.output_switch != 0 ? 0 : 1;
    if (d.output_switch == 0) return CardResult::next;
    d.saved_output_unit = control_block.output_data_set_unit;
    if (control_block.output_data_set_unit == control_block.work_data_set_unit) {
        control_block.output_data_set_unit = control_block.extra_data_unit;
    }
    MACH(-13);
    if (status_word() != 0) {
        // No output file: the copy is off and the data set is still built.
        d.output_switch = 0;
        control_block.output_data_set_unit = d.saved_output_unit;
        status_word() = 0;
    }
    return CardResult::next;
}

CardResult pause_card();

CardResult option_card() {
    DataSetReaderState& st = reader_state;
    echo_card();
    if (item_list.item_count < 1 || item_list.item_count > 2 || !item_is_word(1)) return CardResult::syntax_error;
    const int32_t letter = word_code_of_item(1) % 100;
    if (letter < 1 || letter > 26) return CardResult::syntax_error;
    switch (static_cast<char>('A' + letter - 1)) {
        case kOptionLabelSyntax: st.label_syntax_switch = 1 - st.label_syntax_switch; return CardResult::next;
        case kOptionOutput: return output_card();
        case kOptionIonicOn: data_set.ionic_switch = 1; return CardResult::next;
        case kOptionIonicOff: data_set.ionic_switch = 0; return CardResult::next;
        case kOptionPause: return pause_card();
        case kOptionKeepPosition: st.keep_position_flag = 1; return CardResult::next;
        case kOptionMoleculePacking: st.packing_option = 1; return CardResult::next;
        default: return CardResult::syntax_error;
    }
}

CardResult group_card() {
    DataSetBlock& d = data_set;
    const int32_t mode = reader_state.reading_mode;
    if (mode == 2 || mode == 3) return CardResult::next;
    if (item_list.item_count == 0) {
        d.fixed_group_switch = 0;
        return CardResult::next;
    }
    if (!finite_number(1)) return CardResult::syntax_error;
    if (std::fabs(item_value(1)) <= 1.0e-6) {
        d.fixed_group_switch = 0;
        return CardResult::next;
    }
    int32_t group = 0;
    if (!group_number_from_value(static_cast<float>(item_value(1)), group)) return CardResult::syntax_error;
    d.fixed_group_switch = 1;
    d.copy_group = group;
    d.current_group = group;
    return CardResult::next;
}

CardResult connection_card() {
    if (reader_state.connection_switch == 0) return CardResult::next;
    const int32_t count = item_list.item_count;
    if ((count != 3 && count != 6) || !all_numbers()) return CardResult::syntax_error;
    const bool split = data_set.atom_number_factor != 1000;
    for (int j = 0; j < count / 3; ++j) {
        const int32_t pair = card_integer(item_value(1 + 3 * j));
        const int o = 3 * j;
        if (split) {
            value(1 + o) = static_cast<float>(pair % 100000);
            value(j == 0 ? 7 : 10) = card_value_of(pair / 100000);
        } else {
            value(1 + o) = card_value_of(pair);
        }
        value(2 + o) = card_value_of(card_integer(item_value(2 + o)));
        value(3 + o) = static_cast<float>(item_value(3 + o));
    }
    reader_prepa(prepa::two_bonds);
    return CardResult::next;
}

CardResult molecule_card() {
    DataSetReaderState& st = reader_state;
    const int32_t count = item_list.item_count;
    if (count == 0) {
        st.molecule_numbers.fill(0);
    } else if (count == 3) {
        if (!all_numbers()) return CardResult::syntax_error;
        for (int i = 1; i <= 3; ++i) st.molecule_numbers[i] = card_integer(item_value(i));
        data_set.symmetry_exclusion_switch = 1;
    }
    if (data_set.running_atom_count != st.attempted_at_start) data_set.molecule_number += 1;
    return CardResult::next;
}

CardResult layout_version_card() {
    if (item_list.item_count < 1 || !finite_number(1)) return CardResult::syntax_error;
    const int32_t version = card_integer(item_value(1));
    data_set.layout_version = version;
    reader_state.connection_switch = 1;
    data_set.atom_number_factor = version == 96 ? control_block.bond_code_factor : 10000;
    return CardResult::next;
}

CardResult matrix_card() {
    echo_card();
    if (item_list.item_count < 9) return CardResult::syntax_error;
    for (int32_t k = 1; k <= 9; ++k) {
        if (!finite_number(k)) return CardResult::syntax_error;
    }
    for (int32_t k = 1; k <= 9; ++k) data_set.transformation_matrix[k] = static_cast<float>(item_value(k));
    data_set.transformation_switch = 1;
    return CardResult::next;
}

// ---- bond, pause, message, parameter, fill and no-packing cards ----------------------------

CardResult bond_card() {
    echo_card();
    int32_t elements[3] = {0, 0, 0}, labels[3] = {0, 0, 0};
    float distances[3] = {0, 0, 0};
    int types = 0, dists = 0;
    const int32_t count = item_list.item_count;
    for (int32_t k = 1; k <= count; ++k) {
        const bool after_element = k > 1 && item_is_glued(k - 1) && item_is_word(k - 1) && types > 0;
        if (item_is_word(k)) {
            if (k > 1 && item_is_glued(k - 1) && item_is_number(k - 1) && types > 0) {
                labels[types] += (word_code_of_item(k) % 100) * kSuffixFactor;
                continue;
            }
            if (++types > 2) return CardResult::syntax_error;
            elements[types] = word_code_of_item(k) % 10000;
            labels[types] = 0;
            continue;
        }
        const double v = item_value(k);
        if (!std::isfinite(v) || std::fabs(v) > 1.0e4) return CardResult::syntax_error;
        if (after_element) {
            labels[types] = std::clamp(card_integer(v), 0, kSuffixFactor - 1);
            continue;
        }
        if (++dists > 2) return CardResult::syntax_error;
        distances[dists] = static_cast<float>(v * v);
    }
    if (types != 2) return CardResult::syntax_error;
    if (elements[1] == 27) {
        elements[1] = elements[2];
        labels[1] = labels[2];
        elements[2] = 0;
        labels[2] = 0;
    } else if (elements[2] == 27) {
        elements[2] = 0;
        labels[2] = 0;
    }
    BondSpecList& b = bond_specs;
    b.count = std::min(b.count + 1, kBondSpecLimit);
    const int32_t n = b.count;
    b.element_code[2 * n - 1] = elements[1];
    b.element_code[2 * n] = elements[2];
    b.label_part[2 * n - 1] = labels[1];
    b.label_part[2 * n] = labels[2];
    b.lower[n] = dists == 2 ? distances[1] : 0.0f;
    b.upper[n] = dists == 2 ? distances[2] : dists == 1 ? distances[1] : 0.0f;
    scratch_write(command_reader.card_line.full());
    return CardResult::next;
}

CardResult pause_card() {
    DataSetReaderState& st = reader_state;
    st.input_switch_mark = 1;
    if (card_input_is_keyboard()) {
        st.input_switch_mark = 2;
        reader_panel_status(21);
    }
    reader_make_room(2);
    reader_message(109);
    if (answer_word() != 0) {
        show_end_of_file();
        return CardResult::end_of_input;
    }
    reader_message(110);
    if (answer_word() != 1) st.step_mode = 1;
    return CardResult::next;
}

CardResult message_card() {
    int32_t& level = control_block.screen_output_level;
    if (level == 3) return CardResult::next;
    const int32_t saved = level;
    if (level == 2) level = 1;
    const FixedText<kCardLineWidth>& line = command_reader.card_line;
    int32_t first = 1;
    while (first <= 70 && line.at(first) == ' ') ++first;
    int32_t p = first;
    while (p <= 70 && line.at(p) != ' ') ++p;
    if (p > 70) p = 71;
    reader_make_room(2);
    reader_show(" Message: " + std::string(line.slice(p + 1, std::min(p + 66, kCardLineWidth))));
    reader_show("");
    level = saved;
    return CardResult::next;
}

CardResult parameter_card() {
    const DataSetReaderState& st = reader_state;
    if (st.append != 0 || st.connection_switch == 0 || st.reading_mode == 1 || st.reading_mode == 3) {
        return CardResult::next;
    }
    const int32_t count = item_list.item_count;
    if (count < 1 || !all_numbers()) return CardResult::syntax_error;
    int32_t g = std::min(card_integer(item_value(1)), 9);
    if (g < 1) g = 1;
    if (g >= 8) return CardResult::next;
    const int32_t words = g == 1 ? 12 : g == 7 ? 11 : 6;
    const bool mode5 = st.reading_mode == 5;
    for (int32_t k = 1; k <= std::min(words, count - 1); ++k) {
        const double v = item_value(k + 1);
        if ((g == 1 && k == 7 && mode5) || (g == 5 && k <= 4 && mode5) || (g == 2 && k == 5)) continue;
        const ZparField field = zpar_field(g, k);
        if (field.integer != nullptr) {
            *field.integer = card_integer(v);
            continue;
        }
        if (field.real == nullptr) continue;
        const float f = static_cast<float>(v);
        if (g == 2 && k == 1) {
            if (f > 0.001f) {
                *field.real = f;
                parameters.magnification_flag = 1;
            } else if (!(*field.real > 0.001f)) {
                *field.real = f;
            }
            continue;
        }
        *field.real = f;
        if (g == 2 && k == 2) parameters.double_viewing_distance = 2.0f * f;
    }
    return CardResult::next;
}

// Scales a level of the fill gradient by the box extent e1.
float scale_level_e1(float level) {
    const float e1 = fill_gradient.box_extent[1];
    if (e1 < 1.0f) return level * e1;
    if (e1 > 1.0f) return level + (1.0f - level) * std::log10(e1);
    return level;
}

CardResult fill_style_card() {
    FillGradient& f = fill_gradient;
    reader_state.fill_data_flag = 1;
    float start = 0.0f, end = 1.0f;
    int numbers = 0;
    for (int32_t k = 1; k <= item_list.item_count; ++k) {
        if (item_is_word(k)) {
            const int32_t letter = word_code_of_item(k) % 100;
            switch (letter) {
                case 1: f.fill_style = 1; break;   // A
                case 2: f.fill_style = 2; break;   // B
                case 3: f.fill_style = 3; break;   // C
                case 4: f.fill_style = 4; break;   // D
                case 16: f.a3[1] = 1.01f; break;   // P
                case 17: f.a3[1] = 2.01f; break;   // Q
                case 14: f.sign = -1.0f; break;    // N
                default: return CardResult::syntax_error;
            }
            continue;
        }
        if (!std::isfinite(item_value(k))) return CardResult::syntax_error;
        ++numbers;
        if (numbers == 1) start = std::min(static_cast<float>(item_value(k)), 1.0f);
        if (numbers == 2) end = std::min(static_cast<float>(item_value(k)), 1.0f);
    }
    start = scale_level_e1(start);
    end = scale_level_e1(end);
    const float e2 = f.box_extent[2];
    if (std::fabs(std::fabs(e2) - 1.0f) > 0.0001f) {
        const float m = (start + end) / 2.0f;
        start = (start - m) * std::fabs(e2) + m;
        end = (end - m) * std::fabs(e2) + m;
    }
    start = std::clamp(start, 0.0f, 1.0f);
    end = std::clamp(end, 0.0f, 1.0f);
    if (e2 < 0.0f) std::swap(start, end);
    f.a1[1] = start;
    f.a2[1] = end;
    f.fill_style = static_cast<int32_t>(static_cast<float>(f.fill_style) * f.sign);
    return CardResult::next;
}

CardResult fill_point_card() {
    FillGradient& f = fill_gradient;
    reader_state.fill_data_flag = 1;
    const int32_t count = item_list.item_count;
    if (count >= 1 && item_is_word(1)) return fill_style_card();
    if (count < 3 || !all_numbers()) return CardResult::syntax_error;
    const double i1 = item_value(1), i2 = item_value(2), i3 = item_value(3);
    if (std::fabs(i1) < 1.0e-6 && std::fabs(i2) < 1.0e-6) {
        f.base_level = scale_level_e1(std::min(static_cast<float>(i3), 1.0f));
        return CardResult::next;
    }
    if (f.point_count >= kFillPointLimit) return CardResult::next;
    f.fill_style = static_cast<int32_t>(9.0f * f.sign);
    const int32_t n = ++f.point_count;
    f.a1[n] = static_cast<float>(i1 * 6.28319);
    f.a2[n] = static_cast<float>(i2 * 6.28319);
    const float r = std::clamp(static_cast<float>(i3) * f.box_extent[2], -1.0f, 1.0f);
    f.a3[n] = r;
    f.a4[n] = 0.0f;
    if (count >= 4) {
        const float angle = static_cast<float>(item_value(4)) * 0.017453f;
        f.a3[n] = r * std::cos(angle);
        f.a4[n] = r * std::sin(angle);
    }
    return CardResult::next;
}

}  // namespace

// ---- dispatch ------------------------------------------------------------------------------

CardResult run_card(CardKind kind, bool continuation) {
    switch (kind) {
        case CardKind::atom: return atom_card();
        case CardKind::symmetry:
        case CardKind::duplication:
        case CardKind::transformation:
        case CardKind::generator:
        case CardKind::setting: return symmetry_card(kind, continuation);
        case CardKind::cell: return cell_card();
        case CardKind::end: echo_card(); return CardResult::end_card;
        case CardKind::stop: echo_card(); return CardResult::stop_card;
        case CardKind::title: return title_card();
        case CardKind::option: return option_card();
        case CardKind::group: return group_card();
        case CardKind::box:
        case CardKind::pack: return run_packing_card(kind);
        case CardKind::corner: echo_card(); reader_prepa(prepa::corners_once); return CardResult::next;
        case CardKind::output: echo_card(); return output_card();
        case CardKind::connection: return connection_card();
        case CardKind::face: return run_face_card(continuation);
        case CardKind::molecule: return molecule_card();
        case CardKind::layout_version: return layout_version_card();
        case CardKind::space_group: return space_group_card(reader_statement_start());
        case CardKind::range_extension: return run_range_extension_card();
        case CardKind::central_atom: return run_central_atom_card();
        case CardKind::bond: return bond_card();
        case CardKind::pause: return pause_card();
        case CardKind::message: return message_card();
        case CardKind::parameter: return parameter_card();
        case CardKind::fill_style: return fill_style_card();
        case CardKind::fill_point: return fill_point_card();
        case CardKind::no_packing: reader_state.no_packing = 1; return CardResult::next;
        case CardKind::matrix: return matrix_card();
    }
    return CardResult::next;
}

}  // namespace gittron
