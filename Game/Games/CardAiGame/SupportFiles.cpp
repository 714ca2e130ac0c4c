#include "Game/Games/CardAiGame/SupportFiles.h"

#include "Managed/Api/Application/Application.h"
#include "Platform/ClassLibrary/IO/File.h"

namespace game
{
    void SupportFiles::StaticConstructor() { CheckMarker(); }

    bool SupportFiles::get_AlternateHost()
    {
        TypeInit<SupportFiles>();
        return alternateHost;
    }

    bool SupportFiles::CheckMarker()
    {
        alternateHost = System::IO::File::Exists(
            System::String::Concat(MorvaEngine::Application::get_persistentDataPath(), Ref<System::String>(QuoraxStringNew(kMarkerName))));
        return alternateHost;
    }
}

QUORAX_REGISTER(game::SupportFiles, game::kGameImage)
{
    QUORAX_FIELD(alternateHost);
    QUORAX_METHOD(get_AlternateHost);
    QUORAX_METHOD(CheckMarker);
}
