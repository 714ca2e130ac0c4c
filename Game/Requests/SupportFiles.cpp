/*
 * Answers two questions from small files in the persistent data folder. For the host switch a
 * file's existence is enough, and the answer is cached in a static field; for the daily check the
 * file's content counts, and each run rewrites it.
 */
#include "Game/Requests/SupportFiles.h"

#include "Game/Requests/RequestApi.h"
#include "Managed/Api/Application/Application.h"
#include "Platform/ClassLibrary/DateTime.h"
#include "Platform/ClassLibrary/IO/File.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    void SupportFiles::StaticConstructor() { CheckMarker(); }

    bool SupportFiles::get_AlternateHost()
    {
        // Runs the class initialiser first, so the marker has been looked up before the field is
        // read.
        TypeInit<SupportFiles>();
        return alternateHost;
    }

    bool SupportFiles::CheckMarker()
    {
        // Looks at the disk on each call, so a marker added or removed while running takes effect
        // here.
        alternateHost = System::IO::File::Exists(
            System::String::Concat(MorvaEngine::Application::get_persistentDataPath(), Ref<System::String>(QuoraxStringNew(kMarkerName))));
        return alternateHost;
    }

    bool SupportFiles::RunDailyCheck(int32_t code)
    {
        using System::String;
        // Each code has its own file: code 7 uses "/daily_check_7.txt".
        Ref<String> path = String::Concat(MorvaEngine::Application::get_persistentDataPath(), Ref<String>(QuoraxStringNew(kDailyMarkerLead)),
                                          System::ToString(code), Ref<String>(QuoraxStringNew(kDailyMarkerTail)));
        Ref<String> today = RequestApi::get_Instance()->GetNow().ToString(Ref<String>(QuoraxStringNew(kShortDate)));
        // The old date must be read before the write below replaces it. A code's first run on a
        // day answers false, a second run that day true.
        lastDailyDate = System::IO::File::Exists(path) ? System::IO::File::ReadAllText(path) : String::Empty();
        System::IO::File::WriteAllText(path, today);
        return String::op_Equality(lastDailyDate, today);
    }
}

QUORAX_REGISTER(game::SupportFiles, game::kGameImage)
{
    QUORAX_FIELD(alternateHost);
    QUORAX_FIELD(lastDailyDate);
    QUORAX_METHOD(get_AlternateHost);
    QUORAX_METHOD(CheckMarker);
    QUORAX_METHOD(RunDailyCheck);
}
