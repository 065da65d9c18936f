// Text labels: the string effect node and the builders of label types.
#include "effects/factory/textlabels.h"

#include <algorithm>

#include "effects/common/effecttextures.h"
#include "engine/core/engine.h"
#include "engine/text/font.h"
#include "engine/text/textstring.h"
#include "platform/base/logging.h"
#include "scene/node/boundingbox.h"

namespace Windows {

namespace {

QN_FILE_LOGGER(sTextLabelsLog);

constexpr EN_MATERIAL_TYPE kAILabelMaterial = 3;
constexpr EN_MATERIAL_TYPE kLabelMaterial = 20;
constexpr float kHitPointLabelRise = 5.0f;

// A label on the font, hung on owner, with an empty text; a string whose
// buffers cannot be made leaves the label inert (logged).
enTextEffect* makeLabel(const char* fontName, enTransform* owner, int cameraSpace,
                        EN_MATERIAL_TYPE material, EN_CENTERING_TYPE centering) {
  enFont* font = effectFont(fontName);
  auto* label = new enTextEffect;
  if (!label->Initialize(font, cameraSpace, material, centering))
    sTextLabelsLog.error("Label on %s cannot be drawn: its buffers cannot be made", fontName);
  SAFE_RELEASE(font);  // the string keeps its own
  if (owner) label->setTransformOwner(owner);
  label->SetText("");
  return label;
}

}  // namespace

// The string's place: the label node's world matrix, and for screen
// strings the pixel of the node's world position in the current camera.
class enTextEffect::Anchor : public enStringAnchor {
 public:
  explicit Anchor(enTextEffect* label) : mLabel(label) {}
  void worldTransform(D3DXMATRIX* out) override { mLabel->getWorldTransform(out); }
  bool followPoint(int* x, int* y, float* depth) override;

 private:
  enTextEffect* mLabel;
};

enTextEffect::enTextEffect() : mString(new enString), mAnchor(new Anchor(this)) {
  setClassID(ENCLASS_STRING);
  mString->setAnchor(mAnchor);
}

enTextEffect::~enTextEffect() {
  SAFE_RELEASE(mString);
  delete mAnchor;
}

bool enTextEffect::Initialize(enFont* font, int cameraSpace, EN_MATERIAL_TYPE material,
                              uint32_t centering) {
  mReady = mString->Initialize(font, cameraSpace, material,
                               static_cast<EN_CENTERING_TYPE>(centering)) >= 0;
  return mReady;
}

const char* enTextEffect::text() const {
  return mString->text();
}

D3DCOLORVALUE enTextEffect::emissive() const {
  return mString->mShadingGroup.material.Emissive;
}

void enTextEffect::SetText(const char* text) {
  if (mReady) mString->SetText(text);
}

void enTextEffect::SetColor(uint32_t colour) {
  mColour = colour;
  mString->setColor(colour);
}

int enTextEffect::apiRenderEffect() {
  if (!mReady) return 0;
  mString->mEffectType = static_cast<int>(getType());
  return mString->apiRenderEffect() >= 0 ? 0 : -1;
}

bool enTextEffect::Anchor::followPoint(int* x, int* y, float* depth) {
  D3DXVECTOR3 at;
  mLabel->getWorldPosition(&at);
  const enStringCamera camera = currentStringCamera();
  D3DXMATRIX viewProjection;
  D3DXMatrixMultiply(&viewProjection, &camera.view, &camera.projection);
  const D3DXVECTOR4 point(at.x, at.y, at.z, 1.0f);
  D3DXVECTOR4 clip;
  D3DXVec4Transform(&clip, &point, &viewProjection);
  if (clip.w <= 0.0f) return false;
  *x = static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * camera.width);
  *y = static_cast<int>((0.5f - clip.y / clip.w * 0.5f) * camera.height);
  // The string stands at this distance in front of the eye (w of a
  // perspective projection is the view depth), where it measures its pixels.
  *depth = clip.w;
  return true;
}

enEffect* buildAILabel(enTransform* owner) {
  return makeLabel("systemfont10.fnt", owner, 1, kAILabelMaterial, EN_CENTERING_BEGIN);
}

enEffect* buildHitPointLabel(enTransform* owner, const enEffectParameters* params) {
  const bool threeD = enEngine::theEngine && enEngine::theEngine->mParams.HitPoints3D != 0;
  enTextEffect* label =
      makeLabel("systemfont22.fnt", owner, threeD ? 0 : 1, kLabelMaterial, EN_CENTERING_CENTER);
  const enEffectParameters zero{};
  const enEffectParameters& p = params ? *params : zero;
  // A block's colour outside 0..1 (or not a number) is held to it: the word
  // keeps one byte per channel.
  const auto channel = [](float v) {
    return static_cast<uint32_t>((v > 0.0f ? std::min(v, 1.0f) : 0.0f) * 255.0f);
  };
  label->SetColor((channel(p.colorRed) << 16) + (channel(p.colorGreen) << 8) +
                  channel(p.colorBlue));
  D3DXVECTOR3 top(0, 0, 0);
  if (owner && owner->BoundingBox)
    owner->BoundingBox->getPositionByLocalPositionTypeLocal(&top, ENLOCALPOS_BBOX_TOP, nullptr);
  top.y += kHitPointLabelRise;
  label->setLocalPosition(&top);
  return label;
}

enEffect* buildPlainLabel(enTransform* owner) {
  enTextEffect* label =
      makeLabel("systemfont22.fnt", owner, 0, kLabelMaterial, EN_CENTERING_CENTER);
  label->SetColor(0);
  label->setLocalPosition(0, 0, -1);
  return label;
}

}  // namespace Windows
