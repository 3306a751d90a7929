/*
 * Converts single values of foreign structure files into card text and checks them on the way.
 * Numbers go from CIF text to a double in parse_cif_number_text and back to short text in
 * card_number; symmetry operators go from text to an integer matrix with translations in 24ths and
 * back again. Space-group symbols, elements and atom labels are rewritten text to text. The
 * functions share no state and may be called in any order; refusal shows in the return value, as
 * false, bad or an empty string.
 */
#include "structure/cif_values.hpp"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>

#include "common/element_table.hpp"
#include "structure/converter_text.hpp"

namespace gittron {

namespace {

using namespace ascii;

bool is_element(const std::string& symbol) {
    const int32_t code = element_code_of_symbol(symbol.c_str());
    if (code == 0) return false;
    for (int n = 1; n <= kElementCount; ++n) {
        if (element_table.symbol_code[n] == code) return true;
    }
    return false;
}

// Reads digits from text[i]; returns how many.
std::size_t digits_at(std::string_view text, std::size_t i) {
    std::size_t n = 0;
    while (i + n < text.size() && is_digit(text[i + n])) ++n;
    return n;
}

}  // namespace

// An index walks the grammar from left to right and strtod runs only on text that has matched it,
// so spellings that strtod alone would take, such as "inf", "0x10" or a leading blank, are bad.
// "1.234(5)" gives 1.234; the uncertainty is checked but not returned.
CifNumber parse_cif_number_text(std::string_view text, bool quoted, double& value) {
    value = 0.0;
    if (!quoted && (text == "?" || text == ".")) return CifNumber::unknown;
    std::size_t i = 0;
    const std::size_t n = text.size();
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t whole = digits_at(text, i);
    i += whole;
    std::size_t fraction = 0;
    if (i < n && text[i] == '.') {
        ++i;
        fraction = digits_at(text, i);
        i += fraction;
    }
    // Digits on one side of the point are enough: "5." and ".5" pass, while "+", a quoted "." and
    // a quoted "?" have none and are bad.
    if (whole + fraction == 0) return CifNumber::bad;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
        const std::size_t exponent = digits_at(text, i);
        if (exponent == 0) return CifNumber::bad;
        i += exponent;
    }
    const std::size_t end = i;
    if (i < n && text[i] == '(') {
        ++i;
        const std::size_t su = digits_at(text, i);
        i += su;
        if (su == 0 || i >= n || text[i] != ')') return CifNumber::bad;
        ++i;
    }
    if (i != n) return CifNumber::bad;
    // strtod needs a terminating null, which a string_view does not promise, hence the copy.
    const std::string number(text.substr(0, end));
    char* stop = nullptr;
    value = std::strtod(number.c_str(), &stop);
    // An exponent such as "1e999" fits the grammar but overflows to infinity, and value then keeps
    // it; value counts only when number is returned.
    if (!std::isfinite(value)) return CifNumber::bad;
    return CifNumber::number;
}

CifNumber parse_cif_number(const CifItem& item, double& value) {
    return parse_cif_number_text(item.text, item.quoted, value);
}

bool cif_value_unknown(const CifItem& item) { return !item.quoted && (item.text == "?" || item.text == "."); }

// Starts with six decimals and gives one up at a time until the text fits: 1234.56789 needs 10
// characters with six or five decimals and comes out as "1234.5679" with four.
std::string card_number(double value) {
    if (!std::isfinite(value)) return {};
    for (int decimals = 6; decimals >= 0; --decimals) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
        std::string s(buffer);
        // Zeros are stripped only behind a point; with no decimals "100" would otherwise shrink to
        // "1".
        if (s.find('.') != std::string::npos) {
            while (s.back() == '0') s.pop_back();
            if (s.back() == '.') s.pop_back();
        }
        // A tiny negative value such as -0.0000001 prints as "-0.000000" and strips down to "-0".
        if (s == "-0") s = "0";
        if (s.size() <= 9) return s;
    }
    return {};
}

std::string neutralise_card_text(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        // Without the cast, bytes above 127 would be negative where char is signed and would be
        // blanked as control characters.
        const auto u = static_cast<unsigned char>(c);
        if (c == ':' || c == ';' || c == '\'' || c == '"' || u < 32 || u == 127) c = ' ';
    }
    return out;
}

// Reduces the text to three rows, adds up the signed terms of each row and then checks the sums.
// op is reset first and filled row by row, so after false it may hold part of an operator.
bool parse_symmetry_operator(std::string_view text, SymmetryOperator& op) {
    op = SymmetryOperator{};
    std::string s;
    for (const char c : text) {
        if (static_cast<unsigned char>(c) > 32) s.push_back(lower(c));
    }
    std::array<std::string_view, 3> rows;
    std::size_t start = 0;
    for (int r = 0; r < 3; ++r) {
        const std::size_t comma = s.find(',', start);
        // Rows one and two must end at a comma and row three must find no further one: "x,y" fails
        // at the second row, "x,y,z,w" at the third.
        if ((r < 2) != (comma != std::string::npos)) return false;
        const std::size_t end = r < 2 ? comma : s.size();
        rows[static_cast<std::size_t>(r)] = std::string_view(s).substr(start, end - start);
        start = end + 1;
    }
    for (std::size_t r = 0; r < 3; ++r) {
        const std::string_view row = rows[r];
        if (row.empty()) return false;
        std::array<double, 3> coefficient{};
        double translation = 0.0;
        std::size_t i = 0;
        while (i < row.size()) {
            double sign = 1.0;
            if (row[i] == '+' || row[i] == '-') {
                sign = row[i] == '-' ? -1.0 : 1.0;
                ++i;
            } else if (i != 0) {
                return false;  // terms after the first need a sign
            }
            if (i >= row.size()) return false;
            double number = 1.0;
            bool have_number = false;
            if (is_digit(row[i]) || row[i] == '.') {
                std::size_t j = i;
                while (j < row.size() && (is_digit(row[j]) || row[j] == '.')) ++j;
                const std::string digits(row.substr(i, j - i));
                char* stop = nullptr;
                number = std::strtod(digits.c_str(), &stop);
                // The scan takes any mix of digits and points; strtod stops early in "1.2.3" and
                // the term is refused.
                if (stop != digits.c_str() + digits.size()) return false;
                i = j;
                have_number = true;
                if (i < row.size() && row[i] == '/') {
                    ++i;
                    std::size_t k = i;
                    while (k < row.size() && is_digit(row[k])) ++k;
                    if (k == i) return false;
                    const double denominator = std::strtod(std::string(row.substr(i, k - i)).c_str(), nullptr);
                    if (denominator == 0.0) return false;
                    number /= denominator;
                    i = k;
                }
                if (i < row.size() && row[i] == '*') ++i;
            }
            if (i < row.size() && (row[i] == 'x' || row[i] == 'y' || row[i] == 'z')) {
                coefficient[static_cast<std::size_t>(row[i] - 'x')] += sign * number;
                ++i;
            } else if (have_number) {
                translation += sign * number;
            } else {
                return false;
            }
        }
        for (std::size_t c = 0; c < 3; ++c) {
            const double v = coefficient[c];
            const double rounded = std::round(v);
            if (std::fabs(v - rounded) > 1e-6 || std::fabs(rounded) > 1.0) return false;
            op.rotation[r][c] = static_cast<int32_t>(rounded);
        }
        // In 24ths "1/3" is 8 and "0.25" is 6. The tolerance of 0.01 lets rounded decimals in:
        // "0.333" gives 7.992 and becomes 8, while "0.33" gives 7.92 and is refused. The limit of
        // 100 cells keeps the cast in range.
        const double t24 = translation * 24.0;
        if (!std::isfinite(t24) || std::fabs(t24) > 24.0 * 100.0) return false;
        const double n = std::round(t24);
        if (std::fabs(t24 - n) > 0.01) return false;
        op.translation[r] = static_cast<int32_t>(n);
    }
    const auto& m = op.rotation;
    // Rows that depend on each other, as in "x,x,z", give determinant 0 and are refused.
    const int32_t det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                        m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                        m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    return det == 1 || det == -1;
}

bool is_identity_operator(const SymmetryOperator& op) {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            if (op.rotation[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] != (r == c ? 1 : 0)) return false;
        }
        if (op.translation[static_cast<std::size_t>(r)] % 24 != 0) return false;
    }
    return true;
}

std::string symmetry_operator_text(const SymmetryOperator& op) {
    std::string text;
    for (std::size_t r = 0; r < 3; ++r) {
        if (r > 0) text.push_back(',');
        bool first = true;
        for (std::size_t c = 0; c < 3; ++c) {
            const int32_t v = op.rotation[r][c];
            if (v == 0) continue;
            if (v < 0) {
                text.push_back('-');
            } else if (!first) {
                text.push_back('+');
            }
            text.push_back(static_cast<char>('x' + c));
            first = false;
        }
        const int32_t t = op.translation[r];
        if (t != 0) {
            // Lowest terms: 8 gives "1/3", 36 gives "3/2" and 24 gives "1" without a denominator.
            // t is not 0 here, so g is at least 1.
            const int32_t g = std::gcd(std::abs(t), 24);
            text.push_back(t < 0 ? '-' : '+');
            text += std::to_string(std::abs(t) / g);
            if (24 / g != 1) text += "/" + std::to_string(24 / g);
        }
    }
    return text;
}

// Splits the input into the symbol, the setting behind the first ':' and text in braces, then
// joins the words and works the setting in. "F d -3 m :2" becomes "Fd-3m#" and "R -3 c:R" becomes
// "R-3Rc".
bool card_space_group_symbol(std::string_view cif_symbol, std::string& symbol, std::string& note) {
    symbol.clear();
    note.clear();
    std::string base;
    std::string suffix;
    bool in_suffix = false;
    int depth = 0;
    bool dropped = false;
    for (const char c : cif_symbol) {
        if (c == '{') {
            ++depth;
            dropped = true;
            continue;
        }
        if (c == '}') {
            if (depth > 0) --depth;
            continue;
        }
        if (depth > 0) continue;
        if (c == ':' && !in_suffix) {
            in_suffix = true;
            continue;
        }
        if (in_suffix) {
            if (static_cast<unsigned char>(c) > 32) suffix.push_back(c);
            continue;
        }
        const bool kept = is_letter(c) || is_digit(c) || c == '/' || c == '-';
        base.push_back(kept ? c : ' ');
    }
    if (dropped) note = "text in braces of the space-group symbol ignored";
    // Words of the symbol, single blanks between them.
    std::string spaced;
    for (std::size_t i = 0; i < base.size();) {
        while (i < base.size() && base[i] == ' ') ++i;
        std::size_t j = i;
        while (j < base.size() && base[j] != ' ') ++j;
        if (j > i) {
            if (!spaced.empty()) spaced.push_back(' ');
            spaced.append(base, i, j - i);
        }
        i = j;
    }
    // An empty symbol is a success with symbol empty; a setting behind it is not looked at.
    if (spaced.empty()) return true;
    spaced[0] = upper(spaced[0]);
    bool origin_two = false;
    if (suffix.empty() || suffix == "1" || suffix == "H" || suffix == "h") {
    } else if (suffix == "2") {
        origin_two = true;
    } else if (suffix == "R" || suffix == "r") {
        const std::size_t three = spaced.find('3');
        if (three == std::string::npos || upper(spaced[0]) != 'R') {
            note = "setting ':" + suffix + "' does not fit the space-group symbol";
            return false;
        }
        spaced.insert(three + 1, "R");
    } else {
        note = "setting ':" + suffix.substr(0, 8) + "' of the space-group symbol not known";
        return false;
    }
    std::string compact;
    for (const char c : spaced) {
        if (c != ' ') compact.push_back(c);
    }
    if (origin_two) {
        compact.push_back('#');
        spaced += " #";
    }
    // The '#' counts towards the 10 characters. "P 21/m 21/m 21/m" has 13 without blanks and keeps
    // them.
    symbol = compact.size() <= 10 ? compact : spaced;
    if (symbol.size() > 73) symbol.resize(73);
    return true;
}

std::string element_of_atom(std::string_view type_symbol, std::string_view label) {
    // The first two letters when they name an element, else one letter not followed by
    // another letter ("Ow1" names no element: the O of water or osmium).
    const auto from = [](std::string_view text) -> std::string {
        std::size_t n = 0;
        while (n < text.size() && n < 2 && is_letter(text[n])) ++n;
        if (n == 0) return {};
        std::string symbol{upper(text[0])};
        if (n == 2) {
            symbol.push_back(lower(text[1]));
            return is_element(symbol) ? symbol : std::string{};
        }
        return is_element(symbol) ? symbol : std::string{};
    };
    std::string e = from(type_symbol);
    // A type symbol that names an element wins; the label is asked only when it gives nothing.
    if (e.empty()) e = from(label);
    return e;
}

std::string card_atom_label(std::string_view element, std::string_view label) {
    std::string out(element.substr(0, 2));
    std::size_t i = 0;
    while (i < label.size() && !is_digit(label[i])) ++i;
    const std::size_t n = digits_at(label, i);
    std::string digits(label.substr(i, n));
    // "Si12345" keeps "1234", and a serial cut here bars the suffix letter below.
    if (digits.size() > 4) digits.resize(4);
    const std::size_t room = 6 - out.size();
    if (digits.size() > room) digits.resize(room);
    out += digits;
    // A suffix letter only behind a serial kept whole.
    const std::size_t after = i + n;
    if (n > 0 && digits.size() == n && after < label.size() && is_letter(label[after]) && out.size() < 6) {
        out.push_back(upper(label[after]));
    }
    return out;
}

}  // namespace gittron
