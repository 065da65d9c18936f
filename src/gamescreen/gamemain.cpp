// The game screen's life: construction, game set-up, the choice of the
// computer opponent, the start of play and the per-frame playback step.
#include "gamescreen/gamemain.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ai/turn/xai.h"
#include "ai2/xai2.h"
#include "engine/core/engine.h"
#include "gamescreen/seams/hooks.h"
#include "gamescreen/textformat.h"
#include "gamescreen/waits/waits.h"
#include "platform/base/logging.h"
#include "platform/settings/profile.h"
#include "rules/board/country.h"
#include "rules/data/stream.h"
#include "rules/game/command.h"
#include "rules/game/gamedata.h"
#include "rules/game/history.h"
#include "rules/game/setupcmds.h"
#include "scene/camera/camera.h"
#include "scene/view/x3dviewport.h"
#include "ui/controls/textctrl.h"
#include "ui/core/functor.h"
#include "ui/core/scrdata.h"
#include "ui/core/uiengine.h"
#include "ui/dialogs/helpmessage.h"

namespace Windows {

XGameMain* XGameMain::theGameMain = nullptr;
int XGameMain::settings[5] = {1, 1, 1, 1, 0};
char XGameMain::hotseat_name1[256] = {};
char XGameMain::hotseat_name2[256] = {};
char XGameMain::mission_name[256] = {};
int XGameMain::isExitingFromGame = 0;
bool gIsMapEditor = false;

namespace {

// Phase sounds of the shown turn, by the phase announced.
EN_EFFECT_TYPE PhaseSound(int phase) {
  switch (phase) {
    case GPH_COMBAT:
      return EN_EFFECT_TYPE{741};
    case GPH_GUERILLA:
      return EN_EFFECT_TYPE{747};
    case GPH_DISCLOSE:
      return EN_EFFECT_TYPE{744};
    case GPH_DEPLOYMENT:
      return EN_EFFECT_TYPE{748};
    default:
      return EN_EFFECT_TYPE{0};
  }
}

constexpr EN_EFFECT_TYPE kGameStartSound{595};

bool IsReplay(const XGameData* gd) {
  return gd && (gd->game_type & GT_REPLAY) != 0;
}

}  // namespace

XGameMain::XGameMain() {
  InitFirst();
  if (X3DViewport::World) X3DViewport::World->endMenuDemoMode();
}

int XGameMain::InitFirst() {
  theGameMain = this;
  XViewGameScreen::theScreen = this;
  pGameData = nullptr;
  onResize();
  mFlags = WIN_FLAG_FOCUS;
  mSelectedWeapon = -1;
  mPurchase = nullptr;
  mSelectedUnit = 0;
  mLastUnloaded = 0;
  mSelectedBase = 0;
  mSelectedPlane = 0;
  mAllHexes = 0;
  settings[3] = enVelkorProfile::GetInt("dialogs", "ShowTextTips", 1) != 0;
  const XScrData* screen = XScrData::GetScreenData();
  if (X3DViewport* view = X3DViewport::World) {
    view->mRight = view->mLeft + screen->viewWidth;
    view->mBottom = view->mTop + screen->viewHeight;
  }
  XFrontEndSeam& fe = FrontEnd();
  auto stats = makeFunctor(*this, &XGameMain::onStats);
  auto menu = makeFunctor(*this, &XGameMain::onMainMenu);
  auto undo = makeFunctor(*this, &XGameMain::Undo);
  auto rollback = makeFunctor(*this, &XGameMain::Rollback);
  mRightPanel = fe.CreateRightPanel(stats, menu, undo, rollback);
  if (mRightPanel) {
    Add(mRightPanel, true);
    mRightPanel->MoveTo(screen->screenWidth - mRightPanel->width(),
                        screen->screenHeight - mRightPanel->height());
    mRightPanel->onResize();
  }
  mMiniMap = fe.CreateSmallMap();
  if (mMiniMap) {
    Add(mMiniMap, true);
    mMiniMap->onResize();
  }
  mInfoLine1 = mInfoLine2 = nullptr;
  mCombatSpeed = fe.CreateCombatSpeedCtrl();
  mHelpLine = new XHelpMessageCtrl;
  Add(mHelpLine, false);
  mSnapshot = nullptr;
  mFinishThem = mSavedSinceLastClick = mEndPhaseRequest = 0;
  mRollbackInProgress = mUndoInProgress = 0;
  mPhaseEndedAutomatically = mVictoryReached = 0;
  mPhaseShown = GPH_NONE;
  mPassengersPanel = nullptr;
  mPlaybackPaused = 0;
  mDebugInfo = enVelkorProfile::GetInt("Misc", "ShowAI", 0) != 0;
  mHotSeatOther = nullptr;
  pAI_GameData = nullptr;
  pAI = nullptr;
  return 1;
}

XGameMain::~XGameMain() {
  delete mSnapshot;
  mSnapshot = nullptr;
  // The computer side's state has one owner: the screen. In hot seat it is
  // the second side's state, deleted with it below.
  if (pAI_GameData != mHotSeatOther && pAI_GameData != pGameData) delete pAI_GameData;
  pAI_GameData = nullptr;
  delete pGameData;
  pGameData = nullptr;
  for (XWin** panel : {&mPassengersPanel, &mPurchase, &mRightPanel, &mCombatSpeed, &mMiniMap}) {
    if (*panel) (*panel)->Invalidate();
    *panel = nullptr;
  }
  if (!mWasLeft && X3DViewport::World) X3DViewport::World->Unload();
  if (theGameMain == this) theGameMain = nullptr;
  if (XViewGameScreen::theScreen == this) XViewGameScreen::theScreen = nullptr;
  delete pAI;
  pAI = nullptr;
  delete mHotSeatOther;
  mHotSeatOther = nullptr;
}

// ---- Set-up -----------------------------------------------------------------

void XGameMain::CreateOpponent() {
  if (!pAI_GameData || !pAI_GameData->player) return;
  const bool red = pAI_GameData->player->color == RED;
  const int newAi = enVelkorProfile::GetInt("misc", red ? "UseNewAi" : "UseNewAi2", 0);
  delete pAI;
  if (newAi != 0)
    pAI = new XAI2(pAI_GameData);
  else
    pAI = new XAI(pAI_GameData);
  XSmartLog::WriteInfo("Computer opponent: %s for %s",
                       newAi ? "second generation" : "first generation", red ? "RED" : "GREEN");
}

void XGameMain::CreateInfoLines() {
  if (!mInfoLine1) {
    mInfoLine1 = new XTextCtrl("", 0xffff00, XWin::font13);
    Add(mInfoLine1, false);
    mInfoLine1->MoveTo(mLeft + 500, mTop);
  }
  if (!mInfoLine2) {
    mInfoLine2 = new XTextCtrl("", 0xffff00, XWin::font13);
    Add(mInfoLine2, false);
    mInfoLine2->MoveTo(mLeft + 500, mTop + 30);
  }
}

void XGameMain::CreatePurchaseCtrl() {
  if (mPurchase) {
    mPurchase->Remove();
    mPurchase->Invalidate();
  }
  mPurchase = FrontEnd().CreatePurchaseCtrl(pGameData);
}

void XGameMain::CreatePassengersPanel() {
  auto unload = makeFunctor(*this, &XGameMain::UnloadUnit);
  mPassengersPanel = FrontEnd().CreatePassengersPanel(pGameData, unload);
}

void XGameMain::InitSmallMap(const char* mapName) {
  if (mMiniMap) FrontEnd().InitSmallMap(mMiniMap, mapName);
}

void XGameMain::HighlightCountries(const myList<XCountry*>& countries) {
  if (mMiniMap) FrontEnd().HighlightCountries(mMiniMap, countries);
}

int XGameMain::SetupGame(XGameData* gd, XGameData* other) {
  if (pGameData && pGameData != gd) delete pGameData;
  if (pAI_GameData && pAI_GameData != other && pAI_GameData != mHotSeatOther && pAI_GameData != gd)
    delete pAI_GameData;
  if (mHotSeatOther && mHotSeatOther != other && mHotSeatOther != gd) delete mHotSeatOther;
  pGameData = gd;
  pAI_GameData = other;
  mHotSeatOther = gd && (gd->game_type & GT_HOTSEAT) ? other : nullptr;
  if (!gd) return 1;

  if ((gd->game_type & 63) != 0 && (gd->game_type & (GT_REPLAY | GT_HOTSEAT)) == 0) {
    if (gd->is_deathmatch) MakeSound(kGameStartSound);
    QN_ASSERT(pAI_GameData != NULL);
    QN_ASSERT(pAI == NULL);
    CreateOpponent();
  }

  SaveBeginOfTurnState();
  SetupCapitals();
  SetupUnits();
  RefreshColors(true);

  if (mMiniMap && !mMiniMap->mParent) Add(mMiniMap, true);

  if (gd->game_type & GT_HOTSEAT) {
    if (enCamera* camera = X3DViewport::camera()) {
      D3DXMATRIX world;
      camera->getWorldTransform(&world);
      std::memcpy(gd->camera_view, &world, sizeof gd->camera_view);
      if (other) std::memcpy(other->camera_view, &world, sizeof other->camera_view);
    }
  }

  CreatePurchaseCtrl();
  if (!mPassengersPanel) CreatePassengersPanel();
  CreateInfoLines();
  mMiniMapOffset = TextToken("mini_map_data");

  if ((gd->game_type & GT_ONLINE) && !(gd->game_type & GT_REPLAY)) {
    const char* name = gd->opponent ? gd->opponent->player_name : "";
    std::string shown = name;
    std::string rankKey;
    if (XClientStorage* store = GetClientStorage(); store && store->GetPlayerInfo(name, rankKey)) {
      const char* rank = XWin::TestString(rankKey.c_str());
      shown = std::string(rank && *rank ? rank : rankKey.c_str()) + " " + name;
    }
    mInfoLine2->SetText(
        FormatText("ni_057", "dds", gd->game_id, gd->GetTurnNumber(), shown.c_str()).c_str());
  } else if (gd->game_type & GT_REPLAY) {
    if (*mReplayName1 || *mReplayName2)
      mInfoLine2->SetText(FormatText("ni_058", "ss", mReplayName1, mReplayName2).c_str());
    else
      mInfoLine2->SetText("");
    const int left = mMiniMap ? mMiniMap->mLeft : 0;
    mInfoLine2->MoveTo(left + mMiniMapOffset - mInfoLine2->width(), 20);
  }
  return 1;
}

int XGameMain::SetupLoadedGame(XGameData* gd, XGameData* other) {
  if (gd && other) {
    if (pGameData && pGameData != gd) delete pGameData;
    pGameData = gd;
    if (!(gd->game_type & GT_HOTSEAT)) {
      if (pAI_GameData && pAI_GameData != other && pAI_GameData != mHotSeatOther)
        delete pAI_GameData;
      pAI_GameData = other;
      CreateOpponent();
    } else {
      if (mHotSeatOther && mHotSeatOther != other) delete mHotSeatOther;
      mHotSeatOther = other;
      pAI_GameData = other;
    }
  }
  CreateInfoLines();
  if (mRightPanel && pGameData && pGameData->player && pGameData->player->color == RED)
    FrontEnd().SetColor(mRightPanel, RED);
  CreatePurchaseCtrl();
  if (mPassengersPanel) mPassengersPanel->Invalidate();
  CreatePassengersPanel();
  mMiniMapOffset = TextToken("mini_map_data");
  isExitingFromGame = 0;
  return 1;
}

std::string XGameMain::ObjectivesScript() const {
  // A name too short to carry an ending has no script.
  std::string name = pGameData ? pGameData->script_name : "";
  if (name.size() < 4) return "";
  name.resize(name.size() - 4);
  return name + ".msc";
}

void XGameMain::ShowPanel(XWin* panel, bool shown) {
  if (!panel) return;
  if (shown && !panel->mParent) Add(panel, true);
  if (!shown && panel->mParent) panel->Remove();
}

void XGameMain::RunGame() {
  if (!pGameData) return;
  PlayMusicForThisPlanet();
  ShowHotSeatWellcome();
  switch (pGameData->game_phase) {
    case GPH_GUERILLA:
      onBeginGuerilla();
      break;
    case GPH_DISCLOSE:
      onBeginDisclose();
      break;
    default:
      UpdatePhase(pGameData->game_phase, false);
      break;
  }
  // The victory check of the phase's beginning may have left the game.
  if (mWasLeft) return;
  UpdateHelpMessage();
  isExitingFromGame = 0;
  XFrontEndSeam& fe = FrontEnd();
  if (mCombatSpeed && mCombatSpeed->mParent) {
    fe.onPlay(mCombatSpeed);
    mCombatSpeed->Remove();
    SetFocus(this);
  }
  if (mCombatSpeed) fe.ResetPlayingSpeed(mCombatSpeed);
  if (IsOnlineGame(pGameData->game_type) || pGameData->is_deathmatch) {
    if (pGameData->game_phase == GPH_END_TURN) {
      pGameData->ReciveTurn();
      onEndEndTurn();
    }
  } else {
    const std::string script = ObjectivesScript();
    ShowPanel(mRightPanel, false);
    ShowPanel(mMiniMap, false);
    char tmp[] = "objectives.tmp";
    SaveGame(tmp);
    fe.RunObjectives(script.c_str());
    MakeSound(kGameStartSound);
    ShowPanel(mRightPanel, true);
    ShowPanel(mMiniMap, true);
  }
  onResize();
  SetFocus(this);
}

int XGameMain::ShowMissionObjectives() {
  char current[] = "objectives2.tmp";
  char start[] = "objectives.tmp";
  SaveGame(current);
  LoadGame(start);
  const std::string script = ObjectivesScript();
  ShowPanel(mRightPanel, false);
  ShowPanel(mMiniMap, false);
  FrontEnd().RunObjectives(script.c_str());
  LoadGame(current);
  ShowPanel(mRightPanel, true);
  ShowPanel(mMiniMap, true);
  return 1;
}

// ---- The frame ----------------------------------------------------------------

int XGameMain::Run() {
  // Leaving the game removes the screen: it lives until this frame's work
  // has ended.
  const XPtr<XWin> self(this);
  if (pGameData) {
    XFrontEndSeam& fe = FrontEnd();
    XHistory* turn = pGameData->turn_history;
    if (mRightPanel) {
      const bool undo = !mUndoInProgress && pGameData->game_phase != GPH_SHOW_MOVEMENT && turn &&
                        (turn->CanBack() || turn->CanUndoPhase());
      fe.ShowUndo(mRightPanel, undo);
      if (pGameData->game_phase != GPH_SHOW_MOVEMENT && !mRollbackInProgress && turn) {
        if (mSelectedUnit) {
          if (turn->HasRecentCommand(mSelectedUnit)) fe.ShowRollBack(mRightPanel, true);
        } else if (mSelectedBase) {
          const int strip = pGameData->GetStripNo(mSelectedBase, mSelectedPlane);
          if (strip >= 0 && turn->HasRecentCommand(mSelectedBase, strip))
            fe.ShowRollBack(mRightPanel, true);
        }
      }
    }
    onNoAnimation();
    // The playback or the victory check may have left the game: its controls
    // are gone and the frame's work ends.
    if (isExitingFromGame || mWasLeft || !mValid) return 0;
    UpdateForcesStats();
  }
  return XWin::Run();
}

int XGameMain::RunOnce() {
  if (mEndPhaseRequest) {
    mEndPhaseRequest = 0;
    mPhaseEndedAutomatically = 1;
    if (mRightPanel) FrontEnd().onEndButtonPressed(mRightPanel);
  }
  return 0;
}

int XGameMain::onNoAnimation() {
  if (mPlaybackPaused || !exclusive.empty() || isExitingFromGame || !pGameData) return 0;
  X3DViewport* view = X3DViewport::World;
  bool animating = view && view->isAnyAnimationActive();
  mWaited += uiFrameStep();
  if (view && !view->isCameraStopped()) mWaited = 0.0f;
  if (animating && mWaited > mWaitLimit) {
    animating = false;
    mWaited = 0.0f;
    mWaitLimit = kDefaultWaitLimit;
  }
  if (!mCountryEvents.empty()) {
    if (animating || mVictoryReached) return 0;
    ProcessUpdatedCountry();
    return 0;
  }
  XFrontEndSeam& fe = FrontEnd();
  if (pGameData->game_phase == GPH_SHOW_MOVEMENT) {
    if (animating) return 0;
    ShowPanel(mRightPanel, false);
    XHistory* turn = pGameData->turn_history;
    if (!turn) return 0;
    if (mCombatSpeed && !mCombatSpeed->mParent && !turn->IsAtEnd()) {
      if (!gGodMode) Add(mCombatSpeed, true);
      fe.SetStoredPlayingSpeed(mCombatSpeed);
      SetFocus(mCombatSpeed);
      if (IsReplay(pGameData)) fe.SetSideAndTurn(mCombatSpeed, ReplayFirstSide(), 1);
    }
    if (turn->IsAtEnd()) {
      if (IsReplay(pGameData)) {
        if (mCombatSpeed) fe.SwitchToEnd(mCombatSpeed);
      } else {
        EndOfShow();
      }
    } else {
      PlayNextCommand();
    }
    return 0;
  }
  if (view) view->setCenteringMode(0);
  if (mRightPanel && !mRightPanel->mParent) {
    if (!pGameData->GOD_MODE) Add(mRightPanel, true);
    if (mCombatSpeed && mCombatSpeed->mParent) {
      mCombatSpeed->Remove();
      SetFocus(this);
    }
  }
  return 0;
}

void XGameMain::PlayNextCommand() {
  XHistory* turn = pGameData->turn_history;
  X3DViewport* view = X3DViewport::World;
  const bool replay = IsReplay(pGameData);
  if (view) view->setCenteringMode(1);
  const int announced = turn->IsNewPhaseNow();
  if (announced) mPhaseShown = static_cast<GAME_PHASE>(announced);
  XBasicCmd* cmd = turn->GetNextCommand();
  QN_ASSERT(cmd);
  if (!cmd) return;
  if (replay && cmd->GetType() == CMD_END_TURN) {
    COLOR colour = cmd->GetColor();
    int t1 = turn->GetTurnNumber(RED);
    const int t2 = turn->GetTurnNumber(GREEN);
    if (std::min(t1, t2) == 0 && t1 != t2) {
      t1 = 1;
      colour = GREEN;
    }
    if (mCombatSpeed)
      FrontEnd().SetSideAndTurn(mCombatSpeed, (colour == RED) + 1, (colour == RED ? t2 : t1) + 1);
  }
  bool centringOff = false;
  if (mPhaseShown == GPH_DEPLOYMENT && cmd->GetType() == CMD_SETUP && !replay) {
    if (view) view->setCenteringMode(0);
    centringOff = true;
    if (auto* setup = dynamic_cast<XSetupCmd*>(cmd)) MoveCameraTo(setup->x, setup->y);
    WaitFor(WaitKind::Camera);
  }
  // An online turn comes from the other player: every command is checked
  // before it is applied.
  const bool applied = IsOnlineGame(pGameData->game_type) ? turn->RedoNextReceived(true, Opponent())
                                                          : turn->RedoNext(true);
  if (!applied) {
    XSmartLog::WriteWarning("Playback: command of type %u cannot be applied; leaving the game",
                            static_cast<unsigned>(cmd->GetType()));
    MessageBoxA(STD_DIALOG_TYPE{0}, XWin::GetString("warning_080"), nullptr);
    ExitFromGame();
    return;
  }
  if (centringOff && view) view->setCenteringMode(1);
  if (announced && !replay) {
    const EN_EFFECT_TYPE sound = PhaseSound(announced);
    if (sound) MakeSound(sound);
  }
}

int XGameMain::onResize() {
  const XScrData* screen = XScrData::GetScreenData();
  mRight = mLeft + screen->screenWidth;
  mBottom = mTop + screen->screenHeight;
  MoveTo(0, 0);
  return 0;
}

int XGameMain::onDraw() {
  return XWin::onDraw();
}

int XGameMain::MessageBoxA(STD_DIALOG_TYPE type, const char* text, const char* more) {
  if (mHelpLine) mHelpLine->Clear();
  const int answer = XStdDialog::Show(type, text, more);
  UpdateHelpMessage();
  return QuitRequested() ? 0 : answer;
}

bool XGameMain::QuitRequested() {
  return enEngine::theEngine && enEngine::theEngine->mQuit != 0;
}

COLOR XGameMain::Opponent() const {
  return pGameData && pGameData->player ? GetOpponentColor(pGameData->player->color) : COLOR_NONE;
}

// ---- What the commands ask ----------------------------------------------------

void XGameMain::WaitForAnimations() {
  WaitFor(WaitKind::Animation);
}

void XGameMain::FocusGameScreen() {
  SetFocus(this);
}

void XGameMain::DisableEndPhaseButton() {
  if (mRightPanel) FrontEnd().SetEndButtonState(mRightPanel, 3);
}

}  // namespace Windows
