// The unit card.
#include "frontend/panels/unitcard.h"

#include <cstdio>
#include <string>

#include "engine/device/shadinggroup.h"
#include "rules/board/unit.h"
#include "scene/camera/camera.h"
#include "scene/node/effect.h"
#include "scene/node/effectsfactory.h"
#include "scene/view/x3dviewport.h"
#include "ui/controls/button.h"
#include "ui/controls/helpctrl.h"
#include "ui/core/scrdata.h"
#include "ui/core/uiengine.h"

namespace Windows {

// Shows one unit type at a time, with its values, its description and a turning 3D model, and
// pages through the types in a circle. SetUnit replaces the three parts together; the constructor,
// the arrow buttons and the arrow keys all go through it. onDraw paints the window first and then
// places the model in front of the camera. In dialog form the card also has a background, an OK
// button, keyboard control and a centred position.
XUnitCardCtrl::XUnitCardCtrl(UNIT_TYPE type, bool dialogForm) : mDialogForm(dialogForm) {
  auto place = [this](XLocalButton* b, int x, int y) {
    Add(b, false);
    b->MoveTo(mLeft + x, mTop + y);
  };
  if (dialogForm) {
    mBackground = CreateAlphaSprite("8015.tga");
    place(new XLocalButton(makeFunctor(*this, &XUnitCardCtrl::onOk), "mb_ok"), 145, 360);
  }
  place(new XLocalButton(makeFunctor(*this, &XUnitCardCtrl::onPrev), "en_prev"), 45, 360);
  place(new XLocalButton(makeFunctor(*this, &XUnitCardCtrl::onNext), "en_next"), 245, 360);
  mDescription = new XMultiLineCtrl(330, 160);
  Add(mDescription, false);
  mDescription->MoveTo(mLeft + 45, mTop + 195);
  SetUnit(type);
  mRight = mLeft + WIDTH;
  mBottom = mTop + HEIGHT;
  onResize();
}

XUnitCardCtrl::~XUnitCardCtrl() {
  if (mMiniCard) {
    mMiniCard->Remove();
    mMiniCard->Invalidate();
  }
  SAFE_RELEASE(mModel);
}

int XUnitCardCtrl::PagedType(int type, int step) {
  // From a type outside the paged range, next starts at 0 and previous at the last paged type.
  if (type < 0 || type >= PAGED_TYPES) return step > 0 ? 0 : PAGED_TYPES - 1;
  // Adding PAGED_TYPES keeps the left side from going negative, since % in C++ keeps the sign:
  // from type 0, a step of -1 gives PAGED_TYPES - 1.
  return (type + step + PAGED_TYPES) % PAGED_TYPES;
}

void XUnitCardCtrl::SetUnit(UNIT_TYPE type) {
  mType = static_cast<int32_t>(type);
  // The old model goes first, so a type without a row or an effect shows no model rather than the
  // previous one.
  SAFE_RELEASE(mModel);
  if (mMiniCard) {
    // The mini card is replaced, not updated, so the old one is taken out of the tree and
    // invalidated before the pointer is overwritten.
    mMiniCard->Remove();
    mMiniCard->Invalidate();
  }
  mMiniCard = new XMiniInfoCard(type);
  Add(mMiniCard, true);
  mMiniCard->MoveTo(mLeft + 165, mTop + 60);

  char key[16];
  // The type number is padded to two digits, so type 7 looks up "ud_07".
  std::snprintf(key, sizeof key, "ud_%02d", mType);
  // The text is wrapped in a chapter named "xxx" because ParseData below is asked for a chapter by
  // that name.
  const std::string text = std::string("[chapter xxx]") + GetString(key) + "[/chapter]";
  XTextProc proc(text.c_str(), TEXT_PROC_TEXT);
  // The old lines are cleared and the scroll position reset before parsing; otherwise the new text
  // would follow the old or open partly scrolled.
  mDescription->KillAllItems();
  mDescription->NewLine();
  mDescription->mFirstVisible = 0;
  proc.ParseData("xxx", mDescription);
  mDescription->UpdateMLView();

  const UNIT* row = XUnit::Get(type);
  if (!row) return;
  mModel = effectsFactory()->apiAddEffect(EN_EFFECT_TYPE{static_cast<int32_t>(row->model_id)},
                                          nullptr, nullptr);
  if (!mModel) return;
  // The draw scale; skinned models take it from their local matrix.
  for (float& s : mModel->ShadingGroup.scale) s = row->aux_factor;
  D3DXMATRIX local;
  D3DXMatrixScaling(&local, row->aux_factor, row->aux_factor, row->aux_factor);
  // Set before the position, because the scaling matrix has a translation of its own, which is
  // zero.
  mModel->setLocalTransform(&local);
  // Only a starting place; onDraw moves the model on each frame that has a camera.
  mModel->setLocalPosition(0.0f, 0.0f, 20.0f);
  mModel->setMaterialTypeAll(MODEL_MATERIAL);
  D3DMATERIAL8 lit{};
  InitializeMaterial(&lit, 1, 1, 1, 0, 1, 1, 1, 0, 0, 0, 0, 0);
  mModel->setMaterialAll(lit);
  enEffectParameters turn;
  turn.speed = 1.0f;
  mModel->apiAddEffect(EN_EFFECT_TYPE{MODEL_TURN_EFFECT}, &turn);
}

int XUnitCardCtrl::onNext() {
  SetUnit(static_cast<UNIT_TYPE>(PagedType(mType, 1)));
  return 0;
}

int XUnitCardCtrl::onPrev() {
  SetUnit(static_cast<UNIT_TYPE>(PagedType(mType, -1)));
  return 0;
}

int XUnitCardCtrl::onOk() {
  BreakLoop();
  return 0;
}

int XUnitCardCtrl::onDraw() {
  if (mDialogForm && mBackground)
    mBackground->draw(static_cast<float>(mLeft), static_cast<float>(mTop));
  // The window's children are drawn before the model, so the model is rendered after the card's
  // controls.
  XWin::onDraw();
  enCamera* camera = X3DViewport::camera();
  if (!mModel || !camera) return 0;
  D3DXVECTOR3 direction, eye;
  // Takes the view direction through the model's pixel on the card and puts the model
  // MODEL_DISTANCE along it from the eye. Doing this every frame keeps the model at the same spot
  // on the card while the camera moves.
  camera->apiGetClickDirection(&direction, mLeft + MODEL_X, mTop + MODEL_Y);
  camera->getWorldPosition(&eye);
  const D3DXVECTOR3 at = eye + direction * MODEL_DISTANCE;
  mModel->setLocalPosition(&at);
  mModel->apiUpdate(uiFrameStep());
  mModel->apiRenderEffect();
  return 0;
}

int XUnitCardCtrl::onAnyKeyDown() {
  if (!mDialogForm) return 0;
  // The closing keys are tested first, so they win if an arrow key is down at the same time.
  if (isKeyDown(KEY_ESCAPE) || isKeyDown(KEY_RETURN) || isKeyDown(KEY_SPACE))
    BreakLoop();
  else if (isKeyDown(KEY_LEFT))
    onPrev();
  else if (isKeyDown(KEY_RIGHT))
    onNext();
  return 0;
}

int XUnitCardCtrl::onResize() {
  // Outside dialog form the card does not position itself.
  if (!mDialogForm) return 0;
  const XScrData* screen = XScrData::GetScreenData();
  MoveTo((screen->screenWidth - WIDTH) / 2, (screen->screenHeight - HEIGHT) / 2);
  return 0;
}

}  // namespace Windows
