// Text forms of the effect description table.
#include "lib/effecttabledump.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace Tools {

namespace {

using namespace Windows;

// Whole numbers as such, else the shortest decimal that reads back as the
// same float.
std::string num(float v) {
  // The cast back to float is the test for a whole number, so 3.0 prints as "3" and negative zero
  // as "0". The bounds keep this form to values under a billion in size; larger ones take the %g
  // form below.
  if (v == static_cast<float>(static_cast<int64_t>(v)) && v > -1e9f && v < 1e9f) {
    return std::to_string(static_cast<int64_t>(v));
  }
  char buf[32];
  // Nine significant digits are enough to tell any two floats apart, so the loop ends with a text
  // that reads back exactly. For 0.25 precision 1 gives "0.2", which reads back as another float,
  // and precision 2 gives "0.25", which stops the loop.
  for (int precision = 1; precision <= 9; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*g", precision, static_cast<double>(v));
    if (std::strtof(buf, nullptr) == v) break;
  }
  return buf;
}
// Callers write int64_t{x} to reach this overload: a plain 32-bit integer converts equally well to
// float and to int64_t, and the call would be ambiguous. The braces also refuse, at compile time,
// a type that does not fit.
std::string num(int64_t v) {
  return std::to_string(v);
}

std::string vec(const D3DXVECTOR3& v) {
  return num(v.x) + " " + num(v.y) + " " + num(v.z);
}
std::string color(const D3DCOLORVALUE& c) {
  return num(c.r) + " " + num(c.g) + " " + num(c.b) + " " + num(c.a);
}

// Gives "(time, value)" pairs parted by one space, and an empty string for a count of 0. The count
// is not checked here, so the caller keeps it within the array.
std::string keys(const enTimedBehaviorKey* k, uint32_t count) {
  std::string out;
  for (uint32_t i = 0; i < count; ++i) {
    if (i) out += ' ';
    out += '(' + num(k[i].time) + ", " + num(k[i].value) + ')';
  }
  return out;
}

// A track's keys in use: up to the first at time 1 or later.
std::string track(const enTimedBehaviorKey (&k)[enParticleSubEmitter::kTrackKeys]) {
  // The search stops on the closing key without counting it, so the return adds one. Key times 0,
  // 0.5, 1, 0 stop at n = 2 and print three keys; the fourth is leftover space. When no key
  // reaches time 1 the whole array is in use and nothing may be added, or the read would pass its
  // end.
  uint32_t n = 0;
  while (n < enParticleSubEmitter::kTrackKeys && k[n].time < 1) ++n;
  return keys(k, n < enParticleSubEmitter::kTrackKeys ? n + 1 : n);
}

std::string curve(const enInterpolator& c) {
  std::string out = "absolute " + num(int64_t{c.mAbsolute}) + " restoreTransform " +
                    num(int64_t{c.mReplayPlacement}) + " keys";
  // The key count decides here, not the key times as in track(), and the array's capacity caps it.
  // Each pair brings its own leading space, so a curve without keys ends in the bare word "keys".
  for (uint32_t i = 0; i < c.mKeyCount && i < enInterpolator::kMaxKeys; ++i) {
    out += " (" + num(c.mKeys[i].time) + ", " + num(c.mKeys[i].value) + ')';
  }
  return out;
}

// Collects the text of a record, one "name value" line per call. The overloads send numbers
// through num(), so the argument's type alone picks the integer or the float form. The text is
// public so that the finished record can be moved out without a copy.
class Lines {
 public:
  void add(const std::string& name, const std::string& value) {
    mText += name;
    mText += ' ';
    mText += value;
    mText += '\n';
  }
  void add(const std::string& name, int64_t value) { add(name, num(value)); }
  void add(const std::string& name, float value) { add(name, num(value)); }
  std::string mText;
};

// The named fields of a child effect's parameter block that are set.
std::string blockFields(const enEffectParameters& p) {
  std::string out;
  auto field = [&](const char* name, float v) {
    // Zero counts as not set, so a field that was given 0 on purpose does not show either. The
    // leading space lets the result follow the type number directly, as in "type 12 radius 2.5",
    // and a block of zeros adds nothing to the line.
    if (v != 0) out += std::string(" ") + name + ' ' + num(v);
  };
  field("time", p.time);
  field("colorRed", p.colorRed);
  field("colorGreen", p.colorGreen);
  field("colorBlue", p.colorBlue);
  field("speed", p.speed);
  field("step", p.step);
  field("acceleration", p.acceleration);
  field("radius", p.radius);
  field("interpolatorTime", p.interpolatorTime);
  field("emissiveAlpha", p.emissiveAlpha);
  return out;
}

// The prefix p carries the path of the sub-emitter with its closing dot, so each line names its
// field in full, such as "particleEmitter.subEmitters[0].size 2", and can be searched for or
// compared on its own.
void subEmitter(Lines& l, const std::string& p, const enParticleSubEmitter& s) {
  l.add(p + "coordinateMode", int64_t{s.coordinateMode});
  l.add(p + "sortBias", int64_t{s.sortBias});
  l.add(p + "materialType", int64_t{s.materialType});
  // The quotes make an empty name visible as "" and show stray spaces at either end.
  l.add(p + "textureName", '"' + std::string(s.textureName) + '"');
  l.add(p + "emissionRate", s.emissionRate);
  l.add(p + "burstCount", int64_t{s.burstCount});
  l.add(p + "lifeTime", s.lifeTime);
  l.add(p + "size", s.size);
  l.add(p + "speed1", s.speed1);
  l.add(p + "speed2", s.speed2);
  l.add(p + "spin", s.spin);
  l.add(p + "startAngle", s.startAngle);
  l.add(p + "lifeTimeVariation", s.lifeTimeVariation);
  l.add(p + "startAngleVariation", s.startAngleVariation);
  l.add(p + "sizeVariation", s.sizeVariation);
  l.add(p + "speed1Variation", s.speed1Variation);
  l.add(p + "speed2Variation", s.speed2Variation);
  l.add(p + "spinVariation", s.spinVariation);
  l.add(p + "randomSpinSign", int64_t{s.randomSpinSign});
  l.add(p + "directionMode", int64_t{s.directionMode});
  l.add(p + "direction1", vec(s.direction1));
  l.add(p + "direction2", vec(s.direction2));
  l.add(p + "spreadAngleMin", s.spreadAngleMin);
  l.add(p + "spreadAngleMax", s.spreadAngleMax);
  l.add(p + "speed2FollowsSpeed1", int64_t{s.speed2FollowsSpeed1});
  l.add(p + "emitterCenter", vec(s.emitterCenter));
  l.add(p + "emitterExtent", vec(s.emitterExtent));
  l.add(p + "emittingSurface", int64_t{s.emittingSurface});
  l.add(p + "sizeTrack", track(s.sizeTrack));
  l.add(p + "speed1Track", track(s.speed1Track));
  l.add(p + "speed2Track", track(s.speed2Track));
  l.add(p + "liftTrack", track(s.liftTrack));
  l.add(p + "spinTrack", track(s.spinTrack));
  l.add(p + "redTrack", track(s.redTrack));
  l.add(p + "greenTrack", track(s.greenTrack));
  l.add(p + "blueTrack", track(s.blueTrack));
  l.add(p + "alphaTrack", track(s.alphaTrack));
}

}  // namespace

std::string EffectTableSummary(const enEffectDescriptionTable& table) {
  // Class codes in the order the fillers run.
  const int32_t order[] = {kEffectClassParticleSystem, kEffectClassOrientedSprite,
                           kEffectClassLightSource,    kEffectClassTrajectory,
                           kEffectClassGeometry,       kEffectClassSound,
                           kEffectClassEffectsEmitter};
  std::map<int32_t, int> counts;
  int typed = 0;
  for (int32_t t = 0; t < kEffectTypeCount; ++t) {
    const int32_t c = table.GetEffectDescription(EN_EFFECT_TYPE{t})->effectClass;
    // Types without a class are left out of both the total and the class counts, so the total
    // equals the sum of the class lines below.
    if (c == kEffectClassNone) continue;
    ++typed;
    ++counts[c];
  }
  std::string out = "typed " + std::to_string(typed) + "\n";
  for (int32_t c : order) {
    // Indexing the map adds a zero for a class that no type uses, so each class in the order gets
    // its line even with a count of 0. Erasing it afterwards leaves only codes outside the order
    // for the last loop.
    out += "class " + std::to_string(c) + " " + std::to_string(counts[c]) + "\n";
    counts.erase(c);
  }
  // Codes no filler writes would be a fault; show them rather than hide them.
  for (const auto& [c, n] : counts) {
    // What is left comes out in ascending order of code, since the map is sorted by key.
    out += "class " + std::to_string(c) + " " + std::to_string(n) + "\n";
  }
  return out;
}

bool DescribeEffectType(const enEffectDescriptionTable& table, long type, std::string* out,
                        std::string* error) {
  // The check runs on the long before the cast below narrows it to 32 bits; where long has 64
  // bits, 4294967296 would otherwise turn into type 0. On failure only error is written and out
  // keeps its contents.
  if (type < 0 || type >= kEffectTypeCount) {
    *error = "effect type " + std::to_string(type) + " is outside 0 to " +
             std::to_string(kEffectTypeCount - 1);
    return false;
  }
  const enEffectsCreationParameters& r =
      *table.GetEffectDescription(EN_EFFECT_TYPE{static_cast<int32_t>(type)});
  // The text is built here and moved into out at the very end, replacing what out held.
  Lines l;
  l.add("type", int64_t{type});
  l.add("animatedTexture", int64_t{r.animatedTexture});
  l.add("renderType", int64_t{r.renderType});
  l.add("materialType", int64_t{r.materialType});
  l.add("localPosition", vec(r.localPosition));
  l.add("localPositionType", int64_t{r.localPositionType});
  l.add("material.Diffuse", color(r.material.Diffuse));
  l.add("material.Ambient", color(r.material.Ambient));
  l.add("material.Specular", color(r.material.Specular));
  l.add("material.Emissive", color(r.material.Emissive));
  l.add("material.Power", r.material.Power);
  l.add("resourceName", '"' + r.resourceName + '"');
  l.add("scriptSet", int64_t{r.scriptSet});
  l.add("moveType", int64_t{r.moveType});
  l.add("lifeTime", r.lifeTime);
  l.add("geometryKind", int64_t{r.geometryKind});
  // The class does not choose what is printed: the particle, trajectory, sprite, light and sound
  // fields appear for a record of any class, whether or not that class has a use for them.
  l.add("effectClass", int64_t{r.effectClass});
  l.add("activityType", int64_t{r.activityType});
  l.add("usageType", int64_t{r.usageType});
  l.add("emittedEffectType", int64_t{r.emittedEffectType});
  l.add("effectsPerSecond", r.effectsPerSecond);
  const enParticleEmitter& e = r.particleEmitter;
  // The count is printed as stored, while the loop below also stops at the array's capacity. A
  // count beyond the capacity therefore shows up as a number larger than the list that follows it.
  l.add("particleEmitter.subEmitterCount", int64_t{e.subEmitterCount});
  for (uint32_t i = 0; i < e.subEmitterCount && i < enParticleEmitter::kMaxSubEmitters; ++i) {
    subEmitter(l, "particleEmitter.subEmitters[" + std::to_string(i) + "].", e.subEmitters[i]);
  }
  l.add("trajectory.targetPointMode", int64_t{r.trajectory.targetPointMode});
  l.add("trajectory.cutMode", int64_t{r.trajectory.cutMode});
  l.add("trajectory.trajectoryKind", int64_t{r.trajectory.trajectoryKind});
  l.add("trajectory.pathInterpolation", int64_t{r.trajectory.pathInterpolation});
  l.add("trajectory.orientationMode", int64_t{r.trajectory.orientationMode});
  l.add("trajectory.oneIntervalPerFrame", int64_t{r.trajectory.oneIntervalPerFrame});
  l.add("fireSpotEffect1", int64_t{r.fireSpotEffect1});
  l.add("fireSpotEffect2", int64_t{r.fireSpotEffect2});
  l.add("boneScriptSet3", int64_t{r.boneScriptSet3});
  l.add("boneScriptSet4", int64_t{r.boneScriptSet4});
  l.add("boneScriptSetOther", int64_t{r.boneScriptSetOther});
  l.add("fireParticleEffect", int64_t{r.fireParticleEffect});
  l.add("ignoredByMouse", int64_t{r.ignoredByMouse});
  l.add("textureSkinName", '"' + r.textureSkinName + '"');
  l.add("geometryMoveType", int64_t{r.geometryMoveType});
  l.add("creationCommand", int64_t{r.creationCommand});
  l.add("isRing", int64_t{r.isRing});
  l.add("ringWidth", r.ringWidth);
  l.add("ringSegmentLength", r.ringSegmentLength);
  l.add("stepLength", r.stepLength);
  l.add("stepWidth", r.stepWidth);
  l.add("stepSpacing", r.stepSpacing);
  l.add("stepLifeTime", r.stepLifeTime);
  // Clamped because keys() trusts its count. The stored count is printed unclamped after the list,
  // so a difference between the two stays visible.
  const uint32_t fades =
      std::min(r.stepFadeKeyCount, enEffectsCreationParameters::kMaxStepFadeKeys);
  l.add("stepFadeKeys", keys(r.stepFadeKeys, fades));
  l.add("stepFadeKeyCount", int64_t{r.stepFadeKeyCount});
  l.add("stepsOnAnimation", int64_t{r.stepsOnAnimation});
  std::string times;
  for (uint32_t i = 0;
       i < r.stepAnimationTimeCount && i < enEffectsCreationParameters::kMaxStepAnimationTimes;
       ++i) {
    // The space goes before each time but the first, so the list has none at its end. With no
    // times the line holds only the field's name and a space.
    if (i) times += ' ';
    times += num(r.stepAnimationTimes[i]);
  }
  l.add("stepAnimationTimes", times);
  l.add("stepAnimationTimeCount", int64_t{r.stepAnimationTimeCount});
  l.add("stepCentred", int64_t{r.stepCentred});
  const enOrientedSpriteEffectCreationParameters& s = r.orientedSprite;
  l.add("orientedSprite.orientAxis", vec(s.orientAxis));
  l.add("orientedSprite.bindAxis", vec(s.bindAxis));
  l.add("orientedSprite.orientMode", int64_t{s.orientMode});
  l.add("orientedSprite.width", s.width);
  l.add("orientedSprite.height", s.height);
  l.add("orientedSprite.centering", int64_t{s.centering});
  l.add("orientedSprite.bindToTarget", int64_t{s.bindToTarget});
  l.add("orientedSprite.localPositionType", int64_t{s.localPositionType});
  l.add("orientedSprite.followOwnerRotation", int64_t{s.followOwnerRotation});
  l.add("light.rangeCurve", curve(r.light.rangeCurve));
  l.add("light.redCurve", curve(r.light.redCurve));
  l.add("light.greenCurve", curve(r.light.greenCurve));
  l.add("light.blueCurve", curve(r.light.blueCurve));
  l.add("light.lifeTime", r.light.lifeTime);
  l.add("soundStopWithEffect", int64_t{r.soundStopWithEffect});
  l.add("soundLooped", int64_t{r.soundLooped});
  l.add("soundType", int64_t{r.soundType});
  // This list and the interpolators are sized containers, so they need no cap as the fixed arrays
  // do, and an empty one adds no line at all.
  for (size_t i = 0; i < r.additionalEffects.size(); ++i) {
    const AdditionalEffectsInfo_tag& a = r.additionalEffects[i];
    l.add("additionalEffects[" + std::to_string(i) + "]",
          "type " + num(int64_t{a.type}) + blockFields(a.params));
  }
  for (size_t i = 0; i < r.interpolators.size(); ++i) {
    const InterpolatorInfo_tag& c = r.interpolators[i];
    // One line holds the target and the whole curve, for example "interpolators[0] targetMember 3
    // absolute 1 restoreTransform 0 keys (0, 1) (1, 0)".
    l.add("interpolators[" + std::to_string(i) + "]",
          "targetMember " + num(int64_t{c.targetMember}) + " " + curve(c.curve));
  }
  *out = std::move(l.mText);
  return true;
}

}  // namespace Tools
