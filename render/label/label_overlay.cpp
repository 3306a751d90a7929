/*
 * Reads fall back to the atom table unless an atom has a word of its own here. The list of written
 * atoms lets clearing and applying visit just those entries.
 */
#include "render/label/label_overlay.hpp"

#include "common/atom_table.hpp"
#include "common/blocks.hpp"

namespace gittron {

GITTRON_BLOCK(LabelOverlay, label_overlay);

int32_t label_word(int32_t atom) {
    const LabelOverlay& o = label_overlay;
    return o.written[atom] != 0 ? o.word[atom] : atom_table.label_position[atom];
}

void set_label_word(int32_t atom, int32_t word) {
    LabelOverlay& o = label_overlay;
    // Listing an atom on its first write alone keeps duplicates out of the list.
    if (o.written[atom] == 0) {
        o.written[atom] = 1;
        o.atoms[++o.count] = atom;
    }
    o.word[atom] = word;
}

void clear_label_overlay() {
    LabelOverlay& o = label_overlay;
    for (int32_t i = 1; i <= o.count; ++i) o.written[o.atoms[i]] = 0;
    o.count = 0;
}

void apply_label_overlay() {
    const LabelOverlay& o = label_overlay;
    for (int32_t i = 1; i <= o.count; ++i) atom_table.label_position[o.atoms[i]] = o.word[o.atoms[i]];
    clear_label_overlay();
}

}  // namespace gittron
