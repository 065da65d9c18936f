// The toolkit's sprites, fonts and strings over the engine.
#include "ui/core/enginegraphics.h"

#include "engine/render/sprite.h"
#include "engine/resource/resourcemanager.h"
#include "engine/text/font.h"
#include "engine/text/textstring.h"

namespace Windows {

namespace {

// The material preset of overlay pictures: alpha from the vertex colour, no
// depth test.
constexpr EN_MATERIAL_TYPE kSpritePreset = 41;
// The material preset of text faded by its colour's alpha.
constexpr EN_MATERIAL_TYPE kAlphedTextPreset = 33;

// Takes over one reference to the font and gives it back in the destructor, so the code that hands
// an enFont over must not release it as well.
class EngineFont : public XUiFont {
 public:
  explicit EngineFont(enFont* f) : mFont(f) {}
  ~EngineFont() override { mFont->Release(); }
  void setLineSpacing(int spacing) override { mFont->mLetterSpacing = spacing; }
  int lineSpacing() const override { return mFont->mLetterSpacing; }
  enFont* mFont;
};

// Owns one reference to the sprite and turns its sizes into whole pixels by cutting off the
// fraction.
class EngineSprite : public XUiSprite {
 public:
  explicit EngineSprite(enComplexSprite* s) : mSprite(s) {}
  ~EngineSprite() override { mSprite->Release(); }
  int width() const override { return static_cast<int>(mSprite->width()); }
  int height() const override { return static_cast<int>(mSprite->height()); }
  void draw(float x, float y) override { mSprite->Draw(x, y); }
  // Replaces the base class's loop of single draws with one call to the engine's own tiling.
  void tile(int left, int top, int right, int bottom) override {
    mSprite->Tile(static_cast<float>(left), static_cast<float>(top), static_cast<float>(right),
                  static_cast<float>(bottom));
  }
  enComplexSprite* mSprite;
};

// Owns one reference to the engine string. The two flags decide what a zero top byte in a colour
// means: opaque by default, invisible after setAlphed().
class EngineString : public XUiString {
 public:
  explicit EngineString(enString* s) : mString(s) {}
  ~EngineString() override { mString->Release(); }
  void setText(const char* text) override { mString->SetText(text); }
  const char* text() const override { return mString->text(); }
  int textWidth() const override { return static_cast<int>(mString->GetTextWidth()); }
  int measure(const char* text) const override {
    return static_cast<int>(mString->getTextWidth(text));
  }
  void setPosition(int x, int y, float depth) override { mString->SetPosition(x, y, depth); }
  // Callers pass colours with a zero top byte and mean them opaque, unless
  // the string is faded by its alpha.
  void setColour(DWORD colour) override {
    // By default 0x00FF8000 becomes 0xFFFF8000, while 0x80FF8000 keeps its alpha. After
    // setAlphed() both pass unchanged, and the first also sets mTransparent, so draw() skips the
    // string.
    mString->setColor((mAlphed || (colour & 0xFF000000u)) ? colour : colour | 0xFF000000u);
    mTransparent = mAlphed && !(colour & 0xFF000000u);
  }
  void setAlphed() override {
    // Takes effect on colours set from now on: a colour given earlier was already made opaque if
    // needed, and mTransparent is worked out only in setColour().
    mAlphed = true;
    mString->mShadingGroup.materialType = kAlphedTextPreset;
  }
  void draw() override {
    if (!mTransparent) mString->Draw();
  }
  enString* mString;
  bool mAlphed = false;
  bool mTransparent = false;
};

}  // namespace

std::unique_ptr<XUiSprite> XEngineGraphics::createSprite(const char* name) {
  enComplexSprite* s = nullptr;
  const HRESULT hr = createSpriteFromFile(name, &s);
  if (hr < 0 || !s) {
    // A failed call may still have filled in the pointer, so that reference is released before
    // giving up.
    if (s) s->Release();
    return nullptr;
  }
  // Drawn with alpha blending, in the picture's own colours.
  s->setMaterialType(kSpritePreset);
  D3DMATERIAL8 opaque{};
  // Full white emission lets the picture's colours through without any light in the scene.
  opaque.Emissive = {1, 1, 1, 1};
  s->setMaterial(opaque);
  return std::make_unique<EngineSprite>(s);
}

std::unique_ptr<XUiFont> XEngineGraphics::loadFont(const char* name) {
  enResourceManager* cache = engineResources();
  if (!cache || !name) return nullptr;
  enResource* r = nullptr;
  if (cache->GetResource(name, &r, 0, true) < 0 || !r) {
    if (r) r->Release();
    return nullptr;
  }
  // The cache hands out resources of any kind under a name, so the type is checked; one that is
  // not a font is released and reported as null.
  auto* font = dynamic_cast<enFont*>(r);
  if (!font) {
    r->Release();
    return nullptr;
  }
  return std::make_unique<EngineFont>(font);
}

std::unique_ptr<XUiString> XEngineGraphics::createString(XUiFont* font) {
  // Accepts only fonts made by loadFont() here, since it needs the enFont inside. A null font or
  // another XUiFont class gives null.
  auto* f = dynamic_cast<EngineFont*>(font);
  if (!f) return nullptr;
  enString* s = nullptr;
  if (CreateResourceString(&s, f->mFont) < 0 || !s) return nullptr;
  return wrap(s);
}

std::unique_ptr<XUiString> XEngineGraphics::wrap(enString* s) {
  if (!s) return nullptr;
  return std::make_unique<EngineString>(s);
}

}  // namespace Windows
