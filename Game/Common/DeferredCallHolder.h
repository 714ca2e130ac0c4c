#pragma once
// [SECTION] DeferredCallHolder: one holder of a call the lobby runs later: its callback slot
// (the hall fills it while it lives) and its settings table, new and empty when the holder
// is made on first use. Main thread only.

#include "Game/GameImages.h"

namespace System
{
    template<class... T> class Action;
}

namespace game
{
    class ConfigTable;

    class DeferredCallHolder final : public System::Object
    {
        QUORAX_CLASS(DeferredCallHolder, "", "DeferredCallHolder", System::Object)

    public:
        explicit DeferredCallHolder(Ref<ConfigTable> table) : table(table) {}
        static Ref<DeferredCallHolder> get_Instance();
        static void ResetForTests() { instance = nullptr; }

        Ref<ConfigTable> table;
        Ref<System::Action<>> callback;

        static inline Ref<DeferredCallHolder> instance;
    };
}
