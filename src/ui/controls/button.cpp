// Image buttons and the button table they are placed and drawn from.
#include "ui/controls/button.h"

#include <cstring>
#include <string>

#include "platform/base/logging.h"
#include "platform/settings/profile.h"
#include "ui/core/uiengine.h"

namespace Windows {

// Places, draws and runs image buttons from records in ./local/buttons.txt. BaseInit loads them
// into this shared table and so has to come before any button is constructed; the constructor then
// copies its record and creates the sprites. Mouse events move mState between normal, hover and
// pressed, and onDraw picks the sprite from focus and state. A click calls the callback from
// onLeftButtonUp, or from Run when the release did not reach the button.
XQuickHash<BUTTON_LOCAL_INFO> XLocalButton::button_hash_table;

namespace {
Quarn::Logging sButtonRectLog("code", Quarn::sourceFileBaseName(__FILE__), 2);
}  // namespace

// Reads x, y, width, height and then IMAGE_COUNT picture names, in that order. Names are cut to
// NAME_SIZE - 1 characters. On 0 the record may be half filled, so the caller has to drop it.
int BUTTON_LOCAL_INFO::Restore(const char* line) {
  std::string token(std::strlen(line) + 1, '\0');
  const char* p = line;
  for (int32_t* field : {&x, &y, &width, &height}) {
    p = GetToken(p, field);
    if (!p) return 0;
  }
  auto name = [&](char* out) {
    p = GetToken(p, token.data());
    if (!p) return false;
    const size_t n = strnlen(token.c_str(), NAME_SIZE - 1);
    std::memcpy(out, token.c_str(), n);
    out[n] = '\0';
    return true;
  };
  for (int i = 0; i < IMAGE_COUNT; ++i) {
    image[i][0] = '\0';
    if (!name(image[i])) return 0;
  }
  return 1;
}

// The first token is the key and the rest is the record; a line that fails adds nothing to the
// table.
template <>
int XQuickHash<BUTTON_LOCAL_INFO>::Parse(const char* line) {
  std::string key(std::strlen(line) + 1, '\0');
  const char* next = GetToken(line, key.data());
  if (!next || key[0] == '\0') return 0;
  BUTTON_LOCAL_INFO info;
  if (!info.Restore(next)) return 0;
  AddPair(key.c_str(), info);
  return 1;
}

void XLocalButton::BaseInit() {
  XSmartLog::Init();
  button_hash_table.Restore("./local/buttons.txt");
}

XButtonRectLog::XButtonRectLog(const char* key)
    : mKey(key ? key : ""), mOn(enVelkorProfile::GetInt("Debug", "LogButtonRects", 0) == 1) {}

void XButtonRectLog::Drawn(const XWin& button) {
  const int32_t rect[4] = {button.mLeft, button.mTop, button.mRight, button.mBottom};
  if (!mOn || std::memcmp(rect, mLogged, sizeof rect) == 0) return;
  std::memcpy(mLogged, rect, sizeof rect);
  sButtonRectLog.info("button-rect %s %d %d %d %d", mKey.c_str(), rect[0], rect[1], rect[2],
                      rect[3]);
}

void XButtonRectLog::Pressed() const {
  if (mOn) sButtonRectLog.info("button-pressed %s", mKey.c_str());
}

// On failure info stays untouched, so the constructor goes on with a default record. A null info
// just tests the key.
int XLocalButton::GetInfoForKey(const char* key, BUTTON_LOCAL_INFO* info) {
  XQuickHash<BUTTON_LOCAL_INFO>::iterator it;
  if (!key || !button_hash_table.FindHR(key, it)) {
    XSmartLog::WriteError("Record for '%s' key not found!", key ? key : "");
    QN_assert_failed("0", __FILE__, __LINE__);
    return 0;
  }
  if (info) *info = it->value;
  return 1;
}

// For a key stored as "ok", only a first picture named "ok_normal.tga" gives true. An unknown key
// is no error here.
bool XLocalButton::PicturesCarryWord(const char* key) {
  XQuickHash<BUTTON_LOCAL_INFO>::iterator it;
  if (!key || !button_hash_table.FindHR(key, it)) return false;
  // The table's own spelling of the key, as its line names the pictures.
  return std::string(it->value.image[0]) == std::string(it->key) + "_normal.tga";
}

XLocalButton::XLocalButton(Functor0<int> callback, const char* key)
    : mCallback(callback), mRectLog(key) {
  BUTTON_LOCAL_INFO info;
  GetInfoForKey(key, &info);
  mNormal = CreateAlphaSprite(info.image[0]);
  mHover = CreateAlphaSprite(info.image[1]);
  mPressed = CreateAlphaSprite(info.image[2]);
  // These two pictures are optional, and onDraw skips a null sprite.
  if (info.image[3][0]) mDisabled = CreateAlphaSprite(info.image[3]);
  if (info.image[4][0]) mFocused = CreateAlphaSprite(info.image[4]);
  mRight = mLeft + info.width;
  mBottom = mTop + info.height;
  mX = info.x;
  mY = info.y;
}

XLocalButton* XLocalButton::Create(Functor0<int> callback, const char* key, XWin* parent,
                                   bool keep) {
  auto* b = new XLocalButton(callback, key);
  if (parent) {
    parent->Add(b, keep);
    // The record's position is relative to the parent: x 20 in a parent whose left edge is 100
    // puts the button at 120.
    b->MoveTo(parent->mLeft + b->mX, parent->mTop + b->mY);
  } else {
    QN_assert_failed("parent", __FILE__, __LINE__);
  }
  return b;
}

int XLocalButton::onDraw() {
  mRectLog.Drawn(*this);
  XUiSprite* s = nullptr;
  if (isFocused()) {
    s = mFocused.get();
  } else {
    switch (mState) {
      case STATE_NORMAL:
        s = mNormal.get();
        break;
      case STATE_HOVER:
        s = mHover.get();
        break;
      case STATE_PRESSED:
        s = mPressed.get();
        break;
      case STATE_DISABLED:
        s = mDisabled.get();
        break;
      default:
        break;
    }
  }
  if (s) s->draw(static_cast<float>(mLeft), static_cast<float>(mTop));
  return 0;
}

int XLocalButton::onMouseIn() {
  mClickPending = 0;
  if (mState != STATE_DISABLED) mState = STATE_HOVER;
  return 0;
}

int XLocalButton::onMouseOut() {
  // Keeps the click alive after the pointer leaves; Run completes it if the release comes within
  // PENDING_SECONDS of the press.
  if (mState == STATE_PRESSED) mClickPending = 1;
  if (mState != STATE_DISABLED) mState = STATE_NORMAL;
  return 0;
}

int XLocalButton::onLeftButtonDown(XPoint*) {
  if (mState == STATE_DISABLED || uiLeftReleased()) return 0;
  mState = STATE_PRESSED;
  mPressTime = uiAppTime();
  mClickPending = 1;
  return 0;
}

int XLocalButton::onLeftButtonUp(XPoint*) {
  if (mState != STATE_PRESSED) return 0;
  XPtr<XWin> hold(this);  // the callback may remove the button
  mInCallback = 1;
  mClickPending = 0;
  // mState is still pressed during the callback, so an onMouseOut from there sets mClickPending
  // again. The earlier press time makes that click look older to Run.
  mPressTime -= PRESS_RESET_SECONDS;
  mRectLog.Pressed();
  mCallback();
  mInCallback = 0;
  // Keeps a disabled state that the callback itself may have set.
  if (mState != STATE_DISABLED) mState = STATE_HOVER;
  return 0;
}

// Finishes clicks that onLeftButtonUp did not; since that method clears mClickPending, one press
// does not fire twice. The state is reset before the callback, so a state set by the callback
// stands.
int XLocalButton::Run() {
  if (!mClickPending || uiFrameTime() - mPressTime >= PENDING_SECONDS) {
    mClickPending = 0;
    return 0;
  }
  if (uiLeftReleased() && mState != STATE_DISABLED) {
    XPtr<XWin> hold(this);
    mState = STATE_NORMAL;
    mClickPending = 0;
    // The owner reads the flag to learn which button was pressed.
    mInCallback = 1;
    mRectLog.Pressed();
    mCallback();
    mInCallback = 0;
  }
  return 0;
}

}  // namespace Windows
