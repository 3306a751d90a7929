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

}  // namespace
}  // namespace gittron::e2e
