// 2-D additions through the built program into PostScript: a frame with ticks, a title
// with a subscript and a Greek letter, an arrow, dashed lines and a filled quadrilateral
// over a model. Ghostscript renders the page, which must match the reviewed picture
// tests/golden/additions_page.png (rewrite it for review with
//   GITTRON_UPDATE_GOLDEN=1 <build>/tests/test_e2e --gtest_filter='AdditionPictures.*');
// two runs write the same file byte for byte but for its creation date.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stick_pictures_support.hpp"

namespace gittron::e2e {
namespace {

const std::vector<std::string> kPage = {
    "U I \"nacl.dat\"",
    "G D 6 \"pic.ps\"",
    "MGN Modl 0.7",
    "S O 14 10",
    "X",
    "X A 1 1 -1",                         // frame 1 cm beyond the model, ticks every cm
    "U T \"H_2_O and &a\"",
    "B T 1 1",
    "W T 20 3",
    "X F 2 2",                            // a filled quadrilateral
    "X G 6 3",
    "X G 6 6",
    "X R 2 6",
    "S D 60 30",                          // dashed from here on
    "X F 21 6",
    "X G 25 6",
    "X G 25 16",
    "S D 0 0",
    "B L 3 4",                            // three parallel lines, a wider head
    "X F 2 16",                           // an arrow
    "X E 5 12",
    "Q",
};

class AdditionPictures : public PictureRunTest {
protected:
    RunResult run_page() {
        RunOptions options;
        options.files["nacl.dat"] = read_text_file(source_data_folder() / "samples" / "nacl.dat");
        return run_gittron(kPage, options);
    }
};

TEST_F(AdditionPictures, FrameTitleArrowDashesAndFilledQuadrilateral) {
    const RunResult first = run_page();
    check_picture(first, "pic.ps", "additions_page", 60);
    for (const char* line : {"X A 1 1 -1", "W T 20 3", "X R 2 6", "X E 5 12"}) {
        EXPECT_EQ(answer_to(first.stdout_text, line), "") << line;
    }
    ASSERT_TRUE(first.has_file("pic.ps"));
    const RunResult second = run_page();
    ASSERT_TRUE(second.has_file("pic.ps"));
    EXPECT_EQ(without_date(first.file("pic.ps")), without_date(second.file("pic.ps")));
}

}  // namespace
}  // namespace gittron::e2e
