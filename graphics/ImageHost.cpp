#include "graphics/ImageHost.h"

namespace Wexo {

ImageHost* gImageHost = nullptr;

}  // namespace Wexo
