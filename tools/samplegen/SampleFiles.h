#pragma once
// What every part of the sample data writer shares: writing a file only when its bytes changed,
// and pictures as 32-bit TGA files.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace samplegen {

using Bytes = std::vector<std::uint8_t>;

// The folder the data goes to; paths given below lie inside it.
void SetOutputFolder(const std::string& folder);

// Writes the file whole or not at all, making its folders, and only when its bytes differ from
// what lies there; the file joins the list of files the generator owns.
bool WriteIfChanged(const std::string& path, const Bytes& bytes);
bool WriteIfChanged(const std::string& path, const std::string& text);
// How many files were written so far.
int WrittenCount();

// Keeps the list of owned files (kOwnedList in the output folder): files that an earlier run
// wrote and this one did not are deleted, so the tree holds exactly what the generator makes
// now. Files the generator never wrote, such as the player's, are never touched.
bool FinishOwnedFiles();
inline constexpr const char* kOwnedList = "data/samplegen_files.txt";

// The bytes a file writer puts at the path it is given (a scratch file in the output folder,
// removed again); empty when the writer fails.
Bytes EncodeThroughFile(const std::function<bool(const std::string&)>& writeFile);

struct Pixel {
  std::uint8_t red;
  std::uint8_t green;
  std::uint8_t blue;
  std::uint8_t alpha;
};

// A 32-bit TGA picture, top row first; `pixel` gives the colour at (x, y).
Bytes TgaPicture(int width, int height, const std::function<Pixel(int, int)>& pixel);

}  // namespace samplegen
