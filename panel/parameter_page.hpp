// The parameter page of an item: up to six numeric slots (a value with its limits, step
// and fast-step factor, changed by the slot's arrows or slider) and up to three choice
// columns of up to ten rows (a 15-character text and the code it stands for). SURFPR sets
// the page of the item's command up from the page catalogue; the painter draws it and the
// input loop writes the slot values into the command line.
#pragma once

#include <cstdint>

#include "common/fixed_array.hpp"
#include "common/fixed_text.hpp"

namespace gittron {

inline constexpr int kPageSlots = 6;
inline constexpr int kPageColumns = 3;
inline constexpr int kColumnRows = 10;
inline constexpr int kItemDigits = 9;

struct PageSlot {
    int32_t integer_value = 0;  // used when the kind's units digit is 0
    float real_value = 0.0f;    // used otherwise
    // Units digit: decimals shown (0 an integer slot); tens digit: stepping rule
    // (0 stops at the limits, 1 wraps, 2-8 digit-coded values).
    int32_t kind = 0;
    float min = 0.0f;
    float max = 10000.0f;
    float step = 1.0f;
    int32_t fast_factor = 0;    // multiple of the step taken by the fast arrows
};

// A choice column: count 0 none, 1-10 rows, -1 a single label row above the slot.
struct ChoiceColumn {
    int32_t count = 0;
    FixedArray<int32_t, kColumnRows> codes{};
    FixedArray<FixedText<15>, kColumnRows> texts{};
};

struct ParameterPageBlock {
    // The item's command letters as character-table codes (A-Z 1-26, '#' 27, '$' 28).
    FixedArray<int32_t, 2> letters{};
    // Item code digits: digit 1 the units digit; digit 5 the number of slots the item uses.
    FixedArray<int32_t, kItemDigits> digits{};
    int32_t format_order = 0;   // 0: TIFF before PCX; 1: the other way
    FixedArray<PageSlot, kPageSlots> slots{};
    FixedArray<ChoiceColumn, kPageColumns> columns{};
    int32_t page = 0;           // catalogue page of the last set-up (87: no page of its own)
    // Ratio slot 2 / slot 1 kept by the pages whose pair keeps its proportion; 0 when
    // slot 1 was 0 at set-up, so that slot 2 is left as it is.
    float ratio = 0.0f;
    int32_t refused = 0;        // 1 when the page found nothing to show (no slots are opened)
    FixedText<40> typed_selection;  // atoms typed into the page, previewed by their average
    int32_t average_count = 0;  // atoms and bonds the last preview averaged (0: slots unchanged)
    FixedArray<FixedText<6>, kPageSlots> texts{};  // the value texts last written
};
extern ParameterPageBlock parameter_page;

// The names the painter and the input loop use for the same tables.
using ParameterSlot = PageSlot;
using ParameterPage = ParameterPageBlock;
inline constexpr int kSlots = kPageSlots;
inline constexpr int kChoiceRows = kColumnRows;

// Character-table code of a command letter: lower case counts as upper case; a code
// (1-28) stays as it is.
int32_t page_letter_code(char letter);

// Sets the page of the item's command up: k = 0 a new item (all slots and columns back to
// their defaults first; the letters may be given as characters or as codes), any other k a
// refresh of the same page.
void SURFPR(int32_t k);

// |k| = 1: the depth-cue profile column on slot 3; |k| = 2: the shadow column on slot 1
// (k = -2 with the extra "plain colour" row).
void SFPRHR(int32_t k);

}  // namespace gittron
