/*
 * Paints the sample figures, traps and props onto a Picture out of circles, ellipses, polygons and
 * lines. Shapes are laid down in paint order, so a later one covers an earlier one, and most
 * joints rely on that: far limbs, tails and roots come first, then the body, then the near parts.
 * DrawBeast picks between a curled ball, an upright figure and a four-legged one, which share the
 * head, eye and tail helpers, while swimmers and birds are drawn on their own and borrow the eye
 * and the bomb. Y grows downwards, and where a function takes `top` it is the frame's first row.
 * No state is kept between calls, so a frame depends only on its arguments and the picture it is
 * drawn into.
 */
#include "tools/samplegen/Figures.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace samplegen {

namespace {

constexpr float kPi = 3.14159265f;
// Colours are packed as 0xAARRGGBB. The constants here are opaque, and a translucent use goes
// through WithAlpha at the call.
constexpr std::uint32_t kInk = 0xFF1A1614u;
constexpr std::uint32_t kWhite = 0xFFF4F0E8u;
constexpr std::uint32_t kSteel = 0xFF9AA4B0u;
constexpr std::uint32_t kIron = 0xFF2E3238u;
constexpr std::uint32_t kWarnRed = 0xFFE02818u;
constexpr std::uint32_t kWarnYellow = 0xFFF0C020u;

// An eye looking left: open, a white with a pupil; closed, a short arc.
void Eye(Picture& p, float x, float y, float r, bool closed) {
  if (closed) {
    p.Line(x - r, y, x + r, y + 0.5f, std::max(1.0f, r * 0.5f), kInk);
    return;
  }
  p.FillCircle(x, y, r, kWhite);
  // The pupil reaches 0.35r + 0.6r = 0.95r to the left, so it stays just inside the white.
  p.FillCircle(x - r * 0.35f, y, r * 0.6f, kInk);
}

// The head of a four- or two-legged warrior at (hx, hy), the muzzle to the left.
void Head(Picture& p, float hx, float hy, const BeastLook& look, const BeastPose& pose) {
  const float r = look.headR;
  // Ears of kinds 0 and 1 go down before the skull, which then hides their bases. Kind 2 is a hood
  // and has to follow the skull to lie over it.
  if (look.ears == 0) {
    p.FillCircle(hx + r * 0.15f, hy - r * 0.85f, r * 0.42f, look.dark);
    p.FillCircle(hx + r * 0.75f, hy - r * 0.6f, r * 0.38f, look.dark);
  } else if (look.ears == 1) {
    p.FillPolygon({{hx - r * 0.2f, hy - r * 0.5f}, {hx + r * 0.1f, hy - r * 1.6f}, {hx + r * 0.6f, hy - r * 0.6f}},
                  look.dark);
    p.FillPolygon({{hx + r * 0.3f, hy - r * 0.5f}, {hx + r * 0.8f, hy - r * 1.4f}, {hx + r, hy - r * 0.3f}},
                  look.body);
  }
  p.FillCircle(hx, hy, r, look.body);
  if (look.ears == 2) {
    // A hood over the back of the head.
    p.FillPolygon({{hx - r * 0.5f, hy - r}, {hx + r * 1.1f, hy - r * 1.1f}, {hx + r * 1.5f, hy + r * 0.2f},
                   {hx + r * 0.6f, hy + r}, {hx + r * 0.2f, hy - r * 0.3f}},
                  look.dark);
  }
  // The muzzle's centre lies ahead of the skull by an amount that grows with the snout. For the
  // dog (r 5.5, snout 5) that is 6.35 px left of hx, and an ellipse 4.4 px in half width still
  // overlaps the skull, so no gap opens between them.
  const float mx = hx - r * 0.7f - look.snout * 0.5f;
  const float my = hy + r * 0.3f;
  // The open mouth and its two teeth are painted before the muzzle, which covers their upper edge.
  // The muzzle also moves up 1 px, so the jaw seems to part and not merely change colour.
  if (pose.mouthOpen) {
    p.FillPolygon({{mx - look.snout * 0.6f, my + 1.0f}, {hx - r * 0.2f, my + 1.0f}, {mx - look.snout * 0.4f, my + r * 0.9f}},
                  0xFF701818u);
    for (int t = 0; t < 2; ++t) {
      const float tx = mx - look.snout * 0.4f + static_cast<float>(t) * r * 0.4f;
      p.FillPolygon({{tx, my + 0.5f}, {tx + 1.6f, my + 0.5f}, {tx + 0.8f, my + 2.5f}}, kWhite);
    }
  }
  p.FillEllipse(mx, my - (pose.mouthOpen ? 1.0f : 0.0f), look.snout * 0.5f + r * 0.35f, r * 0.45f, look.belly);
  p.FillCircle(mx - look.snout * 0.5f - r * 0.25f, my - r * 0.2f, std::max(1.2f, r * 0.22f), kInk);
  const float ex = hx - r * 0.35f;
  const float ey = hy - r * 0.25f;
  // The dark patch must come before the eye, or it would paint the eye out.
  if (look.marks == 2) p.FillEllipse(ex + 0.5f, ey + 0.5f, r * 0.42f, r * 0.34f, look.dark);
  Eye(p, ex, ey, std::max(1.3f, r * 0.24f), pose.eyesClosed);
  if (look.marks == 4 && !pose.eyesClosed) {
    // A stern brow: the turtle's old face.
    p.Line(ex - r * 0.3f, ey - r * 0.35f, ex + r * 0.35f, ey - r * 0.2f, 1.0f, look.dark);
  }
}

// Quills fanning from a centre over an arc.
void Quills(Picture& p, float cx, float cy, float r, float from, float to, int count, std::uint32_t colour) {
  // Angles run anticlockwise from the right, since y is subtracted. The half step puts each quill
  // in the middle of its share of the arc, so over a full circle the first and last don't fall on
  // one another: 12 quills take 30 degrees each and begin 15 degrees after `from`. Their bases sit
  // at 0.7r, to be hidden by the body the caller draws afterwards.
  for (int i = 0; i < count; ++i) {
    const float a = from + (to - from) * (static_cast<float>(i) + 0.5f) / static_cast<float>(count);
    const float c = std::cos(a);
    const float s = std::sin(a);
    const float w = 0.22f;
    p.FillPolygon({{cx + r * 0.7f * std::cos(a - w), cy - r * 0.7f * std::sin(a - w)},
                   {cx + (r + 5.0f) * c, cy - (r + 5.0f) * s},
                   {cx + r * 0.7f * std::cos(a + w), cy - r * 0.7f * std::sin(a + w)}},
                  colour);
  }
}

// (x, y) is the root, which stays put while `wag` moves the rest. Where a tail has two segments,
// the end of the first and the start of the second use the same expression; change both together
// or the tail comes apart. Kind 0 is a stub and ignores the wag.
void Tail(Picture& p, float x, float y, const BeastLook& look, float wag) {
  switch (look.tail) {
    case 0:
      p.FillCircle(x, y, 2.5f, look.body);
      break;
    case 1:
      p.Line(x, y, x + 5.0f, y - 6.0f + wag * 2.0f, 3.0f, look.body);
      p.Line(x + 5.0f, y - 6.0f + wag * 2.0f, x + 8.0f + wag, y - 11.0f, 2.5f, look.body);
      break;
    case 2:
      p.FillEllipse(x + 6.0f, y + 5.0f + wag, 7.0f, 3.0f, look.dark);
      for (int i = 0; i < 3; ++i) {
        p.Line(x + 2.0f + 3.0f * static_cast<float>(i), y + 3.0f + wag, x + 3.0f + 3.0f * static_cast<float>(i),
               y + 7.0f + wag, 0.8f, Shade(look.dark, 0.6f));
      }
      break;
    default:
      p.Line(x, y, x + 8.0f, y + 4.0f + wag * 2.0f, 2.5f, look.body);
      p.Line(x + 8.0f, y + 4.0f + wag * 2.0f, x + 14.0f, y - 3.0f + wag * 3.0f, 2.2f, look.body);
      p.FillCircle(x + 14.0f, y - 3.0f + wag * 3.0f, 1.6f, look.dark);
      break;
  }
}

void Spots(Picture& p, float cx, float cy, float rx, float ry, std::uint32_t colour) {
  // Offsets are fractions of the body's half width and height. The farthest, (-0.6, 0.3), is about
  // 0.67 of the way to the edge, which keeps the spots on the body. For a body 6 px in half height
  // 0.16 of it is 0.96 px, so the floor of 1.2 applies.
  constexpr float kAt[][2] = {{-0.5f, -0.3f}, {0.1f, -0.5f}, {0.5f, -0.1f}, {-0.1f, 0.1f}, {0.3f, 0.4f}, {-0.6f, 0.3f}};
  for (const auto& a : kAt) p.FillCircle(cx + a[0] * rx, cy + a[1] * ry, std::max(1.2f, ry * 0.16f), colour);
}

// The two-legged figure. It doesn't read pose.lying, so sleep shows only in its closed eyes and
// its lift. Tail kind 0 draws nothing here, whereas the four-legged figure gets a stub for it.
void Biped(Picture& p, float top, const BeastLook& look, const BeastPose& pose) {
  // Everything else hangs from this line: the hips stand a leg's length above it, the body on the
  // hips and the head on the body. A positive lift therefore raises the whole figure, feet
  // included.
  const float ground = top + kBeastH - 0.5f - pose.lift;
  const float hipY = ground - look.legs;
  const float cx = 25.0f;
  const float cy = hipY - look.bodyH * 0.8f;
  const std::uint32_t far = Shade(look.body, 0.7f);
  p.Line(cx + 2.0f, hipY, cx + 2.0f - pose.stride * 5.0f, ground - 2.0f, 4.0f, far);
  if (look.tail != 0) Tail(p, cx + look.bodyW * 0.6f, hipY - 2.0f, look, pose.tailWag);
  if (look.bow) {
    // A quiver on the back.
    p.Line(cx + look.bodyW, cy - look.bodyH * 0.6f, cx + look.bodyW * 0.6f, cy + look.bodyH * 0.4f, 3.5f, 0xFF7A4A22u);
    p.Line(cx + look.bodyW * 1.1f, cy - look.bodyH * 0.8f, cx + look.bodyW * 1.4f, cy - look.bodyH * 1.1f, 1.0f, kWhite);
  }
  p.FillEllipse(cx, cy, look.bodyW, look.bodyH, look.body);
  p.FillEllipse(cx - look.bodyW * 0.25f, cy + look.bodyH * 0.15f, look.bodyW * 0.6f, look.bodyH * 0.7f, look.belly);
  // The near foot swings opposite to the far one drawn earlier: a stride of 1 puts this foot 5 px
  // to the right of its hip and the far one 5 px to the left.
  p.Line(cx - 2.0f, hipY, cx - 2.0f + pose.stride * 5.0f, ground - 2.0f, 4.0f, look.body);
  // A positive lean carries the head forward (left) and a little down, a negative one back and up.
  // The body stays where it is.
  const float hx = cx - 2.0f - pose.lean;
  const float hy = cy - look.bodyH - look.headR * 0.6f + pose.lean * 0.4f;
  Head(p, hx, hy, look, pose);
  // The near arm from the shoulder: hanging, wound up behind the head, or thrown forward.
  const float sx = cx - 1.0f;
  const float sy = cy - look.bodyH * 0.55f;
  float ax = sx - 5.0f;
  float ay = sy + 9.0f;
  // A raised arm scales with the pose: at 1 the hand is 6 px behind the shoulder and 10 px above
  // it, at 0.5 half of that. A negative value is only a switch, so -0.5 and -1 give the same
  // forward reach.
  if (pose.arm > 0.0f) {
    ax = sx + 6.0f * pose.arm;
    ay = sy - 10.0f * pose.arm;
  } else if (pose.arm < 0.0f) {
    ax = sx - 11.0f;
    ay = sy - 2.0f;
  }
  if (look.bow) {
    const float bx = ax - 2.0f;
    const float by = ay;
    p.Line(bx + 1.0f, by - 11.0f, bx - 3.0f, by, 1.8f, 0xFF8A5A2Au);
    p.Line(bx - 3.0f, by, bx + 1.0f, by + 11.0f, 1.8f, 0xFF8A5A2Au);
    // The string is two lines meeting at its middle. With the arm wound up the middle is pulled 4
    // px behind the bow's tips; otherwise it is in line with them and the string is straight.
    p.Line(bx + 1.0f, by - 11.0f, bx + (pose.arm > 0.0f ? 5.0f : 1.0f), by, 0.6f, kWhite);
    p.Line(bx + (pose.arm > 0.0f ? 5.0f : 1.0f), by, bx + 1.0f, by + 11.0f, 0.6f, kWhite);
  } else if (pose.arm != 0.0f) {
    p.FillCircle(ax, ay - 2.5f, 2.8f, 0xFF8A8078u);  // the stone in hand
  }
  p.Line(sx, sy, ax, ay, 3.5f, look.body);
}

}  // namespace

// Scales red, green and blue and keeps the alpha. The clamp comes before the shift because a
// channel above 255 would spill into its neighbour. For example 0xFF8A2A1A at 1.5 gives 138, 42,
// 26 -> 207, 63, 39, or 0xFFCF3F27. Black stays black at any factor.
std::uint32_t Shade(std::uint32_t argb, float factor) {
  std::uint32_t out = argb & 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const float v = static_cast<float>((argb >> shift) & 0xFF) * factor;
    out |= static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 255.0f))) << shift;
  }
  return out;
}

void DrawBeast(Picture& p, float top, const BeastLook& look, const BeastPose& pose) {
  // Zero already counts as rolling, as in the first frame of the hedgehog's strike. A pose that
  // isn't a roll must therefore carry a negative value. The ball uses neither lift, stride nor
  // lean.
  if (pose.roll >= 0.0f) {
    // Curled into a ball: quills all round, turning, and a blur of speed behind.
    const float r = look.bodyH + 2.0f;
    const float cx = kBeastW / 2.0f;
    // Quill tips reach r + 5, so the extra 5.5 brings the lowest point they can reach to half a
    // pixel above the frame's end, the same ground line the legs stand on.
    const float cy = top + kBeastH - r - 5.5f;
    // The figure faces left, so the speed lines trail on the right.
    p.Line(cx + r + 2.0f, cy - 3.0f, cx + r + 10.0f, cy - 3.0f, 1.2f, WithAlpha(look.dark, 120));
    p.Line(cx + r + 3.0f, cy + 3.0f, cx + r + 12.0f, cy + 3.0f, 1.2f, WithAlpha(look.dark, 120));
    Quills(p, cx, cy, r, pose.roll, pose.roll + 2.0f * kPi, 12, look.dark);
    p.FillCircle(cx, cy, r, look.body);
    // This patch is what shows the turning. The strike's four frames step the roll by 90 degrees,
    // exactly three of the 30 degree quill shares, so the ring of quills looks alike in each of
    // them. The patch goes round anticlockwise, as a ball rolling left does.
    p.FillCircle(cx + r * 0.45f * std::cos(pose.roll), cy - r * 0.45f * std::sin(pose.roll), r * 0.3f, look.belly);
    return;
  }
  if (look.upright) {
    Biped(p, top, look, pose);
    return;
  }
  const float ground = top + kBeastH - 0.5f - pose.lift;
  // Lying down is done by shortening the legs to 2 px: the hips, body and head are measured up
  // from the ground and sink with them.
  const float legs = pose.lying ? 2.0f : look.legs;
  const float hipY = ground - legs;
  const float cx = 27.0f;
  const float cy = hipY - look.bodyH * 0.55f;
  const float fx = cx - look.bodyW * 0.6f;
  const float bx = cx + look.bodyW * 0.55f;
  // Leg width follows the body, with a floor for slim ones: the dog's 6 gives 2.7 and so 3 px, the
  // hippo's 10 gives 4.5.
  const float legW = std::max(3.0f, look.bodyH * 0.45f);
  const std::uint32_t far = look.marks == 2 ? look.dark : Shade(look.body, 0.7f);
  const std::uint32_t near = look.marks == 2 ? look.dark : look.body;
  const float swing = pose.lying ? 0.0f : 5.0f;
  // Legs swing in diagonal pairs, as in a trot: the far front leg goes with the near back one, and
  // the other two go the opposite way. The signs here and in the near pair below have to be kept
  // matched. At a stride of 1 a foot moves 5 px, at the run's 1.4 it moves 7.
  p.Line(fx + 2.0f, hipY - 2.0f, fx + 2.0f - pose.stride * swing, ground - legW * 0.4f, legW, far);
  p.Line(bx + 2.0f, hipY - 2.0f, bx + 2.0f + pose.stride * swing, ground - legW * 0.4f, legW, far);
  Tail(p, cx + look.bodyW * 0.95f, cy - look.bodyH * 0.3f, look, pose.tailWag);
  // The arc stops 0.2 radians short of level at both ends, so quills cover only the back. They
  // precede the body, which hides their bases.
  if (look.marks == 3) Quills(p, cx, cy, look.bodyH + 1.0f, 0.2f, kPi - 0.2f, 9, look.dark);
  // The shell takes the place of the body and belly ellipses. Its darker, larger dome is left
  // showing as an outline round the lighter one, and the three plates take a shade between the
  // two.
  if (look.marks == 4) {
    // The shell: a high dome with plates, its rim lighter.
    p.FillEllipse(cx, cy - 2.0f, look.bodyW * 1.05f, look.bodyH * 1.15f, look.dark);
    p.FillEllipse(cx, cy - 2.5f, look.bodyW * 0.9f, look.bodyH * 0.95f, Shade(look.dark, 1.5f));
    for (int i = -1; i <= 1; ++i) {
      p.FillEllipse(cx + static_cast<float>(i) * look.bodyW * 0.55f, cy - look.bodyH * 0.35f, look.bodyW * 0.22f,
                    look.bodyH * 0.38f, Shade(look.dark, 1.15f));
    }
    p.FillRect(static_cast<int>(cx - look.bodyW), static_cast<int>(cy + look.bodyH * 0.55f),
               static_cast<int>(look.bodyW * 2.0f), 2, look.belly);
  } else {
    p.FillEllipse(cx, cy, look.bodyW, look.bodyH, look.body);
    p.FillEllipse(cx, cy + look.bodyH * 0.45f, look.bodyW * 0.8f, look.bodyH * 0.45f, look.belly);
    if (look.marks == 1) Spots(p, cx, cy - look.bodyH * 0.1f, look.bodyW, look.bodyH, look.dark);
    if (look.marks == 2) p.FillEllipse(cx - look.bodyW * 0.35f, cy - 1.0f, look.bodyW * 0.35f, look.bodyH * 0.9f, look.dark);
  }
  p.Line(fx, hipY - 2.0f, fx + pose.stride * swing, ground - legW * 0.4f, legW, near);
  p.Line(bx, hipY - 2.0f, bx - pose.stride * swing, ground - legW * 0.4f, legW, near);
  const bool tucked = look.marks == 4 && pose.lying && pose.eyesClosed;  // a sleeping turtle keeps its head in
  // The head is the last thing drawn, so leaving here drops nothing else. All three conditions are
  // needed: a turtle lying with its eyes open still gets its head, as when it wakes.
  if (tucked) return;
  const float hx = cx - look.bodyW - look.headR * 0.2f - pose.lean * 0.5f;
  // A positive lean lowers the head as well as pushing it forward, and a lying figure's head sinks
  // by half its radius more.
  const float hy = cy - look.bodyH * 0.5f + pose.lean * 0.6f + (pose.lying ? look.headR * 0.5f : 0.0f);
  Head(p, hx, hy, look, pose);
}

void DrawSwimmer(Picture& p, float top, const SwimmerLook& look, const FlyerPose& pose) {
  const float cx = kFlyerW / 2.0f - 1.0f;
  // With a bomb to carry, the body moves up 3 px to make room. The bomb itself is placed from
  // `top`, so it isn't moved along with the body.
  const float cy = top + kFlyerH / 2.0f - (pose.bomb ? 3.0f : 0.0f);
  const float tailX = cx + look.length;
  const float beat = pose.beat * look.height * 0.5f;
  // The root and the notch stay still while both tips move by the same amount, which makes the fin
  // sweep without changing its height. For a height of 7 and a beat of 1 the shift is 3.5 px,
  // putting the tips 10.5 px above and 3.5 px below the middle.
  p.FillPolygon({{tailX - 3.0f, cy}, {tailX + 7.0f, cy - look.height - beat}, {tailX + 4.0f, cy},
                 {tailX + 7.0f, cy + look.height - beat}},
                look.fin);
  if (look.dorsal == 1) {
    p.FillPolygon({{cx - 3.0f, cy - look.height + 1.0f}, {cx + 5.0f, cy - look.height - 9.0f},
                   {cx + 8.0f, cy - look.height + 2.0f}},
                  look.fin);
  } else if (look.dorsal == 2) {
    for (int i = 0; i < 4; ++i) {
      const float x = cx - 6.0f + 4.0f * static_cast<float>(i);
      p.FillPolygon({{x, cy - look.height + 2.0f}, {x + 2.0f, cy - look.height - 5.0f}, {x + 4.0f, cy - look.height + 2.0f}},
                    look.fin);
    }
  } else {
    p.FillEllipse(cx + 2.0f, cy - look.height + 1.0f, 5.0f, 3.0f, look.fin);
  }
  // A flyer's wings: pale fins swept back from its back, high above it, their tips rising and
  // falling with the beat; the far one behind the body.
  const auto wing = [&](float root, float colourFactor) {
    // Tips are 16 px above the middle at a beat of 1 and 10 px at -1, so the wings stay above the
    // back through the whole beat.
    const float tipY = cy - 13.0f - 3.0f * pose.beat;
    p.FillPolygon({{root - 6.0f, cy - 1.0f}, {root - 1.0f, (cy + tipY) / 2 - 3.0f}, {root + 18.0f, tipY},
                   {root + 8.0f, cy - look.height * 0.5f}},
                  Shade(look.body, colourFactor));
  };
  if (look.wings) wing(cx + 5.0f, 1.15f);
  p.FillEllipse(cx, cy, look.length, look.height, look.body);
  p.FillEllipse(cx - 1.0f, cy + look.height * 0.45f, look.length * 0.8f, look.height * 0.45f, look.belly);
  // The half height is 2 plus the beat, from 1 to 3 px for beats between -1 and 1. A beat of -2 or
  // less would leave no fin to draw.
  p.FillEllipse(cx + 1.0f, cy + 1.0f, 4.0f, 2.0f + pose.beat, look.fin);  // the side fin
  const float mx = cx - look.length + 1.0f;
  if (pose.mouthOpen) {
    p.FillPolygon({{mx - 1.0f, cy - 1.5f}, {mx + 6.0f, cy + 1.0f}, {mx - 1.0f, cy + 4.0f}}, 0xFF601010u);
    if (look.teeth) {
      for (int t = 0; t < 3; ++t) {
        const float tx = mx + static_cast<float>(t) * 2.0f;
        p.FillPolygon({{tx, cy - 1.0f}, {tx + 1.5f, cy - 1.0f}, {tx + 0.7f, cy + 1.0f}}, kWhite);
      }
    }
  } else {
    p.Line(mx, cy + 1.5f, mx + 4.0f, cy + 2.0f, 1.0f, Shade(look.body, 0.4f));
  }
  const float eyeR = look.teeth ? 1.6f : 2.2f;
  Eye(p, cx - look.length * 0.6f, cy - look.height * 0.3f, eyeR, pose.eyesClosed);
  if (look.teeth && !pose.eyesClosed) {
    p.Line(cx - look.length * 0.75f, cy - look.height * 0.55f, cx - look.length * 0.4f, cy - look.height * 0.4f, 1.0f,
           kInk);
  }
  // The near wing follows the body so as to lie over it. It is rooted 4 px further forward than
  // the far one and shaded lighter, which tells the two apart.
  if (look.wings) wing(cx + 1.0f, 1.5f);
  if (pose.bomb) DrawBomb(p, cx + 2.0f, top + kFlyerH - 6.0f, 5.0f, true);
}

void DrawBird(Picture& p, float top, const BirdLook& look, const FlyerPose& pose) {
  const float cx = kFlyerW / 2.0f + 2.0f;
  const float cy = top + 15.0f;
  const float c = std::cos(pose.dive);
  const float s = std::sin(pose.dive);
  // Points of the bird turned nose down around its middle by `dive`.
  auto at = [&](float x, float y) { return Point{cx + (x - cx) * c - (y - cy) * s, cy + (x - cx) * s + (y - cy) * c}; };
  const std::uint32_t far = Shade(look.wing, 0.7f);
  const Point shoulder = at(cx + 1.0f, cy - 2.0f);
  const float beat = pose.beat;
  // The far tip travels 9 px for each unit of beat and the near one 11, so the nearer wing makes
  // the wider sweep.
  const Point farTip = at(cx + 10.0f, cy - 3.0f - beat * 9.0f);
  p.FillPolygon({shoulder, farTip, at(cx + 8.0f, cy + 1.0f)}, far);
  const Point tail = at(cx + 10.0f, cy + 1.0f);
  p.FillPolygon({at(cx + 6.0f, cy - 1.0f), at(cx + 16.0f, cy - 4.0f), at(cx + 16.0f, cy + 4.0f), tail}, look.wing);
  const Point body = at(cx, cy);
  p.FillEllipse(body.first, body.second, 10.0f, 6.5f, look.body);
  const Point belly = at(cx - 1.0f, cy + 2.5f);
  p.FillEllipse(belly.first, belly.second, 7.0f, 3.5f, Shade(look.body, 1.35f));
  const Point head = at(cx - 9.0f, cy - 4.0f);
  if (look.crest) {
    p.FillPolygon({at(cx - 9.0f, cy - 8.0f), at(cx - 5.0f, cy - 14.0f), at(cx - 4.0f, cy - 7.0f)}, look.wing);
  }
  p.FillCircle(head.first, head.second, 5.5f, look.body);
  p.FillPolygon({at(cx - 13.0f, cy - 5.5f), at(cx - 20.0f, cy - 3.0f), at(cx - 13.0f, cy - 1.5f)}, look.beak);
  const Point eye = at(cx - 10.5f, cy - 5.0f);
  // Goggles replace the eye altogether, so pose.eyesClosed makes no difference to a bird that
  // wears them.
  if (look.goggles) {
    p.FillCircle(eye.first, eye.second, 3.0f, 0xFF383028u);
    p.FillCircle(eye.first, eye.second, 2.0f, 0xFFA0D0F0u);
    const Point strap = at(cx - 4.0f, cy - 6.0f);
    p.Line(eye.first + 2.0f, eye.second, strap.first, strap.second, 1.5f, 0xFF383028u);
  } else {
    Eye(p, eye.first, eye.second, 1.8f, pose.eyesClosed);
  }
  const Point nearTip = at(cx + 6.0f, cy - 2.0f - beat * 11.0f);
  // The trailing corner follows the beat by 6 px where the tip moves 11, so the wing bends as it
  // flaps instead of swinging like a board.
  p.FillPolygon({at(cx - 3.0f, cy - 2.0f), nearTip, at(cx + 10.0f, cy - 1.0f - beat * 6.0f), at(cx + 5.0f, cy + 1.0f)},
                look.wing);
  // The bomb's place is fixed in the frame and takes no part in the dive's rotation.
  if (pose.bomb) DrawBomb(p, cx, top + kFlyerH - 6.0f, 5.0f, true);
}

void DrawBomb(Picture& p, float cx, float cy, float r, bool spark) {
  // The fuse goes first so that the ball hides its lower end. Its upper end is also the spark's
  // centre, computed again below; the two must agree.
  p.Line(cx + r * 0.5f, cy - r * 0.8f, cx + r * 1.1f, cy - r * 1.5f, std::max(1.0f, r * 0.25f), 0xFF8A6A40u);
  p.FillCircle(cx, cy, r, kIron);
  // FillRect takes whole pixels, and the floors keep the neck visible on a small bomb. At r = 5 it
  // comes to 3 by 2 px.
  p.FillRect(static_cast<int>(cx + r * 0.1f), static_cast<int>(cy - r * 1.1f), std::max(2, static_cast<int>(r * 0.6f)),
             std::max(1, static_cast<int>(r * 0.4f)), 0xFF50565Eu);
  p.FillCircle(cx - r * 0.35f, cy - r * 0.35f, r * 0.25f, 0xFFB0B8C0u);
  if (spark) {
    const float sx = cx + r * 1.1f;
    const float sy = cy - r * 1.5f;
    p.FillCircle(sx, sy, std::max(1.5f, r * 0.45f), WithAlpha(kWarnYellow, 200));
    p.FillCircle(sx, sy, std::max(0.8f, r * 0.2f), kWhite);
  }
}

void DrawMine(Picture& p, float cx, float cy, float r, bool lightOn) {
  for (int i = 0; i < 8; ++i) {
    // The eighth of a half turn keeps the spikes off the vertical, so the highest and lowest tips
    // reach only 0.92r. With r = 13 that is 12 px, and the 2 px knobs bring it to 14: round a
    // centre at 16 the spikes span rows 2 to 30 of a 32 px frame.
    const float a = static_cast<float>(i) * kPi / 4.0f + kPi / 8.0f;
    p.Line(cx, cy, cx + (r + 0.5f) * std::cos(a), cy + (r + 0.5f) * std::sin(a), 2.5f, kSteel);
    p.FillCircle(cx + r * std::cos(a), cy + r * std::sin(a), 2.0f, kSteel);
  }
  const float body = r * 0.72f;
  p.FillCircle(cx, cy, body, kIron);
  p.FillRect(static_cast<int>(cx - body), static_cast<int>(cy - 1.0f), static_cast<int>(body * 2.0f), 2, kWarnYellow);
  p.FillCircle(cx - body * 0.4f, cy - body * 0.45f, body * 0.2f, 0xFF8A929Cu);
  p.FillCircle(cx, cy - body * 0.5f, body * 0.22f, lightOn ? kWarnRed : 0xFF581008u);
  if (lightOn) p.FillCircle(cx, cy - body * 0.5f, body * 0.4f, WithAlpha(kWarnRed, 90));
}

void DrawSpikes(Picture& p) {
  const float w = static_cast<float>(p.Width());
  const float h = static_cast<float>(p.Height());
  // Spikes are about 8 px wide, but at least three are drawn, and the step is worked out again
  // from the count so that they fill the width exactly. A width of 32 gives four of 8 px; a width
  // of 20 would give two, so it gets three of 6.67 px.
  const int count = std::max(3, static_cast<int>(w / 8.0f));
  const float step = w / static_cast<float>(count);
  p.FillRect(0, static_cast<int>(h * 0.8f), p.Width(), p.Height(), kIron);
  for (int i = 0; i < count; ++i) {
    const float left = step * static_cast<float>(i);
    const float tip = left + step / 2.0f;
    p.FillPolygon({{left, h * 0.85f}, {tip, 0.0f}, {left + step, h * 0.85f}}, 0xFF6A7480u);
    p.FillPolygon({{left + step * 0.2f, h * 0.85f}, {tip, 0.0f}, {tip, h * 0.85f}}, 0xFFD8E0E8u);
    // At 0.2h a spike is about 0.12 of a step wide on either side of its tip, so the red fits its
    // outline.
    p.FillPolygon({{tip - step * 0.12f, h * 0.2f}, {tip, 0.0f}, {tip + step * 0.12f, h * 0.2f}}, kWarnRed);
  }
}

void DrawPress(Picture& p) {
  const int w = p.Width();
  const int h = p.Height();
  const float fw = static_cast<float>(w);
  const float fh = static_cast<float>(h);
  p.FillRect(0, 0, w, h, kIron);
  p.FillRect(2, 2, w - 4, h / 5, 0xFF5A6068u);
  // Warning stripes across the middle.
  const int bandTop = h * 2 / 5;
  const int bandH = h / 5;
  p.FillRect(0, bandTop, w, bandH, kWarnYellow);
  // Each stripe leans right by the band's height, so the first ones must begin left of the picture
  // or the upper left corner would stay plain. Starting a full width out is enough while the band
  // is no taller than the picture is wide. Half of each 10 px period is ink.
  for (float x = -fw; x < fw; x += 10.0f) {
    p.FillPolygon({{x, static_cast<float>(bandTop + bandH)}, {x + 5.0f, static_cast<float>(bandTop + bandH)},
                   {x + 5.0f + static_cast<float>(bandH), static_cast<float>(bandTop)},
                   {x + static_cast<float>(bandH), static_cast<float>(bandTop)}},
                  kInk);
  }
  // Rivets and a row of teeth along the crushing face.
  for (float x = 5.0f; x < fw - 2.0f; x += 10.0f) p.FillCircle(x, fh * 0.28f, 1.5f, 0xFFB0B8C0u);
  const float face = fh * 0.78f;
  // The height is what remains below the rounded top, so the plate always ends on the last row.
  // For a height of 64 it starts at 49 and is 15 high.
  p.FillRect(0, static_cast<int>(face), w, h - static_cast<int>(face), 0xFF464C54u);
  for (float x = 0.0f; x < fw; x += 8.0f) p.FillPolygon({{x, face}, {x + 4.0f, fh}, {x + 8.0f, face}}, 0xFFC8D0D8u);
}

void DrawThorn(Picture& p) {
  // A dark pod with hooked thorns and a glowing red point: it falls or flies, so it reads as
  // danger whichever way it is turned.
  const float w = static_cast<float>(p.Width());
  const float h = static_cast<float>(p.Height());
  const float cx = w / 2.0f;
  // Four pairs of thorns, at 0.25, 0.4, 0.55 and 0.7 of the height. They start 0.2w from the
  // middle, inside the pod's outline, so the pod painted next covers their bases.
  for (int i = 0; i < 4; ++i) {
    const float y = h * (0.25f + 0.15f * static_cast<float>(i));
    p.FillPolygon({{cx - w * 0.2f, y - h * 0.03f}, {0.0f, y + h * 0.04f}, {cx - w * 0.2f, y + h * 0.1f}}, 0xFFB8C0C8u);
    p.FillPolygon({{cx + w * 0.2f, y - h * 0.03f}, {w, y + h * 0.04f}, {cx + w * 0.2f, y + h * 0.1f}}, 0xFFB8C0C8u);
  }
  p.FillPolygon({{cx - w * 0.35f, h * 0.2f}, {cx, h * 0.02f}, {cx + w * 0.35f, h * 0.2f}, {cx + w * 0.3f, h * 0.7f},
                 {cx, h}, {cx - w * 0.3f, h * 0.7f}},
                0xFF3A2420u);
  p.FillPolygon({{cx - w * 0.15f, h * 0.78f}, {cx, h}, {cx + w * 0.15f, h * 0.78f}}, kWarnRed);
  p.FillRect(static_cast<int>(cx - w * 0.3f), static_cast<int>(h * 0.45f), static_cast<int>(w * 0.6f), 2, kWarnYellow);
  p.FillEllipse(cx - w * 0.1f, h * 0.3f, w * 0.07f, h * 0.08f, 0xFF7A5A50u);
}

void DrawThornBush(Picture& p) {
  // Dark thorny shoots growing up out of a clump of roots, their thorns and a red bud bristling
  // outwards: rooted where it stands, it reads as a plant that hurts to touch.
  const float w = static_cast<float>(p.Width());
  const float h = static_cast<float>(p.Height());
  const float cx = w / 2.0f;
  constexpr std::uint32_t kShoot = 0xFF402838u;
  const float shoots[][2] = {{cx - w * 0.3f, h * 0.3f}, {cx + w * 0.3f, h * 0.22f}, {cx, h * 0.04f}};
  for (const auto& [tipX, tipY] : shoots) {
    // A shoot's foot is offset by 0.4 of its tip's offset, so the shoots spread as they rise. In a
    // 32 px picture the left tip is at 6.4 and its foot at 12.16.
    const float foot = (tipX - cx) * 0.4f + cx;
    p.FillPolygon({{foot - w * 0.2f, h * 0.9f}, {tipX, tipY}, {foot + w * 0.2f, h * 0.9f}}, kShoot);
    // Thorn pairs sit at a quarter, half and three quarters of the way up, leaving out the foot,
    // which the roots cover, and the tip.
    for (int i = 1; i < 4; ++i) {
      const float t = static_cast<float>(i) / 4.0f;
      const float x = foot + (tipX - foot) * t;
      const float y = h * 0.9f + (tipY - h * 0.9f) * t;
      for (const float side : {-1.0f, 1.0f}) {
        p.FillPolygon({{x, y - h * 0.03f}, {x + side * w * 0.28f, y - h * 0.07f}, {x, y + h * 0.03f}}, 0xFFB8C0C8u);
      }
    }
  }
  p.FillEllipse(cx, h * 0.42f, w * 0.16f, h * 0.07f, kWarnRed);
  p.FillRect(static_cast<int>(cx - w * 0.3f), static_cast<int>(h * 0.62f), static_cast<int>(w * 0.6f), 2, kWarnYellow);
  // The roots' clump over the whole foot.
  p.FillEllipse(cx, h * 0.86f, w / 2.0f, h * 0.1f, 0xFF5A3A20u);
  // The extra row makes up for both values being rounded down. At a height of 64 the top is 55 and
  // the height 8, which would stop a row short of the end.
  p.FillRect(0, static_cast<int>(h * 0.86f), static_cast<int>(w), static_cast<int>(h * 0.14f) + 1, 0xFF5A3A20u);
}

void DrawStalk(Picture& p) {
  const float w = static_cast<float>(p.Width());
  const float h = static_cast<float>(p.Height());
  const float cx = w / 2.0f;
  // The stem bends 1 px from side to side.
  const float bend = 1.0f;
  for (int i = 0; i < 4; ++i) {
    const float y0 = h * static_cast<float>(i) / 4.0f;
    const float y1 = h * static_cast<float>(i + 1) / 4.0f;
    // Each piece ends where the next begins, and the fourth ends at the x where the first started.
    // Copies stacked one above the other therefore join without a step; an odd number of pieces
    // would break this.
    const float x0 = cx + (i % 2 == 0 ? -bend : bend);
    const float x1 = cx + (i % 2 == 0 ? bend : -bend);
    p.Line(x0, y0, x1, y1, 3.0f, kStalkGreen);
  }
  // A leaf on either side, pointing down and out, darker along its vein.
  for (const float side : {-1.0f, 1.0f}) {
    const float y = side < 0 ? h * 0.3f : h * 0.55f;
    p.FillPolygon({{cx, y}, {cx + side * w * 0.25f, y - h * 0.03f}, {cx + side * w * 0.48f, y + h * 0.06f},
                   {cx + side * w * 0.22f, y + h * 0.14f}},
                  Shade(kStalkGreen, 1.15f));
    p.Line(cx, y + h * 0.03f, cx + side * w * 0.4f, y + h * 0.06f, 1.0f, Shade(kStalkGreen, 0.7f));
  }
}

void DrawOwl(Picture& p, float top, bool wingUp, bool eyesClosed) {
  constexpr std::uint32_t kFeather = 0xFF8A6440u;
  constexpr std::uint32_t kChest = 0xFFD8C098u;
  // The owl has fixed measurements and doesn't scale with the picture. They suit a frame 64 px
  // wide and 64 px high, with `top` choosing the frame in a strip.
  const float cx = 32.0f;
  p.Line(22.0f, top + 62.0f, 42.0f, top + 62.0f, 3.0f, 0xFF5A3A1Eu);  // the branch
  p.FillEllipse(cx, top + 42.0f, 15.0f, 19.0f, kFeather);
  p.FillEllipse(cx, top + 46.0f, 10.0f, 13.0f, kChest);
  for (int row = 0; row < 3; ++row) {
    for (int i = -1; i <= 1; ++i) {
      // The middle row is shifted by half the 5 px spacing so that the marks overlap like
      // feathers.
      const float x = cx + static_cast<float>(i) * 5.0f + (row % 2 == 0 ? 0.0f : 2.5f);
      p.Line(x - 1.5f, top + 40.0f + static_cast<float>(row) * 6.0f, x + 1.5f, top + 41.5f + static_cast<float>(row) * 6.0f,
             1.0f, kFeather);
    }
  }
  // Wings, one lifted as it speaks.
  p.FillEllipse(cx - 14.0f, top + 42.0f, 5.0f, 13.0f, Shade(kFeather, 0.8f));
  if (wingUp) {
    p.FillPolygon({{cx + 12.0f, top + 34.0f}, {cx + 28.0f, top + 22.0f}, {cx + 24.0f, top + 36.0f}, {cx + 15.0f, top + 48.0f}},
                  Shade(kFeather, 0.8f));
  } else {
    p.FillEllipse(cx + 14.0f, top + 42.0f, 5.0f, 13.0f, Shade(kFeather, 0.8f));
  }
  // Ear tufts go before the head, which covers their lower corners.
  p.FillPolygon({{cx - 14.0f, top + 16.0f}, {cx - 11.0f, top + 3.0f}, {cx - 4.0f, top + 14.0f}}, kFeather);
  p.FillPolygon({{cx + 14.0f, top + 16.0f}, {cx + 11.0f, top + 3.0f}, {cx + 4.0f, top + 14.0f}}, kFeather);
  p.FillEllipse(cx, top + 20.0f, 15.0f, 12.0f, kFeather);
  for (float side : {-1.0f, 1.0f}) {
    const float ex = cx + side * 6.5f;
    p.FillCircle(ex, top + 20.0f, 6.0f, kChest);
    if (eyesClosed) {
      p.Line(ex - 3.5f, top + 20.0f, ex + 3.5f, top + 21.0f, 1.4f, kInk);
    } else {
      p.FillCircle(ex, top + 20.0f, 4.0f, 0xFFF0B020u);
      p.FillCircle(ex, top + 20.0f, 2.2f, kInk);
      p.FillCircle(ex - 1.0f, top + 19.0f, 0.8f, kWhite);
    }
  }
  p.FillPolygon({{cx - 2.5f, top + 24.0f}, {cx + 2.5f, top + 24.0f}, {cx, top + 30.0f}}, 0xFFE0A030u);
  for (float side : {-1.0f, 1.0f}) {
    p.Line(cx + side * 5.0f, top + 60.0f, cx + side * 5.0f, top + 63.0f, 2.0f, 0xFFE0A030u);
  }
}

void DrawGem(Picture& p, float cx, float cy, float r, std::uint32_t colour) {
  // The glow reaches 1.6r from the centre, so a caller needs that much room around the gem and not
  // just r. It comes first, so the facets stay at full strength.
  p.FillCircle(cx, cy, r * 1.6f, WithAlpha(colour, 50));
  p.FillPolygon({{cx - r, cy - r * 0.35f}, {cx - r * 0.55f, cy - r * 0.8f}, {cx + r * 0.55f, cy - r * 0.8f},
                 {cx + r, cy - r * 0.35f}, {cx, cy + r}},
                colour);
  // The facets are painted over the full outline: the part below the widest line is darkened and
  // the upper left corner lightened, which leaves the plain colour on the rest of the top.
  p.FillPolygon({{cx - r, cy - r * 0.35f}, {cx + r, cy - r * 0.35f}, {cx, cy + r}}, Shade(colour, 0.7f));
  p.FillPolygon({{cx - r * 0.55f, cy - r * 0.8f}, {cx - r * 0.1f, cy - r * 0.35f}, {cx - r, cy - r * 0.35f}},
                Shade(colour, 1.4f));
  p.FillCircle(cx - r * 0.4f, cy - r * 0.55f, r * 0.12f, kWhite);
}

}  // namespace samplegen
