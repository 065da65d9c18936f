// Helpers of the table tests: entries by set and command, step and block
// comparisons, registration lists, and a fixture that builds the table once
// per suite with a recorder.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "scene/node/transform.h"
#include "scenescripts/tabletext.h"

namespace tablechecks {

using Windows::enEffectParameters;
using Windows::enSimpleScript;
using Windows::enSimpleScriptInstruction;
using Windows::ScriptTable::BuilderId;
using Windows::ScriptTable::BuildRecorder;
using Windows::ScriptTable::Registration;

inline const enSimpleScript* entry(int set, int command) {
  return Windows::enTransform::ScriptSets[set].Scripts[command];
}

inline bool sameBlock(const enEffectParameters* a, const enEffectParameters* b) {
  if (!a || !b) return a == b;
  return std::memcmp(a, b, sizeof *a) == 0;
}

inline bool sameSteps(const enSimpleScript& a, const enSimpleScript& b, uint32_t count) {
  if (a.Count < count || b.Count < count) return false;
  for (uint32_t i = 0; i < count; ++i) {
    const enSimpleScriptInstruction& x = a.Instructions[i];
    const enSimpleScriptInstruction& y = b.Instructions[i];
    if (x.Type != y.Type || x.Wait != y.Wait || !sameBlock(x.Params, y.Params)) return false;
  }
  return true;
}

// Same effect types, waits and block presence (the blocks' contents follow
// the running block and may differ).
inline bool sameShape(const enSimpleScript& a, const enSimpleScript& b, uint32_t count) {
  if (a.Count < count || b.Count < count) return false;
  for (uint32_t i = 0; i < count; ++i) {
    const enSimpleScriptInstruction& x = a.Instructions[i];
    const enSimpleScriptInstruction& y = b.Instructions[i];
    if (x.Type != y.Type || x.Wait != y.Wait || !x.Params != !y.Params) return false;
  }
  return true;
}

inline bool sameScript(const enSimpleScript* a, const enSimpleScript* b) {
  return a && b && a->Count == b->Count && sameSteps(*a, *b, a->Count);
}

// Units in the last place between two floats of the same sign.
inline int64_t ulpDistance(float a, float b) {
  int32_t ia, ib;
  std::memcpy(&ia, &a, 4);
  std::memcpy(&ib, &b, 4);
  return std::llabs(static_cast<int64_t>(ia) - ib);
}

// The running block at a named point holds exactly the given fields (every
// other field zero).
inline void expectHolds(const char* where, const enEffectParameters* actual,
                        const std::vector<Windows::ScriptTable::BlockChange>& holds) {
  SCOPED_TRACE(where);
  ASSERT_NE(actual, nullptr);
  enEffectParameters expected{};
  for (const auto& change : holds) ASSERT_TRUE(Windows::ScriptTable::applyChange(expected, change));
  EXPECT_EQ(Windows::ScriptTable::blockText(actual), Windows::ScriptTable::blockText(&expected));
  EXPECT_TRUE(sameBlock(actual, &expected));
}

// Every set with every command, sets outermost.
inline std::vector<Registration> regs(const std::vector<int32_t>& sets,
                                      const std::vector<int32_t>& commands) {
  std::vector<Registration> out;
  for (int32_t s : sets)
    for (int32_t c : commands) out.push_back({s, c, 1});
  return out;
}

inline std::vector<Registration> join(std::vector<std::vector<Registration>> parts) {
  std::vector<Registration> out;
  for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

inline std::string text(const std::vector<Registration>& list) {
  std::string out;
  for (const Registration& r : list)
    out += std::to_string(r.set) + "/" + std::to_string(r.command) + "/" + std::to_string(r.flag) +
           " ";
  return out;
}

// A script's name and how many rows its data holds.
struct RowCount {
  const char* name;
  size_t rows;
};

// The data holds exactly these scripts in this order, each with its row
// count, and every stored value fits its field's kind.
inline void checkRows(const std::vector<Windows::ScriptTable::ScriptRows>& data,
                      const std::vector<RowCount>& cases) {
  using namespace Windows::ScriptTable;
  ASSERT_EQ(data.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_STREQ(data[i].name, cases[i].name);
    EXPECT_EQ(data[i].steps.size(), cases[i].rows) << cases[i].name;
    for (const StepRow& row : data[i].steps)
      for (const BlockChange& change : row.block.changes) {
        enEffectParameters scratch{};
        EXPECT_TRUE(applyChange(scratch, change))
            << cases[i].name << ": " << fieldName(change.field);
        EXPECT_EQ(change.isFloat, fieldKind(change.field) == FieldKind::Float)
            << cases[i].name << ": " << fieldName(change.field);
      }
  }
}

// Builds the whole table once for the suite, recording the build.
class RecordedTable : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    recorder = new BuildRecorder;
    Windows::ScriptTable::buildTable(recorder);
  }
  static void TearDownTestSuite() {
    delete recorder;
    recorder = nullptr;
  }
  static std::vector<Registration> registrationsOf(BuilderId id) {
    std::vector<Registration> out;
    for (const auto& r : recorder->registrations)
      if (r.builder == id) out.push_back(r.registration);
    return out;
  }
  static inline BuildRecorder* recorder = nullptr;
};

}  // namespace tablechecks
