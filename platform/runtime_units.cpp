// Numbered file channels. Each unit keeps the start offset of every record from
// the start of the file up to its position, so backspace is exact; reads go
// through a read buffer, writes collect in a write buffer that is written out
// in large pieces (or after every record for log-type files).
#include "platform/runtime_units.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace gittron {
namespace {

constexpr std::size_t read_chunk = 64 * 1024;
constexpr std::size_t write_chunk = 64 * 1024;
// Longer lines (a foreign binary file read as text) are cut; the rest of the
// line is skipped, so the record still ends at its line end.
constexpr std::size_t max_record_length = 1 << 20;
// A unit stops reading after this many cut records, or when one line runs on for
// longer than the skip limit: such a file is no text file of ours.
constexpr int max_cut_records = 64;
constexpr std::int64_t max_line_scan = std::int64_t{64} << 20;

struct FailureHookHolder {
    UnitFailureHook hook = nullptr;
};

FailureHookHolder& failure_hook() {
    static FailureHookHolder holder;
    return holder;
}

// Writes at offset (seekable files) or at the file's own position (devices, pipes).
// Returns the bytes written before an error (size when all were written).
std::size_t write_all(int fd, bool seekable, const char* data, std::size_t size, std::int64_t offset) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = seekable ? ::pwrite(fd, data + done, size - done, static_cast<off_t>(offset + static_cast<std::int64_t>(done)))
                                   : ::write(fd, data + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return done;
        }
        if (n == 0) return done;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

ssize_t read_some(int fd, char* data, std::size_t size, std::int64_t offset) {
    for (;;) {
        const ssize_t n = ::pread(fd, data, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        return n;
    }
}

struct Unit {
    int unit = 0;
    int fd = -1;
    std::string path;
    Access access = Access::sequential;
    bool writable = false;
    bool seekable = true;   // a plain file: positioned writes, cutting
    bool flush_each = false;
    bool write_failed = false;  // a write failed: nothing more is written
    bool read_stopped = false;  // too many cut records: nothing more is read
    bool failure_reported = false;
    int cut_records = 0;

    // Sequential position: starts[k] is the offset of record k (from 0); the
    // last entry is the end of the last record known. `current` is the index of
    // the next record. `at_end`: a read found no record (or end-file was done).
    std::vector<std::int64_t> starts{0};
    std::size_t current = 0;
    bool at_end = false;

    std::int64_t file_end = -1;  // size of the file as far as known, -1 unknown

    std::unique_ptr<char[]> read_buffer;  // read_chunk bytes once the unit reads (not cleared first)
    std::int64_t read_offset = 0;
    std::size_t read_length = 0;

    std::string write_buffer;  // bytes that belong at write_offset
    std::int64_t write_offset = 0;

    Unit() = default;
    Unit(const Unit&) = delete;
    Unit& operator=(const Unit&) = delete;
    ~Unit() {
        flush();
        if (fd >= 0) ::close(fd);
    }

    void report(UnitFailure what) {
        if (failure_reported) return;
        failure_reported = true;
        if (UnitFailureHook hook = failure_hook().hook) hook(unit, path, what);
    }

    // A write failed after `written` bytes of the buffer at `offset`: a sequential file
    // is cut back to the end of its last whole record, and the unit writes nothing more.
    void fail_write(const char* data, std::size_t written, std::int64_t offset) {
        write_failed = true;
        if (seekable && access == Access::sequential) {
            std::size_t keep = 0;
            for (std::size_t i = written; i > 0; --i) {
                if (data[i - 1] == '\n') {
                    keep = i;
                    break;
                }
            }
            const std::int64_t end = offset + static_cast<std::int64_t>(keep);
            file_end = ::ftruncate(fd, static_cast<off_t>(end)) == 0 ? end : -1;
        }
        report(UnitFailure::write);
    }

    bool flush() {
        if (write_buffer.empty()) return !write_failed;
        if (write_failed) {
            write_buffer.clear();
            return false;
        }
        const std::size_t written = write_all(fd, seekable, write_buffer.data(), write_buffer.size(), write_offset);
        const bool ok = written == write_buffer.size();
        if (ok) {
            file_end = write_offset + static_cast<std::int64_t>(write_buffer.size());
        } else {
            fail_write(write_buffer.data(), written, write_offset);
        }
        write_buffer.clear();
        return ok;
    }

    // Cuts a plain file at offset; devices and pipes are not cut.
    bool cut_at(std::int64_t offset) {
        if (!seekable || file_end == offset) return true;
        if (::ftruncate(fd, static_cast<off_t>(offset)) != 0) return false;
        file_end = offset;
        return true;
    }

    Io stop_reading() {
        read_stopped = true;
        report(UnitFailure::overlong_lines);
        return Io::error;
    }

    Io read(std::string& record) {
        record.clear();
        if (read_stopped) return Io::error;
        flush();  // a failed unit still reads what reached the file
        if (at_end) return Io::end;
        if (!read_buffer) read_buffer.reset(new char[read_chunk]);
        const std::int64_t offset = starts[current];
        std::int64_t pos = offset;
        bool found = false;
        bool line_end = false;
        for (;;) {
            if (pos < read_offset || pos >= read_offset + static_cast<std::int64_t>(read_length)) {
                const ssize_t n = read_some(fd, read_buffer.get(), read_chunk, pos);
                if (n < 0) {
                    read_length = 0;
                    return Io::error;
                }
                read_offset = pos;
                read_length = static_cast<std::size_t>(n);
                if (n == 0) break;
            }
            const char* p = read_buffer.get() + (pos - read_offset);
            const std::size_t avail = static_cast<std::size_t>(read_offset + static_cast<std::int64_t>(read_length) - pos);
            const void* nl = std::memchr(p, '\n', avail);
            const std::size_t take = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - p) : avail;
            found = true;
            const std::size_t room = max_record_length - record.size();
            record.append(p, take < room ? take : room);
            pos += static_cast<std::int64_t>(take);
            if (nl) {
                pos += 1;
                line_end = true;
                break;
            }
            if (pos - offset > max_line_scan) return stop_reading();
        }
        if (!found) {
            at_end = true;
            return Io::end;
        }
        if (pos - offset - (line_end ? 1 : 0) > static_cast<std::int64_t>(max_record_length) &&
            ++cut_records > max_cut_records) {
            return stop_reading();
        }
        if (line_end && !record.empty() && record.back() == '\r') record.pop_back();
        if (current + 1 < starts.size()) {
            // Known from an earlier pass; a file changed behind our back drops what follows.
            if (starts[current + 1] != pos) starts.resize(current + 1);
        }
        if (current + 1 == starts.size()) starts.push_back(pos);
        ++current;
        return Io::ok;
    }

    Io write(std::string_view record) {
        if (!writable || write_failed) return Io::error;
        at_end = false;
        const std::int64_t offset = starts[current];
        if (write_buffer.empty()) {
            if (!cut_at(offset)) {
                write_failed = true;
                report(UnitFailure::write);
                return Io::error;
            }
            write_offset = offset;
        }
        write_buffer.append(record);
        write_buffer.push_back('\n');
        starts.resize(current + 1);
        starts.push_back(offset + static_cast<std::int64_t>(record.size()) + 1);
        ++current;
        // What was buffered for reading beyond this point is gone.
        if (read_offset + static_cast<std::int64_t>(read_length) > offset) {
            read_length = read_offset < offset ? static_cast<std::size_t>(offset - read_offset) : 0;
        }
        if (flush_each || write_buffer.size() >= write_chunk) {
            if (!flush()) return Io::error;
        }
        return Io::ok;
    }
};

std::map<int, std::unique_ptr<Unit>>& units() {
    static std::map<int, std::unique_ptr<Unit>> table;
    return table;
}

// The unit found last: the plot writer asks for the same unit for every point it draws.
// The version counts the changes of the table.
struct LastUnit {
    int unit = 0;
    Unit* found = nullptr;
    std::uint64_t version = 1;
};

LastUnit& last_unit() {
    static LastUnit last;
    return last;
}

// Called whenever the table changes.
void forget_last_unit() {
    LastUnit& last = last_unit();
    last.found = nullptr;
    ++last.version;
}

Unit* find_unit(int unit) {
    LastUnit& last = last_unit();
    if (last.found && last.unit == unit) return last.found;
    auto& table = units();
    const auto it = table.find(unit);
    if (it == table.end()) return nullptr;
    last.unit = unit;
    last.found = it->second.get();
    return last.found;
}

Unit* sequential_unit(int unit) {
    Unit* u = find_unit(unit);
    return u && u->access == Access::sequential ? u : nullptr;
}

bool is_read_only_error(int err) {
    return err == EACCES || err == EROFS || err == EPERM || err == ETXTBSY;
}

}  // namespace

std::string_view trim_file_name(std::string_view path) {
    const std::size_t last = path.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string_view() : path.substr(0, last + 1);
}

Io open_unit(int unit, std::string_view path, OpenMode mode, Access access) {
    close_unit(unit);
    path = trim_file_name(path);
    flush_all_units();  // another unit may hold buffered records of the same file
    if (path.empty() || path.find('\0') != std::string_view::npos) return Io::error;
    const std::string name(path);
    int fd = -1;
    bool writable = true;
    switch (mode) {
    case OpenMode::old_file:
        fd = ::open(name.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0 && is_read_only_error(errno)) {
            fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
            writable = false;
        }
        break;
    case OpenMode::new_file:
        fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        break;
    case OpenMode::unknown:
        fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0 && is_read_only_error(errno)) {
            fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
            writable = false;
        }
        break;
    case OpenMode::read_only:
        fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
        writable = false;
        break;
    }
    if (fd < 0) return Io::error;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return Io::error;
    }
    auto u = std::make_unique<Unit>();
    u->unit = unit;
    u->fd = fd;
    u->path = name;
    u->seekable = S_ISREG(st.st_mode);
    u->access = access;
    u->writable = writable;
    u->file_end = S_ISREG(st.st_mode) ? static_cast<std::int64_t>(st.st_size) : -1;
    forget_last_unit();
    units()[unit] = std::move(u);
    return Io::ok;
}

void close_unit(int unit) {
    forget_last_unit();
    units().erase(unit);  // the destructor writes out the buffer and closes the file
}

void close_all_units() {
    forget_last_unit();
    units().clear();
}

bool unit_is_open(int unit) {
    return find_unit(unit) != nullptr;
}

std::uint64_t unit_table_version() { return last_unit().version; }

std::string unit_path(int unit) {
    const Unit* u = find_unit(unit);
    return u ? u->path : std::string();
}

bool file_exists(std::string_view path) {
    path = trim_file_name(path);
    if (path.empty() || path.find('\0') != std::string_view::npos) return false;
    flush_all_units();
    struct stat st {};
    return ::stat(std::string(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

Io rewind_unit(int unit) {
    Unit* u = sequential_unit(unit);
    if (!u) return Io::error;
    const bool ok = u->flush();
    u->current = 0;
    u->at_end = false;
    u->read_length = 0;  // read afresh: another unit may have changed the file
    return ok ? Io::ok : Io::error;
}

Io backspace_unit(int unit) {
    Unit* u = sequential_unit(unit);
    if (!u) return Io::error;
    const bool ok = u->flush();
    if (u->at_end) {
        u->at_end = false;  // back in front of the end: at the end of the data
    } else if (u->current > 0) {
        --u->current;
    }
    return ok ? Io::ok : Io::error;
}

Io endfile_unit(int unit) {
    Unit* u = sequential_unit(unit);
    if (!u || !u->writable || u->write_failed) return Io::error;
    if (!u->flush()) return Io::error;
    const std::int64_t offset = u->starts[u->current];
    if (!u->cut_at(offset)) return Io::error;
    u->starts.resize(u->current + 1);
    if (u->read_offset + static_cast<std::int64_t>(u->read_length) > offset) u->read_length = 0;
    u->at_end = true;
    return Io::ok;
}

std::int64_t unit_offset(int unit) {
    const Unit* u = sequential_unit(unit);
    return u ? u->starts[u->current] : -1;
}

Io position_unit(int unit, std::int64_t offset) {
    Unit* u = sequential_unit(unit);
    if (!u || offset < 0 || !u->flush()) return Io::error;
    u->at_end = false;
    const auto it = std::lower_bound(u->starts.begin(), u->starts.end(), offset);
    if (it != u->starts.end() && *it == offset) {
        u->current = static_cast<std::size_t>(it - u->starts.begin());
        return Io::ok;
    }
    // Not a known record start: read the lines up to it from the last known start before it.
    u->current = it == u->starts.begin() ? 0 : static_cast<std::size_t>(it - u->starts.begin()) - 1;
    u->read_length = 0;
    std::string skipped;
    while (u->starts[u->current] < offset) {
        if (u->read(skipped) != Io::ok) break;
    }
    if (u->starts[u->current] == offset) {
        u->at_end = false;
        return Io::ok;
    }
    return Io::error;
}

std::int64_t read_unit_bytes(int unit, std::int64_t offset, std::span<char> out) {
    Unit* u = find_unit(unit);
    if (!u || offset < 0 || !u->flush()) return -1;
    std::size_t got = 0;
    while (got < out.size()) {
        const ssize_t n = read_some(u->fd, out.data() + got, out.size() - got, offset + static_cast<std::int64_t>(got));
        if (n < 0) return -1;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(got);
}

Io write_record(int unit, std::string_view record) {
    Unit* u = sequential_unit(unit);
    return u ? u->write(record) : Io::error;
}

Io read_record(int unit, std::string& record) {
    Unit* u = sequential_unit(unit);
    if (!u) {
        record.clear();
        return Io::error;
    }
    return u->read(record);
}

void set_unit_flush(int unit, bool flush_each_record) {
    if (Unit* u = find_unit(unit)) {
        u->flush_each = flush_each_record;
        if (flush_each_record) u->flush();
    }
}

Io flush_unit(int unit) {
    Unit* u = find_unit(unit);
    if (!u) return Io::error;
    return u->flush() ? Io::ok : Io::error;
}

UnitFailureHook set_unit_failure_hook(UnitFailureHook hook) {
    const UnitFailureHook previous = failure_hook().hook;
    failure_hook().hook = hook;
    return previous;
}

bool unit_write_failed(int unit) {
    const Unit* u = find_unit(unit);
    return u != nullptr && u->write_failed;
}

bool is_regular_file(std::string_view path) {
    path = trim_file_name(path);
    if (path.empty() || path.find('\0') != std::string_view::npos) return false;
    struct stat st {};
    return ::stat(std::string(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void flush_all_units() {
    for (auto& [number, u] : units()) u->flush();
}

Io read_direct(int unit, int record_number, std::span<std::uint8_t, 1024> out) {
    Unit* u = find_unit(unit);
    if (!u || u->access != Access::direct || record_number < 1) return Io::error;
    const std::int64_t offset = static_cast<std::int64_t>(record_number - 1) * direct_record_bytes;
    std::size_t got = 0;
    while (got < out.size()) {
        const ssize_t n = read_some(u->fd, reinterpret_cast<char*>(out.data()) + got, out.size() - got,
                                    offset + static_cast<std::int64_t>(got));
        if (n < 0) return Io::error;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (got == 0) return Io::error;  // no such record
    std::memset(out.data() + got, 0, out.size() - got);
    return Io::ok;
}

Io write_direct(int unit, int record_number, std::span<const std::uint8_t, 1024> in) {
    Unit* u = find_unit(unit);
    if (!u || u->access != Access::direct || !u->writable || u->write_failed || record_number < 1) return Io::error;
    const std::int64_t offset = static_cast<std::int64_t>(record_number - 1) * direct_record_bytes;
    const char* data = reinterpret_cast<const char*>(in.data());
    const std::size_t written = write_all(u->fd, u->seekable, data, in.size(), offset);
    if (written == in.size()) return Io::ok;
    u->fail_write(data, written, offset);
    return Io::error;
}

Io truncate_direct(int unit, std::int64_t size) {
    Unit* u = find_unit(unit);
    if (!u || u->access != Access::direct || !u->writable || size < 0) return Io::error;
    return ::ftruncate(u->fd, static_cast<off_t>(size)) == 0 ? Io::ok : Io::error;
}

}  // namespace gittron
