#pragma once
// The options dialog (volumes, display mode, cursor, credits) and the key bindings: the
// controls dialog lists the seven actions, the key-change dialog takes one new key. Every change
// applies at once and goes into the current profile; without a profile, into the scratch one.

#include <cstdint>

#include "game/screens/menus/CBaseDialog.h"

namespace Wexo {

struct sObjectBar;
struct sObjCheckbox;
struct sObjButton;
struct PlayerProfile;

constexpr int kActionCount = 7;
// The buttons of the actions, in the order of the profile's keys, and the texts naming them.
extern const char* const kActionButtonNames[kActionCount];
extern const char* const kActionTextKeys[kActionCount];

// "< " + the key's name + " >".
std::string KeyCaption(int code);

constexpr int kOptionsDialogId = 101;

class CDialogOptions : public CBaseDialog {
 public:
  CDialogOptions(const std::string& sectionName, int dialogId);
  ~CDialogOptions() override;

  void OnSlide(std::string name, float value) override;
  void OnCheck(std::string name, bool checked) override;
  void OnClick(std::string name) override;
  // The window box shows the mode the game runs in now.
  void ShowScreenMode();

  sObjectBar* soundBar = nullptr;
  sObjectBar* musicBar = nullptr;
  sObjCheckbox* screenBox = nullptr;
  sObjCheckbox* cursorBox = nullptr;
};

class CDialogControls : public CBaseDialog {
 public:
  CDialogControls(const std::string& sectionName, int dialogId);
  ~CDialogControls() override;

  void OnClick(std::string name) override;
  // Binds action `index` (0..6) to `code` and rebuilds its caption.
  void SetKey(int index, int code);

  sObjButton* buttons[kActionCount] = {};
};

class CDialogKeyChange : public CBaseDialog {
 public:
  CDialogKeyChange(const std::string& sectionName, int dialogId, CDialogControls* controls,
                   int actionIndex, int currentKey);
  ~CDialogKeyChange() override;

  void ShowPendingKey(int code);
  void KeyUp(int key) override;
  void OnClick(std::string name) override;

  // The controls dialog that opened this one, held through the caller's liveness token.
  WidgetRef controlsDialog;
  int actionIndex = 0;
  int pendingKey = 0;
};

}  // namespace Wexo
