// Recording fakes of the rules' hooks join the ones already installed: a copy
// of the installed record with the fake's fields set, for a ScopedRulesHooks.
#pragma once

#include "rules/data/hooks.h"

namespace rulestest {

template <class Set>
Windows::RulesHooks joinRulesHooks(Set set) {
  Windows::RulesHooks hooks = Windows::installedRulesHooks();
  set(hooks);
  return hooks;
}

}  // namespace rulestest
