#include "platform/src/modules/ModuleTable.h"

namespace w32::detail {

std::vector<ModuleDefinition> BuiltinModules() {
  std::vector<ModuleDefinition> modules;
  modules.push_back(Shell32Module());
  return modules;
}

}  // namespace w32::detail
