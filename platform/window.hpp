// The graphics window: framebuffers (regions), drawing, text, keys, mouse and polling.
//
// All drawing goes into in-memory 32-bit RGB framebuffers (0x00RRGGBB, row 0 at the top),
// so pixels are the same with or without a display. Region 1 is the graphics window's
// region; region 3 is the printer page while a printer job is open (platform/printer.hpp);
// other handles are off-screen regions. Drawing goes to the selected region and is clipped
// to it.
//
// The program polls: every call that reads keys or the mouse (GET_WKEY1, WKEY_WAITING,
// GET_MOUSE_POSITION, poll_window) first delivers pending window events, and the graphics
// window callback runs inside that call, on the program's one thread. A poll is cheap: the
// real backend pumps X events at most every few milliseconds and presents region 1 at most
// every 20 ms.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace gittron {

constexpr std::uint32_t RGB(int r, int g, int b) {
    return (static_cast<std::uint32_t>(r & 255) << 16) | (static_cast<std::uint32_t>(g & 255) << 8) |
           static_cast<std::uint32_t>(b & 255);
}
constexpr int red_of(std::uint32_t rgb) { return static_cast<int>((rgb >> 16) & 255); }
constexpr int green_of(std::uint32_t rgb) { return static_cast<int>((rgb >> 8) & 255); }
constexpr int blue_of(std::uint32_t rgb) { return static_cast<int>(rgb & 255); }

// ---- Window system ----------------------------------------------------------------------

// Opens the real (FLTK) backend when an X display opens, else stays headless.
// Returns true for the real backend. Safe to call more than once.
bool start_window_system();
bool window_system_is_headless();
// A batch run: no display, and the typed lines come from standard input (not from a test,
// whose typed lines stand for a person at the window). Nobody answers a pause there.
bool batch_run();
// Keys or mouse input can still come: always with a display; headless only while injected
// or typed input waits to be read (a batch run types its lines only when one is read).
bool input_may_come();
// Closes every window and returns to the headless state (end of the program, tests).
void stop_window_system();

int screen_width();    // CLEARWIN_INFO("screen_width")
int screen_depth();    // CLEARWIN_INFO("screen_depth")
int graphics_width();  // CLEARWIN_INFO("GRAPHICS_WIDTH"): width of region 1
int graphics_depth();  // CLEARWIN_INFO("GRAPHICS_DEPTH"): height of region 1

// ---- The graphics window ----------------------------------------------------------------

// Why the graphics window callback runs (CLEARWIN_STRING("CALL_BACK_REASON")).
enum class CallbackReason {
    resize,       // region 1 has its new size (width, height); one call is made when the
                  // window opens, with the initial size (callers ignore the first call)
    key_down,     // a key went down in the window (key = its code; 13 = Enter); the key is
                  // queued for GET_WKEY1 as well, it is not swallowed
    mouse_left,   // left button pressed at (x, y), row 0 at the top
    mouse_right,  // right button pressed at (x, y)
};

struct WindowEvent {
    CallbackReason reason = CallbackReason::resize;
    int width = 0, height = 0;  // resize: new size of region 1 (0 x 0 when minimised)
    int key = 0;                // key_down
    int x = 0, y = 0;           // mouse_left / mouse_right
};

// Callback results, for every window: 0 close its window, 1 keep it, 2 refresh it.
using WindowCallback = std::function<int(const WindowEvent&)>;
using CloseCallback = std::function<int()>;

struct GraphicsWindowSpec {
    std::string caption = "GITTRON 99";
    int width = 640, height = 480;  // size of region 1 in pixels
    bool resizable = false;         // the user may resize (region pivots with the window)
    bool naked = false;             // no border, at (0, 0): a window as wide as the screen
    int x = -1, y = -1;             // position; -1 = the window system chooses
    WindowCallback callback;        // resize, keys, clicks
    CloseCallback on_close;         // close box; result 1 keeps the window, else it closes
                                    // (the program chains its own stop, standard "STOP")
    int* control = nullptr;         // %lw control word: set to 1 while open; 0 and
                                    // WINDOW_UPDATE(control) closes the window
};

// Creates region 1 (black) and, in the real backend, shows it; selects region 1.
// The callback gets its first resize call inside this function.
bool open_graphics_window(const GraphicsWindowSpec& spec);
void close_graphics_window();
bool graphics_window_is_open();
// Position and size of the graphics window on the screen (__get_window_location).
void get_window_location(int& x, int& y, int& width, int& height);
void set_cursor_waiting(bool waiting);  // busy cursor on/off

// ---- Regions ----------------------------------------------------------------------------

// A new off-screen region of width x height (black); returns its handle (>= 4), 0 on failure.
int create_region(int width, int height);
// Creates the region with a chosen handle (2, or >= 4), replacing one of that handle.
bool create_region(int handle, int width, int height);
bool select_region(int handle);  // false when no such region
int selected_region();
void delete_region(int handle);  // region 1 cannot be deleted
bool region_exists(int handle);
int region_width(int handle);    // 0 when no such region
int region_height(int handle);
// Copies the w x h rectangle at (sx, sy) of src to (dx, dy) of dst (SRCCOPY), clipped to
// both regions; src and dst may be the same region (overlap is handled).
bool copy_region(int dst, int dx, int dy, int src, int sx, int sy, int w, int h);

// ---- Drawing into the selected region ---------------------------------------------------

void draw_line(int x1, int y1, int x2, int y2, std::uint32_t rgb);  // both ends drawn
void fill_rect(int x1, int y1, int x2, int y2, std::uint32_t rgb);  // corners in any order, inclusive
void set_pixel(int x, int y, std::uint32_t rgb);
std::int32_t get_pixel(int x, int y);  // 0x00RRGGBB, negative outside the region
// Direct access to a region's pixels (row-major, width per row); empty when no region.
std::uint32_t* region_pixels(int handle);
// The same for the selected region, with its size: region_pixels(selected_region()) without
// looking the handle up (null, with size 0, when the selection is no framebuffer).
std::uint32_t* selected_region_pixels(int& width, int& height);
// Counts the changes of the selection and of the regions' pixel arrays (a region made,
// resized or deleted, the printer page ended, a reset): what selected_region_pixels gave
// stays valid while it does not change, so a drawer may keep it from line to line.
extern std::uint64_t region_changes;

// ---- Text -------------------------------------------------------------------------------

// The text cell in pixels (7x16, 7x14, 10x18, or a scaled cell such as 4x9): selects the
// embedded bitmap font that fits the cell best; each character advances by the cell width.
void set_text_cell(int width, int height);
int text_cell_width();
int text_cell_height();
void bold_font(bool bold);  // bold: each glyph drawn twice, one pixel apart
// Draws s with (x, y) the top-left corner of its first cell; only the glyph pixels are set
// (the background is left as it is). Characters outside 32..255 draw as blanks.
void draw_text(std::string_view s, int x, int y, std::uint32_t fg);

// Requests a present of region 1 (at most every 20 ms; a pending one is made at a poll).
void graphics_update();

// ---- Keys and mouse ---------------------------------------------------------------------

// Key codes above 255: the extended keys (arrows and keypad as 256 + scan code).
enum : int {
    key_enter = 13,
    key_escape = 27,
    key_backspace = 8,
    key_up = 328,
    key_left = 331,
    key_right = 333,
    key_down = 336,
    key_home = 327,
    key_end = 335,
    key_page_up = 329,
    key_page_down = 337,
    key_insert = 338,
    key_delete = 339,
    key_keypad_centre = 332,  // the key between the arrows on the keypad
    key_keypad_8 = 353,       // keypad digits with Num Lock (8, 4, 6, 2)
    key_keypad_4 = 356,
    key_keypad_6 = 358,
    key_keypad_2 = 361,
    key_f1 = 315,             // F1 .. F10 = 315 .. 324
};

int GET_WKEY1();             // next key, 0 when none
bool WKEY_WAITING();         // a key waits
void FEED_WKEYBOARD(int key);  // puts a key into the queue (after those waiting)
// Takes the first waiting key of this code out of the queue (true when there was one);
// the other keys stay queued in their order.
bool take_waiting_key(int key);
// Return is held down (GetKeyState(13) below -125) and its press went to another window
// than the graphics window (which queues its keys itself): only such a press needs feeding.
bool return_key_held();

// x, y: pointer in region 1 (row 0 at the top); buttons 0 none, 1 left, 2 right.
// A press that came and went between two calls is reported once as held.
void GET_MOUSE_POSITION(int& x, int& y, int& buttons);
void SET_MOUSE_POSITION(int x, int y);

// Delivers pending window events (callbacks run here) and presents when due. Cheap.
void poll_window();
// Sleeps until a window event comes (a key, a click, a pointer move, a resize, a close) or
// `seconds` have passed, then delivers what came, as poll_window does. What was drawn into
// region 1 is shown first. For a program that has nothing to do until the user acts: it
// uses no processor time while it waits. Returns at once when a key or an event already
// waits, and headless (where input comes only through the polls).
void wait_for_window_events(double seconds);

// Headless batch runs read typed lines from standard input; they are taken only while the
// program reads a typed line (between these calls), one key per poll that found no key.
// The end of standard input arrives as one Esc key (it cancels a line being answered);
// a read after that finds the input closed, which closes the window (the program ends).
void begin_typed_line();
void end_typed_line();

// Standard callback "STOP": ends the program. The program installs its own stop routine
// (the run-time STOP); the default ends the process with status 0.
void set_stop_handler(std::function<void()> stop);
[[noreturn]] void standard_stop();

}  // namespace gittron
