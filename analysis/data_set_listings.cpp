// LIST sub 5 (file names and device) and sub 6 (data set, cell, counts and element
// parameters).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

#include "analysis/formula_elements.hpp"
#include "analysis/listing_hooks.hpp"
#include "analysis/listing_pager.hpp"
#include "analysis/model_listings.hpp"
#include "analysis/model_listings_internal.hpp"
#include "analysis/parameter_changer.hpp"
#include "common/atom_table.hpp"
#include "common/bond_table.hpp"
#include "common/device_kind.hpp"
#include "common/device_table.hpp"
#include "common/element_table.hpp"
#include "common/file_name_block.hpp"
#include "common/model_dataset.hpp"
#include "devices/text_area.hpp"
#include "platform/record_format.hpp"
#include "shell/character_table.hpp"
#include "shell/command_reader.hpp"
#include "shell/messages.hpp"
#include "shell/text_lines.hpp"
#include "structure/atom_flags.hpp"
#include "structure/dataset_reader.hpp"
#include "structure/view_transform.hpp"

namespace gittron {

namespace {

// The position is the device number minus 1, so the blank second entry has to stay to keep the
// later texts on their numbers: device 3 takes the third text, "HP-GL for HP plotters".
constexpr const char* kDeviceDescriptions[] = {
    "the computer screen",          "",
    "HP-GL for HP plotters",        "HP-PCL 5 for b/w HP printers",
    "HP-GL/2 for some HP printers", "EPS / Postscript",
    "MS-Win Metafile (WMF)",        "MS-Windows Printer"};
constexpr const char* kPaperWords[] = {"MET A4", "MET A3", "Letter A", "Letter B"};
constexpr const char* kResolutionWords[] = {"Low/normal", "  enhanced", " more enh."};

template <int N>
std::string trimmed(const FixedText<N>& t) {
    return std::string(t.slice(1, t.length()));
}

// A name slot line: the slot's prefix (cut at 48 characters with "... ") and suffix.
void show_slot(int32_t slot, int32_t category, std::string_view prefix, std::string_view suffix) {
    RecordWriter w;
    // Slot 0 marks a category with a single name. Three blanks take the place of the slot number,
    // so the columns stay in line.
    if (slot > 0) w.i(3, slot); else w.x(3);
    w.lit("(").i(2, category).lit(") ").lit("Px,Sx: ");
    // A prefix of exactly 48 characters is shown whole; from 49 on it is cut and the dots fill the
    // next field. That field is four wide in both cases, so the suffix keeps its column.
    w.a(48, prefix.substr(0, 48)).a(4, prefix.size() > 48 ? "... " : "").x(1).a(10, suffix);
    show_line(w.str());
}

// Lines of one file category; false when the user stopped the listing at a pause.
bool show_category(int32_t k) {
    const FileNameBlock& names = file_name_block;
    int32_t slots = 1;
    if (k == kXtalDat) slots = kFormatRows;
    if (k == kPrinter || k == kSaveImg) slots = 5;
    // The word is cleared first so that a value left by an earlier answer is not taken as a stop
    // at this pause.
    answer_word() = 0;
    // The count covers the heading and its slot lines, passed as a negative number: -2 for a
    // category with one name, -6 for the printer. It has to match what is printed below.
    TXTSV(-(slots + 1));
    if (answer_word() != 0) return false;
    RecordWriter head;
    head.x(1).a(7, names.category_names[k].view()).lit(" File: ").a(62, trimmed(names.full_names[k]));
    show_line(head.str());
    if (k == kXtalDat) {
        for (int32_t s = 1; s <= kFormatRows; ++s)
            show_slot(s, k, names.format_prefixes[s].slice(1, names.format_prefix_lengths[s]),
                      names.format_extensions[s].slice(1, names.format_extension_lengths[s]));
    } else if (k == kPrinter || k == kSaveImg) {
        // The device extensions (entries 1-5) or the picture-file extensions (6-10).
        const int32_t base = k == kPrinter ? 0 : 5;
        // Only the first slot has a stored name to show; slots 2 to 5 list just their extension
        // behind an empty prefix.
        for (int32_t s = 1; s <= 5; ++s)
            show_slot(s, k, s == 1 ? names.stored_names[k].slice(1, names.stored_name_lengths[k]) : "",
                      names.extension_table[base + s].slice(1, names.extension_lengths[base + s]));
    } else {
        show_slot(0, k, names.stored_names[k].slice(1, names.stored_name_lengths[k]),
                  names.stored_extensions[k].slice(1, names.stored_extension_lengths[k]));
    }
    return true;
}

// Counts of the data-set listing, for real atoms [0] and pseudo atoms [1].
struct AtomCounts {
    // Corner atoms are in none of these pairs, only in corners. Each other atom is either covalent
    // or ionic, so those two add up to atoms; the remaining pairs can overlap.
    std::array<int32_t, 2> atoms{}, visible{}, negative_flags{}, plane{}, line{}, covalent{}, ionic{}, expand{};
    int32_t corners = 0, bonds = 0, edges = 0, highest_group = 0;
};

// One pass over the atoms and one over the bonds. Corner atoms leave the loop early, so their
// flags, colour and group number affect no other count, highest_group included.
AtomCounts count_atoms() {
    AtomCounts c;
    const int32_t n = atoms_in_use();
    for (int32_t i = 1; i <= n; ++i) {
        if (element_of(i) == 1) {
            ++c.corners;
            continue;
        }
        // The radius alone decides: an atom below 0.001 is counted as a pseudo atom, whatever its
        // element.
        const std::size_t k = atom_table.radius[i] >= 0.001f ? 0 : 1;
        const int32_t flags = atom_table.flag_word[i];
        ++c.atoms[k];
        if (atom_table.colour_code[i] > 0) ++c.visible[k];
        if (flags < 0) ++c.negative_flags[k];
        if (flag_is_set(flags, kFlagPlane)) ++c.plane[k];
        if (flag_is_set(flags, kFlagLine)) ++c.line[k];
        if (flag_is_set(flags, kFlagIonic)) ++c.ionic[k]; else ++c.covalent[k];
        if (flag_is_set(flags, kFlagExpand)) ++c.expand[k];
        // The sign of the label code is a selection mark, so it is removed before the division
        // that leaves the group number.
        c.highest_group = std::max(c.highest_group, std::abs(atom_table.label_code[i]) / kGroupFactor);
    }
    // A bond is an edge when its first atom is a cell corner; the second atom is not looked at.
    // The range test comes before element_of, and a bond whose first atom is out of range counts
    // as an ordinary bond.
    for_each_bond([&](int32_t b) {
        const int32_t first = bond_first_atom(bond_table.bond_code[b]);
        if (first >= 1 && first <= n && element_of(first) == 1) ++c.edges; else ++c.bonds;
    });
    return c;
}

// A count with the matching pseudo-atom count as (' +',I4) when that is not 0.
void count_field(RecordWriter& w, const std::array<int32_t, 2>& v) {
    w.i(5, v[0]);
    // The six blanks are as wide as " +" with its four digits, so the next label starts in the
    // same column with or without pseudo atoms.
    if (v[1] != 0) w.lit(" +").i(4, v[1]); else w.x(6);
}

// (1X,A10,I5,A6,5X,A9,I5,A6,5X,A9,I5,A6): three labelled counts.
void count_line(const std::array<const char*, 3>& labels, const std::array<std::array<int32_t, 2>, 3>& counts) {
    RecordWriter w;
    w.x(1);
    for (std::size_t k = 0; k < 3; ++k) {
        if (k > 0) w.x(5);
        w.lit(labels[k]);
        count_field(w, counts[k]);
    }
    show_line(w.str());
}

// The last two digits of the code are the number of the first letter and the hundreds that of the
// second: 1203 gives letter 3 as a capital and letter 12 in lower case. Without a second letter a
// blank follows, so the text is two characters long either way.
std::string symbol_text(int32_t code) {
    std::string s(1, upper_letter(code % 100));
    s += code / 100 != 0 ? lower_letter(code / 100) : ' ';
    return s;
}

// Element parameters of the model's elements: those of the element table first, then the
// others (the ones FORMEL cannot name).
bool list_element_parameters() {
    // FORMEL fills formula_list, and its entries are copied to local arrays before any output.
    // Each row then scans the whole atom table for its symbol code, which is why an element
    // without an atomic number needs its code from the work list.
    int32_t count = 0;
    FORMEL(count, 0);
    // FORMEL puts carbon and hydrogen first; its other entries follow its work list in order.
    int32_t leading = 0;
    // Carbon and hydrogen can only be the first two entries, so no more are tested. The count is
    // the shift between the two lists: with both present, entry 5 of the formula belongs to work
    // code 3.
    for (int32_t k = 1; k <= std::min(count, 2); ++k)
        if (formula_list.atomic_number[k] == 6 || formula_list.atomic_number[k] == 1) ++leading;
    std::array<int32_t, kFormulaLimit> codes{};
    std::array<int32_t, kFormulaLimit> numbers{};
    for (int32_t k = 1; k <= count; ++k) {
        const int32_t z = formula_list.atomic_number[k];
        numbers[static_cast<std::size_t>(k - 1)] = z;
        codes[static_cast<std::size_t>(k - 1)] = z != 0 ? element_table.symbol_code[z] : formula_list.work_code[k - leading];
    }
    show_line(" Default parameters  for the different elements in the model:");
    show_line(" Type...Number.+.Pseud......R(VdW).....R(ion)......Colour....DarkFunc");
    // The row count starts at 16, so the first pause comes after 6 elements and later ones after
    // 22.
    int32_t lines = 16;
    const int32_t n = atoms_in_use();
    for (int pass = 0; pass < 2; ++pass) {
        for (int32_t k = 0; k < count; ++k) {
            const int32_t z = numbers[static_cast<std::size_t>(k)];
            // The first pass lets through the entries with an atomic number, the second those
            // without; the order within each pass stays that of FORMEL.
            if ((pass == 0) != (z != 0)) continue;
            const int32_t code = codes[static_cast<std::size_t>(k)];
            int32_t real = 0, pseudo = 0;
            for (int32_t i = 1; i <= n; ++i) {
                if (element_of(i) != code) continue;
                if (atom_table.radius[i] > 0.001f) ++real; else ++pseudo;
            }
            // The word holds two radii in thousandths, the first times 10000. The value for
            // elements without a table entry, 22000800, splits into 2200 and 800 and prints as
            // 2.200 and 0.800. The sign is no part of the radii and is printed as the character
            // after them.
            const int32_t packed = z != 0 ? element_table.packed_radii[z] : 22000800;
            const int32_t colour = z != 0 ? element_table.colour_code[z] : 1;
            const int32_t magnitude = std::abs(packed);
            RecordWriter w;
            w.x(1).a(2, symbol_text(code)).i(11, real).i(8, pseudo);
            w.f(12, 3, (magnitude / 10000) / 1000.0).f(10, 3, (magnitude % 10000) / 1000.0);
            // The colour word is split at 1000 without its sign: the default 1 prints as colour 0
            // and dark function 1.
            w.a(1, packed < 0 ? "-" : "+").i(12, std::abs(colour) / 1000).i(12, std::abs(colour) % 1000);
            show_line(w.str());
            if (++lines >= 22) {
                lines = 0;
                if (!listing_goes_on()) return false;
            }
        }
    }
    return true;
}

// The file the model was read from last: an own data set, else a crystal data set.
std::string last_loaded_input() {
    const FileNameBlock& names = file_name_block;
    return trimmed(names.full_names[names.full_names[kInpData].blank() ? kXtalDat : kInpData]);
}

}  // namespace

// The categories come first, in a fixed order of their own, then the single names and the device.
// A stop at a pause in the categories ends the whole listing, device lines included. Printer names
// are left out for the screen, and picture-file names for every other device.
void list_files_and_device() {
    WROUT(-1);
    show_line(" Currently Stored File Names (Px=Praefix, Sx=Suffix):");
    const DeviceKind kind = selected_device_kind();
    const bool screen = kind == DeviceKind::screen;
    for (int32_t k : {1, 2, 3, 4, 9, 6, 5, 7, 8}) {
        if (k == kPrinter && screen) continue;
        if ((k == kSaveImg || k == kRestImg) && !screen) continue;
        if (!show_category(k)) return;
    }
    const FileNameBlock& names = file_name_block;
    const auto separated = [](const std::string& text) {
        WROUT(-1);
        show_line(text);
    };
    separated(" Wildcard file name (\"#\"): " + std::string(names.wildcard_name.slice(1, names.wildcard_length)));
    separated(" Last loaded Input file  : " + last_loaded_input());
    separated(" Current Echo file  name : " + trimmed(names.full_names[kEcho]));
    // The lower limit of 1 matters because the index is unsigned: a device number of 0 would wrap
    // at the subtraction below. A number past the end of the description table gets an empty text.
    const auto index = static_cast<std::size_t>(std::clamp(device_table.device_number, 1, kDeviceEntries));
    RecordWriter w;
    const char* description = index <= std::size(kDeviceDescriptions) ? kDeviceDescriptions[index - 1] : "";
    w.lit(" Current Graphics device : ").a(28, description);
    separated(w.str());
    if (panel_changer_words.black_white != 0) show_line(std::string(27, ' ') + "(black/white mode)");
    const PageCellView cells = listing_hooks.page_cells();
    // This line appears only when the page is divided. Column and row are printed as two adjoining
    // digits, so column 2, row 1 reads as 21.
    if (screen_entry_selected() && cells.cells_per_side > 1) {
        RecordWriter r;
        r.x(14).lit("Resolution :").i(2, cells.cells_per_side).lit(" times  (Frame ");
        r.i(1, cells.column).i(1, cells.row).lit(")");
        show_line(r.str());
    }
    if (!screen && kind != DeviceKind::none && kind != DeviceKind::unknown) {
        // The last digit chooses the paper and the tens the resolution: 13 gives "Letter A" and
        // "enhanced". A negative code counts as 0, which gives the first entry of both tables, and
        // digits beyond the tables take the last entry.
        const int32_t code = std::max(device_table.resolution_code, 0);
        const int32_t paper = std::clamp(std::max(code % 10, 1), 1, 4);
        const int32_t resolution = std::clamp(code / 10 + 1, 1, 3);
        show_line(std::string(14, ' ') + "Paper Size : " + kPaperWords[paper - 1]);
        show_line(std::string(14, ' ') + "Resolution : " + kResolutionWords[resolution - 1]);
        show_line(std::string(12, ' ') + "Printer file : " + trimmed(names.full_names[kPrinter]));
    }
}

// The stored cell is printed as the reader left it, while the second cell line is worked out anew
// from the corner atoms, so the two can differ. Without atoms the second line is skipped; with
// atoms but no usable corners a message replaces it. The element table comes last because it can
// be stopped at a pause, and nothing after it would be lost.
void list_data_set() {
    show_line(" Dataset File : " + last_loaded_input());
    {
        RecordWriter w;
        w.lit(" Dataset Title: ").a(60, reader_state.short_title.view());
        show_line(w.str());
    }
    {
        RecordWriter w;
        w.lit(" Current Text : ").a(60, command_reader.title_buffer.slice(1, 60));
        show_line(w.str());
    }
    {
        RecordWriter w;
        w.lit(" Data Set Cell Parameters:  ");
        for (int k = 1; k <= 3; ++k) w.f(7, 3, reader_state.crystal_cell[k]);
        w.x(2);
        // The angles are held in radians and shown in degrees: 1.5708 prints as 90.00.
        for (int k = 4; k <= 6; ++k) w.f(7, 2, reader_state.crystal_cell[k] * 57.2958);
        show_line(w.str());
    }
    if (atoms_in_use() > 0) {
        if (cell_corners_usable()) {
            // The edge vectors are read after this call, so the order matters. Their rows count
            // from 0 and their components from 1.
            TRANSF(-1);
            const auto& e = transform_words.edge;
            std::array<double, 3> length{};
            for (int r = 0; r < 3; ++r) length[r] = std::sqrt(e[r][1] * e[r][1] + e[r][2] * e[r][2] + e[r][3] * e[r][3]);
            // The lower limit on the product prevents a division by zero for an edge of no length,
            // which then shows 90 degrees. The clamp keeps rounding from pushing the cosine
            // outside the range of acos.
            const auto angle = [&](int p, int q) {
                const double dot = e[p][1] * e[q][1] + e[p][2] * e[q][2] + e[p][3] * e[q][3];
                return std::acos(std::clamp(dot / std::max(length[p] * length[q], 1e-12), -1.0, 1.0)) * 57.2958;
            };
            RecordWriter w;
            w.lit(" Crystlg. Cell Parameters:  ");
            for (double l : length) w.f(7, 3, l);
            // Each angle lies between the two edges it is not named after: alpha between the
            // second and third, beta between the first and third, gamma between the first and
            // second.
            w.x(2).f(7, 2, angle(1, 2)).f(7, 2, angle(0, 2)).f(7, 2, angle(0, 1));
            show_line(w.str());
        } else {
            WRITS(kMessageNoInformation);
        }
    }
    const AtomCounts c = count_atoms();
    {
        RecordWriter w;
        w.lit(" Atoms:").i(5, c.atoms[0]).lit(" (+").i(5, c.atoms[1]).lit(" Pseudos +").i(4, c.corners);
        w.lit(" Corners)").x(4).lit("Bonds:").i(5, c.bonds).lit(" (+").i(4, c.edges).lit(" Edges)");
        show_line(w.str());
    }
    // "Fragment" shows the atoms with a positive colour code and "Group $" those with a negative
    // flag word.
    count_line({"Fragment :", "Group $ :", "Covalent:"}, {c.visible, c.negative_flags, c.covalent});
    count_line({"L.S.Plane:", "L.S.Line:", "Ionic   :"}, {c.plane, c.line, c.ionic});
    {
        RecordWriter w;
        w.x(1).lit("EXpnd rgn:");
        count_field(w, c.expand);
        w.x(5).lit("The highest existing group no. is:").i(5, c.highest_group);
        show_line(w.str());
    }
    list_element_parameters();
}

}  // namespace gittron
