// Whole-program runs in a real window (an X display, a private Xvfb where the program is
// there): starting GITTRON, its start dialog and graphics window, typed lines and clicks by
// xdotool, screenshots by xwd, and the reviewed pictures they are compared with. The fixture
// XvfbRun skips when no display is given outside CI.
#pragma once

#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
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

using namespace std::chrono_literals;

// Runs a program (argument vector, looked up on PATH) with DISPLAY set; returns its output.
inline std::optional<std::string> capture(const std::vector<std::string>& words, const std::string& display) {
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

inline bool have_program(const char* name) {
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

inline std::optional<Image> screenshot(const std::string& display) {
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
inline std::vector<Rect> windows_listed(const std::string& display, const std::string& title) {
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
inline std::vector<Rect> windows_named(const std::string& display, const std::string& name) {
    return windows_listed(display, "\"" + std::regex_replace(name, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") + "\"");
}

inline std::vector<Rect> gittron_windows(const std::string& display) { return windows_named(display, "GITTRON 99"); }

// Boxes of the connected areas of one colour inside a rectangle (areas of at least
// min_pixels pixels), left to right, top to bottom.
inline std::vector<Rect> colour_areas(const Image& image, const Rect& r, std::uint32_t colour, int min_pixels) {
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
inline int dark_bands(const Image& image, const Rect& r) {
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
inline bool wait_for(Pred pred, std::chrono::seconds limit) {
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
inline std::optional<Image> press_continue(const std::string& display, const Rect& dialog) {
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

inline std::optional<Rect> XvfbRun::open_window(RunningGittron& program, const std::string& display, RunOptions options,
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
inline std::optional<Image> settled_screenshot(const std::string& display) {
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
inline void expect_reviewed(const Image& shot, const Rect& r, const std::string& name) {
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

// Lines of the log file that the program wrote so far.
inline std::vector<std::string> log_so_far(const RunningGittron& program) {
    return split_lines(read_text_file(program.user_folder() / "gtn99.pro"));
}

// Types each line at xdotool's own speed, each followed by Return (xdotool types a line
// end in the text as the Linefeed key).
inline void type_lines(const std::string& display, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        capture({"xdotool", "type", line}, display);
        capture({"xdotool", "key", "Return"}, display);
    }
}

// Window settings for a start size of width x height pixels (the graphics window is 4 x 32
// pixels smaller), with the sleeper setting given (0 none, -1 the indicator).
inline std::string window_settings(int width, int height, int sleeper = 0) {
    char text[200];
    std::snprintf(text, sizeof text, "width   %8d\nheight  %8d\nframe          0\nreserved       0\nsleeper %8d\n# no external editor\n",
                  width, height, sleeper);
    return text;
}

inline std::optional<Rect> XvfbRun::open_sized_window(RunningGittron& program, const std::string& display, RunOptions options,
                                               int width, int height, int sleeper) {
    options.files["gtn99win.ini"] = window_settings(width + 4, height + 32, sleeper);
    return open_window(program, display, std::move(options), width, height);
}

inline bool XvfbRun::panel_on(const std::string& display, const RunningGittron& program) {
    type_lines(display, {"Z M 0"});
    if (wait_for([&] { return log_so_far(program).size() >= 4; }, 60s)) return true;
    ADD_FAILURE() << "Z M 0 was not read";
    return false;
}

inline void XvfbRun::quit(const std::string& display, RunningGittron& program) {
    type_lines(display, {"Q"});
    const RunResult run = program.wait(60);
    EXPECT_EQ(run.exit_code, 0) << run.describe();
}

}  // namespace gittron::e2e
