// Fuzzes the country drop-down's reading of the country table in a working
// folder of the target's own. The first byte's bit 0 asks for the "All"
// entry, bit 1 writes the rest as it is (mostly no container), otherwise it
// is written as the container's content. A table that cannot be decoded
// gives the one entry "World Wide"; otherwise "All" comes first when asked
// for, every entry ends inside the 32 KB cap and there are never more
// entries than the text has bytes.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "frontend/controls/racelogo.h"
#include "fuzz/ui_toolkit.h"
#include "rules/data/securefile.h"
#include "rules/data/stream.h"
#include "ui/controls/button.h"

namespace {

// The working folder, and entries wide enough that no name is cut to fit.
void enterWorkFolder() {
  static bool done = false;
  if (done) return;
  Windows::XLocalButton::button_hash_table.Parse("mb_std_item 0 0 1000000 24 i0.tga i1.tga i2.tga");
  char tmpl[] = "/tmp/tessarch-fuzz-countries-XXXXXX";
  if (!mkdtemp(tmpl)) std::abort();
  std::filesystem::current_path(tmpl);
  std::filesystem::create_directories("local");
  done = true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzzui::Toolkit toolkit;
  using namespace Windows;
  if (size < 1 || size > 48 * 1024) return 0;
  enterWorkFolder();
  const bool withAll = data[0] & 1;
  std::filesystem::remove("local/countries.txt");
  if (data[0] & 2) {
    std::ofstream out("local/countries.txt", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data + 1), std::streamsize(size - 1));
  } else {
    XMemoryStream content;
    if (size > 1) content.Write(data + 1, static_cast<int>(size - 1));
    content.Seek(0, XSEEK_BEGIN);
    if (!XSecureFile::Encode(&content, "local/countries.txt")) std::abort();
  }
  XMemoryStream decoded;
  const bool readable = XSecureFile::Decode(&decoded, kCountryTable) != 0;

  auto* select = new XCountrySelectCtrl(withAll);
  size_t index = 0;
  for (const auto& item : select->mList->mItems) {
    const auto* entry = dynamic_cast<XLocalTextCtrlItem*>(item.get());
    if (!entry) __builtin_trap();
    const char* text = entry->GetText();
    if (std::strlen(text) >= size_t(kCountryTableBytes)) __builtin_trap();
    if (!readable && std::strcmp(text, kCountryWorldWide) != 0) __builtin_trap();
    if (readable && withAll && index == 0 && std::strcmp(text, kCountryAll) != 0) __builtin_trap();
    ++index;
  }
  const size_t count = select->mList->mItems.size();
  if (!readable && count != 1) __builtin_trap();
  if (readable && count > size + 2) __builtin_trap();
  select->Invalidate();
  return 0;
}
