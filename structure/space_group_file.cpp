#include "structure/space_group_file.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "common/card_numbers.hpp"
#include "common/control_block.hpp"
#include "common/model_dataset.hpp"
#include "shell/character_table.hpp"
#include "shell/command_reader.hpp"
#include "shell/file_manager.hpp"
#include "shell/text_lines.hpp"
#include "structure/converter_text.hpp"

namespace gittron {

// ---------------------------------------------------------------------------------------
// Tokenizer of the file's lines. It follows INTPRT (mode 0, comma statement flag 0) but
// fills a list of its own, so the caller's card line, item list and quoted text stay as
// they were.

namespace {

// The character classes of all 256 characters, taken from the character table once per
// look-up rather than once per character.
struct CharacterClasses {
    CharacterClasses() : info(character_classes()) {
        quote = character_table.chars.at(kQuotePosition);
    }
    CharInfo of(char c) const { return info[static_cast<unsigned char>(c)]; }
    CharacterClassTable info{};
    char quote = ' ';
};

class LineTokenizer {
public:
    LineTokenizer(SpaceGroupLineItems& out, int32_t letter_limit, const CharacterClasses& classes)
        : out_(out), letter_limit_(letter_limit), classes_(classes) {}

    void run(std::string_view text) {
        out_.count = 0;
        const auto char_at = [text](int32_t col) {
            return col <= static_cast<int32_t>(text.size()) ? text[static_cast<std::size_t>(col - 1)] : ' ';
        };
        const int32_t end = kSpaceGroupLineWidth;
        int32_t quote_first = 0, quote_last = 0;
        const char quote = classes_.quote;
        if (quote != ' ') {
            for (int32_t col = 1; col <= end && quote_first == 0; ++col) {
                if (char_at(col) == quote) quote_first = col;
            }
            for (int32_t col = end; col >= 1 && quote_last == 0; --col) {
                if (char_at(col) == quote) quote_last = col;
            }
            if (quote_last <= quote_first) quote_first = quote_last = 0;
        }
        // Blanks after the first one behind the last character change nothing.
        const std::size_t last = text.substr(0, static_cast<std::size_t>(end)).find_last_not_of(' ');
        const int32_t stop = last == std::string_view::npos ? 1 : std::min(end, static_cast<int32_t>(last) + 2);
        for (int32_t col = 1; col <= stop; ++col) {
            if (quote_first > 0 && col >= quote_first && col <= quote_last) continue;
            if (!take(classes_.of(char_at(col)))) return;
        }
        if (number_open() || letter_count_ > 0) {
            close_open_token();
            if (separator_count_ == 0) store_code(1);
        }
    }

private:
    bool number_open() const { return digit_count_ > 0 || point_count_ > 0; }

    void close_open_token() {
        if (number_open()) {
            close_token(1);
        } else if (letter_count_ > 0) {
            close_token(2);
        }
    }

    // Stores the working code as the type of the last item (before the first item it
    // would be the navigation selector, of no use here).
    void store_code(int32_t working) {
        if (out_.count == 0 && last_kind_ == 0) return;
        if (last_stored_) out_.types[out_.count] = working * last_kind_;
    }

    void close_token(int kind) {
        double value = 0.0;
        if (kind == 1) {
            const int32_t before = point_count_ > 0 ? digits_before_point_ : digit_count_;
            const int32_t stored = std::min(digit_count_, kMaxDigits);
            float v = 0.0f;
            for (int32_t i = 1; i <= stored; ++i) {
                v += static_cast<float>(digits_[i - 1]) * std::pow(10.0f, static_cast<float>(before - i));
            }
            value = v;
            digit_count_ = point_count_ = digits_before_point_ = 0;
            last_kind_ = 1;
        } else {
            int32_t code = 0, factor = 1;
            for (int32_t i = 0; i < letter_count_; ++i) {
                code += letters_[i] * factor;
                factor *= 100;
            }
            value = code + kWordMark;
            letter_count_ = 0;
            last_kind_ = -1;
        }
        if (out_.count < kMaxItems) {
            out_.count += 1;
            out_.values[out_.count] = value * sign_;
            out_.types[out_.count] = 0;
            out_.kinds[out_.count] = last_kind_;
            last_stored_ = true;
        } else {
            last_stored_ = false;
        }
        sign_ = 1;
    }

    // Takes one character; false when the statement ends.
    bool take(const CharInfo info) {
        switch (info.kind) {
            case CharClass::blank_like:
            case CharClass::separator: {
                const int32_t s = info.kind == CharClass::separator ? info.code : kSepBlank;
                if (s == kSepUnderscore) return true;
                close_open_token();
                if (s == kSepBlank || s == kSepMinus) {
                    if (s == kSepMinus) sign_ = -1;
                    if (separator_count_ == 0) store_code(1);
                    return true;
                }
                separator_count_ += 1;
                if (separator_count_ >= 4) return true;
                const bool ends = s == kSepColon || s == kSepSemicolon || s == kSepComma;
                bool end_now = false;
                if (separator_count_ >= 2 && ends) {
                    end_now = true;
                } else if (separator_count_ >= 2 &&
                           (packed_code_ == kSepColon || packed_code_ == kSepSemicolon || packed_code_ == kSepComma)) {
                    return true;
                } else {
                    int32_t factor = 1;
                    for (int32_t i = 1; i < separator_count_; ++i) factor *= 100;
                    packed_code_ = s * factor + packed_code_;
                    store_code(packed_code_);
                    end_now = ends;
                }
                // ',' does not end a statement here (comma statement flag 0).
                return !(end_now && s != kSepComma);
            }
            case CharClass::digit:
            case CharClass::point:
                separator_count_ = 0;
                packed_code_ = 0;
                if (letter_count_ > 0) close_token(2);
                if (info.kind == CharClass::point) {
                    point_count_ += 1;
                    if (point_count_ == 1) digits_before_point_ = digit_count_;
                } else {
                    if (digit_count_ < kMaxDigits) digits_[digit_count_] = info.code;
                    digit_count_ += 1;
                }
                return true;
            case CharClass::letter:
                separator_count_ = 0;
                packed_code_ = 0;
                if (number_open()) close_token(1);
                if (letter_count_ < letter_limit_ && letter_count_ < kMaxLetters) {
                    letters_[letter_count_] = info.code;
                    letter_count_ += 1;
                }
                return true;
        }
        return true;
    }

    SpaceGroupLineItems& out_;
    int32_t letter_limit_;
    const CharacterClasses& classes_;
    int32_t sign_ = 1;
    int32_t separator_count_ = 0;
    int32_t packed_code_ = 0;
    int32_t digit_count_ = 0;
    int32_t digits_[kMaxDigits] = {};
    int32_t digits_before_point_ = 0;
    int32_t point_count_ = 0;
    int32_t letter_count_ = 0;
    int32_t letters_[kMaxLetters] = {};
    int32_t last_kind_ = 0;
    bool last_stored_ = false;
};

}  // namespace

SpaceGroupLineItems tokenize_space_group_line(std::string_view line, int32_t letter_limit) {
    SpaceGroupLineItems items;
    const CharacterClasses classes;
    LineTokenizer(items, std::clamp(letter_limit, 1, kMaxLetters), classes).run(line);
    return items;
}

// ---------------------------------------------------------------------------------------
// File access.

bool SpaceGroupFileAtPath::open() {
    return open_unit(control_block.space_group_unit, path_, OpenMode::read_only) == Io::ok;
}

Io SpaceGroupFileAtPath::read_line(std::string& line) { return read_record(control_block.space_group_unit, line); }

void SpaceGroupFileAtPath::close() { close_unit(control_block.space_group_unit); }

bool SpaceGroupSystemFile::open() {
    MACH(6);
    return status_word() == kStatusOk && unit_is_open(control_block.space_group_unit);
}

Io SpaceGroupSystemFile::read_line(std::string& line) { return read_record(control_block.space_group_unit, line); }

void SpaceGroupSystemFile::close() { close_unit(control_block.space_group_unit); }

// ---------------------------------------------------------------------------------------
// The look-up.

namespace {

constexpr int32_t kLetterP = 16;
constexpr int32_t kLetterR = 18;
constexpr int32_t kLetterHash = 27;

using Line80 = FixedText<kSpaceGroupLineWidth>;


// A card item is a word when its type says so; an item ended by a token of the other
// kind (type 0) is a word when its value carries the word mark.
bool is_word_item(double value, int32_t type) {
    if (type != 0) return type < 0;
    const double a = std::fabs(value);
    return std::fabs(a - std::floor(a) - kWordMark) < 0.01;
}

// The word of one letter with this code (value code + 0.1, no sign).
bool is_letter_word(double value, int32_t type, int32_t code) {
    return is_word_item(value, type) && std::fabs(value - (code + kWordMark)) < 0.01;
}

bool ended_by_comma(int32_t type) { return std::abs(type) % 100 == kSepComma; }

int32_t lattice_code_of(char letter) {
    switch (letter) {
        case 'P': return 1;
        case 'I': return 2;
        case 'R': return 3;
        case 'F': return 4;
        case 'A': return 5;
        case 'B': return 6;
        case 'C': return 7;
        default: return 0;
    }
}

using namespace ascii;

// The symbol of an entry line: within columns 1-60, after the first word, every
// non-blank character up to the first ','.
std::string entry_symbol(const Line80& line) {
    const std::string_view text = line.slice(1, 60);
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    while (i < text.size() && text[i] != ' ') ++i;
    std::string symbol;
    for (; i < text.size() && text[i] != ','; ++i) {
        if (text[i] != ' ') symbol.push_back(text[i]);
    }
    return symbol;
}

// The user symbol equals the entry's symbol: the first character as it is, the other
// letters in either case.
bool symbols_match(std::string_view user, std::string_view entry) {
    if (user.size() != entry.size() || user.empty()) return false;
    if (user[0] != entry[0]) return false;
    for (std::size_t i = 1; i < user.size(); ++i) {
        const char a = user[i], b = entry[i];
        if (is_letter(a) && is_letter(b) ? upper(a) != upper(b) : a != b) return false;
    }
    return true;
}

// Fraction text that selection digit d adds: d/12 as n/m.
std::string fraction_text(int32_t d) {
    const int32_t n = std::max(d - 6, 1);
    const int32_t m = d == 6 ? 2 : (d % 3 == 0 ? 4 : 3);
    return "+" + std::to_string(n) + "/" + std::to_string(m);
}

std::string padded(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

struct CardItems {
    int32_t count = 0;                              // the card's item count n
    FixedArray<double, kSpaceGroupCardItems> values{};
    FixedArray<int32_t, kSpaceGroupCardItems> types{};
};

bool items_match(const CardItems& card, const SpaceGroupLineItems& entry) {
    const int32_t n = card.count;
    if (entry.count < n + 1) return false;
    int32_t first_comma = 0;
    for (int32_t k = 1; k <= entry.count && first_comma == 0; ++k) {
        if (ended_by_comma(entry.types[k])) first_comma = k;
    }
    if (first_comma != 0 ? first_comma != n + 1 : entry.count != n + 1) return false;
    for (int32_t k = 1; k <= n; ++k) {
        if (std::fabs(entry.values[k + 1] - card.values[k]) > 0.1) return false;
        const int32_t a = entry.types[k + 1], b = card.types[k];
        if (k < n ? a != b : (a > 0 && b < 0) || (a < 0 && b > 0)) return false;
    }
    return true;
}

enum class Form { symbol, items };

}  // namespace

SpaceGroupLookup look_up_space_group(const FixedText<kSpaceGroupLineWidth>& card_line, const ItemListBlock& items,
                                     int32_t first_item, SpaceGroupFile& file) {
    SpaceGroupLookup out;
    first_item = std::max(first_item, 1);
    const int32_t n = std::max(items.item_count - first_item + 1, 0);
    const auto item_value = [&](int32_t k) { return items.item_values[first_item + k - 1]; };
    const auto item_type = [&](int32_t k) { return items.item_types[first_item + k - 1]; };

    // P 1 or P1: the trivial group; the file is not opened.
    if (n == 2 && is_letter_word(item_value(1), item_type(1), kLetterP) && item_value(2) == 1.0 &&
        (item_type(2) == 1 || item_type(2) == kSepColon || item_type(2) == kSepSemicolon)) {
        out.result = SpaceGroupResult::trivial_group;
        return out;
    }

    // The symbol: the word after "SP" within columns 1-40.
    const std::string_view head = card_line.slice(1, 40);
    std::size_t last = head.find_last_not_of(' ');
    if (last == std::string_view::npos) return out;
    std::size_t i = head.find_first_not_of(' ');
    while (i <= last && head[i] != ' ') ++i;
    while (i <= last && head[i] == ' ') ++i;
    if (i > last) return out;
    std::size_t j = i;
    while (j <= last && head[j] != ' ') ++j;
    const std::string user_symbol(head.substr(i, j - i));
    const int32_t length = static_cast<int32_t>(user_symbol.size());
    // A symbol longer than any of the file's, or more card items than the look-up keeps,
    // matches no entry: unknown, once the lattice letter is known.
    bool beyond_file = length > kSpaceGroupSymbolWidth;

    // Form, lattice letter and rhombohedral choice (1 obverse, 2 reverse, 0 axes).
    Form form = length >= 2 ? Form::symbol : Form::items;
    int32_t choice = 1;
    char letter = ' ';
    CardItems card;
    if (form == Form::symbol) {
        letter = upper(user_symbol[0]);
        if (letter == 'R') {
            if (user_symbol.back() == '#') {
                choice = 2;
            } else {
                const std::size_t three = user_symbol.find('3');
                if (three != std::string::npos && three + 1 < user_symbol.size() &&
                    upper(user_symbol[three + 1]) == 'R') {
                    choice = 0;
                }
            }
        }
    } else {
        if (n < 1) return out;
        beyond_file = n > kSpaceGroupCardItems;
        card.count = std::min(n, kSpaceGroupCardItems);
        for (int32_t k = 1; k <= card.count; ++k) {
            card.values[k] = item_value(k);
            card.types[k] = item_type(k);
        }
        if (is_letter_word(item_value(n), item_type(n), kLetterHash)) choice = 2;
        if (!is_word_item(item_value(1), item_type(1))) return out;
        const int32_t code = first_letter_code(item_value(1));
        if (code >= 1 && code <= 26) letter = upper_letter(code);
        // In the item form, rhombohedral axes are the word R as the third item.
        if (n >= 3 && is_letter_word(item_value(3), item_type(3), kLetterR)) choice = 0;
    }
    out.lattice_code = lattice_code_of(letter);
    if (out.lattice_code == 0 || beyond_file) return out;

    if (!file.open()) {
        out.result = SpaceGroupResult::file_missing;
        return out;
    }

    const CharacterClasses classes;
    Line80 generator_line;
    Line80 setting_line;
    bool setting_present = false;
    bool matched = false;
    SpaceGroupLineItems entry;
    Line80 line;
    std::string record;
    for (;;) {
        const Io io = file.read_line(record);
        if (io == Io::end) break;
        if (io != Io::ok) {
            file.close();
            out.result = SpaceGroupResult::file_error;
            return out;
        }
        line.assign(record);
        LineTokenizer(entry, 1, classes).run(line.full());
        if (entry.count < 2) continue;
        if (entry.kinds[1] < 0) {
            // A word: generator line, setting line or a line to skip.
            const int32_t code = first_letter_code(entry.values[1]);
            if (code == kGeneratorLineLetter - 'A' + 1) {
                generator_line = line;
                setting_present = false;
            } else if (code == kSettingLineLetter - 'A' + 1) {
                setting_line.assign(line.slice(1, kSpaceGroupCardWidth));
                setting_line.at(3) = ' ';
                setting_present = true;
            }
            continue;
        }
        if (form == Form::symbol ? symbols_match(user_symbol, entry_symbol(line)) : items_match(card, entry)) {
            matched = true;
            break;
        }
    }
    file.close();
    if (!matched) return out;

    out.group_number = card_integer(entry.values[1]);
    // Only the primitive setting of group 1 is trivial; A 1, C 1, F 1 and I 1 keep their centring.
    if (out.group_number == 1 && out.lattice_code == lattice_code_of('P')) {
        out.result = SpaceGroupResult::trivial_group;
        return out;
    }

    if (setting_present) {
        out.lines.emplace_back(" ");
        out.lines.emplace_back(setting_line.full().substr(0, kSpaceGroupCardWidth));
    }

    // Selection codes: the numbers that follow an item ended by ','.
    int32_t selection[kSpaceGroupSelectionCodes] = {};
    int32_t selections = 0;
    for (int32_t k = 2; k <= entry.count && selections < kSpaceGroupSelectionCodes; ++k) {
        if (ended_by_comma(entry.types[k - 1]) && entry.kinds[k] > 0) {
            selection[selections++] = std::abs(card_integer(entry.values[k]));
        }
    }

    // Generator cards: the texts between column 4 and the first ';' and between each
    // ';' and the next, with ',' written as ", " and the selection translations added.
    const std::string_view gens = generator_line.full();
    std::size_t e = gens.find_last_not_of(' ');
    if (e == std::string_view::npos || e + 1 < 5) {
        // No generators (or an entry before the first generator line): a broken file.
        out.lines.clear();
        out.result = SpaceGroupResult::file_error;
        return out;
    }
    std::string text(gens.substr(3, e + 1 - 3));
    text.push_back(';');
    int32_t generator = 0;
    std::string card_text = "GE ";
    int32_t coordinate = 1;
    for (const char c : text) {
        if (c == ',' || c == ';') {
            const int32_t s = generator < kSpaceGroupSelectionCodes ? selection[generator] : 0;
            const int32_t digit = coordinate == 1 ? s / 100 % 10 : coordinate == 2 ? s % 100 / 10 : coordinate == 3 ? s % 10 : 0;
            if (digit != 0) card_text += fraction_text(digit);
            ++coordinate;
            if (c == ',') {
                card_text += ", ";
                continue;
            }
            if (static_cast<int>(card_text.size()) > kSpaceGroupCardWidth) {
                // The card would be cut: a broken file, not a wrong operator.
                out.lines.clear();
                out.result = SpaceGroupResult::file_error;
                return out;
            }
            // The identity stands in the file only to give group 1 a generator line; it adds
            // no operator (as a generator it would double every atom).
            if (card_text != "GE x, y, z") out.lines.push_back(padded(card_text, kSpaceGroupCardWidth));
            card_text = "GE ";
            coordinate = 1;
            ++generator;
            continue;
        }
        card_text.push_back(c);
    }

    // Centring cards of the lattice letter; '*' in column 3 keeps them out of the setting.
    const std::string start = setting_present ? "GE* x" : "GE  x";
    static constexpr std::string_view kA = ", y+1/2, z+1/2", kB = "+1/2, y, z+1/2", kC = "+1/2, y+1/2, z";
    switch (letter) {
        case 'A': out.lines.push_back(start + std::string(kA)); break;
        case 'B': out.lines.push_back(start + std::string(kB)); break;
        case 'C': out.lines.push_back(start + std::string(kC)); break;
        case 'F':
            out.lines.push_back(start + std::string(kA));
            out.lines.push_back(start + std::string(kB));
            out.lines.push_back(start + std::string(kC));
            break;
        case 'I': out.lines.push_back(start + "+1/2, y+1/2, z+1/2"); break;
        case 'R':
            if (choice == 1) out.lines.push_back(start + "+2/3, y+1/3, z+1/3");
            if (choice == 2) out.lines.push_back(start + "+1/3, y+2/3, z+1/3");
            break;
        default: break;
    }
    out.lines.emplace_back("SG  END");
    out.lines.emplace_back(" ");
    out.lines.emplace_back("");
    out.result = SpaceGroupResult::found;
    return out;
}

SpaceGroupResult M4SPGR(int32_t first_item) {
    SpaceGroupSystemFile file;
    const SpaceGroupLookup lookup = look_up_space_group(command_reader.card_line, item_list, first_item, file);
    if (lookup.lattice_code != 0) data_set.lattice_code = lookup.lattice_code;
    switch (lookup.result) {
        case SpaceGroupResult::found:
            for (const std::string& line : lookup.lines) write_record(control_block.card_scratch_unit, line);
            status_word() = kStatusOk;
            WROUT(-1);
            break;
        case SpaceGroupResult::trivial_group:
        case SpaceGroupResult::file_missing:  // message 301 came from the file manager
            status_word() = kStatusFailed;
            break;
        case SpaceGroupResult::unknown_symbol:
            show_line(kSpaceGroupUnknownText);
            status_word() = kStatusFailed;
            break;
        case SpaceGroupResult::file_error:
            show_line(kSpaceGroupFileErrorText);
            status_word() = kStatusFailed;
            break;
    }
    return lookup.result;
}

}  // namespace gittron
