// Reading and editing the item list of a selection expression: the separators in front of
// an item, the parts of an atom specification's number, and removing and inserting items.
// (Item kinds, word codes and the rounding of numbers are the card reader's helpers.)
#pragma once

#include <cstdint>

#include "structure/card_handlers.hpp"

namespace gittron {

// Place values of the parts of an atom specification's number.
inline constexpr int64_t kSuffixPart = 10000;
inline constexpr int64_t kGroupPart = 1000000;

// Packed separator code in front of item k (for the line's first item, the navigation
// selector, or a blank when nothing stands in front of it); signed as stored.
int32_t item_separator_before(int32_t k);

// trunc(value + 0.1), saturated to the integer range; used for the parts of a specification.
int32_t truncated_part(double value);
// number += part x place, saturated to the integer range.
void add_part(int32_t& number, int64_t part, int64_t place);

// Removes item k (the items after it move down); inserts n copies of item k after it.
void remove_item(int32_t k);
void insert_items(int32_t k, int32_t n);

}  // namespace gittron
