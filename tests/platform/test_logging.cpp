// Loggers: line format, levels from the settings, assertions and the game log.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/logging.h"
#include "platform/settings/prefs.h"
#include "settings_env.h"

namespace {

using testenv::takeLines;
using Lines = std::vector<std::string>;

// Checks which lines a logger lets through and how they read. A test typically puts levels under
// the "logging" section of the store or of the defaults file, drops the lines captured so far with
// takeLines(), logs through a new or reset logger, and compares the captured lines with the exact
// text. The order matters: a logger reads its levels on first use and keeps them until reset().
class LoggingTest : public testenv::SettingsTest {
 protected:
  // Logs one line of every level through a fresh logger and returns that
  // logger's lines (a low "default" level also lets the store report the
  // missing keys it looked up).
  Lines logAllLevels(const char* name, const char* code, int builtIn) {
    Quarn::Logging log(name, code, builtIn);
    // The number in each text is the highest level setting at which the line still shows: level 2
    // gives i2, w3 and e4, level 4 gives e4 alone.
    log.debug("d%d", 1);
    log.info("i%d", 2);
    log.warn("w%d", 3);
    log.error("e%d", 4);
    Lines own;
    for (auto& line : takeLines()) {
      // The brackets and spaces are part of the match, so the whole key must stand between them. A
      // line from the store carries [prefs.cpp] and is left out.
      if (line.find(" [" + log.key() + "] ") != std::string::npos) own.push_back(line);
    }
    return own;
  }
};

TEST(LoggingKey, DerivedFromNameAndCode) {
  struct Case {
    const char* name;
    const char* code;
    const char* key;
  };
  // In these cases a given second argument becomes the key. With null the name decides:
  // com.Brennmoor.Tessarch.game gives the part after its last dot, while memHashingWatcher.cpp
  // stays whole in spite of its dot.
  const Case cases[] = {
      {"code", "prefs.cpp", "prefs.cpp"},
      {"code", "stubs.mm", "stubs.mm"},
      {"code", "gl.h", "gl.h"},
      {"com.Brennmoor.assert", nullptr, "assert"},
      {"com.Brennmoor.Tessarch.game", nullptr, "game"},
      {"CardSettings", "info", "info"},
      {"memHashingWatcher.cpp", nullptr, "memHashingWatcher.cpp"},
      {"plain", nullptr, "plain"},
      {"code", "noext", "noext"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Quarn::loggingKeyFor(c.name, c.code), c.key) << c.name << " / " << c.code;
  }
}

TEST(LoggingBaseName, PointsPastLastSlash) {
  const char* path = "/a/b/file.cpp";
  // Compares addresses, not texts: the result points into the argument. "/a/b/" is 5 characters
  // long, so path + 5 is the 'f'.
  EXPECT_EQ(Quarn::sourceFileBaseName(path), path + 5);
  const char* bare = "file.cpp";
  EXPECT_EQ(Quarn::sourceFileBaseName(bare), bare);
  const char* dir = "a/";
  EXPECT_STREQ(Quarn::sourceFileBaseName(dir), "");
}

TEST_F(LoggingTest, LineFormatAndBuiltInLevels) {
  EXPECT_EQ(logAllLevels("code", "render.cpp", 4), (Lines{"ERROR [render.cpp] e4"}));
  // The card-settings logger is built with level 2.
  EXPECT_EQ(logAllLevels("CardSettings", "info", 2),
            (Lines{"INFO [info] i2", "WARNING [info] w3", "ERROR [info] e4"}));
}

TEST_F(LoggingTest, LevelsFromLoggingSection) {
  struct Case {
    const char* defaultLevel;  // null: key absent
    const char* ownLevel;      // null: key absent
    Lines expected;
  };
  // The logger's own key beats "default", and the built-in 4 counts only when both are absent.
  // Level 2 shows INFO and above; 0, 5, 6 and -1 show nothing.
  const Case cases[] = {
      {nullptr, nullptr, {"ERROR [lvl.cpp] e4"}},
      {"1",
       nullptr,
       {"DEBUG [lvl.cpp] d1", "INFO [lvl.cpp] i2", "WARNING [lvl.cpp] w3", "ERROR [lvl.cpp] e4"}},
      {"1", "5", {}},
      {"4", "2", {"INFO [lvl.cpp] i2", "WARNING [lvl.cpp] w3", "ERROR [lvl.cpp] e4"}},
      {nullptr, "3", {"WARNING [lvl.cpp] w3", "ERROR [lvl.cpp] e4"}},
      {nullptr, "0", {}},
      {nullptr, "6", {}},
      {nullptr, "-1", {}},
      {"5", nullptr, {}},
  };
  for (const auto& c : cases) {
    restart();
    // Levels written by the previous case must not reach this one, so the store file goes before
    // any level is set.
    std::filesystem::remove(storeFile());
    Quarn::Prefs* prefs = Quarn::Prefs::instance();
    if (c.defaultLevel) {
      ASSERT_EQ(prefs->set("logging", "default", c.defaultLevel), 1);
    }
    if (c.ownLevel) {
      ASSERT_EQ(prefs->set("logging", "lvl.cpp", c.ownLevel), 1);
    }
    takeLines();
    EXPECT_EQ(logAllLevels("code", "lvl.cpp", 4), c.expected)
        << "default=" << (c.defaultLevel ? c.defaultLevel : "-")
        << " own=" << (c.ownLevel ? c.ownLevel : "-");
  }
}

TEST_F(LoggingTest, LevelsComeFromDefaultsFileWhenUserHasNone) {
  // One level is a string and the other an integer, and both forms work. any.cpp has no key of its
  // own and takes 2 from "default"; quiet.cpp gets 5, which shows nothing.
  testenv::writeFile(defaultsFile(), testenv::plist("<key>logging</key><dict>"
                                                    "<key>default</key><string>2</string>"
                                                    "<key>quiet.cpp</key><integer>5</integer>"
                                                    "</dict>"));
  restart();
  EXPECT_EQ(logAllLevels("code", "any.cpp", 4),
            (Lines{"INFO [any.cpp] i2", "WARNING [any.cpp] w3", "ERROR [any.cpp] e4"}));
  EXPECT_EQ(logAllLevels("code", "quiet.cpp", 4), Lines{});
  // The user's own setting wins over the defaults file.
  ASSERT_EQ(Quarn::Prefs::instance()->set("logging", "quiet.cpp", "4"), 1);
  takeLines();
  // logAllLevels() builds a new logger, so the changed level is read; a logger already set up
  // would have kept the 5.
  EXPECT_EQ(logAllLevels("code", "quiet.cpp", 4), (Lines{"ERROR [quiet.cpp] e4"}));
}

TEST_F(LoggingTest, LevelsAreReadOnceOnFirstUse) {
  Quarn::Logging log("code", "once.cpp", 4);
  // This first call does the set-up. No level is stored yet, so the built-in 4 applies and the
  // line is held back.
  log.info("before");
  EXPECT_TRUE(log.isSetup());
  ASSERT_EQ(Quarn::Prefs::instance()->set("logging", "once.cpp", "1"), 1);
  takeLines();
  log.info("after");
  EXPECT_EQ(takeLines(), Lines{});
  // Until here the logger still works with 4 although the store says 1. After reset() the next
  // call reads the levels again, so the third line shows.
  log.reset();
  log.info("after reset");
  EXPECT_EQ(takeLines(), Lines{"INFO [once.cpp] after reset"});
}

TEST_F(LoggingTest, LongTextIsCutTo3999Characters) {
  Quarn::Logging log("code", "long.cpp", 4);
  std::string text(5000, 'x');
  log.error("%s", text.c_str());
  Lines lines = takeLines();
  ASSERT_EQ(lines.size(), 1u);
  // The limit counts the message alone: the level and key in front come on top of the 3999
  // characters.
  EXPECT_EQ(lines[0], "ERROR [long.cpp] " + std::string(3999, 'x'));
}

TEST_F(LoggingTest, ExceptionForm) {
  Quarn::Logging log("code", "exc.cpp", 4);
  // Sets the logger up by hand, since no level method is called before message().
  log.ensureSetup();
  log.message("ERROR", std::runtime_error("disk on fire"));
  log.message("WARNING", Quarn::RegException());
  EXPECT_EQ(takeLines(), (Lines{"ERROR [exc.cpp] std::runtime_error:disk on fire",
                                "WARNING [exc.cpp] Quarn::RegException:Registry missing item"}));
}

TEST_F(LoggingTest, MessageIgnoresLevelFlags) {
  ASSERT_EQ(Quarn::Prefs::instance()->set("logging", "mute.cpp", "0"), 1);
  takeLines();
  Quarn::Logging log("code", "mute.cpp", 4);
  log.error("silenced");
  EXPECT_EQ(takeLines(), Lines{});
  // error() obeys the level flags but message() does not, so the same logger prints this at level
  // 0.
  log.message("ERROR", std::logic_error("still printed"));
  EXPECT_EQ(takeLines(), Lines{"ERROR [mute.cpp] std::logic_error:still printed"});
}

TEST_F(LoggingTest, AssertionLogsAndContinues) {
  // The assert logger is shared, so it may hold levels from an earlier test; reset() makes it read
  // them from this test's store.
  Quarn::assertLogger().reset();
  QN_assert_failed("nPos >= 0 && nPos < MAX_TRANSPORT", "/src/rules/unit.cpp", 412);
  QN_assert_failed("0", "Original_Source/cpp/history", 7);
  QN_assert_failed("uid", "nopath", 3);
  int reached = 0;
  int value = -1;
  // QN_ASSERT must stay on the very next line, because the expected text is built from this
  // number. Even a comment between the two would break the test.
  const int assertLine = __LINE__ + 1;
  QN_ASSERT(value >= 0);
  reached = 1;
  Lines lines = takeLines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "ERROR [assert] nPos >= 0 && nPos < MAX_TRANSPORT (unit.cpp:412)");
  EXPECT_EQ(lines[1], "ERROR [assert] 0 (history:7)");
  EXPECT_EQ(lines[2], "ERROR [assert] uid (nopath:3)");
  EXPECT_EQ(lines[3],
            "ERROR [assert] value >= 0 (test_logging.cpp:" + std::to_string(assertLine) + ")");
  // Shows that control came back from the failed assertion and went on to the next statement.
  EXPECT_EQ(reached, 1);
  // A condition that holds logs nothing.
  QN_ASSERT(value < 0);
  EXPECT_EQ(takeLines(), Lines{});
}

TEST_F(LoggingTest, GameLog) {
  Windows::XSmartLog::logger().reset();
  EXPECT_NE(Windows::XSmartLog::pLog, nullptr);  // made during static initialisation
  Windows::XSmartLog::WriteDebug("\t\t\t\t\tDEAD: %s (%d)", "tank", 4097);
  // No level is stored for "game", so the debug line above is held back and only this one shows.
  Windows::XSmartLog::WriteError("AI thinking ...");
  EXPECT_EQ(takeLines(), Lines{"ERROR [game] AI thinking ..."});

  Windows::XSmartLog::Finit();
  EXPECT_EQ(Windows::XSmartLog::pLog, nullptr);
  Windows::XSmartLog::Finit();  // no instance: nothing happens
  ASSERT_EQ(Quarn::Prefs::instance()->set("logging", "game", "1"), 1);
  takeLines();
  // The logger was set up by the writes above, before level 1 was stored; without the reset the
  // three lines below would not show.
  Windows::XSmartLog::logger().reset();
  // Finit() has left pLog null and Init() comes only later, yet these calls log: they do not need
  // the instance.
  Windows::XSmartLog::WriteDebug("Time=%d", 12);
  Windows::XSmartLog::WriteInfo("i");
  Windows::XSmartLog::WriteWarning("w");
  EXPECT_EQ(takeLines(), (Lines{"DEBUG [game] Time=12", "INFO [game] i", "WARNING [game] w"}));
  Windows::XSmartLog::Init();
  EXPECT_NE(Windows::XSmartLog::pLog, nullptr);
  // The logger is shared too, so it must not carry level 1 into later tests.
  Windows::XSmartLog::logger().reset();
}

TEST_F(LoggingTest, StoreWarningDuringSetupDoesNotRecurse) {
  // The store logs a missing key at warning level when its logger allows it.
  // Its logger's own set-up looks up "default", which is missing too: that
  // nested warning must stay silent.
  testenv::writeFile(defaultsFile(), testenv::plist("<key>logging</key><dict>"
                                                    "<key>prefs.cpp</key><string>3</string>"
                                                    "</dict>"));
  restart();
  Quarn::Prefs::instance();
  takeLines();
  std::string out;
  EXPECT_EQ(Quarn::Prefs::instance()->get("Graphix", "SkipAll", &out, "0", true), 1);
  EXPECT_EQ(out, "0");
  // Exactly one line: the missing SkipAll key is reported, while the missing "default" met during
  // set-up adds none.
  EXPECT_EQ(takeLines(), Lines{"WARNING [prefs.cpp] Quarn::RegException:Registry missing item"});
}

TEST(LoggingSink, DefaultSinkCanBeRestored) {
  Quarn::LogSink before = Quarn::logSink();
  Quarn::setLogSink(&testenv::captureSink);
  EXPECT_EQ(Quarn::logSink(), &testenv::captureSink);
  // Null selects the default sink, so logSink() gives a usable function afterwards, not null.
  Quarn::setLogSink(nullptr);
  EXPECT_NE(Quarn::logSink(), &testenv::captureSink);
  EXPECT_NE(Quarn::logSink(), nullptr);
  // The sink is global, so the one found at the start is put back for the other tests.
  Quarn::setLogSink(before);
}

}  // namespace

namespace {

TEST_F(LoggingTest, FirstUseFromSeveralThreads) {
  Quarn::Logging log("code", "threads.cpp", 4);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // All four threads share one logger that is not set up yet, so their first calls compete for
    // the set-up. Together they log 4 * 25 = 100 error lines, the upper bound below.
    threads.emplace_back([&log, t] {
      for (int i = 0; i < 25; ++i) {
        log.error("t%d n%d", t, i);
        log.debug("hidden");
      }
    });
  }
  // Joined before the lines are taken, so that none is still on its way. A thread destroyed while
  // joinable would also end the program.
  for (auto& th : threads) th.join();
  Lines lines = takeLines();
  // Lines logged while another thread was still reading the levels may be
  // dropped; none is duplicated or garbled, and once set up every one shows.
  EXPECT_LE(lines.size(), 100u);
  EXPECT_GE(lines.size(), 1u);
  // A match at position 0 means the line starts with this text. A "hidden" debug line or two lines
  // run together at the start would fail here.
  for (const auto& line : lines) EXPECT_EQ(line.rfind("ERROR [threads.cpp] t", 0), 0u) << line;
  log.error("after");
  EXPECT_EQ(takeLines(), Lines{"ERROR [threads.cpp] after"});
}

}  // namespace
