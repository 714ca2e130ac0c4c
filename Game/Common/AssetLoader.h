#pragma once
// [SECTION] AssetLoader: the game's asset loader over the bundle manager. First cut:
// Configure, the start-up form's launch set-up, which stores the form's values in the
// bundle manager's settings (offline mode, load mode, log level, launch tag, resource
// loader) and keeps the form and its callback for the launch; Load (name, owner, kind), one
// synchronous request of the bundle manager, which logs at level 2 and answers null when
// nothing loads.

#include "Game/GameImages.h"

namespace System
{
    template<class... T> class Action;
}

namespace MorvaEngine
{
    class Object;
}

namespace game
{
    class AssetLoader final : public System::Object
    {
        QUORAX_CLASS(AssetLoader, "", "AssetLoader", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static constexpr int32_t kKindPrefab = 3;
        static Ref<MorvaEngine::Object> Load(Ref<System::String> name, Ref<System::Object> owner, int32_t kind);
        static void Configure(bool flag2, int32_t n1, int32_t n2, Ref<System::String> text, bool flag1, Ref<System::Object> form,
                              Ref<System::Action<>> callback);

        static inline Ref<System::Object> launchForm;
        static inline Ref<System::Action<>> launchCallback;
    };
}
