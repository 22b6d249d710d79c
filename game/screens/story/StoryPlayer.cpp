/*
 * Plays a story as a row of scenes, each read from its own numbered ini file. A scene holds camera
 * and actor tracks, each with two keyframes and a time window; InterpolateStoryKeyframe gives a
 * track's state at a moment. UpdateStory runs the clocks of the active scenes and starts the next
 * scene while the old one may still be running, and DrawStory evaluates the actors against their
 * scene's camera. The player owns scenes and tracks, while pictures belong to the texture cache
 * and must outlive the drawing.
 */
#include "game/screens/story/StoryPlayer.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/core/GameRandom.h"
#include "game/core/IniReader.h"
#include "game/core/TextureCache.h"
#include "game/screens/layout/LayoutFile.h"
#include "game/screens/layout/sObject.h"
#include "game/screens/story/StoryIni.h"
#include "graphics/Color.h"
#include "graphics/DrawMode.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/IntConvert.h"
#include "graphics/Matrix3x3.h"
#include "graphics/Rect.h"
#include "platform/w32/crt.h"

namespace Wexo {

namespace {

constexpr float kPi = 3.1415927f;
float ReadFloat(const std::string& file, const std::string& section, const char* key) {
  return StoryIniFloat(file.c_str(), section.c_str(), key);
}

std::int32_t ReadInt(const std::string& file, const std::string& section, const char* key) {
  return StoryIniInt(file.c_str(), section.c_str(), key);
}

std::string ReadString(const std::string& file, const std::string& section, const char* key) {
  return StoryIniString(file.c_str(), section.c_str(), key);
}

// Truncated toward zero; 0 when the value does not fit.
std::int32_t TruncOrZero(float value) {
  int out = 0;
  return TruncToInt(value, out) ? out : 0;
}

// The keyframe number is part of each key: for n = 1 the position is read from "(1)x" and "(1)y".
// Angles are given in degrees and kept in radians, so 90 becomes 1.5708. An absent or unknown type
// counts as linear.
void ReadStoryKeyframe(const std::string& file, const std::string& section, int n,
                       StoryKeyframe& key) {
  char name[32];
  auto read = [&](const char* format) {
    std::snprintf(name, sizeof name, format, n);
    return ReadFloat(file, section, name);
  };
  key.x = read("(%d)x");
  key.y = read("(%d)y");
  key.scale = read("(%d)scale");
  key.angle = read("(%d)angle") * kPi / 180.0f;
  key.alpha = read("(%d)alpha");
  key.frame = TruncOrZero(read("(%d)frame"));
  key.noise_x = read("(%d)noise_x");
  key.noise_y = read("(%d)nois_y");
  std::snprintf(name, sizeof name, "(%d)type", n);
  const std::string type = ReadString(file, section, name);
  if (type == "impulse") {
    key.type = kStoryEaseImpulse;
  } else if (type == "sin") {
    key.type = kStoryEaseSin;
  } else if (type == "cos") {
    key.type = kStoryEaseCos;
  } else if (type == "tan") {
    key.type = kStoryEaseTan;
  } else {
    key.type = kStoryEaseLinear;
  }
}

// Both ends belong to the window, so two tracks that meet at one time both hold at that instant.
bool WindowHolds(const StoryTrack& track, std::uint32_t time) {
  return track.start_time <= time && time <= track.finish_time;
}

// Maps 0 to 1 onto 0 to 1. At t = 0.5 the sin curve gives 0.707 (quick start), cos 0.293 (slow
// start) and tan 0.5; tan is no tangent but a half sine that is slow at both ends. Impulse does
// not get this far, as InterpolateStoryKeyframe returns before easing.
float Ease(std::int32_t type, float t) {
  switch (type) {
    case kStoryEaseSin:
      return std::sin(t * kPi / 2);
    case kStoryEaseCos:
      return 1 - std::cos(t * kPi / 2);
    case kStoryEaseTan:
      return (std::sin(t * kPi - kPi / 2) + 1) / 2;
    default:
      return t;
  }
}

// White with the track's alpha faded by the camera's; false when the product is no number.
bool TrackTint(const StoryKeyframe& camera, const StoryKeyframe& s, Color& colour) {
  // Two half-faded values multiply: 128 and 128 give 64.25, which is drawn as 64. The truncation
  // below only tests that the value fits; the rounded one is used.
  const double alpha = static_cast<double>(camera.alpha) * s.alpha / 255.0;
  int rounded = 0;
  if (!TruncToInt(alpha, rounded)) return false;
  // Colours carry channels in 0-255; files may ask for more or less.
  const long value = RoundHalfEven(alpha);
  colour = Color(255, 255, 255, static_cast<int>(value < 0 ? 0 : value > 255 ? 255 : value));
  return true;
}

// Evaluates a track whose window holds the scene time into `s` and sets the tint of its draw;
// false when there is nothing to draw.
bool BeginTrackDraw(const StoryScene& scene, const StoryTrack& track, Graphics* g,
                    StoryKeyframe& s) {
  // On false the graphics state is untouched; on true tinting is on, and the caller has to switch
  // it off.
  if (!WindowHolds(track, scene.elapsed)) return false;
  // Drawing takes its noise from gDrawRandom, so the number of frames drawn does not shift the
  // sequence of gGameRandom.
  s = InterpolateStoryKeyframe(track, scene.elapsed, gDrawRandom);
  Color colour;
  if (!TrackTint(scene.camera, s, colour)) return false;
  g->SetDrawMode(DRAWMODE_NORMAL);
  g->SetTintImages(true);
  g->SetColor(colour);
  return true;
}

void DrawTrackImage(const StoryScene& scene, const StoryTrack& track, Graphics* g) {
  StoryKeyframe s;
  if (!BeginTrackDraw(scene, track, g, s)) return;
  if (track.image != nullptr && track.frame_height > 0) {
    Matrix3x3 matrix;
    // The turn is made about c_x, c_y: that point is moved to the origin, the picture turned and
    // the point moved back. Scaling follows, with a negative x factor for the mirror image.
    matrix.Translate(-track.c_x, -track.c_y);
    matrix.Rotate(s.angle);
    matrix.Translate(track.c_x, track.c_y);
    const float sy = s.scale * scene.camera.scale;
    matrix.Scale(track.flip_x ? -sy : sy, sy);
    // The frame wraps within the strip: frame 5 of 4 shows frame 1. The constructor keeps
    // max_frame at 1 or more, so the remainder is defined, and the wider type keeps the product
    // from overflowing.
    const long long top =
        static_cast<long long>(s.frame % track.max_frame) * track.frame_height;
    // A frame outside the strip (a negative one) has no source and draws nothing.
    if (top >= 0 && top <= 0x7FFFFFFF) {
      const Rect source(0, static_cast<int>(top), track.frame_width, track.frame_height);
      // The keyframe gives the frame's top left corner; x and y are its centre, zoomed about the
      // screen's middle. With the camera at 0 and scale 2, a frame 100 wide at 350 has its centre
      // at (350 - 400 + 50) * 2 + 400 = 400.
      const float x =
          (s.x - 400 - scene.camera.x + static_cast<float>(track.frame_width / 2)) *
              scene.camera.scale +
          400;
      const float y =
          (s.y - 300 - scene.camera.y + static_cast<float>(track.frame_height / 2)) *
              scene.camera.scale +
          300;
      g->DrawWithMatrix(track.image, matrix, source, x, y);
    }
  }
  g->SetTintImages(false);
}

// Text follows the camera's alpha but not its position or zoom, so captions stay in place while
// the view moves.
void DrawTrackText(const StoryScene& scene, const StoryTrack& track, Graphics* g) {
  StoryKeyframe s;
  if (!BeginTrackDraw(scene, track, g, s)) return;
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  if (track.font != nullptr && TruncToInt(s.x - track.text_x / 2, left) &&
      TruncToInt(s.y - track.text_y / 2, top) && TruncToInt(track.text_sx, width) &&
      TruncToInt(track.text_sy, height)) {
    g->SetFont(track.font);
    g->DrawFlowedText(track.text, Rect(left, top, width, height), -1, track.text_align);
  }
  g->SetTintImages(false);
}

void ResetStoryScene(StoryScene& scene) {
  scene.active = false;
  scene.duration = 0;
  scene.elapsed = 0;
  for (const auto& track : scene.cameras) {
    if (WindowHolds(*track, 0)) scene.camera = InterpolateStoryKeyframe(*track, 0, gGameRandom);
  }
  // The scene lasts until its latest track ends, cameras included. The next scene's start is
  // measured from this value.
  for (const auto* list : {&scene.cameras, &scene.actors}) {
    for (const auto& track : *list) {
      if (track->finish_time > scene.duration) scene.duration = track->finish_time;
    }
  }
}

void UpdateStoryScene(StoryScene& scene) {
  if (!scene.active) return;
  scene.elapsed += 10;
  // The clock runs on past the end, since UpdateStory still compares it. All windows are over by
  // then, so the scene draws nothing even though it stays active.
  if (scene.elapsed > scene.duration) return;
  // The first camera whose window holds the time sets the view; in a gap between windows the last
  // view stays.
  for (const auto& track : scene.cameras) {
    if (WindowHolds(*track, scene.elapsed)) {
      scene.camera = InterpolateStoryKeyframe(*track, scene.elapsed, gGameRandom);
      return;
    }
  }
}

}  // namespace

StoryTrack::StoryTrack(const std::string& file, const std::string& section, bool camera) {
  ReadStoryKeyframe(file, section, 0, key0);
  ReadStoryKeyframe(file, section, 1, key1);
  // A camera only drives the scene's view: its picture and text would never be shown.
  if (!camera) {
    const std::string imageName = ReadString(file, section, "image");
    if (!imageName.empty() && gTextureCache != nullptr) {
      const TextureCacheEntry* entry = gTextureCache->GetImage(imageName.c_str(), false);
      image = entry != nullptr ? entry->mImage : nullptr;
    }
    if (image != nullptr) {
      max_frame = ReadInt(file, section, "max_frame");
      // At least one frame, as the height is divided by this count: a picture 400 high with
      // max_frame 4 has frames 100 high.
      if (max_frame < 1) max_frame = 1;
      // Only the low byte counts, so 256 reads as not flipped.
      flip_x = (ReadInt(file, section, "flip_x") & 0xFF) != 0;
      frame_width = image->GetWidth();
      frame_height = image->GetHeight() / max_frame;
    }
    const std::string textKey = ReadString(file, section, "text");
    if (!textKey.empty()) text = GetLayoutText(textKey);
    if (!text.empty()) {
      Font* found = nullptr;
      if (BindLayoutFont(ReadString(file, section, "font"), found)) font = found;
      text_x = ReadFloat(file, section, "text_x");
      text_y = ReadFloat(file, section, "text_y");
      text_sx = ReadFloat(file, section, "text_sx");
      text_sy = ReadFloat(file, section, "text_sy");
      text_align = TruncOrZero(ReadFloat(file, section, "text_align"));
    }
  }
  start_time = static_cast<std::uint32_t>(ReadInt(file, section, "start_time"));
  finish_time = static_cast<std::uint32_t>(ReadInt(file, section, "finish_time"));
  c_x = ReadFloat(file, section, "c_x");
  c_y = ReadFloat(file, section, "c_y");
}

StoryScene::StoryScene(const std::string& file) {
  // A local list: the reader's one cache slot is refilled by every key read below.
  auto names = std::make_unique<char[]>(kIniSectionListSize);
  IniGetSectionNames(file.c_str(), names.get());
  // The list is a run of zero-terminated names closed by an empty one. The test is on prefixes, so
  // "camera2" is a camera too; every section that starts with neither "camera" nor "main" is an
  // actor. Actors are drawn in list order, later ones on top.
  for (const char* name = names.get(); *name != '\0'; name += std::strlen(name) + 1) {
    if (std::strncmp(name, "camera", 6) == 0) {
      cameras.push_back(std::make_unique<StoryTrack>(file, name, true));
    } else if (std::strncmp(name, "main", 4) != 0) {
      actors.push_back(std::make_unique<StoryTrack>(file, name, false));
    }
  }
  done = false;
  next_scene_time = ReadInt(file, "main", "next_scene_time");
  // Has to come after the tracks are read, as it takes the duration and the first view from them.
  ResetStoryScene(*this);
}

// The time must lie within the track's window, or the unsigned subtraction below wraps.
StoryKeyframe InterpolateStoryKeyframe(const StoryTrack& track, std::uint32_t elapsed,
                                       GameRandom& random) {
  const StoryKeyframe& k0 = track.key0;
  const StoryKeyframe& k1 = track.key1;
  StoryKeyframe s;
  // Both numbers are drawn before the types part, so each call takes two from the generator
  // whatever the easing.
  const int r1 = random.NextSigned();
  const int r2 = random.NextSigned();
  // An impulse holds the first keyframe for the whole window and only shakes its position; the
  // second keyframe is ignored.
  if (k0.type == kStoryEaseImpulse) {
    s = k0;
    s.x = k0.x + static_cast<float>(r1) * k0.noise_x / 32768;
    s.y = k0.y + static_cast<float>(r2) * k0.noise_y / 32768;
    return s;
  }
  // A window of one instant shows its first keyframe instead of dividing zero by zero.
  const std::uint32_t span = track.finish_time - track.start_time;
  const float t = span == 0 ? 0.0f
                            : static_cast<float>(elapsed - track.start_time) /
                                  static_cast<float>(span);
  const float e = Ease(k0.type, t);
  s.noise_x = k0.noise_x + e * (k1.noise_x - k0.noise_x);
  s.noise_y = k0.noise_y + e * (k1.noise_y - k0.noise_y);
  s.x = k0.x + e * (k1.x - k0.x) + static_cast<float>(r1) * s.noise_x / 32768;
  s.y = k0.y + e * (k1.y - k0.y) + static_cast<float>(r2) * s.noise_y / 32768;
  s.angle = k0.angle + e * (k1.angle - k0.angle);
  s.scale = k0.scale + e * (k1.scale - k0.scale);
  s.alpha = k0.alpha + e * (k1.alpha - k0.alpha);
  // Frames move in whole steps, with halves going to the even number: from 0 to 3 at e = 0.5 the
  // step is 1.5 and the frame 2. The sum is made unsigned, where an overflow wraps instead of
  // being undefined.
  const double step = static_cast<double>(e) * (static_cast<double>(k1.frame) - k0.frame);
  int rounded = 0;
  if (TruncToInt(step, rounded)) {
    s.frame = static_cast<std::int32_t>(static_cast<std::uint32_t>(k0.frame) +
                                        static_cast<std::uint32_t>(RoundHalfEven(step)));
  } else {
    s.frame = k0.frame;
  }
  s.type = k0.type;
  return s;
}

StoryPlayer::StoryPlayer(const std::string& prefix) { LoadStory(prefix); }

StoryPlayer::~StoryPlayer() { FreeStory(); }

// Appends to the scenes, so the list should be empty beforehand.
void StoryPlayer::LoadStory(const std::string& prefix) {
  for (int n = 0;; ++n) {
    char name[260];
    // snprintf returns the length the name needs, so a name that would be cut off ends the search.
    if (std::snprintf(name, sizeof name, "%s_%d.ini", prefix.c_str(), n) >=
        static_cast<int>(sizeof name)) {
      break;
    }
    // The file is opened just to learn whether it exists, since absent ini values read as 0. The
    // first gap in the numbers ends the story.
    std::FILE* probe = plat::fopen(name, "rb");
    if (probe == nullptr) break;
    std::fclose(probe);
    scenes.push_back(std::make_unique<StoryScene>(name));
  }
  current = 0;
  if (!scenes.empty()) {
    scenes.front()->active = true;
    finished = false;
  } else {
    // Without a scene the story is finished at once, and its screen can move on at the first
    // update.
    finished = true;
  }
  paused = false;
}

void StoryPlayer::UpdateStory() {
  if (paused) return;
  // All active scenes tick, not just the current one, so an outgoing scene plays on beneath the
  // incoming one.
  for (const auto& scene : scenes) UpdateStoryScene(*scene);
  if (current >= scenes.size()) return;
  const StoryScene& scene = *scenes[current];
  // The next scene starts next_scene_time before this one ends: with a duration of 5000 and a
  // value of 1000 it starts at 4000 and the two overlap for 1000 ms. A value of -500 wraps to a
  // start at 5500, a pause.
  if (!scene.done &&
      scene.duration - static_cast<std::uint32_t>(scene.next_scene_time) <= scene.elapsed) {
    SkipStoryScene();
  }
}

void StoryPlayer::SkipStoryScene() {
  if (current >= scenes.size()) return;
  // The scene is marked done but stays active, so its remaining time is still shown. After the
  // last scene finished is set instead.
  scenes[current]->done = true;
  ++current;
  if (current < scenes.size()) {
    scenes[current]->active = true;
  } else {
    finished = true;
  }
}

void StoryPlayer::DrawStory(Graphics* g) {
  for (const auto& scene : scenes) {
    if (!scene->active) continue;
    for (const auto& track : scene->actors) DrawTrackImage(*scene, *track, g);
  }
  // Pictures of all scenes come first, then the black bars over them, then the texts, which can
  // therefore stand on the bars. Tinting is set again because each picture drawn switches it off.
  g->SetDrawMode(DRAWMODE_NORMAL);
  g->SetTintImages(true);
  g->SetColor(Color(0, 0, 0, 255));
  g->FillRect(0, 0, 800, 150);
  g->FillRect(0, 450, 800, 150);
  for (const auto& scene : scenes) {
    if (!scene->active) continue;
    for (const auto& track : scene->actors) DrawTrackText(*scene, *track, g);
  }
  g->SetTintImages(false);
}

// Cached pictures are not released here. Updating, skipping or drawing afterwards does nothing to
// scenes, as the list is empty.
void StoryPlayer::FreeStory() { scenes.clear(); }

}  // namespace Wexo
