// SEDIT(1): copies the requested file byte for byte to the printer port of the current
// plot device.
#include <algorithm>
#include <array>
#include <string>

#include "common/control_block.hpp"
#include "common/device_kind.hpp"
#include "common/device_table.hpp"
#include "common/file_name_block.hpp"
#include "common/panel_state.hpp"
#include "platform/byte_stream.hpp"
#include "shell/file_viewer.hpp"
#include "shell/graphics_window.hpp"
#include "shell/hooks.hpp"
#include "shell/log_echo.hpp"
#include "shell/messages.hpp"
#include "shell/unbuilt_services.hpp"

namespace gittron {

namespace {

constexpr int64_t kProgressFromBytes = 20000;
constexpr int kProgressSteps = 20;
constexpr std::size_t kBlockBytes = 256;

std::string trimmed(std::string_view s) {
    const std::size_t end = s.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string() : std::string(s.substr(0, end + 1));
}

// The port of the current device: its printer port text (HP-GL, PCL 5, HP-GL/2 and
// PostScript use texts 1 to 4), "lpt1" when that is blank.
std::string port_name() {
    const int32_t text = plot_device_row(selected_device_kind());
    std::string name;
    if (text >= 1 && text <= 5) name = trimmed(file_name_block.printer_port_texts[text].full());
    return name.empty() ? "lpt1" : name;
}

}  // namespace

void copy_to_printer_port() {
    FileViewerState& c = file_viewer;
    if (system_printer_selected()) return;
    // The HP-GL family and PostScript have printer ports; the metafile has none.
    const int32_t row = plot_device_row(selected_device_kind());
    if (row < 1 || row > 4) {
        WRITS(kMessageInappropriateDevice);
        return;
    }
    WINFUN(WindowService::busy_cursor);
    c.progress_step = 0;
    c.progress_counter = 0;
    c.bytes_copied = 0;
    c.stage = 0;
    c.error_code = 0;
    int32_t input = -1, port = -1;

    // Closes what is open (port first), writes the error line, normal cursor.
    auto fail = [&] {
        int32_t ignored = 0;
        if (port >= 0) CLOSEF(port, ignored);
        if (input >= 0) CLOSEF(input, ignored);
        write_log_line("# printer error: NERR, IERR = " + std::to_string(c.stage) + " " + std::to_string(c.error_code));
        WINFUN(WindowService::normal_cursor);
    };

    const std::string name = trimmed(file_name_block.requested_file_name.full());
    FILE_SIZE(name, c.file_size, c.error_code);
    if (c.error_code != 0) return fail();
    c.stage = 1;
    OPENR(name, input, c.error_code);
    if (c.error_code != 0) {
        input = -1;
        return fail();
    }
    c.stage = 2;
    const std::string port_text = port_name();
    OPENW(port_text, port, c.error_code);
    if (c.error_code != 0) {
        // Said in the window too: a missing port (a port name is never made into a file)
        // would otherwise print nothing without a word.
        port = -1;
        fail();
        show_file_message(kMessageNoPrinterPort, port_device(port_text));
        return;
    }

    c.progress_counter = 1;
    if (c.file_size > kProgressFromBytes) {
        c.progress_step = c.file_size / kProgressSteps;
        hooks.SFINTA(PanelStatus::command_waits);
        hooks.SFINTA(PanelStatus::printer_copy_starts);
        WINFUN(WindowService::update);
    }
    c.stage = 3;
    // The whole file, however long, block by block.
    std::array<char, kBlockBytes> block{};
    for (;;) {
        int32_t n = 0;
        READF(block, input, n, c.error_code);
        if (c.error_code != 0) return fail();
        if (n < 0) break;
        WRITEF(std::span<const char>(block.data(), static_cast<std::size_t>(n)), port, c.error_code);
        if (c.error_code != 0) return fail();
        c.bytes_copied += static_cast<int64_t>(kBlockBytes);
        if (c.progress_step != 0 && c.progress_counter * c.progress_step < c.bytes_copied) {
            c.progress_counter += 1;
            panel_state.progress_fraction =
                static_cast<float>(static_cast<double>(c.bytes_copied) / static_cast<double>(c.file_size));
            hooks.SFINTA(PanelStatus::progress);
            WINFUN(WindowService::poll_escape);
            if (control_block.status != 0) break;  // Esc or a resize: cancelled
        }
        if (n < static_cast<int32_t>(kBlockBytes)) break;
    }

    c.stage = 5;
    if (c.progress_step != 0) {
        hooks.SFINTA(PanelStatus::long_work_ends);
        hooks.SFINTA(PanelStatus::idle);
    }
    CLOSEF(port, c.error_code);
    port = -1;
    if (c.error_code != 0) return fail();
    c.stage = 6;
    CLOSEF(input, c.error_code);
    input = -1;
    if (c.error_code != 0) return fail();
    WINFUN(WindowService::normal_cursor);
}

}  // namespace gittron
