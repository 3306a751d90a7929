// The catalogue of parameter pages: which page each command opens, and what each page
// puts into the slots and choice columns of the parameter page. Pages that are pure data
// are tables; pages that start from the parameters, the device or the model compute.
#pragma once

#include <cstdint>
#include <span>

namespace gittron {

inline constexpr int32_t kCataloguePages = 87;
inline constexpr int32_t kPageWithoutSlots = 87;  // any command without a page of its own

// A command (group letter and second letter, as in the command table) and its page.
struct PageCommand {
    int32_t page;
    char group;
    char letter;
};

// Every command that has a page of its own.
std::span<const PageCommand> page_commands();

// Page of a command by character-table codes of its letters; 87 when it has none.
int32_t catalogue_page(int32_t group_code, int32_t letter_code);

// The atom or bond property of an atom-property page, chosen by the command's letters.
enum class AtomProperty {
    none,
    shade_index,      // integer properties
    label_group,
    label_number,
    radius,           // real properties
    fraction_a, fraction_b, fraction_c,
    cartesian_x, cartesian_y, cartesian_z,
    bond_length,
    bond_radius_fraction,
    main_colour,      // averages only
    packed_shade,
    bond_radius,
};
AtomProperty page_property(int32_t group_code, int32_t letter_code);
bool integer_property(AtomProperty p);

// File category (1-9) of a file command's page by its letters.
int32_t file_category_of(char first, char second);

// Puts page `page` into the parameter page (first: the item was just chosen).
void set_up_catalogue_page(int32_t page, bool first);

}  // namespace gittron
