// Values of foreign structure files turned into card text: CIF numbers with standard
// uncertainties, symmetry operators, space-group symbols, elements and atom labels, and
// the neutralising of copied text.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "structure/cif_lexer.hpp"

namespace gittron {

enum class CifNumber { number, unknown, bad };

// A CIF number: [sign] digits [. digits] [exponent] [(uncertainty)]; an unquoted '?'
// or '.' is unknown; anything else is bad.
CifNumber parse_cif_number(const CifItem& item, double& value);
CifNumber parse_cif_number_text(std::string_view text, bool quoted, double& value);

// True for an unquoted '?' or '.' (unknown or inapplicable).
bool cif_value_unknown(const CifItem& item);

// A number in at most 9 characters for a card field ("" when it cannot be written).
std::string card_number(double value);

// Text copied into a card line: ':' and ';' (card separators), quotes and control
// characters become blanks, so the copied text can never start another card.
std::string neutralise_card_text(std::string_view text);

// A symmetry operator: rotation entries -1, 0 or 1 and translations in 24ths.
struct SymmetryOperator {
    std::array<std::array<int32_t, 3>, 3> rotation{};
    std::array<int32_t, 3> translation{};  // 24ths, as given (not reduced)
};

// Parses "x,y,z"-style text ("-x+1/2, y, z", "1/2+X,-Y,Z", "x-y,x,z+0.25"). False for
// anything else, for a translation that is not a multiple of 1/24, or for a rotation
// that is not a proper or improper unit matrix of -1/0/1 entries.
bool parse_symmetry_operator(std::string_view text, SymmetryOperator& op);
// The identity, also with whole-cell translations.
bool is_identity_operator(const SymmetryOperator& op);
// The operator as symmetry-card text: "-x+y,-x,z+1/3".
std::string symmetry_operator_text(const SymmetryOperator& op);

// A space-group symbol of a CIF in the spelling of the space-group file: origin choice
// ":1" dropped, ":2" as a trailing '#', hexagonal axes ":H" dropped, rhombohedral axes
// ":R" as 'R' after the first '3', text in braces dropped; written without blanks when
// that fits in 10 characters. False with a reason in note for a setting suffix that has
// no spelling (note may also be set on success, for dropped text).
bool card_space_group_symbol(std::string_view cif_symbol, std::string& symbol, std::string& note);

// Element symbol ("Si", "O") from a type symbol ("Si4+", "O2-") or, failing that, from
// an atom label: its first two letters when they name an element, else its first letter
// when no letter follows it ("Ca12", "C1a", "Cl3"); "" when neither names an element
// (a label "Ow1" without a type symbol).
std::string element_of_atom(std::string_view type_symbol, std::string_view label);
// Card label of at most 6 characters: the element, the first run of digits of the CIF
// label (at most 4) and a suffix letter that follows them ("C12A"; "O-H1" gives "O1").
std::string card_atom_label(std::string_view element, std::string_view label);

}  // namespace gittron
