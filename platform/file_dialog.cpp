// The file dialog: the real chooser with a display, scripted answers headless.
#include "platform/file_dialog.hpp"

#include "platform/window_internal.hpp"

namespace gittron {

// Hands the request for a file to one of two backends: with FLTK built in and a real window system
// in use the native chooser opens, otherwise the headless side answers. Filter names reach only
// the real chooser; the headless side gets just the patterns.
std::string GET_FILTERED_FILE(std::string_view title, std::string_view folder, std::string_view file,
                              const FileFilter& first, const FileFilter& second, bool must_exist) {
#ifdef GITTRON_HAVE_FLTK
    if (window_system().real)
        return fltk_file_dialog(std::string(title), std::string(folder), std::string(file), first.name,
                                first.pattern, second.name, second.pattern, must_exist);
#endif
    return headless_file_dialog(std::string(title), std::string(folder), std::string(file), first.pattern,
                                second.pattern, must_exist);
}

}  // namespace gittron
