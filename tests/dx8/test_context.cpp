// The OpenGL error check, card settings, display-list caches and the
// rendering recorder.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>

#include "dx8/gl/cachedrendering.h"
#include "dx8/gl/cardsettings.h"
#include "dx8/gl/glerrors.h"
#include "dx8/gl/recorder.h"
#include "dx8_env.h"

namespace {

// Plays the part of the OpenGL error state: each read removes and returns the oldest entry, and an
// empty queue reads as GL_NO_ERROR, which is how a caller knows to stop.
std::deque<GLenum> gErrors;
GLenum nextError() {
  if (gErrors.empty()) return GL_NO_ERROR;
  const GLenum e = gErrors.front();
  gErrors.pop_front();
  return e;
}

// Replaces both ends of the error check, the source it reads and the log it writes. Lines captured
// earlier are thrown away in SetUp so that the counts start at zero, and errors a test left unread
// are cleared in TearDown.
class GLErrors : public ::testing::Test {
 protected:
  void SetUp() override {
    Quarn::setGLErrorSource(&nextError);
    Quarn::setLogSink(&testenv::captureSink);
    testenv::takeLines();
  }
  void TearDown() override {
    Quarn::setGLErrorSource(nullptr);
    Quarn::setLogSink(nullptr);
    gErrors.clear();
  }
};

TEST_F(GLErrors, Cases) {
  struct Case {
    std::deque<GLenum> pending;
    GLenum result;
    size_t lines;
  };
  // The result is normally the first error read, and each error logged gives one line. A
  // GL_INVALID_OPERATION that comes first with nothing after it counts as no error. Two in a row
  // after another error change the result to GL_INVALID_OPERATION, with the second not logged. In
  // the last case lines appear for the first, second and fourth errors.
  const Case cases[] = {
      {.pending = {}, .result = 0, .lines = 0},
      {.pending = {GL_INVALID_OPERATION}, .result = 0, .lines = 0},
      {.pending = {GL_INVALID_ENUM, GL_INVALID_VALUE}, .result = GL_INVALID_ENUM, .lines = 2},
      {.pending = {GL_INVALID_ENUM, GL_INVALID_OPERATION, GL_INVALID_OPERATION},
       .result = GL_INVALID_OPERATION,
       .lines = 2},
      // The error read after a GL_INVALID_OPERATION is dropped without a line.
      {.pending = {GL_INVALID_VALUE, GL_INVALID_OPERATION, GL_INVALID_ENUM, GL_OUT_OF_MEMORY},
       .result = GL_INVALID_VALUE,
       .lines = 3},
  };
  for (const Case& c : cases) {
    gErrors = c.pending;
    // The path has a directory so that the lines can show it being cut: only file.cpp and the line
    // number are logged.
    EXPECT_EQ(Quarn::getGLErrors_("label", "/src/dir/file.cpp", 12), c.result);
    const auto lines = testenv::takeLines();
    EXPECT_EQ(lines.size(), c.lines);
    if (!lines.empty()) {
      EXPECT_NE(lines[0].find("gl has err"), std::string::npos) << lines[0];
      // The start shared by the OpenGL error codes from 0x0500 on when written with five hex
      // digits, so the check fits whichever error came first.
      EXPECT_NE(lines[0].find("(0x0050"), std::string::npos) << lines[0];
      EXPECT_NE(lines[0].find("from label (file.cpp:12)"), std::string::npos) << lines[0];
    }
  }
}

TEST_F(GLErrors, EndlessInvalidOperationsEndTheCheck) {
  // Alternating errors never give two GL_INVALID_OPERATION in a row.
  for (int i = 0; i < 100; ++i) {
    gErrors.push_back(GL_INVALID_OPERATION);
    gErrors.push_back(GL_INVALID_ENUM);
  }
  gErrors.push_front(GL_INVALID_VALUE);
  // 201 errors are queued, so a check that read until the queue was empty would log far more than
  // the 12 lines allowed here. The null label and file name must be accepted as well.
  EXPECT_EQ(Quarn::getGLErrors_(nullptr, nullptr, 0), static_cast<GLenum>(GL_INVALID_VALUE));
  EXPECT_LE(testenv::takeLines().size(), 12u);
}

// The counter is global, so it is set to 0 first. Calls 1 to 99 only count. Call 100 does the real
// check, logs the one error still queued from the last pass of the loop, and sets the counter back
// to 0.
TEST_F(GLErrors, QuickCheckRunsEveryHundredth) {
  Quarn::gQuickErrorCheckCount = 0;
  for (int i = 0; i < 99; ++i) {
    gErrors = {GL_INVALID_ENUM};
    Quarn::quickGLErrorCheck("quick", __FILE__, __LINE__);
  }
  EXPECT_TRUE(testenv::takeLines().empty());
  EXPECT_EQ(Quarn::gQuickErrorCheckCount, 99);
  Quarn::quickGLErrorCheck("quick", __FILE__, __LINE__);
  EXPECT_EQ(testenv::takeLines().size(), 1u);
  EXPECT_EQ(Quarn::gQuickErrorCheckCount, 0);
}

// The word is the run of letters after the version number and any white space. It ends at the
// hyphen in "ATI-1.4.18", is empty when a bracket comes first, and needs no space before it, as
// "3.0Mesa" shows. Null gives the empty word.
TEST(RendererWord, FromTheVersionText) {
  struct Case {
    const char* version;
    const char* word;
  };
  const Case cases[] = {
      {.version = "1.5 ATI-1.4.18", .word = "ATI"},
      {.version = "2.0 NVIDIA-1.4.16", .word = "NVIDIA"},
      {.version = "4.5 (Compatibility Profile) Mesa 22.3.6", .word = ""},
      {.version = "2.1\t\n Mesa", .word = "Mesa"},
      {.version = "1.4", .word = ""},
      {.version = "3.0Mesa", .word = "Mesa"},
      {.version = "", .word = ""},
      {.version = nullptr, .word = ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Quarn::rendererWord(c.version), c.word) << (c.version ? c.version : "null");
}

class GlCardSettings : public dx8test::GlTest {};

// The section name changes from the default to one built from the driver's version text once a
// context is set. Where that text gives no word, the name simply ends at the "#".
TEST_F(GlCardSettings, SectionFollowsTheContext) {
  Quarn::CardSettings settings;
  EXPECT_EQ(settings.section(), "CardSettings#default");
  EXPECT_FALSE(settings._checkExtension("GL_ARB_multitexture"));  // no context yet
  settings.setContext(dx8test::WindowHarness::get().pair());
  const std::string word =
      Quarn::rendererWord(reinterpret_cast<const char*>(glGetString(GL_VERSION)));
  EXPECT_EQ(settings.section(), "CardSettings#" + word);  // Mesa's: "CardSettings#"
  EXPECT_FLOAT_EQ(
      Quarn::openGLVersion,
      Quarn::parseGLVersionNumber(reinterpret_cast<const char*>(glGetString(GL_VERSION))));
}

TEST_F(GlCardSettings, PreferencesForbidAndForce) {
  Quarn::CardSettings settings;
  settings.setContext(dx8test::WindowHarness::get().pair());
  const char* section = settings.section().c_str();
  Quarn::Prefs* prefs = Quarn::Prefs::instance();
  struct Case {
    const char* value;  // null: no key
    bool allowed;
  };
  // Only -1 forbids; a missing key, 0 and 1 all allow. The missing key has to be tried first,
  // because the later cases write smallMap and nothing here removes it.
  const Case cases[] = {
      {.value = nullptr, .allowed = true},
      {.value = "0", .allowed = true},
      {.value = "1", .allowed = true},
      {.value = "-1", .allowed = false},
  };
  for (const Case& c : cases) {
    if (c.value) {
      ASSERT_EQ(prefs->set(section, "smallMap", c.value), 1);
    }
    EXPECT_EQ(settings.get("smallMap"), c.allowed) << (c.value ? c.value : "missing");
  }

  EXPECT_TRUE(settings._checkExtension("GL_ARB_multitexture"));
  EXPECT_FALSE(settings._checkExtension("GL_TESSARCH_no_such_extension"));
  // The two preferences go against the driver in both directions: -1 hides an extension it has,
  // and 1 claims one it lacks.
  prefs->set(section, "GL_ARB_multitexture", "-1");
  prefs->set(section, "GL_TESSARCH_no_such_extension", "1");
  // Still true although the preference now forbids it, because checkExtension repeats the answer
  // it has on record. _checkExtension in the next lines looks at the preferences afresh.
  EXPECT_TRUE(settings.checkExtension("GL_ARB_multitexture"));  // the recorded answer
  EXPECT_FALSE(settings._checkExtension("GL_ARB_multitexture"));
  EXPECT_TRUE(settings._checkExtension("GL_TESSARCH_no_such_extension"));

  // A new context forgets the recorded answers.
  prefs->set(section, "GL_ARB_multitexture", "0");
  settings.setContext(dx8test::WindowHarness::get().pair());
  EXPECT_TRUE(settings.checkExtension("GL_ARB_multitexture"));

  EXPECT_TRUE(Quarn::sharedCardSettings().get("reflections"));
}

class GlCachedRendering : public dx8test::GlTest {};

// The first recording is thrown away and the second is kept, so something recorded only once
// leaves no list behind.
TEST_F(GlCachedRendering, HoldOffKeepsOnlyTheSecondRecording) {
  Quarn::CachedRendering_HoldOff cache;
  EXPECT_EQ(cache.depth(), -1);
  cache.StartRecord(false);
  // The name is read while the recording is open, so that glIsList can later show that this very
  // list is gone.
  const GLuint first = cache.list();
  glColor3f(1, 0, 0);
  cache.DoneRecord();
  EXPECT_FALSE(cache.HasData());
  EXPECT_FALSE(glIsList(first));
  EXPECT_EQ(cache.depth(), 0);
  cache.StartRecord(false);
  glColor3f(0, 1, 0);
  cache.DoneRecord();
  EXPECT_TRUE(cache.HasData());
  EXPECT_TRUE(glIsList(cache.list()));

  Quarn::CachedRendering plain;
  plain.StartRecord(true);
  plain.StartRecord(true);  // nested: nothing
  // Two starts leave a depth of 1 and two ends leave 0, since the surplus end is held at 0 and
  // does not go negative.
  EXPECT_EQ(plain.depth(), 1);
  plain.DoneRecord();
  plain.DoneRecord();  // below 0: back to 0, nothing ended
  EXPECT_EQ(plain.depth(), 0);
  EXPECT_TRUE(plain.HasData());
  plain.Render();
  // A second glNewList inside an open list, or a glEndList without one, would show up here as
  // GL_INVALID_OPERATION.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

class RecorderTest : public testenv::SettingsTest {};

// Recording starts at the "BeginScene" trigger when debug bit 8 is set, and stops at "Present".
// The expected text holds a single primitive, so the identical call made before the start left no
// trace.
TEST_F(RecorderTest, WritesOnlyWhileRecording) {
  EXPECT_STREQ(Quarn::Recorder::enum2str(6), "unknown");
  EXPECT_STREQ(Quarn::Recorder::enum2str(4), "GL_TRIANGLES");
  {
    // The recorder lives in an inner block so that it is destroyed before its output file is read.
    Quarn::Recorder recorder;
    // The stride of 16 bytes is four floats, of which only the first three are written as a
    // position. The indices 1, 0 reverse the order, hence "4 5 6" before "1 2 3" in the file.
    const float vertices[] = {1, 2, 3, 0, 4, 5, 6, 0};
    const uint16_t indices[] = {1, 0};
    recorder.recIndexedPrimitive(4, vertices, 16, 0, indices, 2);
    recorder.trigger("BeginScene");  // debug bit 8 not set: nothing
    EXPECT_FALSE(recorder.recording());
    Quarn::gDebugKeys = 8;
    recorder.trigger("BeginScene");
    EXPECT_TRUE(recorder.recording());
    // Starting uses up the request: the bit is cleared, so the next "BeginScene" does not start a
    // second recording.
    EXPECT_EQ(Quarn::gDebugKeys, 0u);
    recorder.recIndexedPrimitive(4, vertices, 16, 0, indices, 2);
    recorder.trigger("Present");
    EXPECT_FALSE(recorder.recording());
  }
  const std::string text = testenv::readFile("rendering.3dmf");
  EXPECT_EQ(text,
            "3DMetafile ( 1 6 Stream tableofcontents0> )\n# Recording started.\n"
            "######\n# Indexed primitive \n######\n"
            "# recIndexedPrimitive ( GL_TRIANGLES, 2 )\nPolyLine (\n\t2 # nVertices\n"
            "\t4 5 6\n\t1 2 3\n)\n######\n# Recording done.\n");
}

}  // namespace
