#pragma once
// The final story of the won game, with the three epilogue conversations between its scenes;
// it fades on to the win screen when the story has run out or is skipped.

#include <cstdint>
#include <memory>
#include <string>

#include "game/screens/menus/CBaseMenu.h"
#include "game/screens/story/StoryPlayer.h"

namespace Wexo {

class CFinalMenu : public CBaseMenu {
 public:
  explicit CFinalMenu(const std::string& layout);
  ~CFinalMenu() override;

  void Update() override;
  void Draw(Graphics* g) override;
  void KeyUp(int key) override;
  void OnMouseUp(int x, int y, int code) override;
  void OnClick(std::string name) override;

  std::unique_ptr<StoryPlayer> mStory;
  bool mDone = false;
  // 0: first epilogue, 1: the second scene plays, 2: an epilogue, 3: a later scene plays.
  std::int32_t mPhase = 0;
  // Updates left of the scene playing between two epilogues.
  std::int32_t mCountdown = 0;
};

}  // namespace Wexo
