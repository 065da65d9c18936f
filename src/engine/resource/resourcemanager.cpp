// The resource cache: loading by kind, descriptors, the collector, device
// broadcasts and the start-up precache.
#include "engine/resource/resourcemanager.h"

#include <cstring>
#include <memory>

#include "engine/base/hooks.h"
#include "engine/base/timer.h"
#include "engine/resource/datarchive.h"
#include "engine/resource/iniparser.h"
#include "engine/resource/precache.h"
#include "engine/sound/soundbuffer.h"
#include "platform/base/logging.h"
#include "platform/win32/textcase.h"

namespace Windows {

namespace {

// Keeps loaded resources in a cache by name and builds absent ones from the bytes the archive
// manager returns. GetResource looks in the first map; on a miss LoadResource takes the kind from
// the extension, fetches the bytes and passes them to the registered loader or a built-in class.
// Lifetime goes by reference count: a map entry holds one reference, and the collector erases aged
// entries that have no other. Loaders sit in a table shared by all caches, and must be registered
// before resources of their kinds are requested.
enResourceKindLoader gLoaders[EN_FILE_FRAMETEXTURE + 1];
enResourceManager* gEngineResources = nullptr;

constexpr size_t kCollectorLimit = 12000;
// Progress per precached name, about 0.23, so that 392 names add up to 90.
constexpr float kPrecacheSpan = 90.0f / 392.0f;
const char* const kSharedDescriptorName = "resources.ini";
const char* const kMissingTextureName = "scene_missing.tga";
constexpr unsigned long kMissingTextureType = 6;

const enResourceKindLoader* loaderFor(int kind) {
  if (kind < 0 || kind > EN_FILE_FRAMETEXTURE) return nullptr;
  const enResourceKindLoader& l = gLoaders[kind];
  // A loader counts only with both functions set; a half-filled one is treated as absent.
  return l.create && l.fill ? &l : nullptr;
}

// Destroys a resource that never left the loader.
void destroy(enResource* r) {
  delete r;
}

}  // namespace

enResourceManager* engineResources() {
  return gEngineResources;
}
void setEngineResources(enResourceManager* cache) {
  gEngineResources = cache;
}

void setResourceKindLoader(int fileKind, const enResourceKindLoader* loader) {
  if (fileKind < 0 || fileKind > EN_FILE_FRAMETEXTURE) return;
  // The loader is copied, so the caller's struct need not live on; null clears the kind.
  gLoaders[fileKind] = loader ? *loader : enResourceKindLoader{};
}

enResourceManager::enResourceManager(enFileSystemManager* files) : mFiles(files) {
  enResource* shared = nullptr;
  GetResource(kSharedDescriptorName, &shared, 0, true);
  // The reference from GetResource is kept here until the destructor releases it. A resource of
  // another class is given back at once and the pointer stays null.
  mSharedDescriptor = dynamic_cast<enIniFileParser*>(shared);
  if (shared && !mSharedDescriptor) shared->Release();
  // The collector compares its cursors with end() before moving them, so they must point into
  // their maps from the start.
  mCursor[0] = mMaps[0].begin();
  mCursor[1] = mMaps[1].begin();
}

enResourceManager::~enResourceManager() {
  // Cleared only when it names this cache, so engineResources does not return a destroyed object
  // and another installed cache is left alone.
  if (gEngineResources == this) gEngineResources = nullptr;
  SAFE_RELEASE(mSharedDescriptor);
  freeprecachedResources();
  mMaps[0].clear();
  mMaps[1].clear();
  SAFE_RELEASE(mMissingTexture);
}

int enResourceManager::GetTypeByFileName(char* name) {
  if (!name) return EN_FILE_UNKNOWN;
  char* dot = std::strrchr(name, '.');
  if (!dot) return EN_FILE_UNKNOWN;
  // Lowers the extension in the caller's own buffer, which must therefore be writable: "Rock.TGA"
  // becomes "Rock.tga" and gives EN_FILE_TEXTURE.
  Quarn::foldCaseInPlace(dot);
  struct Ext {
    const char* ext;
    int kind;
  };
  static const Ext kinds[] = {
      {".bmp", EN_FILE_TEXTURE},    {".jpg", EN_FILE_TEXTURE},      {".tga", EN_FILE_TEXTURE},
      {".dds", EN_FILE_TEXTURE},    {".smd", EN_FILE_STATICMESH},   {".fmd", EN_FILE_FRAMEMESH},
      {".fnt", EN_FILE_FONT},       {".txs", EN_FILE_SKIN},         {".rmd", EN_FILE_RIGIDMESH},
      {".ini", EN_FILE_DESCRIPTOR}, {".wav", EN_FILE_SOUND},        {".ogg", EN_FILE_SOUND},
      {".lua", EN_FILE_CONTAINER},  {".fat", EN_FILE_FRAMETEXTURE},
  };
  for (const Ext& e : kinds)
    if (std::strcmp(dot, e.ext) == 0) return e.kind;
  return EN_FILE_UNKNOWN;
}

HRESULT enResourceManager::GetResource(const char* name, enResource** out, unsigned long type,
                                       bool cache) {
  *out = nullptr;
  if (!name) return E_FAIL;
  auto hit = mMaps[0].find(name);
  if (hit != mMaps[0].end()) {
    hit->second->AddRef();
    *out = hit->second.get();
    return S_OK;
  }
  const HRESULT hr = LoadResource(Quarn::foldedCase(name).c_str(), type, out);
  // A failed texture load can come back with *out set to the missing texture. It is not cached
  // under this name, so the next request tries the file again.
  if (hr < 0) return hr;
  // The map takes a reference of its own beside the caller's. *out is null after a success when
  // the file's kind is unknown, and then nothing is cached.
  if (cache && *out) mMaps[0].emplace(name, boost::intrusive_ptr<enResource>(*out));
  return S_OK;
}

enIniFileParser* enResourceManager::FindIniFileForResource(const char* name) {
  if (mSharedDescriptor) {
    // The shared descriptor remembers its last section, and setSection accepts depth 0 only from
    // the top, so the depth is reset before each lookup.
    mSharedDescriptor->mCurrentDepth = -1;
    if (mSharedDescriptor->setSection(Quarn::foldedCase(name).c_str(), 0) == S_OK)
      return mSharedDescriptor;
  }
  enResource* found = nullptr;
  // The extension is added, not replaced: "rock.tga" looks for "rock.tga.ini". This parser comes
  // with a reference the caller must release; the shared one above does not.
  if (GetResource((std::string(name) + ".ini").c_str(), &found, 0, true) < 0 || !found)
    return nullptr;
  auto* parser = dynamic_cast<enIniFileParser*>(found);
  if (!parser) found->Release();
  return parser;
}

void enResourceManager::reportMissing(const std::string& name) {
  // insert reports true only for a new name, so each missing resource is logged once.
  if (mReportedMissing.insert(name).second)
    XSmartLog::WriteError("Resource not found [%s]", name.c_str());
}

HRESULT enResourceManager::LoadResource(const char* lowerName, unsigned long type,
                                        enResource** out) {
  *out = nullptr;
  if (enTimer* timer = engineTimer()) timer->resetHistory();

  std::string name = lowerName;
  const int kind = GetTypeByFileName(name.data());
  const enResourceKindLoader* loader = loaderFor(kind);
  // These kinds have a class to build without a registered loader; of the three, only a sound uses
  // a loader when there is one.
  const bool builtIn =
      kind == EN_FILE_DESCRIPTOR || kind == EN_FILE_CONTAINER || kind == EN_FILE_SOUND;
  if (kind != EN_FILE_UNKNOWN && !builtIn && !loader) {
    // A kind whose class is not part of this build fails like a missing file.
    reportMissing(name);
    return E_FAIL;
  }

  unsigned char* raw = nullptr;
  unsigned long size = 0;
  if (!mFiles || mFiles->FindResourceA(name.c_str(), &raw, &size) != S_OK) {
    // A missing descriptor is normal, as FindIniFileForResource probes for optional ones, so it is
    // not logged.
    if (kind != EN_FILE_DESCRIPTOR) reportMissing(name);
    return E_FAIL;
  }
  std::unique_ptr<unsigned char[]> bytes(raw);
  // A separate cursor is handed on by address, so moving it does not disturb the pointer that
  // bytes will delete.
  unsigned char* cursor = bytes.get();

  // Runs before fill, so the parameters are set when the data is read. With always, the resource
  // is also told, by a null, that it has no descriptor. Only a parser that is not the shared one
  // is released.
  auto withDescriptor = [&](enResource* r, bool always) {
    enIniFileParser* ini = FindIniFileForResource(name.c_str());
    if (ini || always) r->InitializeINIParams(ini);
    if (ini && ini != mSharedDescriptor) ini->Release();
  };

  switch (kind) {
    case EN_FILE_TEXTURE: {
      enResource* texture = loader->create();
      texture->setFileName(name.c_str());
      withDescriptor(texture, true);
      const HRESULT hr = loader->fill(texture, &cursor, size, type);
      if (hr < 0) {
        bytes.reset();
        destroy(texture);
        if (!mMissingTextureTried && name != kMissingTextureName) {
          // Set before the nested load, so the missing texture is tried once per cache and a
          // failure there cannot recurse.
          mMissingTextureTried = true;
          if (LoadResource(kMissingTextureName, kMissingTextureType, &mMissingTexture) < 0 ||
              !mMissingTexture) {
            XSmartLog::WriteError("Didn't load default texture!");
            SAFE_RELEASE(mMissingTexture);
          }
        }
        if (mMissingTexture) {
          // One reference stays with the cache and this one is the caller's. The error code is
          // still returned, so a caller has to look at *out as well as the result.
          mMissingTexture->AddRef();
          *out = mMissingTexture;
        }
        return hr;
      }
      *out = texture;
      return S_OK;
    }
    case EN_FILE_STATICMESH:
    case EN_FILE_FRAMEMESH:
    case EN_FILE_RIGIDMESH:
    case EN_FILE_FONT:
    case EN_FILE_SKIN: {
      enResource* r = loader->create();
      r->setFileName(name.c_str());
      // Fonts and skins are loaded without looking for a descriptor.
      if (kind == EN_FILE_STATICMESH || kind == EN_FILE_FRAMEMESH || kind == EN_FILE_RIGIDMESH)
        withDescriptor(r, false);
      const HRESULT hr = loader->fill(r, &cursor, size, type);
      if (hr < 0) {
        destroy(r);
        return hr;
      }
      *out = r;
      return S_OK;
    }
    case EN_FILE_DESCRIPTOR: {
      auto* parser = new enIniFileParser(bytes.get(), size);
      parser->setFileName(name.c_str());
      *out = parser;
      return S_OK;
    }
    case EN_FILE_SOUND:
    case EN_FILE_FRAMETEXTURE: {
      // A sound or frame list whose data is bad is refused, not cached.
      enResource* r = loader ? loader->create() : new enSoundBuffer;
      r->setFileName(name.c_str());
      // The cast is valid because without a loader the object was created above as an
      // enSoundBuffer.
      const HRESULT hr = loader ? loader->fill(r, &cursor, size, type)
                                : static_cast<enSoundBuffer*>(r)->CreateFromMemory(
                                      &cursor, size, static_cast<EN_SOUND_TYPE>(type));
      if (hr < 0) {
        XSmartLog::WriteError("Resource not loaded [%s]", name.c_str());
        destroy(r);
        return hr;
      }
      *out = r;
      return S_OK;
    }
    case EN_FILE_CONTAINER: {
      auto* container = new enResourceFileContainer;
      container->setFileName(name.c_str());
      container->CreateFromMemory(&cursor, size);
      *out = container;
      return S_OK;
    }
    default:
      // The file exists but its extension is unknown: success with *out left null.
      return S_OK;
  }
}

HRESULT enResourceManager::reloadResource(enResource* resource) {
  if (!resource || !resource->mFileName) return S_OK;
  std::string name = resource->mFileName;
  const int kind = GetTypeByFileName(name.data());
  if (kind != EN_FILE_TEXTURE && kind != EN_FILE_CONTAINER) {
    QN_assert_failed("0 && \"Reloading implemented only for textures!!!\"",
                     "Original_Source/cpp/enResourceManager", 305);
    return S_OK;
  }
  unsigned char* raw = nullptr;
  unsigned long size = 0;
  // A file that is gone leaves the resource as it is.
  if (!mFiles || mFiles->FindResourceA(name.c_str(), &raw, &size) != S_OK) return E_FAIL;
  std::unique_ptr<unsigned char[]> bytes(raw);
  unsigned char* cursor = bytes.get();
  if (kind == EN_FILE_TEXTURE) {
    const enResourceKindLoader* loader = loaderFor(kind);
    if (!loader) return E_FAIL;
    // Fills the existing object again, so pointers held elsewhere stay valid.
    const HRESULT hr = loader->fill(resource, &cursor, size, 0);
    if (hr < 0) return hr;
  } else if (auto* container = dynamic_cast<enResourceFileContainer*>(resource)) {
    container->CreateFromMemory(&cursor, size);
  }
  return S_OK;
}

// Each map is walked by a cursor that keeps its place between calls, so successive passes go round
// the whole map. Looking at an entry costs one step and erasing one costs removalCost steps, until
// the budget is spent.
void enResourceManager::remove_unused(const enCollectorPass& pass) {
  const float now = enTimer::m_lastFrameTime;
  for (int m = 0; m < 2; ++m) {
    Map& map = mMaps[m];
    size_t budget = pass.budget[m];
    size_t cost = pass.removalCost[m];
    if (map.size() < budget) budget = map.size();
    if (map.size() > kCollectorLimit) {
      // Above the limit the budget covers at least the excess and erasing costs one step: 12500
      // entries give a budget of 500 or more.
      budget = std::max(budget, map.size() - kCollectorLimit);
      cost = 1;
    }
    Map::iterator& cursor = mCursor[m];
    for (size_t steps = 0; steps < budget && !map.empty();) {
      // The cursor can be at end() after the last entry was erased, so that is tested before
      // std::next may be applied.
      if (cursor == map.end() || std::next(cursor) == map.end()) {
        cursor = map.begin();
      } else {
        ++cursor;
      }
      const enResource* r = cursor->second.get();
      // A count of 1 is the map's own reference, so nobody else holds the resource.
      if (r->mRefCount == 1 && now - r->mLastUse > pass.age[m]) {
        cursor = map.erase(cursor);
        steps += cost;
      } else {
        steps += 1;
      }
    }
  }
}

void enResourceManager::RemoveUnused() {
  // The first map gets one look per call. The second gets 100 steps at 2 per removal, so between
  // 50 and 100 looks when it is large enough.
  remove_unused({{180.0f, 1.0f}, {1, 100}, {10, 2}});
}

void enResourceManager::flushUnused() {
  // With an age of -1 even a resource used in this frame qualifies, since 0 > -1, so the reference
  // count alone decides.
  remove_unused({{-1.0f, -1.0f}, {5000, 5000}, {1, 1}});
}

template <class Call>
HRESULT enResourceManager::broadcast(Call call) {
  // The first failure ends the walk, and the resources after it are not called.
  for (Map& map : mMaps)
    for (auto& [name, resource] : map)
      if (call(resource.get()) < 0) return E_FAIL;
  return S_OK;
}

HRESULT enResourceManager::grDestroyDeviceObjects(int flag) {
  return broadcast([flag](enResource* r) { return r->grDestroyDeviceObjects(flag); });
}
HRESULT enResourceManager::grCreateDeviceObjects(int flag) {
  return broadcast([flag](enResource* r) { return r->grCreateDeviceObjects(flag); });
}
HRESULT enResourceManager::grReleaseDeviceObjects() {
  return broadcast([](enResource* r) { return r->grReleaseDeviceObjects(); });
}
HRESULT enResourceManager::grRestoreDeviceObjects() {
  return broadcast([](enResource* r) { return r->grRestoreDeviceObjects(); });
}

void enResourceManager::resizeTextures() {
  reloadResourcesByType(EN_RESOURCE_TEXTURE);
}

void enResourceManager::reloadResourcesByType(EN_RESOURCETYPE tag) {
  // Results are ignored, so one failed reload does not keep the others from being tried.
  for (auto& [name, resource] : mMaps[0])
    if (resource->mKind == tag) reloadResource(resource.get());
}

// The static_cast relies on mKind, so a resource with this tag must be an enSoundBuffer, also when
// a registered loader created it.
void enResourceManager::applySoundVolumes() {
  for (auto& [name, resource] : mMaps[0])
    if (resource->mKind == EN_RESOURCE_SOUNDBUFFER)
      static_cast<enSoundBuffer*>(resource.get())->applyVolume();
}

void enResourceManager::reApplySoundVolumes() {
  for (auto& [name, resource] : mMaps[0])
    if (resource->mKind == EN_RESOURCE_SOUNDBUFFER)
      static_cast<enSoundBuffer*>(resource.get())->reApplyVolume();
}

void enResourceManager::precacheResources(const std::function<bool()>& stop) {
  const auto& report = installedEngineHooks().precacheProgress;
  float progress = 0.0f;
  for (int i = 0; precache_names[i][0]; ++i) {
    if (stop && stop()) return;
    enResource* r = nullptr;
    GetResource(precache_names[i], &r, 0, true);
    // The pointer is tested, not the result, because a failed texture may still hand over a
    // reference to the missing texture. Holding these references keeps the collector off until
    // freeprecachedResources.
    if (r) mPrecached.push_back(r);
    // Reported before the step is added, so the first name reports 0; the sixth has 5 * 0.23 =
    // 1.15 and reports 1.
    if (report) report(static_cast<int>(progress));
    progress += kPrecacheSpan;
  }
}

void enResourceManager::freeprecachedResources() {
  for (enResource* r : mPrecached) r->Release();
  // Emptying the list makes a second call harmless; the destructor calls this too.
  mPrecached.clear();
}

}  // namespace Windows
