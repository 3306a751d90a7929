/*
 * Turns a click on displayed text into an answer. SURFTX copies the line buffer into rows, passes
 * them to text_token with the current answer kind and, if a token comes back, makes it the message
 * line and echoes it. The rules of text_token run in a fixed order and the first that yields a
 * token wins; some cases end the search with an empty result, so reordering them changes what a
 * click gives.
 */
#include "panel/text_pick.hpp"

#include <algorithm>
#include <cctype>

#include "common/panel_state.hpp"
#include "panel/input_line.hpp"
#include "shell/messages.hpp"
#include "shell/text_lines.hpp"

namespace gittron {

namespace {

bool digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
bool number_char(char c) { return digit(c) || c == '.' || c == '-'; }

// Column k (1-78) of a row; blank outside.
char at(const FixedText<kTextPickColumns>& r, int32_t k) { return k >= 1 && k <= kTextPickColumns ? r.at(k) : ' '; }

std::string trim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    const std::size_t a = s.find_first_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a);
}

// The run of characters around column k for which `in` holds.
template <class In>
std::string run_at(const FixedText<kTextPickColumns>& r, int32_t k, In in) {
    // The character at k itself is not tested, so the caller must have checked it.
    int32_t a = k, b = k;
    while (a > 1 && in(at(r, a - 1))) --a;
    while (b < kTextPickColumns && in(at(r, b + 1))) ++b;
    std::string s;
    for (int32_t i = a; i <= b; ++i) s += at(r, i);
    return s;
}

bool manual_page(const TextRows& rows) {
    const auto info = [](const FixedText<kTextPickColumns>& r) { return r.full().substr(7, 7) == "Info 99"; };
    if (!info(rows[1]) && !info(rows[2])) return false;
    return !(at(rows[1], 15) == ':' || at(rows[2], 15) == ' ');
}

}  // namespace

std::string text_token(const TextRows& rows, int32_t col, int32_t row, int32_t answer_kind) {
    if (row < 1 || row > kTextPickRows || col < 1 || col > kTextPickColumns) return {};
    const FixedText<kTextPickColumns>& r = rows[row];
    const char c = at(r, col);
    int32_t z = kTextPickColumns;
    while (z > 0 && at(r, z) == ' ') --z;
    // The prompt row ends in ">>".
    int32_t y = z - 1;
    while (y > 0 && at(r, y) == ' ') --y;
    if (z > 0 && at(r, z) == '>' && at(r, y) == '>') return {};
    if (answer_kind == 3) {
        if (c == ' ') return {};
        return run_at(r, col, [](char ch) { return ch != ' '; });
    }
    if (manual_page(rows) && number_char(c) && col >= 3) {
        int32_t k = col;
        // A lone 0 stands for the number two columns on: in "0 12" a click on the 0 moves k to the
        // 1 and gives "12".
        if (c == '0' && at(r, k - 1) == ' ') k += 2;
        // A number with "ig." starting three to five columns before k, as in "Fig. 3", is a figure
        // number, not a page, and ends the search.
        for (int32_t i = std::max(k - 5, 1); i + 2 < k; ++i) {
            if (at(r, i) == 'i' && at(r, i + 1) == 'g' && at(r, i + 2) == '.') return {};
        }
        // Tested again because k may have moved, even past the last column, where at() gives a
        // blank.
        if (number_char(at(r, k))) return run_at(r, k, number_char);
    }
    // The click need not be on the number taken: in "--> 12, 5" a click on the 5 also gives "12",
    // since the comma ends the reading.
    if (number_char(c) || c == '>') {
        // The arrow at or left of the click; the number after it, up to 8 columns or a comma.
        for (int32_t a = std::min(col, kTextPickColumns - 2); a >= 1; --a) {
            if (at(r, a) != '-' || at(r, a + 1) != '-' || at(r, a + 2) != '>') continue;
            std::string s;
            for (int32_t i = a + 3; i <= std::min(a + 10, kTextPickColumns); ++i) {
                const char ch = at(r, i);
                if (ch == ',' || !(number_char(ch) || ch == ' ')) break;
                s += ch;
            }
            s = trim(s);
            if (!s.empty()) return s;
            break;
        }
    }
    // A click anywhere up to the row's last character takes the one or two digits in columns 3-5.
    // The test of column 6 keeps out the start of a longer number.
    if (answer_kind == 6 && col <= z) {
        const std::string head = trim(std::string(r.full().substr(2, 3)));
        if (!head.empty() && head.size() <= 2 && std::all_of(head.begin(), head.end(), digit) &&
            at(r, 1) == ' ' && at(r, 2) == ' ' && !digit(at(r, 6))) {
            return head;
        }
    }
    if (col <= 19 && digit(at(r, 4)) && at(r, 3) == ' ' && at(r, 5) == ' ') return std::string(1, at(r, 4));
    return {};
}

void SURFTX(int32_t col, int32_t row, int32_t& result) {
    result = 0;
    TextRows rows{};
    for (int32_t i = 1; i <= kTextPickRows; ++i) rows[i] = text_lines.line_buffer[i].view();
    const std::string token = text_token(rows, col, row, panel_state.answer_kind);
    if (token.empty()) return;
    auto& line = message_block.message_line;
    line.assign("");
    // A token longer than the message line is cut to its width.
    const int32_t n = std::min<int32_t>(static_cast<int32_t>(token.size()), kMessageLineWidth);
    for (int32_t i = 1; i <= n; ++i) line.at(i) = token[static_cast<std::size_t>(i - 1)];
    message_block.message_length = n;
    SURFWR(n);
    result = 1;
}

}  // namespace gittron
