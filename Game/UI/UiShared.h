#pragma once
// [SECTION] UiShared: the UI framework's shared statics the hall pages read. First cut: the
// two sprite-name prefixes, the bundle prefix, the two outline colours (available, not) and
// the 3D view's notification, which records "UiShared.OnViewChanged(<code>)" until the
// framework's view switch lands (1 back to the lobby, 2 hidden, 3 shown again).

#include "Game/GameImages.h"
#include "Managed/Api/Math/Color.h"

namespace game
{
    class UiShared final : public System::Object
    {
        QUORAX_CLASS(UiShared, "", "UiShared", System::Object)
        QUORAX_CCTOR(UiShared)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static void OnViewChanged(int32_t code);

        static inline Ref<System::String> namePrefixA;
        static inline Ref<System::String> namePrefixB;
        static inline Ref<System::String> bundlePrefix;
        static inline MorvaEngine::Color availableColor;
        static inline MorvaEngine::Color unavailableColor;
    };
}
