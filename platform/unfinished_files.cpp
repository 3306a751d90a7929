// Hidden unfinished files beside the file they are to replace, and what runs that ended
// early left of them.
#include "platform/unfinished_files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <string_view>
#include <vector>

namespace gittron {

namespace {

constexpr std::string_view kUnfinishedTag = ".part-";
// What earlier versions of the program named the old file while they wrote the new one.
constexpr std::string_view kSetAsideTag = ".old-";
constexpr std::size_t kSuffixLength = 6;
// The name of a file may take most of the 255 bytes a name may have: the hidden file's name
// holds only this much of it.
constexpr std::size_t kNameShare = 240;

struct FolderAndName {
    std::string folder;  // with its '/' ("" for the current folder)
    std::string name;
};

FolderAndName split(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {std::string(), path};
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

std::string unfinished_prefix(const FolderAndName& f) {
    return "." + f.name.substr(0, kNameShare) + std::string(kUnfinishedTag);
}

bool is_suffix_character(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// A name made of the prefix and six letters or digits.
bool has_form(std::string_view name, std::string_view prefix) {
    if (name.size() != prefix.size() + kSuffixLength || !name.starts_with(prefix)) return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(), is_suffix_character);
}

std::string random_suffix(int attempt) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char bytes[kSuffixLength] = {};
    if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        timespec now {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        unsigned long long seed = static_cast<unsigned long long>(now.tv_nsec) ^
                                  (static_cast<unsigned long long>(::getpid()) << 20) ^
                                  static_cast<unsigned long long>(attempt) * 0x9E3779B97F4A7C15ULL;
        for (unsigned char& b : bytes) {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            b = static_cast<unsigned char>(seed >> 56);
        }
    }
    std::string suffix;
    for (const unsigned char b : bytes) suffix += kLetters[b % (sizeof kLetters - 1)];
    return suffix;
}

enum class Lock { taken, held_elsewhere, unsupported };

// Locks an open file for as long as it stays open, unless another program holds it.
Lock take_lock(int fd) {
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return Lock::taken;
        if (errno != EINTR) return errno == EWOULDBLOCK ? Lock::held_elsewhere : Lock::unsupported;
    }
}

// Removes a hidden unfinished file when no program holds it.
void remove_if_abandoned(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    // Without locks on the file system nobody can tell whether it is still written: it stays.
    if (take_lock(fd) == Lock::taken) ::unlink(path.c_str());
    ::close(fd);
}

// Two plain files of the same bytes.
bool same_content(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    if (::lstat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    if (!S_ISREG(sa.st_mode) || !S_ISREG(sb.st_mode) || sa.st_size != sb.st_size) return false;
    const int fa = ::open(a.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    const int fb = ::open(b.c_str(), O_RDONLY | O_CLOEXEC);
    bool same = fa >= 0 && fb >= 0;
    std::vector<char> ba(std::size_t{1} << 16), bb(ba.size());
    for (off_t at = 0; same && at < sa.st_size;) {
        const ssize_t na = ::pread(fa, ba.data(), ba.size(), at);
        const ssize_t nb = ::pread(fb, bb.data(), bb.size(), at);
        same = na > 0 && na == nb && std::memcmp(ba.data(), bb.data(), static_cast<std::size_t>(na)) == 0;
        at += na > 0 ? na : 0;
    }
    if (fa >= 0) ::close(fa);
    if (fb >= 0) ::close(fb);
    return same;
}

// Copies earlier versions set aside, newest first: the last one set aside is the file as
// it stood before the last replacement began.
void settle_set_aside(const std::string& target, std::vector<std::string>& copies) {
    std::vector<std::pair<timespec, std::string>> dated;
    for (std::string& path : copies) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) dated.emplace_back(st.st_mtim, std::move(path));
    }
    std::sort(dated.begin(), dated.end(), [](const auto& x, const auto& y) {
        return x.first.tv_sec != y.first.tv_sec ? x.first.tv_sec > y.first.tv_sec : x.first.tv_nsec > y.first.tv_nsec;
    });
    for (const auto& [when, path] : dated) {
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0 && errno == ENOENT) {
            (void)::rename(path.c_str(), target.c_str());
        } else if (same_content(path, target)) {
            ::unlink(path.c_str());
        }
    }
}

}  // namespace

int make_unfinished_file(const std::string& target, int& fd, std::string& path) {
    const FolderAndName f = split(target);
    const std::string prefix = f.folder + unfinished_prefix(f);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = prefix + random_suffix(attempt);
        const int made = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (made < 0) {
            if (errno == EEXIST || errno == EINTR) continue;
            return errno;
        }
        // Locked at once (a file system without locks leaves it unlocked); one that another
        // program's clean-up took meanwhile (it holds the lock, or has removed the name) is
        // left to it.
        const Lock lock = take_lock(made);
        struct stat st {};
        if (lock != Lock::held_elsewhere && ::fstat(made, &st) == 0 && st.st_nlink > 0) {
            fd = made;
            path = std::move(name);
            return 0;
        }
        ::close(made);
    }
    return EEXIST;
}

void settle_leftovers(const std::string& target) {
    const FolderAndName f = split(target);
    DIR* folder = ::opendir(f.folder.empty() ? "." : f.folder.c_str());
    if (folder == nullptr) return;
    const std::string unfinished = unfinished_prefix(f);
    const std::string set_aside = "." + f.name + std::string(kSetAsideTag);
    std::vector<std::string> abandoned, copies;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string_view name = entry->d_name;
        if (has_form(name, unfinished)) abandoned.push_back(f.folder + std::string(name));
        if (has_form(name, set_aside)) copies.push_back(f.folder + std::string(name));
    }
    ::closedir(folder);
    for (const std::string& path : abandoned) remove_if_abandoned(path);
    settle_set_aside(target, copies);
}

}  // namespace gittron
