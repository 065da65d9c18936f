// The large unit card: a unit type's description, its turning 3D model, its
// mini card and buttons paging through the 26 unit types; a modal dialog of
// the game screen, or without frame and OK button inside the help book.
#pragma once

#include <memory>

#include "frontend/panels/unitctrl.h"
#include "ui/dialogs/dialog.h"

namespace Windows {

class XMultiLineCtrl;
class enEffect;

class XUnitCardCtrl : public XDialog {
 public:
  static constexpr int WIDTH = 400, HEIGHT = 300;
  static constexpr int PAGED_TYPES = 26;  // types 0 to 25
  static constexpr int KEY_LEFT = 203, KEY_RIGHT = 205;

  // A type outside 0..25 (the empty row, the repairer, the city) is shown
  // as it is; paging from it goes back into 0..25.
  XUnitCardCtrl(UNIT_TYPE type, bool dialogForm);
  ~XUnitCardCtrl() override;
  const char* GetWindowClassName() override { return "XUnitCardCtrl"; }

  // The type's mini card, description and model (made by the effects
  // factory from the type's model number, turning by effect 217).
  void SetUnit(UNIT_TYPE type);
  int onNext();
  int onPrev();
  int onOk();
  // The children, then the model in front of the camera under the point
  // (105, 125) of the card, advanced by the frame's step.
  int onDraw() override;
  // Dialog form: Escape, Enter and Space close, the arrows page.
  int onAnyKeyDown() override;
  // Dialog form: centred on the screen.
  int onResize() override;

  // The type after (step 1) or before (step -1) type among 0..25.
  static int PagedType(int type, int step);

  static constexpr int MODEL_X = 105, MODEL_Y = 125;
  static constexpr float MODEL_DISTANCE = 20.0f;
  // The material preset of the model and its pass groups.
  static constexpr int MODEL_MATERIAL = 34;
  static constexpr int MODEL_TURN_EFFECT = 217;

  std::unique_ptr<XUiSprite> mBackground;
  enEffect* mModel = nullptr;  // one reference; null when the factory made none
  XMultiLineCtrl* mDescription = nullptr;
  XMiniInfoCard* mMiniCard = nullptr;  // kept child, disposed of here
  int32_t mType = 0;
  bool mDialogForm = false;
};

}  // namespace Windows
