// A recording double of the geometry shape builders: new geometry effects are
// plain nodes of class 5, and every builder and recolouring call is kept.
#pragma once

#include <string>
#include <vector>

#include "scene/base/hooks.h"
#include "scene/node/effect.h"
#include "scene/node/geometryshapes.h"

namespace scenetest {

// The constructor gives the node its geometry class, and the using declaration makes setClassID
// public so that a test can change it.
class ShapeNode : public Windows::enDummyEffect {
 public:
  ShapeNode() { setClassID(Windows::ENCLASS_GEOMETRY); }
  using Windows::enTransform::setClassID;
};

// Builders make no geometry: each notes its arguments and reports success. Create it after the
// fixture's own hooks are installed and let it go before they are, since it builds on the record
// in force at that moment.
class RecordingShapes : public Windows::enGeometryShapes {
 public:
  struct Build {
    std::string kind;  // "border", "surf", "marker", "river"
    // Held without a reference, so it is fit for comparing; the test must keep the effect alive if
    // it wants to use it.
    Windows::enEffect* effect = nullptr;
    std::vector<size_t> lineSizes;  // points per line (banks: left, right)
    std::string skin;
    std::vector<float> values;  // the numeric arguments in order
  };
  struct Recolour {
    Windows::enEffect* effect;
    Windows::COLOR first, second;
  };

  // Installed over the record in place, for the fake's lifetime.
  Windows::ScopedSceneHooks installed{[this] {
    // Starts from a copy of the installed record and replaces one entry, so the test's effects
    // factory stays in force. This runs before the members below are built, which works because
    // only the address of this object is taken.
    Windows::SceneHooks hooks = Windows::installedSceneHooks();
    hooks.geometryShapes = Quarn::hookTo<Windows::enGeometryShapes>(this);
    return hooks;
  }()};

  // The caller receives the creation reference; nothing is recorded until a builder is called.
  Windows::enEffect* newGeometryEffect() override { return new ShapeNode; }
  bool InitializeAsBorder(Windows::enEffect* e, const Windows::enPolylines& lines, float offset,
                          float width, const char* skin, int follow, float height) override {
    // The skin is copied into a string, so it must not be null. The follow flag becomes a float to
    // fit in values, at index 2.
    builds.push_back({"border", e, sizes(lines), skin, {offset, width, float(follow), height}});
    return true;
  }
  bool InitializeAsSurf(Windows::enEffect* e, const Windows::enPolylines& lines, float offset,
                        float width, const char* skin, int follow, float height,
                        float phase) override {
    builds.push_back(
        {"surf", e, sizes(lines), skin, {offset, width, float(follow), height, phase}});
    return true;
  }
  bool InitializeAsTerritoryMarker(Windows::enEffect* e,
                                   const std::list<Windows::enSimpleEffectsContainerData>& hexes,
                                   float size, const char* skin, int follow,
                                   float height) override {
    // The single line size is the number of hexes. There is no offset or width, so follow sits at
    // index 1 here, not 2 as for borders and surf.
    builds.push_back({"marker", e, {hexes.size()}, skin, {size, float(follow), height}});
    return true;
  }
  bool InitializeAsRiver(Windows::enEffect* e, const std::vector<Windows::D3DXVECTOR3>& left,
                         const std::vector<Windows::D3DXVECTOR3>& right,
                         const char* skin) override {
    builds.push_back({"river", e, {left.size(), right.size()}, skin, {}});
    // Only the left bank's points are kept, and each river replaces the last; the right bank
    // leaves just its count.
    riverLeft = left;
    return true;
  }
  void changeVertexMaterialColor(Windows::enEffect* e, Windows::COLOR a,
                                 Windows::COLOR b) override {
    recolours.push_back({e, a, b});
  }
  void resetLastFrameMotion(Windows::enEffect* e) override { resets.push_back(e); }

  // Returns copies in call order, so the result stays valid when later builds make the list grow.
  std::vector<Build> of(const std::string& kind) const {
    std::vector<Build> out;
    for (const Build& b : builds)
      if (b.kind == kind) out.push_back(b);
    return out;
  }

  std::vector<Build> builds;
  std::vector<Recolour> recolours;
  std::vector<Windows::enEffect*> resets;
  std::vector<Windows::D3DXVECTOR3> riverLeft;

 private:
  // Empty lines count as well: lines of 3, 0 and 5 points give {3, 0, 5}.
  static std::vector<size_t> sizes(const Windows::enPolylines& lines) {
    std::vector<size_t> out;
    for (const auto& l : lines) out.push_back(l.size());
    return out;
  }
};

}  // namespace scenetest
