// Face list: the crystal faces (h k l) that bound a packed crystal form or a surface slab.
// Face f is the plane h x + k y + l z = d_f (fractional coordinates); the crystal lies
// where h x + k y + l z <= d_f. Each face carries its own unit: a plane value in cell
// units (relative or absolute distance), or a distance in Angstrom from the origin that
// the plane set-up (HKLPL) turns into cell units. The face card's built-in forms queue a
// line of explicit face groups.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "common/blocks.hpp"
#include "common/fixed_array.hpp"

namespace gittron {

inline constexpr int32_t kFaceLimit = 33;         // faces the list holds (with surface side faces)
inline constexpr int32_t kFaceCardLimit = 24;     // faces the face cards of one data set may give
inline constexpr int32_t kMillerIndexLimit = 99;  // larger indices are a syntax error
inline constexpr float kFaceDistanceLimit = 1.0e6f;

struct FaceList {
    FixedArray2<int32_t, kFaceLimit, 3> index{};     // h, k, l
    FixedArray<float, kFaceLimit> plane_value{};     // d_f (widened under the expand switch)
    FixedArray<float, kFaceLimit> unwidened_value{}; // d_f before widening
    FixedArray<float, kFaceLimit> reciprocal_length{};  // |H| of the face (1/Angstrom)
    // 1: plane_value is minus a distance in Angstrom until the plane set-up converts it.
    FixedArray<int32_t, kFaceLimit> angstrom{};
    FixedArray<int32_t, 3> last_face{};              // kept for the parameter page
    int32_t vertex_status = 0;  // INTPLA: 0 vertex, 1 no single meeting point, -1 outside a face
};

extern FaceList face_list;

// A built-in face form: chosen by the first letter of the face card's word.
struct FaceForm {
    char letter;
    const char* name;
    const char* line;      // face groups queued for the reader (the hexagonal prism is built)
    int32_t groups;        // explicit face groups in the line
};

// C cube, T tetrahedron, O octahedron, X/Y/Z the a, b and c pairs, D rhombic dodecahedron,
// H hexagonal prism.
std::span<const FaceForm> face_forms();
// The form of a letter code (1..26 = A..Z), or null.
const FaceForm* find_face_form(int32_t letter_code);
// The line queued for a form at a form distance (the hexagonal prism writes the distance,
// or 1.00 for a distance below 0.0001, behind each index triple).
std::string face_form_line(const FaceForm& form, float distance);

// Appends face (h, k, l) with its plane value and unit; false when the face cards already
// gave kFaceCardLimit faces (the face count is raised all the same, as the card counts).
bool append_card_face(int32_t h, int32_t k, int32_t l, float plane_value, bool angstrom);
// Appends a face without the card limit (surface side faces); false when the list is full.
bool append_face(int32_t h, int32_t k, int32_t l, float plane_value);

}  // namespace gittron
