/*
 * Keeps the open dialogs in a map by id and in a list by order of adding, and the two change
 * together. Showing a dialog clears its id, builds the widget through a virtual method and adds
 * it, which sizes it if needed, puts it in the widget tree and opens a modal layer for a modal
 * one. Removal drops both entries first, then undoes the tree and modal steps.
 */
#include "app/DialogRegistry.h"

#include <algorithm>

#include "app/WexoAppBase.h"
#include "widgets/Dialog.h"
#include "widgets/WidgetManager.h"

namespace Wexo {

DialogRegistry::~DialogRegistry() {
  WidgetManager* manager = app_.GetToolkitWidgetManager();
  // Deletes directly instead of queueing, and runs no modal hooks. A dialog with a parent must
  // leave the tree first, or the tree would keep a dangling pointer.
  for (Dialog* dialog : order_) {
    if (manager != nullptr && dialog->mParent != nullptr) manager->RemoveWidget(dialog);
    delete dialog;
  }
}

Dialog* DialogRegistry::BuildDialog(int id, bool modal, const std::string& header,
                                    const std::string& lines, const std::string& footer,
                                    int buttonMode) {
  return new Dialog(id, modal, header, lines, footer, buttonMode);
}

Dialog* DialogRegistry::ShowNewDialog(int id, bool modal, const std::string& header,
                                      const std::string& lines, const std::string& footer,
                                      int buttonMode) {
  RemoveDialog(id);
  Dialog* dialog = BuildDialog(id, modal, header, lines, footer, buttonMode);
  AddDialog(id, dialog);
  return dialog;
}

Dialog* DialogRegistry::GetDialog(int id) const {
  auto found = dialogs_.find(id);
  return found == dialogs_.end() ? nullptr : found->second;
}

void DialogRegistry::AddDialog(Dialog* dialog) {
  if (dialog != nullptr) AddDialog(dialog->mId, dialog);
}

void DialogRegistry::AddDialog(int id, Dialog* dialog) {
  if (dialog == nullptr) return;
  RemoveDialog(id);
  if (dialog->mWidth == 0) {
    // Never sized: half the screen wide, centred, a fifth of the way down.
    const int width = app_.width / 2;
    const int height = dialog->ComputeFittingHeight(width);
    // On an 800 by 600 screen this gives width 400, x 200 and y 120.
    dialog->Resize((app_.width - width) / 2, app_.height / 5, width, height);
  }
  dialogs_[id] = dialog;
  order_.push_back(dialog);
  WidgetManager* manager = app_.GetToolkitWidgetManager();
  if (manager != nullptr) manager->AddWidget(dialog);
  if (dialog->IsModal()) {
    if (manager != nullptr) manager->PushModalRoot(dialog);
    app_.ModalOpenedHook();
  }
}

bool DialogRegistry::RemoveDialog(Dialog* dialog) {
  return dialog != nullptr && RemoveDialog(dialog->mId);
}

bool DialogRegistry::RemoveDialog(int id) { return RemoveDialog(id, true, true); }

bool DialogRegistry::RemoveDialog(int id, bool removeWidget, bool deleteIt) {
  auto found = dialogs_.find(id);
  if (found == dialogs_.end()) return false;
  Dialog* dialog = found->second;
  // Unregistered before the hooks below run, so a lookup made from them no longer finds this id.
  dialogs_.erase(found);
  order_.erase(std::find(order_.begin(), order_.end(), dialog));
  WidgetManager* manager = app_.GetToolkitWidgetManager();
  if ((removeWidget || deleteIt) && manager != nullptr && dialog->mParent != nullptr) {
    manager->RemoveWidget(dialog);
  }
  if (dialog->IsModal()) {
    app_.ModalClosedHook();
    if (manager != nullptr) manager->PopModalRoot(dialog);
  }
  // Without deletion the dialog lives on and the caller has to free it.
  if (deleteIt) app_.DeferDeleteWidget(dialog);
  return true;
}

}  // namespace Wexo
