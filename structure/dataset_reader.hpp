// Data-set reader: READPD reads one structure data set of own cards (free-format card
// lines, and fixed-column AT and CO lines after a JVRS card) from the card input unit and
// has the model built from it; CRDECH shows the card being read; ACINT decodes the label
// of a fixed-column atom line.
#pragma once

#include <cstdint>

#include "common/blocks.hpp"
#include "common/fixed_array.hpp"
#include "common/fixed_text.hpp"

namespace gittron {

inline constexpr int32_t kShortTitleWidth = 60;
inline constexpr int32_t kScratchScanLimit = 10000;   // lines scanned in the card scratch file
inline constexpr int32_t kFillPointLimit = 99;
inline constexpr float kCoordinateLimit = 1.0e5f;      // larger coordinates are a syntax error

// Reader state: words that live from one READPD call to the next.
struct DataSetReaderState {
    int32_t card_line_number = 0;       // card lines read from files other than the scratch file
    int32_t data_set_counter = 0;       // data sets read since the last fresh one
    int32_t continuation_mark = 0;      // nonzero: the line part continues the current card
    int32_t label_syntax_switch = 0;    // 1: the serial stands apart from the element (ASSM B)
    int32_t connection_switch = 0;      // CONN and ZPAR cards are taken
    int32_t step_mode = 0;              // 1: every card line from a file is confirmed
    int32_t space_group_flag = 0;       // 0 none, 1 symbol looked up, -1 explicit operators
    int32_t setting_flag = 0;
    int32_t cell_seen = 0;
    int32_t title_seen = 0;
    int32_t packing_done = 0;
    int32_t no_packing = 0;
    int32_t packing_option = 0;
    int32_t pack_card_running = 0;      // a PACK card (not BOX, nor the automatic packing) packs
    int32_t automatic_packing = 0;
    int32_t first_atom_message = 0;
    int32_t first_bond_message = 0;
    int32_t block_atom_count = 0;       // atoms stored since the last symmetry card
    int32_t block_group = 0;            // group number of the current atom block
    int32_t pending_face_groups = 0;
    int32_t first_generator_index = 1;
    int32_t saved_card_input_unit = 11;
    int32_t fill_data_flag = 0;
    int32_t input_switch_mark = 0;      // 1 after the end of input or a pause card, 2 keyboard
    int32_t keyboard_data_mark = 0;
    int32_t attempted_at_start = 0;     // attempted atom count at the start of the data set
    int32_t keep_position_flag = 0;     // the rest of the work file becomes command input
    int32_t end_item_count = 0;
    int32_t current_card = -1;          // CardKind of the card being read, -1 none
    FixedArray<int32_t, 3> molecule_numbers{};
    FixedText<kShortTitleWidth> short_title;
    int32_t statement_start_column = 1;  // scan column where the current statement starts
    // Group number written on the atom card (C12'3), -1 none. Card values are reals, which
    // cannot hold group x 1,000,000 + serial exactly from group 17 on, so the group goes to
    // the model builder as the current group of this one atom instead.
    int32_t explicit_label_group = -1;

    // Call-code digits of the current call.
    int32_t keyboard_continuation = 0;
    int32_t input_format = 0;
    int32_t reading_mode = 0;
    int32_t append = 0;

    // Model at the start of the data set, put back when the data set is abandoned.
    int32_t saved_atom_count = 0;
    int32_t saved_bond_count = 0;
    int32_t saved_corner_count = 0;
    int32_t saved_edge_count = 0;
    int32_t saved_corner_state = 0;

    // Crystallographic cell of the last fresh CELL card: a, b, c and the angles (radians).
    FixedArray<float, 6> crystal_cell{};
};

// Packing-card words of a data set (range extension, central atom, face forms), kept also
// for the parameter page.
struct PackingCardWords {
    FixedArray<float, 3> axis_margin{};       // fractions of the cell
    FixedArray<float, 3> pair_margin{};       // Angstrom
    FixedArray<float, 3> extension_values{};
    float expand_margin = 0.0f;
    float sphere_radius_squared = 0.0f;
    float widened_sphere_radius_squared = 0.0f;
    float central_radius = 0.0f;
    FixedArray<float, 6> packing_range{};
    float form_distance = 0.0f;
};

// Fill gradient of the renderer's fill, defined by the fill cards.
struct FillGradient {
    int32_t fill_style = 0;
    int32_t point_count = 0;
    float base_level = 0.5f;
    float sign = 1.0f;
    FixedArray<float, kFillPointLimit> a1{}, a2{}, a3{}, a4{};
    // Box extent e1, e2, e3 (set by the packing-extent command; 1.0 each at start).
    FixedArray<float, 3> box_extent{{1.0f, 1.0f, 1.0f}};
};

extern DataSetReaderState reader_state;
extern PackingCardWords packing_words;
extern FillGradient fill_gradient;

// Call code: thousands keyboard continuation, hundreds input format (0 own cards, 1-7
// converters), tens reading mode, units append.
void READPD(int32_t& call_code);
// Shows the card line buffer's columns 1-78 (not for typed cards).
void CRDECH();
// Reads the atom label text and sets card values 1 (element) and 2 (label code); false
// when the label is not a letter, an optional second letter, digits and a suffix letter.
bool ACINT();

}  // namespace gittron
