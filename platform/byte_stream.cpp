// Byte-stream files on numbered handles.
#include "platform/byte_stream.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <map>
#include <string>

#include "platform/runtime_units.hpp"

namespace gittron {
namespace {

// Gives callers small integer handles for open files and does raw reads and writes on the system
// descriptors behind them. OPENR and OPENW enter a descriptor in one process-wide table, READF,
// WRITEF and WRITEFA look it up there, and CLOSEF takes it out. Handles count up from 1 and are
// not given out again after closing, so an old handle is met with EBADF instead of reaching a
// newer file. The routines that take a path first trim and check it, and report ENOENT when
// nothing usable is left.
struct Streams {
    std::map<std::int32_t, int> descriptors;
    std::int32_t next_handle = 1;
};

Streams& streams() {
    static Streams table;
    return table;
}

// Drops the trailing blanks of the name; false when no usable name is left.
bool valid_path(std::string_view& path) {
    // The caller's view itself is shortened, so the later system call uses the trimmed name. A
    // name with a zero byte inside is refused because the C call would stop there and act on a
    // different file.
    path = trim_file_name(path);
    return !path.empty() && path.find('\0') == std::string_view::npos;
}

}  // namespace

// "lpt1".."lpt9" and "prn" (any case, optional ':') name the parallel ports.
std::string port_device(std::string_view name) {
    std::string lower;
    // The cast to unsigned char is needed because tolower is undefined for negative values.
    for (const char c : name) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    if (!lower.empty() && lower.back() == ':') lower.pop_back();
    if (lower == "prn") return "/dev/lp0";
    // "LPT2:" has become "lpt2" here, and '2' - '1' gives /dev/lp1. "lpt0" and "lpt10" do not
    // match and count as file names.
    if (lower.size() == 4 && lower.compare(0, 3, "lpt") == 0 && lower[3] >= '1' && lower[3] <= '9') {
        return "/dev/lp" + std::to_string(lower[3] - '1');
    }
    // Other names go back unchanged, with their upper and lower case and any ':' kept.
    return std::string(name);
}

namespace {

// A device is opened as it is, never created: a missing one stays missing.
bool names_a_device(const std::string& path) { return path.rfind("/dev/", 0) == 0; }

std::int32_t add_handle(int fd) {
    Streams& s = streams();
    const std::int32_t handle = s.next_handle++;
    s.descriptors[handle] = fd;
    return handle;
}

// Gives -1 for a handle that was not opened or is already closed; callers turn that into EBADF.
int descriptor(std::int32_t handle) {
    const auto& d = streams().descriptors;
    const auto it = d.find(handle);
    return it == d.end() ? -1 : it->second;
}

// A write may take only part of the data, so the loop moves on by what was taken: after 4 of 10
// bytes, 6 remain. A call broken off by a signal is repeated.
std::int32_t write_bytes(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

}  // namespace

void FILE_SIZE(std::string_view path, std::int64_t& size, std::int32_t& error) {
    size = 0;
    if (!valid_path(path)) {
        error = ENOENT;
        return;
    }
    // Flushed before the size is asked, so that output still waiting in the units can be counted.
    flush_all_units();
    struct stat st {};
    if (::stat(std::string(path).c_str(), &st) != 0) {
        error = errno;
        return;
    }
    if (S_ISDIR(st.st_mode)) {
        error = EISDIR;
        return;
    }
    size = static_cast<std::int64_t>(st.st_size);
    error = 0;
}

void OPENR(std::string_view path, std::int32_t& handle, std::int32_t& error) {
    handle = -1;
    if (!valid_path(path)) {
        error = ENOENT;
        return;
    }
    flush_all_units();
    const int fd = ::open(std::string(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return;
    }
    // Opening a directory for reading succeeds on POSIX systems, so it has to be detected
    // afterwards and its descriptor closed again.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        error = EISDIR;
        return;
    }
    handle = add_handle(fd);
    error = 0;
}

void OPENW(std::string_view path, std::int32_t& handle, std::int32_t& error) {
    handle = -1;
    if (!valid_path(path)) {
        error = ENOENT;
        return;
    }
    const std::string target = port_device(path);
    // An ordinary file is created if absent and emptied if present; a device gets neither flag.
    const int flags = names_a_device(target) ? O_WRONLY | O_CLOEXEC : O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
    const int fd = ::open(target.c_str(), flags, 0666);
    if (fd < 0) {
        error = errno;
        return;
    }
    handle = add_handle(fd);
    error = 0;
}

// Keeps reading until the buffer is full or the file ends, since one read may return less than
// asked. With 30 bytes left and a buffer of 100, the first call gives 30 and the next gives -1
// with error 0. An error also leaves -1, even after some bytes have arrived, so the error word
// tells the two apart. An empty buffer gives 0.
void READF(std::span<char> buffer, std::int32_t handle, std::int32_t& count_read, std::int32_t& error) {
    count_read = -1;
    const int fd = descriptor(handle);
    if (fd < 0) {
        error = EBADF;
        return;
    }
    std::size_t got = 0;
    while (got < buffer.size()) {
        const ssize_t n = ::read(fd, buffer.data() + got, buffer.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            return;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    error = 0;
    if (got > 0 || buffer.empty()) count_read = static_cast<std::int32_t>(got);
}

void WRITEF(std::span<const char> bytes, std::int32_t handle, std::int32_t& error) {
    const int fd = descriptor(handle);
    error = fd < 0 ? EBADF : write_bytes(fd, bytes.data(), bytes.size());
}

void WRITEFA(std::string_view line, std::int32_t handle, std::int32_t& error) {
    const int fd = descriptor(handle);
    if (fd < 0) {
        error = EBADF;
        return;
    }
    // Text and line end are joined first, so they go out in one write call whenever the system
    // takes it whole.
    std::string text(line);
    text.push_back('\n');
    error = write_bytes(fd, text.data(), text.size());
}

void CLOSEF(std::int32_t handle, std::int32_t& error) {
    auto& d = streams().descriptors;
    const auto it = d.find(handle);
    if (it == d.end()) {
        error = EBADF;
        return;
    }
    const int fd = it->second;
    // The entry goes before the close, so the handle is finished even if close reports an error,
    // and a second CLOSEF gives EBADF.
    d.erase(it);
    error = ::close(fd) == 0 ? 0 : errno;
}

void ERASE(std::string_view path, std::int32_t& error) {
    if (!valid_path(path)) {
        error = ENOENT;
        return;
    }
    error = ::unlink(std::string(path).c_str()) == 0 ? 0 : errno;
}

void RENAME(std::string_view from, std::string_view to, std::int32_t& error) {
    if (!valid_path(from) || !valid_path(to)) {
        error = ENOENT;
        return;
    }
    // Done before the renaming so that pending unit output reaches the files under their present
    // names.
    flush_all_units();
    error = std::rename(std::string(from).c_str(), std::string(to).c_str()) == 0 ? 0 : errno;
}

}  // namespace gittron
