#pragma once
// The byte scripts the particle engine's fuzz target plays: one opcode byte, then its operands,
// little-endian; a script that ends early reads zeros. The writer builds the seed scripts.
// Header-only: the fuzz target links no test library.

#include <cstdint>
#include <cstring>
#include <vector>

namespace Wexo::testing {

enum ParticleOp : std::uint8_t {
  kOpInit = 0,          // emitters u8 (mod 16), particles u8
  kOpStart = 1,         // emitter u8, duration i32, position area, velocity area, rate f32,
                        // template u8, life i32, spread i32, delay i32
  kOpAddTemplate = 2,   // emitter u8, template u8
  kOpEmitterField = 3,  // emitter u8, field u8, value f32 (ints take it truncated)
  kOpUpdate = 4,        // ticks u8 (mod 32)
  kOpDraw = 5,
  kOpClear = 6,
  kOpExplosion = 7,     // kind i32, x, y, box x, y, w, h f32
  kOpTemplateField = 8, // template u8, field u8, value f32
  kOpEmbedded = 9,      // the embedded emitter: start as kOpStart without the emitter byte
  kOpEmbeddedUpdate = 10,
  kOpCount = 11,
};
// An area: kind i32 and ten f32.

// Templates 0-3 of the script; template numbers 4 and above stand for none.
constexpr int kScriptTemplates = 4;

class ParticleScriptReader {
 public:
  ParticleScriptReader(const std::uint8_t* data, std::size_t size) : mData(data), mSize(size) {}
  bool AtEnd() const { return mPos >= mSize; }
  std::uint8_t U8() { return mPos < mSize ? mData[mPos++] : 0; }
  std::uint32_t U32() {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(U8()) << (8 * i);
    return value;
  }
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
  float F32() {
    const std::uint32_t bits = U32();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }

 private:
  const std::uint8_t* mData;
  std::size_t mSize;
  std::size_t mPos = 0;
};

class ParticleScriptWriter {
 public:
  ParticleScriptWriter& Op(ParticleOp op) { return U8(op); }
  ParticleScriptWriter& U8(std::uint8_t value) {
    mBytes.push_back(value);
    return *this;
  }
  ParticleScriptWriter& I32(std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) mBytes.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    return *this;
  }
  ParticleScriptWriter& F32(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return I32(static_cast<std::int32_t>(bits));
  }
  ParticleScriptWriter& Area(std::int32_t kind, std::vector<float> p) {
    I32(kind);
    p.resize(10);
    for (float v : p) F32(v);
    return *this;
  }
  const std::vector<std::uint8_t>& Bytes() const { return mBytes; }

 private:
  std::vector<std::uint8_t> mBytes;
};

}  // namespace Wexo::testing
