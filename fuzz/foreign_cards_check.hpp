// What every converted data set of a foreign file must hold, checked by the fuzz targets of
// the converters: nothing written unless the conversion is ok, "STOP" last, cards of at most
// 80 columns without quotes or ':', and ';' only between the operators of a SYM card when
// the converter writes such cards.
#pragma once

#include <string>

#include "structure/foreign_records.hpp"

namespace gittron::fuzzing {

inline void check_foreign_cards(const ForeignConversion& c, bool operator_separators) {
    if (!c.ok) {
        if (!c.cards.empty()) __builtin_trap();
        return;
    }
    if (c.cards.empty() || c.cards.back() != "STOP") __builtin_trap();
    for (const std::string& card : c.cards) {
        if (card.size() > 80 || card.find_first_of(":'\"") != std::string::npos) __builtin_trap();
        const bool separators_allowed = operator_separators && card.rfind("SYM", 0) == 0;
        if (!separators_allowed && card.find(';') != std::string::npos) __builtin_trap();
    }
}

}  // namespace gittron::fuzzing
