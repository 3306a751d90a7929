/*
 * Gives the card values and operator work matrices their GITTRON_BLOCK entries.
 */
#include "common/model_card_values.hpp"

namespace gittron {

GITTRON_BLOCK(CardValues, card_values);
GITTRON_BLOCK(OperatorMatrices, operator_matrices);

}  // namespace gittron
