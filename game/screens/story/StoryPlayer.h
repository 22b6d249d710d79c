#pragma once
// The picture-story player of the slide and final screens: a numbered series of scene files,
// each a set of timed tracks that move, turn, zoom, fade and animate pictures and texts between
// two keyframes, watched through a per-scene camera, drawn under black letterbox bars. One tick
// per 10 ms update of the owning screen.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Wexo {

class Font;
class GameRandom;
class Graphics;
class Image;

// Ease types of the span that starts at a keyframe.
enum StoryEase : std::int32_t {
  kStoryEaseImpulse = 0,
  kStoryEaseLinear = 1,
  kStoryEaseSin = 2,
  kStoryEaseCos = 3,
  kStoryEaseTan = 4,
};

// One keyframe of a track, and also the current camera of a scene.
struct StoryKeyframe {
  float x = 0;
  float y = 0;
  float angle = 0;  // radians
  float scale = 1;
  float alpha = 255;
  std::int32_t frame = 0;
  float noise_x = 0;
  float noise_y = 0;
  std::int32_t type = kStoryEaseLinear;
};

struct StoryTrack {
  // Reads the section of the scene file; a track that is not a camera may carry a picture and
  // a text.
  StoryTrack(const std::string& fileName, const std::string& sectionName, bool camera);

  // Both ends included, compared unsigned.
  std::uint32_t start_time = 0;
  std::uint32_t finish_time = 0;
  StoryKeyframe key0;
  StoryKeyframe key1;
  float c_x = 0;
  float c_y = 0;
  Image* image = nullptr;  // texture cache's, not owned
  std::int32_t max_frame = 1;
  std::int32_t frame_width = 0;
  std::int32_t frame_height = 0;
  bool flip_x = false;
  Font* font = nullptr;  // not owned; null: no text
  float text_x = 0;
  float text_y = 0;
  float text_sx = 0;
  float text_sy = 0;
  std::string text;
  std::int32_t text_align = 0;
};

struct StoryScene {
  explicit StoryScene(const std::string& fileName);

  StoryKeyframe camera;
  std::uint32_t duration = 0;
  std::vector<std::unique_ptr<StoryTrack>> actors;
  std::vector<std::unique_ptr<StoryTrack>> cameras;
  std::uint32_t elapsed = 0;
  bool active = false;
  bool done = false;
  std::int32_t next_scene_time = 0;
};

// The track's state at the scene time `elapsed` (inside its window). The two jitter draws come
// from `random`.
StoryKeyframe InterpolateStoryKeyframe(const StoryTrack& track, std::uint32_t elapsed,
                                       GameRandom& random);

class StoryPlayer {
 public:
  // Loads the story of the prefix ("DATA\\STORY\\scene" reads "DATA\\STORY\\scene_0.ini", ...).
  explicit StoryPlayer(const std::string& prefix);
  ~StoryPlayer();
  StoryPlayer(const StoryPlayer&) = delete;
  StoryPlayer& operator=(const StoryPlayer&) = delete;

  // Appends the scenes of the prefix and prepares the start.
  void LoadStory(const std::string& prefix);
  void UpdateStory();
  // Hands the current scene over at once.
  void SkipStoryScene();
  void DrawStory(Graphics* g);
  void FreeStory();

  std::vector<std::unique_ptr<StoryScene>> scenes;
  std::uint32_t current = 0;
  bool finished = true;
  bool paused = false;
};

}  // namespace Wexo
