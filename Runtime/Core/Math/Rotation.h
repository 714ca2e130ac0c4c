#pragma once
// Rotation helpers: Euler angles in six orders, interpolation, look and from-to rotations,
// orthonormalisation. Angles in radians; all pure functions.

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

struct Matrix3x3f;

// The order in which the three axis rotations are applied (first, second, third). The
// values are stored in data (an animation curve's rotation order field).
enum RotationOrder : int
{
    kRotationOrderXYZ = 0,  // qz * qy * qx
    kRotationOrderXZY = 1,  // qy * qz * qx
    kRotationOrderYZX = 2,  // qx * qz * qy
    kRotationOrderYXZ = 3,  // qz * qx * qy
    kRotationOrderZXY = 4,  // qy * qx * qz: the scripting interface's order
    kRotationOrderZYX = 5,  // qx * qy * qz
    kRotationOrderCount
};

// Orders outside 0..5 give the identity / zero angles.
Quaternionf EulerToQuaternion(const Vector3f& angles, RotationOrder order);
Vector3f QuaternionToEuler(const Quaternionf& q, RotationOrder order);

// Spherical interpolation along the shorter arc; close rotations use the normalised linear path.
Quaternionf Slerp(const Quaternionf& q1, const Quaternionf& q2, float t);
// The rotation angle between two rotations (0 for q and -q).
float AngleBetween(const Quaternionf& q1, const Quaternionf& q2);

// The rotation taking the unit vector from onto the unit vector to.
void RotationBetween(const Vector3f& from, const Vector3f& to, Matrix3x3f& out);
Quaternionf RotationBetweenAsQuaternion(const Vector3f& from, const Vector3f& to);

// Columns x, y, z of a frame looking along view with up as a hint. False with the identity
// written when view or cross(up, view) is (nearly) zero; false with out untouched when the
// frame came out non-orthonormal.
bool LookRotationToMatrix(const Vector3f& view, const Vector3f& up, Matrix3x3f& out);
// False, out untouched, when LookRotationToMatrix fails.
bool LookRotationToQuaternion(const Vector3f& view, const Vector3f& up, Quaternionf& out);

// Makes a unit and b a unit perpendicular to it (degenerate inputs get fixed axes).
void OrthonormalizePair(Vector3f& a, Vector3f& b);
// A unit vector perpendicular to n.
Vector3f AnyPerpendicular(const Vector3f& n);
// v normalised without overflow or underflow; inverseLength = 1 / |v|. Components of
// magnitude up to 1e-5 count as zero; an all-zero vector gives (0, 1, 0) and 0.
Vector3f NormalizeScaled(const Vector3f& v, float& inverseLength);
