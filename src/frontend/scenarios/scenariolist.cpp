// The sorted scenario lists, "complete.bin" and its upgrade, the score of a
// won game, and the list control with its badged entries.
#include "frontend/scenarios/scenariolist.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/base/files.h"
#include "platform/base/logging.h"
#include "platform/settings/profile.h"
#include "platform/win32/strings.h"
#include "rules/script/scriptparser.h"
#include "ui/controls/icon.h"
#include "ui/controls/scrollbar.h"

namespace Windows {

// Lists the scripts of a scenario folder, joins them by title with the scores kept in
// "complete.bin", and shows the result as a scrolling list with badges. GetSortedList opens the
// scripts, reads the records, stores their total in the shared nSumScore and sorts the entries;
// Refresh turns the entries into XScenarioItem controls. After a win, MarkAsCompleted computes the
// score, merges it into the records and writes the file back if something changed. The total is
// set in GetSortedList, so it takes in a new score at the next listing.
int XScenarioList::nSumScore = 0;

namespace {

// Cuts the text to N - 1 bytes, so the array keeps its closing zero; null gives an empty text. The
// whole array is zeroed first because putRecord writes it out in full, including the bytes behind
// the text.
template <size_t N>
void copyText(char (&to)[N], const char* from) {
  std::memset(to, 0, N);
  if (from) std::memcpy(to, from, strnlen(from, N - 1));
}

// Ignores case, and the name must be longer than the extension: "A.SCN" passes for ".scn", a bare
// ".scn" does not.
bool hasExtension(const std::string& name, const char* ext) {
  size_t n = std::strlen(ext);
  return name.size() > n && stricmp(name.c_str() + name.size() - n, ext) == 0;
}

// Byte-wise after folding ASCII letters.
int compareFolded(const char* a, const char* b) {
  for (;; ++a, ++b) {
    // Unsigned, so that bytes from 0x80 up sort after the ASCII characters whatever the signedness
    // of char.
    unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    // Stops at the first difference or at the common end; "abc" against "ABD" gives 99 - 100 = -1.
    if (x != y || !x) return int(x) - int(y);
  }
}

// Appends 256 + 256 + 4 + 4 = 520 bytes, which must stay equal to kCompleteRecordBytes and to the
// offsets getRecord uses.
void putRecord(std::string& out, const COMPLETE_SCENARIO& r) {
  out.append(r.name, sizeof r.name);
  out.append(r.campaign, sizeof r.campaign);
  out.append(reinterpret_cast<const char*>(&r.score), 4);  // the processor's own order
  out.append(reinterpret_cast<const char*>(&r.last), 4);
}

COMPLETE_SCENARIO getRecord(const char* p) {
  COMPLETE_SCENARIO r;
  std::memcpy(r.name, p, sizeof r.name);
  std::memcpy(r.campaign, p + 256, sizeof r.campaign);
  std::memcpy(&r.score, p + 512, 4);
  std::memcpy(&r.last, p + 516, 4);
  // The bytes come from disk and may lack a closing zero; setting it here keeps later strcmp calls
  // inside the arrays.
  r.name[sizeof r.name - 1] = 0;
  r.campaign[sizeof r.campaign - 1] = 0;
  return r;
}

// An exact comparison: the same folder spelled without its last slash does not count as the
// training folder.
bool isTrainingFolder(const char* folder) {
  return folder && std::strcmp(folder, kTrainFolder) == 0;
}

int aiLevelSetting() {
  return enVelkorProfile::GetInt("misc", "AILevel", 1);
}

}  // namespace

bool ReadCompleteRecords(std::vector<COMPLETE_SCENARIO>* records,
                         const std::list<SORTED_SCENARIO>* training, std::string* error) {
  records->clear();
  std::error_code ec;
  // An error from exists() also gives false here, so it is treated like a missing file.
  if (!std::filesystem::exists(kCompleteFile, ec)) return true;
  std::ifstream in(kCompleteFile, std::ios::binary | std::ios::ate);
  if (!in) {
    if (error) *error = "cannot open complete.bin";
    return false;
  }
  // The file's own size, checked against the cap before anything is read.
  const std::streamoff size = in.tellg();
  if (size < 0 || !in.seekg(0)) {
    if (error) *error = "cannot read complete.bin";
    return false;
  }
  if (size > kCompleteMaxBytes) {
    if (error) *error = "complete.bin is larger than 16 MiB";
    return false;
  }
  char header[kCompleteHeaderBytes] = {};
  in.read(header, sizeof header);
  const size_t got = size_t(in.gcount());
  // An empty file counts as no records and is left as it is, without an upgrade.
  if (got == 0) return true;
  int32_t version = 0;
  std::memcpy(&version, header + 8, 4);
  // All three header fields must match, otherwise the content is taken as the old names-only form.
  // Raising kCompleteVersion therefore needs a branch of its own for version 2 files.
  if (got == sizeof header && std::memcmp(header, kCompleteTag1, 4) == 0 &&
      std::memcmp(header + 4, kCompleteTag2, 4) == 0 && version == kCompleteVersion) {
    // Record by record, straight from the file, no more than its size holds.
    const size_t count = size_t(size - kCompleteHeaderBytes) / kCompleteRecordBytes;
    // The size cap bounds this reservation: 16 MiB hold at most 32263 whole records. A partial
    // record at the end is dropped by the division above.
    records->reserve(count);
    char record[kCompleteRecordBytes];
    while (records->size() < count && in.read(record, sizeof record))
      records->push_back(getRecord(record));
    return true;
  }
  std::string bytes(std::max(size_t(size), got), '\0');
  // The bytes already read as a header are the start of the first name in the old form, so they go
  // back in front of the rest.
  std::memcpy(bytes.data(), header, got);
  in.read(bytes.data() + got, std::streamsize(bytes.size() - got));
  bytes.resize(got + size_t(in.gcount()));
  // The old form: names only. It is upgraded on disk.
  for (size_t at = 0; bytes.size() - at >= kCompleteOldNameBytes; at += kCompleteOldNameBytes) {
    COMPLETE_SCENARIO r;
    // An old name field has 260 bytes but the new one holds 255 and a zero, so the last bytes of
    // the field are dropped.
    std::memcpy(r.name, bytes.data() + at, std::min<size_t>(kCompleteOldNameBytes, 255));
    r.name[255] = 0;
    r.score = kCompleteOldScore;
    if (training)
      for (const SORTED_SCENARIO& t : *training)
        if (std::strcmp(t.title, r.name) == 0) r.score = 0;
    records->push_back(r);
  }
  // If this write fails the result is false, yet the converted records stay in the vector;
  // GetSortedList relies on that and ignores the result.
  return WriteCompleteRecords(*records, error);
}

bool WriteCompleteRecords(const std::vector<COMPLETE_SCENARIO>& records, std::string* error) {
  // The tags are arrays of four characters without a closing zero, so their length has to be
  // given.
  std::string out(kCompleteTag1, 4);
  out.append(kCompleteTag2, 4);
  out.append(reinterpret_cast<const char*>(&kCompleteVersion), 4);
  for (const COMPLETE_SCENARIO& r : records) putRecord(out, r);
  return Quarn::writeFileAtomically(kCompleteFile, out, 0644, error);
}

int ComputeScore(int standard, float ratioStandard, int turnsStandard, int level, int turns,
                 float ratio) {
  // Keeps the divisions and roots below defined; the negated comparison also catches a ratio
  // standard that is NaN.
  if (standard <= 0 || !(ratioStandard > 0.0f) || turnsStandard <= 0) return 0;
  level = std::clamp(level, 1, 3);
  const float f = 1.0f - 0.2f * float(3 - level);
  // Turns count from 0, hence the + 1. With standard 100, turns standard 100, turns 24, level 3
  // and a ratio equal to its standard, p is √(100 / 25) = 2 and the score 200; level 2 has factor
  // 0.8 and gives 160.
  const float p = float(std::sqrt(double(float(turnsStandard) / float(std::max(turns + 1, 1)))));
  const float q = float(std::sqrt(double(std::max(ratio, 0.0f) / ratioStandard)));
  const float score = ((float(standard) * f) * p) * q;
  if (!std::isfinite(score) || score <= 0.0f) return 0;
  // float(INT_MAX) rounds up to 2147483648, so the comparison includes equality; converting that
  // value to int would be undefined.
  return score >= float(INT_MAX) ? INT_MAX : int(score);
}

// ---- The sorted list --------------------------------------------------------

void XScenarioList::GetSortedList(const char* folder, std::list<SORTED_SCENARIO>* out, bool) {
  if (!folder || !out) return;
  // Compared exactly with kCampaignFolder, and it decides which extension is listed.
  const bool campaign = std::strcmp(folder, kCampaignFolder) == 0;
  const bool training = isTrainingFolder(folder);
  // Names in byte order, so that the enumeration order is the same on every
  // file system.
  std::vector<std::string> names;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    if (it->is_directory(ec)) continue;
    std::string name = it->path().filename().string();
    if (hasExtension(name, campaign ? ".msn" : ".scn") && Quarn::isSafeDataName(name.c_str()))
      names.push_back(name);
  }
  std::sort(names.begin(), names.end());

  std::list<SORTED_SCENARIO> found;
  std::string dir = folder;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  for (const std::string& name : names) {
    XScriptParser script;
    // A script that cannot be opened is left out of the list without a message.
    if (!script.OpenScript((dir + name).c_str())) continue;
    SORTED_SCENARIO s;
    copyText(s.file_name, name.c_str());
    const char* title = script.GetScenarioTitle();
    copyText(s.title, title ? title : name.c_str());
    s.difficulty = script.GetDifficulty();
    s.duration = script.GetDuration();
    found.push_back(s);
  }

  std::vector<COMPLETE_SCENARIO> records;
  // Must come after the loop above, since an upgrade needs the complete set of training titles.
  // The result is ignored: without records the scenarios are still listed, as not completed.
  ReadCompleteRecords(&records, training ? &found : nullptr, nullptr);
  // Added in 64 bits and then clamped, so large scores cannot overflow. The total covers all
  // records read, not just those of this folder.
  int64_t sum = 0;
  for (const COMPLETE_SCENARIO& r : records) sum += r.score;
  nSumScore = int(std::clamp<int64_t>(sum, INT_MIN, INT_MAX));

  // The list sort is stable, so entries equal in difficulty, duration and folded title keep the
  // byte order of their file names.
  found.sort([](const SORTED_SCENARIO& a, const SORTED_SCENARIO& b) {
    if (a.difficulty != b.difficulty) return a.difficulty < b.difficulty;
    if (a.duration != b.duration) return a.duration < b.duration;
    return compareFolded(a.title, b.title) < 0;
  });
  // The first record of each title, in file order.
  std::unordered_map<std::string_view, int32_t> scores;
  // The keys are views into the names in records, so that vector must not change while the map is
  // in use. emplace keeps the first entry when a title occurs twice.
  scores.reserve(records.size());
  for (const COMPLETE_SCENARIO& r : records) scores.emplace(r.name, r.score);
  for (SORTED_SCENARIO& s : found) {
    const auto it = scores.find(s.title);
    s.completed = it != scores.end() ? 1 : 0;
    s.score = it != scores.end() ? it->second : 0;
  }
  out->splice(out->end(), found);
}

int XScenarioList::MarkAsCompleted(const char* path, float lostRatio, int turn,
                                   const char* campaignTitle, bool training) {
  std::string title;
  bool campaign = false;
  int standard = 0, turnsStandard = 100;
  float ratioStandard = 0.5f;
  {
    XScriptParser script;
    if (!path || !script.OpenScript(path)) {
      QN_assert_failed("0", "Original_Source/cpp/scenarioctrl", 237);
    } else {
      const char* t = script.GetScenarioTitle();
      // Copied because the parser ends with this block. The cut at 255 bytes matches the name
      // field of a record, so a long title still compares equal to its stored form.
      title = t ? std::string(t, strnlen(t, 255)) : "";
      campaign = script.GetScriptType() == SCT_MISSION;
      if (!campaign) {
        ratioStandard = script.GetScoreLostRatio();
        turnsStandard = script.GetScoreTurnsNumber();
        standard = script.GetScoreStandard();
      }
    }
  }

  std::vector<COMPLETE_SCENARIO> records;
  std::error_code ec;
  if (std::filesystem::exists(kCompleteFile, ec)) {
    std::list<SORTED_SCENARIO> trainingList;
    // Supplies the training titles for an upgrade. This call also reads "complete.bin" itself and
    // sets nSumScore, from the state before this win.
    GetSortedList(const_cast<char*>(kTrainFolder), &trainingList, false);
    if (!ReadCompleteRecords(&records, &trainingList, nullptr)) records.clear();
  }

  int score = 0;
  if (!campaign) {
    score = ComputeScore(standard, ratioStandard, turnsStandard, aiLevelSetting(), turn, lostRatio);
    XSmartLog::WriteDebug("===============================================");
    XSmartLog::WriteDebug("SCORE: turns[%d], ratio[%f]", turn + 1, double(lostRatio));
    // The two factors are worked out again for the log only; the score above does not depend on
    // them.
    const float p =
        float(std::sqrt(double(float(std::max(turnsStandard, 0)) / float(std::max(turn + 1, 1)))));
    const float q = ratioStandard > 0.0f
                        ? float(std::sqrt(double(std::max(lostRatio, 0.0f) / ratioStandard)))
                        : 0.0f;
    XSmartLog::WriteDebug("SCORE: turns %f%%", double(p * 100.0f));
    XSmartLog::WriteDebug("SCORE: ration %f%%", double(q * 100.0f));
    XSmartLog::WriteDebug("SCORE overall: %d", score);
    XSmartLog::WriteDebug("===============================================");
  }

  int64_t sum = 0;
  bool changed = false;
  COMPLETE_SCENARIO* found = nullptr;
  for (COMPLETE_SCENARIO& r : records) {
    // Missions won within a campaign carry its title in their campaign field; scores of 60 and 80
    // there add up to 140 for the campaign.
    if (campaign && std::strcmp(r.campaign, title.c_str()) == 0) sum += r.score;
    if (found || std::strcmp(r.name, title.c_str()) != 0) continue;
    // Points into the vector, which stays valid because a record is appended further down only
    // when none was found.
    found = &r;
    // A win inside a campaign replaces the stored score even when the new one is lower.
    if (campaignTitle) {
      r.score = score;
      changed = true;
      break;
    }
    // A campaign goes on through the list, as later records may still add to its sum; a finished
    // training record is left unchanged.
    if (campaign || training) continue;
    // Outside a campaign the best score is kept: a stored 60 survives a new 45.
    if (score > r.score) {
      r.score = score;
      changed = true;
    }
    break;
  }
  const int campaignSum = int(std::clamp<int64_t>(sum, INT_MIN, INT_MAX));
  if (campaign && found && campaignSum > found->score) {
    found->score = campaignSum;
    changed = true;
  }
  if (!found) {
    COMPLETE_SCENARIO r;
    copyText(r.name, title.c_str());
    copyText(r.campaign, campaignTitle);
    // A training record stores 0; Refresh shows it by its completed flag instead of its score.
    r.score = training ? 0 : campaign ? campaignSum : score;
    records.push_back(r);
    changed = true;
  }
  if (changed && !WriteCompleteRecords(records, nullptr)) return 0;
  // The score of this game, even when a better one stays on record.
  return campaign ? campaignSum : score;
}

// ---- The list control --------------------------------------------------------

XScenarioList::XScenarioList(const char* folderName, ItemCallback onSelect, ItemCallback onActivate,
                             int height, bool flag1, bool flag2)
    : XSimpleListCtrl(WIDTH, height, true) {
  // Both callbacks must be set before Refresh, which hands mOnActivate to the items it creates.
  mOnSelect = onSelect;
  mOnActivate = onActivate;
  Refresh(folderName, flag1, flag2);
}

XScenarioList::~XScenarioList() = default;

void XScenarioList::Refresh(const char* folderName, bool flag1, bool) {
  KillAllItems();
  ScrollCallBack(0);
  // Cleared before folderName is read, so a caller must not pass this list's own folder member.
  folder[0] = 0;
  if (!folderName) {
    CreateChilds();
    return;
  }
  copyText(folder, folderName);
  const bool training = std::strstr(folder, "/train/") != nullptr;
  std::list<SORTED_SCENARIO> list;
  GetSortedList(folder, &list, flag1);
  int count = 0;
  for (const SORTED_SCENARIO& s : list) {
    // A score of 0 means no badge to the item. The marker gives completed training entries one
    // although their record holds 0.
    int score = !s.completed ? 0 : training ? kTrainingScoreMarker : s.score;
    auto* item = new XScenarioItem(s.file_name, s.title, score, s.difficulty, s.duration);
    item->mOnActivate = mOnActivate;
    AddItem(item);
    if (mScrollBar) mScrollBar->SetupScrollBar(count, mFirstVisible, 1);
    ++count;
  }
  CreateChilds();
}

void XScenarioList::SelectDefault() {
  if (!mItems.empty()) SelectItem(0);
}

void XScenarioList::SelectScenarioByName(const char* fileName) {
  FindItem(fileName ? fileName : "");
  FitSelectionToScreen();
}

// ---- An entry ------------------------------------------------------------------

XScenarioItem::XScenarioItem(const char* fileName, const char* title, int score, int difficulty_,
                             int duration_)
    : XLocalCtrlItem("mb_std_item"), duration(duration_), difficulty(difficulty_) {
  copyText(file_name, fileName);
  // The drawn entry is logged under its table key and its file name.
  mRectLog = XButtonRectLog((std::string("mb_std_item:") + file_name).c_str());
  mTitleText = title ? title : "";
  mTitle = CreateString(mTitleText.c_str(), font10);
  // A badge moves the title from 7 to 30 in onDraw, so less width is left: 30 + 120 = 150 against
  // 7 + 144 = 151. These numbers belong together.
  const int limit = score != 0 ? TITLE_WIDTH_WITH_BADGE : TITLE_WIDTH;
  if (mTitle && mTitle->textWidth() > limit) {
    std::string shown = mTitleText;
    while (shown.size() > 1 && mTitle->measure(shown.c_str()) > limit) {
      // Removes one character and turns the new last one into the mark, so "abcdef" becomes
      // "abcd~", then "abc~". The loop stops at one character even if that is still too wide.
      shown.pop_back();
      shown.back() = '~';
    }
    mTitle->setText(shown.c_str());
    // Takes the full title, so it has to run before mTitleText is overwritten with the shortened
    // one.
    SetToolTip(mTitleText.c_str());
    mTitleText = shown;
  }
  if (score != 0) {
    char tip[64];
    // The marker is not a real score, so the tip shows 0 while the badge still gets the highest
    // star number.
    std::snprintf(tip, sizeof tip, "Score: %d", score == kTrainingScoreMarker ? 0 : score);
    auto* badge = new XIcon(BadgeImage(GetStarNo(score)), tip);
    Add(badge, false);
    badge->MoveTo(mLeft + 2, mTop + 1);
    has_badge = 1;
  }
}

void XScenarioItem::CopyFileName(const XScenarioItem* item, char* field, size_t size) {
  std::memset(field, 0, size);
  if (!item) return;
  const size_t length = strnlen(item->file_name, sizeof item->file_name);
  // Strictly less, which leaves room for the zero from the memset: a field of 256 bytes takes a
  // name of 255 but not of 256.
  if (length < size) std::memcpy(field, item->file_name, length);
}

// Negative scores also give 0. The 25 of an upgraded old record gives 1, the training marker 4.
int XScenarioItem::GetStarNo(int score) {
  if (score < 25) return 0;
  if (score < 50) return 1;
  if (score < 75) return 2;
  if (score < 100) return 3;
  return 4;
}

const char* XScenarioItem::BadgeImage(int stars) {
  static const char* const kImages[] = {"8507.tga", "8508.tga", "8509.tga", "850A.tga", "850B.tga"};
  // The clamp keeps the index inside the five images; its upper limit must follow the length of
  // the array.
  return kImages[std::clamp(stars, 0, 4)];
}

int XScenarioItem::onDraw() {
  // The base entry is drawn first so that the title lies on top of it.
  XLocalCtrlItem::onDraw();
  if (mTitle) {
    // A selected or pressed entry has its title moved by one pixel right and down.
    const int shift = (mSelected || mState == STATE_PRESSED) ? 1 : 0;
    DrawStringRel((has_badge ? 30 : 7) + shift, 9 + shift, mTitle.get(), 0xFFFFFFFF);
  }
  return 1;
}

}  // namespace Windows
