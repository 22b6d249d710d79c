#pragma once
// The common base of layout objects, the notification interface through which they report to
// the screen or dialog that owns them, and the plain kinds with no behaviour of their own.

#include <string>
#include <vector>

#include "game/screens/layout/LayoutRecords.h"
#include "graphics/Color.h"

namespace Wexo {

class Graphics;
class Font;
struct sObject;

using LayoutObjectList = std::vector<sObject*>;

class sListener {
 public:
  virtual ~sListener() = default;
  virtual void OnClick(std::string) {}
  virtual void OnDone(std::string) {}
  virtual void OnCheck(std::string, bool) {}
  virtual void OnSlide(std::string, float) {}
  virtual void OnSelect(std::string, std::string) {}
};

struct sObject {
  virtual ~sObject() = default;

  virtual int GetIndex() { return mIndex; }
  virtual void SetIndex(int index) { mIndex = index; }
  virtual void LoadProperties() {}
  virtual void SetListener(sListener* listener) { mListener = listener; }
  virtual void Draw(Graphics*) {}
  virtual void Update(int) {}
  virtual void MouseMove(int, int) {}
  virtual bool MouseDown(int, int, int) { return false; }
  virtual bool MouseUp(int, int, int) { return false; }
  virtual void MouseWheel(int, int, int) {}
  virtual void KeyUp(int) {}
  virtual void KeyDown(int) {}
  virtual void KeyChar(char) {}
  virtual void SetVisible(bool visible) { mVisible = visible; }
  virtual bool TakeFocus();
  virtual bool PassFocusTo(sObject* other);
  virtual void CheckMouseLeave(int, int) {}

  // Asks the parent's focused child to pass the focus here; with takeVacant, a parent without a
  // focused child gives it at once. False when the focus did not come here.
  bool RequestFocus(bool takeVacant);
  bool HasFocus() const { return mParent != nullptr && mParent->mFocusedChild == this; }
  // The point lies in (x, y, |width|, |height|), right and bottom edges included.
  bool Contains(int px, int py) const;

  std::string mName;
  int mX = 0;
  int mY = 0;
  int mWidth = 0;
  int mHeight = 0;
  std::vector<LayoutProperty> mProperties;
  int mType = 0;
  int mSubtype = 0;
  sObject* mParent = nullptr;
  sObject* mFocusedChild = nullptr;
  LayoutObjectList* mOwnerList = nullptr;
  bool mVisible = false;
  int mIndex = 0;
  sListener* mListener = nullptr;
};

// The application description: the root of a type-0 section.
struct sMain : sObject {
  int mXResolution = 0;
  int mYResolution = 0;
  std::string mGameName;
  std::string mVersion;
  std::string mCompany;
};

struct sMenu : sObject {};
struct sDialog : sObject {};
struct sUnkn : sObject {};

// The point lies in the rectangle, right and bottom edges included.
bool LayoutRectContains(int x, int y, long long width, long long height, int px, int py);

// Sets font to the font bound to a font resource name. Only the eight font names bind: a sound
// name or an unknown one answers false and leaves font as it was.
bool BindLayoutFont(const std::string& name, Font*& font);

// A layout colour word: red in the low byte, alpha 255.
Color LayoutColor(const std::string& value);

}  // namespace Wexo
