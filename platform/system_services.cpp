// Command-line words, external programs, clock and date, beep, program end.
#include "platform/system_services.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <thread>

#include "platform/runtime_units.hpp"

// Gives the program its command-line words, runs external programs and waits for them, tells the
// time, beeps and ends the program. The word list with its read position, and the clock with its
// test overrides and beep count, sit in function-local statics that the routines below share
// without locking. Both starting an external program and a normal end first write out buffered
// unit records and stdio output. A stop signal is only noted by its handler; end_by_signal carries
// out the actual death.
extern char** environ;

namespace gittron {
namespace {

struct CommandLine {
    std::vector<std::string> words;
    std::size_t next = 0;
};

CommandLine& command_line() {
    static CommandLine line;
    return line;
}

// Calendar fields as people write them: the full year and months from 1, unlike std::tm, which
// now_date converts from.
struct FixedDate {
    int year, month, day, hour, minute, second;
};

struct Clock {
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    std::optional<double> test_seconds;
    std::optional<FixedDate> test_date;
    int beeps = 0;
};

Clock& clock_state() {
    static Clock state;
    return state;
}

// Starts the clock with the program rather than with the first call.
[[maybe_unused]] const bool clock_started = (clock_state(), true);

// A set test date wins over the system clock and stands still until use_real_clock drops it.
FixedDate now_date() {
    if (clock_state().test_date) return *clock_state().test_date;
    const std::time_t t = std::time(nullptr);
    std::tm local {};
    localtime_r(&t, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

// Each number keeps only its last two digits, so 5, 3 and 2024 with '/' give "05/03/24".
std::string two_digits(int a, char sep, int b, int c) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d%c%02d%c%02d", a % 100, sep, b % 100, sep, c % 100);
    return buffer;
}

}  // namespace

void set_command_line(int argc, char** argv) {
    CommandLine& line = command_line();
    line.words.clear();
    line.next = 0;
    for (int k = 1; k < argc && argv != nullptr; ++k) {
        if (argv[k] != nullptr) line.words.emplace_back(argv[k]);
    }
}

// Hands out the words one per call, in order; once they are used up every call gives an empty
// string, until set_command_line starts again.
std::string CMNAM() {
    CommandLine& line = command_line();
    if (line.next >= line.words.size()) return {};
    return line.words[line.next++];
}

// Waits for the program to end and returns its exit code, 128 plus the signal number if a signal
// killed it (SIGKILL, 9, gives 137), or a negative value when it could not be started or waited
// for.
int CISSUE(const std::vector<std::string>& argv) {
    if (argv.empty() || argv[0].empty()) return -1;
    // The child may read files this program has written, and shares its standard output: whatever
    // is still buffered here would be absent there or appear out of order.
    flush_all_units();
    std::fflush(nullptr);
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    // The pointers borrow the caller's strings, which must stay unchanged until the spawn returns.
    for (const std::string& word : argv) args.push_back(const_cast<char*>(word.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
    if (rc != 0) return -rc;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        // A signal handled during the wait interrupts it without the child having ended, so the
        // wait is repeated.
        if (errno != EINTR) return -1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// Quotes group blanks and are dropped themselves; they may open or close inside a word. The line a
// "b c"d "" gives three words: a, then b cd, then an empty one. An unclosed quote runs to the end
// of the line.
std::vector<std::string> split_command_words(std::string_view line) {
    std::vector<std::string> words;
    std::string word;
    bool in_word = false;
    bool quoted = false;
    for (const char c : line) {
        if (c == '"') {
            quoted = !quoted;
            // Marks a word as begun even if nothing stands between the quotes, so that "" yields
            // an empty word.
            in_word = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (in_word) words.push_back(word);
            word.clear();
            in_word = false;
        } else {
            word.push_back(c);
            in_word = true;
        }
    }
    if (in_word) words.push_back(word);
    return words;
}

// Seconds since program start from the steady clock, which changes to the system time do not
// disturb.
double CLOCK() {
    const Clock& state = clock_state();
    if (state.test_seconds) return *state.test_seconds;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - state.start).count();
}

std::string EDATE() {
    const FixedDate d = now_date();
    return two_digits(d.day, '/', d.month, d.year);
}

std::string TIME() {
    const FixedDate d = now_date();
    return two_digits(d.hour, ':', d.minute, d.second);
}

void set_test_clock(double seconds) {
    clock_state().test_seconds = seconds;
}

void set_test_date(int year, int month, int day, int hour, int minute, int second) {
    clock_state().test_date = FixedDate{year, month, day, hour, minute, second};
}

void use_real_clock() {
    clock_state().test_seconds.reset();
    clock_state().test_date.reset();
}

// GITTRON_THREADS decides when it starts with a number of at least 1: "200" gives 64, "4x" gives
// 4, while "0" or "abc" fall through to the core count.
int32_t worker_thread_count() {
    constexpr int32_t kMostThreads = 64;
    if (const char* v = std::getenv("GITTRON_THREADS")) {
        char* end = nullptr;
        const long n = std::strtol(v, &end, 10);
        if (end != v && n >= 1) return static_cast<int32_t>(std::min<long>(n, kMostThreads));
    }
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the count is unknown; the lower bound turns that into
    // one thread.
    return std::clamp<int32_t>(static_cast<int32_t>(cores), 1, kMostThreads);
}

void BEEP() {
    ++clock_state().beeps;
    // The count goes up regardless, but the bell byte is sent only to a terminal, so redirected
    // error output stays free of it.
    if (::isatty(STDERR_FILENO)) {
        const char bell = '\a';
        [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, &bell, 1);
    }
}

int beep_count() {
    return clock_state().beeps;
}

// The signal handler can only set a flag of this type: the one piece of state a handler may
// touch, outside the tables above.
volatile std::sig_atomic_t noted_stop_signal = 0;

namespace {

extern "C" void note_stop_signal(int signal) {
    noted_stop_signal = signal;
    // The standard input ends: a read that waits for a line (restarted after this handler)
    // finds the end of the input instead of waiting on.
    const int saved = errno;
    const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (null >= 0) {
        ::dup2(null, STDIN_FILENO);
        ::close(null);
    }
    // The interrupted code may be about to look at errno, which the calls above can change.
    errno = saved;
}

}  // namespace

void install_stop_signals() {
    struct sigaction action {};
    action.sa_handler = note_stop_signal;
    sigemptyset(&action.sa_mask);
    // Restarted system calls keep the program's own reads and writes whole; the handler is
    // used once, so a second signal takes the default action.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (const int signal : {SIGINT, SIGTERM}) ::sigaction(signal, &action, nullptr);
}

void end_by_signal(int signal) {
    // Death by a signal's default action skips the stdio flush of a normal exit, so it is done
    // beforehand.
    std::fflush(nullptr);
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    // A blocked signal would stay pending and raise would return without ending the program.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(signal);
    std::_Exit(128 + signal);  // the signal was ignored after all
}

void STOP(std::string_view message) {
    // Units are closed before the message and the exit, so buffered records reach their files and
    // replacement files can take their names.
    close_all_units();
    if (message.find_first_not_of(' ') != std::string_view::npos) {
        std::fwrite(message.data(), 1, message.size(), stdout);
        std::fputc('\n', stdout);
    }
    std::fflush(nullptr);
    std::exit(0);
}

}  // namespace gittron
