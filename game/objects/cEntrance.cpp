#include "game/objects/cEntrance.h"

#include "game/effects/cParticleSystem.h"

namespace Wexo {

cEntrance::cEntrance() { mCategory = kCategory; }
cEntrance::~cEntrance() = default;
void cEntrance::Init() { cUnit::Init(); }
void cEntrance::Draw() {}
void cEntrance::Update() {}
void cEntrance::OnTouch(cInstance* /*other*/) {}
void cEntrance::BuildAlphaMask(Image* /*face*/, int /*columns*/, int /*rows*/) {}
void cEntrance::ReleasePiece() {}
std::uint8_t cEntrance::CellAlpha(int /*row*/, int /*column*/) const { return 0; }
std::int16_t cEntrance::ColumnCount(int /*column*/) const { return 0; }
void cEntrance::FollowHero() {}
void cEntrance::StartBreak() {}
void cEntrance::UpdateGlint() {}
void cEntrance::DrawImageAt(Image* /*image*/, FPoint /*boxPoint*/, const std::uint32_t* /*additive*/) const {}

}  // namespace Wexo
