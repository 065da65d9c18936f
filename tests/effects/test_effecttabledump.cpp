// The text forms behind tessarch-tool effecttable.
#include <gtest/gtest.h>

#include <string>

#include "filledtable.h"
#include "lib/effecttabledump.h"

namespace Windows {
namespace {

// Checks the text made from the filled table, both the class summary and the description of one
// type. A description opens with a line naming the type, followed by one line per field, and it
// comes back through an output string with a success flag. The expected lines are exact, so number
// formatting, spacing and field names are all part of what is fixed here.
TEST(EffectTableDump, Summary) {
  // The whole string is compared, so the order of the classes, which is not numeric, is fixed too.
  EXPECT_EQ(Tools::EffectTableSummary(filledTable()),
            "typed 621\nclass 3 67\nclass 1 29\nclass 4 23\nclass 5 43\nclass 2 133\n"
            "class 8 320\nclass 9 6\n");
}

TEST(EffectTableDump, TypeOutsideTheTable) {
  for (long type : {-1L, 1780L, 100000L}) {
    // Given a value beforehand, so that a failed call which clears or partly writes the text is
    // noticed.
    std::string text = "untouched", error;
    EXPECT_FALSE(Tools::DescribeEffectType(filledTable(), type, &text, &error)) << type;
    EXPECT_EQ(text, "untouched");
    // The message must contain the rejected number.
    EXPECT_NE(error.find(std::to_string(type)), std::string::npos) << error;
  }
}

TEST(EffectTableDump, DescribesFieldsByName) {
  struct Case {
    long type = 0;
    std::string line;
  };
  // The cases cover the different value forms: plain numbers, quoted strings, lists, vectors,
  // tracks and curves. Type 1000 has no filler, so its lines show the default record.
  const Case cases[] = {
      {.type = 232, .line = "effectClass 3\n"},
      {.type = 232, .line = "additionalEffects[0] type 234 speed 5\n"},
      {.type = 232,
       .line = "particleEmitter.subEmitters[0].sizeTrack (0.1, 1) (0.45, 4.5) (1, 4.5)\n"},
      {.type = 232, .line = "particleEmitter.subEmitters[1].textureName \"small_lightning.tga\"\n"},
      {.type = 1000, .line = "lifeTime 1e+10\n"},
      {.type = 1000, .line = "particleEmitter.subEmitters[0].textureName \"smoke.dds\"\n"},
      {.type = 266,
       .line = "light.redCurve absolute 1 restoreTransform 0 keys (0.8, 0.4) (0.4, 0.6) (1, 1)\n"},
      {.type = 289,
       .line = "interpolators[0] targetMember 1 absolute 0 restoreTransform 1 keys (0, 0.6) (3, "
               "1.2)\n"},
      {.type = 778, .line = "resourceName \"duzozirizir.ogg\"\n"},
      {.type = 299, .line = "stepFadeKeys (0, 1) (50, 1) (60, 0)\n"},
      {.type = 383, .line = "orientedSprite.orientAxis 0.7 0 -0.7\n"},
  };
  for (const Case& c : cases) {
    std::string text, error;
    ASSERT_TRUE(Tools::DescribeEffectType(filledTable(), c.type, &text, &error)) << error;
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(text.rfind("type " + std::to_string(c.type) + "\n", 0), 0u) << c.type;
    // The line break at the end of the expected text rejects a longer value, such as speed 50
    // where speed 5 is wanted.
    EXPECT_NE(text.find(c.line), std::string::npos) << c.type << " lacks " << c.line;
  }
  // Only the sub-emitters in use are shown.
  std::string text, error;
  ASSERT_TRUE(Tools::DescribeEffectType(filledTable(), 232, &text, &error));
  // Type 232 uses blocks 0 and 1, so index 2 would be the first unused one.
  EXPECT_EQ(text.find("subEmitters[2]"), std::string::npos);
}

}  // namespace
}  // namespace Windows
