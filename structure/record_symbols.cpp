/*
 * Reworks the fixed columns of ICSD and STN lines into text for cards. Operators take two steps:
 * icsd_operator_line marks their borders while the bytes above 128 can still be seen, and
 * icsd_operator_cards later aligns the stored lines and blanks the identity. The two space-group
 * readers first move characters within their own copy of the line, then collect the symbol through
 * symbol_character and finish it with symbol_text.
 */
#include "structure/record_symbols.hpp"

#include "structure/cif_values.hpp"
#include "structure/foreign_records.hpp"

namespace gittron {

namespace {

bool above_128(char c) { return static_cast<unsigned char>(c) > 128; }

// 1-based access to an 80-column line.
char& at(std::string& line, int c) { return line[static_cast<std::size_t>(c - 1)]; }

// The character of column c as the symbol takes it: an 'H' before an 'R' becomes 'S' (the
// 'R' goes) and an 'S' becomes '#'; 0 for a character that ends the symbol ('Z', or an 'H'
// without 'R').
char symbol_character(std::string& line, int c) {
    char ch = column(line, c);
    if (ch == 'Z') return 0;
    if (ch == 'H') {
        if (column(line, c + 1) != 'R') return 0;
        ch = 'S';
        at(line, c + 1) = ' ';
    }
    return ch == 'S' ? '#' : ch;
}

std::string symbol_text(const std::string& symbol) {
    return trimmed(neutralise_card_text(symbol.substr(0, std::min(symbol.size(), kRecordSymbolWidth))));
}

}  // namespace

std::string icsd_operator_line(const std::string& record) {
    const std::string raw = foreign_line(record);
    // The end marks are looked for in raw and the cleaned copy is edited at the same columns, so
    // neutralising has to keep every character in its place.
    std::string line = neutralise_card_text(raw);
    line.replace(0, 4, " SYM");
    int run = 0;
    int ends = 0;
    int last_end = 0;
    for (int c = 5; c <= static_cast<int>(kForeignLineWidth); ++c) {
        if (!above_128(column(raw, c))) {
            run = 0;
            continue;
        }
        at(line, c) = ' ';
        if (++run < 2) continue;
        run = 0;
        ++ends;
        if (ends <= 2) {
            at(line, c) = ';';
            last_end = c;
        }
    }
    // Semicolons belong between operators, not behind the last. With two ends the first semicolon
    // stays and the second is blanked here; with three, the third end wrote none.
    if (ends == 1 || ends == 2) at(line, last_end) = ' ';
    return line;
}

std::vector<std::string> icsd_operator_cards(const std::vector<std::string>& lines) {
    std::vector<std::string> cards;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        std::string line = foreign_line(lines[k]);
        if (line[0] == ' ') line = line.substr(1) + " ";
        // After the shift to the left, indices 4 to 16 are columns 6 to 18 of the record. A line
        // that held the identity alone then gives no card.
        if (k == 0) line.replace(4, 13, 13, ' ');
        if (line.find_first_not_of(' ', 3) == std::string::npos) continue;
        cards.push_back(trimmed(line));
    }
    return cards;
}

SpaceGroupField icsd_space_group(const std::string& record) {
    std::string line = foreign_line(record);
    int e = 78;
    for (int c = 6; c <= 80; ++c) {
        if (column(line, c) == '(') {
            e = c - 1;
            break;
        }
    }
    while (e > 6 && column(line, e) == ' ') --e;
    // An 'R' after a '3' moves to the column right after the '3'; the walk goes on behind
    // it with the '3' forgotten, so it always ends.
    int three = 0;
    for (int c = 6; c <= e; ++c) {
        const char ch = column(line, c);
        if (ch == '3') {
            three = c;
        } else if (ch == 'H') {
            // Forgetting the 3 keeps a following R beside its H, where symbol_character turns the
            // pair into one mark.
            three = 0;
        } else if (ch == 'R' && three > 0) {
            for (int k = e; k >= three + 2; --k) at(line, k) = at(line, k - 1);
            at(line, three + 1) = 'R';
            c = three + 1;
            three = 0;
        }
    }
    std::string symbol;
    for (int c = 6; c <= e; ++c) {
        const char ch = symbol_character(line, c);
        if (ch == 0) break;
        symbol.push_back(ch);
        if (ch == '#') break;
    }
    SpaceGroupField field;
    field.symbol = symbol_text(symbol);
    for (std::size_t k = 0; k < 3 && k < field.symbol.size(); ++k) {
        if (field.symbol[k] != ' ') field.lattice = field.symbol[k];
    }
    return field;
}

SpaceGroupField stn_space_group(const std::string& record) {
    std::string line = foreign_line(record);
    for (int c = 7; c <= 14; ++c) {
        if (column(line, c) == ';' || column(line, c) == 'H') break;
        // A minus behind a character moves in front of it: "3-" becomes "-3", and the loop meets
        // the 3 again in the next column.
        if (column(line, c + 1) == '-') std::swap(at(line, c), at(line, c + 1));
        if (column(line, c) != 'R') continue;
        // The R changes places with the character right behind the 3: "3 M R" matches at d = 4 and
        // becomes "3RM" with two blanks. At a distance of one the R is already in place, so d
        // starts at 2.
        for (int d = 2; d <= 4; ++d) {
            if (column(line, c - d) != '3') continue;
            at(line, c) = column(line, c - d + 1);
            at(line, c - d + 1) = 'R';
            break;
        }
    }
    std::string symbol;
    for (int c = 6; c <= 14; ++c) {
        const char ch = column(line, c) == ';' ? 0 : symbol_character(line, c);
        if (ch == 0) break;
        symbol.push_back(ch);
    }
    SpaceGroupField field;
    field.symbol = symbol_text(symbol);
    if (!field.symbol.empty()) field.lattice = field.symbol[0];
    return field;
}

std::string without_star_runs(const std::string& record) {
    const std::string line = foreign_line(record);
    const auto star = [&](int c) { return column(line, c) == '*'; };
    std::string out;
    for (int c = 1; c <= static_cast<int>(kForeignLineWidth); ++c) {
        // The tests look at the unchanged line, so each star of a longer run still sees its
        // neighbours. The bounds keep c - 2 and c + 2 inside the line, and a pair of stars stays.
        const bool removed = c >= 3 && c <= 77 && star(c) &&
                             ((star(c - 1) && star(c - 2)) || (star(c + 1) && star(c + 2)) || (star(c - 1) && star(c + 1)));
        if (!removed) out.push_back(column(line, c));
    }
    out.resize(kForeignLineWidth, ' ');
    return out;
}

}  // namespace gittron
