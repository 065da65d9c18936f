// Typed settings through the private-profile calls.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/settings/prefs.h"
#include "platform/settings/profile.h"
#include "settings_env.h"

namespace {

using Profile = Windows::enVelkorProfile;

// Writes ints, floats and strings through Profile and checks them twice: through its typed getters
// and as the raw text that Prefs holds. In the store a section is named after its file, so "Sound"
// becomes "settings.ini#Sound" or "music.ini#Sound" depending on which file is current. That
// choice is static state shared by the tests, so teardown puts it back to the settings file before
// the base fixture cleans up, even when a fatal assertion ended a test early.
class ProfileTest : public testenv::SettingsTest {
 protected:
  void TearDown() override {
    Profile::SwitchIniToSettings();
    testenv::SettingsTest::TearDown();
  }

  // The text the store holds under section/key (no defaults layer).
  std::string stored(const char* section, const char* key) {
    std::string out;
    // A nonzero result means the lookup failed, which is kept apart from a key that exists with
    // empty text.
    if (Quarn::Prefs::instance()->get(section, key, &out, "<missing>", false) != 0)
      return "<missing>";
    return out;
  }
};

TEST_F(ProfileTest, IntsLandInTheSettingsFileSections) {
  EXPECT_EQ(Profile::GetInt("Graphix", "SkipAll", 0), 0);
  EXPECT_EQ(Profile::WriteInt("Graphix", "SkipAll", 1), 1);
  EXPECT_EQ(Profile::GetInt("Graphix", "SkipAll", 0), 1);
  EXPECT_EQ(stored("settings.ini#Graphix", "SkipAll"), "1");
  // The bits of the unsigned value are printed as a signed int.
  EXPECT_EQ(Profile::WriteInt("Graphix", "All", 4294967295u), 1);
  EXPECT_EQ(stored("settings.ini#Graphix", "All"), "-1");
  EXPECT_EQ(Profile::GetInt("Graphix", "All", 0), -1);
}

TEST_F(ProfileTest, FloatsArePrintedWithSixDecimals) {
  EXPECT_EQ(Profile::WriteFloat("Sound", "Gain", 0.5f), 1);
  EXPECT_EQ(stored("settings.ini#Sound", "Gain"), "0.500000");
  EXPECT_EQ(Profile::GetFloat("Sound", "Gain", 1.0f), 0.5f);
  // Missing keys give the default as "%f" printed it.
  EXPECT_FLOAT_EQ(Profile::GetFloat("Sound", "Missing", 0.1f), 0.1f);
  // 1e-7 printed with six decimals is "0.000000", so the default itself comes back as 0, while
  // -2.25 passes through "-2.250000" unchanged.
  EXPECT_EQ(Profile::GetFloat("Sound", "Missing", 1e-7f), 0.0f);
  EXPECT_EQ(Profile::GetFloat("Sound", "Missing", -2.25f), -2.25f);
  // Stored text follows the C rules.
  struct Case {
    const char* text;
    float value;
  };
  // Reading stops at the first character that is not part of a number, so "2.5abc" gives 2.5. Text
  // without a leading number, even empty text, gives 0 and not the default of 9, because the key
  // exists.
  const Case cases[] = {{"2.5abc", 2.5f}, {"abc", 0.0f}, {"-0.75", -0.75f}, {"", 0.0f}};
  for (const auto& c : cases) {
    ASSERT_EQ(Profile::WriteString("Sound", "Text", c.text), 1);
    EXPECT_EQ(Profile::GetFloat("Sound", "Text", 9.0f), c.value) << c.text;
  }
  EXPECT_EQ(Profile::GetInt("Sound", "Gain", 7), 0);  // "0.500000" reads as 0
}

TEST_F(ProfileTest, StringsAndTheMusicSwitch) {
  // The same section and key get different text in each file, so a read from the wrong one shows
  // up.
  ASSERT_EQ(Profile::WriteString("music", "Playlist", "settings-list"), 1);
  Profile::SwitchIniToMusic();
  EXPECT_EQ(Profile::nWhatINIDealWith, 0);
  EXPECT_STREQ(Profile::GetIniFilePath(), "./music.ini");
  ASSERT_EQ(Profile::WriteString("music", "Playlist", "music-list"), 1);
  char buffer[64];
  EXPECT_EQ(Profile::GetString("music", "Playlist", "", buffer, sizeof buffer), 10u);
  EXPECT_STREQ(buffer, "music-list");
  Profile::SwitchIniToSettings();
  EXPECT_EQ(Profile::nWhatINIDealWith, 1);
  EXPECT_STREQ(Profile::GetIniFilePath(), "./settings.ini");
  EXPECT_EQ(Profile::GetString("music", "Playlist", "", buffer, sizeof buffer), 13u);
  EXPECT_STREQ(buffer, "settings-list");
  EXPECT_EQ(stored("music.ini#music", "Playlist"), "music-list");
  EXPECT_EQ(stored("settings.ini#music", "Playlist"), "settings-list");

  // A short buffer is cut; the whole length is returned. Missing keys give
  // the default.
  char small[6];
  // Six bytes hold five characters and the NUL, hence "setti", while the result still counts all
  // 13.
  EXPECT_EQ(Profile::GetString("music", "Playlist", "", small, sizeof small), 13u);
  EXPECT_STREQ(small, "setti");
  EXPECT_EQ(Profile::GetString("dialogs", "Missing", "dflt", buffer, sizeof buffer), 4u);
  EXPECT_STREQ(buffer, "dflt");
}

TEST_F(ProfileTest, ValuesSurviveARestartAndComeFromDefaults) {
  // The fallback passed below is 1, so reading 7777 proves that the value came from the defaults
  // file.
  testenv::writeFile(defaultsFile(), testenv::plist("<key>settings.ini#network</key><dict>"
                                                    "<key>Port</key><string>7777</string></dict>"));
  restart();
  EXPECT_EQ(Profile::GetInt("network", "Port", 1), 7777);
  ASSERT_EQ(Profile::WriteInt("ai", "Level", 3), 1);
  restart();
  EXPECT_EQ(Profile::GetInt("ai", "Level", 0), 3);
  EXPECT_EQ(Profile::GetInt("network", "Port", 1), 7777);
}

}  // namespace
