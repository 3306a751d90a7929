// GITTRON with a display (Xvfb): screenshots of the start dialog and of the graphics
// window after Continue. The tests use the display named in GITTRON_TEST_DISPLAY, and for
// the window size a private 1280 x 1024 Xvfb when the Xvfb program is there. They skip
// when no display is given outside CI.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "e2e/support/gittron_run.hpp"
#include "e2e/support/xvfb_session.hpp"
#include "support/png_image.hpp"

namespace gittron::e2e {
namespace {

using namespace std::chrono_literals;

TEST_F(XvfbRun, StartDialogShowsTheBannerAndFiveButtons) {
    // A private screen when possible: other tests may show windows on the shared one.
    PrivateXvfb own;
    const std::string display = have_program("Xvfb") && own.start() ? own.display() : display_;
    RunningGittron program;
    Rect dialog;
    ASSERT_TRUE(start(program, display, dialog)) << "no start dialog appeared";
    std::this_thread::sleep_for(1s);  // let it draw
    const auto image = screenshot(display);
    ASSERT_TRUE(image.has_value());
    ASSERT_LE(dialog.x + dialog.width, image->width);
    ASSERT_LE(dialog.y + dialog.height, image->height);

    int background = 0;
    for (int y = dialog.y; y < dialog.y + dialog.height; ++y)
        for (int x = dialog.x; x < dialog.x + dialog.width; ++x) background += image->at(x, y) == kDialogBackground;
    EXPECT_GT(background, dialog.width * dialog.height / 3) << "the dialog has not its background colour";

    const auto green = colour_areas(*image, dialog, kGreenButton, 100);
    const auto yellow = colour_areas(*image, dialog, kYellowButton, 100);
    const auto red = colour_areas(*image, dialog, kRedButton, 100);
    EXPECT_EQ(green.size(), 2u) << "Continue and Full screen";
    EXPECT_EQ(yellow.size(), 2u) << "Window Size and Sleeper";
    EXPECT_EQ(red.size(), 1u) << "Quit";

    // The banner: three lines of text above the buttons.
    int top_of_buttons = dialog.y + dialog.height;
    for (const auto& area : green) top_of_buttons = std::min(top_of_buttons, area.y);
    const Rect banner{dialog.x, dialog.y, dialog.width, top_of_buttons - dialog.y};
    EXPECT_GE(dark_bands(*image, banner), 3) << "banner lines";

    // Quit ends the program normally.
    if (!red.empty()) click(display, red[0].x + red[0].width / 2, red[0].y + red[0].height / 2);
    const RunResult run = program.wait(60);
    EXPECT_EQ(run.exit_code, 0) << run.describe();
}

TEST_F(XvfbRun, ContinueOpensTheWindowOfTheExampleSizeWithThePrompt) {
    PrivateXvfb own;
    const bool private_screen = have_program("Xvfb") && own.start();
    const std::string display = private_screen ? own.display() : display_;
    RunningGittron program;
    Rect dialog;
    ASSERT_TRUE(start(program, display, dialog)) << "no start dialog appeared";
    const auto first = press_continue(display, dialog);
    ASSERT_TRUE(first.has_value()) << "no Continue button";

    // Screen 1280 x 1024 and window mode 3 give a region of 1276 x 988.
    int expected_w = 1276, expected_h = 988;
    if (!private_screen) {
        const int sw = first->width, sh = first->height;
        const float ratio = static_cast<float>(sh - 32) / static_cast<float>(sw - 4);
        expected_w = (sw - 4) / 4 * 4;
        expected_h = static_cast<int>(static_cast<double>(sw - 4) * static_cast<double>(ratio)) / 4 * 4;
    }
    const auto opened = wait_for_graphics_window(
        display, [&](const Rect& r) { return r.width == expected_w && r.height == expected_h; });
    ASSERT_TRUE(opened) << "no graphics window of " << expected_w << " x " << expected_h;
    const Rect window = *opened;

    // The prompt: text drawn in the upper left corner of the graphics region.
    bool prompt = wait_for(
        [&] {
            const auto shot = screenshot(display);
            if (!shot) return false;
            const Rect corner{window.x, window.y, 200, 60};
            const std::uint32_t background = shot->at(window.x + window.width - 2, window.y + window.height - 2);
            int text = 0;
            for (int y = corner.y; y < corner.y + corner.height; ++y)
                for (int x = corner.x; x < corner.x + corner.width; ++x) text += shot->at(x, y) != background;
            return text > 20;
        },
        60s);
    EXPECT_TRUE(prompt) << "no prompt in the graphics window";

    // Type the quit command into the window.
    click(display, window.x + window.width / 2, window.y + window.height / 2);
    capture({"xdotool", "type", "--delay", "100", "Q"}, display);
    capture({"xdotool", "key", "Return"}, display);
    const RunResult run = program.wait(60);
    EXPECT_EQ(run.exit_code, 0) << run.describe();
    const auto log = run.log_lines();
    ASSERT_FALSE(log.empty()) << run.describe();
    EXPECT_EQ(log.back(), "Q") << run.describe();
}

// The file viewer on the sample data set, compared with a reviewed picture
// (tests/golden/file_viewer.png; GITTRON_UPDATE_GOLDEN=1 writes it).
TEST_F(XvfbRun, FileViewerShowsTheSampleDataSet) {
    PrivateXvfb own;
    if (!have_program("Xvfb") || !own.start()) GTEST_SKIP() << "the picture needs a private Xvfb";
    const std::string& display = own.display();
    RunOptions options;
    const std::string sample = read_text_file(source_data_folder() / "samples/nacl.dat");
    options.files["nacl.dat"] = sample;
    RunningGittron program;
    const auto opened = open_window(program, display, options);
    ASSERT_TRUE(opened);
    const Rect window = *opened;
    capture({"xdotool", "type", "--delay", "100", "E I \"nacl.dat\""}, display);
    capture({"xdotool", "key", "Return"}, display);

    Rect viewer;
    ASSERT_TRUE(wait_for_window(display, "nacl.dat", 60s, viewer)) << "no viewer window";
    std::this_thread::sleep_for(2s);
    const auto shot = screenshot(display);
    ASSERT_TRUE(shot.has_value());
    expect_reviewed(*shot, viewer, "file_viewer.png");

    // Quit (the second red button) closes the viewer; Q ends the program.
    const auto red = colour_areas(*shot, viewer, 0xE18A8A, 100);
    ASSERT_EQ(red.size(), 2u) << "Ex/Sav and Quit";
    click(display, red[1].x + red[1].width / 2, red[1].y + red[1].height / 2);
    ASSERT_TRUE(wait_for([&] { return windows_named(display, "nacl.dat").empty(); }, 60s));
    click(display, window.x + window.width / 2, window.y + window.height / 2);
    capture({"xdotool", "type", "--delay", "100", "Q"}, display);
    capture({"xdotool", "key", "Return"}, display);
    const RunResult run = program.wait(60);
    EXPECT_EQ(run.exit_code, 0) << run.describe();
    EXPECT_EQ(run.file("nacl.dat"), sample) << "Quit saves nothing";
}

// A 60-character comment line with its number: comments are logged as typed and run nothing.
std::string typed_line(int n) {
    std::string line = "# line " + std::to_string(100 + n).substr(1) + " ";
    for (char c = 'a'; line.size() < 60; c = c == 'z' ? 'a' : static_cast<char>(c + 1)) line += c;
    line.back() = '/';
    return line;
}

// The control panel in the real window after Z M 0, compared with a reviewed picture
// (tests/golden/panel_window.png; GITTRON_UPDATE_GOLDEN=1 writes it).
TEST_F(XvfbRun, ControlPanelInTheWindowMatchesTheReviewedPicture) {
    PrivateXvfb own;
    if (!have_program("Xvfb") || !own.start()) GTEST_SKIP() << "the picture needs a private Xvfb";
    const std::string& display = own.display();
    RunningGittron program;
    const auto window = open_window(program, display, {}, 1276, 988);
    ASSERT_TRUE(window && panel_on(display, program));
    const auto shot = settled_screenshot(display);
    ASSERT_TRUE(shot.has_value());
    expect_reviewed(*shot, *window, "panel_window.png");
    quit(display, program);
}


// The panel in the real window after Z M 0, with group 3 open, and after the window became
// 899 pixels wide: the pictures the headless framebuffer shows in the same session.
TEST_F(XvfbRun, ControlPanelScreenshotsEqualTheHeadlessFramebuffer) {
    PrivateXvfb own;
    if (!have_program("Xvfb") || !own.start()) GTEST_SKIP() << "the picture needs a private Xvfb";
    const std::string& display = own.display();
    RunningGittron program;
    const auto opened = open_sized_window(program, display, {}, 1216, 840);
    ASSERT_TRUE(opened && panel_on(display, program));
    const Rect window = *opened;
    auto shot = settled_screenshot(display);
    ASSERT_TRUE(shot.has_value());
    expect_reviewed(*shot, window, "panel_first.png");

    // Group 3: 19 columns of 64 pixels, rows of 840 / 28 = 30; the middle of its right half.
    click(display, window.x + 175, window.y + 15);
    shot = settled_screenshot(display);
    ASSERT_TRUE(shot.has_value());
    expect_reviewed(*shot, window, "panel_group_3.png");

    const auto id = capture({"xdotool", "search", "--onlyvisible", "--name", "^GITTRON 99$"}, display);
    ASSERT_TRUE(id.has_value() && !id->empty());
    capture({"xdotool", "windowsize", id->substr(0, id->find('\n')), "899", "600"}, display);
    const auto narrow = wait_for_graphics_window(display, [](const Rect& r) { return r.width == 899 && r.height == 600; });
    ASSERT_TRUE(narrow) << "the window did not take 899 x 600";
    type_lines(display, {"Z A 1"});
    ASSERT_TRUE(wait_for([&] { return log_so_far(program).size() >= 5; }, 60s)) << "Z A 1 was not read";
    shot = settled_screenshot(display);
    ASSERT_TRUE(shot.has_value());
    expect_reviewed(*shot, *narrow, "panel_899.png");
    quit(display, program);
}

// The first row of text (its top pixel row) in each band of text rows inside r: rows
// holding a pixel other than the background, grouped into bands.
std::vector<int> text_band_tops(const Image& image, const Rect& r, std::uint32_t background) {
    std::vector<int> tops;
    bool in_band = false;
    for (int y = r.y; y < r.y + r.height; ++y) {
        bool lit = false;
        for (int x = r.x; x < r.x + r.width && !lit; ++x) lit = image.at(x, y) != background;
        if (lit && !in_band) tops.push_back(y);
        in_band = lit;
    }
    return tops;
}

// A numeric page (the bond radius of item C B, one step up), then two user fields: the
// pictures the headless framebuffer shows after the same clicks. The session goes on (one
// window for several checks): keys typed on an open page complete its line, and the
// parameter form's second screen begins with two empty lines.
TEST_F(XvfbRun, NumericPageAndUserFieldsEqualTheHeadlessFramebuffer) {
    PrivateXvfb own;
    if (!have_program("Xvfb") || !own.start()) GTEST_SKIP() << "the picture needs a private Xvfb";
    const std::string& display = own.display();
    RunningGittron program;
    RunOptions options;
    options.files["nacl.dat"] = read_text_file(source_data_folder() / "samples/nacl.dat");
    const auto window = open_sized_window(program, display, options, 1216, 840);
    ASSERT_TRUE(window && panel_on(display, program));
    // Columns of 64 pixels, rows of 30 from the top: the middle of group 3's right half,
    // C B (row 9) left of its divider, then quarter 23 of row 2 (slot 1 up).
    for (const auto& [x, y] : {std::pair{175, 15}, std::pair{15, 255}, std::pair{359, 45}}) {
        ASSERT_TRUE(settled_screenshot(display).has_value());
        click(display, window->x + x, window->y + y);
    }
    auto shot = settled_screenshot(display);
    ASSERT_TRUE(shot.has_value());
    expect_reviewed(*shot, *window, "panel_page_bond_radius.png");
    // Keys after a click complete the clicked line: it is taken back ("C B  0.073") before
    // the next command is typed.
    capture({"xdotool", "key", "--repeat", "10", "BackSpace"}, display);
    type_lines(display, {"Z M 5 2 3", "\"Ab\" Z A 1", "Z M 6 3 7", "\"Dp\" X"});
    shot = settled_screenshot(display);
    ASSERT_TRUE(shot.has_value());
    expect_reviewed(*shot, *window, "panel_user_fields.png");
    const auto typed = log_so_far(program);
    EXPECT_NE(std::find(typed.begin(), typed.end(), "Z M 5 2 3"), typed.end())
        << read_text_file(program.user_folder() / "gtn99.pro");

    // C Ra (row 5) left of its divider opens its page ("C Ra   1.50") and the key grid: a
    // typed number replaces the value. The key of the formula's first element (row 2, half
    // column 26) then shows the radius its atoms now have, and Return runs the line as it
    // stands. (Other keys after a click: PanelSession.KeysAfterAClickOnAPageCompleteItsLine.)
    type_lines(display, {"U I \"nacl.dat\""});
    ASSERT_TRUE(wait_for(
        [&] {
            const auto now = log_so_far(program);
            return !now.empty() && now.back() == "U I \"nacl.dat\"";
        },
        60s));
    const auto line_read = [&](const std::vector<std::pair<int, int>>& clicks, const std::string& keys) {
        const std::size_t logged = log_so_far(program).size();
        for (const auto& [x, y] : clicks) {
            EXPECT_TRUE(settled_screenshot(display).has_value());
            click(display, window->x + x, window->y + y);
        }
        EXPECT_TRUE(settled_screenshot(display).has_value());
        type_lines(display, {keys});
        EXPECT_TRUE(wait_for([&] { return log_so_far(program).size() > logged; }, 60s)) << keys << " was not read";
        const auto now = log_so_far(program);
        return now.size() > logged ? now[logged] : std::string();
    };
    const std::pair<int, int> c_ra{15, 135}, first_element{815, 45};
    EXPECT_EQ(line_read({c_ra}, "2.5"), "C Ra 2.5");
    EXPECT_THAT(line_read({c_ra, first_element}, ""), testing::MatchesRegex("C Ra   2\\.50 [A-Z][a-z]"));

    // The full parameter form: one empty line, lines 1-21 and "continue ?"; after Return
    // the next screen holds two empty lines, then line 23. The text area lies right of the
    // item and user-field columns; a text row is the distance of the form's first two lines.
    const Rect text{window->x + 178, window->y + 121, window->width - 188, window->height - 131};
    type_lines(display, {"L P"});
    shot = settled_screenshot(display);
    ASSERT_TRUE(shot.has_value());
    const std::uint32_t background = shot->at(window->x + window->width - 2, window->y + window->height - 2);
    const auto first = text_band_tops(*shot, text, background);
    ASSERT_GE(first.size(), 20u) << "no first screen of L P";
    const int row = first[1] - first[0];
    capture({"xdotool", "key", "Return"}, display);
    shot = settled_screenshot(display);
    ASSERT_TRUE(shot.has_value());
    const auto second = text_band_tops(*shot, text, background);
    ASSERT_GE(second.size(), 20u) << "no second screen of L P";
    // Line 23 stands one text row below line 1 (glyph tops may differ by a pixel).
    const double rows_below = static_cast<double>(second[0] - first[0]) / row;
    EXPECT_EQ(std::lround(rows_below), 1) << "the second screen does not begin with two empty lines";
    quit(display, program);
}

// The colour page of S H with colour 2 chosen and its saturation slider at the middle: the
// picture the headless framebuffer shows after the same clicks.
TEST_F(XvfbRun, ColourPageEqualsTheHeadlessFramebuffer) {
    PrivateXvfb own;
    if (!have_program("Xvfb") || !own.start()) GTEST_SKIP() << "the picture needs a private Xvfb";
    const std::string& display = own.display();
    RunningGittron program;
    const auto window = open_sized_window(program, display, {}, 1216, 840);
    ASSERT_TRUE(window && panel_on(display, program));
    // Columns of 64 pixels, rows of 30 from the top: quarter 54 of row 1 (group 14), S H
    // (row 21) left of its divider, quarter 17 of row 2 (colour 2), the middle of the
    // saturation slider in row 2.
    for (const auto& [x, y] : {std::pair{855, 15}, std::pair{15, 615}, std::pair{263, 45}, std::pair{801, 45}}) {
        ASSERT_TRUE(settled_screenshot(display).has_value());
        click(display, window->x + x, window->y + y);
    }
    const auto shot = settled_screenshot(display);
    ASSERT_TRUE(shot.has_value());
    expect_reviewed(*shot, *window, "panel_colour_page.png");
    // The typed Q would follow the clicked line ("S H    2 115  50"): it is taken back first.
    capture({"xdotool", "key", "--repeat", "16", "BackSpace"}, display);
    quit(display, program);
}

// The read end of a named pipe of one page: a writer of 256-byte blocks fills the page and
// waits until the reader has taken all of it, so the reader lets it on one page at a time.
class PagedPipe {
public:
    explicit PagedPipe(const fs::path& path) {
        if (::mkfifo(path.c_str(), 0600) != 0) return;
        fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ >= 0 && ::fcntl(fd_, F_SETPIPE_SZ, kPage) != kPage) close();
    }
    ~PagedPipe() { close(); }
    PagedPipe(const PagedPipe&) = delete;
    PagedPipe& operator=(const PagedPipe&) = delete;
    bool ok() const { return fd_ >= 0; }
    int waiting() const {
        int n = 0;
        return ::ioctl(fd_, FIONREAD, &n) == 0 ? n : 0;
    }
    // Waits until the writer has filled the page again.
    bool full() const { return wait_for([&] { return waiting() == kPage; }, 30s); }
    // Takes the whole page.
    void take_page() {
        char page[kPage];
        std::size_t got = 0;
        while (got < sizeof page) {
            const ssize_t n = ::read(fd_, page + got, sizeof page - got);
            if (n > 0) got += static_cast<std::size_t>(n);
        }
        taken_ += kPage;
    }
    // Takes everything until the writer closes (or 60 s pass).
    void drain() {
        char block[kPage];
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < deadline) {
            const ssize_t n = ::read(fd_, block, sizeof block);
            if (n == 0) return;
            if (n > 0) {
                taken_ += n;
            } else {
                std::this_thread::sleep_for(10ms);
            }
        }
    }
    long long taken() const { return taken_; }
    static constexpr int kPage = 4096;

private:
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    int fd_ = -1;
    long long taken_ = 0;
};

// The status row while six NaCl pictures of a plot file (the text window cleared of their
// drawing times) go to the printer port, a named pipe
// that takes one page at a time: stopped at the first progress step that reaches half the
// file (steps of more than 4,352 bytes, so each page brings at most one step, and each step
// is shown), the picture the headless framebuffer shows at that step.
TEST_F(XvfbRun, StatusRowWithAHalfFilledBarEqualsTheHeadlessFramebuffer) {
    PrivateXvfb own;
    if (!have_program("Xvfb") || !own.start()) GTEST_SKIP() << "the picture needs a private Xvfb";
    const std::string& display = own.display();
    RunOptions options;
    options.folder = std::make_shared<TempFolder>();
    PagedPipe port(options.folder->path() / "port.out");
    ASSERT_TRUE(port.ok());
    options.files["nacl.dat"] = read_text_file(source_data_folder() / "samples/nacl.dat");
    RunningGittron program;
    const auto window = open_sized_window(program, display, options, 1216, 840);
    ASSERT_TRUE(window);
    type_lines(display, {"Z M 0", "USE Plotf -106 \"port.out\"", "USE INPTF \"nacl.dat\"", "G D 6 \"p.ps\"", "X", "X", "X",
                         "X", "X", "X", "P C", "U P 2"});
    ASSERT_TRUE(port.full()) << read_text_file(program.user_folder() / "gtn99.pro");
    // The plot file is complete once its copy has begun. Its progress steps, as the copy
    // takes them: one whenever the bytes sent pass the next twentieth of the file.
    const long long size = static_cast<long long>(fs::file_size(program.user_folder() / "p.ps"));
    const long long step = size / 20;
    ASSERT_GT(step, 4352);
    long long half = 0;
    for (long long bytes = 256, counter = 1; half == 0; bytes += 256) {
        if (counter * step >= bytes) continue;
        ++counter;
        if (2 * bytes >= size) half = bytes;
    }
    // The writer has sent the page in the pipe and those taken; a pause before each page
    // lets the window show the step it brings.
    while (port.taken() + PagedPipe::kPage < half) {
        std::this_thread::sleep_for(100ms);
        port.take_page();
        ASSERT_TRUE(port.full());
    }
    const auto shot = settled_screenshot(display);
    ASSERT_TRUE(shot.has_value());
    expect_reviewed(*shot, *window, "panel_half_bar.png");
    port.drain();
    EXPECT_EQ(port.taken(), size);
    quit(display, program);
}

// The wire picture of a NaCl cell after 20 steps of 3 degrees about y in a window of
// 640 x 480: the picture the headless framebuffer shows after the same lines.
TEST_F(XvfbRun, RotatedWirePictureEqualsTheHeadlessFramebuffer) {
    PrivateXvfb own;
    if (!have_program("Xvfb") || !own.start()) GTEST_SKIP() << "the picture needs a private Xvfb";
    const std::string& display = own.display();
    RunOptions options;
    options.files["nacl.dat"] =
        "TITL NaCl\nCELL 5.64\nATOM Na1 0 0 0\nATOM Cl1 1/2 1/2 1/2\nSPGR F m -3 m\nBDIS Na Cl 2.5 3.0\nEND\n";
    RunningGittron program;
    const auto window = open_sized_window(program, display, options, 640, 480);
    ASSERT_TRUE(window);
    type_lines(display, {"U I \"nacl.dat\"", "X", "O Y 3 20"});
    // Leaving the rotation writes the reached view into the log.
    ASSERT_TRUE(wait_for(
                    [&] {
                        const auto log = log_so_far(program);
                        return !log.empty() && log.back().rfind("ORN Rot 3", 0) == 0;
                    },
                    60s)) << read_text_file(program.user_folder() / "gtn99.pro");
    const auto shot = settled_screenshot(display);
    ASSERT_TRUE(shot.has_value());
    expect_reviewed(*shot, *window, "rotation_wire_nacl_window.png");
    quit(display, program);
}

// The rotation panel with the control panel on: the NaCl cell drawn and turned by 20 steps
// of 3 degrees about y, the text area cleared, then O, which waits for a key or a click:
// the picture the headless framebuffer shows at that moment.
TEST_F(XvfbRun, RotationPanelEqualsTheHeadlessFramebuffer) {
    PrivateXvfb own;
    if (!have_program("Xvfb") || !own.start()) GTEST_SKIP() << "the picture needs a private Xvfb";
    const std::string& display = own.display();
    RunOptions options;
    options.files["nacl.dat"] =
        "TITL NaCl\nCELL 5.64\nATOM Na1 0 0 0\nATOM Cl1 1/2 1/2 1/2\nSPGR F m -3 m\nBDIS Na Cl 2.5 3.0\nEND\n";
    RunningGittron program;
    const auto window = open_sized_window(program, display, options, 1216, 840);
    ASSERT_TRUE(window);
    const auto logged = [&](const std::string& start) {
        return wait_for(
            [&] {
                const auto log = log_so_far(program);
                return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; });
            },
            60s);
    };
    // Keys typed while the model turns would stop it: the next lines wait for its view lines.
    type_lines(display, {"Z M 0", "U I \"nacl.dat\"", "X", "O Y 3 20"});
    ASSERT_TRUE(logged("ORN Rot 3")) << read_text_file(program.user_folder() / "gtn99.pro");
    type_lines(display, {"P C"});
    ASSERT_TRUE(logged("P C")) << read_text_file(program.user_folder() / "gtn99.pro");
    const auto before = settled_screenshot(display);
    ASSERT_TRUE(before.has_value());
    type_lines(display, {"O"});
    ASSERT_TRUE(wait_for(
        [&] {
            const auto shot = screenshot(display);
            return shot && shot->pixels != before->pixels;
        },
        60s)) << "O changed nothing";
    const auto shot = settled_screenshot(display);
    ASSERT_TRUE(shot.has_value());
    // Right of the item column, as the headless picture is taken.
    expect_reviewed(*shot, Rect{window->x + 128, window->y, window->width - 128, window->height}, "rotation_panel_wire_nacl.png");
    // Escape leaves the rotation; nothing moved, so no line is written.
    capture({"xdotool", "key", "Escape"}, display);
    type_lines(display, {"Q"});
    const RunResult run = program.wait(60);
    EXPECT_EQ(run.exit_code, 0) << run.describe();
    ASSERT_FALSE(run.log_lines().empty());
    EXPECT_EQ(run.log_lines().back(), "Q") << run.describe();
}

TEST_F(XvfbRun, TypedLinesArriveWholeAtTypingSpeedAndWhileAPictureDraws) {
    const fs::path big = fs::path(GITTRON_SHARED_DATA) / "pdb" / "4JSV_22194-atoms.pdb";
    GITTRON_NEEDS(fs::exists(big), "no shared structure data: " << big);
    PrivateXvfb own;
    const std::string display = have_program("Xvfb") && own.start() ? own.display() : display_;
    RunningGittron program;
    RunOptions options;
    options.files["big.pdb"] = read_text_file(big);
    Rect dialog;
    ASSERT_TRUE(start(program, display, dialog, options)) << "no start dialog appeared";
    ASSERT_TRUE(press_continue(display, dialog).has_value()) << "no Continue button";
    const auto opened = wait_for_graphics_window(
        display, [&](const Rect& r) { return r.width > dialog.width && r.height > dialog.height; });
    ASSERT_TRUE(opened) << "no graphics window";
    const Rect window = *opened;
    // The prompt comes once the start-up file has run and the log is begun.
    ASSERT_TRUE(wait_for([&] { return !log_so_far(program).empty(); }, 60s));
    std::this_thread::sleep_for(1s);
    click(display, window.x + window.width / 2, window.y + window.height / 2);

    // Twenty lines of 60 characters at xdotool's own typing speed.
    std::vector<std::string> lines;
    for (int n = 1; n <= 20; ++n) lines.push_back(typed_line(n));
    type_lines(display, lines);
    // The big model, then a line typed while its pictures draw.
    type_lines(display, {"U X 5 \"big.pdb\""});
    ASSERT_TRUE(wait_for([&] { return log_so_far(program).size() >= 23; }, 60s))
        << read_text_file(program.user_folder() / "gtn99.pro");
    std::this_thread::sleep_for(2s);  // the model is built
    const std::string during = std::string("# typed while the pictures draw, every key kept in its order").substr(0, 60);
    type_lines(display, {"G S", "X: X: X: X: X: X: X: X", during});
    // Special keys type nothing into the line.
    capture({"xdotool", "type", "# special keys"}, display);
    capture({"xdotool", "key", "Up", "Left", "Right", "Down", "F1", "Home", "Delete"}, display);
    type_lines(display, {" typed nothing", "Q"});
    const RunResult run = program.wait(300);
    ASSERT_EQ(run.exit_code, 0) << run.describe();

    const auto log = run.log_lines();
    std::vector<std::string> typed;
    for (const auto& line : log) {
        if (!line.empty() && line[0] == '#' && line.rfind("# A GITTRON", 0) != 0) typed.push_back(line);
    }
    ASSERT_EQ(typed.size(), 22u) << run.describe();
    for (int n = 1; n <= 20; ++n) EXPECT_EQ(typed[static_cast<std::size_t>(n - 1)], typed_line(n));
    EXPECT_EQ(typed[20], during);
    EXPECT_EQ(typed[21], "# special keys typed nothing");
    EXPECT_EQ(std::count(log.begin(), log.end(), "X: X: X: X: X: X: X: X"), 1) << run.describe();
    EXPECT_EQ(log.back(), "Q");
}

// Printing on device 8 in the window, once with no lp on the PATH and once with an lp that
// fails: the window says that nothing was printed (its text lines are logged after L O 0 1).
TEST_F(XvfbRun, PrintingWithoutLpOrWithAFailingLpSaysThatNothingWasPrinted) {
    PrivateXvfb own;
    const std::string display = have_program("Xvfb") && own.start() ? own.display() : display_;
    struct Case {
        bool with_lp;
        const char* said;
    };
    for (const Case c : {Case{false, "Nothing printed: no spooler lp on this system !!"},
                         Case{true, "Nothing printed: the spooler lp did not take the job !!"}}) {
        SCOPED_TRACE(c.said);
        TempFolder bin;
        if (c.with_lp) {
            write_text_file(bin.path() / "lp", "#!/bin/sh\nexit 1\n");
            fs::permissions(bin.path() / "lp", fs::perms::owner_all);
        }
        RunOptions options;
        options.env["PATH"] = bin.path().string();
        RunningGittron program;
        ASSERT_TRUE(open_window(program, display, options));
        type_lines(display, {"L O 0 1", "G D 8"});
        auto logged = [&](const std::string& text) {
            return read_text_file(program.user_folder() / "gtn99.pro").find(text) != std::string::npos;
        };
        ASSERT_TRUE(wait_for([&] { return logged("G D 8"); }, 60s));
        // The printer question opens under the pointer; Return answers Print.
        std::this_thread::sleep_for(2s);
        capture({"xdotool", "key", "Return"}, display);
        ASSERT_TRUE(wait_for([&] { return logged("Device has been initialized"); }, 60s))
            << read_text_file(program.user_folder() / "gtn99.pro");
        type_lines(display, {"U P 2"});
        EXPECT_TRUE(wait_for([&] { return logged(c.said); }, 60s)) << read_text_file(program.user_folder() / "gtn99.pro");
        quit(display, program);
    }
}

// The graphics window after xdotool gave it width x height (nothing, and a failure said, when
// it did not take that size).
std::optional<Rect> resize_window(const std::string& display, int width, int height) {
    const auto id = capture({"xdotool", "search", "--onlyvisible", "--name", "^GITTRON 99$"}, display);
    if (!id || id->empty()) {
        ADD_FAILURE() << "no graphics window to resize";
        return std::nullopt;
    }
    capture({"xdotool", "windowsize", id->substr(0, id->find('\n')), std::to_string(width), std::to_string(height)},
            display);
    auto resized = wait_for_graphics_window(display, [&](const Rect& r) { return r.width == width && r.height == height; });
    if (!resized) ADD_FAILURE() << "the window did not take " << width << " x " << height;
    return resized;
}

// Pixels of the rectangle brighter than a dark background (the sum of R, G and B above 96).
int bright_pixels(const Image& image, const Rect& r) {
    int bright = 0;
    for (int y = r.y; y < r.y + r.height; ++y) {
        for (int x = r.x; x < r.x + r.width; ++x) {
            const std::uint32_t c = image.at(x, y);
            bright += ((c >> 16) & 255) + ((c >> 8) & 255) + (c & 255) > 96;
        }
    }
    return bright;
}

// A resize at the prompt is used up while the next line is typed, so the picture after it
// draws whole (it used to stop at once). A resize that finds the graphics switched off
// leaves them off: no notice of graphics switched off or on twice reaches standard output,
// with the control panel shown too.
TEST_F(XvfbRun, APictureAfterAResizeDrawsWholeAndNoGraphicsNoticeIsWritten) {
    PrivateXvfb own;
    if (!have_program("Xvfb") || !own.start()) GTEST_SKIP() << "the window sizes need a private Xvfb";
    const std::string& display = own.display();
    RunOptions options;
    options.files["nacl.dat"] = read_text_file(source_data_folder() / "samples/nacl.dat");
    RunningGittron program;
    ASSERT_TRUE(open_sized_window(program, display, options, 800, 600));
    const auto logged = [&](std::size_t lines) {
        return wait_for([&] { return log_so_far(program).size() >= lines; }, 60s);
    };
    type_lines(display, {"U I \"nacl.dat\"", "X"});
    ASSERT_TRUE(logged(4)) << read_text_file(program.user_folder() / "gtn99.pro");
    ASSERT_TRUE(settled_screenshot(display).has_value());

    const auto window = resize_window(display, 900, 650);
    ASSERT_TRUE(window);
    type_lines(display, {"X"});
    ASSERT_TRUE(logged(5)) << read_text_file(program.user_folder() / "gtn99.pro");
    const auto shot = settled_screenshot(display);
    ASSERT_TRUE(shot.has_value());
    // Below the text lines: the cell of NaCl drawn as rings and lines.
    EXPECT_GT(bright_pixels(*shot, Rect{window->x, window->y + 100, window->width, window->height - 100}), 1000)
        << "the picture after the resize drew nothing";

    type_lines(display, {"Z M 0"});
    ASSERT_TRUE(logged(7)) << read_text_file(program.user_folder() / "gtn99.pro");
    ASSERT_TRUE(resize_window(display, 1000, 700));
    type_lines(display, {"X", "Q"});
    const RunResult run = program.wait(60);
    EXPECT_EQ(run.exit_code, 0) << run.describe();
    EXPECT_EQ(run.stdout_text.find("###"), std::string::npos) << run.stdout_text;
}

// With the sleeper in indicator mode (-1) the prompt shows "... zzZZ" in a small window at the
// lower right corner of the graphics window, inside it; typed lines reach the program beside it.
TEST_F(XvfbRun, TheSleeperIndicatorShowsAtThePromptAndTypedLinesStillArrive) {
    PrivateXvfb own;
    if (!have_program("Xvfb") || !own.start()) GTEST_SKIP() << "the window places need a private Xvfb";
    const std::string& display = own.display();
    RunningGittron program;
    const auto window = open_sized_window(program, display, {}, 800, 600, -1);
    ASSERT_TRUE(window);
    const int x = window->x + window->width - 67, y = window->y + window->height - 35;
    Rect indicator;
    const auto indicator_shown = [&] {
        const auto all = windows_listed(display, "");
        const auto at = std::find_if(all.begin(), all.end(), [&](const Rect& r) { return r.x == x && r.y == y; });
        if (at != all.end()) indicator = *at;
        return at != all.end();
    };
    EXPECT_TRUE(wait_for(indicator_shown, 60s)) << "no indicator at " << x << ", " << y;
    EXPECT_LE(indicator.x + indicator.width, window->x + window->width) << "the indicator reaches past the right edge";
    EXPECT_LE(indicator.y + indicator.height, window->y + window->height) << "the indicator reaches past the lower edge";
    type_lines(display, {"# typed beside the indicator", "Q"});
    const RunResult run = program.wait(60);
    EXPECT_EQ(run.exit_code, 0) << run.describe();
    const auto log = run.log_lines();
    EXPECT_NE(std::find(log.begin(), log.end(), "# typed beside the indicator"), log.end()) << run.describe();
}

// One special key pressed with the pointer at (x, y) of the window, then one character typed.
struct TypingStep {
    int x, y;
    const char* key;
    const char* typed;
};

// Types "# ab" into the window, then each step: with the program idle after each key, the
// typed text has grown by one cell of 7 pixels (a special key types nothing and is no click).
void expect_each_key_shows_at_once(const std::string& display, const Rect& window, const std::vector<TypingStep>& steps) {
    const auto before = settled_screenshot(display);
    ASSERT_TRUE(before.has_value());
    // The text column of the rightmost pixel changed since `before` (-1 when none).
    const auto last_column = [&](const Image& now) {
        int right = -1;
        for (int y = window.y; y < window.y + window.height; ++y)
            for (int x = window.x; x < window.x + window.width; ++x)
                if (now.at(x, y) != before->at(x, y)) right = std::max(right, x - window.x);
        return right < 0 ? -1 : right / 7;
    };
    capture({"xdotool", "type", "# ab"}, display);
    auto shot = settled_screenshot(display);
    ASSERT_TRUE(shot.has_value());
    int column = last_column(*shot);
    ASSERT_GT(column, 0);
    for (const TypingStep& step : steps) {
        capture({"xdotool", "mousemove", std::to_string(window.x + step.x), std::to_string(window.y + step.y)}, display);
        capture({"xdotool", "key", step.key}, display);
        capture({"xdotool", "type", step.typed}, display);
        shot = settled_screenshot(display);
        ASSERT_TRUE(shot.has_value());
        const int now = last_column(*shot);
        EXPECT_EQ(now, column + 1) << step.typed << " after " << step.key;
        column = now;
    }
}

// Each typed key shows at once, also the keys after arrow and function keys (which type
// nothing): with the program idle after each key, the typed text has grown by one cell.
TEST_F(XvfbRun, EachTypedKeyShowsAtOnceAlsoAfterSpecialKeys) {
    PrivateXvfb own;
    if (!have_program("Xvfb") || !own.start()) GTEST_SKIP() << "the text cells need a private Xvfb";
    const std::string& display = own.display();
    RunningGittron program;
    const auto window = open_sized_window(program, display, {}, 800, 600);  // cells of 7 x 16
    ASSERT_TRUE(window);
    ASSERT_TRUE(wait_for([&] { return !log_so_far(program).empty(); }, 60s));
    const int x = window->width / 2, y = window->height / 2;
    expect_each_key_shows_at_once(display, *window,
                                  {{x, y, "Left", "c"}, {x, y, "F1", "d"}, {x, y, "Up", "e"},
                                   {x, y, "Home", "f"}, {x, y, "F10", "g"}, {x, y, "Delete", "h"}});
    type_lines(display, {"", "Q"});
    const RunResult run = program.wait(60);
    EXPECT_EQ(run.exit_code, 0) << run.describe();
    const auto log = run.log_lines();
    EXPECT_NE(std::find(log.begin(), log.end(), "# abcdefgh"), log.end()) << run.describe();
}

// Voluntary context switches of a running process so far (-1 when unreadable).
long wakeups_of(pid_t pid) {
    const std::string status = read_text_file("/proc/" + std::to_string(pid) + "/status");
    const std::string field = "\nvoluntary_ctxt_switches:";
    const std::size_t at = status.find(field);
    return at == std::string::npos ? -1 : std::atol(status.c_str() + at + field.size());
}

// The idle prompt sleeps until the window has an event: a few wake-ups in five seconds
// (a loop that polled the keys woke it about two thousand times a second).
TEST_F(XvfbRun, TheIdlePromptSleepsUntilTheWindowHasAnEvent) {
    PrivateXvfb own;
    if (!have_program("Xvfb") || !own.start()) GTEST_SKIP() << "a quiet screen needs a private Xvfb";
    const std::string& display = own.display();
    RunningGittron program;
    ASSERT_TRUE(open_sized_window(program, display, {}, 800, 600));
    ASSERT_TRUE(wait_for([&] { return !log_so_far(program).empty(); }, 60s));
    ASSERT_TRUE(settled_screenshot(display).has_value());
    const long first = wakeups_of(program.pid());
    ASSERT_GE(first, 0);
    std::this_thread::sleep_for(5s);
    const long woken = wakeups_of(program.pid()) - first;
    EXPECT_LT(woken, 100) << "the prompt woke " << woken << " times in 5 s";
    quit(display, program);
}

// A stop signal ends a run with a real window by that signal: at the start dialog at once, and
// at the prompt once the picture file begun by a typed line is finished.
TEST_F(XvfbRun, AStopSignalEndsTheRunAtTheStartDialogAndAtThePrompt) {
    PrivateXvfb own;
    const std::string display = have_program("Xvfb") && own.start() ? own.display() : display_;
    {
        RunningGittron program;
        Rect dialog;
        ASSERT_TRUE(start(program, display, dialog)) << "no start dialog appeared";
        program.send(SIGTERM);
        const RunResult run = program.wait(60);
        EXPECT_EQ(run.term_signal, SIGTERM) << run.describe();
    }
    RunningGittron program;
    ASSERT_TRUE(open_window(program, display).has_value());
    ASSERT_TRUE(wait_for([&] { return !log_so_far(program).empty(); }, 60s));
    type_lines(display, {"G D 6 \"pic.ps\""});
    ASSERT_TRUE(wait_for([&] { return log_so_far(program).size() >= 3; }, 60s))
        << read_text_file(program.user_folder() / "gtn99.pro");
    std::this_thread::sleep_for(1s);
    program.send(SIGINT);
    const RunResult run = program.wait(60);
    EXPECT_EQ(run.term_signal, SIGINT) << run.describe();
    // The file holds its header and its trailer (killed at once, it would hold nothing yet).
    const std::string picture = run.file("pic.ps");
    EXPECT_EQ(picture.rfind("%!PS", 0), 0u) << picture;
    EXPECT_TRUE(picture.ends_with("%%EOF\n") || picture.ends_with(" quit\n")) << picture;
}

// With the control panel shown, arrow and function keys type nothing and are no click at
// the pointer (which lies on the picture, on a command group's field, on an item): each
// typed key shows at once, one cell further, and the line runs as typed.
TEST_F(XvfbRun, ThePanelsLineTakesEachTypedKeyAndNothingFromSpecialKeys) {
    PrivateXvfb own;
    if (!have_program("Xvfb") || !own.start()) GTEST_SKIP() << "the text cells need a private Xvfb";
    const std::string& display = own.display();
    RunningGittron program;
    const auto window = open_sized_window(program, display, {}, 800, 600);  // cells of 7 x 16
    ASSERT_TRUE(window && panel_on(display, program));
    // The picture; the field of the second command group (row 1); the second item (row 6).
    const int x = window->width - 50, y = window->height - 50;
    expect_each_key_shows_at_once(display, *window,
                                  {{x, y, "Left", "c"}, {150, 8, "Right", "d"}, {150, 8, "F1", "e"},
                                   {40, 115, "Up", "f"}, {40, 115, "Home", "g"}, {x, y, "Delete", "h"}});
    type_lines(display, {"", "Q"});
    const RunResult run = program.wait(60);
    EXPECT_EQ(run.exit_code, 0) << run.describe();
    const auto log = run.log_lines();
    EXPECT_NE(std::find(log.begin(), log.end(), "# abcdefgh"), log.end()) << run.describe();
}

// The control panel's prompt sleeps until the window has an event too; with the sleeper set
// to 8 seconds the sleep window opens when they have passed without a key or a click.
TEST_F(XvfbRun, ThePanelsPromptSleepsUntilAnEventAndTheSleepWindowOpensAfterTheSetSeconds) {
    PrivateXvfb own;
    if (!have_program("Xvfb") || !own.start()) GTEST_SKIP() << "a quiet screen needs a private Xvfb";
    const std::string& display = own.display();
    RunningGittron program;
    const auto window = open_sized_window(program, display, {}, 800, 600, 8);
    ASSERT_TRUE(window && panel_on(display, program));
    const auto typed = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(1s);
    const long first = wakeups_of(program.pid());
    ASSERT_GE(first, 0);
    std::this_thread::sleep_for(4s);
    const long woken = wakeups_of(program.pid()) - first;
    EXPECT_LT(woken, 100) << "the panel's prompt woke " << woken << " times in 4 s";
    // The sleep window: a second window of the program's caption.
    const auto sleep_window = [&]() -> std::optional<Rect> {
        for (const Rect& r : gittron_windows(display))
            if (r.width != window->width || r.height != window->height) return r;
        return std::nullopt;
    };
    ASSERT_TRUE(wait_for([&] { return sleep_window().has_value(); }, 30s)) << "no sleep window 35 s after the last key";
    const double after = std::chrono::duration<double>(std::chrono::steady_clock::now() - typed).count();
    EXPECT_GE(after, 7.0) << "the sleep window opened before 8 s had passed";
    // Wake up (its green button) gives the prompt back.
    const auto shot = settled_screenshot(display);
    ASSERT_TRUE(shot.has_value());
    const auto green = colour_areas(*shot, *sleep_window(), kGreenButton, 50);
    ASSERT_FALSE(green.empty()) << "no Wake up button";
    click(display, green[0].x + green[0].width / 2, green[0].y + green[0].height / 2);
    ASSERT_TRUE(wait_for([&] { return !sleep_window().has_value(); }, 30s));
    click(display, window->x + window->width - 50, window->y + window->height - 50);
    quit(display, program);
}

}  // namespace
}  // namespace gittron::e2e
