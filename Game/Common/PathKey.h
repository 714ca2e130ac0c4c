#pragma once
// [SECTION] PathKey: one key of a path animation: its kind, the position it passes, an extra
// vector (zero unless a path sets it) and a flag (1: the key is used).

#include "Game/GameImages.h"
#include "Managed/Api/Math/Vector.h"

namespace game
{
    class PathKey final : public System::Object
    {
        QUORAX_CLASS(PathKey, "", "PathKey", System::Object)

    public:
        static constexpr int32_t kUsed = 1;

        PathKey() : kind(0), position(0.0f, 0.0f, 0.0f), extra(0.0f, 0.0f, 0.0f), flag(kUsed) {}
        PathKey(int32_t kind, MorvaEngine::Vector3 position) : kind(kind), position(position), extra(0.0f, 0.0f, 0.0f), flag(kUsed) {}

        int32_t kind;
        MorvaEngine::Vector3 position;
        MorvaEngine::Vector3 extra;
        int32_t flag;
    };
}
