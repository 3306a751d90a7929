// Typed record builder and reader for fixed-column record layouts:
// Iw, Fw.d, Ew.d, Aw, nX, literals and '/'. A repeat group is a loop in the caller.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime_units.hpp"

namespace gittron {

class RecordWriter {  // builds one or more lines
public:
    RecordWriter() = default;
    explicit RecordWriter(std::size_t capacity) { line_.reserve(capacity); }  // room for a line this long
    RecordWriter& i(int w, std::int64_t v);     // right-aligned, w asterisks on overflow
    RecordWriter& f(int w, int d, double v);    // fixed point, rounded (ties away from zero); asterisks on overflow
    RecordWriter& e(int w, int d, double v);    // 0.ddddE+ee form; asterisks on overflow
    RecordWriter& a(std::string_view s);        // the whole text
    RecordWriter& a(int w, std::string_view s); // left-aligned, cut or blank-padded to w
    RecordWriter& x(int n);                     // n blanks
    RecordWriter& lit(std::string_view s);      // literal
    RecordWriter& slash();                      // end of line: starts a new line
    const std::string& str() const;             // current line
    std::string take();                         // current line, moved out (the builder's line is left empty)
    std::vector<std::string> lines() const;     // finished lines and the current one

private:
    std::vector<std::string> done_;
    std::string line_;
};

class RecordReader {  // reads fields from one line padded with blanks
public:
    explicit RecordReader(std::string_view line);
    bool i(int w, std::int32_t& v);       // blanks are ignored; blank field = 0; false on a bad field (error branch)
    bool f(int w, int d, float& v);       // no '.' means d implied decimals; exponent 'E'/'D' or a signed tail
    bool f(int w, int d, double& v);
    bool a(int w, std::string& s);        // w characters, blank-padded
    RecordReader& x(int n);
    int column() const;                   // characters taken so far (the next field starts at column() + 1)

private:
    std::string_view field(int w);  // the next w characters (shorter at the end of the line)
    std::string_view line_;
    int column_ = 0;
};

// Writes every line of the builder as one record each ('/' separates them);
// stops at the first failure.
Io write_lines(int unit, const RecordWriter& w);

// Formatting helpers that the builder uses; usable on their own.
std::string format_i(int w, std::int64_t v);
std::string format_f(int w, int d, double v);
std::string format_e(int w, int d, double v);
// Iw and Fw.d appended to a line of the caller's.
void append_i(std::string& out, int w, std::int64_t v);
void append_f(std::string& out, int w, int d, double v);

}  // namespace gittron
