// The data-set card handlers by card family, and the card-value helpers they share.
#pragma once

#include <cmath>
#include <cstdint>

#include "common/model_card_values.hpp"
#include "structure/card_handlers.hpp"

namespace gittron::cards {

inline float& value(int k) { return card_values.item[k]; }  // card value k (1-based)
// Item k is a finite number.
inline bool finite_number(int32_t k) { return item_is_number(k) && std::isfinite(item_value(k)); }
bool all_numbers();  // every item of the card is a finite number

CardResult atom_card();

CardResult symmetry_card(CardKind kind, bool continuation);
CardResult space_group_card(int32_t statement_start);

CardResult cell_card();
CardResult title_card();
CardResult output_card();
CardResult option_card();
CardResult group_card();
CardResult connection_card();
CardResult molecule_card();
CardResult layout_version_card();
CardResult matrix_card();

CardResult bond_card();
CardResult pause_card();
CardResult message_card();
CardResult parameter_card();
CardResult fill_style_card();
CardResult fill_point_card();

}  // namespace gittron::cards
