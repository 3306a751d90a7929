// Manual pages and help inside the program: the page history, a page in the graphics
// window (a reviewed picture), the data-card table of L F, on the fixture manual of
// tests/manual/fixtures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/manual_pages.hpp"
#include "common/device_table.hpp"
#include "common/directory_table.hpp"
#include "devices/device_layer.hpp"
#include "devices/device_selection.hpp"
#include "platform/headless.hpp"
#include "platform/window.hpp"
#include "shell/command_reader.hpp"
#include "support/golden_picture.hpp"
#include "support/png_image.hpp"
#include "tests/app/command_session_fixture.hpp"
#include "tests/app/screen_device_setup.hpp"

namespace gittron {
namespace {

namespace fs = std::filesystem;

class ManualPagesTest : public testing_support::CommandSessionFixture {
protected:
    void SetUp() override {
        CommandSessionFixture::SetUp();
        const fs::path fixtures = fs::path(GITTRON_TEST_DATA) / "manual/fixtures";
        fs::copy_file(fixtures / "gtn97.mn1", path("gtn99.mn1"));
        fs::copy_file(fixtures / "gtn97.mn2", path("gtn99.mn2"));
        const std::string folder = folder_.string() + "/";
        for (int row : {kSystemFolder, kUserFolder, kDataFolder, kCommandFolder}) {
            directory_table.rows[row].assign(folder);
            directory_table.lengths[row] = static_cast<int32_t>(folder.size());
        }
        // The screen selected as at start-up, so that the text has its colours.
        testing_support::select_screen_as_at_start_up();
        ASSERT_EQ(control_block.status, 0);
        GRAFTM(GraphicsService::background);
    }
    std::vector<std::string> session(const std::vector<std::string>& typed) {
        type_session(typed);
        return shown_lines();
    }
    static bool shows(const std::vector<std::string>& lines, const std::string& text) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
};

TEST_F(ManualPagesTest, PageHistoryKeepsTheFrontPage) {
    // The front page -1000 with sub-page 0 is a page of the history like any other.
    int32_t page = -1000, sub = 0;
    MENSTK(1, page, sub);
    page = 34;
    sub = 2;
    MENSTK(1, page, sub);
    EXPECT_TRUE(MENSTK(2, page, sub));
    EXPECT_EQ(page, -1000);
    EXPECT_EQ(sub, 0);
    EXPECT_TRUE(MENSTK(3, page, sub));
    EXPECT_EQ(page, 34);
    EXPECT_EQ(sub, 2);
    // Back past the oldest entry: an empty entry gives page 0.
    MENSTK(2, page, sub);
    EXPECT_FALSE(MENSTK(2, page, sub));
    EXPECT_EQ(page, 0);

    // Through the command reader: back from chapter 3 to the front page ('<'), the page
    // before the last one ('*'), the last one again ('='); a digit on the front page goes
    // down from page 0.
    const auto shown = session({"H", "3", "<", "1", "*", "="});
    auto count = [&](const std::string& text) {
        return std::count_if(shown.begin(), shown.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    EXPECT_EQ(count("++++  Info   0  Front page"), 4) << ::testing::PrintToString(shown);
    EXPECT_EQ(count("***  Table   3  Graphics"), 1);
    EXPECT_EQ(count("***  Table   1  Commands"), 1);
}

TEST_F(ManualPagesTest, APageInTheGraphicsWindowMatchesTheReviewedPicture) {
    session({"-34", ""});
    test::RgbImage now;
    now.width = graphics_width();
    now.height = graphics_depth();
    const std::uint32_t* pixels = region_pixels(1);
    ASSERT_NE(pixels, nullptr);
    now.pixels.assign(pixels, pixels + static_cast<std::size_t>(now.width) * now.height);
    for (std::uint32_t& v : now.pixels) v &= 0xFFFFFFu;
    test::expect_golden_picture(now, "manual_page.png");
}

TEST_F(ManualPagesTest, HelpPageCommandListsTheDataCardTableWithItsPauses) {
    const auto shown = session({"L F 1", "", "n"});
    EXPECT_TRUE(shows(shown, "  TITL   title of the data set")) << ::testing::PrintToString(shown);
    EXPECT_TRUE(shows(shown, "  ATOM   name  x  y  z"));
    EXPECT_FALSE(shows(shown, "END    end of the data set")) << "the answer n at the second pause stops";
    EXPECT_FALSE(shows(shown, ";1"));
}

}  // namespace
}  // namespace gittron
