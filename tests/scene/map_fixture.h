// Shared pieces of the map tests: height-field blobs, a physical section
// built piece by piece (so a test can change one field), and a fixture with
// the engine's device over the recording device and the recording image
// reader, so buffers and textures are really made.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/device/texture.h"
#include "engine/device_env.h"
#include "lib/mapgen.h"
#include "lib/mapscenewriter.h"
#include "lib/mapwriter.h"
#include "rules/board/country.h"
#include "rules/board/logicmap.h"
#include "rules/data/stream.h"
#include "scene/map/map.h"
#include "scene/map/mappatch.h"
#include "testsupport/imagereader.h"

namespace maptest {

using Bytes = std::vector<uint8_t>;

inline void put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void putF(Bytes& b, float f) {
  put32(b, std::bit_cast<uint32_t>(f));
}
inline void putBlob(Bytes& b, const Bytes& blob) {
  put32(b, static_cast<uint32_t>(blob.size()));
  b.insert(b.end(), blob.begin(), blob.end());
}

// A height-field blob of w x h samples, sample (i, j) = f(i, j).
inline Bytes heightBlob(int w, int h, const std::function<float(int, int)>& f) {
  Bytes b{static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(h),
          static_cast<uint8_t>(h >> 8)};
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) putF(b, f(i, j));
  return b;
}

// A 2 x 2 TGA image (32-bit, top first).
inline Bytes tinyImage(uint32_t argb) {
  Bytes b{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 32, 0x28};
  for (int k = 0; k < 4; ++k) put32(b, argb);
  return b;
}

// A vertex chunk of n land vertices along x at height y, and an index chunk.
inline Bytes vertexChunk(uint32_t n, float y = 1.0f) {
  Bytes b{'V', 'B', '0', '0'};
  put32(b, n);
  put32(b, Windows::kLandVertexType);
  for (uint32_t k = 0; k < n; ++k) {
    for (float f : {10.0f * k, y, -5.0f * k, 0.0f, 1.0f, 0.0f}) putF(b, f);
  }
  return b;
}
inline Bytes indexChunk(uint32_t n) {
  Bytes b{'I', 'B', '0', '0'};
  put32(b, n);
  put32(b, 0);
  for (uint32_t k = 0; k < n; ++k) {
    b.push_back(static_cast<uint8_t>(k));
    b.push_back(0);
  }
  return b;
}

// A physical section with every field in reach.
struct Section {
  uint32_t gridWidth = 40, gridHeight = 60;
  float columnSpacing = 10, rowSpacing = 8, seaLevel = 0;
  uint32_t columns = 2, rows = 2;
  uint32_t patchTextures = 1;
  Bytes heightField = heightBlob(8, 8, [](int, int) { return 5.0f; });
  std::vector<std::vector<float>> coast = {{0.5f, 99.0f, -0.25f}};
  uint32_t trees = 2;
  float landDiffuseRed = 0.75f;

  Bytes bytes() const {
    Bytes b;
    put32(b, gridWidth);
    put32(b, gridHeight);
    putF(b, columnSpacing);
    putF(b, rowSpacing);
    putF(b, seaLevel);
    put32(b, columns);
    put32(b, rows);
    for (uint32_t p = 0; p < columns * rows; ++p) {
      putBlob(b, vertexChunk(4));
      putBlob(b, indexChunk(4));
      put32(b, patchTextures);
      for (uint32_t t = 0; t < patchTextures; ++t) putBlob(b, tinyImage(0xFF102030 + t));
    }
    putBlob(b, heightField);
    for (uint32_t c : {0xFF0000FFu, 0xFF000080u, 0xFF8080FFu, 0xFF808080u})
      putBlob(b, tinyImage(c));
    // Parameters: every word its own index / 100, except the land diffuse red.
    for (uint32_t k = 0; k < Windows::kMapParamsSize / 4; ++k)
      putF(b,
           k * 4 == Windows::kMapParamLandMaterial ? landDiffuseRed : static_cast<float>(k) / 100);
    put32(b, trees);
    for (uint32_t t = 0; t < trees; ++t) {
      put32(b, 304 + t);
      for (float f : {100.0f + t, 2.0f, -50.0f}) putF(b, f);
      for (uint32_t w = 4; w < Windows::kPlacementWords; ++w) put32(b, w);
    }
    put32(b, static_cast<uint32_t>(coast.size() ? 1 : 0));
    if (!coast.empty()) {
      put32(b, static_cast<uint32_t>(coast.size()));
      for (const auto& p : coast)
        for (float f : p) putF(b, f);
    }
    return b;
  }
};

// Feeds bytes to a memory stream positioned at its start.
inline void fill(Windows::XMemoryStream& s, const Bytes& b) {
  s.Write(b.data(), static_cast<int>(b.size()));
  s.Seek(0, Windows::XSEEK_BEGIN);
}

// Loads the physical section of the map generated from params.
inline void loadGeneratedMap(Windows::enMap& map, const Tools::MapGenParams& params) {
  Tools::MapDesc desc;
  std::string error;
  Tools::Bytes section;
  ASSERT_TRUE(Tools::GenerateMap(params, &desc, &error)) << error;
  ASSERT_TRUE(Tools::BuildPhysicPart(desc, &section, &error)) << error;
  Windows::XMemoryStream s;
  fill(s, section);
  ASSERT_TRUE(map.LoadFrom(&s, s.Size()));
}

// The logic part of a map description into a hex map and its country list,
// the countries' hex lists filled in.
inline void loadLogic(const Tools::MapDesc& d, Windows::XLogicMap& map,
                      Windows::XCountryList& list) {
  Tools::Bytes bytes;
  std::string error;
  ASSERT_TRUE(Tools::BuildLogicPart(d, &bytes, &error)) << error;
  Windows::XMemoryStream s;
  fill(s, bytes);
  ASSERT_TRUE(map.Load(&s));
  ASSERT_EQ(list.Restore(&s), 1);
  list.Init(map, [&map](int x, int y) { return map.GetCountry(x, y); });
}

// A 9 x 9 land map: country 1 on the columns x <= 3, country 2 on the rest.
inline Tools::MapDesc twoCountries() {
  Tools::MapDesc d;
  d.width = d.height = 9;
  d.terrain.assign(81, 2);
  d.country.assign(81, 2);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x <= 3; ++x) d.Country(x, y) = 1;
  d.countries.push_back({1, "One", 0, {XPOS(2, 4)}, 0});
  d.countries.push_back({2, "Two", 0, {XPOS(6, 4)}, 0});
  return d;
}

class MapDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testsupport::startEngineDevice(mDevice, &mD3D));
    static const Windows::enTextureReader kRecording{testsupport::readImage,
                                                     testsupport::readCubeImage};
    Windows::setTextureReader(&kRecording);
    Windows::enTexture::setTextureOptions(32, 1);
    Windows::enTexture::InitializeUsageSpecifiers();
    testsupport::imageReads.clear();
  }
  void TearDown() override {
    Windows::setTextureReader(nullptr);
    Windows::setEngineDevice(nullptr);
  }
  bool load(Windows::enMap& map, const Bytes& b) {
    Windows::XMemoryStream s;
    fill(s, b);
    return map.LoadFrom(&s, s.Size());
  }
  bool reload(Windows::enMap& map, const Bytes& b) {
    Windows::XMemoryStream s;
    fill(s, b);
    return map.reLoadFrom(&s, s.Size());
  }

  testsupport::RecordingDevice mRecorder;
  testsupport::RecordingDirect3D mD3D{&mRecorder};
  enginetest::RecordingHost mHost;
  Windows::enDevice mDevice{&mHost};
};

}  // namespace maptest
