// The game screens' hot paths beside a reference doing the same work.
//
// One update and one draw of a screen on a 60-object section (40 pictures, 10 buttons, 10
// texts; the update with the pointer handed to every object, the draw into an 800 x 600 memory
// image) beside the same object calls from a plain loop over a second copy of the section. The
// gap is what the screen base adds around its objects.
//
// Saving 50 profiles (88,028 bytes: the header and 50 records built field by field into one
// buffer) beside writing the same bytes through the same whole-or-nothing writer, in a folder
// under the system's temporary folder (TMPDIR). On a disk the sync dominates both; on a memory
// file system (TMPDIR=/dev/shm) the gap is what building the buffer costs.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "base/AtomicFile.h"
#include "base/FileUtils.h"
#include "game/player/PlayerProfile.h"
#include "game/screens/layout/LayoutFile.h"
#include "game/screens/menus/CBaseMenu.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "platform/w32/crt.h"
#include "tools/makelayout/LayoutWriter.h"
#include "widgets/WidgetManager.h"

namespace {

constexpr int kProfiles = 50;

// A folder of its own is the working folder for the whole run (the profile file has a fixed
// name relative to it); it goes at exit.
void EnterBenchFolder() {
  static const bool entered = [] {
    static const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("wexo-screen-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    if (plat::chdir(folder.string().c_str()) != 0) std::abort();
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
      std::filesystem::remove_all(folder, ignored);
    });
    return true;
  }();
  (void)entered;
}

void MakeProfiles() {
  EnterBenchFolder();
  Wexo::ClearProfiles();
  for (int i = 0; i < kProfiles; ++i) {
    const std::string name = "Player " + std::to_string(i);
    if (!Wexo::CreateProfile(name.c_str(), i % 2 == 0, true)) std::abort();
    Wexo::CurrentProfile()->money = static_cast<std::uint32_t>(1000 * i);
  }
}

void BM_SaveProfiles50(benchmark::State& state) {
  MakeProfiles();
  for (auto _ : state) {
    if (!Wexo::SaveProfiles()) std::abort();
  }
  state.SetBytesProcessed(state.iterations() * (28 + kProfiles * 1760));
  Wexo::ClearProfiles();
}
BENCHMARK(BM_SaveProfiles50)->UseRealTime();

void BM_AtomicWriteSameBytes(benchmark::State& state) {
  MakeProfiles();
  if (!Wexo::SaveProfiles()) std::abort();
  Wexo::ClearProfiles();
  std::unique_ptr<std::uint8_t[]> bytes;
  std::int32_t length = 0;
  if (!Wexo::ReadWholeFileBytes(Wexo::kProfileFileName, bytes, length) || length != 28 + kProfiles * 1760) {
    std::abort();
  }
  const std::span<const std::uint8_t> same(bytes.get(), static_cast<std::size_t>(length));
  for (auto _ : state) {
    if (!Wexo::WriteWholeFile("same.dat", same)) std::abort();
  }
  state.SetBytesProcessed(state.iterations() * length);
}
BENCHMARK(BM_AtomicWriteSameBytes)->UseRealTime();

// Pictures of 32 x 32 opaque pixels stand for the section's images.
Wexo::Image* LoadBenchPicture(const std::string&) {
  auto* picture = new Wexo::MemoryImage(nullptr);
  picture->Create(32, 32);
  std::uint32_t* pixels = picture->GetPixels();
  for (int i = 0; i < 32 * 32; ++i) pixels[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 977);
  return picture;
}

// Loads the 60-object section once; each caller gets its own objects.
void LoadScreenSection() {
  static const bool loaded = [] {
    EnterBenchFolder();
    Wexo::LayoutWriter writer;
    auto& root = writer.AddSection("mnBench").Node("mnBench", 1, 0);
    for (int i = 0; i < 40; ++i) {
      auto& sprite = root.Child("spr" + std::to_string(i), 3, 0);
      sprite.Prop("_intX", std::to_string(i * 19)).Prop("_intY", std::to_string(i * 13));
      sprite.Prop("_intWidth", "32").Prop("_intHeight", "32");
      sprite.Prop("_keyImg", "pic" + std::to_string(i % 4));
    }
    for (int i = 0; i < 10; ++i) {
      root.Child("btn" + std::to_string(i), 5, 2)
          .Prop("_intX", std::to_string(i * 70)).Prop("_intY", "500")
          .Prop("_intWidth", "64").Prop("_intHeight", "32").Prop("_keyImg", "pic0");
    }
    for (int i = 0; i < 9; ++i) {
      root.Child("txt" + std::to_string(i), 4, 0).Prop("_keyText", "t").Prop("_intY", "20");
    }
    for (int i = 0; i < 4; ++i) {
      writer.AddImageEntry({{"key", "pic" + std::to_string(i)}, {"path", "pic.png"},
                            {"preload", "1"}, {"column", "1"}, {"row", "1"}});
    }
    writer.AddTextEntry({{"key", "t"}, {"text", "text"}});
    if (!writer.WriteFile("screen_bench.dtm")) std::abort();
    Wexo::SetLayoutImageLoader(&LoadBenchPicture);
    if (!Wexo::LoadLayoutFileFrom("screen_bench.dtm")) std::abort();
    Wexo::LoadPreloadImages();
    // The preloaded pictures go with the file at exit.
    std::atexit([] { Wexo::FreeLayoutFile(); });
    return true;
  }();
  (void)loaded;
}

// The context takes its clip from the image, so the image is sized first.
struct ScreenTarget {
  ScreenTarget() { image.Create(800, 600); }
  Wexo::MemoryImage image{nullptr};
  std::unique_ptr<Wexo::Graphics> g = nullptr;
  Wexo::Graphics* Context() {
    if (g == nullptr) g = std::make_unique<Wexo::Graphics>(&image);
    return g.get();
  }
};

void BM_BaseMenuUpdateDraw(benchmark::State& state) {
  LoadScreenSection();
  Wexo::WidgetManager manager(nullptr);
  manager.mLastMouseX = 400;
  manager.mLastMouseY = 510;
  Wexo::CBaseMenu menu("mnBench");
  if (menu.mObjects.size() != 60) std::abort();
  menu.mManager = &manager;
  menu.OnAttached(&manager);
  menu.mHasFocus = true;
  ScreenTarget target;
  for (auto _ : state) {
    menu.Update();
    menu.Draw(target.Context());
  }
  benchmark::DoNotOptimize(target.image.GetPixels()[0]);
  menu.mManager = nullptr;
}
BENCHMARK(BM_BaseMenuUpdateDraw);

void BM_SameObjectCallsDirect(benchmark::State& state) {
  LoadScreenSection();
  Wexo::LayoutObjectList objects;
  if (!Wexo::LoadLayoutSection("mnBench", objects) || objects.size() != 60) std::abort();
  // What the screen's attachment gives its objects: indices and the focus chain.
  Wexo::sListener listener;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    objects[i]->SetIndex(static_cast<int>(i));
    objects[i]->SetListener(&listener);
    objects[i]->TakeFocus();
  }
  ScreenTarget target;
  int count = 0;
  for (auto _ : state) {
    ++count;
    for (Wexo::sObject* object : objects) {
      object->Update(count);
      object->MouseMove(400, 510);
    }
    for (Wexo::sObject* object : objects) object->Draw(target.Context());
  }
  benchmark::DoNotOptimize(target.image.GetPixels()[0]);
  Wexo::FreeObjectList(objects);
}
BENCHMARK(BM_SameObjectCallsDirect);

}  // namespace

BENCHMARK_MAIN();
