#include "platform/runtime_units.hpp"

#include "platform/record_format.hpp"
#include "tests/support/file_size_limit.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <optional>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace gittron {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void spill(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

class UnitsTest : public ::testing::Test {
protected:
    void SetUp() override {
        close_all_units();
        dir_ = fs::temp_directory_path() /
               ("gittron_units_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        close_all_units();
        fs::remove_all(dir_);
    }
    fs::path file(const std::string& name) const { return dir_ / name; }
    fs::path dir_;
};

// One step on a sequential unit: R read (expect `text`), W write `text`,
// B backspace, E end-file, Z rewind.
struct Step {
    char op;
    std::string text;
    Io io = Io::ok;
};

struct SequentialCase {
    const char* name;
    std::string initial;
    std::vector<Step> steps;
    std::string final_content;
};

const Io end = Io::end;

TEST_F(UnitsTest, SequentialRecordSemantics) {
    const std::vector<SequentialCase> cases = {
        {"write, backspace, write replaces the last record",
         "a\nb\nc\n",
         {{'W', "x"}, {'W', "y"}, {'B', ""}, {'W', "z"}},
         "x\nz\n"},
        {"write after read drops the rest",
         "a\nb\nc\n",
         {{'R', "a"}, {'W', "n"}},
         "a\nn\n"},
        {"backspace after read, then write replaces that record and drops the rest",
         "a\nb\nc\n",
         {{'R', "a"}, {'R', "b"}, {'B', ""}, {'W', "B2"}},
         "a\nB2\n"},
        {"backspace after read reads the same record again",
         "a\nb\n",
         {{'R', "a"}, {'B', ""}, {'R', "a"}, {'R', "b"}},
         "a\nb\n"},
        {"after the end branch one backspace leaves the channel at the end: append",
         "a\nb\n",
         {{'R', "a"}, {'R', "b"}, {'R', "", end}, {'B', ""}, {'W', "c"}},
         "a\nb\nc\n"},
        {"after the end branch a second backspace steps over the last record",
         "a\nb\n",
         {{'R', "a"}, {'R', "b"}, {'R', "", end}, {'B', ""}, {'B', ""}, {'R', "b"}, {'B', ""}, {'W', "x"}},
         "a\nx\n"},
        {"end branch again without a backspace",
         "a\n",
         {{'R', "a"}, {'R', "", end}, {'R', "", end}, {'B', ""}, {'R', "", end}},
         "a\n"},
        {"end-file cuts at the current position",
         "a\nb\nc\n",
         {{'R', "a"}, {'E', ""}, {'R', "", end}},
         "a\n"},
        {"backspace then end-file drops the last record",
         "a\nb\n",
         {{'W', "h"}, {'W', "stop"}, {'B', ""}, {'E', ""}},
         "h\n"},
        {"after end-file: backspace to the end of data, then over the last record",
         "a\nb\nc\n",
         {{'R', "a"}, {'R', "b"}, {'E', ""}, {'B', ""}, {'B', ""}, {'R', "b"}, {'R', "", end}},
         "a\nb\n"},
        {"end-file, rewind and read back (converter pattern)",
         "old1\nold2\nold3\n",
         {{'W', "CELL"}, {'W', "STOP"}, {'E', ""}, {'Z', ""}, {'R', "CELL"}, {'R', "STOP"}, {'R', "", end}},
         "CELL\nSTOP\n"},
        {"backspace at the start does nothing",
         "a\n",
         {{'B', ""}, {'B', ""}, {'R', "a"}},
         "a\n"},
        {"read after a write takes the end branch",
         "",
         {{'W', "a"}, {'R', "", end}, {'B', ""}, {'W', "b"}},
         "a\nb\n"},
        {"line ends CR LF and a last line without line end",
         "a\r\nb",
         {{'R', "a"}, {'R', "b"}, {'R', "", end}, {'B', ""}, {'B', ""}, {'R', "b"}},
         "a\r\nb"},
        {"empty lines are records",
         "\n\nx\n",
         {{'R', ""}, {'R', ""}, {'R', "x"}, {'R', "", end}},
         "\n\nx\n"},
        {"step back through the file to a line, then record from there",
         "head\nU c\nl1\nl2\n",
         {{'R', "head"}, {'R', "U c"}, {'R', "l1"}, {'R', "l2"}, {'R', "", end}, {'B', ""},
          {'B', ""}, {'R', "l2"}, {'B', ""},
          {'B', ""}, {'R', "l1"}, {'B', ""},
          {'B', ""}, {'R', "U c"}, {'B', ""},
          {'W', "new"}},
         "head\nnew\n"},
        {"rewind after writes reads them back",
         "zzz\n",
         {{'W', "1"}, {'W', "2"}, {'Z', ""}, {'R', "1"}, {'R', "2"}, {'R', "", end}},
         "1\n2\n"},
    };
    for (const SequentialCase& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path p = file("seq.txt");
        spill(p, c.initial);
        ASSERT_EQ(open_unit(11, p.string(), OpenMode::old_file), Io::ok);
        for (std::size_t k = 0; k < c.steps.size(); ++k) {
            const Step& s = c.steps[k];
            SCOPED_TRACE("step " + std::to_string(k + 1) + " " + s.op);
            std::string record = "junk";
            switch (s.op) {
            case 'R':
                EXPECT_EQ(read_record(11, record), s.io);
                if (s.io == Io::ok) {
                    EXPECT_EQ(record, s.text);
                }
                break;
            case 'W': EXPECT_EQ(write_record(11, s.text), Io::ok); break;
            case 'B': EXPECT_EQ(backspace_unit(11), Io::ok); break;
            case 'E': EXPECT_EQ(endfile_unit(11), Io::ok); break;
            case 'Z': EXPECT_EQ(rewind_unit(11), Io::ok); break;
            default: FAIL() << "bad step";
            }
        }
        close_unit(11);
        EXPECT_EQ(slurp(p), c.final_content);
    }
}

TEST_F(UnitsTest, UnopenedUnitTakesTheErrorBranch) {
    std::string record;
    std::array<std::uint8_t, 1024> buffer {};
    EXPECT_EQ(read_record(33, record), Io::error);
    EXPECT_EQ(write_record(33, "x"), Io::error);
    EXPECT_EQ(backspace_unit(33), Io::error);
    EXPECT_EQ(rewind_unit(33), Io::error);
    EXPECT_EQ(endfile_unit(33), Io::error);
    EXPECT_EQ(flush_unit(33), Io::error);
    EXPECT_EQ(read_direct(33, 1, buffer), Io::error);
    EXPECT_EQ(write_direct(33, 1, buffer), Io::error);
    EXPECT_FALSE(unit_is_open(33));
    EXPECT_EQ(unit_path(33), "");
    close_unit(33);  // harmless
}

TEST_F(UnitsTest, OpenModes) {
    const fs::path missing = file("missing.txt");
    const fs::path there = file("there.txt");
    spill(there, "keep\n");

    EXPECT_EQ(open_unit(12, missing.string(), OpenMode::old_file), Io::error);
    EXPECT_EQ(open_unit(12, missing.string(), OpenMode::read_only), Io::error);
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_EQ(open_unit(12, there.string(), OpenMode::new_file), Io::error);
    EXPECT_EQ(open_unit(12, dir_.string(), OpenMode::unknown), Io::error);  // a folder
    EXPECT_EQ(open_unit(12, "", OpenMode::unknown), Io::error);
    EXPECT_FALSE(file_exists(dir_.string()));
    EXPECT_FALSE(file_exists(missing.string()));
    EXPECT_TRUE(file_exists(there.string()));

    // UNKNOWN creates a missing file and opens an existing one without cutting it.
    ASSERT_EQ(open_unit(12, missing.string(), OpenMode::unknown), Io::ok);
    EXPECT_TRUE(file_exists(missing.string()));
    EXPECT_EQ(unit_path(12), missing.string());
    ASSERT_EQ(open_unit(13, there.string(), OpenMode::unknown), Io::ok);
    close_unit(13);
    EXPECT_EQ(slurp(there), "keep\n");

    // Reopening a unit closes the first file; closing keeps the file.
    ASSERT_EQ(open_unit(12, there.string(), OpenMode::read_only), Io::ok);
    EXPECT_EQ(unit_path(12), there.string());
    std::string record;
    EXPECT_EQ(read_record(12, record), Io::ok);
    EXPECT_EQ(record, "keep");
    EXPECT_EQ(write_record(12, "no"), Io::error);
    EXPECT_EQ(endfile_unit(12), Io::error);
    close_unit(12);
    EXPECT_EQ(slurp(there), "keep\n");

    // Names from fixed-length texts: trailing blanks are dropped.
    ASSERT_EQ(open_unit(12, there.string() + "      ", OpenMode::old_file), Io::ok);
    EXPECT_EQ(unit_path(12), there.string());
    EXPECT_TRUE(file_exists(there.string() + "  "));
    EXPECT_EQ(open_unit(12, "    ", OpenMode::unknown), Io::error);

    ASSERT_EQ(open_unit(12, file("new.txt").string(), OpenMode::new_file), Io::ok);
    EXPECT_TRUE(unit_is_open(12));
    close_all_units();
    EXPECT_FALSE(unit_is_open(12));
    EXPECT_TRUE(fs::exists(file("new.txt")));
}

TEST_F(UnitsTest, LogUnitIsOnDiskAfterEachRecord) {
    const fs::path p = file("gtn99.pro");
    ASSERT_EQ(open_unit(18, p.string(), OpenMode::unknown), Io::ok);
    set_unit_flush(18, true);
    ASSERT_EQ(write_record(18, "# header"), Io::ok);
    EXPECT_EQ(slurp(p), "# header\n");
    ASSERT_EQ(write_record(18, "U R"), Io::ok);
    ASSERT_EQ(backspace_unit(18), Io::ok);
    ASSERT_EQ(write_record(18, "U R gtn.dat"), Io::ok);
    EXPECT_EQ(slurp(p), "# header\nU R gtn.dat\n");
}

TEST_F(UnitsTest, BufferedRecordsReachOtherReadersOfTheFile) {
    const fs::path p = file("shared.txt");
    ASSERT_EQ(open_unit(10, p.string(), OpenMode::unknown), Io::ok);
    ASSERT_EQ(write_record(10, "line 1"), Io::ok);
    EXPECT_TRUE(file_exists(p.string()));
    ASSERT_EQ(open_unit(11, p.string(), OpenMode::old_file), Io::ok);
    std::string record;
    EXPECT_EQ(read_record(11, record), Io::ok);
    EXPECT_EQ(record, "line 1");
    ASSERT_EQ(write_record(10, "line 2"), Io::ok);
    ASSERT_EQ(flush_unit(10), Io::ok);
    EXPECT_EQ(read_record(11, record), Io::ok);
    EXPECT_EQ(record, "line 2");
}

TEST_F(UnitsTest, BuilderLinesBecomeRecords) {
    const fs::path p = file("sg.txt");
    ASSERT_EQ(open_unit(15, p.string(), OpenMode::unknown), Io::ok);
    ASSERT_EQ(write_lines(15, RecordWriter().lit("SG  END").slash().x(1).slash().i(3, 42)), Io::ok);
    close_unit(15);
    EXPECT_EQ(slurp(p), "SG  END\n \n 42\n");
    EXPECT_EQ(write_lines(15, RecordWriter().lit("x")), Io::error);
}

TEST_F(UnitsTest, LargeFileRoundTripAndExactBackspace) {
    const fs::path p = file("big.txt");
    constexpr int n = 100000;
    ASSERT_EQ(open_unit(14, p.string(), OpenMode::unknown), Io::ok);
    for (int k = 1; k <= n; ++k) ASSERT_EQ(write_record(14, "record " + std::to_string(k)), Io::ok);
    ASSERT_EQ(rewind_unit(14), Io::ok);
    std::string record;
    int count = 0;
    while (read_record(14, record) == Io::ok) ++count;
    EXPECT_EQ(count, n);
    for (int k = 0; k < 3; ++k) ASSERT_EQ(backspace_unit(14), Io::ok);
    ASSERT_EQ(read_record(14, record), Io::ok);
    EXPECT_EQ(record, "record " + std::to_string(n - 1));
    // Step back over the read-buffer boundaries to an early record.
    for (int k = 0; k < n - 10 + 1; ++k) ASSERT_EQ(backspace_unit(14), Io::ok);
    ASSERT_EQ(read_record(14, record), Io::ok);
    EXPECT_EQ(record, "record 9");
}

TEST_F(UnitsTest, OverlongLineIsCutButStaysOneRecord) {
    const fs::path p = file("long.txt");
    spill(p, std::string(3 << 20, 'x') + "\nnext\n");
    ASSERT_EQ(open_unit(12, p.string(), OpenMode::read_only), Io::ok);
    std::string record;
    ASSERT_EQ(read_record(12, record), Io::ok);
    EXPECT_EQ(record.size(), std::size_t{1} << 20);
    ASSERT_EQ(read_record(12, record), Io::ok);
    EXPECT_EQ(record, "next");
}

TEST_F(UnitsTest, DirectAccessExtendsAndRewritesInPlace) {
    const fs::path p = file("picture.gvr");
    ASSERT_EQ(open_unit(12, p.string(), OpenMode::unknown, Access::direct), Io::ok);
    std::array<std::uint8_t, 1024> out {};
    std::array<std::uint8_t, 1024> in {};
    EXPECT_EQ(read_direct(12, 1, in), Io::error) << "empty file";

    out.fill(1);
    ASSERT_EQ(write_direct(12, 1, out), Io::ok);
    out.fill(3);
    ASSERT_EQ(write_direct(12, 3, out), Io::ok);  // beyond the end: extends
    EXPECT_EQ(fs::file_size(p), 3u * 1024u);
    ASSERT_EQ(read_direct(12, 2, in), Io::ok);
    EXPECT_EQ(in[0], 0);
    EXPECT_EQ(in[1023], 0);

    out.fill(0);
    out[0] = 0xAB;
    out[1023] = 0xCD;
    ASSERT_EQ(write_direct(12, 1, out), Io::ok);  // rewrite in place
    EXPECT_EQ(fs::file_size(p), 3u * 1024u);
    ASSERT_EQ(read_direct(12, 1, in), Io::ok);
    EXPECT_EQ(in, out);
    ASSERT_EQ(read_direct(12, 3, in), Io::ok);
    EXPECT_EQ(in[512], 3);
    EXPECT_EQ(read_direct(12, 4, in), Io::error);
    EXPECT_EQ(read_direct(12, 0, in), Io::error);
    std::string record;
    EXPECT_EQ(read_record(12, record), Io::error) << "not a sequential unit";
    close_unit(12);

    // A foreign file that ends inside a record: the rest reads as zero bytes.
    spill(p, std::string(1024, 'a') + "bc");
    ASSERT_EQ(open_unit(12, p.string(), OpenMode::old_file, Access::direct), Io::ok);
    ASSERT_EQ(read_direct(12, 2, in), Io::ok);
    EXPECT_EQ(in[0], 'b');
    EXPECT_EQ(in[1], 'c');
    EXPECT_EQ(in[2], 0);
}

namespace failures {

struct Seen {
    int unit;
    std::string path;
    UnitFailure what;
    int error;
};
std::vector<Seen>& seen() {
    static std::vector<Seen> list;
    return list;
}
void note(int unit, std::string_view path, UnitFailure what, int error) {
    seen().push_back({unit, std::string(path), what, error});
}

// Records the failures reported while it lives.
class Watch {
public:
    Watch() : previous_(set_unit_failure_hook(&note)) { seen().clear(); }
    ~Watch() { set_unit_failure_hook(previous_); }
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

private:
    UnitFailureHook previous_;
};

using testing_support::FileSizeLimit;

}  // namespace failures

TEST_F(UnitsTest, AFailedWriteStopsTheUnitWithoutGapsAndIsReportedOnce) {
    failures::Watch watch;
    // A regular file that cannot grow beyond 10 kB: the buffered records go out at close.
    const fs::path p = file("full.ps");
    {
        failures::FileSizeLimit limit(10 * 1024);
        ASSERT_EQ(open_unit(8, p.string(), OpenMode::unknown), Io::ok);
        for (int k = 1; k <= 3000; ++k) ASSERT_EQ(write_record(8, "record " + std::to_string(k)), Io::ok);
        EXPECT_EQ(flush_unit(8), Io::error);
        EXPECT_TRUE(unit_write_failed(8));
        // Nothing more is written, cut or extended.
        EXPECT_EQ(write_record(8, "after"), Io::error);
        EXPECT_EQ(endfile_unit(8), Io::error);
        close_unit(8);
    }
    const std::string text = slurp(p);
    EXPECT_LE(text.size(), 10u * 1024u);
    EXPECT_EQ(text.find('\0'), std::string::npos) << "no zero-filled gap";
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n') << "the file ends with a whole record";
    std::istringstream lines(text);
    std::string line;
    int k = 0;
    while (std::getline(lines, line)) EXPECT_EQ(line, "record " + std::to_string(++k));
    EXPECT_GT(k, 100);

    // A device that takes nothing, with records flushed one by one.
    ASSERT_EQ(open_unit(22, "/dev/full", OpenMode::unknown), Io::ok);
    set_unit_flush(22, true);
    EXPECT_EQ(write_record(22, "# echo"), Io::error);
    EXPECT_EQ(write_record(22, "G S"), Io::error);
    std::array<std::uint8_t, 1024> block{};
    ASSERT_EQ(open_unit(12, "/dev/full", OpenMode::unknown, Access::direct), Io::ok);
    EXPECT_EQ(write_direct(12, 1, block), Io::error);
    EXPECT_EQ(write_direct(12, 2, block), Io::error);

    ASSERT_EQ(failures::seen().size(), 3u) << "once per unit";
    EXPECT_EQ(failures::seen()[0].unit, 8);
    EXPECT_EQ(failures::seen()[0].path, p.string());
    EXPECT_EQ(failures::seen()[1].unit, 22);
    EXPECT_EQ(failures::seen()[1].path, "/dev/full");
    EXPECT_EQ(failures::seen()[2].unit, 12);
    for (const auto& s : failures::seen()) EXPECT_EQ(s.what, UnitFailure::write);
}

TEST_F(UnitsTest, RecordsWrittenInBlocksMakeTheFileOfRecordsWrittenOneByOne) {
    // Records of many lengths over several buffer flushes, after a record that stays and one
    // stepped back over; on a plain file, on a file that cannot grow beyond 100 kB (the write
    // fails in the middle of the block) and on a unit flushed after each record.
    std::string text;
    std::vector<std::size_t> ends;
    for (int k = 1; k <= 20000; ++k) {
        text += "ATOM  C " + std::to_string(k) + std::string(static_cast<std::size_t>(k % 37), ' ') + "x";
        ends.push_back(text.size());
        if (k % 1000 == 0) ends.push_back(text.size());  // an empty record after it
    }
    struct Case {
        rlim_t limit;
        bool flush_each;
    };
    for (const Case c : {Case{0, false}, Case{100 * 1024, false}, Case{0, true}}) {
        SCOPED_TRACE(testing::Message() << "limit " << c.limit << " flush each " << c.flush_each);
        failures::Watch watch;
        std::string made[2];
        Io result[2] = {Io::ok, Io::ok};
        int records[2] = {0, 0};
        for (int way = 0; way < 2; ++way) {
            const fs::path p = file("cards" + std::to_string(way) + ".cnv");
            {
                std::optional<failures::FileSizeLimit> cap;
                if (c.limit != 0) cap.emplace(c.limit);
                ASSERT_EQ(open_unit(11, p.string(), OpenMode::unknown), Io::ok);
                set_unit_flush(11, c.flush_each);
                ASSERT_EQ(write_record(11, "TITL"), Io::ok);
                ASSERT_EQ(write_record(11, "stepped back over"), Io::ok);
                ASSERT_EQ(backspace_unit(11), Io::ok);
                if (way == 0) {
                    result[0] = write_records(11, text, ends);
                } else {
                    for (std::size_t k = 0, from = 0; k < ends.size() && result[1] == Io::ok; from = ends[k++]) {
                        result[1] = write_record(11, std::string_view(text).substr(from, ends[k] - from));
                    }
                }
                if (result[way] == Io::ok) {
                    ASSERT_EQ(endfile_unit(11), Io::ok);
                    ASSERT_EQ(rewind_unit(11), Io::ok);
                    std::string record;
                    while (read_record(11, record) == Io::ok) ++records[way];
                    for (int k = 0; k < 3; ++k) ASSERT_EQ(backspace_unit(11), Io::ok);  // over the end and the empty last record
                    ASSERT_EQ(read_record(11, record), Io::ok);
                    EXPECT_EQ(record, "ATOM  C 20000" + std::string(20000 % 37, ' ') + "x");
                }
                close_unit(11);
            }
            made[way] = slurp(p);
        }
        EXPECT_EQ(result[0], result[1]);
        EXPECT_TRUE(made[0] == made[1]) << made[0].size() << " bytes against " << made[1].size();
        EXPECT_EQ(records[0], records[1]);
        if (c.limit != 0) {
            EXPECT_EQ(result[0], Io::error);
            EXPECT_EQ(failures::seen().size(), 2u) << "once per unit";
        } else {
            EXPECT_EQ(records[0], static_cast<int>(ends.size()) + 1);
        }
    }
}

TEST_F(UnitsTest, AFileWrittenBehindIsTheFileWrittenInPlace) {
    // A plot file's records one by one (their results not looked at), read back in the middle
    // as the PostScript writer does, then written on; with full buffers written on another
    // thread or in place, on a plain file and on one that cannot grow beyond 100 kB.
    const char* kept = std::getenv("GITTRON_THREADS");
    const std::optional<std::string> threads = kept ? std::optional<std::string>(kept) : std::nullopt;
    ::setenv("GITTRON_THREADS", "4", 1);
    slow_background_writes_for_test(true);  // a look at the file too early would miss its end
    const auto line = [](int k) { return "lineto " + std::to_string(k) + std::string(static_cast<std::size_t>(k % 23), ' '); };
    rlim_t first_part = 0;  // the bytes of the records before the read-back
    for (int k = 1; k <= 9000; ++k) first_part += line(k).size() + 1;
    // No limit; a failure before the read-back; one in the second part, while a buffer is on
    // its way.
    for (const rlim_t limit : {rlim_t{0}, rlim_t{100 * 1024}, first_part + 30 * 1024}) {
        SCOPED_TRACE(testing::Message() << "limit " << limit);
        failures::Watch watch;
        std::string made[2];
        int records[2] = {0, 0};
        bool failed[2] = {false, false};
        std::vector<Io> results[2];
        for (int way = 0; way < 2; ++way) {
            const fs::path p = file("plot" + std::to_string(way) + ".ps");
            {
                std::optional<failures::FileSizeLimit> cap;
                if (limit != 0) cap.emplace(limit);
                ASSERT_EQ(open_unit(9, p.string(), OpenMode::unknown), Io::ok);
                set_unit_write_behind(9, way == 1);
                for (int k = 1; k <= 9000; ++k) write_record(9, line(k));
                // Read back: the records so far, then on at the end.
                results[way].push_back(flush_unit(9));
                const std::int64_t end = unit_offset(9);
                results[way].push_back(rewind_unit(9));
                std::string record;
                while (read_record(9, record) == Io::ok) ++records[way];
                results[way].push_back(position_unit(9, end));
                for (int k = 1; k <= 9000; ++k) write_record(9, "moveto " + std::to_string(k));
                failed[way] = unit_write_failed(9);
                results[way].push_back(endfile_unit(9));
                close_unit(9);
            }
            made[way] = slurp(p);
        }
        EXPECT_TRUE(made[0] == made[1]) << made[0].size() << " bytes against " << made[1].size();
        EXPECT_EQ(records[0], records[1]);
        EXPECT_EQ(failed[0], failed[1]);
        EXPECT_EQ(results[0], results[1]);
        if (limit != 0) {
            EXPECT_TRUE(failed[1]);
            EXPECT_EQ(failures::seen().size(), 2u) << "once per unit";
        }
        if (limit != 100 * 1024) {
            EXPECT_EQ(records[1], 9000);
        }
        if (limit == 0) {
            EXPECT_EQ(std::count(made[1].begin(), made[1].end(), '\n'), 18000);
        }
    }
    slow_background_writes_for_test(false);
    if (threads) ::setenv("GITTRON_THREADS", threads->c_str(), 1);
    else ::unsetenv("GITTRON_THREADS");
}

TEST_F(UnitsTest, ReadingStopsOnEndlessLinesAndOnTooManyCutRecords) {
    failures::Watch watch;
    // 80 MB of zero bytes without a line end (a sparse file: no disk space is used).
    const fs::path endless = file("endless.cif");
    {
        std::ofstream out(endless, std::ios::binary);
    }
    fs::resize_file(endless, std::uintmax_t{80} << 20);
    ASSERT_EQ(open_unit(12, endless.string(), OpenMode::read_only), Io::ok);
    std::string record;
    EXPECT_EQ(read_record(12, record), Io::error);
    EXPECT_EQ(read_record(12, record), Io::error);

    // Lines of 1 MB and a little more: the first 64 are cut, then reading stops.
    const fs::path wide = file("wide.txt");
    {
        std::ofstream out(wide, std::ios::binary);
    }
    constexpr std::uintmax_t line = (std::uintmax_t{1} << 20) + 8;
    fs::resize_file(wide, 70 * line);
    {
        std::fstream out(wide, std::ios::binary | std::ios::in | std::ios::out);
        for (int k = 1; k <= 70; ++k) {
            out.seekp(static_cast<std::streamoff>(k * line - 1));
            out.put('\n');
        }
    }
    ASSERT_EQ(open_unit(13, wide.string(), OpenMode::read_only), Io::ok);
    int read = 0;
    while (read_record(13, record) == Io::ok) ++read;
    EXPECT_EQ(read, 64);

    ASSERT_EQ(failures::seen().size(), 2u);
    EXPECT_EQ(failures::seen()[0].unit, 12);
    EXPECT_EQ(failures::seen()[0].what, UnitFailure::overlong_lines);
    EXPECT_EQ(failures::seen()[1].unit, 13);
    EXPECT_EQ(failures::seen()[1].what, UnitFailure::overlong_lines);
    EXPECT_TRUE(is_regular_file(wide.string()));
    EXPECT_FALSE(is_regular_file("/dev/zero"));
    EXPECT_FALSE(is_regular_file(dir_.string()));
    EXPECT_FALSE(is_regular_file(file("missing").string()));
}

// Plot files remember where a picture starts as a byte offset and cut or continue there,
// also when a record holds raw bytes such as a line end.
TEST_F(UnitsTest, ByteOffsetsReturnToRecordStarts) {
    const fs::path p = file("plot.hgl");
    ASSERT_EQ(open_unit(8, p.string(), OpenMode::unknown), Io::ok);
    EXPECT_EQ(unit_offset(8), 0);
    ASSERT_EQ(write_record(8, "first"), Io::ok);
    ASSERT_EQ(write_record(8, std::string("raw\nbytes\r\n")), Io::ok);
    const std::int64_t mark = unit_offset(8);
    EXPECT_EQ(mark, 6 + 12);
    ASSERT_EQ(write_record(8, "PU;"), Io::ok);
    ASSERT_EQ(write_record(8, "after the mark"), Io::ok);
    const std::int64_t end = unit_offset(8);

    // Bytes at an offset, whatever the position; buffered records are written first.
    std::array<char, 64> bytes{};
    EXPECT_EQ(read_unit_bytes(8, mark, bytes), end - mark);
    EXPECT_EQ(std::string(bytes.data(), 4), "PU;\n");
    EXPECT_EQ(read_unit_bytes(8, end, bytes), 0);
    EXPECT_EQ(read_unit_bytes(9, 0, bytes), -1);

    // Back to the mark (a known start, also after a rewind) and cut there.
    ASSERT_EQ(rewind_unit(8), Io::ok);
    ASSERT_EQ(position_unit(8, mark), Io::ok);
    ASSERT_EQ(endfile_unit(8), Io::ok);
    ASSERT_EQ(write_record(8, "new"), Io::ok);
    close_unit(8);
    EXPECT_EQ(slurp(p), std::string("first\nraw\nbytes\r\n\nnew\n"));

    // A file opened afresh: line starts are found by reading; other offsets are refused.
    ASSERT_EQ(open_unit(8, p.string(), OpenMode::old_file), Io::ok);
    EXPECT_EQ(position_unit(8, 10), Io::ok);  // after the raw line end
    std::string record;
    ASSERT_EQ(read_record(8, record), Io::ok);
    EXPECT_EQ(record, "bytes");
    EXPECT_EQ(position_unit(8, mark + 1), Io::error);
    EXPECT_EQ(position_unit(8, mark), Io::ok);
    ASSERT_EQ(read_record(8, record), Io::ok);
    EXPECT_EQ(record, "new");
    EXPECT_EQ(position_unit(8, 22), Io::ok);  // the end of the data
    EXPECT_EQ(read_record(8, record), Io::end);
    EXPECT_EQ(unit_offset(12), -1);
}

// Records read as views of the unit's buffer are the records read_record gives, with the same
// positions after them: line ends with a carriage return, empty lines, lines across the
// buffer's edge, a line cut for its length, a last line without its end; and backspacing
// over records read so.
TEST_F(UnitsTest, RecordsReadAsViewsAreTheRecordsRead) {
    std::string text;
    for (int k = 0; k < 3000; ++k) text += (k % 7 == 0 ? std::string() : "record " + std::to_string(k) + std::string(k % 50, 'x')) + (k % 5 == 0 ? "\r\n" : "\n");
    text += std::string((1 << 20) + 10, 'y') + "\nafter the long one\nlast without end";
    const fs::path p = file("views.txt");
    {
        std::ofstream out(p, std::ios::binary);
        out << text;
    }
    ASSERT_EQ(open_unit(8, p.string(), OpenMode::old_file), Io::ok);
    ASSERT_EQ(open_unit(9, p.string(), OpenMode::old_file), Io::ok);
    std::string record, spill;
    std::string_view view;
    int records = 0;
    for (;;) {
        const Io expected = read_record(8, record);
        const Io io = read_record_view(9, view, spill);
        ASSERT_EQ(io, expected) << "record " << records;
        if (expected != Io::ok) break;
        ASSERT_EQ(view, record) << "record " << records;
        ASSERT_EQ(unit_offset(9), unit_offset(8));
        if (++records == 1500) {
            ASSERT_EQ(backspace_unit(8), Io::ok);
            ASSERT_EQ(backspace_unit(9), Io::ok);
        }
    }
    EXPECT_EQ(records, 3000 + 3 + 1);
    EXPECT_EQ(read_record_view(9, view, spill), Io::end);
    close_unit(8);
    close_unit(9);
    EXPECT_EQ(read_record_view(9, view, spill), Io::error);
    EXPECT_TRUE(view.empty());
}

// A unit's file mapped whole: the bytes of the file as it stands, buffered records written
// first; nothing for a size that is not the file's, an empty file or a unit not open. The
// bytes stay readable after the unit is closed and after the file is cut short, while the map
// lives.
TEST_F(UnitsTest, AMappedFileHoldsTheBytesOfTheFile) {
    const fs::path p = file("mapped.txt");
    ASSERT_EQ(open_unit(8, p.string(), OpenMode::unknown), Io::ok);
    ASSERT_EQ(write_record(8, "first"), Io::ok);
    ASSERT_EQ(write_record(8, "second"), Io::ok);
    EXPECT_FALSE(map_unit_file(8, 12));
    EXPECT_FALSE(map_unit_file(9, 13));
    UnitFileMap map = map_unit_file(8, 13);
    ASSERT_TRUE(map);
    close_unit(8);
    fs::resize_file(p, 0);
    EXPECT_EQ(map.bytes(), "first\nsecond\n");
    UnitFileMap moved = std::move(map);
    EXPECT_FALSE(map);
    EXPECT_EQ(moved.bytes(), "first\nsecond\n");

    const fs::path empty = file("empty.txt");
    ASSERT_EQ(open_unit(8, empty.string(), OpenMode::unknown), Io::ok);
    EXPECT_FALSE(map_unit_file(8, 0));
    close_unit(8);
}

// The names in a folder (the files set aside there show up as names of their own).
std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string numbered_records(const std::string& text, int count) {
    std::string out;
    for (int k = 1; k <= count; ++k) out += text + " " + std::to_string(k) + "\n";
    return out;
}

// A direct-access record of one byte repeated.
std::array<std::uint8_t, 1024> filled_record(char c) {
    std::array<std::uint8_t, 1024> record{};
    record.fill(static_cast<std::uint8_t>(c));
    return record;
}

// A file replaced through a unit (Keep::old_until_complete) has either its old content or the
// whole new one, whatever happens to the writing: a write that fails (a full disk), a unit
// discarded, a continuation that keeps the front of the old file.
TEST_F(UnitsTest, AReplacedFileHasItsOldContentUntilTheNewOneIsComplete) {
    failures::Watch watch;
    const std::string old_text = numbered_records("old record", 2000);  // about 30 kB
    const std::array<std::uint8_t, 1024> block = filled_record('n');
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> write;  // leaves the unit open
        std::function<std::string()> expected;               // the file after the unit is closed
        bool fails;
    };
    const std::vector<Case> cases = {
        {"sequential, complete",
         [&](const std::string& path) {
             ASSERT_EQ(open_unit(8, path, OpenMode::unknown, Access::sequential, Keep::old_until_complete), Io::ok);
             for (int k = 1; k <= 10; ++k) ASSERT_EQ(write_record(8, "new " + std::to_string(k)), Io::ok);
         },
         [&] { return numbered_records("new", 10); }, false},
        {"sequential, the disk fills up",
         [&](const std::string& path) {
             ASSERT_EQ(open_unit(8, path, OpenMode::unknown, Access::sequential, Keep::old_until_complete), Io::ok);
             failures::FileSizeLimit limit(20 * 1024);
             for (int k = 1; k <= 5000; ++k) ASSERT_EQ(write_record(8, "new " + std::to_string(k)), Io::ok);
             EXPECT_EQ(flush_unit(8), Io::error);
         },
         [&] { return old_text; }, true},
        {"sequential, discarded",
         [&](const std::string& path) {
             ASSERT_EQ(open_unit(8, path, OpenMode::unknown, Access::sequential, Keep::old_until_complete), Io::ok);
             ASSERT_EQ(write_record(8, "new"), Io::ok);
             ASSERT_EQ(flush_unit(8), Io::ok);
             discard_unit(8);
         },
         [&] { return old_text; }, false},
        {"continued after three records",
         [&](const std::string& path) {
             ASSERT_EQ(open_unit(8, path, OpenMode::old_file, Access::sequential, Keep::old_until_complete), Io::ok);
             std::string record;
             for (int k = 0; k < 3; ++k) ASSERT_EQ(read_record(8, record), Io::ok);
             ASSERT_EQ(write_record(8, "continued"), Io::ok);
             ASSERT_EQ(endfile_unit(8), Io::ok);
         },
         [&] { return numbered_records("old record", 3) + "continued\n"; }, false},
        {"continued, the disk fills up while the front is copied",
         [&](const std::string& path) {
             ASSERT_EQ(open_unit(8, path, OpenMode::old_file, Access::sequential, Keep::old_until_complete), Io::ok);
             std::string record;
             while (read_record(8, record) == Io::ok) {
             }
             failures::FileSizeLimit limit(10 * 1024);
             EXPECT_EQ(write_record(8, "continued"), Io::error);
         },
         [&] { return old_text; }, true},
        {"direct, replaced afresh",
         [&](const std::string& path) {
             ASSERT_EQ(open_unit(12, path, OpenMode::replace, Access::direct, Keep::old_until_complete), Io::ok);
             std::array<std::uint8_t, 1024> in{};
             EXPECT_EQ(read_direct(12, 1, in), Io::error) << "the new content starts empty";
             ASSERT_EQ(write_direct(12, 2, block), Io::ok);
         },
         [&] { return std::string(1024, '\0') + std::string(1024, 'n'); }, false},
        {"direct, the disk fills up",
         [&](const std::string& path) {
             ASSERT_EQ(open_unit(12, path, OpenMode::replace, Access::direct, Keep::old_until_complete), Io::ok);
             failures::FileSizeLimit limit(20 * 1024);
             Io io = Io::ok;
             for (int r = 1; r <= 40 && io == Io::ok; ++r) io = write_direct(12, r, block);
             EXPECT_EQ(io, Io::error);
         },
         [&] { return old_text; }, true},
        {"direct, discarded",
         [&](const std::string& path) {
             ASSERT_EQ(open_unit(12, path, OpenMode::replace, Access::direct, Keep::old_until_complete), Io::ok);
             ASSERT_EQ(write_direct(12, 1, block), Io::ok);
             discard_unit(12);
         },
         [&] { return old_text; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        failures::seen().clear();
        // The file is reached through a link: the link stays, the file it names is replaced.
        const fs::path real = file("real.ps"), link = file("out.ps");
        spill(real, old_text);
        fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        fs::create_symlink(real, link);
        c.write(link.string());
        close_all_units();
        EXPECT_TRUE(slurp(real) == c.expected()) << slurp(real).substr(0, 200);
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(fs::status(real).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        EXPECT_EQ(names_in(dir_), (std::vector<std::string>{"out.ps", "real.ps"})) << "nothing set aside is left";
        if (c.fails) {
            ASSERT_EQ(failures::seen().size(), 1u);
            EXPECT_EQ(failures::seen()[0].path, link.string()) << "the name the program was given";
            EXPECT_EQ(failures::seen()[0].error, EFBIG);
        } else {
            EXPECT_TRUE(failures::seen().empty());
        }
        fs::remove(real);
        fs::remove(link);
    }

    // A file the unit made is removed when the unit is discarded.
    ASSERT_EQ(open_unit(12, file("new.tif").string(), OpenMode::replace, Access::direct, Keep::old_until_complete), Io::ok);
    EXPECT_FALSE(unit_keeps_old_file(12));
    ASSERT_EQ(write_direct(12, 1, block), Io::ok);
    discard_unit(12);
    EXPECT_FALSE(fs::exists(file("new.tif")));
}

// While a unit writes a file whole, the name shows the file as it was (or nothing, for a new
// file) and the new content grows in one hidden file beside it: a kill at any moment leaves
// no cut file under the name. Closed complete, the content takes the name; failed (a full
// disk) or discarded, nothing of it is left, and a new file never appears.
TEST_F(UnitsTest, TheNewContentTakesTheNameOnlyWhenItIsComplete) {
    failures::Watch watch;
    const std::string old_text = numbered_records("old record", 2000);
    const std::array<std::uint8_t, 1024> block = filled_record('n');
    struct Case {
        const char* what;
        bool exists;
        Access access;
        bool fails;  // the disk fills up while it is written
    };
    const std::vector<Case> cases = {
        {"new sequential file", false, Access::sequential, false},
        {"new sequential file, the disk fills up", false, Access::sequential, true},
        {"replaced sequential file", true, Access::sequential, false},
        {"new direct-access file", false, Access::direct, false},
        {"new direct-access file, the disk fills up", false, Access::direct, true},
        {"replaced direct-access file", true, Access::direct, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path path = file("out.x");
        if (c.exists) spill(path, old_text);
        const int unit = c.access == Access::direct ? 12 : 8;
        const OpenMode mode = c.access == Access::direct ? OpenMode::replace : OpenMode::unknown;
        ASSERT_EQ(open_unit(unit, path.string(), mode, c.access, Keep::old_until_complete), Io::ok);
        EXPECT_TRUE(file_exists(path.string())) << "a name being written counts as there";
        std::optional<failures::FileSizeLimit> limit;
        if (c.fails) limit.emplace(20 * 1024);
        for (int k = 1; k <= 60; ++k) {
            if (c.access == Access::direct) {
                (void)write_direct(unit, k, block);
            } else {
                (void)write_record(unit, std::string(1000, 'n'));
            }
        }
        (void)flush_unit(unit);
        limit.reset();
        // In the middle of the writing, as a kill would find it.
        std::vector<std::string> names = names_in(dir_);
        if (c.exists) {
            EXPECT_TRUE(slurp(path) == old_text);
        } else {
            EXPECT_FALSE(fs::exists(path));
        }
        std::erase(names, "out.x");
        if (c.fails) {
            EXPECT_TRUE(names.empty()) << names.front();
        } else {
            ASSERT_EQ(names.size(), 1u);
            EXPECT_EQ(names[0].rfind(".out.x.part-", 0), 0u) << names[0];
            EXPECT_EQ(fs::file_size(dir_ / names[0]), c.access == Access::direct ? 60u * 1024 : 60u * 1001);
        }
        close_unit(unit);
        if (c.fails) {
            EXPECT_TRUE(c.exists ? slurp(path) == old_text : !fs::exists(path));
            EXPECT_EQ(names_in(dir_), c.exists ? std::vector<std::string>{"out.x"} : std::vector<std::string>{});
        } else {
            EXPECT_EQ(fs::file_size(path), c.access == Access::direct ? 60u * 1024 : 60u * 1001);
            EXPECT_EQ(names_in(dir_), std::vector<std::string>{"out.x"});
        }
        fs::remove(path);
    }
}

// A new file written in place (an Echo recording) shows every record at once, and goes when
// its writing fails; one that exists is replaced whole, as with the other Keep.
TEST_F(UnitsTest, ANewFileWrittenInPlaceIsRemovedWhenItFails) {
    failures::Watch watch;
    const fs::path path = file("rec.gtm");
    ASSERT_EQ(open_unit(22, path.string(), OpenMode::unknown, Access::sequential, Keep::old_until_complete_new_in_place),
              Io::ok);
    set_unit_flush(22, true);
    ASSERT_EQ(write_record(22, "G S"), Io::ok);
    EXPECT_EQ(slurp(path), "G S\n");
    {
        failures::FileSizeLimit limit(1024);
        for (int k = 0; k < 300; ++k) (void)write_record(22, "ROT Y 10");
    }
    EXPECT_TRUE(unit_write_failed(22));
    close_unit(22);
    EXPECT_TRUE(names_in(dir_).empty());

    spill(path, "earlier\n");
    ASSERT_EQ(open_unit(22, path.string(), OpenMode::unknown, Access::sequential, Keep::old_until_complete_new_in_place),
              Io::ok);
    ASSERT_EQ(write_record(22, "G S"), Io::ok);
    ASSERT_EQ(flush_unit(22), Io::ok);
    EXPECT_EQ(slurp(path), "earlier\n");
    close_unit(22);
    EXPECT_EQ(slurp(path), "G S\n");
    EXPECT_EQ(names_in(dir_), std::vector<std::string>{"rec.gtm"});
}

// What is left beside a name is dealt with when the name is opened for writing next: a
// hidden unfinished file that nobody writes is removed, one that a unit still writes stays
// (two writers of one name do not take each other's files). Copies that earlier versions set
// aside are put back when the name is missing, removed when the same as the file, else kept.
TEST_F(UnitsTest, LeftoversBesideANameAreSettledWhenItIsWrittenNext) {
    const fs::path path = file("out.ps");
    spill(file(".out.ps.part-AbC123"), "abandoned");
    spill(file(".out.ps.part-too-long-1"), "not of the form");
    ASSERT_EQ(open_unit(8, path.string(), OpenMode::unknown, Access::sequential, Keep::old_until_complete), Io::ok);
    std::vector<std::string> names = names_in(dir_);
    std::erase(names, ".out.ps.part-too-long-1");
    ASSERT_EQ(names.size(), 1u) << "the abandoned file is gone, the other name is not of the form";
    const std::string first_writer = names[0];
    EXPECT_EQ(first_writer.rfind(".out.ps.part-", 0), 0u);
    EXPECT_NE(first_writer, ".out.ps.part-AbC123");
    ASSERT_EQ(open_unit(9, path.string(), OpenMode::unknown, Access::sequential, Keep::old_until_complete), Io::ok);
    EXPECT_TRUE(fs::exists(file(first_writer))) << "the first unit still writes it";
    EXPECT_EQ(names_in(dir_).size(), 3u);
    ASSERT_EQ(write_record(8, "first"), Io::ok);
    ASSERT_EQ(write_record(9, "second"), Io::ok);
    close_unit(8);
    close_unit(9);
    EXPECT_EQ(slurp(path), "second\n");
    EXPECT_EQ(names_in(dir_), (std::vector<std::string>{".out.ps.part-too-long-1", "out.ps"}));
    fs::remove(file(".out.ps.part-too-long-1"));

    struct Case {
        const char* what;
        std::optional<std::string> file_text;  // the file under the name, if any
        std::string copy_text;
        std::string file_after;
        bool copy_kept;
    };
    const std::vector<Case> cases = {
        {"the name missing: the copy is put back", std::nullopt, "as it was\n", "as it was\n", false},
        {"the same as the file: the copy goes", "as it was\n", "as it was\n", "as it was\n", false},
        {"another file: the copy stays", "cut", "as it was\n", "cut", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(path);
        if (c.file_text) spill(path, *c.file_text);
        spill(file(".out.ps.old-Xy9Zw1"), c.copy_text);
        ASSERT_EQ(open_unit(8, path.string(), OpenMode::unknown, Access::sequential, Keep::old_until_complete), Io::ok);
        discard_unit(8);
        EXPECT_EQ(slurp(path), c.file_after);
        EXPECT_EQ(fs::exists(file(".out.ps.old-Xy9Zw1")), c.copy_kept);
        if (c.copy_kept) {
            EXPECT_EQ(slurp(file(".out.ps.old-Xy9Zw1")), c.copy_text);
        }
        fs::remove(file(".out.ps.old-Xy9Zw1"));
    }
}

// A file to be replaced is refused, with the reason, when it or its folder cannot be written
// (the permission bits count for every user, root too); nothing falls back to reading only.
TEST_F(UnitsTest, FilesThatCannotBeReplacedAreRefusedWithTheReason) {
    const fs::path locked = file("locked");
    fs::create_directories(locked);
    spill(file("read-only.ps"), "keep\n");
    fs::permissions(file("read-only.ps"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    struct Case {
        fs::path path;
        OpenMode mode;
        int error;
    };
    const std::vector<Case> cases = {
        {file("read-only.ps"), OpenMode::unknown, EACCES},
        {file("read-only.ps"), OpenMode::old_file, EACCES},
        {file("read-only.ps"), OpenMode::replace, EACCES},
        {locked / "new.ps", OpenMode::unknown, EACCES},
        {file("missing") / "new.ps", OpenMode::unknown, ENOENT},
        {file("read-only.ps") / "new.ps", OpenMode::unknown, ENOTDIR},
        {file("absent.ps"), OpenMode::old_file, ENOENT},
        {dir_, OpenMode::unknown, EISDIR},
    };
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        EXPECT_EQ(open_unit(8, c.path.string(), c.mode, Access::sequential, Keep::old_until_complete), Io::error);
        EXPECT_EQ(unit_open_error(), c.error);
        EXPECT_FALSE(unit_is_open(8));
    }
    fs::permissions(locked, fs::perms::owner_all);
    EXPECT_TRUE(fs::is_empty(locked));
    EXPECT_FALSE(fs::exists(file("absent.ps")));
    EXPECT_EQ(slurp(file("read-only.ps")), "keep\n");
    // Without keeping, a read-only file still opens for reading.
    EXPECT_EQ(open_unit(8, file("read-only.ps").string(), OpenMode::unknown), Io::ok);
    EXPECT_EQ(unit_open_error(), 0);
}


// A file written whole: a new file, a file replaced through a link (the link stays, the file
// keeps its permissions), and writes that fail (the disk fills up, a read-only file, a
// folder, a missing folder) after which the file is as it was and nothing is left beside it.
// A device is written as it is.
TEST_F(UnitsTest, AFileWrittenWholeTakesTheNameOnlyWhenItIsComplete) {
    const std::string earlier = "earlier\n";
    const std::string text = std::string(20 * 1024, 'n') + "\n";
    spill(file("kept.txt"), earlier);
    fs::permissions(file("kept.txt"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink(file("kept.txt"), file("link.txt"));
    spill(file("full.txt"), earlier);
    spill(file("read-only.txt"), earlier);
    fs::permissions(file("read-only.txt"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    struct Case {
        fs::path path;
        bool full_disk;
        int error;
        std::string content;  // of the file afterwards
    };
    const std::vector<Case> cases = {
        {file("new.txt"), false, 0, text},
        {file("link.txt"), false, 0, text},
        {file("full.txt"), true, EFBIG, earlier},
        {file("read-only.txt"), false, EACCES, earlier},
        {dir_, false, EISDIR, ""},
        {file("missing") / "new.txt", false, ENOENT, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        std::optional<failures::FileSizeLimit> limit;
        if (c.full_disk) limit.emplace(4096);
        EXPECT_EQ(write_whole_file(c.path.string(), text), c.error);
        limit.reset();
        if (!c.content.empty()) {
            EXPECT_TRUE(slurp(c.path) == c.content);
        }
    }
    EXPECT_TRUE(fs::is_symlink(file("link.txt")));
    EXPECT_EQ(fs::status(file("kept.txt")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"full.txt", "kept.txt", "link.txt", "new.txt", "read-only.txt"}));
    EXPECT_EQ(write_whole_file("/dev/null", text), 0);
}

}  // namespace
}  // namespace gittron
