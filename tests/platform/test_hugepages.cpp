// The tunables a restart asks the C library for.
#include <gtest/gtest.h>

#include <string>

#include "platform/base/hugepages.h"

namespace {

TEST(HugePages, TunablesKeepWhatIsSetAndAskOnce) {
  struct Case {
    const char* current;
    std::string wanted;
  };
  for (const Case& c : {
           Case{nullptr, "glibc.malloc.hugetlb=1"},
           Case{"", "glibc.malloc.hugetlb=1"},
           Case{"glibc.malloc.arena_max=2", "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1"},
           // Asked for already, or turned off by the user: nothing to do.
           Case{"glibc.malloc.hugetlb=1", ""},
           Case{"glibc.malloc.arena_max=2:glibc.malloc.hugetlb=0", ""},
       })
    EXPECT_EQ(Quarn::hugePageTunables(c.current), c.wanted) << (c.current ? c.current : "(unset)");
}

}  // namespace
