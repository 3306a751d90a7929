// The label position words a picture writes. While a picture is drawn its label passes keep
// the words they place here, over the atom table's words: the passes (both eyes of a stereo
// pair too) read them through label_word(), and they go into the atom table when the picture
// ends. The atom table stays as it was during the picture.
#pragma once

#include <cstdint>

#include "common/fixed_array.hpp"
#include "common/limits.hpp"

namespace gittron {

struct LabelOverlay {
    FixedArray<int32_t, kAtomLimit> word{};     // the word placed for an atom (where written)
    FixedArray<uint8_t, kAtomLimit> written{};  // 1: word holds the atom's word
    FixedArray<int32_t, kAtomLimit> atoms{};    // the atoms written, in the order first written
    int32_t count = 0;
};
extern LabelOverlay label_overlay;

// The label position word of atom as the picture sees it.
int32_t label_word(int32_t atom);
// Keeps a label position word for atom until the picture ends.
void set_label_word(int32_t atom, int32_t word);
// Empties the overlay (a picture begins with the atom table's words).
void clear_label_overlay();
// Puts the kept words into the atom table and empties the overlay.
void apply_label_overlay();

}  // namespace gittron
