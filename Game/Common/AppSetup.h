#pragma once
// [SECTION] AppSetup: the game's side of the bundle manager's set-up: making the manager with
// the bytes still to load, configuring one bundle set (its variant from the number after the
// manifest name's last '_', the local folder cleared when asked), and the load mode with its
// log level.

#include "Game/GameImages.h"

namespace game
{
    class BundleManager;

    class AppSetup final : public System::Object
    {
        QUORAX_CLASS(AppSetup, "", "AppSetup", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static constexpr int32_t kSharedLogLevel = 5;

        static Ref<BundleManager> CreateBundleManager(int32_t expectedBytes);
        static void ConfigureBundles(Ref<BundleManager> manager, Ref<System::String> manifestName, Ref<System::String> remoteBase,
                                     Ref<System::String> localFolder, bool clearLocal, bool offline);
        static void SetLoadMode(int32_t mode, int32_t logLevel);
    };
}
