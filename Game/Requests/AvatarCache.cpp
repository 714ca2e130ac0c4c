#include "Game/Requests/AvatarCache.h"

#include "Game/Common/CallRecord.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    Ref<AvatarCache> AvatarCache::get_Instance()
    {
        if (s_Instance.Get() == nullptr)
            s_Instance = New<AvatarCache>();
        return s_Instance;
    }

    Ref<System::Object> AvatarCache::GetPicture(int32_t userId, Ref<System::String>, int32_t kind)
    {
        CallRecord::Add(System::String::Concat(QUORAX_STR("AvatarCache.GetPicture("), System::ToString(userId), QUORAX_STR(","),
                                               System::String::Concat(System::ToString(kind), QUORAX_STR(")"))));
        return Ref<System::Object>();
    }
}

QUORAX_REGISTER(game::AvatarCache, game::kGameImage)
{
    QUORAX_FIELD(s_Instance, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(GetPicture);
}
