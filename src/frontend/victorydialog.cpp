// The victory dialog and its jingle wait.
#include "frontend/victorydialog.h"

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/sound/soundcontroller.h"
#include "gamescreen/gamemain.h"
#include "gamescreen/seams/hooks.h"
#include "gamescreen/textformat.h"
#include "rules/game/gamedata.h"
#include "ui/controls/button.h"
#include "ui/controls/textctrl.h"
#include "ui/core/functor.h"
#include "ui/core/uigraphics.h"
#include "ui/dialogs/stddialog.h"

namespace Windows {

namespace {

// Measured from the dialog's top edge; the gap below is the space between neighbouring buttons.
constexpr int kButtonsTop = 390;
constexpr int kButtonGap = 20;
constexpr EN_EFFECT_TYPE kVictoryJingle{621};
constexpr EN_EFFECT_TYPE kDefeatJingle{609};
constexpr STD_DIALOG_TYPE kFinishThemQuestion{23};
constexpr STD_DIALOG_BUTTON kFinishThemAnswer{12};

enSoundController* sounds() {
  return enEngine::theEngine ? enEngine::theEngine->mSoundController : nullptr;
}

}  // namespace

int XInvisiblePlayingDialog::Run() {
  enSoundController* s = sounds();
  // Without a sound controller the loop ends at once, so a game without sound is not held up here.
  if (!s || !s->isEffectPlayedQueued(mEffect)) BreakLoop();
  return 0;
}

XVictoryDialog::XVictoryDialog(int buttons, RACE race, bool victory, int score) {
  // The size is set from the corner first; the children below are placed relative to that corner.
  mRight = mLeft + WIDTH;
  mBottom = mTop + HEIGHT;
  if (victory && score >= 0) {
    const std::string text = std::string(GetString("score")) + std::to_string(score);
    auto* line = new XTextCtrl(text.c_str(), 0xFFFFFF, font24);
    Add(line, false);
    line->MoveTo(mLeft + 383, mTop + 64);
  }
  mLeftFrame = CreateAlphaSprite("801A.tga");
  mRightFrame = CreateAlphaSprite("801B.tga");
  const bool aliens = race == ALIENS;
  mPicture = CreateAlphaSprite(aliens ? (victory ? "801E.tga" : "801F.tga")
                                      : (victory ? "801C.tga" : "801D.tga"));
  struct Row {
    int bit;
    const char* key;
    int (XVictoryDialog::*handler)();
  };
  // The order of the rows is the order of the buttons from left to right, whatever the values of
  // their bits.
  const Row rows[] = {
      {VB_SAVE_REPLAY, "vs_save_replay", &XVictoryDialog::onSaveReplay},
      {VB_STATISTICS, "vs_statistics", &XVictoryDialog::onStats},
      {VB_PLAY_AGAIN, "vs_play_again", &XVictoryDialog::onPlayAgaing},
      {VB_FINISH_THEM, "vs_finish_them", &XVictoryDialog::onContinue},
      {VB_PLAY_NEXT, "vs_playnext", &XVictoryDialog::onPlayNext},
      {VB_REVENGE, "igm_revenge", &XVictoryDialog::onRevenge},
      {VB_EXIT, "vs_exit", &XVictoryDialog::onExit},
      {VB_OK, "mb_ok", &XVictoryDialog::onOk},
  };
  // Two passes are needed: a button's width is known only once it exists, and the row can be
  // centred only when the total is known. Three buttons of 100 give 300 + 40 = 340, so the first
  // starts at (590 - 340) / 2 = 125 and the next at 245 and 365.
  std::vector<XWin*> made;
  int total = 0;
  for (const Row& r : rows) {
    if (!(buttons & r.bit)) continue;
    auto* b = new XLocalButton(makeFunctor(*this, r.handler), r.key);
    made.push_back(b);
    total += b->width();
  }
  // The test keeps the unsigned size() - 1 from wrapping when the mask asks for no button.
  if (!made.empty()) total += kButtonGap * static_cast<int>(made.size() - 1);
  int x = (WIDTH - total) / 2;
  for (XWin* b : made) {
    Add(b, false);
    b->MoveTo(mLeft + x, mTop + kButtonsTop);
    x += b->width() + kButtonGap;
  }

  if (XGameMain* screen = XGameMain::theGameMain) {
    // The wait runs its own modal loop inside this constructor, so the caller gets the dialog, and
    // the track is queued, only after the jingle. Without a game screen there is neither jingle
    // nor wait.
    const EN_EFFECT_TYPE jingle = screen->MakeSound(victory ? kVictoryJingle : kDefeatJingle);
    (new XInvisiblePlayingDialog(jingle))->DoModal(true);
  }
  if (enSoundController* s = sounds()) {
    // The fade-in is 0 while the list is flushed, filled and updated once, and 1 afterwards. The
    // update must stay between the two settings to see the 0.
    s->mMusicFadeIn = 0;
    s->flushPlayList();
    enSoundControllerMusicEntry entry;
    std::snprintf(entry.fileName, sizeof entry.fileName, "%s",
                  victory ? "victory.ogg" : "defeat.ogg");
    entry.count = 10000000;
    s->mPlayList.push_back(entry);
    // The position is set only when the new entry is alone in the list. If entries outlived the
    // flush, it stays where it was.
    if (s->mPlayList.size() == 1) s->mPlayListPos = s->mPlayList.begin();
    s->apiUpdate(0.00001f);
    s->mMusicFadeIn = 1;
  }
  onResize();
}

XVictoryDialog::~XVictoryDialog() {
  // The controller is looked up again because the engine may be gone by the time the dialog is
  // destroyed.
  if (enSoundController* s = sounds()) s->flushPlayList();
}

int XVictoryDialog::onDraw() {
  // The picture is drawn first so that both frame halves lie over it. The right half starts at
  // 512, which leaves 78 of the 590 pixels of width.
  if (mPicture) mPicture->draw(static_cast<float>(mLeft + 44), static_cast<float>(mTop + 55));
  if (mLeftFrame) mLeftFrame->draw(static_cast<float>(mLeft), static_cast<float>(mTop));
  if (mRightFrame) mRightFrame->draw(static_cast<float>(mLeft + 512), static_cast<float>(mTop));
  return XWin::onDraw();
}

int XVictoryDialog::onResize() {
  CentreOnScreen(this);
  return 0;
}

int XVictoryDialog::close(int bit) {
  // The answer is stored before the loop is broken, so it is there when the caller resumes after
  // the modal loop.
  mChosen = bit;
  BreakLoop();
  return 0;
}

int XVictoryDialog::onSaveReplay() {
  if (XGameMain::theGameMain) XGameMain::theGameMain->onCreateReplay();
  return 0;
}

// Without the advisor's comment, which the game screen's button plays.
int XVictoryDialog::onStats() {
  FrontEnd().RunStatistics(false);
  return 0;
}

int XVictoryDialog::onPlayAgaing() {
  return close(VB_PLAY_AGAIN);
}

// Asks for confirmation, quoting the player's strength as a percentage of the others', and closes
// only on the one agreeing answer. Any other answer leaves the dialog open.
int XVictoryDialog::onContinue() {
  XGameMain* screen = XGameMain::theGameMain;
  int own = 0, other = 0;
  if (screen && screen->pGameData && screen->pGameData->player)
    screen->pGameData->GetCCs(screen->pGameData->player->color, own, other, true);
  // Two zeros, also the result when there is no game, count as equal and show 100 percent.
  if (own == 0 && other == 0) own = other = 1;
  // Whole-number division drops the fraction: 7 against 2 gives 350, 2 against 3 gives 66. With
  // nothing on the other side the own count is taken as hundreds, so 5 gives 500.
  const int percent = other ? own * 100 / other : own * 100;
  const std::string text = FormatText("tip_043", "dd", percent, 300);
  if (XStdDialog::Show(kFinishThemQuestion, text.c_str(), nullptr) == kFinishThemAnswer)
    close(VB_FINISH_THEM);
  return 0;
}

int XVictoryDialog::onPlayNext() {
  return close(VB_PLAY_NEXT);
}

int XVictoryDialog::onRevenge() {
  return close(VB_REVENGE);
}

int XVictoryDialog::onExit() {
  return close(VB_EXIT);
}

int XVictoryDialog::onOk() {
  return close(VB_OK);
}

}  // namespace Windows
