/*
 * Fills in a bundle manager and the static settings that all managers share. The remaining bytes,
 * offline switch, load mode and log level belong to the class, so the latest call decides them for
 * every manager.
 */
#include "Game/Common/AppSetup.h"

#include "Game/Common/baseFun/BundleManager.h"

namespace game
{
    Ref<BundleManager> AppSetup::CreateBundleManager(int32_t expectedBytes)
    {
        Ref<BundleManager> manager = New<BundleManager>();
        BundleManager::remainingBytes = expectedBytes;
        return manager;
    }

    void AppSetup::ConfigureBundles(Ref<BundleManager> manager, Ref<System::String> manifestName, Ref<System::String> remoteBase,
                                    Ref<System::String> localFolder, bool clearLocal, bool offline)
    {
        manager->manifestName = manifestName;
        manager->remoteBase = remoteBase;
        manager->localFolder = localFolder;
        // The suffix is parsed from the manifest name, so manifestName has to be stored before
        // this.
        manager->variant = manager->ParseNameSuffix(u'_');
        BundleManager::offlineMode = offline;
        // Clearing needs localFolder, set above.
        if (clearLocal)
            manager->ClearLocalFolder();
    }

    void AppSetup::SetLoadMode(int32_t mode, int32_t logLevel)
    {
        BundleManager::loadMode = mode;
        BundleManager::logLevel = logLevel;
    }
}

QUORAX_REGISTER(game::AppSetup, game::kGameImage)
{
    QUORAX_METHOD(CreateBundleManager);
    QUORAX_METHOD(ConfigureBundles);
    QUORAX_METHOD(SetLoadMode);
}
