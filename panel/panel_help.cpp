#include "panel/panel_help.hpp"

#include <cstdlib>
#include <string>

#include "common/panel_state.hpp"
#include "devices/text_area.hpp"
#include "panel/panel_block.hpp"
#include "panel/panel_menu.hpp"
#include "panel/parameter_page.hpp"
#include "panel/user_fields.hpp"
#include "shell/messages.hpp"
#include "shell/text_lines.hpp"

namespace gittron {

namespace {

constexpr int32_t kHelpEnd = 3900;
constexpr int kShownWidth = 78;
// Fields whose help is shown directly, without a topic of the menu file.
constexpr int32_t kMenuEntryTopic = -1;
constexpr int32_t kUserFieldTopic = -2;

int32_t number_at(const std::string& line, std::size_t first, std::size_t width) {
    int32_t v = 0;
    bool any = false;
    for (std::size_t i = first; i < first + width && i < line.size(); ++i) {
        const char c = line[i];
        if (c == ' ') continue;
        if (c < '0' || c > '9') return any ? v : -1;
        v = v * 10 + (c - '0');
        any = true;
    }
    return any ? v : -1;
}

// The topic of a quick command's help pointer, or of the field.
int32_t pointer_topic(int32_t pointer, int32_t& part) {
    part = pointer / 100000 == 1 ? -1 : 0;
    return pointer % 100000;
}

void show(const std::string& text) {
    message_block.message_line.assign(text.substr(0, kMessageLineWidth));
    WROUT(0);
}

// A rotation-panel field: 3700 + 10 r + h, the right block's groups counted as rows 5-8
// with their buttons as fields 1-5.
int32_t rotation_topic(int32_t r, int32_t h) {
    if (r < 1 || r > 4 || h < 0 || h > 18) return 0;
    if (h > 8) {
        r += 4;
        if (h == 9) h = 1;
        else if (h >= 10 && h <= 12) h = 2;
        else if (h == 13) h = 3;
        else if (h == 16) h = 4;
        else if (h == 18) h = 5;
    }
    return 3700 + 10 * r + h;
}

// The data-entry field's topic, one per group of commands that take a letter behind their
// words: by the page's first command letter (the at sign of the "Data" items has code 0).
int32_t data_entry_topic() {
    switch (parameter_page.letters[1]) {
        case 0: return 3510;   // Data items
        case 1: return 3501;   // A: '!' also lays the longest cell edge along x
        case 3: return 3502;   // C: '!' changes the element defaults instead of the atoms
        case 20: return 3503;  // T: '!' turns the PostScript page
        case 21: return 3504;  // U: '+' adds the file to the model
        default: return 3500;
    }
}

}  // namespace

int32_t help_topic(const PanelClick& k, int arg, int32_t& part) {
    const PanelBlock& p = panel_block;
    const PanelState& s = panel_state;
    const int32_t r = k.row, h = k.half, q = k.quarter;
    part = -1;
    if (arg == 1) return rotation_topic(r, h);
    if (r > 4 && h > 5 && s.mode[kModeCommandList] == 0) return 0;
    if (r == 1) {
        const int32_t g = (h + 1) / 2;
        if (g >= 1 && g <= p.layout.group_count) {
            if (q % 4 == 1 && !p.layout.left_quick[g].blank() && p.layout.left_help[g] != 0)
                return pointer_topic(p.layout.left_help[g], part);
            if (q % 4 == 0 && !p.layout.right_quick[g].blank() && p.layout.right_help[g] != 0)
                return pointer_topic(p.layout.right_help[g], part);
        }
        return 3100 + h;
    }
    if (r == 2 || r == 3) {
        if (h < 5) return 3000 + 100 * r + k.cell;
        if (r == 2 && h == 6 && arg == -1) return data_entry_topic();
        if (h == 5 || h == 6 || h > 30) return 3306;
        if (h > 6 && h < 21) return 3000 + 100 * r + h + (q % 4 == 0 ? 40 : 0);
        return 3000 + 100 * r + h;
    }
    const int32_t state = s.mode[kModeStatusState];
    const int32_t sub = state % 10;
    if (r == 4) {
        if (h == 5 || h == 6) {
            if (sub == 2 || state >= 10) return 3405;
            return sub == 3 ? 3406 : 0;
        }
        if (h > 6 && h < 15) {
            if (h > 8 && sub != 1 && sub != 2) return 0;
            return sub == 2 ? 3440 + h : 3400 + h;
        }
        return 3400 + h;
    }
    if (h == 5) return kUserFieldTopic;
    if (s.mode[kModeCommandList] != 0) return kMenuEntryTopic;
    const int32_t i = r - 3;
    if (h > 4 || i < 1 || i > p.items.count) return 0;
    const MenuItem& item = p.items.rows[i];
    if (item.code <= 0) return 0;
    if (item.code % 10 != 1) part = item.code % 10 > h ? 1 : 0;
    return item.help;
}

std::vector<std::string> help_text(const std::vector<std::string>& lines, int32_t topic, int32_t part,
                                   int32_t raster_switch) {
    std::vector<std::string> shown;
    bool showing = false;
    int32_t current_part = 0;
    std::string substitution;
    for (const std::string& line : lines) {
        if (!line.empty() && line[0] == '.') {
            if (showing) break;
            if (line.size() > 1 && line[1] == '2') continue;
            const int32_t a = number_at(line, 1, 4);
            int32_t b = number_at(line, 6, 4);
            if (a < 0) continue;
            if (a > kHelpEnd) break;
            if (b <= 0) b = a;
            if (topic >= a && topic <= b) showing = true;
            continue;
        }
        if (!showing) continue;
        if (!line.empty() && line[0] == '#') {
            std::string t = line.substr(1);
            while (!t.empty() && t.back() == ' ') t.pop_back();
            substitution = t;
            continue;
        }
        if (!line.empty() && line[0] == ';') {
            current_part = 1;
            continue;
        }
        if (part >= 0 && current_part != part) continue;
        std::string text = line.substr(0, std::min<std::size_t>(line.size(), 79));
        const std::size_t caret = text.find('^');
        if (caret != std::string::npos) text = text.substr(0, caret) + substitution + text.substr(caret + 1);
        if (topic >= 150 && topic <= 169) {
            const std::size_t stars = text.find("****");
            const std::size_t hashes = text.find("####");
            const char* a = raster_switch == 0 ? "TIFF" : ".pcx";
            const char* b = raster_switch == 0 ? ".pcx" : "TIFF";
            if (stars != std::string::npos && (hashes == std::string::npos || stars < hashes)) text.replace(stars, 4, a);
            else if (hashes != std::string::npos) text.replace(hashes, 4, b);
        }
        if (text.size() > kShownWidth) text.resize(kShownWidth);
        shown.push_back(text);
    }
    // A topic without a second part says the same for both sides of an item's divider.
    if (shown.empty() && part == 1) return help_text(lines, topic, -1, raster_switch);
    return shown;
}

void SURFHL(int arg, const PanelClick& k) {
    const PanelBlock& p = panel_block;
    const FixedText<kMessageLineWidth> keep = message_block.message_line;
    int32_t part = -1;
    const int32_t topic = help_topic(k, arg, part);
    if (topic == kUserFieldTopic) {
        // A user field: the line it launches.
        PCERS(0);
        const int32_t u = user_field_of_row(k.row);
        const std::string text = u >= 1 ? std::string(user_fields.fields[u].text.full()) : std::string();
        show(" Launch: " + text.substr(0, 71));
    } else if (topic == kMenuEntryTopic) {
        // A command-file menu row shows its entry's text.
        const int32_t entry = k.row - 6;
        const int32_t value = p.menu.row >= 1 ? p.layout.cell_values[p.menu.row][p.menu.column] : 0;
        PCERS(0);
        if (k.row == 7 && (k.half == 2 || k.half == 3) && panel_state.status_value > 0) {
            std::vector<std::string> lines;
            if (read_menu_lines(panel_menu_path(), lines))
                for (const std::string& l : help_text(lines, (k.half == 2 ? 3520 : 3530) + value, -1, 0)) show(l);
        } else if (entry >= 1 && entry <= p.menu.count) {
            show(" " + std::string(p.menu.texts[entry].view()));
        }
    } else if (topic == 0 || k.half == 0) {
        PCERS(0);
    } else {
        std::vector<std::string> lines;
        PCERS(0);
        int32_t shown = 0;
        if (read_menu_lines(panel_menu_path(), lines)) {
            for (const std::string& l : help_text(lines, topic, part, panel_state.pcx_default_flag)) {
                show(l);
                ++shown;
            }
        }
        // Beside the rotation panel the text area is not cleared between helps: blank
        // lines cover what is left of a longer one.
        if (arg == 1) {
            PanelBlock& b = panel_block;
            if (shown < b.help_lines_shown) WROUT(shown - b.help_lines_shown);
            b.help_lines_shown = shown;
        }
    }
    WRITS(kMessagePrompt);
    message_block.message_line = keep;
}

}  // namespace gittron
