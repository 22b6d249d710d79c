/*
 * Defines the two shared generators; both start from kInitialState and then step independently.
 */
#include "game/core/GameRandom.h"

namespace Wexo {

GameRandom gGameRandom;
GameRandom gDrawRandom;

}  // namespace Wexo
