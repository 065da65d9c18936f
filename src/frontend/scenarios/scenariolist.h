// Scenario lists and the completion record: the scripts of one scenario
// folder in their order (difficulty, duration, title) joined with
// "complete.bin", the score formula of a won game, and the scrolling list
// whose entries carry a score badge.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "ui/controls/listctrl.h"

namespace Windows {

class XFileStream;
class XUiString;

// One entry of a sorted list (memory only).
struct SORTED_SCENARIO {
  char file_name[512] = {};  // without the folder
  char title[256] = {};      // the script's title, else the file name
  int32_t difficulty = 0;
  int32_t duration = 0;
  int32_t completed = 0;
  int32_t score = 0;
};

// One record of "complete.bin", in the processor's own byte order.
struct COMPLETE_SCENARIO {
  char name[256] = {};      // title of the completed scenario or campaign
  char campaign[256] = {};  // title of the campaign it was won in, or empty
  int32_t score = 0;
  int32_t last = -1;
};

// "complete.bin": "TSCH", "QVLD", version 2, then records of 520 bytes; the
// old form is names of 260 bytes. One file in the working folder.
constexpr char kCompleteFile[] = "complete.bin";
constexpr char kCompleteTag1[4] = {'T', 'S', 'C', 'H'};
constexpr char kCompleteTag2[4] = {'Q', 'V', 'L', 'D'};
constexpr int32_t kCompleteVersion = 2;
constexpr int kCompleteHeaderBytes = 12;
constexpr int kCompleteRecordBytes = 520;
constexpr int kCompleteOldNameBytes = 260;
// The score of an old-form record; training records carry none.
constexpr int kCompleteOldScore = 25;
// Larger files are refused as damaged (about 32,000 records).
constexpr long kCompleteMaxBytes = 16L << 20;
// The score a completed training entry is shown with (the full badge).
constexpr int kTrainingScoreMarker = 7777777;

// The scenario folders.
constexpr char kTrainFolder[] = "./scenarios/train/";
constexpr char kScenarioFolder[] = "./scenarios/";
constexpr char kNetFolder[] = "./scenarios/net/";
constexpr char kCampaignFolder[] = "./scenarios/campaign/";

// The records of "complete.bin" in file order: true when the file was read
// (also when it is missing: then no records). An old-form file is upgraded
// on disk first, with score 0 for a name among the training titles.
bool ReadCompleteRecords(std::vector<COMPLETE_SCENARIO>* records,
                         const std::list<SORTED_SCENARIO>* training, std::string* error);
// Replaces "complete.bin" (header and records) through a temporary file;
// false, the old file kept, when it cannot be written.
bool WriteCompleteRecords(const std::vector<COMPLETE_SCENARIO>& records, std::string* error);
// The score of a won game: standard × level factor × √(turns standard ÷
// turns) × √(ratio ÷ ratio standard), truncated; 0 for a standard or ratio
// standard of 0 or less and for a result that is no number.
int ComputeScore(int standard, float ratioStandard, int turnsStandard, int level, int turns,
                 float ratio);

class XScenarioItem;

class XScenarioList : public XSimpleListCtrl {
 public:
  static constexpr int WIDTH = 176;

  XScenarioList(const char* folder, ItemCallback onSelect, ItemCallback onActivate, int height,
                bool flag1, bool flag2);
  ~XScenarioList() override;
  const char* GetWindowClassName() override { return "XScenarioList"; }

  // Lists the folder anew (null: empties the list).
  void Refresh(const char* folder, bool flag1, bool flag2);
  void SelectDefault();
  // The entry of the file name (exact), else the first; scrolled into view.
  void SelectScenarioByName(const char* fileName);

  // Appends the "*.scn" ("*.msn" for the campaign folder) scripts of the
  // folder in their order, joined with "complete.bin", and sets nSumScore.
  static void GetSortedList(const char* folder, std::list<SORTED_SCENARIO>* out, bool flag);
  // Records a won game; returns its score (the sum for a campaign), 0 when
  // "complete.bin" could not be written.
  static int MarkAsCompleted(const char* path, float lostRatio, int turn, const char* campaignTitle,
                             bool training);

  // Sum of the scores of "complete.bin" at the last listing.
  static int nSumScore;

  char folder[256] = {};
};

class XScenarioItem : public XLocalCtrlItem {
 public:
  static constexpr int TITLE_WIDTH = 144;
  static constexpr int TITLE_WIDTH_WITH_BADGE = 120;

  XScenarioItem(const char* fileName, const char* title, int score, int difficulty, int duration);
  const char* GetWindowClassName() override { return "XScenarioItem"; }
  int onDraw() override;
  const char* GetHashString() override { return file_name; }
  // Stars of a score: 0 below 25, 1 below 50, 2 below 75, 3 up to 99, else 4.
  static int GetStarNo(int score);
  // The badge image of a number of stars.
  static const char* BadgeImage(int stars);
  // Clears the field of `size` bytes and copies the item's file name into it
  // with its zero. No item, or a name too long for the field (cut, it would
  // name another file), leaves the field empty.
  static void CopyFileName(const XScenarioItem* item, char* field, size_t size);

  std::unique_ptr<XUiString> mTitle;
  std::string mTitleText;  // as shown, possibly shortened with "~"
  int32_t duration = 0;
  int32_t difficulty = 0;
  int32_t has_badge = 0;
  char file_name[260] = {};
};

}  // namespace Windows
