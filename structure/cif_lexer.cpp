/*
 * Splits CIF text into a flat vector of items, each with its kind, text and starting line. Lines
 * go in one by one through add_line, which collects text fields across lines and gives the rest to
 * scan; push stores each item found. finish must follow the last line, as it delivers a text field
 * still open. Open quotes and open text fields are only marked on their items, while too many
 * items sets error_, after which lines are counted but not read.
 */
#include "structure/cif_lexer.hpp"

#include <cctype>

namespace gittron {

namespace {

bool is_white(char c) {
    const auto u = static_cast<unsigned char>(c);
    // The cast to unsigned matters where char is signed: bytes above 127, as in UTF-8 text, would
    // otherwise be negative and count as white space.
    return u <= 32 || u == 127;
}

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && cif_equal_ignoring_case(text.substr(0, prefix.size()), prefix);
}

}  // namespace

std::string_view cif_lex_fault_text(CifLexFault fault) {
    switch (fault) {
        case CifLexFault::open_quote: return "quoted value not closed on its line";
        case CifLexFault::open_text_field: return "text field not closed by ';'";
        case CifLexFault::none: break;
    }
    return {};
}

bool cif_equal_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    }
    return true;
}

void CifLexer::fail(std::string text) {
    // The first error is kept, with its line.
    if (!error_.empty()) return;
    error_ = std::move(text);
    error_line_ = line_;
}

void CifLexer::push(CifItemKind kind, std::string text, bool quoted, CifLexFault fault) {
    if (items_.size() >= kCifMaxItems) {
        fail("too many items");
        return;
    }
    CifItem item;
    item.kind = kind;
    item.text = std::move(text);
    item.line = line_;
    item.quoted = quoted;
    item.fault = fault;
    items_.push_back(std::move(item));
}

void CifLexer::add_line(std::string_view line) {
    ++line_;
    if (!error_.empty()) return;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (in_text_field_) {
        if (!line.empty() && line.front() == ';') {
            in_text_field_ = false;
            const int32_t here = line_;
            // The item, and an error raised by push, must carry the line where the field opened,
            // so line_ is set back for the call and then restored.
            line_ = text_field_line_;
            push(CifItemKind::value, std::move(text_field_), true);
            line_ = here;
            text_field_.clear();
            // Items may follow the closing ';' on the same line, so scanning goes on behind it.
            scan(line, 1);
        } else {
            // The newline goes before each further line, so the one before the closing ';' is not
            // part of the value.
            text_field_.push_back('\n');
            text_field_.append(line);
        }
        return;
    }
    if (!line.empty() && line.front() == ';') {
        in_text_field_ = true;
        text_field_line_ = line_;
        text_field_.assign(line.substr(1));
        return;
    }
    scan(line, 0);
}

void CifLexer::scan(std::string_view line, std::size_t i) {
    const std::size_t n = line.size();
    while (i < n && error_.empty()) {
        if (is_white(line[i])) {
            ++i;
            continue;
        }
        const char c = line[i];
        if (c == '#') return;  // a comment: the rest of the line
        if (c == '\'' || c == '"') {
            // The closing quote is the first same quote followed by white space or the end.
            // Without one the value is the rest of the line.
            std::size_t j = i + 1;
            while (j < n && !(line[j] == c && (j + 1 == n || is_white(line[j + 1])))) ++j;
            push(CifItemKind::value, std::string(line.substr(i + 1, j - i - 1)), true,
                 j < n ? CifLexFault::none : CifLexFault::open_quote);
            // Skips the closing quote. For an open quote j is n, so i becomes n + 1 and the loop
            // ends.
            i = j + 1;
            continue;
        }
        std::size_t j = i;
        while (j < n && !is_white(line[j])) ++j;
        const std::string_view word = line.substr(i, j - i);
        i = j;
        // Only unquoted words get here, so a quoted '_x' or 'loop_' stays a value. loop_, global_
        // and stop_ must match whole, while data_ and save_ are prefixes with the name behind
        // them.
        if (word.front() == '_') {
            push(CifItemKind::tag, std::string(word), false);
        } else if (cif_equal_ignoring_case(word, "loop_")) {
            push(CifItemKind::loop, {}, false);
        } else if (starts_with_ignoring_case(word, "data_")) {
            push(CifItemKind::data_block, std::string(word.substr(5)), false);
        } else if (cif_equal_ignoring_case(word, "global_")) {
            push(CifItemKind::global, {}, false);
        } else if (starts_with_ignoring_case(word, "save_")) {
            push(CifItemKind::save_frame, std::string(word.substr(5)), false);
        } else if (cif_equal_ignoring_case(word, "stop_")) {
            push(CifItemKind::stop, {}, false);
        } else {
            push(CifItemKind::value, std::string(word), false);
        }
    }
}

bool CifLexer::finish() {
    if (in_text_field_ && error_.empty()) {
        // The field runs to the end of the file.
        in_text_field_ = false;
        line_ = text_field_line_;
        push(CifItemKind::value, std::move(text_field_), true, CifLexFault::open_text_field);
        text_field_.clear();
    }
    return error_.empty();
}

CifLexer lex_cif_text(std::string_view text) {
    CifLexer lexer;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        lexer.add_line(text.substr(start, end - start));
        // Steps over the newline. A text ending in one gives no extra empty line.
        start = end + 1;
    }
    lexer.finish();
    return lexer;
}

}  // namespace gittron
