// Fuzzes the credential store's file decoder: any bytes either decode to
// entries within the bounds or are refused with the entries untouched; what
// decodes encodes and decodes again to the same entries.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/settings/credentials.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using Quarn::CredentialStore;
  const std::string key(CredentialStore::kKeyBytes, 'k');
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  CredentialStore::Entries entries{{"keep", "me"}};
  std::string error;
  if (!CredentialStore::decodeFile(bytes, key, &entries, &error)) {
    if (entries.size() != 1 || entries.count("keep") != 1) __builtin_trap();
    return 0;
  }
  for (const auto& [name, secret] : entries)
    if (name.empty() || name.size() > CredentialStore::kMaxNameBytes ||
        secret.size() > CredentialStore::kMaxSecretBytes)
      __builtin_trap();
  const std::string again =
      CredentialStore::encodeFile(entries, key, std::string(CredentialStore::kNonceBytes, 'n'));
  CredentialStore::Entries back;
  if (!CredentialStore::decodeFile(again, key, &back, &error) || back != entries) __builtin_trap();
  return 0;
}
