// Shared set-up of the tests that load textures through the resource cache:
// the recording device, the recording image reader, the texture loaders and
// a cache over the temporary data folder.
#pragma once

#include <memory>

#include "device_env.h"
#include "engine/resource/datarchive.h"
#include "engine/resource/resourcemanager.h"
#include "engine/resource/texture.h"
#include "engine_env.h"
#include "testsupport/imagereader.h"

namespace enginetest {

class TextureCacheTest : public DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    startDevice(mDevice, mD3D);
    static const Windows::enTextureReader kRecording{testsupport::readImage, testsupport::readCubeImage};
    Windows::setTextureReader(&kRecording);
    Windows::registerTextureLoaders();
    Windows::enTexture::setTextureOptions(32, 1);
    Windows::enTexture::InitializeUsageSpecifiers();
  }
  void TearDown() override {
    Windows::setEngineResources(nullptr);
    cache.reset();
    files.reset();
    Windows::setTextureReader(nullptr);
    for (int kind : {Windows::EN_FILE_TEXTURE, Windows::EN_FILE_FRAMETEXTURE, Windows::EN_FILE_SKIN})
      Windows::setResourceKindLoader(kind, nullptr);
    Windows::enTexture::setTextureOptions(32, 1);
    Windows::setEngineDevice(nullptr);
    DataFolderTest::TearDown();
  }
  // A cache over the data folder as it is now, installed as the engine's.
  void open() {
    files = std::make_unique<Windows::enFileSystemManager>("data\\*.dat");
    cache = std::make_unique<Windows::enResourceManager>(files.get());
    Windows::setEngineResources(cache.get());
  }

  testsupport::RecordingDevice mRecorder;
  testsupport::RecordingDirect3D mD3D{&mRecorder};
  RecordingHost mHost;
  Windows::enDevice mDevice{&mHost};
  std::unique_ptr<Windows::enFileSystemManager> files;
  std::unique_ptr<Windows::enResourceManager> cache;
};

}  // namespace enginetest
