/*
 * Routes picture control and graphics services to the writer of the current device and keeps the
 * palette. INTEP and GRAFTM pick the operation from the absolute value of their argument and call
 * the writer. store_palette_entry keeps the byte table, the component arrays and the packed
 * colours in step and raises palette.version, from which palette_index_of learns that its colour
 * map must be rebuilt.
 */
#include "devices/device_layer.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

#include "common/blocks.hpp"
#include "common/device_table.hpp"
#include "common/palette.hpp"
#include "common/parameter_block.hpp"
#include "devices/device_selection.hpp"
#include "devices/device_writer.hpp"
#include "devices/screen_surface.hpp"
#include "platform/window.hpp"
#include "shell/text_lines.hpp"

namespace gittron {

GITTRON_BLOCK(DeviceLayerState, device_layer);

GITTRON_BLOCK(DeviceCallObserver, device_call_observer);

namespace {

int clamp_index(int32_t index) { return std::clamp<int32_t>(index, 0, kPaletteEntries - 1); }

// The window library's switch to text mode: nothing to do on our framebuffer; the window
// simply stays as it is. Counted so that callers can be checked.
void text_mode() {
    ++device_layer.text_mode_calls;
    graphics_update();
}

// Ends the picture: a device with a plot file closes it (op < 0 then also switches to text
// mode); the screen and the devices without a file switch to text mode and close the plot
// file that another device left open.
void end_picture(const DeviceWriter& writer, int op) {
    // A true result from writer.end() means that this device had its own plot file to close. With
    // op 2 the work is then done; with op -2 text mode follows. On a false result, text mode comes
    // first and then the writer of the device with the open plot file is ended.
    bool ending_done = false;
    if (writer.end()) {
        if (op >= 0) return;
        ending_done = true;
    }
    text_mode();
    if (op < 0 && ending_done) return;
    device_writer(kind_of_device_number(parameters.open_plot_file_device)).end();
}

// Colour-to-index map: open addressing over 512 slots, rebuilt when the palette changes.
struct ColourMap {
    // There must be more slots than palette entries, since a probe stops only at a match or an
    // empty slot.
    static constexpr int kSlots = 512;
    std::array<std::uint32_t, kSlots> key{};
    std::array<std::int16_t, kSlots> value{};
    int32_t version = -1;

    // The product wraps at 32 bits and the shift by 23 leaves its top 9 bits, a slot from 0 to
    // 511. The shift has to change along with kSlots.
    static std::size_t slot_of(std::uint32_t rgb) { return (rgb * 2654435761u) >> 23; }

    void rebuild() {
        // A value of -1 marks a slot as empty, so old keys can stay in place.
        value.fill(-1);
        for (int j = 1; j <= kPaletteEntries; ++j) {
            const auto c = static_cast<std::uint32_t>(palette.packed[j]);
            std::size_t s = slot_of(c);
            while (value[s] >= 0 && key[s] != c) s = (s + 1) % kSlots;
            if (value[s] < 0) {  // the first index with this colour wins
                key[s] = c;
                value[s] = static_cast<std::int16_t>(j - 1);
            }
        }
        version = palette.version;
    }
    // An empty slot ends the probe, because rebuild would have put the colour there or earlier.
    int find(std::uint32_t rgb) {
        if (version != palette.version) rebuild();
        std::size_t s = slot_of(rgb);
        while (value[s] >= 0) {
            if (key[s] == rgb) return value[s];
            s = (s + 1) % kSlots;
        }
        return -1;
    }
};
GITTRON_BLOCK(ColourMap, colour_map);

}  // namespace

void screen_dot(int32_t x, int32_t y) { surface_dot(x, screen_row(y), palette_rgb(device_layer.colour_index)); }

void read_palette_entry() {
    const int index = clamp_index(pen.entry_index);
    const std::size_t i = static_cast<std::size_t>(index) * 3;
    pen.entry_r = palette.bytes[i];
    pen.entry_g = palette.bytes[i + 1];
    pen.entry_b = palette.bytes[i + 2];
    // Entry 0 with bytes 253, 253, 253 reads as 255, 255, 255, and with 2, 2, 2 as black; other
    // entries with the same bytes read unchanged.
    if (index == 0) {
        if (pen.entry_r == 253 && pen.entry_g == 253 && pen.entry_b == 253) {
            pen.entry_r = pen.entry_g = pen.entry_b = 255;
        } else if (pen.entry_r == 2 && pen.entry_g == 2 && pen.entry_b == 2) {
            pen.entry_r = pen.entry_g = pen.entry_b = 0;
        }
    }
}

void store_palette_entry(int index, int r, int g, int b) {
    // An index outside the palette is ignored, while components are pulled into 0 to 255. The byte
    // table counts from 0 and the arrays from 1: index 4 fills bytes 12 to 14 and red[5].
    if (index < 0 || index >= kPaletteEntries) return;
    r = std::clamp(r, 0, 255);
    g = std::clamp(g, 0, 255);
    b = std::clamp(b, 0, 255);
    const std::size_t k = static_cast<std::size_t>(index) * 3;
    palette.bytes[k] = static_cast<std::uint8_t>(r);
    palette.bytes[k + 1] = static_cast<std::uint8_t>(g);
    palette.bytes[k + 2] = static_cast<std::uint8_t>(b);
    palette.red[index + 1] = r;
    palette.green[index + 1] = g;
    palette.blue[index + 1] = b;
    const auto packed = static_cast<int32_t>(RGB(r, g, b));
    // Storing the colour that is already there leaves the version alone and so spares a rebuild of
    // the map.
    if (palette.packed[index + 1] != packed) {
        palette.packed[index + 1] = packed;
        ++palette.version;
    }
}

// The search uses the low 24 bits; higher bits in rgb are cut off.
int palette_index_of(std::uint32_t rgb) { return colour_map.find(rgb & 0xFFFFFFu); }

void INTEP(PictureControl control) {
    const int op = static_cast<int>(control);
    if (device_call_observer != nullptr) device_call_observer(DeviceCall::control, op);
    // The sign picks no case of its own but still reaches end, begin_file, raster and flush
    // through op.
    int a = std::abs(op);
    if (a == 0 || a > 9) a = 1;
    const DeviceWriter& writer = current_writer();
    switch (a) {
        case 1: writer.begin(); return;
        case 2: end_picture(writer, op); return;
        case 3: writer.begin_file(op); return;
        case 4:
        case 5:
        case 6: {
            int32_t word = a - 4;
            if (!writer.erase(word)) return;
            // For word 0 the preview is cleared by MONIT before the writer replays onto it; the
            // other order would wipe the replayed picture.
            if (word == 0) {
                MONIT(0);
                writer.replay();
            }
            return;
        }
        case 7:
            writer.mark();
            graphics_update();
            return;
        case 8: writer.raster(op); return;
        case 9: writer.flush(op < 0); return;
        default: return;
    }
}

void GRAFTM(GraphicsService service) {
    int a = std::abs(static_cast<int>(service));
    if (a == 0 || a > 8) a = 1;
    switch (a) {
        case 1:
            // A call out of turn is reported and then carried out, so the flag ends up right
            // either way.
            if (device_layer.graphics_open != 0) std::printf("### GRAFTM(1): not closed!\n");
            device_layer.graphics_open = 1;
            return;
        case 2:
            if (device_layer.graphics_open == 0) std::printf("### GRAFTM(2): not opened!\n");
            device_layer.graphics_open = 0;
            graphics_update();
            return;
        case 3:
            // Clearing also starts the text area over, with its line count, widest column and
            // saved mark at zero.
            text_lines.line_counter = 0;
            text_lines.widest_text_column = 0;
            parameters.text_area_saved = 0;
            current_writer().clear();
            return;
        case 4: current_writer().palette_entry(); return;
        case 5: current_writer().background(); return;
        case 6:
            // The palette lives in our own arrays; pixels keep their colours (RGB mode).
            return;
        case 7: current_writer().read_back(); return;
        case 8: current_writer().fill(); return;
        default: return;
    }
}

}  // namespace gittron
