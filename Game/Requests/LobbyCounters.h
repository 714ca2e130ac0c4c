#pragma once
// [SECTION] LobbyCounters: the lobby's shared counters by kind: a count per kind (0 for a
// kind never set) behind the virtual Count the lobby screens read (kinds 0 and 2); the lobby
// keeps the shared instance.

#include "Game/GameImages.h"

namespace System::Collections::Generic
{
    template<class K, class V> class Dictionary;
}

namespace game
{
    class LobbyCounters : public System::Object
    {
        QUORAX_CLASS(LobbyCounters, "", "LobbyCounters", System::Object)

    public:
        LobbyCounters();
        virtual int32_t Count(int32_t kind);
        void SetCount(int32_t kind, int32_t value);
        static Ref<LobbyCounters> get_Shared();  // made on first use

        static inline Ref<LobbyCounters> shared;

    private:
        Ref<System::Collections::Generic::Dictionary<int32_t, int32_t>> counts;
    };
}
