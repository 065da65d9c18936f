// Resource names of the effects and their placeholder files.
#include "lib/effectassets.h"

#include <algorithm>
#include <set>

#include "lib/fontwriter.h"
#include "lib/meshwriter.h"
#include "lib/soundwriter.h"
#include "lib/texturewriter.h"
#include "lib/writers.h"
#include "platform/win32/textcase.h"

namespace Tools {

namespace {

// Every placeholder mesh wears this one texture.
constexpr const char* kPlaceholderSkin = "effect_placeholder.tga";
constexpr const char* kPlaceholderTexture = "size 4 4\nfill FFC0C0C0\n";
constexpr const char* kPlaceholderSound = "tone 440 0.05 0.25\n";
constexpr const char* kFontPrefix = "systemfont";

std::string extension(const std::string& name) {
  const size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? std::string() : Quarn::foldedCase(name.substr(dot));
}

// A box on every bone; bones of every kind from 0 to 14, and a second bone
// of the weapon kinds 5, 6, 8 and 9 (scripts address them by number).
std::string skinnedText() {
  std::string t = "kind skinned\nbone root - 0 0 0 0\n";
  float x = 0;
  auto bone = [&](const std::string& name, int role) {
    x += 1;
    t += "bone " + name + " root " + std::to_string(role) + " " + std::to_string(x) + " 2 0\n";
    t += "box " + name + " " + std::to_string(x) + " 2 0 0.5 0.5 0.5\n";
  };
  for (int role = 1; role <= 14; ++role) bone("kind" + std::to_string(role), role);
  for (int role : {5, 6, 8, 9}) bone("second" + std::to_string(role), role);
  return t + "box root 0 1 0 4 2 4\nkeys 1\nanim 0 0 0\n";
}

bool writeFile(const std::string& folder, const std::string& name, const Bytes& bytes,
               std::vector<std::string>* written, std::string* error) {
  if (!WriteFileBytes(folder + "/" + name, bytes, error)) return false;
  written->push_back(name);
  return true;
}

Bytes textBytes(const std::string& s) {
  return Bytes(s.begin(), s.end());
}

bool writeMesh(const std::string& folder, const std::string& name, const std::string& text,
               std::vector<std::string>* written, std::vector<std::string>* needs,
               std::string* error) {
  MeshDescription d;
  const std::string skin = std::string("skin ") + kPlaceholderSkin + " " + kPlaceholderSkin + " " +
                           kPlaceholderSkin + "\n";
  if (!ParseMeshDescription(skin + text, &d, error)) return false;
  std::string chunk;
  if (!MeshChunk(d, &chunk, error)) return false;
  needs->push_back(kPlaceholderSkin);
  return writeFile(folder, name, textBytes(chunk), written, error) &&
         writeFile(folder, name + ".ini", textBytes(MeshDescriptor(d)), written, error);
}

}  // namespace

std::vector<std::string> EffectDescriptionResources(
    const Windows::enEffectDescriptionTable& table) {
  std::set<std::string> names;
  for (int32_t t = 0; t < Windows::kEffectTypeCount; ++t) {
    const Windows::enEffectsCreationParameters* d =
        table.GetEffectDescription(Windows::EN_EFFECT_TYPE{t});
    if (!d) continue;
    if (!d->resourceName.empty()) names.insert(d->resourceName);
    if (!d->textureSkinName.empty()) names.insert(d->textureSkinName);
    if (d->effectClass != Windows::kEffectClassParticleSystem) continue;
    const Windows::enParticleEmitter& e = d->particleEmitter;
    for (uint32_t i = 0; i < e.subEmitterCount && i < Windows::enParticleEmitter::kMaxSubEmitters;
         ++i)
      if (e.subEmitters[i].textureName[0]) names.insert(e.subEmitters[i].textureName);
  }
  return {names.begin(), names.end()};
}

std::vector<std::string> EffectCodeResources() {
  return {"BBox.txs",      "Laser_Beam.dds",   "lightmap.tga",
          "shadowmap.tga", "systemfont10.fnt", "systemfont22.fnt"};
}

bool WriteEffectPlaceholder(const std::string& folder, const std::string& name,
                            std::vector<std::string>* written, std::vector<std::string>* needs,
                            std::string* error) {
  const std::string ext = extension(name);
  TextureFileFormat format;
  if (TextureFormatForName(name, &format)) {
    TextureDescription d;
    if (!ParseTextureDescription(kPlaceholderTexture, &d, error)) return false;
    d.format = format;
    const Bytes bytes = TextureFileBytes(d);
    if (bytes.empty()) {
      *error = name + ": the image could not be encoded";
      return false;
    }
    return writeFile(folder, name, bytes, written, error);
  }
  if (ext == ".txs") {
    MeshDescription d;
    for (std::string& s : d.skin) s = kPlaceholderSkin;
    needs->push_back(kPlaceholderSkin);
    return writeFile(folder, name, textBytes(MeshDescriptor(d)), written, error);
  }
  if (ext == ".smd")
    return writeMesh(folder, name, "kind static\nbox - 0 1 0 4 2 4\n", written, needs, error);
  if (ext == ".fmd") {
    return writeMesh(folder, name, "kind frames\nbox - 0 1 0 4 2 4\nframe 0 0 0 0\nframe 0 0 1 0\n",
                     written, needs, error);
  }
  if (ext == ".rmd") return writeMesh(folder, name, skinnedText(), written, needs, error);
  if (ext == ".wav" || ext == ".ogg") {
    SoundSamples s;
    if (!ParseSoundDescription(kPlaceholderSound, &s, error)) return false;
    if (ext == ".wav") {
      const std::string wav = WavBytes(s);
      return writeFile(folder, name, Bytes(wav.begin(), wav.end()), written, error);
    }
    std::string ogg;
    if (!OggBytes(s, &ogg, error)) return false;
    return writeFile(folder, name, Bytes(ogg.begin(), ogg.end()), written, error);
  }
  const std::string lower = Quarn::foldedCase(name);
  if (ext == ".fnt" && lower.rfind(kFontPrefix, 0) == 0) {
    const std::string digits = lower.substr(std::string(kFontPrefix).size(),
                                            lower.size() - 4 - std::string(kFontPrefix).size());
    const bool number = !digits.empty() && std::all_of(digits.begin(), digits.end(), ::isdigit);
    BitmapFont font;
    if (!number || digits.size() > 3 || !BuildBitmapFont(std::stoi(digits), &font, error)) {
      if (error->empty()) *error = name + ": not a font size";
      return false;
    }
    return writeFile(folder, name, FontFileBytes(font.id, font.glyphs), written, error) &&
           writeFile(folder, font.textureName, TgaBytes(font.atlas), written, error);
  }
  *error = name + ": no placeholder for this kind of file";
  return false;
}

}  // namespace Tools
