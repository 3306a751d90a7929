// Helpers of the space-group file tests: SPGR cards tokenized as the reader does, a file
// that counts its opens, generator cards turned into operator codes, and the checked-in
// operator lists.
#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/model_card_values.hpp"
#include "common/model_dataset.hpp"
#include "shell/command_reader.hpp"
#include "shell/tokenizer.hpp"
#include "structure/space_group_file.hpp"
#include "structure/symmetry_operators.hpp"

namespace gittron::space_group_test {

inline std::string space_group_file_path() { return std::string(GITTRON_SOURCE_DATA) + "/gtn99.spg"; }
inline std::string oracle_path() {
    return std::string(GITTRON_TEST_DATA) + "/structure/fixtures/space_group_operators.txt";
}

inline std::vector<std::string> read_lines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The SPGR card as the reader leaves it: "SP" and blanks up to the end of the card word
// in the card line buffer, the line tokenized with letter limit 2. Returns the index of
// the first item after the card word.
inline int32_t set_spgr_card(const std::string& symbol_part) {
    command_reader.card_line.assign("SP   " + symbol_part);
    item_list.scan_column = 1;
    item_list.letter_limit = 2;
    item_list.comma_statement_flag = 0;
    INTPRT(0);
    return 2;
}

// Counts the opens of a file at a path.
class CountingFile final : public SpaceGroupFile {
public:
    explicit CountingFile(std::string path) : file_(std::move(path)) {}
    bool open() override {
        ++opens;
        return file_.open();
    }
    Io read_line(std::string& line) override { return file_.read_line(line); }
    void close() override { file_.close(); }
    int opens = 0;

private:
    SpaceGroupFileAtPath file_;
};

inline SpaceGroupLookup look_up(const std::string& symbol_part, SpaceGroupFile& file) {
    const int32_t first = set_spgr_card(symbol_part);
    return look_up_space_group(command_reader.card_line, item_list, first, file);
}

inline SpaceGroupLookup look_up(const std::string& symbol_part) {
    SpaceGroupFileAtPath file(space_group_file_path());
    return look_up(symbol_part, file);
}

// One coordinate expression of a generator card ("-x+1/2", "x-y", "z+5/6") into a row
// of an operator; false when it does not read.
inline bool parse_row(std::string text, float* row) {
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    std::fill(row, row + 4, 0.0f);
    std::size_t i = 0;
    bool any = false;
    while (i < text.size()) {
        float sign = 1.0f;
        if (text[i] == '+' || text[i] == '-') {
            sign = text[i] == '-' ? -1.0f : 1.0f;
            ++i;
        }
        if (i >= text.size()) return false;
        const char c = text[i];
        if (c == 'x' || c == 'y' || c == 'z') {
            row[c - 'x'] += sign;
            ++i;
        } else if (c >= '0' && c <= '9') {
            std::size_t used = 0;
            const int num = std::stoi(text.substr(i), &used);
            i += used;
            if (i >= text.size() || text[i] != '/') return false;
            ++i;
            const int den = std::stoi(text.substr(i), &used);
            i += used;
            row[3] += sign * static_cast<float>(num) / static_cast<float>(den);
        } else {
            return false;
        }
        any = true;
    }
    return any;
}

// "GE -x+1/2, y, z" (column 3 any character) into an operator.
inline bool parse_generator_card(const std::string& card, Operator34& m) {
    if (card.size() < 4 || card.compare(0, 2, "GE") != 0) return false;
    std::stringstream rest(card.substr(3));
    std::string part;
    int r = 0;
    while (std::getline(rest, part, ',')) {
        if (r == 3 || !parse_row(part, &m[static_cast<std::size_t>(4 * r)])) return false;
        ++r;
    }
    return r == 3;
}

// Closes the generator cards of a look-up with M4GEN; the identity plus the operator list,
// sorted. Empty when a card does not read or the error word is set.
inline std::vector<int32_t> close_generators(const std::vector<std::string>& lines) {
    data_set.operator_count = 0;
    data_set.generator_count = 0;
    data_set.error_word = 0;
    for (const std::string& line : lines) {
        if (line.compare(0, 2, "GE") != 0) continue;
        Operator34 m{};
        if (!parse_generator_card(line, m)) {
            ADD_FAILURE() << "generator card does not read: " << line;
            return {};
        }
        for (int k = 1; k <= 12; ++k) card_values.card(k) = m[static_cast<std::size_t>(k - 1)];
        M4GEN();
        if (data_set.error_word != 0) {
            ADD_FAILURE() << "error word " << data_set.error_word << " after " << line;
            return {};
        }
    }
    std::vector<int32_t> codes{kIdentityOperatorCode};
    for (int32_t i = 1; i <= data_set.operator_count; ++i) codes.push_back(data_set.operator_list[i]);
    std::sort(codes.begin(), codes.end());
    return codes;
}

// The checked-in operator lists: symbol without blanks -> group number and whole group.
struct OracleEntry {
    int32_t number = 0;
    std::vector<int32_t> codes;  // sorted
};

inline int32_t from_base36(const std::string& s) {
    int32_t v = 0;
    for (const char c : s) v = v * 36 + (c <= '9' ? c - '0' : c - 'a' + 10);
    return v;
}

inline std::vector<int32_t> base36_list(const std::string& s) {
    std::vector<int32_t> out;
    std::stringstream in(s);
    for (std::string part; std::getline(in, part, ',');) out.push_back(from_base36(part));
    return out;
}

// Adds a centring translation (code of x+t) to an operator code, translations mod 1.
inline int32_t add_translation(int32_t op, int32_t centring) {
    const int32_t rot = op % 19683, t = op / 19683, c = centring / 19683;
    const int32_t t1 = (t % 24 + c % 24) % 24;
    const int32_t t2 = (t / 24 % 24 + c / 24 % 24) % 24;
    const int32_t t3 = (t / 576 + c / 576) % 24;
    return rot + 19683 * (t1 + 24 * t2 + 576 * t3);
}

inline const std::map<std::string, OracleEntry>& oracle() {
    static const std::map<std::string, OracleEntry> table = [] {
        std::map<std::string, OracleEntry> t;
        for (const std::string& line : read_lines(oracle_path())) {
            std::stringstream in(line);
            std::string symbol, number, centrings, coset;
            if (!(in >> symbol >> number >> centrings >> coset)) continue;
            OracleEntry e;
            e.number = std::stoi(number);
            for (const int32_t op : base36_list(coset)) {
                for (const int32_t c : base36_list(centrings)) e.codes.push_back(add_translation(op, c));
            }
            std::sort(e.codes.begin(), e.codes.end());
            t[symbol] = e;
        }
        return t;
    }();
    return table;
}

inline std::string without_blanks(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    return s;
}

// The entry lines of the space-group file: number and symbol as written.
struct FileEntry {
    int32_t number = 0;
    std::string symbol;
};

inline std::vector<FileEntry> file_entries() {
    std::vector<FileEntry> out;
    for (const std::string& line : read_lines(space_group_file_path())) {
        std::stringstream in(line);
        std::string first;
        if (!(in >> first) || first.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string rest;
        std::getline(in, rest);
        rest.erase(0, rest.find_first_not_of(' '));
        out.push_back({std::stoi(first), rest});
    }
    return out;
}

}  // namespace gittron::space_group_test
