// Restores a stored country list. A list that is taken must store, restore
// again and store back to the same bytes; a list that is refused must be left
// as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/logging.h"
#include "rules/country.h"
#include "rules/stream.h"

namespace {

std::vector<uint8_t> Content(Windows::XMemoryStream& s) {
  std::vector<uint8_t> out(static_cast<size_t>(s.Size()));
  s.Seek(0, Windows::XSEEK_BEGIN);
  if (!out.empty()) s.Read(out.data(), static_cast<int>(out.size()));
  return out;
}

void Quiet(const char*) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Quarn::setLogSink(&Quiet);
  Windows::XMemoryStream in;
  if (size) in.Write(data, static_cast<int>(size));
  in.Seek(0, Windows::XSEEK_BEGIN);

  Windows::XCountryList list;
  auto* keep = new Windows::XCountry();
  keep->id = 200;
  list.Set(keep);
  if (!list.Restore(&in)) {
    if (list.GetCountryCount() != 1 || list.Get(200) != keep) std::abort();
    return 0;
  }

  Windows::XMemoryStream out;
  if (!list.Store(&out)) std::abort();
  const std::vector<uint8_t> first = Content(out);
  Windows::XCountryList copy;
  out.Seek(0, Windows::XSEEK_BEGIN);
  if (!copy.Restore(&out)) std::abort();
  Windows::XMemoryStream again;
  if (!copy.Store(&again) || Content(again) != first) std::abort();

  myList<Windows::XCountry*> all;
  list.GetCountries(all);
  for (Windows::XCountry* c : all) {
    if (list.GetCountryByCityID(Windows::XCountryList::GetCityID(c)) != c) std::abort();
    c->IsCapital(c->capital.capital_position[0].x, c->capital.capital_position[0].y);
    c->CollectRevenue();
    c->CollectContribution();
    c->GetAllianceStatus(Windows::RED);
  }
  return 0;
}
