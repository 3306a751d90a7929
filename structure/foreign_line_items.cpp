/*
 * Borrows the shared tokenizer to split one line into numbers and words, then returns a separate
 * copy of the result. line_items writes the line and limits into the global blocks, runs INTPRT
 * and copies its items out, while a guard saves the reader's state first and restores it on
 * return.
 */
#include "structure/foreign_line_items.hpp"

#include <algorithm>

#include "common/card_numbers.hpp"
#include "common/file_name_block.hpp"
#include "shell/command_reader.hpp"
#include "shell/unbuilt_services.hpp"

namespace gittron {

namespace {

// Puts the tokenizer's inputs and outputs back when it goes.
class TokenizerStateGuard {
public:
    TokenizerStateGuard()
        : card_line_(command_reader.card_line),
          items_(item_list),
          quoted_text_(file_name_block.quoted_text),
          quoted_text_flag_(stand_in_parameters.quoted_text_flag) {}
    ~TokenizerStateGuard() {
        command_reader.card_line = card_line_;
        item_list = items_;
        file_name_block.quoted_text = quoted_text_;
        stand_in_parameters.quoted_text_flag = quoted_text_flag_;
    }
    TokenizerStateGuard(const TokenizerStateGuard&) = delete;
    TokenizerStateGuard& operator=(const TokenizerStateGuard&) = delete;

private:
    FixedText<kCardLineWidth> card_line_;
    ItemListBlock items_;
    FixedText<kFileNameWidth> quoted_text_;
    int32_t quoted_text_flag_;
};

}  // namespace

int32_t truncated_int(double v) {
    // Written negated so that NaN lands here too: it returns -2000000000 instead of reaching a
    // cast that is undefined for it.
    if (!(v > -2.0e9)) return -2000000000;
    if (!(v < 2.0e9)) return 2000000000;
    return static_cast<int32_t>(v);
}

int32_t LineItems::word(int32_t i) const {
    if (is_number(i)) return 0;
    const double v = value(i);
    return card_integer(v);
}

LineItems line_items(const std::string& line, int32_t letter_limit) {
    // Must be built before card_line is overwritten; its destructor runs after items is filled, so
    // the restore cannot disturb the result.
    const TokenizerStateGuard guard;
    command_reader.card_line.assign(line.substr(0, std::min<std::size_t>(line.size(), kCardLineWidth)));
    item_list.scan_column = 1;
    item_list.letter_limit = letter_limit;
    item_list.comma_statement_flag = 0;
    INTPRT(0);
    LineItems items;
    items.count = item_list.item_count;
    for (int32_t i = 1; i <= items.count; ++i) {
        items.values[i] = item_list.item_values[i];
        items.types[i] = item_list.item_types[i];
    }
    return items;
}

}  // namespace gittron
