/*
 * Defines one user field from a command and its answer line, and gives the shade it is painted
 * with. SFICON checks the field number, remembers the arguments, has the answer read and lets
 * parse_field split it into label and text. An answer that does not parse leaves the field empty,
 * and an active panel then repaints its user fields.
 */
#include "panel/user_fields.hpp"

#include <algorithm>

#include "common/blocks.hpp"
#include "common/control_block.hpp"
#include "common/file_name_block.hpp"
#include "common/panel_state.hpp"
#include "panel/panel_painter.hpp"
#include "shell/character_table.hpp"
#include "shell/command_reader.hpp"
#include "shell/messages.hpp"

namespace gittron {

GITTRON_BLOCK(UserFieldBlock, user_fields);

namespace {

constexpr int32_t kAnswerColumns = 78;

// Reads the field's label and text from the answer; false leaves the field empty.
bool parse_field(std::string_view answer, UserField& f) {
    const char quote = character_table.chars.at(kQuotePosition);
    const std::size_t last = answer.find_last_not_of(' ');
    if (last == std::string_view::npos) return false;
    std::size_t p = answer.find_first_not_of(' ');
    std::size_t start = p;
    bool labelled = false;
    // Reads past the last character give a blank, so an unclosed label fails the quote tests below
    // instead of running off the answer.
    auto at = [&](std::size_t i) { return i <= last ? answer[i] : ' '; };
    if (answer[p] == quote) {
        if (at(p + 1) == quote) return false;
        f.label.at(1) = at(p + 1);
        // A quoted label has one or two characters: the closing quote must stand at p + 2 or p +
        // 3.
        if (at(p + 2) != quote) {
            f.label.at(2) = at(p + 2);
            if (at(p + 3) != quote) return false;
            start = p + 4;
        } else {
            start = p + 3;
        }
        labelled = true;
    }
    while (start <= last && answer[start] == ' ') ++start;
    if (start > last) return false;
    const std::string_view text = answer.substr(start, last - start + 1);
    if (!FixedText<kUserFieldTextWidth>::fits(text)) return false;
    f.text = text;
    // Without a quoted label, the initials of the first two words serve: "print all" gives "pa",
    // and "print" gives "p" and a blank.
    if (!labelled) {
        f.label.at(1) = text[0];
        const std::size_t gap = text.find(' ');
        const std::size_t second = gap == std::string_view::npos ? gap : text.find_first_not_of(' ', gap);
        f.label.at(2) = second == std::string_view::npos ? ' ' : text[second];
    }
    return true;
}

}  // namespace

void SFICON(int32_t k) {
    if (k < kFirstUserFieldNumber) return;
    if (k > kLastUserFieldNumber) {
        WRITS(kMessageUserFieldRefused);
        return;
    }
    const CommandReaderBlock& r = command_reader;
    UserFieldBlock& u = user_fields;
    u.remembered_number = k;
    if (r.argument_count > 1) u.remembered_colour = std::max(r.integer_arguments[2], 1);
    if (r.argument_count > 2) u.remembered_step = r.integer_arguments[3];

    if (control_block.command_input_unit == control_block.keyboard_unit) WRITS(kMessageEnterCommandLine);
    WRITS(kMessageReadAnswer);
    // An answer cut to the answer line would run another command: it is refused whole.
    if (message_block.answer_length > kAnswerColumns) {
        // Returning here leaves the field's earlier definition in place, unlike an answer that
        // fails to parse.
        WRITS(-kMessageUserFieldRefused);
        return;
    }
    UserField& f = u.fields[k - kFirstUserFieldNumber + 1];
    f = UserField{};
    if (parse_field(file_name_block.quoted_text.full(), f)) {
        f.defined = 1;
        // Zeros are kept as they are: colour 0 is painted in the field's own number, and lightness
        // 0 gives the middle shade.
        f.colour = r.integer_arguments[2];
        f.lightness = r.integer_arguments[3];
    } else {
        // parse_field may have filled in a label before it failed, so the field is reset once
        // more.
        f = UserField{};
    }
    if (panel_state.panel_active != 0) {
        panel_state.status_value = -99;
        SURFAC(PanelAction::enter);
        SURFAC(PanelAction::status_row);
        SURFAC(PanelAction::leave);
    }
}

float user_field_shade(const UserField& f, int32_t colour_steps) {
    // This also keeps the division below from a zero divisor. Otherwise lightness 3 of 12 steps
    // gives 0.25, and a negative lightness falls back to 0.5.
    if (f.lightness == 0 || colour_steps <= 0) return 0.5f;
    const float shade = static_cast<float>(f.lightness) / static_cast<float>(colour_steps);
    return shade < 0.001f ? 0.5f : shade;
}

}  // namespace gittron
