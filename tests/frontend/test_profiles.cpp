// Player profiles on disk: the folder-name rule, create, open, update and
// remove, the password kept in the credential store and never in the file,
// the old cleartext form, and which folders count as profiles.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "frontend/profiles/playerprofile.h"
#include "platform/settings/credentials.h"
#include "settings_env.h"

namespace {

using Windows::P_PROFILE;
using Windows::SafeAlias;
using Windows::XPlayerProfile;
namespace fs = std::filesystem;

// Checks how player profiles are kept in the "save" folder while their passwords go to the
// credential store. The fixture gives every test an empty folder and no open profile. The tests
// then call static functions of XPlayerProfile, whose open record and logged-in name carry over
// from one call to the next, so the order of calls matters. Results are checked in that shared
// state, in the bytes of profile.bin, in the store and in the captured log lines.
class ProfileTest : public testenv::SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    fs::remove_all("save");
    fs::create_directory("save");
    // The open profile is static and would otherwise reach this test from an earlier one.
    XPlayerProfile::CloseProfile();
  }
  // Undoes the setup in reverse, with the base class last.
  void TearDown() override {
    XPlayerProfile::CloseProfile();
    fs::remove_all("save");
    SettingsTest::TearDown();
  }
  // An alias or password that is too long is cut to one byte less than its field. The other fields
  // are fixed, so tests can look for "Name" and "Beta" later.
  static P_PROFILE record(const char* alias, const char* password) {
    P_PROFILE r;
    std::strncpy(r.alias, alias, sizeof r.alias - 1);
    std::strncpy(r.password, password, sizeof r.password - 1);
    std::strcpy(r.name, "Name");
    std::strcpy(r.country, "Beta");
    std::strcpy(r.email, "a@b.c");
    return r;
  }
  // Takes the folder name, not the alias: the file of "a.b" is found under "a_b".
  static std::string fileOf(const char* folder) {
    return testenv::readFile(fs::path("save") / folder / "profile.bin");
  }
  // The password field takes up bytes 64 to 78 of the file. A file shorter than 64 bytes makes
  // substr throw.
  static std::string passwordBytes(const std::string& file) { return file.substr(64, 15); }
};

TEST(SafeAliasTest, ReplacesUnsafeCharactersEverywhere) {
  struct Case {
    const char* alias;
    const char* folder;
  };
  // Each replaced character gives exactly one underscore, so the length is kept: the twelve
  // characters of the third case become twelve underscores. Spaces, hyphens and double quotes pass
  // unchanged.
  const Case cases[] = {
      {"a.b", "a_b"},
      {"a,b", "a_b"},
      {":\\/,*?;'<|.>", "____________"},
      {"Joe -\"x\"_9", "Joe -\"x\"_9"},
      {"..", "__"},
      {".", "_"},
      // Past a byte of 128 or more the rule goes on (no "/.." slips through).
      {"ab\xc3\xa9/..", "ab\xc3\xa9___"},
      {"tab\there", "tab_here"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(SafeAlias(c.alias), c.folder) << c.alias;
    // The result is copied before the second call. Applying the rule twice must change nothing, so
    // a folder name passed in as an alias leads to the same folder.
    std::string once = SafeAlias(c.alias);
    EXPECT_EQ(SafeAlias(once.c_str()), once) << "applied twice: " << c.alias;
  }
}

TEST_F(ProfileTest, CreateOpenUpdateRemove) {
  P_PROFILE r = record("a.b", "s3cret");
  ASSERT_EQ(XPlayerProfile::CreateProfile(&r), 1);
  EXPECT_STREQ(XPlayerProfile::logged_player_name, "a_b");
  EXPECT_STREQ(XPlayerProfile::profile.alias, "a.b");  // the login keeps the alias
  EXPECT_STREQ(XPlayerProfile::profile.password, "s3cret");
  EXPECT_TRUE(fs::is_directory("save/a_b/net"));
  EXPECT_TRUE(fs::is_directory("save/a_b/local"));
  std::string file = fileOf("a_b");
  ASSERT_EQ(file.size(), 367u);
  // The field on disk is all zeros, and the search after it makes sure the password did not end up
  // elsewhere in the file.
  EXPECT_EQ(passwordBytes(file), std::string(15, '\0'));
  EXPECT_EQ(file.find("s3cret"), std::string::npos);

  XPlayerProfile::CloseProfile();
  EXPECT_EQ(XPlayerProfile::OpenProfile("a.b"), 1);
  EXPECT_STREQ(XPlayerProfile::profile.password, "s3cret");  // from the store
  EXPECT_STREQ(XPlayerProfile::profile.country, "Beta");
  // Opening a profile fills the record but does not log the player in: the name cleared by
  // CloseProfile stays empty.
  EXPECT_STREQ(XPlayerProfile::logged_player_name, "");

  // The logged-in name is empty after the open above, so it is set before the update, which then
  // writes to save/a_b.
  XPlayerProfile::SetLoggedPlayerName("a.b");
  ASSERT_EQ(XPlayerProfile::UpdateProfile("New", "changed1", "x@y.z", "Alpha"), 1);
  EXPECT_STREQ(XPlayerProfile::profile.password, "changed1");
  EXPECT_STREQ(XPlayerProfile::profile.name, "New");
  EXPECT_EQ(passwordBytes(fileOf("a_b")), std::string(15, '\0'));
  std::string stored;
  // The store's key is built from the alias as typed, "a.b", and not from the folder name "a_b".
  ASSERT_TRUE(Quarn::CredentialStore::read("tessarch-lobby:a.b", &stored));
  EXPECT_EQ(stored, "changed1");

  XPlayerProfile::RemoveProfile();
  EXPECT_STREQ(XPlayerProfile::profile.alias, "");
  EXPECT_STREQ(XPlayerProfile::logged_player_name, "");
  EXPECT_TRUE(fs::is_directory("save/a_b/net"));     // the folder stays
  EXPECT_FALSE(fs::exists("save/a_b/profile.bin"));  // but is no profile any more
  // Removing the profile also deletes its entry in the store, so no password is left behind for
  // this alias.
  EXPECT_FALSE(Quarn::CredentialStore::read("tessarch-lobby:a.b", &stored));
  EXPECT_EQ(XPlayerProfile::AreThereAnyProfiles(), 0);
  EXPECT_EQ(testenv::takeLines().size(), 0u);  // nothing logged, no password anywhere
}

TEST_F(ProfileTest, RefusedRecordsAndFieldWidths) {
  P_PROFILE noPassword = record("alice", "");
  P_PROFILE noAlias = record("", "pw");
  EXPECT_EQ(XPlayerProfile::CreateProfile(&noPassword), 0);
  EXPECT_EQ(XPlayerProfile::CreateProfile(&noAlias), 0);
  // A refused record leaves nothing on disk, not even its folder.
  EXPECT_FALSE(fs::exists("save/alice"));

  // A full-width alias with no terminator inside its field is cut to 31.
  P_PROFILE full = record("", "pw");
  // Fills the whole field, including the byte for the terminator.
  std::memset(full.alias, 'x', sizeof full.alias);
  ASSERT_EQ(XPlayerProfile::CreateProfile(&full), 1);
  EXPECT_EQ(std::strlen(XPlayerProfile::profile.alias), 31u);
  EXPECT_EQ(std::strlen(XPlayerProfile::logged_player_name), 31u);

  // Two aliases that share a folder: the second overwrites the first.
  P_PROFILE first = record("a.b", "one");
  P_PROFILE second = record("a,b", "two");
  ASSERT_EQ(XPlayerProfile::CreateProfile(&first), 1);
  ASSERT_EQ(XPlayerProfile::CreateProfile(&second), 1);
  // "a.b" and "a,b" both lead to the folder a_b, so asking for the first returns the second's
  // record. Its password is "two", which shows that the lookup follows the alias stored in the
  // file and not the one asked for.
  ASSERT_EQ(XPlayerProfile::OpenProfile("a.b"), 1);
  EXPECT_STREQ(XPlayerProfile::profile.alias, "a,b");
  EXPECT_STREQ(XPlayerProfile::profile.password, "two");
}

TEST_F(ProfileTest, OldCleartextFileIsReadAndRewrittenWithoutIt) {
  P_PROFILE old = record("olduser", "clearpw");
  fs::create_directory("save/olduser");
  // Writes the raw record with the password still in it, going around CreateProfile, which would
  // have blanked that field.
  testenv::writeFile("save/olduser/profile.bin",
                     std::string(reinterpret_cast<const char*>(&old), sizeof old));
  ASSERT_EQ(XPlayerProfile::OpenProfile("olduser"), 1);
  EXPECT_STREQ(XPlayerProfile::profile.password, "clearpw");
  std::string file = fileOf("olduser");
  ASSERT_EQ(file.size(), 367u);
  EXPECT_EQ(passwordBytes(file), std::string(15, '\0'));
  // The first open moved the password out of the file. Closing and opening again shows that it now
  // comes from the store, as the file holds only zeros there.
  XPlayerProfile::CloseProfile();
  ASSERT_EQ(XPlayerProfile::OpenProfile("olduser"), 1);
  EXPECT_STREQ(XPlayerProfile::profile.password, "clearpw");
}

// A damaged credential store: the profile opens without its password, the
// log says it must be entered again, and the next profile made keeps the
// damaged store aside beside any kept before.
TEST_F(ProfileTest, AnUnreadablePasswordIsLoggedAndFlagged) {
  P_PROFILE carol = record("carol", "carolpw");
  ASSERT_EQ(XPlayerProfile::CreateProfile(&carol), 1);
  EXPECT_FALSE(XPlayerProfile::PasswordLost());
  const fs::path store = fs::path(Quarn::CredentialStore::folder()) / "credentials.bin";
  // Two rounds are needed for both backup names: the first damaged store becomes .bad, and the
  // second finds that name taken and becomes .bad.1.
  for (int round = 0; round < 2; ++round) {
    std::string bytes = testenv::readFile(store);
    // Flipping one bit of the last byte is enough to make the store unreadable.
    bytes.back() ^= 1;
    testenv::writeFile(store, bytes);
    // Throws away earlier log lines, so the count below covers only this OpenProfile.
    testenv::takeLines();
    ASSERT_EQ(XPlayerProfile::OpenProfile("carol"), 1);
    EXPECT_STREQ(XPlayerProfile::profile.password, "");
    EXPECT_TRUE(XPlayerProfile::PasswordLost());
    const std::vector<std::string> lines = testenv::takeLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("\"carol\": the saved lobby password cannot be read"),
              std::string::npos)
        << lines[0];
    EXPECT_EQ(lines[0].find("carolpw"), std::string::npos);

    // Creating the profile again sets up a working store and clears the flag, which leaves the
    // next round a good store to damage.
    P_PROFILE again = record("carol", "carolpw");
    ASSERT_EQ(XPlayerProfile::CreateProfile(&again), 1);
    EXPECT_FALSE(XPlayerProfile::PasswordLost());
    EXPECT_STREQ(XPlayerProfile::profile.password, "carolpw");
  }
  EXPECT_TRUE(fs::exists(store.string() + ".bad"));
  EXPECT_TRUE(fs::exists(store.string() + ".bad.1"));
  XPlayerProfile::CloseProfile();
  EXPECT_FALSE(XPlayerProfile::PasswordLost());
}

TEST_F(ProfileTest, ShortMissingOrUnsafeFilesLeaveTheOpenProfile) {
  P_PROFILE r = record("keeper", "pw");
  ASSERT_EQ(XPlayerProfile::CreateProfile(&r), 1);
  fs::create_directory("save/short");
  // 200 bytes is less than the 367 of a full record, so the file is refused instead of being read
  // in part.
  testenv::writeFile("save/short/profile.bin", std::string(200, 'z'));
  EXPECT_EQ(XPlayerProfile::OpenProfile("short"), 0);
  EXPECT_EQ(XPlayerProfile::OpenProfile("nobody"), 0);
  EXPECT_EQ(XPlayerProfile::OpenProfile(""), 0);
  // None of the three failed opens may touch the record that is already open.
  EXPECT_STREQ(XPlayerProfile::profile.alias, "keeper");
  EXPECT_STREQ(XPlayerProfile::profile.name, "Name");

  // A record without terminators is read with every field ended in its width.
  fs::create_directory("save/long");
  testenv::writeFile("save/long/profile.bin", std::string(367, 'q'));
  ASSERT_EQ(XPlayerProfile::OpenProfile("long"), 1);
  // Lengths of 31 and 255 mean fields of 32 and 256 bytes, each with its last byte turned into the
  // terminator.
  EXPECT_EQ(std::strlen(XPlayerProfile::profile.name), 31u);
  EXPECT_EQ(std::strlen(XPlayerProfile::profile.email), 255u);
}

TEST_F(ProfileTest, AreThereAnyProfiles) {
  struct Case {
    const char* folder;
    const char* file;  // null: an empty folder
    int expected;
  };
  // The folder "default" does not count in any mix of case, and the file must be named exactly
  // profile.bin. The single byte written is enough for "player" to count, so the content is not
  // checked.
  const Case cases[] = {
      {"default", "profile.bin", 0}, {"Default", "profile.bin", 0}, {"DEFAULT", "profile.bin", 0},
      {"empty", nullptr, 0},         {"only2", "profile2.bin", 0},  {"player", "profile.bin", 1},
  };
  EXPECT_EQ(XPlayerProfile::AreThereAnyProfiles(), 0);
  for (const Case& c : cases) {
    // The folder is rebuilt for each case, so a profile from an earlier one cannot affect the
    // result.
    fs::remove_all("save");
    fs::create_directories(fs::path("save") / c.folder);
    if (c.file) testenv::writeFile(fs::path("save") / c.folder / c.file, "x");
    EXPECT_EQ(XPlayerProfile::AreThereAnyProfiles(), c.expected) << c.folder;
  }
  fs::remove_all("save");
  EXPECT_EQ(XPlayerProfile::AreThereAnyProfiles(), 0);  // no "./save" at all
}

TEST_F(ProfileTest, IsDefaultIsExact) {
  P_PROFILE def = record("default", Windows::kDefaultProfilePassword);
  ASSERT_EQ(XPlayerProfile::CreateProfile(&def), 1);
  EXPECT_EQ(XPlayerProfile::isDefault(), 1);
  // Here upper and lower case matter, unlike in AreThereAnyProfiles, which skips "Default" as
  // well. This record also has a different password.
  P_PROFILE upper = record("Default", "pw");
  ASSERT_EQ(XPlayerProfile::CreateProfile(&upper), 1);
  EXPECT_EQ(XPlayerProfile::isDefault(), 0);
}

}  // namespace
