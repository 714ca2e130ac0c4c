#pragma once
// [SECTION] SettingsStore: the client's local settings: the flags by index, the stored region
// (the room order store's read of it), Refresh, which re-applies what follows from the stored
// values (the region's configuration, RegionConfig.Load), and the two value texts of boolean
// settings (what a stored setting's first letter tells). Main thread only.

#include "Game/GameImages.h"
#include "Game/Requests/RegionChoice.h"

namespace game
{
    class SettingsStore final : public System::Object
    {
        QUORAX_CLASS(SettingsStore, "", "SettingsStore", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static constexpr int32_t kFlagCount = 16;
        static constexpr const char* kTrueText = "True";
        static constexpr const char* kFalseText = "False";
        // IndexOutOfRangeException outside 0..kFlagCount-1.
        static void SetFlag(int32_t index, bool value);
        static bool GetFlag(int32_t index);
        // Both stored texts, else the settings' default region.
        static RegionChoice GetRegion();
        static void Refresh();

    private:
        static Ref<Array<bool>> Flags();
        static inline Ref<Array<bool>> s_Flags;
    };
}
