// The one field table of the seven ZPAR cards: which word of the parameter block (or of
// the control block) each field of each card carries, and its edit descriptor. The card
// reader fills the words through zpar_field(); the data-set writer writes the cards with
// zpar_card_text(); so the two never drift apart.
#pragma once

#include <cstdint>
#include <string>

namespace gittron {

inline constexpr int32_t kZparGroups = 7;

struct ZparField {
    int32_t* integer = nullptr;  // exactly one of the two is set for a valid field
    float* real = nullptr;
    int32_t width = 0;           // edit descriptor: Iw (decimals < 0) or Fw.d
    int32_t decimals = -1;
};

// Number of fields of card group g: 12, 6, 6, 6, 6, 6, 11; 0 for any other g.
int32_t zpar_field_count(int32_t group);

// Field k (1-based) of card group g; an empty field (both pointers null) when out of range.
ZparField zpar_field(int32_t group, int32_t field);

// The card line of group g as the data-set writer writes it ("ZPAR 1" followed by the
// fields in their edit descriptors); empty for an unknown group.
std::string zpar_card_text(int32_t group);

}  // namespace gittron
