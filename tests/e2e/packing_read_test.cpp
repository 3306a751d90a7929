// Whole-program packing: data sets with a space group, a face form and an absurd box are
// read headless with "USE INPTF"; the model reports (shown without the control column)
// and the program reads on.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/gittron_run.hpp"

namespace gittron::e2e {
namespace {

RunOptions with_system_folder() {
    RunOptions options;
    options.args.push_back("-s" + source_data_folder().string() + "/");
    return options;
}

TEST(PackingRead, SpaceGroupFaceFormAndAbsurdBox) {
    RunOptions options = with_system_folder();
    options.files["al.dat"] = "TITL aluminium\nCELL 4.0495\nATOM AL1 0 0 0\nSPGR F m -3 m\nEND\n";
    options.files["cube.dat"] =
        "TITL NaCl cube\nCELL 5.64\nATOM NA1 0 0 0\nATOM CL1 0.5 0.5 0.5\nSPGR Fm-3m\nFA C 2\nEND\n";
    options.files["huge.dat"] = "CELL 5\nATOM C1 0.1 0.2 0.3\nBOX -3000 3000 -3000 3000 -3000 3000\nEND\n";
    const RunResult run =
        run_gittron({"USE INPTF \"al.dat\"", "USE INPTF \"cube.dat\"", "USE INPTF \"huge.dat\"", "Q"}, options);
    ASSERT_EQ(run.exit_code, 0) << run.describe();
    EXPECT_TRUE(has_line(run, "     14 atoms +   8 corners")) << run.describe();
    EXPECT_TRUE(has_line(run, "    125 atoms +   8 corners")) << run.describe();
    EXPECT_TRUE(has_line(run, "*** Syntax ERROR on line no.  3 ***")) << run.describe();
    EXPECT_TRUE(has_line(run, "      1 atoms +   8 corners")) << run.describe();
}

}  // namespace
}  // namespace gittron::e2e
