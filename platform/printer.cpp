// The printer job: strokes on a page of printer pixels, printed as PostScript through `lp`.
#include "platform/printer.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/window_internal.hpp"

// Collects the strokes of one page and turns them into PostScript when the job is closed. The job
// lives in the shared WindowSystem: open_printer starts it empty, printer_line and printer_rect
// append to it and do nothing while no job is open, and close_printer converts the strokes before
// end_job drops them. The text then goes to lp with a real display, or to the headless record
// otherwise. Orientation outlasts a job and is applied to the whole page at closing, whereas the
// line width starts at 1 with each job.
extern char** environ;

namespace gittron {

namespace {

// A4 at 300 pixels per inch.
constexpr int page_short = 2480, page_long = 3508;
// PostScript counts 72 points to the inch, so a pixel is 0.24 points and 2480 by 3508 pixels cover
// about 595 by 842 points, the bounding box written below.
constexpr double points_per_pixel = 72.0 / 300.0;

std::string postscript_of(const PrinterJob& job) {
    const bool landscape = job.orientation == 2;
    const int height = landscape ? page_short : page_long;
    std::string ps;
    ps += "%!PS-Adobe-3.0\n%%Creator: GITTRON\n%%Pages: 1\n%%BoundingBox: 0 0 595 842\n";
    ps += landscape ? "%%Orientation: Landscape\n" : "%%Orientation: Portrait\n";
    ps += "%%EndComments\n%%Page: 1 1\ngsave\n";
    // Rotating by 90 degrees alone would turn the page out to the left of the origin; the shift by
    // the paper width brings it back onto the sheet.
    if (landscape) ps += "595 0 translate 90 rotate\n";
    char buf[160];
    std::snprintf(buf, sizeof buf, "%.6f %.6f scale\n1 setlinecap 1 setlinejoin\n", points_per_pixel,
                  points_per_pixel);
    ps += buf;
    // moveto takes the top two numbers from the stack and lineto the two below, so each line is
    // written with its end point first and its start point last.
    ps += "/L { moveto lineto stroke } bind def\n";
    // Neither value matches a 24-bit colour or a width of at least 1, so the first such stroke
    // writes its settings; later ones write them only on a change.
    std::uint32_t colour = 0xffffffffu;
    int width = -1;
    for (const PrinterStroke& s : job.strokes) {
        if (s.rgb != colour) {
            colour = s.rgb;
            std::snprintf(buf, sizeof buf, "%.4f %.4f %.4f setrgbcolor\n", red_of(colour) / 255.0,
                          green_of(colour) / 255.0, blue_of(colour) / 255.0);
            ps += buf;
        }
        if (s.filled) {
            // The corners may come in any order and both belong to the rectangle. Pixel rows count
            // downwards but PostScript counts upwards, so in portrait rows 100 to 104 start at
            // 3508 - 1 - 104 = 3403 with height 5.
            const int left = std::min(s.x1, s.x2), right = std::max(s.x1, s.x2);
            const int top = std::min(s.y1, s.y2), bottom = std::max(s.y1, s.y2);
            std::snprintf(buf, sizeof buf, "%d %d %d %d rectfill\n", left, height - 1 - bottom, right - left + 1,
                          bottom - top + 1);
        } else {
            if (s.line_width != width) {
                width = s.line_width;
                std::snprintf(buf, sizeof buf, "%d setlinewidth\n", width);
                ps += buf;
            }
            std::snprintf(buf, sizeof buf, "%d %d %d %d L\n", s.x2, height - 1 - s.y2, s.x1, height - 1 - s.y1);
        }
        ps += buf;
    }
    ps += "grestore\nshowpage\n%%EOF\n";
    return ps;
}

}  // namespace

void printer_line(int x1, int y1, int x2, int y2, std::uint32_t rgb) {
    PrinterJob& job = window_system().printer;
    if (!job.open) return;
    // The width is stored with the stroke, so a later set_line_width does not alter lines already
    // drawn.
    job.strokes.push_back({false, x1, y1, x2, y2, rgb, job.line_width});
}

void printer_rect(int x1, int y1, int x2, int y2, std::uint32_t rgb) {
    PrinterJob& job = window_system().printer;
    if (!job.open) return;
    job.strokes.push_back({true, x1, y1, x2, y2, rgb, job.line_width});
}

void set_printer_orientation(int orientation) {
    window_system().printer.orientation = orientation == 2 ? 2 : 1;
}

bool open_printer([[maybe_unused]] bool with_dialog) {
    WindowSystem& s = window_system();
    // An open job is kept with its strokes, and no dialog is shown again.
    if (s.printer.open) return true;
    bool chosen = headless_printer_available();
#ifdef GITTRON_HAVE_FLTK
    // With a real display the headless setting is overridden: without the dialog the printer
    // counts as chosen.
    if (s.real) chosen = !with_dialog || fltk_confirm_printer();
#endif
    if (!chosen) return false;
    s.printer.open = true;
    s.printer.strokes.clear();
    s.printer.line_width = 1;
    return true;
}

bool printer_is_open() { return window_system().printer.open; }

bool get_graphical_resolution(int& width, int& height) {
    const PrinterJob& job = window_system().printer;
    // The size is filled in even without an open job; only the result tells whether there is one.
    width = job.orientation == 2 ? page_long : page_short;
    height = job.orientation == 2 ? page_short : page_long;
    return job.open;
}

void set_line_width(int pixels) { window_system().printer.line_width = std::max(pixels, 1); }

namespace {

void end_job() {
    WindowSystem& s = window_system();
    s.printer.open = false;
    s.printer.strokes.clear();
    // Without this, the closed job's region would stay selected for drawing.
    if (s.selected == printer_region) {
        s.selected = 0;
        s.current = nullptr;
        ++region_changes;
    }
}

}  // namespace

PrintOutcome close_printer() {
    WindowSystem& s = window_system();
    if (!s.printer.open) return PrintOutcome::no_job;
    // The text must be made first, as end_job clears the strokes.
    std::string ps = postscript_of(s.printer);
    end_job();
    if (s.real) return spool_postscript(ps);
    headless_record_print(std::move(ps));
    return PrintOutcome::kept;
}

PrintOutcome spool_postscript(const std::string& postscript) {
    const char* tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/gittron-print-XXXXXX";
    // mkstemp writes the final name over the X characters, so path names the real file from here
    // on.
    const int fd = mkstemp(path.data());
    if (fd < 0) return PrintOutcome::not_taken;
    // A partial write counts as a failure, so lp is not given a truncated page.
    const bool written = write(fd, postscript.data(), postscript.size()) == static_cast<ssize_t>(postscript.size());
    const bool closed = close(fd) == 0;
    PrintOutcome outcome = PrintOutcome::not_taken;
    if (written && closed) {
        char lp[] = "lp";
        char* argv[] = {lp, path.data(), nullptr};
        pid_t pid = 0;
        // posix_spawnp returns the error number itself instead of setting errno.
        const int started = posix_spawnp(&pid, "lp", nullptr, nullptr, argv, environ);
        if (started == ENOENT) {
            outcome = PrintOutcome::no_spooler;
        } else if (started == 0) {
            int status = 0;
            pid_t done = -1;
            // A signal can interrupt the wait, which is then repeated.
            while ((done = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
            }
            if (done == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0) outcome = PrintOutcome::spooled;
        }
    }
    // The file is removed only after lp has ended, since lp reads it by name; the failure paths
    // after its creation come through here too.
    unlink(path.c_str());
    return outcome;
}

void close_printer_only() { end_job(); }

}  // namespace gittron
