// Resource names of the effects and their placeholder files.
#include "lib/effectassets.h"

#include <algorithm>
#include <set>

#include "engine/device/texture.h"
#include "lib/fontwriter.h"
#include "lib/meshwriter.h"
#include "lib/screendescriptors.h"
#include "lib/soundwriter.h"
#include "lib/texturewriter.h"
#include "lib/writers.h"
#include "platform/win32/textcase.h"

namespace Tools {

namespace {

// Every placeholder mesh wears this one texture, and so does a skin without
// a picture of its own.
constexpr const char* kPlaceholderSkin = "effect_placeholder.tga";
constexpr const char* kPlaceholderTexture = "size 4 4\nfill FFC0C0C0\n";
constexpr const char* kPlaceholderSound = "tone 440 0.05 0.25\n";
constexpr const char* kFontPrefix = "systemfont";
constexpr const char* kSkinExtension = ".txs";
constexpr const char* kPictureExtension = ".tga";
// The texture type of the pictures' soft alpha (32-bit ARGB where the
// opaque type may be compressed to one bit of alpha), as the particles and
// sprites ask for it.
constexpr Windows::EN_TEXTURE_TYPE kAlphaTextureType = 1;

// The effects' pictures by the shape of what they draw: texture
// descriptions in which "{c}" stands for the picture's peak colour (AARRGGBB)
// and "{clear}" for the same colour clear. An alpha-blended shape fades to
// clear, an additive one to black.
//
// A rising, spreading puff of smoke, dust or spray: a lumpy cloud.
constexpr const char* kCloud =
    "size 64 64\nfill {clear}\nspot 32 32 25 25 {c}\nspot 45 34 14 14 {c}\n"
    "spot 33 44 13 13 {c}\nspot 19 37 13 13 {c}\nspot 24 23 14 14 {c}\nspot 38 21 13 13 {c}\n";
// A round, soft ball: fire, plasma, foam.
constexpr const char* kPuff = "size 32 32\nfill {clear}\nspot 16 16 16 16 {c}\n";
// A round patch with a firm middle: debris, drops, flakes, ground marks,
// footprints, the movement highlight's hexes.
constexpr const char* kBlot = "size 32 32\nfill {clear}\nspot 16 16 15 15 {c} 0.5\n";
// An additive glow, black at its rim.
constexpr const char* kGlow = "size 32 32\nfill 00000000\nspot 16 16 16 16 {c}\n";
// An additive glow with a cross of rays: sparkles and hits.
constexpr const char* kFlare =
    "size 32 32\nfill 00000000\nspot 16 16 16 2 {c}\nspot 16 16 2 16 {c}\nspot 16 16 9 9 {c}\n";
// A ring that spreads over the ground or the water.
constexpr const char* kRing = "size 64 64\nfill {clear}\nring 32 32 24 7 {c}\n";
// A band along v, soft across u: beams and arrows stretched along a sprite,
// the selection ring's band.
constexpr const char* kBand = "size 32 32\nfill {clear}\nstripe x 16 16 {c}\n";
// A band along u, soft across v: the direct-fire beam's box.
constexpr const char* kBeam = "size 32 32\nfill {clear}\nstripe y 16 16 {c}\n";
// A track strip along v: treads that repeat along it and run into each
// other, alike at both ends so that the steps join.
constexpr const char* kTrack =
    "size 32 32\nfill {clear}\nspot 16 4 14 5 {c}\nspot 16 12 14 5 {c}\nspot 16 20 14 5 {c}\n"
    "spot 16 28 14 5 {c}\n";
// A flame from the nozzle at v = 1 tapering towards v = 0.
constexpr const char* kJet = "size 32 64\nfill {clear}\nspot 16 46 12 44 {c}\n";
// A hard-edged disc for the presets that draw only fully opaque texels.
constexpr const char* kCutOut = "size 32 32\nfill {clear}\nspot 16 16 15 15 {c} 0\n";
// An oval plate behind a label.
constexpr const char* kPlate = "size 64 32\nfill {clear}\nspot 32 16 31 15 {c} 0.3\n";

// The shape's description in the colour.
std::string described(const std::string& shape, const std::string& colour) {
  std::string text;
  for (size_t at = 0; at < shape.size();) {
    if (shape.compare(at, 3, "{c}") == 0) {
      text += colour;
      at += 3;
    } else if (shape.compare(at, 7, "{clear}") == 0) {
      text += "00" + colour.substr(2);
      at += 7;
    } else {
      text += shape[at++];
    }
  }
  return text;
}

struct EffectPicture {
  const char* name;
  const char* shape;
  const char* colour;
};

// The colours are what each preset draws: the particles' presets double the
// texture under the colour of their tracks (80 keeps that colour), the
// sprites' multiply it by the emissive colour, the marks' by 0.5.
// clang-format off
const EffectPicture kEffectPictures[] = {
    {"smoke.dds",                     kCloud,  "FF808080"},
    {"rocket_smoke.dds",              kCloud,  "FF808080"},
    {"tankshot_smoke.tga",            kCloud,  "FF808080"},
    {"tankdustandsmoke.tga",          kCloud,  "FF808080"},
    {"explosion_smoke.tga",           kCloud,  "FF404040"},
    {"earth_explosion_big.tga",       kCloud,  "FF5A4632"},
    {"earth_explosion_small.tga",     kCloud,  "FF5A4632"},
    {"water_explosion_center.tga",    kCloud,  "FF7C8088"},
    {"waterway.tga",                  kPuff,   "FF808080"},
    {"explosion.tga",                 kPuff,   "FFFFA040"},
    {"plazmaball.tga",                kPuff,   "FFC080FF"},
    {"flame_center_normal.tga",       kPuff,   "FF806030"},
    {"ship_watertray.tga",            kPuff,   "FFF0F8FF"},
    {"ship_watertray_beginmove.tga",  kPuff,   "FFF0F8FF"},
    {"ship_watertray_standing.tga",   kPuff,   "FFF0F8FF"},
    {"particle.dds",                  kBlot,   "FF808080"},
    {"explosion_debris.tga",          kBlot,   "FF808080"},
    {"explosion_debris_large.tga",    kBlot,   "FF403830"},
    {"bullet_part2.tga",              kBlot,   "FF807050"},
    {"water_explosion_drops.tga",     kBlot,   "FF7C8088"},
    {"snow.tga",                      kBlot,   "FF808080"},
    {"explosion_mark.tga",            kBlot,   "FF302820"},
    {"robot_track.tga",               kBlot,   "FF504438"},
    {"robot_alien_track.tga",         kBlot,   "FF403848"},
    {"movement_highlight.tga",        kBlot,   "C0FFFFFF"},
    {"flame_center_add.tga",          kGlow,   "FF808080"},
    {"flame_center_white_add.tga",    kGlow,   "FF808080"},
    {"flamethrower_flame.tga",        kGlow,   "FF808080"},
    {"laser_beam_blue.tga",           kGlow,   "FF808080"},
    {"laser_beam_green.tga",          kGlow,   "FF808080"},
    {"laser_beam_red.tga",            kGlow,   "FF808080"},
    {"laser_beam_orange.tga",         kGlow,   "FF808080"},
    {"laser_beam_violet.tga",         kGlow,   "FF808080"},
    {"bullet_part.tga",               kGlow,   "FF806030"},
    {"bullet_part3.tga",              kGlow,   "FF806030"},
    {"tankshot3.tga",                 kGlow,   "FF806028"},
    {"fire.dds",                      kGlow,   "FF806030"},
    {"flame.dds",                     kGlow,   "FF806030"},
    {"light.dds",                     kGlow,   "FF808080"},
    {"light2.dds",                    kGlow,   "FF808080"},
    {"laser_shot.dds",                kGlow,   "FF808080"},
    {"lightmap.tga",                  kGlow,   "FFC0C0C0"},
    {"star.tga",                      kFlare,  "FF808070"},
    {"flame_sparkle.tga",             kFlare,  "FF808080"},
    {"laser_sparkle.tga",             kFlare,  "FF7090A0"},
    {"bullethit.tga",                 kFlare,  "FF807060"},
    {"small_lightning.tga",           kFlare,  "FF808080"},
    {"plazmaball_sparkle.dds",        kFlare,  "FF8060A0"},
    {"water_explosion_shockwave.tga", kRing,   "FFE8F4FF"},
    {"movemarker.tga",                kRing,   "FFC0FFC0"},
    {"redlaserray.tga",               kBand,   "FFFF3020"},
    {"lightning.tga",                 kBand,   "FFB0C8FF"},
    {"attack_arrow.tga",              kBand,   "FFFF4030"},
    {"big_arrow.tga",                 kBand,   "FFFFD040"},
    {"select.tga",                    kBand,   "FFFFFFFF"},
    {"select.dds",                    kBand,   "FFFFFFFF"},
    {"Laser_Beam.dds",                kBeam,   "FFFF5030"},
    {"lighttank_track.tga",           kTrack,  "FF50443A"},
    {"lightbot_track.tga",            kTrack,  "FF50443A"},
    {"rocket_engine_flame.dds",       kJet,    "FF808080"},
    {"lighttank_shadow.tga",          kCutOut, "FFFFFFFF"},
    {"lighttank_illumination.tga",    kCutOut, "FFFFFFFF"},
    {"shadowmap.tga",                 kCutOut, "FFFFFFFF"},
    {"shadow.dds",                    kCutOut, "FFFFFFFF"},
    {"country_info.tga",              kPlate,  "E0203040"},
};
// clang-format on

const EffectPicture* effectPicture(const std::string& name) {
  const std::string folded = Quarn::foldedCase(name);
  for (const EffectPicture& p : kEffectPictures)
    if (Quarn::foldedCase(p.name) == folded) return &p;
  return nullptr;
}

// The picture a skin wears: the one of its own name where the effects have
// it, else the placeholder.
std::string skinPicture(const std::string& skin) {
  const std::string picture =
      skin.substr(0, skin.size() - std::string(kSkinExtension).size()) + kPictureExtension;
  return effectPicture(picture) ? picture : kPlaceholderSkin;
}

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
    const EffectPicture* picture = effectPicture(name);
    TextureDescription d;
    const std::string description =
        picture ? described(picture->shape, picture->colour) : std::string(kPlaceholderTexture);
    if (!ParseTextureDescription(description, &d, error)) {
      *error = name + ": " + *error;
      return false;
    }
    d.format = format;
    const Bytes bytes = TextureFileBytes(d);
    if (bytes.empty()) {
      *error = name + ": the image could not be encoded";
      return false;
    }
    if (!writeFile(folder, name, bytes, written, error)) return false;
    // A picture's alpha survives only in a texture of a type that keeps it,
    // whoever loads it first.
    if (!picture || format == TextureFileFormat::kDdsArgb) return true;
    return writeFile(folder, name + ".ini",
                     textBytes(TextureTypeSection(Quarn::foldedCase(name), kAlphaTextureType)),
                     written, error);
  }
  if (ext == kSkinExtension) {
    MeshDescription d;
    const std::string picture = skinPicture(name);
    for (std::string& s : d.skin) s = picture;
    needs->push_back(picture);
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
