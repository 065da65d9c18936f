// The pictures the built demo data gives the effects, read as the game reads
// them: every picture a particle system, sprite, ring or step emitter draws
// with a preset that blends it or tests its alpha has a shape of soft alpha
// (clear, or for an additive preset black, at its corners), and loads as a
// texture type that keeps that alpha.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "device_env.h"
#include "dx8/image/ddsformat.h"
#include "dx8/image/dxt.h"
#include "dx8/image/imageimporter.h"
#include "effects/lights/lightmap.h"
#include "effects/sprites/sprite.h"
#include "effects/table/effecttable.h"
#include "engine/device/device.h"
#include "engine/device/texture.h"
#include "engine/resource/datarchive.h"
#include "engine/resource/iniparser.h"
#include "engine/resource/resourcemanager.h"
#include "platform/win32/textcase.h"
#include "scene/view/x3dviewport.h"

namespace {

using namespace Windows;

// The view lays the movement highlight with its overlay preset.
constexpr EN_MATERIAL_TYPE kHighlightMaterial = 17;

// At most this much alpha (or colour) is "clear" at a corner.
constexpr uint32_t kClear = 8;

struct Picture {
  uint32_t width = 0, height = 0;
  std::vector<uint32_t> pixels;  // ARGB words, rows top first
};

uint32_t alphaOf(uint32_t p) {
  return p >> 24;
}
uint32_t brightest(uint32_t p) {
  return std::max({(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF});
}

// A DDS file of 32-bit pixels or DXT1 blocks, or an image the importer takes.
bool decode(const std::string& name, const std::string& bytes, Picture* out) {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  if (bytes.size() >= Quarn::dds::kDataOffset &&
      std::memcmp(data, Quarn::dds::kMagic, sizeof Quarn::dds::kMagic) == 0) {
    auto word = [&](int i) { return Quarn::dds::readLE32(data + 4 + 4 * i); };
    out->width = word(Quarn::dds::kWidth);
    out->height = word(Quarn::dds::kHeight);
    if (out->width == 0 || out->height == 0 || out->width > 4096 || out->height > 4096)
      return false;
    out->pixels.assign(static_cast<size_t>(out->width) * out->height, 0);
    const uint8_t* pixels = data + Quarn::dds::kDataOffset;
    const size_t available = bytes.size() - Quarn::dds::kDataOffset;
    if ((word(Quarn::dds::kPfFlags) & Quarn::dds::DDPF_FOURCC) &&
        word(Quarn::dds::kPfFourCC) == Quarn::dds::kFourCCDXT1) {
      if (available < ((out->width + 3) / 4) * ((out->height + 3) / 4) * 8) return false;
      Quarn::decodeDXT1Level(pixels, out->width, out->height,
                             reinterpret_cast<uint8_t*>(out->pixels.data()), out->width * 4);
      return true;
    }
    if (word(Quarn::dds::kPfRGBBitCount) != 32 || available < out->pixels.size() * 4) return false;
    for (size_t i = 0; i < out->pixels.size(); ++i)
      out->pixels[i] = Quarn::dds::readLE32(pixels + 4 * i);
    return true;
  }
  Quarn::ImageImporter importer;
  if (!importer.open(data, bytes.size(), name.c_str())) return false;
  out->width = static_cast<uint32_t>(importer.width());
  out->height = static_cast<uint32_t>(importer.height());
  out->pixels.assign(static_cast<size_t>(out->width) * out->height, 0);
  importer.draw(reinterpret_cast<uint8_t*>(out->pixels.data()), out->width * 4, 4);
  return true;
}

// How a preset draws its texture: not its alpha, blended by its alpha over
// the frame, added to the frame (weighted by its alpha or whole), or only
// where its alpha passes the alpha test.
enum class Use { kOpaque, kBlended, kAdditive, kCutOut };
struct Drawing {
  Use use = Use::kOpaque;
  bool byAlpha = false;  // an additive preset weights the colour by the alpha
};

Drawing drawingOf(const enMaterialPreset& p) {
  const DWORD* stage = p.stageStates[0];
  const bool alphaFromTexture =
      (stage[D3DTSS_ALPHAOP] == D3DTOP_SELECTARG1 && stage[D3DTSS_ALPHAARG1] == D3DTA_TEXTURE) ||
      (stage[D3DTSS_ALPHAOP] == D3DTOP_MODULATE &&
       (stage[D3DTSS_ALPHAARG1] == D3DTA_TEXTURE || stage[D3DTSS_ALPHAARG2] == D3DTA_TEXTURE));
  const DWORD* rs = p.renderStates;
  const bool byAlpha = alphaFromTexture && rs[D3DRS_SRCBLEND] == D3DBLEND_SRCALPHA;
  if (rs[D3DRS_ALPHABLENDENABLE]) {
    if (rs[D3DRS_DESTBLEND] == D3DBLEND_ONE) return {.use = Use::kAdditive, .byAlpha = byAlpha};
    if (byAlpha) return {.use = Use::kBlended, .byAlpha = true};
  }
  if (alphaFromTexture && rs[D3DRS_ALPHATESTENABLE]) return {.use = Use::kCutOut};
  return {};
}

class EffectPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    registerTextureLoaders();
    device.InitializeMaterials();
    // Every picture the effects draw with the presets they draw it with:
    // the descriptions' particle, sprite and skin textures, the direct-fire
    // beam, the light map and the view's movement highlight.
    enEffectDescriptionTable table;
    table.InitializeEffectsDescriptions();
    for (int32_t t = 0; t < kEffectTypeCount; ++t) {
      const enEffectsCreationParameters* d = table.GetEffectDescription(EN_EFFECT_TYPE{t});
      if (!d) continue;
      if (d->effectClass == kEffectClassParticleSystem) {
        const enParticleEmitter& e = d->particleEmitter;
        for (uint32_t i = 0; i < e.subEmitterCount && i < enParticleEmitter::kMaxSubEmitters; ++i)
          drawn[e.subEmitters[i].textureName].insert(e.subEmitters[i].materialType);
      } else if (d->effectClass == kEffectClassOrientedSprite) {
        drawn[d->resourceName].insert(d->materialType);
      } else if (d->effectClass == kEffectClassGeometry && !d->textureSkinName.empty()) {
        drawn[d->textureSkinName].insert(d->materialType);
      }
    }
    drawn["Laser_Beam.dds"].insert(enDirectFireEffect::kMaterial);
    drawn["lightmap.tga"].insert(enLigtMapEffect::kMaterial);
    drawn[kViewHighlightSkin].insert(kHighlightMaterial);
  }
  void TearDown() override { setEngineResources(nullptr); }

  // The textures a name stands for: a skin's, or the picture itself.
  std::vector<std::string> texturesOf(const std::string& name) {
    const std::string folded = Quarn::foldedCase(name);
    if (folded.size() < 4 || folded.compare(folded.size() - 4, 4, ".txs") != 0) return {name};
    enResource* r = nullptr;
    EXPECT_EQ(cache.GetResource(name.c_str(), &r, 0, true), S_OK) << name;
    std::vector<std::string> names;
    if (auto* skin = dynamic_cast<enTextureSkin2*>(r))
      for (const char* n : skin->mNames)
        if (n && *n && std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
    if (r) r->Release();
    EXPECT_FALSE(names.empty()) << name << " names no texture";
    return names;
  }

  // The texture type the game gives the picture whoever asks for it first.
  EN_TEXTURE_TYPE typeOf(const std::string& name) {
    enTexture texture;
    texture.setFileName(Quarn::foldedCase(name).c_str());
    enIniFileParser* ini = cache.FindIniFileForResource(name.c_str());
    texture.InitializeINIParams(ini);
    if (ini && ini != cache.sharedDescriptor()) ini->Release();
    return texture.mType;
  }

  // The picture as the preset draws it: corners that leave the frame as it
  // is, something near opaque and a soft edge between (or, for a preset that
  // tests the alpha, a cut-out whose middle passes); and a texture type that
  // keeps its alpha.
  void checkPicture(const std::string& texture, EN_MATERIAL_TYPE material) {
    const Drawing drawing = drawingOf(device.preset(material));
    const Use use = drawing.use;
    const std::string folded = Quarn::foldedCase(texture);
    unsigned char* bytes = nullptr;
    unsigned long size = 0;
    ASSERT_EQ(files.FindResourceA(texture.c_str(), &bytes, &size), S_OK);
    const std::string file(reinterpret_cast<const char*>(bytes), size);
    delete[] bytes;
    Picture p;
    ASSERT_TRUE(decode(folded, file, &p)) << "unreadable";
    checked.insert(folded);
    const uint32_t w = p.width, h = p.height;
    const uint32_t corners[4] = {p.pixels[0], p.pixels[w - 1], p.pixels[(h - 1) * w],
                                 p.pixels[h * w - 1]};
    // What a pixel puts into the frame.
    auto weight = [&](uint32_t px) {
      if (use != Use::kAdditive) return alphaOf(px);
      return drawing.byAlpha ? brightest(px) * alphaOf(px) / 255 : brightest(px);
    };
    for (uint32_t c : corners) {
      if (use == Use::kCutOut)
        EXPECT_EQ(alphaOf(c), 0u) << "a corner passes the alpha test";
      else if (use == Use::kAdditive)
        EXPECT_LE(weight(c), kClear) << "a corner adds light";
      else
        EXPECT_LE(alphaOf(c), kClear) << "a corner covers what lies behind";
    }
    if (use == Use::kCutOut) {
      EXPECT_EQ(alphaOf(p.pixels[(h / 2) * w + w / 2]), 255u) << "the middle is cut away";
    } else {
      uint32_t peak = 0;
      std::set<uint32_t> shades;  // between clear and full
      for (uint32_t px : p.pixels) {
        peak = std::max(peak, weight(px));
        if (weight(px) > 16 && weight(px) < 240) shades.insert(weight(px));
      }
      EXPECT_GE(peak, use == Use::kAdditive ? 0x60u : 0xC0u) << "nothing near opaque";
      EXPECT_GE(shades.size(), 8u) << "no soft edge";
    }
    // A texture of the opaque type may be compressed to one bit of alpha.
    if (file.compare(0, 4, std::string(Quarn::dds::kMagic, 4)) != 0) {
      const EN_TEXTURE_TYPE type = typeOf(texture);
      ASSERT_LT(type, EN_TEXTURE_TYPE_COUNT) << "no texture type: loaded as the opaque type";
      EXPECT_EQ(enTexture::UsageSpecifiersVariants[type][1].formats[0], D3DFMT_A8R8G8B8);
    }
  }

  enginetest::RecordingHost host;
  enDevice device{&host};
  enFileSystemManager files{(std::string(TESSARCH_RESOURCES_DIR) + "\\data\\*.dat").c_str()};
  enResourceManager cache{&files};
  std::map<std::string, std::set<EN_MATERIAL_TYPE>> drawn;
  std::set<std::string> checked;  // the pictures checked, folded
};

TEST_F(EffectPictures, EveryBlendedPictureHasASoftShape) {
  for (const auto& [name, materials] : drawn)
    for (const std::string& texture : texturesOf(name))
      for (const EN_MATERIAL_TYPE material : materials) {
        // A JPEG holds no alpha: the table's one JPEG sprite (a type no
        // script or code makes) shows it whole.
        if (drawingOf(device.preset(material)).use == Use::kOpaque ||
            Quarn::foldedCase(texture).ends_with(".jpg"))
          continue;
        SCOPED_TRACE(name + " (" + texture + ", preset " + std::to_string(material) + ")");
        checkPicture(texture, material);
      }
  // The check reached the smoke, the explosion mark, the tracks, a flame and
  // a cut-out.
  for (const char* name : {"smoke.dds", "explosion_mark.tga", "lighttank_track.tga",
                           "flame_center_add.tga", "lighttank_shadow.tga"})
    EXPECT_TRUE(checked.count(name)) << name;
}

}  // namespace
