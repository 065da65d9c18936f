// The logo screens: the timeline, skipping missing pictures, and the fade.
#include "engine/core/logo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/base/timer.h"
#include "engine/core/engine.h"
#include "engine/render/sprite.h"
#include "platform/app/appdelegate.h"
#include "platform/base/files.h"

namespace Windows {

// Entry i here and entry i of fLogoNames are the same picture: open tests the path from
// fLogoNames, then loads the name from here. Reorder both tables together.
const char* const enLogo::logoNames[enLogo::logosCount] = {"pellwick.jpg", "extra1.jpg",
                                                           "extra2.jpg", "halvorn.jpg"};
const char* const enLogo::fLogoNames[enLogo::logosCount] = {
    "data\\pellwick.jpg", "data\\extra1.jpg", "data\\extra2.jpg", "data\\halvorn.jpg"};
int enLogo::skippedLogosCount = 0;

namespace {

bool fileOpens(const char* name) {
  FILE* f = std::fopen(Quarn::winToMacPathG(name), "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

}  // namespace

// For the picture at index 1, onDraw passes fadeTime 1, showTime 2 and start 3. At time 5 the
// result is still 1, at 5.25 it is 1 - 0.25 = 0.75, and from 6 on the clamp holds it at 0.
float transparency(float time, float fadeTime, float showTime, float start) {
  if (time < start) return 0.0f;
  if (time <= start + showTime) return 1.0f;
  return std::clamp(1.0f - std::fabs(time - showTime - start) / fadeTime, 0.0f, 1.0f);
}

enLogo::enLogo() : mTotal(static_cast<float>(logosCount - skippedLogosCount) * timeFor1Logo) {}

enLogo::~enLogo() {
  SAFE_RELEASE(mPicture);
}

// index counts only pictures that exist, so the table position is index plus the pictures skipped.
// If extra1.jpg is missing, open(1) raises the skip count to 1, cuts mTotal from 12 to 9 seconds
// and loads entry 2.
void enLogo::open(int index) {
  while (index + skippedLogosCount < logosCount) {
    const int at = index + skippedLogosCount;
    if (fileOpens(fLogoNames[at])) {
      createSpriteFromFile(logoNames[at], &mPicture);
      mPicture->setMaterialType(kPicturePreset);
      return;
    }
    ++skippedLogosCount;
    mTotal -= timeFor1Logo;
  }
}

int enLogo::onDraw() {
  if (!mPicture) open(0);
  if (!mPicture) return 0;
  const int previous = static_cast<int>(mElapsed / timeFor1Logo);
  const float limit = engineTimer() ? engineTimer()->mStepLimit : 0.2f;
  mElapsed += std::min(limit, enTimer::m_lastFrameDelta * enTimer::TimeScale);
  mElapsed = std::min(mElapsed, mTotal);
  const int index = static_cast<int>(mElapsed / timeFor1Logo);
  // mElapsed stops at mTotal, where index is one past the last picture: 12 / 3 = 4 with none
  // skipped. Returning here keeps the old picture and avoids opening another.
  if (index + skippedLogosCount >= logosCount) return 0;
  if (index > previous) {
    SAFE_RELEASE(mPicture);
    open(index);
    if (!mPicture) return 0;
  }
  D3DMATERIAL8 material{};
  material.Emissive.a =
      transparency(mElapsed, 1.0f, 2.0f, static_cast<float>(index) * timeFor1Logo);
  mPicture->setMaterial(material);
  float width = 800.0f, height = 600.0f;
  if (enEngine* engine = enEngine::theEngine) {
    width = static_cast<float>(engine->mParams.Width);
    height = static_cast<float>(engine->mParams.Height);
  }
  mPicture->Draw(mLeft + width / 2 - 400.0f, mTop + height / 2 - 300.0f);
  Quarn::giveOSTime();
  return 0;
}

}  // namespace Windows
