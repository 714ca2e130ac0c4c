// Game Center answers in the headless player: a signed-in local player (the game-service
// stand-in), three requests through the managed GameCenterPlatform whose completions the
// shell queues (a score report, a progress report, an achievement reset), then frames of
// the player itself. The player loop's Game Center step delivers one queued answer per
// frame, in the order they were queued, and nothing once the queue is empty.
#include <string>
#include <vector>

#include "Classes/ShellEngine/Tests/GameCenter/TextureCreateStandIn.h"
#include "Managed/Api/SocialPlatforms/GameCenterPlatform.h"
#include "Platform/GameCenter/GameCenter.h"
#include "Platform/Host/HostPlatformQueues.h"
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
        game_center_test::EnterTextureCreateStandIn();
        gamecenter::LocalPlayerPtr player = gamecenter::GetLocalPlayer();
        CHECK(player != nullptr);
        if (player == nullptr)
            return;
        player->isAuthenticated = true;
        player->playerID = "G:1";
        player->alias = "Ann";

        Ref<ISocialService> platform = quorax::New<GameCenterPlatform>();
        CHECK(platform->get_localUser()->get_authenticated());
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
