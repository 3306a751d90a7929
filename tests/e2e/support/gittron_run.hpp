// Starts the built gittron program headless in a temporary user folder, types lines on its
// standard input and collects its exit status, standard output, standard error and log file.
//
//   auto run = gittron::e2e::run_gittron({"# a comment", "Q"});
//   EXPECT_EQ(run.exit_code, 0);
//   auto log = run.log_lines();          // gtn99.pro of the user folder
//
// The program is <GITTRON_BINARY_DIR>/gittron (environment first, then the compile
// definition). It runs with DISPLAY unset (headless) unless RunOptions::display is given,
// in the temporary user folder (or RunOptions::working_folder), with "-u<folder>/" as its
// first switch. The start-up file data/gtn99.ini of the source tree is copied into the
// user folder unless the options bring their own "gtn99.ini" or say not to. The folder is removed when the last
// RunResult that refers to it goes away (kept when GITTRON_KEEP_TEMP is set).
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

extern char** environ;

// A test that needs what a machine may lack (the built program, a reader of our output, the
// shared structure data) is skipped outside CI and fails in CI.
#define GITTRON_NEEDS(condition, what)                             \
    do {                                                           \
        if (!(condition)) {                                        \
            if (std::getenv("CI") == nullptr) GTEST_SKIP() << what; \
            FAIL() << what;                                        \
        }                                                          \
    } while (false)

namespace gittron::e2e {

namespace fs = std::filesystem;

// Folder of the built program.
inline fs::path binary_folder() {
    if (const char* env = std::getenv("GITTRON_BINARY_DIR"); env != nullptr && *env != '\0') return env;
#ifdef GITTRON_BINARY_DIR
    return GITTRON_BINARY_DIR;
#else
    return fs::current_path();
#endif
}

inline fs::path gittron_binary() { return binary_folder() / "gittron"; }

// The source tree's data folder (system files).
inline fs::path source_data_folder() {
#ifdef GITTRON_SOURCE_DATA
    return GITTRON_SOURCE_DATA;
#else
    return fs::path(__FILE__).parent_path().parent_path().parent_path().parent_path() / "data";
#endif
}

inline std::string read_text_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void write_text_file(const fs::path& path, std::string_view text) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// Splits text into lines without their line ends ("\r\n" or "\n"); no empty last line.
inline std::vector<std::string> split_lines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string line(text.substr(start, end - start));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// A temporary folder, removed when it goes away.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "gittron-e2e-XXXXXX").string();
        if (char* made = ::mkdtemp(pattern.data()); made != nullptr) path_ = made;
    }
    ~TempFolder() {
        if (path_.empty() || std::getenv("GITTRON_KEEP_TEMP") != nullptr) return;
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

struct RunOptions {
    std::vector<std::string> args;              // further command-line words, after -u
    bool user_switch = true;                    // pass -u<folder>/ as the first word
    std::map<std::string, std::string> files;   // files to write into the user folder first
    bool copy_startup_file = true;              // copy data/gtn99.ini unless files has one
    std::string display;                        // DISPLAY for the program; "" = headless
    std::map<std::string, std::string> env;     // further environment settings
    std::vector<std::string> unset_env;         // environment variables to remove
    int timeout_seconds = 120;                  // the program is killed after this
    std::shared_ptr<TempFolder> folder;         // reuse a user folder (e.g. a second run)
    bool raw_input = false;                     // send `input` as it stands, no line ends added
    std::string input;                          // with raw_input
    long file_size_limit = 0;                   // > 0: files the program writes cannot grow
                                                // beyond this many bytes (as on a full disk)
    fs::path working_folder;                    // the folder it starts in; "" = the user folder
    bool keep_input_open = false;               // standard input stays open after the lines
                                                // (as at a terminal): the program waits for more
    int user = -1;                              // >= 0: the program runs with this user id and
                                                // the group id of that number (from a test
                                                // run as root: another user's program)
    // Sends `signal` to the program once `signal_when` answers true; it is asked with the
    // output so far at least every 10 ms until then. The run goes on to the program's end.
    std::function<bool(const std::string& stdout_text)> signal_when;
    int signal = SIGTERM;
};

struct RunResult {
    int exit_code = -1;       // exit status, -1 when killed by a signal or not started
    int term_signal = 0;      // signal that ended the program, 0 when none
    bool timed_out = false;
    bool started = false;
    std::string stdout_text;
    std::string stderr_text;
    std::string log_text;     // gtn99.pro of the user folder after the run
    std::shared_ptr<TempFolder> folder;

    fs::path user_folder() const { return folder ? folder->path() : fs::path(); }
    std::vector<std::string> log_lines() const { return split_lines(log_text); }
    std::vector<std::string> stdout_lines() const { return split_lines(stdout_text); }
    // Text of a file in the user folder ("" when missing).
    std::string file(std::string_view name) const { return read_text_file(user_folder() / std::string(name)); }
    bool has_file(std::string_view name) const { return fs::exists(user_folder() / std::string(name)); }
    // Everything the program said, for failure messages.
    std::string describe() const {
        std::ostringstream out;
        out << "exit " << exit_code << " signal " << term_signal << (timed_out ? " (timed out)" : "")
            << "\n--- stdout ---\n" << stdout_text << "--- stderr ---\n" << stderr_text << "--- log ---\n"
            << log_text;
        return out.str();
    }
};

namespace detail {

inline void set_nonblocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

inline std::vector<std::string> child_environment(const RunOptions& options) {
    std::map<std::string, std::string> env;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
        std::string_view entry(*e);
        const std::size_t eq = entry.find('=');
        if (eq == std::string_view::npos) continue;
        env[std::string(entry.substr(0, eq))] = std::string(entry.substr(eq + 1));
    }
    env.erase("DISPLAY");
    env.erase("WAYLAND_DISPLAY");
    if (!options.display.empty()) env["DISPLAY"] = options.display;
    // Leaks inside the system's X and font libraries are not ours to report.
    if (env.count("ASAN_OPTIONS") == 0) env["ASAN_OPTIONS"] = "detect_leaks=0";
    for (const auto& name : options.unset_env) env.erase(name);
    for (const auto& [name, value] : options.env) env[name] = value;
    std::vector<std::string> out;
    for (const auto& [name, value] : env) out.push_back(name + "=" + value);
    return out;
}

// In the started program, before it runs: takes the user of RunOptions::user.
inline void become_user(const RunOptions& options) {
    if (options.user < 0) return;
    const auto id = static_cast<uid_t>(options.user);
    if (::setgroups(0, nullptr) != 0 || ::setgid(static_cast<gid_t>(id)) != 0 || ::setuid(id) != 0) ::_exit(124);
}

}  // namespace detail

// Runs gittron with the typed lines (each followed by a line end) and waits for its end.
inline RunResult run_gittron(const std::vector<std::string>& lines, RunOptions options = {}) {
    RunResult result;
    result.folder = options.folder ? options.folder : std::make_shared<TempFolder>();
    const fs::path folder = result.folder->path();
    if (folder.empty()) {
        result.stderr_text = "no temporary folder";
        return result;
    }
    if (options.copy_startup_file && options.files.count("gtn99.ini") == 0 && !fs::exists(folder / "gtn99.ini")) {
        std::error_code ec;
        fs::copy_file(source_data_folder() / "gtn99.ini", folder / "gtn99.ini", ec);
    }
    for (const auto& [name, text] : options.files) write_text_file(folder / name, text);

    std::string input = options.input;
    if (!options.raw_input) {
        input.clear();
        for (const auto& line : lines) input += line + "\n";
    }

    std::vector<std::string> argv_text;
    argv_text.push_back(gittron_binary().string());
    if (options.user_switch) argv_text.push_back("-u" + folder.string() + "/");
    for (const auto& a : options.args) argv_text.push_back(a);
    std::vector<char*> argv;
    for (auto& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_text = detail::child_environment(options);
    std::vector<char*> envp;
    for (auto& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);

    int in_pipe[2], out_pipe[2], err_pipe[2];
    if (::pipe(in_pipe) != 0 || ::pipe(out_pipe) != 0 || ::pipe(err_pipe) != 0) {
        result.stderr_text = "pipe failed";
        return result;
    }
    const std::string folder_text = (options.working_folder.empty() ? folder : options.working_folder).string();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in_pipe[0], 0);
        ::dup2(out_pipe[1], 1);
        ::dup2(err_pipe[1], 2);
        for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) ::close(fd);
        if (::chdir(folder_text.c_str()) != 0) ::_exit(126);
        if (options.file_size_limit > 0) {
            ::signal(SIGXFSZ, SIG_IGN);  // a write beyond the limit fails instead
            rlimit limit{};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = static_cast<rlim_t>(options.file_size_limit);
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(125);
        }
        detail::become_user(options);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(in_pipe[0]);
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    if (pid < 0) {
        ::close(in_pipe[1]);
        ::close(out_pipe[0]);
        ::close(err_pipe[0]);
        result.stderr_text = "fork failed";
        return result;
    }
    result.started = true;
    // A program that ends before it read all its input must not kill the test with SIGPIPE.
    struct sigaction ignore {};
    struct sigaction old_action {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &old_action);

    detail::set_nonblocking(in_pipe[1]);
    detail::set_nonblocking(out_pipe[0]);
    detail::set_nonblocking(err_pipe[0]);
    int in_fd = in_pipe[1], out_fd = out_pipe[0], err_fd = err_pipe[0];
    std::size_t written = 0;
    if (input.empty()) {
        ::close(in_fd);
        in_fd = -1;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeout_seconds);
    char buffer[65536];
    bool signal_sent = false;
    while (out_fd >= 0 || err_fd >= 0) {
        if (options.signal_when && !signal_sent && options.signal_when(result.stdout_text)) {
            ::kill(pid, options.signal);
            signal_sent = true;
        }
        const int wait_ms = options.signal_when && !signal_sent ? 10 : 1000;
        pollfd fds[3];
        int n = 0;
        if (in_fd >= 0 && written < input.size()) fds[n++] = {in_fd, POLLOUT, 0};
        if (out_fd >= 0) fds[n++] = {out_fd, POLLIN, 0};
        if (err_fd >= 0) fds[n++] = {err_fd, POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.timed_out = true;
            ::kill(pid, SIGKILL);
            break;
        }
        if (::poll(fds, static_cast<nfds_t>(n), static_cast<int>(std::min<long long>(left.count(), wait_ms))) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < n; ++i) {
            if (fds[i].revents == 0) continue;
            if (fds[i].fd == in_fd) {
                const ssize_t w = ::write(in_fd, input.data() + written, input.size() - written);
                if (w > 0) written += static_cast<std::size_t>(w);
                if (w < 0 && errno != EAGAIN) written = input.size();
                if ((written >= input.size() && !options.keep_input_open) || (fds[i].revents & (POLLERR | POLLHUP)) != 0) {
                    ::close(in_fd);
                    in_fd = -1;
                }
            } else {
                int& fd = fds[i].fd == out_fd ? out_fd : err_fd;
                std::string& sink = fds[i].fd == out_fd ? result.stdout_text : result.stderr_text;
                const ssize_t r = ::read(fd, buffer, sizeof buffer);
                if (r > 0) {
                    sink.append(buffer, static_cast<std::size_t>(r));
                } else if (r == 0 || (r < 0 && errno != EAGAIN && errno != EINTR)) {
                    ::close(fd);
                    fd = -1;
                }
            }
        }
    }
    if (in_fd >= 0) ::close(in_fd);
    if (out_fd >= 0) ::close(out_fd);
    if (err_fd >= 0) ::close(err_fd);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    ::sigaction(SIGPIPE, &old_action, nullptr);
    if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.term_signal = WTERMSIG(status);
    result.log_text = read_text_file(folder / "gtn99.pro");
    return result;
}

// A program started in the background (for runs with a display, driven from outside, or
// runs typed to a line at a time). Its standard input is empty, or with
// RunOptions::keep_input_open a pipe that type_line() writes to and that stays open until
// close_input(); standard output and error go to files beside the user folder and are read
// by wait().
class RunningGittron {
public:
    RunningGittron() = default;
    RunningGittron(const RunningGittron&) = delete;
    RunningGittron& operator=(const RunningGittron&) = delete;
    ~RunningGittron() {
        close_input();
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }

    bool start(RunOptions options) {
        folder_ = options.folder ? options.folder : std::make_shared<TempFolder>();
        output_ = std::make_shared<TempFolder>();
        const fs::path folder = folder_->path();
        if (folder.empty() || output_->path().empty()) return false;
        if (options.copy_startup_file && options.files.count("gtn99.ini") == 0 && !fs::exists(folder / "gtn99.ini")) {
            std::error_code ec;
            fs::copy_file(source_data_folder() / "gtn99.ini", folder / "gtn99.ini", ec);
        }
        for (const auto& [name, text] : options.files) write_text_file(folder / name, text);
        std::vector<std::string> argv_text{gittron_binary().string()};
        if (options.user_switch) argv_text.push_back("-u" + folder.string() + "/");
        for (const auto& a : options.args) argv_text.push_back(a);
        std::vector<char*> argv;
        for (auto& a : argv_text) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env_text = detail::child_environment(options);
        std::vector<char*> envp;
        for (auto& e : env_text) envp.push_back(e.data());
        envp.push_back(nullptr);
        const std::string out_path = (output_->path() / "stdout.txt").string();
        const std::string err_path = (output_->path() / "stderr.txt").string();
        const std::string folder_text = (options.working_folder.empty() ? folder : options.working_folder).string();
        int in_pipe[2] = {-1, -1};
        if (options.keep_input_open && ::pipe2(in_pipe, O_CLOEXEC) != 0) return false;
        pid_ = ::fork();
        if (pid_ == 0) {
            const int in = options.keep_input_open ? in_pipe[0] : ::open("/dev/null", O_RDONLY);
            if (options.keep_input_open) ::close(in_pipe[1]);
            const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (in < 0 || out < 0 || err < 0) ::_exit(126);
            ::dup2(in, 0);
            ::dup2(out, 1);
            ::dup2(err, 2);
            if (::chdir(folder_text.c_str()) != 0) ::_exit(126);
            detail::become_user(options);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        if (options.keep_input_open) {
            ::close(in_pipe[0]);
            if (pid_ > 0) {
                input_ = in_pipe[1];
            } else {
                ::close(in_pipe[1]);
            }
        }
        return pid_ > 0;
    }

    // Types a line on the program's standard input (with keep_input_open); false when it
    // could not be written.
    bool type_line(const std::string& line) {
        if (input_ < 0) return false;
        const std::string text = line + "\n";
        // A program that ended must not kill the test with SIGPIPE.
        struct sigaction ignore {};
        struct sigaction old_action {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGPIPE, &ignore, &old_action);
        std::size_t written = 0;
        while (written < text.size()) {
            const ssize_t w = ::write(input_, text.data() + written, text.size() - written);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) break;
            written += static_cast<std::size_t>(w);
        }
        ::sigaction(SIGPIPE, &old_action, nullptr);
        return written == text.size();
    }

    // Ends the program's standard input (the end of a batch run's input).
    void close_input() {
        if (input_ >= 0) ::close(input_);
        input_ = -1;
    }

    // What the program wrote on standard output so far.
    std::string stdout_so_far() const { return output_ ? read_text_file(output_->path() / "stdout.txt") : std::string(); }

    // Waits until the standard output holds `part` (true) or the program ended or
    // timeout_seconds passed (false).
    bool wait_for_output(const std::string& part, int timeout_seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            if (stdout_so_far().find(part) != std::string::npos) return true;
            if (!running()) return stdout_so_far().find(part) != std::string::npos;
            ::usleep(20000);
        }
        return false;
    }

    // True while the program runs.
    bool running() {
        if (pid_ <= 0) return false;
        int status = 0;
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            record(status);
            return false;
        }
        return true;
    }

    // Waits for the end (kills the program after timeout_seconds) and collects the output.
    // A standard input kept open is closed first.
    RunResult wait(int timeout_seconds) {
        close_input();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
        while (running()) {
            if (std::chrono::steady_clock::now() > deadline) {
                result_.timed_out = true;
                ::kill(pid_, SIGKILL);
                int status = 0;
                ::waitpid(pid_, &status, 0);
                record(status);
                break;
            }
            ::usleep(20000);
        }
        result_.started = true;
        result_.folder = folder_;
        result_.stdout_text = read_text_file(output_->path() / "stdout.txt");
        result_.stderr_text = read_text_file(output_->path() / "stderr.txt");
        result_.log_text = read_text_file(folder_->path() / "gtn99.pro");
        return result_;
    }

    fs::path user_folder() const { return folder_ ? folder_->path() : fs::path(); }
    // The process while it runs (-1 before the start and after the end).
    pid_t pid() const { return pid_; }

    // Sends a signal to the program while it runs.
    void send(int signal) const {
        if (pid_ > 0) ::kill(pid_, signal);
    }

private:
    void record(int status) {
        if (WIFEXITED(status)) result_.exit_code = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) result_.term_signal = WTERMSIG(status);
        pid_ = -1;
    }
    pid_t pid_ = -1;
    int input_ = -1;  // write end of the standard input pipe (keep_input_open)
    std::shared_ptr<TempFolder> folder_;
    std::shared_ptr<TempFolder> output_;
    RunResult result_;
};

// The lines the program wrote after a typed line (up to the next prompt) in standard output.
inline std::string answer_to(const std::string& out, const std::string& line) {
    const std::string prompt = ">>> " + line + "\n";
    const std::size_t at = out.find(prompt);
    if (at == std::string::npos) return "<line not shown>";
    const std::size_t from = at + prompt.size();
    const std::size_t next = out.find(">>> ", from);
    return out.substr(from, next == std::string::npos ? std::string::npos : next - from);
}

// True when the built program exists (tests skip outside CI when it does not).
inline bool gittron_is_built() { return fs::exists(gittron_binary()); }

// True when the run's standard output holds the line (trailing blanks left out).
inline bool has_line(const RunResult& run, const std::string& line) {
    const auto lines = run.stdout_lines();
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
        std::string t = l;
        while (!t.empty() && (t.back() == ' ' || t.back() == '\r')) t.pop_back();
        return t == line;
    });
}

// How often `part` stands in the text (overlapping places count).
inline std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

}  // namespace gittron::e2e
