// The text-table key of a country's display name.
#pragma once

#include <string>

namespace Windows {

class XCountry;

// The stored name with blanks as "_" and full stops dropped; the display name
// is the text tables' record for it, else the stored name.
std::string CountryNameKey(const XCountry& country);

}  // namespace Windows
