/*
 * Gives the flag call words and label text their GITTRON_BLOCK entries.
 */
#include "common/model_flag_words.hpp"

namespace gittron {

GITTRON_BLOCK(AtomFlagCallWords, flag_call);
GITTRON_BLOCK(AtomLabelWords, label_words);

}  // namespace gittron
