// The registry calls over the settings store.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/settings/prefs.h"
#include "platform/settings/registry.h"
#include "settings_env.h"

namespace {

using Quarn::PrefValue;
using namespace Windows;  // the registry's names, as Win32 code uses them

class RegistryTest : public testenv::SettingsTest {
 protected:
  void TearDown() override {
    EXPECT_EQ(Quarn::RegistryAddress::openCount(), 0u) << "a test left a key open";
    testenv::SettingsTest::TearDown();
  }

  PrefValue storedRoot(const char* name) {
    PrefValue v;
    Quarn::Prefs::instance()->getValue(name, &v);
    return v;
  }

  static LONG setDword(HKEY key, const char* name, uint32_t value) {
    BYTE bytes[4] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8),
                     static_cast<BYTE>(value >> 16), static_cast<BYTE>(value >> 24)};
    return RegSetValueExA(key, name, 0, REG_DWORD, bytes, 4);
  }
};

TEST_F(RegistryTest, OpenFailsUntilCreated) {
  HKEY key = reinterpret_cast<HKEY>(1);
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, 0, &key), -2020);
  EXPECT_EQ(key, nullptr);

  DWORD disposition = 0;
  ASSERT_EQ(
      RegCreateKeyExA(HKEY_CURRENT_USER, "Software", 0, nullptr, 0, 0, nullptr, &key, &disposition),
      0);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  PrefValue user = storedRoot("RegUser");
  ASSERT_TRUE(user.isDict());
  EXPECT_EQ(user.dict["Software"], PrefValue::makeDict());

  HKEY again = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software", 0, nullptr, 0, 0, nullptr, &again,
                            &disposition),
            0);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  HKEY opened = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, 0, &opened), 0);
  EXPECT_NE(opened, nullptr);

  // A "\" does not split the name into levels.
  HKEY nested = nullptr;
  ASSERT_EQ(RegCreateKeyExA(key, "A\\B", 0, nullptr, 0, 0, nullptr, &nested, &disposition), 0);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  EXPECT_TRUE(storedRoot("RegUser").dict["Software"].dict.count("A\\B"));

  for (HKEY h : {key, again, opened, nested}) EXPECT_EQ(RegCloseKey(h), 0);
}

TEST_F(RegistryTest, ValuesOfEachType) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Game", 0, nullptr, 0, 0, nullptr, &key, nullptr),
            0);
  EXPECT_EQ(setDword(key, "Count", 7), 0);
  const char text[] = "hello";
  EXPECT_EQ(RegSetValueExA(key, "Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), 6), 0);
  const BYTE raw[3] = {1, 0, 255};
  EXPECT_EQ(RegSetValueExA(key, "Raw", 0, REG_BINARY, raw, 3), 0);

  // Number: 4 bytes written, size unchanged, type never written.
  BYTE out[16] = {};
  DWORD size = 4;
  DWORD type = 99;
  EXPECT_EQ(RegQueryValueExA(key, "Count", nullptr, &type, out, &size), 0);
  EXPECT_EQ(out[0] | (out[1] << 8) | (out[2] << 16) | (out[3] << 24), 7);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(type, 99u);
  size = 3;
  EXPECT_EQ(RegQueryValueExA(key, "Count", nullptr, nullptr, out, &size), -2020);

  // Text: length without NUL; the buffer must hold text and NUL.
  size = 0;
  EXPECT_EQ(RegQueryValueExA(key, "Name", nullptr, nullptr, nullptr, &size), 0);
  EXPECT_EQ(size, 5u);
  size = 5;
  EXPECT_EQ(RegQueryValueExA(key, "Name", nullptr, nullptr, out, &size), -2020);
  size = 6;
  EXPECT_EQ(RegQueryValueExA(key, "Name", nullptr, nullptr, out, &size), 0);
  EXPECT_STREQ(reinterpret_cast<char*>(out), "hello");

  // Bytes: count; the buffer must hold them all.
  size = 2;
  EXPECT_EQ(RegQueryValueExA(key, "Raw", nullptr, nullptr, out, &size), -2020);
  size = 16;
  EXPECT_EQ(RegQueryValueExA(key, "Raw", nullptr, nullptr, out, &size), 0);
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(std::memcmp(out, raw, 3), 0);

  // Replacing a value changes its kind.
  EXPECT_EQ(RegSetValueExA(key, "Count", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2), 0);
  size = 0;
  EXPECT_EQ(RegQueryValueExA(key, "Count", nullptr, nullptr, nullptr, &size), 0);
  EXPECT_EQ(size, 1u);

  EXPECT_EQ(RegCloseKey(key), 0);
}

TEST_F(RegistryTest, FailuresGiveMinus2020) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "K", 0, nullptr, 0, 0, nullptr, &key, nullptr), 0);
  HKEY sub = nullptr;
  ASSERT_EQ(RegCreateKeyExA(key, "Sub", 0, nullptr, 0, 0, nullptr, &sub, nullptr), 0);
  BYTE data[8] = {1, 2, 3, 4};
  DWORD size = 8;

  EXPECT_EQ(RegQueryValueExA(key, "missing", nullptr, nullptr, data, &size), -2020);
  EXPECT_EQ(RegQueryValueExA(key, "Sub", nullptr, nullptr, data, &size), -2020);  // a key
  EXPECT_EQ(RegQueryValueExA(key, "x", nullptr, nullptr, data, nullptr), -2020);
  EXPECT_EQ(RegSetValueExA(key, "v", 0, 2, data, 4), -2020);  // REG_EXPAND_SZ
  EXPECT_EQ(RegSetValueExA(key, "v", 0, 7, data, 4), -2020);
  EXPECT_EQ(RegSetValueExA(key, "v", 0, REG_DWORD, data, 3), -2020);
  EXPECT_EQ(RegSetValueExA(key, "v", 0, REG_SZ, nullptr, 4), -2020);

  // One above HKEY_DYN_DATA, and handles that were never opened.
  HKEY bogus = predefinedRegistryKey(0x80000007u);
  HKEY out = reinterpret_cast<HKEY>(1);
  EXPECT_EQ(RegOpenKeyExA(bogus, "K", 0, 0, &out), -2020);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(RegCreateKeyExA(bogus, "K", 0, nullptr, 0, 0, nullptr, &out, nullptr), -2020);
  EXPECT_EQ(setDword(bogus, "v", 1), -2020);
  int notAKey = 0;
  EXPECT_EQ(setDword(reinterpret_cast<HKEY>(&notAKey), "v", 1), -2020);
  EXPECT_EQ(RegCloseKey(reinterpret_cast<HKEY>(&notAKey)), -2020);

  // A value name cannot be opened as a key.
  EXPECT_EQ(setDword(key, "val", 1), 0);
  EXPECT_EQ(RegOpenKeyExA(key, "val", 0, 0, &out), -2020);
  EXPECT_EQ(RegCreateKeyExA(key, "val", 0, nullptr, 0, 0, nullptr, &out, nullptr), -2020);

  // Handles are independent: closing the parent leaves the child usable, and
  // a closed handle is refused instead of being used.
  EXPECT_EQ(RegCloseKey(key), 0);
  EXPECT_EQ(setDword(sub, "inner", 5), 0);
  EXPECT_EQ(RegCloseKey(sub), 0);
  EXPECT_EQ(setDword(sub, "inner", 6), -2020);
  EXPECT_EQ(RegCloseKey(sub), -2020);

  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "K"), 0);  // deletes nothing
  EXPECT_TRUE(storedRoot("RegUser").dict.count("K"));
}

TEST_F(RegistryTest, TreesReachTheDiskOnClose) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, "Tess", 0, nullptr, 0, 0, nullptr, &key, nullptr),
            0);
  ASSERT_EQ(setDword(key, "Level", 3), 0);
  // Not yet written: the store on disk lacks the tree.
  std::string before = testenv::readFile(storeFile());
  EXPECT_EQ(before.find("RegRoot"), std::string::npos);
  EXPECT_EQ(RegCloseKey(key), 0);
  EXPECT_NE(testenv::readFile(storeFile()).find("RegRoot"), std::string::npos);

  // A private-profile write beside it keeps the tree, and both survive a
  // restart.
  ASSERT_EQ(Windows::WritePrivateProfileStringA("s", "k", "v", "./settings.ini"), 1);
  restart();
  ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "Tess", 0, 0, &key), 0);
  BYTE out[4] = {};
  DWORD size = 4;
  EXPECT_EQ(RegQueryValueExA(key, "Level", nullptr, nullptr, out, &size), 0);
  EXPECT_EQ(out[0], 3);
  EXPECT_EQ(RegCloseKey(key), 0);
  // Each root is its own store value.
  PrefValue root = storedRoot("RegRoot");
  EXPECT_EQ(root.dict["Tess"].dict["Level"], PrefValue::makeInteger(3));
  EXPECT_FALSE(storedRoot("RegUser").isDict() && storedRoot("RegUser").dict.count("Tess"));
  EXPECT_EQ(RegCloseKey(HKEY_CLASSES_ROOT), 0);  // root keys stay usable
  ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "Tess", 0, 0, &key), 0);
  EXPECT_EQ(RegCloseKey(key), 0);
}

}  // namespace
