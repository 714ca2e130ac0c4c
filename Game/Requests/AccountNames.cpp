#include "Game/Requests/AccountNames.h"

#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    Ref<System::String> AccountNames::Next()
    {
        const int32_t n = Count;
        Count = CheckedAdd(Count, 1);
        return System::String::Concat(Ref<System::String>(QuoraxStringNew(kNames[n % 3])), System::ToString(n / 3 + 1));
    }
}

QUORAX_REGISTER(game::AccountNames, game::kGameImage)
{
    QUORAX_FIELD(Count);
    QUORAX_METHOD(Next);
}
