// The plot file sent to the printer port through the real command reader: a PostScript
// picture, then "USE Plotf 2" with the device's port text naming a file.
#include <gtest/gtest.h>

#include <string>

#include "support/gittron_run.hpp"

namespace gittron::e2e {
namespace {

TEST(PrinterPort, ThePlotFileReachesThePortByteForByte) {
    if (!gittron_is_built()) GTEST_SKIP() << "gittron is not built";
    RunOptions options;
    options.files["nacl.dat"] = read_text_file(source_data_folder() / "samples/nacl.dat");
    const RunResult run = run_gittron({"USE Plotf -106 \"port.out\"",  // the port of device 6
                                       "USE INPTF \"nacl.dat\"", "G D 6 \"p.ps\"", "X", "U P 2", "Q"},
                                      options);
    ASSERT_EQ(run.exit_code, 0) << run.describe();
    const std::string plot = run.file("p.ps");
    ASSERT_NE(plot.find("%!PS"), std::string::npos) << run.describe();
    EXPECT_EQ(run.file("port.out"), plot);
    EXPECT_EQ(run.log_text.find("# printer error"), std::string::npos) << run.log_text;
}

// A blank port text names "lpt1", the first parallel port /dev/lp0. Where there is none, the
// copy is refused with the port named in the window and the error line in the log, and no
// file takes the device's place. (Skipped where the port exists: it would be printed on.)
TEST(PrinterPort, AMissingPortIsNamedAndNoFileTakesItsPlace) {
    if (!gittron_is_built()) GTEST_SKIP() << "gittron is not built";
    std::error_code ec;
    if (fs::exists("/dev/lp0", ec)) GTEST_SKIP() << "this machine has a parallel port";
    RunOptions options;
    options.files["nacl.dat"] = read_text_file(source_data_folder() / "samples/nacl.dat");
    const RunResult run = run_gittron({"USE INPTF \"nacl.dat\"", "G D 6 \"p.ps\"", "X", "U P 2", "Q"}, options);
    if (fs::is_regular_file("/dev/lp0", ec)) {
        fs::remove("/dev/lp0", ec);
        FAIL() << "a regular file /dev/lp0 was made in place of the port";
    }
    ASSERT_EQ(run.exit_code, 0) << run.describe();
    EXPECT_NE(run.stdout_text.find("Nothing printed, no printer port: /dev/lp0"), std::string::npos) << run.describe();
    EXPECT_NE(run.log_text.find("# printer error: NERR, IERR = 2 "), std::string::npos) << run.log_text;
    EXPECT_NE(run.file("p.ps").find("%!PS"), std::string::npos) << "the plot file itself is kept";
}

// Device 8 writes its pictures into the HP-GL/2 file gittron.wpr of the user folder, and
// "U P 2" prints them. Without a display nothing reaches the spooler, and the window says so.
TEST(PrinterPort, PrintingWithoutADisplaySaysThatNothingWasPrinted) {
    if (!gittron_is_built()) GTEST_SKIP() << "gittron is not built";
    RunOptions options;
    options.files["nacl.dat"] = read_text_file(source_data_folder() / "samples/nacl.dat");
    const RunResult run = run_gittron({"USE INPTF \"nacl.dat\"", "G D 8", "X", "U P 2", "Q"}, options);
    ASSERT_EQ(run.exit_code, 0) << run.describe();
    EXPECT_NE(run.stdout_text.find("Nothing printed: a run without a display prints nothing !!"), std::string::npos)
        << run.describe();
    EXPECT_NE(run.file("gittron.wpr").find("BP;IN;"), std::string::npos) << "the HP-GL/2 file stays";
}

}  // namespace
}  // namespace gittron::e2e
