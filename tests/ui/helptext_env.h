// What a text list laid out with the help markup shows: its words in line
// order, for the tests of the help book, the scenario descriptions and the
// dialogs built on the markup.
#pragma once

#include <string>

#include "ui/controls/helpctrl.h"
#include "ui/controls/listctrl.h"
#include "ui/controls/textctrl.h"

namespace uitest {

// The words of every line (shown or scrolled away), each with the blank the
// layout gives it; the last blank dropped.
inline std::string shownWords(const Windows::XMultiLineCtrl* list) {
  std::string out;
  for (auto& line : list->mItems) {
    auto* l = static_cast<Windows::XSimpleLineCtrl*>(line.get());
    for (auto& item : l->mContainer->mItems)
      for (auto& label : item->mChildren)
        if (auto* t = dynamic_cast<Windows::XTextCtrl*>(label.get())) out += t->GetText();
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace uitest
