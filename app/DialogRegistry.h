#pragma once
// The framework dialogs that are open, by id: placed in the widget tree when added, with a
// modal layer for modal ones, and handed to the deferred deletion when removed.

#include <list>
#include <map>
#include <string>

namespace Wexo {

class Dialog;
class WexoAppBase;

class DialogRegistry {
 public:
  explicit DialogRegistry(WexoAppBase& app) : app_(app) {}
  // Dialogs still registered are taken out of the tree and deleted.
  virtual ~DialogRegistry();
  DialogRegistry(const DialogRegistry&) = delete;
  DialogRegistry& operator=(const DialogRegistry&) = delete;

  virtual Dialog* BuildDialog(int id, bool modal, const std::string& header,
                              const std::string& lines, const std::string& footer,
                              int buttonMode);
  // Replaces any dialog open under the id by a new one.
  Dialog* ShowNewDialog(int id, bool modal, const std::string& header, const std::string& lines,
                        const std::string& footer, int buttonMode);
  Dialog* GetDialog(int id) const;
  void AddDialog(Dialog* dialog);
  void AddDialog(int id, Dialog* dialog);
  bool RemoveDialog(Dialog* dialog);
  bool RemoveDialog(int id);
  // False when no dialog has the id. A removed dialog leaves the tree when either flag is set
  // and is queued for deletion when `deleteIt` is.
  bool RemoveDialog(int id, bool removeWidget, bool deleteIt);
  int GetDialogCount() const { return static_cast<int>(dialogs_.size()); }
  // In the order they were added.
  const std::list<Dialog*>& Dialogs() const { return order_; }

 private:
  WexoAppBase& app_;
  std::map<int, Dialog*> dialogs_;
  std::list<Dialog*> order_;
};

}  // namespace Wexo
