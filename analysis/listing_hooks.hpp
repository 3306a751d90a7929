// Renderer words that the listings show. The renderer sits beside this layer, so the
// program installs these at start-up (app/program_hooks.cpp); until then the listings see
// no page cells and an unchanged label placement word.
#pragma once

#include <cstdint>

namespace gittron {

struct PageCellView {
    int32_t cells_per_side = 0;  // 0 or 1: page cells off
    int32_t column = 0, row = 0;
};

inline PageCellView no_page_cells() { return {}; }
inline void no_label_completion() {}

struct ListingHooks {
    PageCellView (*page_cells)() = no_page_cells;
    void (*DETJWO)() = no_label_completion;  // completes the label placement word
};

extern ListingHooks listing_hooks;

}  // namespace gittron
