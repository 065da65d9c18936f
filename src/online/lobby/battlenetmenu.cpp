// The lobby screen and its actions.
#include "online/lobby/battlenetmenu.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "frontend/xgame.h"
#include "gamescreen/gamemain.h"
#include "gamescreen/replayfile.h"
#include "online/base/hooks.h"
#include "online/base/onlinetime.h"
#include "online/base/session.h"
#include "online/dialogs/challengedialog.h"
#include "online/dialogs/changeprofile.h"
#include "online/dialogs/playerdialogs.h"
#include "online/lobby/playerstatus.h"
#include "online/lobby/refresh.h"
#include "online/net/connectiondialog.h"
#include "online/net/protocol.h"
#include "online/store/clientstorage.h"
#include "online/store/deadlines.h"
#include "platform/base/files.h"
#include "platform/base/logging.h"
#include "platform/base/timestuff.h"
#include "platform/settings/profile.h"
#include "rules/board/country.h"
#include "rules/data/packet.h"
#include "rules/game/gamedata.h"
#include "rules/script/scriptparser.h"
#include "scene/view/x3dviewport.h"
#include "ui/controls/button.h"
#include "ui/controls/checkbox.h"
#include "ui/controls/editctrl.h"
#include "ui/core/scrdata.h"
#include "ui/dialogs/dialogbox.h"
#include "ui/dialogs/filedialog.h"
#include "ui/dialogs/stddialog.h"

namespace Windows {

namespace {

using Store = Online::XClientStorage;

// A connection dialog as the refresh's link; the dialog leaves the window
// tree with the link.
class DialogLink : public Online::XLobbyLink {
 public:
  DialogLink() : mDialog(new XConnectionDialog(false)) {}
  ~DialogLink() override { mDialog->Remove(); }
  int Result() override { return mDialog->Result(); }
  int SentPacket(XPacket* request, XPacket* reply, const char* text) override {
    return mDialog->SentPacket(request, reply, text);
  }
  void AddMessage(const char* text) override { mDialog->AddMessage(text); }

 private:
  XConnectionDialog* mDialog;
};

// clang-format off
struct BOTTOM_BUTTON {
  const char* key;
  int (XBattlenetMenu::*handler)();
  // Distance from the right edge of the screen to the button's left edge: 715 on a screen 1024
  // wide puts the button at x 309.
  int fromRight;
};
constexpr BOTTOM_BUTTON kBottomButtons[] = {
    {"lan_send",      &XBattlenetMenu::onRefresh,    715},
    {"lan_challenge", &XBattlenetMenu::onChallenge,  550},
    {"igm_myprofile", &XBattlenetMenu::onMyProfile,  385},
    {"lan_back",      &XBattlenetMenu::onBack,       220},
};
// Indexed by the lobby state, so the order must follow BATTLENET_MENU_STATE. A new state needs its
// title here, or its entry would be a null pointer.
constexpr const char* kTitles[BATTLENET_MENU_STATES] = {
    "LAN_game_Current_games.tga", "LAN_game_waiting_turn.tga", "LAN_game_Finished_Games.tga"};
// The index of a key is the sort mode that is saved in the profile and handed to
// BuildLobbyEntries. Reordering the keys changes what a saved setting means, and a change in their
// number must also reach the range check in the constructor.
constexpr const char* kSortKeys[] = {"ni_sort1", "ni_sort2", "ni_sort3", "ni_sort4"};
// clang-format on

constexpr unsigned kConnectButtons = 0x8000000 | 0x10000000;  // "mt_connectnow", "mt_connectlater"
constexpr unsigned kOkCancel = 0x4 | 0x2;
constexpr EN_EFFECT_TYPE kOpenSound = static_cast<EN_EFFECT_TYPE>(694);

// When messageBox is set it answers in place of the modal box, so no window is opened. Callers
// take 0 as the agreeing answer in either case.
int RunBox(const char* text, unsigned flags) {
  if (XBattlenetMenu::messageBox) return XBattlenetMenu::messageBox(text, flags);
  auto* box = new XMessageBox(text, flags, nullptr, kOpenSound);
  return box->DoModal(true);
}

// Null means that the mode has no question; the constructor then opens the lobby on the stored
// list without connecting.
const char* OpeningQuestion(int mode) {
  switch (mode) {
    case 2:
      return "ni_025";
    case 3:
      return "ni_026";
    case 4:
      return "ni_031";
    default:
      return nullptr;
  }
}

// The reply or rejection text: 0 with the typed text on OK.
int AskText(const char* title, std::string* text) {
  auto* box = new XInputBox(title);
  const int result = box->DoModal(false);
  // The text is copied on every result, so callers must look at the result before they use it. The
  // copy is made before the box is invalidated, because the input control belongs to the box.
  if (box->mInput) *text = box->mInput->GetText();
  box->Invalidate();
  return result;
}

// The stored challenge list and the record with the id (null when none).
CHALLENGE3_RECORD* FindChallenge(myList<CHALLENGE3_RECORD>& list, uint32_t id) {
  Store::RestoreChallengeList(list);
  for (CHALLENGE3_RECORD& c : list)
    if (c.challenge_id == id) return &c;
  return nullptr;
}

// The id alone is not enough, because challenges without an id of their own all carry 0. Two such
// entries are told apart by players, map, note and extra1. Flags and pending are left out, so a
// record whose status has changed in the store still matches the one shown.
bool SameChallenge(const CHALLENGE3_RECORD& a, const CHALLENGE3_RECORD& b) {
  return a.challenge_id == b.challenge_id && a.extra1 == b.extra1 &&
         std::strncmp(a.player1, b.player1, sizeof(a.player1)) == 0 &&
         std::strncmp(a.player2, b.player2, sizeof(a.player2)) == 0 &&
         std::strncmp(a.scenario, b.scenario, sizeof(a.scenario)) == 0 &&
         std::strncmp(a.note, b.note, sizeof(a.note)) == 0;
}

// A record's text field may fill its whole array without a terminator; strnlen stops at the
// array's end in that case.
std::string Field(const char* text, size_t size) {
  return std::string(text, strnlen(text, size));
}

// A name from a record made safe for one part of a file name.
std::string SafePart(const std::string& name) {
  std::string out;
  // The unsigned type matters: as a signed char, a byte above 0x7f would be negative, pass the
  // test for control characters and turn into an underscore.
  for (unsigned char c : name)
    out += (c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == ':') ? '_' : char(c);
  // Each pass removes two dots and adds none, so the loop ends. "a/b..c" has become "a_b..c" by
  // now and leaves as "a_b__c"; three dots in a row become "__.".
  for (size_t at; (at = out.find("..")) != std::string::npos;) out.replace(at, 2, "__");
  return out.empty() ? "_" : out;
}

// Takes the whole stream whatever its position, which is why it goes back to the start before
// reading. An empty stream gives an empty vector without a read.
std::vector<BYTE> StreamBytes(XMemoryStream& s) {
  std::vector<BYTE> bytes(static_cast<size_t>(s.Size()));
  s.Seek(0, XSEEK_BEGIN);
  if (!bytes.empty()) s.Read(bytes.data(), static_cast<int>(bytes.size()));
  return bytes;
}

// Copies the stored list, so that CheckForUpdate can hold the state before a refresh and compare
// it with the state after.
std::vector<GAME_RECORD> StoredGames() {
  myList<GAME_RECORD> list;
  Store::RestoreGamesList(list);
  return {list.begin(), list.end()};
}

}  // namespace

XBattlenetMenu::XBattlenetMenu(int mode) {
  mPeriod = AutoRefreshPeriod(enVelkorProfile::GetInt("network", "autorefresh", 0));
  // Counting starts when the lobby opens, so the automatic refresh is measured from here even if
  // nothing connects now.
  mLastRefresh = timeGetTime();
  mTitle = CreateAlphaSprite(kTitles[BMS_CURRENT]);
  mRightUp = CreateAlphaSprite("LAN_game_right_up.tga");
  mLeftDown = CreateAlphaSprite("LAN_game_left_down.dds");
  mRightDown = CreateAlphaSprite("LAN_game_right_down.dds");
  mCornerLeft = CreateAlphaSprite("LAN_game_corner_buttons_backgr_left.dds");
  mCornerRight = CreateAlphaSprite("LAN_game_corner_buttons_backgr_right.dds");

  // The setting turns any opening mode into 1, the mode that refreshes without asking.
  if (enVelkorProfile::GetInt("network", "SkipConnectionDialog", 0) != 0) mode = 1;
  bool refresh = false;
  // The order of the tests decides whether the player is asked: a recorded error or mode 1
  // refreshes at once, and only after both fail can a question be put.
  if (enVelkorProfile::GetInt("network", "was_error", 0) != 0)
    refresh = true;
  else if (mode == 1)
    refresh = true;
  else if (const char* question = OpeningQuestion(mode))
    refresh = AskConnectNow(question);

  XScrData* s = XScrData::GetScreenData();
  // The lobby sits in the bottom right corner of the screen. The edges must be set before any
  // child is placed, since the children are positioned from mLeft and mTop.
  mLeft = s->screenWidth - WIDTH;
  mTop = s->screenHeight - HEIGHT;
  mRight = mLeft + WIDTH;
  mBottom = mTop + HEIGHT;

  mList = new XAvailGameCtrl(436, 390, true);
  Add(mList, false);
  mList->MoveTo(mLeft + 30, mTop + 50);
  mList->mOnSelect = makeFunctor(*this, &XBattlenetMenu::onItemSelected);

  mSort = new XRadioGroupCtrl(makeFunctor(*this, &XBattlenetMenu::onChangeSortMode),
                              Online::LookupText("ni_sort_title"));
  for (const char* key : kSortKeys) mSort->AddState(Online::LookupText(key));
  int sort = enVelkorProfile::GetInt("misc", "GamesSortMode", 0);
  // A saved value outside 0 to 3 falls back to 0. The position has to be set before the list is
  // first filled, because FillAvailGameList reads it.
  mSort->SetPosition(sort >= 0 && sort < 4 ? sort : 0);

  // Both branches fill the list, as onRefresh ends with FillAvailGameList whether or not the
  // exchange succeeded. mList and mSort must exist by now.
  refresh ? onRefresh() : FillAvailGameList();

  for (const BOTTOM_BUTTON& b : kBottomButtons) {
    auto* button = new XLocalButton(makeFunctor(*this, b.handler), b.key);
    Add(button, false);
    button->MoveTo(s->screenWidth - b.fromRight, s->screenHeight - button->height() - 16);
  }
}

XBattlenetMenu::~XBattlenetMenu() = default;

void XBattlenetMenu::Invalidate() {
  // The sort choice is kept while it is out of the tree: it ends here,
  // leaving the lobby first when it is shown.
  if (mSort) {
    if (mSort->mParent) mSort->Remove();
    if (mSort->mValid) mSort->Invalidate();
    mSort.reset();
  }
  XWin::Invalidate();
}

int XBattlenetMenu::CornerX() const {
  return XScrData::GetScreenData()->screenWidth - WIDTH;
}
int XBattlenetMenu::CornerY() const {
  return XScrData::GetScreenData()->screenHeight - HEIGHT;
}

bool XBattlenetMenu::AskConnectNow(const char* key) {
  const int chosen = RunBox(Online::LookupText(key), kConnectButtons);
  // A quit ends the box with 0 too: then nothing connects.
  const bool quitting = enEngine::theEngine && enEngine::theEngine->quitPending();
  return chosen == 0 && !quitting;
}

void XBattlenetMenu::LoadTitle() {
  mTitle = CreateAlphaSprite(kTitles[mState]);
}

int XBattlenetMenu::SetState(int state) {
  // Choosing the state already shown changes nothing, so the selection and its panel survive.
  // Callers that need a new list regardless must fill it themselves, as onAcceptChallenge does.
  if (state == mState || state < 0 || state >= BATTLENET_MENU_STATES) return 0;
  mState = static_cast<BATTLENET_MENU_STATE>(state);
  LoadTitle();
  FillAvailGameList();
  return 1;
}

int XBattlenetMenu::FillAvailGameList() {
  // This has to come before KillAllItems: mSelected points at one of the items about to go, and
  // the panel and buttons belong to it. It also runs when there is no current alias, so the old
  // selection is cleared even though the list is left as it is.
  ResetInfo();
  if (!Online::CurrentAlias()[0]) return 0;
  mList->KillAllItems();
  mList->CreateChilds();

  if (mStatus) mStatus->Remove();
  mStatus = new XPlayerStatus();
  Add(mStatus, false);
  mStatus->MoveTo(mLeft + 176, mTop + 465);

  const LOBBY_ENTRIES entries = BuildLobbyEntries(ReadLobbyStore(), mState, mSort->GetPosition());
  // The loops copy each record because entries is const and the item constructors take a non-const
  // pointer. The address of a loop variable is enough, since the item keeps its own copy.
  for (MESSAGE2_RECORD m : entries.messages) mList->AddItem(new XAvailGameCtrlItem(&m, mState));
  for (SORT_CHALLENGES c : entries.challenges)
    mList->AddItem(new XAvailGameCtrlItem(&c.record, mState));
  for (SORT_GAMES g : entries.games) mList->AddItem(new XAvailGameCtrlItem(&g.record, mState));
  XWin::SetFocus(mList);

  // The sort choice is in the window tree only while there are entries to sort. The parent tests
  // keep it from being added or removed twice, and mSort keeps the control alive while it is out.
  if (mList->Count() > 0) {
    if (!mSort->mParent) {
      Add(mSort.get(), true);
      mSort->MoveTo(mLeft + 160, mTop + 450);
    }
  } else if (mSort->mParent) {
    mSort->Remove();
  }
  return 1;
}

int XBattlenetMenu::onChangeSortMode(int choice) {
  // The choice is saved in every state, but choice 2 in the finished state does not rebuild the
  // list, so the selection stays too.
  enVelkorProfile::WriteInt("misc", "GamesSortMode", static_cast<unsigned>(choice));
  if (!(mState == BMS_FINISHED && choice == 2)) FillAvailGameList();
  return 1;
}

void XBattlenetMenu::AddButton(const LOBBY_BUTTON& b) {
  // Indexed by the button's action, so the order must match the action values that
  // SelectionButtons gives out.
  static constexpr int (XBattlenetMenu::*kHandlers[])() = {
      &XBattlenetMenu::onDiscardMessage,  &XBattlenetMenu::onReplyMessage,
      &XBattlenetMenu::onDeleteChallenge, &XBattlenetMenu::onAcceptChallenge,
      &XBattlenetMenu::onRejectChallenge, &XBattlenetMenu::onOpenGame,
      &XBattlenetMenu::onFinishGame,      &XBattlenetMenu::onRepairGame,
      &XBattlenetMenu::onCreateReplay};
  auto* button = new XLocalButton(makeFunctor(*this, kHandlers[b.action]), b.key);
  Add(button, false);
  button->MoveTo(mLeft + b.x, mTop + b.y);
  // The slot is how ResetInfo finds the button again. Two buttons with one slot would leave the
  // first on screen with nothing to remove it.
  mButtons[b.slot] = button;
  mButtonKeys[b.slot] = b.key;
}

int XBattlenetMenu::onItemSelected(XCtrlItem* item) {
  ResetInfo();
  // An item of another type, or null, ends with nothing selected; the old panel and buttons are
  // already gone by then.
  mSelected = dynamic_cast<XAvailGameCtrlItem*>(item);
  if (!mSelected) return 0;
  mInfo = new XGameInfoCtrl(mSelected, mState);
  Add(mInfo, false);
  mInfo->MoveTo(mLeft + 480, mTop + 73);
  GAME_RECORD game = mSelected->game;
  LOBBY_GAME_FACTS facts;
  // Only a game has facts to read. For messages and challenges SelectionButtons gets the default
  // facts.
  if (mSelected->kind == ITEM_GAME) facts = ReadGameFacts(game, mState);
  for (const LOBBY_BUTTON& b :
       SelectionButtons(mState, static_cast<LOBBY_ITEM_KIND>(mSelected->kind), mSelected->challenge,
                        game, facts))
    AddButton(b);
  return 0;
}

// Finds a challenge again after the list was rebuilt, when the old item pointers are no longer
// valid. An id that is not in the list leaves the selection empty, and a call with challenge false
// does nothing.
void XBattlenetMenu::SelectItem(int id, bool challenge) {
  if (!challenge) return;
  for (const XPtr<XCtrlItem>& i : mList->mItems) {
    auto* item = dynamic_cast<XAvailGameCtrlItem*>(i.get());
    if (item && item->kind == ITEM_CHALLENGE && item->challenge.challenge_id == uint32_t(id)) {
      mList->SelectItem(item);
      onItemSelected(item);
      return;
    }
  }
}

void XBattlenetMenu::ResetInfo() {
  // The loop variable is a reference to the pointer, so the slot itself is emptied. Without that a
  // second reset would call Remove on a button that has already gone.
  for (XLocalButton*& b : mButtons) {
    if (b) b->Remove();
    b = nullptr;
  }
  for (const char*& key : mButtonKeys) key = nullptr;
  if (mInfo) mInfo->Remove();
  mInfo = nullptr;
  mSelected = nullptr;
}

int XBattlenetMenu::onRefresh() {
  // A refresh can be asked for again while one is running, by a key or by the timer. The flag
  // turns the inner call away, and it is cleared only after the list has been rebuilt.
  if (refreshing) return 0;
  refreshing = true;
  // Set at the start, so a refresh by hand also puts off the next automatic one.
  mLastRefresh = timeGetTime();
  // When exchange is set it stands in for the network refresh. The list is rebuilt from the store
  // after a failure too, and the result goes only to the log.
  const int done = exchange ? exchange() : onRefreshGameStatus();
  FillAvailGameList();
  XSmartLog::WriteInfo("lobby: refresh %s, %d entries listed", done ? "done" : "failed",
                       mList->Count());
  refreshing = false;
  return 0;
}

void XBattlenetMenu::CheckForUpdate() {
  const uint32_t now = timeGetTime();
  if (!AutoRefreshDue(mPeriod, mLastRefresh, now) || refreshing) return;
  mLastRefresh = now;
  // The games must be read before onRefresh changes the store; the notice depends on the
  // difference between the two readings.
  const std::vector<GAME_RECORD> before = StoredGames();
  onRefresh();
  if (NewTurnArrived(before, StoredGames())) {
    // The hook may be empty, and then the new turn is shown in the list without a notice.
    if (const auto& notice = Online::installedOnlineHooks().newTurnNotice) notice(NEW_TURN_SOUND);
  }
}

// Run and onIdle both check the timer. They do not refresh twice for one period, because the first
// to find it due moves mLastRefresh forward.
int XBattlenetMenu::Run() {
  XWin::Run();
  CheckForUpdate();
  return 0;
}

int XBattlenetMenu::onIdle() {
  CheckForUpdate();
  return 0;
}

int XBattlenetMenu::onResize() {
  MoveTo(CornerX(), CornerY());
  return 0;
}

int XBattlenetMenu::onDraw() {
  const float x = float(mLeft), y = float(mTop);
  if (mTitle) mTitle->draw(x, y);
  if (mRightUp) mRightUp->draw(x + 512, y + 32);
  if (mLeftDown) mLeftDown->draw(x, y + 64);
  if (mRightDown) mRightDown->draw(x + 512, y + 64);
  XScrData* s = XScrData::GetScreenData();
  // Both corner pieces take their top from the height of the left one, so the two images need the
  // same height to line up with the bottom edge.
  const float top = float(s->screenHeight - (mCornerLeft ? mCornerLeft->height() : 0));
  if (mCornerRight) mCornerRight->draw(float(s->screenWidth - 256), top);
  if (mCornerLeft) mCornerLeft->draw(float(s->screenWidth - 768), top);
  return XWin::onDraw();
}

int XBattlenetMenu::onLeftButtonDown(XPoint* p) {
  // Coordinates are made relative to the lobby's corner, and the three tabs lie in rows 16 to 63.
  // A click at (150, 20) picks the waiting games; one in a gap, such as x 142, returns 0 and
  // changes nothing.
  const int x = p->x - mLeft, y = p->y - mTop;
  if (y < 16 || y > 63) return 0;
  if (x >= 0 && x <= 139)
    SetState(BMS_CURRENT);
  else if (x >= 146 && x <= 299)
    SetState(BMS_WAITING);
  else if (x >= 305 && x <= 489)
    SetState(BMS_FINISHED);
  else
    return 0;
  return 1;
}

int XBattlenetMenu::onAnyKeyDown() {
  XWin::onAnyKeyDown();
  // Adding 2 steps back without going below zero: from state 0 the previous is 2, and from state 2
  // the next is 0. The 3 must equal BATTLENET_MENU_STATES.
  const int previous = (mState + 2) % 3, next = (mState + 1) % 3;
  if (isKeyDown(203))
    SetState(previous);
  else if (isKeyDown(15) && isKeyDown(42))
    SetState(previous);
  else if (isKeyDown(205) || isKeyDown(15))
    SetState(next);
  else if (isKeyDown(28) || isKeyDown(57)) {
    // The list's own selection is tested here; onOpenGame then checks mSelected, the state and the
    // item's kind, so messages and challenges do not open.
    if (mList->mSelectedItem) onOpenGame();
  } else if (isKeyDown(1))
    onBack();
  else if (isKeyDown(63) || isKeyDown(19))
    onRefresh();
  return 0;
}

int XBattlenetMenu::onBack() {
  ReplaceScreen(this, new XSelectPlayerDialog);
  return 0;
}

int XBattlenetMenu::onMyProfile() {
  ReplaceScreen(this, new XChangeProfile());
  return 0;
}

int XBattlenetMenu::onChallenge() {
  ReplaceScreen(this, new XChallengeDialog());
  return 0;
}

int XBattlenetMenu::onRefreshGameStatus() {
  std::string notice;
  const int done =
      Online::RefreshGameStatus([] { return std::make_unique<DialogLink>(); }, &notice);
  if (done && !notice.empty()) RunBox(notice.c_str(), 0x4);
  return done;
}

// ---- Actions.

int XBattlenetMenu::onAcceptChallenge() {
  if (!mSelected) return 0;
  // A copy, because SetState and the refill below destroy the selected item, and the id is still
  // needed to select the challenge again.
  const CHALLENGE3_RECORD shown = mSelected->challenge;
  myList<CHALLENGE3_RECORD> list;
  if (CHALLENGE3_RECORD* c = FindChallenge(list, shown.challenge_id)) {
    const std::string scenario = Field(c->scenario, sizeof(c->scenario));
    XFileStream map;
    const std::string path = "./maps/" + scenario + ".map";
    // The name is tested first, so a file is never opened under a name that isSafeDataName
    // refuses. Without the map the challenge is left unchanged, and the warning names the
    // scenario.
    if (!Quarn::isSafeDataName(scenario.c_str()) ||
        !map.Open(path.c_str(), XFileStream::OPEN_READ)) {
      RunBox(Online::FormatText("warning_055", scenario.c_str()).c_str(), 0x4);
      return 0;
    }
    c->pending = CHALLENGE3_RECORD::PENDING_NEW;
    // The seats are tested apart, so the flag set is the one for the seat the player holds.
    // Accepting also undoes an earlier rejection, including the note, which is where the reason
    // for one is kept.
    if (IsFirstSeat(*c)) c->flags |= CHALLENGE3_RECORD::FLAG_FIRST_AGREED;
    if (IsSecondSeat(*c)) c->flags |= CHALLENGE3_RECORD::FLAG_SECOND_AGREED;
    c->flags &= ~CHALLENGE3_RECORD::FLAG_REJECTED;
    std::memset(c->note, 0, sizeof(c->note));
    Store::StoreChallengeList(list);
  }
  const bool now = AskConnectNow("ni_031");
  SetState(BMS_CURRENT);
  // SetState fills the list only if the state changes, so it is filled here in case the lobby
  // already showed the current games.
  now ? onRefresh() : FillAvailGameList();
  SelectItem(static_cast<int>(shown.challenge_id), true);
  return 0;
}

int XBattlenetMenu::onRejectChallenge() {
  if (!mSelected) return 0;
  const uint32_t id = mSelected->challenge.challenge_id;
  std::string reason;
  bool now = false;
  // Cancelling the text box leaves the stored challenge alone and asks nothing about connecting;
  // the list is then just rebuilt.
  if (AskText(Online::LookupText("ni_050"), &reason) == 0) {
    myList<CHALLENGE3_RECORD> list;
    if (CHALLENGE3_RECORD* c = FindChallenge(list, id)) {
      c->pending = CHALLENGE3_RECORD::PENDING_CHANGED;
      std::memset(c->note, 0, sizeof(c->note));
      // The note was zeroed first and the copy stops one byte short, so a long reason is cut and
      // the field stays terminated.
      reason.copy(c->note, sizeof(c->note) - 1);
      if (IsFirstSeat(*c)) c->flags &= ~CHALLENGE3_RECORD::FLAG_FIRST_AGREED;
      if (IsSecondSeat(*c)) c->flags &= ~CHALLENGE3_RECORD::FLAG_SECOND_AGREED;
      c->flags |= CHALLENGE3_RECORD::FLAG_REJECTED;
      Store::StoreChallengeList(list);
    }
    now = AskConnectNow("ni_031");
  }
  now ? onRefresh() : FillAvailGameList();
  SelectItem(static_cast<int>(id), true);
  return 0;
}

int XBattlenetMenu::onDeleteChallenge() {
  if (!mSelected) return 0;
  const CHALLENGE3_RECORD shown = mSelected->challenge;
  myList<CHALLENGE3_RECORD> list;
  Store::RestoreChallengeList(list);
  auto found = list.end();
  for (auto c = list.begin(); c != list.end(); ++c)
    if (SameChallenge(*c, shown)) {
      found = c;
      break;
    }
  // The question is put for waiting entries and for challenges with id 0; in other cases the
  // deletion goes ahead without one.
  const bool confirm = mState == BMS_WAITING || shown.challenge_id == 0;
  const bool go = !confirm || RunBox(Online::LookupText("ni_030"), kOkCancel) == 0;
  if (go && found != list.end()) {
    // A challenge with id 0 exists only in the local list and can be erased. One with an id stays
    // in the store, marked as withdrawn and pending.
    if (found->challenge_id == 0) {
      list.erase(found);
    } else {
      found->pending = CHALLENGE3_RECORD::PENDING_CHANGED;
      found->flags |= CHALLENGE3_RECORD::FLAG_WITHDRAWN;
    }
    Store::StoreChallengeList(list);
  }
  onRefresh();
  return 0;
}

int XBattlenetMenu::onReplyMessage() {
  if (!mSelected) return 0;
  std::string text;
  const int result = AskText("Reply Message", &text);
  MESSAGE2_RECORD reply;
  std::strncpy(reply.text, text.c_str(), sizeof(reply.text) - 1);
  std::memcpy(reply.peer, mSelected->message.peer, sizeof(reply.peer));
  if (result == 0) {
    auto* dialog = new XConnectionDialog(false);
    XPacket request, answer;
    request.PackInt(Online::REQ_SEND_MESSAGE);
    Online::PackRecord(request, reply);
    dialog->SentPacket(&request, &answer, Online::LookupText("Sending Message..."));
    dialog->Remove();
  }
  return onDiscardMessage();
}

int XBattlenetMenu::onDiscardMessage() {
  if (!mSelected) return 0;
  const int32_t id = mSelected->message.message_id;
  myList<MESSAGE2_RECORD> list;
  Store::RestoreMessageList(list);
  for (auto m = list.begin(); m != list.end(); ++m)
    if (m->message_id == id) {
      // The loop must stop after the erase, because the iterator is no longer valid. The list is
      // written back only when a message was found.
      list.erase(m);
      Store::StoreMessageList(list);
      break;
    }
  FillAvailGameList();
  return 0;
}

int XBattlenetMenu::onOpenGame() {
  if (!mSelected || mState == BMS_WAITING || mSelected->kind != ITEM_GAME) return 0;
  const GAME_RECORD game = mSelected->game;
  const int id = static_cast<int>(game.game_id);
  // A game with an outgoing packet still in the store does not open. A finished game also needs an
  // incoming packet.
  if (Store::GetOutPack(id, nullptr)) return 0;
  if (mState == BMS_FINISHED && !Store::GetInPack(id, nullptr)) return 0;
  Store::ResJustInGame(id);
  const std::string scenario = Field(game.scenario, sizeof(game.scenario));
  const std::string script = "./scenarios/net/" + scenario + ".scn";
  XCountryList countries;
  if (!Store::RestoreCountryList(id, countries)) return 0;
  XGameMain* screen = nullptr;
  // Remove takes the lobby out of its parent, so the parent is kept here for the error path. The
  // second pointer holds the lobby itself, which must stay alive until this method returns.
  const XPtr<XWin> parent = mParent;
  const XPtr<XBattlenetMenu> self(this);
  try {
    ShowProgressBar(PROGRESSBAR_LOADING, nullptr);
    screen = new XGameMain();
    XGameMain::isExitingFromGame = 0;
    UpdateProgressBar(10);
    // A scenario name from the record is never a path.
    std::unique_ptr<XGameData> state;
    if (Quarn::isSafeDataName(scenario.c_str()))
      state = std::make_unique<XGameData>(IsFirstPlayer(game) ? 0 : 1, script.c_str(), GT_ONLINE,
                                          id, PT_HUMAN, &countries, true, true);
    // A refused scenario name leaves state null and ends here like a failed load. The lobby has
    // not left the tree yet, so only the unused game screen has to be ended.
    if (!state || !state->initialized) {
      HideProgressBar();
      XStdDialog::Show(static_cast<STD_DIALOG_TYPE>(0), Online::LookupText("warning_080"), nullptr);
      screen->Invalidate();
      if (X3DViewport* view = X3DViewport::live()) view->beginMenuDemoMode();
      return 0;
    }
    // The game screen goes to the front end's root window, else where the
    // lobby was.
    const XPtr<XWin> root = XGame::theGame ? static_cast<XWin*>(XGame::theGame) : parent.get();
    Remove();
    // release hands the game data over to the screen; from here on state no longer frees it.
    screen->SetupGame(state.release(), nullptr);
    HideProgressBar();
    if (root) root->Add(screen, false);
    XWin::SetFocus(screen);
    screen->RunGame();
  } catch (...) {
    XSmartLog::WriteError("The Game [%d] Appear to be broken and should be Repaired!", id);
    HideProgressBar();
    // A screen that never took the lobby's place goes, and the lobby stays
    // (or comes back) where it was.
    if (screen && !screen->mParent) {
      screen->Invalidate();
      if (X3DViewport* view = X3DViewport::live()) view->beginMenuDemoMode();
      if (!mParent && parent) parent->Add(this, false);
    }
    XStdDialog::Show(static_cast<STD_DIALOG_TYPE>(0), Online::LookupText("warning_080"), nullptr);
  }
  return 0;
}

int XBattlenetMenu::onFinishGame() {
  if (!mSelected) return 0;
  // A reference, so the results go into the item's own record. StoreGR must save it before
  // onRefresh, which destroys the item.
  GAME_RECORD& g = mSelected->game;
  Store::AddToFinishList(static_cast<int>(g.game_id));
  // The player with more turns made wins and the other loses on time. With 5 and 4 the first
  // player wins; with equal counts the second does.
  if (static_cast<uint32_t>(g.turns1) > static_cast<uint32_t>(g.turns2)) {
    g.result1 = RESULT_WON;
    g.result2 = RESULT_LOST_ON_TIME;
  } else {
    g.result1 = RESULT_LOST_ON_TIME;
    g.result2 = RESULT_WON;
  }
  Store::StoreGR(g.game_id, g);
  onRefresh();
  return 0;
}

int XBattlenetMenu::onRepairGame() {
  if (!mSelected) return 0;
  // Copied before the refresh, which drops the selected item.
  const int id = static_cast<int>(mSelected->game.game_id);
  Store::Destroy(id);
  Store::AddToBroken(id);
  onRefresh();
  return 0;
}

std::string XBattlenetMenu::ReplayName(const GAME_RECORD& g, const char* shortMapName) {
  // The file name carries the higher of the two turn counts.
  const uint32_t turn = std::max(static_cast<uint32_t>(g.turns1), static_cast<uint32_t>(g.turns2));
  const std::string map = SafePart(shortMapName ? shortMapName : "");
  const std::string p1 = SafePart(Field(g.player1, sizeof(g.player1)));
  const std::string p2 = SafePart(Field(g.player2, sizeof(g.player2)));
  auto ended = [](int32_t r) {
    return r == RESULT_WON || r == RESULT_LOST || r == RESULT_SURRENDERED;
  };
  auto beaten = [](int32_t r) { return r == RESULT_LOST || r == RESULT_SURRENDERED; };
  std::string name = std::to_string(g.game_id) + "-" + map + "-";
  // Marks appear once either side has won, lost or surrendered. A side gets W for its own win or
  // for the other's defeat, otherwise L. Game 12 on map Isle, won by A against B with turns 7 and
  // 6, becomes "12-Isle-A(W)-B(L)-7.rep".
  if (ended(g.result1) || ended(g.result2)) {
    const char* mark1 = g.result1 == RESULT_WON || beaten(g.result2) ? "W" : "L";
    const char* mark2 = g.result2 == RESULT_WON || beaten(g.result1) ? "W" : "L";
    name += p1 + "(" + mark1 + ")-" + p2 + "(" + mark2 + ")";
  } else {
    name += p1 + "-" + p2;
  }
  return name + "-" + std::to_string(turn) + ".rep";
}

int XBattlenetMenu::onCreateReplay() {
  if (!mSelected) return 0;
  const GAME_RECORD g = mSelected->game;
  const int id = static_cast<int>(g.game_id);
  const std::string scenario = Field(g.scenario, sizeof(g.scenario));
  // The scenario name is checked before it becomes part of the script's path. All checks that can
  // fail come before the dialog opens.
  if (!Quarn::isSafeDataName(scenario.c_str())) return 0;
  const std::string script = "./scenarios/net/" + scenario + ".scn";
  XCountryList countries;
  if (!Store::RestoreCountryList(id, countries)) return 0;
  XScriptParser parser(DIFF_EASY);
  if (!parser.OpenScript(script.c_str())) return 0;
  const char* title = parser.GetScenarioTitle();
  std::string titleCopy = title ? title : "";
  // GetShortMapName writes through a plain pointer, so the buffer gets the full length of the
  // title plus a terminator.
  std::vector<char> shortName(titleCopy.size() + 1, '\0');
  GetShortMapName(titleCopy.data(), shortName.data());

  auto* dialog = new XFileDialog("*.*", REP_FOLDER, 22);
  dialog->SetDefaultName(ReplayName(g, shortName.data()).c_str());
  const int result = dialog->DoModal(false);
  if (result == 0) {
    REPLAY_FILE replay;
    replay.scriptType = REP_DEATHMATCH;
    replay.title = REP_DEATHMATCH_TITLE;
    const char* map = parser.GetMapInfo();
    replay.map = map ? map : "";
    replay.race = 1;
    XMemoryStream cl, history;
    // The countries are stored into memory so that the replay can carry them as plain bytes; the
    // history goes the same way.
    countries.Store(&cl);
    replay.countries = StreamBytes(cl);
    Store::RestoreHistory(id, &history);
    replay.history = StreamBytes(history);
    replay.name1 = Field(g.player1, sizeof(g.player1));
    replay.name2 = Field(g.player2, sizeof(g.player2));
    // The chosen name stays a plain file name inside the replays folder.
    const std::string chosen = dialog->GetSelectedFileName();
    const size_t slash = chosen.find_last_of("/\\");
    // Anything up to the last slash or backslash is cut off, so "sub/duel" becomes "duel". The
    // extension is added only when the name does not contain it.
    std::string file = slash == std::string::npos ? chosen : chosen.substr(slash + 1);
    if (file.find(REP_EXTENSION) == std::string::npos) file += REP_EXTENSION;
    std::string error;
    const std::string path = std::string(REP_FOLDER) + "/" + file;
    // The name is checked before WriteReplay runs. When the check refuses it, error is still empty
    // and the log line shows only the path.
    if (!Quarn::isSafeDataName(file.c_str()) || !WriteReplay(path.c_str(), replay, &error))
      XSmartLog::WriteDebug("lobby: no replay written to \"%s\" %s", path.c_str(), error.c_str());
  }
  // The dialog ends after its file name has been read, on cancel as well, and the focus returns to
  // the lobby.
  dialog->Invalidate();
  XWin::SetFocus(this);
  return 0;
}

}  // namespace Windows
