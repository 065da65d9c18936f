// The frame renderer: queuing, sorting and drawing the ten render lists, the
// reflection pass and the shadow detail.
#include "engine/render/renderer.h"

#include <algorithm>
#include <cstring>

#include "engine/base/engineparams.h"
#include "engine/base/hooks.h"
#include "engine/base/timer.h"
#include "engine/base/toolkithooks.h"
#include "engine/device/device.h"
#include "engine/device/texture.h"
#include "engine/input/input.h"
#include "platform/base/logging.h"

namespace Windows {

// Collects shading groups in render lists and draws them list by list through the device.
// apiAddShadingGroup picks a list from the material's preset; apiDrawScene walks the lists by
// index and empties them, unless the scene is frozen, when they are kept and drawn again.
// renderFrame runs the reflection pass first, because that pass fills and flushes the same lists
// and leaves the texture that drawWater samples. Land marks are not drawn as a list of their own:
// PrepareLightingForPatch turns them into textures for land and water. The lists hold borrowed
// pointers, so a group must outlive its drawing.
const uint32_t InitialSGVectorsSize[kRenderLists] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
// Slots added when a list is full. A zero here would make append write past the end of the array.
const uint32_t SGGrowsRate[kRenderLists] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

namespace {

constexpr EN_VERTEXSHADER_TYPE kWaterPlainShader = 10;
constexpr EN_VERTEXSHADER_TYPE kWaterLightingShader = 12;
constexpr EN_VERTEXSHADER_TYPE kWaterReflectiveShader = 13;
constexpr EN_VERTEXSHADER_TYPE kWaterClipShader = 14;
// drawWater and the reflection pass write these presets and the shader types above into the queued
// groups themselves, replacing what the groups came with.
constexpr EN_MATERIAL_TYPE kWaterLightingPreset = 24;
constexpr EN_MATERIAL_TYPE kWaterReflectivePreset = 36;
constexpr EN_MATERIAL_TYPE kWaterClipPreset = 37;
constexpr DWORD kLandScaleRegister = 50;
constexpr DWORD kLandOffsetRegister = 51;
// First of four registers, 20 to 23, that take one matrix.
constexpr DWORD kReflectionMatrixRegister = 20;
constexpr unsigned kSmallestLightingSide = 64;
constexpr DWORD D3DTSS_COLOROP_ = 1;
constexpr DWORD D3DTSS_ALPHAOP_ = 4;
constexpr DWORD D3DTOP_DISABLE_ = 1;

// The comparators get the address of a list slot, which itself holds a pointer, so one more
// dereference is needed.
const enShadingGroup* groupAt(const void* p) {
  return *static_cast<enShadingGroup* const*>(p);
}

// Compares instead of subtracting, so unsigned addresses and fractional depths cannot wrap or
// round to a wrong sign.
template <class T>
int order(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

enFrameState* gFrameState = nullptr;
enRenderer* gEngineRenderer = nullptr;
enRendererHooks gNoView;
}  // namespace

// gNoView is the fallback, and callers use the result unchecked. The two lookups below fall back
// to null instead, so their callers have to test.
enRendererHooks* enRenderer::hooks() {
  return Quarn::findHook(installedEngineHooks().renderer, &gNoView);
}

enLandLightingSource* enRenderer::landLightingSource() {
  return Quarn::findHook<enLandLightingSource>(installedEngineHooks().landLighting, nullptr);
}

enSmallMapSource* enRenderer::smallMapSource() {
  return Quarn::findHook<enSmallMapSource>(installedEngineHooks().smallMap, nullptr);
}

enRenderer* engineRenderer() {
  return gEngineRenderer;
}
void setEngineRenderer(enRenderer* renderer) {
  gEngineRenderer = renderer;
}

void setFrameState(enFrameState* state) {
  gFrameState = state;
}

// The arguments are swapped to sort in descending order: depth 20 comes before depth 5, so that
// blended groups are drawn from back to front.
int enRenderer::compareZdepth(const void* a, const void* b) {
  return order(groupAt(b)->depth, groupAt(a)->depth);
}

// Brings groups with the same first texture together; the order of the addresses means nothing in
// itself.
int enRenderer::compareTextures(const void* a, const void* b) {
  return order(reinterpret_cast<uintptr_t>(groupAt(b)->textures[0]),
               reinterpret_cast<uintptr_t>(groupAt(a)->textures[0]));
}

// Keeps equal materials in one run, which lets PrepareLightingForPatch set the shader once per
// run.
int enRenderer::compareMaterials(const void* a, const void* b) {
  return order(groupAt(b)->materialType, groupAt(a)->materialType);
}

enRenderer::enRenderer() {
  for (int i = 0; i < kRenderLists; ++i) {
    mLists[i].capacity = InitialSGVectorsSize[i];
    mLists[i].groups = new enShadingGroup*[mLists[i].capacity];
  }
}

enRenderer::~enRenderer() {
  if (gEngineRenderer == this) gEngineRenderer = nullptr;
  if (mReflection) mReflection->Release();
  if (mReflectionDepth) mReflectionDepth->Release();
  releaseLighting();
  finishSmallMap();
  for (enTexture*& t : mSmallMap) {
    if (t) t->Release();
    t = nullptr;
  }
  // Frees the slot arrays alone; the groups belong to others.
  for (List& l : mLists) delete[] l.groups;
}

bool enRenderer::frozen() const {
  return gFrameState && gFrameState->sceneFrozen();
}

bool enRenderer::reflections() const {
  return gFrameState && gFrameState->waterReflections();
}

// Falls back to the opaque list without a device, for a material outside the presets, or for a
// preset naming no existing list, so the result can index mLists.
int enRenderer::listOf(const enShadingGroup* group) const {
  DWORD list = RENDERLIST_OPAQUE;
  if (mDevice && group->materialType < EN_MATERIAL_COUNT)
    list = mDevice->preset(group->materialType).renderList;
  return list < kRenderLists ? static_cast<int>(list) : RENDERLIST_OPAQUE;
}

void enRenderer::append(int index, enShadingGroup* group) {
  List& l = mLists[index];
  if (l.count == l.capacity) {
    uint32_t capacity = l.capacity + SGGrowsRate[index];
    enShadingGroup** grown = new enShadingGroup*[capacity];
    std::copy(l.groups, l.groups + l.count, grown);
    delete[] l.groups;
    l.groups = grown;
    l.capacity = capacity;
  }
  l.groups[l.count++] = group;
}

int enRenderer::apiAddShadingGroup(enShadingGroup* group, int queue, int renderEffects) {
  if (!group) return 0;
  int index = listOf(group);
  // A frozen scene takes new groups for its overlay alone. Returning here also skips the group's
  // effects.
  if (frozen() && index != RENDERLIST_FROZEN_OVERLAY) return 0;
  // A group without primitives is not queued, but its effects below still run.
  if (queue && group->primitiveCount != 0) {
    if (index == RENDERLIST_BLENDED1 || index == RENDERLIST_BLENDED2) {
      D3DXMATRIX view;
      hooks()->viewMatrix(&view);
      D3DXVECTOR3 position{group->worldMatrix._41, group->worldMatrix._42, group->worldMatrix._43};
      D3DXVECTOR3 inView;
      D3DXVec3TransformCoord(&inView, &position, &view);
      // Depth is the full distance in view space, not z alone: (3, 0, 4) gives 5, and a depthBias
      // of 2 makes it 7, so the group sorts as farther away. It is fixed at queuing time.
      group->depth = D3DXVec3Length(&inView) + group->depthBias;
    }
    append(index, group);
  }
  if (renderEffects) {
    for (enEffect* effect : group->effects) {
      HRESULT hr = hooks()->renderEffect(effect);
      if (hr < 0)
        QN_assert_failed("!FAILED(hr) && \"Can't render effect!!!\"",
                         "Original_Source/cpp/enRenderer", __LINE__);
    }
  }
  return 0;
}

// The lambda hands over the addresses of its two pointers, as groupAt expects. std::sort is not
// stable, so groups that compare equal may change places.
void enRenderer::sortList(int index, int (*compare)(const void*, const void*)) {
  List& l = mLists[index];
  std::sort(l.groups, l.groups + l.count,
            [compare](enShadingGroup* a, enShadingGroup* b) { return compare(&a, &b) < 0; });
}

// Keeps the contents while frozen so the next frame can draw them again. The storage stays
// allocated either way.
void enRenderer::emptyList(int index) {
  if (!frozen()) mLists[index].count = 0;
}

void enRenderer::flushScene() {
  for (List& l : mLists) l.count = 0;
}

void enRenderer::drawLand() {
  List& l = mLists[RENDERLIST_LAND];
  float scaleX = 1.0f, scaleY = 1.0f;
  hooks()->patchScale(&scaleX, &scaleY);
  const DWORD textures = mDevice->currentDevice().caps.MaxSimultaneousTextures;
  for (uint32_t i = 0; i < l.count; ++i) {
    enShadingGroup* g = l.groups[i];
    // This draws marks into another render target with shaders of its own, so it comes before the
    // patch's shader is set.
    enTexture* lighting =
        mLandLighting ? PrepareLightingForPatch(g->patchX, g->patchY, 1) : nullptr;
    mDevice->apiSetShader(g);
    // The shader gets the patch position negated: patch (3, 2) puts -3 and -2 in the last two
    // components of both constants.
    const float x = static_cast<float>(-g->patchX), y = static_cast<float>(-g->patchY);
    const float scale[4] = {scaleX, scaleY, x, y};
    const float offset[4] = {0.01f, 0.01f, x, y};
    mDevice->apiSetVertexShaderConstant(kLandScaleRegister, scale, 1);
    mDevice->apiSetVertexShaderConstant(kLandOffsetRegister, offset, 1);
    // Stage 1 holds the patch's lighting when land lighting is on. Otherwise it holds the halftone
    // image, or is disabled on a device with fewer than three simultaneous textures, since stage 2
    // is used below.
    if (mLandLighting) {
      mDevice->apiSetTexture(1, lighting);
    } else if (textures < 3) {
      mDevice->apiSetTextureStageState(1, D3DTSS_COLOROP_, D3DTOP_DISABLE_);
      mDevice->apiSetTextureStageState(1, D3DTSS_ALPHAOP_, D3DTOP_DISABLE_);
    } else {
      enTexture* halftone = hooks()->image("halftone.tga");
      mDevice->apiSetTexture(1, halftone);
      // image hands over a reference, which is given back once the texture is set.
      if (halftone) halftone->Release();
    }
    if (textures >= 3) mDevice->apiSetTexture(2, g->textures[2]);
    mDevice->apiDrawShadingGroup(g);
    enDeviceStatistics& stats = mDevice->statistics();
    stats.largestLandPatch = std::max(stats.largestLandPatch, g->primitiveCount);
  }
  emptyList(RENDERLIST_LAND);
}

// Without a map nothing is drawn, but the list is still emptied. Otherwise water is drawn plain,
// with an optional second lighting pass over it, or once with the reflection texture.
void enRenderer::drawWater(int index) {
  List& l = mLists[index];
  const bool first = index == RENDERLIST_WATER1;
  if (hooks()->hasMap()) {
    if (!reflections()) {
      for (uint32_t i = 0; i < l.count; ++i) {
        l.groups[i]->vertexShaderType = kWaterPlainShader;
        mDevice->apiSetShader(l.groups[i]);
        mDevice->apiDrawShadingGroup(l.groups[i]);
      }
      if (mLandLighting) {
        // Opening and closing a pass without drawing leaves the last lighting texture in its clear
        // colour. The second water list uses that one for all its groups, while the first gets a
        // texture per patch.
        if (!first && mLightingCount > 0) {
          PrepareLandLightingRendering(mLightingCount - 1);
          FinishLandLightingRendering();
        }
        for (uint32_t i = 0; i < l.count; ++i) {
          enShadingGroup* g = l.groups[i];
          g->vertexShaderType = kWaterLightingShader;
          g->materialType = kWaterLightingPreset;
          mDevice->apiSetShader(g);
          enTexture* light = first ? PrepareLightingForPatch(g->patchX, g->patchY, 0)
                                   : (mLightingCount > 0 ? mLighting[mLightingCount - 1] : nullptr);
          mDevice->apiSetTexture(0, light);
          mDevice->apiDrawShadingGroup(g);
        }
      }
    } else {
      for (uint32_t i = 0; i < l.count; ++i) {
        enShadingGroup* g = l.groups[i];
        g->vertexShaderType = kWaterReflectiveShader;
        g->materialType = kWaterReflectivePreset;
        mDevice->apiSetShader(g);
        mDevice->apiSetTexture(1, mReflection);
        mDevice->apiSetTexture(2, g->textures[1]);
        if (first) mDevice->apiSetTexture(3, g->textures[3]);
        D3DXMATRIX m, t;
        // Takes a vertex from the group's space through the world into reflection texture
        // coordinates. The transpose below puts one matrix column in each register, so the shader
        // can use dot products.
        D3DXMatrixMultiply(&m, reinterpret_cast<const D3DXMATRIX*>(&g->worldMatrix),
                           &mReflectionTextureMatrix);
        D3DXMatrixTranspose(&t, &m);
        mDevice->apiSetVertexShaderConstant(kReflectionMatrixRegister, &t, 4);
        mDevice->apiDrawShadingGroup(g);
      }
    }
  }
  if (first) {
    emptyList(RENDERLIST_WATER1);
    // The marks are kept until here because both drawLand and the first water list read them; the
    // land list must therefore have a lower index than this one.
    emptyList(RENDERLIST_LAND_LIGHTING);
  } else {
    emptyList(RENDERLIST_WATER2);
  }
}

void enRenderer::drawList(int index) {
  if (index == RENDERLIST_OPAQUE) sortList(index, compareTextures);
  if (index == RENDERLIST_BLENDED1 || index == RENDERLIST_BLENDED2) sortList(index, compareZdepth);
  List& l = mLists[index];
  for (uint32_t i = 0; i < l.count; ++i) {
    mDevice->apiSetShader(l.groups[i]);
    mDevice->apiDrawShadingGroup(l.groups[i]);
  }
  if (index == RENDERLIST_FROZEN_OVERLAY) {
    // Cleared even while frozen, as this list goes on taking groups then and would otherwise grow
    // with every frame.
    l.count = 0;
  } else {
    emptyList(index);
  }
}

int enRenderer::apiDrawScene(int reflectionPass) {
  if (!mDevice) return 0;
  if (!reflectionPass && hooks()->hasMap()) {
    D3DXMATRIX local, mirrored, inverse, projection, m;
    hooks()->localTransform(&local);
    buildReflectionMatrix(&mirrored, &local);
    D3DXMatrixInverse(&inverse, nullptr, &mirrored);
    hooks()->projectionMatrix(&projection);
    D3DXMATRIX bias;
    D3DXMatrixIdentity(&bias);
    // Maps clip space to texture space: u = 0.5x + 0.5 and v = -0.5y + 0.5, so the corner (-1, 1)
    // becomes (0, 0) and (1, -1) becomes (1, 1). The 0.5 offsets sit in the fourth row, so they
    // scale with w and survive the later divide.
    bias._11 = 0.5f;
    bias._22 = -0.5f;
    bias._41 = 0.5f;
    bias._42 = 0.5f;
    D3DXMatrixMultiply(&m, &inverse, &projection);
    // Mirrored view, projection, then bias: the same camera that renderReflection draws with, so
    // each water point finds its own place in the reflection.
    D3DXMatrixMultiply(&mReflectionTextureMatrix, &m, &bias);
  }
  // Done before the loop, since drawLand already reads the marks.
  sortList(RENDERLIST_LAND_LIGHTING, compareMaterials);
  for (int k = 0; k < kRenderLists; ++k) {
    if (reflectionPass &&
        (k == RENDERLIST_LAND || k == RENDERLIST_LAND_LIGHTING || k == RENDERLIST_WATER1 ||
         k == RENDERLIST_WATER2 || k == RENDERLIST_OVERLAY || k == RENDERLIST_FROZEN_OVERLAY))
      continue;
    switch (k) {
      case RENDERLIST_LAND:
        drawLand();
        break;
      case RENDERLIST_LAND_LIGHTING:
        break;
      case RENDERLIST_WATER1:
      case RENDERLIST_WATER2:
        drawWater(k);
        break;
      default:
        drawList(k);
        break;
    }
  }
  // The first water list was skipped above and is drawn last here, with its clip shader and
  // preset.
  if (reflectionPass) {
    List& l = mLists[RENDERLIST_WATER1];
    for (uint32_t i = 0; i < l.count; ++i) {
      l.groups[i]->vertexShaderType = kWaterClipShader;
      l.groups[i]->materialType = kWaterClipPreset;
      mDevice->apiSetShader(l.groups[i]);
      mDevice->apiDrawShadingGroup(l.groups[i]);
    }
    emptyList(RENDERLIST_LAND_LIGHTING);
    emptyList(RENDERLIST_WATER1);
  }
  // Also drops the groups of lists the reflection pass skipped, so the main view has to be queued
  // after that pass.
  if (!frozen()) flushScene();
  return 0;
}

void enRenderer::buildReflectionMatrix(D3DXMATRIX* out, const D3DXMATRIX* in) {
  D3DXPLANE plane;
  D3DXVECTOR3 point{0.0f, hooks()->waterLevel(), 0.0f};
  D3DXVECTOR3 normal{0.0f, 1.0f, 0.0f};
  D3DXPlaneFromPointNormal(&plane, &point, &normal);
  D3DXMATRIX reflect;
  D3DXMatrixReflect(&reflect, &plane);
  // Mirrors the transform at the water: with level 10, height 25 becomes 2 * 10 - 25 = -5.
  D3DXMatrixMultiply(out, in, &reflect);
  // A reflection turns a right-handed frame into a left-handed one and the reverse. Flipping the
  // second axis undoes that, so triangle winding and culling stay as they were.
  out->_21 = -out->_21;
  out->_22 = -out->_22;
  out->_23 = -out->_23;
}

// Bends the projection so that its near plane lies on the water surface. It reads the current view
// matrix, so the mirrored camera must be set first.
void enRenderer::setReflectionClipProjectionMatrix() {
  D3DXMATRIX projection, view, m, inverse, t;
  hooks()->projectionMatrix(&projection);
  hooks()->viewMatrix(&view);
  D3DXMatrixMultiply(&m, &view, &projection);
  D3DXMatrixInverse(&inverse, nullptr, &m);
  // Planes transform by the inverse transpose of the matrix that transforms points.
  D3DXMatrixTranspose(&t, &inverse);
  D3DXPLANE plane;
  D3DXVECTOR3 point{0.0f, hooks()->waterLevel(), 0.0f};
  D3DXVECTOR3 normal{0.0f, 1.0f, 0.0f};
  D3DXPlaneFromPointNormal(&plane, &point, &normal);
  D3DXPlaneNormalize(&plane, &plane);
  auto transform = [&t](const D3DXPLANE& p) {
    D3DXVECTOR4 v{p.a, p.b, p.c, p.d}, c;
    D3DXVec4Transform(&c, &v, &t);
    return c;
  };
  D3DXVECTOR4 c = transform(plane);
  if (c.w == 0.0f) return;
  // The sign of c.w tells on which side the centre of the near plane lies. Making it negative puts
  // the camera's side on the cut side and keeps what lies beyond the water. At exactly zero,
  // above, the projection is left alone.
  if (c.w > 0.0f) {
    D3DXPLANE negated{-plane.a, -plane.b, -plane.c, -plane.d};
    c = transform(negated);
  }
  D3DXMATRIX clip;
  D3DXMatrixIdentity(&clip);
  // The third column replaces depth with a quarter of the distance to the plane: a point 4 units
  // beyond the water gets z = 1 before the divide, and one on the camera's side gets a negative z
  // and is clipped. This scale needs the normalized plane.
  clip._13 = 0.25f * c.x;
  clip._23 = 0.25f * c.y;
  clip._33 = 0.25f * c.z;
  clip._43 = 0.25f * c.w;
  D3DXMATRIX result;
  D3DXMatrixMultiply(&result, &projection, &clip);
  hooks()->setProjectionMatrix(result);
}

void enRenderer::renderReflection() {
  if (!hooks()->hasMap() || !mDevice || !mDevice->device()) return;
  IDirect3DDevice8* d = mDevice->device();
  IDirect3DSurface8* oldTarget = nullptr;
  IDirect3DSurface8* oldDepth = nullptr;
  // Both getters add a reference, which the releases at the end give back.
  d->GetRenderTarget(&oldTarget);
  d->GetDepthStencilSurface(&oldDepth);
  IDirect3DSurface8* top = nullptr;
  if (mReflection && mReflection->apiGetTexture())
    static_cast<IDirect3DTexture8*>(mReflection->apiGetTexture())->GetSurfaceLevel(0, &top);
  mDevice->apiSetRenderTarget(top, mReflectionDepth);
  d->Clear(0, nullptr, 3, kReflectionClearColour, 1.0f, 0);

  D3DXMATRIX local, mirrored, projection;
  hooks()->localTransform(&local);
  buildReflectionMatrix(&mirrored, &local);
  hooks()->setLocalTransform(mirrored, true);
  hooks()->updateClipPlanes();
  // Read before the clip projection replaces it, so that it can be put back.
  hooks()->projectionMatrix(&projection);
  setReflectionClipProjectionMatrix();
  hooks()->renderWorld(0);
  hooks()->setProjectionMatrix(projection);
  apiDrawScene(1);
  hooks()->setLocalTransform(local, false);
  hooks()->updateClipPlanes();

  mDevice->apiSetRenderTarget(oldTarget, oldDepth);
  if (top) top->Release();
  if (oldTarget) oldTarget->Release();
  if (oldDepth) oldDepth->Release();
}

void enRenderer::renderFrame() {
  if (!mDevice || mDevice->IsDeviceReady() < 0) return;
  enFrameState* engine = gFrameState;
  hooks()->setViewport(mDevice->viewport(), kFieldOfView, kNearPlane, kFarPlane);
  if (hooks()->gameScreen() && hooks()->hasMap()) hooks()->updateCamera();
  if (engine && engine->takeDisplayChanged()) engine->restoreStrings();
  if (engine) engine->beginFrame();
  // A scene that did not begin must not be ended or presented, so the frame stops here.
  if (mDevice->apiBeginScene() < 0) return;
  mDevice->apiClear();
  // Has to come before the windows are drawn, because the pass flushes every list unless frozen.
  if (reflections()) renderReflection();
  if (engine) engine->drawStatistics();
  // While frozen no window is drawn; the groups kept from the earlier frame are drawn again below.
  if (!frozen() && engine) {
    enToolkitHooks* toolkit = engine->toolkit();
    if (XWin* main = toolkit->mainWindow()) toolkit->draw(main);
    // A progress bar takes precedence over an exclusive window; at most one of them is drawn over
    // the main window.
    if (XWin* bar = toolkit->progressBar()) {
      toolkit->draw(bar);
    } else if (XWin* modal = toolkit->firstExclusive()) {
      toolkit->draw(modal);
    }
  }
  LONG cursorX = 0, cursorY = 0;
  if (engine && engine->softwareCursor(&cursorX, &cursorY)) engine->drawCursor(cursorX, cursorY);
  apiDrawScene(0);
  mDevice->device()->EndScene();
  mDevice->device()->Present(nullptr, nullptr, nullptr, nullptr);
}

void enRenderer::releaseLighting() {
  for (enTexture*& t : mLighting) {
    if (t) t->Release();
    t = nullptr;
  }
  mLightingCount = 0;
}

void enRenderer::setShadowsLevel(int enabled, unsigned long level) {
  mLandLighting = enabled;
  releaseLighting();
  if (level > kLowestShadowsLevel) level = kLowestShadowsLevel;
  for (;;) {
    if (enabled != 1) break;
    // Level 0 gives ten textures with sides 1024, 512, 256, 128 and then 64 for the rest; level 3
    // gives seven, 128 and then 64. lightingIndexFor moves one texture along for every 500 units,
    // so at level 0 a patch 1200 units away gets index 2, side 256.
    const int count = 10 - static_cast<int>(level);
    unsigned side = 1u << (10 - level);
    bool made = true;
    for (int i = 0; i < count; ++i) {
      mLighting[i] = hooks()->createRenderTarget(side);
      if (!mLighting[i]) {
        made = false;
        break;
      }
      // Raised after each success, so the count covers existing textures alone.
      mLightingCount = i + 1;
      side = std::max(side / 2, kSmallestLightingSide);
    }
    if (made) break;
    releaseLighting();
    if (level == 0) {
      // Nothing lower to try: land lighting stays off.
      mLandLighting = 0;
      break;
    }
    --level;
    XSmartLog::WriteWarning("Can't set shadows detalization. Attempting to reduce to %d level",
                            static_cast<int>(level));
  }
  // The reflection target is rebuilt on every call, whether or not shadows are enabled.
  if (mReflection) mReflection->Release();
  mReflection = hooks()->createRenderTarget(kReflectionSide);
  if (!mReflection)
    XSmartLog::WriteWarning(
        "Can't create renderTarget for reflections. Switching to non-reflective water");
  if (mReflectionDepth) mReflectionDepth->Release();
  // Same side as the target, because a depth surface may not be smaller than the target it is used
  // with.
  mReflectionDepth = hooks()->createDepthSurface(kReflectionSide);
  if (!mReflectionDepth)
    XSmartLog::WriteWarning("Can't create Z for reflections. Switching to non-reflective water");
}

}  // namespace Windows
