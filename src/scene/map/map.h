// The 3D land of one planet: the grid of land patches, the height field, the
// four textures, the lighting and material parameters, the vegetation
// placements and the sea-coast lines, read from the physical section of a
// ".map" file; and the land queries everything that stands on it asks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "dx8/core/d3d8types.h"
#include "dx8/core/d3dx8math.h"
#include "rules/data/helpers.h"
#include "rules/data/xpos.h"
#include "scene/map/hmap.h"

namespace Windows {

class XStream;
class MyFileStream;
class enMapPatch;
class enTexture;
class enMeshInstance;
class enTransform;
class enMapSectionReader;
class XCountry;
class XLogicMap;

// ---- The physical section (every word little-endian) ------------------------
// Head: grid width, grid height (u32), column spacing, row spacing, sea level
// (floats), patch columns, patch rows (u32).
constexpr uint32_t kMapHeadSize = 28;
// Then per patch (x outside, y inside): a size word and a "VB00" blob, a size
// word and an "IB00" blob, a texture count k (at least 1) and k times a size
// word and an image blob. Then the height-field blob, the water, outer water,
// sky and detail textures (each a size word and a blob), the parameter block,
// the vegetation block and the sea-coast block.
constexpr uint32_t kMapParamsSize = 248;
constexpr uint32_t kMapParamLightColour = 0;      // 4 floats
constexpr uint32_t kMapParamLightDirection = 16;  // 3 floats
constexpr uint32_t kMapParamLightColours = 28;    // a D3DMATERIAL8
constexpr uint32_t kMapParamLandMaterial = 96;
constexpr uint32_t kMapParamWaterMaterial = 164;
constexpr uint32_t kMapParamBackground = 232;  // 4 floats
constexpr uint32_t kMaterialSize = 68;
// One vegetation placement: effect type, position, 33 further words.
constexpr uint32_t kPlacementSize = 148;
constexpr uint32_t kPlacementWords = kPlacementSize / 4;
// The sea-coast block: a line count, then per line a point count and points
// of three floats (x and z as fractions of the land's extent).
constexpr uint32_t kCoastPointSize = 12;
// The one read buffer of a load; no blob may be larger.
constexpr uint32_t kMapReadBufferSize = 4202500;
// Caps of a section: patch grid side (a power of two), textures per patch.
constexpr uint32_t kMapMaxPatchSide = 256;
constexpr uint32_t kMapMaxPatchTextures = 16;
// Texture types of the land's textures.
constexpr uint32_t kPatchTextureType = 0;
constexpr uint32_t kWaterTextureType = 1;
constexpr uint32_t kDetailTextureType = 0;

struct enEffectPersistentInstance {
  uint32_t type = 0;  // EN_EFFECT_TYPE of the tree or bush
  D3DXVECTOR3 position;
  uint32_t words[kPlacementWords - 4] = {};  // the editor's; unread
};

using enMapLine = std::list<D3DXVECTOR3>;

class enMap {
 public:
  enMap() = default;
  // Releases the textures, deletes the height field and every patch.
  ~enMap();
  enMap(const enMap&) = delete;
  enMap& operator=(const enMap&) = delete;

  // Reads a whole physical section from the stream's position (the stream
  // stays the caller's). Counts, sizes and caps are checked against the
  // bytes left before anything is made; a bad or short section logs why,
  // returns false and leaves the map as it was.
  bool Load(MyFileStream* stream);
  // Reads the section again and rebuilds, in place, each patch's first
  // texture and the water, outer water and sky textures; the loaded patch
  // table decides how many patch records are walked. False (nothing
  // changed) for a bad or short section.
  bool reLoad(MyFileStream* stream);
  // The same on any stream holding `available` bytes from its position.
  bool LoadFrom(XStream* stream, long available);
  bool reLoadFrom(XStream* stream, long available);
  // The river block (as the sea-coast block) into the river lines.
  bool LoadRivers(XStream* stream, long available);
  // Every patch's Draw, column by column.
  void Draw();

  // ---- Land queries (world coordinates; the map must be loaded) ----------
  // The height field at (x, z) plus 0.2.
  float getLandGeometryLevel(float x, float z) const;
  // The larger of the height field and the sea level (the sea level when
  // equal), plus 0.2.
  float getLandLevel(float x, float z) const;
  // Where something dropped at (x, z) comes to rest: the land level, or the
  // top of a collidable object hit by the world's collision probe.
  float getFallLevel(float x, float z, enMeshInstance* model) const;
  void GetNormal(D3DXVECTOR3* out, float x, float z) const;
  void GetBasis(D3DXVECTOR3* side, D3DXVECTOR3* up, D3DXVECTOR3* forward, float fromX, float fromZ,
                float toX, float toZ, EN_MOVE_TYPE mode) const;
  // Marches from origin by 20 x direction until at or below the land, or
  // outside x in [-2000, 6000], z in [-6000, 2000]. A direction without x or
  // z motion that does not descend ends at once (out = origin); no march
  // takes more than 2^20 steps.
  void apiGetIntersectionPoint(D3DXVECTOR3* out, const D3DXVECTOR3* direction,
                               const D3DXVECTOR3* origin) const;
  // The world centre of a hex, at the land level.
  void LogicToWorld(D3DXVECTOR3& out, const XPOS& hex, int* unused = nullptr) const;
  // The hex whose centre is nearest (a tie gives the odd candidate).
  void WorldToLogic(XPOS& out, const D3DXVECTOR3& point) const;

  // ---- Country borders and territories (bordergeometry.cpp) -------------
  // Appends the country's border lines: its border corners on the land,
  // one line per run of the logic map's outline, each smoothed. A null
  // country or logic map appends nothing.
  void GetCountriesBorderPoints(std::list<enMapLine>& lines, XCountry* country,
                                XLogicMap* logic) const;
  // Appends the centres of the country's land hexes (but those of terrain 5
  // and 11) to land and of its sea hexes to sea, at the land level.
  void GetCountriesTerritoryPoints(std::list<D3DXVECTOR3>& land, std::list<D3DXVECTOR3>& sea,
                                   XCountry* country, XLogicMap* logic) const;
  // Pulls one line towards a smooth curve through the shared offset cache
  // (below) and sets its points onto the land: the ends move only by cached
  // offsets, each inner point by GetOffset(p, midpoint of its neighbours - p)
  // with the point before it already moved.
  void SmoothPoints(enMapLine& line) const;

  // The world extent of the land along x and along -z.
  float extentX() const { return static_cast<float>(mGridWidth) * mColumnSpacing; }
  float extentZ() const { return static_cast<float>(mGridHeight) * mRowSpacing; }

  // ---- Fields, in the order of the section --------------------------------
  uint32_t mGridWidth = 0;
  uint32_t mGridHeight = 0;
  // Patch (x, y) at x + columns x y; owned.
  myTable<enMapPatch*> mPatches;
  enHMap* mHeightField = nullptr;  // one reference
  float mColumnSpacing = 0;
  float mRowSpacing = 0;
  float mSeaLevel = 0;
  std::list<enMapLine> mSeaCoast;
  std::list<enMapLine> mRivers;
  std::vector<enEffectPersistentInstance> mVegetation;
  float mLightColour[4] = {};
  float mLightDirection[3] = {};
  D3DMATERIAL8 mLightColours{};
  D3DMATERIAL8 mLandMaterial{};
  D3DMATERIAL8 mWaterMaterial{};
  float mBackground[4] = {};
  // One reference each.
  enTexture* mSkyTexture = nullptr;
  enTexture* mDetailTexture = nullptr;
  enTexture* mWaterTexture = nullptr;
  enTexture* mOuterWaterTexture = nullptr;
  // The light-map effects on this map (not owned: each removes itself when
  // it is destroyed). Not part of the section.
  std::list<enTransform*> mLightMaps;

  int patchColumns() const { return mPatches.GetWidth(); }
  int patchRows() const { return mPatches.GetHeight(); }
  enMapPatch* patch(int x, int y) const {
    return mPatches.IsValid(x, y) ? mPatches.GetData()[x + mPatches.GetWidth() * y] : nullptr;
  }

 private:
  // The height field at a world point (0 without one).
  float heightAt(float x, float z) const;
  // Empties the map as the destructor does.
  void clear();
  // Exchanges every field; patches follow their new map.
  void swap(enMap& other);
  // The section's head into the grid fields; the patch counts out.
  bool readHead(enMapSectionReader& r, uint32_t* columns, uint32_t* rows);
  // The whole section into this (empty) map.
  bool readSection(enMapSectionReader& r);
  // The parameter block, the vegetation block, and a block of lines.
  bool LoadParams(enMapSectionReader& r);
  bool LoadForest(enMapSectionReader& r);
  bool LoadSeaCoast(enMapSectionReader& r, std::list<enMapLine>* into);
  // One pass of reLoad: checks only, or rebuilds the textures.
  bool walkReload(enMapSectionReader& r, bool apply);
};

// The border offset cache that makes neighbouring country borders meet: every
// border point seen since the last successful map load keeps the move it was
// given. GetOffset returns the offset of the oldest cached point lying less
// than 2 away (all three coordinates counted); else 0.6 x wanted, which is
// then cached for the point.
D3DXVECTOR3 GetOffset(D3DXVECTOR3 const& point, D3DXVECTOR3 const& wanted);
// Empties the cache (every successful load does); the number of its points.
void clearBorderOffsets();
size_t borderOffsetCount();

}  // namespace Windows
