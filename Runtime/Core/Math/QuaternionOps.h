#pragma once
// Quaternion operations that need the C maths library, and conversions to and from
// rotation matrices.

#include <cmath>

#include "Runtime/Core/Math/Quaternion.h"

struct Matrix3x3f;
struct Matrix4x4f;

inline float Magnitude(const Quaternionf& q) { return std::sqrt(Dot(q, q)); }
inline Quaternionf Normalize(const Quaternionf& q) { return q / Magnitude(q); }

// The quaternion is used as given (not normalised first). The 4x4 form overwrites all
// sixteen elements: a zero fourth row and column with (3,3) = 1.
void QuaternionToMatrix(const Quaternionf& q, Matrix3x3f& out);
void QuaternionToMatrix(const Quaternionf& q, Matrix4x4f& out);

// From a rotation matrix (the upper 3x3 of the 4x4 form); the result is normalised.
void MatrixToQuaternion(const Matrix3x3f& m, Quaternionf& out);
void MatrixToQuaternion(const Matrix4x4f& m, Quaternionf& out);

struct Vector3f;
// The shortest rotation that turns direction from onto direction to (neither needs unit
// length); the identity for a zero direction, a half turn about some perpendicular for
// opposite ones.
Quaternionf FromToRotation(const Vector3f& from, const Vector3f& to);
