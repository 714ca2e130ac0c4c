// What the chip-betting game's rules object is handed from the server: table messages (code
// 5004), Base64 text whose decoded length names the record (4, 8, 12, 24, 36 or 268 bytes).
// A flags byte sets my seat (flags mod 7: 1-5 a seat, 0 and 6 a player record outside the
// table); then chunks, each a type byte, a 16-bit length and that many bytes:
//   type % 4 == 0: the bytes Base64-encoded, one message      1: the bytes as the text itself
//   type % 4 == 2: a record of exact size, the first byte choosing which (look, fold, show,
//                  stake, compare, table), the rest its bytes as they come, zero-padded
//   type % 4 == 3: the table's clocks and the player's side, a byte a step: the second tick,
//                  the deal step, the turn tick, a stake button, the round's end with its
//                  scores, a table text (kind and text from the rest of the chunk), the
//                  queued-message route with the rest of the chunk as its Base64 body.
// The rules are hosted on the fake engine with the seat marks, panels, banners, flying cards
// and a chip prefab they draw on; no card slots (a card face needs its atlas). Whatever came,
// nothing may raise, the records keep their arrays and the chip pool its bound.
#include <string.h>

#include <string>

#include "Game/Common/GameUtil.h"
#include "Game/Games/CardGame1/Tests/Support/ShedHostSupport.h"
#include "Game/Games/ChipGame/ChipGameRules.h"
#include "Game/Games/ChipGame/ChipTableParts.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Session/SocketClient.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/FakeEngine.h"
#include "Managed/Api/Tests/FakeEngine/SettingsFakes.h"
#include "Managed/Api/Tests/FakeEngine/SpatialFakes.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Convert.h"
#include "Platform/Quorax/QuoraxException.h"
#include "Tools/Fuzz/FuzzSupport.h"
#include "Tools/Fuzz/ManagedFuzzSupport.h"

using game::chipgame::ChipGameRules;
using quorax::Array;
using quorax::New;
using quorax::Ref;

namespace
{
    constexpr const char* kChipRaisedOnInput = "the chip rules raised an error on the table's input";
    enum ChipChunkType
    {
        kChipChunkBytes,
        kChipChunkText,
        kChipChunkRecord,
        kChipChunkPlayer,
        kChipChunkTypes,
    };
    enum ChipPlayerStep
    {
        kChipStepTick,
        kChipStepDeal,
        kChipStepTurn,
        kChipStepStake,
        kChipStepRoundEnd,
        kChipStepText,    // the next byte the kind, the rest of the chunk the text
        kChipStepQueued,  // the rest of the chunk, Base64-encoded, as a queued message
        kChipSteps,
    };
    constexpr int32_t kChipSeatChoices = 7;
    constexpr int32_t kChipRecordSizes[] = { 4, 8, 12, 24, 36, 268 };
    using ObjectArray = ChipGameRules::ObjectArray;

    void IgnoreChipLog(int32_t, QuoraxObject*, QuoraxObject*) {}

    ObjectArray ChipObjects(const char* name, int32_t n = ChipGameRules::kSeats)
    {
        ObjectArray a = Array<Ref<MorvaEngine::GameObject>>::New(n);
        for (int32_t i = 0; i < n; ++i)
            a->at(i) = game_test::HiddenObject(name);
        return a;
    }

    Ref<ChipGameRules> HostChipRules(uint8_t flags)
    {
        const int32_t mySeat = flags % kChipSeatChoices;
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        api->players = New<game::RequestApi::PlayerList>();
        for (int32_t i = 0; i < ChipGameRules::kSeats; ++i)
        {
            Ref<game::PlayerInfo> p = New<game::PlayerInfo>();
            p->Place = i;
            p->UserId = 900 + i;
            p->State = 2 + (flags >> 3) % 3;  // waiting, ready or playing
            p->SubState = (flags >> 5) & 1;
            api->players->Add(p);
        }
        if (mySeat >= 1 && mySeat <= ChipGameRules::kSeats)
            api->myPlayer = api->players->get_Item(mySeat - 1);
        else
        {
            api->myPlayer = New<game::PlayerInfo>();
            api->myPlayer->Place = mySeat == 0 ? -1 : ChipGameRules::kSeats;
        }
        api->pendingMessages->Clear();
        game::SessionController::Instance = New<game::SessionController>();
        game::GameBase::registrationCount = 0;
        game::GameBase::current = nullptr;
        ChipGameRules::get_Instance();  // the type's first use may register a rules object
        Ref<ChipGameRules> rules = New<ChipGameRules>();
        ChipGameRules::Register(rules);
        rules->readyButton = game_test::HiddenObject("Ready");
        rules->seatPlayerPanels = ChipObjects("Panel");
        rules->roundOverPanel = game_test::HiddenObject("RoundOver");
        rules->seatReadyMarks = ChipObjects("ReadyMark");
        rules->hintItem = game_test::HiddenObject("Hint");
        rules->chipPrefab = game_test::HiddenObject("Chip");
        rules->flyingCards = ChipObjects("FlyingCard");
        for (int32_t i = 0; i < rules->flyingCards->get_Length(); ++i)
            game_test::AddHostedScript<game::chipgame::ChipCardFlight>(rules->flyingCards->at(i));
        rules->stakeButtons = ChipObjects("Stake", 10);
        rules->seatAutoMarks = ChipObjects("Auto");
        rules->seatCardCovers = ChipObjects("Cover");
        rules->seatSettleMarks = ChipObjects("Settle");
        for (ObjectArray* marks : { &rules->lookedMarks, &rules->lostMarks, &rules->foldedMarks, &rules->handTypeMarks })
            *marks = ChipObjects("Mark");
        rules->settleEffect = game_test::HiddenObject("SettleEffect");
        rules->showcasePanel = game_test::HiddenObject("Showcase");
        rules->compareChoosePanel = game_test::HiddenObject("Choose");
        rules->compareScene = game_test::HiddenObject("Scene");
        rules->compareTargetButtons = ChipObjects("Target", 4);
        rules->compareBanners = ChipObjects("Banner", 2);
        rules->chipPool = Array<Ref<MorvaEngine::GameObject>>::New(ChipGameRules::kChipsMax);
        return rules;
    }

    void CheckChipRules(const Ref<ChipGameRules>& rules)
    {
        const game::ChipTableRecord& t = rules->table;
        if (t.seats.Get() == nullptr || t.seats->get_Length() != ChipGameRules::kSeats)
            fuzz::Fail("the table lost its seat entries");
        for (const Ref<Array<uint8_t>>& a : { t.state.ownCards, t.state.cards })
            if (a.Get() == nullptr || a->get_Length() != game::ChipTableState::kRowBytes)
                fuzz::Fail("a card row lost its length");
        if (t.state.handTypes.Get() == nullptr || t.state.handTypes->get_Length() != ChipGameRules::kSeats)
            fuzz::Fail("the hand types lost their length");
        if (t.state.seatBase.Get() == nullptr || t.state.seatBase->get_Length() != ChipGameRules::kSeats)
            fuzz::Fail("the seat bases lost their length");
        if (rules->chipCount < 0 || rules->chipCount > ChipGameRules::kChipsMax)
            fuzz::Fail("the chip count left the pool");
        if (rules->chipPool.Get() == nullptr || rules->chipPool->get_Length() != ChipGameRules::kChipsMax)
            fuzz::Fail("the chip pool lost its slots");
    }

    Ref<Array<uint8_t>> ExactChipRecord(const uint8_t* data, size_t size)
    {
        const int32_t length = kChipRecordSizes[(size > 0 ? data[0] : 0) % (sizeof kChipRecordSizes / sizeof kChipRecordSizes[0])];
        Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(length);
        const size_t body = size > 0 ? size - 1 : 0;
        memcpy(bytes->data(), data + (size > 0 ? 1 : 0), body < (size_t)length ? body : (size_t)length);
        return bytes;
    }

    void ChipPlayerSteps(const Ref<ChipGameRules>& rules, const uint8_t* data, size_t size)
    {
        for (size_t i = 0; i < size; ++i)
        {
            switch (data[i] % kChipSteps)
            {
                case kChipStepTick: rules->OnSecondTick(); break;
                case kChipStepDeal: rules->DealStep(); break;
                case kChipStepTurn: rules->OnTurnTick(); break;
                case kChipStepStake: rules->OnStakeButton((uint8_t)(data[i] / kChipSteps)); break;
                case kChipStepRoundEnd:
                    rules->OnRoundEnd();
                    rules->ShowRoundOver();
                    rules->ApplyScores();
                    break;
                case kChipStepText:
                {
                    const int32_t kind = i + 1 < size ? data[i + 1] : 0;
                    const size_t from = i + 2 < size ? i + 2 : size;
                    rules->OnTextMessage(Ref<System::String>(QuoraxStringNewLength(reinterpret_cast<const char*>(data + from), size - from)), kind);
                    return;
                }
                case kChipStepQueued:
                {
                    Ref<Array<uint8_t>> rest = fuzz::ManagedBytes(data + i + 1, size - i - 1);
                    rules->HandleQueuedMessage(New<game::ReceivedMessage>(nullptr, System::Convert::ToBase64String(rest)));
                    return;
                }
                default: break;
            }
        }
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    // A hosted table makes thousands of engine allocations per input: the guard-page allocator's
    // one mapping each would exhaust the mapping limit within seconds.
    fuzz::StartEngine(fuzz::kStartManagedRuntime, (*argv)[0], false);
    QuoraxAddInternalCall("MorvaEngine.DebugLogHandler::Internal_Log(MorvaEngine.LogType,System.String,MorvaEngine.Object)",
                          reinterpret_cast<const void*>(&IgnoreChipLog));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input(data, size);
    fake_engine::FakeEngine::Get().Install();
    fake_engine::SettingsFakes::Get().Install();  // the avatar animation's random draw
    fake_engine::SpatialFakes::Get().Install();   // transforms: the deal's positions and the chips' scale
    Ref<ChipGameRules> rules = HostChipRules(input.Byte());
    while (input.Left() > 0)
    {
        const int32_t type = input.Byte() % kChipChunkTypes;
        const size_t length = input.Byte() | (size_t)input.Byte() << 8;
        size_t taken = 0;
        const uint8_t* bytes = input.Take(length, taken);
        fuzz::Unraised([&] {
            switch (type)
            {
                case kChipChunkBytes: rules->HandleMessage(System::Convert::ToBase64String(fuzz::ManagedBytes(bytes, taken))); break;
                case kChipChunkText:
                    rules->HandleMessage(Ref<System::String>(QuoraxStringNewLength(reinterpret_cast<const char*>(bytes), taken)));
                    break;
                case kChipChunkRecord: rules->HandleMessage(System::Convert::ToBase64String(ExactChipRecord(bytes, taken))); break;
                default: ChipPlayerSteps(rules, bytes, taken); break;
            }
        }, kChipRaisedOnInput);
        CheckChipRules(rules);
        fake_engine::Recorder().Reset();  // the recorded calls would pile up over a run
    }
    ChipGameRules::Register(nullptr);
    game::GameBase::current = nullptr;
    game::GameBase::registrationCount = 0;
    Ref<game::RequestApi> api = game::RequestApi::get_Instance();
    api->myPlayer = nullptr;
    api->players = New<game::RequestApi::PlayerList>();
    api->currentTable = nullptr;
    game::SessionController::Instance = nullptr;
    fake_engine::FakeEngine::Get().Reset();
    fake_engine::SpatialFakes::Get().Reset();  // the placements keep every position written
    fuzz::ReleaseFreedShadow();
    return 0;
}
