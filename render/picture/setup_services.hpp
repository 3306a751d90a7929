// The services of the other subsystems that a picture calls, gathered in one place:
// scale fitting, stereo words, model turns (structure), graphics mode (devices), and the
// command reader's words that the picture commands leave for the driver.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>

#include "devices/device_layer.hpp"
#include "shell/keyboard.hpp"
#include "structure/picture_scale.hpp"
#include "structure/view_geometry.hpp"

namespace gittron {

// Asks the command reader to make every element and bond code positive after the
// command (its selection state 3). The picture itself marks only its projected copy.
void request_positive_codes_after_command();

// Words of the current drawing command, set by the W and X groups before GRAFEX.
struct PictureCommandWords {
    int32_t first_integer = 0;     // the command's first integer argument
    int32_t selection_active = 0;  // the command's arguments selected atoms (shown inverted)
    int32_t command_form = 0;      // command-form flag of the other drawing group
    float label_offset_x = 0.0f, label_offset_y = 0.0f;  // cm, from the command's reals
    float label_request = 0.0f;    // -1 redraw stored labels only, 0 place, 1 place and store only
};
extern PictureCommandWords picture_command;

// With several threads (threads > 1), a helper thread faults in the pages of the heap that the picture's
// tables (grids, contexts of the pass) are about to take, while the drawing thread sets the
// picture up: the first touch of a fresh page of the heap (cleared by the system, 2 MiB at a
// time where the heap takes huge pages) then costs the drawing thread nothing. Only pages at
// the free end of the heap, within `bytes` of its start, that the picture would take anyway:
// faulting a page in changes none of its bytes and adds no memory. With one thread, or where
// the heap cannot be seen, nothing happens.
class HeapPagesAhead {
public:
    HeapPagesAhead(std::size_t bytes, int32_t threads);
    ~HeapPagesAhead();
    HeapPagesAhead(const HeapPagesAhead&) = delete;
    HeapPagesAhead& operator=(const HeapPagesAhead&) = delete;
    // The helper stops after the huge page in hand (the pass is starting); joined by the
    // destructor.
    void stop() { stop_.store(true, std::memory_order_relaxed); }

private:
    void fault_in();
    std::uintptr_t from_ = 0, to_ = 0;  // the range, whole pages
    std::atomic<bool> stop_{false};
    std::thread helper_;
};

}  // namespace gittron
