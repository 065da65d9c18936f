// Text form of the D3DX records: "\n[ a, b, c ]\n" with 6 digits of
// precision, one bracketed line per matrix row. Writing leaves the stream in
// scientific notation; the matrix, quaternion and plane are written in
// fixed notation, the vector as the stream stands. Reading takes the same
// layout.
#pragma once

#include <istream>
#include <ostream>

#include "dx8/core/d3dx8math.h"

namespace Windows {

std::ostream& operator<<(std::ostream& out, const D3DXVECTOR3& v);
std::ostream& operator<<(std::ostream& out, const D3DXQUATERNION& q);
std::ostream& operator<<(std::ostream& out, const D3DXPLANE& p);
std::ostream& operator<<(std::ostream& out, const D3DXMATRIX& m);
std::istream& operator>>(std::istream& in, D3DXVECTOR3& v);
std::istream& operator>>(std::istream& in, D3DXQUATERNION& q);
std::istream& operator>>(std::istream& in, D3DXPLANE& p);
std::istream& operator>>(std::istream& in, D3DXMATRIX& m);

}  // namespace Windows
