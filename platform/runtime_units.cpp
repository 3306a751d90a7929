// Numbered file channels. Each unit keeps the start offset of every record from
// the start of the file up to its position, so backspace is exact; reads go
// through a read buffer, writes collect in a write buffer that is written out
// in large pieces (or after every record for log-type files).
#include "platform/runtime_units.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/system_services.hpp"
#include "platform/unfinished_files.hpp"

namespace gittron {

// Counts the changes of the unit table (see unit_table_version).
std::uint64_t unit_table_changes = 1;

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

struct OpenError {
    int error = 0;
};

OpenError& open_error() {
    static OpenError last;
    return last;
}

// Writes at offset (seekable files) or at the file's own position (devices, pipes).
// Returns the bytes written before an error (size when all were written); error is the
// system's error number when not all were written.
std::size_t write_all(int fd, bool seekable, const char* data, std::size_t size, std::int64_t offset, int& error) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = seekable ? ::pwrite(fd, data + done, size - done, static_cast<off_t>(offset + static_cast<std::int64_t>(done)))
                                   : ::write(fd, data + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            return done;
        }
        if (n == 0) {
            error = ENOSPC;
            return done;
        }
        done += static_cast<std::size_t>(n);
    }
    return done;
}

// One write at a time done on a thread of its own, while the caller fills its next buffer.
// Only the thread that hands writes over waits for their results.
class BackgroundWriter {
public:
    // False when no thread can be had: the caller then writes itself.
    bool start(int fd, bool seekable, const char* data, std::size_t size, std::int64_t offset) {
        if (!ensure_thread()) return false;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            job_ = Job{fd, seekable, data, size, offset};
            has_job_ = true;
            done_ = false;
        }
        wake_.notify_one();
        return true;
    }
    // The result of the write handed over last: the bytes written, and the system's error
    // number when not all were.
    std::size_t wait(int& error) {
        std::unique_lock<std::mutex> lock(mutex_);
        finished_.wait(lock, [this] { return done_; });
        error = error_;
        return written_;
    }

private:
    struct Job {
        int fd = -1;
        bool seekable = true;
        const char* data = nullptr;
        std::size_t size = 0;
        std::int64_t offset = 0;
    };
    bool ensure_thread() {
        if (thread_.joinable()) return true;
        if (failed_) return false;
        try {
            thread_ = std::thread([this] { run(); });
        } catch (const std::system_error&) {
            failed_ = true;
        }
        return thread_.joinable();
    }
    void run() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return has_job_; });
            const Job job = job_;
            has_job_ = false;
            lock.unlock();
            if (slow_for_test_.load(std::memory_order_relaxed)) std::this_thread::sleep_for(std::chrono::milliseconds(20));
            int why = 0;
            const std::size_t written = write_all(job.fd, job.seekable, job.data, job.size, job.offset, why);
            lock.lock();
            written_ = written;
            error_ = why;
            done_ = true;
            finished_.notify_one();
        }
    }
public:
    std::atomic<bool> slow_for_test_{false};

private:
    std::mutex mutex_;
    std::condition_variable wake_, finished_;
    std::thread thread_;
    bool failed_ = false;
    Job job_;
    bool has_job_ = false;
    bool done_ = false;
    std::size_t written_ = 0;
    int error_ = 0;
};

// Never destroyed: its thread may still wait for work when the program ends, and units
// closed at exit settle their last write through it.
BackgroundWriter& background_writer() {
    static BackgroundWriter* const writer = new BackgroundWriter;
    return *writer;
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
    int error = 0;  // the system's error number of the failure

    // A file written with Keep::old_until_complete: `target` is its real path (links
    // followed). Its new content goes into the hidden unfinished file `unfinished` beside it,
    // which takes the target's name when the unit is closed with everything written; until
    // then the target stays as it was. While `keep_pending`, the unit still works on the
    // existing target (a continued file reads it), and its first change makes the unfinished
    // file with the part of the target before the change. `replaces`: the target existed.
    std::string target;
    bool keep_pending = false;
    std::string unfinished;
    bool replaces = false;
    // A new file written under its own name (Keep::old_until_complete_new_in_place): it is
    // removed when the writing fails.
    std::string made_in_place;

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

    // Full buffers written on the background writer's thread (set_unit_write_behind): the
    // buffer handed over and where it goes, until its result is taken (settle).
    bool write_behind = false;
    bool behind_pending = false;
    std::string behind_buffer;
    std::int64_t behind_offset = 0;

    Unit() = default;
    Unit(const Unit&) = delete;
    Unit& operator=(const Unit&) = delete;
    ~Unit() {
        flush();
        if (!write_failed) {
            complete();
            made_in_place.clear();
        }
        drop_unfinished();
        if (fd >= 0) ::close(fd);
    }

    // The new content takes the target's name; a file it replaces is first on the disk.
    void complete() {
        if (unfinished.empty()) return;
        if (replaces && ::fsync(fd) != 0) {
            fail(errno);
        } else if (::rename(unfinished.c_str(), target.c_str()) != 0) {
            fail(errno);
        } else {
            unfinished.clear();
        }
    }

    void report(UnitFailure what) {
        if (failure_reported) return;
        failure_reported = true;
        if (UnitFailureHook hook = failure_hook().hook) hook(unit, path, what, error);
    }

    // The unit writes nothing more; nothing of its new content takes the target's name.
    void fail(int why) {
        write_failed = true;
        error = why;
        drop_unfinished();
        report(UnitFailure::write);
    }

    // The unfinished file loses its name (the unit may still read it while it is open), as
    // does a new file written in place.
    void drop_unfinished() {
        if (!unfinished.empty()) ::unlink(unfinished.c_str());
        if (!made_in_place.empty()) ::unlink(made_in_place.c_str());
        unfinished.clear();
        made_in_place.clear();
    }

    // Before the first change of a file that exists: the unit goes on in a new unfinished
    // file beside it, holding the target's first `keep_bytes` bytes (the part before the
    // change), with the target's permissions. Returns 0, or the error number when that cannot
    // be done; the target stays as it was.
    int start_unfinished(std::int64_t keep_bytes) {
        if (!keep_pending) return 0;
        keep_pending = false;
        int fresh = -1;
        std::string made;
        if (const int why = make_unfinished_file(target, fresh, made); why != 0) return why;
        struct stat old {};
        ::fstat(fd, &old);
        (void)::fchmod(fresh, old.st_mode & 07777);
        (void)::fchown(fresh, old.st_uid, old.st_gid);
        if (const int why = copy_front(fresh, keep_bytes); why != 0) {
            ::close(fresh);
            ::unlink(made.c_str());
            return why;
        }
        ::close(fd);
        fd = fresh;
        unfinished = std::move(made);
        file_end = keep_bytes;
        return 0;
    }

    // Copies the first `bytes` bytes of the unit's file into `to`: 0, or the error number.
    int copy_front(int to, std::int64_t bytes) const {
        std::vector<char> block(std::size_t{1} << 16);
        for (std::int64_t at = 0; at < bytes;) {
            const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(bytes - at, static_cast<std::int64_t>(block.size())));
            const ssize_t got = read_some(fd, block.data(), want, at);
            if (got <= 0) return got < 0 ? errno : EIO;
            int why = 0;
            if (write_all(to, true, block.data(), static_cast<std::size_t>(got), at, why) != static_cast<std::size_t>(got)) return why;
            at += got;
        }
        return 0;
    }

    // The first change of the unit's file: true when it may be made (the unit writes its
    // unfinished file); otherwise the unit has failed and writes nothing.
    bool ready_to_change(std::int64_t keep_bytes) {
        const int why = start_unfinished(keep_bytes);
        if (why != 0) fail(why);
        return why == 0;
    }

    // Undoes the unit's file: its new content is dropped, the target stays as it was.
    void discard() {
        settle();
        write_buffer.clear();
        drop_unfinished();
        write_failed = true;  // nothing more is written, not even at close
    }

    // A write failed after `written` bytes of the buffer at `offset`: the new content of a
    // file written beside its name is dropped; another sequential file is cut back to the end
    // of its last whole record. The unit writes nothing more.
    void fail_write(const char* data, std::size_t written, std::int64_t offset, int why) {
        if (!unfinished.empty() || !made_in_place.empty()) {
            fail(why);
            return;
        }
        error = why;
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

    // Takes the result of the buffer handed to the background writer, as flush() takes its
    // own: false (and the unit failed) when not all of it was written.
    bool settle() {
        if (!behind_pending) return true;
        behind_pending = false;
        behind_owner() = nullptr;
        int why = 0;
        const std::size_t written = background_writer().wait(why);
        const bool ok = written == behind_buffer.size();
        if (!ok) fail_write(behind_buffer.data(), written, behind_offset, why);
        behind_buffer.clear();
        return ok;
    }

    // A full buffer handed to the background writer (one at a time in the program): the
    // unit fills the next meanwhile. The file's end is taken as written; a failure is taken
    // at the next flush or settle, where the unit then fails as it would have here.
    bool flush_behind() {
        if (!settle() || write_failed) {
            write_buffer.clear();
            return false;
        }
        if (Unit* other = behind_owner()) other->settle();
        behind_buffer.swap(write_buffer);
        write_buffer.clear();
        if (!background_writer().start(fd, seekable, behind_buffer.data(), behind_buffer.size(), write_offset)) {
            behind_buffer.swap(write_buffer);
            return flush();
        }
        behind_pending = true;
        behind_owner() = this;
        behind_offset = write_offset;
        file_end = write_offset + static_cast<std::int64_t>(behind_buffer.size());
        return true;
    }

    // The unit whose write the background writer holds.
    static Unit*& behind_owner() {
        static Unit* owner = nullptr;
        return owner;
    }

    bool flush() {
        if (!settle()) {
            write_buffer.clear();
            return false;
        }
        if (write_buffer.empty()) return !write_failed;
        if (write_failed) {
            write_buffer.clear();
            return false;
        }
        int why = 0;
        const std::size_t written = write_all(fd, seekable, write_buffer.data(), write_buffer.size(), write_offset, why);
        const bool ok = written == write_buffer.size();
        if (ok) {
            file_end = write_offset + static_cast<std::int64_t>(write_buffer.size());
        } else {
            fail_write(write_buffer.data(), written, write_offset, why);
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
        if (!write_buffer.empty() || behind_pending) flush();  // a failed unit still reads what reached the file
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

    // The next record as read() gives it, as a view of the read buffer when the whole line
    // lies there (nothing waits to be written, the unit is neither at its end nor stopped, the
    // line not cut); else read() into spill.
    Io read_view(std::string_view& record, std::string& spill) {
        if (!read_stopped && !at_end && write_buffer.empty() && !behind_pending && read_buffer) {
            const std::int64_t offset = starts[current];
            if (offset >= read_offset && offset < read_offset + static_cast<std::int64_t>(read_length)) {
                const char* p = read_buffer.get() + (offset - read_offset);
                const std::size_t avail = static_cast<std::size_t>(read_offset + static_cast<std::int64_t>(read_length) - offset);
                const void* nl = std::memchr(p, '\n', avail);
                std::size_t take = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - p) : max_record_length + 1;
                if (take <= max_record_length) {
                    const std::int64_t pos = offset + static_cast<std::int64_t>(take) + 1;
                    if (take > 0 && p[take - 1] == '\r') --take;
                    if (current + 1 < starts.size() && starts[current + 1] != pos) starts.resize(current + 1);
                    if (current + 1 == starts.size()) starts.push_back(pos);
                    ++current;
                    record = std::string_view(p, take);
                    return Io::ok;
                }
            }
        }
        const Io io = read(spill);
        record = spill;
        return io;
    }

    // The first record of an empty write buffer goes at offset: the file is cut there.
    bool start_buffer(std::int64_t offset) {
        if (!ready_to_change(offset)) return false;
        if (!cut_at(offset)) {
            fail(errno);
            return false;
        }
        write_offset = offset;
        return true;
    }

    // What was buffered for reading beyond offset is gone.
    void forget_read_after(std::int64_t offset) {
        if (read_offset + static_cast<std::int64_t>(read_length) > offset) {
            read_length = read_offset < offset ? static_cast<std::size_t>(offset - read_offset) : 0;
        }
    }

    Io write(std::string_view record) {
        const std::size_t end = record.size();
        return write_block(record, std::span<const std::size_t>(&end, 1));
    }

    // The records text[ends[k-1], ends[k]) one after another, as write() writes them one by
    // one: the same bytes, flushed at the same records, stopping at the same failure.
    Io write_block(std::string_view text, std::span<const std::size_t> ends) {
        std::size_t from = 0;
        // Room for the starts of a block of records at once: a list grown by doubling copies
        // itself into fresh memory at every step.
        const std::size_t needed = current + 1 + ends.size();
        if (starts.capacity() < needed) starts.reserve(std::max(2 * starts.capacity(), needed));
        for (std::size_t k = 0; k < ends.size();) {
            if (!writable || write_failed) return Io::error;
            at_end = false;
            const std::int64_t offset = starts[current];
            if (write_buffer.empty() && !start_buffer(offset)) return Io::error;
            starts.resize(current + 1);
            std::int64_t end = offset;
            // The records up to the one that fills the buffer (or each alone when flushed each).
            do {
                const std::size_t to = ends[k++];
                write_buffer.append(text.data() + from, to - from);
                write_buffer.push_back('\n');
                end += static_cast<std::int64_t>(to - from) + 1;
                starts.push_back(end);
                ++current;
                from = to;
            } while (k < ends.size() && !flush_each && write_buffer.size() < write_chunk);
            forget_read_after(offset);
            if (flush_each || write_buffer.size() >= write_chunk) {
                if (!(write_behind && !flush_each && seekable ? flush_behind() : flush())) return Io::error;
            }
        }
        return Io::ok;
    }
};

std::map<int, std::unique_ptr<Unit>>& units() {
    static std::map<int, std::unique_ptr<Unit>> table;
    return table;
}

// The unit found last: the plot writer asks for the same unit for every point it draws.
struct LastUnit {
    int unit = 0;
    Unit* found = nullptr;
};

LastUnit& last_unit() {
    static LastUnit last;
    return last;
}

// Called whenever the table changes.
void forget_last_unit() {
    LastUnit& last = last_unit();
    last.found = nullptr;
    ++unit_table_changes;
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

// The unit writing the new content of `path` into an unfinished file beside it, or null.
Unit* unit_writing_beside(std::string_view path) {
    for (auto& [number, u] : units()) {
        if (!u->unfinished.empty() && !u->write_failed && (u->path == path || u->target == path)) return u.get();
    }
    return nullptr;
}

// A new file this program is writing beside its name (the name comes with its content).
bool written_beside(std::string_view path) {
    const Unit* u = unit_writing_beside(path);
    return u != nullptr && !u->replaces;
}

bool is_read_only_error(int err) {
    return err == EACCES || err == EROFS || err == EPERM || err == ETXTBSY;
}

}  // namespace

std::string_view trim_file_name(std::string_view path) {
    const std::size_t last = path.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string_view() : path.substr(0, last + 1);
}

namespace {

Io open_failed(int why) {
    open_error().error = why;
    return Io::error;
}

// 0 when files may be made in the folder (its permission bits allow writing, whoever runs
// the program), else the error number.
int folder_refuses(const std::string& file) {
    const std::size_t slash = file.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) return errno;
    if (!S_ISDIR(st.st_mode)) return ENOTDIR;
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return errno;
    return (st.st_mode & 0222) == 0 ? EACCES : 0;
}

// The real path of an existing file (links followed); the name itself when that fails.
std::string real_path(const std::string& name) {
    char* real = ::realpath(name.c_str(), nullptr);
    if (real == nullptr) return name;
    std::string path(real);
    std::free(real);
    return path;
}

Unit& add_unit(int unit, int fd, const std::string& name, Access access, bool writable, const struct stat& st) {
    auto u = std::make_unique<Unit>();
    u->unit = unit;
    u->fd = fd;
    u->path = name;
    u->seekable = S_ISREG(st.st_mode);
    u->access = access;
    u->writable = writable;
    u->file_end = S_ISREG(st.st_mode) ? static_cast<std::int64_t>(st.st_size) : -1;
    forget_last_unit();
    Unit& added = *u;
    units()[unit] = std::move(u);
    return added;
}

// The path a new file of that name will have, its folder's links followed (the program may
// change its folder before the file is complete).
std::string path_of_new_file(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
    const std::string real = real_path(folder);
    if (real == folder && slash != std::string::npos) return name;
    return (real == "/" ? real : real + "/") + (slash == std::string::npos ? name : name.substr(slash + 1));
}

// Opens a file that the unit writes beside its name until it is complete (a new file of
// Keep::old_until_complete_new_in_place under its name).
Io open_keeping(int unit, const std::string& name, OpenMode mode, Access access, Keep keep) {
    struct stat st {};
    bool exists = ::stat(name.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) return open_failed(errno);
    if (exists && S_ISDIR(st.st_mode)) return open_failed(EISDIR);
    if (exists && !S_ISREG(st.st_mode)) {
        if (mode == OpenMode::new_file) return open_failed(EEXIST);
        // A device or a pipe is written as it is: there is nothing to keep.
        const int fd = ::open(name.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) return open_failed(errno);
        ::fstat(fd, &st);
        add_unit(unit, fd, name, access, true, st);
        return Io::ok;
    }
    std::string target = exists ? real_path(name) : path_of_new_file(name);
    if (const int why = folder_refuses(target)) return open_failed(why);
    // What runs that ended early left of this file is dealt with first (a copy put back
    // makes the file exist).
    settle_leftovers(target);
    if (!exists && ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        exists = true;
        target = real_path(name);
    }
    if (exists ? mode == OpenMode::new_file : mode == OpenMode::old_file || mode == OpenMode::read_only) {
        return open_failed(exists ? EEXIST : ENOENT);
    }
    if (exists && (::access(target.c_str(), W_OK) != 0 || (st.st_mode & 0222) == 0)) {
        return open_failed(errno == EROFS ? EROFS : EACCES);
    }
    // An existing file is opened as it is (a continued file is read); a new one is made
    // beside its name at once.
    int fd = -1;
    std::string unfinished, in_place;
    if (exists) {
        fd = ::open(target.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) return open_failed(errno);
    } else if (keep == Keep::old_until_complete_new_in_place) {
        fd = ::open(target.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) return open_failed(errno);
        in_place = target;
    } else if (const int why = make_unfinished_file(target, fd, unfinished); why != 0) {
        return open_failed(why);
    }
    if (::fstat(fd, &st) != 0) {
        const int why = errno;
        ::close(fd);
        if (!unfinished.empty()) ::unlink(unfinished.c_str());
        if (!in_place.empty()) ::unlink(in_place.c_str());
        return open_failed(why);
    }
    Unit& u = add_unit(unit, fd, name, access, true, st);
    u.target = target;
    u.unfinished = std::move(unfinished);
    u.made_in_place = std::move(in_place);
    u.replaces = exists;
    u.keep_pending = exists;
    // A file to be replaced as a whole starts its new content empty at once.
    if (exists && mode == OpenMode::replace) {
        if (const int why = u.start_unfinished(0); why != 0) {
            close_unit(unit);
            return open_failed(why);
        }
    }
    return Io::ok;
}

// Writes a device or a pipe as it is: 0, or the error number.
int write_to_device(const std::string& name, std::string_view bytes) {
    const int fd = ::open(name.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    int why = 0;
    write_all(fd, false, bytes.data(), bytes.size(), 0, why);
    if (::close(fd) != 0 && why == 0) why = errno;
    return why;
}

}  // namespace

int write_whole_file(std::string_view path, std::string_view bytes) {
    path = trim_file_name(path);
    if (path.empty() || path.find('\0') != std::string_view::npos) return ENOENT;
    const std::string name(path);
    flush_all_units();  // a unit may hold buffered records of the same file
    struct stat st {};
    bool exists = ::stat(name.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) return errno;
    if (exists && S_ISDIR(st.st_mode)) return EISDIR;
    if (exists && !S_ISREG(st.st_mode)) return write_to_device(name, bytes);
    std::string target = exists ? real_path(name) : path_of_new_file(name);
    if (const int why = folder_refuses(target)) return why;
    settle_leftovers(target);
    if (!exists && ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        exists = true;
        target = real_path(name);
    }
    if (exists) {
        if (::access(target.c_str(), W_OK) != 0) return errno == EROFS ? EROFS : EACCES;
        if ((st.st_mode & 0222) == 0) return EACCES;
    }
    int fd = -1;
    std::string unfinished;
    if (const int why = make_unfinished_file(target, fd, unfinished); why != 0) return why;
    if (exists) {
        (void)::fchmod(fd, st.st_mode & 07777);
        (void)::fchown(fd, st.st_uid, st.st_gid);
    }
    int why = 0;
    write_all(fd, true, bytes.data(), bytes.size(), 0, why);
    if (why == 0 && ::fsync(fd) != 0) why = errno;
    // The name is taken while the hidden file is still locked, so no other program takes it
    // for one left behind.
    if (why == 0 && ::rename(unfinished.c_str(), target.c_str()) != 0) why = errno;
    if (why != 0) ::unlink(unfinished.c_str());
    ::close(fd);
    return why;
}

Io open_unit(int unit, std::string_view path, OpenMode mode, Access access, Keep keep) {
    close_unit(unit);
    path = trim_file_name(path);
    flush_all_units();  // another unit may hold buffered records of the same file
    open_error().error = 0;
    if (path.empty() || path.find('\0') != std::string_view::npos) return open_failed(ENOENT);
    const std::string name(path);
    if (keep != Keep::none) return open_keeping(unit, name, mode, access, keep);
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
    case OpenMode::replace:
        fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        break;
    }
    if (fd < 0) return open_failed(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return open_failed(EISDIR);
    }
    add_unit(unit, fd, name, access, writable, st);
    return Io::ok;
}

int unit_open_error() { return open_error().error; }

void close_unit(int unit) {
    forget_last_unit();
    units().erase(unit);  // the destructor writes out the buffer and closes the file
}

void discard_unit(int unit) {
    if (Unit* u = find_unit(unit)) u->discard();
    close_unit(unit);
}

bool unit_keeps_old_file(int unit) {
    const Unit* u = find_unit(unit);
    return u != nullptr && u->replaces && !u->write_failed;
}

void close_all_units() {
    forget_last_unit();
    units().clear();
}

bool unit_is_open(int unit) {
    return find_unit(unit) != nullptr;
}

std::string unit_path(int unit) {
    const Unit* u = find_unit(unit);
    return u ? u->path : std::string();
}

bool file_exists(std::string_view path) {
    path = trim_file_name(path);
    if (path.empty() || path.find('\0') != std::string_view::npos) return false;
    flush_all_units();
    struct stat st {};
    if (::stat(std::string(path).c_str(), &st) == 0) return !S_ISDIR(st.st_mode);
    return written_beside(path);
}

std::string current_content_path(std::string_view path) {
    path = trim_file_name(path);
    Unit* u = unit_writing_beside(path);
    if (u == nullptr) return std::string(path);
    u->flush();
    return u->unfinished;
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
    if (u->file_end != offset && !u->ready_to_change(offset)) return Io::error;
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

UnitFileMap& UnitFileMap::operator=(UnitFileMap&& other) noexcept {
    if (this != &other) {
        UnitFileMap gone(std::move(*this));
        data_ = other.data_;
        size_ = other.size_;
        room_ = other.room_;
        other.data_ = nullptr;
        other.size_ = other.room_ = 0;
    }
    return *this;
}

UnitFileMap::~UnitFileMap() {
    if (data_ != nullptr) ::munmap(const_cast<void*>(data_), room_);
}

UnitFileMap map_unit_file(int unit, std::uint64_t size) {
    Unit* u = find_unit(unit);
    if (!u || !u->flush() || size == 0 || size >= static_cast<std::uint64_t>(PTRDIFF_MAX)) return {};
    struct stat st {};
    if (::fstat(u->fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) != size) return {};
    // Memory of its own, not the file's pages mapped: a page of a mapped file that another
    // program cuts short meanwhile stops the program when it is read. One byte more than the
    // size shows a file that grew since.
    const auto room = static_cast<std::size_t>(size) + 1;
    int flags = MAP_PRIVATE | MAP_ANONYMOUS;
#ifdef MAP_POPULATE
    flags |= MAP_POPULATE;  // all pages at once, not one fault each
#endif
    void* data = ::mmap(nullptr, room, PROT_READ | PROT_WRITE, flags, -1, 0);
    if (data == MAP_FAILED) return {};
    UnitFileMap map(data, room);
    if (read_unit_bytes(unit, 0, std::span<char>(static_cast<char*>(data), room)) != static_cast<std::int64_t>(size))
        return {};
    map.size_ = static_cast<std::size_t>(size);
    return map;
}

Io write_record(int unit, std::string_view record) {
    Unit* u = sequential_unit(unit);
    return u ? u->write(record) : Io::error;
}

Io write_records(int unit, std::string_view text, std::span<const std::size_t> ends) {
    Unit* u = sequential_unit(unit);
    return u ? u->write_block(text, ends) : Io::error;
}

Io read_record(int unit, std::string& record) {
    Unit* u = sequential_unit(unit);
    if (!u) {
        record.clear();
        return Io::error;
    }
    return u->read(record);
}

Io read_record_view(int unit, std::string_view& record, std::string& spill) {
    Unit* u = sequential_unit(unit);
    if (!u) {
        spill.clear();
        record = spill;
        return Io::error;
    }
    return u->read_view(record, spill);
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
    Unit* u = find_unit(unit);
    if (u != nullptr) u->settle();
    return u != nullptr && u->write_failed;
}

void slow_background_writes_for_test(bool on) { background_writer().slow_for_test_.store(on); }

void set_unit_write_behind(int unit, bool on) {
    Unit* u = find_unit(unit);
    if (u == nullptr) return;
    if (!on) u->settle();
    u->write_behind = on && u->access == Access::sequential && worker_thread_count() > 1;
}

bool is_regular_file(std::string_view path) {
    path = trim_file_name(path);
    if (path.empty() || path.find('\0') != std::string_view::npos) return false;
    struct stat st {};
    if (::stat(std::string(path).c_str(), &st) == 0) return S_ISREG(st.st_mode);
    return written_beside(path);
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
    if (!u->ready_to_change(u->file_end)) return Io::error;
    const std::int64_t offset = static_cast<std::int64_t>(record_number - 1) * direct_record_bytes;
    const char* data = reinterpret_cast<const char*>(in.data());
    int why = 0;
    const std::size_t written = write_all(u->fd, u->seekable, data, in.size(), offset, why);
    if (written == in.size()) return Io::ok;
    u->fail_write(data, written, offset, why);
    return Io::error;
}

Io truncate_direct(int unit, std::int64_t size) {
    Unit* u = find_unit(unit);
    if (!u || u->access != Access::direct || !u->writable || u->write_failed || size < 0) return Io::error;
    if (!u->ready_to_change(std::min(size, u->file_end))) return Io::error;
    return ::ftruncate(u->fd, static_cast<off_t>(size)) == 0 ? Io::ok : Io::error;
}

}  // namespace gittron
