#include "game/objects/PieceSet.h"

namespace Wexo {

void Piece::Init(PieceSet* set, const FPoint (&/*corners*/)[4], FPoint /*boxSize*/) { mSet = set; }
void PieceSet::Build(Image* image, int /*columns*/, int /*rows*/, FPoint /*boxSize*/, FPoint origin) {
  mImage = image;
  mOrigin = origin;
}
void PieceSet::Update() {}
void PieceSet::Draw() {}
Piece* PieceSet::At(int /*row*/, int /*column*/) { return nullptr; }
const Piece* PieceSet::At(int /*row*/, int /*column*/) const { return nullptr; }
FPoint PieceSet::GridPoint(int /*row*/, int /*column*/) const { return {}; }

}  // namespace Wexo
