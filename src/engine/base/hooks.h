// What the engine calls above itself, as one record: the services above it
// (the game's start-up, settings and loop answers), the window toolkit, the
// 3D game view and its map, the mesh picks' triangle test, the precache
// progress and the effect layer's sounds. An empty field (or a finder that
// finds nothing) gives the inert answer its comment names.
#pragma once

#include <functional>

#include "dx8/core/d3dx8math.h"
#include "platform/base/hooks.h"

namespace Windows {

class enEngineHooks;
class enLandLightingSource;
class enLightSourceQuery;
class enRendererHooks;
class enSmallMapSource;
class enSoundEffectHooks;
class enToolkitHooks;
class enViewSource;

struct EngineHooks {
  // The services above the engine that its start-up, settings, loop and
  // shutdown reach (enEngine::hooks()); none: every call does nothing.
  std::function<enEngineHooks*()> services = {};
  // The window toolkit (enEngine::toolkit()); none: no windows.
  std::function<enToolkitHooks*()> toolkit = {};
  // The 3D game view a frame draws (enRenderer::hooks()); none: no map, an
  // identity camera and no textures.
  std::function<enRendererHooks*()> renderer = {};
  // The map and camera that land lighting reads
  // (enRenderer::landLightingSource()); none: nothing is lit.
  std::function<enLandLightingSource*()> landLighting = {};
  // The game and the 3D map the small map reads
  // (enRenderer::smallMapSource()); none: only the preview picture is drawn.
  std::function<enSmallMapSource*()> smallMap = {};
  // The first camera, map and world that screenshots and the small map read
  // (viewSource()); none: no camera and no map.
  std::function<enViewSource*()> view = {};
  // The light source nearest to a position (lightSourceQuery()); none: no
  // source lights anything.
  std::function<enLightSourceQuery*()> lightSource = {};
  // The segment-triangle test of the meshes' picks: 1 when the segment p0-p1
  // meets the triangle v0 v1 v2, with the point in out. Empty: nothing is
  // hit.
  std::function<int(const D3DXVECTOR3* p0, const D3DXVECTOR3* p1, const D3DXVECTOR3* v0,
                    const D3DXVECTOR3* v1, const D3DXVECTOR3* v2, D3DXVECTOR3* out)>
      segmentTriangleTest = {};
  // Receives the precache progress (0 to 89) after each name. Empty: nothing
  // shows it.
  std::function<void(int progress)> precacheProgress = {};
  // The effect layer the sound controller plays its effects through
  // (soundEffectHooks()); none: no effect sound plays.
  std::function<enSoundEffectHooks*()> soundEffects = {};
};

EngineHooks installEngineHooks(EngineHooks hooks);
const EngineHooks& installedEngineHooks();
void listHooks(const EngineHooks& hooks, Quarn::HookList& list);
using ScopedEngineHooks = Quarn::ScopedHooks<EngineHooks, &installEngineHooks>;

}  // namespace Windows
