#!/usr/bin/env bash
# The layer check must catch planted upward and sideways includes and accept downward ones.
set -u
root=${1:?root folder}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/base" "$work/graphics" "$work/widgets" "$work/display" "$work/game" \
         "$work/game/core" "$work/game/world" "$work/game/objects" "$work/game/enemies" \
         "$work/game/effects" "$work/game/screens/sprites" "$work/game/app" "$work/game/extra" \
         "$work/game/screens/layout" "$work/game/player" "$work/game/screens/menus" \
         "$work/game/screens/story" "$work/game/screens/level" "$work/game/screens/map" \
         "$work/game/screens/extra" "$work/app"
expect() {  # expect pass|fail FILE TEXT
  local want=$1 file=$2 text=$3
  find "$work" -name '*.cpp' -delete
  printf '%s\n' "$text" > "$work/$file"
  if bash "$root/tests/rules/check_include_layers.sh" "$work" >/dev/null 2>&1; then got=pass; else got=fail; fi
  if [ "$got" != "$want" ]; then
    echo "expected $want for $file: $text"; exit 1
  fi
}
expect pass base/A.cpp       '#include "base/Buffer.h"'
expect pass base/A.cpp       '#include "platform/w32/types.h"'
expect pass graphics/A.cpp   '#include "formats/ImageLib.h"'
expect pass game/world/A.cpp '#include "app/WexoAppBase.h"'
expect pass base/A.cpp       '#include <vector>'
expect fail base/A.cpp       '#include "graphics/Color.h"'
expect fail base/A.cpp       '  #  include "formats/PakFile.h"'
expect fail widgets/A.cpp    '#include "display/DDImage.h"'
expect fail display/A.cpp    '#include "app/WexoAppBase.h"'
expect fail graphics/A.cpp   '#include "game/world/Level.h"'
# The game's own layers.
expect pass game/world/A.cpp   '#include "game/core/PtrArray.h"'
expect pass game/world/A.cpp   '#include "game/particles/cParticleSystem.h"'
expect pass game/enemies/A.cpp '#include "game/objects/cDynamicCoin.h"'
expect pass game/app/A.cpp     '#include "game/screens/sprites/SpriteClasses.h"'
expect fail game/world/A.cpp   '#include "game/app/GameApp.h"'
expect fail game/world/A.cpp   '#include "game/effects/Explosions.h"'
expect fail game/core/A.cpp    '#include "game/world/cLevel.h"'
expect fail game/objects/A.cpp '#include "game/enemies/cEnemyPreset.h"'
expect fail game/effects/A.cpp '#include "game/screens/sprites/LayoutKeys.h"'
expect fail game/screens/sprites/A.cpp '#include "game/app/GameApp.h"'
expect fail game/extra/A.cpp   '#include "game/core/PtrArray.h"'
expect fail app/A.cpp          '#include "game/core/PtrArray.h"'
# The player's files stand below the screens and include none of them.
expect pass game/player/A.cpp          '#include "game/player/PlayerFile.h"'
expect pass game/player/A.cpp          '#include "game/core/IniReader.h"'
expect pass game/screens/layout/A.cpp  '#include "game/player/PlayerProfile.h"'
expect pass game/screens/menus/A.cpp   '#include "game/player/PlayerProfile.h"'
expect fail game/player/A.cpp          '#include "game/screens/layout/KeyNamedText.h"'
expect fail game/player/A.cpp          '#include "game/screens/menus/CBaseMenu.h"'
expect fail game/player/A.cpp          '#include "game/app/GameApp.h"'
expect fail game/enemies/A.cpp         '#include "game/player/PlayerProfile.h"'
# The screens' rooms: downward in the order layout, sprites, menus, story, level, map; the
# application stands above every room and no room includes it.
expect pass game/screens/sprites/A.cpp '#include "game/screens/layout/sSprite.h"'
expect pass game/screens/story/A.cpp   '#include "game/screens/menus/CBaseMenu.h"'
expect pass game/screens/level/A.cpp   '#include "game/screens/story/DialogueSet.h"'
expect pass game/screens/map/A.cpp     '#include "game/screens/level/CLoadingMenuGame.h"'
expect pass game/screens/story/A.cpp   '#include "game/screens/menus/ScreenHost.h"'
expect pass game/app/A.cpp             '#include "game/screens/level/cGame.h"'
expect pass game/app/A.cpp             '#include "game/screens/map/CMapMenu.h"'
expect pass game/app/A.cpp             '#include "game/player/PlayerProfile.h"'
expect fail game/screens/layout/A.cpp  '#include "game/app/GameApp.h"'
expect fail game/screens/menus/A.cpp   '#include "game/app/GameServices.h"'
expect fail game/screens/story/A.cpp   '#include "game/app/GameApp.h"'
expect fail game/screens/level/A.cpp   '#include "game/app/ProgramServices.h"'
expect fail game/screens/map/A.cpp     '#include "game/app/GameApp.h"'
expect pass game/screens/level/A.cpp   '#include "game/world/cLevel.h"'
expect fail game/screens/layout/A.cpp  '#include "game/screens/level/cGame.h"'
expect fail game/screens/layout/A.cpp  '#include "game/screens/sprites/LayoutKeys.h"'
expect fail game/screens/menus/A.cpp   '#include "game/screens/story/DialogueSet.h"'
expect fail game/screens/story/A.cpp   '#include "game/screens/level/cGame.h"'
expect fail game/screens/level/A.cpp   '#include "game/screens/map/CMapMenu.h"'
expect fail game/screens/menus/A.cpp   '#include "game/screens/map/CDialogBuyLevel.h"'
expect fail game/screens/menus/A.cpp   '#include "game/screens/cGame.h"'
expect fail game/screens/A.cpp         '#include "game/core/PtrArray.h"'
expect fail game/screens/extra/A.cpp   '#include "game/core/PtrArray.h"'
expect fail game/enemies/A.cpp         '#include "game/screens/layout/sObject.h"'
echo "ok"
