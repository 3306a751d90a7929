// Bond, pause, message, parameter and fill cards.
#include "structure/card_family.hpp"

#include "common/card_numbers.hpp"
#include "structure/zpar_fields.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <string>

#include "common/atom_table.hpp"
#include "common/control_block.hpp"
#include "common/model_bond_lists.hpp"
#include "common/model_card_values.hpp"
#include "common/model_dataset.hpp"
#include "common/parameter_block.hpp"
#include "platform/record_format.hpp"
#include "shell/command_reader.hpp"
#include "shell/file_manager.hpp"
#include "shell/hooks.hpp"
#include "shell/log_echo.hpp"
#include "shell/messages.hpp"
#include "shell/tokenizer.hpp"
#include "structure/atom_flags.hpp"
#include "structure/card_duplicate_index.hpp"
#include "structure/card_services.hpp"
#include "structure/dataset_reader.hpp"
#include "structure/model_builder.hpp"
#include "structure/packing_cards.hpp"
#include "structure/space_group_file.hpp"
#include "structure/symmetry_operators.hpp"

namespace gittron::cards {

// ---- bond, pause, message, parameter, fill and no-packing cards ----------------------------

CardResult bond_card() {
    // Collects two atom types and up to two distances, then stores them as one bond specification.
    // In C1 O2 1.2 1.6 the glued 1 and 2 are label serials, and the separate numbers become the
    // squared limits 1.44 and 2.56.
    echo_card();
    // Slot 0 is unused; types and dists are raised before use, so they index from 1.
    int32_t elements[3] = {0, 0, 0}, labels[3] = {0, 0, 0};
    float distances[3] = {0, 0, 0};
    int types = 0, dists = 0;
    const int32_t count = item_list.item_count;
    for (int32_t k = 1; k <= count; ++k) {
        // A number glued to the word before it belongs to the label; any other number is a
        // distance.
        const bool after_element = k > 1 && item_is_glued(k - 1) && item_is_word(k - 1) && types > 0;
        if (item_is_word(k)) {
            if (k > 1 && item_is_glued(k - 1) && item_is_number(k - 1) && types > 0) {
                // A letter glued to a serial is its suffix and is packed as in the atom card: C1A
                // gives 1 + 1 x kSuffixFactor.
                labels[types] += (word_code_of_item(k) % 100) * kSuffixFactor;
                continue;
            }
            if (++types > 2) return CardResult::syntax_error;
            elements[types] = word_code_of_item(k) % 10000;
            labels[types] = 0;
            continue;
        }
        const double v = item_value(k);
        if (!std::isfinite(v) || std::fabs(v) > 1.0e4) return CardResult::syntax_error;
        if (after_element) {
            // An out-of-range serial is bounded here, whereas the atom card refuses it.
            labels[types] = std::clamp(card_integer(v), 0, kSuffixFactor - 1);
            continue;
        }
        if (++dists > 2) return CardResult::syntax_error;
        // Limits are kept squared, so the sign of a typed distance is lost.
        distances[dists] = static_cast<float>(v * v);
    }
    if (types != 2) return CardResult::syntax_error;
    // A lone # (27) is stored as element 0 with label 0, in the second place. For # O the O
    // therefore moves to the first place.
    if (elements[1] == 27) {
        elements[1] = elements[2];
        labels[1] = labels[2];
        elements[2] = 0;
        labels[2] = 0;
    } else if (elements[2] == 27) {
        elements[2] = 0;
        labels[2] = 0;
    }
    BondSpecList& b = bond_specs;
    // When the list is full the count stays at the limit, and the new specification replaces the
    // last one.
    b.count = std::min(b.count + 1, kBondSpecLimit);
    const int32_t n = b.count;
    // Each specification takes two neighbouring entries, counted from 1: the third uses 5 and 6.
    b.element_code[2 * n - 1] = elements[1];
    b.element_code[2 * n] = elements[2];
    b.label_part[2 * n - 1] = labels[1];
    b.label_part[2 * n] = labels[2];
    // A single distance is the upper limit with 0 below it; without distances both limits are 0.
    // Two distances are taken in the order typed and are not sorted.
    b.lower[n] = dists == 2 ? distances[1] : 0.0f;
    b.upper[n] = dists == 2 ? distances[2] : dists == 1 ? distances[1] : 0.0f;
    // Only an accepted card is copied to the scratch file, since the syntax errors return earlier.
    scratch_write(command_reader.card_line.full());
    return CardResult::next;
}

CardResult pause_card() {
    DataSetReaderState& st = reader_state;
    st.input_switch_mark = 1;
    if (card_input_is_keyboard()) {
        st.input_switch_mark = 2;
        reader_panel_status(PanelStatus::typed_data_starts);
    }
    reader_make_room(2);
    reader_message(kMessageAskReadMoreData);
    // Any answer but 0 to the first question ends the input, and the second question is then not
    // asked.
    if (answer_word() != 0) {
        show_end_of_file();
        return CardResult::end_of_input;
    }
    reader_message(kMessageAskConfirmData);
    // Step mode is switched on by any answer but 1; an answer of 1 leaves it as it was.
    if (answer_word() != 1) st.step_mode = 1;
    return CardResult::next;
}

CardResult message_card() {
    // A reference to the global level, which is changed while the message is shown. Level 3
    // suppresses the message and level 2 is treated as 1; a new return before the restore would
    // leave the level altered.
    int32_t& level = control_block.screen_output_level;
    if (level == 3) return CardResult::next;
    const int32_t saved = level;
    if (level == 2) level = 1;
    const FixedText<kCardLineWidth>& line = command_reader.card_line;
    int32_t first = 1;
    while (first <= 70 && line.at(first) == ' ') ++first;
    // Finds the blank that ends the card word, so the message starts just after it: with MESS in
    // columns 1 to 4, p is 5 and the text begins in column 6.
    int32_t p = first;
    while (p <= 70 && line.at(p) != ' ') ++p;
    if (p > 70) p = 71;
    reader_make_room(2);
    reader_show(" Message: " + std::string(line.slice(p + 1, std::min(p + 66, kCardLineWidth))));
    reader_show("");
    level = saved;
    return CardResult::next;
}

CardResult parameter_card() {
    const DataSetReaderState& st = reader_state;
    // Tested before the syntax check, so a card that does not apply is passed over even if its
    // items are malformed.
    if (st.append != 0 || st.connection_switch == 0 || st.reading_mode == 1 || st.reading_mode == 3) {
        return CardResult::next;
    }
    const int32_t count = item_list.item_count;
    if (count < 1 || !all_numbers()) return CardResult::syntax_error;
    // The group number is bounded to 1 to 9, and groups 8 and 9 are then ignored without an error.
    int32_t g = std::min(card_integer(item_value(1)), 9);
    if (g < 1) g = 1;
    if (g >= 8) return CardResult::next;
    const int32_t words = g == 1 ? 12 : g == 7 ? 11 : 6;
    const bool mode5 = st.reading_mode == 5;
    // Item k + 1 holds word k, as item 1 is the group. A short card leaves the remaining words
    // unchanged, and surplus items are ignored.
    for (int32_t k = 1; k <= std::min(words, count - 1); ++k) {
        const double v = item_value(k + 1);
        // Word 5 of group 2 is skipped in every mode; the other skipped words keep their present
        // values only in reading mode 5.
        if ((g == 1 && k == 7 && mode5) || (g == 5 && k <= 4 && mode5) || (g == 2 && k == 5)) continue;
        const ZparField field = zpar_field(g, k);
        if (field.integer != nullptr) {
            *field.integer = card_integer(v);
            continue;
        }
        if (field.real == nullptr) continue;
        const float f = static_cast<float>(v);
        // A value the command that sets the same word refuses is not taken either.
        if (!hooks.zpar_value_taken(g, k, f)) continue;
        // A magnification of 0.001 or less does not replace a usable one; it is stored only if the
        // present value is not above 0.001 either. Only a usable value sets the flag.
        if (g == 2 && k == 1) {
            if (f > 0.001f) {
                *field.real = f;
                parameters.magnification_flag = 1;
            } else if (!(*field.real > 0.001f)) {
                *field.real = f;
            }
            continue;
        }
        *field.real = f;
        // The doubled distance is a stored copy and must change together with the distance itself.
        if (g == 2 && k == 2) parameters.double_viewing_distance = 2.0f * f;
    }
    return CardResult::next;
}

namespace {

// Scales a level of the fill gradient by the box extent e1.
float scale_level_e1(float level) {
    // An extent below 1 shrinks the level in proportion: 0.8 with 0.5 gives 0.4. An extent above 1
    // moves it towards 1 by the logarithm: 0.5 with 10 gives 0.5 + 0.5 x 1 = 1. Larger extents can
    // go past 1, so the fill style card bounds its levels afterwards.
    const float e1 = fill_gradient.box_extent[1];
    if (e1 < 1.0f) return level * e1;
    if (e1 > 1.0f) return level + (1.0f - level) * std::log10(e1);
    return level;
}

}  // namespace

CardResult fill_style_card() {
    FillGradient& f = fill_gradient;
    reader_state.fill_data_flag = 1;
    float start = 0.0f, end = 1.0f;
    int numbers = 0;
    for (int32_t k = 1; k <= item_list.item_count; ++k) {
        if (item_is_word(k)) {
            // The remainder keeps the first letter only, so a whole word acts like its initial.
            const int32_t letter = word_code_of_item(k) % 100;
            switch (letter) {
                case 1: f.fill_style = 1; break;   // A
                case 2: f.fill_style = 2; break;   // B
                case 3: f.fill_style = 3; break;   // C
                case 4: f.fill_style = 4; break;   // D
                // P and Q write to the third value of entry 1, which the first fill point also
                // uses.
                case 16: f.a3[1] = 1.01f; break;   // P
                case 17: f.a3[1] = 2.01f; break;   // Q
                case 14: f.sign = -1.0f; break;    // N
                default: return CardResult::syntax_error;
            }
            continue;
        }
        if (!std::isfinite(item_value(k))) return CardResult::syntax_error;
        ++numbers;
        // Only the upper bound is applied here; the lower one follows after scaling. Numbers
        // beyond the second must be finite but are otherwise ignored.
        if (numbers == 1) start = std::min(static_cast<float>(item_value(k)), 1.0f);
        if (numbers == 2) end = std::min(static_cast<float>(item_value(k)), 1.0f);
    }
    start = scale_level_e1(start);
    end = scale_level_e1(end);
    const float e2 = f.box_extent[2];
    // Spreads or narrows the two levels about their midpoint: 0.2 and 0.6 with an extent of 0.5
    // become 0.3 and 0.5.
    if (std::fabs(std::fabs(e2) - 1.0f) > 0.0001f) {
        const float m = (start + end) / 2.0f;
        start = (start - m) * std::fabs(e2) + m;
        end = (end - m) * std::fabs(e2) + m;
    }
    start = std::clamp(start, 0.0f, 1.0f);
    end = std::clamp(end, 0.0f, 1.0f);
    // A negative extent reverses the direction of the gradient; the size was already used in the
    // scaling above.
    if (e2 < 0.0f) std::swap(start, end);
    f.a1[1] = start;
    f.a2[1] = end;
    // The sign is applied after the loop, so N may stand before or after the style letter.
    f.fill_style = static_cast<int32_t>(static_cast<float>(f.fill_style) * f.sign);
    return CardResult::next;
}

CardResult fill_point_card() {
    FillGradient& f = fill_gradient;
    reader_state.fill_data_flag = 1;
    const int32_t count = item_list.item_count;
    // A card that starts with a word is handled as a fill style card, which reads all the items
    // again from the first.
    if (count >= 1 && item_is_word(1)) return fill_style_card();
    if (count < 3 || !all_numbers()) return CardResult::syntax_error;
    const double i1 = item_value(1), i2 = item_value(2), i3 = item_value(3);
    // Two zeros in front mark the base level, so no point is stored and the style stays unchanged.
    if (std::fabs(i1) < 1.0e-6 && std::fabs(i2) < 1.0e-6) {
        f.base_level = scale_level_e1(std::min(static_cast<float>(i3), 1.0f));
        return CardResult::next;
    }
    // Points beyond the limit are dropped without an error, and the rest of the line is still
    // read.
    if (f.point_count >= kFillPointLimit) return CardResult::next;
    f.fill_style = static_cast<int32_t>(9.0f * f.sign);
    const int32_t n = ++f.point_count;
    // The first two numbers are fractions of a full turn, converted to radians: 0.25 becomes about
    // 1.5708.
    f.a1[n] = static_cast<float>(i1 * 6.28319);
    f.a2[n] = static_cast<float>(i2 * 6.28319);
    const float r = std::clamp(static_cast<float>(i3) * f.box_extent[2], -1.0f, 1.0f);
    f.a3[n] = r;
    f.a4[n] = 0.0f;
    if (count >= 4) {
        // The fourth number is an angle in degrees that splits r into two components: r = 0.5 at
        // 90 degrees gives about 0 and 0.5. Without it the values match an angle of 0.
        const float angle = static_cast<float>(item_value(4)) * 0.017453f;
        f.a3[n] = r * std::cos(angle);
        f.a4[n] = r * std::sin(angle);
    }
    return CardResult::next;
}

}  // namespace gittron::cards
