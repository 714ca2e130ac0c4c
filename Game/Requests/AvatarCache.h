#pragma once
// [SECTION] AvatarCache: the players' pictures by user id. First cut: the instance and the
// picture look-up, which records "AvatarCache.GetPicture(<userId>,<kind>)" and answers no
// sprite (the cache and its downloads come with the request API).

#include "Game/GameImages.h"

namespace game
{
    class AvatarCache final : public System::Object
    {
        QUORAX_CLASS(AvatarCache, "", "AvatarCache", System::Object)

    public:
        static Ref<AvatarCache> get_Instance();
        Ref<System::Object> GetPicture(int32_t userId, Ref<System::String> address, int32_t kind);

    private:
        static inline Ref<AvatarCache> s_Instance;
    };
}
