// The hook check against a program's table, the scoped install and the finder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/hooks.h"

namespace {

using Quarn::HookFaultKind;
using Quarn::HookNeed;
using Quarn::HookRule;

// Turns the faults into "name: text" lines in the order reported, so a case can list them as plain
// strings and a mismatch prints readably.
std::vector<std::string> faultLines(const Quarn::HookReport& report) {
  std::vector<std::string> lines;
  for (const Quarn::HookFault& f : report.faults)
    lines.push_back(f.name + ": " + Quarn::hookFaultText(f.kind));
  return lines;
}

TEST(HookCheckTest, ReportsEachWayATableAndTheHooksDisagree) {
  // Rows use designated initializers, and the defaults let a row name just the results that are
  // not empty or zero.
  struct Case {
    const char* what;
    Quarn::HookList hooks;
    std::vector<HookRule> rules;
    std::vector<std::string> faults = {};
    std::vector<std::string> waiting = {};
    int installed = 0;
    int unused = 0;
  } cases[] = {
      {.what = "all as the table says",
       .hooks = {{"a.run", true}, {"a.later", false}, {"b.never", false}},
       .rules = {{"a.run", HookNeed::Needed},
                 {"a.later", HookNeed::Waiting, "game screen"},
                 {"b.never", HookNeed::Unused}},
       .waiting = {"a.later"},
       .installed = 1,
       .unused = 1},
      {.what = "a needed hook left empty",
       .hooks = {{"a.run", false}},
       .rules = {{"a.run", HookNeed::Needed}},
       .faults = {"a.run: missing"}},
      {.what = "a waiting hook that is installed",
       .hooks = {{"a.later", true}},
       .rules = {{"a.later", HookNeed::Waiting, "game screen"}},
       .faults = {"a.later: installed but listed as waiting"}},
      {.what = "an unused hook that is installed",
       .hooks = {{"b.never", true}},
       .rules = {{"b.never", HookNeed::Unused}},
       .faults = {"b.never: installed but listed as unused"}},
      {.what = "a hook that no rule names, installed or not",
       .hooks = {{"a.run", true}, {"a.new", false}, {"a.newer", true}},
       .rules = {{"a.run", HookNeed::Needed}},
       .faults = {"a.new: not in the table", "a.newer: not in the table"},
       .installed = 1},
      {.what = "a stale rule",
       .hooks = {},
       .rules = {{"a.gone", HookNeed::Waiting, "front end"}},
       .faults = {"a.gone: names no hook"}},
  };
  for (const Case& c : cases) {
    const Quarn::HookReport report = Quarn::checkHooks(c.hooks, c.rules);
    EXPECT_EQ(faultLines(report), c.faults) << c.what;
    // ok() depends on faults alone: the first row has a waiting and an unused hook and still
    // passes.
    EXPECT_EQ(report.ok(), c.faults.empty()) << c.what;
    std::vector<std::string> waiting;
    for (const HookRule& r : report.waiting) waiting.push_back(r.name);
    EXPECT_EQ(waiting, c.waiting) << c.what;
    // A hook counts as installed when its rule says Needed. With "a.run" and the unlisted
    // "a.newer" both set, the count is 1, and an installed hook listed as waiting leaves it at 0.
    EXPECT_EQ(report.installed, c.installed) << c.what;
    EXPECT_EQ(report.unused, c.unused) << c.what;
  }
}

TEST(HookCheckTest, WaitingHooksKeepTableOrderAndWhatTheyWaitFor) {
  // The names run against the alphabet, so a report sorted by name would fail here.
  const Quarn::HookList hooks = {{"z.last", false}, {"a.first", false}};
  const HookRule rules[] = {{"z.last", HookNeed::Waiting, "lobby"},
                            {"a.first", HookNeed::Waiting, "front end"}};
  const Quarn::HookReport report = Quarn::checkHooks(hooks, rules);
  ASSERT_EQ(report.waiting.size(), 2u);
  EXPECT_STREQ(report.waiting[0].name, "z.last");
  EXPECT_STREQ(report.waiting[0].waitsFor, "lobby");
  EXPECT_STREQ(report.waiting[1].waitsFor, "front end");
}

// A library's record as the libraries write theirs.
struct DemoHooks {
  std::function<int(int)> twice = {};
  std::function<std::string*()> text = {};
};
// Adding a field to DemoHooks stops the build here until the count is changed with it.
static_assert(Quarn::kHookFields<DemoHooks> == 2);

DemoHooks gDemo;
// Swaps the whole record and returns the old one, which ScopedHooks keeps to put back. The old
// record must be moved out before the new one is moved in, or it would be lost.
DemoHooks installDemoHooks(DemoHooks hooks) {
  DemoHooks previous = std::move(gDemo);
  gDemo = std::move(hooks);
  return previous;
}
using ScopedDemoHooks = Quarn::ScopedHooks<DemoHooks, &installDemoHooks>;

TEST(ScopedHooksTest, NestedInstallsPutBackWhatTheyReplaced) {
  std::vector<int> told;
  {
    // The lambda holds told by reference, so told is declared outside the block and outlives the
    // installed hook.
    ScopedDemoHooks outer({.twice = [&](int v) {
      told.push_back(v);
      return 2 * v;
    }});
    EXPECT_EQ(gDemo.twice(3), 6);
    {
      // Installing an empty record replaces the outer one completely; the outer "twice" does not
      // show through.
      ScopedDemoHooks inner({});
      EXPECT_FALSE(gDemo.twice);
    }
    // Calling an empty std::function throws, so the test stops here if the outer hook did not come
    // back.
    ASSERT_TRUE(gDemo.twice);
    EXPECT_EQ(gDemo.twice(4), 8);
  }
  EXPECT_FALSE(gDemo.twice);
  // Both calls, before and after the inner install, reached the same lambda.
  EXPECT_EQ(told, (std::vector<int>{3, 4}));
}

TEST(ScopedHooksTest, HookToFindsItsObject) {
  std::string text = "found";
  // hookTo makes a function that returns the given address, so text has to live as long as the
  // hook can be called.
  ScopedDemoHooks hooks({.text = Quarn::hookTo(&text)});
  ASSERT_TRUE(gDemo.text);
  EXPECT_EQ(gDemo.text(), &text);
  Quarn::HookList list;
  Quarn::listHook(list, "demo.twice", gDemo.twice);
  Quarn::listHook(list, "demo.text", gDemo.text);
  ASSERT_EQ(list.size(), 2u);
  // "twice" was left out of the record above, so it is listed as not installed; listHook adds the
  // entry either way.
  EXPECT_FALSE(list[0].installed);
  EXPECT_TRUE(list[1].installed);
}

}  // namespace
