#pragma once
// The profile dialogs: the player list, the name entry, the delete confirmation and the
// taken-name message.

#include "game/screens/menus/CBaseDialog.h"

namespace Wexo {

struct sListBox;
struct sEditBox;

class CDialogPlayer : public CBaseDialog {
 public:
  CDialogPlayer(const std::string& sectionName, int dialogId);
  ~CDialogPlayer() override;

  void OnAttached(WidgetManager* manager) override;
  // Lists every profile and selects the current one.
  void FillList();
  void OnClick(std::string name) override;
  void OnSelect(std::string name, std::string text) override;
  void OnDone(std::string name) override;

  sListBox* list = nullptr;
};

class CDialogName : public CBaseDialog {
 public:
  // caller: the player dialog, or null when the main menu opens it.
  CDialogName(const std::string& sectionName, int dialogId, Widget* caller);
  ~CDialogName() override;

  void OnAttached(WidgetManager* manager) override;
  void OnClick(std::string name) override;
  void KeyUp(int key) override;
  void OnDone(std::string name) override;

  sEditBox* edit = nullptr;
};

// Asks whether to delete the current player, named in its title after the layout's words.
class CDialogDelete : public CBaseDialog {
 public:
  CDialogDelete(const std::string& sectionName, int dialogId, Widget* caller);
  void OnDone(std::string name) override;
};

class CDialogDublicate : public CBaseDialog {
 public:
  using CBaseDialog::CBaseDialog;
};

}  // namespace Wexo
