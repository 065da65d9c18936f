// The unit card over the built demo data on the display's OpenGL (llvmpipe
// under Xvfb): the effects factory makes the type's demo model, which stands
// under the card's model point and turns from frame to frame.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>

#include "effects/factory/effectsfactory.h"
#include "engine/base/timer.h"
#include "engine/device/shaderprograms.h"
#include "engine/mesh/mesh.h"
#include "frontend/panels/unitcard.h"
#include "gltoolkit_env.h"
#include "scene/base/hooks.h"
#include "scene/camera/camera.h"
#include "scene/node/scenehooks.h"

namespace {

using namespace Windows;
namespace fs = std::filesystem;
// 512: the harness window's 600 rows hold the whole frame.
using GlCardModel = gltoolkit::GlToolkitTest<512>;
using Rgb = std::array<int, 3>;

// What the map's scene answers a model drawn without a map: its groups go to
// the renderer, seen from the origin through the renderer's projection.
class CardScene : public enSceneHooks {
 public:
  int addShadingGroup(enShadingGroup* group, int queue, int renderEffects) override {
    enRenderer* r = engineRenderer();
    return r ? r->apiAddShadingGroup(group, queue, renderEffects) : 0;
  }
  void projectionMatrix(D3DXMATRIX* out) override {
    D3DXMatrixPerspectiveFovLH(out, kFieldOfView, 1.0f, kNearPlane, kFarPlane);
  }
};

TEST_F(GlCardModel, TheCardShowsItsTypesTurningModel) {
  fs::copy(fs::path(TESSARCH_RESOURCES_DIR) / "data", mWork / "data",
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  registerMeshLoaders();
  initShaderPrograms();
  openData();
  XWin::LoadTextTables(UI_DEMO_LOCAL);
  XLocalButton::button_hash_table.Restore((std::string(UI_DEMO_LOCAL) + "buttons.txt").c_str());
  SceneHooks effects;
  provideEffectsHooks(effects);
  ScopedSceneHooks sceneHooks(std::move(effects));
  createEffectsFactory();
  CardScene scene;
  setSceneHooks(&scene);
  // The first camera at the origin looking along +z, as the renderer's.
  boost::intrusive_ptr<enCamera> camera(new enCamera, false);
  D3DVIEWPORT8 viewport{0, 0, kSize, kSize, 0.0f, 1.0f};
  camera->apiSetViewPort(&viewport, kFieldOfView, kNearPlane, kFarPlane);
  setEngineCameras(camera.get(), nullptr);
  enTimer::m_lastFrameDelta = 0.25f;
  enTimer::TimeScale = 1.0f;

  auto* card = new XUnitCardCtrl(U_TANK, true);
  mMain = card;
  ASSERT_NE(card->mModel, nullptr);
  const auto frame = [&](const char* name) {
    mDevice.apiBeginScene();
    mDevice.apiClear();
    card->onDraw();
    mRenderer.apiDrawScene(0);
    mDevice.device()->EndScene();
    std::vector<Rgb> out;
    const std::string saved = testsupport::saveFrame(name, kSize, kSize);
    for (int y = card->mTop + XUnitCardCtrl::MODEL_Y - 30;
         y < card->mTop + XUnitCardCtrl::MODEL_Y + 30; ++y)
      for (int x = card->mLeft + XUnitCardCtrl::MODEL_X - 40;
           x < card->mLeft + XUnitCardCtrl::MODEL_X + 40; ++x) {
        const std::array<uint8_t, 4> p = testsupport::readPixel(x, kSize - 1 - y);
        out.push_back(Rgb{p[0], p[1], p[2]});
      }
    return out;
  };
  const std::vector<Rgb> first = frame("unit_card_model");
  // The card's background "8015.tga" as the demo data paints it, left of
  // the model.
  const std::array<uint8_t, 4> left =
      testsupport::readPixel(card->mLeft + 20, kSize - 1 - (card->mTop + XUnitCardCtrl::MODEL_Y));
  const Rgb background{left[0], left[1], left[2]};
  const std::vector<Rgb> second = frame("unit_card_model_turned");
  int model = 0, turned = 0;
  for (size_t i = 0; i < first.size(); ++i) {
    model += first[i] != background;
    turned += first[i] != second[i];
  }
  EXPECT_GT(model, 50);
  EXPECT_GT(turned, 10);

  card->Invalidate();
  mMain = nullptr;
  setEngineCameras(nullptr, nullptr);
  deleteEffectsFactory();
  setSceneHooks(nullptr);
  for (int kind : {EN_FILE_STATICMESH, EN_FILE_FRAMEMESH, EN_FILE_RIGIDMESH})
    setResourceKindLoader(kind, nullptr);
  XWin::text_hash_table.Clear();
}

}  // namespace
