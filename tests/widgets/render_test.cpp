// Drawing the dirty top-level widgets into the screen image, with the overlay queue and the
// surface lock.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "tests/support/graphics/FakeImageHost.h"
#include "tests/support/widgets/FakeApp.h"
#include "tests/support/widgets/FakeSurfaceImage.h"
#include "tests/support/widgets/RecordingWidget.h"
#include "widgets/WidgetManager.h"

namespace Wexo {
namespace {

using testing::FakeApp;
using testing::FakeSurfaceImage;
using testing::RecordingWidget;
using Log = std::vector<std::string>;

// Renders widgets through WidgetManager into images in memory, then checks pixels, draw order,
// dirty flags and lock counts. The tests mark widgets dirty, call RenderDirtyWidgets and read back
// what the widgets recorded. FilterProbe and Queuer act from inside their draw calls, the first to
// copy the drawing switches and the second to queue overlays in mid-render. The widgets are locals
// that the manager holds by pointer, so its child list is emptied before the manager is destroyed.
constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kGreen = 0xFF00FF00;
constexpr std::uint32_t kBlue = 0xFF0000FF;

class RenderTest : public ::testing::Test {
 protected:
  RenderTest() : screen(nullptr) {
    screen.Create(640, 480);
    manager.mScreenImage = &screen;
    manager.Init(Rect(0, 0, 640, 480), Rect(0, 0, 640, 480));
  }
  // The test body's widgets are already gone here. Clearing drops their pointers without following
  // them, and the manager's destructor then meets an empty list.
  ~RenderTest() override { manager.mChildren.clear(); }

  RecordingWidget& Add(RecordingWidget& w, int x, int y, int width, int height,
                       std::uint32_t fill) {
    w.Resize(x, y, width, height);
    w.mFill = Color(static_cast<int>(fill));
    manager.AddWidget(&w);
    return w;
  }

  // Rows are 640 pixels wide, as created in the constructor: (25, 15) is index 9625. There is no
  // bounds check.
  std::uint32_t Pixel(int x, int y) { return screen.GetPixels()[y * 640 + x]; }

  FakeApp app;
  WidgetManager manager{&app};
  MemoryImage screen;
  Log log;
};

TEST_F(RenderTest, DrawsDirtyVisibleTopLevelWidgetsBackToFront) {
  manager.Init(Rect(80, 0, 480, 480), Rect(0, 0, 640, 480));
  RecordingWidget a("A", &log), b("B", &log), c("C", &log), hidden("H", &log);
  Add(a, 100, 10, 20, 20, kRed);
  Add(b, 110, 10, 20, 20, kGreen);
  Add(c, 300, 300, 10, 10, kBlue);
  Add(hidden, 400, 10, 10, 10, kBlue);
  hidden.SetVisible(false);
  // The two reasons to skip a widget, kept apart: c is visible but clean, hidden is dirty but not
  // visible.
  c.mDirty = false;
  hidden.mDirty = true;

  EXPECT_TRUE(manager.RenderDirtyWidgets());
  EXPECT_EQ(log, (Log{"A draw", "B draw"}));
  EXPECT_EQ(Pixel(25, 15), kRed);  // translated by the draw rectangle's -80
  // A covers screen columns 20 to 39 and B 30 to 49, so column 35 lies in both and shows that B
  // was drawn later.
  EXPECT_EQ(Pixel(35, 15), kGreen);
  // Inside c's place on the screen, 220 to 229 across, so it would be blue had c been drawn.
  EXPECT_EQ(Pixel(225, 305), 0u);
  EXPECT_FALSE(a.mDirty);
  EXPECT_FALSE(b.mDirty);
  // A skipped widget keeps its flag, so it is still due for drawing once shown.
  EXPECT_TRUE(hidden.mDirty);
  EXPECT_EQ(manager.mCurrentGraphics, nullptr);

  log.clear();
  hidden.mDirty = false;
  EXPECT_FALSE(manager.RenderDirtyWidgets());
  EXPECT_TRUE(log.empty());
}

TEST_F(RenderTest, ChildrenAreClippedWhenTheFlagAndTheirSwitchSayso) {
  struct Case {
    const char* name;
    bool clips;
    std::uint32_t rootRemove;
    int left;  // first filled column
  };
  const Case cases[] = {{"clipped", true, 0, 10},
                        {"clips off", false, 0, 5},
                        {"clip flag off", true, WIDGETFLAGS_CLIP, 5}};
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    MemoryImage image(nullptr);
    image.Create(100, 100);
    WidgetManager m(&app);
    m.mScreenImage = &image;
    m.mDefaultFlags &= ~tc.rootRemove;
    RecordingWidget parent("P", nullptr), child("K", nullptr);
    parent.Resize(0, 0, 100, 100);
    // Keeps the parent's own clipping out of the result, so only the child's switch and the flag
    // decide.
    parent.mClips = false;
    child.Resize(10, 10, 20, 20);
    child.mClips = tc.clips;
    child.mFill = Color(static_cast<int>(kRed));
    // Reaches 5 pixels beyond the child on the left and top. With the child at 10, the fill starts
    // at column 5 unclipped and at column 10 when clipped.
    child.mFillRect = Rect(-5, -5, 40, 40);
    parent.AddWidget(&child);
    m.AddWidget(&parent);
    m.RenderDirtyWidgets();
    const std::uint32_t* px = image.GetPixels();
    EXPECT_EQ(px[15 * 100 + tc.left], kRed);
    EXPECT_EQ(px[15 * 100 + tc.left - 1], 0u);
    parent.mChildren.clear();
    m.mChildren.clear();
  }
}

// Copies the switches during the call, because the test cannot look at the Graphics once rendering
// is over. Both overrides do the same, so one probe serves as a tree widget or as an overlay.
class FilterProbe : public RecordingWidget {
 public:
  using RecordingWidget::RecordingWidget;
  bool mNearest = false;
  bool mBilinear = false;
  void Draw(Graphics* g) override {
    mNearest = g->mFastStretch;
    mBilinear = g->mLinearBlend;
  }
  void DrawOverlay(Graphics* g) override {
    mNearest = g->mFastStretch;
    mBilinear = g->mLinearBlend;
  }
};

TEST_F(RenderTest, ScalingSwitchesFollowHardwareDrawing) {
  FilterProbe probe("F", nullptr);
  probe.Resize(0, 0, 10, 10);
  manager.AddWidget(&probe);
  for (bool hardware : {false, true}) {
    app.mHardwareDrawing = hardware;
    // Drawing cleared the flag in the round before.
    probe.mDirty = true;
    manager.RenderDirtyWidgets();
    EXPECT_EQ(probe.mNearest, !hardware);
    EXPECT_EQ(probe.mBilinear, hardware);
  }
}

class Queuer : public RecordingWidget {
 public:
  Queuer(const char* name, Log* log, WidgetManager* manager)
      : RecordingWidget(name, log), mQueueTo(manager) {}
  std::vector<std::pair<Widget*, int>> mRequests;
  WidgetManager* mQueueTo;
  void Draw(Graphics* g) override {
    RecordingWidget::Draw(g);
    // Requests reach the manager while it is still walking its children, in the order listed.
    for (auto [w, p] : mRequests) mQueueTo->QueueOverlay(w, p);
  }
};

TEST_F(RenderTest, OverlaysFollowTheScreenSurfaceTest) {
  testing::FakeImageHost host;
  // Declared after host, so it is destroyed first and never outlives the host it points to.
  testing::ScopedImageHost scope(&host);
  FilterProbe overlay("O", nullptr);
  Queuer queuer("Z", nullptr, &manager);
  queuer.mRequests = {{&overlay, 2}};
  queuer.Resize(0, 0, 5, 5);
  manager.AddWidget(&queuer);
  for (bool surface : {false, true}) {
    // The hardware switch of the app stays as it was; only the host's answer about the screen
    // surface changes, and the overlay's switches follow it.
    host.mScreenSurface = surface ? &screen : nullptr;
    queuer.mDirty = true;
    manager.RenderDirtyWidgets();
    EXPECT_EQ(overlay.mNearest, !surface);
    EXPECT_EQ(overlay.mBilinear, surface);
  }
}

TEST_F(RenderTest, QueuedOverlaysDrawByPriorityAroundHigherContainers) {
  Queuer x("X", &log, &manager);
  RecordingWidget y("Y", &log);
  RecordingWidget o1("O1", &log), o2("O2", &log), o3("O3", &log), o4("O4", &log);
  o4.Resize(200, 200, 10, 10);
  o4.mFill = Color(static_cast<int>(kBlue));
  // X queues all four while drawing. Before Y, at priority 5, come 1 and then both 3s in request
  // order, O1 before O3. O4 at 7 has to wait until Y is drawn.
  x.mRequests = {{&o1, 3}, {&o2, 1}, {&o3, 3}, {&o4, 7}};
  x.Resize(0, 0, 10, 10);
  y.Resize(20, 0, 10, 10);
  y.mOverlayPriority = 5;
  manager.AddWidget(&x);
  manager.AddWidget(&y);
  EXPECT_TRUE(manager.RenderDirtyWidgets());
  EXPECT_EQ(log, (Log{"X draw", "O2 overlay", "O1 overlay", "O3 overlay", "Y draw",
                      "O4 overlay"}));
  EXPECT_EQ(Pixel(205, 205), kBlue);
  EXPECT_TRUE(manager.mOverlayQueue.empty());
  EXPECT_EQ(manager.mLowestQueuedPriority, INT_MAX);
}

TEST(RenderLockTest, ASurfaceScreenIsLockedOncePerRender) {
  FakeApp app;
  WidgetManager manager(&app);
  FakeSurfaceImage screen(64, 64);
  manager.mScreenImage = &screen;
  RecordingWidget a("A", nullptr);
  a.Resize(0, 0, 10, 10);
  manager.AddWidget(&a);
  manager.RenderDirtyWidgets();
  EXPECT_EQ(screen.mLocks, 1);
  EXPECT_EQ(screen.mUnlocks, 1);
  manager.RenderDirtyWidgets();  // nothing dirty: still one lock and one unlock
  EXPECT_EQ(screen.mLocks, 2);
  EXPECT_EQ(screen.mUnlocks, 2);
  // A refused lock is still counted as an attempt but must not be paired with an unlock, so the
  // counts end at 3 and 2.
  screen.mLockResult = false;
  a.mDirty = true;
  manager.RenderDirtyWidgets();
  EXPECT_EQ(screen.mLocks, 3);
  EXPECT_EQ(screen.mUnlocks, 2);
  // Needed before the end of the scope: a is declared after manager and so is destroyed first.
  manager.mChildren.clear();
}

}  // namespace
}  // namespace Wexo
