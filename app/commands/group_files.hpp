// The U group as the command reader runs it: the selection switch, the title text, the font
// label and the plot-file command ("USE Plotf") are handled here; replaying, recording and
// reading (RDCO21 of app/commands/echo_commands) and the commands that are not built
// go on to RDCO21.
#pragma once

#include <cstdint>

namespace gittron {

// result on entry: the hand-over code (kGroupSetTitleText from the W group's text line: title
// text only; kGroupPlotFileFromScreenSwitch from the K group's screen switch: plot file without
// the line-end rule; else kGroupDone). On return: kGroupDone, kGroupUnrecognised (also when not
// allowed here: message 303), or kGroupTitleTextSet when the title text was set for the W group.
void run_u_group(int32_t& result);

// The plot-file command with argument 0 as the K group's screen switch runs it.
void plot_file_from_screen_switch();

// The line the plot-file command queues for one colour kept in the repeat word on a colour
// file device: ('S C ',2I4,': X R ! : S C -1').
inline constexpr int kRepeatColourLineLength = 28;

}  // namespace gittron
