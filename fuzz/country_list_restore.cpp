// Restores a stored country list. A list that is taken must store, restore
// again and store back to the same bytes; a list that is refused must be left
// as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "rules/board/country.h"
#include "rules/data/stream.h"
#include "stream_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Windows::XMemoryStream in;
  fuzzing::LoadInput(in, data, size);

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
  const std::vector<uint8_t> first = fuzzing::Content(out);
  Windows::XCountryList copy;
  out.Seek(0, Windows::XSEEK_BEGIN);
  if (!copy.Restore(&out)) std::abort();
  Windows::XMemoryStream again;
  if (!copy.Store(&again) || fuzzing::Content(again) != first) std::abort();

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
