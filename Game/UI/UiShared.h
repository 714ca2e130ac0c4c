#pragma once
// [SECTION] UiShared: the UI framework's shared statics the hall pages read. First cut: the
// two sprite-name prefixes, the bundle prefix, the two outline colours (available, not) and
// the 3D view's notification (1 back to the lobby, 2 hidden, 3 shown again): OnViewChanged
// records "UiShared.OnViewChanged(<code>)" until the framework's view switch lands, and
// raises ViewChanged, where screens with a 3D figure listen.

#include "Game/GameImages.h"
#include "Managed/Api/Math/Color.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace System
{
    template<class... T> class Action;
}

namespace game
{
    class UiShared final : public System::Object
    {
        QUORAX_CLASS(UiShared, "", "UiShared", System::Object)
        QUORAX_CCTOR(UiShared)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        using ViewHandler = System::Action<int32_t>;
        static void OnViewChanged(int32_t code);
        static void add_ViewChanged(Ref<ViewHandler> h) { ViewChanged.Add(h); }
        static void remove_ViewChanged(Ref<ViewHandler> h) { ViewChanged.Remove(h); }

        static inline Event<ViewHandler> ViewChanged;

        static inline Ref<System::String> namePrefixA;
        static inline Ref<System::String> namePrefixB;
        static inline Ref<System::String> bundlePrefix;
        static inline MorvaEngine::Color availableColor;
        static inline MorvaEngine::Color unavailableColor;
    };
}
