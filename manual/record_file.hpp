// A manual file read as sequential text records: read the next record, step back one
// record, rewind. The records are kept in memory while the file is open.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace gittron {

class RecordFile {
public:
    // Reads the whole file; false when it cannot be read. Line ends are LF (a CR before
    // it is dropped).
    bool open(const std::filesystem::path& path);
    bool is_open() const { return open_; }

    // The next record; false at the end of the file (after which a step back leaves the
    // file before the end mark again, as a sequential file does).
    bool read(std::string& record);
    void backspace();
    void rewind() { position_ = 0; }

private:
    std::vector<std::string> records_;
    std::size_t position_ = 0;  // next record; records_.size() + 1 after the end was read
    bool open_ = false;
};

// Fixed-column record reading and writing.
// Columns first..first+width-1 (1-based) of a record, padded with blanks.
std::string record_field(const std::string& record, int first, int width);
// An integer field read as Iw: blanks are ignored, an all-blank field is 0; false when
// the field holds anything but one sign and digits, or does not fit 32 bits.
bool read_integer_field(const std::string& field, int& value);
// An integer written as Iw: right-aligned, asterisks when it does not fit.
std::string integer_field(long long value, int width);

}  // namespace gittron
