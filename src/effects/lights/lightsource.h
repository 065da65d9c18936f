// The light source effect: a point light on a scene node whose range and
// colour follow curves on the node's clock; it resizes and recolours its
// ground spot and light map children, and stands in the 3D view's list of
// lights until it is destroyed.
#pragma once

#include <cstdint>

#include "scene/node/effect.h"
#include "scene/node/effectdescription.h"
#include "scene/world/lightsources.h"

namespace Windows {

class enLightSource : public enEffect, public enViewLight {
 public:
  static constexpr int32_t kLightMapChild = 36;
  static constexpr int32_t kGroundSpotChild = 361;
  // The members the light's curves drive (interpolatedMember selectors).
  static constexpr unsigned long kMemberRange = 0x100;
  static constexpr unsigned long kMemberRed = 0x101;
  static constexpr unsigned long kMemberGreen = 0x102;
  static constexpr unsigned long kMemberBlue = 0x103;

  // Class id 3, age 0, range 0.
  enLightSource();
  // Leaves the view's list of lights (when there is a view), then drops its
  // curves.
  ~enLightSource() override;

  // Black colour, range 1, the description's curves bound to the range and
  // the diffuse red, green and blue. The float and the int are not used.
  void Initialize(const enLightDescription* description, float, int);
  // The node's update, then the light's age, attenuation and children; 0,
  // or kDeadResult once the node died or the age passed a non-zero life.
  uint32_t apiUpdate(float dt) override;
  // Draws only the child effects; returns 0.
  int Draw() override;
  int apiApplyEffect() override { return 0; }
  int apiRenderEffect() override { return Draw(); }
  float* interpolatedMember(unsigned long member) override;

  // --- enViewLight (a light that is not lit this frame reaches nothing)
  enEffect* lightEffect() override { return this; }
  float lightRange() override { return mLit ? range : 0.0f; }
  void lightColour(float out[4]) override;
  void lightAttenuation(float out[3]) override;

  // Whether the light lights anything this frame: set once updated with a
  // range above 0 (a range of 0 reaches nothing and gets no attenuation).
  bool lit() const { return mLit; }
  // The diffuse colour packed as bytes a, r, g, b (each saturated).
  uint32_t packedColour() const;

  enLightDescription description;
  float lifeTime = 0;  // 0: no limit
  float lightAge = 0;
  float attenuation[3] = {0, 0, 0};  // constant, linear, quadratic
  float range = 0;

 private:
  bool mLit = false;
};

}  // namespace Windows
