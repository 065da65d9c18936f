// Shared set-up of the engine's texture and font tests: a data folder, the
// device wrapper over the recording device, images read by the recording
// reader, the texture makers registered and a cache over the folder.
#pragma once

#include <boost/intrusive_ptr.hpp>
#include <memory>
#include <vector>

#include "device_env.h"
#include "engine/device/texture.h"
#include "engine/resource/datarchive.h"
#include "engine/resource/resourcemanager.h"
#include "engine_env.h"
#include "testsupport/imagereader.h"

namespace enginetest {

class TextureCacheTest : public DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    ASSERT_TRUE(testsupport::startEngineDevice(mDevice, &mD3D));
    static const Windows::enTextureReader kRecording{testsupport::readImage,
                                                     testsupport::readCubeImage};
    Windows::setTextureReader(&kRecording);
    Windows::registerTextureLoaders();
    Windows::enTexture::setTextureOptions(32, 1);
    Windows::enSurface::SurfacesBitDepth = 1;
    Windows::enTexture::InitializeUsageSpecifiers();
  }
  void TearDown() override {
    Windows::setEngineResources(nullptr);
    cache.reset();
    files.reset();
    Windows::setTextureReader(nullptr);
    for (int kind : {Windows::EN_FILE_TEXTURE, Windows::EN_FILE_FRAMETEXTURE, Windows::EN_FILE_SKIN,
                     Windows::EN_FILE_FONT})
      Windows::setResourceKindLoader(kind, nullptr);
    Windows::enTexture::setTextureOptions(32, 1);
    Windows::setEngineDevice(nullptr);
    DataFolderTest::TearDown();
  }
  void open() {
    files = std::make_unique<Windows::enFileSystemManager>("data\\*.dat");
    cache = std::make_unique<Windows::enResourceManager>(files.get());
    Windows::setEngineResources(cache.get());
  }
  // The named resource from the cache (one reference kept by the test's
  // holder), with the result code.
  template <class T>
  T* get(const char* name, unsigned long type, Windows::HRESULT* result = nullptr) {
    Windows::enResource* r = nullptr;
    const Windows::HRESULT hr = cache->GetResource(name, &r, type, true);
    if (result) *result = hr;
    if (r) held.emplace_back(r, false);
    return dynamic_cast<T*>(r);
  }

  testsupport::RecordingDevice mRecorder;
  testsupport::RecordingDirect3D mD3D{&mRecorder};
  RecordingHost mHost;
  Windows::enDevice mDevice{&mHost};
  std::unique_ptr<Windows::enFileSystemManager> files;
  std::unique_ptr<Windows::enResourceManager> cache;
  std::vector<boost::intrusive_ptr<Windows::enResource>> held;
};

}  // namespace enginetest
