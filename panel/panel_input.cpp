#include "panel/panel_input.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

#include "common/control_block.hpp"
#include "common/device_kind.hpp"
#include "common/device_table.hpp"
#include "common/panel_state.hpp"
#include "common/pen_words.hpp"
#include "panel/choice_page.hpp"
#include "panel/command_file_menu.hpp"
#include "panel/input_line.hpp"
#include "panel/panel_block.hpp"
#include "panel/panel_help.hpp"
#include "panel/panel_painter.hpp"
#include "panel/panel_services.hpp"
#include "panel/panel_status.hpp"
#include "panel/parameter_page.hpp"
#include "panel/parameter_slots.hpp"
#include "panel/property_ranges.hpp"
#include "panel/status_row.hpp"
#include "panel/text_pick.hpp"
#include "panel/user_fields.hpp"
#include "platform/window.hpp"
#include "shell/command_reader.hpp"
#include "shell/graphics_window.hpp"
#include "shell/keyboard.hpp"
#include "shell/messages.hpp"
#include "shell/text_lines.hpp"

namespace gittron {

namespace {

constexpr int kLineWidth = kMessageLineWidth;
constexpr int32_t kLeft = 12;
constexpr int32_t kRight = 13;

// State of one call of the input loop.
struct Call {
    bool returned = false;        // the line is complete
    bool first_key = true;        // no key and no click yet: a key clears the offered line
    bool typed_since_click = false;
    bool grid_key_last = false;   // the last click was a key of the key grid
    bool changed = false;         // anything changed the line since the call began
};

FixedText<kLineWidth>& line() { return message_block.message_line; }
int32_t& length() { return message_block.message_length; }

void clear_line() {
    line().assign("");
    length() = 0;
}

void set_line(std::string_view text) {
    clear_line();
    const int32_t n = std::min<int32_t>(static_cast<int32_t>(text.size()), kLineWidth);
    for (int32_t i = 1; i <= n; ++i) line().at(i) = text[static_cast<std::size_t>(i - 1)];
    length() = n;
}

// Appends text at the line's length; false (nothing added) when it does not fit.
bool append(std::string_view text) {
    if (length() + static_cast<int32_t>(text.size()) > kLineWidth) return false;
    for (char c : text) line().at(++length()) = c;
    return true;
}

std::string trimmed(std::string_view s) {
    std::string t(s);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
}

void keep_line() {
    panel_block.saved_line.assign(line().slice(1, length()));
}

int32_t device_mode_1() {
    const int32_t kind = selected_entry().kind;
    return kind == -2 ? 1 : std::min(kind, 2);
}

void add_slot_typing(char c) {
    PanelBlock& p = panel_block;
    if (p.slot_typing_count >= kSlotTypingWidth) return;
    p.slot_typing.at(++p.slot_typing_count) = c;
}

// The atoms typed so far into a page of the atom attributes: their average shows in slot 1.
void preview_typed_selection() {
    parameter_page.typed_selection = panel_block.slot_typing.full();
    int32_t k = 2;
    SFELPR(k);
    if (parameter_page.average_count > 0 && panel_state.mode[kModeSlotCount] != 0) {
        // Only the value fields the average wrote: slot 1, and slot 2 of a packed shade.
        SURFAC(PanelAction::enter);
        paint_slot_value(1);
        if (panel_state.mode[kModeSlotCount] > 1) paint_slot_value(2);
        SURFAC(PanelAction::leave);
    }
}

// The line was changed since the call began: by a click, or by anything that sets an input
// change flag (the key grid, the keyboard, a slot, a choice, a slider, a command-file cell).
bool line_changed(const Call& call) {
    if (call.changed) return true;
    for (int i = 1; i <= 8; ++i)
        if (panel_state.changed[i] != 0) return true;
    return false;
}

// Backspace: the last character of the line goes, and the last one typed for the atoms.
void take_back_character() {
    PanelBlock& p = panel_block;
    if (length() > 0) line().at(length()--) = ' ';
    SURFWR(length() + 1);
    if (p.slot_typing_count > 0) p.slot_typing.at(p.slot_typing_count--) = ' ';
}

// A character typed, from the keyboard or the digit row. After a click a number on a page
// of values replaces the values and any other character follows behind one blank; after a
// key of the key grid it continues that key's text (an atom's number after its element).
void type_character(char c, Call& call) {
    PanelBlock& p = panel_block;
    PanelState& s = panel_state;
    if (length() > 0 && !call.typed_since_click && !call.grid_key_last) {
        if (s.mode[kModeSlotCount] != 0 && c >= 42 && c <= 62) {
            length() = std::min(p.command_part_length, kLineWidth);
            for (int32_t i = length() + 1; i <= kLineWidth; ++i) line().at(i) = ' ';
        } else if (p.key_grid_used == 0) {
            append(" ");
        }
    }
    call.typed_since_click = true;
    if (length() >= kLineWidth) {
        keyboard_block.line_overflow = 1;
        return;
    }
    append(std::string(1, c));
    if (p.key_grid_used != 0 && c != '?') {
        add_slot_typing(c);
        preview_typed_selection();
    }
    SURFWR(length());
    s.changed[kChangedKeyboard] = 1;
}

// ---- Validity of an ordinary click -----------------------------------------------------

bool click_valid(const PanelClick& k) {
    const PanelState& s = panel_state;
    const PanelBlock& p = panel_block;
    const int32_t h = k.half, r = k.row, q = k.quarter;
    const int32_t g = (h + 1) / 2 - 3, kk = (r + 1) / 2 - 1;
    const bool list_open = s.mode[kModeCommandList] != 0;
    if (!list_open && g == 0 && kk == 0) return true;
    if (list_open && ((g == 0 && kk == 0) || (r == 4 && (h == 19 || h == 20)))) return false;
    switch (s.answer_kind) {
        case 2:
            if (r == 1) return false;
            if (r == 4 && g != 0 && h < 31) return s.mode[kModeKeyGrid] > 1 && h > 20;
            if (kk == 0) {
                if (k.cell == 5) return true;
                if (h < 5) return false;
                if (h > 6 && s.mode[kModeSlotCount] == 0) return false;
            }
            return true;
        case 3: {
            if (r == 4 && h >= 5) return true;
            // A command file is asked for: the command-file cells answer it.
            if (command_reader.command_letters[2] == letter_code('C') && r >= 2 && h > 6 && h < 21) return true;
            if (list_open && q > 1 && q < 8 && r > 6 && r < p.menu.count + 6) return true;
            return false;
        }
        case 4: return !(h < 5 || r < 5);
        case 5: return r >= 7 && r <= p.menu.count + 5;
        default: return true;
    }
}

// ---- Clicks ------------------------------------------------------------------------------

bool group_row_click(const PanelClick& k) {
    PanelBlock& p = panel_block;
    const int32_t g = (k.half + 1) / 2;
    if (g < 1 || g > p.layout.group_count) return false;
    const int32_t v = p.layout.group_values[g] / 10;
    if (k.quarter % 4 == 0 && v > 1) {
        set_line(p.layout.right_quick[g].full());
        SURFWR(length());
        return true;
    }
    if (k.quarter % 4 == 1 && v % 2 == 1) {
        set_line(p.layout.left_quick[g].full());
        SURFWR(length());
        return true;
    }
    panel_state.mode[kModeCommandList] = 0;
    p.open_group = g;
    SURFAC(PanelAction::enter);
    SURFAC(PanelAction::item_column);
    SURFAC(PanelAction::leave);
    return false;
}

bool control_word_click(const PanelClick& k, int32_t row) {
    PanelBlock& p = panel_block;
    PanelState& s = panel_state;
    const int32_t c = k.cell;
    if (c == 5) {
        SFERAS(0);
        p.input_mode = 0;
        p.digits = {};
        return false;
    }
    static constexpr const char* kWords[8] = {"QUIT     ", "KILL Last", "KILL Scrn", "PUSH     ",
                                             "         ", "KILL Regn", "KILL Scrn", "PUSH Pell"};
    const int32_t index = (row - 2) * 4 + c;
    if (index < 1 || index > 8) return false;
    set_line(kWords[index - 1]);
    if (row == 3 && c == 1) {
        if (current_device_kind() != DeviceKind::screen) {
            WRITS(kMessageInappropriateDevice);
            clear_line();
            return false;
        }
        s.background_fill_flag = 1;
        s.background_fill_companion = 0;
        SURFAC(PanelAction::panel_off);
    }
    if (row == 3 && c == 2 && device_mode_1() == 1) set_line("KILL Xqt ");
    if (row == 3 && c == 3) set_line(s.background_fill_flag == 1 ? "KILL Scrn 3" : "KILL Scrn-1");
    SURFWR(11);
    return true;
}

bool command_cell_click(const PanelClick& k, int32_t row, Call& call) {
    PanelBlock& p = panel_block;
    PanelState& s = panel_state;
    const int32_t c = (k.half - 7) / 2 + 1;
    if (c < 1 || c > kCellColumns) return false;
    const int32_t t = k.quarter % 4;
    const std::string name(p.layout.cell_names[row][c].full());
    if (trimmed(name).empty()) return false;
    if (s.answer_kind != 3) {
        std::string text = "Use Commf \"$" + name;
        set_line(text);
        if (t == 0) SURFWR(19);
        if (name != "fourr ") s.file_request_flag = 1;
    } else {
        // The cells name system command files: the answer names the file with its '$'.
        set_line("$" + name);
        if (t == 0) SURFWR(7);
    }
    s.changed[kChangedCommandFile] = 1;
    call.changed = true;
    if (s.mode[kModeCommandList] != 0) SFERAS(1);
    if (t == 0) return true;
    p.suffix_mode = 0;
    s.status_value = 0;
    CommandFileMenu& m = p.menu;
    int32_t count = 27;
    const int32_t value = p.layout.cell_values[row][c];
    if (value != 0) {
        s.status_value = value;
        count = -27;
    }
    m.wanted_section = 0;
    if (!read_command_file_menu(row, c, count)) return false;
    SURFAC(PanelAction::enter);
    SURFAC(PanelAction::command_file_list);
    SURFAC(PanelAction::leave);
    s.mode[kModeCommandList] = 1;
    return false;
}

bool key_grid_click(const PanelClick& k, int32_t row, Call& call) {
    PanelBlock& p = panel_block;
    PanelState& s = panel_state;
    const int32_t c = k.half - 20;
    if (c < 1 || c > 10) return false;
    if (s.answer_kind == 2 && c < 6) return false;
    // Key 5 joins what the grid typed before to what the next key types: it needs grid text
    // before it, and neither it nor the key after it replaces the key before.
    if (c == 5 && p.key_grid_used == 0) return false;
    const bool follows_five = p.key_grid_five != 0;
    p.key_grid_five = c == 5 ? 1 : 0;
    if (p.key_grid_used != 0 && c != 5 && !follows_five) length() = std::min(length(), p.key_grid_length);
    p.key_grid_length = length();
    p.slot_typing_count = 0;
    p.slot_typing.assign("");
    append(" ");
    if (row == 3 && c == 5) append(" ");
    const std::string label = std::string(p.key_labels[row - 1][c].full());
    if (trimmed(label).empty()) return false;
    const bool opens = (row == 2 && (c == 3 || c == 4)) || c > 5;
    if (opens && p.digits[3] < 7 && s.mode[kModeKeyGrid] < 2) {
        s.mode[kModeKeyGrid] = 2;
        SURFAC(PanelAction::enter);
        SURFAC(PanelAction::key_grid_digit_row);
        SURFAC(PanelAction::leave);
    } else if (!opens && s.mode[kModeKeyGrid] == 2) {
        s.mode[kModeKeyGrid] = 1;
        SURFAC(PanelAction::enter);
        SURFAC(PanelAction::key_grid_digit_row);
        SURFAC(PanelAction::leave);
    }
    p.key_grid_used = 1;
    append(std::string(1, label[0]));
    add_slot_typing(label[0]);
    if (label[1] != ' ') {
        append(std::string(1, label[1]));
        add_slot_typing(label[1]);
    }
    // The atoms named so far show their average in the slots, unless a slot was set by hand;
    // without typed keys the values in the line follow (the key's text stays behind them).
    const bool slot_set = s.changed[kChangedSlotDown] != 0 || s.changed[kChangedSlotUp] != 0 ||
                          s.changed[kChangedSlotValue] != 0;
    if (c != 5 && !slot_set) {
        preview_typed_selection();
        if (s.changed[kChangedKeyboard] == 0 && s.mode[kModeSlotCount] != 0 && parameter_page.average_count > 0) {
            const int32_t keep = length();
            length() = std::min(p.command_part_length, kLineWidth);
            SFPRWR(-1);
            length() = keep;
        }
    }
    keep_line();
    s.changed[kChangedKeyGrid] = 1;
    call.grid_key_last = true;
    SURFWR(length());
    return false;
}

bool answer_key_click(const PanelClick& k) {
    PanelBlock& p = panel_block;
    PanelState& s = panel_state;
    const int32_t h = k.half;
    const int32_t state = s.mode[kModeStatusState];
    const int32_t sub = state % 10;
    if (sub == 2) {
        // A file name: the keys as the status row shows them; 'n' and '#' answer at once,
        // '*' and '=' are added to the name typed so far.
        const std::vector<StatusField> keys = status_row_fields(2, status_row_words());
        const StatusField* key = answer_key_at(keys, h);
        if (key == nullptr || key->label.blank()) return false;
        if (key->replaces) set_line(key->label.view());
        else append(key->label.view());
        SURFWR(length());
        return key->replaces;
    }
    int32_t limit = 9;
    if (sub == 1) limit = 16;
    if (sub == 3) limit = 7;
    if (!(h > 5 && h < limit)) return false;
    const int32_t j = h < 7 ? (h - 5) / 2 + 1 : h - 6;
    // Key 1 needs a prompt waiting within another; '?' asks for help, the nines are one answer.
    if (h < 7 && state < 10) return false;
    const char label = p.answer_labels.at(std::clamp(j, 1, 13));
    const std::string answer = h < 7                  ? std::string("n")
                               : sub == 1 && j > 7    ? std::string("99")
                               : label == '?'         ? std::string("-93")
                               : label == '9'         ? std::string("99")
                                                      : std::string(1, label);
    set_line(answer);
    SURFWR(length());
    return true;
}

bool row4_click(const PanelClick& k) {
    const int32_t h = k.half;
    if (h == 19 || h == 20) {
        set_line(current_device_kind() == DeviceKind::screen ? "USE Savefl" : "USE Plotf 2");
        SURFWR(length());
        return true;
    }
    return answer_key_click(k);
}

// The key a click in row 4 stands for: a digit of the digit row (below the key grid while it
// is shown) or the backspace of the "<--" field; 0 for the other clicks.
int32_t row4_key(const PanelClick& k) {
    if (k.row != 4) return 0;
    if (k.half > 30) return 8;
    if (k.half <= 20 || panel_state.mode[kModeKeyGrid] != 2) return 0;
    return k.half == 30 ? '0' : '0' + (k.half - 20);
}

// The letters of the item's page and its command's help line.
void page_letters(int32_t i, char& l1, char& l2, std::string& prefix) {
    const PanelBlock& p = panel_block;
    const std::string name(p.items.rows[i].name.full());
    l1 = name[0];
    l2 = name[0];
    const std::size_t blank = name.find(' ');
    const std::size_t second = blank == std::string::npos ? std::string::npos : name.find_first_not_of(' ', blank);
    const bool two_words = second != std::string::npos;
    if (two_words && std::isalpha(static_cast<unsigned char>(name[second]))) l2 = name[second];
    if (name.rfind("Data", 0) == 0) {
        l1 = '@';
        l2 = name[0];
    } else if (!two_words) {
        for (int32_t j = i - 1; j >= 1; --j) {
            if (p.items.rows[j].code != -1) continue;
            const std::string header(p.items.rows[j].name.full());
            prefix = header.substr(0, 4) + " ";
            l1 = header[0];
            break;
        }
    }
}

bool item_click(const PanelClick& k, int32_t button, Call& call) {
    PanelBlock& p = panel_block;
    const int32_t i = k.row - 3;
    if (i <= 1 || i > p.items.count) return false;
    const MenuItem& item = p.items.rows[i];
    if (item.code <= 0) return false;
    clear_line();
    char l1 = ' ', l2 = ' ';
    std::string prefix;
    page_letters(i, l1, l2, prefix);
    if (button == kRight) {
        if (l1 == '@') return false;
        set_line(std::string("Help ") + l1 + " " + l2);
        return true;
    }
    append(prefix);
    append(trimmed(item.name.full()));
    append(" ");
    SURFWR(length());
    call.changed = true;
    const int32_t units = item.code % 10;
    if (units <= k.half) return true;
    // Left of the divider: the item's page opens; the line waits for its values.
    int32_t code = item.code;
    for (int d = 1; d <= 9; ++d) {
        p.digits[d] = code % 10;
        code /= 10;
    }
    p.item_letter = item.letter;
    p.input_mode = 0;
    keep_line();
    p.command_part_length = length();
    SURFAC(PanelAction::enter);
    SFERAS(-1);
    if (p.digits[3] != 0) {
        panel_state.mode[kModeKeyGrid] = 1;
        SURFAC(PanelAction::key_grid);
    }
    open_item_page(l1, l2);
    p.slot_code = -100000;
    SURFAC(PanelAction::leave);
    SFPRWR(0);
    return false;
}

bool list_click(const PanelClick& k, Call& call) {
    PanelBlock& p = panel_block;
    PanelState& s = panel_state;
    CommandFileMenu& m = p.menu;
    const int32_t h = k.half;
    const int32_t value = m.row >= 1 ? p.layout.cell_values[m.row][m.column] : 0;
    const int32_t button_row = value != 0 ? 8 : 7;
    if (k.row == 7 && value != 0) {
        const int32_t last = value == 2 ? 4 : 3;
        if (h >= 2 && h <= last) {
            const int32_t mode = h == 2 ? 0 : h - 2;
            p.suffix_mode = p.suffix_mode == mode + 1 ? 0 : mode + 1;
        }
        return false;
    }
    if (k.row == button_row) {
        if ((h == 2 && m.wanted_section > 1) || (h == 3 && m.next_section != 0)) {
            if (h == 2) m.wanted_section = std::max(m.wanted_section - 2, 0);
            s.mode[kModeCommandList] = 2;
            SFERAS(1);
            if (!read_command_file_menu(m.row, m.column, value != 0 ? -27 : 27)) return false;
            SURFAC(PanelAction::enter);
            SURFAC(PanelAction::command_file_list);
            SURFAC(PanelAction::leave);
            s.mode[kModeCommandList] = std::max(s.mode[kModeCommandList], 1);
        }
        return false;
    }
    const int32_t entry = k.row - 6;
    if (entry < 1 || entry > m.count) return false;
    const std::string entry_name = trimmed(m.names[entry].full());
    if (entry_name.empty()) return false;
    if (s.answer_kind == 5) {
        set_line(entry_name);
        SURFWR(length());
        return true;
    }
    const std::string file(m.names[1].full());
    std::string text = s.answer_kind == 3 ? "$" + file + " " : "Use Commf \"$" + file + " ";
    text += entry_name;
    if (p.suffix_mode != 0) {
        char letter = 'w';
        if (p.suffix_mode == 1 && value == 3) letter = 'p';
        if (p.suffix_mode == 2 && value == 2) letter = '$';
        // The suffix follows the name; it must not reach the closing quote's column.
        if (static_cast<int32_t>(text.size()) + 2 > 25) {
            SOUNDG();
            return false;
        }
        text += '+';
        text += letter;
    }
    if (s.answer_kind != 3) {
        text.resize(25, ' ');
        text += '"';
    }
    set_line(text);
    if (file != "fourr ") s.file_request_flag = 1;
    SURFWR(26);
    call.changed = true;
    SFERAS(1);
    return true;
}


// In data entry the item's letter stands behind its command, or not: the click that sets
// it puts it in place of the blank after the command and blanks the character before it.
bool data_entry_letter() {
    const PanelBlock& p = panel_block;
    return p.input_mode == 1 && p.item_letter != ' ' && p.item_letter != '\0';
}

void toggle_letter() {
    PanelBlock& p = panel_block;
    p.letter_flag = p.letter_flag == 0 ? 1 : 0;
    const int32_t c = p.command_part_length;
    if (c >= 2 && c <= kLineWidth) {
        line().at(c - 1) = ' ';
        line().at(c) = p.letter_flag != 0 ? p.item_letter : ' ';
        length() = std::max(length(), c);
    }
    SURFWR(length());
    keep_line();
    SURFAC(PanelAction::enter);
    SURFAC(-PanelAction::data_entry_field);
    SURFAC(PanelAction::leave);
}

// An arrow or the slider of a numeric slot: the step is applied at once, and while the
// button stays down it repeats after kRepeatDelay, then every kRepeatPace seconds. Only the
// value part behind the command changes.
bool slot_click(int32_t code, Call& call) {
    PanelBlock& p = panel_block;
    PanelState& s = panel_state;
    const int32_t slot = std::abs(code) % 10;
    s.changed[slot == 1 ? kChangedSlotDown : slot == 2 ? kChangedSlotUp : kChangedSlotValue] = 1;
    call.changed = true;
    p.slot_code = code;
    TIMCHK(0);
    const int32_t start = control_block.clock;
    int32_t last = start;
    bool first = true;
    for (;;) {
        length() = std::min(p.command_part_length, kLineWidth);
        for (int32_t i = length() + 1; i <= kLineWidth; ++i) line().at(i) = ' ';
        SURFAC(PanelAction::enter);
        SURFAC(PanelAction::slot_step);
        // Pages whose other slots follow slot 1 (digit 6 of the item code) are set up again
        // and their slots repainted; digit 6 = 4 leaves them once slot 2 was set by hand.
        const int32_t d6 = p.digits[6];
        if (slot == 1 && d6 > 0 && !(d6 == 4 && s.changed[kChangedSlotUp] != 0)) {
            SURFPR(1);
            SURFAC(PanelAction::slot_columns_again);
        }
        SURFAC(PanelAction::leave);
        SFPRWR(0);
        s.cursor_mode_word = first ? -2 : -1;
        first = false;
        for (;;) {
            MOUSEP(3);
            control_block.status = 0;
            if (keyboard_block.previous_buttons == 0) {
                s.cursor_mode_word = 0;
                keep_line();
                return false;
            }
            panel_services.idle();
            TIMCHK(0);
            const int32_t now = control_block.clock;
            const int32_t pace = static_cast<int32_t>(kRepeatPace * 1000.0f);
            if (now - start >= kRepeatDelay && now - last >= pace) {
                last = now;
                break;
            }
            // Until the next step is due, or the button comes up.
            const int32_t due = std::max(start + kRepeatDelay, last + pace);
            wait_for_window_events(static_cast<double>(due - now) / 1000.0);
        }
    }
}

bool ordinary_click(const PanelClick& k, int32_t x, int32_t button, Call& call) {
    PanelState& s = panel_state;
    const int32_t r = k.row, h = k.half;
    const bool list_open = s.mode[kModeCommandList] != 0;
    if (r <= 3 && slider_click(r, h, x)) {
        call.changed = true;
        return false;
    }
    if (r == 1) return group_row_click(k);
    if (r == 2 || r == 3) {
        const int32_t n = s.mode[kModeSlotCount];
        if (n != 0 && (r == 2 || n > 3)) {
            const int32_t code = slot_action(n, r, k.quarter);
            if (code != 0) return slot_click(code, call);
        }
        if (h < 5) return control_word_click(k, r);
        if (r == 2 && h == 6 && data_entry_letter()) {
            toggle_letter();
            call.changed = true;
            return false;
        }
        if (h == 5 || h == 6 || h > 30) {
            if (!line_changed(call)) clear_line();
            return true;
        }
        if (h > 6 && h < 21 && choice_click(r, k.quarter)) {
            call.changed = true;
            return false;
        }
        // Under a page of values only the cells right of a single slot take a click.
        if (h > 6 && h < 21 && (n == 0 || (n == 1 && h >= 14))) return command_cell_click(k, r - 1, call);
        if (h > 20 && s.mode[kModeKeyGrid] != 0) return key_grid_click(k, r, call);
        return false;
    }
    if (r == 4) return row4_click(k);
    if (h < 5 && !list_open) return item_click(k, button, call);
    if (list_open && k.quarter > 1 && k.quarter < 8 && r > 6 && r < panel_block.menu.count + 7)
        return list_click(k, call);
    if (list_open && h < 5) SOUNDG();
    return false;
}

// One click: true when the line is complete.
bool click(int32_t x, int32_t y, int32_t button, Call& call) {
    PanelBlock& p = panel_block;
    PanelState& s = panel_state;
    if (p.geometry_ready == 0) return false;
    // A click on the text shown in the window takes the token under it, or nothing.
    int32_t col = 0, text_row = 0;
    s.mouse_x = x;
    s.mouse_y = y;
    CHRPOS(col, text_row);
    if (col >= 1 && col <= kTextPickColumns && text_row >= 1 && text_row <= text_lines.line_counter) {
        int32_t result = 0;
        SURFTX(col, text_row, result);
        return result != 0;
    }
    const PanelClick k = p.geometry.hit(x, y);
    if (k.half > 2 * p.geometry.group_count) return false;
    if (button == kRight) {
        if (s.answer_kind == 1 || s.answer_kind > 3) {
            SOUNDG();
            return false;
        }
        const bool item_field = k.half < 5 && k.row > 4 && s.mode[kModeCommandList] == 0;
        const bool again = item_field && k.row == p.last_help_row && k.half <= 4 && p.last_help_half <= 4;
        if (!again) {
            p.last_help_row = k.row;
            p.last_help_half = k.half;
            // Right of the user fields half column 5 counts as the picture's (no help).
            PanelClick field = k;
            if (k.row > 4 && k.half == 5 && x > s.user_field_limit) field.half = 6;
            SURFHL(-p.input_mode, field);
            return false;
        }
        p.last_help_row = p.last_help_half = 0;
    } else {
        p.last_help_row = p.last_help_half = 0;
    }
    if (!click_valid(k)) {
        SOUNDG();
        return false;
    }
    // A user field: its line runs as it stands.
    if (k.row > 4 && k.half == 5 && x <= s.user_field_limit && s.mode[kModeCommandList] == 0) {
        const int32_t u = user_field_of_row(k.row);
        if (u >= 1 && user_fields.fields[u].defined != 0) {
            set_line(user_fields.fields[u].text.str());
            SURFWR(length());
            return true;
        }
        return false;
    }
    call.first_key = false;
    // The digit row and the "<--" field act as their keys on the keyboard would.
    if (const int32_t key = row4_key(k); key != 0) {
        if (key == 8) take_back_character();
        else type_character(static_cast<char>(key), call);
        return false;
    }
    call.typed_since_click = false;
    call.grid_key_last = false;
    return ordinary_click(k, x, button, call);
}

// The longest sleep of the input loop without a window event: the sleeper indicator is
// looked at again at least this often.
constexpr double kInputWait = 0.5;

// Waits for a key or a press of a mouse button; returns the key (0 for a click). Between
// polls it sleeps until the window has an event, or until the sleep window is due: the
// sleeper's own check counts mouse polls, and a sleeping loop polls too seldom for it.
int32_t wait_for_input(int32_t& button) {
    button = 0;
    for (;;) {
        panel_services.idle();
        // The key poll of the line reader: the sleeper indicator in its mode, a resize used up
        // (it belongs to the typing, not to the work the line starts), the key as typed.
        KEYCHK(key_check::typed_line);
        control_block.status = 0;
        const int key = shell_words.key_code;
        if (key != 0) return key;
        MOUSEP(3);
        const int32_t status = control_block.status;
        control_block.status = 0;
        if (status == kLeft || status == kRight) {
            // A quick click is pressed and released between two polls: look again at once,
            // so that the release is seen and the next press counts as a click of its own.
            const int32_t x = panel_state.mouse_x, y = panel_state.mouse_y;
            MOUSEP(3);
            control_block.status = 0;
            panel_state.mouse_x = x;
            panel_state.mouse_y = y;
            button = status;
            return 0;
        }
        if (panel_state.panel_active == 0) return 0;
        check_sleeper_idle();
        wait_for_window_events(std::min(kInputWait, seconds_until_sleep()));
    }
}

}  // namespace

bool panel_click(int32_t x, int32_t y, int32_t button) {
    Call call;
    return click(x, y, button, call);
}

void SURFSE() {
    PanelBlock& p = panel_block;
    PanelState& s = panel_state;
    clear_line();
    if (p.command_part_length > 0) {
        set_line(p.saved_line.slice(1, std::min(p.command_part_length, kSavedLineWidth)));
    }
    s.file_request_flag = 0;
    if (s.mode[kModeStatusState] == 3) SFINTA(PanelStatus::idle);
    // A colour slider page opened for the device choice does not outlive its line: the
    // device's set-up replaces the palette its strips borrowed.
    const ParameterPageBlock& page = parameter_page;
    if (s.mode[kModeSliderPage] != 0 && page.letters[1] == 7 && page.letters[2] == 4) SFERAS(0);
    if (s.answer_kind != 0) clear_line();
    Call call;
    begin_typed_line();
    while (!call.returned) {
        int32_t button = 0;
        s.cursor_mode_word = 1;
        const int32_t key = wait_for_input(button);
        s.cursor_mode_word = 0;
        if (s.panel_active == 0 && button == 0 && key == 0) {
            // The panel went off meanwhile (a resize without a menu file): hand back what is there.
            break;
        }
        if (key > 255 && typed_character(key) == 0) {
            // Arrows, function keys, Home, Delete ... type nothing, as in a line typed
            // without the panel; they are no click either.
            continue;
        }
        if (key != 0) {
            if (call.first_key) clear_line();
            call.first_key = false;
            if (key == key_escape) {
                // Esc cancels the line, as it does without the panel.
                clear_line();
                keyboard_block.line_cancelled = 1;
                break;
            }
            if (key == 8) {
                take_back_character();
                continue;
            }
            if (key == 13) break;
            if (const int c = typed_character(key); c != 0) {
                type_character(static_cast<char>(c), call);
                continue;
            }
            button = kLeft;
        }
        if (click(s.mouse_x, s.mouse_y, button, call)) call.returned = true;
        if (s.panel_active == 0) break;
    }
    end_typed_line();
    echo_typed_line(line().slice(1, length()));
    control_block.status = 0;
    s.changed = {};
    p.key_grid_used = 0;
    p.key_grid_five = 0;
    if (s.panel_active != 0) {
        if (s.mode[kModeKeyGrid] == 2) {
            s.mode[kModeKeyGrid] = 1;
            SURFAC(PanelAction::enter);
            SURFAC(PanelAction::key_grid_digit_row);
            SURFAC(PanelAction::leave);
        }
        if (p.input_line_shown != 0) {
            SURFAC(PanelAction::enter);
            SURFAC(-PanelAction::input_line_field);
            SURFAC(PanelAction::leave);
        }
    }
    s.answer_kind = 0;
}

}  // namespace gittron
