// The file dialog on real temporary folders: newest first with the newest
// name in the field, the files-only and go-up flags, the joined name, and the
// keys that end it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dialog_env.h"
#include "ui/controls/editctrl.h"
#include "ui/dialogs/filedialog.h"

namespace dialogtest {
namespace {

namespace fs = std::filesystem;
using Windows::KEY_ESCAPE;
using Windows::KEY_RETURN;
using Windows::XFileDialog;

// Checks the dialog against a folder built afresh for each test: three files of falling age and an
// older subfolder, so the expected order follows from write times the test sets itself. The base
// fixture is set up before the folder is made and torn down after it is deleted. The tests read
// the listing through names() and end a dialog with Invalidate or DoModal, not with delete.
class FileDialogTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    // The process id keeps test processes running at the same time out of one another's folder.
    mDir = fs::temp_directory_path() / ("tessarch-filedialog-" + std::to_string(getpid()));
    // A process that had the same id may have left files here, which would join the listing.
    fs::remove_all(mDir);
    fs::create_directories(mDir / "sub");
    const auto now = fs::file_time_type::clock::now();
    int age = 3;
    for (const char* name : {"old.svg", "middle.svg", "new.svg"}) {
      std::ofstream(mDir / name) << name;
      // The ages count down with the loop: old.svg gets 3 hours, middle.svg 2 and new.svg 1. Files
      // written back to back could otherwise share a time and leave their order open.
      fs::last_write_time(mDir / name, now - std::chrono::hours(age--));
    }
    fs::last_write_time(mDir / "sub", now - std::chrono::hours(10));
  }
  void TearDown() override {
    fs::remove_all(mDir);
    DialogTest::TearDown();
  }
  static std::vector<std::string> names(const XFileDialog& d) {
    std::vector<std::string> out;
    for (const auto& e : d.mEntries) out.push_back(e.name);
    return out;
  }
  fs::path mDir;
};

TEST_F(FileDialogTest, NewestFirstAndTheNewestNameInTheField) {
  auto* d = new XFileDialog("*.*", mDir.c_str(), XFileDialog::FILES_ONLY | XFileDialog::EDITABLE);
  EXPECT_EQ(names(*d), (std::vector<std::string>{"new.svg", "middle.svg", "old.svg"}));
  EXPECT_STREQ(d->mName->GetText(), "new.svg");
  EXPECT_EQ(d->GetSelectedFileName(), mDir.string() + "/new.svg");
  d->SetDefaultName("mine");
  EXPECT_EQ(d->GetSelectedFileName(), mDir.string() + "/mine");
  d->Invalidate();
}

TEST_F(FileDialogTest, FoldersShowWithoutFilesOnlyAndGoUpComesFirst) {
  auto* d = new XFileDialog("*.*", mDir.c_str(), XFileDialog::GO_UP);
  EXPECT_EQ(names(*d), (std::vector<std::string>{"..", "new.svg", "middle.svg", "old.svg", "sub"}));
  EXPECT_TRUE(d->mEntries[0].parent);
  EXPECT_TRUE(d->mEntries[4].directory);
  // Selecting the folder lists it (empty), selecting ".." goes back up.
  d->onItemSelected(d->mList->mItems.back().get());
  EXPECT_EQ(d->mFolder, (mDir / "sub").string());
  EXPECT_EQ(names(*d), std::vector<std::string>{".."});
  d->onItemSelected(d->mList->mItems.front().get());
  EXPECT_EQ(d->mFolder, mDir.string());
  d->Invalidate();
}

TEST_F(FileDialogTest, GoingUpTakesEitherSeparator) {
  EXPECT_EQ(XFileDialog::GoUp("/a/b"), "/a");
  EXPECT_EQ(XFileDialog::GoUp("/a"), "/");
  EXPECT_EQ(XFileDialog::GoUp("C:\\games\\save"), "C:\\games");
  // A drive root keeps its separator, as "/" does, while a deeper folder loses it.
  EXPECT_EQ(XFileDialog::GoUp("C:\\games"), "C:\\");
  EXPECT_TRUE(XFileDialog::CanGoUp("/a"));
  EXPECT_FALSE(XFileDialog::CanGoUp("/"));
  EXPECT_FALSE(XFileDialog::CanGoUp("C:\\"));
  EXPECT_TRUE(XFileDialog::CanGoUp("C:\\x\\"));
}

TEST_F(FileDialogTest, EscapeCancelsReturnConfirms) {
  for (const auto& [key, result] : {std::pair{KEY_ESCAPE, 1}, std::pair{KEY_RETURN, 0}}) {
    auto* d = new XFileDialog("*.*", mDir.c_str(), XFileDialog::OPEN_MODE);
    // The init capture copies key, because a structured binding cannot be captured by name in
    // C++17.
    steps({[&, key = key] { press(key); }});
    EXPECT_EQ(d->DoModal(true), result);
  }
  auto* missing = new XFileDialog("*.*", (mDir / "none").c_str(), 0);
  // A folder that does not exist gives an empty list, not a failure.
  EXPECT_TRUE(missing->mEntries.empty());
  missing->Invalidate();
}

}  // namespace
}  // namespace dialogtest
