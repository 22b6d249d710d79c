#pragma once
// Shared by the effect sprites' tests: the game application (which registers the sprite kinds)
// on the null host, layout images answered by size, both random generators reseeded, one
// section loaded from a root container, and a recording Graphics.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/MersenneTwister.h"
#include "game/core/GameRandom.h"
#include "game/screens/layout/LayoutFactory.h"
#include "game/screens/layout/LayoutFile.h"
#include "graphics/Graphics.h"
#include "tests/support/game/GameTestApp.h"
#include "tests/support/game/LayoutFixtures.h"
#include "tests/support/graphics/RecordingImage.h"

namespace wexo_effect_sprites_test {

struct ImageEntry {
  const char* key;
  int width;
  int height;
  int rows = 1;
};

class EffectSpritesTest : public ::testing::Test {
 protected:
  explicit EffectSpritesTest(const wexo_game_test::GameTestOptions& options = {}) : app(options) {
    app.app->width = 640;
    Wexo::SeedGlobalRandom(4357);
    Wexo::gGameRandom.mState = Wexo::GameRandom::kInitialState;
  }
  ~EffectSpritesTest() override { Wexo::FreeObjectList(list); }

  // Loads a section whose root container gets the children that fill adds; the image table
  // holds "pic" 100 x 50, "tex" 50 x 50, "wide" 200 x 100, "cels" 10 x 100 in 10 rows and
  // "fish" 40 x 20, plus the extra images given.
  void Load(const std::function<void(Wexo::LayoutNodeBuilder&)>& fill,
            const std::vector<ImageEntry>& extra = {}) {
    std::vector<ImageEntry> entries = {{"pic", 100, 50}, {"tex", 50, 50}, {"wide", 200, 100},
                                    {"cels", 10, 100, 10}, {"fish", 40, 20}};
    entries.insert(entries.end(), extra.begin(), extra.end());
    Wexo::LayoutWriter writer;
    auto& root = writer.AddSection("s").Node("root", 1, 0);
    fill(root);
    for (const ImageEntry& entry : entries) {
      images.Add(entry.key, entry.width, entry.height);
      writer.AddImageEntry({{"key", entry.key},
                            {"path", std::string(entry.key) + ".png"},
                            {"preload", "0"},
                            {"column", "1"},
                            {"row", std::to_string(entry.rows)}});
    }
    writer.AddTextEntry({{"key", "t"}, {"text", "text"}});
    ASSERT_TRUE(Wexo::testing::LoadFixtureLayout(writer));
    ASSERT_TRUE(Wexo::LoadLayoutSection("s", list));
  }
  // One object of kind T with the given properties, the only child of the root.
  template <typename T>
  T* LoadOne(int subtype, const Wexo::LayoutPropertyList& props, const std::vector<ImageEntry>& extra = {}) {
    Load(
        [&](Wexo::LayoutNodeBuilder& root) {
          auto& node = root.Child("obj", 3, subtype);
          for (const auto& [key, value] : props) node.Prop(key, value);
        },
        extra);
    return Find<T>("obj");
  }
  template <typename T>
  T* Find(const std::string& name) {
    return dynamic_cast<T*>(Wexo::FindObject(name, list));
  }
  void UpdateAll(int times = 1) {
    for (int i = 0; i < times; ++i) {
      for (Wexo::sObject* object : list) object->Update(i);
    }
  }
  std::vector<std::string> Calls(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& call : screen.mCalls) {
      if (call.rfind(prefix, 0) == 0) out.push_back(call);
    }
    return out;
  }
  // The game generator's state after n more draws from where it stands in copy.
  static std::uint32_t After(Wexo::GameRandom copy, int n) {
    for (int i = 0; i < n; ++i) copy.Next();
    return copy.mState;
  }

  wexo_game_test::GameTestApp app;
  Wexo::testing::FakeLayoutImages images;
  Wexo::testing::RecordingImage screen{800, 600};
  Wexo::Graphics g{&screen};
  Wexo::LayoutObjectList list;
};

}  // namespace wexo_effect_sprites_test
