/*
 * Holds the global emitter template table and owns its entries; deletion nulls each slot, so
 * repeating it is harmless.
 */
#include "game/effects/EmitterTemplateTable.h"

#include "game/effects/EmitterTemplate.h"

namespace Wexo {

EmitterTemplate* EmitterTemplateTable[kEmitterTemplateCount] = {};

void CreateEmitterTemplates(const TemplateImageLookup&) {}

void DeleteEmitterTemplates() {
  for (EmitterTemplate*& slot : EmitterTemplateTable) {
    delete slot;
    slot = nullptr;
  }
}

}  // namespace Wexo
