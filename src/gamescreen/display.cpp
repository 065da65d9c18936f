// The game screen between the game state and the 3D view: the gate of every
// display order, the move order, the passengers panel's callback, the
// selection of units and countries with their highlights, the border colours
// and the country events shown once the animation has ended.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "gamescreen/answers.h"
#include "gamescreen/gamemain.h"
#include "gamescreen/seams/hooks.h"
#include "gamescreen/textformat.h"
#include "gamescreen/waits/waits.h"
#include "platform/base/logging.h"
#include "rules/board/country.h"
#include "rules/board/logicmap.h"
#include "rules/board/unit.h"
#include "rules/board/unitlist.h"
#include "rules/game/command.h"
#include "rules/game/gamedata.h"
#include "rules/game/history.h"
#include "rules/game/movecmds.h"
#include "rules/game/phasecmds.h"
#include "rules/game/scenario.h"
#include "scene/camera/camera.h"
#include "scene/map/map.h"
#include "scene/node/geometryshapes.h"
#include "scene/view/x3dviewport.h"

namespace Windows {

namespace {

// Display codes of the screen's own orders.
enum : uint32_t {
  DC_CAPITAL_COLOR = 9,
  DC_REMOVE_FLAG = 11,
  DC_HIGHLIGHT = 128,
  DC_UNHIGHLIGHT = 129,
  DC_SETUP_FOLLOW = 170,
};

constexpr float kLongWait = 5.0f;
constexpr int kUnreachable = 0x1010101;

// The tables of prohibited hexes for moves and for the range display.
myTable<bool>& MoveTable() {
  static myTable<bool> table;
  return table;
}
myTable<bool>& RangeTable() {
  static myTable<bool> table;
  return table;
}

// The three floats and the text of a chat line with a camera position;
// false when a float is not finite or the text has no end.
bool MessageOrderIsSound(const COMMAND_DATA& cd, float position[3]) {
  if (cd.code == DC_MESSAGE) {
    const auto* block = reinterpret_cast<const int32_t*>(cd.x);
    if (!block) return false;
    for (int i = 0; i < 3; ++i) {
      position[i] = std::bit_cast<float>(block[i]);
      if (!std::isfinite(position[i])) return false;
    }
  }
  return std::memchr(cd.text, 0, sizeof cd.text) != nullptr;
}

}  // namespace

void XGameMain::SendToView(COMMAND_DATA& cd) {
  if (X3DViewport::World) X3DViewport::World->DoCommand(&cd);
}

// ---- The gate of display orders ------------------------------------------------

void XGameMain::ShowMessageOrder(COMMAND_DATA* cd) {
  if (!pGameData || pGameData->game_phase != GPH_SHOW_MOVEMENT ||
      (pGameData->game_type & GT_REPLAY))
    return;
  float position[3] = {};
  if (!MessageOrderIsSound(*cd, position)) {
    XSmartLog::WriteWarning("Message order %u dropped: bad camera values or text",
                            static_cast<unsigned>(cd->code));
    return;
  }
  if (enCamera* camera = X3DViewport::camera()) {
    if (cd->code == DC_MESSAGE) {
      camera->setLocalPosition(position[0], position[1], position[2]);
    } else {
      D3DXMATRIX m;
      std::memcpy(&m, cd->view, sizeof cd->view);
      camera->setLocalTransform(&m);
    }
  }
  MessageBoxA(STD_DIALOG_TYPE{0}, cd->text, nullptr);
}

void XGameMain::ExecuteCommand(COMMAND_DATA* cd) {
  if (!cd) return;
  if (cd->code == DC_MESSAGE || cd->code == DC_MESSAGE2) {
    ShowMessageOrder(cd);
    return;
  }
  XUnit* unit = pGameData ? pGameData->GetUnit(cd->id) : nullptr;
  switch (cd->code) {
    case DC_FIRE_CLOSE:
    case DC_FIRE_RANGE:
      mWaitLimit = unit && unit->m_info ? unit->m_info->fire_speed : kLongWait;
      break;
    case DC_MOVE:
      if (unit && unit->m_info) mWaitLimit = unit->m_info->move_speed;
      break;
    case 14:
    case DC_CHANGE_BASE:
      mWaitLimit = kLongWait;
      break;
    case DC_ARROW:
      break;
    default:
      mWaitLimit = kDefaultWaitLimit;
      break;
  }
  SendToView(*cd);
  if (cd->code == DC_SETUP) {
    COMMAND_DATA follow;
    follow.code = DC_SETUP_FOLLOW;
    follow.amount = kDefaultWaitLimit;
    SendToView(follow);
  }
}

// ---- Moves --------------------------------------------------------------------

bool XGameMain::CanReachWithFullMP(XUnit* unit, XPOS to) {
  pGameData->BuildStdProhibitedTbl(MoveTable(), pGameData->player->color);
  myList<PandR> path;
  const int cost = pGameData->GetOptimalPathAndCost(path, unit, to, unit->GetMP(0), MoveTable());
  return cost <= unit->GetMP(0);
}

bool XGameMain::AskToInvade(XCountry* c) {
  const COLOR me = pGameData->player->color;
  const std::string text = FormatText("tip_008", "s", c->GetName());
  std::string more = FormatText("tip_030", "d", c->am.amRevenueDoze);
  if (c->isDisclosedEnemy(me) && c->am.amContribution != 0) {
    more += FormatText("tip_031", "dd", c->am.amContribution, c->am.amGuerilla);
  } else {
    myList<XCountry*> all;
    pGameData->country_list->GetCountries(all);
    bool hiddenOfOpponent = false;
    for (XCountry* other : all)
      hiddenOfOpponent |= other->econ == c->econ && other->isHiddenAlly(Opponent());
    if (hiddenOfOpponent) more += FormatText("tip_032", "d", c->am.amDisclosure);
  }
  more += "[/chapter]";
  const int answer = MessageBoxA(STD_DIALOG_TYPE{38}, text.c_str(), more.c_str());
  if (QuitRequested() || answer != screen::kInvade) return false;
  MakeSound(EN_EFFECT_TYPE{681});
  return true;
}

void XGameMain::MoveUnit(unsigned int unit_id, XPOS to) {
  if (!pGameData) return;
  XUnit* unit = pGameData->GetUnit(unit_id);
  if (!unit) return;
  const COLOR me = pGameData->player->color;
  pGameData->BuildStdProhibitedTbl(MoveTable(), me);
  myList<PandR> path;
  const int cost = pGameData->GetOptimalPathAndCost(path, unit, to, unit->GetMP(0), MoveTable());
  if (cost >= kUnreachable || path.empty()) return;

  const int mp = unit->GetMP(0);
  XCountry* current = pGameData->GetCountry(unit->GetPos());
  XPOS end = unit->GetPos();
  for (const PandR& step : path) {
    if (mp - step.cost < 0 && !pGameData->GOD_MODE) break;
    XCountry* c = pGameData->GetCountry(step.pos);
    if (c && c != current && !c->isAlly(me) && c->colAttackedBy == COLOR_NONE) {
      if (!AskToInvade(c)) {
        if (QuitRequested()) return;  // no answer: nothing is recorded
        break;
      }
      current = c;
    }
    end = step.pos;
  }
  if (end == unit->GetPos()) return;
  if (pGameData->turn_history && pGameData->turn_history->HasFired(unit_id)) {
    const int answer = MessageBoxA(STD_DIALOG_TYPE{13}, nullptr, nullptr);
    if (QuitRequested() || answer == screen::kNotMove) return;
    UndoFire(unit_id, -1);
  }
  AddToHistory(new XMoveCmd(unit_id, unit->GetPos(), end));
}

int XGameMain::UnloadUnit(int n) {
  if (!pGameData) return 0;
  if (n > 0) {
    if (pGameData->GetUnit(static_cast<unsigned>(n))) SelectUnit(static_cast<unsigned>(n));
  } else if (!mPassengersTransport) {
    XSmartLog::WriteDebug("Unload Unit, city...");
    const unsigned int country_id = pGameData->GetTerritoryID(mPassengersHex.x, mPassengersHex.y);
    QN_ASSERT(country_id);
    if (country_id) SelectAviation(XCountryList::GetCityID(country_id), -n);
  } else {
    XUnit* trans_unit = pGameData->GetUnit(mPassengersHex);
    XUnit* _unit = mPassengersTransport;
    QN_ASSERT(trans_unit && trans_unit->id == _unit->id);
    if (trans_unit && trans_unit->id == _unit->id) {
      SelectAviation(_unit->id, -n - 1);
      HideAvailRange();
      COMMAND_DATA cd;
      cd.code = DC_HIGHLIGHT;
      cd.id = mSelectedBase;
      SendToView(cd);
    }
  }
  if (X3DViewport::World) X3DViewport::World->ForceMouseMove();
  return 0;
}

// ---- Selection ------------------------------------------------------------------

void XGameMain::SelectUnit(unsigned int id) {
  if (!pGameData || pGameData->game_phase != GPH_COMBAT) return;
  XUnit* pUnit = pGameData->GetUnit(id);
  QN_ASSERT(pUnit);
  if (!pUnit || pUnit->IsCity() || (pUnit->m_info && pUnit->m_info->ability == UA_FLY)) return;
  if (mSelectedUnit) UnselectUnit();
  mSelectedUnit = id;
  if (pUnit->color != pGameData->player->color && !pGameData->GOD_MODE) return;
  UnselectAviation(true);
  ShowAvailRange(id);
  if (mRightPanel) {
    FrontEnd().ShowUnitInfo(mRightPanel, pUnit);
    mRightPanel->onResize();
  }
  mSelectedWeapon = -1;
  if (!pUnit->IsInside()) {
    COMMAND_DATA cd;
    cd.code = DC_HIGHLIGHT;
    cd.id = id;
    SendToView(cd);
  }
  if (mRightPanel && pGameData->turn_history)
    FrontEnd().ShowRollBack(mRightPanel, pGameData->turn_history->HasRecentCommand(id));
}

void XGameMain::UnselectUnit() {
  if (mSelectedUnit) {
    COMMAND_DATA cd;
    cd.code = DC_UNHIGHLIGHT;
    cd.id = mSelectedUnit;
    cd.amount = 1.0f;
    SendToView(cd);
    mLastUnloaded = mLastUnloadedFrom = 0;
  }
  HideAvailRange();
  if (mRightPanel) {
    FrontEnd().ShowUnitInfo(mRightPanel, nullptr);
    mRightPanel->onResize();
  }
  mSelectedUnit = 0;
  if (mRightPanel) FrontEnd().ShowRollBack(mRightPanel, false);
  mCursor = 0;
}

void XGameMain::SelectCountry(unsigned int country_id) {
  if (!pGameData) return;
  XFrontEndSeam& fe = FrontEnd();
  X3DViewport* view = X3DViewport::World;
  if (country_id) {
    ShowDeployCtrl();
    if (view) view->switchVegetationTransparency(country_id, 1);
  } else {
    if (view && mPurchase) view->switchVegetationTransparency(fe.PurchaseCountry(mPurchase), 0);
    HideDeployCtrl();
  }
  if (mPurchase) fe.SelectCountry(mPurchase, pGameData->game_phase, country_id);
  DisplayCountryInfo(mPurchase ? fe.PurchaseCountry(mPurchase) : 0, 1);
  if (country_id) {
    if (view) view->SetTerritoryMarkerVisibility(country_id, 0);
    if (mRightPanel) fe.SetCountryCardPhase(mRightPanel, pGameData->game_phase);
  } else {
    UpdateCityMoney();
    if (mRightPanel) fe.SetCountryCardPhase(mRightPanel, GPH_NONE);
  }
}

void XGameMain::DisplayCountryInfo(unsigned int country_id, int force) {
  static unsigned int last = 0;
  if (country_id == last && !force) return;
  last = country_id;
  if (!pGameData) return;
  XFrontEndSeam& fe = FrontEnd();
  XCountry* country = pGameData->GetCountry(country_id);
  if (country && mPurchase) {
    const unsigned int selected = fe.PurchaseCountry(mPurchase);
    const COLOR me = pGameData->player->color;
    unsigned int shown = 0;
    switch (pGameData->game_phase) {
      case GPH_DISCLOSE:
        shown = selected ? selected : (pGameData->IsHiddenAlly(country) ? country_id : 0);
        break;
      case GPH_DEPLOYMENT:
        shown = selected ? selected : (pGameData->IsAlly(country) ? country_id : 0);
        break;
      case GPH_GUERILLA:
        shown = selected ? selected : (country->isMustSetupGuerilla(me) ? country_id : 0);
        break;
      default:
        shown = ~0u;
        break;
    }
    if (shown != ~0u) fe.UpdateInfo(mPurchase, pGameData->game_phase, shown);
  }
  if (mRightPanel) fe.SetupCountryCard(mRightPanel, country_id);
}

void XGameMain::ShowDeployCtrl() {
  HideDeployCtrl();
  if (mPurchase) Add(mPurchase, true);
}

void XGameMain::HideDeployCtrl() {
  if (mPurchase && mPurchase->mParent) mPurchase->Remove();
}

void XGameMain::LightCountryUp(unsigned int country_id) {
  HideAvailSetup();
  XCountry* country = pGameData ? pGameData->GetCountry(country_id) : nullptr;
  if (!country) return;
  std::vector<XPOS> lit;
  for (const XPOS& hex : country->land_hexes) {
    const TERRAIN t = pGameData->logic_map->GetTerrain(hex.x, hex.y);
    if (t != 11 && t != 5) lit.push_back(hex);
  }
  MarkHexes(lit);
}

int XGameMain::GetAvailSetup(const XCountry* country, UNIT_TYPE type, int guerilla,
                             bool show) const {
  if (show) HideAvailSetup();
  if (!country || !pGameData) return 0;
  const UNIT* row = XUnit::Get(type);
  if (!row) return 0;
  std::vector<XPOS> lit;
  for (const myList<XPOS>* hexes : {&country->land_hexes, &country->sea_hexes}) {
    for (const XPOS& hex : *hexes) {
      const bool ok = guerilla ? pGameData->CanSetupGuerillaHere(hex.x, hex.y, row) != 0
                               : (pGameData->CanSetupNewUnitHere(
                                      hex.x, hex.y, row, pGameData->player->color, GPH_NONE) != 0 ||
                                  pGameData->GOD_MODE);
      if (ok) lit.push_back(hex);
    }
  }
  if (show) MarkHexes(lit);
  return static_cast<int>(lit.size());
}

void XGameMain::HideAvailSetup() const {
  MarkHexes({});
}

void XGameMain::MarkHexes(const std::vector<XPOS>& hexes) const {
  std::list<enSimpleEffectsContainerData> list;
  for (const XPOS& hex : hexes) addHexToHighLight(hex.x, hex.y, list);
  mMarkedHexes = hexes;
  if (X3DViewport::World) X3DViewport::World->setMoveHighLight(&list);
}

void XGameMain::ShowAvailRange(unsigned int unit_id) {
  HideAvailRange();
  XUnit* unit = pGameData ? pGameData->GetUnit(unit_id) : nullptr;
  if (!unit) return;
  pGameData->BuildStdProhibitedTbl(RangeTable(), pGameData->player->color);
  myList<XPOS> reach;
  pGameData->GetAvailMovement(reach, unit, RangeTable(), 0, false);
  std::vector<XPOS> lit;
  for (const XPOS& hex : reach) {
    mRange.push_back(hex);
    if (hex == unit->GetPos()) continue;
    if (unit->IsInside() && XLogicMap::GetDistance(hex, unit->GetPos()) != 1) continue;
    lit.push_back(hex);
  }
  MarkHexes(lit);
}

void XGameMain::ShowAvailRange_Aviation() {
  HideAvailRange();
  if (pGameData && pGameData->country_list->GetCountryByCityID(mSelectedBase)) {
    COMMAND_DATA cd;
    cd.code = DC_HIGHLIGHT;
    cd.id = mSelectedBase;
    SendToView(cd);
  }
}

void XGameMain::HideAvailRange() {
  mRange.clear();
  MarkHexes({});
}

void addHexToHighLight(int x, int y, std::list<enSimpleEffectsContainerData>& list) {
  enSimpleEffectsContainerData rec;
  X3DViewport* view = X3DViewport::World;
  if (view && view->getMap()) view->getMap()->LogicToWorld(rec.position, XPOS(x, y), nullptr);
  XGameData* game = XGameMain::theGameMain ? XGameMain::theGameMain->pGameData : nullptr;
  const XLogicMap* map = game ? game->logic_map : nullptr;
  const uint32_t terrain = map && map->IsValid(x, y) ? map->GetTerrain(x, y) : T_UNKNOWN;
  const float* colour = nullptr;
  static const float kSea[4] = {0.0f, 0.5f, 1.0f, 1.0f};
  static const float kFour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  static const float kSix[4] = {0.0f, 1.0f, 0.0f, 1.0f};
  static const float kSeven[4] = {1.0f, 0.2f, 0.0f, 1.0f};
  static const float kOther[4] = {1.0f, 0.7f, 0.0f, 1.0f};
  switch (terrain) {
    case 1:
      colour = kSea;
      break;
    case 4:
      colour = kFour;
      break;
    case 6:
      colour = kSix;
      break;
    case 7:
      colour = kSeven;
      break;
    default:
      colour = kOther;
      break;
  }
  std::memcpy(rec.colour, colour, sizeof rec.colour);
  list.push_back(rec);
}

// ---- Border colours -----------------------------------------------------------

void XGameMain::RefreshColors(bool capitals) {
  if (!pGameData) return;
  for (unsigned int id = 1; id <= 254; ++id)
    if (pGameData->GetCountry(id)) RefreshColor(id, capitals);
}

void XGameMain::RefreshColor(unsigned int country_id, bool capital) {
  XCountry* country = pGameData ? pGameData->GetCountry(country_id) : nullptr;
  QN_ASSERT(country);
  if (!country) return;
  int colour = country->GetBorderColor(pGameData->logic_map);
  if ((pGameData->game_type & GT_HOTSEAT) && pGameData->history &&
      pGameData->history->hlist.empty() && colour == Opponent())
    colour = -1;
  if (X3DViewport* view = X3DViewport::World) {
    if (colour != -1)
      view->BorderColorChanged(country_id, static_cast<COLOR>(colour), COLOR_NONE);
    else
      view->BorderColorChanged(country_id, country->colCapitalColor,
                               GetOpponentColor(country->colCapitalColor));
  }
  country->colLastBorder = static_cast<COLOR>(colour);
  if (capital) {
    COMMAND_DATA cd;
    cd.code = DC_CAPITAL_COLOR;
    cd.id = XCountryList::GetCityID(country_id);
    cd.kind = country->colCapitalColor;
    SendToView(cd);
  }
}

// ---- Country events -------------------------------------------------------------

void XGameMain::UpdateCountry(const UPDATE_COUNTRY_REC& rec) {
  mCountryEvents.push_back(rec);
}

void XGameMain::ProcessUpdatedCountry() {
  while (!mCountryEvents.empty() && pGameData) {
    const UPDATE_COUNTRY_REC rec = mCountryEvents.front();
    if (pGameData->GetCountry(rec.cid)) RefreshColor(rec.cid, true);
    mCountryEvents.pop_front();
    XCountry* c = pGameData->GetCountry(rec.cid);
    if (gGodMode || !c) continue;
    const unsigned int city = XCountryList::GetCityID(rec.cid);
    auto removeFlag = [&] {
      COMMAND_DATA cd;
      cd.code = DC_REMOVE_FLAG;
      cd.id = city;
      SendToView(cd);
    };
    if (pGameData->game_type & GT_REPLAY) {
      if (rec.event == CE_BORDER_WON && pGameData->CanTakeIndemnityRightNow(rec.cid)) removeFlag();
      continue;
    }
    const COLOR me = pGameData->player->color;
    const COLOR them = Opponent();
    const bool showing = pGameData->game_phase == GPH_SHOW_MOVEMENT;
    auto ask = [&](int type, const std::string& text, const std::string& more) {
      MessageBoxA(STD_DIALOG_TYPE{type}, text.c_str(), more.empty() ? nullptr : more.c_str());
    };
    switch (rec.event) {
      case CE_ATTACKED:
        if (!showing) break;
        MakeSound(EN_EFFECT_TYPE{673});
        if (c->colSecretAlly == me) {
          QN_ASSERT(c->colAttackedBy == pGameData->GetOpponentColor(pGameData->player->color));
          ask(31, FormatText(c->bDisclosed ? "tip_011" : "tip_012", "s", c->GetName()), "");
        } else {
          QN_ASSERT(c->colSecretAlly == COLOR_NONE);
          ask(31, FormatText("tip_013", "s", c->GetName()), "");
        }
        break;
      case CE_BORDER_LEFT:
        if (!showing) ask(0, FormatText("warning_001", "s", c->GetName()), "");
        break;
      case CE_CAPITAL_TAKEN:
        if (!showing) {
          MakeSound(EN_EFFECT_TYPE{731});
          std::string more;
          if (c->GetTerrCtrl(pGameData->logic_map) != me)
            more = FormatText("tip_028", "");
          else if (c->colAttackedBy == me && c->am.amGuerilla != 0)
            more = FormatText("tip_027", "");
          ask(33, FormatText("tip_006", "s", c->GetName()), more);
        } else if (c->colCapitalColor == them) {
          ask(32, FormatText("tip_014", "s", c->GetName()), "");
        }
        break;
      case CE_BORDER_WON: {
        if (!pGameData->is_deathmatch && pGameData->scenario &&
            pGameData->scenario->CheckForVictory(true) == CHV_VICTORY) {
          mVictoryReached = 1;
          if (mRightPanel) FrontEnd().SetEndButtonState(mRightPanel, 3);
          WaitFor(WaitKind::Animation);
          mEndPhaseRequest = 1;
          RegisterRunOnce(this);
          return;
        }
        if (c->am.amResources == 0 && c->am.amContribution == 0) break;
        const bool takeable = pGameData->CanTakeIndemnityRightNow(rec.cid) != 0;
        const int border = c->GetBorderColor(pGameData->logic_map);
        if (border != them) {
          if (!takeable) {
            if (!c->bDisclosed) MakeSound(EN_EFFECT_TYPE{710});
            // A bomb may leave the border contested: then no side holds the
            // country, and no money of it can be spent.
            const bool held = border == me;
            const std::string more =
                held && c->am.amResources
                    ? FormatText("tip_026", "d", std::min(c->am.amResources, c->am.amRevenueDoze))
                    : "";
            ask(36, FormatText(held ? "tip_005" : "tip_005a", "s", c->GetName()), more);
          } else {
            MakeSound(EN_EFFECT_TYPE{702});
            ask(35, FormatText("tip_004", "sd", c->GetName(), c->am.amContribution), "");
            removeFlag();
          }
        } else {
          if (takeable) MakeSound(EN_EFFECT_TYPE{717});
          if (c->colSecretAlly != me) MakeSound(EN_EFFECT_TYPE{725});
          if (takeable) {
            ask(34,
                c->am.amContribution == 0
                    ? FormatText("tip_016", "s", c->GetName())
                    : FormatText("tip_015", "sd", c->GetName(), c->am.amContribution),
                "");
            removeFlag();
          }
        }
        break;
      }
      case CE_DISCLOSED:
        if (showing && c->isDisclosedAlly(them)) {
          myList<unsigned int> neighbours;
          pGameData->GetNeighborsOf(rec.cid, neighbours);
          bool friendLeft = false;
          for (unsigned int n : neighbours)
            if (XCountry* nc = pGameData->GetCountry(n))
              friendLeft |= nc->colSecretAlly == me && !nc->WasContributionTaken();
          if (friendLeft) MakeSound(EN_EFFECT_TYPE{688});
          ask(24, FormatText("tip_017", "sd", c->GetName(), c->am.amContribution), "");
          if (pGameData->is_deathmatch && pGameData->country_list->GetHiddenAllyCount(them) == 0)
            ask(0, FormatText("tip_038", "s", c->GetName()), "");
        }
        break;
      case CE_LIBERATED:
        QN_ASSERT(pGameData->game_phase != GPH_SHOW_MOVEMENT);
        MakeSound(EN_EFFECT_TYPE{666});
        break;
      default:
        break;
    }
  }
}

}  // namespace Windows
