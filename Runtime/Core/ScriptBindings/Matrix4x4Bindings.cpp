/*
 * Forwards a position, a rotation and a scale, passed by address, to the matrix's own SetTRS; none
 * of the pointers may be null.
 */
#include "Runtime/Core/ScriptBindings/Matrix4x4Bindings.h"

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

namespace Matrix4x4Bindings
{
    void INTERNAL_CALL_TRS(const Vector3f* position, const Quaternionf* rotation, const Vector3f* scale, Matrix4x4f* result)
    {
        result->SetTRS(*position, *rotation, *scale);
    }
}
