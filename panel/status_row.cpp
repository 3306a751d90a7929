#include "panel/status_row.hpp"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "common/device_kind.hpp"
#include "common/parameter_block.hpp"
#include "panel/user_fields.hpp"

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

float half_left(int h) { return static_cast<float>(h - 1) / 2.0f; }
float half_right(int h) { return static_cast<float>(h) / 2.0f; }

void answer_keys(int32_t v, StatusRowWords& w, std::vector<PanelCell>& out) {
    int32_t n = 1;
    if (v == 0 || v == -1) n = 3;
    if (v == 1) n = 9;
    if (v == 2) {
        n = w.wildcard_set ? 3 : 2;
        w.answer_labels.at(12) = w.wildcard_set ? '#' : ' ';
        if (w.equals_offered) {
            n += 1;
            w.answer_labels.at(std::min(n + 8, 13)) = '=';
        }
    }
    const float shade = v == 0 || v == -1 || v == -4 ? -1.0f : 0.5f;
    for (int32_t j = 1; j <= n; ++j) {
        // Key 1 takes a whole column, the others a half column each.
        const float left = j == 1 ? half_left(5) : half_left(j + 6);
        const float right = j == 1 ? half_right(6) : half_right(j + 6);
        int32_t colour = j == 1 ? 2 : 4;
        float s = shade;
        if (v == 2 && (j == 2 || (j == 3 && w.wildcard_set))) {
            colour = kHighlightColour;
            s = 0.36f;
        } else if (j == 4) {
            colour = 3;
        } else if (j >= 5 && j < n) {
            colour = 1;
        }
        PanelCell key = row_cell(left, right, colour, s >= 0.0f ? s : 0.25f);
        key.column = j;
        const int label = v == 2 && j >= 2 ? std::min(j + 8, 13) : j;
        key.label = std::string(1, w.answer_labels.at(label));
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

}  // namespace

std::vector<PanelCell> status_row_cells(int32_t& status, StatusRowWords& w) {
    std::vector<PanelCell> out;
    if (status == -99) {
        user_field_cells(w, out);
        return out;
    }
    const int32_t a = std::abs(status);
    if (a >= 30) {
        phase(status, w, out);
        return out;
    }
    const int32_t v = status;
    if (a != 4 && (v == -3 || v >= -1)) {
        PanelCell field = row_cell(2.0f, 9.0f, 2, 0.8f);
        field.column = 20;
        out.push_back(field);
        const bool save = kind_of_device_number(w.saved_device) == DeviceKind::screen;
        PanelCell s = row_cell(9.0f, 10.0f, 4, 0.8f);
        s.label = save ? "Save" : "Print";
        s.label_style = save ? 2 : 6;
        s.column = 21;
        out.push_back(s);
    }
    if (v < 0 && v != -3) {
        PanelCell blank = row_cell(half_left(21), half_right(30), 2, 0.8f);
        blank.column = 22;
        out.push_back(blank);
        PanelCell back = row_cell(15.0f, 16.0f, 2, 0.8f);
        back.label = "<--";
        back.label_style = 2;
        back.column = 23;
        out.push_back(back);
        if (w.columns > 16.0f) {
            PanelCell rest = row_cell(16.0f, w.columns, 2, 0.8f);
            rest.column = 24;
            out.push_back(rest);
        }
        if (v < -1) return out;
    }
    answer_keys(v, w, out);
    return out;
}

}  // namespace gittron
