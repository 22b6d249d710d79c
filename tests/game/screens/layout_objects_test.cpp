// Layout objects: the factory and the common parser, sprite and text drawing, buttons, check
// boxes, bars, list boxes and edit boxes.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <typeinfo>
#include <vector>

#include "game/screens/layout/LayoutFactory.h"
#include "game/screens/layout/LayoutFile.h"
#include "game/screens/layout/sEditBox.h"
#include "game/screens/layout/sListBox.h"
#include "game/screens/layout/sObjButton.h"
#include "game/screens/layout/sObjCheckbox.h"
#include "game/screens/layout/sObjectBar.h"
#include "game/screens/layout/sSprite.h"
#include "game/screens/layout/sText.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "platform/testing/faults_host.h"
#include "resources/ResourceBinding.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/game/LayoutFixtures.h"
#include "tests/support/graphics/FixedFont.h"
#include "tests/support/graphics/RecordingImage.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Wexo::LayoutObjectList;
using Wexo::LayoutWriter;
using Wexo::testing::FakeLayoutImages;
using Wexo::testing::FixedFont;
using Wexo::testing::LoadFixtureLayout;
using Wexo::testing::RecordingImage;

// Flattens callbacks of every kind into one text log, so a single ElementsAre can check the
// arguments and also the order across different widgets. A click on "b" becomes "click b", and
// ticking "c" becomes "check c 1".
struct RecordingListener : Wexo::sListener {
  void OnClick(std::string name) override { log.push_back("click " + name); }
  void OnCheck(std::string name, bool checked) override {
    log.push_back("check " + name + (checked ? " 1" : " 0"));
  }
  void OnSlide(std::string name, float value) override {
    // std::to_string prints a float with six decimals, so 0.5 is logged as "0.500000".
    log.push_back("slide " + name + " " + std::to_string(value));
  }
  void OnSelect(std::string name, std::string text) override {
    log.push_back("select " + name + " " + text);
  }
  std::vector<std::string> log;
};

// Fixture that takes a layout through the real writer, file and section loader before a test looks
// at it. Load fills the list, and Attach then gives the objects their indices and the listener;
// without Attach no callback reaches the log. The objects in the list are raw pointers that the
// fixture has to free.
class LayoutObjectsTest : public ::testing::Test {
 protected:
  // The global font is saved before the body replaces it. Because it points at a member of this
  // fixture, it must be put back before that member dies.
  LayoutObjectsTest() : previousFont(Wexo::FONT_GENERAL) {
    Wexo::FONT_GENERAL = &font;
    // The widths suit the frame arithmetic in the button test: 300 splits evenly into three
    // columns of 100, while 302 over four columns leaves a remainder of 2.
    images.Add("btn", 300, 40);
    images.Add("btn4", 302, 40);
    images.Add("fill", 200, 10);
    images.Add("knob", 20, 30);
    images.Add("back", 200, 10);
    images.Add("pic", 50, 60);
  }
  ~LayoutObjectsTest() override {
    // Runs in the destructor body, while the images, font and listener members still exist, so
    // objects that refer to them are gone first.
    Wexo::FreeObjectList(list);
    Wexo::FONT_GENERAL = previousFont;
  }

  // Loads one section built by fill, with the image table the tests share.
  void Load(const std::function<void(Wexo::LayoutNodeBuilder&)>& fill) {
    LayoutWriter writer;
    // The root node is always list entry 0, so the first child a test adds is entry 1.
    auto& root = writer.AddSection("s").Node("root", 1, 0);
    fill(root);
    // The order here sets the image table indices: btn 0, btn4 1, fill 2, knob 3, back 4, pic 5.
    // The bar test looks entries up by these numbers, so a new key belongs at the end. With
    // preload 0 an image can be dropped again once its users are gone.
    for (const char* key : {"btn", "btn4", "fill", "knob", "back", "pic"}) {
      writer.AddImageEntry({{"key", key},
                            {"path", std::string(key) + ".png"},
                            {"preload", "0"},
                            {"column", std::string(key) == "btn" ? "3" : "4"},
                            {"row", "1"}});
    }
    writer.AddTextEntry({{"key", "ok"}, {"text", "OK"}});
    // A failed ASSERT in this helper returns from Load only, and the test body carries on. That is
    // one reason for tests to check the pointers they get from At.
    ASSERT_TRUE(LoadFixtureLayout(writer));
    ASSERT_TRUE(Wexo::LoadLayoutSection("s", list));
  }
  // Gives null both for an index past the end and for an object of another type, so a null check
  // after it covers the two cases.
  template <typename T>
  T* At(std::size_t i) {
    return i < list.size() ? dynamic_cast<T*>(list[i]) : nullptr;
  }
  // As a screen does on attach: index, listener, then the focus in list order.
  void Attach() {
    for (std::size_t i = 0; i < list.size(); ++i) {
      list[i]->SetIndex(static_cast<int>(i));
      list[i]->SetListener(&listener);
    }
  }

  Wexo::testing::ScratchFolder folder{"layoutobj"};
  w32::testing::NullHostSession host;
  FakeLayoutImages images;
  // Each character is 6 wide, the ascent is 12 and the height 16. The caption and caret positions
  // expected below are worked out from these values.
  FixedFont font{6, 12, 16};  // no top padding
  Wexo::Font* previousFont;
  LayoutObjectList list;
  RecordingListener listener;
};

TEST_F(LayoutObjectsTest, FactoryMapsTypesAndSkipsUnknownNodes) {
  // Registering null leaves subtype 5 with no kind of its own, which makes the "fx" node below
  // take the fallback path.
  Wexo::RegisterLayoutSpriteKind(5, nullptr);
  Load([](Wexo::LayoutNodeBuilder& root) {
    root.Child("s0", 3, 0);
    root.Child("s16", 3, 16);
    root.Child("s99", 3, 99);
    root.Child("bar", 3, 1);
    root.Child("fx", 3, 5);
    root.Child("txt", 4, 0);
    root.Child("chk", 5, 1);
    root.Child("btn", 5, 2);
    root.Child("lst", 6, 1);
    root.Child("edt", 6, 2);
    root.Child("unk", 6, 7);
    // A type 0 node yields no object and takes its whole subtree with it, so "lost" is dropped
    // although its own type is valid.
    root.Child("zero", 0, 0).Child("lost", 3, 0);
    root.Child("seven", 7, 0).Prop("_intX", "4");
    root.Child("last", 2, 0);
  });
  struct Row {
    const char* name;
    // Held by reference because std::type_info cannot be copied; the objects typeid refers to live
    // until the program ends.
    const std::type_info& type;
  };
  const Row rows[] = {{"root", typeid(Wexo::sMenu)},     {"s0", typeid(Wexo::sSprite)},
                      {"s16", typeid(Wexo::sSprite)},    {"s99", typeid(Wexo::sSprite)},
                      {"bar", typeid(Wexo::sObjectBar)}, {"txt", typeid(Wexo::sText)},
                      {"chk", typeid(Wexo::sObjCheckbox)}, {"btn", typeid(Wexo::sObjButton)},
                      {"lst", typeid(Wexo::sListBox)},   {"edt", typeid(Wexo::sEditBox)},
                      {"unk", typeid(Wexo::sUnkn)},      {"last", typeid(Wexo::sDialog)}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Wexo::sObject* object = Wexo::FindObject(row.name, list);
    ASSERT_NE(object, nullptr);
    // Compares the exact dynamic type, so a class derived from the expected one would fail here.
    EXPECT_EQ(typeid(*object), row.type);
  }
  // The effect subtype without a registered kind: an inert sprite keeping type and subtype.
  auto* fx = dynamic_cast<Wexo::sSprite*>(Wexo::FindObject("fx", list));
  ASSERT_NE(fx, nullptr);
  // The dynamic_cast above accepts a plain sprite as well; this line shows that the fallback is a
  // separate class derived from sSprite.
  EXPECT_NE(typeid(*fx), typeid(Wexo::sSprite));
  EXPECT_EQ(fx->mType, 3);
  EXPECT_EQ(fx->mSubtype, 5);
  // Root plus twelve children. The type 0 node, its child and the type 7 node add nothing, whereas
  // the unknown subtype 7 of type 6 still counts, as an sUnkn.
  EXPECT_EQ(list.size(), 13u);
  EXPECT_EQ(Wexo::FindObject("lost", list), nullptr);
  // Names are matched with case, so "LAST" does not find "last".
  EXPECT_EQ(Wexo::FindObject("LAST", list), nullptr);
}

TEST_F(LayoutObjectsTest, SpriteColourAndModeKeys) {
  Load([](Wexo::LayoutNodeBuilder& root) {
    // Colours are decimal numbers with red in the lowest byte: 255 is red, 65280 (0x00FF00) is
    // green and 16777215 is white.
    root.Child("red", 3, 0).Prop("_colorItemSpr", "255");
    root.Child("plain", 3, 0).Prop("_strModeDraw", "NORMAL");
    // Keys apply in file order, and a colour key sets alpha back to 255. Alpha 128 before the
    // colour is therefore lost, leaving opaque white with no tint callbacks; after the colour it
    // stays and brings them in.
    root.Child("alphaFirst", 3, 0).Prop("_intAlphaSpr", "128").Prop("_colorItemSpr", "16777215");
    root.Child("alphaLast", 3, 0).Prop("_colorItemSpr", "16777215").Prop("_intAlphaSpr", "128");
    // The mode name is matched with case, so "add" adds no additive callbacks.
    root.Child("lower", 3, 0).Prop("_strModeDraw", "add");
    root.Child("both", 3, 0).Prop("_colorItemSpr", "65280").Prop("_strModeDraw", "ADD");
    root.Child("text", 4, 0).Prop("_keyText", "ok").Prop("_intX", "3").Prop("_intX", "7");
  });
  using Wexo::DrawCallback;
  struct Row {
    const char* name;
    Wexo::Color color;
    std::vector<DrawCallback> pre;
    std::vector<DrawCallback> post;
  };
  const std::vector<Row> rows = {
      {"red", Wexo::Color(255, 0, 0, 255), {&Wexo::ColorizeOnCallback}, {&Wexo::ColorizeOffCallback}},
      {"plain", Wexo::Color(255, 255, 255, 255), {}, {}},
      {"alphaFirst", Wexo::Color(255, 255, 255, 255), {}, {}},
      {"alphaLast", Wexo::Color(255, 255, 255, 128), {&Wexo::ColorizeOnCallback}, {&Wexo::ColorizeOffCallback}},
      {"lower", Wexo::Color(255, 255, 255, 255), {}, {}},
      {"both",
       Wexo::Color(0, 255, 0, 255),
       {&Wexo::ColorizeOnCallback, &Wexo::AdditiveOnCallback},
       {&Wexo::ColorizeOffCallback, &Wexo::AdditiveOffCallback}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto* sprite = dynamic_cast<Wexo::sSprite*>(Wexo::FindObject(row.name, list));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->mColor.ToInt(), row.color.ToInt());
    // Vector equality checks the order and the number of callbacks too: for "both", colorize comes
    // before additive in the pre list and in the post list.
    EXPECT_EQ(sprite->mPreDraw, row.pre);
    EXPECT_EQ(sprite->mPostDraw, row.post);
    EXPECT_EQ(sprite->mDrawFunction, &Wexo::DrawSpriteCallback);
  }
  auto* text = dynamic_cast<Wexo::sText*>(Wexo::FindObject("text", list));
  ASSERT_NE(text, nullptr);
  // Without a colour key a text object stays at alpha 0, unlike a sprite, which starts as opaque
  // white.
  EXPECT_EQ(text->mColor.mAlpha, 0);
  EXPECT_EQ(text->mText, "OK");
  EXPECT_EQ(text->mX, 7);  // the later key wins
  // The property lookup returns the first of the repeated keys, while the parsed field above holds
  // the last. Lookup is also case-sensitive.
  EXPECT_EQ(Wexo::GetObjectProperty("_intX", text), "3");
  EXPECT_EQ(Wexo::GetObjectProperty("_intx", text), "");
}

TEST_F(LayoutObjectsTest, SpriteDrawing) {
  Load([](Wexo::LayoutNodeBuilder& root) {
    root.Child("tinted", 3, 0)
        .Prop("_keyImg", "pic").Prop("_colorItemSpr", "255").Prop("_strModeDraw", "ADD")
        .Prop("_intX", "11").Prop("_intY", "21").Prop("_intWidth", "31").Prop("_intHeight", "41");
    root.Child("noimage", 3, 0).Prop("_colorItemSpr", "255");
    root.Child("mirror", 3, 0).Prop("_keyImg", "pic").Prop("_intX", "10").Prop("_intWidth", "-100")
        .Prop("_intHeight", "20");
  });
  RecordingImage dest(800, 600);
  Wexo::Graphics g(&dest);
  auto* tinted = At<Wexo::sSprite>(1);
  ASSERT_NE(tinted, nullptr);
  tinted->Draw(&g);
  ASSERT_EQ(dest.mCalls.size(), 1u);
  EXPECT_THAT(dest.mCalls[0], HasSubstr("[11 21 31 41]"));
  EXPECT_THAT(dest.mCalls[0], HasSubstr("ffff0000 1"));  // tinted red, additive
  // The post-draw callbacks have undone the tint and the additive mode, so the next object drawn
  // with this Graphics does not inherit them.
  EXPECT_FALSE(g.GetTintImages());
  EXPECT_EQ(g.GetDrawMode(), 0);

  dest.mCalls.clear();
  g.SetScale(0.5f, 0.5f, 0, 0);
  tinted->Draw(&g);
  ASSERT_EQ(dest.mCalls.size(), 1u);
  // Halving gives 5.5, 10.5, 15.5 and 20.5. The position goes down to 5 and 10 while the size goes
  // up to 16 and 21.
  EXPECT_THAT(dest.mCalls[0], HasSubstr("[5 10 16 21]"));
  g.SetScale(1, 1, 0, 0);

  dest.mCalls.clear();
  // An unusual colour, so that any change to it shows up. The sprite without an image has a tint
  // callback that would replace it if the callback ran.
  g.SetColor(Wexo::Color(1, 2, 3, 4));
  At<Wexo::sSprite>(2)->Draw(&g);  // no image: no callback either
  tinted->SetVisible(false);
  tinted->Draw(&g);
  EXPECT_TRUE(dest.mCalls.empty());
  EXPECT_EQ(g.GetColor().ToInt(), Wexo::Color(1, 2, 3, 4).ToInt());

  At<Wexo::sSprite>(3)->Draw(&g);
  ASSERT_EQ(dest.mCalls.size(), 1u);
  // x + |w| with the width kept negative: the picture is mirrored over the box from 10 to 110.
  EXPECT_THAT(dest.mCalls[0], HasSubstr("PaintScaledFlipped pic [10 0 100 20]"));

  Wexo::sSprite* plain = At<Wexo::sSprite>(3);
  // This sprite has no colour or mode key, so it starts with empty callback lists. The first call
  // adds one pair and the second finds it there and adds nothing.
  Wexo::AddDefaultDrawCallbacks(plain);
  Wexo::AddDefaultDrawCallbacks(plain);
  EXPECT_EQ(plain->mPreDraw.size(), 1u);
  EXPECT_EQ(plain->mPostDraw.size(), 1u);
}

TEST_F(LayoutObjectsTest, TextDrawingAndFonts) {
  Load([](Wexo::LayoutNodeBuilder& root) {
    root.Child("t", 4, 0).Prop("_keyText", "ok").Prop("_strFontName", "FONT_GENERAL")
        .Prop("_colorItem", "255").Prop("_intAlign", "-1").Prop("_intLineSpacing", "3")
        .Prop("_intWidth", "100").Prop("_intHeight", "50");
    root.Child("empty", 4, 0).Prop("_strFontName", "FONT_GENERAL");
    root.Child("sound", 4, 0).Prop("_keyText", "ok").Prop("_strFontName", "SOUND_BUTTON");
    root.Child("btn", 5, 2).Prop("_strFontName", "SOUND_BUTTON");
  });
  RecordingImage dest(800, 600);
  Wexo::Graphics g(&dest);
  auto* text = At<Wexo::sText>(1);
  ASSERT_NE(text, nullptr);
  // The font name resolves to the global that the fixture has pointed at its own font.
  EXPECT_EQ(text->mFont, &font);
  text->Draw(&g);
  ASSERT_EQ(font.mDrawn.size(), 1u);
  EXPECT_EQ(font.mDrawn[0].mText, "OK");
  EXPECT_EQ(font.mDrawn[0].mX, 0);  // left aligned
  EXPECT_EQ(font.mDrawn[0].mColor.ToInt(), Wexo::Color(255, 0, 0, 255).ToInt());
  At<Wexo::sText>(2)->Draw(&g);
  EXPECT_EQ(At<Wexo::sText>(3)->mFont, nullptr);  // a sound name binds no font
  At<Wexo::sText>(3)->Draw(&g);
  text->SetVisible(false);
  text->Draw(&g);
  // The count stays at 1 because empty text, a missing font and a hidden object each draw nothing.
  EXPECT_EQ(font.mDrawn.size(), 1u);
  EXPECT_EQ(At<Wexo::sObjButton>(4)->mFont, nullptr);
}

TEST_F(LayoutObjectsTest, ButtonFramesAndCaption) {
  images.Add("two", 300, 40);
  images.Add("five", 300, 40);
  Load([](Wexo::LayoutNodeBuilder& root) {
    root.Child("b3", 5, 2).Prop("_keyImg", "btn");
    root.Child("b4", 5, 2).Prop("_keyImg", "btn4");
    root.Child("cap", 5, 2).Prop("_keyText", "ok").Prop("_strFontName", "FONT_GENERAL")
        .Prop("_intX", "10").Prop("_intY", "10").Prop("_intWidth", "80").Prop("_intHeight", "30");
  });
  Attach();
  auto* b3 = At<Wexo::sObjButton>(1);
  auto* b4 = At<Wexo::sObjButton>(2);
  ASSERT_TRUE(b3 && b4);
  // The frame index is the button state. With three columns, frames 1 to 3 take the columns from
  // the left and frame 0 stays empty.
  EXPECT_EQ(b3->mFrames[1], Wexo::Rect(0, 0, 100, 40));
  EXPECT_EQ(b3->mFrames[2], Wexo::Rect(100, 0, 100, 40));
  EXPECT_EQ(b3->mFrames[3], Wexo::Rect(200, 0, 100, 40));
  EXPECT_EQ(b3->mFrames[0], Wexo::Rect());
  // With four columns each state has its own frame. 302 / 4 is 75 in whole pixels, so the last
  // frame ends at 300 and the 2 leftover pixels belong to no frame.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(b4->mFrames[i], Wexo::Rect(75 * i, 0, 75, 40));
  struct Row {
    int columns;
    Wexo::Rect frames[4];
  };
  // With two columns, frames 2 and 3 share the second one. An unsupported count such as 5 gives
  // those states the whole picture instead of a slice.
  const Row rows[] = {
      {2, {Wexo::Rect(), Wexo::Rect(0, 0, 150, 40), Wexo::Rect(150, 0, 150, 40), Wexo::Rect(150, 0, 150, 40)}},
      {5, {Wexo::Rect(), Wexo::Rect(0, 0, 300, 40), Wexo::Rect(0, 0, 300, 40), Wexo::Rect(0, 0, 300, 40)}},
  };
  for (const Row& row : rows) {
    b3->mImage->SetColumns(row.columns);
    // Frames are stored, not worked out on each draw, so a new column count has no effect until
    // they are computed again.
    b3->ComputeFrames();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(b3->mFrames[i], row.frames[i]) << row.columns << " " << i;
  }
  b3->mImage->SetColumns(3);

  auto* cap = At<Wexo::sObjButton>(3);
  RecordingImage dest(800, 600);
  Wexo::Graphics g(&dest);
  cap->Draw(&g);
  cap->mState = Wexo::sObjButton::kPressed;
  cap->mDeltaX = 2;
  cap->mDeltaY = -3;
  cap->Draw(&g);
  ASSERT_EQ(font.mDrawn.size(), 2u);
  // "OK" is 12 wide, so centring gives 10 + (80 - 12) / 2 = 44. The baseline is 10 + (30 - 16) / 2
  // + 12 = 29.
  EXPECT_EQ(font.mDrawn[0].mX, 44);
  EXPECT_EQ(font.mDrawn[0].mY, 29);
  // A pressed caption moves by the deltas plus one pixel each way: 44 + 2 + 1 = 47 and 29 - 3 + 1
  // = 27.
  EXPECT_EQ(font.mDrawn[1].mX, 47);
  EXPECT_EQ(font.mDrawn[1].mY, 27);
}

TEST_F(LayoutObjectsTest, ButtonAndCheckBoxMouse) {
  Load([](Wexo::LayoutNodeBuilder& root) {
    root.Child("b", 5, 2).Prop("_intWidth", "50").Prop("_intHeight", "20");
    root.Child("c", 5, 1).Prop("_intX", "100").Prop("_intWidth", "50").Prop("_intHeight", "20");
  });
  Attach();
  auto* b = At<Wexo::sObjButton>(1);
  auto* c = At<Wexo::sObjCheckbox>(2);
  ASSERT_TRUE(b && c);
  // The pointer has to move over the button first: that sets the hover state in which a press is
  // taken.
  b->MouseMove(10, 10);
  EXPECT_EQ(b->mState, Wexo::sObjButton::kHover);
  // A negative click count is refused here, while 1, 2 and 3 are accepted; the slider bar further
  // down does take -1.
  EXPECT_FALSE(b->MouseDown(10, 10, -1));
  EXPECT_TRUE(b->MouseDown(10, 10, 1));
  EXPECT_TRUE(b->MouseUp(10, 10, 1));
  // Press, leave, release: nothing.
  EXPECT_TRUE(b->MouseDown(10, 10, 2));
  b->MouseMove(200, 200);
  EXPECT_FALSE(b->MouseUp(200, 200, 2));
  b->MouseMove(10, 10);
  EXPECT_TRUE(b->MouseDown(10, 10, 3));
  EXPECT_TRUE(b->MouseUp(10, 10, 3));
  // Leaving clears the focus held by the parent, list entry 0, and brings the button back to its
  // normal state.
  b->CheckMouseLeave(300, 300);
  EXPECT_EQ(list[0]->mFocusedChild, nullptr);
  EXPECT_EQ(b->mState, Wexo::sObjButton::kNormal);
  b->mState = Wexo::sObjButton::kDisabled;
  b->MouseMove(10, 10);
  EXPECT_FALSE(b->MouseDown(10, 10, 1));
  b->mState = Wexo::sObjButton::kNormal;
  b->SetVisible(false);
  b->MouseMove(10, 10);
  EXPECT_FALSE(b->MouseDown(10, 10, 1));

  c->MouseMove(110, 10);
  EXPECT_TRUE(c->MouseDown(110, 10, 1));
  // No release is sent to the check box, because it toggles on the press itself. Moving away
  // afterwards does not undo the tick.
  c->MouseMove(500, 10);
  c->CheckMouseLeave(500, 10);
  EXPECT_TRUE(c->IsChecked());
  EXPECT_FALSE(c->MouseDown(500, 10, 1));
  c->MouseMove(110, 10);
  EXPECT_TRUE(c->MouseDown(110, 10, 1));
  EXPECT_FALSE(c->IsChecked());
  // The button reports on release, so only its two completed presses appear; the one released
  // outside adds no line.
  EXPECT_THAT(listener.log, ElementsAre("click b", "click b", "check c 1", "check c 0"));

  // Focus passes only between siblings.
  Wexo::sObjButton stranger;
  // The new button was never added to a parent, so it is no sibling of b.
  EXPECT_FALSE(b->PassFocusTo(&stranger));
}

TEST_F(LayoutObjectsTest, BarFollowsTargetAndSlides) {
  Load([](Wexo::LayoutNodeBuilder& root) {
    root.Child("h", 3, 1).Prop("_keyImg", "fill").Prop("_keyImgBackBar", "back")
        .Prop("_keyImgCenterBar", "knob").Prop("_floatDelta", "0.25").Prop("_strTypeBar", "HOR_LEFT")
        .Prop("_intX", "100").Prop("_intY", "50").Prop("_intWidth", "200").Prop("_intHeight", "10");
    root.Child("zero", 3, 1).Prop("_floatDelta", "nan").Prop("_strTypeBar", "VERT_TOP");
    root.Child("neg", 3, 1).Prop("_floatDelta", "-5").Prop("_intWidth", "10");
  });
  Attach();
  auto* bar = At<Wexo::sObjectBar>(1);
  ASSERT_NE(bar, nullptr);
  // Sets the target only. Each Update then moves the shown value one delta towards it, here four
  // steps of 0.25, which floats hold exactly, so the comparison can be exact.
  bar->SetValue(1);
  std::vector<float> values;
  for (int i = 0; i < 4; ++i) {
    EXPECT_FALSE(bar->IsFull());
    bar->Update(0);
    values.push_back(bar->GetValue());
  }
  EXPECT_THAT(values, ElementsAre(0.25f, 0.5f, 0.75f, 1.0f));
  EXPECT_TRUE(bar->IsFull());

  struct FillRow {
    int direction;
    int width;
    int height;
    float value;
    Wexo::Rect fill;  // offsets and the varying size
  };
  // The filled length is size times value. Right and bottom bars are anchored at the far end, so
  // the offset is the rest: 200 * 0.25 = 50 wide, starting at 150.
  const FillRow fills[] = {
      {Wexo::sObjectBar::kHorLeft, 200, 10, 0.25f, Wexo::Rect(0, 0, 50, 0)},
      {Wexo::sObjectBar::kHorRight, 200, 10, 0.25f, Wexo::Rect(150, 0, 50, 0)},
      {Wexo::sObjectBar::kVertTop, 10, 100, 0.5f, Wexo::Rect(0, 0, 0, 50)},
      {Wexo::sObjectBar::kVertBottom, 10, 100, 0.5f, Wexo::Rect(0, 50, 0, 50)},
  };
  for (const FillRow& row : fills) {
    Wexo::sObjectBar probe;
    probe.mDirection = row.direction;
    probe.mWidth = row.width;
    probe.mHeight = row.height;
    // With value and target equal, Update leaves the value alone and just recomputes the fill.
    probe.mValue = probe.mTarget = row.value;
    probe.Update(0);
    bool horizontal = row.direction <= 1;
    EXPECT_EQ(horizontal ? probe.mFill.mX : probe.mFill.mY,
              horizontal ? row.fill.mX : row.fill.mY);
    EXPECT_EQ(horizontal ? probe.mFill.mWidth : probe.mFill.mHeight,
              horizontal ? row.fill.mWidth : row.fill.mHeight);
  }

  // Knob on the bar at (100, 50), 200 wide, value 0.5, knob 20 x 30, fill image 10 high.
  bar->mValue = bar->mTarget = 0.5f;
  bar->Update(0);
  RecordingImage dest(800, 600);
  Wexo::Graphics g(&dest);
  bar->Draw(&g);
  // The knob is centred on the value point: 100 + 200 * 0.5 - 20 / 2 = 190, and 50 + 10 / 2 - 30 /
  // 2 = 40.
  EXPECT_EQ(bar->mKnob.mX, 190);
  EXPECT_EQ(bar->mKnob.mY, 40);

  EXPECT_FALSE(bar->MouseDown(150, 55, 1));  // not interactive
  bar->mInteractive = true;
  struct SlideRow {
    int direction;
    int px;
    int py;
    float value;
  };
  // Each point lies outside the bar, so the result is clamped to 0 or 1. Directions 1 and 3 run
  // backwards, which swaps the two ends.
  const SlideRow slides[] = {
      {0, 0, 0, 0.0f}, {0, 1000, 0, 1.0f}, {1, 0, 0, 1.0f}, {1, 1000, 0, 0.0f},
      {2, 0, 0, 0.0f}, {2, 0, 1000, 1.0f}, {3, 0, 0, 1.0f}, {3, 0, 1000, 0.0f},
  };
  for (const SlideRow& row : slides) {
    bar->mDirection = row.direction;
    bar->SetValueFromPoint(row.px, row.py);
    EXPECT_EQ(bar->GetValue(), row.value) << row.direction << " " << row.px << " " << row.py;
  }
  // Each of the eight calls reports a slide, including those that were clamped.
  EXPECT_EQ(listener.log.size(), 8u);
  bar->mDirection = 0;
  // The point is halfway along: (200 - 100) / 200 = 0.5.
  EXPECT_TRUE(bar->MouseDown(200, 55, -1));
  EXPECT_FLOAT_EQ(bar->GetValue(), 0.5f);
  Wexo::sObject* sibling = At<Wexo::sObjectBar>(2);
  // The bar keeps the focus while it is being dragged. The release ends the drag even with the
  // pointer outside, and only then may the focus pass on.
  EXPECT_FALSE(bar->PassFocusTo(sibling));
  EXPECT_TRUE(bar->MouseUp(0, 0, 1));
  EXPECT_TRUE(bar->PassFocusTo(sibling));

  // Zero sizes, a NaN delta and a negative one keep the value within 0..1.
  for (std::size_t i : {2u, 3u}) {
    auto* odd = At<Wexo::sObjectBar>(i);
    odd->mInteractive = true;
    std::size_t before = listener.log.size();
    odd->SetValueFromPoint(5, 5);
    odd->SetValue(0.5f);
    for (int k = 0; k < 3; ++k) odd->Update(0);
    // These two checks also catch NaN, since any ordered comparison with it is false.
    EXPECT_GE(odd->GetValue(), 0.0f);
    EXPECT_LE(odd->GetValue(), 1.0f);
    if (i == 2) {
      // A bar with no length has no position to slide to, so the call reports nothing.
      EXPECT_EQ(listener.log.size(), before);
    }
  }
  // The "nan" in the layout is stored as 0 and cannot spread into the value through Update.
  EXPECT_EQ(At<Wexo::sObjectBar>(2)->mDelta, 0.0f);

  // Destroying the bar gives its back and knob images back.
  Wexo::LayoutImageEntry entry;
  ASSERT_TRUE(Wexo::GetLayoutImageEntry(4, entry));
  EXPECT_NE(entry.image, nullptr);
  Wexo::FreeObjectList(list);
  // Leaves the fixture's destructor nothing to free a second time. The bar pointers taken above
  // are invalid from here on.
  list.clear();
  // Table entries of the fill, knob and back images. A null image means the last user has released
  // it.
  for (int index : {2, 3, 4}) {
    ASSERT_TRUE(Wexo::GetLayoutImageEntry(index, entry));
    EXPECT_EQ(entry.image, nullptr) << index;
  }
}

TEST_F(LayoutObjectsTest, ListBox) {
  Load([](Wexo::LayoutNodeBuilder& root) {
    root.Child("lst", 6, 1).Prop("_intWidth", "100").Prop("_intHeight", "100")
        .Prop("_strFontName", "FONT_GENERAL");
    root.Child("nofont", 6, 1).Prop("_intHeight", "100").Prop("_strFontName", "SOUND_BUTTON")
        .Prop("_intWidth", "100");
  });
  Attach();
  auto* box = At<Wexo::sListBox>(1);
  ASSERT_NE(box, nullptr);
  font.height = 20;
  box->mRowHeight = 20;
  box->AddItem("first");
  // Adding to an empty list selects the new item; removing the only item sets selection and hover
  // back to -1.
  EXPECT_EQ(box->mSelected, 0);
  box->RemoveItem(0);
  EXPECT_EQ(box->mSelected, -1);
  EXPECT_EQ(box->mHover, -1);
  for (int i = 0; i < 10; ++i) box->AddItem("item" + std::to_string(i));
  box->Select(0);
  box->mScroll = 0;
  // Ten rows of 20 make 200 in a box of 100, so showing the last row scrolls by 100. The offset is
  // stored as a negative number.
  EXPECT_EQ(box->ScrollToShow(9), 100);
  EXPECT_EQ(box->mScroll, -100);
  // Returns the offset it started from, not the new one, which is -80.
  EXPECT_EQ(box->ScrollUp(20), -100);
  EXPECT_EQ(box->mScroll, -80);

  box->mScroll = 0;
  box->MouseMove(50, 95);
  // The row is (y - scroll) / 20: 95 / 20 gives 4 here, and (95 + 100) / 20 gives 9 once the list
  // is scrolled to the end.
  EXPECT_EQ(box->mHover, 4);
  EXPECT_TRUE(box->MouseDown(50, 95, 1));
  EXPECT_THAT(listener.log, ElementsAre("select lst item4"));

  // The pointer over the last item, which then goes: drawing and pressing read nothing past it.
  box->mScroll = -100;
  box->MouseMove(50, 95);
  EXPECT_EQ(box->mHover, 9);
  box->RemoveItem(9);
  RecordingImage dest(800, 600);
  Wexo::Graphics g(&dest);
  box->Draw(&g);
  EXPECT_FALSE(box->MouseDown(50, 95, 1));
  box->Clear();
  box->AddItem("only");
  box->mScroll = 0;
  box->MouseMove(50, 90);  // below the last item
  EXPECT_FALSE(box->MouseDown(50, 90, 1));
  // The smallest int, written this way because 2147483648 does not fit an int literal. Its
  // negation overflows, so the wheel code must cope with a step it cannot simply negate.
  box->MouseWheel(0, 0, -2147483647 - 1);

  auto* noFont = At<Wexo::sListBox>(2);
  ASSERT_NE(noFont, nullptr);
  EXPECT_EQ(noFont->mWidth, 0);  // reading stopped at the sound name
  noFont->AddItem("x");
  noFont->SetHoverFromY(5);
  // Without a font no row is found under the pointer, even though the list holds an item.
  EXPECT_EQ(noFont->mHover, -1);
}

TEST_F(LayoutObjectsTest, EditBox) {
  Load([](Wexo::LayoutNodeBuilder& root) {
    root.Child("e", 6, 2).Prop("_intWidth", "100").Prop("_intHeight", "20")
        .Prop("_strFontName", "FONT_GENERAL").Prop("_intNumChar", "20").Prop("_colorItem", "255");
    root.Child("none", 6, 2).Prop("_intNumChar", "5").Prop("_intHeight", "20");
    root.Child("nolimit", 6, 2);
  });
  Attach();
  auto* edit = At<Wexo::sEditBox>(1);
  ASSERT_NE(edit, nullptr);
  // One more than the _intNumChar limit of 20; the last character is dropped.
  for (int i = 0; i < 21; ++i) edit->KeyChar('a');
  EXPECT_EQ(edit->GetText().size(), 20u);
  edit->SetText("");
  struct Row {
    int code;
    bool accepted;
  };
  const Row rows[] = {{1, false}, {33, false}, {32, true}, {48, true}, {65, true},
                      {97, true}, {192, true}, {255, true}};
  for (const Row& row : rows) {
    edit->SetText("");
    // Where char is signed, 192 and 255 arrive as negative values, so the filter has to treat the
    // code as unsigned to accept them.
    edit->KeyChar(static_cast<char>(row.code));
    EXPECT_EQ(edit->GetText().size(), row.accepted ? 1u : 0u) << row.code;
  }
  edit->SetText("abc");
  // Windows virtual key codes: 36 is Home, 8 Backspace, 35 End and 46 Delete. Backspace at the
  // start and Delete at the end have nothing to remove.
  edit->KeyDown(36);
  edit->KeyDown(8);
  edit->KeyDown(35);
  edit->KeyDown(46);
  EXPECT_EQ(edit->GetText(), "abc");
  edit->PlaceCaretAtX(2);
  // The caret index names the character to the left of the caret, so -1 means before the first
  // one. A character is 6 wide and x snaps to the nearer edge: 2 goes to 0 and 4 goes to 6.
  EXPECT_EQ(edit->mCaretIndex, -1);
  edit->PlaceCaretAtX(4);
  EXPECT_EQ(edit->mCaretIndex, 0);
  EXPECT_EQ(edit->mCaret.mX, 6);
  edit->KeyDown(46);
  // With the caret after "a", Delete takes the "b" to its right; the Backspace that follows takes
  // the "a" and puts the index back to -1.
  EXPECT_EQ(edit->GetText(), "ac");
  edit->KeyDown(8);
  EXPECT_EQ(edit->GetText(), "c");
  EXPECT_EQ(edit->mCaretIndex, -1);

  RecordingImage dest(800, 600);
  Wexo::Graphics g(&dest);
  edit->SetText("");
  edit->SetVisible(false);
  edit->Draw(&g);
  ASSERT_EQ(dest.mCalls.size(), 1u);
  // Setting the box invisible does not stop this draw: a bar 3 wide and as high as the box still
  // appears at the left edge.
  EXPECT_THAT(dest.mCalls[0], HasSubstr("FillRect [0 0 3 20]"));

  auto* none = At<Wexo::sEditBox>(2);
  for (char c : std::string("hello!")) none->KeyChar(c);
  none->KeyDown(37);
  none->KeyDown(8);
  none->PlaceCaretAtX(50);
  // The "!" is refused, leaving "hello". One step left puts the caret before the "o", and
  // Backspace then removes the second "l". Editing works without a font, but the caret stays at x
  // 0.
  EXPECT_EQ(none->GetText(), "helo");
  EXPECT_EQ(none->mCaret.mX, 0);
  At<Wexo::sEditBox>(3)->KeyChar('a');
  // Without _intNumChar the limit is zero, so the box accepts nothing.
  EXPECT_EQ(At<Wexo::sEditBox>(3)->GetText(), "");
}

}  // namespace
