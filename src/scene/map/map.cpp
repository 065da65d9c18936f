// The 3D map: reading the physical section of a ".map" file into patches,
// height field, textures, parameters, vegetation and coast lines, and
// refreshing its textures in place.
#include "scene/map/map.h"

#include <bit>
#include <cmath>
#include <string>
#include <utility>

#include "engine/base/timer.h"
#include "engine/device/buffers.h"
#include "engine/device/texture.h"
#include "platform/base/logging.h"
#include "rules/board/mapfile.h"
#include "rules/data/stream.h"
#include "scene/map/mappatch.h"
#include "ui/core/xwin.h"

namespace Windows {

namespace {

constexpr const char* kMapAssertFile = "Original_Source/cpp/enMap";
// The smallest patch record: two empty buffer chunks with their size words,
// a texture count and one empty texture blob.
constexpr uint32_t kMinPatchRecord = 4 + kBufferChunkHeader + 4 + kBufferChunkHeader + 4 + 4;
// The largest grid side in hexes a section may name.
constexpr uint32_t kMaxGridSide = 1u << 16;

}  // namespace

// Reads a section front to back, never past the bytes it was given; the
// first failure is kept and every later read fails.
class enMapSectionReader {
 public:
  // A negative byte count is treated as nothing to read, so the first word then fails.
  enMapSectionReader(XStream* stream, long available)
      : mStream(stream), mLeft(available > 0 ? static_cast<uint64_t>(available) : 0) {}

  bool failed() const { return mError != nullptr; }
  const char* error() const { return mError ? mError : ""; }
  uint64_t left() const { return mLeft; }
  uint64_t consumed() const { return mConsumed; }

  // Returns false so that a caller can record the reason and leave in one statement. A later
  // failure does not replace the first reason, which is the one that gets logged.
  bool fail(const char* why) {
    if (!mError) mError = why;
    return false;
  }
  bool bytes(void* out, uint64_t n) {
    if (mError) return false;
    // The budget is tested before the stream is touched, so a bad size cannot read into whatever
    // follows the section.
    if (n > mLeft) return fail("the section is cut short");
    if (n && !mStream->Read(out, static_cast<int>(n))) return fail("the section cannot be read");
    advance(n);
    return true;
  }
  bool skip(uint64_t n) {
    if (mError) return false;
    if (n > mLeft) return fail("the section is cut short");
    // Seek reports success with 0, unlike Read, whose result is true on success.
    if (n && mStream->Seek(static_cast<long>(n), XSEEK_CURRENT) != 0)
      return fail("the section cannot be read");
    advance(n);
    return true;
  }
  bool word(uint32_t* v) {
    BYTE b[4];
    // On failure the target keeps its old value, which is why callers set their counts to 0 first.
    if (!bytes(b, 4)) return false;
    *v = GetLE<DWORD>(b);
    return true;
  }
  bool real(float* v) {
    BYTE b[4];
    if (!bytes(b, 4)) return false;
    *v = GetLE<float>(b);
    return true;
  }
  bool reals(float* v, int n) {
    for (int i = 0; i < n; ++i)
      if (!real(v + i)) return false;
    return true;
  }
  // A count word whose items of itemSize bytes must fit in what is left.
  bool count(uint32_t* n, uint64_t itemSize, const char* why) {
    if (!word(n)) return false;
    // Widened to 64 bits before multiplying: 0x40000000 items of 4 bytes would wrap to 0 in 32
    // bits and pass. Passing this test also limits what callers allocate from the count.
    if (uint64_t{*n} * itemSize > mLeft) return fail(why);
    return true;
  }
  // A size word checked against the read buffer's size and what is left.
  bool blobSize(uint32_t* size) {
    if (!word(size)) return false;
    // Tested before the remaining bytes, so an oversized blob is reported as such even when the
    // section is also too short for it.
    if (*size > kMapReadBufferSize) {
      QN_assert_failed("item_size <= buf.size()", kMapAssertFile, __LINE__);
      return fail("a blob is larger than the read buffer");
    }
    if (*size > mLeft) return fail("the section is cut short");
    return true;
  }
  // A size word and its blob, read into buffer.
  bool blob(std::vector<BYTE>& buffer, uint32_t* size) {
    if (!blobSize(size)) return false;
    // The buffer grows but does not shrink, and bytes of an earlier, longer blob may follow the
    // new one. Callers have to go by size and not by buffer.size().
    if (buffer.size() < *size) buffer.resize(*size);
    return bytes(buffer.data(), *size);
  }
  bool skipBlob() {
    uint32_t size = 0;
    return blobSize(&size) && skip(size);
  }
  // Back to where the reader started (for a second pass).
  bool rewind() {
    // The seek is relative, so the section may start anywhere in the stream. An error recorded
    // earlier is not cleared, and the result is then false.
    if (mConsumed && mStream->Seek(-static_cast<long>(mConsumed), XSEEK_CURRENT) != 0)
      return fail("the section cannot be read");
    mLeft += mConsumed;
    mConsumed = 0;
    return !mError;
  }

 private:
  // Called once the stream has moved, so that mLeft and mConsumed together stay equal to the
  // starting budget; rewind depends on that sum.
  void advance(uint64_t n) {
    mLeft -= n;
    mConsumed += n;
  }

  XStream* mStream;
  uint64_t mLeft;
  uint64_t mConsumed = 0;
  // Null until something fails. The text is not copied, so it has to outlive the reader; the
  // callers here pass string literals.
  const char* mError = nullptr;
};

namespace {

enTexture* textureFromBlob(std::vector<BYTE>& buffer, uint32_t size, EN_TEXTURE_TYPE type,
                           const char* what) {
  // A separate pointer is handed over because the loader takes its address; the buffer's own start
  // is not exposed to change.
  unsigned char* at = buffer.data();
  HRESULT hr = 0;
  // A texture that cannot be made is logged and returned as null, and loading goes on without it.
  // Only damage to the section's structure refuses the map.
  enTexture* t = CreateResourceTextureFromMemory(type, &at, size, &hr);
  if (!t)
    XSmartLog::WriteError("Map: the %s texture cannot be made (0x%08x)", what,
                          static_cast<unsigned>(hr));
  return t;
}

void rebuildTexture(enTexture* texture, std::vector<BYTE>& buffer, uint32_t size,
                    EN_TEXTURE_TYPE type, const char* what) {
  if (!texture) return;
  unsigned char* at = buffer.data();
  // The image is replaced inside the existing texture object, so holders of the pointer need no
  // update.
  const HRESULT hr = texture->CreateFromMemory(&at, size, type);
  if (hr < 0)
    XSmartLog::WriteError("Map: the %s texture cannot be rebuilt (0x%08x)", what,
                          static_cast<unsigned>(hr));
}

void readMaterial(const BYTE* p, D3DMATERIAL8* m) {
  // Each colour is filled as four adjacent floats starting at its r member. The record holds the
  // colours at bytes 0, 16, 32 and 48 and the power at 64; the blue of Ambient, for example, is at
  // 16 + 8 = 24.
  float* out[] = {&m->Diffuse.r, &m->Ambient.r, &m->Specular.r, &m->Emissive.r};
  for (int c = 0; c < 4; ++c)
    for (int k = 0; k < 4; ++k) out[c][k] = GetLE<float>(p + 16 * c + 4 * k);
  m->Power = GetLE<float>(p + 64);
}

bool finitePositive(float f) {
  return std::isfinite(f) && f > 0.0f;
}

}  // namespace

enMap::~enMap() {
  clear();
}

void enMap::clear() {
  SAFE_RELEASE(mWaterTexture);
  SAFE_RELEASE(mOuterWaterTexture);
  SAFE_RELEASE(mSkyTexture);
  SAFE_RELEASE(mDetailTexture);
  SAFE_RELEASE(mHeightField);
  mRivers.clear();
  mSeaCoast.clear();
  mVegetation.clear();
  // The table holds plain pointers that the map owns, so the patches have to be deleted before the
  // table is emptied. Null entries, left by a load that stopped early, are harmless to delete.
  const int n = mPatches.GetWidth() * mPatches.GetHeight();
  for (int k = 0; k < n; ++k) {
    delete mPatches.GetData()[k];
    mPatches.GetData()[k] = nullptr;
  }
  mPatches.resize(0, 0);
}

// Exchanges what two maps own without copying it. A member that readSection fills has to be listed
// here too, or its new value is lost with the staged map in LoadFrom.
void enMap::swap(enMap& o) {
  std::swap(mGridWidth, o.mGridWidth);
  std::swap(mGridHeight, o.mGridHeight);
  // The table has no swap of its own: move it through a copy of pointers.
  myTable<enMapPatch*> mine = mPatches;
  // Only pointers are copied, and after the next line each patch is again in exactly one table, so
  // clear deletes it once.
  mPatches = o.mPatches;
  o.mPatches = mine;
  std::swap(mHeightField, o.mHeightField);
  std::swap(mColumnSpacing, o.mColumnSpacing);
  std::swap(mRowSpacing, o.mRowSpacing);
  std::swap(mSeaLevel, o.mSeaLevel);
  std::swap(mSeaCoast, o.mSeaCoast);
  std::swap(mRivers, o.mRivers);
  std::swap(mVegetation, o.mVegetation);
  std::swap(mLightColour, o.mLightColour);
  std::swap(mLightDirection, o.mLightDirection);
  std::swap(mLightColours, o.mLightColours);
  std::swap(mLandMaterial, o.mLandMaterial);
  std::swap(mWaterMaterial, o.mWaterMaterial);
  std::swap(mBackground, o.mBackground);
  std::swap(mSkyTexture, o.mSkyTexture);
  std::swap(mDetailTexture, o.mDetailTexture);
  std::swap(mWaterTexture, o.mWaterTexture);
  std::swap(mOuterWaterTexture, o.mOuterWaterTexture);
  // Patches keep a pointer to their map, which still names the other one after the exchange. In
  // LoadFrom that other map is a local about to be destroyed, so the pointers must be set anew.
  for (enMap* m : {this, &o}) {
    const int n = m->mPatches.GetWidth() * m->mPatches.GetHeight();
    for (int k = 0; k < n; ++k)
      if (m->mPatches.GetData()[k]) m->mPatches.GetData()[k]->setMap(m);
  }
}

namespace {

// The bytes an open file stream holds from its position; -1 without a file.
long bytesLeft(MyFileStream* stream) {
  if (!stream || !stream->IsOpen()) return -1;
  const long at = stream->Tell();
  const long size = stream->Size();
  // A position at or past the end, or a failed Tell, gives 0 bytes. The stream then counts as
  // present, and the reader reports the section as cut short.
  return at >= 0 && size > at ? size - at : 0;
}

}  // namespace

bool enMap::Load(MyFileStream* stream) {
  const long left = bytesLeft(stream);
  if (left < 0) {
    XSmartLog::WriteError("Map: the 3D part is refused: no stream");
    return false;
  }
  return LoadFrom(stream, left);
}

bool enMap::reLoad(MyFileStream* stream) {
  const long left = bytesLeft(stream);
  if (left < 0) {
    XSmartLog::WriteError("Map: the 3D part is not reloaded: no stream");
    return false;
  }
  return reLoadFrom(stream, left);
}

bool enMap::readHead(enMapSectionReader& r, uint32_t* columns, uint32_t* rows) {
  // The results are not tested one by one: after a failure the reader refuses every later read, so
  // the single check below covers all seven.
  r.word(&mGridWidth);
  r.word(&mGridHeight);
  r.real(&mColumnSpacing);
  r.real(&mRowSpacing);
  r.real(&mSeaLevel);
  r.word(columns);
  r.word(rows);
  if (r.failed()) return false;
  // This runs before any value is used, as the sizes and spacings feed the extents and later
  // divisions.
  if (mGridWidth == 0 || mGridHeight == 0 || mGridWidth > kMaxGridSide ||
      mGridHeight > kMaxGridSide)
    return r.fail("the grid size is out of range");
  // Hex conversions divide by the spacings, so these must be above 0. The sea level may be 0 or
  // negative and only has to be finite.
  if (!finitePositive(mColumnSpacing) || !finitePositive(mRowSpacing) || !std::isfinite(mSeaLevel))
    return r.fail("the spacings or the sea level are not usable numbers");
  return true;
}

bool enMap::LoadFrom(XStream* stream, long available) {
  enMapSectionReader r(stream, available);
  // Everything is read into a separate map first, so a refused section leaves the current one as
  // it was. After the swap, staged holds the old contents and frees them on leaving.
  enMap staged;
  if (!staged.readSection(r)) {
    XSmartLog::WriteError("Map: the 3D part is refused: %s", r.error());
    return false;
  }
  swap(staged);
  // Borders built on the new land share no offsets with the old one.
  clearBorderOffsets();
  return true;
}

// Reads the section strictly in file order, and later parts lean on earlier ones: cell spacings
// need the head's extents, and coast lines need the height field. On failure, what was read so far
// stays in this map for its destructor to free.
bool enMap::readSection(enMapSectionReader& r) {
  uint32_t columns = 0, rows = 0;
  if (!readHead(r, &columns, &rows)) return false;
  if (columns != rows || columns == 0 || columns > kMapMaxPatchSide ||
      !std::has_single_bit(columns))
    return r.fail("the patch grid is not square with a power-of-two side");
  // Done before the table is sized, so a short section cannot ask for a large grid.
  if (uint64_t{columns} * rows * kMinPatchRecord > r.left())
    return r.fail("the patch grid does not fit in the section");
  mPatches.resize(static_cast<int>(columns), static_cast<int>(rows));
  // An early return leaves part of the grid unread, and clear deletes every entry, so unread
  // entries must be null.
  mPatches.fill(nullptr);

  std::vector<BYTE> buffer;
  XWin::UpdateProgressBar(20);
  const float started = enTimer::TimerCommand(TIMER_GETAPPTIME);
  // Patches are stored column by column, with y running fastest. walkReload has to follow the same
  // order.
  for (uint32_t x = 0; x < columns; ++x) {
    for (uint32_t y = 0; y < rows; ++y) {
      uint32_t size = 0;
      if (!r.blob(buffer, &size)) return false;
      unsigned char* at = buffer.data();
      enVertexBuffer* vb = CreateResourceVBFromMemory(&at, size);
      if (!vb) return r.fail("a patch's vertex buffer is not a valid chunk");
      if (!r.blob(buffer, &size)) {
        // No patch owns the vertex buffer yet, so this path must release it itself, as must the
        // failed index buffer below.
        vb->Release();
        return false;
      }
      at = buffer.data();
      enIndexBuffer* ib = CreateResourceIBFromMemory(&at, size);
      if (!ib) {
        vb->Release();
        return r.fail("a patch's index buffer is not a valid chunk");
      }
      std::vector<enTexture*> textures;
      uint32_t k = 0;
      // Each texture takes at least its 4-byte size word, which gives the smallest space the count
      // may claim.
      bool ok = r.count(&k, 4, "a patch's texture count does not fit in the section");
      if (ok && (k == 0 || k > kMapMaxPatchTextures))
        ok = r.fail("a patch's texture count is out of range");
      if (ok) {
        // All k slots exist, but only the first blob is turned into a texture. The others are
        // stepped over to keep the reader in place, and their slots stay null.
        textures.assign(k, nullptr);
        ok = r.blob(buffer, &size);
        if (ok) textures[0] = textureFromBlob(buffer, size, kPatchTextureType, "patch");
        for (uint32_t t = 1; ok && t < k; ++t) ok = r.skipBlob();
      }
      // The patch owns what it was given, also when the record failed.
      mPatches(static_cast<int>(x), static_cast<int>(y)) =
          new enMapPatch(vb, ib, textures, x, y, this);
      // Tested only after the patch exists, so that the buffers and the texture already have an
      // owner when the load stops.
      if (!ok) return false;
    }
    // The patches take the bar from 20 towards 80: with 4 columns it shows 20, 35, 50 and 65.
    XWin::UpdateProgressBar(
        static_cast<int>(60.0f / static_cast<float>(columns) * static_cast<float>(x) + 20.0f));
  }
  const float finished = enTimer::TimerCommand(TIMER_GETAPPTIME);
  XSmartLog::WriteDebug("Loading Map : %d", static_cast<int>((finished - started) * 1000.0f));

  uint32_t size = 0;
  if (!r.blob(buffer, &size)) return false;
  // Stored in the member before it is filled, so a refused blob needs no cleanup here; clear
  // releases the field.
  mHeightField = new enHMap;
  if (mHeightField->CreateFromMemory(buffer.data(), size) != S_OK)
    return r.fail("the height field is not valid");
  // Has to follow CreateFromMemory, which sets the width and height and refuses 0 for either, so
  // the division is sound. getN reads these spacings.
  mHeightField->mCellSpacingX = 2.0f * extentX() / static_cast<float>(mHeightField->width());
  mHeightField->mCellSpacingZ = 2.0f * extentZ() / static_cast<float>(mHeightField->height());
  mHeightField->modifyGeometry();

  struct Named {
    enTexture** slot;
    EN_TEXTURE_TYPE type;
    const char* what;
  };
  // The order of the entries is the order of the blobs in the section.
  const Named named[] = {{&mWaterTexture, kWaterTextureType, "water"},
                         {&mOuterWaterTexture, kWaterTextureType, "outer water"},
                         {&mSkyTexture, kWaterTextureType, "sky"},
                         {&mDetailTexture, kDetailTextureType, "detail"}};
  for (const Named& n : named) {
    if (!r.blob(buffer, &size)) return false;
    *n.slot = textureFromBlob(buffer, size, n.type, n.what);
  }
  if (!LoadParams(r)) return false;
  // Patches were built before the land material and the detail texture had been read, so both are
  // handed out now. Every entry is set at this point, which is why there is no null test.
  for (int x = 0; x < patchColumns(); ++x)
    for (int y = 0; y < patchRows(); ++y) {
      enMapPatch* p = patch(x, y);
      p->ShadingGroup.material = mLandMaterial;
      // The pass groups are optional; when present, the first three take the same material.
      if (p->PassShadingGroups)
        for (int k = 0; k < 3; ++k) p->PassShadingGroups[k].material = mLandMaterial;
      p->setDetailTexture(mDetailTexture);
    }
  if (!LoadForest(r) || !LoadSeaCoast(r, &mSeaCoast)) return false;
  XWin::UpdateProgressBar(90);
  return true;
}

bool enMap::LoadParams(enMapSectionReader& r) {
  // The block is read whole and its fields are picked by offset, so the order of the lines below
  // does not matter.
  BYTE block[kMapParamsSize];
  if (!r.bytes(block, sizeof block)) return false;
  for (int k = 0; k < 4; ++k) mLightColour[k] = GetLE<float>(block + kMapParamLightColour + 4 * k);
  for (int k = 0; k < 3; ++k)
    mLightDirection[k] = GetLE<float>(block + kMapParamLightDirection + 4 * k);
  readMaterial(block + kMapParamLightColours, &mLightColours);
  readMaterial(block + kMapParamLandMaterial, &mLandMaterial);
  readMaterial(block + kMapParamWaterMaterial, &mWaterMaterial);
  for (int k = 0; k < 4; ++k) mBackground[k] = GetLE<float>(block + kMapParamBackground + 4 * k);
  return true;
}

bool enMap::LoadForest(enMapSectionReader& r) {
  uint32_t n = 0;
  if (!r.count(&n, kPlacementSize, "the vegetation count does not fit in the section"))
    return false;
  // The count check above bounds this allocation by the bytes left. Filling a local list keeps the
  // old vegetation when a record fails.
  std::vector<enEffectPersistentInstance> placements(n);
  for (enEffectPersistentInstance& p : placements) {
    BYTE record[kPlacementSize];
    if (!r.bytes(record, sizeof record)) return false;
    p.type = GetLE<DWORD>(record);
    p.position =
        D3DXVECTOR3(GetLE<float>(record + 4), GetLE<float>(record + 8), GetLE<float>(record + 12));
    // The type and position take the first four words, 16 bytes; the rest are kept as raw words
    // without being interpreted.
    for (uint32_t k = 0; k < kPlacementWords - 4; ++k)
      p.words[k] = GetLE<DWORD>(record + 16 + 4 * k);
  }
  mVegetation = std::move(placements);
  return true;
}

// Also reads the rivers, which have the same format. Needs the head and the height field in place,
// because points are scaled by the extents and set on the land.
bool enMap::LoadSeaCoast(enMapSectionReader& r, std::list<enMapLine>* into) {
  uint32_t lines = 0;
  if (!r.count(&lines, 4, "the line count does not fit in the section")) return false;
  std::list<enMapLine> read;
  for (uint32_t l = 0; l < lines; ++l) {
    uint32_t points = 0;
    if (!r.count(&points, kCoastPointSize, "a line's point count does not fit in the section"))
      return false;
    enMapLine line;
    for (uint32_t k = 0; k < points; ++k) {
      float p[3];
      if (!r.reals(p, 3)) return false;
      // Points are stored as shares of the map's extents. The stored middle value is read but not
      // used; the height comes from getLandLevel, so a line over water lies just above the sea.
      const float x = p[0] * extentX(), z = p[2] * extentZ();
      line.emplace_back(x, getLandLevel(x, z), z);
    }
    read.push_back(std::move(line));
  }
  // Lines are added to the list only once all of them have been read, so a failure leaves it
  // unchanged. Lines already there stay in front.
  into->splice(into->end(), read);
  return true;
}

bool enMap::LoadRivers(XStream* stream, long available) {
  enMapSectionReader r(stream, available);
  // Adds to mRivers and does not replace it, so a second call without clear keeps the earlier
  // rivers as well.
  if (!LoadSeaCoast(r, &mRivers)) {
    XSmartLog::WriteError("Map: the rivers are refused: %s", r.error());
    return false;
  }
  return true;
}

bool enMap::reLoadFrom(XStream* stream, long available) {
  enMapSectionReader r(stream, available);
  // The first pass only checks; the second rebuilds.
  for (const bool apply : {false, true}) {
    // Both passes share one reader, so the second has to return to the start of the section. A cut
    // or malformed section is found in the first pass, before any texture has been touched.
    if (apply && !r.rewind()) break;
    if (!walkReload(r, apply)) break;
    if (apply) return true;
  }
  XSmartLog::WriteError("Map: the 3D part is not reloaded: %s", r.error());
  return false;
}

bool enMap::walkReload(enMapSectionReader& r, bool apply) {
  // The head goes into a temporary map, so the checking pass changes nothing here; its values are
  // copied over only when applying.
  enMap head;
  uint32_t columns = 0, rows = 0;
  if (!head.readHead(r, &columns, &rows)) return false;
  if (apply) {
    mGridWidth = head.mGridWidth;
    mGridHeight = head.mGridHeight;
    mColumnSpacing = head.mColumnSpacing;
    mRowSpacing = head.mRowSpacing;
    mSeaLevel = head.mSeaLevel;
  }
  std::vector<BYTE> buffer;
  uint32_t size = 0;
  for (int x = 0; x < patchColumns(); ++x)
    for (int y = 0; y < patchRows(); ++y) {
      // The vertex and index buffers are passed over: a reload refreshes textures and head values
      // but keeps the patches' geometry.
      if (!r.skipBlob() || !r.skipBlob()) return false;
      uint32_t k = 0;
      if (!r.count(&k, 4, "a patch's texture count does not fit in the section")) return false;
      if (k == 0 || k > kMapMaxPatchTextures)
        return r.fail("a patch's texture count is out of range");
      if (apply) {
        if (!r.blob(buffer, &size)) return false;
        enMapPatch* p = patch(x, y);
        // Only the first texture is rebuilt, matching readSection, which makes no others. A patch
        // whose first texture could not be made stays without one, as rebuildTexture ignores null.
        if (p && !p->textures().empty())
          rebuildTexture(p->textures()[0], buffer, size, kPatchTextureType, "patch");
      } else if (!r.skipBlob()) {
        return false;
      }
      for (uint32_t t = 1; t < k; ++t)
        if (!r.skipBlob()) return false;
    }
  // Steps over the height field, which keeps the samples it was loaded with.
  if (!r.skipBlob()) return false;
  // In the order of the section. The walk ends after the sky, so the detail texture, parameters,
  // vegetation and coast lines are neither checked nor changed by a reload.
  enTexture* slots[] = {mWaterTexture, mOuterWaterTexture, mSkyTexture};
  const char* names[] = {"water", "outer water", "sky"};
  for (int k = 0; k < 3; ++k) {
    if (!apply) {
      if (!r.skipBlob()) return false;
      continue;
    }
    if (!r.blob(buffer, &size)) return false;
    rebuildTexture(slots[k], buffer, size, kWaterTextureType, names[k]);
  }
  return true;
}

void enMap::Draw() {
  for (int x = 0; x < patchColumns(); ++x)
    for (int y = 0; y < patchRows(); ++y)
      if (enMapPatch* p = patch(x, y)) p->Draw();
}

}  // namespace Windows
