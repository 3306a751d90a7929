// The file viewer's text area: a text with a position and a selection.
#include "platform/text_viewer.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/file_dialog.hpp"
#include "platform/runtime_units.hpp"

namespace gittron {

// The string is built on the first call and handed out by reference, so text cut in one area can
// be pasted into another.
std::string& text_clipboard() {
    static std::string clipboard;
    return clipboard;
}

bool TextArea::open_edit_file(std::string_view path) {
    std::ifstream in{std::string(path), std::ios::binary};
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    set_text(text.str());
    path_ = std::string(path);
    // Must follow set_text, which marks the text as modified; a freshly loaded file counts as
    // unchanged.
    modified_ = false;
    return true;
}

bool TextArea::save(std::string_view path) {
    // The whole text or nothing: a save that fails leaves the file as it was.
    if (const int why = write_whole_file(path, text_); why != 0) {
        // Kept until forget_save_error is called. path_ and modified_ stay as they were, so the
        // text still counts as unsaved.
        save_error_ = why;
        failed_save_path_ = std::string(path);
        return false;
    }
    path_ = std::string(path);
    modified_ = false;
    return true;
}

void TextArea::set_text(std::string_view text) {
    text_ = std::string(text);
    position_ = sel_start_ = sel_end_ = 0;
    modified_ = true;
}

void TextArea::move_tof() { set_position(0); }
void TextArea::move_bof() { set_position(text_.size()); }

// Also drops any selection: both of its ends collapse onto the new position, which is cut to the
// text's length.
void TextArea::set_position(std::size_t p) {
    position_ = std::min(p, text_.size());
    sel_start_ = sel_end_ = position_;
}

void TextArea::set_selection(std::size_t start, std::size_t end) {
    start = std::min(start, text_.size());
    end = std::min(end, text_.size());
    if (start > end) std::swap(start, end);
    sel_start_ = start;
    sel_end_ = end;
    position_ = start;
}

// A match leaves the position at its own start, so repeating the search finds it again unless
// advance_edit_buffer moves on first. In "abcabc", "bc" from position 0 selects 1 to 3 and returns
// 2; after advancing by 1, the next search returns 5.
std::size_t TextArea::find_edit_string(std::string_view s) {
    if (s.empty()) return 0;
    const std::size_t at = text_.find(s, position_);
    if (at == std::string::npos) return 0;
    set_selection(at, at + s.size());
    return at + 1;
}

void TextArea::advance_edit_buffer(int n) {
    if (n <= 0) return;
    set_position(position_ + static_cast<std::size_t>(n));
}

// Unlike set_selection, this leaves the position where it is.
void TextArea::select_all() {
    sel_start_ = 0;
    sel_end_ = text_.size();
}

void TextArea::copy() {
    if (sel_end_ > sel_start_) text_clipboard() = text_.substr(sel_start_, sel_end_ - sel_start_);
}

void TextArea::cut() {
    if (sel_end_ <= sel_start_) return;
    copy();
    text_.erase(sel_start_, sel_end_ - sel_start_);
    set_position(sel_start_);
    modified_ = true;
}

void TextArea::paste() {
    const std::string& clip = text_clipboard();
    // Chosen before the erase, since a selection's start stays valid once its text is gone. With
    // "abcdef", selection 2 to 4 and clipboard "XYZ", the result is "abXYZef" with the position at
    // 5. An empty clipboard just removes the selection.
    const std::size_t at = sel_end_ > sel_start_ ? sel_start_ : position_;
    if (sel_end_ > sel_start_) text_.erase(sel_start_, sel_end_ - sel_start_);
    text_.insert(at, clip);
    set_position(at + clip.size());
    modified_ = true;
}

namespace {

std::string trimmed(std::string_view s) {
    const std::size_t end = s.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string() : std::string(s.substr(0, end + 1));
}

// The chosen name, written over the blank-filled name (cut to its size when it has one).
void store_name(std::string& name, const std::string& chosen) {
    // The size is read before the assignment overwrites it. For a size of 8, "a.txt" gains three
    // blanks.
    const std::size_t size = name.size();
    name = chosen;
    if (size > 0) {
        if (name.size() > size) name.resize(size);
        name.resize(size, ' ');
    }
}

}  // namespace

int edit_file_open(TextArea& area, std::string_view filter, std::string& name) {
    const std::string chosen =
        GET_FILTERED_FILE("Open", "", trimmed(name), {"Files", std::string(filter)}, {"Any", "*.*"}, true);
    if (chosen.empty()) return 1;
    // The caller's name changes only after a successful load.
    if (area.open_edit_file(chosen)) store_name(name, chosen);
    return 1;
}

int edit_file_save_as(TextArea& area, std::string_view filter, std::string& name) {
    const std::string chosen =
        GET_FILTERED_FILE("Save as", "", trimmed(name), {"Files", std::string(filter)}, {"Any", "*.*"}, false);
    if (chosen.empty()) return 1;
    if (area.save(chosen)) store_name(name, chosen);
    return 1;
}

int edit_file_save(TextArea& area, std::string_view, std::string_view name) {
    // The result is not passed on; a failure is found through the area's save_error.
    area.save(trimmed(name));
    return 1;
}

}  // namespace gittron
