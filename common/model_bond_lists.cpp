/*
 * Gives the bond specification and bond partner lists their GITTRON_BLOCK entries.
 */
#include "common/model_bond_lists.hpp"

namespace gittron {

GITTRON_BLOCK(BondSpecList, bond_specs);
GITTRON_BLOCK(BondPartnerList, bond_partners);

}  // namespace gittron
