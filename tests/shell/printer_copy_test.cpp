// The copy of a plot file to the printer port (SEDIT(1)): byte for byte, with progress
// points for files above 20,000 bytes, cancelled by Esc, and a log line when a file or
// the port fails.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/device_table.hpp"
#include "common/file_name_block.hpp"
#include "platform/headless.hpp"
#include "platform/window.hpp"
#include "shell/file_viewer.hpp"
#include "tests/shell/command_reader_fixture.hpp"

namespace gittron {
namespace {

// Runs SEDIT(1) on generated plot files and compares what reaches the port with the source. SetUp
// lets the base fixture prepare first, then selects device 6 and directs the port to port.out in
// the test folder, so a copy can be read back as a file. plot_file() writes the source and makes
// it the requested file, which is why it comes before each copy of such a file. Progress and stage
// are read from file_viewer, failures from the log.
class PrinterCopyTest : public testing_support::ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        device_table.device_number = 6;
        set_port(path("port.out").string());
    }
    // A plot file of n bytes (a repeating pattern), as the requested file.
    std::string plot_file(std::size_t n) {
        std::string bytes(n, '\0');
        // The pattern repeats every 26 bytes and 256 is not a multiple of 26, so neighbouring
        // blocks differ and a repeated or swapped block would show in the comparison.
        for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>('A' + i % 26);
        write("plot.ps", bytes);
        file_name_block.requested_file_name = path("plot.ps").string();
        return bytes;
    }
    // Entry 4 is the port text that SEDIT(1) uses while device_number is 6.
    void set_port(const std::string& name) { file_name_block.printer_port_texts[4] = name; }
    std::string port() const { return testing_support::read_file(path("port.out")); }
    // The log grows over a whole test, so the number of lines found here adds up over successive
    // SEDIT calls.
    std::vector<std::string> error_lines() {
        std::vector<std::string> found;
        for (const auto& line : log_lines()) {
            if (line.rfind("# printer error: NERR, IERR =", 0) == 0) found.push_back(line);
        }
        return found;
    }
};

TEST_F(PrinterCopyTest, CopiesByteForByteWithProgressPointsAboveTwentyThousandBytes) {
    struct Case {
        std::size_t bytes;
        int64_t step;
        int32_t points;  // progress points shown
    };
    // The sizes sit on the limits: empty, just under one block, exactly one block, and both sides
    // of 20,000 bytes. Above that the step is a twentieth of the size, rounded down: 20001 / 20
    // gives 1000 and 100000 / 20 gives 5000, so 20 points appear.
    const Case cases[] = {{0, 0, 0}, {255, 0, 0}, {256, 0, 0}, {20000, 0, 0}, {20001, 1000, 20}, {100000, 5000, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        const std::string bytes = plot_file(c.bytes);
        SEDIT(1);
        EXPECT_EQ(port(), bytes);
        EXPECT_EQ(file_viewer.progress_step, c.step);
        // The counter starts at 1 and names the next point due, hence the minus one.
        EXPECT_EQ(file_viewer.progress_counter - 1, c.points);
        EXPECT_EQ(file_viewer.stage, 6);
    }
    EXPECT_TRUE(error_lines().empty());
}

TEST_F(PrinterCopyTest, AFileOfMoreThanAMillionBlocksIsCopiedToItsEnd) {
    // A sparse file just over 1,000,000 blocks of 256 bytes, sent to the null device.
    write("big.ps", "");
    const std::string big = path("big.ps").string();
    std::filesystem::resize_file(big, 256000000 + 300);
    file_name_block.requested_file_name = big;
    set_port("/dev/null");
    SEDIT(1);
    EXPECT_EQ(file_viewer.stage, 6);
    // 256,000,300 bytes fill 1,000,001 blocks and part of another. The short last block is counted
    // as a full 256 bytes, so bytes_copied ends above the file size.
    EXPECT_EQ(file_viewer.bytes_copied, int64_t{1000002} * 256) << "every block up to the last, short one";
    EXPECT_TRUE(error_lines().empty());
}

TEST_F(PrinterCopyTest, EscCancelsAtTheFirstProgressPoint) {
    const std::string bytes = plot_file(50000);
    // The key waits before the copy starts but is noticed at the first progress point. For 50,000
    // bytes the step is 2500, first passed after ten blocks, or 2560 bytes.
    headless::inject_key(key_escape);
    SEDIT(1);
    EXPECT_EQ(control_block.status, 1);
    EXPECT_EQ(file_viewer.progress_counter, 2);
    const std::string copied = port();
    EXPECT_EQ(copied.size(), 2560u) << "ten blocks up to the first progress point";
    EXPECT_EQ(copied, bytes.substr(0, copied.size()));
    EXPECT_TRUE(error_lines().empty()) << "a cancelled copy writes no error line";
}

TEST_F(PrinterCopyTest, FailuresWriteTheErrorLineWithTheirStage) {
    plot_file(1000);
    set_port(path("no such folder/port.out").string());
    SEDIT(1);
    ASSERT_EQ(error_lines().size(), 1u);
    // The first number is the stage reached: 2 when the port cannot be opened. The comparison
    // stops after it and leaves the second number open.
    EXPECT_EQ(error_lines()[0].substr(0, 32), "# printer error: NERR, IERR = 2 ");

    set_port(path("port.out").string());
    file_name_block.requested_file_name = path("missing.ps").string();
    SEDIT(1);
    ASSERT_EQ(error_lines().size(), 2u);
    EXPECT_EQ(error_lines()[1].substr(0, 32), "# printer error: NERR, IERR = 0 ") << "no size: stage 0";
    // The source is examined before the port is opened, so a missing source must not leave an
    // empty port file behind.
    EXPECT_FALSE(std::filesystem::exists(path("port.out")));
}

TEST_F(PrinterCopyTest, DevicesAboveSixAndTheWindowsPrinterCopyNothing) {
    plot_file(1000);
    for (int device : {7, 8, 9}) {
        SCOPED_TRACE(device);
        device_table.device_number = device;
        SEDIT(1);
        const auto shown = shown_lines();
        EXPECT_EQ(std::count_if(shown.begin(), shown.end(),
                                [](const std::string& l) { return l.find("Inappropriate device") != std::string::npos; }),
                  1);
    }
    device_table.device_number = 6;
    // Device 6 would copy, but with windows_printer set SEDIT(1) does nothing and shows no
    // message, unlike devices 7 to 9.
    device_table.windows_printer = 8;
    SEDIT(1);
    EXPECT_FALSE(std::filesystem::exists(path("port.out")));
    EXPECT_TRUE(shown_lines().empty());
    // Other services do nothing.
    SEDIT(3);
    SEDIT(-1);
    EXPECT_FALSE(std::filesystem::exists(path("port.out")));
}

}  // namespace
}  // namespace gittron
