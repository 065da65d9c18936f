// The resource cache: entries per spelling, the collector, flushing, the
// missing-texture placeholder, descriptors and the precache progress.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/hooks.h"
#include "engine/base/timer.h"
#include "engine/resource/datarchive.h"
#include "engine/resource/iniparser.h"
#include "engine/resource/precache.h"
#include "engine/resource/resourcemanager.h"
#include "engine_env.h"

namespace {

using Windows::enResource;
using Windows::enResourceManager;
using Windows::HRESULT;

// A stand-in for resource classes built elsewhere: records what it was
// given; data reading "bad" fails.
struct FakeResource : Windows::enResource {
  // The counter and the name list are shared by every instance and outlive a test, so SetUp sets
  // both back before each one.
  static inline int made = 0;
  static inline std::vector<std::string> names;
  FakeResource() { ++made; }
  HRESULT CreateCopy(enResource**) override { return 0; }
  HRESULT grDestroyDeviceObjects(int) override { return 0; }
  HRESULT grCreateDeviceObjects(int) override { return 0; }
  // Only this call can be made to fail, through the instance's flag; the other device calls answer
  // 0 whatever happens.
  HRESULT grReleaseDeviceObjects() override { return fail ? Windows::E_FAIL : 0; }
  HRESULT grRestoreDeviceObjects() override { return 0; }
  // Keeps the bare pointer without taking a reference, so the descriptor counts the tests check
  // come from the manager alone.
  HRESULT InitializeINIParams(Windows::enIniFileParser* ini) override {
    descriptor = ini;
    return 0;
  }
  Windows::enIniFileParser* descriptor = nullptr;
  std::string data;
  bool fail = false;
};

// Copies the file's bytes into the resource and notes its name before judging them. Only the exact
// three bytes "bad" fail; a trailing line break would already make the load succeed.
Windows::HRESULT fakeFill(enResource* r, unsigned char** cursor, unsigned long size,
                          unsigned long) {
  auto* f = static_cast<FakeResource*>(r);
  f->data.assign(reinterpret_cast<char*>(*cursor), size);
  if (r->mFileName) FakeResource::names.push_back(r->mFileName);
  return f->data == "bad" ? Windows::E_FAIL : Windows::S_OK;
}
// Sets the kind on the object itself, besides being registered for one, so the manager can tell
// textures from the resources makePlain leaves at their default kind.
enResource* makeTexture() {
  auto* r = new FakeResource;
  r->mKind = Windows::EN_RESOURCE_TEXTURE;
  return r;
}
enResource* makePlain() {
  return new FakeResource;
}

const Windows::enResourceKindLoader kTexture{makeTexture, fakeFill};
const Windows::enResourceKindLoader kPlain{makePlain, fakeFill};

// Each test writes its data files, calls open() and then asks through get(). The collector tests
// move the static frame time by hand, so no test has to wait for a resource to age.
class ResourceCache : public enginetest::DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    for (int kind : {3, 4, 11, 13})
      Windows::setResourceKindLoader(kind, kind == 3 ? &kTexture : &kPlain);
    FakeResource::made = 0;
    FakeResource::names.clear();
    Windows::enTimer::resetStatics();
    Windows::setEngineTimer(&timer);
    // Written before open(), so the manager finds its shared descriptor when it starts. Its one
    // section names tank.smd, which is why that mesh gets the shared descriptor in the tests
    // below.
    writeData("resources.ini", "[tank.smd]\r\ntexture = tank.dds\r\n");
  }
  void TearDown() override {
    // The cache goes first because it was built on a bare pointer to the file system. The loaders
    // and the timer are unhooked only after that, while the timer member still exists.
    cache.reset();
    files.reset();
    for (int kind : {3, 4, 11, 13}) Windows::setResourceKindLoader(kind, nullptr);
    Windows::setEngineTimer(nullptr);
    Windows::enTimer::resetStatics();
    DataFolderTest::TearDown();
  }
  // Kept out of SetUp so that a test can put its files into the data folder before the file system
  // and the cache are built.
  void open() {
    files = std::make_unique<Windows::enFileSystemManager>("data\\*.dat");
    cache = std::make_unique<enResourceManager>(files.get());
  }
  // The caller owns one reference to whatever comes back and must release it. A wrong result code
  // is reported with the name but does not stop the test, so the pointer can still be null.
  enResource* get(const char* name, Windows::HRESULT expected = Windows::S_OK,
                  unsigned long type = 0) {
    enResource* r = nullptr;
    EXPECT_EQ(cache->GetResource(name, &r, type, true), expected) << name;
    return r;
  }
  // Looks up the exact spelling given and, by counting rather than indexing, adds no entry of its
  // own.
  bool cached(const char* name) const { return cache->sharedList().count(name) != 0; }

  Windows::enTimer timer;
  std::unique_ptr<Windows::enFileSystemManager> files;
  std::unique_ptr<enResourceManager> cache;
};

TEST_F(ResourceCache, SharedDescriptorIsHeldTwice) {
  open();
  ASSERT_NE(cache->sharedDescriptor(), nullptr);
  EXPECT_EQ(cache->sharedDescriptor()->mRefCount, 2u);
  EXPECT_TRUE(cached("resources.ini"));
}

TEST_F(ResourceCache, EverySpellingIsItsOwnEntry) {
  writeData("tank.smd", "mesh");
  open();
  enResource* a = get("Tank.smd");
  enResource* b = get("tank.smd");
  EXPECT_NE(a, b);
  EXPECT_EQ(FakeResource::made, 2);
  EXPECT_EQ(get("tank.smd"), b);  // a hit loads nothing
  EXPECT_EQ(FakeResource::made, 2);
  // One reference is the cache's and two come from the two gets of "tank.smd", which makes 3.
  EXPECT_EQ(b->mRefCount, 3u);
  // The entry's key keeps the capital of "Tank.smd", but the file name stored in the resource is
  // in lower case.
  EXPECT_STREQ(a->mFileName, "tank.smd");
  // The mesh took the shared descriptor's section and left its count alone.
  EXPECT_EQ(static_cast<FakeResource*>(a)->descriptor, cache->sharedDescriptor());
  EXPECT_EQ(cache->sharedDescriptor()->mRefCount, 2u);
  a->Release();
  b->Release();
  b->Release();
}

// The type matters only when the texture is first loaded: the second get asks for 5 and still
// receives the object loaded with 1.
TEST_F(ResourceCache, CachedTextureIgnoresTheType) {
  writeData("hull.tga", "img");
  open();
  enResource* a = get("hull.tga", Windows::S_OK, 1);
  enResource* b = get("hull.tga", Windows::S_OK, 5);
  EXPECT_EQ(a, b);
  a->Release();
  b->Release();
}

TEST_F(ResourceCache, OwnDescriptorFileIsCachedAndDropped) {
  writeData("gun.smd", "mesh");
  writeData("gun.smd.ini", "size = 3\r\n");
  open();
  enResource* r = get("gun.smd");
  auto* ini = static_cast<FakeResource*>(r)->descriptor;
  ASSERT_NE(ini, nullptr);
  EXPECT_NE(ini, cache->sharedDescriptor());
  EXPECT_EQ(ini->mRefCount, 1u);  // only the cache holds it now
  EXPECT_TRUE(cached("gun.smd.ini"));
  r->Release();
}

TEST_F(ResourceCache, FailuresAndUnknownKinds) {
  writeData("bad.wav", "bad");
  writeData("bad.fat", "bad");
  writeData("bad.smd", "bad");
  writeData("notes.txt", "text");
  writeData("script.lua", "print()");
  open();
  // Empties the log of whatever open() wrote, so the count further down covers these eight
  // requests only.
  testenv::takeLines();
  // The code and the found flag are separate expectations: notes.txt answers S_OK yet yields no
  // resource. Found stands for both a returned pointer and a cache entry, so a failed load must
  // leave nothing behind under its name.
  struct Case {
    const char* name;
    Windows::HRESULT code;
    bool found;
  } cases[] = {
      {.name = "bad.wav", .code = Windows::E_FAIL, .found = false},
      {.name = "bad.fat", .code = Windows::E_FAIL, .found = false},
      {.name = "bad.smd", .code = Windows::E_FAIL, .found = false},
      {.name = "missing.smd", .code = Windows::E_FAIL, .found = false},
      {.name = "notes.txt", .code = Windows::S_OK, .found = false},
      {.name = "missing.ini", .code = Windows::E_FAIL, .found = false},
      {.name = "script.lua", .code = Windows::S_OK, .found = true},
      {.name = "mesh.rmd", .code = Windows::E_FAIL, .found = false},  // no class for the kind yet
  };
  for (const Case& c : cases) {
    enResource* r = get(c.name, c.code);
    EXPECT_EQ(r != nullptr, c.found) << c.name;
    EXPECT_EQ(cached(c.name), c.found) << c.name;
    if (r) r->Release();
  }
  int notFound = 0;
  for (const std::string& line : testenv::takeLines()) {
    notFound += line.find("Resource not found [") != std::string::npos;
    EXPECT_EQ(line.find("missing.ini"), std::string::npos);  // a missing descriptor is normal
  }
  EXPECT_EQ(notFound, 2);

  // Asked again, as a frame asks every time: still refused, not told again.
  for (int frame = 0; frame < 3; ++frame)
    for (const char* name : {"missing.smd", "mesh.rmd"})
      EXPECT_EQ(get(name, Windows::E_FAIL), nullptr);
  EXPECT_TRUE(testenv::takeLines().empty());
}

TEST_F(ResourceCache, FailingTextureHandsOutThePlaceholder) {
  writeData("broken.tga", "bad");
  writeData("scene_missing.tga", "placeholder");
  open();
  // Here a failure code comes with a usable pointer, and that pointer carries a reference which
  // has to be released like any other.
  enResource* a = get("broken.tga", Windows::E_FAIL);
  enResource* b = get("Broken.tga", Windows::E_FAIL);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, cache->missingTexture());
  // The manager's own reference plus one for each of the two failed gets makes 3; the two releases
  // below bring it back to 1.
  EXPECT_EQ(a->mRefCount, 3u);
  EXPECT_FALSE(cached("broken.tga"));
  // Two failed textures and one placeholder were made.
  EXPECT_EQ(FakeResource::made, 3);
  a->Release();
  b->Release();
  cache->flushUnused();
  EXPECT_EQ(cache->missingTexture()->mRefCount, 1u);  // never dropped
}

// No scene_missing.tga is written here, so the placeholder cannot load either and both gets return
// null.
TEST_F(ResourceCache, PlaceholderThatFailsIsLoggedOnce) {
  writeData("broken.tga", "bad");
  open();
  testenv::takeLines();
  EXPECT_EQ(get("broken.tga", Windows::E_FAIL), nullptr);
  EXPECT_EQ(get("broken.tga", Windows::E_FAIL), nullptr);
  int logged = 0;
  for (const std::string& line : testenv::takeLines())
    logged += line.find("Didn't load default texture!") != std::string::npos;
  EXPECT_EQ(logged, 1);
}

TEST_F(ResourceCache, CollectorSparesHeldResourcesAndDropsUnusedOnes) {
  writeData("a.lua", "a");
  writeData("b.lua", "b");
  open();
  enResource* held = get("a.lua");
  get("b.lua")->Release();
  EXPECT_EQ(held->mRefCount, 2u);
  Windows::enTimer::m_lastFrameTime = 10000.0f;
  // A pass over a small cache looks at one entry, so ten passes are more than enough to reach all
  // three: a.lua, b.lua and resources.ini.
  for (int i = 0; i < 10; ++i) cache->RemoveUnused();
  EXPECT_TRUE(cached("a.lua"));
  EXPECT_FALSE(cached("b.lua"));
  EXPECT_TRUE(cached("resources.ini"));  // the cache and the manager hold it

  held->Release();  // stamps the last use at 10000
  EXPECT_EQ(held->mLastUse, 10000.0f);
  Windows::enTimer::m_lastFrameTime = 10100.0f;
  for (int i = 0; i < 5; ++i) cache->RemoveUnused();
  EXPECT_TRUE(cached("a.lua"));  // not old enough
  // The age is counted from the last release at 10000: at 10100 it is 100 and the entry stays, at
  // 10181 it is 181 and the entry goes.
  Windows::enTimer::m_lastFrameTime = 10181.0f;
  for (int i = 0; i < 5; ++i) cache->RemoveUnused();
  EXPECT_FALSE(cached("a.lua"));
}

// The frame time is never moved forward here, so age cannot be what removes a.lua and c.lua; the
// reference still held on b.lua is what keeps it.
TEST_F(ResourceCache, FlushDropsEveryUnusedEntryWhateverItsAge) {
  for (const char* n : {"a.lua", "b.lua", "c.lua"}) writeData(n, n);
  open();
  enResource* held = get("b.lua");
  get("a.lua")->Release();
  get("c.lua")->Release();
  cache->flushUnused();
  EXPECT_FALSE(cached("a.lua"));
  EXPECT_TRUE(cached("b.lua"));
  EXPECT_FALSE(cached("c.lua"));
  held->Release();
}

// Every letter-case spelling of one loose file is a cache entry of its own.
std::string spelling(const std::string& base, unsigned bits) {
  // Bit i raises letter i, so bits 5 turns "abcd" into "AbCd" and bits 0 changes nothing. The base
  // must be lower-case letters, since the shift from 'a' to 'A' is applied unchecked.
  std::string s = base;
  for (size_t i = 0; i < s.size() && i < 16; ++i)
    if ((bits >> i) & 1u) s[i] = static_cast<char>(s[i] - 'a' + 'A');
  return s;
}

TEST_F(ResourceCache, LargeCacheLooksAtTheSurplusEachPass) {
  writeData("abcdefghijklmn.lua", "x");
  open();
  // Fourteen letters give 16384 spellings, enough for 12499 different keys. Together with
  // resources.ini that makes the 12500 entries asserted next.
  for (unsigned i = 0; i < 12499; ++i)
    get(spelling("abcdefghijklmn", i).append(".lua").c_str())->Release();
  ASSERT_EQ(cache->sharedList().size(), 12500u);
  Windows::enTimer::m_lastFrameTime = 1000.0f;
  // With 12500 entries the surplus over 12000 is 500, and one pass looks at that many. All of them
  // are unused and old by now, so exactly 12000 remain.
  cache->RemoveUnused();
  EXPECT_EQ(cache->sharedList().size(), 12000u);
  cache->RemoveUnused();
  EXPECT_EQ(cache->sharedList().size(), 12000u - 1);  // back to one entry per pass
}

TEST_F(ResourceCache, ReloadOfAMeshAssertsAndKeepsIt) {
  writeData("tank.smd", "mesh");
  open();
  enResource* r = get("tank.smd");
  testenv::writeFile(mWork / "data" / "tank.smd", "changed");
  testenv::takeLines();
  // The call still answers S_OK; the refusal shows only in the log line and in the data staying
  // "mesh" although the file now reads "changed".
  EXPECT_EQ(cache->reloadResource(r), Windows::S_OK);
  EXPECT_EQ(static_cast<FakeResource*>(r)->data, "mesh");
  bool asserted = false;
  for (const std::string& line : testenv::takeLines())
    asserted |= line.find("Reloading implemented only for textures!!!") != std::string::npos;
  EXPECT_TRUE(asserted);
  r->Release();
}

TEST_F(ResourceCache, ReloadByTypeRefillsTextures) {
  writeData("hull.tga", "one");
  open();
  enResource* r = get("hull.tga");
  testenv::writeFile(mWork / "data" / "hull.tga", "two");
  // The texture is refilled in place: the pointer taken before the call stays valid and shows the
  // new bytes.
  cache->resizeTextures();
  EXPECT_EQ(static_cast<FakeResource*>(r)->data, "two");
  r->Release();
}

TEST_F(ResourceCache, BroadcastStopsAtTheFirstFailure) {
  for (const char* n : {"a.smd", "b.smd", "c.smd"}) writeData(n, n);
  open();
  for (const char* n : {"a.smd", "b.smd", "c.smd"}) get(n)->Release();
  EXPECT_EQ(cache->grReleaseDeviceObjects(), Windows::S_OK);
  // The first broadcast passed with all three meshes willing, so this one flag alone turns the
  // overall result into a failure.
  static_cast<FakeResource*>(cache->sharedList().at("b.smd").get())->fail = true;
  EXPECT_EQ(cache->grReleaseDeviceObjects(), Windows::E_FAIL);
}

std::vector<int> gProgress;
// A plain function used as a hook carries no state of its own, so it writes to a global, which the
// test clears first.
void recordProgress(int p) {
  gProgress.push_back(p);
}

TEST_F(ResourceCache, PrecacheReportsZeroToEightyNine) {
  writeData("select.tga", "img");
  writeData("gui_button_click.wav", "snd");
  open();
  gProgress.clear();
  Windows::ScopedEngineHooks hooks({.precacheProgress = recordProgress});
  cache->precacheResources();
  ASSERT_EQ(gProgress.size(), 391u);
  EXPECT_EQ(gProgress.front(), 0);
  EXPECT_EQ(gProgress.back(), 89);
  // 391 reports share the 90 values from 0 to 89, so neighbours may be equal; the progress must
  // only never go back.
  for (size_t i = 1; i < gProgress.size(); ++i) EXPECT_LE(gProgress[i - 1], gProgress[i]);
  EXPECT_TRUE(cached("select.tga"));
  // One reference is the cache's and one the precache's. Freeing the precached resources gives
  // back the second, and the entry stays in the cache with a count of 1.
  EXPECT_EQ(cache->sharedList().at("select.tga")->mRefCount, 2u);
  cache->freeprecachedResources();
  EXPECT_EQ(cache->sharedList().at("select.tga")->mRefCount, 1u);
}

TEST_F(ResourceCache, LoadingAsksTheTimerToRestartItsAverage) {
  writeData("a.lua", "a");
  open();
  // Cleared after open(), so that only the load of a.lua can set it again.
  timer.mResetHistory = 0;
  get("a.lua")->Release();
  EXPECT_EQ(timer.mResetHistory, 1);
}

}  // namespace
