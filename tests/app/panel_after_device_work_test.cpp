// The control panel after device work that paints over the window, through the real
// command reader: the plot file sent to the printer port and a new Echo recording repaint the
// panel's first groups (once, and they are on the screen after it), and a restored picture
// of another colour layout rebuilds the panel.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/panel_state.hpp"
#include "panel/panel_block.hpp"
#include "platform/headless.hpp"
#include "platform/window.hpp"
#include "shell/hooks.hpp"
#include "tests/app/command_session_fixture.hpp"
#include "tests/app/panel_session_fixture.hpp"

namespace gittron {
namespace {

namespace fs = std::filesystem;

// The pixels of the panel's group row, groups first to last, top row first.
std::vector<std::uint32_t> group_row_pixels(int first, int last) {
    const PanelGeometry& g = panel_block.geometry;
    const PixelBox b = g.box(1, 2 * first - 1, 2 * last);
    const std::uint32_t* p = region_pixels(1);
    std::vector<std::uint32_t> out;
    if (p == nullptr) return out;
    for (int y_up = b.top; y_up >= b.bottom; --y_up) {
        const int row = window_y_max() - y_up;
        for (int x = b.left; x <= b.right; ++x) out.push_back(p[static_cast<std::size_t>(row) * graphics_width() + x] & 0xFFFFFFu);
    }
    return out;
}

class PanelAfterDeviceWork : public PanelSession {};

// Counts the repaints of the panel's first groups while it lives; the installed repaint
// still runs.
class CountedGroupRepaints {
public:
    CountedGroupRepaints() {
        count() = 0;
        installed() = hooks.SFREPA;
        hooks.SFREPA = [] {
            ++count();
            installed()();
        };
    }
    ~CountedGroupRepaints() { hooks.SFREPA = installed(); }
    CountedGroupRepaints(const CountedGroupRepaints&) = delete;
    CountedGroupRepaints& operator=(const CountedGroupRepaints&) = delete;
    static int& count() {
        static int n = 0;
        return n;
    }

private:
    static void (*&installed())() {
        static void (*f)() = nullptr;
        return f;
    }
};

TEST_F(PanelAfterDeviceWork, ThePlotFileSentToThePrinterPortLeavesTheFirstGroupsOnTheScreen) {
    static std::vector<std::uint32_t> before, after;
    write("nacl.dat", testing_support::read_file(fs::path(GITTRON_SOURCE_DATA) / "samples" / "nacl.dat"));
    pending_inputs().push_back([] {
        before = group_row_pixels(1, 4);
        headless::type_line("USE Plotf -106 \"port.out\"");
    });
    for (const char* line : {"USE INPTF \"nacl.dat\"", "G D 6 \"p.ps\"", "X", "X", "X", "X", "X", "X", "U P 2"}) type(line);
    pending_inputs().push_back([] {
        after = group_row_pixels(1, 4);
        headless::type_line("Q");
    });
    run({"Z M 0"});
    EXPECT_EQ(testing_support::read_file(path("port.out")), testing_support::read_file(path("p.ps")));
    ASSERT_FALSE(before.empty());
    EXPECT_TRUE(after == before) << "the first groups are not on the screen after U P 2";
}

// U P 2 repaints the panel's first groups once, after the copy to the printer port.
TEST_F(PanelAfterDeviceWork, ThePlotFileSentToThePrinterPortRepaintsTheFirstGroupsOnce) {
    static int repaints_before_the_copy = -1;
    CountedGroupRepaints repaints;
    write("nacl.dat", testing_support::read_file(fs::path(GITTRON_SOURCE_DATA) / "samples" / "nacl.dat"));
    pending_inputs().push_back([] {
        repaints_before_the_copy = CountedGroupRepaints::count();
        headless::type_line("USE Plotf -106 \"port.out\"");
    });
    for (const char* line : {"USE INPTF \"nacl.dat\"", "G D 6 \"p.ps\"", "X", "U P 2"}) type(line);
    run({"Z M 0"});
    EXPECT_EQ(testing_support::read_file(path("port.out")), testing_support::read_file(path("p.ps")));
    EXPECT_EQ(repaints_before_the_copy, 0);
    EXPECT_EQ(CountedGroupRepaints::count(), 1);
}

// Starting an Echo recording repaints the panel's first groups once, after its header.
TEST_F(PanelAfterDeviceWork, AnEchoRecordingRepaintsTheFirstGroupsOnceItHasItsHeader) {
    static int repaints_before = -1;
    CountedGroupRepaints repaints;
    pending_inputs().push_back([] {
        repaints_before = CountedGroupRepaints::count();
        headless::type_line("U E \"rec.gtm\"");
    });
    run({"Z M 0"});
    EXPECT_EQ(repaints_before, 0);
    EXPECT_EQ(CountedGroupRepaints::count(), 1);
    EXPECT_NE(testing_support::read_file(path("rec.gtm")).find("# A GITTRON 99 echo file;"), std::string::npos);
}

// A restored picture of another colour layout (message 324) leaves the panel as a panel
// painted in that layout looks.
TEST_F(PanelAfterDeviceWork, ARestoreOfAnotherColourLayoutRebuildsThePanel) {
    static std::vector<std::uint32_t> old_layout, restored, new_layout;
    write("nacl.dat", testing_support::read_file(fs::path(GITTRON_SOURCE_DATA) / "samples" / "nacl.dat"));
    pending_inputs().push_back([] {
        old_layout = group_row_pixels(1, 16);
        headless::type_line("U R 0 \"k.tif\"");
    });
    pending_inputs().push_back([] {
        restored = group_row_pixels(1, 16);
        headless::type_line("Q");
    });
    run({"USE INPTF \"nacl.dat\"", "G P 10 8", "X", "U S 0 \"k.tif\"", "G P 19 13", "X", "Z M 0"});
    EXPECT_TRUE(shows(shown_lines(), "New Colour Palette: 10 steps per  8 main colours"));
    TearDown();
    SetUp();
    write("nacl.dat", testing_support::read_file(fs::path(GITTRON_SOURCE_DATA) / "samples" / "nacl.dat"));
    pending_inputs().push_back([] {
        new_layout = group_row_pixels(1, 16);
        headless::type_line("Q");
    });
    run({"USE INPTF \"nacl.dat\"", "G P 10 8", "X", "Z M 0"});
    ASSERT_FALSE(new_layout.empty());
    EXPECT_FALSE(old_layout == new_layout) << "the two layouts paint the panel alike";
    EXPECT_TRUE(restored == new_layout) << "the panel is not painted in the restored colour layout";
}

}  // namespace
}  // namespace gittron
