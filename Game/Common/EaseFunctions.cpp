#include "Game/Common/EaseFunctions.h"

namespace game
{
    using MorvaEngine::Vector3;

    Vector3 EaseFunctions::Bezier(Ref<EaseFunction> ease, Ref<Array<Vector3>> points, float elapsed, float duration)
    {
        for (int32_t level = points->get_Length() - 1; level > 0; --level)
            for (int32_t j = 0; j < level; ++j)
            {
                Vector3& point = points->at(j);  // the array never moves
                point.x = ease->Invoke(point.x, points->at(j + 1).x - point.x, elapsed, duration);
                point.y = ease->Invoke(point.y, points->at(j + 1).y - point.y, elapsed, duration);
                point.z = ease->Invoke(point.z, points->at(j + 1).z - point.z, elapsed, duration);
            }
        return points->at(0);
    }

    Vector3 EaseFunctions::CatmullRom(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float elapsed, float duration)
    {
        const float t = elapsed / duration;
        const float t2 = t * t;
        const float t3 = t2 * t;
        const float w0 = -0.5f * t3 + t2 - 0.5f * t;
        const float w1 = 1.5f * t3 - 2.5f * t2 + 1.0f;
        const float w2 = -1.5f * t3 + 2.0f * t2 + 0.5f * t;
        const float w3 = 0.5f * t3 - 0.5f * t2;
        return p0 * w0 + p1 * w1 + p2 * w2 + p3 * w3;
    }
}

QUORAX_REGISTER(game::EaseFunction, game::kGameImage)
{
    QUORAX_METHOD(Invoke);
}

QUORAX_REGISTER(game::EaseFunctions, game::kGameImage)
{
    QUORAX_METHOD(Bezier);
    QUORAX_METHOD(CatmullRom);
}
