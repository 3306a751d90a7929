// The main program: start-up, the command loop and shut-down.
#pragma once

#include <cstdint>

namespace gittron {

// Exit status of the program.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitFilesNotWritten = 2;  // the run ended, but a file could not be written
inline constexpr int kExitUserFolderInUse = 2;  // another program works in the user folder

// Runs the whole program (start-up, start dialog, standard files, window, READCO, shut-down)
// and returns the exit status: 0 after the quit command or Quit, 1 when start-up failed,
// 2 when a file could not be written during the run or another program works in the user
// folder (nothing is started then).
// The command line must have been handed to the run-time layer (set_command_line) first.
int GITTRON();

// Shut-down after READCO returned or the window was closed: finishes the picture, the
// recorded Echo file and the log, closes the window and every unit.
void shut_down();

// Ends the program at once with the given exit status (after shut_down where needed);
// an exit status of 0 becomes 2 when a file could not be written during the run.
// Installed as the standard "STOP" callback of the window layer.
[[noreturn]] void stop_program(int exit_status);

}  // namespace gittron
