// The text area of the file viewer: a text buffer with a current position and a selection,
// shown by Dialog::text_area. The operations are those of the viewer's buttons.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace gittron {

class TextArea {
public:
    bool open_edit_file(std::string_view path);  // loads the file; false when unreadable
    bool save(std::string_view path);            // the whole text or nothing; false on failure
    const std::string& path() const { return path_; }
    // The last save that failed and was not yet taken: the system's error number (0 when
    // none) and the file it was for.
    int save_error() const { return save_error_; }
    const std::string& failed_save_path() const { return failed_save_path_; }
    void forget_save_error() { save_error_ = 0; failed_save_path_.clear(); }
    void set_text(std::string_view text);
    const std::string& text() const { return text_; }

    void move_tof();                       // position := start of the text
    void move_bof();                       // position := end of the text
    // Searches from the current position; found: the match is selected, the position is at
    // its start, and the result is the 1-based position; 0 when not found.
    std::size_t find_edit_string(std::string_view s);
    void advance_edit_buffer(int n);       // position moves n characters on (not past the end)

    void select_all();
    void cut();                            // selection to the text clipboard, removed
    void copy();                           // selection to the text clipboard
    void paste();                          // replaces the selection / inserts at the position

    std::size_t position() const { return position_; }
    void set_position(std::size_t p);
    std::size_t selection_start() const { return sel_start_; }
    std::size_t selection_end() const { return sel_end_; }
    void set_selection(std::size_t start, std::size_t end);
    bool modified() const { return modified_; }

private:
    std::string text_, path_;
    std::size_t position_ = 0, sel_start_ = 0, sel_end_ = 0;
    bool modified_ = false;
    int save_error_ = 0;
    std::string failed_save_path_;
};

// The process-wide text clipboard used by cut, copy and paste.
std::string& text_clipboard();

// Standard callbacks of the viewer's buttons. `name` is the requested file name, changed
// in place by Open and Save As (blank-filled to its size, as the caller's fixed text).
// They return 1 (keep the window); a cancelled file dialog changes nothing.
int edit_file_open(TextArea& area, std::string_view filter, std::string& name);
int edit_file_save_as(TextArea& area, std::string_view filter, std::string& name);
int edit_file_save(TextArea& area, std::string_view filter, std::string_view name);

}  // namespace gittron
