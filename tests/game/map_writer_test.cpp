// The map writer: its refusals, its text description, the mapwrite command and the generated
// level.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "game/app/LevelObjectClasses.h"
#include "game/world/cContext.h"
#include "game/world/cFolder.h"
#include "game/world/cLayer.h"
#include "game/world/cLevel.h"
#include "tests/support/ScratchFolder.h"
#include "tools/mapwriter/LevelGenerator.h"
#include "tools/mapwriter/MapBuilder.h"
#include "tools/mapwriter/MapText.h"
#include "tools/mapwriter/MapWriteCommand.h"

namespace Wexo {
namespace {

using testing::ReadFileBytes;
using testing::ScratchFolder;
using testing::WriteFileBytes;

// The relative path means the current directory, so the tests depend on their ScratchFolder being
// in place first. Directory iteration has no fixed order; the sort makes the result comparable
// with a literal list.
std::vector<std::string> FolderEntries() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Runs the command in-process; `messages` gets what it printed.
int RunCommand(std::vector<std::string> args, std::string& messages) {
  // The program name goes in front because RunMapWrite takes a main-style argument list, so the
  // caller's first real argument ends up at index 1.
  args.insert(args.begin(), "mapwrite");
  std::vector<const char*> argv;
  // These pointers refer to the characters inside `args`, so `args` must not be changed from here
  // until the command has returned. No null pointer ends the list; the count passed along is its
  // only bound.
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  std::FILE* err = std::tmpfile();
  const int code = RunMapWrite(static_cast<int>(argv.size()), argv.data(), err);
  // The command leaves the position at the end of what it wrote. Without going back to the start,
  // the loop below would read nothing and `messages` would stay empty.
  std::rewind(err);
  messages.clear();
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, err) != nullptr) messages += buffer;
  std::fclose(err);
  return code;
}

// A builder call does not report misuse itself. The refusal shows when the bytes are asked for:
// they come back empty, and Error() holds a message that must contain the expected fragment.
TEST(MapWriter, CheckedBuilderRefusesBrokenReferences) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing; whatever a case
    // needs it must build from the map it is given.
    void (*build)(MapBuilder&);
    const char* message;
  };
  const Case cases[] = {
      {"prototype of another map",
       [](MapBuilder& m) {
         // Static, because Bytes() runs after the lambda has returned and the foreign prototype
         // must still exist by then.
         static MapBuilder other;
         m.Object(other.Proto(200));
       },
       "prototype from another map"},
      {"prototype index", [](MapBuilder& m) { m.Object(3); }, "object 1: prototype index out of range"},
      {"parent not a folder",
       [](MapBuilder& m) {
         // The reference is used after a second Object() call, so adding objects must not move the
         // earlier builders. Objects are numbered from 1 in messages, which makes the rock object
         // 1 and its child object 2.
         MapObjectBuilder& rock = m.Object(m.Proto(200));
         m.Object(m.Proto(200)).Parent(rock);
       },
       "object 2: parent is not a folder"},
      {"parent index", [](MapBuilder& m) { m.Object(m.Proto(200)).ParentIndex(4); }, "parent index out of range"},
      {"parent loop",
       [](MapBuilder& m) {
         // Parent indices count from 1. Object 1 names 2 and object 2 names 1, both of a folder
         // type, so only the loop is left to refuse. Object 2 does not exist yet when it is first
         // named, so a forward index has to be accepted at the call.
         MapProtoBuilder& f = m.Proto(100);
         m.Object(f).ParentIndex(2);
         m.Object(f).ParentIndex(1);
       },
       "loops back"},
      {"layer prototype as an object", [](MapBuilder& m) { m.Object(m.Proto(1)); }, "layer record"},
      {"layer member", [](MapBuilder& m) { m.Layer("a").ExtraMember(2); }, "member index out of range"},
      {"size", [](MapBuilder& m) { m.Size(2000000, 10); }, "map size"},
      {"coordinate", [](MapBuilder& m) { m.Object(m.Proto(200)).Position(3e7f, 0); }, "position out of range"},
      {"parallax", [](MapBuilder& m) { m.Layer("a").Parallax(20, 1); }, "parallax"},
      {"header", [](MapBuilder& m) { m.Header(std::string(129, 'h')); }, "header"},
      // The reader would refuse the wall cache.
      {"wall end", [](MapBuilder& m) { m.Wall(0, 0, 2e7f, 0, 1); }, "wall end point"},
      {"wall end no number", [](MapBuilder& m) { m.Wall(0, NAN, 10, 0, 1); }, "wall end point"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new builder for each case keeps the error of one case from satisfying the check of the
    // next.
    MapBuilder map;
    c.build(map);
    EXPECT_TRUE(map.Bytes().empty());
    EXPECT_NE(map.Error().find(c.message), std::string::npos) << map.Error();
  }
}

// One path has the wrong extension and the other a folder that does not exist. The empty listing
// after both proves that a refused write leaves neither of the two files behind.
TEST(MapWriter, WritesBothFilesOrRefusesThePath) {
  ScratchFolder folder("wexo-mapwriter");
  MapBuilder map;
  map.Wall(0, 0, 10, 0, 1);
  EXPECT_FALSE(map.Write("level.bin"));
  EXPECT_FALSE(map.Write("missing/x.map"));
  EXPECT_TRUE(FolderEntries().empty());
  ASSERT_TRUE(map.Write("x.map"));
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"x.map", "x.wrf"}));
  EXPECT_EQ(ReadFileBytes("x.wrf"), map.WrfBytes());
  EXPECT_EQ(map.WrfBytes().size(), 5u + 21u);
}

TEST(MapWriter, PrototypeFieldsComeBackThroughTheReader) {
  ScratchFolder folder("wexo-mapwriter");
  MapBuilder map;
  // The values differ from each other so that a swapped or shifted field shows up. The ten polygon
  // numbers are five x,y pairs, so the last one, -9.25, returns as the y of point 4. The fractions
  // are exact in binary, which allows comparing with EXPECT_EQ.
  map.Proto(200)
      .Flags(0xFFFF)
      .ColorA({1, 2, 3, 4})
      .ColorB({5, 6, 7})
      .ColorC({8, 9, 10})
      .CornerAlphas({11, 12, 13, 14})
      .Polygon({0.5f, 1, 2, 3, 4, 5, 6, 7, 8, -9.25f})
      .Frame(3)
      .FrameCount(5)
      .Image2("second");
  // A second record shows that the reader finds the right start after the first one. Its flags use
  // only the high byte, so losing or swapping bytes would change the value.
  map.Proto(200).Flags(0x0100);
  ASSERT_TRUE(map.Write("x.map"));
  cContext context;
  cLevel level(&context);
  level.Load("x.map");
  ASSERT_EQ(level.mProtoCount, 2);
  const cProto& proto = level.mProtos[0];
  EXPECT_EQ(proto.mFlags, 0xFFFF);
  EXPECT_EQ(level.mProtos[1].mFlags, 0x0100);
  // The bytes are given as red, green, blue, alpha but stored with alpha on top: 1,2,3,4 becomes
  // 04 01 02 03. The two colours below are given without alpha; B gets 00 on top and C gets FF.
  EXPECT_EQ(proto.mColorA, 0x04010203u);
  EXPECT_EQ(proto.mColorB, 0x00050607u);
  EXPECT_EQ(proto.mColorC, 0xFF08090Au);
  EXPECT_EQ(proto.mAlphaMultiplier[0], 11);
  EXPECT_EQ(proto.mAlphaMultiplier[3], 14);
  EXPECT_EQ(proto.mPolygon[0].mX, 0.5f);
  EXPECT_EQ(proto.mPolygon[4].mY, -9.25f);
  EXPECT_EQ(proto.mFrame, 3);
  EXPECT_EQ(proto.mFrameCount, 5);
  EXPECT_STREQ(proto.mImageName2, "second");
}

TEST(MapWriter, TextErrorsNameTheirLine) {
  struct Case {
    const char* line;
    const char* message;
  };
  const Case cases[] = {
      {"flag", "unknown record"},
      {"object z proto=nothing", "unknown proto \"nothing\""},
      {"object b proto=rock parent=a", "not a folder"},
      {"proto rock", "defined twice"},
      {"proto p2 colour=1,2,3", "unknown key"},
      {"proto p2 color_a=1,2,3", "4 bytes"},
      {"proto p2 type=40000", "integer from"},
      {"proto p2 prop=5:u9:1", "unknown kind"},
      {"proto p2 prop=5:u8:300", "out of range"},
      {"proto p2 image=\"open", "unterminated quote"},
      {"layer l parallax=20", "outside 0 to 16"},
      {"object c proto=rock x=1e9", "16777216"},
      {"wall x1=0 y1=0 x2=1", "wall needs y2"},
      {"map width=-4", "integer from"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string text = std::string("# a map\nmap version=4 width=800 height=600\nproto rock type=200\n") +
                             "proto box type=100\nobject a proto=rock x=1 y=2\n\n" + c.line + "\nwall x1=0 y1=0 x2=1 y2=1\n";
    MapBuilder map;
    int line = 0;
    std::string error;
    EXPECT_FALSE(ParseMapText(text, map, line, error));
    EXPECT_EQ(line, 7);
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

constexpr char kDescription[] =
    "# Two layers, a folder with a way point and coins, walls.\n"
    "map version=4 width=2048 height=1024 header=\"test level\"\n"
    "settings flags=0x02 time_limit=300 moving_coins=2 coin_life=5\n"
    "proto rock type=200 image=\"DATA\\IMAGES\\a rock.tga\" flags=0x200 color_a=255,128,0,255\n"
    "proto group type=100\n"
    "proto point type=1108 flags=0x8\n"
    "proto coin type=1103 frames=4 polygon=0,0,1,0,1,1,0,1,0,0\n"
    "layer back parallax=0.5\n"
    "layer player parallax=1,1 prop=91:u8:1\n"
    "object g proto=group x=0 y=0 prop=48:u8:3\n"
    "object p1 proto=point x=10 y=-20 parent=g layer=player prop=99:u32:2\n"
    "object p2 proto=point x=30 y=-20 parent=g layer=player prop=99:u32:1\n"
    "object c1 proto=coin x=100 y=0 box=-8,-8,16,16 layer=player corners=255,255,255,128 additive2=1,2,3\n"
    "object r1 proto=rock x=-100 y=50 angle=45 layer=back   # a comment\n"
    "object r2 proto=rock x=-200 y=50 layer=back prop=200:string:\"x y\\z\"\n"
    "wall x1=-1024 y1=400 x2=1024 y2=400 flags=1\n"
    "wall x1=0 y1=100 x2=200 y2=100\n";

TEST(MapWriter, CommandCompilesADescriptionOrWritesNothing) {
  ScratchFolder folder("wexo-mapwriter");
  std::string messages;
  // The text searched for below is exactly 20 characters long, so the replacement swaps just that
  // part and the line keeps its other keys. 99999 is above the 16-bit maximum of 65535.
  std::string broken = kDescription;
  // Line 7 names a prototype type that does not fit 16 bits.
  broken.replace(broken.find("proto coin type=1103"), 20, "proto coin type=99999");
  WriteFileBytes("broken.txt", broken);
  EXPECT_EQ(RunCommand({"broken.txt", "out.map"}, messages), 1);
  // Searching backwards from position 0 can match only at the start, so this checks that the
  // message begins with the file name and line.
  EXPECT_EQ(messages.rfind("broken.txt:7: ", 0), 0u) << messages;
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"broken.txt"});

  EXPECT_EQ(RunCommand({"missing.txt", "out.map"}, messages), 1);
  // A missing output name is a usage error with code 2, while input that cannot be read or
  // compiled gives 1.
  EXPECT_EQ(RunCommand({"broken.txt"}, messages), 2);

  WriteFileBytes("level.txt", std::string(kDescription));
  ASSERT_EQ(RunCommand({"level.txt", "out.map"}, messages), 0) << messages;
  cContext context;
  cLevel level(&context);
  level.Load("out.map");
  EXPECT_EQ(level.mObjects.Count(), 6);
  EXPECT_EQ(level.mLayers.Count(), 2);
  EXPECT_EQ(level.mSegmentGrid.Segments().size(), 2u);
  EXPECT_EQ(level.mSettings.TimeLimit(), 300);
  EXPECT_EQ(level.mSettings.MovingCoinCount(), 2);
  EXPECT_STREQ(level.mHeader, "test level");
  EXPECT_STREQ(level.mProtos[0].mImageName, "DATA\\IMAGES\\a rock.tga");
  // 255,128,0,255 is FF 80 00 FF in red, green, blue, alpha order; with alpha moved to the top it
  // reads FF FF 80 00.
  EXPECT_EQ(level.mProtos[0].mColorA, 0xFFFF8000u);
  EXPECT_EQ(level.mObjects[1]->mParent, level.mObjects[0]);
  // Object 2 is p2, written after p1 but with the lower value in property 99 (1 against 2). It
  // must come first, so the children follow that property and not the file order.
  EXPECT_EQ(level.mObjects[0]->AsFolder()->mChildren[0], level.mObjects[2]);
  EXPECT_EQ(level.mObjects[3]->mAdditiveColor[1], 0xFF010203u);
  EXPECT_EQ(level.mObjects[4]->mAngle, 45);
  // The description gives this layer a single parallax number, which has to apply to the vertical
  // axis as well.
  EXPECT_EQ(level.mLayers[0]->mParallaxY, 0.5f);
}

TEST(MapWriter, GeneratedLevelIsTheSameForTheSameSeed) {
  ScratchFolder folder("wexo-mapwriter");
  // Both runs use the same file name in different folders, so the folder is the only difference
  // between them. The .wrf files must still match.
  std::filesystem::create_directory("a");
  std::filesystem::create_directory("b");
  std::string messages;
  ASSERT_EQ(RunCommand({"--generate", "7", "a/gen.map"}, messages), 0) << messages;
  ASSERT_EQ(RunCommand({"--generate", "7", "b/gen.map"}, messages), 0) << messages;
  ASSERT_EQ(RunCommand({"--generate", "8", "gen.map"}, messages), 0) << messages;
  EXPECT_EQ(ReadFileBytes("a/gen.wrf"), ReadFileBytes("b/gen.wrf"));
  EXPECT_NE(ReadFileBytes("a/gen.wrf"), ReadFileBytes("gen.wrf"));
  EXPECT_NE(ReadFileBytes("a/gen.map"), ReadFileBytes("gen.map"));
  // The image names hold their folder, so only the same folder gives the same bytes.
  ASSERT_EQ(RunCommand({"--generate", "7", "a/again.map"}, messages), 0) << messages;
  // Only the file name differs here, so equal bytes also show that the map does not store its own
  // name.
  EXPECT_EQ(ReadFileBytes("a/gen.map"), ReadFileBytes("a/again.map"));
  EXPECT_EQ(RunCommand({"--generate", "7", "x.map", "100"}, messages), 1);

  // Registration comes before Load, which creates the objects whose types are counted below.
  RegisterLevelObjectClasses();
  cContext context;
  cLevel level(&context);
  level.Load("a/gen.map");
  EXPECT_EQ(level.mObjects.Count(), kGeneratedObjects);
  EXPECT_EQ(level.mProtoCount, 24);
  EXPECT_EQ(level.mLayers.Count(), 4);
  EXPECT_NE(level.FindPlayerLayer(), nullptr);
  EXPECT_NE(level.FindHero(), nullptr);
  const std::size_t walls = level.mSegmentGrid.Segments().size();
  EXPECT_GT(walls, 1300u);
  EXPECT_LT(walls, 1700u);
  int warriors = 0, coins = 0, folders = 0;
  for (cInstance* object : level.mObjects) {
    // Each comparison adds 0 or 1 to its counter.
    warriors += object->TypeId() == 1107;
    coins += object->TypeId() == 1103;
    // AsFolder() is null for other objects, so it is tested before the children are read. Folders
    // without children are not counted.
    folders += object->AsFolder() != nullptr && object->AsFolder()->mChildren.Count() > 0;
  }
  EXPECT_EQ(warriors, kGeneratedEnemies);
  EXPECT_EQ(coins, 120);
  EXPECT_EQ(folders, 20);
}

}  // namespace
}  // namespace Wexo
