// Handlers of the data-set cards and the helpers they share with the reading loop.
// Each handler sees the card's items in the item list (the card word removed) and the
// card values cleared.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "common/card_numbers.hpp"
#include "shell/tokenizer.hpp"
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

// Item helpers on the item list (1-based); inline, as every card asks them of every item.
// Whether item k is a word: a glued item's kind is the opposite of the kind of the item
// that ended it.
bool item_is_word_from_values(int32_t k);  // a list whose last item has no type (not the tokenizer's)
inline bool item_is_word(int32_t k) {
    bool flip = false;
    for (int32_t i = k; i <= item_list.item_count; ++i) {
        const int32_t t = item_list.item_types[i];
        if (t != 0) return (t < 0) != flip;
        flip = !flip;
    }
    return item_is_word_from_values(k);
}
inline bool item_is_number(int32_t k) { return !item_is_word(k); }
// Ended by a token of the other kind.
inline bool item_is_glued(int32_t k) { return item_list.item_types[k] == 0; }
// First separator code after item k (1 blank).
inline int32_t separator_after(int32_t k) { return std::abs(item_list.item_types[k]) % 100; }
inline double item_value(int32_t k) { return item_list.item_values[k]; }
// trunc(|v| + 0.234)
inline int32_t word_code_of_item(int32_t k) { return card_word_code(item_value(k)); }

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
