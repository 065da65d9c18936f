/*
 * A trivially passing test; building it still compiles the effect header.
 */
#include <gtest/gtest.h>
#include "scene/node/effect.h"
TEST(Build, Links) { EXPECT_TRUE(true); }
