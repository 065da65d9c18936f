// Text form of the D3DX records.
#include "dx8/d3dx/d3dx8stream.h"

namespace Windows {
namespace {

// Writes vectors, quaternions, planes and matrices as bracketed rows of floats and reads them
// back. Most operators pass the address of their first member to a shared writer or reader, which
// walks the consecutive floats row by row; the vector goes through a local array.
void writeLine(std::ostream& out, const float* values, int count) {
  out << "[ ";
  for (int i = 0; i < count; ++i) out << (i ? ", " : "") << values[i];
  out << " ]\n";
}

std::ostream& write(std::ostream& out, const float* values, int rows, int columns, bool fixed) {
  out.precision(6);
  if (fixed) out << std::fixed;
  out << "\n";
  for (int row = 0; row < rows; ++row) writeLine(out, values + row * columns, columns);
  // The notation stays on the stream, so a vector written after a matrix shows 1 as 1.000000e+00.
  out << std::scientific;
  return out;
}

// One separator before each number and one after the last of each line.
std::istream& read(std::istream& in, float* values, int rows, int columns) {
  // Takes whatever non-blank character comes, so brackets and commas are skipped without being
  // checked.
  char separator = 0;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column)
      in >> separator >> values[row * columns + column];
    in >> separator;
  }
  return in;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const D3DXVECTOR3& v) {
  const float values[] = {v.x, v.y, v.z};
  return write(out, values, 1, 3, false);
}

std::ostream& operator<<(std::ostream& out, const D3DXQUATERNION& q) {
  return write(out, &q.x, 1, 4, true);
}

std::ostream& operator<<(std::ostream& out, const D3DXPLANE& p) {
  return write(out, &p.a, 1, 4, true);
}

std::ostream& operator<<(std::ostream& out, const D3DXMATRIX& m) {
  return write(out, &m._11, 4, 4, true);
}

std::istream& operator>>(std::istream& in, D3DXVECTOR3& v) {
  // Numbers not reached after a failed read come out as 0, and v is overwritten even then.
  float values[3] = {};
  read(in, values, 1, 3);
  v = D3DXVECTOR3(values[0], values[1], values[2]);
  return in;
}

std::istream& operator>>(std::istream& in, D3DXQUATERNION& q) {
  return read(in, &q.x, 1, 4);
}

std::istream& operator>>(std::istream& in, D3DXPLANE& p) {
  return read(in, &p.a, 1, 4);
}

std::istream& operator>>(std::istream& in, D3DXMATRIX& m) {
  return read(in, &m._11, 4, 4);
}

}  // namespace Windows
