#include "render/picture/setup_services.hpp"

#include "common/blocks.hpp"

namespace gittron {

GITTRON_BLOCK(PictureCommandWords, picture_command);

void request_positive_codes_after_command() {}

}  // namespace gittron
