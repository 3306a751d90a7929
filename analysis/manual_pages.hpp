// The on-line manual: MENU shows a page of the manual files gtn99.mn1 / gtn99.mn2 (or one
// sub-page of it) in screens of 23 lines and walks the page tree; MENSTK keeps the history
// of the pages seen; HELP finds the pages of a command in the command index at the head
// of part 2, or lists the data-card table that opens part 1.
#pragma once

#include <cstdint>

#include "common/fixed_array.hpp"
#include "common/fixed_text.hpp"

namespace gittron {

inline constexpr int kPageStackSize = 20;
inline constexpr int kPageStackCurrent = 10;

// One entry of the page history. An entry carries its own "used" mark: page -1000 with
// sub-page 0 is a page like any other (a packed page x 100 + sub + 100000 would make it 0,
// the empty mark).
struct PageStackEntry {
    int32_t page = 0;
    int32_t sub = 0;
    bool used = false;
};

struct ManualPageState {
    int32_t page = 0;            // page being shown and its sub-page
    int32_t sub = 0;
    int32_t previous_page = 0;   // the page shown last, with its sub-page
    int32_t previous_sub = 0;
    int32_t before_page = 0;     // the page shown before that, with its sub-page
    int32_t before_sub = 0;
    int32_t line_count = 0;      // lines on the current screen (0..23)
    FixedArray<PageStackEntry, kPageStackSize> stack{};
};

extern ManualPageState manual_pages;

// Shows the page named by the item list of the current line (numbers), or chosen by the
// navigation selector of a line without numbers ('-' '+' '*' '/' '=' '<' '>').
void MENU();

// Page history: code 1 pushes (page, sub); 2 steps back and 3 forward, returning the page
// then current (0 and 0 for an empty entry). Returns false for an empty entry.
bool MENSTK(int code, int32_t& page, int32_t& sub);

// code >= 0: the pages of the command whose letters have the character-table codes code
// and sub (0 = no second letter); code < 0: the data-card table that opens part 1.
void HELP(int code, int sub);

}  // namespace gittron
