/*
 * Tests once for a marker file in the persistent data folder and keeps the answer in a static
 * flag.
 */
#include "Game/UI/ChannelSettings.h"

#include "Managed/Api/Application/Application.h"
#include "Platform/ClassLibrary/IO/File.h"

namespace game
{
    void ChannelSettings::StaticConstructor()
    {
        UseAlternate = System::IO::File::Exists(
            System::String::Concat(MorvaEngine::Application::get_persistentDataPath(), QUORAX_STR("/"), Ref<System::String>(QuoraxStringNew(kMarkerFile))));
    }

    bool ChannelSettings::get_UseAlternate()
    {
        // Runs the static constructor before the first read; otherwise the flag could still be its
        // initial false.
        TypeInit<ChannelSettings>();
        return UseAlternate;
    }
}

QUORAX_REGISTER(game::ChannelSettings, game::kGameImage)
{
    QUORAX_FIELD(UseAlternate);
    QUORAX_METHOD(get_UseAlternate);
}
