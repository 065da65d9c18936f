// The preview image and the physical section of a ".map" file.
#include "lib/mapscenewriter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "engine/device/buffers.h"
#include "lib/texturewriter.h"
#include "rules/board/logicmap.h"
#include "rules/data/stream.h"
#include "scene/map/map.h"
#include "scene/map/mappatch.h"

namespace Tools {

namespace {

// The scenario menu shows the preview left of the race badge, 135 pixels
// across: a longer side would run under the badge and the map shields.
constexpr uint32_t kPreviewMaxSide = 136;
// Pixels per world unit of a small map's preview.
constexpr float kPreviewPerUnit = 0.25f;
constexpr uint32_t kSideTextureSize = 64;
constexpr uint32_t kSmoothingPasses = 2;
// Land stays above the sea and the sea below it at the hexes' own samples.
constexpr float kLandFloor = kMapSeaLevel + 2.0f;
constexpr float kSeaCeiling = kMapSeaLevel - 2.0f;

// Base heights and colours of terrains 0..12. The land shader fades the land
// out below 30 and draws it whole from 70: the sea floor lies in the faded
// band, the land above it.
constexpr float kHeights[Windows::T_COUNT] = {72, 10,  78,  80, 76,  150, 82,
                                              84, 100, 110, 74, 130, 88};
// ARGB colours, indexed by terrain like the heights above.
constexpr uint32_t kColours[Windows::T_COUNT] = {
    0xFFD8C890, 0xFF1E4A7A, 0xFF5E9A3A, 0xFF7FA050, 0xFF9CB060, 0xFF8A8580, 0xFF2F6A2A,
    0xFF6E8A40, 0xFF8C8050, 0xFF7A6A48, 0xFF4A6A50, 0xFFDCDCE0, 0xFF3A5A30};

// Scrambles its inputs without keeping state, so a value depends only on the numbers passed in,
// not on the order of calls. The constants added to b and c keep a zero there from dropping its
// term.
uint32_t Hash(uint32_t a, uint32_t b, uint32_t c = 0) {
  uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return h;
}

// A small signed jitter in [-1, 1].
float Jitter(uint32_t a, uint32_t b, uint32_t c = 0) {
  // The remainder is 0 to 2000, so 500 gives -0.5 and 2000 gives 1.
  return static_cast<float>(Hash(a, b, c) % 2001) / 1000.0f - 1.0f;
}

// Writes the lowest byte first whatever the host's byte order: 0x12345678 becomes 78 56 34 12.
void PutU32(Bytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutU16(Bytes& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutF32(Bytes& out, float f) {
  PutU32(out, std::bit_cast<uint32_t>(f));
}
// A count word before its items.
Bytes Counted(uint32_t count, const Bytes& items) {
  Bytes out(4 + items.size());
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(count >> (8 * i));
  std::copy(items.begin(), items.end(), out.begin() + 4);
  return out;
}
// The leading word is the length in bytes, whereas the word from Counted is a number of records.
void PutBlob(Bytes& out, const Bytes& blob) {
  PutU32(out, static_cast<uint32_t>(blob.size()));
  out.insert(out.end(), blob.begin(), blob.end());
}

// Scales red, green and blue and keeps alpha. The clamp stops a factor above 1 from spilling into
// the next channel: 0xFF * 1.06 is 270.3 and becomes 255.
uint32_t Shade(uint32_t argb, float factor) {
  auto channel = [&](int shift) {
    const float c = static_cast<float>((argb >> shift) & 0xFF) * factor;
    return static_cast<uint32_t>(std::clamp(c, 0.0f, 255.0f)) << shift;
  };
  return (argb & 0xFF000000u) | channel(16) | channel(8) | channel(0);
}

// The map's geometry and the nearest hex of a world point.
class Land {
 public:
  explicit Land(const MapDesc& d) : mDesc(d) {
    const uint32_t steps =
        std::max<uint32_t>(static_cast<uint32_t>(d.width) + 1, static_cast<uint32_t>(d.height) + 2);
    // Rounds up to whole patches and then to a power of two, so a need of 5 patches gives 8.
    patches = std::bit_ceil((steps + kHexStepsPerPatch - 1) / kHexStepsPerPatch);
    gridSide = patches * kHexStepsPerPatch;
    samples = std::min(gridSide * kSamplesPerStep, kMaxHeightSamples);
    mGeometry.mColumnSpacing = kMapColumnSpacing;
    mGeometry.mRowSpacing = kMapRowSpacing;
    // The grid is square even when the map is not; TerrainOf reports the padding beyond the map as
    // sea.
    mGeometry.mGridWidth = mGeometry.mGridHeight = gridSide;
  }

  float extentX() const { return mGeometry.extentX(); }
  float extentZ() const { return mGeometry.extentZ(); }

  // The terrain of the hex nearest to a world point; the sea off the map.
  uint32_t TerrainAt(float x, float z) const {
    XPOS h;
    mGeometry.WorldToLogic(h, Windows::D3DXVECTOR3(x, 0.0f, z));
    return TerrainOf(h.x, h.y);
  }
  // Points off the map, cells that are not hexes and unknown terrains all count as sea. The result
  // can therefore index kHeights and kColours without a further check.
  uint32_t TerrainOf(int x, int y) const {
    if (x < 0 || y < 0 || x >= mDesc.width || y >= mDesc.height || ((x ^ y) & 1))
      return Windows::T_SEA;
    const uint32_t t = mDesc.Terrain(x, y);
    return t < Windows::T_COUNT ? t : Windows::T_SEA;
  }
  bool IsLand(int x, int y) const { return TerrainOf(x, y) != Windows::T_SEA; }
  int width() const { return mDesc.width; }
  int height() const { return mDesc.height; }
  Windows::D3DXVECTOR3 Centre(int x, int y) const {
    Windows::D3DXVECTOR3 c;
    mGeometry.LogicToWorld(c, XPOS(x, y));
    return c;
  }

  uint32_t patches = 1;
  uint32_t gridSide = kHexStepsPerPatch;
  uint32_t samples = kHexStepsPerPatch;

 private:
  // Held by reference, so the description must outlive this object.
  const MapDesc& mDesc;
  Windows::enMap mGeometry;
};

// The smoothed height samples, row by row.
std::vector<float> Heights(const Land& land) {
  const uint32_t n = land.samples;
  std::vector<float> h(size_t{n} * n);
  std::vector<uint8_t> isLand(h.size());
  for (uint32_t j = 0; j < n; ++j)
    for (uint32_t i = 0; i < n; ++i) {
      const float x = static_cast<float>(i) / n * land.extentX();
      // Rows run towards negative z, here and wherever samples are turned into world points.
      const float z = -static_cast<float>(j) / n * land.extentZ();
      const uint32_t t = land.TerrainAt(x, z);
      h[i + size_t{n} * j] = TerrainHeight(t) + 1.5f * Jitter(i, j);
      // Remembers the side of the sea level before smoothing blurs it.
      isLand[i + size_t{n} * j] = t != Windows::T_SEA;
    }
  // Each pass writes to a second buffer, so an average reads only values of the pass before.
  std::vector<float> next(h.size());
  for (uint32_t pass = 0; pass < kSmoothingPasses; ++pass) {
    for (uint32_t j = 0; j < n; ++j)
      for (uint32_t i = 0; i < n; ++i) {
        float sum = 0;
        for (int dj = -1; dj <= 1; ++dj)
          for (int di = -1; di <= 1; ++di) {
            // Clamping repeats the border samples, so the divisor stays 9 at the edges; a corner
            // sample counts itself four times.
            const int a = std::clamp(static_cast<int>(i) + di, 0, static_cast<int>(n) - 1);
            const int b = std::clamp(static_cast<int>(j) + dj, 0, static_cast<int>(n) - 1);
            sum += h[a + size_t{n} * b];
          }
        next[i + size_t{n} * j] = sum / 9.0f;
      }
    h.swap(next);
  }
  // Smoothing drags coasts across the sea level: six samples at 72 and three at 10 average about
  // 51. The remembered side puts each sample back on its own side.
  for (size_t k = 0; k < h.size(); ++k)
    h[k] = isLand[k] ? std::max(h[k], kLandFloor) : std::min(h[k], kSeaCeiling);
  // The four samples around each hex centre take the hex's side of the sea
  // level, so the land level there tells land from sea (no two centres
  // share a sample: they lie more than a sample cell apart).
  for (int y = 0; y < land.height(); ++y)
    for (int x = y & 1; x < land.width(); x += 2) {
      const Windows::D3DXVECTOR3 c = land.Centre(x, y);
      // Truncation gives the sample at or before the centre; i0 and i0 + 1, with j0 and j0 + 1,
      // are the four around it.
      const int i0 = static_cast<int>(c.x / land.extentX() * n);
      const int j0 = static_cast<int>(-c.z / land.extentZ() * n);
      const bool onLand = land.IsLand(x, y);
      for (int j = j0; j <= j0 + 1; ++j)
        for (int i = i0; i <= i0 + 1; ++i) {
          float& v = h[std::clamp(i, 0, static_cast<int>(n) - 1) +
                       size_t{n} * std::clamp(j, 0, static_cast<int>(n) - 1)];
          v = onLand ? std::max(v, kLandFloor) : std::min(v, kSeaCeiling);
        }
    }
  return h;
}

// Both sides are written as 16-bit words, so n must stay below 65536.
Bytes HeightFieldBlob(const std::vector<float>& h, uint32_t n) {
  Bytes out;
  PutU16(out, static_cast<uint16_t>(n));
  PutU16(out, static_cast<uint16_t>(n));
  for (float f : h) PutF32(out, f);
  return out;
}

// One patch: its vertex and index chunks.
void PatchChunks(const Land& land, const std::vector<float>& h, uint32_t px, uint32_t py, Bytes* vb,
                 Bytes* ib) {
  const uint32_t n = land.samples, per = n / land.patches;
  const float dx = land.extentX() / n, dz = land.extentZ() / n;
  // Reads beyond the field repeat its border sample. The last patch needs this, as its outer
  // vertices have index n.
  auto at = [&](int i, int j) {
    i = std::clamp(i, 0, static_cast<int>(n) - 1);
    j = std::clamp(j, 0, static_cast<int>(n) - 1);
    return h[i + size_t{n} * j];
  };
  // One vertex more than steps: the last row and column of a patch are the first of the next, so
  // neighbours meet without a gap.
  const uint32_t side = per + 1;
  vb->assign(Windows::VBtag, Windows::VBtag + 4);
  PutU32(*vb, side * side);
  PutU32(*vb, Windows::kLandVertexType);
  for (uint32_t r = 0; r < side; ++r)
    for (uint32_t c = 0; c < side; ++c) {
      const int i = static_cast<int>(px * per + c), j = static_cast<int>(py * per + r);
      // The slope comes from the samples on both sides. They are read from the whole field, not
      // the patch, so the normals on a shared border agree. The z term has the opposite sign
      // because z falls as j grows; flat ground gives (0, 1, 0).
      Windows::D3DXVECTOR3 normal(-(at(i + 1, j) - at(i - 1, j)) / (2 * dx), 1.0f,
                                  (at(i, j + 1) - at(i, j - 1)) / (2 * dz));
      Windows::D3DXVec3Normalize(&normal, &normal);
      PutF32(*vb, static_cast<float>(i) * dx);
      PutF32(*vb, at(i, j));
      PutF32(*vb, -static_cast<float>(j) * dz);
      PutF32(*vb, normal.x);
      PutF32(*vb, normal.y);
      PutF32(*vb, normal.z);
    }
  // One strip, clockwise seen from above (the front faces), rows joined by
  // repeating the last index of a row and the first of the next.
  std::vector<uint16_t> indices;
  // With per 2 and side 3 the strip is 3 0 4 1 5 2, then the joint 2 6, then 6 3 7 4 8 5. The
  // joint's triangles have no area, and its two indices keep the count even, so the next row keeps
  // its winding.
  for (uint32_t r = 0; r < per; ++r) {
    if (r > 0) {
      indices.push_back(static_cast<uint16_t>((r - 1) * side + per));
      indices.push_back(static_cast<uint16_t>((r + 1) * side));
    }
    for (uint32_t c = 0; c < side; ++c) {
      indices.push_back(static_cast<uint16_t>((r + 1) * side + c));
      indices.push_back(static_cast<uint16_t>(r * side + c));
    }
  }
  ib->assign(Windows::IBtag, Windows::IBtag + 4);
  PutU32(*ib, static_cast<uint32_t>(indices.size()));
  PutU32(*ib, 0);
  for (uint16_t k : indices) PutU16(*ib, k);
}

// The colour of the land at a world point, lightly varied.
uint32_t LandColour(const Land& land, float x, float z, uint32_t salt) {
  const uint32_t t = land.TerrainAt(x, z);
  // Varies the colour by up to 6 percent, in steps of a quarter world unit. The casts to unsigned
  // need x at or above 0 and z at or below 0, as both callers pass.
  return Shade(kColours[t], 1.0f + 0.06f * Jitter(static_cast<uint32_t>(x * 4),
                                                  static_cast<uint32_t>(-z * 4), salt));
}

Bytes PatchTexture(const Land& land, uint32_t px, uint32_t py) {
  // Patches come in powers of two, so the next count above 8 is 16 a side. At half size these take
  // 16 * 32 = 512 pixels a side in all, the same as 8 * 64.
  const uint32_t side = land.patches <= 8 ? kSideTextureSize : kSideTextureSize / 2;
  const float w = land.extentX() / land.patches, d = land.extentZ() / land.patches;
  ArgbImage image{side, side, std::vector<uint32_t>(size_t{side} * side)};
  for (uint32_t v = 0; v < side; ++v)
    for (uint32_t u = 0; u < side; ++u) {
      // The half pixel samples the middle of each pixel, so the colours are not shifted towards a
      // patch corner.
      const float x = (static_cast<float>(px) + (u + 0.5f) / side) * w;
      const float z = -(static_cast<float>(py) + (v + 0.5f) / side) * d;
      image.pixels[u + size_t{side} * v] = LandColour(land, x, z, 1);
    }
  return TgaBytes(image);
}

// A plain picture of side x side: a colour varied by noise, or a gradient.
Bytes NoiseTexture(uint32_t colour, float amount, uint32_t salt) {
  const uint32_t side = kSideTextureSize;
  ArgbImage image{side, side, std::vector<uint32_t>(size_t{side} * side)};
  for (uint32_t v = 0; v < side; ++v)
    for (uint32_t u = 0; u < side; ++u)
      image.pixels[u + size_t{side} * v] = Shade(colour, 1.0f + amount * Jitter(u, v, salt));
  return TgaBytes(image);
}

// The brightness rises from 0.6 in the first row to about 0.99 in the last, with 0.03 of noise
// either way.
Bytes SkyTexture() {
  const uint32_t side = kSideTextureSize;
  ArgbImage image{side, side, std::vector<uint32_t>(size_t{side} * side)};
  for (uint32_t v = 0; v < side; ++v)
    for (uint32_t u = 0; u < side; ++u)
      image.pixels[u + size_t{side} * v] =
          Shade(0xFF6090D0, 0.6f + 0.4f * static_cast<float>(v) / side + 0.03f * Jitter(u, v, 7));
  return TgaBytes(image);
}

void PutColour(Bytes& out, float r, float g, float b, float a) {
  PutF32(out, r);
  PutF32(out, g);
  PutF32(out, b);
  PutF32(out, a);
}

// Diffuse, ambient, specular, emissive, power.
void PutMaterial(Bytes& out, const float (&diffuse)[3], const float (&ambient)[3],
                 const float (&specular)[3], float power) {
  // Alpha is fixed at 1 and the emissive colour at black. A material is four colours and the
  // power: 17 floats, 68 bytes.
  PutColour(out, diffuse[0], diffuse[1], diffuse[2], 1);
  PutColour(out, ambient[0], ambient[1], ambient[2], 1);
  PutColour(out, specular[0], specular[1], specular[2], 1);
  PutColour(out, 0, 0, 0, 1);
  PutF32(out, power);
}

// The fields have no tags, so their order and number are the format. The size is 16 + 12 + 3 * 68
// + 16 = 248 bytes, which BuildPhysicPart compares with kMapParamsSize.
Bytes ParameterBlock() {
  Bytes out;
  PutColour(out, 1.0f, 0.97f, 0.9f, 1.0f);  // light colour
  PutF32(out, -0.5f);                       // light direction
  PutF32(out, -1.0f);
  PutF32(out, 0.35f);
  PutMaterial(out, {0.9f, 0.9f, 0.85f}, {0.35f, 0.35f, 0.4f}, {0.5f, 0.5f, 0.5f}, 20);  // light
  // The land modulates its texture twice over: half the light is neutral.
  PutMaterial(out, {0.35f, 0.35f, 0.35f}, {0.12f, 0.12f, 0.13f}, {0, 0, 0}, 0);        // land
  PutMaterial(out, {0.6f, 0.7f, 0.8f}, {0.2f, 0.25f, 0.3f}, {0.9f, 0.9f, 0.85f}, 40);  // water
  PutColour(out, 0.05f, 0.08f, 0.15f, 1.0f);                                           // background
  return out;
}

// Places trees on the hexes of the forest terrains. Positions come from Hash and Jitter of the hex
// coordinates, so one hex's trees do not depend on those of another.
Bytes Vegetation(const Land& land, const MapDesc& d, const std::vector<float>& h) {
  Bytes records;
  uint32_t count = 0;
  const uint32_t n = land.samples;
  for (int y = 0; y < d.height; ++y)
    for (int x = y & 1; x < d.width; x += 2) {
      const uint32_t t = land.TerrainOf(x, y);
      if (std::find(std::begin(kForestTerrains), std::end(kForestTerrains), t) ==
          std::end(kForestTerrains))
        continue;
      const Windows::D3DXVECTOR3 c = land.Centre(x, y);
      // Gives 2 to 4 trees.
      const uint32_t trees = 2 + Hash(x, y) % 3;
      for (uint32_t k = 0; k < trees; ++k) {
        // Each tree uses its own pair of third arguments (1 and 2, then 3 and 4), so the x and z
        // offsets are unrelated. They reach up to 12 world units from the centre.
        const float px = c.x + 12.0f * Jitter(x, y, 2 * k + 1);
        const float pz = c.z + 12.0f * Jitter(x, y, 2 * k + 2);
        // The offset can carry a tree past the edge of the field, hence the clamp before the
        // height is looked up.
        const int i =
            std::clamp(static_cast<int>(px / land.extentX() * n), 0, static_cast<int>(n) - 1);
        const int j =
            std::clamp(static_cast<int>(-pz / land.extentZ() * n), 0, static_cast<int>(n) - 1);
        PutU32(records, kFirstVegetationType + Hash(x, y, k) % kVegetationTypes);
        PutF32(records, px);
        PutF32(records, h[i + size_t{n} * j]);
        PutF32(records, pz);
        // Four words are written above; the rest of the record is zero up to kPlacementWords.
        for (uint32_t w = 4; w < Windows::kPlacementWords; ++w) PutU32(records, 0);
        ++count;
      }
    }
  return Counted(count, records);
}

// The corner offsets of a hex (corner 0 to 5) and the neighbour across the
// side from corner k to corner k + 1.
constexpr float kCornerX[6] = {1.0f / 3, 2.0f / 3, 1.0f / 3, -1.0f / 3, -2.0f / 3, -1.0f / 3};
// Offsets are in units of the column and row spacing. Since z grows as y falls, side 0, from
// corner 0 to corner 1, faces the neighbour at (1, -1).
constexpr float kCornerZ[6] = {1, 0, -1, -1, 0, 1};
constexpr int kAcrossX[6] = {1, 1, 0, -1, -1, 0};
constexpr int kAcrossY[6] = {-1, 1, 2, 1, -1, -2};

// Every side between land and sea (or the edge of the map), chained into
// lines of corner points.
Bytes SeaCoast(const Land& land, const MapDesc& d) {
  using Key = std::pair<long, long>;
  // Sides run in the corner order of their land hex, so where one coast side ends the next one
  // starts.
  struct Side {
    Windows::D3DXVECTOR3 from, to;
    bool used = false;
  };
  std::vector<Side> sides;
  std::multimap<Key, size_t> byStart;
  auto key = [](const Windows::D3DXVECTOR3& p) {
    // The same corner computed from two hex centres may differ in its last bits; rounding to an
    // eighth of a unit gives both the same key.
    return Key(std::lround(p.x * 8), std::lround(p.z * 8));
  };
  for (int y = 0; y < d.height; ++y)
    for (int x = y & 1; x < d.width; x += 2) {
      if (!land.IsLand(x, y)) continue;
      const Windows::D3DXVECTOR3 c = land.Centre(x, y);
      for (int k = 0; k < 6; ++k) {
        // Neighbours off the map count as sea, so the coast also closes along the map's edge.
        if (land.IsLand(x + kAcrossX[k], y + kAcrossY[k])) continue;
        const int e = (k + 1) % 6;
        Side s;
        s.from = Windows::D3DXVECTOR3(c.x + kCornerX[k] * kMapColumnSpacing, 0,
                                      c.z + kCornerZ[k] * kMapRowSpacing);
        s.to = Windows::D3DXVECTOR3(c.x + kCornerX[e] * kMapColumnSpacing, 0,
                                    c.z + kCornerZ[e] * kMapRowSpacing);
        // The index of the side about to be appended, so this must come before push_back.
        byStart.emplace(key(s.from), sides.size());
        sides.push_back(s);
      }
    }
  Bytes lines;
  uint32_t lineCount = 0;
  for (size_t first = 0; first < sides.size(); ++first) {
    if (sides[first].used) continue;
    std::vector<Windows::D3DXVECTOR3> points{sides[first].from};
    size_t at = first;
    while (true) {
      sides[at].used = true;
      points.push_back(sides[at].to);
      auto [lo, hi] = byStart.equal_range(key(sides[at].to));
      // The number of sides stands for "no side found".
      size_t next = sides.size();
      for (auto it = lo; it != hi; ++it)
        if (!sides[it->second].used) {
          next = it->second;
          break;
        }
      // A ring ends when it is back at its first side, already used. Its first point is then
      // repeated as the last: an island of one hex gives six sides and seven points.
      if (next == sides.size()) break;
      at = next;
    }
    PutU32(lines, static_cast<uint32_t>(points.size()));
    for (const auto& p : points) {
      // Points are stored as fractions of the grid's extent, not in world units.
      PutF32(lines, p.x / land.extentX());
      PutF32(lines, 0.0f);
      PutF32(lines, p.z / land.extentZ());
    }
    ++lineCount;
  }
  return Counted(lineCount, lines);
}

}  // namespace

// Numbers outside the table, T_UNKNOWN among them, get the height of the sea.
float TerrainHeight(uint32_t terrain) {
  return terrain < Windows::T_COUNT ? kHeights[terrain] : kHeights[Windows::T_SEA];
}

// Does not call ValidateMap itself, so the cell arrays must already match the map size.
Bytes BuildPreviewImage(const MapDesc& d) {
  const Land land(d);
  // The picture covers the hexes, not the padding.
  const float w = (static_cast<float>(d.width) + 1) * kMapColumnSpacing;
  const float h = (static_cast<float>(d.height) + 2) * kMapRowSpacing;
  // Pixels per world unit. A longer side of 1360 units gives 0.1 and 136 pixels; one of 400 would
  // allow 0.34 but is held at 0.25, giving 100 pixels.
  const float scale =
      std::min(static_cast<float>(kPreviewMaxSide) / std::max(w, h), kPreviewPerUnit);
  // A very long, narrow map could round its short side down to 0 pixels.
  const uint32_t pw = std::max(1u, static_cast<uint32_t>(w * scale));
  const uint32_t ph = std::max(1u, static_cast<uint32_t>(h * scale));
  ArgbImage image{pw, ph, std::vector<uint32_t>(size_t{pw} * ph)};
  for (uint32_t v = 0; v < ph; ++v)
    for (uint32_t u = 0; u < pw; ++u)
      image.pixels[u + size_t{pw} * v] =
          LandColour(land, (u + 0.5f) / scale, -(v + 0.5f) / scale, 3);
  return TgaBytes(image);
}

// Writes the section front to back: grid header, patches, height field, textures, parameters,
// trees and coast lines. The order is the format. *out is cleared only once the map has passed
// ValidateMap, and holds a usable section only when the result is true.
bool BuildPhysicPart(const MapDesc& d, Bytes* out, std::string* error) {
  if (!ValidateMap(d, error)) return false;
  const Land land(d);
  // Computed once and shared by the patches, the height field and the trees, so all three agree on
  // the ground.
  const std::vector<float> heights = Heights(land);
  out->clear();
  PutU32(*out, land.gridSide);
  PutU32(*out, land.gridSide);
  PutF32(*out, kMapColumnSpacing);
  PutF32(*out, kMapRowSpacing);
  PutF32(*out, kMapSeaLevel);
  PutU32(*out, land.patches);
  PutU32(*out, land.patches);
  Bytes vb, ib;
  // Patches are written column by column, with y running fastest.
  for (uint32_t x = 0; x < land.patches; ++x)
    for (uint32_t y = 0; y < land.patches; ++y) {
      PatchChunks(land, heights, x, y, &vb, &ib);
      PutBlob(*out, vb);
      PutBlob(*out, ib);
      PutU32(*out, 1);
      PutBlob(*out, PatchTexture(land, x, y));
    }
  PutBlob(*out, HeightFieldBlob(heights, land.samples));
  PutBlob(*out, NoiseTexture(0xFF2A5A8A, 0.08f, 11));  // water
  PutBlob(*out, NoiseTexture(0xFF1A3A60, 0.05f, 12));  // outer water
  PutBlob(*out, SkyTexture());
  PutBlob(*out, NoiseTexture(0xFF808080, 0.25f, 13));  // detail
  const Bytes params = ParameterBlock();
  // Catches a field added to or dropped from ParameterBlock, as the block is written without a
  // length.
  if (params.size() != Windows::kMapParamsSize) {
    if (error) *error = "internal: the parameter block has the wrong size";
    return false;
  }
  out->insert(out->end(), params.begin(), params.end());
  const Bytes forest = Vegetation(land, d, heights);
  // Trees and coast lines begin with their own counts, so they are appended without the byte
  // length PutBlob would add.
  out->insert(out->end(), forest.begin(), forest.end());
  const Bytes coast = SeaCoast(land, d);
  out->insert(out->end(), coast.begin(), coast.end());
  return true;
}

}  // namespace Tools
