// The protected credential store: secrets (lobby passwords) kept by entry
// name, never in the clear. With TESSARCH_LIBSECRET the desktop's secret
// service keeps them when one answers; otherwise a file in
// $XDG_CONFIG_HOME/tessarch/ holds them, scrambled with a random per-user key
// kept in a second file (both 0600, written atomically). The scrambling only
// stops casual reading: anyone who can read both files can read the secrets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace Quarn {

class CredentialStore {
 public:
  // Bounds of one entry: a name of 1..kMaxNameBytes bytes, a secret of at
  // most kMaxSecretBytes bytes; a file of more than kMaxEntries is refused.
  static constexpr size_t kMaxNameBytes = 255;
  static constexpr size_t kMaxSecretBytes = 1024;
  static constexpr size_t kMaxEntries = 4096;
  // The file backend's files, in the settings folder.
  static constexpr const char* kStoreFile = "credentials.bin";
  static constexpr const char* kKeyFile = "credentials.key";
  static constexpr size_t kKeyBytes = 32;
  // Unreadable files set aside ("<file>.bad", "<file>.bad.1" ...), at most.
  static constexpr int kMaxSetAside = 100;
  static constexpr size_t kNonceBytes = 16;
  // The store file: "TCRD", version (u32 LE), nonce, then the scrambled
  // body; the body is a CRC-32 of the plain entries (u32 LE), the count (u32
  // LE) and per entry its name and secret, each a u16 LE length and bytes.
  static constexpr char kMagic[4] = {'T', 'C', 'R', 'D'};
  static constexpr uint32_t kVersion = 1;

  // Stores the secret under the name, replacing an earlier one. False, with
  // the reason in *error when given, when it was not stored; then nothing
  // changed. A new name beyond kMaxEntries names is refused ("credential
  // store full"), the store kept as it is. A store file that cannot be
  // decoded, and a key file of the wrong size with its store, are moved
  // aside to the first free name of "<file>.bad", "<file>.bad.1" ... (never
  // over an earlier one, not even where the file system has no hard links:
  // see SetAsideCalls; when all kMaxSetAside are taken nothing is stored),
  // with an error line in the log, and a new store begun. The secret is
  // never logged.
  static bool store(const char* name, const std::string& secret, std::string* error = nullptr);
  // The secret under the name: true and *secret filled when there is one;
  // false when there is none or the store cannot be read (the reason in
  // *error when given, empty when there simply is no entry).
  static bool read(const char* name, std::string* secret, std::string* error = nullptr);
  // Deletes the entry; true when none is left (also when there was none).
  static bool remove(const char* name, std::string* error = nullptr);

  // The file backend's folder ("" when no home folder is known).
  static std::string folder();

  // The two ways of moving a file aside without replacing another, for
  // tests that play a file system without them: each returns 0, or -1 with
  // errno set, as link(2) and renameat2(2) with RENAME_NOREPLACE do. The
  // store links the file to its new name and unlinks the old one; where
  // linking fails for any reason but a taken name, it renames refusing to
  // replace; where that is unsupported too, it takes the name with a new
  // empty file of its own and renames over that. An empty field is the
  // system's call.
  struct SetAsideCalls {
    std::function<int(const char* from, const char* to)> link = {};
    std::function<int(const char* from, const char* to)> renameNoReplace = {};
  };
  // Installs the calls; returns those they replace.
  static SetAsideCalls setSetAsideCalls(SetAsideCalls calls);

  // The file backend's encoding, for the fuzz target and tests: decode
  // refuses anything but a well-formed file made with this key.
  using Entries = std::map<std::string, std::string>;
  static std::string encodeFile(const Entries& entries, const std::string& key,
                                const std::string& nonce);
  static bool decodeFile(const std::string& bytes, const std::string& key, Entries* entries,
                         std::string* error);
};

}  // namespace Quarn
