#pragma once
// [SECTION] SettingsStore: the client's local settings. First cut: the flags by index.

#include "Game/GameImages.h"

namespace game
{
    class SettingsStore final : public System::Object
    {
        QUORAX_CLASS(SettingsStore, "", "SettingsStore", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static constexpr int32_t kFlagCount = 16;
        // IndexOutOfRangeException outside 0..kFlagCount-1.
        static void SetFlag(int32_t index, bool value);
        static bool GetFlag(int32_t index);

    private:
        static Ref<Array<bool>> Flags();
        static inline Ref<Array<bool>> s_Flags;
    };
}
