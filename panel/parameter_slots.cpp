/*
 * Turns clicks on a parameter page into slot codes, steps the slot values by them and writes the
 * values as text behind the command. The signed code from slot_action is split again by step_slot
 * into slot, direction and speed, while slot_position looks the same layout table up the other way
 * round. The values live in parameter_page, whose texts are renewed both on stepping and on
 * writing.
 */
#include "panel/parameter_slots.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "panel/input_line.hpp"
#include "panel/panel_block.hpp"
#include "shell/messages.hpp"

namespace gittron {

namespace {

int32_t slot_count() {
    const int32_t n = panel_block.digits[5];
    // A count digit of 7 stands for three slots; slot_position and slot_action map 7 the same way,
    // so the three must change together.
    return n == 7 ? 3 : std::clamp(n, 0, kSlots);
}

// Digit-coded values: the units and tens step separately; every units digit above the limit
// is skipped in the direction of the step, so that stepping down never comes back up.
int32_t digit_rule(int32_t v, int32_t d, int32_t t, int32_t slot1) {
    // Example with t = 3: 13 steps up to 14, whose 4 is over the limit, giving 20; 20 steps down
    // to 19, giving 13.
    const int32_t limit = std::min(t, 5);
    int32_t u = v % 10, h = v / 10;
    const bool skipping = t == 4 && slot1 == 4;
    auto skip = [&] {
        if (u == 2) u = d > 0 ? 3 : 1;
        if (u == 4) u = d > 0 ? 5 : 3;
    };
    if (skipping) {
        skip();
        // With 2 and 4 skipped, 23 steps up to 24, becomes 25 and starts again at 0.
        if (h == 2 && u == 5) return 0;
    }
    if (u > limit) {
        if (d > 0) {
            u = 0;
            h += 1;
        } else {
            u = limit;
            if (skipping) skip();  // the highest units digit may be one that is skipped
        }
    }
    // Rule 6 has no units digit 0: 15 up gives 16, 20, then 21; 21 down gives 20, then 15.
    if (t == 6 && u == 0) {
        if (d > 0) {
            u = 1;
        } else {
            u = 5;
            h -= 1;
        }
    }
    return 10 * h + u;
}

}  // namespace

namespace {

// Slots in the three blocks of rows 2 and 3, by the number of slots.
constexpr int32_t kBlocks[7][2][3] = {
    {{0, 0, 0}, {0, 0, 0}}, {{1, 0, 0}, {0, 0, 0}}, {{1, 2, 0}, {0, 0, 0}}, {{1, 2, 3}, {0, 0, 0}},
    {{1, 2, 3}, {0, 0, 4}}, {{1, 2, 4}, {0, 3, 5}}, {{1, 3, 5}, {2, 4, 6}},
};
constexpr int32_t kBlockStart[3] = {15, 29, 43};

}  // namespace

bool slot_position(int32_t n, int32_t s, int32_t& row, int32_t& start) {
    if (n == 7) n = 3;
    if (n < 1 || n > kSlots) return false;
    for (int r = 0; r < 2; ++r)
        for (int b = 0; b < 3; ++b)
            if (kBlocks[n][r][b] == s) {
                row = r + 2;
                start = kBlockStart[b];
                return true;
            }
    return false;
}

int32_t slot_action(int32_t n, int32_t r, int32_t q) {
    if (n == 7) n = 3;
    if (n < 1 || n > kSlots || r < 2 || r > 3) return 0;
    for (int b = 0; b < 3; ++b) {
        // o counts the ten columns of a block from 1. For n = 5, r = 3, q = 37 the second block
        // gives o = 9 and slot 3, so the result is 3, one step up.
        const int32_t o = q - kBlockStart[b] + 1;
        if (o < 1 || o > 10) continue;
        const int32_t s = kBlocks[n][r - 2][b];
        if (s == 0) return 0;
        if (o == 1) return -10 - s;
        if (o == 2) return -s;
        if (o <= 8) return 100 + s;
        return o == 9 ? s : s + 10;
    }
    return 0;
}

void step_slot(int32_t code) {
    ParameterPage& p = parameter_page;
    const int32_t a = std::abs(code);
    const int32_t s = a % 10;
    if (s < 1 || s > kSlots) return;
    ParameterSlot& slot = p.slots[s];
    float d = slot.step;
    if (code < 0) d = -d;
    if (a > 9 && slot.fast_factor != 0) d *= static_cast<float>(slot.fast_factor);
    if (a > 99) d = 0.0f;
    const bool wrap = slot.kind / 10 != 0;
    if (slot.kind % 10 == 0) {
        // Added in 64 bits so that a step near the end of the 32-bit range cannot overflow before
        // the limits apply. A wrapping slot lands exactly on the other limit, however far it
        // overshot.
        int64_t v = static_cast<int64_t>(slot.integer_value) + static_cast<int64_t>(d);
        const int64_t lo = static_cast<int64_t>(slot.min), hi = static_cast<int64_t>(slot.max);
        if (v > hi) v = wrap ? lo : hi;
        if (v < lo) v = wrap ? hi : lo;
        int32_t value = static_cast<int32_t>(v);
        int32_t t = slot.kind / 10;
        if (t == 8) t = 2;
        const int32_t dir = d > 0.0f ? 1 : -1;
        // A redraw (d = 0) skips the digit rules, though the limits above still apply to it.
        if (d != 0.0f && ((t > 1 && t < 6 && value > 0) || t == 6))
            value = digit_rule(value, dir, t, p.slots[1].integer_value);
        if (d != 0.0f && t == 7) {
            // Rule 7 jumps the gaps 11-60 and 71-120: 10 up gives 61, 61 down gives 10.
            if (dir > 0) {
                if (value >= 11 && value <= 60) value = 61;
                if (value >= 71 && value <= 120) value = 121;
            } else {
                if (value >= 11 && value <= 60) value = 10;
                if (value >= 71 && value <= 120) value = 70;
            }
        }
        slot.integer_value = value;
    } else {
        float v = slot.real_value + d;
        if (v > slot.max) v = wrap ? slot.min : slot.max;
        if (v < slot.min) v = wrap ? slot.max : slot.min;
        slot.real_value = v;
    }
    p.texts[s] = slot_text(s);
}

FixedText<6> slot_text(int32_t s) {
    const ParameterSlot& slot = parameter_page.slots[s];
    return SURFNO(slot.kind, slot.integer_value, slot.real_value, panel_block.digits[7] != 0, s);
}

void SFPRWR(int32_t len) {
    auto& line = message_block.message_line;
    int32_t& length = message_block.message_length;
    const int32_t n = slot_count();
    for (int32_t s = 1; s <= n; ++s) {
        const FixedText<6> text = slot_text(s);
        parameter_page.texts[s] = text;
        // A text that does not fit whole ends the loop; its slot's stored text has already been
        // renewed.
        if (length + 6 > kMessageLineWidth) break;
        for (int32_t i = 1; i <= 6; ++i) line.at(++length) = text.at(i);
    }
    length = std::max(len, length);
    if (len >= 0) SURFWR(length);
}

}  // namespace gittron
