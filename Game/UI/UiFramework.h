#pragma once
// [SECTION] UiFramework: the UI framework's shared objects (its one-time set-up is
// ResourceService.Setup). config is the configuration object GameUi's initialisation hands
// to that set-up, made when first asked for. GetSharedPanel is the shared panel once the
// services are set up (null before, or while none is kept). OpenSharedPanel opens it: a
// popup panel is activated and initialised with the argument array (as its Init argument),
// any other component's or a game object's object is activated; without a shared panel, or
// with one of another kind, the request is logged and nothing opens. Main thread only.

#include "Game/GameImages.h"

namespace game
{
    class UiFramework final : public System::Object
    {
        QUORAX_CLASS(UiFramework, "", "UiFramework", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static Ref<System::Object> Config();
        static Ref<System::Object> GetSharedPanel();
        static void OpenSharedPanel(Ref<Array<Ref<System::Object>>> arguments);

        static inline Ref<System::Object> config;
        static inline Ref<System::Object> sharedPanel;
    };
}
