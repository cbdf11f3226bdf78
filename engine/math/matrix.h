// 4x4 matrices for transforms (column vectors, m[row][col]).
#pragma once

#include "engine/math/quaternion.h"

namespace eng {

struct Matrix4x4 {
  float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

  static Matrix4x4 identity() { return {}; }
  static Matrix4x4 TRS(Vector3 t, Quaternion r, Vector3 s);
  Matrix4x4 operator*(const Matrix4x4& o) const;
  Vector3 MultiplyPoint(Vector3 p) const {
    return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
            m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
            m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
  }
  Vector3 MultiplyVector(Vector3 v) const {
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
  }
  Vector3 GetColumn3(int c) const { return {m[0][c], m[1][c], m[2][c]}; }
  Vector3 GetPosition() const { return {m[0][3], m[1][3], m[2][3]}; }
  // Determinant of the xy 2x2 block: negative when the matrix mirrors the drawing plane.
  float Det2() const { return m[0][0] * m[1][1] - m[0][1] * m[1][0]; }
  // General inverse; a singular matrix gives the identity and `ok` false.
  Matrix4x4 Inverse(bool* ok = nullptr) const;
};

}  // namespace eng
