// Frame lists (".fat") and skins (".txs") read through the resource cache on
// arbitrary bytes, over the recording device: the first byte chooses the
// kind, the rest is the file. A list loads only when it names frames and
// every frame loaded; a skin answers every nationality and damage amount.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/device/device.h"
#include "engine/device/shadinggroup.h"
#include "engine/device/texture.h"
#include "engine/resource/datarchive.h"
#include "engine/resource/resourcemanager.h"
#include "lib/ddswriter.h"
#include "lib/writers.h"
#include "recording_engine.h"
#include "testsupport/imagereader.h"

namespace {

void writeFile(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

// A working folder with data/a.dds and data/b.dds, the device, the reader.
void setUp() {
  static bool done = false;
  if (done) return;
  done = true;
  char folder[] = "/tmp/tessarch-fuzz-lists-XXXXXX";
  if (!mkdtemp(folder)) std::abort();
  std::filesystem::create_directories(std::string(folder) + "/data");
  std::filesystem::current_path(folder);
  Tools::ArgbImage image{4, 4, std::vector<uint32_t>(16, 0xFF808080u)};
  const Tools::Bytes dds = Tools::DdsBytes(image, Tools::DdsFormat::kARGB, false, false);
  writeFile("data/a.dds", dds.data(), dds.size());
  writeFile("data/b.dds", dds.data(), dds.size());
  fuzzing::RecordingEngineDevice();
  static const Windows::enTextureReader reader{testsupport::readImage, testsupport::readCubeImage};
  Windows::setTextureReader(&reader);
  Windows::registerTextureLoaders();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  setUp();
  const bool list = data[0] & 1;
  const char* name = list ? "list.fat" : "list.txs";
  writeFile(std::string("data/") + name, data + 1, size - 1);
  {
    Windows::enFileSystemManager files("data\\*.dat");
    Windows::enResourceManager cache(&files);
    Windows::setEngineResources(&cache);
    Windows::enResource* r = nullptr;
    const Windows::HRESULT hr = cache.GetResource(name, &r, 0, true);
    if (list) {
      auto* frames = dynamic_cast<Windows::enFrameAnimatedTexture*>(r);
      const auto names = Windows::frameListNames(data + 1, static_cast<unsigned long>(size - 1));
      if (hr >= 0 && (!frames || frames->mFrames != names.size() || names.empty())) std::abort();
      if (hr < 0 && r) std::abort();
      if (frames) {
        Windows::enShadingGroup group;
        frames->FillAnimationInfo(&group, 0, 1.234f);
        if (!group.textures[0]) std::abort();
      }
    } else if (auto* skin = dynamic_cast<Windows::enTextureSkin2*>(r)) {
      for (uint32_t n = 0; n < Windows::EN_TEXTURESKIN_NATIONALITY_COUNT; ++n)
        for (uint32_t d = 0; d < Windows::EN_TEXTURESKIN_DAMAGE_COUNT; ++d) {
          Windows::enTexture* texture = nullptr;
          Windows::enTexture* damage = nullptr;
          if (skin->GetTexture(&texture, &damage,
                               static_cast<Windows::EN_TEXTURESKIN_NATIONALITY>(n), d, 0) >= 0 &&
              (!texture || !damage))
            std::abort();
        }
    }
    if (r) r->Release();
    Windows::setEngineResources(nullptr);
  }
  return 0;
}
