// Shared pieces of the command groups: the words the groups keep, the common refusals
// (selection, device, replay error), and a call trace that tests use to see which routine a
// command reached with which code.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "common/fixed_text.hpp"

namespace gittron {

// Words of the command groups that no other block holds yet.
struct GroupWords {
    int32_t shading_argument = 0;     // last argument of the grid and raster shading command (G G)
    int32_t raster_form_argument = 0; // last argument of the raster shading forms (G A, G B)
    int32_t screen_colour_word = 0;   // third argument of the screen colours command (G C)
    int32_t k_repeat_mark = 0;        // 1 while the redraw sequence of the K group runs
    FixedText<6> font_label;          // font label of the text command ("$fonts" parameter)
    int32_t last_w_mode = 1;          // last drawing mode of the W group
    int32_t last_x_letter = 0;        // second letter of the last X picture or addition
};
extern GroupWords group_words;

// Trace of the routines the groups call: (routine name, code). Tests install an observer;
// without one nothing is recorded.
using GroupCallObserver = std::function<void(std::string_view routine, int32_t code)>;
void set_group_call_observer(GroupCallObserver observer);
void note_group_call(std::string_view routine, int32_t code);

// The command has a selection while the selection switch is off: message 304, true.
bool selection_refused();

// True while the current command line came from a command file.
bool replaying();

// While replaying, a failing status word becomes the replay error state.
void keep_replay_error();

// The current device writes a file or prints (output class 1).
bool file_device();

// Runs the parameter changer with code (traced).
void change_parameter(int32_t code);

// Removes the current typed line (and the cursor lines recorded with it) from the Echo file
// while one is recorded.
void drop_typed_line_from_echo(int32_t extra_lines = 0);

}  // namespace gittron

namespace gittron {

struct CommandEntry;

// The table entry of the current command when its handler is built. Otherwise message 303
// (no such command) or 316 (its subsystem is not built yet) and null.
const CommandEntry* built_command_or_refuse();

// For the group handlers that report an unknown letter through their result: the built
// entry, or null with known_but_unbuilt telling whether the table knows the command.
const CommandEntry* built_command(bool& known_but_unbuilt);

}  // namespace gittron
