// System services: command-line words, starting external programs, clock and
// date, beep, and ending the program.
#pragma once

#include <csignal>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gittron {

void set_command_line(int argc, char** argv);  // keeps argv[1..] for CMNAM
std::string CMNAM();  // next word of the command line, "" after the last

// Starts a program from an argument vector (argv[0] is looked up on PATH), never
// through a shell, and waits for it. Returns its exit status, 128 + the signal
// number when a signal ended it, negative when it could not be started.
// Every unit's buffered records are written out first.
int CISSUE(const std::vector<std::string>& argv);
// Splits a typed command line into words at blanks; a part in double quotes keeps
// its blanks (the quotes are dropped). No other character has a meaning.
std::vector<std::string> split_command_words(std::string_view line);

double CLOCK();        // seconds since the program started (monotonic)
std::string EDATE();   // "dd/mm/yy"
std::string TIME();    // "hh:mm:ss"

// Tests: fix what CLOCK, EDATE and TIME give; use_real_clock() undoes both.
void set_test_clock(double seconds);
void set_test_date(int year, int month, int day, int hour, int minute, int second);
void use_real_clock();

// Threads the program may work with: GITTRON_THREADS when set (1 = the calling thread alone,
// at most 64), else every core. Work goes to other threads only when this is more than 1.
int32_t worker_thread_count();

void BEEP();
int beep_count();  // beeps since the start (tests)

// Writes out and closes every unit, shows the message when not blank, ends the program.
[[noreturn]] void STOP(std::string_view message);

// SIGINT and SIGTERM ask the program to stop: the signal is only noted (and the standard
// input ends, so that a read waiting for a line returns); the program stops at its next safe
// point (the window system treats it as Esc and the end of the input). A second such signal
// ends the program at once.
void install_stop_signals();
// The signal that asked the program to stop, 0 when none; inline, since every poll asks.
extern volatile std::sig_atomic_t noted_stop_signal;
inline int stop_signal() { return noted_stop_signal; }
// Ends the program by the signal's default action (its usual exit status, 128 + signal).
[[noreturn]] void end_by_signal(int signal);

}  // namespace gittron
