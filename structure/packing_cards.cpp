/*
 * Turns the cards that describe a packing into the box, face planes and sphere of the packing
 * region. The face, range-extension and central-atom handlers mostly store their input in
 * data_set, packing_words and the face list. packing_body then chooses one route to the box,
 * checks its size and calls reader_prepa. The handlers read the card through the shared item list,
 * and packing_body works on the shared value() array, where 1-6 hold the box and 13-18 its
 * unwidened limits. Whatever is to shape the box must have been read before packing_body runs.
 */
#include "structure/packing_cards.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/atom_table.hpp"
#include "common/card_numbers.hpp"
#include "common/control_block.hpp"
#include "common/model_card_values.hpp"
#include "common/model_dataset.hpp"
#include "shell/character_table.hpp"
#include "shell/command_reader.hpp"
#include "shell/log_echo.hpp"
#include "shell/tokenizer.hpp"
#include "structure/atom_flags.hpp"
#include "structure/card_family.hpp"
#include "structure/card_services.hpp"
#include "structure/dataset_reader.hpp"
#include "structure/faces.hpp"
#include "structure/lattice_planes.hpp"
#include "structure/model_builder.hpp"
#include "structure/packing.hpp"
#include "structure/surface_cells.hpp"

namespace gittron {

namespace {

using cards::all_numbers;
using cards::finite_number;
using cards::value;

bool star_after(int32_t k) { return k <= item_list.item_count && separator_after(k) == kSepStar; }

// Plane value of one face of an explicit face group (relative distance d, the '*' mark,
// and the index sums f1 and f2 with the sign of this face). Sets angstrom for a negative
// distance without '*', which stays a distance in Angstrom for the plane set-up.
float face_plane_value(float d, bool star, float f1, float f2, bool& angstrom) {
    angstrom = false;
    if (!star && d >= 0.0f) {
        // face_group counts pending_face_groups down before calling here, so the groups of a form
        // with 3 groups see 2, 1 and 0 and take the form's distance. A face given on its own sees
        // a negative count and keeps its own d.
        if (reader_state.pending_face_groups >= 0) d = packing_words.form_distance;
        // Example for (1 1 1) with d = 1: f1 = f2 = 1.5 puts the first face at 3, and the opposite
        // face, called with -f2, at 0. The pair just encloses one cell.
        if (d < 0.0001f) d = 1.0f;
        // The plane at d (|h| + |k| + |l|)/2 from the cell centre; it may lie on the far
        // side of the origin (a value below 0), which is still a value in cell units.
        return d * f1 + f2;
    }
    if (star) d = std::fabs(d);
    // Only a starred distance arrives here non-negative. It is used directly as the plane value,
    // without f1 and f2: '*' with 2 or -2 gives 2.001, while -3.5 without '*' falls through and
    // stays -3.5 Angstrom.
    if (d >= 0.0f) return d + 0.001f;
    angstrom = true;
    return d;
}

// Expands a named form by queueing a command line for its face groups. form_distance and
// pending_face_groups tell face_group that the groups which follow belong to the form. Without a
// second item the distance stays 0, which face_plane_value turns into 1.
CardResult face_form() {
    DataSetReaderState& st = reader_state;
    const int32_t count = item_list.item_count;
    if (!item_is_word(1)) return CardResult::syntax_error;
    const FaceForm* form = find_face_form(word_code_of_item(1) % 100);
    if (form == nullptr) return CardResult::syntax_error;
    float distance = 0.0f;
    if (count == 2) {
        if (!finite_number(2) || std::fabs(item_value(2)) > kFaceDistanceLimit) return CardResult::syntax_error;
        distance = static_cast<float>(item_value(2));
    }
    COMSAV(-1, 0);
    packing_words.form_distance = distance;
    queue_command(face_form_line(*form, distance));
    st.pending_face_groups = form->groups;
    return CardResult::next;
}

// Adds one face or an opposite pair. Four items (h k l d) give a single face; three or five give
// (h k l) and (-h -k -l), with both distances 1 when none is given. run_face_card guarantees three
// to five items, so reading items 1-3 is within range.
CardResult face_group() {
    DataSetReaderState& st = reader_state;
    DataSetBlock& d = data_set;
    const int32_t count = item_list.item_count;
    if (!all_numbers()) return CardResult::syntax_error;
    int32_t hkl[3];
    for (int i = 0; i < 3; ++i) {
        hkl[i] = card_integer(item_value(i + 1));
        if (std::abs(hkl[i]) > kMillerIndexLimit) return CardResult::syntax_error;
    }
    for (int32_t k = 4; k <= count; ++k) {
        if (std::fabs(item_value(k)) > kFaceDistanceLimit) return CardResult::syntax_error;
    }
    // Counted only after the items have passed their checks, and before face_plane_value, which
    // relies on the lowered count.
    st.pending_face_groups -= 1;
    const float f1 = static_cast<float>(std::abs(hkl[0]) + std::abs(hkl[1]) + std::abs(hkl[2])) / 2.0f;
    const float f2 = static_cast<float>(hkl[0] + hkl[1] + hkl[2]) / 2.0f;
    const float d1 = count >= 4 ? static_cast<float>(item_value(4)) : 1.0f;
    const float d2 = count >= 5 ? static_cast<float>(item_value(5)) : 1.0f;

    bool angstrom = false;
    const float first = face_plane_value(d1, star_after(3), f1, f2, angstrom);
    if (!append_card_face(hkl[0], hkl[1], hkl[2], first, angstrom)) return CardResult::order_error;
    if (count == 4) return CardResult::next;
    const float second = face_plane_value(d2, count >= 4 && star_after(4), f1, -f2, angstrom);
    if (!append_card_face(-hkl[0], -hkl[1], -hkl[2], second, angstrom)) return CardResult::order_error;
    // Set only after a pair. The value 2 therefore means that the list held just this pair, which
    // is what selects the surface-cell route in packing_body.
    d.surface_mode = d.face_count;
    return CardResult::next;
}

// Values 1-6 from the packing card's items (step 6 and 8 of the packing body).
CardResult box_from_values() {
    DataSetBlock& d = data_set;
    const int32_t count = item_list.item_count;
    if (!all_numbers()) return CardResult::syntax_error;
    if (count >= 4 && count <= 5) return CardResult::syntax_error;
    // Up to three items are margins around one cell, and a single item serves all three axes. With
    // 0.5 each axis runs from -0.5001 to 1.5001; with no items it runs from -0.0001 to 1.0001, so
    // atoms on the cell borders are included.
    if (count <= 3) {
        double v[4] = {0, 0, 0, 0};
        for (int32_t k = 1; k <= count; ++k) v[k] = item_value(k);
        if (count == 1) v[2] = v[3] = v[1];
        if (std::max({v[1], v[2], v[3]}) > 1.0) {
            reader_make_room(1);
            reader_show(" *** WARNING: large BOX/PACK parameter ***");
        }
        for (int i = 1; i <= 3; ++i) {
            value(2 * i - 1) = static_cast<float>(-0.0001 - v[i]);
            value(2 * i) = static_cast<float>(v[i] + 1.0001);
        }
    } else {
        for (int k = 1; k <= 6; ++k) value(k) = static_cast<float>(item_value(k));
        if (count == 7 && d.surface_mode == 2) {
            value(7) = static_cast<float>(item_value(7));
            d.surface_cut_word = item_value(7) >= 0.0 ? 1 : -1;
        }
    }
    for (int k = 1; k <= 6; ++k) {
        // Written as a negated comparison so that NaN is refused too; the test of hi against lo
        // below does the same. packing_range keeps the limits as given, before any widening.
        if (!(std::fabs(value(k)) <= kPackingCoordinateLimit)) return CardResult::syntax_error;
        packing_words.packing_range[k] = value(k);
    }
    for (int i = 1; i <= 3; ++i) {
        float& lo = value(2 * i - 1);
        float& hi = value(2 * i);
        if (!(hi > lo)) return CardResult::syntax_error;
        if (d.face_count == 2 && lo > 0.0f) lo = 0.0f;
        // The unwidened limits must be saved before lo and hi change, since both are references
        // into value(). A positive switch widens both ends; a negative one widens only the low
        // end, and no further than -0.9999.
        if (d.expand_switch != 0 && d.face_count == 0) {
            value(13 + 2 * i - 2) = lo;
            value(14 + 2 * i - 2) = hi;
            lo -= packing_words.axis_margin[i];
            if (d.expand_switch > 0) {
                hi += packing_words.axis_margin[i];
            } else if (lo < -0.9999f) {
                lo = -0.9999f;
            }
        }
    }
    return CardResult::next;
}

// Surface cells of the one face pair: the slab limits go into the face list, the side
// faces are built, and the box encloses the slab.
void surface_box() {
    FaceList& fl = face_list;
    // Maps box values to faces: faces 1 and 2 take z max and z min, faces 3-6 the x and y limits,
    // and face 7 the seventh value. This replaces the distances from the face cards, so the
    // Angstrom marks are cleared as well.
    const int slots[7] = {6, 5, 1, 2, 3, 4, 7};
    for (int f = 1; f <= 7; ++f) {
        fl.plane_value[f] = std::fabs(value(slots[f - 1]));
        fl.unwidened_value[f] = fl.plane_value[f];
        fl.angstrom[f] = 0;
    }
    reader_clear_text();
    int32_t setting = reader_state.setting_flag;
    SRFPER(setting);
    HKLPL();
}

// Repeats the size check on the final values, because margins or planes may have changed the box
// since box_from_values. Values 13-18 count only while an extension is active.
bool box_is_sane() {
    float box[6], unwidened[6];
    for (int k = 0; k < 6; ++k) {
        box[k] = value(k + 1);
        unwidened[k] = value(k + 13);
    }
    return packing_input_is_sane(box) && (data_set.expand_switch == 0 || packing_input_is_sane(unwidened));
}

}  // namespace

// Shared body of the packing, also prepared for automatic packing, where a refused box is reported
// here and reading goes on. Packing by molecules (argument 1) switches the range extension off.
CardResult packing_body() {
    DataSetReaderState& st = reader_state;
    DataSetBlock& d = data_set;
    st.block_atom_count = 0;
    d.packing_argument = (st.pack_card_running != 0 || st.packing_option != 0) ? 1 : 0;
    if (d.packing_argument == 1) d.expand_switch = 0;
    // With a sphere, one face, or three or more faces, the card's items are not read as a box. No
    // faces or exactly two go through box_from_values.
    const bool from_faces = d.central_atom_word != 0 || (d.face_count != 0 && d.face_count != 2);
    if (from_faces) {
        HKLPL();
    } else {
        const CardResult r = box_from_values();
        if (r != CardResult::next) return r;
        if (d.surface_mode == 2) {
            surface_box();
        } else if (d.face_count != 0) {
            convert_face_planes();
        }
    }
    // Boxes, atoms or trial counts that no model of 39,999 atoms could need are refused
    // before the packing starts.
    if (!box_is_sane()) {
        if (st.automatic_packing == 0) return CardResult::syntax_error;
        show_syntax_error();
        return CardResult::next;
    }
    reader_prepa(prepa::packing);
    if (status_word() != 0) return CardResult::model_build;
    return CardResult::next;
}

CardResult run_packing_card(CardKind kind) {
    DataSetReaderState& st = reader_state;
    echo_card();
    if (st.packing_done != 0 || data_set.running_atom_count == 0) return CardResult::order_error;
    // Set before the body runs, so a later packing or central-atom card gets an order error even
    // if this card is refused.
    st.packing_done = 1;
    if (card_input_is_keyboard()) reader_panel_status(PanelStatus::typed_data_starts);
    st.automatic_packing = 0;
    st.pack_card_running = kind == CardKind::pack ? 1 : 0;
    const CardResult r = packing_body();
    // The flag must hold only during packing_body, which reads it to choose packing by molecules.
    st.pack_card_running = 0;
    return r;
}

CardResult run_face_card(bool continuation) {
    const int32_t count = item_list.item_count;
    if (!continuation && reader_state.pending_face_groups <= 0) echo_card();
    if (count == 0 || count > 5) return CardResult::syntax_error;
    return count <= 2 ? face_form() : face_group();
}

CardResult run_range_extension_card() {
    DataSetBlock& d = data_set;
    echo_card();
    if (d.expand_switch != 0) return CardResult::order_error;
    if (!all_numbers()) return CardResult::syntax_error;
    double it[4] = {0, 0, 0, 0};
    const int32_t count = std::min(item_list.item_count, 3);
    for (int32_t k = 1; k <= count; ++k) {
        it[k] = item_value(k);
        if (std::fabs(it[k]) > kFaceDistanceLimit) return CardResult::syntax_error;
    }
    // The sign is taken before the default is filled in. An empty card or a single value near 0
    // becomes 2 on all axes with switch 1; a first value of -3 gives switch -1 and 3 on all axes,
    // whatever follows it.
    d.expand_switch = (count >= 1 && it[1] < -0.001) ? -1 : 1;
    if (count <= 1 && std::fabs(it[1]) < 0.001) it[1] = 2.0;
    if (count <= 1 || d.expand_switch == -1) it[2] = it[3] = it[1];
    const float reciprocal[4] = {0, d.cell.a_star, d.cell.b_star, d.cell.c_star};
    for (int i = 1; i <= 3; ++i) {
        // Length times reciprocal axis length gives the margin in cells: 2 with a_star = 0.1
        // widens x by 0.2. pair_margin keeps the unconverted length.
        packing_words.axis_margin[i] = static_cast<float>(std::fabs(it[i])) * reciprocal[i];
        packing_words.pair_margin[i] = static_cast<float>(std::fabs(it[i]));
        packing_words.extension_values[i] = static_cast<float>(it[i]);
    }
    packing_words.expand_margin = static_cast<float>(std::fabs(it[1]));
    // The extension and central-atom cards may come in either order, so each one computes the
    // widened radius from what the other has stored.
    if (d.central_atom_word != 0) {
        const float r = std::sqrt(packing_words.sphere_radius_squared) + packing_words.expand_margin;
        packing_words.widened_sphere_radius_squared = r * r;
    }
    return CardResult::next;
}

CardResult run_central_atom_card() {
    DataSetBlock& d = data_set;
    echo_card();
    // The word records how the centre was given: 1 the origin, -1 coordinates, -2 an atom with a
    // radius, -3 an atom with the default radius, and 0 no sphere.
    d.central_atom_word = 1;
    const int32_t count = item_list.item_count;
    if (count == 0) return CardResult::syntax_error;
    if (reader_state.packing_done != 0) return CardResult::order_error;
    float r = 0.0f;
    if (all_numbers()) {
        if (!(item_value(1) >= 1.0) || item_value(1) > kFaceDistanceLimit) return CardResult::syntax_error;
        r = static_cast<float>(std::fabs(item_value(1)));
        for (int i = 1; i <= 3; ++i) d.centre_point[i] = 0.0f;
        if (count == 4) {
            for (int i = 1; i <= 3; ++i) {
                if (std::fabs(item_value(i + 1)) > kPackingCoordinateLimit) return CardResult::syntax_error;
                d.centre_point[i] = static_cast<float>(item_value(i + 1));
            }
            d.central_atom_word = -1;
        } else if (count != 1) {
            return CardResult::syntax_error;
        }
    } else {
        int32_t element = 0, serial = 0;
        bool radius_given = false;
        // Splits an atom label from the radius by whether items are glued together. In "C12A 5"
        // the items C, 12 and A form the label, and the separate 5 is the radius. Further separate
        // numbers are ignored.
        for (int32_t k = 1; k <= count; ++k) {
            const bool glued_to_previous = k > 1 && item_is_glued(k - 1);
            if (item_is_word(k)) {
                if (element == 0) {
                    element = word_code_of_item(k) % 10000;
                } else if (glued_to_previous && serial != 0) {
                    serial += (word_code_of_item(k) % 100) * kSuffixFactor;
                }
                continue;
            }
            if (!std::isfinite(item_value(k)) || std::fabs(item_value(k)) > kFaceDistanceLimit) {
                return CardResult::syntax_error;
            }
            if (glued_to_previous && item_is_word(k - 1)) {
                // The clamp keeps the number below kSuffixFactor, so it cannot run into the suffix
                // letter added above it.
                serial = std::clamp(card_integer(item_value(k)), 0, kSuffixFactor - 1);
            } else if (!radius_given) {
                r = static_cast<float>(item_value(k));
                radius_given = true;
            }
        }
        const bool default_radius = r < 0.0001f;
        if (default_radius) r = 4.0f;
        int32_t found = 0;
        for (int32_t u = std::max(d.first_atom, 1); u <= std::min(d.running_atom_count, kAtomLimit) && found == 0; ++u) {
            if (std::abs(atom_table.element_code[u]) != element) continue;
            // Without a serial number the first atom of the element is taken. The remainder drops
            // the group part of the label code before the comparison.
            if (serial == 0 || std::abs(atom_table.label_code[u]) % kGroupFactor == serial) found = u;
        }
        if (found == 0) {
            d.central_atom_word = 0;
            reader_make_room(1);
            reader_show(" *** atom code not known ***");
            return CardResult::line_used;
        }
        d.centre_point[1] = atom_table.x[found];
        d.centre_point[2] = atom_table.y[found];
        d.centre_point[3] = atom_table.z[found];
        d.central_atom_word = default_radius ? -3 : -2;
    }
    // The sphere is never smaller than 1, though central_radius keeps the value as given. Radius 5
    // with a margin of 2 stores 25 and 49; without an extension the factor is 0 and both are 25.
    const float rr = std::max(r, 1.0f);
    packing_words.sphere_radius_squared = rr * rr;
    const float w = static_cast<float>(std::abs(d.expand_switch)) * packing_words.expand_margin + rr;
    packing_words.widened_sphere_radius_squared = w * w;
    packing_words.central_radius = r;
    return CardResult::next;
}

}  // namespace gittron
