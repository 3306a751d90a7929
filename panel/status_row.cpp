#include "panel/status_row.hpp"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "common/control_block.hpp"
#include "common/device_kind.hpp"
#include "common/file_name_block.hpp"
#include "common/panel_state.hpp"
#include "common/parameter_block.hpp"
#include "panel/panel_block.hpp"
#include "panel/user_fields.hpp"
#include "shell/command_reader.hpp"

namespace gittron {

namespace {

constexpr int32_t kStatusRow = 4;
constexpr int32_t kHighlightColour = 5;

PanelCell row_cell(float left, float right, int32_t colour, float shade) {
    PanelCell c;
    c.first_row = c.last_row = kStatusRow;
    c.row = kStatusRow;
    c.left = left;
    c.right = right;
    c.colour = colour;
    c.shade = shade;
    return c;
}

StatusField blank_stretch(int32_t first, int32_t last) {
    StatusField f;
    f.first_half = first;
    f.last_half = last;
    f.frame_style = -1;
    return f;
}

// The answer keys of status value v. Key 1 (a column wide) gives 'n' once a prompt waits
// within another; keys 2 on are half a column wide, with the labels from '?' on. A file-name
// prompt's keys are all a column wide: 'n' and the wildcard name's '#' answer at once, '*'
// and '=' are added to the name typed so far.
void answer_keys(int32_t v, const StatusRowWords& w, std::vector<StatusField>& out) {
    const bool file = v == 2;
    std::string labels;
    if (file) {
        labels = {w.answer_labels.at(10), w.answer_labels.at(11)};
        if (w.wildcard_set) labels += '#';
        if (w.equals_offered) labels += '=';
    } else {
        const int32_t n = v == 0 || v == -1 ? 3 : v == 1 ? 9 : 1;
        labels = std::string(1, w.status_state >= 10 ? w.answer_labels.at(10) : ' ');
        for (int32_t j = 2; j <= n; ++j) labels += w.answer_labels.at(j - 1);
    }
    const int32_t n = static_cast<int32_t>(labels.size());
    for (int32_t j = 1; j <= n; ++j) {
        StatusField key;
        key.key = j;
        key.first_half = file || j == 1 ? 2 * j + 3 : j + 5;
        key.last_half = file || j == 1 ? 2 * j + 4 : j + 5;
        key.colour = j == 1 ? 2 : j == 4 ? 3 : j >= 5 && j < n ? 1 : 4;
        key.shade = 0.5f;
        if (file && (j == 2 || (j == 3 && w.wildcard_set))) {
            key.colour = kHighlightColour;
            key.shade = 0.36f;
        }
        key.label = std::string(1, labels[static_cast<std::size_t>(j - 1)]);
        key.replaces = !file || j == 1 || (j == 3 && w.wildcard_set);
        out.push_back(key);
    }
}

void phase(int32_t& status, const StatusRowWords& w, std::vector<PanelCell>& out) {
    const int32_t j = std::abs(status) % 10;
    status = status < 0 ? -j : j;
    if (j >= 1 && j <= 7) {
        static constexpr const char* kPositive[5] = {"save ", "cell ", "bonds", "group", "copy "};
        static constexpr const char* kNegative[5] = {"rest.", "     ", "Bonds", "build", "read "};
        std::string word = j <= 5 ? (status > 0 ? kPositive[j - 1] : kNegative[j - 1]) : "     ";
        // The colon follows the word: in column 5 after a word ending in a blank.
        if (word.back() == ' ') word.back() = ':';
        else word += ':';
        PanelCell label = row_cell(4.25f, 5.5f, 1, 0.5f);
        label.body = false;
        label.label = word;
        label.label_style = 1;
        label.highlight = 3;
        label.column = 40;
        out.push_back(label);
        PanelCell bar = row_cell(5.5f, 8.5f, 2, 0.5f);
        bar.fill = 0.0f;
        bar.column = 41;
        out.push_back(bar);
    } else if (j == 8) {
        PanelCell bar = row_cell(5.5f, 8.5f, 2, 0.5f);
        bar.fill = std::clamp(w.progress, 0.0f, 1.0f);
        bar.column = 41;
        out.push_back(bar);
    } else if (j == 9) {
        PanelCell blank = row_cell(4.0f, 8.7f, 2, 0.8f);
        blank.column = 42;
        out.push_back(blank);
    }
}

void user_field_cells(const StatusRowWords& w, std::vector<PanelCell>& out) {
    if (w.user_field_limit <= 2.0f) return;  // no room left of the picture
    for (int u = 1; u <= kUserFields; ++u) {
        const UserField& f = user_fields.fields[u];
        if (f.defined == 0) continue;
        PanelCell c;
        c.first_row = c.last_row = user_field_row(u);
        c.row = c.first_row;
        c.column = 5;
        c.left = 2.0f;
        c.right = w.user_field_limit;
        c.colour = f.colour != 0 ? f.colour : u;
        c.shade = user_field_shade(f, parameters.colour_steps);
        c.label = f.label.full();
        c.label_style = 99;
        out.push_back(c);
    }
}

// The previous-name slot whose name an '=' answer takes, for the command whose second letter
// has character code `letter`: 1 data sets to read (I), 2 command files (C), 3 pictures to
// restore (R), 4 output data sets (O); 0 for the others.
int32_t equals_slot(int32_t letter) {
    if (letter == letter_code('I')) return 1;
    if (letter == letter_code('C')) return 2;
    if (letter == letter_code('R')) return 3;
    if (letter == letter_code('O')) return 4;
    return 0;
}

}  // namespace

StatusRowWords status_row_words() {
    const PanelBlock& p = panel_block;
    const FileNameBlock& names = file_name_block;
    StatusRowWords w;
    w.saved_device = device_table.device_number;
    w.status_state = panel_state.mode[kModeStatusState];
    w.wildcard_set = !(names.wildcard_name == "*");
    const int32_t slot = equals_slot(command_reader.command_letters[2]);
    // The command file remembered is the Echo file last recorded: not while one is recorded.
    w.equals_offered = slot != 0 && names.previous_name_lengths[slot] > 0 && !(slot == 2 && control_block.recording_flag != 0);
    w.progress = panel_state.progress_fraction;
    w.answer_labels = p.answer_labels;
    const PanelGeometry& g = p.geometry;
    w.halves = 2 * g.group_count;
    w.column_pixels = static_cast<float>(std::max(g.column_pixels, 1));
    w.user_field_limit = static_cast<float>(panel_state.user_field_limit - g.x0) / w.column_pixels;
    return w;
}

std::vector<StatusField> status_row_fields(int32_t status, const StatusRowWords& w) {
    std::vector<StatusField> out;
    const int32_t v = status;
    if (std::abs(v) >= 30) return out;
    if (std::abs(v) != 4 && (v == -3 || v >= -1)) {
        out.push_back(blank_stretch(5, 18));
        const bool save = kind_of_device_number(w.saved_device) == DeviceKind::screen;
        StatusField s;
        s.first_half = 19;
        s.last_half = 20;
        s.colour = 4;
        s.body_style = save ? 2 : 6;
        s.label = save ? "Save" : "Print";
        s.label_style = 2;
        out.push_back(s);
    }
    if (v < 0 && v != -3) {
        out.push_back(blank_stretch(21, 30));
        StatusField back;
        back.first_half = 31;
        back.last_half = 32;
        back.colour = 1;
        back.shade = 0.5f;
        back.label = "<--";
        back.label_style = 2;
        out.push_back(back);
        out.push_back(blank_stretch(33, w.halves));
    }
    if (v >= -1 || v == -3) answer_keys(v, w, out);
    // Nothing beyond the window's last half column; "<--" only whole.
    std::vector<StatusField> shown;
    for (StatusField f : out) {
        if (f.first_half > w.halves || f.last_half < f.first_half) continue;
        if (f.label == "<--" && f.last_half > w.halves) continue;
        f.last_half = std::min(f.last_half, w.halves);
        shown.push_back(f);
    }
    return shown;
}

const StatusField* answer_key_at(const std::vector<StatusField>& keys, int32_t h) {
    for (const StatusField& f : keys) {
        if (f.key != 0 && h >= f.first_half && h <= f.last_half) return &f;
    }
    return nullptr;
}

std::vector<PanelCell> status_row_cells(int32_t& status, StatusRowWords& w) {
    std::vector<PanelCell> out;
    if (status == -99) {
        user_field_cells(w, out);
        return out;
    }
    if (std::abs(status) >= 30) phase(status, w, out);
    return out;
}

}  // namespace gittron
