// Game Center answers in the headless player: a signed-in local player (the game-service
// stand-in), three requests through the managed GameCenterPlatform whose completions the
// shell queues (a score report, a progress report, an achievement reset), then frames of
// the player itself. The player loop's Game Center step delivers one queued answer per
// frame, in the order they were queued, and nothing once the queue is empty. A local user's
// record starts with a 32 x 32 texture the engine makes.
#include <string>
#include <vector>

#include "Managed/Api/Rendering/Texture.h"
#include "Managed/Api/SocialPlatforms/GameCenterPlatform.h"
#include "Platform/GameCenter/GameCenter.h"
#include "Platform/Host/HostPlatformQueues.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/Tests/Scenarios/PlayerScenarioSupport.h"

using quorax::Ref;
using namespace MorvaEngine::SocialPlatforms;
using MorvaEngine::SocialPlatforms::GameCenter::GameCenterPlatform;

namespace
{
    // What the delegates received, in order (texts only: no managed reference is kept here).
    scenario::Lines s_Answers;

    BoolCallback Answer(const char* label)
    {
        return System::Action<bool>::Create([label](bool value) { s_Answers.push_back(std::string(label) + (value ? " true" : " false")); });
    }

    DataFolderOptions ScenarioOptions() { return DataFolderOptions(); }

    void Play(const std::string& bundle, int argc, char** argv)
    {
        scenario::StartPlayer(bundle, argc, argv);
        gamecenter::LocalPlayerPtr player = gamecenter::GetLocalPlayer();
        CHECK(player != nullptr);
        if (player == nullptr)
            return;
        player->isAuthenticated = true;
        player->playerID = "G:1";
        player->alias = "Ann";

        Ref<ISocialService> platform = quorax::New<GameCenterPlatform>();
        CHECK(platform->get_localUser()->get_authenticated());
        // A local user's record starts with a 32 x 32 image: an engine texture, its size read
        // through the texture binding (the platform later shows the shell's image instead).
        Ref<MorvaEngine::Texture2D> image = quorax::New<Records::SocialLocalUser>()->get_image();
        const bool native = image.Get() != nullptr && GetCachedNativePointer(reinterpret_cast<ScriptingObjectPtr>(image.GetObject())) != nullptr;
        CHECK(native);
        if (native)
        {
            CHECK(image->get_width() == 32 && image->get_height() == 32);
            scenario::Print("local user image", {std::to_string(image->get_width()) + "x" + std::to_string(image->get_height())});
        }
        platform->ReportScore(7, QUORAX_STR("board"), Answer("score"));
        platform->ReportProgress(QUORAX_STR("first"), 50, Answer("progress"));
        GameCenterPlatform::ResetAllAchievements(Answer("reset"));
        CHECK(s_Answers.empty());
        CHECK(GameCenterResultQueueGetCount() == 3);

        const scenario::Lines expected[] = {
            {"score true"},
            {"score true", "progress true"},
            {"score true", "progress true", "reset true"},
            {"score true", "progress true", "reset true"},
        };
        for (const scenario::Lines& after : expected)
        {
            scenario::Frame();
            CHECK(s_Answers == after);
        }
        CHECK(GameCenterResultQueueGetCount() == 0);
        scenario::Print("answers after four frames", s_Answers);
    }
}

int main(int argc, char** argv)
{
    return scenario::Run(argc, argv, {"morva_game_center_delivery", &ScenarioOptions, &Play, "game center delivery scenario passed"});
}
