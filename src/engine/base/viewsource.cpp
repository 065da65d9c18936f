// The installed view source.
#include "engine/base/viewsource.h"

namespace Windows {

namespace {
enViewSource gNoView;
enViewSource* gView = &gNoView;
}  // namespace

enViewSource* viewSource() { return gView; }
void setViewSource(enViewSource* source) { gView = source ? source : &gNoView; }

}  // namespace Windows
