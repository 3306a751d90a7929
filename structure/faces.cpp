#include "structure/faces.hpp"

#include <array>
#include <cstdio>

#include "common/model_dataset.hpp"

namespace gittron {

GITTRON_BLOCK(FaceList, face_list);

namespace {

constexpr std::array<FaceForm, 8> kForms = {{
    {'C', "cube", "FA 1 0 0;0 1 0;0 0 1", 3},
    {'T', "tetrahedron", "FA 1 1 1 0; 1 -1 -1 0; -1 1 -1 0; -1 -1 1 0", 4},
    {'O', "octahedron", "FA 1 1 1;1 -1 -1; -1 1 -1; -1 -1 1", 4},
    {'X', "a pair", "FA 1 0 0", 1},
    {'Y', "b pair", "FA 0 1 0", 1},
    {'Z', "c pair", "FA 0 0 1", 1},
    {'D', "rhombic dodecahedron", "FA 1 1 0;-1 1 0;1 0 1;-1 0 1;0 1 1;0 -1 1", 6},
    {'H', "hexagonal prism", "", 3},
}};

// Face f of the list: its indices and plane value, not yet widened or scaled.
void fill_face(int32_t f, int32_t h, int32_t k, int32_t l, float plane_value, bool angstrom) {
    face_list.index(f, 1) = h;
    face_list.index(f, 2) = k;
    face_list.index(f, 3) = l;
    face_list.plane_value[f] = plane_value;
    face_list.unwidened_value[f] = plane_value;
    face_list.reciprocal_length[f] = 0.0f;
    face_list.angstrom[f] = angstrom ? 1 : 0;
}

}  // namespace

std::span<const FaceForm> face_forms() { return kForms; }

const FaceForm* find_face_form(int32_t letter_code) {
    for (const FaceForm& f : kForms) {
        if (f.letter - 'A' + 1 == letter_code) return &f;
    }
    return nullptr;
}

std::string face_form_line(const FaceForm& form, float distance) {
    if (form.letter != 'H') return form.line;
    // The distance in an F4.2 field; a distance that does not fit gets the room it needs,
    // so the queued line never holds asterisks in place of the number.
    const float d = distance < 0.0001f ? 1.0f : distance;
    char number[32];
    std::snprintf(number, sizeof number, "%4.2f", static_cast<double>(d));
    const std::string n = number;
    const std::string pair = " *" + n + "*" + n;
    return "FA 1 0 0" + pair + "; 0 1 0" + pair + ";-1 1 0" + pair;
}

bool append_card_face(int32_t h, int32_t k, int32_t l, float plane_value, bool angstrom) {
    DataSetBlock& d = data_set;
    d.face_count += 1;
    if (d.face_count > kFaceCardLimit) return false;
    fill_face(d.face_count, h, k, l, plane_value, angstrom);
    face_list.last_face[1] = h;
    face_list.last_face[2] = k;
    face_list.last_face[3] = l;
    return true;
}

bool append_face(int32_t h, int32_t k, int32_t l, float plane_value) {
    DataSetBlock& d = data_set;
    if (d.face_count < 0 || d.face_count >= kFaceLimit) return false;
    fill_face(++d.face_count, h, k, l, plane_value, false);
    return true;
}

}  // namespace gittron
