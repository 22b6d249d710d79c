#pragma once
// The text description of a map, one record per line; `#` starts a comment, blank lines are
// skipped. Fields are KEY=VALUE; a value in double quotes may hold spaces and keeps every
// backslash as it is (map paths are Windows paths). Names are defined before they are used.
//
//   map      version=N width=W height=H header="TEXT"
//   settings flags=N all_coins=N time_limit=SECONDS coin_life=N moving_coins=N
//   proto    NAME type=ID image="PATH" image2="PATH" flags=N frames=N frame=N
//            color_a=R,G,B,A color_b=R,G,B color_c=R,G,B corner_alphas=A,B,C,D
//            polygon=X0,Y0,X1,Y1,X2,Y2,X3,Y3,X4,Y4
//   layer    NAME parallax=X[,Y]
//   object   LABEL proto=NAME x=X y=Y box=OX,OY,W,H angle=DEG parent=LABEL layer=NAME
//            corners=R,G,B,A corner1..corner4=R,G,B,A additive=R,G,B additive1..additive4=R,G,B
//   wall     x1=X y1=Y x2=X y2=Y flags=N
//
// An object of an effect type also takes the named properties of tools/mapwriter/EffectKeys.cpp
// (depth=0.5, period=1000, ...), each written as the prop it stands for.
//
// proto, layer and object also take prop=TAG:KIND:VALUE (kinds s32 s16 u8 u32 u16 flag float
// coord string) for any other tag, in the order written. Integers take C notation (0x1F).

#include <string>
#include <string_view>

#include "tools/mapwriter/MapBuilder.h"

namespace Wexo {

// Fills the builder from the description. False at the first error, with its 1-based line and
// a message.
bool ParseMapText(std::string_view text, MapBuilder& builder, int& errorLine, std::string& error);

}  // namespace Wexo
