// What card table game 1's rules object is handed from the server: table messages (code
// 5004), Base64 text whose decoded length names the record, with every seat, phase, count
// and text the server may send. A flags byte sets up the table (bit 0: the two-seat variant;
// bits 1-2: my seat 0..3, 0 unknown and 3 outside the two-seat table; bit 3: resuming);
// then chunks, each a type byte, a 16-bit length and that many bytes:
//   type % 4 == 0: the bytes Base64-encoded, one message      1: the bytes as the text itself
//   type % 4 == 2: a record of exact size, the first byte choosing which (notice, card set,
//                  state or play message of either variant), the rest its bytes, zero-padded
//   type % 4 == 3: the player's side, a byte a step: the second tick, the hint, playing the
//                  raised cards, automatic play on and off, the resume, a room state code,
//                  raising a hand card.
// The rules are hosted on the fake engine with card items, controls and a view that does
// nothing. Whatever came, nothing may raise (every fault of server data is handled), and
// the state keeps every array at its length and the countdown within its range.
#include <string.h>

#include <string>

#include "Game/Common/CardItem.h"
#include "Game/Common/GameUtil.h"
#include "Game/Games/CardGame1/ShedGameRules.h"
#include "Game/Games/CardGame1/Tests/Support/ShedHostSupport.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Room/SessionController.h"
#include "Managed/Api/Tests/FakeEngine/FakeEngine.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/SettingsFakes.h"
#include "Managed/Api/Tests/FakeEngine/SpatialFakes.h"
#include "Managed/UI/Widgets/Selectable.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/Quorax/QuoraxException.h"
#include "Tools/Fuzz/FuzzSupport.h"
#include "Tools/Fuzz/ManagedFuzzSupport.h"

using quorax::Array;
using quorax::New;
using quorax::Ref;

namespace
{
    enum Flags : uint8_t
    {
        kFlagTwoSeats = 1,
        kMySeatShift = 1,  // two bits
        kFlagResuming = 8,
    };
    enum ChunkType
    {
        kChunkBytes,
        kChunkText,
        kChunkRecord,
        kChunkPlayer,
        kChunkTypes,
    };
    enum PlayerStep
    {
        kStepTick,
        kStepHint,
        kStepPlayRaised,
        kStepAutoOn,
        kStepAutoOff,
        kStepResume,
        kStepRoomState,  // the next byte is the code
        kStepRaise,      // the next byte picks the card
        kSteps,
    };

    void IgnoreLog(int32_t, QuoraxObject*, QuoraxObject*) {}

    Ref<Array<Ref<game::CardItem>>> Row(const char* name)
    {
        Ref<Array<Ref<game::CardItem>>> row = Array<Ref<game::CardItem>>::New(game::ShedNumbers::kHandSize);
        for (int32_t i = 0; i < row->get_Length(); ++i)
            row->at(i) = game_test::AddHostedScript<game::CardItem>(game_test::HiddenObject(name));
        return row;
    }

    Ref<Array<Ref<MorvaEngine::GameObject>>> Objects(const char* name, int32_t count)
    {
        Ref<Array<Ref<MorvaEngine::GameObject>>> all = Array<Ref<MorvaEngine::GameObject>>::New(count);
        for (int32_t i = 0; i < count; ++i)
            all->at(i) = game_test::HiddenObject(name);
        return all;
    }

    void SeatPlayers(int32_t seats, int32_t mySeat)
    {
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        api->players = New<game::RequestApi::PlayerList>();
        for (int32_t i = 0; i < seats; ++i)
        {
            Ref<game::PlayerInfo> p = New<game::PlayerInfo>();
            p->Place = i;
            p->UserId = 500 + i;
            api->players->Add(p);
        }
        api->myPlayer = mySeat >= 1 && mySeat <= seats ? api->players->get_Item(mySeat - 1) : New<game::PlayerInfo>();
        api->myPlayer->Place = mySeat - 1;
        api->pendingMessages->Clear();
    }

    template<int32_t S>
    Ref<game::ShedGameRules<S>> Host(uint8_t flags)
    {
        SeatPlayers(S, (flags >> kMySeatShift) & 3);
        game::SessionController::Instance = New<game::SessionController>();
        game::SessionController::Instance->IsSeated = true;
        Ref<game::ShedGameRules<S>> rules = New<game::ShedGameRules<S>>();
        game::GameBase::registrationCount = 0;
        game::GameBase::current = nullptr;
        game::ShedGameRules<S>::Register(rules);
        rules->set_TableView(New<game_test::QuietShedView>());
        rules->handCards = Row("Hand");
        rules->playRow0 = Row("RowA");
        rules->playRow1 = Row("RowB");
        if (S == 3)
            rules->playRow2 = Row("RowC");
        rules->turnControls = game_test::AddHostedScript<MorvaEngine::UI::Selectable>(game_test::HiddenObject("TurnControls"))->get_gameObject();
        rules->turnButton = game_test::HiddenObject("Turn");
        rules->passButton = game_test::HiddenObject("Pass");
        rules->playButton = game_test::HiddenObject("Play");
        rules->followButton = game_test::HiddenObject("Follow");
        rules->readyButton = game_test::HiddenObject("Ready");
        rules->winBanner = game_test::HiddenObject("Win");
        rules->loseBanner = game_test::HiddenObject("Lose");
        rules->settlementPanel = game_test::HiddenObject("Settlement");
        rules->set_StateObject(game_test::HiddenObject("AutoPlay"));
        rules->passMarks = Objects("PassMark", S);
        rules->resultCountMarks = Objects("CountMark", S);
        rules->resumePending = (flags & kFlagResuming) != 0;
        rules->ResetTableData();
        return rules;
    }

    // Anything raised from handling the table's input is a fault.
    template<class Body>
    void Unraised(Body&& body)
    {
        try
        {
            body();
        }
        catch (const QuoraxExceptionWrapper& raised)
        {
            char name[256];
            QuoraxClassGetFullName(raised.Exception()->QuoraxGetClass(), name, sizeof(name));
            Ref<System::Exception> e = quorax::As<System::Exception>(raised.Exception());
            std::string message;
            if (Ref<System::String> text = e.Get() != nullptr ? e->get_Message() : nullptr; text.Get() != nullptr)
            {
                message.resize((size_t)text->get_Length() * 3 + 1);
                message.resize(QuoraxUTF16ToUTF8(text->Chars(), (size_t)text->get_Length(), message.data()));
            }
            const std::string what = std::string("the rules raised an error on the table's input: ") + name + ": " + message;
            fuzz::Fail(what.c_str());
        }
    }

    template<int32_t S>
    void Check(const Ref<game::ShedGameRules<S>>& rules)
    {
        const game::ShedTableState<S>& s = rules->state;
        if (s.cardsLeft->get_Length() != S || s.seatFlags->get_Length() != S || s.scoreDelta->get_Length() != S ||
            s.seatCardTexts->get_Length() != game::ShedTableState<S>::kCardTextStride * S)
            fuzz::Fail("a state array lost its length");
        if (rules->cardSet.cards.Get() == nullptr || rules->cardSet.cards->get_Length() != game::ShedCardSet::kCardCount)
            fuzz::Fail("the card set lost its cards");
        if (rules->countdownValue < 0 || rules->countdownValue > game::ShedNumbers::kCountdownEnd)
            fuzz::Fail("the countdown left its range");
    }

    // A record of exact size: notice, card set, then state and play message of either variant.
    Ref<Array<uint8_t>> ExactRecord(const uint8_t* data, size_t size)
    {
        const int32_t sizes[] = { 16, 648, game::ShedSizes::StateSize(3), game::ShedSizes::StateSize(2),
                                  game::ShedSizes::MessageSize(3), game::ShedSizes::MessageSize(2) };
        const int32_t length = sizes[(size > 0 ? data[0] : 0) % (sizeof sizes / sizeof sizes[0])];
        Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(length);
        const size_t body = size > 0 ? size - 1 : 0;
        memcpy(bytes->data(), data + (size > 0 ? 1 : 0), body < (size_t)length ? body : (size_t)length);
        return bytes;
    }

    template<int32_t S>
    void PlayerSteps(const Ref<game::ShedGameRules<S>>& rules, const uint8_t* data, size_t size)
    {
        for (size_t i = 0; i < size; ++i)
        {
            switch (data[i] % kSteps)
            {
                case kStepTick: rules->OnSecondTick(); break;
                case kStepHint: rules->AutoSelect(); break;
                case kStepPlayRaised: rules->PlayRaisedCards(); break;
                case kStepAutoOn: rules->StartAutoPlay(); break;
                case kStepAutoOff: rules->StopAutoPlay(); break;
                case kStepResume: rules->OnResume(); break;
                case kStepRoomState: rules->OnRoomStateChanged(i + 1 < size ? data[++i] : 0); break;
                case kStepRaise:
                {
                    Ref<game::CardItem> card = rules->handCards->at((i + 1 < size ? data[++i] : 0) % game::ShedNumbers::kHandSize);
                    card->IsRaised = !card->IsRaised;
                    break;
                }
                default: break;
            }
        }
    }

    template<int32_t S>
    void Run(fuzz::Input& input, uint8_t flags)
    {
        Ref<game::ShedGameRules<S>> rules = Host<S>(flags);
        while (input.Left() > 0)
        {
            const int32_t type = input.Byte() % kChunkTypes;
            const size_t length = input.Byte() | (size_t)input.Byte() << 8;
            size_t taken = 0;
            const uint8_t* bytes = input.Take(length, taken);
            Unraised([&] {
                switch (type)
                {
                    case kChunkBytes: rules->OnTableMessage(game::ShedWire::EncodeBase64(fuzz::ManagedBytes(bytes, taken))); break;
                    case kChunkText:
                        rules->OnTableMessage(Ref<System::String>(QuoraxStringNewLength(reinterpret_cast<const char*>(bytes), taken)));
                        break;
                    case kChunkRecord: rules->OnTableMessage(game::ShedWire::EncodeBase64(ExactRecord(bytes, taken))); break;
                    default: PlayerSteps(rules, bytes, taken); break;
                }
            });
            Check(rules);
        }
        rules->set_TableView(nullptr);
        game::GameBase::current = nullptr;
        game::GameBase::registrationCount = 0;
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    // A hosted table makes thousands of engine allocations per input: the guard-page allocator's
    // one mapping each would exhaust the mapping limit within seconds.
    fuzz::StartEngine(fuzz::kStartManagedRuntime, (*argv)[0], false);
    QuoraxAddInternalCall("MorvaEngine.DebugLogHandler::Internal_Log(MorvaEngine.LogType,System.String,MorvaEngine.Object)",
                          reinterpret_cast<const void*>(&IgnoreLog));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input(data, size);
    fake_engine::FakeEngine::Get().Install();
    fake_engine::SettingsFakes::Get().Install();  // the pass effect's random draw
    fake_engine::SpatialFakes::Get().Install();   // transforms: the hand's positions, child lookups
    const uint8_t flags = input.Byte();
    if (flags & kFlagTwoSeats)
        Run<2>(input, flags);
    else
        Run<3>(input, flags);
    Ref<game::RequestApi> api = game::RequestApi::get_Instance();
    api->myPlayer = nullptr;
    api->players = New<game::RequestApi::PlayerList>();
    api->currentTable = nullptr;
    game::SessionController::Instance = nullptr;
    fake_engine::Recorder().Reset();  // the recorded calls would pile up over a run
    fake_engine::SpatialFakes::Get().Reset();  // the placements keep every position written
    fake_engine::FakeEngine::Get().Reset();
    fuzz::ReleaseFreedShadow();
    return 0;
}
