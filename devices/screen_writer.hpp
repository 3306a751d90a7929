// The screen as an output format: pictures drawn straight into the graphics window's
// framebuffer (device codes 0 to 2), with the palette, the background and clearing.
#pragma once

#include "devices/device_writer.hpp"

namespace gittron {

class ScreenWriter final : public DeviceWriter {
public:
    void begin() const override;  // the whole palette sent (SETMAP(1))
    void move() const override;
    void draw() const override;
    void dot() const override;
    void colour() const override;
    void clear() const override;  // the drawing area, or the panel's picture while the panel is shown
    void palette_entry() const override;
    void background() const override;
    void read_back() const override;
    void fill() const override;
};

}  // namespace gittron
