// The player information dialog: one request (60) for a player's details,
// shown as labelled rows with the player's own text, a button that starts a
// mail to the player's address, and OK; any key closes it.
#pragma once

#include <memory>

#include "online/records/records.h"
#include "ui/dialogs/dialog.h"

namespace Windows {

class XPlayerInfoDialog : public XDialog {
 public:
  static constexpr int WIDTH = 512;
  static constexpr int HEIGHT = 400;
  static constexpr int MIDDLE_TILES = 6;
  // The own text's box at y 270, clear of the buttons at y 335.
  static constexpr int OWN_TEXT_HEIGHT = 64;
  static constexpr int BUTTON_Y = 335;
  static constexpr int EMAIL_SIZE = 256;
  static constexpr DWORD LABEL_COLOUR = 0;
  static constexpr DWORD VALUE_COLOUR = 0xA00000;

  // Asks the server for the player's details and lays them out; the rank
  // shown is the record's. Run with DoModal(true).
  explicit XPlayerInfoDialog(PLAYER6_RECORD player);
  ~XPlayerInfoDialog() override;
  const char* GetWindowClassName() override { return "XPlayerInfoDialog"; }

  int onDraw() override;
  // Any key: the loop ends.
  int onAnyKeyDown() override;
  int onResize() override;

  int onOk();
  // "mailto:<address>" through ShellExecuteA.
  int onSendMail();

  char mEmail[EMAIL_SIZE] = {};
  // A sprite draws once a frame: one middle image for each tile.
  std::unique_ptr<XUiSprite> mImageTop, mImageMiddle[MIDDLE_TILES], mImageBottom;

 private:
  void AddRow(int y, const char* label, const char* value);
  void AddText(int x, int y, int width, int height, const char* format, const char* text);
};

}  // namespace Windows
