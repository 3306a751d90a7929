// One command statement tokenized as the command reader does it (two letters per word, the
// first argument at item 3), for tests and benchmarks that call a command's routines directly.
#pragma once

#include <string>

#include "common/file_name_block.hpp"
#include "shell/command_reader.hpp"
#include "shell/tokenizer.hpp"

namespace gittron::testing_support {

inline void tokenize_statement(const std::string& text) {
    command_reader.card_line.assign(text);
    item_list.scan_column = 1;
    item_list.letter_limit = 2;
    item_list.comma_statement_flag = 1;
    file_name_block.quoted_text.clear();
    INTPRT(0);
    command_reader.first_argument_index = 3;
}

}  // namespace gittron::testing_support
