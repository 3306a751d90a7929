// The view block: the words that describe orientation steps, reference vectors and
// stereo halves of the model in the view frame (x right, y up, z towards the viewer),
// and the small work vector shared with many callers. The reference directions that
// follow the data set's x and y axes live in the control block.
#pragma once

#include <array>
#include <cstdint>

#include "common/fixed_array.hpp"

namespace gittron {

using Vector3 = FixedArray<float, 3>;

// Work vector: input (x, y) and output (angle) of PHIBER; ROTMAT takes the angle when a
// screen axis is selected; spare is a scratch word of the command reader.
struct WorkVector {
    float x = 0.0f;
    float y = 0.0f;
    float angle = 0.0f;
    float spare = 0.0f;
};

extern WorkVector work_vector;

// Transformation reference: input and output of TRANSF.
struct TransformationReference {
    int32_t mode = 0;
    int32_t atom = 0;                        // atom number (TRANSF 2 with a positive mode)
    Vector3 vector{};                        // input or output vector of TRANSF 2 to 7
    FixedArray<int32_t, 3> indices{};        // [u v w] or (h k l)
};

// Stereo words filled by STEWIN.
struct StereoWords {
    float shift = 0.0f;       // Angstrom, signed by the half of the pair
    float turn_angle = 0.0f;  // theta, radians, signed by the half of the pair
    float full_angle = 0.0f;  // scratch: the full stereo angle
    float sine = 0.0f;        // sin theta
    float cosine = 1.0f;      // cos theta
};

// Selection words kept with the view; written by the selection routines.
inline constexpr int kSelectionMaskCapacity = 5;
struct SelectionWords {
    int32_t distance_window_flag = 0;
    float max_distance_squared = 1000000.0f;  // 1,000,000 or more: not set
    float min_distance_squared = 0.0f;
    int32_t reference_atom_count = 0;         // atoms found for reference atom list 0
    int32_t mask_count = 0;                   // 0..5
    int32_t mask_kind = 0;                    // |kind| 1..18, sign = direction
    int32_t mask_continuation = 0;            // repeat mark when the last mask was stored (2: ',')
    FixedArray<float, kSelectionMaskCapacity> mask_real_min{};
    FixedArray<float, kSelectionMaskCapacity> mask_real_max{};
    FixedArray<int32_t, kSelectionMaskCapacity> mask_integer_min{};
    FixedArray<int32_t, kSelectionMaskCapacity> mask_integer_max{};
};

struct ViewBlock {
    // Reference atom lists 0, 1, 2 (index 0..2), three atom numbers each. List 0 holds
    // the first atoms of the current selection; lists 1 and 2 are stored triples.
    std::array<FixedArray<int32_t, 3>, 3> reference_atoms{{{{0, 0, 0}}, {{1, 2, 3}}, {{1, 2, 3}}}};

    // Three directions attached to the model; every ROTMAT turns them. Vector 1 is the
    // chosen viewing direction of the orientation commands (and the grid axis of grid balls).
    std::array<Vector3, 3> view_axes{{{{1.0f, 0.0f, 0.0f}}, {{0.0f, 1.0f, 0.0f}}, {{0.0f, 0.0f, 1.0f}}}};

    // ROTMAT: 1, 2, 3 turn about screen x, y, z; 0 about the free rotation axis below.
    // CHAPOS(3): 1 invert through the origin, 2, 3, 4 mirror x, y, z.
    int32_t rotation_axis_selector = 0;
    float rotation_angle = 0.0f;
    Vector3 rotation_axis{{0.0f, 0.0f, 1.0f}};
    // Row by row: element (r, c) is word 3 (r - 1) + c; a point p turns to R p.
    FixedArray<float, 9> rotation_matrix{{1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f}};

    Vector3 direction_vector{{0.0f, 0.0f, 1.0f}};  // turned towards the viewer by the alignment
    Vector3 shift_vector{};                        // translation of CHAPOS(2)

    TransformationReference reference;
    StereoWords stereo;
    SelectionWords selection;

    // Move-selection word: when positive, CHAPOS moves only the atoms whose element code
    // is zero or negative (those the current selection marked). The command reader clears
    // it before every command.
    int32_t move_selection_word = 0;
    // Saved-visibility filter: the selection state of the last visibility-save command
    // (0 off, 1 atoms, 2 bonds, 3 both); later selections stay within the saved set.
    int32_t selection_word = 0;
    // Picture position words of the W group (two positions and a third word).
    FixedArray<float, 3> picture_position{};
};

extern ViewBlock view_block;

}  // namespace gittron
