// The credential store: the secret service when built with it, else the
// scrambled file pair in the settings folder.
#include "platform/settings/credentials.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/base/files.h"
#include "platform/base/logging.h"
#include "platform/settings/prefs.h"
#include "platform/settings/prefs_io.h"

#ifdef TESSARCH_LIBSECRET
#include <libsecret/secret.h>
#endif

namespace Quarn {

// Keeps named secrets in a cycle of load, change and rewrite. store and remove get the key with
// loadKey, decode the file into a map with loadEntries, change the map and write all of it back
// with saveEntries; read stops after the lookup. loadKey has to come first because the same key
// decodes and encodes. Built with TESSARCH_LIBSECRET, each operation turns to the desktop's
// service before the file. Unusable files are moved aside only on the way through store, so read
// and remove leave them in place. No entries are cached between calls.
QN_FILE_LOGGER(credentialsLog);

namespace {

constexpr size_t kCredentialHeaderBytes = 4 + 4 + CredentialStore::kNonceBytes;
// The 8 covers the CRC and the count, the 4 the two length words of an entry. That makes 24 + 8 +
// 4096 * 1283 = 5255200 bytes, so the largest store encodeFile can make within the limits still
// loads.
constexpr size_t kCredentialFileMaxBytes =
    kCredentialHeaderBytes + 8 +
    CredentialStore::kMaxEntries *
        (4 + CredentialStore::kMaxNameBytes + CredentialStore::kMaxSecretBytes);

// Low byte first whatever the machine's byte order: 0x01020304 goes out as 04 03 02 01.
void putU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void putU16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}

// Reads little-endian words from a byte range, refusing to run past it.
struct CredentialReader {
  // A reference, so the string must outlive the reader. pos never passes bytes.size(), which keeps
  // the unsigned subtractions below from wrapping.
  const std::string& bytes;
  size_t pos = 0;
  bool u32(uint32_t* v) {
    if (bytes.size() - pos < 4) return false;
    *v = 0;
    // The step through uint8_t stops a byte of 0x80 or more from being sign-extended over the
    // higher bits.
    for (int i = 0; i < 4; ++i) *v |= uint32_t(uint8_t(bytes[pos + i])) << (8 * i);
    pos += 4;
    return true;
  }
  // Reads a length word and that many bytes. After a false result pos may already stand behind the
  // length, so the caller must give up rather than read on.
  bool text(std::string* out, size_t cap) {
    if (bytes.size() - pos < 2) return false;
    size_t n = uint8_t(bytes[pos]) | (size_t(uint8_t(bytes[pos + 1])) << 8);
    pos += 2;
    if (n > cap || bytes.size() - pos < n) return false;
    out->assign(bytes, pos, n);
    pos += n;
    return true;
  }
};

// The keystream: splitmix64 seeded from the key and the nonce.
void scramble(std::string& body, const std::string& key, const std::string& nonce) {
  uint64_t state = 0xcbf29ce484222325ull;
  for (char c : key + nonce) state = (state ^ uint8_t(c)) * 0x100000001b3ull;
  uint64_t word = 0;
  for (size_t i = 0; i < body.size(); ++i) {
    if (i % 8 == 0) {
      state += 0x9e3779b97f4a7c15ull;
      uint64_t z = state;
      z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
      z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
      word = z ^ (z >> 31);
    }
    body[i] = static_cast<char>(uint8_t(body[i]) ^ uint8_t(word >> (8 * (i % 8))));
  }
}

bool randomBytes(size_t n, std::string* out, std::string* error) {
  out->assign(n, '\0');
  size_t got = 0;
  while (got < n) {
    // getrandom may deliver fewer bytes than asked or be interrupted by a signal, hence the loop
    // that asks for the rest.
    ssize_t r = getrandom(out->data() + got, n - got, 0);
    if (r < 0) {
      if (errno == EINTR) continue;
      if (error) *error = std::string("no random bytes: ") + std::strerror(errno);
      return false;
    }
    got += size_t(r);
  }
  return true;
}

// The length counts bytes, not characters: 255 pass, 256 do not. The limit also keeps the name
// within encodeFile's 16-bit length word.
bool validName(const char* name, std::string* error) {
  if (name && name[0] && std::strlen(name) <= CredentialStore::kMaxNameBytes) return true;
  if (error) *error = "credential entry name empty or too long";
  return false;
}

CredentialStore::SetAsideCalls gSetAsideCalls;

// renameat2's flag (RENAME_NOREPLACE), where the C library does not name it.
constexpr unsigned kRenameNoReplace = 1;

// Both branches return 0, or -1 with errno set, so moveNoReplace can judge the result the same way
// whichever is built.
int systemRenameNoReplace(const char* from, const char* to) {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 28))
  return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, kRenameNoReplace);
#else
  return static_cast<int>(::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, kRenameNoReplace));
#endif
}

// Moves from to the name to, unless a file has that name (errno EEXIST).
int moveNoReplace(const char* from, const char* to) {
  const auto& calls = gSetAsideCalls;
  // link fails on a taken name instead of replacing it, so check and claim are one step with no
  // gap for another process.
  const int linked = calls.link ? calls.link(from, to) : ::link(from, to);
  if (linked == 0) {
    ::unlink(from);
    return 0;
  }
  // errno stays EEXIST for setAside, which takes it as the sign to try the next name.
  if (errno == EEXIST) return -1;
  // No hard links here: a rename that refuses a taken name.
  const int renamed =
      calls.renameNoReplace ? calls.renameNoReplace(from, to) : systemRenameNoReplace(from, to);
  if (renamed == 0) return 0;
  // These three mean that the kernel or file system cannot do such a rename. Other errors, a taken
  // name among them, go to the caller as they are.
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return -1;
  // Nor that: the name is taken with an empty file of our own, which the
  // rename then replaces.
  const int fd = ::open(to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  // O_EXCL makes open fail with EEXIST on a taken name, the same answer as the two ways above.
  if (fd < 0) return -1;
  ::close(fd);
  if (::rename(from, to) == 0) return 0;
  // Saved because unlink may overwrite errno, and setAside still has to report why the rename
  // failed.
  const int why = errno;
  ::unlink(to);
  errno = why;
  return -1;
}

// Moves a file that cannot be used to the first free name of "<path>.bad",
// "<path>.bad.1" ... "<path>.bad.<kMaxSetAside - 1>", never over an earlier
// one; *aside receives the name. False (and nothing moved) when every name
// is taken or the move fails.
bool setAside(const std::string& path, std::string* aside, std::string* error) {
  for (int i = 0; i < CredentialStore::kMaxSetAside; ++i) {
    *aside = path + ".bad";
    // For credentials.bin the names run credentials.bin.bad, credentials.bin.bad.1 and so on to
    // credentials.bin.bad.99.
    if (i) aside->append(".").append(std::to_string(i));
    if (moveNoReplace(path.c_str(), aside->c_str()) == 0) return true;
    // Only a taken name is worth another try. After the loop, errno EEXIST therefore means that
    // all the names were used up.
    if (errno != EEXIST) break;
  }
  if (error)
    *error = "cannot set the unreadable " + path + " aside (" +
             (errno == EEXIST ? std::string("every .bad name is taken") : std::strerror(errno)) +
             ")";
  return false;
}

// The user's key; created when missing and create is set (a key of the
// wrong size is then set aside first). An empty key with no error: none
// exists yet.
bool loadKey(bool create, std::string* key, std::string* error) {
  std::string dir = CredentialStore::folder();
  if (dir.empty()) {
    if (error) *error = "no settings folder for the credential store";
    return false;
  }
  std::string path = dir + CredentialStore::kKeyFile;
  std::string why;
  FileReadResult r = readWholeFile(path, 4096, key, &why);
  if (r == FileReadResult::Ok && key->size() == CredentialStore::kKeyBytes) return true;
  // A failed read ends here even with create set: a key that exists but cannot be read now must
  // not be replaced, or the store made with it would be lost. Past this point the key is either
  // missing, or of the wrong size with create set.
  if (r == FileReadResult::Failed || (r == FileReadResult::Ok && !create)) {
    if (error)
      *error = r == FileReadResult::Ok ? "credential key " + path + " has the wrong size" : why;
    return false;
  }
  key->assign(key->size(), '\0');
  key->clear();
  if (r == FileReadResult::Ok) {
    // A new key cannot read the old store either: both go aside.
    std::string aside, storeAside;
    if (!setAside(path, &aside, error)) return false;
    const std::string store = dir + CredentialStore::kStoreFile;
    const bool hadStore = ::access(store.c_str(), F_OK) == 0;
    if (hadStore && !setAside(store, &storeAside, error)) return false;
    credentialsLog.error(
        "credential key %s has the wrong size: set aside as %s%s%s; the saved passwords "
        "must be entered again",
        path.c_str(), aside.c_str(), hadStore ? ", its store as " : "", storeAside.c_str());
  }
  // A missing key is no error for read and remove. loadEntries then decides: without a store file
  // there are simply no entries, with one it reports that the key is lacking.
  if (!create) return true;
  if (!makeFolders(dir, 0700, error)) return false;
  if (!randomBytes(CredentialStore::kKeyBytes, key, error)) return false;
  // The key reaches the disk before store writes entries scrambled with it, so a failure here
  // leaves no store without its key.
  return writeFileAtomically(path.c_str(), *key, 0600, error);
}

// The file's entries: empty when there is no file yet.
bool loadEntries(const std::string& key, CredentialStore::Entries* entries, std::string* error) {
  entries->clear();
  std::string path = CredentialStore::folder() + CredentialStore::kStoreFile;
  std::string bytes;
  FileReadResult r = readWholeFile(path, kCredentialFileMaxBytes, &bytes, error);
  // Tested before the key, so that a user who has never stored anything, and has neither file,
  // gets an empty map instead of an error.
  if (r == FileReadResult::Missing) return true;
  if (r == FileReadResult::Failed) return false;
  if (key.empty()) {
    if (error) *error = "credential store " + path + " has no key";
    return false;
  }
  if (!CredentialStore::decodeFile(bytes, key, entries, error)) {
    if (error) *error = "credential store " + path + ": " + *error;
    return false;
  }
  return true;
}

// Draws a new nonce for every save, so that two saves with the same key do not share a keystream.
bool saveEntries(const CredentialStore::Entries& entries, const std::string& key,
                 std::string* error) {
  std::string nonce;
  if (!randomBytes(CredentialStore::kNonceBytes, &nonce, error)) return false;
  std::string path = CredentialStore::folder() + CredentialStore::kStoreFile;
  return writeFileAtomically(path.c_str(), CredentialStore::encodeFile(entries, key, nonce), 0600,
                             error);
}

#ifdef TESSARCH_LIBSECRET
// The one attribute, "entry", is what the store, lookup and clear calls match on; the null pair
// ends the attribute list.
const SecretSchema* credentialSchema() {
  static const SecretSchema schema = {
      "org.tessarch.Credential",
      SECRET_SCHEMA_NONE,
      {{"entry", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr};
  return &schema;
}

// True when the secret service stored it.
bool secretStore(const char* name, const std::string& secret) {
  GError* err = nullptr;
  // The name serves twice, as the label shown to the user and as the "entry" attribute. The last
  // nullptr ends the attribute list and must stay.
  gboolean ok = secret_password_store_sync(credentialSchema(), SECRET_COLLECTION_DEFAULT, name,
                                           secret.c_str(), nullptr, &err, "entry", name, nullptr);
  if (err) g_error_free(err);
  return ok;
}

// True when the service answered (then *found tells whether it had one).
bool secretRead(const char* name, std::string* secret, bool* found) {
  GError* err = nullptr;
  gchar* value =
      secret_password_lookup_sync(credentialSchema(), nullptr, &err, "entry", name, nullptr);
  // A null value alone does not tell a missing entry from a service that failed; err does.
  if (err) {
    g_error_free(err);
    return false;
  }
  *found = value != nullptr;
  if (value) {
    secret->assign(value);
    secret_password_free(value);
  }
  return true;
}

void secretRemove(const char* name) {
  GError* err = nullptr;
  secret_password_clear_sync(credentialSchema(), nullptr, &err, "entry", name, nullptr);
  if (err) g_error_free(err);
}
#endif

}  // namespace

// Handing back the old calls lets a test put them back when done: keep the result, then pass it in
// again.
CredentialStore::SetAsideCalls CredentialStore::setSetAsideCalls(SetAsideCalls calls) {
  return std::exchange(gSetAsideCalls, std::move(calls));
}

std::string CredentialStore::folder() {
  std::string store = Prefs::storePath();
  size_t slash = store.rfind('/');
  // The slash stays on, so callers append a file name directly. A path without a slash, the empty
  // one included, gives "".
  return slash == std::string::npos ? "" : store.substr(0, slash + 1);
}

// The lengths are cast to 16 bits unchecked, so callers must keep to the entry limits, as store
// does. One entry "ab" with secret "xyz" gives 4 + 2 + 2 + 2 + 3 = 13 plain bytes, 17 with the CRC
// and 41 with the header. The header stays unscrambled because decodeFile needs the nonce before
// it can unscramble the rest.
std::string CredentialStore::encodeFile(const Entries& entries, const std::string& key,
                                        const std::string& nonce) {
  std::string plain;
  putU32(plain, uint32_t(entries.size()));
  for (const auto& [name, secret] : entries) {
    putU16(plain, uint16_t(name.size()));
    plain += name;
    putU16(plain, uint16_t(secret.size()));
    plain += secret;
  }
  std::string body;
  putU32(body,
         uint32_t(crc32(0, reinterpret_cast<const Bytef*>(plain.data()), uInt(plain.size()))));
  body += plain;
  scramble(body, key, nonce);
  // kMagic has no terminating zero, so its size must be given.
  std::string out(kMagic, sizeof kMagic);
  putU32(out, kVersion);
  out += nonce;
  return out + body;
}

bool CredentialStore::decodeFile(const std::string& bytes, const std::string& key, Entries* entries,
                                 std::string* error) {
  auto fail = [&](const char* why) {
    if (error) *error = why;
    return false;
  };
  // At least 32 bytes are present from here on, which is why the three u32 results below can go
  // unchecked.
  if (bytes.size() < kCredentialHeaderBytes + 8 || std::memcmp(bytes.data(), kMagic, 4) != 0)
    return fail("not a credential file");
  std::string header(bytes, 4, 4);
  CredentialReader h{header};
  uint32_t version = 0;
  h.u32(&version);
  if (version != kVersion) return fail("unknown credential file version");
  std::string nonce(bytes, 8, kNonceBytes);
  std::string body(bytes, kCredentialHeaderBytes);
  scramble(body, key, nonce);
  CredentialReader r{body};
  uint32_t crc = 0, count = 0;
  r.u32(&crc);
  // Checked before count and lengths are used. A wrong key yields a garbled body and is normally
  // caught here, hence the message naming both causes.
  if (crc !=
      uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()) + 4, uInt(body.size() - 4))))
    return fail("credential file damaged or made with another key");
  r.u32(&count);
  if (count > kMaxEntries) return fail("too many credential entries");
  // Filled apart from *entries, so the caller's map stays as it was when a later entry turns out
  // bad.
  Entries out;
  for (uint32_t i = 0; i < count; ++i) {
    std::string name, secret;
    // An empty name is refused, as store never writes one; an empty secret is valid.
    if (!r.text(&name, kMaxNameBytes) || name.empty() || !r.text(&secret, kMaxSecretBytes))
      return fail("credential entry cut short");
    out[name] = secret;
  }
  if (r.pos != body.size()) return fail("credential file has trailing bytes");
  *entries = std::move(out);
  return true;
}

bool CredentialStore::store(const char* name, const std::string& secret, std::string* error) {
  if (!validName(name, error)) return false;
  // A zero byte is refused because the secret service takes the secret as a C string and would
  // keep only the part before it.
  if (secret.size() > kMaxSecretBytes || secret.find('\0') != std::string::npos) {
    if (error) *error = "credential secret too long or not text";
    return false;
  }
#ifdef TESSARCH_LIBSECRET
  if (secretStore(name, secret)) {
    // The file keeps no stale copy once the service holds the secret.
    std::string key;
    Entries entries;
    // With create off, this cleanup never makes a key, and the file is rewritten only if erase
    // found the name. Its failure is ignored, as the service already holds the secret.
    if (loadKey(false, &key, nullptr) && loadEntries(key, &entries, nullptr) && entries.erase(name))
      saveEntries(entries, key, nullptr);
    return true;
  }
#endif
  std::string key;
  Entries entries;
  if (!loadKey(true, &key, error)) return false;
  std::string why;
  if (!loadEntries(key, &entries, &why)) {
    // A damaged store is kept aside, next to any kept before, and a new one
    // begun.
    std::string aside;
    // Must come before saveEntries, which would otherwise replace the old file.
    if (!setAside(folder() + kStoreFile, &aside, error)) return false;
    credentialsLog.error("%s: set aside as %s; the saved passwords must be entered again",
                         why.c_str(), aside.c_str());
    entries.clear();
  }
  // With 4096 entries a known name can still get a new secret, as the count does not grow. One
  // more name would make a file that decodeFile refuses.
  if (entries.size() >= kMaxEntries && !entries.count(name)) {
    if (error)
      *error = "credential store full: it keeps at most " + std::to_string(kMaxEntries) +
               " entries; remove one to store another";
    return false;
  }
  entries[name] = secret;
  return saveEntries(entries, key, error);
}

bool CredentialStore::read(const char* name, std::string* secret, std::string* error) {
  // Cleared first so that a false result with an empty *error can mean that no such entry exists.
  if (error) error->clear();
  if (!validName(name, error)) return false;
#ifdef TESSARCH_LIBSECRET
  bool found = false;
  // No answer and no entry both lead on to the file, which may hold secrets stored while the
  // service was not answering.
  if (secretRead(name, secret, &found) && found) return true;
#endif
  std::string key;
  Entries entries;
  if (!loadKey(false, &key, error) || !loadEntries(key, &entries, error)) return false;
  auto it = entries.find(name);
  if (it == entries.end()) return false;
  *secret = it->second;
  return true;
}

bool CredentialStore::remove(const char* name, std::string* error) {
  if (!validName(name, error)) return false;
#ifdef TESSARCH_LIBSECRET
  // Both places are cleared, since read would otherwise find the copy left in the file.
  secretRemove(name);
#endif
  std::string key;
  Entries entries;
  if (!loadKey(false, &key, error) || !loadEntries(key, &entries, error)) return false;
  // Nothing was erased, so nothing is written. This also covers a user without key or store, for
  // whom saveEntries would write a file with an empty key.
  if (!entries.erase(name)) return true;
  return saveEntries(entries, key, error);
}

}  // namespace Quarn
