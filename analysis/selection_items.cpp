/*
 * Arithmetic and in-place editing for the item list that a selection expression is read from.
 * Number parts are computed in double and clamped to the integer range instead of wrapping. Items
 * count from 1, and each edit moves value and type together so that the two arrays stay in step.
 */
#include "analysis/selection_items.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "shell/tokenizer.hpp"

namespace gittron {

namespace {

// NaN is the one value that differs from itself; it gives 0.
int32_t saturated(double v) {
    if (!(v == v)) return 0;
    return static_cast<int32_t>(std::clamp(v, -2147483647.0, 2147483647.0));
}

}  // namespace

int32_t item_separator_before(int32_t k) {
    // Nothing joins the line's first item to anything before it: no separator counts as a blank.
    if (k <= 1) return item_list.navigation_selector < 1 ? 1 : item_list.navigation_selector;
    return item_list.item_types[std::min(k, item_list.item_count + 1) - 1];
}

int32_t truncated_part(double value) { return saturated(std::trunc(value + 0.1)); }

void add_part(int32_t& number, int64_t part, int64_t place) {
    const double sum = static_cast<double>(number) + static_cast<double>(part) * static_cast<double>(place);
    number = saturated(sum);
}

void remove_item(int32_t k) {
    ItemListBlock& list = item_list;
    for (int32_t j = k; j < list.item_count; ++j) {
        list.item_values[j] = list.item_values[j + 1];
        list.item_types[j] = list.item_types[j + 1];
    }
    list.item_count -= 1;
}

void insert_items(int32_t k, int32_t n) {
    ItemListBlock& list = item_list;
    // Runs from the end down so that no item is overwritten before it has moved: with 4 items, k =
    // 2 and n = 2, item 4 goes to 6, then 3 to 5.
    for (int32_t j = list.item_count; j > k; --j) {
        list.item_values[j + n] = list.item_values[j];
        list.item_types[j + n] = list.item_types[j];
    }
    for (int32_t j = k + 1; j <= k + n; ++j) {
        list.item_values[j] = list.item_values[k];
        list.item_types[j] = list.item_types[k];
    }
    list.item_count += n;
}

}  // namespace gittron
