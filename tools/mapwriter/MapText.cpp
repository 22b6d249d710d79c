/*
 * Turns a line-based text description of a map into calls on a MapBuilder. ParseMapText cuts the
 * text into lines, ParseLine splits each into a kind, an optional bare name and KEY=VALUE fields,
 * and Parser::Record hands it to the method for that kind. The Parser remembers the index of each
 * named proto, layer and object, so a record can refer only to names defined on earlier lines.
 * Values are checked here before they reach the builder, and the builder's own error is polled
 * after each line. The first failure ends the parse with its line number and message.
 */
#include "tools/mapwriter/MapText.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <vector>

#include "game/core/ObjectTypes.h"
#include "tools/mapwriter/EffectKeys.h"

namespace Wexo {

namespace {

// One KEY=VALUE word, cut at its first '='. The value is still text here; the Parser method that
// knows the key converts it and checks its range.
struct Field {
  std::string key;
  std::string value;
};

// One split line. An empty kind marks a line that was blank or held only a comment, which
// ParseMapText skips.
struct Line {
  std::string kind;
  // The first bare word after the kind: a name or a label.
  std::string name;
  std::vector<Field> fields;
};

// Splits at spaces outside double quotes; quotes are removed, backslashes kept.
bool Tokens(std::string_view line, std::vector<std::string>& out, std::string& error) {
  // A quote switches the mode but does not end the token, so image="a b" is one token, image=a b.
  // inToken is kept apart from the token's text because a pair of quotes with nothing inside still
  // counts as a token.
  std::string token;
  bool inToken = false;
  bool quoted = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      inToken = true;
      continue;
    }
    // '\r' counts as a space so that text with CRLF line ends parses the same, since lines are cut
    // at '\n' only.
    if (!quoted && (c == ' ' || c == '\t' || c == '\r')) {
      if (inToken) out.push_back(token);
      token.clear();
      inToken = false;
      continue;
    }
    token += c;
    inToken = true;
  }
  if (quoted) {
    error = "unterminated quote";
    return false;
  }
  if (inToken) out.push_back(token);
  return true;
}

// The line without its comment; a '#' inside quotes belongs to the value.
std::string_view StripComment(std::string_view line) {
  // Quotes are toggled by the same rule as in Tokens. The two must agree, or a '#' would be cut
  // out of a value that Tokens takes as quoted.
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (line[i] == '#' && !quoted) return line.substr(0, i);
  }
  return line;
}

// Expects a fresh Line, since it appends to the fields and leaves the kind alone on a blank line.
// The quotes are already gone when a word is searched for '=', so an '=' makes it a field even if
// it was quoted.
bool ParseLine(std::string_view text, Line& line, std::string& error) {
  std::vector<std::string> tokens;
  if (!Tokens(StripComment(text), tokens, error)) return false;
  if (tokens.empty()) return true;
  line.kind = tokens[0];
  for (std::size_t i = 1; i < tokens.size(); ++i) {
    const std::size_t eq = tokens[i].find('=');
    if (eq == std::string::npos) {
      // Only the word right after the kind may be bare. In "object a b" the b is refused, and so
      // is a bare word that follows a field.
      if (i != 1) {
        error = "expected KEY=VALUE, got \"" + tokens[i] + "\"";
        return false;
      }
      line.name = tokens[i];
      continue;
    }
    // Only the first '=' separates, so header=a=b gives the key header and the value a=b.
    line.fields.push_back({tokens[i].substr(0, eq), tokens[i].substr(eq + 1)});
  }
  return true;
}

// Reads the whole text as one integer within low to high, both included. Base 0 lets the prefix
// choose the base: 16, 0x10 and 020 all give 16. On failure the value is left as it was.
bool ToInteger(const std::string& text, std::int64_t low, std::int64_t high, std::int64_t& value) {
  if (text.empty()) return false;
  // strtoll sets errno on overflow but does not clear it on success, so an old error would
  // otherwise reject a good number.
  errno = 0;
  char* end = nullptr;
  const long long parsed = std::strtoll(text.c_str(), &end, 0);
  if (errno != 0 || end == text.c_str() || *end != '\0' || parsed < low || parsed > high) return false;
  value = parsed;
  return true;
}

// Accepts a text only if strtof consumes all of it. Overflow is caught through errno, and the
// words inf and nan, which strtof understands, are turned away by isfinite, so later range tests
// see finite numbers only.
bool ToFloat(const std::string& text, float& value) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const float parsed = std::strtof(text.c_str(), &end);
  if (errno != 0 || end == text.c_str() || *end != '\0' || !std::isfinite(parsed)) return false;
  value = parsed;
  return true;
}

// Gives at least one part, and empty parts are kept: "1,,2" yields three, the middle one empty.
// The number parsers refuse an empty text, so a doubled or trailing comma is reported and not
// skipped.
std::vector<std::string> SplitCommas(const std::string& text, char separator = ',') {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(separator, start);
    // After the last separator comma is npos, and the huge count is clamped by substr to the rest
    // of the text.
    parts.push_back(text.substr(start, comma - start));
    if (comma == std::string::npos) return parts;
    start = comma + 1;
  }
}

// Holds the state that lasts across lines: the builder being filled and the names defined so far.
// Each record method returns false through Fail, directly or by way of a helper.
class Parser {
 public:
  explicit Parser(MapBuilder& builder) : mBuilder(builder) {}

  bool Record(const Line& line, std::string& error) {
    // Fail writes through this pointer, so it must be set before a record method runs.
    mError = &error;
    if (line.kind == "map") return Map(line);
    if (line.kind == "settings") return Settings(line);
    if (line.kind == "proto") return Proto(line);
    if (line.kind == "layer") return Layer(line);
    if (line.kind == "object") return Object(line);
    if (line.kind == "wall") return Wall(line);
    return Fail("unknown record \"" + line.kind + "\"");
  }

 private:
  bool Fail(std::string message) {
    *mError = std::move(message);
    return false;
  }

  // The caller's range must fit the type it casts to afterwards, because the casts themselves
  // check nothing.
  bool Int(const Field& field, std::int64_t low, std::int64_t high, std::int64_t& value) {
    if (ToInteger(field.value, low, high, value)) return true;
    return Fail(field.key + ": expected an integer from " + std::to_string(low) + " to " + std::to_string(high));
  }

  bool Byte(const Field& field, std::uint8_t& value) {
    std::int64_t v = 0;
    if (!Int(field, 0, 255, v)) return false;
    value = static_cast<std::uint8_t>(v);
    return true;
  }

  bool Real(const Field& field, float& value) {
    if (ToFloat(field.value, value)) return true;
    return Fail(field.key + ": expected a number");
  }

  // COUNT comma-separated bytes.
  bool Bytes(const Field& field, std::size_t count, std::uint8_t* out) {
    const std::vector<std::string> parts = SplitCommas(field.value);
    std::int64_t v = 0;
    // A wrong number of parts keeps the loop from starting, and a bad part breaks out of it; both
    // end in the one message below. Bytes before a bad part are already in out by then, so callers
    // must drop it on failure.
    for (std::size_t i = 0; i < parts.size() && parts.size() == count; ++i) {
      if (!ToInteger(parts[i], 0, 255, v)) break;
      out[i] = static_cast<std::uint8_t>(v);
      if (i + 1 == count) return true;
    }
    return Fail(field.key + ": expected " + std::to_string(count) + " bytes separated by commas");
  }

  // Takes low to high numbers. A bad part stops the loop and leaves out shorter than parts, which
  // the size comparison then reports. The message says "low or high", which suits ranges such as 1
  // to 2.
  bool Reals(const Field& field, std::size_t low, std::size_t high, std::vector<float>& out) {
    const std::vector<std::string> parts = SplitCommas(field.value);
    out.clear();
    for (const std::string& part : parts) {
      float v = 0;
      if (!ToFloat(part, v)) break;
      out.push_back(v);
    }
    if (out.size() == parts.size() && out.size() >= low && out.size() <= high) return true;
    return Fail(field.key + ": expected " + std::to_string(low) +
                (low == high ? "" : " or " + std::to_string(high)) + " numbers separated by commas");
  }

  bool Unknown(const Field& field) { return Fail("unknown key \"" + field.key + "\""); }

  // prop=TAG:KIND:VALUE
  bool Prop(const Field& field, std::int16_t& tag, MapValue& value) {
    // Only the first two colons separate, so a string may hold more of them: 12:string:a:b gives
    // tag 12, kind string and text a:b.
    const std::size_t first = field.value.find(':');
    const std::size_t second = first == std::string::npos ? first : field.value.find(':', first + 1);
    if (second == std::string::npos) return Fail("prop: expected TAG:KIND:VALUE");
    std::int64_t number = 0;
    if (!ToInteger(field.value.substr(0, first), -32768, 32767, number)) return Fail("prop: bad tag");
    tag = static_cast<std::int16_t>(number);
    const std::string kind = field.value.substr(first + 1, second - first - 1);
    const std::string text = field.value.substr(second + 1);
    struct IntegerKind {
      const char* name;
      MapKind kind;
      std::int64_t low, high;
    };
    // The 64-bit limits hold both the s32 minimum and the u32 maximum, so one ToInteger call
    // serves all the rows. A value outside its kind is refused here and not cut to the kind's
    // width.
    static const IntegerKind kIntegers[] = {
        {"s32", MapKind::kS32, INT32_MIN, INT32_MAX}, {"s16", MapKind::kS16, INT16_MIN, INT16_MAX},
        {"u8", MapKind::kU8, 0, UINT8_MAX},           {"u32", MapKind::kU32, 0, UINT32_MAX},
        {"u16", MapKind::kU16, 0, UINT16_MAX},        {"flag", MapKind::kFlag, 0, 1},
    };
    for (const IntegerKind& k : kIntegers) {
      if (kind != k.name) continue;
      if (!ToInteger(text, k.low, k.high, number)) {
        return Fail("prop: " + kind + " value out of range or not an integer");
      }
      value = MapValue::Integer(k.kind, number);
      return true;
    }
    if (kind == "float" || kind == "coord") {
      float real = 0;
      if (!ToFloat(text, real)) return Fail("prop: expected a number");
      value = MapValue::Real(kind == "float" ? MapKind::kFloat : MapKind::kCoord, real);
      return true;
    }
    if (kind == "string") {
      if (text.size() > 127) return Fail("prop: string longer than 127 characters");
      value = MapValue::Text(text);
      return true;
    }
    return Fail("prop: unknown kind \"" + kind + "\"");
  }

  // For the kinds that nothing refers to by name, a bare word is an error, so that a stray word is
  // not silently dropped.
  bool NoName(const Line& line) {
    if (line.name.empty()) return true;
    return Fail("unexpected word \"" + line.name + "\"");
  }

  bool Map(const Line& line) {
    if (!NoName(line)) return false;
    std::int64_t v = 0;
    // Size takes both numbers at once, so they are collected first and a missing one keeps its
    // default: width=2048 alone gives 2048 by 768. A second map line starts again from 1024 by
    // 768, not from the earlier size.
    std::int64_t width = 1024, height = 768;
    for (const Field& f : line.fields) {
      if (f.key == "version") {
        if (!Int(f, 0, 255, v)) return false;
        mBuilder.Version(static_cast<std::uint8_t>(v));
      } else if (f.key == "width") {
        if (!Int(f, 0, MapBuilder::kMaxSize, width)) return false;
      } else if (f.key == "height") {
        if (!Int(f, 0, MapBuilder::kMaxSize, height)) return false;
      } else if (f.key == "header") {
        if (f.value.size() > 128) return Fail("header: longer than 128 bytes");
        mBuilder.Header(f.value);
      } else {
        return Unknown(f);
      }
    }
    mBuilder.Size(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
    return true;
  }

  bool Settings(const Line& line) {
    if (!NoName(line)) return false;
    // Starts from the defaults on each settings line, so a key left out is passed on as its
    // default even if an earlier settings line gave it.
    MapSettings settings;
    std::int64_t v = 0;
    for (const Field& f : line.fields) {
      if (f.key == "flags") {
        if (!Byte(f, settings.flags)) return false;
      } else if (f.key == "all_coins") {
        if (!Byte(f, settings.allCoins)) return false;
      } else if (f.key == "time_limit") {
        if (!Int(f, 0, 65535, v)) return false;
        settings.timeLimit = static_cast<std::uint16_t>(v);
      } else if (f.key == "coin_life") {
        if (!Byte(f, settings.coinLife)) return false;
      } else if (f.key == "moving_coins") {
        if (!Byte(f, settings.movingCoins)) return false;
      } else {
        return Unknown(f);
      }
    }
    mBuilder.Settings(settings);
    return true;
  }

  // Checks only; the caller enters the name once its record is complete. Each kind has its own
  // table, so a proto and an object may share a name.
  bool NewName(std::map<std::string, int>& names, const Line& line, const char* what) {
    if (line.name.empty()) return Fail(std::string(what) + " needs a name");
    if (names.count(line.name) != 0) return Fail(std::string(what) + " \"" + line.name + "\" defined twice");
    return true;
  }

  bool Proto(const Line& line) {
    if (!NewName(mProtos, line, "proto")) return false;
    std::int64_t type = kTypeScenery;
    // The type is needed to create the prototype, so it is looked up before the other fields,
    // wherever it stands on the line. If it is given twice, the last one counts.
    for (const Field& f : line.fields) {
      if (f.key == "type" && !Int(f, -32768, 32767, type)) return false;
    }
    MapProtoBuilder& proto = mBuilder.Proto(static_cast<std::int16_t>(type));
    if (!ProtoFields(line, proto, true)) return false;
    mProtos[line.name] = proto.Index();
    return true;
  }

  // The prototype's keys; `ownType` takes the type key (handled by the caller).
  bool ProtoFields(const Line& line, MapProtoBuilder& proto, bool ownType) {
    std::int64_t v = 0;
    // Fields are applied in line order, straight to the prototype. When a later field fails, the
    // earlier ones have already been set.
    for (const Field& f : line.fields) {
      std::uint8_t b[10] = {};
      std::vector<float> reals;
      if (f.key == "type" && ownType) {
        continue;
      } else if (f.key == "image" || f.key == "image2") {
        if (f.value.size() > 127) return Fail(f.key + ": longer than 127 characters");
        f.key == "image" ? proto.Image(f.value) : proto.Image2(f.value);
      } else if (f.key == "flags") {
        if (!Int(f, 0, 65535, v)) return false;
        proto.Flags(static_cast<std::uint16_t>(v));
      } else if (f.key == "frames") {
        if (!Byte(f, b[0])) return false;
        proto.FrameCount(b[0]);
      } else if (f.key == "frame") {
        if (!Byte(f, b[0])) return false;
        proto.Frame(b[0]);
      } else if (f.key == "color_a") {
        if (!Bytes(f, 4, b)) return false;
        proto.ColorA({b[0], b[1], b[2], b[3]});
      } else if (f.key == "color_b" || f.key == "color_c") {
        if (!Bytes(f, 3, b)) return false;
        f.key == "color_b" ? proto.ColorB({b[0], b[1], b[2]}) : proto.ColorC({b[0], b[1], b[2]});
      } else if (f.key == "corner_alphas") {
        if (!Bytes(f, 4, b)) return false;
        proto.CornerAlphas({b[0], b[1], b[2], b[3]});
      } else if (f.key == "polygon") {
        if (!Reals(f, 10, 10, reals)) return false;
        std::array<float, 10> offsets{};
        for (std::size_t i = 0; i < 10; ++i) offsets[i] = reals[i];
        if (!CoordsInRange(f, reals)) return false;
        proto.Polygon(offsets);
      } else if (f.key == "prop") {
        std::int16_t tag = 0;
        // A placeholder that Prop overwrites on success; on failure it is not used.
        MapValue value = MapValue::Integer(MapKind::kU8, 0);
        if (!Prop(f, tag, value)) return false;
        proto.Prop(tag, value);
      } else {
        return Unknown(f);
      }
    }
    return true;
  }

  // Tests the size without the sign, and the limit itself passes. The message spells the limit out
  // as text while the test uses kMaxCoord, so the two have to change together.
  bool CoordsInRange(const Field& f, const std::vector<float>& values) {
    for (float v : values) {
      if (std::fabs(v) > MapBuilder::kMaxCoord) return Fail(f.key + ": beyond +-16777216");
    }
    return true;
  }

  bool Layer(const Line& line) {
    if (!NewName(mLayers, line, "layer")) return false;
    if (line.name.size() > 127) return Fail("layer name longer than 127 characters");
    MapLayerBuilder& layer = mBuilder.Layer(line.name);
    for (const Field& f : line.fields) {
      std::vector<float> reals;
      if (f.key == "parallax") {
        if (!Reals(f, 1, 2, reals)) return false;
        const float x = reals[0];
        // A single number serves both axes: parallax=0.5 becomes 0.5, 0.5. Both ends of the range,
        // 0 and 16, are allowed.
        const float y = reals.size() > 1 ? reals[1] : reals[0];
        if (x < 0 || x > MapBuilder::kMaxParallax || y < 0 || y > MapBuilder::kMaxParallax) {
          return Fail("parallax: outside 0 to 16");
        }
        layer.Parallax(x, y);
      } else if (f.key == "prop") {
        std::int16_t tag = 0;
        MapValue value = MapValue::Integer(MapKind::kU8, 0);
        if (!Prop(f, tag, value)) return false;
        layer.Prop(tag, value);
      } else {
        return Unknown(f);
      }
    }
    mLayers[line.name] = layer.Index();
    return true;
  }

  // Finds only names already entered, so protos and layers must come before the objects that use
  // them, and a folder before its members.
  bool Lookup(const std::map<std::string, int>& names, const Field& f, const char* what, int& index) {
    auto it = names.find(f.value);
    if (it == names.end()) return Fail(std::string("unknown ") + what + " \"" + f.value + "\"");
    index = it->second;
    return true;
  }

  bool Object(const Line& line) {
    if (!NewName(mObjects, line, "object")) return false;
    int protoIndex = -1;
    // The prototype is resolved first, because the object is created from it and its type decides
    // which effect names are valid in the second pass.
    for (const Field& f : line.fields) {
      if (f.key == "proto" && !Lookup(mProtos, f, "proto", protoIndex)) return false;
    }
    if (protoIndex < 0) return Fail("object needs proto=NAME");
    MapObjectBuilder& object = mBuilder.Object(mBuilder.ProtoAt(protoIndex));
    float x = 0, y = 0;
    bool placed = false;
    for (const Field& f : line.fields) {
      std::uint8_t b[4] = {};
      std::vector<float> reals;
      int index = 0;
      if (f.key == "proto") {
        continue;
      } else if (f.key == "x" || f.key == "y") {
        // Real runs first and stores into x or y; the range test then sees both. The other one is
        // either still 0 or was tested when it was read.
        if (!Real(f, f.key == "x" ? x : y) || !CoordsInRange(f, {x, y})) return false;
        placed = true;
      } else if (f.key == "box") {
        if (!Reals(f, 4, 4, reals) || !CoordsInRange(f, reals)) return false;
        object.Box(reals[0], reals[1], reals[2], reals[3]);
      } else if (f.key == "angle") {
        float angle = 0;
        if (!Real(f, angle) || !CoordsInRange(f, {angle})) return false;
        object.Angle(angle);
      } else if (f.key == "parent") {
        if (!Lookup(mObjects, f, "object", index)) return false;
        // An object has no type of its own, so the folder test goes through its prototype. An
        // object cannot be its own parent, since its name is entered only at the end.
        if (mBuilder.ProtoAt(mBuilder.ObjectAt(index).ProtoIndex()).TypeId() != kTypeFolder) {
          return Fail("parent \"" + f.value + "\" is not a folder");
        }
        object.Parent(mBuilder.ObjectAt(index));
      } else if (f.key == "layer") {
        if (!Lookup(mLayers, f, "layer", index)) return false;
        object.Layer(mBuilder.LayerAt(index));
      } else if (const int c = CornerKey(f.key, "corners", "corner"); c != kNotCorner) {
        if (!Bytes(f, 4, b)) return false;
        // c is either one corner, 0 to 3, or kAllCorners, which matches every k. So corners= sets
        // four and corner2= sets only index 1, the top-right one.
        for (int k = 0; k < 4; ++k) {
          if (c == kAllCorners || c == k) object.Corner(k, {b[0], b[1], b[2], b[3]});
        }
      } else if (const int c = CornerKey(f.key, "additive", "additive"); c != kNotCorner) {
        if (!Bytes(f, 3, b)) return false;
        for (int k = 0; k < 4; ++k) {
          if (c == kAllCorners || c == k) object.Additive(k, {b[0], b[1], b[2]});
        }
      } else if (f.key == "prop") {
        std::int16_t tag = 0;
        MapValue value = MapValue::Integer(MapKind::kU8, 0);
        if (!Prop(f, tag, value)) return false;
        object.Prop(tag, value);
      } else if (const EffectKey* key = FindEffectKey(mBuilder.ProtoAt(protoIndex).TypeId(), f.key)) {
        // A named effect property reads as the prop field it stands for.
        const Field named{"prop", std::to_string(key->tag) + ":" + key->kindName + ":" + f.value};
        // The field built above has the TAG:KIND:VALUE form, so a named property gets the same
        // kind and range checks as prop=. Its error messages therefore begin with "prop:" and not
        // with the effect's name.
        std::int16_t tag = 0;
        MapValue value = MapValue::Integer(MapKind::kU8, 0);
        if (!Prop(named, tag, value)) return false;
        object.Prop(tag, value);
      } else {
        return Unknown(f);
      }
    }
    // Position takes both coordinates, so the call waits until the whole line is read; x=5 alone
    // places the object at 5, 0. Without x or y the builder's own position stays.
    if (placed) object.Position(x, y);
    mObjects[line.name] = object.Index();
    return true;
  }

  // Both values lie outside the corner indexes 0 to 3, so that one int can carry all three answers
  // of CornerKey.
  static constexpr int kAllCorners = 4;
  static constexpr int kNotCorner = -1;
  // `all` names the four corners, `stem` and a digit 1 to 4 one of them.
  static int CornerKey(const std::string& key, const std::string& all, const std::string& stem) {
    // Must be tested before the stem, and the length test keeps the two apart when they are the
    // same word: "additive" means all corners, "additive3" gives index 2, and "additive5" is no
    // corner key.
    if (key == all) return kAllCorners;
    if (key.size() == stem.size() + 1 && key.compare(0, stem.size(), stem) == 0 && key.back() >= '1' &&
        key.back() <= '4') {
      return key.back() - '1';
    }
    return kNotCorner;
  }

  bool Wall(const Line& line) {
    if (!NoName(line)) return false;
    float v[4] = {};
    // Kept apart from the values because 0 is a valid coordinate and cannot mark a missing one.
    // The flags may be left out and are then 0.
    bool seen[4] = {};
    std::uint8_t flags = 0;
    static const char* const kKeys[] = {"x1", "y1", "x2", "y2"};
    for (const Field& f : line.fields) {
      bool known = false;
      for (int i = 0; i < 4; ++i) {
        if (f.key != kKeys[i]) continue;
        if (!Real(f, v[i])) return false;
        seen[i] = known = true;
      }
      // The continue in the inner loop only moves on to the next key name, so this flag is what
      // ends the work on a coordinate field.
      if (known) continue;
      if (f.key != "flags") return Unknown(f);
      if (!Byte(f, flags)) return false;
    }
    for (int i = 0; i < 4; ++i) {
      if (!seen[i]) return Fail(std::string("wall needs ") + kKeys[i]);
    }
    mBuilder.Wall(v[0], v[1], v[2], v[3], flags);
    return true;
  }

  // Held by reference, so the builder must outlive the parser.
  MapBuilder& mBuilder;
  std::string* mError = nullptr;
  // Name to builder index, as given by Index() and taken by ProtoAt, LayerAt and ObjectAt. Using
  // the builder's index and not a local count keeps the tables right if the builder already held
  // records.
  std::map<std::string, int> mProtos;
  std::map<std::string, int> mLayers;
  std::map<std::string, int> mObjects;
};

}  // namespace

// Lines count from 1. errorLine and error are meaningful only when the result is false. The
// builder is not rolled back then: it keeps the records of earlier lines and perhaps part of the
// failing one, so its contents should not be used.
bool ParseMapText(std::string_view text, MapBuilder& builder, int& errorLine, std::string& error) {
  Parser parser(builder);
  int number = 0;
  std::size_t start = 0;
  // With <= an empty text and the piece after a final '\n' are still handled, as blank lines. The
  // last piece sets start to size + 1, which ends the loop.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    ++number;
    // Declared inside the loop because ParseLine appends fields; a reused Line would carry the
    // previous record's along.
    Line line;
    if (!ParseLine(text.substr(start, end - start), line, error) ||
        (!line.kind.empty() && !parser.Record(line, error))) {
      errorLine = number;
      return false;
    }
    // The builder's own rules (sizes, ranges) are broken on the line that set them.
    if (!builder.Error().empty()) {
      errorLine = number;
      error = builder.Error();
      return false;
    }
    start = end + 1;
  }
  return true;
}

}  // namespace Wexo
