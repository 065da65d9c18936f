// Lights, material and colour material of the device.
#include "dx8/d3d/lighting.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "dx8/core/dxerror.h"
#include "dx8/d3d/colourword.h"
#include "dx8/d3d/transforms.h"
#include "dx8/gl/glerrors.h"

namespace Quarn {
namespace {

// Turns Direct3D lighting calls into OpenGL fixed-function state as they arrive, on the context
// that is current at the time. SetState records a render state first and then applies it; the
// vertex colour switch and the four source states go through UpdateMaterialSource, which reduces
// them to the one glColorMaterial mode OpenGL can hold. SetContext sends the front face and the
// colour material again, since both belong to a context. Lights are sent between calls on
// mTransforms, because OpenGL places them by the matrix in force.
QN_FILE_LOGGER(lightingLog);

// These numbers index mRenderStates directly; the largest, 148, is the last slot of its 149.
constexpr Windows::DWORD kColorVertex = 141;
constexpr Windows::DWORD kDiffuseSource = 145;
constexpr Windows::DWORD kSpecularSource = 146;
constexpr Windows::DWORD kAmbientSource = 147;
constexpr Windows::DWORD kEmissiveSource = 148;
constexpr Windows::DWORD kColour1 = 1;  // D3DMCS_COLOR1
constexpr Windows::DWORD kColour2 = 2;  // D3DMCS_COLOR2
constexpr float kMaxShininess = 128.0f;
constexpr float kPi = 3.14159f;

std::array<float, 4> rgba(const Windows::D3DCOLORVALUE& colour) {
  return {colour.r, colour.g, colour.b, colour.a};
}

// Keeps a NaN attenuation factor from reaching OpenGL; other values, infinities included, pass
// unchanged.
float numberOrZero(float value) {
  return std::isnan(value) ? 0.0f : value;
}

}  // namespace

// Only fills the table and makes no OpenGL call, so a context need not exist yet; SetContext sends
// the result. With these values and the emissive source left at 0, UpdateMaterialSource arrives at
// GL_DIFFUSE.
dxLighting::dxLighting() {
  mRenderStates[kColorVertex] = 1;
  mRenderStates[kDiffuseSource] = kColour1;
  mRenderStates[kSpecularSource] = kColour2;
  mRenderStates[kAmbientSource] = kColour2;
}

void dxLighting::SetContext(const OurContext& context) {
  mContext = context;
  // The calls below act on the current context, so the switch has to come before them.
  if (!(context == OurContext::gCur)) context.use_();
  glFrontFace(GL_CW);
  QN_GL_ERRORS("glFrontFace");
  Update(true);
}

int dxLighting::SetState(Windows::D3DRENDERSTATETYPE state, Windows::DWORD value) {
  if (state >= static_cast<Windows::DWORD>(kRenderStates)) return 1;
  // Stored before the switch because UpdateMaterialSource reads the table, and stored even for
  // states that then return 1.
  mRenderStates[state] = value;
  switch (state) {
    case Windows::D3DRS_SPECULARENABLE:
      return 0;
    case Windows::D3DRS_LIGHTING:
      if (value)
        glEnable(GL_LIGHTING);
      else
        glDisable(GL_LIGHTING);
      return 0;
    case Windows::D3DRS_AMBIENT: {
      float colour[4];
      colourWordToFloats(value, colour);
      glLightModelfv(GL_LIGHT_MODEL_AMBIENT, colour);
      return 0;
    }
    case kColorVertex:
    case kDiffuseSource:
    case kSpecularSource:
    case kAmbientSource:
    case kEmissiveSource:
      UpdateMaterialSource();
      return 0;
    default:
      return 1;
  }
}

int dxLighting::SetMaterial(const Windows::D3DMATERIAL8* material) {
  if (!material) return kDxFail;
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, rgba(material->Diffuse).data());
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, rgba(material->Ambient).data());
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, rgba(material->Specular).data());
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, rgba(material->Emissive).data());
  // OpenGL rejects a shininess above 128 with an error and would keep the previous one.
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::min(material->Power, kMaxShininess));
  QN_GL_QUICK_ERRORS("SetMaterial");
  return 0;
}

int dxLighting::SetLight(Windows::DWORD index, const Windows::D3DLIGHT8* light) {
  if (index >= kLights || !light) return kDxFail;
  // The light enumerants are consecutive, so index 3 gives GL_LIGHT3.
  const GLenum id = GL_LIGHT0 + index;
  glLightfv(id, GL_AMBIENT, rgba(light->Ambient).data());
  glLightfv(id, GL_DIFFUSE, rgba(light->Diffuse).data());
  glLightfv(id, GL_SPECULAR, rgba(light->Specular).data());
  const float constant = numberOrZero(light->Attenuation0);
  const float linear = numberOrZero(light->Attenuation1);
  const float quadratic = numberOrZero(light->Attenuation2);
  float position[4] = {light->Position.x, light->Position.y, light->Position.z, 1.0f};
  const float direction[4] = {light->Direction.x, light->Direction.y, light->Direction.z, 0.0f};
  // 180 is OpenGL's special value for a light without a cone; only spot lights replace it.
  float cutOff = 180.0f;
  if (light->Type == Windows::D3DLIGHT_SPOT) {
    // The cutoff lies three quarters of the way from Theta to Phi, turned from radians to degrees:
    // 0.4 and 0.8 give 0.7, about 40.1 degrees.
    cutOff = (light->Theta + 0.75f * (light->Phi - light->Theta)) * 180.0f / kPi;
  } else if (light->Type == Windows::D3DLIGHT_DIRECTIONAL) {
    // Direct3D gives the way the light travels, while OpenGL wants the way towards it, with w at 0
    // for a light at infinity. A light shining down, (0, -1, 0), becomes (0, 1, 0, 0).
    position[0] = -light->Direction.x;
    position[1] = -light->Direction.y;
    position[2] = -light->Direction.z;
    position[3] = 0.0f;
  }
  // OpenGL multiplies the position and spot direction by the modelview matrix at the moment of the
  // call, so both must be sent before DoneViewOnly.
  if (mTransforms) mTransforms->StartViewOnly();
  glLightfv(id, GL_POSITION, position);
  glLightfv(id, GL_SPOT_DIRECTION, direction);
  glLightf(id, GL_SPOT_EXPONENT, 0.0f);
  glLightf(id, GL_SPOT_CUTOFF, cutOff);
  glLightf(id, GL_CONSTANT_ATTENUATION, constant);
  glLightf(id, GL_LINEAR_ATTENUATION, linear);
  glLightf(id, GL_QUADRATIC_ATTENUATION, quadratic);
  if (mTransforms) mTransforms->DoneViewOnly();
  QN_GL_QUICK_ERRORS("SetLight");
  return 0;
}

int dxLighting::LightEnable(Windows::DWORD index, bool enable) {
  if (index >= kLights) return kDxFail;
  if (enable)
    glEnable(GL_LIGHT0 + index);
  else
    glDisable(GL_LIGHT0 + index);
  return 0;
}

void dxLighting::Update(bool force) {
  if (force) UpdateMaterialSource();
}

// Looks at the sources in rising priority, emissive, specular, ambient, diffuse, and a later one
// set to Color1 replaces an earlier one. Color2 leaves the mode as it was.
void dxLighting::UpdateMaterialSource() {
  GLenum mode = 0;
  const Windows::DWORD emissive = mRenderStates[kEmissiveSource];
  if (emissive == kColour1)
    mode = GL_EMISSION;
  else if (emissive == kColour2)
    lightingLog.debug("Emissive source of Color2 unsupported");
  const Windows::DWORD specular = mRenderStates[kSpecularSource];
  if (specular == kColour1) {
    if (mode) lightingLog.debug("Specular overrides previous source of %d", mode);
    mode = GL_SPECULAR;
  } else if (specular == kColour2) {
    lightingLog.debug("Specular source of Color2 unsupported");
  }
  const Windows::DWORD ambient = mRenderStates[kAmbientSource];
  if (ambient == kColour1) {
    if (mode) lightingLog.debug("Ambient overrides previous source of %d", mode);
    mode = GL_AMBIENT;
  } else if (ambient == kColour2) {
    lightingLog.debug("Ambient source of Color2 unsupported");
  }
  const Windows::DWORD diffuse = mRenderStates[kDiffuseSource];
  if (diffuse == kColour1) {
    // Ambient with diffuse is the one pair OpenGL can track together; specular and diffuse both on
    // Color1 end as GL_DIFFUSE alone.
    if (mode == GL_AMBIENT) {
      mode = GL_AMBIENT_AND_DIFFUSE;
    } else {
      if (mode) lightingLog.debug("Diffuse overrides previous source of %d", mode);
      mode = GL_DIFFUSE;
    }
  } else if (diffuse == kColour2) {
    lightingLog.debug("Diffuse source of Color2 unsupported");
  }
  if (!mode) {
    glDisable(GL_COLOR_MATERIAL);
  } else {
    // The mode is chosen before enabling, since enabling copies the current colour into the
    // tracked material values at once.
    glColorMaterial(GL_FRONT_AND_BACK, mode);
    if (mRenderStates[kColorVertex])
      glEnable(GL_COLOR_MATERIAL);
    else
      glDisable(GL_COLOR_MATERIAL);
  }
  QN_GL_ERRORS("UpdateMaterialSource");
}

void dxLighting::StartTemporaryNoLighting() {
  // Bypasses SetState so that the stored lighting value survives for CleanTemporaryNoLighting.
  glDisable(GL_LIGHTING);
}

void dxLighting::CleanTemporaryNoLighting() {
  SetState(Windows::D3DRS_LIGHTING, mRenderStates[Windows::D3DRS_LIGHTING]);
}

}  // namespace Quarn
