// The game screen's help line (what the player can do next, by phase and
// selection), the help book and the chat box of online games.
#include <cstring>
#include <iterator>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "gamescreen/answers.h"
#include "gamescreen/gamemain.h"
#include "gamescreen/seams/frontend.h"
#include "gamescreen/seams/hooks.h"
#include "platform/base/logging.h"
#include "rules/board/unit.h"
#include "rules/game/gamedata.h"
#include "rules/game/history.h"
#include "rules/game/phasecmds.h"
#include "scene/camera/camera.h"
#include "scene/view/x3dviewport.h"
#include "ui/controls/editctrl.h"
#include "ui/dialogs/dialogbox.h"
#include "ui/dialogs/helpmessage.h"

namespace Windows {

namespace {

// Type codes of the last applied command the disclose rows look at.
constexpr uint32_t kSetupCode = 3;
constexpr uint32_t kDiscloseCode = 32;
// The help line's margins: right of it, and below it.
constexpr int kWidthMargin = 300, kWidthMarginWithPurchase = 450;
constexpr int kLeft = 8, kLeftWithPurchase = 152, kBottomMargin = 8;
// The opening phrase of the chat box.
constexpr int kChatOpening = 694;

}  // namespace

std::vector<const char*> XGameMain::HelpLineKeys() {
  std::vector<const char*> keys;
  if (!pGameData || !pGameData->player) return keys;
  XGameData* g = pGameData;
  XHistory* turn = g->turn_history;
  const bool canBack = turn && turn->CanBack();
  const unsigned int country = mPurchase ? FrontEnd().PurchaseCountry(mPurchase) : 0;
  const auto add = [&keys](bool condition, const char* key) {
    if (condition) keys.push_back(key);
  };
  switch (g->game_phase) {
    case GPH_COMBAT: {
      XUnit* s = mSelectedUnit ? g->GetUnit(mSelectedUnit) : nullptr;
      if (s && s->m_info) {
        const bool fired = turn && turn->HasFired(s->id) != 0;
        const bool aboard = s->IsInside();
        const bool moves = s->GetMP(0) > 0;
        const bool recent = turn && turn->HasRecentCommand(s->id);
        int inRange = 0;
        myList<XUnit*> enemies;
        g->GetEnUnits(enemies);
        for (XUnit* e : enemies) {
          const int d = s->GetDirectDistance(e->GetPos());
          if (d <= s->GetMaxWR() && d >= s->m_info->wr_min) ++inRange;
        }
        // A unit without a weapon (a carrier's reach is its planes') fires
        // at nothing.
        const bool armed = s->m_info->wd != 0;
        add(armed && !fired && inRange > 0 && !aboard, "bhelp_001");
        add(!fired && moves && !aboard, "bhelp_003");
        add(!fired && recent, "bhelp_006");
        add(fired && g->CanAttackSmbThisTurn(s) && inRange > 1, "bhelp_002");
        add(fired && moves, "bhelp_004");
        add(fired && recent, "bhelp_005");
        add(aboard && moves, "bhelp_007");
      }
      // What the selected plane can still do by its state this turn.
      const bool plane = mSelectedBase != 0;
      const int actions = plane ? SelectedPlaneActions() : screen::kPlaneReady;
      add(plane && actions == screen::kPlaneReady, "bhelp_008");
      add(plane && actions == screen::kPlaneBombed, "bhelp_plane_bombed");
      add(plane && actions == screen::kPlaneLanded, "bhelp_plane_landed");
      add(plane, "bhelp_009");
      add(!plane && canBack, "bhelp_010");
      add(!plane && !canBack, "bhelp_011");
      break;
    }
    case GPH_GUERILLA: {
      myList<XCountry*> guerillas;
      if (!country) g->GetGuerillaList(guerillas);
      add(country, "bhelp_026");
      add(country && canBack, "bhelp_027");
      add(!country && !guerillas.empty(), "bhelp_028");
      add(!country && guerillas.empty(), "bhelp_029");
      break;
    }
    case GPH_DISCLOSE: {
      // The words follow what the next click does: with a country chosen it
      // places units there, else it reveals an ally.
      const int left = g->CanDiscloseMore();
      if (!country) {
        if (left == 0 && DisclosePhaseMayEnd()) {
          keys.push_back("bhelp_019");
        } else if (g->GetTurnNumber() == 0) {
          keys.push_back(left == 1 ? "bhelp_016" : "bhelp_017");
        } else {
          keys.push_back("bhelp_018");
        }
        add(StrandedDisclosedAlly() != 0, "bhelp_031");
        break;
      }
      const uint32_t last =
          canBack && turn->next != turn->hlist.begin() ? (*std::prev(turn->next))->GetType() : 0;
      // Money that buys only a plane lights no hex.
      keys.push_back(BuysOnlyPlanes(g->GetCountry(country)) ? "bhelp_012a" : "bhelp_012");
      add(canBack && last == kSetupCode, "bhelp_013");
      add(canBack && last == kDiscloseCode, "bhelp_014");
      keys.push_back("bhelp_015");
      add(left > 0, "bhelp_030");
      break;
    }
    case GPH_DEPLOYMENT: {
      myList<XCountry*> revenue;
      if (!country) g->GetAvailRevenueList(revenue);
      add(country, "bhelp_020");
      add(country && canBack, "bhelp_021");
      add(country, "bhelp_022");
      add(!country && !revenue.empty(), "bhelp_023");
      add(!country && !revenue.empty(), "bhelp_024");
      add(!country && revenue.empty(), "bhelp_025");
      break;
    }
    default:
      break;
  }
  return keys;
}

void XGameMain::UpdateHelpMessage() {
  if (!mHelpLine) return;
  mHelpLine->Clear();
  if (!pGameData || pGameData->GOD_MODE || !settings[3]) return;
  const std::vector<const char*> keys = HelpLineKeys();
  const bool purchase = mPurchase && mPurchase->mParent && mPurchase->mParent->mId == mId;
  mHelpLine->SetWidth(width() - (purchase ? kWidthMarginWithPurchase : kWidthMargin));
  for (const char* key : keys) mHelpLine->AddMsg(GetString(key));
  mHelpLine->MoveTo(mLeft + (purchase ? kLeftWithPurchase : kLeft),
                    mBottom - mHelpLine->height() - kBottomMargin);
}

int XGameMain::onHelp() {
  FrontEnd().RunHelp();
  // Keys pressed inside the help are not seen again by the screen.
  if (enEngine* e = enEngine::theEngine; e && e->mInput) {
    enKeyboard& k = e->mInput->mKeyboard;
    std::memcpy(k.mKeys, k.mPrevKeys, sizeof k.mKeys);
  }
  return 1;
}

int XGameMain::onSendMessage() {
  if (!pGameData || !(pGameData->game_type & GT_ONLINE) ||
      pGameData->game_phase == GPH_SHOW_MOVEMENT)
    return 0;
  XPtr<XInputBox> box(new XInputBox(GetString("send_message")));
  MakeSound(EN_EFFECT_TYPE{kChatOpening});
  const int result = box->DoModal(false);
  if (result == 0 && !QuitRequested()) {
    auto* cmd = new XMessageCmd2;
    cmd->SetText(box->mInput->GetText());
    if (enCamera* camera = X3DViewport::camera()) {
      D3DXMATRIX m;
      camera->getWorldTransform(&m);
      static_assert(sizeof m == sizeof cmd->view);
      std::memcpy(cmd->view, &m, sizeof cmd->view);
    }
    AddToHistory(cmd);
  }
  box->Invalidate();
  return 0;
}

}  // namespace Windows
