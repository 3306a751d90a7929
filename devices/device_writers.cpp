// The writer table: the writer of each kind of device, one row per kind in the order of
// DeviceKind.
#include <array>
#include <cstddef>

#include "devices/colour_model.hpp"
#include "devices/device_writer.hpp"
#include "devices/hpgl_writer.hpp"
#include "devices/metafile.hpp"
#include "devices/postscript.hpp"
#include "devices/screen_writer.hpp"
#include "devices/windows_printer.hpp"

namespace gittron {

namespace {

// A code outside the table begins as the screen does (the palette is sent) and does
// nothing else.
class OffTableWriter final : public DeviceWriter {
public:
    void begin() const override { SETMAP(1); }
};

// The writers have static storage, so their addresses are constant expressions and kWriters can be
// built while compiling. The rows point at them and own nothing.
const ScreenWriter screen_writer;
const HpglWriter hpgl_writer;
const Pcl5Writer pcl5_writer;
const Hpgl2Writer hpgl2_writer;
const PostScriptWriter postscript_writer;
const MetafileWriter metafile_writer;
const PrinterWriter printer_writer;
const DeviceWriter no_writer;  // device 9: no output at all
const OffTableWriter off_table_writer;

struct WriterRow {
    DeviceKind kind;
    const DeviceWriter* writer;
};

constexpr std::array<WriterRow, kDeviceKinds> kWriters = {{
    {DeviceKind::screen, &screen_writer},
    {DeviceKind::hpgl, &hpgl_writer},
    {DeviceKind::pcl5, &pcl5_writer},
    {DeviceKind::hpgl2, &hpgl2_writer},
    {DeviceKind::postscript, &postscript_writer},
    {DeviceKind::metafile, &metafile_writer},
    {DeviceKind::printer, &printer_writer},
    {DeviceKind::none, &no_writer},
    {DeviceKind::unknown, &off_table_writer},
}};

// Compares each row's kind with its index while compiling. kWriterOfKind is filled by row number,
// so a misplaced row would give one kind the writer of another; the assertion below turns that
// into a build error.
constexpr bool rows_in_kind_order() {
    for (std::size_t i = 0; i < kWriters.size(); ++i) {
        if (static_cast<std::size_t>(kWriters[i].kind) != i) return false;
    }
    return true;
}
static_assert(rows_in_kind_order(), "the writer table has one row per kind, in the order of DeviceKind");

}  // namespace

// Indexed by kind. constinit has it ready before any dynamic initialisation runs. An entry left
// out would be a null pointer and not an error, hence the assertion on the count.
constinit const DeviceWriter* const kWriterOfKind[kDeviceKinds] = {
    kWriters[0].writer, kWriters[1].writer, kWriters[2].writer, kWriters[3].writer, kWriters[4].writer,
    kWriters[5].writer, kWriters[6].writer, kWriters[7].writer, kWriters[8].writer,
};
static_assert(kDeviceKinds == 9, "one entry per row of the writer table");

#define GITTRON_WRITER_OF_CODE(c) kWriters[static_cast<std::size_t>(kind_of_device_code(c))].writer
// Indexed by device code: the step from code to kind is done while compiling, and a lookup is one
// array access. Valid indexes are 0 to kNoDevice, so a caller must bring other codes into that
// range first.
constinit const DeviceWriter* const kWriterOfCode[kNoDevice + 1] = {
    GITTRON_WRITER_OF_CODE(0), GITTRON_WRITER_OF_CODE(1), GITTRON_WRITER_OF_CODE(2), GITTRON_WRITER_OF_CODE(3),
    GITTRON_WRITER_OF_CODE(4), GITTRON_WRITER_OF_CODE(5), GITTRON_WRITER_OF_CODE(6), GITTRON_WRITER_OF_CODE(7),
    GITTRON_WRITER_OF_CODE(8), GITTRON_WRITER_OF_CODE(9),
};
#undef GITTRON_WRITER_OF_CODE
static_assert(kNoDevice == 9, "one entry per device code");

}  // namespace gittron
