// Layout files of any bytes: the start's check agreeing with the section walk, the tables and
// every directory entry loaded, each list drawn into a small image and driven by a fixed script
// of pointer, wheel and key input, then everything freed. Images come from a loader that
// answers small pictures or null by the path's length.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzFiles.h"
#include "game/screens/layout/LayoutCheck.h"
#include "game/screens/layout/LayoutFile.h"
#include "game/screens/layout/LayoutRecords.h"
#include "game/screens/layout/sObject.h"
#include "game/screens/sprites/SpriteClasses.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "platform/testing/faults_host.h"
#include "resources/ResourceBinding.h"

namespace {

// 5 pixels per character, drawing nothing: the objects' arithmetic is what is under test.
class FuzzFont : public Wexo::Font {
 public:
  FuzzFont() {
    ascent = 9;
    height = 12;
  }
  int StringWidth(const std::string& text) override { return static_cast<int>(text.size()) * 5; }
  void DrawString(Wexo::Graphics*, int, int, const std::string&, const Wexo::Color&,
                  const Wexo::Rect&) override {}
  Wexo::Font* Duplicate() override { return new FuzzFont(*this); }
};

Wexo::Image* LoadFuzzImage(const std::string& path) {
  if (path.size() % 3 == 0) return nullptr;
  auto* image = new Wexo::MemoryImage();
  image->Create(static_cast<int>(path.size() % 7) + 1, static_cast<int>(path.size() % 5) + 1);
  return image;
}

struct Listener : Wexo::sListener {};

struct Harness {
  w32::testing::NullHostSession host;
  FuzzFont font;
  Listener listener;
  Harness() {
    Wexo::SetLayoutImageLoader(&LoadFuzzImage);
    Wexo::FONT_GENERAL = &font;
    // The effect kinds, so their nodes load as they do in the game.
    Wexo::RegisterLayoutSpriteClasses();
  }
};

void Drive(Wexo::LayoutObjectList& list, Harness& harness) {
  Wexo::MemoryImage target;
  target.Create(64, 64);
  Wexo::Graphics g(&target);
  for (std::size_t i = 0; i < list.size(); ++i) {
    list[i]->SetIndex(static_cast<int>(i));
    list[i]->SetListener(&harness.listener);
    list[i]->TakeFocus();
  }
  const int points[][2] = {{0, 0}, {5, 5}, {30, 40}, {-7, 2}, {2147483647, -2147483647 - 1}};
  for (Wexo::sObject* object : list) {
    for (const auto& p : points) {
      object->MouseMove(p[0], p[1]);
      object->CheckMouseLeave(p[0], p[1]);
      for (int code : {1, 2, -1, -2, 3, 0}) {
        object->MouseDown(p[0], p[1], code);
        object->MouseMove(p[1], p[0]);
        object->MouseUp(p[0], p[1], code);
      }
    }
    for (int delta : {120, -120, 2147483647, -2147483647 - 1}) object->MouseWheel(0, 0, delta);
    for (int key : {8, 35, 36, 37, 39, 46, 0, -1, 300}) object->KeyDown(key);
    for (int c : {97, 32, 33, 0, -1, -64, 127}) object->KeyChar(static_cast<char>(c));
    object->KeyUp(8);
    for (int update = 0; update < 3; ++update) object->Update(update);
    object->Draw(&g);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Harness* harness = new Harness();
  // The null desktop keeps every message box it was shown (a missing picture shows one), so from
  // the third run on the desktop shows none: the text still goes to stderr and the first button
  // still answers. The kept boxes made libFuzzer run most inputs again and scan the heap for a
  // leak, which took more than half of the time. The first two runs show theirs as before.
  static int runs = 0;
  if (runs < 2) {
    ++runs;
  } else {
    static auto* noBoxes = new w32::testing::FailMessageBoxDisplay();
    (void)noBoxes;
  }
  std::string name = wexo_fuzz::WriteInput(data, size, "resources.dtm");
  Wexo::LoadLayoutFileFrom(name);
  Wexo::LoadPreloadImages();

  // The start's check and the section walk read the same records: every section of a file the
  // check passes is one the walk reads to its last byte.
  const bool whole = Wexo::LayoutFileFault(name).empty();

  Wexo::LayoutHeaderWords header;
  if (Wexo::ParseLayoutHeader(data, size, header)) {
    std::uint64_t bytes =
        static_cast<std::uint64_t>(header.sectionCount) * Wexo::kLayoutDirectoryEntrySize;
    if (header.directoryOffset <= size && bytes <= size - header.directoryOffset) {
      auto directory = Wexo::ParseLayoutDirectory(data + header.directoryOffset,
                                                  static_cast<std::size_t>(bytes));
      for (const Wexo::LayoutSectionEntry& entry : directory) {
        if (!whole) break;
        Wexo::LayoutRecordReader walk(data + entry.offset, entry.size);
        if (!Wexo::WalkLayoutNode(walk, nullptr) || walk.Offset() != entry.size) __builtin_trap();
      }
      for (std::size_t i = 0; i < directory.size() && i < 16; ++i) {
        Wexo::LayoutObjectList list;
        Wexo::LoadLayoutSection(directory[i].name, list);
        Drive(list, *harness);
        Wexo::FreeObjectList(list);
      }
    }
  }
  Wexo::FreeLayoutFile();
  return 0;
}
