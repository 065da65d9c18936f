// The credential store's file backend: round trips, file modes, no secret in
// the clear, damaged and foreign files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/settings/credentials.h"
#include "settings_env.h"

namespace {

using Quarn::CredentialStore;

class CredentialTest : public testenv::SettingsTest {
 protected:
  std::filesystem::path storeFile() const { return mRoot / "config/tessarch/credentials.bin"; }
  std::filesystem::path keyFile() const { return mRoot / "config/tessarch/credentials.key"; }
};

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

TEST_F(CredentialTest, LostKeyOrDamagedFileIsAnErrorAndANewStoreBegins) {
  ASSERT_TRUE(CredentialStore::store("tessarch:dave", "pw1"));
  std::filesystem::remove(keyFile());
  std::string secret, error;
  EXPECT_FALSE(CredentialStore::read("tessarch:dave", &secret, &error));
  EXPECT_NE(error.find("no key"), std::string::npos) << error;

  ASSERT_TRUE(CredentialStore::store("tessarch:dave", "pw2", &error)) << error;
  EXPECT_TRUE(std::filesystem::exists(storeFile().string() + ".bad"));
  ASSERT_TRUE(CredentialStore::read("tessarch:dave", &secret));
  EXPECT_EQ(secret, "pw2");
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
