#include "structure/csd_converter.hpp"

#include <array>

#include "platform/record_format.hpp"
#include "structure/cif_values.hpp"
#include "structure/foreign_line_items.hpp"

namespace gittron {

namespace {

constexpr int32_t kLetterLimit = 2;
constexpr int32_t kSymbolLabel = 7;
constexpr int32_t kOriginLabel = 8;
constexpr std::size_t kSymbolWidth = 20;

// The eight cell labels: a, b, c, alpha, beta, gamma, the symbol and the origin choice.
int32_t cell_label(int32_t word) {
    static constexpr std::array<const char*, 8> kLabels = {"A", "B", "C", "AL", "BE", "GA", "SG", "OR"};
    for (std::size_t k = 0; k < kLabels.size(); ++k) {
        if (word == word_code(kLabels[k], kLetterLimit)) return static_cast<int32_t>(k) + 1;
    }
    return 0;
}

using namespace ascii;

// The symbol after the first "sg" of the line: its first run of non-blank characters,
// ending at a blank or at column 78. False when there is none.
bool symbol_after_sg(const std::string& line, std::string& symbol) {
    for (int c = 1; c <= 78; ++c) {
        if (lower(column(line, c)) != 's' || lower(column(line, c + 1)) != 'g') continue;
        int start = c + 2;
        while (start <= 78 && column(line, start) == ' ') ++start;
        if (start > 78) return false;
        int end = start;
        while (end < 78 && column(line, end + 1) != ' ') ++end;
        symbol = columns(line, start, end).substr(0, kSymbolWidth);
        return true;
    }
    return false;
}

std::string cell_card(const std::array<double, 6>& cell) {
    RecordWriter w;
    w.lit("CELL ").f(8, 3, cell[0]).f(8, 3, cell[1]).f(8, 3, cell[2]);
    w.f(8, 2, cell[3]).f(8, 2, cell[4]).f(8, 2, cell[5]);
    return w.str();
}

// Unset values (negative) of the cell, completed: b, c and alpha without beta and gamma
// give beta = gamma = 90; then b and c take a, alpha becomes 90, beta and gamma take alpha.
void complete_cell(std::array<double, 6>& cell) {
    if (cell[1] > 0 && cell[2] > 0 && cell[3] > 0 && cell[4] < 0 && cell[5] < 0) cell[4] = cell[5] = 90.0;
    if (cell[1] < 0) cell[1] = cell[0];
    if (cell[2] < 0) cell[2] = cell[0];
    if (cell[3] < 0) cell[3] = 90.0;
    if (cell[4] < 0) cell[4] = cell[3];
    if (cell[5] < 0) cell[5] = cell[3];
}

// The atom line as a card: apostrophes of the name columns dropped, "AT  " in front,
// uncertainties (from a comma to the next blank) blanked; "" for an empty line.
std::string atom_card(std::string line) {
    std::size_t last = line.find_last_not_of(' ');
    if (last == std::string::npos) return {};
    for (std::size_t c = 0; c < 8 && c < line.size(); ++c) {
        if (line[c] == '\'') line[c] = ' ';
    }
    std::string card = "AT  " + line.substr(0, last + 1);
    for (std::size_t c = 5; c < 75 && c < card.size(); ++c) {
        if (card[c] != ',') continue;
        while (c < 75 && c < card.size() && card[c] != ' ') card[c++] = ' ';
    }
    // One record of at most 80 columns: the card reader reads no further.
    return trimmed(neutralise_card_text(card.substr(0, std::min<std::size_t>(card.size(), kForeignLineWidth))));
}

}  // namespace

ForeignConversion convert_csd_records(const std::vector<std::string>& records, std::string_view file_name) {
    ForeignConversion out;
    int section = 0;  // 0 header, 1 first atom line pending, 2 in the atom list, -1 skipped
    bool cell_section = false;
    int32_t label = 0;
    std::string title;
    std::string symbol;
    std::array<double, 6> cell = {-1, -1, -1, -1, -1, -1};
    int32_t atoms = 0;
    for (const std::string& record : records) {
        std::string line = foreign_line(record);
        const std::string key = line.substr(0, 5);
        if (line[0] == '#') {
            cell_section = false;
            section = 0;
            if (key == "#FORM") {
                title = columns(line, 8, 67);
            } else if (key == "#CELL") {
                cell = {-1, -1, -1, -1, -1, -1};
                cell_section = true;
                symbol.clear();
            } else if (key == "#ATOM") {
                section = 1;
                line = line.substr(6, 54) + line.substr(54);
            } else if (key == "#CONN" || key == "#DIAG" || key == "#CRYC" || key == "#BOND" || key == "#SATO" ||
                       key == "#MDAT" || key == "#END ") {
                section = -1;
            }
        }
        if (section > 0) {
            if (line[0] == '#') break;
            if (section == 1) {
                complete_cell(cell);
                out.cards.emplace_back("");
                out.cards.push_back(trimmed("TITL " + neutralise_card_text(title)));
                out.cards.push_back(cell_card(cell));
                section = 2;
            }
            std::string card = atom_card(line);
            if (card.empty()) continue;
            out.cards.push_back(std::move(card));
            ++atoms;
            continue;
        }
        if (section < 0) continue;

        const std::string copy = line[0] == '#' ? line.substr(0, 78) : "# " + line.substr(0, 78);
        out.cards.push_back(trimmed(neutralise_card_text(copy)));
        if (!cell_section) continue;
        const LineItems items = line_items(line, kLetterLimit);
        for (int32_t i = 1; i <= items.count; ++i) {
            if (items.is_word(i)) {
                if (label == kSymbolLabel) {
                    std::string taken;
                    if (symbol_after_sg(line, taken)) symbol = taken;
                }
                label = cell_label(items.word(i));
            } else if (items.is_number(i)) {
                if (label >= 1 && label <= 6 && i > 1 && items.is_word(i - 1)) {
                    cell[static_cast<std::size_t>(label - 1)] = items.value(i);
                }
                if (label == kOriginLabel && truncated_int(items.value(i) + 0.234) == 2 && symbol.size() < kSymbolWidth) {
                    symbol.push_back('#');
                }
            }
        }
    }
    if (atoms == 0) {
        out.cards.clear();
        out.lines.push_back(no_atoms_line("CSD", file_name));
        return out;
    }
    out.cards.push_back(trimmed("SPGR  " + neutralise_card_text(symbol)));
    out.cards.emplace_back("STOP");
    out.ok = true;
    return out;
}

void CCSDIN() {
    const std::string name = foreign_file_name();
    run_foreign_conversion("CSD", [&name](const std::vector<std::string>& records) {
        return convert_csd_records(records, name);
    });
}

}  // namespace gittron
