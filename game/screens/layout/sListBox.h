/*
 * Declares a mouse-driven list of strings whose selection and hover are indices into the same
 * vector, both starting at -1 for none. The type is a listener as well as a layout object, so
 * other objects can be given it as the receiver of their notifications. Mouse releases are not
 * consumed here, and the mouse-leave check does nothing.
 */
#pragma once
// A scrolling list of text items with a hover row and a selection; reports OnSelect.

#include <string>
#include <vector>

#include "game/screens/layout/sObject.h"
#include "graphics/Color.h"

namespace Wexo {

struct sListBox : sUnkn, sListener {
  void LoadProperties() override;
  void Draw(Graphics* g) override;
  void MouseMove(int x, int y) override;
  bool MouseDown(int x, int y, int clickCode) override;
  bool MouseUp(int, int, int) override { return false; }
  void MouseWheel(int x, int y, int delta) override;
  void CheckMouseLeave(int, int) override {}

  virtual void AddItem(const std::string& text);
  virtual void RemoveItem(int index);
  virtual void RemoveItem(const std::string& text);
  virtual int ScrollUp(int pixels);
  virtual int ScrollDown(int pixels);
  virtual void Select(int index);
  virtual void Select(const std::string& text);
  virtual std::string GetSelectedText();
  virtual void SetHoverFromY(int y);
  virtual int ScrollToShow(int index);
  virtual int ScrollNeeded(int index);
  virtual int FindItem(const std::string& text);
  virtual int Clear();

  Color mItemColor = Color(255, 255, 255, 0);
  Color mHoverColor = Color(255, 0, 0, 0);
  Color mSelectColor = Color(0, 255, 0, 0);
  Font* mFont = nullptr;
  std::vector<std::string> mItems;
  int mSelected = -1;
  int mHover = -1;
  int mRowHeight = 0;
  int mScroll = 0;

 private:
  // With three items 0 to 2 pass, while 3 and the initial -1 of mSelected and mHover fail. An
  // empty list accepts no index.
  bool ValidIndex(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < mItems.size();
  }
  void DrawRow(Graphics* g, int index, bool outline);
};

}  // namespace Wexo
