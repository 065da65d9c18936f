// The game screen's mouse and keys: the 3D view picks hexes and units and
// calls back here; a left click goes to the click rules of the phase, a
// hover sets the cursor and the potential-attacker highlight, and the key
// tables run the screen's commands.
#include <cstdio>
#include <iterator>
#include <list>
#include <string>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "gamescreen/answers.h"
#include "gamescreen/gamemain.h"
#include "gamescreen/seams/frontend.h"
#include "gamescreen/seams/hooks.h"
#include "gamescreen/waits/waits.h"
#include "platform/base/logging.h"
#include "rules/board/country.h"
#include "rules/board/unit.h"
#include "rules/game/command.h"
#include "rules/game/gamedata.h"
#include "rules/game/history.h"
#include "scene/view/x3dviewport.h"
#include "ui/core/uiengine.h"
#include "ui/dialogs/helpmessage.h"

namespace Windows {

using namespace screen;

namespace {

// Keyboard codes.
constexpr int kKeyEscape = 1;
constexpr int kKeyBackspace = 14;
constexpr int kKeyReturn = 28;
constexpr int kKeyS = 31;
constexpr int kKeyG = 34;
constexpr int kKeyL = 38;
constexpr int kKeyLShift = 42;
constexpr int kKeyBackslash = 43;
constexpr int kKeyZ = 44;
constexpr int kKeyC = 46;
constexpr int kKeyB = 48;
constexpr int kKeyN = 49;
constexpr int kKeyRShift = 54;
constexpr int kKeyLAlt = 56;
constexpr int kKeySpace = 57;
constexpr int kKeyF1 = 59;
constexpr int kKeyF2 = 60;
constexpr int kKeyF3 = 61;
constexpr int kKeyX = 45;
constexpr int kKeyF6 = 64;
constexpr int kKeyF7 = 65;
constexpr int kKeyF8 = 66;
constexpr int kKeyF9 = 67;
constexpr int kKeyRAlt = 184;
constexpr int kKeyCommand = 240;

// Display orders of the attacker highlight.
constexpr uint32_t kHighlightOn = 128;
constexpr uint32_t kHighlightOff = 129;

// Cursor kinds.
constexpr DWORD kCursorLoad = 6;
constexpr DWORD kCursorUnload = 7;
constexpr DWORD kCursorBomb = 8;
constexpr DWORD kCursorChangeBase = 9;
constexpr DWORD kCursorMove = 10;

// True just on the poll where a key was down in the previous keyboard state and is up in the
// current one, so a release is caught as an edge, not as a lasting state. Without an engine or its
// input it answers false.
bool ReleasedNow(int key) {
  const enEngine* e = enEngine::theEngine;
  if (!e || !e->mInput) return false;
  const enKeyboard& k = e->mInput->mKeyboard;
  return (k.mPrevKeys[key] & 0x80) != 0 && !k.down(key);
}

bool Down(int key) {
  return XWin::isKeyDown(key);
}

// The units highlighted as potential attackers, across calls.
std::list<unsigned int>& Attackers() {
  // Static, so the ids outlive the call: ShowPotentialAttackers needs the units it lit last time
  // to switch their marks off again.
  static std::list<unsigned int> ids;
  return ids;
}

}  // namespace

// The view's result is dropped here and 0 returned, while the other three mouse handlers pass the
// view's result on and give 0 when there is no view.
int XGameMain::onLeftButtonDown(XPoint* p) {
  if (X3DViewport::World) X3DViewport::World->onLeftButtonDown(p);
  return 0;
}
int XGameMain::onRightButtonDown(XPoint* p) {
  return X3DViewport::World ? X3DViewport::World->onRightButtonDown(p) : 0;
}
int XGameMain::onMouseMove(XPoint* pos, XPoint* delta) {
  return X3DViewport::World ? X3DViewport::World->onMouseMove(pos, delta) : 0;
}
int XGameMain::onMouseWheel(XPoint* p) {
  return X3DViewport::World ? X3DViewport::World->onMouseWheel(p) : 0;
}

// A left click is tried in a fixed order: taking back a unit placed this turn, then showing
// passengers, then the rules of the phase. The first step that claims the click ends it. A hex off
// the board is ignored before any state changes.
void XGameMain::onHexSelectedLeft(XPOS hex, unsigned int unit_id, bool alt) {
  if (gIsMapEditor) return;
  if (!pGameData || !pGameData->IsValidXY(hex.x, hex.y)) return;
  mSavedSinceLastClick = 0;
  ClearHelpLine();
  const GAME_PHASE phase = pGameData->game_phase;
  XHistory* turn = pGameData->turn_history;
  if (phase == GPH_GUERILLA || phase == GPH_DISCLOSE || phase == GPH_DEPLOYMENT) {
    XUnit* placed = pGameData->GetUnit(hex);
    // In the three phases tested above, a click on a unit with a recent command in this turn's
    // history takes that unit back instead of going to the phase's own rules.
    if (placed && turn && turn->HasRecentCommand(placed->id)) {
      // Read from the hex before the rollback. Nothing below uses `placed`, whose unit may be gone
      // by then.
      const unsigned int country = pGameData->GetTerritoryID(hex.x, hex.y);
      RollbackFor(placed->id, nullptr, nullptr);
      SelectCountry(country);
      DisplayCountryInfo(country, 1);
      UpdateCityMoney();
      RefreshColors(country > 0);
      // Returns at once outside the disclosure phase. Within it, the rollback may have given an
      // ally its money back, so the chosen country and unit type are worked out again.
      SettleDiscloseChoice();
      // The line was cleared for the click: it tells what the next one does.
      if (!isExitingFromGame) UpdateHelpMessage();
      return;
    }
  }
  // Combat is left out, so there a click on a unit with passengers still reaches the combat rules.
  if (phase != GPH_COMBAT && ShowPassangers(hex.x, hex.y)) return;
  switch (phase) {
    case GPH_COMBAT:
      if (!HandlePhase_Combat(hex.x, hex.y, unit_id, alt)) return;
      break;
    case GPH_DISCLOSE:
    case GPH_DEPLOYMENT: {
      // Result 1 ends the click with a new help line, 2 ends it with the line left cleared, and
      // any other value goes on to the disclosure test after the switch.
      const int r = HandlePhase_DeployDisclose(hex.x, hex.y, unit_id);
      if (r == 1) {
        UpdateHelpMessage();
        return;
      }
      if (r == 2) return;
      break;
    }
    case GPH_GUERILLA:
      HandlePhase_Guerilla(hex.x, hex.y, unit_id);
      UpdateHelpMessage();
      return;
    default:
      break;
  }
  // The phase is read from the game again, not from the copy taken at the top, because the handler
  // above may have moved the game on. A deployment click that ends in the disclosure phase is thus
  // handled by the disclosure rules as well.
  if (pGameData->game_phase == GPH_DISCLOSE) HandlePhase_Disclose(hex.x, hex.y, unit_id);
  if (!isExitingFromGame) UpdateHelpMessage();
}

// The unit standing on the hex wins over the picked id, which serves when the hex holds none.
// After the card or the debug turn, the click takes back a disclosure in the disclosure phase, and
// in the other phases clears the selection.
void XGameMain::onHexSelectedRight(XPOS hex, unsigned int unit_id) {
  if (gIsMapEditor || !pGameData) return;
  mSavedSinceLastClick = 0;
  XUnit* unit = pGameData->GetUnit(hex);
  if (!unit && unit_id) unit = pGameData->GetUnit(unit_id);
  if (unit && unit->GetType() == U_CITY) {
    QN_ASSERT(unit->GetType() != U_CITY && "unit->GetType() != U_CITY");
    unit = nullptr;
  }
  // With a unit or a base selected no card opens: outside disclosure the click then serves to drop
  // that selection.
  if (unit && !pGameData->GOD_MODE && !mSelectedBase && !mSelectedUnit) ShowUnitCard(unit);
  if (unit && pGameData->GOD_MODE && !unit->IsDead() && Down(kKeyLAlt)) TurnUnit(unit);
  if (pGameData->game_phase == GPH_DISCLOSE) {
    // Stays 0 unless the purchase control is on the screen, so the money tests below are tied to
    // the country the player sees chosen there.
    const unsigned int k =
        mPurchase && mPurchase->mParent ? FrontEnd().PurchaseCountry(mPurchase) : 0;
    XCountry* c = pGameData->GetCountry(k);
    const COLOR me = pGameData->player->color;
    if (!pGameData->GOD_MODE && c && c->isDisclosedAlly(me) && c->bDisclosedThisTurn) {
      const int money = pGameData->GetAvailPhaseMoney(c, GPH_NONE);
      const int full = XCountry::Money[c->econ].amDisclosure;
      // An untouched sum means the disclosure is the step to take back, so one undo does it. With
      // a disclosure sum of 5, for example, 5 left undoes at once, 3 left asks first because
      // purchases would be undone too, and 0 left does nothing.
      if (money != 0 && money == full) {
        Undo();
      } else if (money != 0 && money < full) {
        MoveCameraTo(c);
        // The camera arrives before the question opens, so the player sees which country it is
        // about.
        WaitFor(WaitKind::Camera);
        if (MessageBoxA(STD_DIALOG_TYPE{12}, nullptr, nullptr) == 8) UndoUntilDisclosure();
      }
    }
  } else {
    const bool valid = pGameData->IsValidXY(hex.x, hex.y);
    SelectCountry(0);
    DisplayCountryInfo(valid ? pGameData->GetTerritoryID(hex.x, hex.y) : 0, 1);
    // A click off the board shows country 0 but keeps the selected unit or planes.
    if (valid) {
      UnselectUnit();
      UnselectAviation(true);
    }
  }
  UpdateHelpMessage();
}

// Debug mode: the unit turns by a twelfth of a half turn and its model is
// set up again.
void XGameMain::TurnUnit(XUnit* unit) {
  // Pi / 12, or 15 degrees: 24 steps bring the unit round to where it began.
  constexpr double kStep = 0.2617993950843811;
  constexpr double kFull = 6.2831854820251465;
  double angle = XGameData::GetUnitAngle(unit->pos, unit->face) + kStep;
  // Keeps the angle below a full turn. From 6.1 the step gives about 6.362, which becomes about
  // 0.079.
  if (angle >= kFull) angle -= kFull;
  unit->SetDirection(angle);
  RemoveUnit(unit->id);
  SetupUnit(unit, false);
}

// Undoes one command at a time until a disclosure was undone; the start of
// the history ends it when no disclosure is left.
void XGameMain::UndoUntilDisclosure() {
  XHistory* turn = pGameData->turn_history;
  while (turn && !turn->IsAtBegin()) {
    // The position and the length are noted before the undo, so that afterwards it can be told
    // whether anything was taken back.
    const auto before = turn->next;
    const size_t size = turn->hlist.size();
    // `next` stands just past the last command carried out, so the one before it is what Undo
    // takes. The loop's IsAtBegin test guarantees that there is one. The type is read now because
    // the command may be gone after Undo.
    const bool disclosure = (*std::prev(before))->GetType() == CMD_DISCLOSE_COUNTRY;
    Undo();
    // An undo that took nothing back would loop for ever.
    if (turn->next == before && turn->hlist.size() == size) break;
    if (disclosure) break;
  }
}

// Works out what a click on the hovered hex would do and sets the cursor kind to match, 0 when
// nothing applies. The cases go from a selected unit over another unit, to a selected base, to a
// selected unit over a hex without one.
void XGameMain::OnMouseMove(int x, int y) {
  if (!pGameData || !pGameData->IsValidXY(x, y)) {
    // Off the board the old attacker marks still have to go out; the cursor keeps its last kind.
    if (pGameData) ShowPotentialAttackers(XPOS{x, y});
    return;
  }
  XUnit* hovered = pGameData->GetUnit(XPOS{x, y});
  XUnit* selected = mSelectedUnit ? pGameData->GetUnit(mSelectedUnit) : nullptr;
  const unsigned int country = pGameData->GetTerritoryID(x, y);
  if (mDebugInfo) {
    char line[96];
    if (hovered)
      std::snprintf(line, sizeof line, "x-%d, y-%d Country(%u) [%u]", x, y, country, hovered->id);
    else
      std::snprintf(line, sizeof line, "x-%d, y-%d Country(%u)", x, y, country);
    XSmartLog::WriteDebug("%s", line);
  }
  // While the passengers panel is open the right panel is left as it is. Otherwise the hovered
  // unit comes first and the selected one fills in.
  if (mRightPanel && !(mPassengersPanel && mPassengersPanel->mParent))
    FrontEnd().ShowUnitInfo(mRightPanel, hovered ? hovered : selected);
  DWORD kind = 0;
  const COLOR me = pGameData->player->color;
  if (selected && hovered) {
    const int r = pGameData->CanOneShootAnother(selected, hovered, -1, true);
    // Results 1 to 5 serve directly as cursor kinds and any other nonzero result falls back to 1:
    // a 3 stays 3, a 7 becomes 1. Zero means no shot, so loading is tried next.
    if (r >= 1 && r <= 5) {
      kind = static_cast<DWORD>(r);
    } else if (r != 0) {
      kind = 1;
    } else {
      // A unit already aboard a transport may change to the hovered one by reloading; the plain
      // transport test covers the rest.
      XUnit* transport = selected->host ? pGameData->GetUnit(selected->host) : nullptr;
      const bool canLoad =
          (transport && pGameData->CanThisUnitBeReloaded(hovered, transport, selected)) ||
          pGameData->CanOneTransportAnother(hovered, selected);
      // A unit just unloaded is not offered loading back into the transport it left. When that
      // transport is recorded as 0, loading is refused for every hovered unit.
      const bool justActed = selected->id == mLastUnloaded &&
                             (mLastUnloadedFrom == 0 || hovered->id == mLastUnloadedFrom);
      if (canLoad && !justActed) kind = kCursorLoad;
    }
  } else if (mSelectedBase) {
    // The planes' new base is the hovered carrier, or else the city of the capital on this hex; 0
    // when there is neither. The transfer is tested before bombing, so it wins when both are
    // possible.
    unsigned int target = 0;
    if (hovered && IsCarrierType(hovered->GetType()))
      target = hovered->id;
    else if (const unsigned int cid = pGameData->IsCapital(x, y))
      target = XCountryList::GetCityID(cid);
    if (pGameData->CanTransferPlanes(mSelectedBase, target, mSelectedPlane, me))
      kind = kCursorChangeBase;
    else if (hovered &&
             pGameData->CanBombOrRedirect(
                 mSelectedBase, pGameData->GetStripNo(mSelectedBase, mSelectedPlane), hovered->id))
      kind = kCursorBomb;
  } else if (selected) {
    // Moving is tested first, and unloading is considered just for a unit with a host that cannot
    // move to the hex.
    if (pGameData->CanThisUnitMoveTo(x, y, selected)) {
      kind = kCursorMove;
    } else if (selected->host) {
      XUnit* transport = pGameData->GetUnit(selected->host);
      QN_ASSERT(transport && "pCurrentTransport");
      if (transport && pGameData->CanThisUnitUnload(transport, selected, x, y))
        kind = kCursorUnload;
    }
  }
  mCursor = kind;
  // Once a country is chosen in the purchase control, hovering no longer replaces its information.
  if (!(mPurchase && FrontEnd().PurchaseCountry(mPurchase))) DisplayCountryInfo(country, 1);
  ShowPotentialAttackers(XPOS{x, y});
}

void XGameMain::ShowPotentialAttackers(XPOS const& hex) {
  // While movement is shown it returns before the clearing loop, so marks already lit and their
  // list stay as they are.
  if (!pGameData || pGameData->game_phase == GPH_SHOW_MOVEMENT) return;
  for (unsigned int id : Attackers()) {
    COMMAND_DATA off;
    off.code = kHighlightOff;
    off.id = id;
    off.kind = 1;  // the potential-attacker mark
    SendToView(off);
  }
  Attackers().clear();
  // The marks are out and the list is empty by now, so a hex off the board or a released left
  // Shift leaves nothing lit. onBeginEndTurn passes (-10, -10) for this effect.
  if (!pGameData->IsValidXY(hex.x, hex.y) || !Down(kKeyLShift)) return;
  myList<unsigned int> ids;
  pGameData->GetPotentialAttackersFromEnemies(ids, hex);
  for (unsigned int id : ids) {
    Attackers().push_back(id);
    COMMAND_DATA on;
    on.code = kHighlightOn;
    on.id = id;
    on.kind = 1;  // the potential-attacker mark
    SendToView(on);
  }
}

// The if-else chain runs at most one command for a key event, the earlier branch winning. The G,
// B, N, C and debug keys are tested outside the chain and can act besides it.
int XGameMain::onAnyKeyDown() {
  if (gIsMapEditor) return 0;
  XWin::onAnyKeyDown();
  XFrontEndSeam& fe = FrontEnd();
  const bool command = Down(kKeyCommand);
  if (Down(kKeyG) && pAI) pAI->ShowInfo();
  if (Down(kKeyB)) ReportPlanes();
  // While the combat speed control is on the screen, Space belongs to it and cannot end the phase.
  const bool playing = mCombatSpeed && mCombatSpeed->mParent;
  if (Down(kKeySpace) && !playing && mRightPanel && fe.IsEndPhaseEnabled(mRightPanel)) {
    fe.onEndButtonPressed(mRightPanel);
  } else if (Down(kKeySpace) && playing) {
    fe.CheckKeys(mCombatSpeed);
  } else if ((Down(kKeyBackspace) || (command && Down(kKeyZ))) && mRightPanel &&
             fe.IsUndoEnabled(mRightPanel)) {
    Undo();
  } else if (Down(kKeyBackslash) && mRightPanel && fe.IsRollBackEnabled(mRightPanel)) {
    Rollback();
  } else if (Down(kKeyF1)) {
    onHelp();
  } else if (Down(kKeyEscape)) {
    onMainMenu();
    // Leaves at once, so none of the key tests below run after the menu.
    return 0;
  } else if (Down(kKeyLShift) || Down(kKeyRShift)) {
    // The attacker highlight is worked out on a mouse move, so one is forced to let it appear
    // while the mouse rests.
    if (X3DViewport::World) X3DViewport::World->ForceMouseMove();
  } else if (Down(kKeyF2) || (command && Down(kKeyS))) {
    onSaveGame();
    SetFocus(this);
  } else if (Down(kKeyF3) || (command && Down(kKeyL))) {
    onLoadGame();
    SetFocus(this);
  } else if (Down(kKeyLAlt)) {
    ShowAllHexes();
  } else if (ReleasedNow(kKeyLAlt)) {
    // The key is already up here, so a plain down test would miss it: the hexes shown while Alt
    // was held are hidden on its release.
    HideAllHexes();
  } else if (Down(kKeyReturn) && !Down(kKeyRAlt) && exclusive.empty()) {
    onSendMessage();
  }
  if (Down(kKeyN)) SelectNextUnmovedUnfired();
  if (Down(kKeyC) && command) SaveCameraPosition();
  // This global switch opens the debug keys. It is separate from the game's own GOD_MODE, which F6
  // flips.
  if (gGodMode) DebugKeys();
  return 0;
}

void XGameMain::DebugKeys() {
  if (Down(kKeyX)) {
    const std::string script = ObjectivesScript();
    // The right panel and the minimap are taken away for the objectives and put back afterwards,
    // followed by a new layout.
    ShowPanel(mRightPanel, false);
    ShowPanel(mMiniMap, false);
    FrontEnd().RunObjectives(script.c_str());
    ShowPanel(mRightPanel, true);
    ShowPanel(mMiniMap, true);
    onResize();
  }
  if (Down(kKeyF9) && mRightPanel) {
    const bool shown = static_cast<bool>(mRightPanel->mParent);
    ShowPanel(mRightPanel, !shown);
    if (!shown) onResize();
  }
  if (Down(kKeyF6) && pGameData) pGameData->GOD_MODE = !pGameData->GOD_MODE;
  if (Down(kKeyF7) && enEngine::theEngine) {
    enEngineParams& params = enEngine::theEngine->mParams;
    // Both settings take the opposite of DrawFireArrows, so they agree after one press even if
    // they differed: arrows 0 and hitpoints 1 become 1 and 1.
    const int on = !params.DrawFireArrows;
    params.DrawFireArrows = on;
    params.DrawHitpoints = on;
  }
  if (Down(kKeyF8) && mMiniMap) {
    const bool shown = static_cast<bool>(mMiniMap->mParent);
    // The speed control goes and comes with the minimap, so it is taken down first in either case.
    ShowPanel(mCombatSpeed, false);
    if (shown) {
      ShowPanel(mMiniMap, false);
    } else {
      ShowPanel(mMiniMap, true);
      ShowPanel(mCombatSpeed, true);
      onResize();
    }
  }
}

}  // namespace Windows
