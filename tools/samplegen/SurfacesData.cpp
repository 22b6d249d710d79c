// The reacting terrain of the sample data: the tutorial character's preset
// "data/objects/tutorial/tutorial.ini" with its picture, the crack strip of breaking surfaces,
// pictures for boxes, falling plates, elevators and clouds, and the bubble's body, dust and
// glow under "data/fx/", drawn here as simple shapes.

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/FileUtils.h"
#include "formats/ImageLib.h"
#include "tools/samplegen/SampleFiles.h"

namespace {

using samplegen::Bytes;
using samplegen::Pixel;
using samplegen::TgaPicture;
using Writer = std::function<bool(const std::string&, const Bytes&)>;

constexpr int kCrackCells = 9;
constexpr int kCrackSize = 64;
constexpr int kTutorFrames = 4;
constexpr int kTutorW = 48;
constexpr int kTutorH = 64;

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

std::uint8_t Byte(double value) {
  return static_cast<std::uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

// Nine cells stacked downwards: cell n shows n + 1 dark lines from the middle, the crack
// spreading from cell to cell.
Bytes CrackStrip() {
  return TgaPicture(kCrackSize, kCrackSize * kCrackCells, [](int x, int y) {
    const int cell = y / kCrackSize;
    const double cx = x - kCrackSize / 2.0;
    const double cy = y % kCrackSize - kCrackSize / 2.0;
    const double length = std::sqrt(cx * cx + cy * cy);
    for (int ray = 0; ray <= cell; ++ray) {
      const double angle = ray * 2.399963;  // the golden angle spreads the rays evenly
      const double along = cx * std::cos(angle) + cy * std::sin(angle);
      const double across = -cx * std::sin(angle) + cy * std::cos(angle);
      if (along > 0 && std::fabs(across) < 1.2 && length < (cell + 2) * kCrackSize / 20.0) {
        return Pixel{30, 20, 10, 220};
      }
    }
    return Pixel{0, 0, 0, 0};
  });
}

// A filled rectangle with a darker rim.
Bytes Slab(int width, int height, Pixel colour) {
  return TgaPicture(width, height, [=](int x, int y) {
    const bool rim = x < 2 || y < 2 || x >= width - 2 || y >= height - 2;
    if (!rim) return colour;
    return Pixel{static_cast<std::uint8_t>(colour.red / 2), static_cast<std::uint8_t>(colour.green / 2),
                 static_cast<std::uint8_t>(colour.blue / 2), 255};
  });
}

// A falling plate: pale red stone, not the ground's brown nor a lift's blue, split by dark
// jagged cracks from top to bottom every 40 px, each with a branch, so that a player tells it
// from the ground that holds.
Bytes CrackedSlab(int width, int height) {
  return TgaPicture(width, height, [=](int x, int y) {
    const bool rim = x < 2 || y < 2 || x >= width - 2 || y >= height - 2;
    const int base = 40 * (x / 40) + 20;
    const int jag = 2 * ((y / 3 + x / 40) % 3) - 2;
    const bool crack = std::abs(x - base - jag) <= 1 || (y >= height / 2 && x - base - 3 == y - height / 2);
    if (rim || crack) return Pixel{70, 30, 24, 255};
    return Pixel{206, 120, 96, 255};
  });
}

// A crate: planks with a cross.
Bytes Crate(int size) {
  return TgaPicture(size, size, [=](int x, int y) {
    const bool rim = x < 3 || y < 3 || x >= size - 3 || y >= size - 3;
    const bool cross = std::abs(x - y) < 3 || std::abs(x + y - size) < 3;
    if (rim || cross) return Pixel{110, 70, 30, 255};
    return Pixel{190, 140, 70, 255};
  });
}

// Overlapping soft discs.
Bytes Cloud(int width, int height) {
  return TgaPicture(width, height, [=](int x, int y) {
    double a = 0;
    const double discs[][3] = {{0.3, 0.6, 0.28}, {0.55, 0.45, 0.35}, {0.78, 0.62, 0.22}};
    for (const auto& d : discs) {
      const double dx = (x + 0.5) / width - d[0];
      const double dy = ((y + 0.5) / height - d[1]) * height / width;
      const double r = std::sqrt(dx * dx + dy * dy) / (d[2] * 0.6);
      a = std::fmax(a, 1.0 - r * r);
    }
    return Pixel{250, 250, 255, Byte(a * 255)};
  });
}

// A round soft spot: white, or tinted at its edge for the glow.
Bytes Spot(int size, double edge) {
  return TgaPicture(size, size, [=](int x, int y) {
    const double dx = (x + 0.5) / size * 2 - 1;
    const double dy = (y + 0.5) / size * 2 - 1;
    const double d = std::sqrt(dx * dx + dy * dy);
    const double a = d >= 1 ? 0 : std::pow(1 - d, edge);
    return Pixel{255, 255, 255, Byte(a * 255)};
  });
}

// A small character of four frames, its arm moving from frame to frame.
Bytes Tutor() {
  return TgaPicture(kTutorW, kTutorH * kTutorFrames, [](int x, int y) {
    const int frame = y / kTutorH;
    const int fy = y % kTutorH;
    const double hx = x - kTutorW / 2.0;
    const double hy = fy - 14.0;
    if (hx * hx + hy * hy < 100) return Pixel{240, 200, 160, 255};
    if (std::abs(x - kTutorW / 2) < 8 && fy >= 24 && fy < kTutorH - 2) return Pixel{60, 110, 200, 255};
    const int armY = 30 - frame * 3;
    if (x >= kTutorW / 2 + 8 && x < kTutorW - 4 && std::abs(fy - armY) < 2) return Pixel{240, 200, 160, 255};
    return Pixel{0, 0, 0, 0};
  });
}

std::string TutorialIni() {
  std::string ini =
      "[default]\nname=data\\objects\\tutorial\\tutorial.tga\nframes=4\ntime=800\nsprx=-24\nspry=-64\n"
      "bbx=-16\nbby=-64\nbbxs=32\nbbys=64\n";
  ini += "[idle]\ntime=1600\n";
  for (const char* name : {"speak0", "speak1", "speak2", "speak3", "speak4", "speak5"}) {
    ini += std::string("[") + name + "]\ntime=600\n";
  }
  for (const char* name : {"direct_left", "direct_right", "direct_up"}) ini += std::string("[") + name + "]\ntime=900\n";
  ini += "[snd_talk]\nname=BOX\nperiod=1500\noffset=0\n";
  return ini;
}

// The bubble's body is a JPEG: the picture library writes it whole to its place when it is
// missing (the one file here that is not built from bytes).
bool WriteBubbleBody(const std::string& path) {
  std::unique_ptr<std::uint8_t[]> old;
  std::int32_t length = 0;
  if (Wexo::ReadWholeFileBytes(path.c_str(), old, length) && length > 0) return true;
  constexpr int kSide = 64;
  ImageLib::Image image;
  image.mWidth = image.mHeight = kSide;
  image.mBits = new std::uint32_t[kSide * kSide];
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const double dx = (x + 0.5) / kSide * 2 - 1;
      const double dy = (y + 0.5) / kSide * 2 - 1;
      const double d = std::sqrt(dx * dx + dy * dy);
      // Dark inside, a bright rim and a highlight: drawn additively, black shows nothing.
      const double rim = d < 1 ? std::pow(d, 6) : 0;
      const double shine = std::exp(-((dx + 0.4) * (dx + 0.4) + (dy + 0.4) * (dy + 0.4)) * 30);
      const std::uint32_t v = Byte((rim + shine) * 255);
      image.mBits[y * kSide + x] = 0xFF000000u | v << 16 | v << 8 | Byte(v + 30.0 * rim);
    }
  }
  return ImageLib::WriteJpegFile(path, &image);
}

}  // namespace

bool WriteSurfacesData(const std::string& folder, const Writer& write) {
  const std::string objects = folder + "/data/objects/";
  const std::string fx = folder + "/data/fx/";
  bool ok = write(objects + "tutorial/tutorial.ini", Text(TutorialIni()));
  ok = write(objects + "tutorial/tutorial.tga", Tutor()) && ok;
  ok = write(objects + "crack/crack.tga", CrackStrip()) && ok;
  ok = write(objects + "other/box.tga", Crate(32)) && ok;
  ok = write(objects + "other/fall_plate.tga", CrackedSlab(320, 16)) && ok;
  ok = write(objects + "other/elevator.tga", Slab(128, 16, {120, 130, 150, 255})) && ok;
  ok = write(objects + "other/cloud.tga", Cloud(128, 64)) && ok;
  ok = write(fx + "bubble_dust.tga", Spot(8, 1.5)) && ok;
  ok = write(fx + "bubble_glow.tga", Spot(64, 3)) && ok;
  Wexo::MakeDirectories(fx);
  return WriteBubbleBody(fx + "bubble_body.jpg") && ok;
}
