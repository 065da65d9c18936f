// Helpers of the script parser tests: a parser on a small script, and the
// commands of a stream of records in a short form.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "rules/game/firecmds.h"
#include "rules/game/history.h"
#include "rules/game/movecmds.h"
#include "rules/game/phasecmds.h"
#include "rules/game/setupcmds.h"
#include "rules/script/scriptparser.h"

namespace gametest {

using namespace Windows;

inline std::unique_ptr<XScriptParser> Open(const std::string& text, int level = DIFF_EASY) {
  auto p = std::make_unique<XScriptParser>(level);
  EXPECT_EQ(p->OpenText("test.scn", text.data(), static_cast<int>(text.size())), 1);
  return p;
}

// One token per command of a stream of records: the type code and the
// fields a script sets.
inline std::string Dump(XStream* stream) {
  stream->Seek(0, XSEEK_BEGIN);
  XHistory history;
  EXPECT_TRUE(history.Restore(stream));
  std::string out;
  for (XBasicCmd* c : history.hlist) {
    std::string t = std::to_string(c->GetType());
    if (auto* s = dynamic_cast<XDumbSetupCmd*>(c))
      t += ":" + std::to_string(s->cid) + "," + std::to_string(s->uid) + "," +
           std::to_string(s->unit_type) + "," + std::to_string(s->x) + "," + std::to_string(s->y) +
           "," + std::to_string(s->nStrip) + "," + std::to_string(s->last);
    else if (auto* m = dynamic_cast<XMoveCmd*>(c))
      t += ":" + std::to_string(m->uid) + "," + std::to_string(m->from.x) + "," +
           std::to_string(m->from.y) + "," + std::to_string(m->to.x) + "," +
           std::to_string(m->to.y);
    else if (auto* f = dynamic_cast<XFireCmd*>(c))
      t += ":" + std::to_string(f->attacker) + "," + std::to_string(f->victim);
    else if (auto* u = dynamic_cast<XUnloadCmd*>(c))
      t += ":" + std::to_string(u->transport) + "," + std::to_string(u->uid) + "," +
           std::to_string(u->to.x) + "," + std::to_string(u->to.y);
    else if (auto* d = dynamic_cast<XDiscloseCountryCmd*>(c))
      t += ":" + std::to_string(d->cid) + "," + std::to_string(d->color);
    else if (auto* k = dynamic_cast<XMoneyCmd*>(c))
      t += ":" + std::to_string(k->cid) + "," + std::to_string(k->nWhatKind) + "," +
           std::to_string(k->amount);
    else if (auto* cc = dynamic_cast<XChangeCapColorCmd*>(c))
      t += ":" + std::to_string(cc->cid) + "," + std::to_string(cc->color);
    out += (out.empty() ? "" : " ") + t;
  }
  return out;
}

}  // namespace gametest
