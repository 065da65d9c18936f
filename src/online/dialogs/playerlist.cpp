// The player list of the challenge dialog and its rows.
#include "online/dialogs/playerlist.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "online/base/onlinetime.h"
#include "online/base/session.h"
#include "ui/controls/icon.h"
#include "ui/controls/scrollbar.h"
#include "ui/controls/textctrl.h"

namespace Windows {

namespace {
constexpr int kSecondsPerDay = 86400;
}  // namespace

int32_t DaysSinceLogin(const PLAYER6_RECORD& player, int64_t now) {
  // 190000 seconds give 2 days. A login one hour ahead of now gives 0, not -1, because the
  // division cuts toward zero.
  return static_cast<int32_t>((now - GetStandardTime(player.last_login)) / kSecondsPerDay);
}

bool PassesPlayerFilter(const PLAYER6_RECORD& player, const PLAYER_FILTER& filter) {
  // The field is read up to its size at most, as a country that fills it may have no terminator.
  if (filter.country != PLAYER_FILTER::ALL &&
      filter.country !=
          std::string(player.country, strnlen(player.country, sizeof(player.country))))
    return false;
  if (!filter.recentOnly) return true;
  // Measures the login against the day the list was stored, so an old list does not lose its
  // players merely by ageing. A login 12 days ago in a list stored 6 days ago counts as 6 and
  // passes; 15 days ago counts as 9 and fails.
  const int64_t days = int64_t{DaysSinceLogin(player, filter.now)} - filter.storedDaysAgo;
  return days <= PLAYER_FILTER::RECENT_DAYS;
}

const char* StatusIcon(int32_t status) {
  switch (status) {
    case STATUS_DO_NOT_DISTURB:
      return "Icon_red_DND.tga";
    case STATUS_BUSY:
      return "Icon_yellow_busy.tga";
    default:
      return "Icon_green_ready.tga";
  }
}

// Its cases must stay in step with StatusIcon, since a row shows the two together. An unknown
// status reads as ready in both.
const char* StatusKey(int32_t status) {
  switch (status) {
    case STATUS_DO_NOT_DISTURB:
      return "ni_plst00";
    case STATUS_BUSY:
      return "ni_plst01";
    default:
      return "ni_plst02";
  }
}

const char* RankName(int32_t rank) {
  const char* key = PLAYER_RANK_REC::GetRank(static_cast<PLAYER_RANK>(rank));
  const char* text = Online::LookupText(key);
  return text[0] ? text : key;
}

// ---- XPlayerInfoItem

XPlayerInfoItem::XPlayerInfoItem(PLAYER6_RECORD* player) : XLocalCtrlItem(BUTTON_KEY) {
  // The row keeps its own copy, so it does not depend on the list's vector, whose elements move as
  // records are appended. A null player leaves the record as it starts out.
  if (player) mPlayer = *player;
  auto* icon = new XIcon(StatusIcon(mPlayer.status), Online::LookupText(StatusKey(mPlayer.status)));
  Add(icon, false);
  icon->MoveTo(mLeft + 7, mTop + 8);

  const std::string alias(mPlayer.alias, strnlen(mPlayer.alias, sizeof(mPlayer.alias)));
  // The drawn row is logged under its table key and the player's alias.
  mRectLog = XButtonRectLog((std::string(BUTTON_KEY) + ":" + alias).c_str());
  auto* name = new XTextCtrl(alias.c_str(), 0, font13);
  Add(name, false);
  name->MoveTo(mLeft + 30, mTop + 10);

  char wins[32];
  std::snprintf(wins, sizeof(wins), "%d", mPlayer.wins);
  auto* winsText = new XTextCtrl(wins, 0, font13);
  Add(winsText, false);
  // Aligned by its right end, so numbers of different lengths line up. In a row 400 wide, a text
  // of 20 starts at 280.
  winsText->MoveTo(mLeft + width() - winsText->width() - 100, mTop + 10);

  auto* rank = new XTextCtrl(RankName(mPlayer.rank), 0, font13);
  Add(rank, false);
  rank->MoveTo(mLeft + width() - rank->width() - 2, mTop + 10);
}

XPlayerInfoItem::~XPlayerInfoItem() = default;

int XPlayerInfoItem::onLeftButtonDown(XPoint* p) {
  // The callbacks may rebuild the list and remove this row, so the hold keeps it alive until both
  // have run.
  XPtr<XWin> hold(this);
  XCtrlItem::onLeftButtonDown(p);
  mOnPicked(this);
  return 0;
}

// ---- XSuperList

XSuperList::~XSuperList() = default;

void XSuperList::Clear() {
  for (auto& row : mVisible)
    if (row->mParent) row->Remove();
  mVisible.clear();
  mSelectedItem = nullptr;
  mRecords.clear();
  mFirstVisible = 0;
  mSelectedAlias[0] = '\0';
  mSelectedStatus = 0;
  mScrollBar->SetupScrollBar(0, 0, 1);
  // With the records gone this makes no rows; it takes the scroll bar out and resets its page.
  CreateChilds();
}

// Rows do not appear until CreateChilds runs, so a caller can append a whole batch and build the
// rows once.
void XSuperList::AppendRecord(const PLAYER6_RECORD& record) {
  mRecords.push_back(record);
  mScrollBar->SetupScrollBar(static_cast<int>(mRecords.size()) - 1, mFirstVisible, 1);
}

void XSuperList::CreateChilds() {
  for (auto& row : mVisible)
    if (row->mParent) row->Remove();
  mVisible.clear();
  mSelectedItem = nullptr;
  if (mScrollBar->mParent) mScrollBar->Remove();

  const int count = static_cast<int>(mRecords.size());
  mFirstVisible = std::clamp(mFirstVisible, 0, count);
  // A list that is scrolled down needs the bar even when the remaining rows fit, or the player
  // could not get back to the top.
  mNeedsScrollBar = mFirstVisible > 0 ? 1 : 0;
  const int listHeight = height();
  int i = mFirstVisible;
  for (int used = 0; i < count && used <= listHeight; ++i) {
    auto* row = new XPlayerInfoItem(&mRecords[static_cast<size_t>(i)]);
    // A row's height is known only once it is made, so the first one that does not fit is made,
    // ended and never added. With rows of 32 in a height of 100, three fit (96) and the fourth
    // would reach 128.
    if (used + row->height() > listHeight) {
      mNeedsScrollBar = 1;
      row->Invalidate();
      break;
    }
    row->MoveTo(mLeft, mTop + used + 1);
    row->mRight = row->mLeft + mItemWidth;
    row->mOnPicked = makeFunctor(*this, &XSuperList::onRowPicked);
    // The selected player stays marked while the list scrolls.
    if (mSelectedAlias[0] && std::strcmp(row->mPlayer.alias, mSelectedAlias) == 0) {
      row->Select();
      mSelectedItem = row;
    }
    mVisible.emplace_back(row);
    Add(row, false);
    used += row->height();
  }
  if (i < count) mNeedsScrollBar = 1;

  // The page: records of 32 pixels that fit from the end, the first never
  // counted.
  const int page = std::min(std::max(count - 1, 0), listHeight / ROW_STEP) + 1;
  // With 10 records and a height of 100 the page is min(9, 3) + 1 = 4 and the first argument 7. An
  // empty list gives a page of 1 and 0, the values Clear sets.
  mScrollBar->SetupScrollBar(count - page + 1, mFirstVisible, page);
  mScrollBar->ChangeSize(listHeight);
  if (mScrollBarAllowed && mNeedsScrollBar) {
    Add(mScrollBar.get(), true);
    mScrollBar->MoveTo(mRight - mScrollBar->width() + 1, mTop);
  }
}

void XSuperList::SelectPlayer(const char* alias) {
  if (!alias) return;
  for (size_t i = 0; i < mRecords.size(); ++i) {
    if (std::strcmp(mRecords[i].alias, alias) != 0) continue;
    mFirstVisible = static_cast<int>(i);
    // The rows are rebuilt from the wanted record, so it is the front one. If the list is too low
    // for a single row there is none, and nothing is selected.
    CreateChilds();
    if (mVisible.empty()) return;
    // The hold keeps the row alive in case the selection callback rebuilds the list before
    // onRowPicked uses it.
    XPtr<XCtrlItem> row = mVisible.front();
    row->onSelectThisItem();
    onRowPicked(row.get());
    return;
  }
}

int XSuperList::onRowPicked(XCtrlItem* row) {
  for (auto& r : mVisible) r->Unselect();
  // Cleared first because Select2 fills the alias only for a player row; after any other item it
  // stays empty.
  mSelectedAlias[0] = '\0';
  row->Select();
  return Select2(row);
}

int XSuperList::Select2(XCtrlItem* row) {
  mSelectedItem = row;
  auto* item = dynamic_cast<XPlayerInfoItem*>(row);
  if (!item) return 0;
  // Rows are destroyed on every rebuild, so the choice is kept as copies here. CreateChilds uses
  // the alias to mark the player again when the row comes back into view.
  mSelectedRecord = item->mPlayer;
  std::snprintf(mSelectedAlias, sizeof(mSelectedAlias), "%.*s",
                static_cast<int>(strnlen(item->mPlayer.alias, sizeof(item->mPlayer.alias))),
                item->mPlayer.alias);
  mSelectedStatus = item->mPlayer.status;
  return 0;
}

}  // namespace Windows
