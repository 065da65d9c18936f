// The script table as text: recording a build, the dump and the summary.
#include "scenescripts/tabletext.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "scene/node/transform.h"

namespace Windows::ScriptTable {

// Records a build of the script table and turns the result into text. buildTable empties the
// global ScriptSets, attaches the recorder as observer and runs the root builder, whose callbacks
// fill the recorder. tableText and summaryText come afterwards and join two sources: steps are
// read from the global table, flags and registration counts from the recorder. The recorder given
// to them therefore has to be the one that watched the latest build.
void BuildRecorder::builderStarted(BuilderId id) {
  builders.push_back({id, 0});
}

void BuildRecorder::scriptStarted(BuilderId id, const char* name,
                                  const enEffectParameters& running) {
  scripts.push_back({id, name, running});
}

// A pair registered twice leaves two entries in registrations but one in flags, holding the later
// flag.
void BuildRecorder::registered(BuilderId id, const Registration& r) {
  for (Builder& b : builders)
    if (b.id == id) ++b.registrations;
  registrations.push_back({id, r});
  flags[{r.set, r.command}] = r.flag;
}

void BuildRecorder::builderEnded(BuilderId id, const enEffectParameters& running) {
  ends[id] = running;
}

// The pointer leads into the scripts vector, so recording another script can invalidate it.
const enEffectParameters* BuildRecorder::blockAtStart(const std::string& name) const {
  for (const ScriptStart& s : scripts)
    if (s.name == name) return &s.running;
  return nullptr;
}

const enEffectParameters* BuildRecorder::blockAtEnd(BuilderId id) const {
  auto it = ends.find(id);
  return it == ends.end() ? nullptr : &it->second;
}

// The recorder is not emptied here; a reused one keeps its old builders and registrations, so pass
// a fresh one.
void buildTable(BuildRecorder* recorder) {
  for (enScriptSet& s : enTransform::ScriptSets) s.clear();
  setBuildObserver(recorder);
  try {
    enTransform::InitializeScriptSets();
  } catch (...) {
    // Detach on failure too, or the observer would still point at a recorder that the caller may
    // destroy while the exception unwinds.
    setBuildObserver(nullptr);
    throw;
  }
  setBuildObserver(nullptr);
}

std::string floatText(float v) {
  // Enough for every finite float: the largest takes 39 digits, and the smallest denormal about 47
  // characters.
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  return ec == std::errc() ? std::string(buf, end) : std::string("?");
}

namespace {

// Compares bytes, so a field holding -0.0 counts as set.
bool isZero(const enEffectParameters& block) {
  static const enEffectParameters zero{};
  return std::memcmp(&block, &zero, sizeof block) == 0;
}

std::string wordText(const void* word, FieldKind kind) {
  if (kind == FieldKind::Float) {
    float f;
    std::memcpy(&f, word, sizeof f);
    return floatText(f);
  }
  if (kind == FieldKind::Unsigned) {
    uint32_t u;
    std::memcpy(&u, word, sizeof u);
    return std::to_string(u);
  }
  int32_t i;
  std::memcpy(&i, word, sizeof i);
  return std::to_string(i);
}

}  // namespace

std::string blockText(const enEffectParameters* block) {
  if (!block) return "none";
  if (isZero(*block)) return "zero";
  std::string out;
  int count = 0;
  const BlockItem* items = blockItems(&count);
  for (int i = 0; i < count; ++i) {
    const auto* first = static_cast<const uint32_t*>(items[i].first(*block));
    // An item is left out only when all its words are zero; a three-element item holding 0, 5, 0
    // is printed in full, so positions stay readable.
    if (std::all_of(first, first + items[i].elements, [](uint32_t w) { return w == 0; })) continue;
    if (!out.empty()) out += "; ";
    out += '`';
    out += items[i].name;
    out += "` ";
    for (int e = 0; e < items[i].elements; ++e) {
      if (e) out += ", ";
      out += wordText(first + e, items[i].kind);
    }
  }
  // Reports non-zero words that no item in blockItems covers, which the loop above can't show.
  if (!isZero(withoutNamedFields(*block)))
    out += out.empty() ? "unnamed words set" : "; unnamed words set";
  return out;
}

// Judges by content alone: a script whose own last step has this type, wait 1 and a block with
// nothing but kEndStepTime is taken for one as well.
bool isEndStep(const enSimpleScriptInstruction& step) {
  if (step.Type != kEndStepEffectType || step.Wait != 1 || !step.Params) return false;
  enEffectParameters end{};
  end.time = kEndStepTime;
  return std::memcmp(step.Params, &end, sizeof end) == 0;
}

std::string tableText(const BuildRecorder& recorder) {
  std::string out;
  for (uint32_t set = 0; set < kScriptSetCount; ++set) {
    const enScriptSet& s = enTransform::ScriptSets[set];
    if (std::none_of(std::begin(s.Scripts), std::end(s.Scripts),
                     [](const enSimpleScript* p) { return p; }))
      continue;
    out += "*Set " + std::to_string(set) + "*\n\n";
    for (uint32_t c = 0; c < kCommandTypeCount; ++c) {
      const enSimpleScript* script = s.Scripts[c];
      if (!script) continue;
      auto flag = recorder.flags.find({static_cast<int32_t>(set), static_cast<int32_t>(c)});
      out += "Command " + std::to_string(c) + ", flag " +
             (flag == recorder.flags.end() ? std::string("?") : std::to_string(flag->second)) +
             ": ";
      if (script->Count == 0) {
        out += "no steps.\n\n";
        continue;
      }
      // Count is at least 1 here, so the index can't wrap. With Count 4 and an end pause, the
      // heading reads "3 steps + end pause." and three rows follow.
      const bool endPause = isEndStep(script->Instructions[script->Count - 1]);
      const uint32_t rows = endPause ? script->Count - 1 : script->Count;
      out += std::to_string(rows) + (rows == 1 ? " step" : " steps") +
             (endPause ? " + end pause.\n\n" : ".\n\n");
      out += "| # | Effect | Wait | Parameters |\n|---|---|---|---|\n";
      for (uint32_t i = 0; i < rows; ++i) {
        const enSimpleScriptInstruction& step = script->Instructions[i];
        out += "| " + std::to_string(i + 1) + " | " +
               std::to_string(static_cast<int32_t>(step.Type)) + " | " +
               (step.Wait == 1   ? "yes"
                : step.Wait == 0 ? ""
                                 : std::to_string(step.Wait)) +
               " | " + blockText(step.Params) + " |\n";
      }
      out += "\n";
    }
  }
  return out;
}

// Entries are filled table slots, so a pair registered twice counts twice for its builder but once
// here. The longest script includes its end pause, unlike the step counts in tableText.
std::string summaryText(const BuildRecorder& recorder) {
  std::string out;
  for (const BuildRecorder::Builder& b : recorder.builders)
    out += "builder " + (b.id == kRootBuilder ? std::string("root") : std::to_string(b.id)) +
           " registrations " + std::to_string(b.registrations) + "\n";
  int entries = 0, sets = 0;
  uint32_t longest = 0;
  for (const enScriptSet& s : enTransform::ScriptSets) {
    bool any = false;
    for (const enSimpleScript* script : s.Scripts) {
      if (!script) continue;
      any = true;
      ++entries;
      longest = std::max(longest, script->Count);
    }
    sets += any;
  }
  out += "table entries " + std::to_string(entries) + " sets " + std::to_string(sets) +
         " longest " + std::to_string(longest) + "\n";
  return out;
}

}  // namespace Windows::ScriptTable
