/*
 * Maps two-letter commands to page numbers and fills the shared parameter_page block with the
 * slots (value, range, step) and choice columns of a page. A page is either a row of kDataPages,
 * copied as it stands, or a case in set_up_catalogue_page that computes its slots from the current
 * parameters, device table and page memory. Some computed pages look at the `first` argument: with
 * it true they load the stored settings, with it false they rework the dependent slots from what
 * slot 1 now holds. The helpers all write into the same block, so a slot field or column that a
 * page does not set keeps its earlier content.
 */
#include "panel/page_catalogue.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string_view>

#include "common/device_kind.hpp"
#include "common/panel_state.hpp"
#include "common/control_block.hpp"
#include "common/device_coordinates.hpp"
#include "common/device_table.hpp"
#include "common/palette.hpp"
#include "common/parameter_block.hpp"
#include "common/scale_words.hpp"
#include "shell/messages.hpp"
#include "shell/unbuilt_services.hpp"
#include "structure/dataset_reader.hpp"
#include "structure/picture_scale.hpp"
#include "panel/page_memory.hpp"
#include "panel/parameter_page.hpp"
#include "panel/property_ranges.hpp"
#include "panel/user_fields.hpp"

namespace gittron {

namespace {


// clang-format off
constexpr PageCommand kPageCommands[] = {
    {1, 'L', 'I'}, {2, 'A', 'B'}, {3, 'M', 'B'}, {4, 'A', 'D'}, {5, 'A', 'H'}, {6, 'L', 'N'},
    {7, 'A', 'F'}, {8, 'G', 'M'}, {9, 'B', 'W'}, {10, 'B', 'B'}, {11, 'B', 'L'}, {12, 'B', 'S'},
    {13, 'B', 'T'}, {14, 'C', 'V'}, {15, 'C', 'S'}, {16, 'D', 'S'}, {17, 'D', 'G'},
    {18, 'C', 'F'}, {18, 'C', 'G'}, {19, 'C', 'R'}, {20, 'C', 'A'}, {21, 'C', 'B'},
    {22, 'L', 'M'}, {23, 'D', 'C'}, {24, 'C', 'T'}, {25, 'T', 'O'}, {26, 'U', 'W'},
    {27, 'U', 'X'},
    {28, 'F', 'A'}, {28, 'F', 'C'}, {28, 'F', 'E'},
    {29, 'F', 'D'}, {29, 'F', 'G'}, {29, 'F', 'H'}, {29, 'F', 'I'}, {29, 'F', 'J'}, {29, 'F', 'K'},
    {29, 'F', 'L'}, {29, 'F', 'M'}, {29, 'F', 'N'},
    {30, 'G', 'D'}, {31, 'G', 'T'}, {32, 'G', 'O'}, {32, 'G', 'A'}, {32, 'G', 'E'}, {33, 'G', 'H'},
    {34, 'G', 'P'}, {35, 'G', 'S'}, {36, 'G', 'U'}, {37, 'G', 'V'}, {38, 'T', 'P'}, {39, 'K', 'S'},
    {40, 'G', 'L'}, {41, 'M', 'C'}, {42, 'M', 'D'}, {43, 'M', 'W'}, {44, 'M', 'H'}, {45, 'M', 'L'},
    {46, 'M', 'M'}, {47, 'M', 'E'}, {48, 'M', 'S'}, {49, 'M', 'T'}, {50, 'D', 'Z'}, {51, 'O', 'M'},
    {52, 'R', 'X'}, {52, 'R', 'Y'}, {52, 'R', 'Z'}, {53, 'S', 'D'}, {54, 'S', 'G'}, {55, 'S', 'H'},
    {56, 'S', 'Q'}, {57, 'S', 'L'}, {58, 'S', 'M'}, {59, 'S', 'O'}, {60, 'S', 'A'}, {61, 'S', 'R'},
    {62, 'S', 'S'}, {63, 'S', 'T'}, {64, 'S', 'V'}, {65, 'S', 'P'}, {66, 'S', 'X'}, {66, 'S', 'Y'},
    {67, 'S', 'Z'}, {68, 'T', 'S'}, {68, 'T', 'X'}, {68, 'T', 'Y'}, {68, 'T', 'Z'}, {69, 'L', 'S'},
    {70, 'T', 'D'}, {71, 'K', 'X'}, {72, 'T', 'U'}, {73, 'U', 'C'}, {73, 'U', 'E'}, {74, 'A', 'R'},
    {75, 'U', 'O'}, {76, 'U', 'P'}, {77, 'U', 'R'}, {78, 'U', 'S'}, {79, 'U', 'I'},
    {80, 'W', 'T'}, {80, 'T', 'T'}, {81, 'X', 'F'}, {81, 'X', 'G'}, {81, 'X', 'R'}, {81, 'X', 'E'},
    {82, 'X', 'A'}, {83, 'X', 'P'}, {84, 'Y', 'T'}, {85, 'Z', 'T'}, {86, 'Z', 'M'},
};
// clang-format on

// ---- pages that are pure data -----------------------------------------------------------

struct SlotSpec {
    // A slot number of 0 marks an unused entry, which is why the tables can leave trailing slots
    // out. The other defaults are the values a table row gets when it omits a field: an integer
    // slot from 0 to 10000 in steps of 1.
    int slot = 0;
    int kind = 0;
    float value = 0.0f;
    float min = 0.0f;
    float max = 10000.0f;
    float step = 1.0f;
};

// The code is the slot value the text belongs to, not the row number: codes may skip values, as 1,
// 61, 121 on page 15, or be negative, as on page 69.
struct RowSpec {
    int32_t code = 0;
    std::string_view text;  // empty: no row
};

// There is no third column here; a page that needs one has to be computed.
struct DataPage {
    int32_t page;
    SlotSpec slots[3];      // slot 0: not used
    RowSpec column_1[6];
    RowSpec column_2[6];
};

// clang-format off
constexpr DataPage kDataPages[] = {
    {2, {{.slot = 1, .kind = 2, .max = 5.0f, .step = 0.05f}, {.slot = 2, .kind = 2, .value = 3.0f, .max = 5.0f, .step = 0.05f}}, {}, {}},
    {6, {{.slot = 1, .kind = 2, .step = 0.05f}, {.slot = 2, .kind = 2, .value = 3.0f, .step = 0.05f}}, {}, {}},
    {8, {{.slot = 1, .kind = 10, .value = 2.0f, .max = 4.0f}, {.slot = 2, .kind = 10, .max = 2.0f}}, {}, {}},
    {14, {{.slot = 1, .kind = 10, .value = 1.0f, .max = 1.0f}},
         {{0, "  alternative  "}, {1, "     normal    "}}, {}},
    {15, {{.slot = 1, .kind = 70, .value = 5.0f, .max = 130.0f}, {.slot = 2, .kind = 20, .max = 22.0f}},
         {{0, "    default    "}, {1, " normal type  1"}, {61, "  flat  type  1"}, {121, " flat+  type  1"}},
         {{0, "max Hgh, no Rgh"}, {1, "max Hgh, Rgh  1"}, {10, "weak H., no Rgh"}, {11, "weak H., Rgh  1"},
          {20, "no Higl, no Rgh"}, {21, "no Higl, Rgh  1"}}},
    {16, {{.slot = 1, .kind = 10, .value = 1.0f, .max = 1.0f}},
         {{0, "Expnd Regn atom"}, {1, "     normal    "}}, {}},
    {17, {{.slot = 1, .value = 1.0f, .max = 30.0f}}, {}, {}},
    {18, {{.slot = 1, .kind = 10, .value = 1.0f, .max = 1.0f}},
         {{0, "   ionic atom  "}, {1, " covalent atom "}}, {}},
    {19, {{.slot = 1, .kind = 2, .value = 1.5f, .max = 4.0f, .step = 0.05f}}, {}, {}},
    {20, {{.slot = 1, .kind = 2, .value = 1.0f, .max = 10.0f, .step = 0.05f}}, {}, {}},
    {21, {{.slot = 1, .kind = 3, .value = 0.068f, .max = 0.5f, .step = 0.005f}}, {}, {}},
    {22, {{.slot = 1, .kind = 2, .step = 0.05f}, {.slot = 2, .kind = 2, .value = 3.0f, .step = 0.05f}}, {}, {}},
    {23, {{.slot = 1, .kind = 10, .max = 1.0f}},
         {{0, "center fragment"}, {1, "    no shift   "}}, {}},
    {24, {{.slot = 1, .value = 1.0f}}, {}, {}},
    {25, {{.slot = 1, .kind = 2, .min = -10000.0f, .step = 0.01f}, {.slot = 2, .kind = 2, .min = -10000.0f, .step = 0.01f},
          {.slot = 3, .kind = 2, .min = -10000.0f, .step = 0.01f}}, {}, {}},
    {26, {{.slot = 1, .kind = 2, .min = -10000.0f, .step = 0.1f}, {.slot = 2, .kind = 2, .min = -10000.0f, .step = 0.1f}}, {}, {}},
    {38, {{.slot = 1, .kind = 2, .step = 0.05f}, {.slot = 2, .kind = 2, .value = 3.0f, .step = 0.05f}}, {}, {}},
    {39, {{.slot = 1, .kind = 10, .value = 1.0f, .max = 3.0f}},
         {{0, " erase screen  "}, {1, " automatic on  "}, {2, " automatic off "}, {3, "automatic off !"}}, {}},
    {40, {{.slot = 1, .kind = 10, .value = 1.0f, .min = 1.0f, .max = 10.0f}}, {}, {}},
    {52, {{.slot = 1, .kind = 10, .min = -179.0f, .max = 180.0f}}, {}, {}},
    {69, {{.slot = 1, .kind = 10, .min = -2.0f, .max = 2.0f}, {.slot = 2, .kind = 2, .min = -10000.0f, .step = 0.01f}},
         {{0, "nearest atom = "}, {1, "nearest surf.= "}, {2, "  diameter +   "}, {-1, "nearest surf.= "}, {-2, "  diameter +   "}}, {}},
    {70, {{.slot = 1, .min = -10.0f, .max = 10.0f}, {.slot = 2, .min = -10.0f, .max = 10.0f}}, {}, {}},
    {82, {{.slot = 1, .kind = 1, .value = 1.0f, .max = 10.0f, .step = 0.1f}, {.slot = 2, .kind = 1, .value = 1.0f, .max = 10.0f, .step = 0.1f},
          {.slot = 3, .kind = 1, .min = -10.0f, .max = 10.0f, .step = 0.5f}}, {}, {}},
    {84, {{.slot = 1, .value = 1000.0f}}, {}, {}},
    {85, {{.slot = 1, .kind = 10, .max = 1.0f}},
         {{0, "   white bars  "}, {1, "   black bars  "}}, {}},
};
// clang-format on

ParameterPageBlock& G() { return parameter_page; }
PageSlot& slot(int k) { return parameter_page.slots[k]; }

// The inverse of first_letter and second_letter: A to Z give 1 to 26, '#' gives 27 and '$' gives
// 28. The argument has to be one of these characters, since anything else yields a number outside
// the scheme.
int32_t letter_code(char c) {
    if (c == '#') return 27;
    if (c == '$') return 28;
    return c - 'A' + 1;
}

// Halves go away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
int32_t rounded(float v) { return saturating_trunc(std::round(v)); }

// The units digit of kind selects the member that receives the value: 0, 10, 40 or 70 store an
// integer, while 1, 2 or 3 store a real. The other member keeps its old content, so readers have
// to pick the member by kind. The value is not held to min and max here. Integers arrive as float,
// which is exact up to 16777216 in magnitude.
void set_slot(int k, int kind, float value, float min, float max, float step) {
    PageSlot& s = slot(k);
    s.kind = kind;
    if (kind % 10 == 0) {
        s.integer_value = saturating_trunc(value);
    } else {
        s.real_value = value;
    }
    s.min = min;
    s.max = max;
    s.step = step;
}
void set_integer(int k, int32_t value) { slot(k).integer_value = value; }
void set_real(int k, float value) { slot(k).real_value = value; }

// Rows are stored from index 1, so a column whose codes run 0, 1, 2 has code c in row c + 1. Code
// that later adds rows or cuts count depends on that offset.
void set_column(int c, std::initializer_list<RowSpec> rows) {
    ChoiceColumn& col = G().columns[c];
    col.count = 0;
    for (const RowSpec& r : rows) {
        // Rows beyond the capacity of a column are dropped silently.
        if (col.count == kColumnRows) break;
        ++col.count;
        col.codes[col.count] = r.code;
        col.texts[col.count] = r.text;
    }
}
// A single label row shown above the slot (no choice).
void set_label(int c, std::string_view text) {
    set_column(c, {{0, text}});
    // This has to follow set_column, which leaves count at 1; the negative count is what tells a
    // label from a column with one choice.
    G().columns[c].count = -1;
}

// Copying ends at the first row without text, so the rows of a data page must stand without gaps.
// An empty initializer gives count 0, which removes the choices an earlier page left in this
// column.
void set_data_column(int c, const RowSpec (&rows)[6]) {
    ChoiceColumn& col = G().columns[c];
    col.count = 0;
    for (const RowSpec& r : rows) {
        if (r.text.empty()) break;
        ++col.count;
        col.codes[col.count] = r.code;
        col.texts[col.count] = r.text;
    }
}

// Returns false for a page that is not in the table, and the caller then goes on to its switch.
// Columns 1 and 2 are replaced even when the page has none; column 3 and the slots that the row
// does not name are left alone.
bool apply_data_page(int32_t page) {
    for (const DataPage& d : kDataPages) {
        if (d.page != page) continue;
        for (const SlotSpec& s : d.slots) {
            if (s.slot != 0) set_slot(s.slot, s.kind, s.value, s.min, s.max, s.step);
        }
        set_data_column(1, d.column_1);
        set_data_column(2, d.column_2);
        return true;
    }
    return false;
}

// The slot count of the current command, which picks between several forms of the same page.
// atom_property_page sets it to 0 when it refuses a page.
int32_t n_slots() { return parameter_page.digits[5]; }
char second_letter() {
    const int32_t c = parameter_page.letters[2];
    // Codes 1 to 26 turn back into letters and 27 into '#'; any other code, not just 28, reads as
    // '$'.
    return c >= 1 && c <= 26 ? static_cast<char>('A' + c - 1) : (c == 27 ? '#' : '$');
}
char first_letter() {
    const int32_t c = parameter_page.letters[1];
    return c >= 1 && c <= 26 ? static_cast<char>('A' + c - 1) : (c == 27 ? '#' : '$');
}

// Whole degrees of an angle in radians, rounded away from zero past 0.766 of a degree.
int32_t whole_degrees(float radians) {
    const float d = radians * 180.0f / parameters.pi;
    // With the sign copied onto the offset both directions behave alike: 44.8 degrees becomes
    // 45.034 and gives 45, 44.7 becomes 44.934 and gives 44, and -44.8 gives -45.
    return saturating_trunc(d + std::copysign(0.234f, radians));
}

// Half the pixel range of a packed device extent.
int32_t half_range(int32_t packed) { return (limit_max(packed) - limit_min(packed)) / 2; }
// Both limits count as pixels: 0 to 639 gives 640 here, whereas half_range gives 319 for the same
// extent.
int32_t pixel_span(int32_t packed) { return limit_max(packed) - limit_min(packed) + 1; }

// ---- pages that compute ------------------------------------------------------------------

void box_of_ranges() {  // 1
    const FixedArray<float, 6>& q = packing_words.packing_range;
    float m[4] = {0, 0, 0, 0};
    // Turns each pair of limits into the margin on either side of a single unit: -0.5 to 1.5 gives
    // (2 - 1) / 2 = 0.5, and 0 to 1 gives 0. A very narrow range is held at -0.49.
    for (int i = 1; i <= 3; ++i) m[i] = std::max((q[2 * i] - q[2 * i - 1] - 1.0f) / 2.0f, -0.49f);
    const int n = std::clamp(n_slots(), 0, kPageSlots);
    for (int k = 1; k <= n; ++k) {
        // One slot shows the mean of the three margins and three slots show a margin per axis;
        // with any other count the slots show the raw limits in their stored order. Six slots also
        // get a lower minimum, because a raw limit can be well below zero.
        const float v = n == 1 ? (m[1] + m[2] + m[3]) / 3.0f : (n == 3 ? m[k] : q[k]);
        set_slot(k, 2, v, n < 6 ? -0.45f : -10.0f, 10.0f, 0.05f);
    }
}

void three_values() {  // 3
    const FixedArray<float, 3>& e = fill_gradient.box_extent;
    const int n = std::clamp(n_slots(), 0, 3);
    for (int k = 1; k <= n; ++k) {
        // A single slot stands for all three extents and shows their mean, so 1, 2 and 3 appear as
        // 2.
        const float v = n == 1 ? (e[1] + e[2] + e[3]) / 3.0f : e[k];
        set_slot(k, 1, v, 0.0f, 10.0f, 0.1f);
    }
}

// The slot count decides the meaning of slot 1: alone it is a real value, otherwise it is the
// first of three integer indices. Slots 4 and 5 start from 0 each time, not from a remembered
// value.
void direction() {  // 4
    if (n_slots() == 1) {
        set_slot(1, 2, page_memory.direction_real[1], 0.0f, 10.0f, 0.05f);
        return;
    }
    for (int k = 1; k <= 3; ++k) set_slot(k, 0, static_cast<float>(page_memory.direction_indices[k]), -100.0f, 100.0f, 1.0f);
    if (n_slots() > 3) {
        for (int k = 4; k <= 5; ++k) set_slot(k, 2, 0.0f, -100.0f, 10.0f, 0.05f);
    }
}

void hydrogens() {  // 5
    set_slot(1, 2, page_memory.hydrogen_values[1], 0.0f, 100.0f, 0.05f);
    // Any count above 1 fills slots 2 to 4 together.
    if (n_slots() > 1) {
        for (int k = 2; k <= 4; ++k) set_slot(k, 2, page_memory.hydrogen_values[k], -1.0f, 2.0f, 0.01f);
    }
    page_memory.panel_stale = -1;
}

void plane_indices() {  // 7
    for (int k = 1; k <= 3; ++k) set_slot(k, 0, static_cast<float>(page_memory.plane_indices[k]), -50.0f, 50.0f, 1.0f);
}

void line_width_cue() {  // 9
    const ParameterBlock& p = parameters;
    // With mode 0 both slots show the plain ball line width. set_real changes the value alone, so
    // the kind, range and step of slots 1 and 2 are those that set_up_catalogue_page gives the
    // pages of group B before it gets here.
    if (p.line_width_cue_mode == 0) {
        set_real(1, p.ball_line_width);
        set_real(2, p.ball_line_width);
    } else {
        set_real(1, p.line_width_cue_a);
        set_real(2, p.line_width_cue_b);
    }
    set_slot(3, 0, static_cast<float>(p.line_width_cue_mode), 0.0f, 5.0f, 1.0f);
    SFPRHR(1);
}

void two_counts() {  // 11
    set_slot(1, 0, static_cast<float>(rounded(parameters.line_work_count)), 0.0f, 25.0f, 1.0f);
    set_slot(2, 0, static_cast<float>(rounded(parameters.arrow_width_term)), 0.0f, 25.0f, 1.0f);
}

// Keeps the ratio slot 2 / slot 1 of a pair; 0 when slot 1 is 0 (slot 2 then stays).
float pair_ratio(float first, float second) { return first != 0.0f ? second / first : 0.0f; }

// The first call stores the ratio of the two counts, and later calls derive slot 2 from slot 1
// with it. Counts of 4 and 6 give 1.5, so changing slot 1 to 8 makes slot 2 12. The ratio is not
// refreshed by later calls, which therefore overwrite a slot 2 that was changed by itself.
void counts_and_ratio(bool first) {  // 13
    if (first) {
        set_slot(1, 0, static_cast<float>(rounded(parameters.text_copies_across)), 0.0f, 25.0f, 1.0f);
        set_slot(2, 0, static_cast<float>(rounded(parameters.text_copies_up)), 0.0f, 25.0f, 1.0f);
        set_slot(3, 1, parameters.character_spacing, -2.0f, 2.0f, 0.1f);
        // Taken from the rounded slot values and not from the parameters, so that the ratio agrees
        // with the counts in the slots.
        G().ratio = pair_ratio(static_cast<float>(slot(1).integer_value), static_cast<float>(slot(2).integer_value));
    } else if (G().ratio != 0.0f) {
        // The small addend keeps a product that falls just short of a whole number from being cut
        // to the number below.
        set_integer(2, saturating_trunc(static_cast<float>(slot(1).integer_value) * G().ratio + 0.001f));
    }
}

void foreign_format() {  // 27
    set_slot(1, 10, static_cast<float>(page_memory.foreign_format), 0.0f, 6.0f, 1.0f);
    set_column(1, {{0, "   SHELX file  "}, {1, "   SHELX file  "}, {2, "    CSD file   "}, {3, "   ICSD file   "},
                   {4, "   ICSD file   "}, {5, "    PDB file   "}, {6, "    CIF file   "}});
}

// Fills both slots with the middle of the value range in page_memory, with that range as their
// limits. SFELPR is called before the range is read. The caller ignores the returned bool; a
// refusal is passed on through the refused flag and the zero slot count.
bool atom_property_page(bool integer) {  // 28, 29
    int32_t k = 1;
    SFELPR(k);
    const PageMemory& m = page_memory;
    // A low limit above the high one marks an empty range. The slots are then left as they were.
    const bool empty = integer ? m.integer_low > m.integer_high : m.real_low > m.real_high;
    if (empty) {
        WRITS(kMessageNothingFound);
        G().refused = 1;
        G().digits[5] = 0;
        return false;
    }
    const AtomProperty p = page_property(G().letters[1], G().letters[2]);
    if (integer) {
        const int kind = p == AtomProperty::shade_index ? 10 : 0;
        // Integer division drops the half: limits 3 and 8 start both slots at 5.
        const auto value = static_cast<float>((m.integer_low + m.integer_high) / 2);
        for (int s = 1; s <= 2; ++s) {
            set_slot(s, kind, value, static_cast<float>(m.integer_low), static_cast<float>(m.integer_high), 1.0f);
        }
    } else {
        // Radius and bond length get two decimals and steps of 0.05; the other real properties get
        // three decimals and steps of 0.005.
        const bool fine = p != AtomProperty::radius && p != AtomProperty::bond_length;
        for (int s = 1; s <= 2; ++s) {
            set_slot(s, fine ? 3 : 2, (m.real_low + m.real_high) / 2.0f, m.real_low, m.real_high, fine ? 0.005f : 0.05f);
        }
    }
    return true;
}

void output_device(bool first) {  // 30
    // True for system codes 4 and 5, which have the ninth choice, device 8.
    const bool nine = control_block.system_code / 2 == 2;
    // Slot 1 and its column are loaded once. Slots 2 and 3 are rebuilt on every call, because they
    // depend on the device that slot 1 holds at that moment.
    if (first) {
        set_slot(1, 10, static_cast<float>(device_table.selected_device), 0.0f, nine ? 8.0f : 7.0f, 1.0f);
        set_column(1, {{0, "     screen    "}, {1, "     screen    "}, {2, "  not active   "}, {3, "     HP-GL     "},
                       {4, "  LaserJet III "}, {5, "    HP-GL/2    "}, {6, "   Postscript  "}, {7, "WindowsMetafile"},
                       {8, "Windows Printer"}});
        // Device 7 stands in row 8, so this cuts off the row of device 8, in step with the slot
        // maximum of 7.
        if (!nine) G().columns[1].count = 8;
    }
    const int32_t d = slot(1).integer_value;
    int32_t format = 1;
    // The bounds test keeps a slot value of 0, or one past the table, from being used as an index;
    // such a device gets format 1, as does an entry whose code is below 1.
    if (d >= 1 && d <= kDeviceEntries) format = std::max(device_table.entry[d].resolution_code, 1);
    set_slot(2, 40, static_cast<float>(format), 0.0f, 10000.0f, 1.0f);
    // Slot 3 and both dependent columns are reset before the switch so that nothing of the
    // previously chosen device remains. The cases then only add what their device offers; with a
    // range of 0 to 0, slot 3 has nothing to choose.
    set_slot(3, 10, 0.0f, 0.0f, 0.0f, 1.0f);
    set_column(3, {{0, "               "}});
    G().columns[2].count = 0;
    switch (d) {
        case 2:
            set_slot(2, 40, 0.0f, 0.0f, 0.0f, 1.0f);
            set_column(2, {{0, "               "}});
            break;
        case 1: {
            // The sizes offered are whole multiples of the pixel extent of the selected entry.
            const DeviceEntry& e = selected_entry();
            const int32_t w = pixel_span(e.x_limit), h = pixel_span(e.y_limit);
            set_slot(2, 10, static_cast<float>(std::max(page_memory.window_size_index, 1)), 0.0f, 8.0f, 1.0f);
            ChoiceColumn& col = G().columns[2];
            col.count = 9;
            for (int r = 0; r <= 8; ++r) {
                // Codes 0 and 1 both mean the single size. With 640 by 480 pixels, rows 1 and 2
                // read 640 x 480 and row 3 reads 1280 x 960.
                const int32_t i = std::max(r, 1);
                char text[32];
                std::snprintf(text, sizeof text, "%6d x%6d", i * w, i * h);
                col.codes[r + 1] = r;
                col.texts[r + 1] = text;
            }
            break;
        }
        case 4:
            slot(2).max = 24.0f;
            set_column(2, {{0, "150 dpi  MET A4"}, {1, "150 dpi  MET A4"}, {2, "150 dpi  MET A4"},
                           {3, "150 dpi  Letter"}, {4, "150 dpi  Letter"}});
            break;
        case 5:
        case 7:
            slot(2).max = 4.0f;
            set_column(2, {{0, "    MET  A4    "}, {1, "    MET  A4    "}, {2, "    MET  A3    "},
                           {3, "     US  A     "}, {4, "     US  B     "}});
            // Devices 5 and 7 share the paper sizes, but slot 3 opens for device 5 alone.
            if (d == 5) {
                slot(3).max = 3.0f;
                set_column(3, {{0, " Rot  0; Paper "}, {1, " Rot 90; Paper "}, {2, " Rot  0; Trans "}, {3, " Rot 90; Trans "}});
            }
            break;
        case 3:
        case 6:
        case 8:
            slot(2).max = d == 6 ? 14.0f : 24.0f;
            set_column(2, {{0, "Def.Res. MET A4"}, {1, "Def.Res. MET A4"}, {2, "Def.Res. MET A3"},
                           {3, "Def.Resol. US A"}, {4, "Def.Resol. US B"}});
            if (d == 3) {
                slot(3).max = 2.0f;
                set_column(3, {{0, "  HP-Plotter   "}, {1, "  HP-Printer   "}, {2, "  Tranparenc.  "}});
            } else if (d == 6) {
                slot(3).max = 2.0f;
                set_column(3, {{0, "      EPS      "}, {1, "   Postscript  "}, {2, "  EPS / rot 90 "}});
            }
            break;
        default:
            break;
    }
}

void tiles() {  // 31
    // Tiles count from 0, so an enhancement factor of 3 allows columns and rows 0 to 2.
    const auto top = static_cast<float>(panel_state.enhancement_factor - 1);
    set_slot(1, 10, static_cast<float>(panel_state.tile_column), 0.0f, top, 1.0f);
    set_slot(2, 10, static_cast<float>(panel_state.tile_row), 0.0f, top, 1.0f);
}

void colours_page(bool first) {  // 34
    ParameterPageBlock& g = G();
    // The page has three forms: two slots with digits[1] below 5 are a grid of page cells, two
    // slots otherwise are the parts of the main colour hue word, and any other count is a choice
    // between two pairs of contrast or colour settings.
    if (n_slots() == 2 && g.digits[1] < 5) {
        if (first) {
            set_slot(1, 0, static_cast<float>(page_memory.page_cells[1]), 1.0f, 22.0f, 1.0f);
            set_slot(2, 0, static_cast<float>(page_memory.page_cells[2]), 1.0f, 18.0f, 1.0f);
        } else {
            // Never more than 250 page cells.
            slot(2).max = static_cast<float>(std::min(250 / std::max(slot(1).integer_value, 1), 18));
            // Each maximum follows from the other slot, and both are worked out before either
            // value is cut. 20 by 18 gives limits of 250 / 20 = 12 for slot 2 and 250 / 18 = 13
            // for slot 1, so the grid becomes 13 by 12. The inner max with 1 prevents a division
            // by zero.
            slot(1).max = static_cast<float>(std::min(250 / std::max(slot(2).integer_value, 1), 22));
            for (int k = 1; k <= 2; ++k) {
                slot(k).integer_value = std::min(slot(k).integer_value, static_cast<int32_t>(slot(k).max));
            }
        }
        return;
    }
    if (n_slots() == 2) {
        // Two numbers are packed in one word: 60120 gives -60 in slot 1 and 120 in slot 2. Slot 1
        // is never positive, while slot 2 takes the sign of the word because the remainder keeps
        // it: -60120 gives -60 and -120.
        const int32_t p = parameters.main_colour_hue_word;
        set_slot(1, 0, static_cast<float>(-(std::abs(p) / 1000)), -178.0f, 0.0f, 2.0f);
        set_slot(2, 0, static_cast<float>(p % 1000), -178.0f, 180.0f, 2.0f);
        set_label(2, "  Main Colours ");
        return;
    }
    if (first) {
        set_slot(1, 10, 2.0f, 2.0f, 3.0f, 1.0f);
        set_column(1, {{2, " contrast par. "}, {3, " hue/sat param."}});
        slot(2).max = 50.0f;
        slot(3).max = 50.0f;
    }
    // Slots 2 and 3 are read again from the parameters on each call, so changing the choice in
    // slot 1 replaces both values and their labels. Choice 2, the starting value, takes the else
    // branch.
    if (slot(1).integer_value == 3) {
        set_integer(2, parameters.warm_tint);
        set_integer(3, parameters.saturation_boost);
        set_label(2, " reddish stain ");
        set_label(3, " saturat. gain ");
    } else {
        set_integer(2, parameters.lightness_floor);
        set_integer(3, parameters.lightness_margin);
        set_label(2, " contr at light");
        set_label(3, " contr at dark ");
    }
}

void cell_display() {  // 36
    if (n_slots() == 1) {
        const int32_t mode = parameters.cell_display_mode;
        // Modes 0 and 1 change places between the parameter and the slot, and 2 and above pass
        // through: stored mode 0 shows as 1, "displ. no edges". Code that takes the slot value
        // back has to apply the same swap.
        set_slot(1, 10, static_cast<float>(mode < 2 ? 1 - mode : mode), 0.0f, 4.0f, 1.0f);
        set_column(1, {{0, "displ.all edges"}, {1, "displ. no edges"}, {2, "cell edges only"}, {3, " modulo 1 cell "},
                       {4, "  tripod only  "}});
        return;
    }
    slot(1).kind = 10;
    slot(1).max = 12.0f;
    slot(2).kind = 10;
    slot(2).max = 12.0f;
}

void stereo() {  // 37
    const int32_t flag = parameters.stereo_code < 0 ? -1 : parameters.stereo_code;
    set_slot(1, 10, static_cast<float>(flag), 0.0f, 2.0f, 1.0f);
    set_column(1, {{0, "   no stereo   "}, {1, "  left stereo  "}, {2, " right stereo  "}});
    // An angle that is practically zero is replaced by 0.044 radians, so slot 2 then starts at
    // about 2.5 degrees.
    const float angle = parameters.stereo_angle < 0.001f ? 0.044f : parameters.stereo_angle;
    set_slot(2, 1, angle * 180.0f / parameters.pi, 0.0f, 5.0f, 0.1f);
}

void darkness() {  // 42
    const ParameterBlock& p = parameters;
    if (n_slots() == 1) {
        set_slot(1, 1, p.darkness, 0.0f, 10.0f, 0.1f);
        return;
    }
    set_slot(1, 1, p.colour_cue_a, 0.0f, 10.0f, 0.1f);
    set_slot(2, 1, p.colour_cue_b, 0.0f, 10.0f, 0.1f);
    set_slot(3, 0, static_cast<float>(p.colour_cue_mode), 0.0f, 5.0f, 1.0f);
    SFPRHR(1);
}

// Works like counts_and_ratio, but on real widths: 1.0 and 1.5 give a ratio of 1.5, and slot 1 at
// 2.0 then puts 3.001 in slot 2. If the first width is 0 the ratio is 0, and slot 2 stays
// independent of slot 1.
void widths(bool first, float a, float b, float min, float max, bool third) {  // 43, 49
    if (first) {
        set_slot(1, 1, a, min, max, 0.1f);
        set_slot(2, 1, b, min, max, 0.1f);
        G().ratio = pair_ratio(a, b);
        if (third) set_slot(3, 1, parameters.label_distance_factor, 0.0f, 5.0f, 0.1f);
    } else if (G().ratio != 0.0f) {
        set_real(2, slot(1).real_value * G().ratio + 0.001f);
    }
}

// The scale factor and the margins are read between the two FACBER calls; a further scale value
// for this page should be read inside the same pair.
void magnification() {  // 46
    FACBER(1);
    if (n_slots() == 1) {
        set_slot(1, 1, scale_factor(), 0.0f, 10.0f, 0.1f);
    } else {
        set_slot(1, 10, static_cast<float>(parameters.magnification_flag), -1.0f, 0.0f, 1.0f);
        set_column(1, {{-1, " optimize + fix"}, {0, "    optimize   "}});
        set_slot(2, 1, scale_words.margin_x, -5.0f, 10.0f, 0.1f);
        set_slot(3, 1, scale_words.margin_y, 0.0f, 10.0f, 0.1f);
    }
    FACBER(2);
}

void shading_density() {  // 47
    const ParameterBlock& p = parameters;
    if (n_slots() == 1) {
        const int32_t s = p.shading_density_setting;
        // The slot lies one step nearer to zero than the stored setting: 5 shows as 4 and -3 as
        // -2, while -1, 0 and 1 all show as 0.
        set_slot(1, 0, static_cast<float>(s < 0 ? s + 1 : std::max(s - 1, 0)), -3.0f, 16.0f, 1.0f);
        return;
    }
    // Truncation after the subtraction gives nearly the same offset of one: 5.0 becomes 4.234 and
    // shows as 4, and 5.8 becomes 5.034 and shows as 5.
    set_slot(1, 0, static_cast<float>(saturating_trunc(p.density_cue_a - 0.766f)), 0.0f, 16.0f, 1.0f);
    set_slot(2, 0, static_cast<float>(saturating_trunc(p.density_cue_b - 0.766f)), 0.0f, 16.0f, 1.0f);
    set_slot(3, 0, static_cast<float>(p.density_cue_mode), 0.0f, 5.0f, 1.0f);
    SFPRHR(1);
}

void rotation_display() {  // 51
    set_slot(1, 10, static_cast<float>(page_memory.display_state), 0.0f, 4.0f, 1.0f);
    set_column(1, {{0, "   wire model  "}, {1, "  quick drawg. "}, {2, "    outlines   "}, {3, "  std. shaded  "},
                   {4, "  commd. file  "}});
    set_slot(2, 10, static_cast<float>(page_memory.sequence_variant), 0.0f, 2.0f, 1.0f);
    set_column(2, {{0, "      none     "}, {1, "  non-H atoms  "}, {2, " group $ atoms "}});
}

void grid_spacing() {  // 54
    // The word holds the spacing in hundredths in its last four digits, and the digit above them
    // gives the sign: 10250 shows as 2.5 and 250 as -2.5. The digits from 100000 upwards are the
    // third slot of page 60.
    const int32_t g = parameters.grid_line_code;
    const int32_t m = (g / 10000) % 10;
    const float f = static_cast<float>(g % 10000) / 100.0f;
    set_slot(1, 1, m == 0 ? -f : f, -10.0f, 10.0f, 0.1f);
}

void main_colour_definition(bool first) {  // 55
    // On the first call the slots keep what they hold. Later calls load hue and saturation for the
    // colour number in slot 1, and a number outside the table changes nothing.
    if (first) return;
    const int32_t c = slot(1).integer_value;
    if (c < 1 || c > kMainColourTable) return;
    set_integer(2, colour_tables.hue[c]);
    set_integer(3, colour_tables.saturation[c]);
}

void picture_angle() {  // 56
    // Only the last two digits count, without the sign: 27 gives 2, 180 degrees, in slot 1 and 7
    // in slot 2. The remainder by 4 maps tens digits above 3 back onto the four quarter turns.
    const int32_t a = std::abs(parameters.label_word_2) % 100;
    set_slot(1, 10, static_cast<float>((a / 10) % 4), 0.0f, 3.0f, 1.0f);
    set_column(1, {{0, "    0 Degrees  "}, {1, "   90 Degrees  "}, {2, "  180 Degrees  "}, {3, "  270 Degrees  "}});
    set_slot(2, 10, static_cast<float>(a % 10), 0.0f, 9.0f, 1.0f);
}

void light_angles(int first_angle) {  // 57, 60
    for (int k = 1; k <= 2; ++k) {
        // first_angle counts from 1 but the array from 0: page 57 passes 1 and reads elements 0
        // and 1, page 60 passes 4 and reads elements 3 and 4.
        set_slot(k, 10, static_cast<float>(whole_degrees(control_block.light_angles[first_angle + k - 2])), -179.0f, 180.0f, 1.0f);
    }
}

void shading_choice(bool first) {  // 58
    const ParameterBlock& p = parameters;
    if (first) {
        // The value 0 lies below the minimum on purpose of the switch below: it matches no case,
        // so slot 2 stays at 0 until a choice from 1 to 6 is in slot 1.
        set_slot(1, 10, 0.0f, 1.0f, 6.0f, 1.0f);
        set_slot(2, 0, 0.0f, 0.0f, 0.0f, 1.0f);
        set_column(1, {{1, " dots/ColSteps "}, {2, " bond shading  "}, {3, "   dithering   "}, {4, "   rendering   "},
                       {5, "   rim width   "}, {6, " pelluc.random "}});
    }
    ChoiceColumn& col2 = G().columns[2];
    switch (slot(1).integer_value) {
        case 1:
            set_slot(2, 10, static_cast<float>(p.shading_code), 0.0f, 2.0f, 1.0f);
            set_column(2, {{0, "      dots     "}, {1, "  colour steps "}, {2, " for lines too "}});
            break;
        case 2:
            set_slot(2, 10, static_cast<float>(p.hatch_style), 0.0f, 3.0f, 1.0f);
            set_column(2, {{0, "  horiz./vert. "}, {1, "  h/v; smooth  "}, {2, "  parall. axis "}, {3, "parall.; smooth"}});
            break;
        case 3: {
            set_slot(2, 10, static_cast<float>(p.dot_pattern), 0.0f, 7.0f, 1.0f);
            set_column(2, {{0, "  random plus  "}, {1, "     random    "}});
            // set_column has left count at 2, for codes 0 and 1; the loop fills rows 3 to 8 with
            // codes 2 to 7.
            col2.count = 8;
            for (int code = 2; code <= 7; ++code) {
                FixedText<15> t("   regular     ");
                // The letter repeats every three codes and a 2 marks the second round: codes 2, 3,
                // 4 read A, B, C and codes 5, 6, 7 read A2, B2, C2.
                t.at(12) = static_cast<char>('A' + (code - 2) % 3);
                if (code >= 5) t.at(13) = '2';
                col2.codes[code + 1] = code;
                col2.texts[code + 1] = t;
            }
            break;
        }
        case 4:
            set_slot(2, 10, static_cast<float>(p.depth_intensity_switch), 0.0f, 2.0f, 1.0f);
            set_column(2, {{0, "   \"realistic\" "}, {1, "depth dependent"}, {2, " depth Z range "}});
            break;
        case 5:
            set_slot(2, 10, static_cast<float>(p.outline_line_count_setting), 0.0f, 6.0f, 1.0f);
            set_label(2, "  line width   ");
            break;
        case 6:
            set_slot(2, 10, static_cast<float>(p.raster_jitter_code), 0.0f, 3.0f, 1.0f);
            set_column(2, {{0, " fully regular "}, {1, " part.ly random"}, {2, "  random pos.  "}, {3, "      both     "}});
            break;
        default:
            break;
    }
}

void label_placement() {  // 65
    const int32_t p = parameters.label_placement_word;
    // The word is read in decimal digits: 1221 gives 21 in slot 1, "mixed  level 1", then q = 12,
    // which splits into 1 for numbers in () and 2 for vertical. A negative word goes to slot 1
    // undivided.
    const int32_t q = std::abs(p) / 100;
    set_slot(1, 50, static_cast<float>(p < 0 ? p : p % 100), -2.0f, 25.0f, 1.0f);
    set_column(1, {{-2, "cursor, no ovlp"}, {-1, "cursor + ovrlap"}, {0, " det by program"}, {1, " inside level 1"},
                   {10, " fix at center "}, {11, " outsde level 1"}, {20, " fix at center "}, {21, " mixed  level 1"}});
    set_slot(2, 10, static_cast<float>(q / 10), 0.0f, 3.0f, 1.0f);
    set_column(2, {{0, "  no brackets  "}, {1, "  numbers in ()"}, {2, "  numbers in []"}, {3, "  numbers in {}"}});
    set_slot(3, 10, static_cast<float>(q % 10), 0.0f, 2.0f, 1.0f);
    set_column(3, {{0, "    variable   "}, {1, "   horizontal  "}, {2, "    vertical   "}});
}

void drawing_limits() {  // 66
    const ParameterBlock& p = parameters;
    const bool x = second_letter() == 'X';
    // The same two slots show either the page cell limits or the drawing window, for x when the
    // second letter is X and for y otherwise.
    const bool cells = page_memory.page_cell_flag != 0;
    const float lo = x ? (cells ? p.page_cell_low_x : p.window_x_lo) : (cells ? p.page_cell_low_y : p.window_y_lo);
    const float hi = x ? (cells ? p.page_cell_high_x : p.window_x_hi) : (cells ? p.page_cell_high_y : p.window_y_hi);
    set_slot(1, 1, lo, 0.0f, 10000.0f, 0.1f);
    set_slot(2, 1, hi, 0.0f, 10000.0f, 0.1f);
}

void plot_shift() {  // 71
    // All three slots start with the range 0 to 0, so a device that is neither a screen nor
    // PostScript offers no shift.
    for (int k = 1; k <= 3; ++k) set_slot(k, 0, 0.0f, 0.0f, 0.0f, 1.0f);
    const int32_t s = device_table.selected_device;
    const DeviceKind kind = kind_of_device_number(s);
    if (kind == DeviceKind::screen) {
        const DeviceEntry& e = device_table.entry[s];
        const auto hx = static_cast<float>(half_range(e.x_limit)), hy = static_cast<float>(half_range(e.y_limit));
        // On a screen the shift is in pixels, up to half the extent either way: 0 to 639 allows
        // -319 to 319.
        slot(1).min = -hx;
        slot(1).max = hx;
        slot(2).min = -hy;
        slot(2).max = hy;
    } else if (kind == DeviceKind::postscript) {
        set_slot(1, 2, 0.0f, -10.0f, 10.0f, 0.1f);
        set_slot(2, 2, 0.0f, -10.0f, 10.0f, 0.1f);
        set_slot(3, 0, 6.0f, 6.0f, 6.0f, 1.0f);
    }
}

void unrolling() {  // 72
    // The arguments of the last unrolling, as it keeps them.
    set_slot(1, 10, static_cast<float>(panel_state.rolling_kind), 0.0f, 3.0f, 1.0f);
    set_slot(2, 10, static_cast<float>(panel_state.rolling_mode), 0.0f, 3.0f, 1.0f);
    set_column(1, {{0, "    cylinder   "}, {1, "     sphere    "}, {2, "  cyl./adj.r[i]"}, {3, "  sph./adj.r[i]"}});
    set_column(2, {{0, " R-var,  Z-var "}, {1, " R-fix,  Z-var "}, {2, " R-var,  Z-fix "}, {3, " R-fix,  Z-fix "}});
    // The radius is kept in thousandths, so 2500 shows as 2.5.
    set_slot(3, 1, static_cast<float>(panel_state.rolling_radius) / 1000.0f, 0.0f, 10000.0f, 0.1f);
}

// File category of a file command: 1 InpData ... 9 Echo.
int32_t file_category() { return file_category_of(first_letter(), second_letter()); }

// "TIFF" and ".pcx" change places in a text when PCX comes first.
FixedText<15> ordered(std::string_view text) {
    FixedText<15> t(text);
    // An order of 0 leaves the texts as written.
    if (G().format_order == 0) return t;
    std::string s(t.full());
    const std::size_t a = s.find("TIFF");
    const std::size_t b = s.find(".pcx");
    // At most one name is replaced, and the else keeps a fresh ".pcx" from being turned back. Both
    // names have four characters, so the text keeps its width: "r. TIFF transp." becomes "r. .pcx
    // transp.".
    if (a != std::string::npos) s.replace(a, 4, ".pcx");
    else if (b != std::string::npos) s.replace(b, 4, "TIFF");
    t = s;
    return t;
}

void file_options(int32_t page) {  // 73-79
    // These two choices, -1 and 0, hold for page 73 as they stand; the other pages widen the range
    // and replace the column afterwards, but keep the value read here.
    set_slot(1, 10, static_cast<float>(page_memory.file_modes[file_category()]), -1.0f, 0.0f, 1.0f);
    set_column(1, {{-1, "use Prefx/Suffx"}, {0, "    use file   "}});
    switch (page) {
        case 74:
            slot(1).max = 1.0f;
            set_column(1, {{-1, "use Prefx/Suffx"}, {0, "    use file   "}, {1, "ignore symm/par"}});
            break;
        case 75:
            slot(1).max = 1.0f;
            set_column(1, {{-1, "use Prefx/Suffx"}, {0, "Cartes. coord.s"}, {1, "Xtallgr.coord.s"}});
            break;
        case 76:
            slot(1).min = -5.0f;
            slot(1).max = 2.0f;
            set_column(1, {{-1, "  Px/Sx HP-GL  "}, {0, " new printer f."}, {1, " old printer f."}, {2, " special action"},
                           {-2, "Suffix LaserJet"}, {-3, " Suffix HP-GL/2"}, {-4, "Suffix Postscr."}, {-5, "  Suffix WMF   "}});
            break;
        case 77: {
            slot(1).kind = 80;
            slot(1).max = 12.0f;
            set_column(1, {{-1, "use Prefx/Suffx"}, {0, " restore TIFF  "}, {1, " restore .pcx  "}, {2, " restore .GVR  "},
                           {10, "r. TIFF transp."}, {11, "r. .pcx transp."}, {12, "r. .GVR transp."}});
            ChoiceColumn& c = G().columns[1];
            // Only the texts change places. The codes stay in their rows, so with the other format
            // order code 0 carries the .pcx text.
            for (int r = 1; r <= c.count; ++r) c.texts[r] = ordered(c.texts[r].full());
            break;
        }
        case 78: {
            // Range and rows have to agree: the column lists the codes from -3 to 3 in its own
            // order, with the negative ones after the positive.
            slot(1).min = -3.0f;
            slot(1).max = 3.0f;
            set_column(1, {{-1, "use Prefx/Suffx"}, {0, "save as TIFF f."}, {1, "save as .pcx f."}, {2, "save as .GVR f."},
                           {3, " unpacked .GVR "}, {-2, "  use Suffix 2 "}, {-3, "   Suffix GVR  "}});
            ChoiceColumn& c = G().columns[1];
            for (int r = 1; r <= c.count; ++r) c.texts[r] = ordered(c.texts[r].full());
            break;
        }
        case 79:
            slot(1).min = -3.0f;
            slot(1).max = 6.0f;
            set_column(1, {{-1, "use Prefx/Suffx"}, {0, "SHELX - no Symm"}, {1, " use SHELX file"}, {2, " use CSD file  "},
                           {3, " use ICSD file "}, {4, " use ICSD (STN)"}, {5, " use PDB file  "}, {6, " use CIF file  "},
                           {-2, "Suffix CSD file"}, {-3, " Suffix ICSD f."}});
            break;
        default:
            break;
    }
}

void pattern() {  // 83
    set_slot(1, 10, static_cast<float>(page_memory.pattern_mode), 0.0f, 4.0f, 1.0f);
    set_column(1, {{0, "   3D pattern  "}, {1, "   2D pattern  "}, {2, " 2D for plotter"}, {3, "      free     "},
                   {4, "      free     "}});
    set_slot(2, 60, static_cast<float>(page_memory.pattern_number), 1.0f, 55.0f, 1.0f);
}

void user_field_page() {  // 86
    const UserFieldBlock& u = user_fields;
    // Proposes the number after the remembered one and wraps to the first after the last. The max
    // in the next statement covers a remembered number that lies below the valid range.
    int32_t next = u.remembered_number + 1;
    if (next > kLastUserFieldNumber) next = kFirstUserFieldNumber;
    set_slot(1, 10, static_cast<float>(std::max(next, kFirstUserFieldNumber)), static_cast<float>(kFirstUserFieldNumber),
             static_cast<float>(kLastUserFieldNumber), 1.0f);
    if (n_slots() > 1) {
        set_slot(2, 10, static_cast<float>(u.remembered_colour), 1.0f, static_cast<float>(parameters.main_colour_count), 1.0f);
        set_slot(3, 10, static_cast<float>(u.remembered_step), 0.0f, static_cast<float>(parameters.colour_steps), 1.0f);
    }
}

}  // namespace

// The span points into a constant table of static lifetime, so callers may keep it.
std::span<const PageCommand> page_commands() { return std::span<const PageCommand>(kPageCommands); }

// Takes letter codes, not characters: 20 and 20, for T T, give page 80. Several pairs may lead to
// one page, and a pair that is not in the table gives kPageWithoutSlots.
int32_t catalogue_page(int32_t group_code, int32_t letter_code_2) {
    for (const PageCommand& c : kPageCommands) {
        if (letter_code(c.group) == group_code && letter_code(c.letter) == letter_code_2) return c.page;
    }
    return kPageWithoutSlots;
}

// Serves the groups F and C, whose second letters mean different things: code 1 is the label
// number in group F but the radius in group C. atom_property_page uses the result to choose
// decimals and steps.
AtomProperty page_property(int32_t group_code, int32_t letter_code_2) {
    if (group_code == letter_code('F')) {
        switch (letter_code_2) {
            case 1: return AtomProperty::label_number;   // F A
            case 3: return AtomProperty::shade_index;    // F C
            case 4: return AtomProperty::radius;         // F D
            case 5: return AtomProperty::label_group;    // F E
            case 7: return AtomProperty::cartesian_x;    // F G
            case 8: return AtomProperty::cartesian_y;
            case 9: return AtomProperty::cartesian_z;
            case 10: return AtomProperty::fraction_a;    // F J
            case 11: return AtomProperty::fraction_b;
            case 12: return AtomProperty::fraction_c;
            case 13: return AtomProperty::bond_radius_fraction;  // F M
            case 14: return AtomProperty::bond_length;   // F N
            default: return AtomProperty::none;
        }
    }
    if (group_code == letter_code('C')) {
        switch (letter_code_2) {
            case 1:                                       // C A
            case 18: return AtomProperty::radius;         // C R
            case 2: return AtomProperty::bond_radius;     // C B
            case 3: return AtomProperty::main_colour;     // C C
            case 19: return AtomProperty::packed_shade;   // C S
            default: return AtomProperty::none;
        }
    }
    return AtomProperty::none;
}

bool integer_property(AtomProperty p) {
    // These are the three properties behind F A, F C and F E, the commands of page 28; a property
    // added to that page has to be added here too.
    return p == AtomProperty::shade_index || p == AtomProperty::label_group || p == AtomProperty::label_number;
}

// Writes the page into parameter_page. Pages that ignore `first` are reloaded completely on every
// call, so a repeated call discards values changed in their slots in the meantime.
void set_up_catalogue_page(int32_t page, bool first) {
    ParameterPageBlock& g = G();
    // Stored before page 26 may be redirected below, so the block still names page 26 when the
    // layout of page 22 is used.
    g.page = page;
    // The line-width commands start from two width slots.
    if (first_letter() == 'B' && page != 11 && page != 13) {
        // Pages 9, 10 and 12 set only the values of these slots afterwards and take kind, range
        // and step from here, so this has to come before the switch.
        set_slot(1, 1, 0.0f, 0.0f, 10.0f, 0.1f);
        set_slot(2, 1, 0.0f, 0.0f, 10.0f, 0.1f);
    }
    // Has to precede the table lookup, because both pages are data pages.
    if (page == 26 && g.digits[7] != 0) page = 22;
    if (apply_data_page(page)) return;
    const ParameterBlock& p = parameters;
    switch (page) {
        case 1: box_of_ranges(); break;
        case 3: three_values(); break;
        case 4: direction(); break;
        case 5: hydrogens(); break;
        case 7: plane_indices(); break;
        case 9: line_width_cue(); break;
        case 10: set_real(1, p.ball_line_width); break;
        case 11: two_counts(); break;
        case 12: set_real(1, p.stick_line_width); break;
        case 13: counts_and_ratio(first); break;
        case 27: foreign_format(); break;
        case 28: atom_property_page(true); break;
        case 29: atom_property_page(false); break;
        case 30: output_device(first); break;
        case 31: tiles(); break;
        case 32:
            set_integer(1, p.shading_code);
            SFPRHR(2);
            break;
        case 33: set_slot(1, 1, p.section_offset, -1000.0f, 10000.0f, 0.1f); break;
        case 34: colours_page(first); break;
        case 35:
            set_integer(1, p.shading_code);
            SFPRHR(-2);
            // Set after the SFPRHR call, so that this minimum stands whatever the call leaves in
            // the slot.
            slot(1).min = -1.0f;
            break;
        case 36: cell_display(); break;
        case 37: stereo(); break;
        case 41: set_slot(1, 2, p.contrast, 0.0f, 2.0f, 0.05f); break;
        case 42: darkness(); break;
        case 43: widths(first, p.width_parameter_1, p.width_parameter_2, -5.0f, 5.0f, true); break;
        case 44:
            set_slot(1, 2, p.code37_second, 0.0f, 1.0f, 0.05f);
            set_slot(2, 1, p.code37_first, 0.0f, 5.0f, 0.1f);
            break;
        case 45:
            set_slot(1, 1, p.label_size, -5.0f, 5.0f, 0.1f);
            set_slot(2, 2, p.label_size_2, 0.0f, 1.5f, 0.01f);
            break;
        case 46: magnification(); break;
        case 47: shading_density(); break;
        case 48:
            set_slot(1, 1, p.code35_value, 0.0f, 2.0f, 0.1f);
            set_slot(2, 1, p.shadow_depth_limit, 0.0f, 200.0f, 5.0f);
            break;
        case 49: widths(first, p.text_size_x, p.text_size_y, 0.0f, 10.0f, false); break;
        case 50:
            set_slot(1, 1, page_memory.depth_slab[1], 0.0f, 10000.0f, 0.1f);
            set_slot(2, 1, page_memory.depth_slab[2], -5.0f, 5.0f, 0.1f);
            break;
        case 51: rotation_display(); break;
        case 53:
            set_slot(1, 0, static_cast<float>(p.dash_period), 0.0f, 20.0f, 1.0f);
            set_slot(2, 0, static_cast<float>(p.dash_length), 0.0f, 20.0f, 1.0f);
            break;
        case 54: grid_spacing(); break;
        case 55: main_colour_definition(first); break;
        case 56: picture_angle(); break;
        case 57: light_angles(1); break;
        case 58: shading_choice(first); break;
        case 59:
            set_slot(1, 1, picture_origin_x(), -10000.0f, 10000.0f, 0.1f);
            set_slot(2, 1, picture_origin_y(), -10000.0f, 10000.0f, 0.1f);
            break;
        case 60:
            light_angles(4);
            // The leading digit of the word whose lower digits grid_spacing shows on page 54:
            // 110250 gives 1 here.
            set_slot(3, 10, static_cast<float>(p.grid_line_code / 100000), 0.0f, 1.0f, 1.0f);
            set_column(3, {{0, "     fixed     "}, {1, "  random-like  "}});
            break;
        case 61:
            set_slot(1, 3, device_table.line_width, 0.001f, 0.1f, 0.001f);
            set_slot(2, 0, static_cast<float>(device_table.raster_step), 1.0f, 50.0f, 1.0f);
            break;
        case 62:
            // The flag is shifted by 10 to match the codes of the column: 0 shows as 10, shadows
            // on, and 1 as 11, shadows off.
            set_slot(1, 10, static_cast<float>(10 + p.shading_code_flag), 10.0f, 11.0f, 1.0f);
            set_column(1, {{10, " shadows on  ! "}, {11, " shadows off ! "}});
            break;
        case 63: set_slot(1, 1, p.taper_parameter, -1.0f, 1.0f, 0.1f); break;
        case 64: {
            const int32_t d = rounded(p.viewing_distance);
            // The sign carries the perspective flag: a distance of 57.6 with a negative flag shows
            // as -58.
            set_slot(1, 0, static_cast<float>(p.perspective_flag < 0 ? -d : d), -10000.0f, 10000.0f, 1.0f);
            break;
        }
        case 65: label_placement(); break;
        case 66: drawing_limits(); break;
        case 67:
            // Far-away window limits are drawn in to -10000 and 10000 for display; the parameters
            // themselves are not changed.
            set_slot(1, 1, std::max(p.window_z_lo, -10000.0f), -100000.0f, 10000.0f, 0.1f);
            set_slot(2, 1, std::min(p.window_z_hi, 10000.0f), -100000.0f, 10000.0f, 0.1f);
            break;
        case 68: {
            // T S takes three values, while T X, T Y and T Z take one; all start at 0.
            const int m = second_letter() == 'S' ? 3 : 1;
            for (int k = 1; k <= m; ++k) set_slot(k, 2, 0.0f, -10000.0f, 10000.0f, 0.01f);
            break;
        }
        case 71: plot_shift(); break;
        case 72: unrolling(); break;
        case 73: case 74: case 75: case 76: case 77: case 78: case 79: file_options(page); break;
        case 80: case 81:
            set_slot(1, 1, page_memory.text_position[1], -100.0f, 100.0f, 0.1f);
            set_slot(2, 1, page_memory.text_position[2], -100.0f, 100.0f, 0.1f);
            break;
        case 83: pattern(); break;
        case 86: user_field_page(); break;
        // A page without a case changes no slots beyond the common preparation above.
        default: break;
    }
}

// The second letter decides, except for R, where the group matters: A R gives 1 and U R gives 8. A
// letter without a case falls back to category 4, the same as C.
int32_t file_category_of(char first, char second) {
    switch (second) {
        case 'I': return 1;
        case 'R': return first == 'A' ? 1 : 8;
        case 'X': return 2;
        case 'O': return 3;
        case 'C': return 4;
        case 'P': return 5;
        case 'W': return 6;
        case 'S': return 7;
        case 'E': return 9;
        default: return 4;
    }
}

}  // namespace gittron
