// The scenario selection panel: construction of both forms, the selection
// with its preview and description, the kind, level and race changes, the
// rank line and the drawing.
#include "frontend/scenarios/scenarioctrl.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/render/sprite.h"
#include "gamescreen/seams/frontend.h"
#include "gamescreen/seams/hooks.h"
#include "platform/base/files.h"
#include "platform/settings/profile.h"
#include "rules/board/mapfile.h"
#include "rules/data/text.h"
#include "rules/script/scriptparser.h"

namespace Windows {

namespace {

// Lets the player choose a scenario by kind, list entry, computer level and race, and shows a
// preview and description of the choice. The constructor restores the last kind and scenario from
// the settings, and the hot seat form is fixed to deathmatch and has no race or level controls.
// Run notices a changed kind and refills the list, whose selection handler SelectScenario reads
// the script and sets up preview, race and text. The current kind decides the folder searched and
// whether the rank line and level choice are in the window. Several controls are held by the panel
// while outside the window, so a set mParent is what tells that they are shown.
struct KindRow {
  int value;
  const char* key;
  const char* folder;
};
// The row order is the order of the choices in the kind box. The folder is where the list looks
// for that kind's files.
const KindRow kKinds[] = {
    {GT_TRAINING, "o_train", kTrainFolder},
    {GT_SCENARIO, "o_scn", kScenarioFolder},
    {GT_DEATHMATCH, "o_dm", kNetFolder},
    {GT_CAMPAIGN, "o_camp", kCampaignFolder},
};

struct RankRow {
  int below;
  const char* key;
};
// The limits must rise, because GetRankKey takes the first row whose limit lies above the total. A
// total of 29 is a Conscript, 30 already a Private, 150 a Captain, and 3000 passes all rows and
// becomes a Marshal.
const RankRow kRanks[] = {
    {30, "Conscript"}, {50, "Private"}, {75, "Corporal"},  {100, "Sergeant"}, {150, "Lieutenant"},
    {1500, "Captain"}, {2000, "Major"}, {2500, "Colonel"}, {3000, "General"},
};

constexpr DWORD kRankCaptionColour = 0xA0A0A0;
constexpr DWORD kRankValueColour = 0xF0C880;
constexpr int kListHeight = 211;

// Duration 0 means that none is given, and the description is then shown without its heading.
// Values other than 0 and 2 to 4 count as 1.
const char* durationKey(int duration) {
  switch (duration) {
    case 0:
      return nullptr;
    case 2:
      return "dur_02";
    case 3:
      return "dur_03";
    case 4:
      return "dur_04";
    default:
      return "dur_01";
  }
}

// Follows the same scheme as durationKey, but a null key here only leaves the difficulty text
// blank.
const char* difficultyKey(int difficulty) {
  switch (difficulty) {
    case 0:
      return nullptr;
    case 2:
      return "diff_02";
    case 3:
      return "diff_03";
    case 4:
      return "diff_04";
    default:
      return "diff_01";
  }
}

// "dd_00" is used as a format only when it holds exactly three "%s" and no
// other conversion.
bool isThreeTextFormat(const char* format) {
  int texts = 0;
  for (const char* p = format; *p; ++p) {
    if (*p != '%') continue;
    // "%%" is skipped as a pair so that its second sign does not start a new conversion. A lone
    // "%" at the end, or a form such as "%5s", is refused. "%s, %s: %s" passes with a count of 3.
    if (p[1] == '%') {
      ++p;
    } else if (p[1] == 's') {
      ++texts;
      ++p;
    } else {
      return false;
    }
  }
  return texts == 3;
}

}  // namespace

XScenarioCtrl::XScenarioCtrl(bool hotSeat)
    : mStart(makeFunctor(*this, &XScenarioCtrl::DummyStart)), mHotSeat(hotSeat) {
  if (!hotSeat) {
    // Created here but not added to the window. SelectScenario adds it when the player may choose
    // a side.
    mChangeRace =
        new XLocalButton(makeFunctor(*this, &XScenarioCtrl::onChangeRacePressed), "mb_change");
    mRaceLogo = new XRaceLogoCtrl;
    mRaceLogo->random_allowed = 0;
    mRaceLogo->SetRace(HUMANS);
    Add(mRaceLogo, false);
    mRaceLogo->MoveTo(mLeft + 393, mTop + 60);
  }
  mDescription = new XMultiLineCtrl(260, 190);
  Add(mDescription, false);
  mDescription->MoveTo(mLeft + 244, mTop + 212);
  mBackground = CreateAlphaSprite("800D.dds");

  // Set before the kind box and the list are built, since both depend on it.
  kind = hotSeat ? GT_DEATHMATCH
                 : static_cast<GAME_TYPE>(enVelkorProfile::GetInt("misc", "menu", GT_TRAINING));
  enVelkorProfile::WriteInt("misc", "menu2", 0);

  mKind = new XSimpleSelectBox("");
  Add(mKind, false);
  mKind->MoveTo(mLeft + 48, mTop + 48);
  for (const KindRow& row : kKinds) {
    if (hotSeat && row.value != GT_DEATHMATCH) continue;
    // The kind's number travels in the state's data pointer, and Run casts it back.
    mKind->AddState(GetString(row.key), reinterpret_cast<void*>(static_cast<intptr_t>(row.value)),
                    row.value == kind, 0, hotSeat ? 0 : 0x9c0000);
  }
  if (!hotSeat) mKind->MoveTo(mLeft + 48, mTop + 44);

  if (!hotSeat) {
    mLevel = new XRadioGroupCtrl(makeFunctor(*this, &XScenarioCtrl::onChangeAILevel), nullptr);
    mLevel->AddState(GetString("diff_01"));
    mLevel->AddState(GetString("diff_02"));
    mLevel->AddState(GetString("diff_03"));
    // The setting counts levels from 1, the radio group from 0: a stored 3 selects position 2.
    mLevel->SetPosition(enVelkorProfile::GetInt("misc", "AILevel", 1) - 1);
    mLevelImage = CreateAlphaSprite("AI_Level.tga");
  }

  // The list is given SelectScenario as its handler, so the race controls that the handler uses
  // are created above it.
  mList = new XScenarioList(GetScenarioPath(), makeFunctor(*this, &XScenarioCtrl::SelectScenario),
                            makeFunctor(*this, &XScenarioCtrl::onDoubleClick), kListHeight, false,
                            false);
  Add(mList, false);
  mList->MoveTo(mLeft + 30, mTop + 225);
  char last[256] = {};
  enVelkorProfile::GetString("misc", "scenario", "", last, sizeof last);
  if (!last[0]) {
    mList->SelectDefault();
  } else {
    mList->SelectScenarioByName(last);
  }
  SetFocus(mList);

  mRankBadge = CreateAlphaSprite("850c.tga");
  const int total = XScenarioList::nSumScore;
  if (font24) {
    // font24 is shared with other windows, so its spacing is saved here and put back by the
    // destructor. The value is -1 unless the text "scn_lspace" supplies another.
    mSavedSpacing = font24->lineSpacing();
    int spacing = -1;
    if (const char* text = TestString("scn_lspace")) GetToken(text, &spacing);
    font24->setLineSpacing(spacing);
  }
  char number[32];
  std::snprintf(number, sizeof number, "%d", total);
  mRankCaption = new XTextCtrl(GetString("rank"), kRankCaptionColour, font24);
  mRank = new XTextCtrl(GetRank(total), kRankValueColour, font24);
  mScoreCaption = new XTextCtrl(GetString("score"), kRankCaptionColour, font24);
  mScore = new XTextCtrl(number, kRankValueColour, font24);
  // Must follow the creation of the four labels, which it uses without checking them for null.
  ShowRankShield();
  mShieldGood = CreateAlphaSprite("Axis_Good_map_shield.tga");
  mShieldShad = CreateAlphaSprite("Shad_Clique_map_shield.tga");
}

void XScenarioCtrl::Invalidate() {
  // Holds the panel during the base call, because its members are still read afterwards.
  XPtr<XWin> self(this);
  const bool valid = mValid != 0;
  XWin::Invalidate();
  if (!valid) return;
  // These controls may be outside the window at this moment, where the base call does not reach
  // them as children. Those already invalidated are skipped.
  XWin* kept[] = {mChangeRace.get(), mLevel.get(),        mRankCaption.get(),
                  mRank.get(),       mScoreCaption.get(), mScore.get()};
  for (XWin* w : kept)
    if (w && w->mValid) w->Invalidate();
}

XScenarioCtrl::~XScenarioCtrl() {
  if (mPreviewMap) mPreviewMap->Release();
  // mSavedSpacing is set only if the constructor changed the font, so nothing is restored
  // otherwise.
  if (font24 && mSavedSpacing) font24->setLineSpacing(*mSavedSpacing);
}

const char* XScenarioCtrl::ScenarioPathOf(int k) {
  for (const KindRow& row : kKinds)
    if (row.value == k) return row.folder;
  // A kind without a row, such as a replay, uses the scenario folder.
  return kScenarioFolder;
}

const char* XScenarioCtrl::GetScenarioPath() const {
  return ScenarioPathOf(kind);
}

const char* XScenarioCtrl::GetRankKey(int total) {
  for (const RankRow& row : kRanks)
    if (total < row.below) return row.key;
  return "Marshal";
}

const char* XScenarioCtrl::GetRank(int total) {
  return GetString(GetRankKey(total));
}

void XScenarioCtrl::RemoveLabels() {
  // Takes the labels out of the window without giving them up; ShowRankShield adds the same
  // objects again later.
  for (XTextCtrl* label : {mRankCaption.get(), mRank.get(), mScoreCaption.get(), mScore.get()})
    if (label && label->mParent) label->Remove();
}

void XScenarioCtrl::ShowLevel() {
  if (mLevel && !mLevel->mParent) {
    Add(mLevel.get(), true);
    mLevel->MoveTo(mLeft + 50, mTop + 171);
  }
}

// Training shows neither rank line nor level choice, deathmatch only the level choice, and the
// other kinds show both.
void XScenarioCtrl::ShowRankShield() {
  if (kind == GT_TRAINING) {
    RemoveLabels();
    if (mLevel && mLevel->mParent) mLevel->Remove();
    return;
  }
  if (kind == GT_DEATHMATCH) {
    RemoveLabels();
    ShowLevel();
    return;
  }
  if (!LabelsShown()) {
    int x0 = 95;
    if (const char* offset = TestString("scn_xoffs")) GetToken(offset, &x0);
    char number[32];
    std::snprintf(number, sizeof number, "%d", XScenarioList::nSumScore);
    // The texts are set before the widths are measured, because the positions below depend on
    // them.
    mScore->SetText(number);
    mRank->SetText(GetRank(XScenarioList::nSumScore));
    const int w1 = mRankCaption->width(), w2 = mRank->width(), w3 = mScoreCaption->width();
    // Leaves 5 pixels between a caption and its value and 20 between the rank and the score
    // caption. With x0 = 95 and widths of 60, 80 and 50 the labels start at 95, 160, 260 and 315.
    const int xs[] = {x0, x0 + w1 + 5, x0 + w1 + w2 + 25, x0 + w1 + w2 + w3 + 30};
    XTextCtrl* labels[] = {mRankCaption.get(), mRank.get(), mScoreCaption.get(), mScore.get()};
    for (int i = 0; i < 4; ++i) {
      Add(labels[i], true);
      labels[i]->MoveTo(mLeft + xs[i], mTop + 448);
    }
  }
  ShowLevel();
}

bool XScenarioCtrl::CampaignStep(const char* fileName, std::string* script,
                                 std::string* description) {
  // The campaign's current step (the first once all are done); the
  // description is the campaign's.
  if (!FrontEnd().CampaignStep(fileName, *script, nullptr)) return false;
  XScriptParser mission;
  if (!mission.OpenScript((std::string(kCampaignFolder) + fileName).c_str())) return false;
  const char* text = mission.GetDescription();
  *description = text ? text : "";
  return true;
}

int XScenarioCtrl::SelectScenario(XCtrlItem* item) {
  // Everything belonging to the previous selection is dropped first, so that an early return below
  // leaves no old preview or race button beside the new choice.
  if (mPreviewMap) {
    mPreviewMap->Release();
    mPreviewMap.reset();
  }
  mPicture.reset();
  auto* entry = dynamic_cast<XScenarioItem*>(item);
  XScenarioItem::CopyFileName(entry, selected_file, sizeof selected_file);
  if (mChangeRace && mChangeRace->mParent) mChangeRace->Remove();
  std::string description;
  // The constructor reads this name back to select the same entry the next time the panel opens.
  enVelkorProfile::WriteString("misc", "scenario", selected_file);
  if (!entry) return 0;

  std::string scriptPath;
  // A ".msn" file is a campaign that leads to the script of its current step. Any other file is
  // itself the script, in the folder of the current kind.
  if (std::strstr(selected_file, ".msn") || std::strstr(selected_file, ".MSN")) {
    if (!CampaignStep(selected_file, &scriptPath, &description)) return 0;
  } else {
    scriptPath = std::string(GetScenarioPath()) + "/" + selected_file;
  }
  XScriptParser script;
  if (!script.OpenScript(scriptPath.c_str())) return 0;

  const char* picture = script.GetPictureName();
  // A picture named by the script takes precedence, and the map is loaded only if there is none.
  // So at most one of mPicture and mPreviewMap is set.
  if (picture && picture[0]) {
    if (Quarn::isSafeDataName(picture))
      mPicture = CreateAlphaSprite((std::string(".") + GetScenarioPath() + picture).c_str());
  } else if (const char* mapName = script.GetMapInfo(); mapName && mapName[0]) {
    // A map that cannot be read or fails the map check cannot be started.
    auto map = std::make_unique<XMap>();
    if (Quarn::isSafeDataName(mapName) && map->Assign(mapName) && map->CheckLogicSum())
      mPreviewMap = std::move(map);
    else
      std::memset(selected_file, 0, sizeof selected_file);
  }

  RACE race = mRaceLogo ? mRaceLogo->race : HUMANS;
  // A script without player information counts as open to both sides, and the race shown stays as
  // it was.
  int players = 2;
  if (script.GetPlayersInfo()) {
    const XPlayer* one = script.ScriptPlayer(1);
    const XPlayer* two = script.ScriptPlayer(2);
    // Counts the human players. With a human as player 1 and a computer as player 2 the count is
    // 1, the race is that of player 1 and no change button appears. With two humans player 1 still
    // gives the race, but the button lets it be changed.
    players = (one && one->player_type == PT_HUMAN) + (two && two->player_type == PT_HUMAN);
    if (one && one->player_type == PT_HUMAN)
      race = one->race;
    else if (two && two->player_type == PT_HUMAN)
      race = two->race;
  }
  if (!mHotSeat && mRaceLogo) {
    if (players == 2 && mChangeRace) {
      Add(mChangeRace.get(), true);
      mChangeRace->MoveTo(mLeft + 380, mTop + 162);
    }
    mRaceLogo->SetRace(race);
  }

  if (description.empty()) {
    const char* text = script.GetDescription();
    description = text ? text : "";
  }
  // The text control is replaced by a new one for each selection, so the text parsed below starts
  // in an empty box.
  if (mDescription) mDescription->Remove();
  mDescription = new XMultiLineCtrl(250, 190);
  Add(mDescription, false);
  mDescription->MoveTo(mLeft + 244, mTop + 212);

  const char* durKey = durationKey(entry->duration);
  const char* format = GetString("dd_00");
  if (!durKey || !isThreeTextFormat(format)) {
    // Without a duration or a usable format the bare description is wrapped in a chapter of its
    // own. Its name must match the one given to ParseData below.
    mBoxText = "[chapter xxx]" + description + "[/chapter]";
  } else {
    const char* diffKey = difficultyKey(entry->difficulty);
    const char* diffText = diffKey ? GetString(diffKey) : "";
    const char* durText = GetString(durKey);
    // The first call only measures. For 40 characters the buffer gets 41 bytes to make room for
    // the terminating zero, and the resize then cuts the string back to 40. A negative result
    // counts as length 0.
    int size = std::snprintf(nullptr, 0, format, diffText, durText, description.c_str());
    std::string text(size_t(size > 0 ? size : 0) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, diffText, durText, description.c_str());
    text.resize(text.size() - 1);
    mBoxText = text;
  }
  XTextProc proc(mBoxText.c_str(), TEXT_PROC_TEXT);
  proc.ParseData("xxx", mDescription);
  return 0;
}

int XScenarioCtrl::onDoubleClick(XCtrlItem*) {
  // A double click does the same as starting; until the owner sets another functor, mStart calls
  // DummyStart.
  mStart();
  return 1;
}

int XScenarioCtrl::onChangeRacePressed() {
  if (mRaceLogo) mRaceLogo->StepRace();
  return 0;
}

int XScenarioCtrl::onChangeAILevel(int position) {
  enVelkorProfile::WriteInt("misc", "AILevel", unsigned(position + 1));
  int index = 0;
  // Remembers the selection by its position, because Refresh fills the list again and a pointer to
  // the old item could not be relied on.
  for (const auto& item : mList->mItems) {
    if (item.get() == mList->mSelectedItem) break;
    ++index;
  }
  mList->Refresh(GetScenarioPath(), false, false);
  mList->UnselectAll();
  mList->SelectItem(index);
  mList->FitSelectionToScreen();
  return 0;
}

int XScenarioCtrl::Run() {
  XSimpleCheckBox* current = mKind ? mKind->GetCurrentState() : nullptr;
  if (current) {
    const int value = static_cast<int>(reinterpret_cast<intptr_t>(current->mData));
    // The kind box has no handler of its own here; each Run compares its state with kind and acts
    // only on a difference.
    if (value != kind) {
      // kind has to change before the list is refreshed, since GetScenarioPath derives the folder
      // from it.
      kind = static_cast<GAME_TYPE>(value);
      if (kind == GT_DEATHMATCH && mRaceLogo) mRaceLogo->SetRace(HUMANS);
      enVelkorProfile::WriteInt("misc", "menu", unsigned(kind));
      enVelkorProfile::WriteInt("misc", "menu2", 0);
      mList->Refresh(GetScenarioPath(), false, false);
      mList->SelectDefault();
      // Comes after kind is changed, because it adds or removes the rank line and level choice for
      // the new kind.
      ShowRankShield();
    }
  }
  return XWin::Run();
}

int XScenarioCtrl::onDraw() {
  if (mBackground) mBackground->draw(float(mLeft - 6), float(mTop - 12));
  // The level picture is not a child window, so it has to follow the radio group's presence by
  // hand. The rank badge below does the same with the labels.
  if (mLevelImage && mLevel && mLevel->mParent)
    mLevelImage->draw(float(mLeft - 38), float(mTop + 78));
  if (mPreviewMap) {
    if (enComplexSprite* sprite = mPreviewMap->GetSprite())
      sprite->Draw(float(mLeft + 241), float(mTop + 59));
  } else if (mPicture) {
    mPicture->draw(float(mLeft + 241), float(mTop + 59));
  }
  if (mRaceLogo) {
    // Every race other than HUMANS gets the second shield. In the hot seat form there is no race
    // logo and so no shield.
    XUiSprite* shield = mRaceLogo->race == HUMANS ? mShieldGood.get() : mShieldShad.get();
    if (shield) shield->draw(float(mLeft + 380), float(mTop + 142));
  }
  if (mRankBadge && LabelsShown()) mRankBadge->draw(float(mLeft + 61), float(mTop + 440));
  // The base class draws last, so the child controls lie over the background and pictures.
  return XWin::onDraw();
}

}  // namespace Windows
