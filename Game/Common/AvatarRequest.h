#pragma once
// [SECTION] AvatarRequest: what an avatar assembly is asked to build and where (read by the
// assembly, the mall and the avatar stage). The part ids are declared 2, 3, 1; part 1 loads
// first. baseKind 0 or 1 picks the base model, the part families and the animator; a kind
// above 1 counts as 0 (ClampBaseKind).

#include "Game/GameImages.h"

namespace MorvaEngine
{
    class Animator;
    class GameObject;
    class Transform;
}

namespace game
{
    class AvatarRequest final : public System::Object
    {
        QUORAX_CLASS(AvatarRequest, "", "AvatarRequest", System::Object)

    public:
        AvatarRequest() {}

        void ClampBaseKind()
        {
            if (baseKind > 1)
                baseKind = 0;
        }

        Ref<MorvaEngine::GameObject> avatar;
        Ref<MorvaEngine::Transform> parent;
        Ref<MorvaEngine::Animator> animator;
        Ref<System::String> name;
        int32_t partId2;
        int32_t partId3;
        int32_t partId1;
        int32_t baseKind;
        float scaleX;
        float scaleY;
        float scaleZ;
        int32_t layer;
    };
}
