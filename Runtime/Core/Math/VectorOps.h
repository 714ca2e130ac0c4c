#pragma once
// Vector operations that need the C maths library.

#include <cmath>

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"

inline float Magnitude(const Vector2f& v) { return std::sqrt(Dot(v, v)); }
inline float Magnitude(const Vector3f& v) { return std::sqrt(Dot(v, v)); }
inline float Magnitude(const Vector4f& v) { return std::sqrt(Dot(v, v)); }

// v divided by its length; a zero vector gives NaNs (callers check the length first).
inline Vector3f Normalize(const Vector3f& v) { return v / Magnitude(v); }

inline Vector3f Abs(const Vector3f& v) { return Vector3f(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)); }
