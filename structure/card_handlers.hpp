// Handlers of the data-set cards and the helpers they share with the reading loop.
// Each handler sees the card's items in the item list (the card word removed) and the
// card values cleared.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/card_numbers.hpp"
#include "structure/card_table.hpp"

namespace gittron {

enum class CardResult {
    next,            // line tail: go on with the rest of the line
    syntax_error,    // message, the rest of the line is dropped
    line_used,       // the whole line is used up (title)
    order_error,     // card order error: the data set is abandoned
    setting_error,   // GE/SE error: the data set is abandoned
    end_card,        // END: end of the data set
    stop_card,       // STOP
    end_of_input,    // the pause card took the answer no
    model_build,     // packing stopped: go to the model build
    leave,           // return from READPD at once (message already shown)
};

// Runs the handler of a card; continuation is true for a further value group.
CardResult run_card(CardKind kind, bool continuation);

// The packing body (packing cards and the automatic packing at the end of a data set).
CardResult packing_body();

// Item helpers on the item list (1-based).
bool item_is_word(int32_t k);
bool item_is_number(int32_t k);
bool item_is_glued(int32_t k);               // ended by a token of the other kind
int32_t separator_after(int32_t k);          // first separator code after item k (1 blank)
double item_value(int32_t k);
int32_t word_code_of_item(int32_t k);        // trunc(|v| + 0.234)

// The atom step shared by atom cards and fixed-column atom lines.
void atom_step();
// The plain duplicate scan of the atom step (test oracle): the atom number that the card
// values duplicate in position (0 none), and whether an earlier atom has the same label.
int32_t duplicate_position_scan(bool& same_label);

// Column where the statement being read starts in the card line buffer.
int32_t reader_statement_start();

void show_syntax_error();
void show_end_of_file();
void echo_card();

// Extra items beyond the item list make a line a syntax error.
bool items_overflowed();

}  // namespace gittron
