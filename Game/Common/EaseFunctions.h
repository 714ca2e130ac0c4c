#pragma once
// [SECTION] EaseFunctions: the easing-curve utility of the chip-betting game. First cut: the
// easing function's type and the two per-step evaluations the path enumerators call
// (PathInterpolation.h); the curves, step sequences and moves come with the game.
//   - Bezier (ease, points, elapsed, duration): De Casteljau's reduction in place, each
//     component of point j replaced by ease(p_j, p_j+1 - p_j, elapsed, duration) for levels
//     n-1 down to 1; answers point 0. The array is overwritten; an empty one raises
//     IndexOutOfRangeException, one point answers itself.
//   - CatmullRom (p0, p1, p2, p3, elapsed, duration): the Catmull-Rom weights at
//     t = elapsed / duration; t = 1 gives p2 exactly.

#include "Game/GameImages.h"
#include "Managed/Api/Math/Vector.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace game
{
    // (start, change, elapsed, duration) -> the eased value; change is the distance to the
    // end value. Several targets run in order; the last one's result is the answer.
    class EaseFunction final : public System::MulticastDelegate, public quorax::DelegateType<EaseFunction, float(float, float, float, float)>
    {
        QUORAX_CLASS(EaseFunction, "", "EaseFunction", System::MulticastDelegate)
    };

    class EaseFunctions final : public System::Object
    {
        QUORAX_CLASS(EaseFunctions, "", "EaseFunctions", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)

        static MorvaEngine::Vector3 Bezier(Ref<EaseFunction> ease, Ref<Array<MorvaEngine::Vector3>> points, float elapsed, float duration);
        static MorvaEngine::Vector3 CatmullRom(MorvaEngine::Vector3 p0, MorvaEngine::Vector3 p1, MorvaEngine::Vector3 p2,
                                               MorvaEngine::Vector3 p3, float elapsed, float duration);
    };
}
