// The large unit card: a unit type's description, its mini card and buttons
// paging through the 26 unit types; a modal dialog of the game screen, or
// without frame and OK button inside the help book.
#pragma once

#include <memory>

#include "frontend/panels/unitctrl.h"
#include "ui/dialogs/dialog.h"

namespace Windows {

class XMultiLineCtrl;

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

  void SetUnit(UNIT_TYPE type);
  int onNext();
  int onPrev();
  int onOk();
  int onDraw() override;
  // Dialog form: Escape, Enter and Space close, the arrows page.
  int onAnyKeyDown() override;
  // Dialog form: centred on the screen.
  int onResize() override;

  // The type after (step 1) or before (step -1) type among 0..25.
  static int PagedType(int type, int step);

  std::unique_ptr<XUiSprite> mBackground;
  XMultiLineCtrl* mDescription = nullptr;
  XMiniInfoCard* mMiniCard = nullptr;  // kept child, disposed of here
  int32_t mType = 0;
  bool mDialogForm = false;
};

}  // namespace Windows
