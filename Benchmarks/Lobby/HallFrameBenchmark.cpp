// The lobby hall's game logic per frame, in the headless player (a timing program, run on
// demand): the client's "Hall" scene of the built content with 30 game entries in its game list
// and 10 level rows in its room list (30 levels of the table-entry record, through the hall's
// own row building), both lists in the scene's viewports, the count-down running (its display
// refresh once a second) and the idle watch waiting. Each player frame (20 ms on the host's
// virtual clock, as the display link runs it) is timed on the wall clock, with the hall active
// and, as the yardstick, with the hall's object inactive: an empty frame of the same scene.
// Blocks of both alternate, so drift falls on both alike; the program prints the median and
// the 99th percentile of each and the hall's share, against the aim of at most 1 ms above
// the empty frame. The club replies' JSON timing (ClubRecordTiming.h) runs first. Run it on
// one core: taskset -c 3 morva_lobby_bench.
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Benchmarks/Lobby/ClubRecordTiming.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/GameUi.h"
#include "Game/Common/ListView.h"
#include "Game/Lobby/VersionedFileCache.h"
#include "Game/Lobby/Hall/HallScreen.h"
#include "Game/Lobby/PlatformBridge.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Tests/Scenarios/GameScenarioSupport.h"
#include "Game/Tests/Scenarios/HallScene.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Runtime/Scripting/Tests/Scenarios/PlayerScenarioSupport.h"

using quorax::Array;
using quorax::Ref;
using game_scenario::GameObjectRef;
using game_scenario::S;

namespace
{
    constexpr int32_t kGameEntries = 30;
    constexpr int32_t kLevels = 30;  // ten rows of three
    constexpr int kRounds = 8;
    constexpr int kFramesPerBlock = 250;
    constexpr double kAimMs = 1.0;

    double NowMs()
    {
        timespec t;
        clock_gettime(CLOCK_MONOTONIC, &t);
        return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6;
    }

    void TimeFrames(std::vector<double>& into, int frames)
    {
        for (int i = 0; i < frames; ++i)
        {
            const double start = NowMs();
            scenario::Frame();
            into.push_back(NowMs() - start);
        }
    }

    double Quantile(std::vector<double> values, double q)
    {
        std::sort(values.begin(), values.end());
        return values[std::min(values.size() - 1, (size_t)(q * (double)(values.size() - 1) + 0.5))];
    }

    void Play(const std::string& bundle, int argc, char** argv)
    {
        game_scenario::StartHallPlayer(bundle, argc, argv);
        game_scenario::UseResourcesMode();
        lobby_bench::TimeClubRecords();

        // Signed in long ago: a later entry (no first-entry requests), the hall's levels known.
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        api->myPlayer = quorax::New<game::PlayerInfo>();
        api->myPlayer->UserId = 321;
        api->myPlayer->set_Coins(5000);
        api->previousScene = 4;
        api->sceneIndex = game::lobby_texts::hall::kMainKind;
        Ref<game::TableConfig> config = quorax::New<game::TableConfig>();
        config->levelRecords = Array<Ref<game::LevelRecord>>::New(kLevels);
        for (int32_t i = 0; i < kLevels; ++i)
        {
            Ref<game::LevelRecord> level = quorax::New<game::LevelRecord>();
            level->minCoins = 1000 * i;
            level->maxCoins = 1000 * (i + 1);
            level->variantIds = Array<int32_t>::New(1);
            level->variantIds->at(0) = i;
            config->levelRecords->at(i) = level;
        }
        api->tableConfig = config;

        Ref<game::HallController> controller = game_scenario::OpenHall();
        CHECK(controller.Get() != nullptr);
        if (controller.Get() == nullptr)
            return;
        Ref<game::HallScreen> screen = quorax::As<game::HallScreen>(controller->screen);
        Ref<Array<Ref<System::Object>>> entries = Array<Ref<System::Object>>::New(kGameEntries);
        for (int32_t i = 0; i < kGameEntries; ++i)
        {
            Ref<game::RoomEntry> entry = quorax::New<game::RoomEntry>();
            entry->Id = i + 1;
            entry->kind = i + 1;
            entry->Name = S("Game " + std::to_string(i + 1));
            entries->at(i) = entry;
        }
        game::ListViewUtil::Fill(controller->gameListView, entries, controller->gameListView->itemTemplate, 0);
        screen->ShowLevelRows();
        screen->switch2 = true;  // the count-down runs
        for (int i = 0; i < 50; ++i)
            scenario::Frame();
        CHECK(controller->gameListView->items->get_Count() == kGameEntries);
        CHECK(controller->roomListView->items->get_Count() == kLevels / 3);
        CHECK(controller->gameListView->content->get_transform()->get_childCount() > 0);

        std::vector<double> hall, empty;
        for (int round = 0; round < kRounds; ++round)
        {
            controller->get_gameObject()->SetActive(true);
            scenario::Frame();
            TimeFrames(hall, kFramesPerBlock);
            controller->get_gameObject()->SetActive(false);
            scenario::Frame();
            TimeFrames(empty, kFramesPerBlock);
        }
        CHECK(screen->countdown < game::lobby_texts::hall::kCountdownStart || !screen->switch2);  // it ran

        const double hallMedian = Quantile(hall, 0.5), hallP99 = Quantile(hall, 0.99);
        const double emptyMedian = Quantile(empty, 0.5), emptyP99 = Quantile(empty, 0.99);
        printf("hall frame (30 game entries, 10 level rows): median %.3f ms, p99 %.3f ms over %zu frames\n", hallMedian, hallP99, hall.size());
        printf("empty frame of the same scene:              median %.3f ms, p99 %.3f ms over %zu frames\n", emptyMedian, emptyP99, empty.size());
        printf("the hall's game logic: median %+.3f ms, p99 %+.3f ms (aim: at most %.1f ms; ratio %.2f and %.2f of it)\n", hallMedian - emptyMedian,
               hallP99 - emptyP99, kAimMs, (hallMedian - emptyMedian) / kAimMs, (hallP99 - emptyP99) / kAimMs);
        MorvaEngine::Object::Destroy(controller->get_gameObject());
        scenario::Frame();
    }
}

int main(int argc, char** argv)
{
    return scenario::Run(argc, argv, { "morva_lobby_bench", [] { return game_scenario::HallPlayerOptions(false); }, &Play, "lobby frame benchmark done" });
}
