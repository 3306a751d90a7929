/*
 * Exercises byte-level file access through handles, where each call reports its outcome in an
 * error word that is 0 on success. Handles come from an open call, serve reads or writes, and are
 * invalid once closed. The tests write real files in a scratch folder and compare the bytes on
 * disk with what was sent. Sizes, erasing, printer port names and a size query on a unit that is
 * still open are covered as well.
 */
#include "platform/byte_stream.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/runtime_units.hpp"

namespace gittron {
namespace {

namespace fs = std::filesystem;

// Gives each test a folder of its own, named after the process and the test, so that runs side by
// side do not disturb each other.
class ByteStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("gittron_bytes_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A leftover folder of the same name would bring in old files, so it is cleared first.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // Units are closed before their files are removed; the last test leaves unit 8 open and
        // relies on this.
        close_all_units();
        fs::remove_all(dir_);
    }
    std::string file(const std::string& name) const { return (dir_ / name).string(); }
    fs::path dir_;
};

// Reads in binary mode so that the comparison sees the exact bytes.
std::string slurp(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Copies a file in 256-byte blocks the way the printer copy does.
std::string copy_in_blocks(const std::string& from, const std::string& to) {
    // EXPECT is used throughout because the ASSERT macros need a function that returns void. The
    // block count is returned as text to match the table.
    std::int32_t in = 0, out = 0, error = 0, n = 0;
    OPENR(from, in, error);
    EXPECT_EQ(error, 0);
    OPENW(to, out, error);
    EXPECT_EQ(error, 0);
    std::vector<char> block(256);
    int blocks = 0;
    for (;;) {
        READF(block, in, n, error);
        EXPECT_EQ(error, 0);
        // A negative count means that no data was left; it comes at once for an empty file, or
        // after a last block that was full.
        if (n < 0) break;
        WRITEF(std::span<const char>(block.data(), static_cast<std::size_t>(n)), out, error);
        EXPECT_EQ(error, 0);
        ++blocks;
        // A short block can only be the last one, so no further read is needed: 20001 bytes are 78
        // full blocks and one of 33.
        if (n < 256) break;
    }
    CLOSEF(out, error);
    EXPECT_EQ(error, 0);
    CLOSEF(in, error);
    EXPECT_EQ(error, 0);
    return std::to_string(blocks);
}

TEST_F(ByteStreamTest, CopyInBlocksSizesAndEndOfData) {
    struct Case { std::size_t size; const char* blocks; };
    // A multiple of the block size ends with a count below 0; a short block ends the copy.
    const std::vector<Case> cases = {{0, "0"}, {100, "1"}, {256, "1"}, {512, "2"}, {20001, "79"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        std::string content(c.size, '\0');
        // 7 shares no factor with 256, so a run of 256 bytes holds every byte value, zero and line
        // feed included, and any text conversion would show.
        for (std::size_t k = 0; k < c.size; ++k) content[k] = static_cast<char>(k * 7 % 256);
        std::ofstream(file("in.bin"), std::ios::binary) << content;
        std::int64_t size = -1;
        std::int32_t error = -1;
        // The blanks after the name check that padding is ignored.
        FILE_SIZE(file("in.bin") + "   ", size, error);
        EXPECT_EQ(error, 0);
        EXPECT_EQ(size, static_cast<std::int64_t>(c.size));
        EXPECT_EQ(copy_in_blocks(file("in.bin"), file("out.bin")), c.blocks);
        EXPECT_EQ(slurp(file("out.bin")), content);
    }
}

TEST_F(ByteStreamTest, WriteLinesOverwriteAndErase) {
    std::int32_t h = 0, error = -1;
    // The old content is longer than the new, so a missing truncation would leave its tail behind.
    std::ofstream(file("t.txt")) << "old content that is longer\n";
    OPENW(file("t.txt"), h, error);
    ASSERT_EQ(error, 0);
    // WRITEFA ends its text with a line feed, while WRITEF below writes just the bytes of the
    // span; the length 2 leaves out the literal's closing zero.
    WRITEFA("first line", h, error);
    EXPECT_EQ(error, 0);
    WRITEF(std::span<const char>("ab", 2), h, error);
    EXPECT_EQ(error, 0);
    CLOSEF(h, error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(slurp(file("t.txt")), "first line\nab");

    ERASE(file("t.txt"), error);
    EXPECT_EQ(error, 0);
    EXPECT_FALSE(fs::exists(file("t.txt")));
    ERASE(file("t.txt"), error);
    EXPECT_NE(error, 0);
}

TEST_F(ByteStreamTest, FailuresSetTheErrorWord) {
    std::int32_t h = 0, error = 0, n = 0;
    std::int64_t size = 0;
    FILE_SIZE(file("missing"), size, error);
    EXPECT_NE(error, 0);
    // A folder is refused like a missing file, both for its size and for opening.
    FILE_SIZE(dir_.string(), size, error);
    EXPECT_NE(error, 0);
    OPENR(file("missing"), h, error);
    EXPECT_NE(error, 0);
    OPENR(dir_.string(), h, error);
    EXPECT_NE(error, 0);
    OPENW(file("no/such/folder/x"), h, error);
    EXPECT_NE(error, 0);
    std::vector<char> buffer(16);
    // 9999 stands for a handle that no open call has given out.
    READF(buffer, 9999, n, error);
    EXPECT_NE(error, 0);
    WRITEFA("x", 9999, error);
    EXPECT_NE(error, 0);
    CLOSEF(9999, error);
    EXPECT_NE(error, 0);

    // A handle is gone after CLOSEF.
    std::ofstream(file("a")) << "a";
    OPENR(file("a"), h, error);
    ASSERT_EQ(error, 0);
    CLOSEF(h, error);
    EXPECT_EQ(error, 0);
    CLOSEF(h, error);
    EXPECT_NE(error, 0);
}

// A printer port name opens its device and a name in /dev/ is opened as it is; neither is
// ever created, so a missing port gives ENOENT and leaves no file behind (a device that
// exists on this machine is not written to: its case is passed over).
TEST_F(ByteStreamTest, PortNamesOpenTheirDeviceAndAMissingDeviceIsNotCreated) {
    struct Case {
        const char* name;
        const char* device;
    };
    for (const Case c : {Case{"lpt9", "/dev/lp8"}, Case{"LPT9:", "/dev/lp8"}, Case{"prn", "/dev/lp0"},
                         Case{"lpt1", "/dev/lp0"}, Case{"/dev/gittron-no-such-port", "/dev/gittron-no-such-port"}}) {
        SCOPED_TRACE(c.name);
        // Ports count from 1 and devices from 0, so lpt9 is /dev/lp8 and prn equals lpt1. Case and
        // a closing colon do not matter.
        EXPECT_EQ(port_device(c.name), c.device);
        std::error_code ec;
        if (fs::exists(c.device, ec)) continue;
        std::int32_t h = 0, error = 0;
        OPENW(c.name, h, error);
        EXPECT_EQ(error, ENOENT);
        // Removes a wrongly created file, which would otherwise make later runs skip this case as
        // an existing device.
        if (fs::is_regular_file(c.device, ec)) {
            ADD_FAILURE() << "a regular file was made in place of the device";
            fs::remove(c.device, ec);
        }
    }
    // Only one digit makes a port name; other names come back unchanged.
    EXPECT_EQ(port_device("lpt10"), "lpt10");
    EXPECT_EQ(port_device("port.out"), "port.out");
}

TEST_F(ByteStreamTest, SeesRecordsStillBufferedOnAUnit) {
    ASSERT_EQ(open_unit(8, file("plot.ps"), OpenMode::unknown), Io::ok);
    ASSERT_EQ(write_record(8, "%!PS"), Io::ok);
    std::int64_t size = 0;
    std::int32_t error = -1;
    FILE_SIZE(file("plot.ps"), size, error);
    EXPECT_EQ(error, 0);
    // Four characters and the line end. The unit has not been closed, so the size must include
    // what is still in its buffer.
    EXPECT_EQ(size, 5);
}

}  // namespace
}  // namespace gittron
