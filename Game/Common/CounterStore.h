#pragma once
// [SECTION] CounterStore: the shared utilities' integer store that survives across runs:
// "key=value" lines of a settings table in a file under the persistent data path, read at
// first use (a missing file is an empty store) and written at every SetInt; a key without a
// number reads 0. get_Instance makes the store on first use.

#include "Game/GameImages.h"

namespace game
{
    class ConfigTable;

    class CounterStore final : public System::Object
    {
        QUORAX_CLASS(CounterStore, "", "CounterStore", System::Object)

    public:
        static constexpr const char* kFileName = "/counters.txt";
        static constexpr int32_t kRegistrationAttempts = 1;

        CounterStore();
        static Ref<CounterStore> get_Instance();
        static void ResetForTests() { s_Instance = nullptr; }
        int32_t GetInt(int32_t key);
        void SetInt(int32_t key, int32_t value);

    private:
        Ref<ConfigTable> table;
        Ref<System::String> path;
        static inline Ref<CounterStore> s_Instance;
    };
}
