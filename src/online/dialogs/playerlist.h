// The list of registered players of the challenge dialog: its filters, the
// list that makes rows only for the records that fit, and one row (status
// icon, alias, wins, rank).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "online/records/records.h"
#include "ui/controls/listctrl.h"

namespace Windows {

// What the filters of the player list let through.
struct PLAYER_FILTER {
  static constexpr const char* ALL = "All";
  // Most days between a player's last login and the list's storing.
  static constexpr int RECENT_DAYS = 7;

  std::string country = ALL;  // "All", else the exact country text
  bool recentOnly = false;
  int32_t storedDaysAgo = 0;  // whole days since the list was stored
  int64_t now = 0;            // the local clock, seconds since 1970
};
// Whole days from the player's last login to now (cut toward zero).
int32_t DaysSinceLogin(const PLAYER6_RECORD& player, int64_t now);
bool PassesPlayerFilter(const PLAYER6_RECORD& player, const PLAYER_FILTER& filter);

// The status icon of a player: "Icon_red_DND.tga" for 2, "Icon_yellow_busy.tga"
// for 1, else "Icon_green_ready.tga"; its text key "ni_plst00", "ni_plst01"
// or "ni_plst02".
const char* StatusIcon(int32_t status);
const char* StatusKey(int32_t status);
// The rank's name: the text of its key, or the key when the text is empty.
const char* RankName(int32_t rank);

// One row: the player's status icon, alias, wins and rank on the image of
// "chb_listbutton".
class XPlayerInfoItem : public XLocalCtrlItem {
 public:
  static constexpr const char* BUTTON_KEY = "chb_listbutton";

  explicit XPlayerInfoItem(PLAYER6_RECORD* player);
  ~XPlayerInfoItem() override;
  const char* GetWindowClassName() override { return "XPlayerInfoItem"; }
  // The row's own click callback, then the list selects it (mOnPicked).
  int onLeftButtonDown(XPoint* p) override;

  PLAYER6_RECORD mPlayer;
  ItemCallback mOnPicked = makeFunctor(*this, &XCtrlItem::DummyItemSelected);
};

// The player list: the records that passed the filters, in order, shown from
// the first visible one as rows that fit; a scroll bar while some are hidden.
class XSuperList : public XSimpleListCtrl {
 public:
  // Pixels a record counts for the scroll bar's page.
  static constexpr int ROW_STEP = 32;

  XSuperList(int width, int height, bool scrollBar) : XSimpleListCtrl(width, height, scrollBar) {}
  ~XSuperList() override;
  const char* GetWindowClassName() override { return "XSuperList"; }

  // Rows from the first visible record, as many as fit.
  void CreateChilds() override;
  // Drops the rows and records; no selection, scrolled to the top.
  void Clear();
  // Appends a record (no rows are made) and sets the scroll bar up for the
  // new count.
  void AppendRecord(const PLAYER6_RECORD& record);
  // Scrolls the named player (exact alias) to the top and selects that row;
  // nothing when the player is not listed.
  void SelectPlayer(const char* alias);
  // Records the row as the selected one, with its player's alias and status.
  int Select2(XCtrlItem* row);
  // A row was clicked: every row unselected, the alias cleared, the row
  // marked and recorded (Select2).
  int onRowPicked(XCtrlItem* row);
  // The rows shown, top first.
  const std::list<XPtr<XCtrlItem>>& Rows() const { return mVisible; }

  std::vector<PLAYER6_RECORD> mRecords;
  char mSelectedAlias[256] = {};
  int32_t mSelectedStatus = 0;
  PLAYER6_RECORD mSelectedRecord;
};

}  // namespace Windows
