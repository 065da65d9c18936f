// The challenge dialog.
#include "online/dialogs/challengedialog.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/render/sprite.h"
#include "frontend/controls/racelogo.h"
#include "frontend/scenarios/scenariolist.h"
#include "online/base/hooks.h"
#include "online/base/onlinetime.h"
#include "online/base/session.h"
#include "online/dialogs/lobbyrequest.h"
#include "online/dialogs/playerinfodialog.h"
#include "online/net/protocol.h"
#include "online/store/clientstorage.h"
#include "online/store/sorting.h"
#include "platform/base/files.h"
#include "platform/base/logging.h"
#include "platform/settings/profile.h"
#include "rules/board/mapfile.h"
#include "rules/script/scriptparser.h"
#include "ui/controls/button.h"
#include "ui/controls/checkbox.h"
#include "ui/controls/helpctrl.h"
#include "ui/core/scrdata.h"

namespace Windows {

namespace {

using Store = Online::XClientStorage;

// clang-format off
struct TURN_TIME { const char* key; int days; };
// The days offered must be ones GetTurnLimitDays knows (1, 3, 7, 14): any other number would be
// read back as 14.
constexpr TURN_TIME kTurnTimes[] = {{"ni_052", 1}, {"ni_053", 3}, {"ni_054", 7}, {"ni_055", 14}};
// Serves twice: as the entry selected at the start and as TurnDays' answer when no entry is
// selected.
constexpr int kDefaultTurnDays = 14;
constexpr DWORD kStateColour = 0xFFD794;
constexpr DWORD kSelectedStateColour = 0xFFBA46;
constexpr const char* kBackImages[4] = {
    "challenge_back_left_up.dds", "challenge_back_right_up.dds",
    "challenge_back_left_down.dds", "challenge_back_right_down.dds"};
// clang-format on
constexpr int kMapListHeight = 150;
constexpr int kListWidth = 354;
constexpr int kListHeight = 300;

void SwitchOff(XLocalButton* b) {
  if (b) b->mState = XLocalButton::STATE_DISABLED;
}
// Lifts only the disabled state. Run calls this on every pass, and setting STATE_NORMAL each time
// would wipe out any other state the button is in.
void SwitchOn(XLocalButton* b) {
  if (b && b->mState == XLocalButton::STATE_DISABLED) b->mState = XLocalButton::STATE_NORMAL;
}

}  // namespace

XChallengeDialog::XChallengeDialog() {
  Init();
}

XChallengeDialog::XChallengeDialog(const char* opponent, RACE race, const char* map) {
  // Init must come first, as it creates the controls the next lines set. The selections made here
  // replace the defaults it chose.
  Init();
  mRaceLogo->SetRace(race);
  mMaps->SelectScenarioByName(map ? map : "");
  mList->MoveSelection(0);
  mList->SelectPlayer(opponent);
}

XChallengeDialog::~XChallengeDialog() {
  ReleasePreview();
}

// Release() is called before the object is freed. Both the destructor and each new map selection
// come through here, and a missing preview is fine.
void XChallengeDialog::ReleasePreview() {
  if (mPreview) mPreview->Release();
  mPreview.reset();
}

void XChallengeDialog::Init() {
  mRight = mLeft + WIDTH;
  mBottom = mTop + HEIGHT;
  onResize();
  // Read only after onResize has placed the window, because the child controls below are
  // positioned from this corner.
  const int x = mLeft, y = mTop;

  for (int i = 0; i < 4; ++i) mBack[i] = CreateAlphaSprite(kBackImages[i]);
  mTurnTime = new XSimpleSelectBox(Online::LookupText("ni_051"));
  for (const TURN_TIME& t : kTurnTimes)
    mTurnTime->AddState(Online::LookupText(t.key),
                        reinterpret_cast<void*>(static_cast<intptr_t>(t.days)),
                        t.days == kDefaultTurnDays, kStateColour, kSelectedStateColour);
  Add(mTurnTime, false);
  mTurnTime->MoveTo(x + 35, y + 60);
  SetFocus(mTurnTime);

  mRaceLogo = new XRaceLogoCtrl;
  mRaceLogo->random_allowed = 1;
  mRaceLogo->SetRace(HUMANS);
  Add(mRaceLogo, false);
  mRaceLogo->MoveTo(x + 264, y + 67);
  mShieldAliens = CreateAlphaSprite("Chal_ShadClique_shield.tga");
  mShieldHumans = CreateAlphaSprite("Chal_AOG_shield.tga");
  mShieldRandom = CreateAlphaSprite("Chal_RANDOM_shield.tga");
  auto* race = new XLocalButton(makeFunctor(*this, &XChallengeDialog::onChooseRace), "mb_change");
  Add(race, false);
  race->MoveTo(x + 252, y + 165);

  // Created before the map list, since selecting a map runs onSelectMap, which writes into this
  // control.
  mDescription = new XMultiLineCtrl(200, 300);
  Add(mDescription, false);
  mDescription->MoveTo(x + 210, y + 270);
  mMaps = new XScenarioList(kNetFolder, makeFunctor(*this, &XChallengeDialog::onSelectMap),
                            makeFunctor(*this, &XChallengeDialog::onSelectMap), kMapListHeight,
                            false, true);
  Add(mMaps, false);
  mMaps->MoveTo(x + 15, y + 410);
  mMaps->SelectDefault();
  SetFocus(mMaps);

  mList = new XSuperList(kListWidth, kListHeight, true);
  Add(mList, false);
  // One row per button: text key, handler, offset from the dialog's corner, and where to keep the
  // pointer. Only the buttons that Run switches on and off are kept.
  struct BUTTON {
    const char* key;
    int (XChallengeDialog::*handler)();
    int x, y;
    XLocalButton** kept;
  };
  const BUTTON buttons[] = {
      {"chb_name_sort", &XChallengeDialog::onNameSort, 425, 105, nullptr},
      {"chb_wins_sort", &XChallengeDialog::onWinsSort, 610, 105, nullptr},
      {"chb_rank_sort", &XChallengeDialog::onRankSort, 668, 105, nullptr},
      {"chb_snd_chall", &XChallengeDialog::onSend, 465, 530, &mSendButton},
      {"mt_more", &XChallengeDialog::onInfo, 426, 455, &mInfoButton},
      {"lan_message", &XChallengeDialog::onMessage, 684, 455, &mMessageButton},
      {"chb_back", &XChallengeDialog::onBack, 615, 530, nullptr},
      {"chb_refreshlist", &XChallengeDialog::RefreshPlayersList, 520, 455, nullptr},
  };
  for (const BUTTON& b : buttons) {
    auto* button = new XLocalButton(makeFunctor(*this, b.handler), b.key);
    Add(button, false);
    button->MoveTo(x + b.x, y + b.y);
    if (b.kept) *b.kept = button;
  }
  // Nothing can be done with a player until one is selected; Run switches these on when a map is
  // chosen as well.
  SwitchOff(mInfoButton);
  SwitchOff(mMessageButton);

  mCountry = new XCountrySelectCtrl(true);
  mCountry->Select(PLAYER_FILTER::ALL);
  std::snprintf(mCountryFilter, sizeof(mCountryFilter), "%s", PLAYER_FILTER::ALL);
  // Attached after Select, so choosing the initial entry does not refill the player list.
  mCountry->mCallback = makeFunctor(*this, &XChallengeDialog::onCountryFilter);

  // The last setting of the check box, written by onFilterChanged; without one the filter is on.
  const bool recent = enVelkorProfile::GetInt("misc", "LoginFilter", 1) != 0;
  mRecent = new XCheckBox("", recent, makeFunctor(*this, &XChallengeDialog::onFilterChanged));

  // When the stored list is used, loading does not fill the control, so FillPlayersList must
  // follow. It needs mCountryFilter and mRecent, which is why both are set up before.
  LoadPlayersList();
  FillPlayersList();

  mList->MoveTo(x + 425, y + 133);
  Add(mRecent, false);
  mRecent->MoveTo(x + 434, y + 424);
  Add(mCountry, false);
  mCountry->MoveTo(x + 590, y + 58);
}

int XChallengeDialog::onResize() {
  XScrData* s = XScrData::GetScreenData();
  // Puts the dialog in the bottom right corner of the screen, not in the centre.
  MoveTo(s->screenWidth - WIDTH, s->screenHeight - HEIGHT);
  return 0;
}

int XChallengeDialog::onDraw() {
  const float x = float(mLeft), y = float(mTop);
  // The background is made of four pieces, with the second column and row starting at 512.
  const float corners[4][2] = {{0, 0}, {512, 0}, {0, 512}, {512, 512}};
  for (int i = 0; i < 4; ++i)
    if (mBack[i]) mBack[i]->draw(x + corners[i][0], y + corners[i][1]);
  if (mPreview)
    if (enComplexSprite* sprite = mPreview->GetSprite()) sprite->Draw(x + 30, y + 268);
  // The random shield is the fallback for any race other than HUMANS and ALIENS.
  XUiSprite* shield = mShieldRandom.get();
  if (mRaceLogo && mRaceLogo->race == HUMANS) shield = mShieldHumans.get();
  if (mRaceLogo && mRaceLogo->race == ALIENS) shield = mShieldAliens.get();
  if (shield) shield->draw(x + 214, y + 148);
  return XWin::onDraw();
}

// Works out the button states afresh on every pass, so the selection handlers need not keep them
// up to date.
int XChallengeDialog::Run() {
  XWin::Run();
  const bool chosen = mMapName[0] && mList->mSelectedAlias[0];
  for (XLocalButton* b : {mInfoButton, mMessageButton}) chosen ? SwitchOn(b) : SwitchOff(b);
  // Sending needs more than a map and a player: the player must not be oneself and must not have
  // the status STATUS_DO_NOT_DISTURB.
  const bool canSend = chosen && std::strcmp(mList->mSelectedAlias, Online::CurrentAlias()) != 0 &&
                       mList->mSelectedStatus != STATUS_DO_NOT_DISTURB;
  canSend ? SwitchOn(mSendButton) : SwitchOff(mSendButton);
  return 0;
}

// ---- The players

void XChallengeDialog::LoadPlayersList() {
  // The stored list serves only if it can be read, has entries and is not due for an update;
  // otherwise the lobby is asked.
  if (Store::RestorePlayersList(mPlayers) && !mPlayers.empty() &&
      !Store::IsShouldUpdatePlayerList())
    return;
  RefreshPlayersList();
}

int XChallengeDialog::RefreshPlayersList() {
  // Cleared first, so a failed request leaves the list empty. LoadPlayersList does not accept an
  // empty stored list and asks again the next time.
  mPlayers.clear();
  GetAvailPlayersList();
  Store::StorePlayersList(mPlayers);
  FillPlayersList();
  return 0;
}

void XChallengeDialog::GetAvailPlayersList() {
  XPacket request, reply;
  request.PackInt(Online::REQ_PLAYERS);
  request.PackInt(0);
  if (!Online::SendLobbyRequest(request, reply, Online::LookupText("nc_007"))) return;
  Online::ReadReadableRecords<PLAYER6_RECORD>(reply, mPlayers);
}

// Rebuilds the visible list from mPlayers, which keeps every player: the filter decides only what
// is shown, so changing it or the order needs no new request.
void XChallengeDialog::FillPlayersList() {
  SortPlayers(mPlayers);
  mList->Clear();
  PLAYER_FILTER filter;
  filter.country = mCountryFilter;
  filter.recentOnly = mRecent && mRecent->mChecked;
  // The age of the stored list goes into the filter together with the current time, for judging
  // who counts as recent.
  filter.storedDaysAgo = Store::GetLastPlayerListUpdate();
  filter.now = Online::Now();
  for (const PLAYER6_RECORD& p : mPlayers)
    if (PassesPlayerFilter(p, filter)) mList->AppendRecord(p);
  mList->CreateChilds();
}

int XChallengeDialog::onNameSort() {
  // The order is kept outside this dialog: SortPlayers takes no order argument, so the choice
  // holds for later refills too.
  SelectPlayerOrder(0);
  FillPlayersList();
  return 0;
}
int XChallengeDialog::onWinsSort() {
  SelectPlayerOrder(1);
  FillPlayersList();
  return 0;
}
int XChallengeDialog::onRankSort() {
  SelectPlayerOrder(2);
  FillPlayersList();
  return 0;
}

int XChallengeDialog::onCountryFilter(XCtrlItem* item) {
  // An item of another type, or none, falls back to the text the control itself shows.
  auto* entry = dynamic_cast<XLocalTextCtrlItem*>(item);
  const char* text = entry ? entry->GetText() : mCountry->GetText();
  std::snprintf(mCountryFilter, sizeof(mCountryFilter), "%s", text ? text : "");
  FillPlayersList();
  return 0;
}

int XChallengeDialog::onFilterChanged() {
  enVelkorProfile::WriteInt("misc", "LoginFilter", mRecent->mChecked ? 1u : 0u);
  FillPlayersList();
  return 0;
}

// ---- Map, race and turn time

int XChallengeDialog::onSelectMap(XCtrlItem* item) {
  // The old preview goes before anything can fail, so a map that cannot be opened is not shown
  // with the picture of the one before.
  ReleasePreview();
  auto* entry = dynamic_cast<XScenarioItem*>(item);
  XScenarioItem::CopyFileName(entry, mMapName, sizeof mMapName);
  XScriptParser script;
  // The name is checked before it is joined to the folder and opened; the map name from inside the
  // script gets the same check further down.
  if (!mMapName[0] || !Quarn::isSafeDataName(mMapName) ||
      !script.OpenScript((std::string(kNetFolder) + mMapName).c_str()))
    return 1;
  const char* mapName = script.GetMapInfo();
  auto map = std::make_unique<XMap>();
  // mPreview takes the map only when Assign succeeds; otherwise the local pointer frees it and no
  // preview is drawn.
  if (mapName && Quarn::isSafeDataName(mapName) && map->Assign(mapName)) mPreview = std::move(map);
  mDescription->KillAllItems();
  mDescription->NewLine();
  const char* description = script.GetDescription();
  // ParseData picks out a chapter by name, so the plain description is wrapped in one called "xxx"
  // first. A script without a description gives an empty chapter.
  const std::string text =
      std::string("[chapter xxx]") + (description ? description : "") + "[/chapter]";
  XTextProc proc(text.c_str(), TEXT_PROC_TEXT);
  proc.ParseData("xxx", mDescription);
  return 1;
}

int XChallengeDialog::onChooseRace() {
  mRaceLogo->StepRace();
  return 1;
}

int XChallengeDialog::TurnDays() {
  XSimpleCheckBox* state = mTurnTime ? mTurnTime->GetCurrentState() : nullptr;
  return state ? static_cast<int>(reinterpret_cast<intptr_t>(state->mData)) : kDefaultTurnDays;
}

// Gives the form of the name stored in a challenge: cut at the first dot, in lower case, and short
// enough to leave room for the terminator. "Oasis.v2.scr" becomes "oasis"; null gives "".
std::string XChallengeDialog::ChallengeMapName(const char* fileName) {
  std::string name = fileName ? fileName : "";
  name = name.substr(0, name.find('.'));
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name.substr(0, sizeof(CHALLENGE3_RECORD::scenario) - 1);
}

// ---- Actions

int XChallengeDialog::onInfo() {
  if (!mList->mSelectedAlias[0]) return 0;
  auto* info = new XPlayerInfoDialog(mList->mSelectedRecord);
  info->DoModal(true);
  return 0;
}

int XChallengeDialog::onMessage() {
  if (!mList->mSelectedAlias[0]) return 0;
  std::string text;
  // Any answer but 0 means that the text was not confirmed, and nothing is sent.
  if (Online::AskLobbyText("Send Message", &text) != 0) return 0;
  Online::SendLobbyMessage(mList->mSelectedAlias, text.c_str());
  return 0;
}

// Composes the challenge and adds it to the stored list; nothing is sent from here. The lobby,
// opened in the mode LOBBY_ASK_AFTER_CHALLENGE, takes over from there.
int XChallengeDialog::onSend() {
  if (!mMapName[0] || !mList->mSelectedAlias[0]) return 0;
  CHALLENGE3_RECORD c;
  const std::string own = Online::CurrentAlias();
  const std::string opponent = mList->mSelectedAlias;
  const RACE race = mRaceLogo->race;
  // The race decides the seat: ALIENS and random sit first, any other race second. If A plays
  // HUMANS against B, player1 is B, player2 is A and FLAG_SECOND_AGREED is set, so the flag marks
  // the challenger's own seat as agreed.
  const bool firstSeat = race == ALIENS || race == RACE_RANDOM;
  Online::CopyRecordText(c.player1, sizeof(c.player1), firstSeat ? own : opponent);
  Online::CopyRecordText(c.player2, sizeof(c.player2), firstSeat ? opponent : own);
  c.flags =
      firstSeat ? CHALLENGE3_RECORD::FLAG_FIRST_AGREED : CHALLENGE3_RECORD::FLAG_SECOND_AGREED;
  c.random_race = race == RACE_RANDOM ? 1 : 0;
  c.min_rank = RANK_CONSCRIPT;
  c.max_rank = RANK_MARSHAL;
  c.option = 1;
  Online::CopyRecordText(c.scenario, sizeof(c.scenario), ChallengeMapName(mMapName));
  std::string note;
  // Asked before the list is touched, so leaving the note dialog drops the challenge and keeps
  // this dialog open.
  if (Online::AskLobbyText(Online::LookupText("warning_072"), &note) != 0) return 0;
  Online::CopyRecordText(c.note, sizeof(c.note), note);
  c.turn_limit = MakeTurnLimit(TurnDays());
  c.pending = CHALLENGE3_RECORD::PENDING_NEW;

  // StoreChallengeList takes the whole list, so the stored challenges are read first and the new
  // one is appended.
  myList<CHALLENGE3_RECORD> list;
  Store::RestoreChallengeList(list);
  list.push_back(c);
  if (!Store::StoreChallengeList(list)) {
    // Nothing would carry it: the dialog stays with the challenge composed.
    XSmartLog::WriteError("challenge: the challenge to %s could not be stored", opponent.c_str());
    return 0;
  }
  ReplaceWithLobby(LOBBY_ASK_AFTER_CHALLENGE);
  return 0;
}

int XChallengeDialog::onBack() {
  ReplaceWithLobby(LOBBY_STORED);
  return 0;
}

void XChallengeDialog::ReplaceWithLobby(int mode) {
  // Holds this dialog through Remove(), and the parent is held as well while the lobby opens
  // inside it.
  XPtr<XWin> self(this);
  XPtr<XWin> parent = mParent;
  const auto& open = Online::installedOnlineHooks().openLobby;
  if (!open) {
    XSmartLog::WriteDebug("challenge: no lobby to return to");
    return;
  }
  // The lobby opens before this dialog goes. Without a hook the function has returned above, and
  // the dialog stays on the screen.
  open(parent.get(), mode);
  Remove();
}

}  // namespace Windows
