// The dialog registry: placement of unsized dialogs, replacement by id, modal layers, unknown
// ids, and deletion deferred to the end of the step.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/DialogRegistry.h"
#include "app/WexoAppBase.h"
#include "tests/support/app/AppTestKit.h"
#include "widgets/AppLink.h"
#include "widgets/Dialog.h"
#include "widgets/WidgetManager.h"

namespace {

// Counts the calls of the two modal hooks, so that tests can check that each modal dialog opened
// or removed is reported exactly once.
class HookApp : public Wexo::WexoAppBase {
 public:
  void ModalOpenedHook() override { ++opened; }
  void ModalClosedHook() override { ++closed; }
  int opened = 0;
  int closed = 0;
};

// Adds one to an outside counter when destroyed, which lets a test tell a dialog that is only
// queued for deletion from one that is gone. The counter has to outlive the dialog.
class WatchedDialog : public Wexo::Dialog {
 public:
  WatchedDialog(int id, bool modal, int* deaths)
      : Dialog(id, modal, "Header", "Lines", "", 2), deaths_(deaths) {}
  ~WatchedDialog() override { ++*deaths_; }

 private:
  int* deaths_;
};

// ShowNewDialog gets its dialogs from BuildDialog, so overriding that is enough to have watched
// dialogs registered. The counter is a member here, so tests run the deletion queue while the
// registry still exists.
class WatchingRegistry : public Wexo::DialogRegistry {
 public:
  using DialogRegistry::DialogRegistry;
  Wexo::Dialog* BuildDialog(int id, bool modal, const std::string&, const std::string&,
                            const std::string&, int) override {
    // The texts and button mode asked for are ignored; only the id and the modal flag matter to
    // these tests.
    return new WatchedDialog(id, modal, &deaths);
  }
  int deaths = 0;
};

class Dialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    // The expected positions are worked out from this 800 by 600 size.
    app->width = 800;
    app->height = 600;
    app->loaderFinished = true;
  }
  Wexo::WidgetManager& manager() { return *app->GetToolkitWidgetManager(); }

  // Members are destroyed in reverse order, so the application goes before the sandbox it runs in.
  wexo_test::AppSandbox sandbox;
  std::unique_ptr<HookApp> app = std::make_unique<HookApp>();
};

TEST_F(Dialogs, AnUnsizedDialogIsCentredAtHalfTheWidth) {
  Wexo::DialogRegistry registry(*app);
  Wexo::Dialog* dialog = registry.ShowNewDialog(7, false, "Header", "Some lines", "", 2);
  ASSERT_NE(dialog, nullptr);
  // Half of 800 gives the width of 400, and (800 - 400) / 2 leaves 200 on either side. The top at
  // 120 is a fifth of the height of 600.
  EXPECT_EQ(dialog->mX, 200);
  EXPECT_EQ(dialog->mY, 120);
  EXPECT_EQ(dialog->mWidth, 400);
  // The height is not fixed: it is what the dialog itself computes for its text at the width it
  // was given.
  EXPECT_EQ(dialog->mHeight, dialog->ComputeFittingHeight(400));
  EXPECT_EQ(dialog->mParent, &manager());

  // A dialog with a size keeps it.
  auto* sized = new Wexo::Dialog(8, false, "H", "L", "", 2);
  // The size has to be set before AddDialog, since a dialog that arrives without one is placed by
  // the registry.
  sized->Resize(1, 2, 300, 100);
  registry.AddDialog(sized);
  EXPECT_EQ(sized->mX, 1);
  EXPECT_EQ(sized->mWidth, 300);
  EXPECT_EQ(registry.GetDialog(8), sized);
  EXPECT_EQ(registry.GetDialogCount(), 2);
}

TEST_F(Dialogs, ANewDialogUnderAnOpenIdReplacesItAndTheOldDiesAfterTheStep) {
  WatchingRegistry registry(*app);
  Wexo::Dialog* old = registry.ShowNewDialog(5, false, "a", "b", "", 2);
  // The second dialog takes over id 5 at once, so the count stays at one. The old dialog leaves
  // the widget tree at the same moment but is destroyed only when the queue runs, so code still
  // using it during the step does not touch freed memory.
  Wexo::Dialog* replacement = registry.ShowNewDialog(5, false, "c", "d", "", 2);
  EXPECT_NE(old, replacement);
  EXPECT_EQ(registry.GetDialog(5), replacement);
  EXPECT_EQ(registry.GetDialogCount(), 1);
  EXPECT_EQ(registry.deaths, 0);
  EXPECT_EQ(old->mParent, nullptr);
  app->DeleteQueuedWidgets();
  EXPECT_EQ(registry.deaths, 1);

  // Taken out without deletion, it stays alive and in the tree.
  EXPECT_TRUE(registry.RemoveDialog(5, false, false));
  app->DeleteQueuedWidgets();
  EXPECT_EQ(registry.deaths, 1);
  EXPECT_EQ(replacement->mParent, &manager());
  // The dialog now belongs to the test. It has to leave the manager before it is deleted, or the
  // manager would keep a pointer to freed memory.
  manager().RemoveWidget(replacement);
  delete replacement;
}

TEST_F(Dialogs, ModalDialogsStackTheirLayersAndRemovalRestoresTheOneBefore) {
  WatchingRegistry registry(*app);
  // The widget that had the keyboard before the dialogs gets it back after them.
  Wexo::Widget field;
  manager().AddWidget(&field);
  // Focus is set before the first modal dialog opens, because this is the state that has to come
  // back after the last one closes.
  manager().SetFocus(&field);
  EXPECT_EQ(manager().mFocusWidget, &field);
  Wexo::Widget* baseBefore = manager().mBaseModalWidget;
  Wexo::Dialog* first = registry.ShowNewDialog(1, true, "a", "b", "", 1);
  EXPECT_EQ(manager().mBaseModalWidget, first);
  Wexo::Dialog* second = registry.ShowNewDialog(2, true, "a", "b", "", 1);
  EXPECT_EQ(manager().mBaseModalWidget, second);
  EXPECT_EQ(app->opened, 2);
  // Moving the focus into the top dialog makes the later check meaningful: the field must be given
  // its focus back, not merely have kept it.
  manager().SetFocus(second);
  // Removal works by pointer here and by id below. Each removal brings back the modal base that
  // was current before that dialog opened: first the other dialog, then the original base.
  EXPECT_TRUE(registry.RemoveDialog(second));
  EXPECT_EQ(manager().mBaseModalWidget, first);
  EXPECT_TRUE(registry.RemoveDialog(1));
  EXPECT_EQ(manager().mBaseModalWidget, baseBefore);
  EXPECT_EQ(manager().mFocusWidget, &field);
  EXPECT_EQ(app->closed, 2);
  app->DeleteQueuedWidgets();
  EXPECT_EQ(registry.deaths, 2);
  // The field lives on the stack, so it has to leave the manager before the test returns.
  manager().RemoveWidget(&field);
}

TEST_F(Dialogs, UnknownIdsFindNothing) {
  Wexo::DialogRegistry registry(*app);
  EXPECT_EQ(registry.GetDialog(3), nullptr);
  EXPECT_FALSE(registry.RemoveDialog(3));
  // The cast picks the overload that takes a dialog, as against the one above that takes an id.
  EXPECT_FALSE(registry.RemoveDialog(static_cast<Wexo::Dialog*>(nullptr)));
  registry.AddDialog(nullptr);
  EXPECT_EQ(registry.GetDialogCount(), 0);
}

TEST_F(Dialogs, StandardButtonsReachTheApplicationAsShiftedIds) {
  // Uses an application of its own, because the handlers that receive the shifted ids have to be
  // overridden.
  struct ButtonApp : HookApp {
    void OnButtonPressed(int id) override { pressed.push_back(id); }
    void OnButtonReleased(int id) override { released.push_back(id); }
    std::vector<int> pressed, released;
  };
  ButtonApp buttons;
  buttons.loaderFinished = true;
  // Button 1000 of dialog 101 arrives as 101 + 2000 = 2101 and button 1001 as 101 + 3000 = 3101.
  // Button 1002 has no shifted id and reaches neither handler, so two entries are expected from
  // three presses.
  for (int button : {1000, 1001, 1002}) {
    buttons.OnDialogButtonPressed(101, button);
    buttons.OnDialogButtonReleased(101, button);
  }
  EXPECT_EQ(buttons.pressed, (std::vector<int>{2101, 3101}));
  EXPECT_EQ(buttons.released, (std::vector<int>{2101, 3101}));
}

// The application keeps its own registry and builds through its own `BuildDialog`.
class BuildingApp : public HookApp {
 public:
  Wexo::Dialog* BuildDialog(int id, bool modal, const std::string&, const std::string&,
                            const std::string&, int) override {
    built.push_back(id);
    return new WatchedDialog(id, modal, counter);
  }
  std::vector<int> built;
  int deaths = 0;
  // Dialogs count through this pointer, not the member directly, so a test can send the count to a
  // variable that outlives the application.
  int* counter = &deaths;
};

class AppDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    app->width = 800;
    app->height = 600;
    app->loaderFinished = true;
  }
  Wexo::WidgetManager& manager() { return *app->GetToolkitWidgetManager(); }

  wexo_test::AppSandbox sandbox;
  std::unique_ptr<BuildingApp> app = std::make_unique<BuildingApp>();
};

TEST_F(AppDialogs, TheApplicationRegistersPlacesAndReplacesDialogsById) {
  // The same size of 800 by 600 leads to the same placement as with a separate registry: 200, 120
  // and a width of 400.
  Wexo::Dialog* first = app->ShowNewDialog(4, false, "H", "L", "", 2);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(app->built, (std::vector<int>{4}));
  EXPECT_EQ(app->GetDialog(4), first);
  EXPECT_EQ(first->mParent, &manager());
  EXPECT_EQ(first->mX, 200);
  EXPECT_EQ(first->mY, 120);
  EXPECT_EQ(first->mWidth, 400);

  Wexo::Dialog* second = app->ShowNewDialog(4, false, "H", "L", "", 2);
  EXPECT_EQ(app->GetDialog(4), second);
  EXPECT_EQ(app->GetDialogCount(), 1);
  EXPECT_EQ(first->mParent, nullptr);
  EXPECT_EQ(app->deaths, 0);
  app->DeleteQueuedWidgets();
  EXPECT_EQ(app->deaths, 1);

  // A dialog made elsewhere is registered under its own id or the one given.
  auto* own = new WatchedDialog(9, false, &app->deaths);
  app->AddDialog(own);
  auto* renamed = new WatchedDialog(10, false, &app->deaths);
  // The id given wins over the dialog's own: this one is found under 11, and a search for 10 finds
  // nothing.
  app->AddDialog(11, renamed);
  EXPECT_EQ(app->GetDialog(9), own);
  EXPECT_EQ(app->GetDialog(11), renamed);
  EXPECT_EQ(app->GetDialog(10), nullptr);
  // The three are the replacement under 4, the dialog under 9 and the one under 11.
  EXPECT_EQ(app->GetDialogCount(), 3);

  EXPECT_TRUE(app->RemoveDialog(own));
  // With both flags false the dialog only loses its registration. It stays in the widget tree, is
  // not queued for deletion, and the test has to remove and delete it itself.
  EXPECT_TRUE(app->RemoveDialog(11, false, false));
  EXPECT_EQ(renamed->mParent, &manager());
  app->DeleteQueuedWidgets();
  // The two deaths are the replaced first dialog and the one removed by pointer.
  EXPECT_EQ(app->deaths, 2);
  manager().RemoveWidget(renamed);
  delete renamed;
  EXPECT_EQ(app->deaths, 3);
}

TEST_F(AppDialogs, TheToolkitRemovesADialogThroughTheApplicationLink) {
  // The toolkit reaches the application only through this global, so the rest of the test means
  // nothing unless it points at this application.
  ASSERT_EQ(Wexo::gAppLink, app.get());
  Wexo::Widget* baseBefore = manager().mBaseModalWidget;
  Wexo::Dialog* modal = app->ShowNewDialog(101, true, "H", "L", "", 1);
  EXPECT_EQ(manager().mBaseModalWidget, modal);
  EXPECT_EQ(app->opened, 1);

  // Removal through the link does all that a direct one does: it unregisters the dialog, calls the
  // closing hook, restores the modal base and queues the deletion.
  Wexo::gAppLink->RemoveDialog(101);
  EXPECT_EQ(app->GetDialog(101), nullptr);
  EXPECT_EQ(app->GetDialogCount(), 0);
  EXPECT_EQ(app->closed, 1);
  EXPECT_EQ(manager().mBaseModalWidget, baseBefore);
  EXPECT_EQ(modal->mParent, nullptr);
  EXPECT_EQ(app->deaths, 0);
  app->DeleteQueuedWidgets();
  EXPECT_EQ(app->deaths, 1);

  // Ids nobody has change nothing.
  Wexo::gAppLink->RemoveDialog(101);
  EXPECT_FALSE(app->RemoveDialog(101, true, true));
  EXPECT_FALSE(app->RemoveDialog(static_cast<Wexo::Dialog*>(nullptr)));
  app->AddDialog(nullptr);
  EXPECT_EQ(app->GetDialogCount(), 0);
  // The closing hook has still run only once, so a removal that finds nothing must not report a
  // closed dialog.
  EXPECT_EQ(app->closed, 1);
}

TEST_F(AppDialogs, DialogsStillOpenDieWithTheApplication) {
  int deaths = 0;
  // The count has to be read after the application is gone, so it is kept in a local variable.
  app->counter = &deaths;
  app->ShowNewDialog(1, true, "H", "L", "", 1);
  app->ShowNewDialog(2, false, "H", "L", "", 2);
  // Removed, its deletion still queued when the application goes.
  app->ShowNewDialog(3, false, "H", "L", "", 2);
  EXPECT_TRUE(app->RemoveDialog(3, true, true));
  app.reset();
  // One open modal dialog, one open plain dialog and one waiting in the deletion queue make three,
  // each destroyed exactly once.
  EXPECT_EQ(deaths, 3);
}

}  // namespace
