#include "common/panel_state.hpp"
#include "devices/device_layer.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/blocks.hpp"
#include "common/control_block.hpp"
#include "common/device_table.hpp"
#include "common/palette.hpp"
#include "common/parameter_block.hpp"
#include "devices/colour_model.hpp"
#include "devices/colour_steps.hpp"
#include "devices/device_selection.hpp"
#include "devices/hpgl_reader.hpp"
#include "devices/hpgl_writer.hpp"
#include "devices/metafile.hpp"
#include "devices/windows_printer.hpp"
#include "devices/postscript.hpp"
#include "devices/screen_surface.hpp"
#include "devices/text_area.hpp"
#include "platform/window.hpp"
#include "shell/command_reader.hpp"
#include "shell/text_lines.hpp"
#include "shell/unbuilt_services.hpp"
#include "shell/hooks.hpp"

namespace gittron {

GITTRON_BLOCK(DeviceLayerState, device_layer);

namespace {

bool is_screen_code(int32_t d) { return d <= 2 || d > 9; }

int32_t trunc_int(float v) {
    // Device coordinates fit an int; anything beyond is pinned to keep the conversion defined.
    if (!(v > -2.0e9f)) return -2000000000;
    if (!(v < 2.0e9f)) return 2000000000;
    return static_cast<int32_t>(v);
}

int clamp_index(int32_t index) { return std::clamp<int32_t>(index, 0, kPaletteEntries - 1); }

std::uint32_t palette_rgb(int32_t index) {
    return static_cast<std::uint32_t>(palette.packed[clamp_index(index) + 1]);
}

// Preview position of a device point on the screen.
int32_t preview_x(float x) {
    const MonitorPreview& p = device_table.preview;
    return trunc_int(static_cast<float>(trunc_int(x)) / p.factor + static_cast<float>(p.x_min));
}
int32_t preview_y(float y) {
    const MonitorPreview& p = device_table.preview;
    return trunc_int(static_cast<float>(trunc_int(y)) / p.factor + static_cast<float>(p.y_min));
}

// Screen line in device pixels (y upwards) in the current colour; the pen moves there.
void screen_line_to(int32_t x2, int32_t y2) {
    surface_line(device_layer.pen_x, screen_row(device_layer.pen_y), x2, screen_row(y2),
                 palette_rgb(device_layer.colour_index));
    device_layer.pen_x = x2;
    device_layer.pen_y = y2;
}

void screen_dot(int32_t x, int32_t y) { surface_dot(x, screen_row(y), palette_rgb(device_layer.colour_index)); }

// The plot-file writer of device code d for a move or draw.
void write_pen_move(int32_t d) {
    switch (d) {
        case kCodeHpgl:
        case kCodePcl5: HPPLT(); break;
        case kCodeHpgl2: PPLT(); break;
        case kCodePostScript: PSPLT(); break;
        case kCodeMetafile: WMFPLT(); break;
        default: break;
    }
}

// Closes the plot file of device number (or code) d.
void close_plot_file(int32_t d) {
    if ((d >= 3 && d <= 5) || d > 9) {
        HPEND();
        if (device_table.windows_printer == 8) WINPRT(4);
    } else if (d == 6) {
        PSEND();
    } else if (d == 7) {
        WMFEND();
    } else if (d == 8) {
        HPEND();
        WINPRT(4);
    }
}

// The window library's switch to text mode: nothing to do on our framebuffer; the window
// simply stays as it is. Counted so that callers can be checked.
void text_mode() {
    ++device_layer.text_mode_calls;
    graphics_update();
}

// Palette read from the file and replayed onto the screen.
void replay_plot_file(int32_t d) {
    if (d == 6) PSRED(0);
    else if (d == 7) WMFRED(0);
    else HPRED(0);
}

bool soft_redraw_requested() {
    return command_reader.command_variant_flag != 0 && command_reader.command_letters[2] == 2;
}

// Clears the drawing area of the screen entry to the background colour.
void clear_drawing_area() {
    if (parameters.clear_switch == 0) return;
    const DeviceEntry& s = device_table.entry[device_table.screen_device];
    const int x0 = limit_min(s.x_limit), x1 = limit_max(s.x_limit);
    const int r0 = window_y_max() - limit_max(s.y_limit), r1 = window_y_max() - limit_min(s.y_limit);
    if (soft_redraw_requested()) {
        TXTWDW(1);
        SBSOFT(x0, x1, r0, r1, device_layer.kept_background);
        TXTWDW(0);
        command_reader.command_variant_flag = 0;
        return;
    }
    text_lines.line_counter = 0;
    text_lines.widest_text_column = 0;
    parameters.text_area_saved = 0;
    fill_rect(x0, r0, x1, r1, palette_rgb(0));
    graphics_update();
    TXTWDW(0);
}

// Background from the colour entry (screen devices).
void set_background() {
    int r = std::clamp(pen.entry_r, 0, 255), g = std::clamp(pen.entry_g, 0, 255), b = std::clamp(pen.entry_b, 0, 255);
    if (std::max({r, g, b}) == 0) {
        r = g = b = 2;
    } else if (std::min({r, g, b}) == 255) {
        r = g = b = 253;
    } else {
        const int n = std::min(parameters.palette_size, kPaletteEntries);
        for (int i = 3; i <= n; ++i) {
            if (std::abs(palette.red[i] - r) <= 2 && std::abs(palette.green[i] - g) <= 2 &&
                std::abs(palette.blue[i] - b) <= 2) {
                r = std::min(r + 1, 255);
                g = std::max(g - 2, 0);
                b = std::min(b + 1, 255);
                break;
            }
        }
    }
    if (soft_redraw_requested()) {
        const int32_t kept = palette.packed[1];
        RGBTST();
        device_layer.kept_background = kept;
    }
    store_palette_entry(0, r, g, b);
    if (pen.entry_index < 0 || control_block.rotation_state != 0) return;
    clear_drawing_area();
}

// Colour-to-index map: open addressing over 512 slots, rebuilt when the palette changes.
struct ColourMap {
    static constexpr int kSlots = 512;
    std::array<std::uint32_t, kSlots> key{};
    std::array<std::int16_t, kSlots> value{};
    int32_t version = -1;

    static std::size_t slot_of(std::uint32_t rgb) { return (rgb * 2654435761u) >> 23; }

    void rebuild() {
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

int screen_row(int y) { return window_y_max() - y; }

void store_palette_entry(int index, int r, int g, int b) {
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
    if (palette.packed[index + 1] != packed) {
        palette.packed[index + 1] = packed;
        ++palette.version;
    }
}

int palette_index_of(std::uint32_t rgb) { return colour_map.find(rgb & 0xFFFFFFu); }

void INTEP(PictureControl control) {
    const int op = static_cast<int>(control);
    int a = std::abs(op);
    if (a == 0 || a > 9) a = 1;
    const int32_t d = pen.device_code;
    switch (a) {
        case 1:
            if (is_screen_code(d)) {
                SETMAP(1);
            } else if (d >= 3 && d <= 7) {
                if (d <= 5) HPINI(0);
                else if (d == 6) PSINI(0);
                else WMFINI(0);
                if (control_block.status == 0) MONIT(0);
            }
            return;
        case 2: {
            bool ending_done = false;
            if (d >= 3 && d <= 8) {
                close_plot_file(d);
                if (op >= 0) return;
                ending_done = true;
            }
            text_mode();
            if (op < 0) {
                if (ending_done) return;
            }
            const int32_t open = parameters.open_plot_file_device;
            if (open >= 3) close_plot_file(open);
            return;
        }
        case 3:
            if (d >= 3 && d <= 7) {
                if (d <= 5) HPINI(op);
                else if (d == 6) PSINI(op);
                else WMFINI(op);
                if (control_block.status == 0 && op > 0) MONIT(0);
            }
            return;
        case 4:
        case 5:
        case 6: {
            if (d < 3 || d > 7) return;
            int32_t word = a - 4;
            if (d <= 5) HPERS(word);
            else if (d == 6) PSERS(word);
            else WMFERS(word);
            if (word == 0) {
                MONIT(0);
                replay_plot_file(d);
            }
            return;
        }
        case 7:
            if (d >= 3 && d <= 5) HPMARK();
            else if (d == 6) PSMARK();
            else if (d == 7) WMFMRK();
            graphics_update();
            return;
        case 8:
            if (d == kCodePcl5) HPPCL5(op);
            return;
        case 9: {
            const int flag = op < 0 ? 1 : 0;
            if (d == kCodeHpgl2) PEMPTY(flag);
            else if (d == kCodePostScript) PSEMPT(flag);
            else if (d == kCodeMetafile && flag == 1) WMFEMP(1);
            return;
        }
        default: return;
    }
}

void MOVEP() {
    const int32_t d = pen.device_code;
    if (d >= 0 && d <= 2) {
        device_layer.pen_x = trunc_int(pen.move_x);
        device_layer.pen_y = trunc_int(pen.move_y);
    } else if (d >= 3 && d <= 7) {
        pen.pen_word = 1;
        write_pen_move(d);
        device_layer.pen_x = preview_x(pen.move_x);
        device_layer.pen_y = preview_y(pen.move_y);
    } else if (d == 8) {
        device_layer.printer_x = trunc_int(pen.move_x);
        device_layer.printer_y = trunc_int(pen.move_y);
        device_layer.pen_x = preview_x(pen.move_x);
        device_layer.pen_y = preview_y(pen.move_y);
    }
}

void DRAWP() {
    const int32_t d = pen.device_code;
    if (d >= 0 && d <= 8) ++device_layer.lines_drawn;
    if (d >= 0 && d <= 2) {
        screen_line_to(trunc_int(pen.draw_x), trunc_int(pen.draw_y));
    } else if (d >= 3 && d <= 7) {
        pen.pen_word = 0;
        write_pen_move(d);
        screen_line_to(preview_x(pen.draw_x), preview_y(pen.draw_y));
    } else if (d == 8) {
        // The printer page: its own y limit, the colour of the palette entry.
        const int32_t x2 = trunc_int(pen.draw_x), y2 = trunc_int(pen.draw_y);
        const int32_t yd = device_table.entry[std::clamp(device_table.device_number, 1, kDeviceEntries)].y_limit;
        const int previous = selected_region();
        if (select_region(3)) {
            draw_line(device_layer.printer_x, yd - device_layer.printer_y, x2, yd - y2,
                      palette_rgb(device_layer.colour_index));
            select_region(previous);
        }
        device_layer.printer_x = x2;
        device_layer.printer_y = y2;
    }
}

void SDOTP() {
    const int32_t d = pen.device_code;
    if (d >= 0 && d <= 2) {
        screen_dot(trunc_int(pen.draw_x), trunc_int(pen.draw_y));
    } else if (d == kCodePcl5 || d == kCodeHpgl2) {
        // The HP-GL/2 preview dot is placed as the PCL 5 one, at the draw point's preview.
        screen_dot(preview_x(pen.draw_x), preview_y(pen.draw_y));
    }
}

void NEWCOL() {
    const int32_t d = pen.device_code;
    if ((d >= 0 && d <= 2) || d == kCodePrinter) {
        device_layer.colour_index = pen.pen_word;
    } else if (d == kCodeHpgl) {
        HPCLR();
        int32_t n = pen.pen_word;
        GRAJ(n);
        pen.pen_word = n;
        device_layer.colour_index = pen.pen_word;
    } else if (d == kCodeHpgl2 || d == kCodePostScript || d == kCodeMetafile) {
        if (d == kCodeHpgl2) PCLR();
        else if (d == kCodePostScript) PSCLR();
        else WMFCLR();
        device_layer.colour_index = pen.pen_word;
    }
}

void GRAFTM(GraphicsService service) {
    int a = std::abs(static_cast<int>(service));
    if (a == 0 || a > 8) a = 1;
    const int32_t d = pen.device_code;
    switch (a) {
        case 1:
            if (device_layer.graphics_open != 0) std::printf("### GRAFTM(1): not closed!\n");
            device_layer.graphics_open = 1;
            return;
        case 2:
            if (device_layer.graphics_open == 0) std::printf("### GRAFTM(2): not opened!\n");
            device_layer.graphics_open = 0;
            graphics_update();
            return;
        case 3:
            text_lines.line_counter = 0;
            text_lines.widest_text_column = 0;
            parameters.text_area_saved = 0;
            if (d <= 2) {
                if (panel_state.panel_active != 0) {
                    TXTWDW(0);
                    hooks.SURFAC(19);  // only the picture area: the panel stays
                } else {
                    clear_drawing_area();
                }
            }
            return;
        case 4:
            if ((d >= 0 && d <= 2) || d == kCodePrinter) {
                if (pen.entry_index == 0) {
                    pen.entry_index = -1;
                    if (d <= 2) set_background();
                    return;
                }
                store_palette_entry(pen.entry_index, pen.entry_r, pen.entry_g, pen.entry_b);
            } else if (d == kCodeHpgl2) {
                PPAL();
            } else if (d == kCodePostScript) {
                PSPAL();
            }
            return;
        case 5:
            if (d <= 2) set_background();
            return;
        case 6:
            // The palette lives in our own arrays; pixels keep their colours (RGB mode).
            return;
        case 7:
            if ((d >= 0 && d <= 2) || d == kCodeMetafile) {
                const int index = std::clamp(pen.entry_index, 0, kPaletteEntries - 1);
                const std::size_t i = static_cast<std::size_t>(index) * 3;
                pen.entry_r = palette.bytes[i];
                pen.entry_g = palette.bytes[i + 1];
                pen.entry_b = palette.bytes[i + 2];
                if (index == 0) {
                    if (pen.entry_r == 253 && pen.entry_g == 253 && pen.entry_b == 253) {
                        pen.entry_r = pen.entry_g = pen.entry_b = 255;
                    } else if (pen.entry_r == 2 && pen.entry_g == 2 && pen.entry_b == 2) {
                        pen.entry_r = pen.entry_g = pen.entry_b = 0;
                    }
                }
            }
            return;
        case 8:
            if (d <= 2) {
                const std::uint32_t rgb = pen.pen_word == 0 ? palette_rgb(0) : palette_rgb(pen.pen_word);
                fill_rect(trunc_int(pen.move_x), screen_row(trunc_int(pen.move_y)), trunc_int(pen.draw_x),
                          screen_row(trunc_int(pen.draw_y)), rgb);
            }
            return;
        default: return;
    }
}

}  // namespace gittron
