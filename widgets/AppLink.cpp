#include "widgets/AppLink.h"

namespace Wexo {

AppLink* gAppLink = nullptr;

}  // namespace Wexo
