// Numbered string storage: lookups by number, the result's lifetime, and the
// script's step names kept in it.
#include <gtest/gtest.h>

#include <string>

#include "rules/script/stringstorage.h"

namespace {

using Windows::XStringStorage;

TEST(StringStorage, GetByNumber) {
  XStringStorage s;
  for (const char* t : {"m1s1.scn", "", "a longer name.scn"}) s.Add(t);
  s.Add(nullptr);
  EXPECT_EQ(s.Count(), 3);
  struct Case {
    int index;
    const char* text;  // null: no entry
  };
  for (Case c : {Case{0, "m1s1.scn"}, Case{1, ""}, Case{2, "a longer name.scn"}, Case{3, nullptr},
                 Case{-1, nullptr}}) {
    const char* got = s.Get(c.index);
    if (c.text) {
      ASSERT_NE(got, nullptr) << c.index;
      EXPECT_STREQ(got, c.text);
    } else {
      EXPECT_EQ(got, nullptr) << c.index;
    }
  }
  // Each result is a fresh copy; the storage's own bytes are untouched.
  char* first = const_cast<char*>(s.Get(0));
  first[0] = 'X';
  EXPECT_STREQ(s.Get(0), "m1s1.scn");
  s.Clear();
  EXPECT_EQ(s.Count(), 0);
  EXPECT_EQ(s.Get(0), nullptr);
  s.Add("again");
  EXPECT_STREQ(s.Get(0), "again");
}

TEST(StringStorage, ManyEntriesAcrossBanks) {
  XStringStorage s;
  const std::string big(70000, 'b');
  s.Add("small");
  s.Add(big.c_str());
  s.Add("after");
  EXPECT_EQ(std::string(s.Get(1)), big);
  EXPECT_STREQ(s.Get(2), "after");
  EXPECT_STREQ(s.Get(0), "small");
}

}  // namespace
