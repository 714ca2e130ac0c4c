/*
 * Declares the call that fills a caller-owned matrix from a position, a rotation and a scale.
 */
#pragma once
// Internal calls of MorvaEngine.Matrix4x4.
#include <stdint.h>

#include "Runtime/Scripting/Bindings/BindingConventions.h"

struct Matrix4x4f;
struct Quaternionf;
struct Vector3f;

namespace Matrix4x4Bindings
{
    void INTERNAL_CALL_TRS(const Vector3f* position, const Quaternionf* rotation, const Vector3f* scale, Matrix4x4f* result);
}
