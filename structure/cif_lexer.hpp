// CIF 1.1 lexer: the text of a crystallographic information file split into items
// (tags, values, loop_, data_ and the other reserved words), kept in memory.
//
// Rules: whole lines of any length; any white space (blank, tab, other control
// characters) separates; a carriage return at the end of a line is dropped; '#' starts
// a comment only where an item would start (outside quotes); a quote opens a value only
// at the start of an item and closes it only when white space or the end of the line
// follows; a ';' in column 1 opens and closes a multi-line text field, which is one value.
// A quote left open runs to the end of its line, and a text field left open to the end of
// the file; the value is then marked with that fault and the file is read on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gittron {

enum class CifItemKind { tag, value, loop, data_block, global, save_frame, stop };

// A fault of the syntax that the lexer read past, kept on the value it concerns.
enum class CifLexFault : uint8_t { none, open_quote, open_text_field };

struct CifItem {
    CifItemKind kind = CifItemKind::value;
    std::string text;      // tag, value (without quotes), block or frame name
    int32_t line = 0;      // line where the item starts (from 1)
    bool quoted = false;   // a value in quotes or a text field: never a '?' or '.'
    CifLexFault fault = CifLexFault::none;
};

// What a lexer fault means, for messages.
std::string_view cif_lex_fault_text(CifLexFault fault);

// More items than this make the file too large to convert.
inline constexpr std::size_t kCifMaxItems = 4'000'000;

class CifLexer {
public:
    // Adds the next line of the file (without its line end).
    void add_line(std::string_view line);
    // Ends the file. False when the file cannot be read at all (too many items; error()
    // says why); faults of the syntax that were read past are marked on their items.
    bool finish();

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }   // text of the first fault
    int32_t error_line() const { return error_line_; }
    std::vector<CifItem>& items() { return items_; }
    const std::vector<CifItem>& items() const { return items_; }

private:
    void fail(std::string text);
    void scan(std::string_view line, std::size_t from);
    void push(CifItemKind kind, std::string text, bool quoted, CifLexFault fault = CifLexFault::none);

    std::vector<CifItem> items_;
    int32_t line_ = 0;
    bool in_text_field_ = false;
    int32_t text_field_line_ = 0;
    std::string text_field_;
    std::string error_;
    int32_t error_line_ = 0;
};

// Lexes a whole text ("\n" or "\r\n" line ends).
CifLexer lex_cif_text(std::string_view text);

// Case-insensitive comparison of ASCII texts.
bool cif_equal_ignoring_case(std::string_view a, std::string_view b);

}  // namespace gittron
