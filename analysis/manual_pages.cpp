/*
 * Finds numbered pages in a two-part text manual and shows them a screen at a time. MENU turns the
 * item list or a navigation selector into a page and sub-page, opens the right part, and reads on
 * to the '.' head whose range holds the page; the text after it is then printed up to the next
 * head. HELP looks up two letters in an index and hands the pages it finds to MENU through the
 * item list, which it restores afterwards. The shared state block remembers the last two pages and
 * a stack of visited ones, so relative moves depend on earlier calls.
 */
#include "analysis/manual_pages.hpp"

#include <cmath>
#include <cstdlib>
#include <string>

#include "common/blocks.hpp"
#include "common/card_numbers.hpp"
#include "common/control_block.hpp"
#include "common/panel_state.hpp"
#include "platform/runtime_units.hpp"
#include "shell/file_manager.hpp"
#include "shell/hooks.hpp"
#include "shell/messages.hpp"
#include "shell/text_lines.hpp"
#include "shell/tokenizer.hpp"
#include "shell/unbuilt_services.hpp"

namespace gittron {

GITTRON_BLOCK(ManualPageState, manual_pages);

namespace {

constexpr int kScreenLines = 23;
constexpr int kLineWidth = 72;
// Bounds the reading of one MENU call, over the search and the display together.
constexpr long kMaxRecords = 1000000;
constexpr int kMaxIndexRecords = 10000;
constexpr int kMaxIntroductionLines = 500;
// Zero has no negative, so the counterpart of page 0 gets a number of its own. Tests for it use
// the absolute value 1000.
constexpr int kFrontPage = -1000;

// Navigation selectors (separator classes in front of the first item).
constexpr int32_t kSelectMinus = 1, kSelectPlus = 2, kSelectStar = 3, kSelectSlash = 4, kSelectEquals = 5,
                  kSelectBack = 11, kSelectForward = 12;

ManualPageState& S() { return manual_pages; }

// Every record becomes exactly 72 characters, so the fixed columns read by the callers exist even
// when the record is empty.
std::string padded(const std::string& record) {
    std::string line = record.substr(0, std::min<std::size_t>(record.size(), kLineWidth));
    line.resize(kLineWidth, ' ');
    return line;
}

// Right-aligned in four columns: 12 gives two blanks and 12, while 12345 gives asterisks. The
// fixed width keeps the later heading columns in place.
std::string i4(int32_t value) {
    std::string text = std::to_string(value);
    if (text.size() > 4) return "****";
    return std::string(4 - text.size(), ' ') + text;
}

// The number a heading shows: the front page -1000 as 0.
int32_t shown_number(int32_t page) { return std::abs(page) == 1000 ? 0 : page; }

// Each label is exactly ten characters long. show_item relies on this when it replaces the page
// number at columns 10 to 13.
std::string class_label(int32_t page) {
    if (page < 0 || page >= 900) return "++++  Info";
    if (page < 100) return "***  Table";
    if (page < 800) return "-- Command";
    return "- DataCard";
}

// Opens manual part 1 or 2 on the menu unit; false when it cannot be opened (the file
// manager has said so).
bool open_part(int part) {
    // The selector has to be set before MACH, which opens the file, and the status word is read
    // after it.
    shell_words.file_part_selector = part;
    MACH(5);
    return status_word() == kStatusOk;
}

void show_text(const std::string& line) {
    set_message_line(line);
    WROUT(0);
}

// Asks "continue ?"; true when the listing goes on (no 'n' and no command typed instead).
bool go_on() {
    WRITS(kMessageAskContinue);
    return answer_word() == 0;
}

// Reads the page range of a head: columns 1 to 5 and 6 to 11, counted from 0 with the '.' in
// column 0. Blanks are dropped and an empty field counts as 0; other text makes the head
// unreadable, and MENU then passes over it.
bool parse_head(const std::string& record, int32_t& from, int32_t& to) {
    auto field = [&](std::size_t first, std::size_t width, int32_t& value) {
        std::string digits;
        for (std::size_t i = first; i < first + width && i < record.size(); ++i) {
            if (record[i] != ' ') digits += record[i];
        }
        if (digits.empty()) {
            value = 0;
            return true;
        }
        char* end = nullptr;
        const long v = std::strtol(digits.c_str(), &end, 10);
        if (*end != '\0' || v > 99999 || v < -99999) return false;
        value = static_cast<int32_t>(v);
        return true;
    };
    return field(1, 5, from) && field(6, 6, to);
}

// The page to show, from the item list or the navigation selector; false when there is
// nothing to show (a message may have been given).
bool choose_page(int32_t& page, int32_t& sub, bool& from_stack) {
    ManualPageState& s = S();
    const int32_t count = item_list.item_count;
    from_stack = false;
    if (count > 0) {
        // Items count from 1, and the last one supplies the sub-page and the sign.
        const double v = item_list.item_values[count];
        page = card_integer(v);
        // A number beyond any page (or not a number) names no page and no sub-page.
        const double tenths = std::fabs(v - page) * 10.0 + 0.234;
        // The first decimal is the sub-page: 12.3 with page 12 gives 3.234, cut to 3. The added
        // 0.234 makes up for a fraction stored slightly too small.
        sub = std::isfinite(tenths) && tenths < 1.0e9 ? static_cast<int32_t>(tenths) : 0;
        if (std::abs(page) >= 1000000000) page = 0;
        if (page != 0) {
            if (count == 1 && std::abs(page) < 10) {
                // One digit descends one level; from the front page as from page 0.
                const int32_t parent = std::abs(s.previous_page) == 1000 ? 0 : std::abs(s.previous_page);
                // After page 12 the single digit 3 leads to 123, and -3 leads to -123.
                const int32_t child = parent * 10 + std::abs(page);
                page = page < 0 ? -child : child;
            } else if (count > 1) {
                // Several items spell a page digit by digit, and the first must be 0 to announce
                // this: 0 1 2 3 gives page 123.
                if (std::fabs(item_list.item_values[1]) > 0.1) {
                    WRITS(kMessageNoInformation);
                    return false;
                }
                long long built = 0;
                for (int32_t k = 2; k <= count; ++k) {
                    built = built * 10 + static_cast<long long>(std::fabs(item_list.item_values[k]) + 0.234);
                    if (built > 99999) {
                        WRITS(kMessageNoInformation);
                        return false;
                    }
                }
                page = static_cast<int32_t>(v < 0.0 ? -built : built);
            }
        }
        return true;
    }
    switch (item_list.navigation_selector) {
        case kSelectMinus:
            // Switches between a page and its negative, such as 123 and -123; page 0 and the front
            // page form the pair that a change of sign cannot make.
            page = s.previous_page == 0 ? kFrontPage : s.previous_page == kFrontPage ? 0 : -s.previous_page;
            sub = 0;
            return true;
        case kSelectPlus:
            // Goes up one level by dropping the last digit: 123 gives 12, and a one-digit page
            // gives 0.
            page = (std::abs(s.previous_page) == 1000 ? 0 : std::abs(s.previous_page)) / 10;
            sub = 0;
            return true;
        case kSelectStar:
        case kSelectSlash:
            // MENU moves the previous page into this place after each display, so repeating the
            // selector alternates between two pages.
            page = s.before_page;
            sub = s.before_sub;
            return true;
        case kSelectEquals:
            page = s.previous_page;
            sub = s.previous_sub;
            return true;
        case kSelectBack:
            MENSTK(2, page, sub);
            // Tells MENU not to push the page again, since MENSTK has already moved the stack to
            // it.
            from_stack = true;
            return true;
        case kSelectForward:
            MENSTK(3, page, sub);
            from_stack = true;
            return true;
        default:
            return false;
    }
}

// Shows one item from its head on: the title line becomes the heading; ';' lines start
// sub-pages; a full screen asks whether to go on. Returns false when the user stopped.
enum class ShowEnd { item_end, stopped, missing_sub_page };

// Expects the unit to stand just after the item's head. The record count goes on from MENU's
// search. A wanted sub-page of 0 or 1 shows the item from its start; from 2 on, text is skipped
// until the matching ';' line.
ShowEnd show_item(int unit, int32_t page, int32_t wanted_sub, int32_t first_page, long& records) {
    ManualPageState& s = S();
    bool skipping = wanted_sub >= 2;
    bool title_done = false;
    int32_t sub_counter = 1;
    std::string continuation;  // the heading of continuation screens
    if (!skipping) WROUT(-1);
    std::string record;
    while (records < kMaxRecords && read_record(unit, record) == Io::ok) {
        ++records;
        const std::string line = padded(record);
        if (line[0] == '.') break;
        if (line[0] == ';') {
            sub_counter += 1;
            if (skipping) {
                // The digit after ';' names the sub-page, so ";3" starts sub-page 3. The title
                // must have been read first, because the sub-page's heading is built from it.
                if (title_done && line[1] == static_cast<char>('0' + wanted_sub)) {
                    skipping = false;
                    // Makes the next text line the first of a screen, which brings out the
                    // continuation heading.
                    s.line_count = 0;
                    WROUT(-1);
                }
                continue;
            }
            // Fills the screen with blank lines before asking: after 15 lines, 8 more.
            if (s.line_count < kScreenLines) WROUT(-(kScreenLines - s.line_count));
            if (!go_on()) return ShowEnd::stopped;
            s.line_count = 0;
            WROUT(-1);
            continue;
        }
        // While skipping, the title line alone gets past this point, as the continuation heading
        // needs it.
        if (skipping && title_done) continue;
        s.line_count += 1;
        if (s.line_count > kScreenLines && !skipping) {
            if (!go_on()) return ShowEnd::stopped;
            // The line in hand opens the new screen, so the count restarts at 1 rather than 0 and
            // the heading below is shown.
            s.line_count = 1;
            WROUT(-2);
        }
        if (s.line_count == 1) {
            if (!title_done) {
                // The title line becomes the heading: label, number, the title moved right
                // (two blanks between: the title's own columns 15 and 16 would repeat a
                // piece of its text there).
                std::string heading = class_label(page) + i4(shown_number(first_page)) + "  " + line.substr(0, 56);
                // Two more columns make room for a sub-page mark. The columns up to 15 are then
                // overwritten with the number, a '.' and a digit, so page 123 continues as "--
                // Command 123.2" followed by the title.
                continuation = heading.substr(0, 12) + "  " + heading.substr(12, 58);
                continuation[14] = '.';
                title_done = true;
                if (skipping) {
                    s.line_count = 0;
                    continue;
                }
                show_text("  " + heading);
                continue;
            }
            std::string heading = continuation;
            // A continuation shows the page asked for, while the title heading shows the first
            // page of the item's range.
            heading.replace(10, 4, i4(shown_number(page)));
            heading[15] = static_cast<char>('0' + std::min(sub_counter, 9));
            show_text("  " + heading);
            WROUT(-1);
            // The heading and its blank line take up two lines of the screen as well.
            s.line_count += 2;
        }
        show_text("  " + line);
    }
    // The item, or the readable records, ended before the wanted sub-page turned up.
    if (skipping) return ShowEnd::missing_sub_page;
    return ShowEnd::item_end;
}

}  // namespace

// Code 1 enters a page, 2 steps back and 3 steps forward; any other code returns false and leaves
// page and sub as they were. The whole stack slides past a fixed current slot: older pages lie
// above it, and pages stepped back from lie below it. Entries pushed off either end are lost.
bool MENSTK(int code, int32_t& page, int32_t& sub) {
    auto& stack = S().stack;
    if (code == 1 || code == 3) {
        // Copies from the top down, so each entry is moved before its slot is overwritten;
        // stepping back runs the other way for the same reason.
        for (int i = kPageStackSize; i >= 2; --i) stack[i] = stack[i - 1];
        stack[1] = PageStackEntry{};
    } else if (code == 2) {
        for (int i = 1; i < kPageStackSize; ++i) stack[i] = stack[i + 1];
        stack[kPageStackSize] = PageStackEntry{};
    } else {
        return false;
    }
    PageStackEntry& current = stack[kPageStackCurrent];
    if (code == 1) {
        current = PageStackEntry{page, sub, true};
        return true;
    }
    // Stepping beyond the stored pages gives page 0, sub-page 0.
    page = current.used ? current.page : 0;
    sub = current.used ? current.sub : 0;
    return current.used;
}

void MENU() {
    ManualPageState& s = S();
    s.line_count = 0;
    if (control_block.current_input_unit == control_block.keyboard_unit) hooks.SFINTA(PanelStatus::manual_page);

    int32_t page = 0, sub = 0;
    bool from_stack = false;
    if (!choose_page(page, sub, from_stack)) return;

    const int32_t a = std::abs(page);
    // Pages 100 to 999 are in part 2, where the sign is dropped: -123 shows 123. In part 1 a
    // negative number is a page of its own.
    const int part = a >= 100 && a < 1000 ? 2 : 1;
    if (part == 2) page = a;
    if (!from_stack) MENSTK(1, page, sub);
    if (a >= 991 && a <= 999) panel_state.answer_kind = -1;
    s.page = page;
    s.sub = sub;

    if (!open_part(part)) return;
    const int unit = control_block.menu_file_unit;
    long records = 0;
    std::string record;
    for (;;) {
        if (records >= kMaxRecords || read_record(unit, record) != Io::ok) {
            WRITS(kMessageNoInformation);
            return;
        }
        ++records;
        if (record.empty() || record[0] != '.') continue;
        int32_t from = 0, to = 0;
        if (!parse_head(record, from, to)) continue;
        // A head numbered 9999 closes the list of items, so the page does not exist.
        if (from == 9999) {
            WRITS(kMessageNoInformation);
            return;
        }
        // A head without a second number covers a single page. Taking the smaller and larger bound
        // lets a range run either way, such as -10 to -19.
        const int32_t last = to == 0 ? from : to;
        if (page < std::min(from, last) || page > std::max(from, last)) continue;
        const ShowEnd end = show_item(unit, page, sub, from, records);
        if (end == ShowEnd::missing_sub_page) {
            WRITS(kMessageNoInformation);
            return;
        }
        // The older pair is saved before the newer one is overwritten. A page the user stopped
        // still counts as shown; one with a missing sub-page has returned above.
        s.before_page = s.previous_page;
        s.before_sub = s.previous_sub;
        s.previous_page = page;
        s.previous_sub = sub;
        if (end == ShowEnd::item_end && s.line_count < kScreenLines) WROUT(-(kScreenLines - s.line_count));
        return;
    }
}

// A negative code shows the introduction, the text of part 1 before its first '.' record.
// Otherwise code and sub stand for two characters to look up in the index at the start of part 2:
// 1 to 26 are letters, 27 is '#', 28 is '$', and other values are blank.
void HELP(int code, int sub) {
    if (code < 0) {
        if (!open_part(1)) return;
        const int unit = control_block.menu_file_unit;
        std::string record;
        for (int n = 0; n < kMaxIntroductionLines && read_record(unit, record) == Io::ok; ++n) {
            const std::string line = padded(record);
            if (line[0] == '.') break;
            if (line[0] == ';') {
                if (!go_on()) return;
                continue;
            }
            show_text("   " + line);
        }
        return;
    }
    if (!open_part(2)) return;
    auto letter_of = [](int c) -> char {
        if (c >= 1 && c <= 26) return static_cast<char>('A' + c - 1);
        if (c == 27) return '#';
        if (c == 28) return '$';
        return ' ';
    };
    const char first = letter_of(code);
    const char second = letter_of(sub);
    const int unit = control_block.menu_file_unit;
    std::string record;
    for (int n = 0; n < kMaxIndexRecords; ++n) {
        if (read_record(unit, record) != Io::ok) break;
        const std::string line = padded(record);
        if (line[0] == ' ' && line[2] == ' ') continue;
        // The search relies on an index sorted by first character: it stops at the first larger
        // one or at a '.' record. The unsigned comparison puts bytes above 127 after the letters.
        if (line[0] == '.' || static_cast<unsigned char>(line[0]) > static_cast<unsigned char>(first)) break;
        // A '*' in column 2 accepts any second character.
        if (line[0] != first || (line[2] != second && line[2] != '*')) continue;
        double pages[4] = {0, 0, 0, 0};
        int count = 0;
        for (int k = 0; k < 4; ++k) {
            // Up to four page numbers, each seven columns wide, start at columns 3, 10, 17 and 24.
            // The first blank or zero field ends them.
            const std::string field = line.substr(3 + 7 * static_cast<std::size_t>(k), 7);
            char* end = nullptr;
            const double v = std::strtod(field.c_str(), &end);
            if (field.find_first_not_of(' ') == std::string::npos || std::fabs(v) < 0.1) break;
            pages[count++] = v;
        }
        if (count == 0) continue;

        // The pages are handed to MENU as the one item of the line.
        const int32_t kept_count = item_list.item_count;
        // Only the count and the first item are changed below, so only these are kept and put
        // back.
        const double kept_value = item_list.item_values[1];
        item_list.item_count = 1;
        bool stopped = false;
        // A page of 100 or more is preceded by the page one level up: for 123.2, page 12 comes
        // first, and the user may stop there.
        if (pages[0] >= 100.0) {
            item_list.item_values[1] = static_cast<double>(static_cast<int32_t>(pages[0]) / 10);
            MENU();
            stopped = !go_on();
        }
        for (int k = 0; k < count && !stopped; ++k) {
            if (k > 0 && !go_on()) break;
            // The small push away from zero keeps the sub-page from being cut too low: 123.2
            // becomes 123.21, and MENU still reads sub-page 2.
            item_list.item_values[1] = pages[k] + (pages[k] < 0.0 ? -0.01 : 0.01);
            MENU();
        }
        item_list.item_count = kept_count;
        item_list.item_values[1] = kept_value;
        // The first matching line with pages ends the search. MENU has opened a manual part on the
        // same unit, so the place in the index is gone.
        return;
    }
    WRITS(kMessageNoInformation);
}

}  // namespace gittron
