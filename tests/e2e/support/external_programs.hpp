// Finding and running outside programs (Ghostscript and the like) from the whole-program
// tests: always with an argument vector, never through a shell.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace gittron::e2e {

// Path of a program on PATH, "" when absent.
inline std::string find_program(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return {};
    std::stringstream dirs(path);
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::filesystem::path candidate = std::filesystem::path(dir) / name;
        if (!dir.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
}

// Runs a program, its output and (unless errors is false) its errors into `output`; returns
// its exit status, -1 on failure.
inline int run_program(const std::vector<std::string>& words, const std::filesystem::path& output, bool errors = true) {
    std::vector<std::string> text = words;
    std::vector<char*> argv;
    for (auto& w : text) argv.push_back(w.data());
    argv.push_back(nullptr);
    const std::string out = output.string();
    const pid_t pid = ::fork();
    if (pid == 0) {
        FILE* sink = std::freopen(out.c_str(), "w", stdout);
        if (sink == nullptr) ::_exit(126);
        if (errors) {
            ::dup2(::fileno(stdout), 2);
        } else if (std::freopen("/dev/null", "w", stderr) == nullptr) {
            ::_exit(126);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    if (pid < 0) return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace gittron::e2e
