// The credential store's file backend: round trips, file modes, no secret in
// the clear, damaged and foreign files, set-aside without hard links, and a
// full store.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/settings/credentials.h"
#include "settings_env.h"

namespace {

using Quarn::CredentialStore;

class CredentialTest : public testenv::SettingsTest {
 public:
  std::filesystem::path storeFile() const { return mRoot / "config/tessarch/credentials.bin"; }
  std::filesystem::path keyFile() const { return mRoot / "config/tessarch/credentials.key"; }

 protected:
  void TearDown() override {
    CredentialStore::setSetAsideCalls({});
    SettingsTest::TearDown();
  }
  // The store's entries as its file holds them.
  CredentialStore::Entries entriesOnDisk() const {
    CredentialStore::Entries entries;
    std::string error;
    EXPECT_TRUE(CredentialStore::decodeFile(testenv::readFile(storeFile()),
                                            testenv::readFile(keyFile()), &entries, &error))
        << error;
    return entries;
  }
};

// A call of the set-aside seam that fails with the error.
std::function<int(const char*, const char*)> failing(int error, int* calls) {
  return [error, calls](const char*, const char*) {
    ++*calls;
    errno = error;
    return -1;
  };
}

int fileMode(const std::filesystem::path& p) {
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return -1;
  return int(st.st_mode & 0777);
}

TEST_F(CredentialTest, StoreReadReplaceRemove) {
  std::string secret, error;
  EXPECT_FALSE(CredentialStore::read("tessarch:alice", &secret, &error));
  EXPECT_EQ(error, "");  // no entry is no error
  ASSERT_TRUE(CredentialStore::store("tessarch:alice", "hunter2pass", &error)) << error;
  ASSERT_TRUE(CredentialStore::store("tessarch:bob", "b0bsecret", &error)) << error;
  ASSERT_TRUE(CredentialStore::read("tessarch:alice", &secret, &error));
  EXPECT_EQ(secret, "hunter2pass");
  ASSERT_TRUE(CredentialStore::store("tessarch:alice", "newer", &error));
  ASSERT_TRUE(CredentialStore::read("tessarch:alice", &secret));
  EXPECT_EQ(secret, "newer");
  ASSERT_TRUE(CredentialStore::remove("tessarch:alice", &error)) << error;
  EXPECT_FALSE(CredentialStore::read("tessarch:alice", &secret));
  ASSERT_TRUE(CredentialStore::read("tessarch:bob", &secret));
  EXPECT_EQ(secret, "b0bsecret");
  EXPECT_TRUE(CredentialStore::remove("tessarch:nobody"));
  EXPECT_FALSE(CredentialStore::store("", "x", &error));
  EXPECT_FALSE(CredentialStore::store(std::string(256, 'n').c_str(), "x"));
}

TEST_F(CredentialTest, FilesAre0600AndHoldNoSecretInTheClear) {
  ASSERT_TRUE(CredentialStore::store("tessarch:carol", "PlainPassword123"));
  EXPECT_EQ(fileMode(storeFile()), 0600);
  EXPECT_EQ(fileMode(keyFile()), 0600);
  std::string bytes = testenv::readFile(storeFile());
  EXPECT_EQ(bytes.find("PlainPassword123"), std::string::npos);
  EXPECT_EQ(bytes.find("carol"), std::string::npos);
  EXPECT_EQ(testenv::takeLines().size(), 0u);  // nothing logged, least of all the secret
}

// Every kind of damage: reading says why, the next store sets the unreadable
// files aside under a name of their own (never over one set aside before),
// says so in the log, and begins anew; no secret is ever in the clear.
TEST_F(CredentialTest, DamageIsReportedAndEachDamagedStoreIsKeptAside) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    std::function<void(CredentialTest&)> damage;
    const char* readError;
    bool keyAside = false;
  };
  const Case cases[] = {
      {.what = "a flipped bit",
       .damage =
           [](CredentialTest& t) {
             std::string bytes = testenv::readFile(t.storeFile());
             bytes[bytes.size() / 2] ^= 0x10;
             testenv::writeFile(t.storeFile(), bytes);
           },
       .readError = "damaged"},
      {.what = "a lost key",
       .damage = [](CredentialTest& t) { fs::remove(t.keyFile()); },
       .readError = "no key"},
      {.what = "a key of the wrong size",
       .damage =
           [](CredentialTest& t) {
             testenv::writeFile(t.keyFile(), testenv::readFile(t.keyFile()) + "\n");
           },
       .readError = "wrong size",
       .keyAside = true},
  };
  for (const Case& c : cases) {
    fs::remove_all(storeFile().parent_path());
    std::vector<std::string> kept;  // the store files set aside so far
    for (int round = 0; round < 3; ++round) {
      const std::string secret = "Secret" + std::to_string(round) + "Word";
      std::string got, error;
      ASSERT_TRUE(CredentialStore::store("tessarch:dave", secret, &error)) << c.what << error;
      kept.push_back(testenv::readFile(storeFile()));
      c.damage(*this);
      testenv::takeLines();
      EXPECT_FALSE(CredentialStore::read("tessarch:dave", &got, &error)) << c.what;
      EXPECT_NE(error.find(c.readError), std::string::npos) << c.what << ": " << error;

      ASSERT_TRUE(CredentialStore::store("tessarch:erin", "pw", &error)) << c.what << error;
      const std::vector<std::string> lines = testenv::takeLines();
      ASSERT_EQ(lines.size(), 1u) << c.what;
      EXPECT_NE(lines[0].find("must be entered again"), std::string::npos) << lines[0];
      EXPECT_EQ(lines[0].find(secret), std::string::npos);
      ASSERT_TRUE(CredentialStore::read("tessarch:erin", &got, &error)) << c.what << error;
      EXPECT_FALSE(CredentialStore::read("tessarch:dave", &got, &error)) << c.what;
      // Every store set aside so far is still there, unchanged but for the
      // damage that made it unreadable.
      for (size_t i = 0; i < kept.size(); ++i) {
        const std::string aside =
            storeFile().string() + ".bad" + (i ? "." + std::to_string(i) : "");
        ASSERT_TRUE(fs::exists(aside)) << c.what << " " << aside;
        EXPECT_EQ(testenv::readFile(aside).size(), kept[i].size()) << c.what;
      }
      EXPECT_EQ(
          fs::exists(keyFile().string() + ".bad" + (round ? "." + std::to_string(round) : "")),
          c.keyAside)
          << c.what;
      for (const auto& entry : fs::directory_iterator(storeFile().parent_path())) {
        const std::string bytes = testenv::readFile(entry.path());
        EXPECT_EQ(bytes.find(secret), std::string::npos) << entry.path();
        EXPECT_EQ(bytes.find("dave"), std::string::npos) << entry.path();
      }
    }
  }
}

// With every set-aside name taken, a damaged store is left as it is and
// nothing is stored.
TEST_F(CredentialTest, WhenNoSetAsideNameIsFreeNothingIsOverwritten) {
  ASSERT_TRUE(CredentialStore::store("tessarch:dave", "pw1"));
  for (int i = 0; i < CredentialStore::kMaxSetAside; ++i) {
    std::string name = storeFile().string() + ".bad";
    if (i) name.append(".").append(std::to_string(i));
    testenv::writeFile(name, "kept " + std::to_string(i));
  }
  std::string bytes = testenv::readFile(storeFile());
  bytes.back() ^= 1;
  testenv::writeFile(storeFile(), bytes);
  std::string error;
  EXPECT_FALSE(CredentialStore::store("tessarch:erin", "pw2", &error));
  EXPECT_NE(error.find("every .bad name is taken"), std::string::npos) << error;
  EXPECT_EQ(testenv::readFile(storeFile()), bytes);
  EXPECT_EQ(testenv::readFile(storeFile().string() + ".bad.7"), "kept 7");
  EXPECT_FALSE(std::filesystem::exists(storeFile().string() + ".bad." +
                                       std::to_string(CredentialStore::kMaxSetAside)));
}

// Where the file system has no hard links, a damaged store still goes aside
// under a free name, never over an earlier one: by a rename that refuses a
// taken name, or, without that either, over an empty file that first takes
// the name. When every way fails, nothing changes and the error says why.
TEST_F(CredentialTest, DamagedStoreGoesAsideWithoutHardLinks) {
  struct Case {
    const char* what;
    int renameError = 0;  // how the rename refusing a taken name fails; 0: the system's
    bool stored = true;
    const char* error = "";
  };
  const Case cases[] = {
      {.what = "a rename that refuses a taken name"},
      {.what = "no such rename either", .renameError = EINVAL},
      {.what = "every way fails",
       .renameError = EACCES,
       .stored = false,
       .error = "Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(storeFile().parent_path());
    CredentialStore::setSetAsideCalls({});
    ASSERT_TRUE(CredentialStore::store("tessarch:dave", "pw1"));
    std::string damaged = testenv::readFile(storeFile());
    damaged.back() ^= 1;
    testenv::writeFile(storeFile(), damaged);
    testenv::writeFile(storeFile().string() + ".bad", "set aside before");
    int links = 0, renames = 0;
    CredentialStore::setSetAsideCalls(
        {.link = failing(EPERM, &links),
         .renameNoReplace = c.renameError ? failing(c.renameError, &renames) : nullptr});
    testenv::takeLines();
    std::string error;
    EXPECT_EQ(CredentialStore::store("tessarch:erin", "pw2", &error), c.stored) << error;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_GE(links, 1);
    EXPECT_EQ(renames > 0, c.renameError != 0);
    EXPECT_EQ(testenv::readFile(storeFile().string() + ".bad"), "set aside before");
    if (c.stored) {
      EXPECT_EQ(testenv::readFile(storeFile().string() + ".bad.1"), damaged);
      EXPECT_EQ(entriesOnDisk(), (CredentialStore::Entries{{"tessarch:erin", "pw2"}}));
      const std::vector<std::string> lines = testenv::takeLines();
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_NE(lines[0].find(".bad.1"), std::string::npos) << lines[0];
    } else {
      EXPECT_EQ(testenv::readFile(storeFile()), damaged);
      EXPECT_FALSE(std::filesystem::exists(storeFile().string() + ".bad.1"));
    }
  }
}

// A store of kMaxEntries names refuses a new one, says why and stays
// readable whole; a known name still takes a new secret, and a removal makes
// room again.
TEST_F(CredentialTest, AFullStoreRefusesANewNameAndKeepsEveryEntry) {
  ASSERT_TRUE(CredentialStore::store("tessarch:first", "pw"));
  CredentialStore::Entries entries;
  for (size_t i = 0; entries.size() < CredentialStore::kMaxEntries - 1; ++i)
    entries["tessarch:player" + std::to_string(i)] = "secret" + std::to_string(i);
  testenv::writeFile(storeFile(),
                     CredentialStore::encodeFile(entries, testenv::readFile(keyFile()),
                                                 std::string(CredentialStore::kNonceBytes, 'n')));
  std::string error;
  ASSERT_TRUE(CredentialStore::store("tessarch:last", "lastpw", &error)) << error;
  entries["tessarch:last"] = "lastpw";
  ASSERT_EQ(entries.size(), CredentialStore::kMaxEntries);
  const std::string full = testenv::readFile(storeFile());

  EXPECT_FALSE(CredentialStore::store("tessarch:one-more", "pw", &error));
  EXPECT_NE(error.find("credential store full"), std::string::npos) << error;
  EXPECT_NE(error.find(std::to_string(CredentialStore::kMaxEntries)), std::string::npos) << error;
  EXPECT_EQ(testenv::readFile(storeFile()), full);
  EXPECT_EQ(entriesOnDisk(), entries);
  std::string secret;
  ASSERT_TRUE(CredentialStore::read("tessarch:player0", &secret, &error)) << error;
  EXPECT_EQ(secret, "secret0");
  EXPECT_FALSE(CredentialStore::read("tessarch:one-more", &secret, &error));
  EXPECT_EQ(error, "");

  ASSERT_TRUE(CredentialStore::store("tessarch:last", "changed", &error)) << error;
  ASSERT_TRUE(CredentialStore::remove("tessarch:player7", &error)) << error;
  ASSERT_TRUE(CredentialStore::store("tessarch:one-more", "pw", &error)) << error;
  entries.erase("tessarch:player7");
  entries["tessarch:last"] = "changed";
  entries["tessarch:one-more"] = "pw";
  EXPECT_EQ(entriesOnDisk(), entries);
  EXPECT_FALSE(std::filesystem::exists(storeFile().string() + ".bad"));
}

TEST(CredentialFileTest, DecodeRefusesBadFiles) {
  const std::string key(CredentialStore::kKeyBytes, 'k');
  const std::string nonce(CredentialStore::kNonceBytes, 'n');
  const std::string good = CredentialStore::encodeFile({{"a", "1"}, {"b", "22"}}, key, nonce);
  CredentialStore::Entries entries;
  std::string error;
  ASSERT_TRUE(CredentialStore::decodeFile(good, key, &entries, &error)) << error;
  EXPECT_EQ(entries, (CredentialStore::Entries{{"a", "1"}, {"b", "22"}}));

  struct Case {
    const char* what;
    std::string bytes;
    std::string key;
  };
  std::string flipped = good;
  flipped.back() ^= 1;
  const Case cases[] = {
      {.what = "empty", .bytes = "", .key = key},
      {.what = "cut", .bytes = good.substr(0, good.size() - 1), .key = key},
      {.what = "magic", .bytes = "XCRD" + good.substr(4), .key = key},
      {.what = "other key", .bytes = good, .key = std::string(CredentialStore::kKeyBytes, 'x')},
      {.what = "flipped", .bytes = flipped, .key = key},
      {.what = "trailing", .bytes = good + "z", .key = key},
  };
  for (const Case& c : cases) {
    entries = {{"keep", "me"}};
    EXPECT_FALSE(CredentialStore::decodeFile(c.bytes, c.key, &entries, &error)) << c.what;
    EXPECT_EQ(entries.size(), 1u) << c.what;  // a refused file changes nothing
  }
}

}  // namespace
