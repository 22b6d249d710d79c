#include "tools/levelrun/GroundCheck.h"

#include <cmath>
#include <cstdio>

#include "game/world/SegmentGrid.h"
#include "game/world/cContext.h"
#include "game/world/cHero.h"
#include "game/world/ViewFollower.h"
#include "game/world/cLevel.h"

namespace Wexo {

namespace {

// How deep a point may lie behind a surface before it counts as inside: the hero resting on a
// floor sits on it to within rounding.
constexpr float kTolerance = 1;

// How far the point lies behind the segment, measured square to it; the open side of a segment
// from (x1, y1) to (x2, y2) is on its left as seen along it (a floor runs left to right).
float DepthBehind(const WallSegment& s, FPoint p) {
  const float dx = s.mX2 - s.mX1;
  const float dy = s.mY2 - s.mY1;
  const float length = std::sqrt(dx * dx + dy * dy);
  if (length == 0) return 0;
  return -((p.mX - s.mX1) * dy - (p.mY - s.mY1) * dx) / length;
}

}  // namespace

std::string GroundBreach::Text() const {
  char text[240];
  if (outOfView) {
    std::snprintf(text, sizeof text,
                  "the hero was out of view at tick %d: hero at (%.1f, %.1f), its box from (%.1f, %.1f) to (%.1f, %.1f) "
                  "in a view from (%.1f, %.1f) to (%.1f, %.1f)",
                  tick, static_cast<double>(hero.mX), static_cast<double>(hero.mY), static_cast<double>(boxMin.mX),
                  static_cast<double>(boxMin.mY), static_cast<double>(boxMax.mX), static_cast<double>(boxMax.mY),
                  static_cast<double>(viewMin.mX), static_cast<double>(viewMin.mY), static_cast<double>(viewMax.mX),
                  static_cast<double>(viewMax.mY));
    return text;
  }
  std::snprintf(text, sizeof text,
                "the hero was inside the ground at tick %d: hero at (%.1f, %.1f), its box's point (%.1f, %.1f) under "
                "the ground from (%.0f, %.0f) to (%.0f, %.0f)",
                tick, static_cast<double>(hero.mX), static_cast<double>(hero.mY), static_cast<double>(point.mX),
                static_cast<double>(point.mY), static_cast<double>(segmentA.mX), static_cast<double>(segmentA.mY),
                static_cast<double>(segmentB.mX), static_cast<double>(segmentB.mY));
  return text;
}

namespace {

bool InPlay(const cHero* hero) {
  return hero != nullptr && hero->IsAlive() && hero->mDeathState == 0 && hero->mWinState == 0 &&
         hero->mAppearing == 0 && !hero->IsInCannon();
}

}  // namespace

std::optional<GroundBreach> HeroInsideGround(const cContext& context, int tick) {
  const cHero* hero = context.mHero;
  cLevel* level = context.mLevel;
  if (level == nullptr || !InPlay(hero)) return std::nullopt;
  FPoint offset;
  FPoint size;
  hero->GetBox(offset, size);
  const FPoint origin = hero->GetPosition();
  const float left = origin.mX + offset.mX;
  const float top = origin.mY + offset.mY;
  const float levelTop = -static_cast<float>(level->mHeight) / 2;
  // The points: three across (the sides drawn in by the tolerance, so that a body against a
  // step's face is beside its top) and three down.
  constexpr int kPoints = 9;
  FPoint points[kPoints];
  for (int i = 0; i < kPoints; ++i) {
    const int column = i % 3;
    const int row = i / 3;
    points[i] = {left + kTolerance + (size.mX - 2 * kTolerance) * static_cast<float>(column) / 2,
                 top + size.mY * static_cast<float>(row) / 2};
  }
  // For each point the nearest solid surface straight above it (or through it), found in one
  // pass over the column of cells above the box; walls standing upright are passed along, and
  // the edges of objects (plates, bridges) are not ground.
  const WallSegment* nearest[kPoints] = {};
  float nearestY[kPoints] = {};
  const float bottom = top + size.mY;
  auto nearer = [&](const WallSegment& s) {
    if ((s.mFlags & kSegmentSolid) == 0 || (s.mFlags & kSegmentObjectEdge) != 0 || s.mX1 == s.mX2) return;
    for (int i = 0; i < kPoints; ++i) {
      const FPoint p = points[i];
      if (p.mX < std::fmin(s.mX1, s.mX2) || p.mX > std::fmax(s.mX1, s.mX2)) continue;
      const float y = s.mY1 + (s.mY2 - s.mY1) * (p.mX - s.mX1) / (s.mX2 - s.mX1);
      if (y > p.mY || (nearest[i] != nullptr && y <= nearestY[i])) continue;
      nearest[i] = &s;
      nearestY[i] = y;
    }
  };
  level->mSegmentGrid.QueryBox(points[0].mX, std::fmin(levelTop, top), points[2].mX, bottom, nearer);
  for (int i = 0; i < kPoints; ++i) {
    if (nearest[i] != nullptr && DepthBehind(*nearest[i], points[i]) > kTolerance) {
      const WallSegment& s = *nearest[i];
      GroundBreach breach;
      breach.tick = tick;
      breach.hero = origin;
      breach.point = points[i];
      breach.segmentA = {s.mX1, s.mY1};
      breach.segmentB = {s.mX2, s.mY2};
      return breach;
    }
  }
  return std::nullopt;
}

std::optional<GroundBreach> HeroOutOfView(const cContext& context, int tick) {
  const cHero* hero = context.mHero;
  const cLevel* level = context.mLevel;
  if (level == nullptr || !InPlay(hero) || context.mCameraHeld != 0) return std::nullopt;
  FPoint offset;
  FPoint size;
  hero->GetBox(offset, size);
  const FPoint origin = hero->GetPosition();
  const FPoint boxMin{origin.mX + offset.mX, origin.mY + offset.mY};
  const FPoint boxMax{boxMin.mX + size.mX, boxMin.mY + size.mY};
  // What any camera the follower allows could show: its centre kept in the level (and above the
  // floor of a level that has one), half a screen around it. A hero beyond the level's ends, below
  // its bottom (falling out of it) or under a camera floor is out of reach of every camera; only
  // the part of its box that a camera could show has to be in the view there. The top edge is
  // held: a level makes room above whatever throws the hero high, or a jump lands out of sight.
  constexpr float kFar = 1e9f;
  const FPoint lowest = context.mFollower.ClampToLevel({-kFar, -kFar});
  const FPoint highest = context.mFollower.ClampToLevel({kFar, kFar});
  const FPoint half{static_cast<float>(level->mScreenWidth) / 2, static_cast<float>(level->mScreenHeight) / 2};
  const FPoint reachMin{lowest.mX - half.mX, -kFar};
  const FPoint reachMax{highest.mX + half.mX, highest.mY + half.mY};
  const FPoint shownMin{std::fmax(boxMin.mX, reachMin.mX), std::fmax(boxMin.mY, reachMin.mY)};
  const FPoint shownMax{std::fmin(boxMax.mX, reachMax.mX), std::fmin(boxMax.mY, reachMax.mY)};
  if (shownMin.mX >= shownMax.mX || shownMin.mY >= shownMax.mY) return std::nullopt;
  if (shownMin.mX >= level->mViewMin.mX && shownMin.mY >= level->mViewMin.mY && shownMax.mX <= level->mViewMax.mX &&
      shownMax.mY <= level->mViewMax.mY) {
    return std::nullopt;
  }
  GroundBreach breach;
  breach.tick = tick;
  breach.hero = origin;
  breach.outOfView = true;
  breach.boxMin = boxMin;
  breach.boxMax = boxMax;
  breach.viewMin = level->mViewMin;
  breach.viewMax = level->mViewMax;
  return breach;
}

}  // namespace Wexo
