#pragma once
// [SECTION] ConfigLoader: the UI framework's configuration loader, one configuration at a time.
//   - Start (name): that configuration is pending (a later Start replaces it).
//   - Advance: one step. With a configuration pending, its table is loaded from the assets
//     (ConfigTable, a text asset of that name) and kept as Current, and nothing is pending any
//     more: the answer is its line count, or -1 when it does not load (it stays pending).
//     Nothing pending: 0.
//   - TakePending: the pending name, cleared (null when none).
// Main thread only.

#include "Game/GameImages.h"

namespace game
{
    class ConfigTable;

    class ConfigLoader final : public System::Object
    {
        QUORAX_CLASS(ConfigLoader, "", "ConfigLoader", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        using StringRef = Ref<System::String>;
        static constexpr int32_t kFailed = -1;

        static void Start(StringRef name) { Pending = name; }
        static int32_t Advance();
        static StringRef get_PendingName() { return Pending; }
        static StringRef TakePending();
        static void ResetForTests();

        static inline StringRef Pending;
        static inline Ref<ConfigTable> Current;
    };
}
