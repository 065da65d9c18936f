// Borders, territory markers, coast surf, movement highlights and strategic
// arrows of the 3D view: flat geometry over the land, built once per map and
// game and then recoloured, shown or hidden.
#include <vector>

#include "engine/core/engine.h"
#include "rules/board/country.h"
#include "rules/data/hooks.h"
#include "scene/base/random.h"
#include "scene/map/map.h"
#include "scene/node/effect.h"
#include "scene/node/effectsfactory.h"
#include "scene/node/geometryshapes.h"
#include "scene/units/meshinstance.h"
#include "scene/view/viewgamescreen.h"
#include "scene/view/x3dviewport.h"
#include "scene/world/world.h"

namespace Windows {

namespace {

// Country ids run from 1 to 254 here, which gives border nodes 111001 to 111254 and marker nodes
// 112001 to 112254. The two ranges must not overlap, because nodes are found again by id alone.
constexpr unsigned long kLastCountry = 254;
constexpr EN_MATERIAL_TYPE kOverlayMaterial = 17;
constexpr EN_MATERIAL_TYPE kSurfMaterial = 21;
constexpr int kSurfEffect = 303;
constexpr int kHighlightEffect = 409;
constexpr int kStrategicArrowEffect = 383;
// Coast lines go to the surf in chunks of 5 points, overlapping by one; a
// rest of at most 8 points is one chunk.
constexpr size_t kSurfChunk = 5;
constexpr size_t kSurfLastChunk = 8;
constexpr float kSurfPhaseSpan = 11.0f;
// Each chunk gets one surf effect per entry, so three waves run over the same stretch of coast at
// different phases.
constexpr float kSurfPhases[] = {0.0f, 3.0f, 5.5f};
// Blinking borders: emission from full to none and back every 0.4 s.
constexpr float kBlinkKeys[][2] = {{0.0f, 1.0f}, {0.2f, 0.0f}, {0.4f, 1.0f}};
constexpr float kBordersFirstUpdate = 0.0001f;

// Gives null when there is no world, no root, no node of that id or a node that is not an effect.
// Callers treat null as nothing to do.
enEffect* findNode(enWorld* world, unsigned long id) {
  enWorldPatch* root = world ? world->root() : nullptr;
  return root ? dynamic_cast<enEffect*>(root->findTransform(id)) : nullptr;
}

void recolour(enWorld* world, unsigned long id, COLOR first, COLOR second) {
  if (enEffect* node = findNode(world, id))
    geometryShapes()->changeVertexMaterialColor(node, first, second);
  // The hook runs whenever a game screen exists, even if no node with this id was found.
  if (XViewGameScreen::theScreen) HookBorderColorChanged();
}

// Where the surf chunks of a coast line of n points start.
std::vector<size_t> surfChunkStarts(size_t points) {
  // Every start is 4 points after the last, so neighbouring chunks share a point and the surf has
  // no gap. 12 points give starts 0 and 4, since 8 points remain at 4; 13 points give 0, 4 and 8.
  // A step is taken only with more than 8 points left, so at least 5 remain and the subtraction
  // cannot wrap. An empty line gives no starts.
  std::vector<size_t> starts;
  for (size_t start = 0; start < points;) {
    starts.push_back(start);
    if (points - start <= kSurfLastChunk) break;
    start += kSurfChunk - 1;
  }
  return starts;
}

}  // namespace

// Works in two passes over the countries, borders first and then territory markers. Without a map,
// logic map or country list it builds nothing. Ids with no country are skipped, and one failed
// node does not stop the rest.
void X3DViewport::InitializeBorders() {
  if (!mMap || !mLogicMap || !mCountries) return;
  enGeometryShapes* shapes = geometryShapes();
  for (unsigned long id = 1; id <= kLastCountry; ++id) {
    XCountry* country = mCountries->Get(id);
    if (!country) continue;
    enPolylines lines;
    mMap->GetCountriesBorderPoints(lines, country, mLogicMap);
    // Only the first line is tested: a country without lines, or whose first line has fewer than
    // two points, gets no border node.
    if (lines.empty() || lines.front().size() < 2) continue;
    enEffect* border = shapes->newGeometryEffect();
    if (!border) continue;
    shapes->InitializeAsBorder(border, lines, 1.0f, 3.0f, kViewBorderSkin, 0, 2.5f);
    border->setMaterialTypeAll(kOverlayMaterial);
    border->mId = static_cast<int32_t>(kBorderNodeId + id);
    border->setActivityType(2);
    feedToWorld(border);
    border->Release();
    // The colour is applied through a lookup by node id in the world, so this must come after mId
    // is set and the node is fed.
    BorderColorChanged(id, country->GetBorderColor(mLogicMap), COLOR_NONE);
  }
  for (unsigned long id = 1; id <= kLastCountry; ++id) {
    XCountry* country = mCountries->Get(id);
    if (!country) continue;
    std::list<D3DXVECTOR3> land, sea;
    mMap->GetCountriesTerritoryPoints(land, sea, country, mLogicMap);
    std::list<enSimpleEffectsContainerData> hexes;
    for (const D3DXVECTOR3& p : land) {
      hexes.emplace_back();
      hexes.back().position = p;
    }
    enEffect* marker = shapes->newGeometryEffect();
    if (!marker) continue;
    shapes->InitializeAsTerritoryMarker(marker, hexes, 20.0f, kViewMarkerSkin, 1, 1.5f);
    marker->setMaterialTypeAll(kOverlayMaterial);
    marker->mId = static_cast<int32_t>(kTerritoryMarkerNodeId + id);
    // Bit 0 of Flags is cleared, so a marker starts hidden until SetTerritoryMarkerVisibility sets
    // the bit.
    marker->Flags &= ~1;
    feedToWorld(marker);
    marker->Release();
  }
}

// Uses up the map's coast lines: they are cleared at the end, so a second call adds no surf unless
// the list has been filled again.
void X3DViewport::InitializeSurfs() {
  if (!mMap) return;
  std::list<enMapLine>& coast = mMap->mSeaCoast;
  enGeometryShapes* shapes = geometryShapes();
  if (!coast.empty() && coast.front().size() > 1) {
    for (const enMapLine& line : coast) {
      const std::vector<D3DXVECTOR3> points(line.begin(), line.end());
      for (size_t start : surfChunkStarts(points.size())) {
        // For 12 points the chunk at 0 ends before 5 and holds points 0 to 4, while the one at 4
        // takes all the rest, points 4 to 11.
        const size_t end =
            points.size() - start <= kSurfLastChunk ? points.size() : start + kSurfChunk;
        const enPolylines chunk{
            std::list<D3DXVECTOR3>(points.begin() + start, points.begin() + end)};
        // One draw per chunk, shared by its three waves: they keep their spacing while chunks
        // differ from each other. A value of 2 gives phases 2, 5 and 7.5.
        const float r = sceneRandUnit() * kSurfPhaseSpan;
        for (float phase : kSurfPhases) {
          enEffect* surf = shapes->newGeometryEffect();
          if (!surf) continue;
          shapes->InitializeAsSurf(surf, chunk, 0.0f, 0.0f, kViewSurfSkin, 0, 1.0f, r + phase);
          surf->setMaterialTypeAll(kSurfMaterial);
          surf->setType(EN_EFFECT_TYPE{kSurfEffect});
          feedToWorld(surf);
          surf->Release();
        }
      }
    }
  }
  coast.clear();
}

void X3DViewport::BorderColorChanged(unsigned long id, COLOR first, COLOR second) {
  recolour(mWorld, kBorderNodeId + id, first, second);
}

void X3DViewport::ChangeTerritoryColor(unsigned long id, COLOR first, COLOR second) {
  recolour(mWorld, kTerritoryMarkerNodeId + id, first, second);
}

void X3DViewport::SetTerritoryMarkerVisibility(unsigned long id, int visible) {
  enEffect* marker = findNode(mWorld, kTerritoryMarkerNodeId + id);
  if (!marker) return;
  if (visible)
    marker->Flags |= 1;
  else
    marker->Flags &= ~1;
}

// A null or empty list removes all highlights. A filled list adds one more and leaves earlier ones
// standing, so to replace a highlight, call with an empty list first.
void X3DViewport::setMoveHighLight(std::list<enSimpleEffectsContainerData>* hexes) {
  if (!hexes || hexes->empty()) {
    if (mWorld) mWorld->removeAllEffectsOfType(EN_EFFECT_TYPE{kHighlightEffect});
    return;
  }
  enGeometryShapes* shapes = geometryShapes();
  enEffect* highlight = shapes->newGeometryEffect();
  if (!highlight) return;
  highlight->Flags |= 1;
  shapes->InitializeAsTerritoryMarker(highlight, *hexes, 20.0f, kViewHighlightSkin, 1, 2.0f);
  highlight->setMaterialTypeAll(kOverlayMaterial);
  // Removal goes by this effect type, not by a node id, so a highlight without it would stay on
  // the map.
  highlight->setType(EN_EFFECT_TYPE{kHighlightEffect});
  D3DMATERIAL8 glow = highlight->ShadingGroup.material;
  InitializeMaterial(&glow, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1, 1);
  highlight->setMaterialAll(glow);
  feedToWorld(highlight);
  highlight->Release();
}

// Switching off destroys all interpolators of the border node, not just those added here.
void X3DViewport::animateBorder(int on, unsigned long id) {
  enEffect* border = findNode(mWorld, kBorderNodeId + id);
  if (!border) return;
  if (!on) {
    border->destroyInterpolators();
    return;
  }
  enInterpolator blink;
  blink.mAbsolute = 1;
  blink.mReplayPlacement = 0;
  blink.mKeyCount = 3;
  for (uint32_t k = 0; k < 3; ++k) blink.mKeys[k] = {kBlinkKeys[k][0], kBlinkKeys[k][1]};
  // The same keys drive red, green and blue, so the emission changes evenly. The first and last
  // key values are equal, so a repeat shows no jump.
  for (unsigned long member : {kMemberEmissiveRed, kMemberEmissiveGreen, kMemberEmissiveBlue})
    border->AddInterpolatorInstance(&blink, member, 0.0f);
}

// Expects two points, the start and then the tip. Nothing is added when the points are null or the
// effect has no description.
void X3DViewport::addStrategicArrow(D3DXVECTOR3* points, float value, unsigned long colour,
                                    unsigned long id) {
  enEffectsCreationParameters d;
  if (!points || !effectsFactory()->getEffectDescription(EN_EFFECT_TYPE{kStrategicArrowEffect}, &d))
    return;
  D3DXVECTOR3 along = points[1] - points[0];
  // From (0, 0, 0) to (3, 0, 4) the length is 5 and the direction (0.6, 0, 0.8).
  d.arrowLength = D3DXVec3Length(&along);
  D3DXVec3Normalize(&d.arrowDirection, &along);
  d.arrowValue = value;
  d.arrowPosition = points[0];
  enEffect* arrow = effectsFactory()->CreateEffect(&d, nullptr, nullptr);
  if (!arrow) return;
  arrow->apiUpdate(kBordersFirstUpdate);
  arrow->mId = static_cast<int32_t>(id);
  D3DMATERIAL8 m = arrow->ShadingGroup.material;
  // The colour is read as 0xRRGGBB and bits above are ignored. Dividing by 256 turns 0x80 into 0.5
  // and 0xFF into just under 1.
  const float r = static_cast<float>((colour >> 16) & 0xFF) / 256.0f;
  const float g = static_cast<float>((colour >> 8) & 0xFF) / 256.0f;
  const float b = static_cast<float>(colour & 0xFF) / 256.0f;
  InitializeMaterial(&m, 0, 0, 0, 0, 0, 0, r, g, b);
  arrow->setMaterialAll(m);
  feedToWorld(arrow);
  arrow->Release();
}

// The argument is ignored. The models are gathered into a list first, then each refreshes its own
// indicator.
void X3DViewport::changeHitPointsRepresentation(int) {
  enWorldPatch* root = mWorld ? mWorld->root() : nullptr;
  if (!root) return;
  std::list<enTransform*> models;
  root->findEffectsByClassID(&models, ENCLASS_MESHINSTANCE);
  for (enTransform* node : models)
    if (auto* model = dynamic_cast<enMeshInstance*>(node)) model->updateHitPointsIndicator();
}

void X3DViewport::switchVegetationTransparency(unsigned long id, int seeThrough) {
  // The engine flag is the inverse of seeThrough and is set even when the country or world is
  // absent. The forced update below covers just that country's land hexes.
  if (enEngine* engine = enEngine::theEngine)
    engine->mParams.VegetationOpaque = seeThrough == 0 ? 1 : 0;
  XCountry* country = mCountries ? mCountries->Get(id) : nullptr;
  enWorldPatch* root = mWorld ? mWorld->root() : nullptr;
  if (country && root)
    root->forceTransparencyUpdate(0, seeThrough == 1 ? 1 : 0, &country->land_hexes);
}

void X3DViewport::CapitalColorChanged(enMeshInstance* capital, COLOR colour) {
  if (!capital) return;
  // Colours other than RED and GREEN leave this neutral grey.
  float r = 0.5f, g = 0.5f, b = 0.5f;
  if (colour == RED) r = 0.5f, g = 0.3f, b = 0.3f;
  if (colour == GREEN) r = 0.3f, g = 0.5f, b = 0.3f;
  D3DMATERIAL8 m = capital->ShadingGroup.material;
  InitializeMaterial(&m, r, g, b, 0.0f, r, g, b, 0.0f, 0.0f, 0.0f, 0.0f, 0.3f);
  capital->setMaterialAll(m);
}

}  // namespace Windows
