// Light sources: curves, attenuation, children and the view's light list.
#include "effects/lights/lightsource.h"

#include <algorithm>

#include "effects/lights/lightmap.h"
#include "scene/node/scenehooks.h"

namespace Windows {

namespace {
// Turns a range and a diffuse colour into the values that describe a point light. Initialize sets
// start values and binds the curves, which reach the fields through interpolatedMember; apiUpdate
// must then run before the ambient colour, the attenuation and the children match a new range or
// colour. Colours leave as floats, or as bytes through byteOf, which cuts fractions off (0.5 gives
// 127) and turns negatives and NaN into 0.
uint32_t byteOf(float v) {
  const float scaled = v * 255.0f;
  if (!(scaled > 0.0f)) return 0;
  return scaled >= 255.0f ? 255u : static_cast<uint32_t>(scaled);
}
}  // namespace

enLightSource::enLightSource() {
  setClassID(ENCLASS_LIGHTSOURCE);
}

enLightSource::~enLightSource() {
  unregisterLightSource(this);
  destroyInterpolators();
}

float* enLightSource::interpolatedMember(unsigned long member) {
  switch (member) {
    case kMemberRange:
      return &range;
    case kMemberRed:
      return &ShadingGroup.material.Diffuse.r;
    case kMemberGreen:
      return &ShadingGroup.material.Diffuse.g;
    case kMemberBlue:
      return &ShadingGroup.material.Diffuse.b;
    default:
      return enEffect::interpolatedMember(member);
  }
}

void enLightSource::Initialize(const enLightDescription* d, float, int) {
  ShadingGroup.material.Diffuse = {0, 0, 0, 1};
  ShadingGroup.material.Ambient = {0, 0, 0, 1};
  range = 1.0f;
  // Without a description the one already stored is used again.
  if (d) description = *d;
  lifeTime = description.lifeTime;
  std::fill(std::begin(attenuation), std::end(attenuation), 0.0f);
  const struct {
    enInterpolator* curve;
    unsigned long member;
  } curves[] = {{&description.rangeCurve, kMemberRange},
                {&description.redCurve, kMemberRed},
                {&description.greenCurve, kMemberGreen},
                {&description.blueCurve, kMemberBlue}};
  // A curve that is not valid is skipped: its colour channel then stays at 0, or the range at 1.
  for (const auto& c : curves)
    if (c.curve->isValidCurve()) AddInterpolatorInstance(c.curve, c.member, 0.0f);
}

void enLightSource::lightColour(float out[4]) {
  const D3DCOLORVALUE& c = ShadingGroup.material.Diffuse;
  out[0] = c.r;
  out[1] = c.g;
  out[2] = c.b;
  out[3] = c.a;
}

void enLightSource::lightAttenuation(float out[3]) {
  std::copy(attenuation, attenuation + 3, out);
}

// Red 0.5, green 1, blue 0 and alpha 1 give 0xFF7FFF00.
uint32_t enLightSource::packedColour() const {
  const D3DCOLORVALUE& c = ShadingGroup.material.Diffuse;
  return byteOf(c.a) << 24 | byteOf(c.r) << 16 | byteOf(c.g) << 8 | byteOf(c.b);
}

uint32_t enLightSource::apiUpdate(float dt) {
  const uint32_t base = enTransform::apiUpdate(dt);
  if (base == kDeadResult) return base;
  lightAge += dt;
  if (lifeTime != 0.0f && lightAge > lifeTime) return kDeadResult;
  D3DMATERIAL8& m = ShadingGroup.material;
  m.Ambient = m.Diffuse;
  attenuation[0] = 1.0f;
  attenuation[1] = 0.0f;
  // A range of 0 reaches nothing: the light is off rather than handing an
  // infinite attenuation on.
  mLit = range > 0.0f;
  // The quadratic term is 8 / range squared: a range of 10 gives 0.08, and at distance 10 the
  // light is down to 1 / (1 + 8), a ninth.
  attenuation[2] = mLit ? 1.0f / (range * range * 0.125f) : 0.0f;
  // Both children are optional and are looked up again each update, so no pointer to them is held
  // between updates.
  if (auto* map =
          dynamic_cast<enLigtMapEffect*>(apiFindEffect(EN_EFFECT_TYPE{kLightMapChild}, 0))) {
    map->lightMapSize = range;
    map->lightMapColour = packedColour();
  }
  if (enEffect* spot = apiFindEffect(EN_EFFECT_TYPE{kGroundSpotChild}, 0)) {
    float* s = spot->ShadingGroup.scale;
    s[0] = s[1] = s[2] = range;
    InitializeMaterial(&spot->ShadingGroup.material, 0, 0, 0, 0, 0, 0, 2 * m.Diffuse.r,
                       2 * m.Diffuse.g, 2 * m.Diffuse.b);
    // The three pass groups hold materials of their own, so the new colour has to be written into
    // each of them too.
    if (spot->PassShadingGroups)
      for (int i = 0; i < 3; ++i) spot->PassShadingGroups[i].material = spot->ShadingGroup.material;
  }
  return 0;
}

int enLightSource::Draw() {
  sceneHooks()->addShadingGroup(&ShadingGroup, 0, 1);
  return 0;
}

}  // namespace Windows
