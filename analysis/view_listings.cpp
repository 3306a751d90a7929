// LIST sub 7 (picture geometry), sub 8 (view direction) and sub 9 (colours).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

#include "analysis/model_listings.hpp"
#include "analysis/model_listings_internal.hpp"
#include "common/atom_table.hpp"
#include "common/device_kind.hpp"
#include "common/device_table.hpp"
#include "common/palette.hpp"
#include "common/parameter_block.hpp"
#include "common/scale_words.hpp"
#include "common/view_block.hpp"
#include "platform/record_format.hpp"
#include "shell/messages.hpp"
#include "shell/text_lines.hpp"
#include "structure/picture_scale.hpp"
#include "structure/view_transform.hpp"

namespace gittron {

namespace {

// Both packed limits belong to the span: 0 to 1023 makes 1024 pixels.
int32_t pixel_span(int32_t packed) { return limit_max(packed) - limit_min(packed) + 1; }

void pixel_line(const char* text, int32_t x_packed, int32_t y_packed) {
    RecordWriter w;
    w.lit(text).i(5, pixel_span(x_packed)).lit(" * ").i(5, pixel_span(y_packed));
    show_line(w.str());
}

// Largest and smallest x, y, z and z +- r over the visible atoms that are not pseudo atoms;
// stored as the model extent of the parameter block.
void show_model_extremes() {
    // The start values lie far outside the expected coordinates so that the first atom replaces
    // them. If no atom qualifies, they are listed and stored as they are.
    std::array<float, 4> high{-10000.0f, -10000.0f, -10000.0f, -10000.0f};
    std::array<float, 4> low{10000.0f, 10000.0f, 10000.0f, 10000.0f};
    const int32_t n = atoms_in_use();
    for (int32_t i = 1; i <= n; ++i) {
        if (element_of(i) == 1 || atom_table.colour_code[i] < 0) continue;
        const std::array<float, 3> p{atom_table.x[i], atom_table.y[i], atom_table.z[i]};
        for (std::size_t k = 0; k < 3; ++k) {
            high[k] = std::max(high[k], p[k]);
            low[k] = std::min(low[k], p[k]);
        }
        // The fourth column follows the spheres instead of the centres: an atom at z = 2 with
        // radius 1.5 reaches from 0.5 to 3.5.
        high[3] = std::max(high[3], p[2] + atom_table.radius[i]);
        low[3] = std::min(low[3], p[2] - atom_table.radius[i]);
    }
    show_line(" Max/Min values of Cartesian coordinates [A]");
    show_line(" (Current \"fragment\" without \"corners\"):");
    show_line(" ................X.........Y.........Z...........Z+R");
    for (const auto& [word, v] : {std::pair{" Max", high}, std::pair{" Min", low}}) {
        RecordWriter w;
        w.a(4, word).lit(":   ").f(10, 3, v[0]).f(10, 3, v[1]).f(10, 3, v[2]).x(4).f(10, 3, v[3]);
        show_line(w.str());
    }
    // Lows go to words 1 to 3 and highs to words 4 to 6. The Z+R column is only listed, not
    // stored.
    for (int k = 1; k <= 3; ++k) {
        parameters.model_extent[k] = low[static_cast<std::size_t>(k - 1)];
        parameters.model_extent[k + 3] = high[static_cast<std::size_t>(k - 1)];
    }
}

void show_scale_advice() {
    const ScaleWords& s = scale_words;
    // Limits, drawing areas and alternative factors are listed only when the program did not
    // choose scale and origo itself.
    if (s.automatic_scale_flag != 0) {
        show_line(" Scale factor and origo position calculated by program!");
        return;
    }
    show_line(" The current drawing area is defined by the limits:");
    {
        RecordWriter w;
        // The window limits are kept in picture coordinates; the conversion turns them into
        // positions measured from the lower left corner.
        w.f(8, 2, from_low_corner_x(parameters.window_x_lo)).f(8, 2, from_low_corner_x(parameters.window_x_hi));
        w.lit(" (X)    and").f(8, 2, from_low_corner_y(parameters.window_y_lo));
        w.f(8, 2, from_low_corner_y(parameters.window_y_hi)).lit(" (Y) cm.");
        show_line(w.str());
    }
    const int32_t areas = s.area_count;
    show_line(RecordWriter().lit(" Drawing may be generated on").i(3, areas).lit(" drawing areas.").str());
    if (areas > 1) {
        show_line(" Use the following commands to position the origo:");
        // Each drawing has its own command number, 1000 plus the drawing: the second is S O 1002.
        // At most four are written out.
        for (int32_t k = 1; k <= std::min(areas, 4); ++k)
            show_line(RecordWriter().i(3, k).lit(". Drawing:  S O").i(5, 1000 + k).str());
        if (areas > 4) show_line(" etc.");
    }
    show_line(" Alternative scale factors:");
    show_line(RecordWriter().lit(" Maximum for the same number of drawing areas:").f(8, 2, s.same_count_factor).str());
    show_line(RecordWriter().lit(" Maximum for next smaller number of dr. areas:").f(8, 2, s.fewer_count_factor).str());
}

// The normalised direction and its approximation by small numbers, between two brackets.
void show_direction(const char* heading, char open, char close, const Vector3& d, bool approximated_form) {
    show_line(heading);
    // The floor of 0.1 keeps a zero vector from dividing by zero. A vector shorter than that is
    // listed with a length below 1. Vector3 counts from 1, the local arrays from 0.
    const double length = std::max(std::sqrt(double(d[1]) * d[1] + double(d[2]) * d[2] + double(d[3]) * d[3]), 0.1);
    std::array<double, 3> v{d[1] / length, d[2] / length, d[3] / length};
    {
        RecordWriter w;
        w.x(1).a(1, std::string(1, open));
        for (double c : v) w.f(6, 3, c).x(1);
        w.a(1, std::string(1, close)).lit("   (exact, normalized)");
        show_line(w.str());
    }
    // A component is significant when it is not tiny and neither other one is more than 50
    // times larger.
    std::array<bool, 3> significant{};
    int count = 0;
    double largest = 0.0;
    for (std::size_t k = 0; k < 3; ++k) {
        const double m = std::fabs(v[k]);
        // For (0.01, 0.6, 0.8) the first component is dropped, because 0.6 and 0.8 are both more
        // than 50 times 0.01, that is 0.5. The largest component can fail only the test for tiny
        // values.
        significant[k] = m >= 0.000001;
        for (std::size_t j = 0; j < 3; ++j)
            if (j != k && std::fabs(v[j]) > 50.0 * m) significant[k] = false;
        if (significant[k]) {
            ++count;
            largest = std::max(largest, m);
        }
    }
    // Components that are not significant stay 0. If none is, the division by largest, which is
    // then still 0, is never reached.
    std::array<double, 3> a{};
    for (std::size_t k = 0; k < 3; ++k) {
        if (!significant[k]) continue;
        // Scaling by the largest significant component makes that one 1 or -1 and keeps the
        // ratios: (0.447, 0, 0.894) becomes (0.5, 0, 1).
        a[k] = count == 1 ? (v[k] < 0 ? -1.0 : 1.0) : v[k] / largest;
    }
    RecordWriter w;
    w.x(1).a(1, std::string(1, open));
    if (approximated_form) {
        for (double c : a) w.f(6, 1, c).x(1);
        w.a(1, std::string(1, close)).lit("   (approximated)");
    } else {
        w.f(5, 1, a[0]).f(6, 1, a[1]).f(6, 1, a[2]).a(1, std::string(1, close));
    }
    show_line(w.str());
}

// Each name is padded to five characters, so that with a five-character prefix it fills the ten
// columns of the colour list.
constexpr const char* kColourNames[] = {" Grey", "  Red", "Green", " Blue", "Yellw",
                                        "Brown", "Magnt", "Ornge", " Cyan", "Yellw"};

}  // namespace

// Moves a picture coordinate from the frame's low edge to the device's lower left corner: with a
// low edge of -10 and a corner at 1, the value -4 becomes 7.
float from_low_corner_x(float v) { return v + device_table.frame.lower_left_x - parameters.frame_low_x; }
float from_low_corner_y(float v) { return v + device_table.frame.lower_left_y - parameters.frame_low_y; }

void list_picture_geometry() {
    show_line(" Pixel resolution ...");
    pixel_line(" of graphics window (including GUI)  : ", device_table.window_x_limit, device_table.window_y_limit);
    const DeviceEntry& screen = device_table.entry[kScreenDevice];
    pixel_line(" of drawing area (screen [device  1]): ", screen.x_limit, screen.y_limit);
    const int32_t d = device_table.device_number;
    // The current device gets a line of its own only if it is not the screen, already listed
    // above, and its kind is known.
    if (!screen_entry_selected() && selected_device_kind() != DeviceKind::unknown) {
        RecordWriter w;
        w.lit(" of drawing area (current device [").i(1, d).lit("]): ");
        w.i(5, pixel_span(device_table.entry[d].x_limit)).lit(" * ").i(5, pixel_span(device_table.entry[d].y_limit));
        show_line(w.str());
    }
    // The pixel sizes do not depend on a model; everything after this point does.
    if (atoms_in_use() == 0) return;
    // Besides listing the extremes this stores the model extent, and it does so before FACBER and
    // ORGBER run.
    show_model_extremes();
    FACBER(1);
    int areas = -1;
    ORGBER(areas);
    // The sizes and factors printed from here on are read after FACBER and ORGBER have been
    // called, so keep the listing behind those calls.
    const ScaleWords& s = scale_words;
    RecordWriter w;
    w.lit(" Size: ").f(6, 2, s.picture_size_x).lit(" (X) *").f(6, 2, s.picture_size_y);
    w.lit(" (Y) cm / MgF Model =").f(6, 2, scale_factor());
    show_line(w.str());
    const bool automatic = s.automatic_scale_flag != 0;
    show_scale_advice();
    if (!automatic) WROUT(-1);
    FACBER(2);
}

void list_view_direction() {
    if (atoms_in_use() == 0) return;
    // Without the four cell corners, or with a flat cell, there is no lattice to refer to.
    if (!cell_corners_usable()) {
        WRITS(kMessageNoInformation);
        return;
    }
    TransformationReference& ref = view_block.reference;
    TRANSF(transf::viewing_axis_in_lattice);
    // Copied at once, because the next TRANSF call returns its result in the same reference
    // vector.
    const Vector3 direction = ref.vector;
    TRANSF(transf::plane_facing_viewer);
    const Vector3 miller = ref.vector;
    // Square brackets mark a lattice direction and round ones a plane, as is usual in
    // crystallography.
    show_direction(" Direction Symbol of Negative View Direction:", '[', ']', direction, true);
    show_direction(" Miller Index of Negative View Direction:", '(', ')', miller, true);
}

void list_colours(int32_t n) {
    const ColourTables& t = colour_tables;
    // Zero or a negative number asks for the table of all main colours; a positive one shows the
    // lightness ramp of a single colour.
    if (n <= 0) {
        show_line("      * Some     :                    (Blue-)");
        show_line("      * Special  :  (Magnt)  60        0/360       300 (Cyan)");
        show_line("      * Hue      :   (Red)  120         180        240 (Green)");
        show_line("      * Values   :                    (Yellw)");
        WROUT(-1);
        show_line("      Hue and Saturation values for the first 13 main colours:");
        show_line("           --- Current ---            --- Default ---");
        show_line(" .........No....Hue....Sat...........No....Hue....Sat.......[Colour]");
        for (int32_t k = 1; k <= kMainColourTable; ++k) {
            std::string name;
            // Colours 1 to 9 take the plain names in order. Colour 10 is the greyed form of the
            // last name, and from 11 on the greyed forms start again at the second name, so 11 is
            // Grey-Red.
            if (k <= 9) name = std::string(5, ' ') + kColourNames[k - 1];
            else if (k == 10) name = std::string("Grey-") + kColourNames[9];
            else name = std::string("Grey-") + kColourNames[k - 10];
            RecordWriter w;
            w.lit(" SET HUE").i(4, k).x(1);
            // A star after the current value marks a hue or saturation that differs from its
            // default.
            w.i(6, t.hue[k]).a(1, t.hue[k] != t.default_hue[k] ? "*" : " ");
            w.i(6, t.saturation[k]).a(1, t.saturation[k] != t.default_saturation[k] ? "*" : " ");
            w.x(4).lit(":").x(3).i(4, k).i(7, t.default_hue[k]).i(7, t.default_saturation[k]);
            w.x(3).lit("[").a(10, name).lit("]");
            show_line(w.str());
        }
        return;
    }
    // A number beyond the table shows the last main colour.
    const int32_t m = std::min(n, kMainColourTable);
    RecordWriter w;
    w.lit(" Main Colour no.").i(3, m).lit(":   Hue = ").i(3, t.hue[m]).lit("   Sat = ").i(3, t.saturation[m]);
    show_line(w.str());
    show_line(" Lightness values:");
    // Two records are filled side by side with four columns per step, so that each lightness value
    // stands under its step number.
    RecordWriter numbers, values;
    for (int32_t s = 1; s <= kRampLength; ++s) {
        numbers.i(4, s);
        values.i(4, t.ramp(m, s));
    }
    show_line(numbers.str());
    show_line(values.str());
}

}  // namespace gittron
