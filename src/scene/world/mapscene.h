// The hooks of a planet's scene in one place: the scene hooks, the world
// tree's view, the land-lighting source, the engine's view source and the
// small map's source, all answered from one 3D map, one camera and one
// world tree (the small map's game objects come with each call). The 3D game view installs it once
// a map is loaded; the benchmark and the drawing test use it as it stands.
#pragma once

#include "engine/base/viewsource.h"
#include "engine/render/landlighting.h"
#include "engine/render/smallmapsource.h"
#include "scene/node/scenehooks.h"
#include "scene/world/world.h"

namespace Windows {

class enMap;
class enCamera;

class enMapScene : public enSceneHooks,
                   public enWorldView,
                   public enLandLightingSource,
                   public enViewSource,
                   public enSmallMapSource {
 public:
  // All three must outlive the scene; any may be null (inert answers).
  // Marks that a map scene was made (anyMade).
  enMapScene(enMap* map, enCamera* camera, enWorld* world);
  // A map scene has been made in this process: from then on mesh picks use
  // the land's segment-triangle test (provideViewHooks).
  static bool anyMade();

  // --- enSceneHooks
  bool boundingBoxesOn() override;
  int addShadingGroup(enShadingGroup* group, int queue, int renderEffects) override;
  bool removeEffectsOfParent(enTransform* parent, EN_EFFECT_TYPE type) override;
  bool isInsidePatch(enWorldPatch* patch, const D3DXVECTOR3& p) override;
  void removeTransform(enTransform* node) override;
  bool feedTree(enTransform* node) override;
  void addOuterObject(enTransform* node) override;
  enEffect* findEffectOfParent(enTransform* parent, EN_EFFECT_TYPE type) override;
  void findEffectsByClassIDAndMaxDistance(EN_CLASS_ID id, const D3DXVECTOR3& at, float distance,
                                          std::vector<enTransform*>* out) override;
  std::list<enTransform*>* lightMaps() override;
  // The camera's view pyramid; none (every box visible) with culling off.
  bool currentCameraView(enCameraView* out) override;
  float fallLevel(float x, float z) override;
  D3DXVECTOR3 landNormal(float x, float z) override;
  float landGeometryLevel(float x, float z) override;
  float mapWaterLevel() override;
  float landLevel(float x, float z) override;
  void landBasis(D3DXVECTOR3* side, D3DXVECTOR3* up, D3DXVECTOR3* forward, float fromX, float fromZ,
                 float toX, float toZ, int32_t mode) override;
  bool landExtent(float* x, float* z) override;
  bool landPatchSize(float* width, float* depth) override;
  enTransform* activeCamera() override;
  void viewMatrix(D3DXMATRIX* out) override;
  void projectionMatrix(D3DXMATRIX* out) override;
  // The engine's second camera aimed at land patch (x, y); identity
  // matrices without one.
  void landRegionCamera(unsigned long x, unsigned long y, D3DXMATRIX* view,
                        D3DXMATRIX* projection) override;
  void shakeCamera(float strength, float duration) override;
  // Unit models answer for themselves.
  enTransform* findFreeFireSpot(enTransform* model) override;
  enTransform* getBone(enTransform* model, int kind, int index) override;
  int modelIntersection(enTransform* model, D3DXVECTOR3* out, const D3DXVECTOR3& a,
                        const D3DXVECTOR3& b) override;
  bool bonePose(enTransform* model, unsigned index, D3DXMATRIX* out) override;

  // --- enWorldView
  unsigned long patchColumns() override;
  unsigned long patchRows() override;
  enTransform* landPatch(unsigned long x, unsigned long y) override;
  XPOS worldToLogic(const D3DXVECTOR3& p) override;

  // --- enLandLightingSource
  // (landLevel and landGeometryLevel serve both interfaces.)
  bool patchSize(float* width, float* depth) override { return landPatchSize(width, depth); }
  // (Also the view source's.)
  D3DXVECTOR3 cameraPosition() override;

  // --- enViewSource
  bool cameraViewport(D3DVIEWPORT8* out) override;
  D3DXVECTOR3 cameraClickDirection(int x, int y) override;
  void rotateCameraY(float angle) override;
  void cameraLocalTransform(D3DXMATRIX* out) override;
  void pureSetCameraTransform(const D3DXMATRIX& m) override;
  void storeCameraTransform(const D3DXMATRIX& m) override;
  bool mapExtent(float* x, float* z) override { return landExtent(x, z); }
  // Every unit model in the world tree lets its box's wire geometry go.
  void releaseModelGeometry() override;

  // --- enSmallMapSource (smallmapsource.cpp)
  bool logicMapSize(XLogicMap* map, int* width, int* height) override;
  bool mapCells(enMap* map, int* width, int* height) override;
  XCountry* country(XCountryList* countries, int id) override;
  void countryHexes(XCountry* country, std::vector<enSmallMapHex>* out) override;
  int borderColor(XCountry* country, XLogicMap* map) override;
  void borderPoints(XLogicMap* map, XCountry* country,
                    std::vector<enSmallMapBorderPoint>* out) override;
  enSmallMapHex capital(XCountry* country) override;
  int side(XCountry* country) override;
  void units(XUnitList* units, std::vector<enSmallMapUnit>* out) override;
  D3DXVECTOR3 landIntersection(enMap* map, const D3DXVECTOR3& direction,
                               const D3DXVECTOR3& origin) override;
  enSmallMapHex worldToLogic(enMap* map, const D3DXVECTOR3& point) override;

  // Culling by the camera's pyramid; off draws and updates everything.
  bool mCulling = true;

 private:
  enMap* mMap;
  enCamera* mCamera;
  enWorld* mWorld;
};

}  // namespace Windows
