/*
 * Constructing a player passes its prefix to LoadStory, and FreeStory empties the scene list. A
 * track's keyframe is its key0, whatever time is asked for.
 */
#include "game/screens/StoryPlayer.h"

namespace Wexo {

StoryTrack::StoryTrack(const std::string&, const std::string&, bool) {}
StoryScene::StoryScene(const std::string&) {}
StoryKeyframe InterpolateStoryKeyframe(const StoryTrack& track, std::uint32_t, GameRandom&) {
  return track.key0;
}
StoryPlayer::StoryPlayer(const std::string& prefix) { LoadStory(prefix); }
StoryPlayer::~StoryPlayer() = default;
void StoryPlayer::LoadStory(const std::string&) {}
void StoryPlayer::UpdateStory() {}
void StoryPlayer::SkipStoryScene() {}
void StoryPlayer::DrawStory(Graphics*) {}
void StoryPlayer::FreeStory() { scenes.clear(); }

}  // namespace Wexo
