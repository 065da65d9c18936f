// The online profile dialog: the account's name, e-mail address, country,
// availability and flag as the server keeps them (request 54), applied with
// request 53 (a changed password asks for confirmation first), and the
// removal of the profile (request 33 when confirmed twice).
#pragma once

#include <memory>

#include "ui/core/xwin.h"

namespace Windows {

class XCheckBox;
class XCountrySelectCtrl;
class XLocalButton;
class XSelectCtrl;
class XTextInputCtrl;

class XChangeProfile : public XWin {
 public:
  static constexpr int WIDTH = 440;
  static constexpr int HEIGHT = 405;
  static constexpr int NAME_LIMIT = 31;
  static constexpr int EMAIL_LIMIT = 255;
  static constexpr int PASSWORD_LIMIT = 14;
  static constexpr int INPUT_WIDTH = 142;
  static constexpr int INPUT_HEIGHT = 20;
  static constexpr int INPUT_VISIBLE = 150;

  // Builds the dialog and fetches the profile.
  XChangeProfile();
  ~XChangeProfile() override;
  const char* GetWindowClassName() override { return "XChangeProfile"; }

  int onDraw() override;
  // After a failed fetch: back to the lobby.
  int Run() override;
  int onResize() override;

  int onApply();
  int onBack();
  int onRemoveProfile();
  int DummyCallback() { return 0; }

  // The status an entry text of the status box stands for (2, 1, else 0).
  static int StatusOfText(const char* text);

  std::unique_ptr<XUiSprite> mBackground;
  XTextInputCtrl* mName = nullptr;
  XTextInputCtrl* mEmail = nullptr;
  XTextInputCtrl* mPassword = nullptr;
  XCountrySelectCtrl* mCountry = nullptr;
  XCheckBox* mFlag = nullptr;
  XSelectCtrl* mStatus = nullptr;
  int mFetchFailed = 0;
  char mStoredPassword[PASSWORD_LIMIT + 1] = {};

 private:
  void Fetch();
  void ReplaceWithLobby();
};

}  // namespace Windows
