// The lock file of a folder: an flock on its open descriptor, the holder's id in the file.
#include "platform/file_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <limits>
#include <string>
#include <utility>

namespace gittron {
namespace {

// The lock this process holds. The file is removed while the lock is still held, so that a
// process that opened the file before and gets the lock after the release finds that the
// name no longer names its file (see hold_file_lock).
class HeldLock {
public:
    HeldLock() = default;
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    ~HeldLock() { release(); }

    void hold(int fd, std::string path) {
        release();
        fd_ = fd;
        path_ = std::move(path);
        owner_ = ::getpid();
    }
    void release() {
        if (fd_ < 0) return;
        // A child process that ends through exit never removes its parent's file.
        if (owner_ == ::getpid()) ::unlink(path_.c_str());
        ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
    std::string path_;
    pid_t owner_ = 0;
};

HeldLock& held_lock() {
    static HeldLock lock;
    return lock;
}

// Whether a process of that id runs (one of another user's counts too).
bool process_runs(long id) {
    if (id <= 0 || id > std::numeric_limits<pid_t>::max()) return false;
    return ::kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM;
}

// The id the holder wrote into the file ("<id>\n"), 0 when it names no running process. The
// holder writes it right after taking the lock, so a file found empty is read again for up
// to a second.
long holder_of(int fd) {
    for (int tries = 0; tries < 100; ++tries) {
        char text[32];
        const ssize_t n = ::pread(fd, text, sizeof text, 0);
        if (n > 0) {
            long id = 0;
            const auto [end, error] = std::from_chars(text, text + n, id);
            if (error == std::errc() && end < text + n && *end == '\n' && id > 0) return process_runs(id) ? id : 0;
        }
        ::usleep(10000);
    }
    return 0;
}

bool names_same_file(int fd, const std::string& path) {
    struct stat open_file {};
    struct stat named_file {};
    return ::fstat(fd, &open_file) == 0 && ::stat(path.c_str(), &named_file) == 0 &&
           open_file.st_dev == named_file.st_dev && open_file.st_ino == named_file.st_ino;
}

}  // namespace

FileLockOutcome hold_file_lock(std::string_view path_text) {
    release_file_lock();
    const std::string path(path_text);
    for (int attempt = 0; attempt < 100; ++attempt) {
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        const int open_error = errno;
        // A lock file this process may not write (left by another user's program) is locked
        // through a descriptor for reading.
        const bool read_only = fd < 0 && open_error == EACCES;
        if (read_only) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return {FileLockResult::failed, 0, open_error};
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            FileLockOutcome outcome{FileLockResult::failed, 0, error};
            if (error == EWOULDBLOCK) outcome = {FileLockResult::held_elsewhere, holder_of(fd), 0};
            // The holder removed that file meanwhile (a stale one it replaced, or its own at
            // its end): ask the file the name names now.
            const bool replaced = error == EWOULDBLOCK && !names_same_file(fd, path);
            ::close(fd);
            if (replaced) continue;
            return outcome;
        }
        // The holder before removed the file between our open and our lock: the lock sits on
        // a file nobody else finds. Take the one the name names now.
        if (!names_same_file(fd, path)) {
            ::close(fd);
            continue;
        }
        // Nobody holds the lock of a file this process cannot write, so it names a process
        // that has ended: it is removed under the lock, and a file of this process's own
        // takes the name, with its id. Where it cannot be removed, the lock is still held,
        // and whoever finds it taken sees that the id in it names no running process.
        if (read_only && ::unlink(path.c_str()) == 0) {
            ::close(fd);
            continue;
        }
        const std::string id = std::to_string(::getpid()) + "\n";
        if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, id.data(), id.size(), 0);
        held_lock().hold(fd, path);
        return {FileLockResult::taken, 0, 0};
    }
    return {FileLockResult::failed, 0, EAGAIN};
}

void release_file_lock() { held_lock().release(); }

}  // namespace gittron
