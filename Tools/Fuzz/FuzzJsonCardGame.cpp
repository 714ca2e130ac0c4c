// What the JSON card table is handed from the server: table message texts (code 5004), each
// read into a state by the game object and shown by its view. A first byte sets my seat
// (mod 5: 4 no player record); then chunks, each a 16-bit length and that many bytes, one
// UTF-8 text each. The view is hosted on the fake engine with its 25 card slots and the
// face-up cards (card meshes over an atlas without a mesh: a drawn card logs). Whatever came,
// nothing may raise; the hand keeps its 25 slots, shows at most as many cards as the own
// entry holds and none once a game is finished, and the turn buttons never show with the done
// marker.
#include <string.h>

#include "Game/Common/CardMesh.h"
#include "Game/Session/GameBase.h"
#include "Game/Common/MeshUVGrid.h"
#include "Game/Games/CardGame1/Tests/Support/ShedHostSupport.h"
#include "Game/Games/JsonCardGame/JsonCardGame.h"
#include "Game/Games/JsonCardGame/JsonCardGameController.h"
#include "Game/Games/JsonCardGame/JsonCardGameView.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/FakeEngine.h"
#include "Managed/Api/Tests/FakeEngine/SettingsFakes.h"
#include "Managed/Api/Tests/FakeEngine/SpatialFakes.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Encoding.h"
#include "Tools/Fuzz/FuzzSupport.h"
#include "Tools/Fuzz/ManagedFuzzSupport.h"

using game::CardMesh;
using game::jsoncard::JsonCardGame;
using game::jsoncard::JsonCardGameController;
using game::jsoncard::JsonCardGameView;
using game::jsoncard::JsonCardState;
using quorax::Array;
using quorax::New;
using quorax::Ref;

namespace
{
    constexpr const char* kJsonFuzzClone = "MorvaEngine.Object::Internal_CloneSingle(MorvaEngine.Object)";
    constexpr const char* kJsonFuzzRaised = "the JSON card table raised on a message text";
    constexpr int32_t kJsonFuzzSeats = JsonCardGameView::kSeatCount;

    void IgnoreLog(int32_t, QuoraxObject*, QuoraxObject*) {}

    Ref<CardMesh> JsonFuzzCard(const Ref<game::MeshUVGrid>& atlas, const char* name)
    {
        Ref<CardMesh> card = game_test::AddHostedScript<CardMesh>(game_test::HiddenObject(name));
        card->atlas = atlas;
        return card;
    }

    Ref<JsonCardGameView> JsonFuzzTable(int32_t mySeat)
    {
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        api->players = New<game::RequestApi::PlayerList>();
        for (int32_t i = 0; i < kJsonFuzzSeats; ++i)
        {
            Ref<game::PlayerInfo> p = New<game::PlayerInfo>();
            p->Place = i;
            p->UserId = 900 + i;
            api->players->Add(p);
        }
        api->myPlayer = mySeat < kJsonFuzzSeats ? api->players->get_Item(mySeat) : Ref<game::PlayerInfo>();
        game::GameBase::registrationCount = 0;
        game::GameBase::current = nullptr;

        Ref<game::MeshUVGrid> atlas = game_test::AddHostedScript<game::MeshUVGrid>(game_test::HiddenObject("Atlas"));
        Ref<MorvaEngine::GameObject> root = game_test::HiddenObject("Table");
        Ref<JsonCardGameController> c = game_test::AddHostedScript<JsonCardGameController>(root);
        Ref<JsonCardGameView> view = game_test::AddHostedScript<JsonCardGameView>(root);
        view->view = c;
        c->slotParent = game_test::HiddenObject("Slots")->get_transform();
        c->slotTemplate = JsonFuzzCard(atlas, "Slot")->get_gameObject();
        c->shownCards = Array<Ref<CardMesh>>::New(kJsonFuzzSeats);
        for (int32_t i = 0; i < kJsonFuzzSeats; ++i)
            c->shownCards->at(i) = JsonFuzzCard(atlas, "Shown");
        c->turnButton1 = game_test::HiddenObject("Turn1")->get_transform();
        c->turnButton2 = game_test::HiddenObject("Turn2")->get_transform();
        c->doneMarker = game_test::HiddenObject("Done");
        for (int32_t i = 0; i < JsonCardGameView::kSlotCount; ++i)
            fake_engine::Recorder().QueueObjectResult(kJsonFuzzClone, JsonFuzzCard(atlas, "SlotClone")->get_gameObject().GetObject());
        view->Awake();
        view->CreateCardSlots();
        return view;
    }

    void JsonFuzzCheck(const Ref<JsonCardGameView>& view)
    {
        if (view->cardSlots->get_Count() != JsonCardGameView::kSlotCount)
            fuzz::Fail("the hand lost its slots");
        int32_t shown = 0;
        for (int32_t i = 0; i < view->cardSlots->get_Count(); ++i)
            shown += view->cardSlots->get_Item(i)->get_gameObject()->get_activeSelf() ? 1 : 0;
        Ref<JsonCardState> state = JsonCardGame::get_Current()->state;
        if (state.Get() == nullptr)
            return;
        Ref<game::PlayerInfo> me = game::RequestApi::get_Instance()->get_MyPlayer();
        Ref<game::jsoncard::JsonSeatState> mine = state->SeatAt(me.Get() != nullptr ? me->Place : 0);
        const int32_t held = mine.Get() != nullptr && mine->hand.Get() != nullptr ? mine->hand->get_Length() : 0;
        if (shown > held)
            fuzz::Fail("the hand shows more cards than the own entry holds");
        if (state->phase == JsonCardState::kFinishedPhase && shown != 0)
            fuzz::Fail("a finished game still shows a hand");
        Ref<JsonCardGameController> c = view->get_Controller();
        if (c->doneMarker->get_activeSelf() && c->turnButton1->get_gameObject()->get_activeSelf())
            fuzz::Fail("the turn buttons show beside the done marker");
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::StartEngine(fuzz::kStartManagedRuntime, (*argv)[0], false);
    QuoraxAddInternalCall("MorvaEngine.DebugLogHandler::Internal_Log(MorvaEngine.LogType,System.String,MorvaEngine.Object)",
                          reinterpret_cast<const void*>(&IgnoreLog));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input(data, size);
    fake_engine::FakeEngine::Get().Install();
    fake_engine::SettingsFakes::Get().Install();
    fake_engine::SpatialFakes::Get().Install();  // transforms: the hand's positions
    Ref<JsonCardGameView> view = JsonFuzzTable(input.Byte() % (kJsonFuzzSeats + 1));
    Ref<JsonCardGame> game = JsonCardGame::get_Current();
    while (input.Left() > 0)
    {
        const size_t length = input.Byte() | (size_t)input.Byte() << 8;
        size_t taken = 0;
        const uint8_t* bytes = input.Take(length, taken);
        fuzz::Unraised([&] { game->OnTableMessage(System::Text::Encoding::get_UTF8()->GetString(fuzz::ManagedBytes(bytes, taken))); }, kJsonFuzzRaised);
        JsonFuzzCheck(view);
    }
    game::GameBase::current = nullptr;
    game::GameBase::registrationCount = 0;
    Ref<game::RequestApi> api = game::RequestApi::get_Instance();
    api->myPlayer = nullptr;
    api->players = New<game::RequestApi::PlayerList>();
    game::CardSelection::Selected = nullptr;
    fake_engine::Recorder().Reset();  // the recorded calls would pile up over a run
    fake_engine::SpatialFakes::Get().Reset();  // the placements keep every position written
    fake_engine::FakeEngine::Get().Reset();
    fuzz::ReleaseFreedShadow();
    return 0;
}
