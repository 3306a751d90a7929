// GITTRON with a display (Xvfb): screenshots of the start dialog and of the graphics
// window after Continue. The tests use the display named in GITTRON_TEST_DISPLAY, and for
// the window size a private 1280 x 1024 Xvfb when the Xvfb program is there. They skip
// when no display is given outside CI.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "e2e/support/gittron_run.hpp"
#include "support/png_image.hpp"

namespace gittron::e2e {
namespace {

using namespace std::chrono_literals;

// Runs a program (argument vector, looked up on PATH) with DISPLAY set; returns its output.
std::optional<std::string> capture(const std::vector<std::string>& words, const std::string& display) {
    int out[2];
    if (::pipe(out) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> env_text;
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::string_view(*e).substr(0, 8) != "DISPLAY=") env_text.emplace_back(*e);
    }
    env_text.push_back("DISPLAY=" + display);
    std::vector<char*> envp;
    for (auto& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argv_text = words;
    std::vector<char*> argv;
    for (auto& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (rc != 0) {
        ::close(out[0]);
        return std::nullopt;
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n > 0) {
            text.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return text;
}

bool have_program(const char* name) {
    const char* path = std::getenv("PATH");
    std::string paths = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= paths.size()) {
        std::size_t end = paths.find(':', start);
        if (end == std::string::npos) end = paths.size();
        if (::access((paths.substr(start, end - start) + "/" + name).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// A screenshot of the root window (xwd), as 0xRRGGBB pixels.
struct Image {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

std::optional<Image> screenshot(const std::string& display) {
    const auto data = capture({"xwd", "-root", "-silent"}, display);
    if (!data || data->size() < 100) return std::nullopt;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data->data());
    auto card = [&](int i) {
        const unsigned char* p = bytes + 4 * i;
        return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
    };
    const std::uint32_t header = card(0), width = card(4), height = card(5), byte_order = card(7);
    const std::uint32_t bpp = card(11), line = card(12), red = card(14), green = card(15), blue = card(16);
    const std::uint32_t colours = card(19);
    const std::size_t start = header + static_cast<std::size_t>(colours) * 12;
    if (bpp != 32 || width == 0 || height == 0 || start + static_cast<std::size_t>(line) * height > data->size()) {
        return std::nullopt;
    }
    auto channel = [](std::uint32_t v, std::uint32_t mask) {
        if (mask == 0) return 0u;
        while ((mask & 1u) == 0) {
            mask >>= 1;
            v >>= 1;
        }
        return v & mask;
    };
    Image image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.pixels.resize(static_cast<std::size_t>(width) * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const unsigned char* p = bytes + start + static_cast<std::size_t>(y) * line + 4 * x;
            const std::uint32_t v = byte_order == 0
                                        ? (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0]
                                        : (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
            image.pixels[static_cast<std::size_t>(y) * width + x] =
                (channel(v, red) << 16) | (channel(v, green) << 8) | channel(v, blue);
        }
    }
    return image;
}

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

// Windows listed by xwininfo -root -tree whose line begins (after the window id) with
// `title`, a regular expression, with their places.
std::vector<Rect> windows_listed(const std::string& display, const std::string& title) {
    std::vector<Rect> found;
    const auto tree = capture({"xwininfo", "-root", "-tree"}, display);
    if (!tree) return found;
    const std::regex line_pattern("0x[0-9a-f]+ " + title +
                                  R"re(.*?(\d+)x(\d+)[+-]-?\d+[+-]-?\d+\s+\+(-?\d+)\+(-?\d+))re");
    std::size_t start = 0;
    while (start < tree->size()) {
        std::size_t end = tree->find('\n', start);
        if (end == std::string::npos) end = tree->size();
        const std::string line = tree->substr(start, end - start);
        std::smatch m;
        if (std::regex_search(line, m, line_pattern)) {
            found.push_back({std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[1]), std::stoi(m[2])});
        }
        start = end + 1;
    }
    return found;
}

// Top-level windows of a name, with their places.
std::vector<Rect> windows_named(const std::string& display, const std::string& name) {
    return windows_listed(display, "\"" + std::regex_replace(name, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") + "\"");
}

std::vector<Rect> gittron_windows(const std::string& display) { return windows_named(display, "GITTRON 99"); }

// Boxes of the connected areas of one colour inside a rectangle (areas of at least
// min_pixels pixels), left to right, top to bottom.
std::vector<Rect> colour_areas(const Image& image, const Rect& r, std::uint32_t colour, int min_pixels) {
    std::vector<Rect> areas;
    std::vector<char> seen(static_cast<std::size_t>(r.width) * r.height, 0);
    for (int y0 = 0; y0 < r.height; ++y0) {
        for (int x0 = 0; x0 < r.width; ++x0) {
            const std::size_t i0 = static_cast<std::size_t>(y0) * r.width + x0;
            if (seen[i0] || image.at(r.x + x0, r.y + y0) != colour) continue;
            std::vector<std::pair<int, int>> stack{{x0, y0}};
            seen[i0] = 1;
            int count = 0, lx = x0, hx = x0, ly = y0, hy = y0;
            while (!stack.empty()) {
                const auto [x, y] = stack.back();
                stack.pop_back();
                ++count;
                lx = std::min(lx, x), hx = std::max(hx, x), ly = std::min(ly, y), hy = std::max(hy, y);
                const int dx[] = {1, -1, 0, 0}, dy[] = {0, 0, 1, -1};
                for (int k = 0; k < 4; ++k) {
                    const int nx = x + dx[k], ny = y + dy[k];
                    if (nx < 0 || ny < 0 || nx >= r.width || ny >= r.height) continue;
                    const std::size_t i = static_cast<std::size_t>(ny) * r.width + nx;
                    if (seen[i] || image.at(r.x + nx, r.y + ny) != colour) continue;
                    seen[i] = 1;
                    stack.emplace_back(nx, ny);
                }
            }
            if (count >= min_pixels) areas.push_back({r.x + lx, r.y + ly, hx - lx + 1, hy - ly + 1});
        }
    }
    return areas;
}

// Rows of the rectangle that hold dark (text) pixels, grouped into bands.
int dark_bands(const Image& image, const Rect& r) {
    int bands = 0;
    bool in_band = false;
    for (int y = r.y; y < r.y + r.height; ++y) {
        int dark = 0;
        for (int x = r.x; x < r.x + r.width; ++x) {
            const std::uint32_t c = image.at(x, y);
            if (((c >> 16) & 255) + ((c >> 8) & 255) + (c & 255) < 200) ++dark;
        }
        if (dark > 0 && !in_band) ++bands;
        in_band = dark > 0;
    }
    return bands;
}

template <class Pred>
bool wait_for(Pred pred, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (pred()) return true;
        std::this_thread::sleep_for(200ms);
    }
    return pred();
}

// A private Xvfb of 1280 x 1024 pixels. It does not reset when its last client leaves: the
// tests connect and leave often (screenshots, window lists), and a program connecting during
// a reset would fail to open the display.
class PrivateXvfb {
public:
    bool start() {
        int fd[2];
        if (::pipe(fd) != 0) return false;
        const std::string fd_text = std::to_string(fd[1]);
        std::vector<std::string> words = {"Xvfb", "-displayfd", fd_text, "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"};
        std::vector<char*> argv;
        for (auto& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fd[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int rc = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fd[1]);
        if (rc != 0) {
            ::close(fd[0]);
            pid_ = 0;
            return false;
        }
        std::string number;
        char c = 0;
        while (::read(fd[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fd[0]);
        if (number.empty()) return false;
        display_ = ":" + number;
        // On a loaded machine a new server may take a moment to accept clients.
        return wait_for([&] { return capture({"xwininfo", "-root"}, display_).has_value(); }, 30s);
    }
    ~PrivateXvfb() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = 0;
    std::string display_;
};

class XvfbRun : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("GITTRON_TEST_DISPLAY");
        const bool ci = std::getenv("CI") != nullptr;
        if (display == nullptr || *display == '\0') {
            if (ci) FAIL() << "GITTRON_TEST_DISPLAY is not set";
            GTEST_SKIP() << "no test display (GITTRON_TEST_DISPLAY)";
        }
        display_ = display;
        for (const char* tool : {"xwd", "xwininfo", "xdotool"}) {
            if (!have_program(tool)) {
                if (ci) FAIL() << tool << " is missing";
                GTEST_SKIP() << tool << " is missing";
            }
        }
        if (!gittron_is_built()) {
            if (ci) FAIL() << "gittron is not built";
            GTEST_SKIP() << "gittron is not built";
        }
    }

    // Waits for the first window of the name.
    static bool wait_for_window(const std::string& display, const std::string& name, std::chrono::seconds limit,
                                Rect& found) {
        return wait_for(
            [&] {
                const auto windows = windows_named(display, name);
                if (windows.empty()) return false;
                found = windows.front();
                return true;
            },
            limit);
    }

    // Starts gittron on the display and waits for its start dialog.
    bool start(RunningGittron& program, const std::string& display, Rect& dialog, RunOptions options = {}) {
        options.display = display;
        if (!program.start(options)) return false;
        // A program that could not open the display ends at once: no need to wait then.
        wait_for([&] { return !windows_named(display, "GITTRON 99").empty() || !program.running(); }, 120s);
        return wait_for_window(display, "GITTRON 99", 1s, dialog);
    }

    void click(const std::string& display, int x, int y) {
        capture({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "1"}, display);
    }

    // Starts gittron on the display, presses Continue, waits for the graphics window of
    // width x height (any window wider than 600 pixels for width 0) and clicks into it, so
    // that it takes the typed keys. Nothing (and a failure said) when a step failed.
    std::optional<Rect> open_window(RunningGittron& program, const std::string& display, RunOptions options = {},
                                    int width = 0, int height = 0);

    // The graphics window of width x height, opened with window settings for that size (and
    // the sleeper setting).
    std::optional<Rect> open_sized_window(RunningGittron& program, const std::string& display, RunOptions options,
                                          int width, int height, int sleeper = 0);

    // Types Z M 0 and waits until it is read (false, and a failure said, when it is not).
    static bool panel_on(const std::string& display, const RunningGittron& program);

    // Types Q and expects the program to end well.
    static void quit(const std::string& display, RunningGittron& program);

    std::string display_;
};

constexpr std::uint32_t kDialogBackground = 0xD2DCEB;  // RGB(210, 220, 235)
constexpr std::uint32_t kGreenButton = 0xA0DCBE;       // RGB(160, 220, 190): Continue, Full screen
constexpr std::uint32_t kYellowButton = 0xD2D2AA;      // RGB(210, 210, 170): Window Size, Sleeper
constexpr std::uint32_t kRedButton = 0xF596AA;         // RGB(245, 150, 170): Quit

// Clicks Continue in the start dialog; returns the screen as it was before the click
// (nothing when there is no Continue button).
std::optional<Image> press_continue(const std::string& display, const Rect& dialog) {
    std::this_thread::sleep_for(1s);
    auto first = screenshot(display);
    if (!first) return first;
    const auto green = colour_areas(*first, dialog, kGreenButton, 100);
    if (green.empty()) return std::nullopt;
    capture({"xdotool", "mousemove", std::to_string(green[0].x + green[0].width / 2),
             std::to_string(green[0].y + green[0].height / 2), "click", "1"},
            display);
    return first;
}

// Waits for the GITTRON window that `accept` takes for the graphics window.
template <class Accept>
std::optional<Rect> wait_for_graphics_window(const std::string& display, Accept accept) {
    std::optional<Rect> found;
    wait_for(
        [&] {
            for (const Rect& r : gittron_windows(display)) {
                if (accept(r)) {
                    found = r;
                    return true;
                }
            }
            return false;
        },
        120s);
    return found;
}

std::optional<Rect> XvfbRun::open_window(RunningGittron& program, const std::string& display, RunOptions options,
                                         int width, int height) {
    Rect dialog;
    if (!start(program, display, dialog, std::move(options))) {
        const bool ran_on = program.running();
        ADD_FAILURE() << "no start dialog appeared on " << display
                      << (ran_on ? "" : "; the program ended:\n" + program.wait(0).describe());
        return std::nullopt;
    }
    if (!press_continue(display, dialog)) {
        ADD_FAILURE() << "no Continue button";
        return std::nullopt;
    }
    const auto opened = wait_for_graphics_window(display, [&](const Rect& r) {
        return width == 0 ? r.width > 600 : r.width == width && r.height == height;
    });
    if (!opened) {
        ADD_FAILURE() << "no graphics window of " << width << " x " << height;
        return std::nullopt;
    }
    std::this_thread::sleep_for(1s);
    click(display, opened->x + opened->width / 2, opened->y + opened->height / 2);
    return opened;
}

// A screenshot once the screen has stopped changing (two equal shots half a second apart).
std::optional<Image> settled_screenshot(const std::string& display) {
    std::optional<Image> last = screenshot(display);
    for (int i = 0; i < 40 && last; ++i) {
        std::this_thread::sleep_for(500ms);
        std::optional<Image> next = screenshot(display);
        if (next && next->pixels == last->pixels) return next;
        last = std::move(next);
    }
    return last;
}

// The rectangle r of a screenshot compared with the reviewed picture tests/golden/<name>
// (GITTRON_UPDATE_GOLDEN=1 writes it). On a difference the screenshot is kept beside the
// test's temporary files for review.
void expect_reviewed(const Image& shot, const Rect& r, const std::string& name) {
    ASSERT_GE(r.x, 0);
    ASSERT_GE(r.y, 0);
    ASSERT_LE(r.x + r.width, shot.width);
    ASSERT_LE(r.y + r.height, shot.height);
    test::RgbImage now;
    now.width = r.width;
    now.height = r.height;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) now.pixels.push_back(shot.at(x, y));
    const std::string golden_path = std::string(GITTRON_TEST_DATA) + "/golden/" + name;
    if (std::getenv("GITTRON_UPDATE_GOLDEN") != nullptr) {
        ASSERT_TRUE(test::write_png(golden_path, now));
    }
    test::RgbImage golden;
    ASSERT_TRUE(test::read_png(golden_path, golden)) << golden_path;
    ASSERT_EQ(golden.width, now.width) << name;
    ASSERT_EQ(golden.height, now.height) << name;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < now.pixels.size(); ++i) differing += golden.pixels[i] != now.pixels[i] ? 1 : 0;
    if (differing > 0) {
        const fs::path kept = fs::temp_directory_path() / ("gittron_screenshot_" + name);
        test::write_png(kept.string(), now);
        ADD_FAILURE() << differing << " pixels differ from " << golden_path << "; the screenshot is " << kept;
    }
}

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

// Lines of the log file that the program wrote so far.
std::vector<std::string> log_so_far(const RunningGittron& program) {
    return split_lines(read_text_file(program.user_folder() / "gtn99.pro"));
}

// Types each line at xdotool's own speed, each followed by Return (xdotool types a line
// end in the text as the Linefeed key).
void type_lines(const std::string& display, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        capture({"xdotool", "type", line}, display);
        capture({"xdotool", "key", "Return"}, display);
    }
}

// A 60-character comment line with its number: comments are logged as typed and run nothing.
std::string typed_line(int n) {
    std::string line = "# line " + std::to_string(100 + n).substr(1) + " ";
    for (char c = 'a'; line.size() < 60; c = c == 'z' ? 'a' : static_cast<char>(c + 1)) line += c;
    line.back() = '/';
    return line;
}

// Window settings for a start size of width x height pixels (the graphics window is 4 x 32
// pixels smaller), with the sleeper setting given (0 none, -1 the indicator).
std::string window_settings(int width, int height, int sleeper = 0) {
    char text[200];
    std::snprintf(text, sizeof text, "width   %8d\nheight  %8d\nframe          0\nreserved       0\nsleeper %8d\n# no external editor\n",
                  width, height, sleeper);
    return text;
}

std::optional<Rect> XvfbRun::open_sized_window(RunningGittron& program, const std::string& display, RunOptions options,
                                               int width, int height, int sleeper) {
    options.files["gtn99win.ini"] = window_settings(width + 4, height + 32, sleeper);
    return open_window(program, display, std::move(options), width, height);
}

bool XvfbRun::panel_on(const std::string& display, const RunningGittron& program) {
    type_lines(display, {"Z M 0"});
    if (wait_for([&] { return log_so_far(program).size() >= 4; }, 60s)) return true;
    ADD_FAILURE() << "Z M 0 was not read";
    return false;
}

void XvfbRun::quit(const std::string& display, RunningGittron& program) {
    type_lines(display, {"Q"});
    const RunResult run = program.wait(60);
    EXPECT_EQ(run.exit_code, 0) << run.describe();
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

// A numeric page (the bond radius of item C B, one step up), then
// two user fields: the pictures the headless framebuffer shows after the same clicks.
TEST_F(XvfbRun, NumericPageAndUserFieldsEqualTheHeadlessFramebuffer) {
    PrivateXvfb own;
    if (!have_program("Xvfb") || !own.start()) GTEST_SKIP() << "the picture needs a private Xvfb";
    const std::string& display = own.display();
    RunningGittron program;
    const auto window = open_sized_window(program, display, {}, 1216, 840);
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
    type_lines(display, {"Z M 5 2 3", "\"Ab\" Z A 1", "Z M 6 3 7", "\"Dp\" X"});
    shot = settled_screenshot(display);
    ASSERT_TRUE(shot.has_value());
    expect_reviewed(*shot, *window, "panel_user_fields.png");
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
