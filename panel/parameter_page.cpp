#include "panel/parameter_page.hpp"

#include <cmath>

#include "common/blocks.hpp"
#include "panel/page_catalogue.hpp"
#include "panel/page_memory.hpp"
#include "panel/panel_painter.hpp"

namespace gittron {

GITTRON_BLOCK(ParameterPageBlock, parameter_page);
GITTRON_BLOCK(PageMemory, page_memory);

namespace {

// Fast arrows step 10 times; 20 times for steps of 5, 50 and 500 thousandths and 5; 60 times
// for the shade slot; not at all when the slot has fewer than 10 steps.
int32_t fast_factor(const PageSlot& s) {
    if (s.step == 0.0f || (s.max - s.min) / s.step < 10.0f) return 0;
    if (s.kind == 70) return 60;
    for (const float big : {0.005f, 0.05f, 0.5f, 5.0f}) {
        if (std::fabs(s.step - big) <= 1.0e-5f) return 20;
    }
    return 10;
}

}  // namespace

int32_t page_letter_code(char letter) {
    int32_t c = static_cast<unsigned char>(letter);
    if (c >= 1 && c <= 28) return c;
    if (c > 96) c -= 32;
    const int32_t code = c - 64;
    return code < 0 ? c - 8 : code;
}

void SURFPR(int32_t k) {
    ParameterPageBlock& g = parameter_page;
    if (k == 0) {
        g.letters[1] = page_letter_code(static_cast<char>(g.letters[1]));
        g.letters[2] = page_letter_code(static_cast<char>(g.letters[2]));
        // Every slot starts from its defaults, its values included, so that a page that sets
        // no values never shows the numbers of the page before.
        g.slots.fill(PageSlot{});
        g.columns.fill(ChoiceColumn{});
        g.ratio = 0.0f;
        g.refused = 0;
    }
    // Pages start from the user's words, also when the panel is painting with its own.
    with_program_words(
        [](int32_t first) {
            ParameterPageBlock& page = parameter_page;
            set_up_catalogue_page(catalogue_page(page.letters[1], page.letters[2]), first != 0);
        },
        k == 0 ? 1 : 0);
    for (int s = 1; s <= kPageSlots; ++s) g.slots[s].fast_factor = fast_factor(g.slots[s]);
}

void SFPRHR(int32_t k) {
    ParameterPageBlock& g = parameter_page;
    if (std::abs(k) == 1) {
        g.slots[3].kind = 10;
        ChoiceColumn& c = g.columns[3];
        static constexpr const char* kProfile[] = {"     linear    ", "     linear    ", "     cosine    ",
                                                   "  sigma at 1/2 ", "  sigma at 1/4 ", "  sigma at 3/4 "};
        c.count = 6;
        for (int r = 1; r <= 6; ++r) {
            c.codes[r] = r - 1;
            c.texts[r] = kProfile[r - 1];
        }
        return;
    }
    if (std::abs(k) != 2) return;
    g.slots[1].kind = 10;
    g.slots[1].max = 4.0f;
    ChoiceColumn& c = g.columns[1];
    static constexpr int32_t kCodes[] = {0, 1, 2, 3, 4, -1};
    static constexpr const char* kShadows[] = {" + all shadows ", "  no \"foreign\" ", "  none at all  ",
                                               " self-made only", "  shadows only ", "  plain colour "};
    c.count = k < 0 ? 6 : 5;
    for (int r = 1; r <= c.count; ++r) {
        c.codes[r] = kCodes[r - 1];
        c.texts[r] = kShadows[r - 1];
    }
}

}  // namespace gittron
