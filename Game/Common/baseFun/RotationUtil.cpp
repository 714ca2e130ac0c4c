/*
 * Guards a look rotation with a test before the engine call and another after it, so callers read
 * one flag and always get a usable rotation.
 */
#include "Game/Common/baseFun/RotationUtil.h"

namespace game
{
    using MorvaEngine::Quaternion;
    using MorvaEngine::Vector3;

    namespace
    {
        // NaN is the only float value unequal to itself; a build that assumes no NaN would break
        // this test.
        bool IsNaN(float value) { return value != value; }
    }

    Quaternion RotationUtil::SafeLookRotation(Vector3 forward, Vector3 up, bool& success)
    {
        success = true;
        if (IsNaN(forward.x) || IsNaN(forward.y) || IsNaN(forward.z) || IsNaN(up.x) || IsNaN(up.y) || IsNaN(up.z) ||
            forward == Vector3::get_zero())
        {
            success = false;
            return Quaternion::get_identity();
        }
        const Quaternion rotation = Quaternion::LookRotation(forward, up);
        // Infinite components pass the first test, so a NaN they lead to is caught here.
        if (IsNaN(rotation.x) || IsNaN(rotation.y) || IsNaN(rotation.z) || IsNaN(rotation.w))
        {
            success = false;
            return Quaternion::get_identity();
        }
        return rotation;
    }
}

QUORAX_REGISTER(game::RotationUtil, game::kBaseFunImage)
{
    QUORAX_METHOD(SafeLookRotation);
}
