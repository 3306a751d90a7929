/*
 * Reads a data set card by card and ends it with the model build. READPD splits the call code,
 * runs a converter for a foreign format, resets the state and enters reading_loop, which fetches a
 * line; process_line cuts it into statements and process_statement hands each to its card handler.
 * The CardResult that comes back is turned into a Flow that says where reading goes on. END, STOP
 * or the end of the input lead through end_of_data_set to build_model. The functions share global
 * blocks such as reader_state, data_set and item_list, so one run must end before another starts.
 */
#include "structure/dataset_reader.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>

#include "common/atom_table.hpp"
#include "common/bond_table.hpp"
#include "common/card_numbers.hpp"
#include "common/control_block.hpp"
#include "common/model_bond_lists.hpp"
#include "common/model_card_values.hpp"
#include "common/model_dataset.hpp"
#include "common/model_flag_words.hpp"
#include "common/group_weights.hpp"
#include "common/parameter_block.hpp"
#include "platform/record_format.hpp"
#include "platform/runtime_units.hpp"
#include "shell/command_reader.hpp"
#include "shell/messages.hpp"
#include "shell/tokenizer.hpp"
#include "shell/unbuilt_services.hpp"
#include "structure/card_duplicate_index.hpp"
#include "structure/card_handlers.hpp"
#include "structure/card_services.hpp"
#include "structure/converter_text.hpp"
#include "structure/faces.hpp"
#include "structure/model_builder.hpp"
#include "structure/symmetry_operators.hpp"

namespace gittron {

GITTRON_BLOCK(DataSetReaderState, reader_state);
GITTRON_BLOCK(PackingCardWords, packing_words);
GITTRON_BLOCK(FillGradient, fill_gradient);

int32_t reader_statement_start() { return reader_state.statement_start_column; }

namespace {

// tail goes on behind the statement just done, next_line drops the rest of the line, leave ends
// reading_loop and with it READPD.
enum class Flow { next_line, tail, leave };

int32_t& second_argument() { return command_reader.integer_arguments[2]; }

float& value(int k) { return card_values.item[k]; }

using namespace ascii;
int32_t letter_number(char c) { return is_upper(c) ? c - 'A' + 1 : c - 'a' + 1; }

// About how many atom cards the card file may hold (one per 40 bytes, the length of the
// converters' atom cards), so that the duplicate index takes its room at once; 0 when cards
// do not come from the work data-set file.
int32_t expected_atom_cards() {
    if (control_block.card_input_unit != control_block.work_data_set_unit) return 0;
    std::error_code error;
    const std::uintmax_t bytes = std::filesystem::file_size(unit_path(control_block.card_input_unit), error);
    if (error) return 0;
    // The minimum is taken before the cast, so that a huge file cannot overflow int32_t.
    return static_cast<int32_t>(std::min<std::uintmax_t>(bytes / 40, kAtomLimit));
}

// Resets the reader state and the data-set block at the start of a data set.
void start_data_set() {
    // READPD must have set st.append before: 0 starts an empty model, other values keep the
    // present one and put the new atoms behind it.
    DataSetReaderState& st = reader_state;
    DataSetBlock& d = data_set;
    const bool fresh = st.append == 0;
    // Text left over in the command reader would otherwise be taken by reading_loop as the first
    // card.
    command_reader.pending_length = 0;
    command_reader.kept_rest_index = 0;
    stand_in_parameters.quoted_text_flag = -1;

    st.card_line_number = 0;
    st.continuation_mark = 0;
    st.label_syntax_switch = 0;
    st.connection_switch = 0;
    st.step_mode = 0;
    st.space_group_flag = 0;
    st.setting_flag = 0;
    st.cell_seen = 0;
    st.title_seen = 0;
    st.packing_done = 0;
    st.no_packing = 0;
    st.packing_option = 0;
    st.automatic_packing = 0;
    st.first_atom_message = 0;
    st.first_bond_message = 0;
    st.block_atom_count = 0;
    st.block_group = 0;
    st.pending_face_groups = 0;
    st.first_generator_index = 1;
    st.saved_card_input_unit = control_block.card_input_unit;
    st.fill_data_flag = 0;
    st.input_switch_mark = 0;
    st.keep_position_flag = 0;
    // No card yet: a continuation before the first card is a syntax error in process_statement.
    st.current_card = -1;
    d.duplicate_label_flag = 0;
    // The axis bond kept for turning about a bond belongs to the model before this one.
    parameters.axis_atom_1 = 0;
    parameters.axis_atom_2 = 0;
    parameters.axis_bond = 0;
    group_weights.weight.fill(1.0f);

    if (fresh) {
        d.first_atom = 1;
        d.running_atom_count = 0;
        d.running_bond_count = 0;
        d.attempted_atom_count = 0;
        d.attempted_bond_count = 0;
        d.corner_state = 0;
        d.corner_count = 0;
        d.edge_count = 0;
        d.fixed_group_switch = 0;
        d.copy_group = 0;
        st.saved_atom_count = 0;
        st.saved_bond_count = 0;
        st.saved_corner_count = 0;
        st.saved_edge_count = 0;
        st.saved_corner_state = 0;
    } else {
        // With 120 atoms present, first_atom becomes 121 and the saved counts keep 120, which
        // take_back_data_set needs if this data set is rejected.
        d.running_atom_count = atom_table.atom_count;
        d.running_bond_count = bond_table.bond_count;
        d.attempted_atom_count = atom_table.atom_count;
        d.attempted_bond_count = bond_table.bond_count;
        d.first_atom = atom_table.atom_count + 1;
        st.saved_atom_count = atom_table.atom_count;
        st.saved_bond_count = bond_table.bond_count;
        st.saved_corner_count = d.corner_count;
        st.saved_edge_count = d.edge_count;
        st.saved_corner_state = d.corner_state;
    }
    st.attempted_at_start = d.attempted_atom_count;

    d.atom_number_factor = 1000;
    d.marker_flag_selector = 0;
    d.marker_test_switch = 0;
    st.molecule_numbers.fill(0);
    d.symmetry_exclusion_switch = 0;
    d.flag16_switch = 0;
    d.clear_text_switch = 0;
    d.surface_cut_word = 0;
    d.molecule_number = 1;
    d.output_switch = 0;
    d.ionic_switch = 0;
    d.packing_argument = 0;
    d.generator_count = 0;
    d.operator_count = 0;
    d.error_word = 0;
    d.face_count = 0;
    d.surface_mode = 0;
    d.expand_switch = 0;
    packing_words = PackingCardWords{};
    d.central_atom_word = 0;
    d.transformation_switch = 0;
    d.lattice_code = 1;
    d.current_group = 0;
    d.group_step = 0;
    d.symmetry_start_atom = d.first_atom;
    bond_specs.count = 0;
    model_begin_data_set();
    set_duplicate_index_stale(true);
    card_duplicates.index.reserve(expected_atom_cards());

    if (fresh) {
        scratch_rewind();
        st.data_set_counter = 0;
        parameters.cell_display_mode = 0;  // third word of ZPAR group 1
        atom_table.flag_word.fill(0);
        command_reader.title_buffer.clear();
        st.short_title.clear();
        for (int k = 0; k < 3; ++k) {
            control_block.reference_direction_1[k] = k == 0 ? 1.0f : 0.0f;
            control_block.reference_direction_2[k] = k == 1 ? 1.0f : 0.0f;
        }
    }
    st.data_set_counter += 1;
    RecordWriter w;
    w.lit(".").i(3, st.data_set_counter);
    scratch_write(w.str());
}

// The data set read so far is taken back: a fresh data set leaves an empty model, an
// appended one the model as it was before it.
void take_back_data_set() {
    const DataSetReaderState& st = reader_state;
    DataSetBlock& d = data_set;
    // Only counts are put back. Entries of the rejected data set stay in the tables above the
    // count, where loops up to atom_count do not reach them. The saved counts are 0 for a fresh
    // data set.
    atom_table.atom_count = std::clamp(st.saved_atom_count, 0, kAtomLimit);
    bond_table.bond_count = std::clamp(st.saved_bond_count, 0, kAtomLimit);
    d.running_atom_count = atom_table.atom_count;
    d.attempted_atom_count = atom_table.atom_count;
    d.running_bond_count = bond_table.bond_count;
    d.attempted_bond_count = bond_table.bond_count;
    d.corner_count = st.saved_corner_count;
    d.edge_count = st.saved_edge_count;
    d.corner_state = st.saved_corner_state;
    d.first_atom = atom_table.atom_count + 1;
    // Copies made by this data set carry negative element codes; none of them is left.
    for (int32_t i = 1; i <= atom_table.atom_count; ++i) atom_table.element_code[i] = std::abs(atom_table.element_code[i]);
}

void show_end_of_processing() {
    reader_make_room(2);
    reader_show("");
    reader_show(" +++ End of  Data Processing +++");
}

// Card order error and GE/SE error: reading ends without a model build.
Flow abandon_data_set(bool order_error) {
    RecordWriter w;
    if (order_error) {
        w.lit(" *** card order ERROR caused by line no. ").i(3, reader_state.card_line_number).lit(" ***");
    } else {
        w.lit(" *** ERROR in GEnert or SEttg card. Code:").i(3, data_set.error_word).lit(" ***");
    }
    reader_make_room(1);
    reader_show(w.str());
    take_back_data_set();
    reader_show("      *** Data Set Rejected ***");
    control_block.card_input_unit = control_block.work_data_set_unit;
    show_end_of_processing();
    reader_show("");
    return Flow::leave;
}

Flow finish() {
    const DataSetReaderState& st = reader_state;
    const int32_t unit = control_block.card_input_unit;
    // build_model has put the work data-set unit in place already, so that is the unit rewound.
    // Keyboard data or a kept position leave it where it stands.
    if (st.keyboard_data_mark == 0 && !card_input_is_keyboard() && st.keep_position_flag == 0) rewind_unit(unit);
    show_end_of_processing();
    if (data_set.elapsed_time >= 1.0e-6f && st.input_switch_mark == 0) {
        reader_make_room(1);
        RecordWriter w;
        w.x(4).lit("(CPU-time used:").f(5, 1, data_set.elapsed_time).lit(" sec)");
        reader_show(w.str());
    }
    // end_of_input set mark 2 when it switched to the keyboard; the panel is told here that typing
    // is over.
    if (st.input_switch_mark == 2) reader_panel_status(PanelStatus::typed_data_ends);
    reader_show("");
    return Flow::leave;
}

Flow end_of_data_set(int step, bool stop_card);

// The unit cards come from after the end of input: the current input unit, or the keyboard
// (or the replayed unit) when the read command asked for typed cards.
int32_t unit_after_end_of_input() {
    const int32_t unit = control_block.current_input_unit;
    const int32_t arg2 = second_argument();
    if (unit == control_block.keyboard_unit || (arg2 != 2 && arg2 != 3)) return unit;
    // The mark holds a unit number plus 1, its sign ignored: 6 or -6 means unit 5, and 0 means the
    // keyboard.
    const int32_t mark = stand_in_parameters.window_adaptation_mark;
    return mark != 0 ? std::abs(mark) - 1 : control_block.keyboard_unit;
}

// End of input: reading goes on from the current input unit.
Flow end_of_input() {
    DataSetReaderState& st = reader_state;
    // Used up here, so that a later END card ends the data set instead of switching units a second
    // time.
    st.keyboard_continuation = 0;
    // A converted file is a complete data set and does not go on from another unit. Step 4 skips
    // the tests in end_of_data_set that would lead back here.
    if (st.input_format != 0) return end_of_data_set(4, false);
    control_block.card_input_unit = unit_after_end_of_input();
    st.input_switch_mark = 1;
    if (card_input_is_keyboard()) {
        st.input_switch_mark = 2;
        reader_panel_status(PanelStatus::typed_data_starts);
    }
    return Flow::tail;
}

// Model build (step 6) and finish (step 7) of the end of a data set.
Flow build_model() {
    DataSetReaderState& st = reader_state;
    DataSetBlock& d = data_set;
    control_block.card_input_unit = control_block.work_data_set_unit;
    d.keep_origin_switch = st.end_item_count;
    // The fill-gradient continuation never builds a model: the model it follows is finished.
    if (st.fill_data_flag == 0 && st.reading_mode != 9) {
        st.packing_done = 0;
        st.block_atom_count = 0;
        if (status_word() != 0) return finish();
        int32_t setting = st.setting_flag;
        M4WRT(setting);
        if (st.cell_seen == 0) return abandon_data_set(true);
        if (d.running_atom_count == 0) {
            take_back_data_set();
            reader_make_room(1);
            reader_message(kMessageReadOrFileError);
            status_word() = 0;
            return Flow::leave;
        }
        reader_prepa(st.append != 0 ? -prepa::end_of_data_set : prepa::end_of_data_set);
        // A rejection takes back only this data set, never the model read before it.
        if (st.append != 0 && atom_table.atom_count < st.saved_atom_count) take_back_data_set();
    }
    // Items behind the END word let reading go on in this run; without them it finishes.
    if (st.end_item_count > 0) return Flow::tail;
    return finish();
}

// End of the data set from the given step (1 an END or STOP card, 4 without a card).
Flow end_of_data_set(int step, bool stop_card) {
    DataSetReaderState& st = reader_state;
    // Kept aside because the automatic packing below sets item_count to 0; end_of_file enters at
    // step 2 with no items.
    if (step <= 2) st.end_item_count = item_list.item_count;
    if (step <= 1 && st.fill_data_flag != 0) return build_model();
    if (step <= 3) {
        // In the program's own format STOP turns to the next input unit, while END does so only
        // when keyboard_continuation is set.
        if (stop_card && st.input_format == 0) return end_of_input();
        if (st.keyboard_continuation != 0) return end_of_input();
    }
    // Without a packing card, a space group, a central atom or faces still call for packing, so it
    // runs here with an empty item list unless no_packing is set.
    if (st.packing_done == 0 && st.no_packing == 0 &&
        (st.space_group_flag != 0 || data_set.central_atom_word != 0 || data_set.face_count != 0)) {
        st.automatic_packing = 1;
        st.packing_done = 1;
        item_list.item_count = 0;
        if (packing_body() == CardResult::model_build) return build_model();
    }
    item_list.item_count = st.end_item_count;
    if ((st.space_group_flag != 0 || st.packing_done != 0) && data_set.central_atom_word > -2) queue_command("G U:");
    if (data_set.surface_mode == 2) {
        CommandReaderBlock& cr = command_reader;
        RecordWriter w;
        w.lit("A F").i(4, face_list.index(1, 1)).i(4, face_list.index(1, 2)).i(4, face_list.index(1, 3));
        // The new line starts with the commands still pending, so the A F command with the three
        // indices of the first face stands behind them.
        std::string line(cr.pending_command.slice(1, cr.pending_length));
        line += w.str();
        if (data_set.surface_cut_word != 0) line += ":F-F:K A #:F";
        queue_command(line);
    }
    return build_model();
}

Flow end_of_file() {
    // With no items, build_model finishes at this end instead of going on reading.
    item_list.item_count = 0;
    show_end_of_file();
    item_list.scan_column = kCardLineWidth + 1;
    // An end of file of the unit reading went on from ends the data set as an END card
    // would; switching to that ended unit again would never stop. A pause card alone has
    // not switched anything, so its file goes on from the current input unit.
    if (control_block.card_input_unit == unit_after_end_of_input()) {
        // Left set, it would make step 2 call end_of_input again and switch to the unit that has
        // just ended.
        reader_state.keyboard_continuation = 0;
        return end_of_data_set(2, false);
    }
    return end_of_input();
}

Flow handle_result(CardResult r) {
    switch (r) {
        case CardResult::next: return Flow::tail;
        case CardResult::syntax_error: show_syntax_error(); return Flow::next_line;
        case CardResult::line_used: return Flow::next_line;
        case CardResult::order_error: return abandon_data_set(true);
        case CardResult::setting_error: return abandon_data_set(false);
        case CardResult::end_card: return end_of_data_set(1, false);
        case CardResult::stop_card: return end_of_data_set(1, true);
        // The column behind the line's end makes process_line give up the line, since it belongs
        // to the unit just left.
        case CardResult::end_of_input: item_list.scan_column = kCardLineWidth + 1; return end_of_input();
        case CardResult::model_build: return build_model();
        case CardResult::leave: return Flow::leave;
    }
    return Flow::next_line;
}

// The three arrays are parallel and 1-based and must shift together. The handlers then find their
// first operand as item 1, just as on a continuation, which has no card word.
void remove_first_item() {
    ItemListBlock& l = item_list;
    for (int32_t k = 1; k < l.item_count; ++k) {
        l.item_values[k] = l.item_values[k + 1];
        l.item_types[k] = l.item_types[k + 1];
        l.whole_numbers[k] = l.whole_numbers[k + 1];
    }
    l.item_count = std::max(l.item_count - 1, 0);
}

Flow process_statement() {
    DataSetReaderState& st = reader_state;
    const int32_t count = item_list.item_count;
    if (count > 0 && item_is_word(1) && word_code_of_item(1) % 100 == 27) return Flow::next_line;
    if (items_overflowed()) return handle_result(CardResult::syntax_error);
    if (st.continuation_mark != 0) {
        // A continuation runs the handler of the last card again; with no such card, at the start
        // or after a fixed-column line, there is nothing to continue.
        if (st.current_card < 0) return handle_result(CardResult::syntax_error);
        card_values.clear();
        return handle_result(run_card(static_cast<CardKind>(st.current_card), true));
    }
    if (count == 0) {
        // An empty statement typed at the keyboard ends the data set; in a file it is just
        // skipped.
        if (card_input_is_keyboard()) return end_of_data_set(4, false);
        return Flow::tail;
    }
    if (!item_is_word(1)) return handle_result(CardResult::syntax_error);
    const CardEntry* entry = find_card(card_code_of_value(item_value(1)));
    if (entry == nullptr) return Flow::next_line;
    remove_first_item();
    st.current_card = static_cast<int32_t>(entry->kind);
    // Cleared before each run, so that values a card leaves out do not come from the card before.
    card_values.clear();
    return handle_result(run_card(entry->kind, false));
}

// Tokenizes and runs the statements of the card line buffer from column 1.
Flow process_line() {
    DataSetReaderState& st = reader_state;
    item_list.scan_column = 1;
    for (;;) {
        item_list.letter_limit = 2;
        item_list.comma_statement_flag = 0;
        reader_state.statement_start_column = item_list.scan_column;
        INTPRT(0);
        const Flow flow = process_statement();
        if (flow != Flow::tail) return flow;
        st.continuation_mark = 0;
        if (item_list.scan_column > kCardLineWidth) return Flow::next_line;
        // resume_mode 1 marks the next statement of the line as belonging to the same card, so it
        // is run without a card word of its own.
        st.continuation_mark = item_list.resume_mode == 1 ? 1 : 0;
    }
}

bool finite_and_bounded(float v, float limit) { return std::isfinite(v) && std::fabs(v) <= limit; }

// A fixed-column atom line.
CardResult fixed_atom_line(const std::string& line) {
    DataSetReaderState& st = reader_state;
    if (st.first_atom_message == 0) {
        st.first_atom_message = 1;
        reader_make_room(1);
        reader_show(" atoms ..");
    }
    // Must come before ACINT, which puts the label into items 1 and 2.
    card_values.clear();
    value(12) = 2727.234f;
    RecordReader r(line);
    r.x(7);
    std::string label;
    float x = 0, y = 0, z = 0, radius = 0;
    int32_t colour = 0, flag = 0, high = 0, low = 0;
    // Layout 96 and later takes 72 columns: 7 skipped, 6 for the label, 27 for x, y and z, 8 for
    // the radius, 7 each for colour and flag, 10 for the last two. Earlier layouts have one column
    // less in the flag. The first field that fails stops the reading.
    const bool ok = r.a(6, label) && r.f(9, 4, x) && r.f(9, 4, y) && r.f(9, 4, z) && r.f(8, 3, radius) &&
                    r.i(7, colour) && r.i(data_set.layout_version >= 96 ? 7 : 6, flag) && r.i(5, high) && r.i(5, low);
    if (!ok) return CardResult::syntax_error;
    for (float v : {x, y, z}) {
        if (!finite_and_bounded(v, kCoordinateLimit)) return CardResult::syntax_error;
    }
    if (!std::isfinite(radius)) return CardResult::syntax_error;
    label_words.label_text.assign(label);
    if (!ACINT()) return CardResult::syntax_error;
    value(3) = x;
    value(4) = y;
    value(5) = z;
    value(6) = radius;
    value(7) = card_value_of(colour);
    value(8) = card_value_of(flag);
    value(9) = card_value_of(high);
    value(10) = card_value_of(low);
    atom_step();
    return CardResult::line_used;
}

// A fixed-column connection line: two bonds.
CardResult fixed_connection_line(const std::string& line) {
    DataSetReaderState& st = reader_state;
    if (st.first_bond_message == 0) {
        st.first_bond_message = 1;
        reader_make_room(1);
        reader_show(" bonds ..");
    }
    card_values.clear();
    RecordReader r(line);
    const bool new_layout = data_set.layout_version >= 96;
    // A bond takes 28 columns in the new layout and 24 in the old, so the two end at column 60 (4
    // + 2 x 28) or 53 (5 + 2 x 24).
    r.x(new_layout ? 4 : 5);
    for (int j = 0; j < 2; ++j) {
        int32_t high = 0, low = 0, style = 0;
        float radius = 0, kind = 0;
        bool ok = r.i(new_layout ? 6 : 5, high) && r.i(5, low) && r.i(7, style) && r.f(7, 3, radius);
        if (ok && new_layout) ok = r.f(3, 0, kind);
        if (!ok || !std::isfinite(radius) || !std::isfinite(kind) || std::fabs(kind) > 1.0e6f) {
            return CardResult::syntax_error;
        }
        // The first bond fills items 1 to 3, 7 and 11, the second items 4 to 6, 10 and 12.
        const int pair = j == 0 ? 1 : 4;
        value(j == 0 ? 7 : 10) = card_value_of(high);
        // The sign of high is carried over to low: -3 and 5 store -5.
        value(pair) = static_cast<float>(high < 0 ? -std::abs(low) : low);
        value(pair + 1) = card_value_of(style);
        value(pair + 2) = radius;
        value(j == 0 ? 11 : 12) = kind;
    }
    reader_prepa(prepa::two_bonds);
    return CardResult::line_used;
}

Flow fixed_column_line(const std::string& line) {
    command_reader.card_line.assign(line);
    // The line does not go through the tokenizer, so column, item count and continuation mark are
    // set as for a line used up, and the next card picks up nothing old.
    item_list.scan_column = kCardLineWidth + 1;
    item_list.item_count = 0;
    reader_state.continuation_mark = 0;
    reader_state.current_card = -1;
    const bool atom = line.compare(0, 2, "AT") == 0;
    return handle_result(atom ? fixed_atom_line(line) : fixed_connection_line(line));
}

bool starts_with(const std::string& s, const char* p) { return s.size() >= 2 && s[0] == p[0] && s[1] == p[1]; }

// The reading loop.
void reading_loop() {
    // Each round takes its line from the first source that has one: the pending command, the kept
    // rest of a line, then the input unit, where AT and CO records of a fixed layout bypass the
    // tokenizer.
    DataSetReaderState& st = reader_state;
    CommandReaderBlock& cr = command_reader;
    for (;;) {
        const int32_t work = control_block.work_data_set_unit;
        // READPD sets layout_version to 0, so this way opens only once it has been set during
        // reading. Pending or kept text has to go first, since it comes before the next record.
        if (data_set.layout_version != 0 && cr.pending_length == 0 && cr.kept_rest_index <= 0 &&
            control_block.card_input_unit == work) {
            std::string line;
            const Io io = read_record(work, line);
            if (io == Io::ok) {
                if (starts_with(line, "AT") || starts_with(line, "CO")) {
                    st.card_line_number += 1;
                    if (fixed_column_line(line) == Flow::leave) return;
                    continue;
                }
                // Not a fixed-column record: it is given back so that read_card_line reads it
                // again as a free card.
                backspace_unit(work);
            }
        }

        Flow flow = Flow::next_line;
        if (cr.pending_length != 0) {
            cr.card_line.clear();
            cr.card_line.assign(cr.pending_command.slice(1, std::min(cr.pending_length, kCardLineWidth)));
            if (card_input_is_keyboard()) reader_show(" " + std::string(cr.card_line.slice(1, 77)));
            cr.pending_length = 0;
            st.continuation_mark = 0;
        } else if (cr.kept_rest_index > 0) {
            cr.card_line.assign(cr.kept_rest.slice(1, kCardLineWidth));
            // The index holds the continuation mark plus 1: 1 starts a new card, 2 goes on with
            // the last one.
            st.continuation_mark = cr.kept_rest_index - 1;
            cr.kept_rest_index = 0;
        } else {
            if (card_input_is_keyboard()) {
                reader_message(kMessageEnterMoreData);
                data_set.clear_text_switch += 1;
            }
            if (second_argument() < 0) {
                // Cleared first, or the next round would end the input again instead of reading.
                second_argument() = 0;
                item_list.scan_column = kCardLineWidth + 1;
                if (end_of_input() == Flow::leave) return;
                continue;
            }
            const CardLineRead r = read_card_line();
            if (r == CardLineRead::end_of_file) {
                if (end_of_file() == Flow::leave) return;
                continue;
            }
            if (r == CardLineRead::read_error) {
                reader_make_room(1);
                reader_message(kMessageReadOrFileError);
                status_word() = 0;
                return;
            }
            // In step mode each line from a file is shown for approval; an answer other than 0
            // drops it before it is counted or run.
            if (st.step_mode != 0 && !card_input_is_keyboard() && !card_input_is_scratch()) {
                reader_make_room(2);
                reader_show(" " + std::string(cr.card_line.slice(1, 77)));
                reader_message(kMessageAskAccepted);
                if (answer_word() != 0) continue;
            }
            if (!card_input_is_scratch()) st.card_line_number += 1;
            st.continuation_mark = 0;
        }
        flow = process_line();
        if (flow == Flow::leave) return;
    }
}

}  // namespace

// The digits of the call code are separate orders: 1201 gives keyboard_continuation 1,
// input_format 2, reading_mode 0 and append 1. A negative code counts as 0.
void READPD(int32_t& call_code) {
    DataSetReaderState& st = reader_state;
    const int32_t code = std::max(call_code, 0);
    st.keyboard_continuation = code / 1000;
    st.input_format = code / 100 % 10;
    st.reading_mode = code / 10 % 10;
    st.append = code % 10;
    if (st.input_format >= 1 && st.input_format <= 7) {
        // The converter runs before anything is reset, so a failed conversion (or a format
        // without a converter) leaves the model as it is.
        if (!run_converter(st.input_format)) status_word() = 1;
        // A converter can fail by its return value or by the status word alone; both end here,
        // before start_data_set has reset anything.
        if (status_word() != 0) {
            reader_make_room(1);
            reader_message(kMessageReadOrFileError);
            status_word() = 0;
            return;
        }
        control_block.card_input_unit = control_block.work_data_set_unit;
    }
    reader_read_clock();
    data_set.layout_version = 0;
    fill_gradient.point_count = 0;
    fill_gradient.fill_style = 0;
    st.keyboard_data_mark = 0;
    if (st.reading_mode == 9) {
        fill_gradient.sign = 1.0f;
        fill_gradient.base_level = 0.5f;
        if (second_argument() < 0) st.keyboard_data_mark = 1;
    } else {
        start_data_set();
    }
    reading_loop();
    // Once end_of_input has used the continuation up, its digit is dropped from the caller's code:
    // 1201 comes back as 201.
    if (st.keyboard_continuation == 0) call_code = code % 1000;
}

void CRDECH() {
    if (card_input_is_keyboard()) return;
    int32_t& area = shell_words.text_area_switch;
    const int32_t saved = area;
    if (area == 1) area = 2;
    reader_make_room(1);
    reader_show(" " + std::string(command_reader.card_line.slice(1, 78)));
    area = saved;
}

// Splits label_text into items 1 and 2 of card_values. "C12A" gives 3 (C) and 10012, serial 12
// plus 10000 for suffix A; "Si3" gives 919 (S = 19, I = 9) and 3. A letter in second place belongs
// to the element, so it is not a suffix.
bool ACINT() {
    const FixedText<6>& t = label_words.label_text;
    const char c1 = t.at(1), c2 = t.at(2);
    if (!is_letter(c1)) return false;
    const int32_t second = is_letter(c2) ? letter_number(c2) : 0;
    card_values.item[1] = static_cast<float>(letter_number(c1) + 100 * second);
    card_values.item[2] = 0.0f;
    const int start = second != 0 ? 3 : 2;
    int e = 6;
    while (e >= start && t.at(e) == ' ') --e;
    if (e < start) return true;
    int32_t suffix = 0;
    int last_digit = e;
    if (!is_digit(t.at(e))) {
        if (!is_letter(t.at(e))) return false;
        suffix = letter_number(t.at(e));
        last_digit = e - 1;
    }
    int32_t serial = 0;
    for (int i = start; i <= last_digit; ++i) {
        // Between the letters and the suffix only digits may stand; an inner blank refuses the
        // label.
        if (!is_digit(t.at(i))) return false;
        serial = serial * 10 + (t.at(i) - '0');
    }
    // At most 9999 plus 26 x 10000 = 269999, which a float holds exactly.
    card_values.item[2] = static_cast<float>(serial + suffix * 10000);
    return true;
}

}  // namespace gittron
