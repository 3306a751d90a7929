// Shared state of the window layer (not for the program: use window.hpp and friends).
#pragma once

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "platform/bitmap.hpp"
#include "platform/font_data.hpp"
#include "platform/printer.hpp"
#include "platform/window.hpp"

namespace gittron {

class Dialog;

// Pixel storage that is not written when it is sized: the pages of a large framebuffer are
// mapped as zero pages and cost nothing until something draws there. Large arrays are mapped
// from the system directly (calloc clears them itself once its threshold for mapping has
// grown past their size, as it does when such an array is freed); small ones come from calloc.
template <class T>
struct ZeroPageAllocator {
    using value_type = T;
    static constexpr std::size_t kMappedBytes = 128 * 1024;
    static constexpr std::size_t kHugeBytes = 2 * 1024 * 1024;
    ZeroPageAllocator() = default;
    template <class U>
    ZeroPageAllocator(const ZeroPageAllocator<U>&) {}
    // The bytes mapped for n elements: a large array takes whole huge pages, so that the
    // system places it on their boundaries and can back all of it with them.
    static std::size_t mapped_bytes(std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
        return bytes >= kHugeBytes ? (bytes + kHugeBytes - 1) / kHugeBytes * kHugeBytes : bytes;
    }
    T* allocate(std::size_t n) {
        if (n > (SIZE_MAX - kHugeBytes) / sizeof(T)) throw std::bad_alloc();
        if (n * sizeof(T) >= kMappedBytes) {
            const std::size_t bytes = mapped_bytes(n);
            void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p == MAP_FAILED) throw std::bad_alloc();
            // A whole screen in huge pages where the system allows: a few faults, not one per
            // 4 KiB page, when the drawing area is first cleared or drawn, and fewer pages
            // to free at the end. Only advice: the pixels are the same either way.
            if (bytes >= kHugeBytes) ::madvise(p, bytes, MADV_HUGEPAGE);
            return static_cast<T*>(p);
        }
        void* p = std::calloc(n, sizeof(T));
        if (!p) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t n) {
        if (n * sizeof(T) >= kMappedBytes) ::munmap(p, mapped_bytes(n));
        else std::free(p);
    }
    // Default construction leaves the zeroed storage as it is.
    template <class U>
    void construct(U*) noexcept {}
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <class U>
    bool operator==(const ZeroPageAllocator<U>&) const { return true; }
};

using RegionPixels = std::vector<std::uint32_t, ZeroPageAllocator<std::uint32_t>>;

// A fresh, all-black pixel array of n pixels (black is 0).
inline RegionPixels black_pixels(std::size_t n) {
    RegionPixels pixels;
    pixels.resize(n);
    return pixels;
}

struct Region {
    int width = 0, height = 0;
    RegionPixels pixels;
    bool untouched = true;  // every pixel still black since the pixels were made
    // A rectangle (inclusive) that fill_rect or copy_region left all of one colour, nothing
    // drawn into the region since; empty (right < left) when none. A fill or copy that would
    // set the same colour again inside it changes nothing.
    int plain_left = 0, plain_top = 0, plain_right = -1, plain_bottom = -1;
    std::uint32_t plain_rgb = 0;
    bool plain_over(long long left, long long top, long long right, long long bottom) const {
        return plain_left <= left && right <= plain_right && plain_top <= top && bottom <= plain_bottom;
    }
    void forget_plain() { plain_right = -1; }
    // The pixels for drawing: from now on they may be anything.
    std::uint32_t* writable() {
        untouched = false;
        forget_plain();
        return pixels.data();
    }
};

// A window event waiting for the program's next poll.
struct PendingEvent {
    enum Kind { key, move, press, release, resize, close } kind = key;
    int a = 0, b = 0;
};

// One stroke of the printer page (lines and filled rectangles, in printer pixels).
struct PrinterStroke {
    bool filled = false;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::uint32_t rgb = 0;
    int line_width = 1;
};

struct PrinterJob {
    bool open = false;
    int orientation = 1;
    int line_width = 1;
    std::vector<PrinterStroke> strokes;
};

struct ModelessWindow {
    int* control = nullptr;
    std::shared_ptr<Dialog> dialog;
};

// A key typed with headless::type_keys: it reaches any key poll, not only a typed-line read.
inline constexpr int kRawTypedKey = 0x40000000;
// A click typed with headless::type_click: button (bit 24, set for the right one), x (bits
// 12-23) and y (bits 0-11) of the pointer, taken in turn with the typed keys.
inline constexpr int kTypedClick = 0x20000000;

struct WindowSystem {
    bool real = false;        // the FLTK backend is running
    bool headless_build_noted = false;  // a build without windows said so (once)
    bool test_mode = false;   // headless::reset was called
    int screen_w = 1280, screen_h = 1024;

    // Regions: 1 the graphics window, 3 the printer page (strokes), others off-screen.
    std::map<int, Region> regions;
    Region* current = nullptr;  // the selected framebuffer (nullptr: none, or the printer)
    int selected = 0;

    // Graphics window.
    bool window_open = false;
    GraphicsWindowSpec spec;
    int graphics_w = 0, graphics_h = 0;  // the size the window reports (0 when minimised)
    int window_x = 1, window_y = 20;

    // Text.
    int cell_w = 7, cell_h = 16;
    const BitmapFont* font = nullptr;
    bool bold = false;

    // Keys.
    std::deque<int> keys;
    std::deque<int> typed;        // paced input: one key per poll that found none
    bool previous_read_empty = true;
    int typed_line_depth = 0;
    bool lines_for_line_reads = false;  // typed lines reach only typed-line reads (as in batch runs)
    bool typed_line_cancelled = false;  // a test's line read found no input left (once a read)
    bool stdin_done = false;
    bool stdin_close_sent = false;
    bool stop_noted = false;  // a stop signal came: the input has ended (Esc, then the close)
    bool return_held = false;
    bool return_in_graphics = false;  // the press went into the graphics window's key queue

    // Mouse.
    int mouse_x = 0, mouse_y = 0;
    int buttons_down = 0;   // bit 1 left, bit 2 right
    int buttons_latched = 0;   // pressed since the last poll (a quick click is not lost)
    int releases_latched = 0;  // released since the last poll while reported down
    int buttons_reported = 0;  // the button state the last poll gave

    // Events waiting for the next poll.
    std::deque<PendingEvent> events;
    bool events_pending = false;
    int delivering = 0;

    // Presents.
    bool dirty = false;
    bool present_wanted = false;
    int present_count = 0;

    PrinterJob printer;
    Picture picture_clipboard;
    std::vector<ModelessWindow> modeless;
    std::function<void()> stop_handler;
};

// The one state of the window layer, made at its first use. Inline: every poll asks for it.
inline WindowSystem& window_system() {
    static WindowSystem state;
    return state;
}

// Region 1 takes a new size, keeping its top-left part (framebuffer.cpp).
void resize_window_region(int width, int height);

// Event entry for the backends: queued, delivered at the next poll.
void queue_event(PendingEvent e);
// Delivers queued events (callbacks run here); cheap when none wait.
void deliver_events();
// Reports a failure of the headless test control (dialog without script ...).
void headless_failure(const std::string& message);

// Printer strokes (printer.cpp).
void printer_line(int x1, int y1, int x2, int y2, std::uint32_t rgb);
void printer_rect(int x1, int y1, int x2, int y2, std::uint32_t rgb);

// Headless parts used by the dialogs (headless.cpp).
struct HeadlessDialogs;
bool headless_run_modal(Dialog& dialog);  // false when no script answered it
std::string headless_file_dialog(const std::string& title, const std::string& folder,
                                 const std::string& file, const std::string& f1, const std::string& f2,
                                 bool must_exist);
void headless_record_print(std::string postscript);
bool headless_printer_available();
void headless_reset_state();

#ifdef GITTRON_HAVE_FLTK
// The FLTK backend (fltk_backend.cpp); called only while window_system().real.
bool fltk_open_display();
void fltk_close_display();
void fltk_open_graphics(const GraphicsWindowSpec& spec);
void fltk_close_graphics();
void fltk_pump_if_due();     // Fl::check at most every few ms, presents when due
void fltk_wait(double seconds);  // presents what changed, then sleeps until an event or the time
void fltk_present_now();
bool fltk_return_held();
void fltk_set_mouse(int x, int y);
void fltk_window_location(int& x, int& y, int& w, int& h);
void fltk_cursor_waiting(bool waiting);
void fltk_run_modal(Dialog& dialog);
void fltk_show_modeless(const std::shared_ptr<Dialog>& dialog);
void fltk_close_modeless(Dialog& dialog);
void fltk_refresh(Dialog& dialog);
std::string fltk_file_dialog(const std::string& title, const std::string& folder, const std::string& file,
                             const std::string& f1_name, const std::string& f1, const std::string& f2_name,
                             const std::string& f2, bool must_exist);
bool fltk_confirm_printer();
void fltk_picture_to_clipboard(int w, int h, const std::vector<std::uint32_t>& pixels);
#endif

}  // namespace gittron
