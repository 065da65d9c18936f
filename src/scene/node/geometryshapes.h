// The geometry effects the 3D view builds itself from the map's point lists
// (country borders, coast surf, territory markers, movement highlights,
// rivers, rings) and recolours later. The effects library installs the real
// builders; without them nothing is made.
#pragma once

#include <list>
#include <vector>

#include "dx8/core/d3dx8math.h"
#include "rules/data/hooks.h"

namespace Windows {

class enEffect;

// One hex of a territory marker or movement highlight.
struct enSimpleEffectsContainerData {
  float colour[4] = {0, 0, 0, 0};  // r, g, b, a
  D3DXVECTOR3 position;            // the hex centre in world space
};

using enPolylines = std::list<std::list<D3DXVECTOR3>>;

class enGeometryShapes {
 public:
  virtual ~enGeometryShapes() = default;

  // A new geometry effect (class id 5) without a mesh; one reference, the
  // caller's. Null without the effects library.
  virtual enEffect* newGeometryEffect() { return nullptr; }

  // The builders run on an effect newGeometryEffect made; each leaves it
  // with its mesh, effect type and material (the caller sets the material
  // type). False for an effect that is not a geometry effect, or when no
  // mesh could be made (the effect then draws nothing).
  virtual bool InitializeAsBorder(enEffect* e, const enPolylines& lines, float offset, float width,
                                  const char* skin, int followLand, float height) {
    return false;
  }
  virtual bool InitializeAsSurf(enEffect* e, const enPolylines& lines, float offset, float width,
                                const char* skin, int followLand, float height, float phase) {
    return false;
  }
  // May run again on a live effect (the old mesh is dropped).
  virtual bool InitializeAsTerritoryMarker(enEffect* e,
                                           const std::list<enSimpleEffectsContainerData>& hexes,
                                           float size, const char* skin, int followLand,
                                           float height) {
    return false;
  }
  virtual bool InitializeAsRing(enEffect* e, float radius, float width, float segmentLength,
                                const char* skin, const float colour[4]) {
    return false;
  }
  // The banks need the same count of at least three points each.
  virtual bool InitializeAsRiver(enEffect* e, const std::vector<D3DXVECTOR3>& left,
                                 const std::vector<D3DXVECTOR3>& right, const char* skin) {
    return false;
  }
  // Recolours a border or marker by side: groups of four vertices alternate
  // between the two colours (a second COLOR_NONE repeats the first).
  virtual void changeVertexMaterialColor(enEffect* e, COLOR first, COLOR second) {}
  // A step emitter restarts its trail where it stands (after a move).
  virtual void resetLastFrameMotion(enEffect* e) {}
};

// The builders the installed hooks find; never null (inert ones without
// any).
enGeometryShapes* geometryShapes();

}  // namespace Windows
