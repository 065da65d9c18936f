// The control container over a small window tree: the control joins the 3D
// view, follows its owner's projected box and leaves the tree while the
// owner is too deep or behind the camera, and for good with the effect.
#include <gtest/gtest.h>

#include <algorithm>

#include "effects/control/controlcontainer.h"
#include "scene/view/x3dviewport.h"
#include "scene_fakes.h"
#include "settings_env.h"
#include "testsupport/uitoolkit.h"

namespace {

using namespace Windows;

class ControlContainerTest : public testenv::SettingsTest {
 protected:
  void SetUp() override {
    testenv::SettingsTest::SetUp();
    hooks.hasCamera = true;
    hooks.view.width = 800;
    hooks.view.height = 600;
    setSceneHooks(&hooks);
    X3DViewport::Initialize();
    owner = new enDummyEffect;
  }
  void TearDown() override {
    owner->Release();
    X3DViewport::Uninitialize();
    XWin::Finit();  // the shared fonts that the toolkit's Init made
    setSceneHooks(nullptr);
    testenv::SettingsTest::TearDown();
  }
  // How often the control is among the 3D view's children.
  static long inView(XWin* control) {
    const auto& children = X3DViewport::World->mChildren;
    return std::count_if(children.begin(), children.end(),
                         [control](const XPtr<XWin>& c) { return c.get() == control; });
  }

  testsupport::FixedToolkit toolkit;
  scenetest::FakeHooks hooks;  // identity view and projection: depth = world z
  enTransform* owner = nullptr;
};

TEST_F(ControlContainerTest, HidesBeyondTheFarDepthAndShowsAgain) {
  auto* control = new XWin;
  auto* e = new enControlContainerEffect;
  e->setTransformOwner(owner);
  e->setControl(control);
  EXPECT_EQ(inView(control), 1);
  EXPECT_EQ(e->Visible, 1);

  struct Step {
    const char* what;
    D3DXVECTOR3 at;
    long shown;
  } steps[] = {
      {.what = "near", .at = {0.5f, 0.5f, 0.5f}, .shown = 1},
      {.what = "exactly 0.99", .at = {0, 0, 0.99f}, .shown = 1},
      {.what = "too deep", .at = {0, 0, 0.995f}, .shown = 0},
      {.what = "still too deep", .at = {0, 0, 3}, .shown = 0},
      {.what = "back", .at = {-0.5f, -0.25f, 0.25f}, .shown = 1},
      {.what = "behind the camera", .at = {0, 0, -0.1f}, .shown = 0},
      {.what = "at the eye", .at = {0, 0, 0}, .shown = 1},
  };
  for (const Step& s : steps) {
    owner->setLocalPosition(&s.at);
    EXPECT_EQ(e->apiUpdate(0.1f), 0u) << s.what;
    EXPECT_EQ(inView(control), s.shown) << s.what;
    EXPECT_EQ(e->Visible, s.shown) << s.what;
    if (s.shown) {
      // Screen x from [-1, 1] to [0, 800], y from [1, -1] to [0, 600].
      EXPECT_EQ(control->mLeft, static_cast<int>((s.at.x + 1) * 400)) << s.what;
      EXPECT_EQ(control->mTop, static_cast<int>((1 - s.at.y) * 300)) << s.what;
    }
  }
  EXPECT_EQ(e->Age, 0.0f);  // the container does not age

  control->AddRef();  // the test's own, to look at the control afterwards
  e->Release();
  EXPECT_EQ(inView(control), 0);
  EXPECT_EQ(control->mValid, 0u);
  EXPECT_EQ(control->mRefCount, 1u);  // unregistered; only the test's is left
  control->Release();
}

TEST_F(ControlContainerTest, ANewControlReplacesTheOldOneInTheView) {
  auto* first = new XWin;
  auto* second = new XWin;
  first->AddRef();
  auto* e = new enControlContainerEffect;
  e->setControl(first);
  e->setControl(second);
  EXPECT_EQ(inView(first), 0);
  EXPECT_EQ(inView(second), 1);
  EXPECT_EQ(first->mValid, 0u);
  EXPECT_EQ(first->mRefCount, 1u);
  // Without an owner the container leaves its control where it is.
  EXPECT_EQ(e->apiUpdate(0.1f), 0u);
  EXPECT_EQ(inView(second), 1);
  e->Release();
  EXPECT_EQ(inView(second), 0);
  first->Release();
}

TEST_F(ControlContainerTest, WithoutAViewTheControlWaitsHidden) {
  X3DViewport::Uninitialize();
  auto* control = new XWin;
  auto* e = new enControlContainerEffect;
  e->setTransformOwner(owner);
  e->setControl(control);
  EXPECT_EQ(e->Visible, 0);
  owner->setLocalPosition(0, 0, 0.5f);
  EXPECT_EQ(e->apiUpdate(0.1f), 0u);
  EXPECT_EQ(e->Visible, 0);
  X3DViewport::Initialize();
  EXPECT_EQ(e->apiUpdate(0.1f), 0u);
  EXPECT_EQ(e->Visible, 1);
  EXPECT_EQ(inView(control), 1);
  e->Release();
}

}  // namespace
