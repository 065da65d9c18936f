// The resource cache: turns a file name into a resource (found through the
// archive manager, made by the file's kind, given its descriptor), keeps it
// under the name as spelled, and drops what nobody has used for a while.
#pragma once

#include <boost/intrusive_ptr.hpp>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/base/resource.h"

namespace Windows {

class enFileSystemManager;
class enIniFileParser;

// File kinds, by extension.
enum EN_FILE_KIND : int {
  EN_FILE_UNKNOWN = 0,
  EN_FILE_TEXTURE = 3,
  EN_FILE_STATICMESH = 4,
  EN_FILE_FRAMEMESH = 5,
  EN_FILE_FONT = 7,
  EN_FILE_SKIN = 8,
  EN_FILE_RIGIDMESH = 9,
  EN_FILE_DESCRIPTOR = 10,
  EN_FILE_SOUND = 11,
  EN_FILE_CONTAINER = 12,
  EN_FILE_FRAMETEXTURE = 13,
};

// How the cache makes the resource of one file kind whose class lives
// elsewhere in the engine: create returns a new object (count 1, its kind
// tag set); fill loads it from the file's bytes. A kind without a loader
// fails like a missing file.
struct enResourceKindLoader {
  using Fill = HRESULT (*)(enResource* resource, unsigned char** cursor, unsigned long size,
                           unsigned long type);
  enResource* (*create)() = nullptr;
  Fill fill = nullptr;
};
void setResourceKindLoader(int fileKind, const enResourceKindLoader* loader);

// The collector's settings for one call; element i belongs to map i.
struct enCollectorPass {
  float age[2];
  unsigned budget[2];
  unsigned removalCost[2];
};

class enResourceManager {
 public:
  using Map = std::map<std::string, boost::intrusive_ptr<enResource>>;

  // Loads "resources.ini" as the shared descriptor. The archive manager
  // must outlive the cache.
  explicit enResourceManager(enFileSystemManager* files);
  enResourceManager(const enResourceManager&) = delete;
  enResourceManager& operator=(const enResourceManager&) = delete;
  virtual ~enResourceManager();

  // The cached resource under name exactly as spelled, else loaded from the
  // lower-cased name and, when cache is set, entered. *out carries one
  // reference for the caller (it may be the missing-texture placeholder
  // alongside a failure code).
  HRESULT GetResource(const char* name, enResource** out, unsigned long type, bool cache);
  // Loads from the file without looking at the cache.
  HRESULT LoadResource(const char* lowerName, unsigned long type, enResource** out);
  // Loads a texture's or file container's file again into the same object.
  HRESULT reloadResource(enResource* resource);
  // The file kind of the name's extension; lower-cases the extension in place.
  static int GetTypeByFileName(char* name);
  // The shared descriptor positioned in the name's section (no new
  // reference), else "<name>.ini" with one reference, else null.
  enIniFileParser* FindIniFileForResource(const char* name);

  HRESULT grDestroyDeviceObjects(int flag);
  HRESULT grCreateDeviceObjects(int flag);
  HRESULT grReleaseDeviceObjects();
  HRESULT grRestoreDeviceObjects();

  void remove_unused(const enCollectorPass& pass);
  // One entry of the main map per call; unused for 180 s goes.
  void RemoveUnused();
  // Every unused entry it looks at goes, up to 5000 per map.
  void flushUnused();

  // applyVolume or reApplyVolume on every cached sound.
  void applySoundVolumes();
  void reApplySoundVolumes();
  void resizeTextures();
  void reloadResourcesByType(EN_RESOURCETYPE tag);

  // Loads the built-in list behind the progress hook; names that fail are
  // skipped. A stop that answers true ends the list early (the game is
  // leaving).
  void precacheResources(const std::function<bool()>& stop = {});
  void freeprecachedResources();

  const Map& sharedList() const { return mMaps[0]; }
  const Map& privateList() const { return mMaps[1]; }
  enIniFileParser* sharedDescriptor() const { return mSharedDescriptor; }
  enResource* missingTexture() const { return mMissingTexture; }

 private:
  template <class Call>
  HRESULT broadcast(Call call);

  enFileSystemManager* mFiles = nullptr;
  Map mMaps[2];
  Map::iterator mCursor[2];
  enIniFileParser* mSharedDescriptor = nullptr;
  std::vector<enResource*> mPrecached;
  enResource* mMissingTexture = nullptr;
  bool mMissingTextureTried = false;
  // Names already reported missing: each is told once, not on every request.
  std::set<std::string> mReportedMissing;

  void reportMissing(const std::string& name);
};

// The engine's resource cache while the engine runs; null before and after.
// Frame lists and skins load their textures through it.
enResourceManager* engineResources();
void setEngineResources(enResourceManager* cache);

}  // namespace Windows
