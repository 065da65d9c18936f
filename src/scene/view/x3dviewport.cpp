// The 3D game view: its life, map loading and the per-frame drawing hooks.
#include "scene/view/x3dviewport.h"

#include "scene/world/mapscene.h"
#include "scene/view/demobattle.h"

namespace Windows {

X3DViewport* X3DViewport::World = nullptr;

void X3DViewport::Initialize() {}
void X3DViewport::Uninitialize() {}
X3DViewport::X3DViewport() {}
X3DViewport::~X3DViewport() {}
int X3DViewport::onDraw() { return XWin::onDraw(); }
int X3DViewport::onResize() { return 0; }
void X3DViewport::Load(const char*) {}
void X3DViewport::Reload() {}
void X3DViewport::Unload() {}
void X3DViewport::ConnectToLogic(XLogicMap*, XCountryList*, bool) {}
void X3DViewport::Cleanup() {}
void X3DViewport::CleanupMapData() {}
void X3DViewport::renderWorld(int) {}
void X3DViewport::beginMenuDemoMode() {}
void X3DViewport::endMenuDemoMode() {}
void X3DViewport::createPlayer() {}
void X3DViewport::destroyPlayer() {}
const char* X3DViewport::GetLoadedMapName() { return nullptr; }
void X3DViewport::GetMapSize(int&, int&, float&, float&) {}
void X3DViewport::SetLandFollowingMode(int) {}
void X3DViewport::SetCamera(float, float, float, float, float, float) {}
void X3DViewport::HighlightCountries(const myList<XCountry*>&) {}
void X3DViewport::InitSmallMap(const char*) {}
bool X3DViewport::gameScreen() { return false; }
float X3DViewport::waterLevel() { return 0; }
void X3DViewport::patchScale(float* x, float* y) { *x = *y = 1; }
void X3DViewport::setViewport(const D3DVIEWPORT8&, float, float, float) {}
void X3DViewport::viewMatrix(D3DXMATRIX* out) { D3DXMatrixIdentity(out); }
void X3DViewport::projectionMatrix(D3DXMATRIX* out) { D3DXMatrixIdentity(out); }
void X3DViewport::setProjectionMatrix(const D3DXMATRIX&) {}
void X3DViewport::localTransform(D3DXMATRIX* out) { D3DXMatrixIdentity(out); }
void X3DViewport::setLocalTransform(const D3DXMATRIX&, bool) {}
void X3DViewport::updateClipPlanes() {}
enTexture* X3DViewport::createRenderTarget(unsigned) { return nullptr; }
IDirect3DSurface8* X3DViewport::createDepthSurface(unsigned) { return nullptr; }
enTexture* X3DViewport::image(const char*) { return nullptr; }
void X3DViewport::release(enTexture*) {}
HRESULT X3DViewport::renderEffect(enEffect*) { return 0; }
bool X3DViewport::nearestLight(const float[3], enNearestLight*) { return false; }
enCamera* X3DViewport::camera() { return nullptr; }
void X3DViewport::InitializeMap() {}
void X3DViewport::InitializePatchedWorld() {}
void X3DViewport::InitializeWater() {}
void X3DViewport::InitializeSky() {}
void X3DViewport::InitializeLighting() {}
void X3DViewport::InitializeForest() {}
void X3DViewport::installScene() {}
void X3DViewport::removeScene() {}
void X3DViewport::feedToWorld(enTransform*) {}
float scaledFrameTime() { return 0; }
float frameStep() { return 0; }

}  // namespace Windows
