// What card table game 5's rules object is handed from the server: table messages (code
// 5004), Base64 text whose decoded length names the record. A flags byte sets my seat (flags
// mod 7: 0 unknown, 6 outside the table); then chunks, each a type byte, a 16-bit length and
// that many bytes:
//   type % 4 == 0: the bytes Base64-encoded, one message      1: the bytes as the text itself
//   type % 4 == 2: a record of exact size, the first byte choosing which (automatic play,
//                  seat record, state, card table, full state), the rest its bytes, zero-padded
//   type % 4 == 3: the player's side, a byte a step: the tick, playing the raised cards,
//                  automatic play on and off, raising a hand card (the next byte picks it),
//                  the seat record, a seat marker (the next byte picks the position).
// The rules are hosted on the fake engine with the 88 hand cards and the scene objects they
// draw on. Whatever came, nothing may raise (a failure while drawing a phase is caught and
// logged by the rules), and the records keep their arrays, the hand its cards and ids.
#include <string.h>

#include <string>

#include "Game/Common/GameUtil.h"
#include "Game/Games/CardGame5/Game5Rules.h"
#include "Game/Games/CardGame5/HandCard.h"
#include "Game/Games/CardGame1/Tests/Support/ShedHostSupport.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Room/SessionController.h"
#include "Managed/Api/Tests/FakeEngine/FakeEngine.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/SettingsFakes.h"
#include "Managed/Api/Tests/FakeEngine/SpatialFakes.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Convert.h"
#include "Platform/Quorax/QuoraxException.h"
#include "Tools/Fuzz/FuzzSupport.h"
#include "Tools/Fuzz/ManagedFuzzSupport.h"

using game::cardgame5::Game5Rules;
using game::cardgame5::HandCard;
using quorax::Array;
using quorax::New;
using quorax::Ref;

namespace
{
    constexpr const char* kRaisedOnInput = "the rules raised an error on the table's input";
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
        kStepPlaySelected,
        kStepAutoOn,
        kStepAutoOff,
        kStepRaise,  // the next byte picks the card
        kStepSeatRecord,
        kStepMarker,  // the next byte picks the view position
        kSteps,
    };
    constexpr int32_t kSeatChoices = 7;

    // What the rules send is dropped: there is no connection.
    class QuietGame5Rules final : public Game5Rules
    {
        QUORAX_CLASS(QuietGame5Rules, "", "QuietGame5Rules", Game5Rules)

    public:
        QuietGame5Rules() {}

    protected:
        void SendRecordBytes(Bytes) override {}
    };

    void IgnoreLog(int32_t, QuoraxObject*, QuoraxObject*) {}

    Ref<Array<Ref<MorvaEngine::GameObject>>> Objects(const char* name, int32_t count)
    {
        Ref<Array<Ref<MorvaEngine::GameObject>>> all = Array<Ref<MorvaEngine::GameObject>>::New(count);
        for (int32_t i = 0; i < count; ++i)
            all->at(i) = game_test::HiddenObject(name);
        return all;
    }

    Ref<Game5Rules> Host(uint8_t flags)
    {
        const int32_t mySeat = flags % kSeatChoices;
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        api->players = New<game::RequestApi::PlayerList>();
        for (int32_t i = 0; i < Game5Rules::kSeatCount; ++i)
        {
            Ref<game::PlayerInfo> p = New<game::PlayerInfo>();
            p->Place = i;
            p->UserId = 700 + i;
            api->players->Add(p);
        }
        api->myPlayer = mySeat >= 1 && mySeat <= Game5Rules::kSeatCount ? api->players->get_Item(mySeat - 1) : Ref<game::PlayerInfo>();
        api->pendingMessages->Clear();
        game::SessionController::Instance = New<game::SessionController>();
        game::GameBase::registrationCount = 0;
        game::GameBase::current = nullptr;
        Ref<Game5Rules> rules = New<QuietGame5Rules>();
        Game5Rules::SetCurrent(rules);
        rules->ViewReady = true;
        rules->ActionBar = game_test::HiddenObject("ActionBar");
        rules->TableObject = game_test::HiddenObject("Table");
        rules->set_StateObject(game_test::HiddenObject("AutoPlay"));
        rules->SeatMarkers = Objects("Marker", Game5Rules::kSeatCount);
        rules->FinishPictures = Objects("Finish", Game5Rules::kSeatCount);
        rules->SeatAnchors = Objects("Seat", Game5Rules::kSeatCount);
        rules->HandCards = Array<Ref<HandCard>>::New(Game5Rules::kMaxHandCards);
        for (int32_t i = 0; i < rules->HandCards->get_Length(); ++i)
            rules->HandCards->at(i) = game_test::AddHostedScript<HandCard>(game_test::HiddenObject("HandCard"));
        return rules;
    }

    void Check(const Ref<Game5Rules>& rules)
    {
        const game::Game5TableState& s = rules->State;
        constexpr int32_t n = Game5Rules::kSeatCount;
        if (s.SeatPlays->get_Length() != n || s.AutoPlay->get_Length() != n || s.CardsLeft->get_Length() != n ||
            s.FinishOrder->get_Length() != n || s.MyPlay.CardText->get_Length() != game::Game5Play::kCardTextBytes)
            fuzz::Fail("a state array lost its length");
        if (rules->Cards.Cards.Get() == nullptr || rules->Cards.Cards->get_Length() != game::Game5CardTable::kCardCount)
            fuzz::Fail("the card table lost its cards");
        if (rules->HandCards->get_Length() != Game5Rules::kMaxHandCards)
            fuzz::Fail("the hand lost its cards");
        if (rules->GroupCount < 0 || rules->GroupCount > Game5Rules::kGroupsPerSeat)
            fuzz::Fail("the hand's group count left its range");
    }

    Ref<Array<uint8_t>> ExactRecord(const uint8_t* data, size_t size)
    {
        const int32_t sizes[] = { 16, 20, 948, 6480, 7428 };
        const int32_t length = sizes[(size > 0 ? data[0] : 0) % (sizeof sizes / sizeof sizes[0])];
        Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(length);
        const size_t body = size > 0 ? size - 1 : 0;
        memcpy(bytes->data(), data + (size > 0 ? 1 : 0), body < (size_t)length ? body : (size_t)length);
        return bytes;
    }

    void PlayerSteps(const Ref<Game5Rules>& rules, const uint8_t* data, size_t size)
    {
        for (size_t i = 0; i < size; ++i)
        {
            switch (data[i] % kSteps)
            {
                case kStepTick: rules->Tick(); break;
                case kStepPlaySelected: rules->PlaySelected(); break;
                case kStepAutoOn: rules->StartAutoPlay(); break;
                case kStepAutoOff: rules->CancelAutoPlay(); break;
                case kStepRaise:
                {
                    Ref<HandCard> card = rules->HandCards->at((i + 1 < size ? data[++i] : 0) % Game5Rules::kMaxHandCards);
                    card->selected = card->selected == 0 ? 1 : 0;
                    break;
                }
                case kStepSeatRecord: rules->SendSeatRecord(); break;
                case kStepMarker: rules->ToggleSeatMarker(1 + (i + 1 < size ? data[++i] : 0) % Game5Rules::kSeatCount, false); break;
                default: break;
            }
        }
    }
}

QUORAX_REGISTER(QuietGame5Rules, game::kGameImage) { QUORAX_CONSTRUCTOR(); }

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    // The engine's own heaps: the guard-page allocator's one mapping per allocation exhausts
    // the mapping limit within a few thousand hosted tables.
    fuzz::StartEngine(fuzz::kStartManagedRuntime, (*argv)[0], false);
    QuoraxAddInternalCall("MorvaEngine.DebugLogHandler::Internal_Log(MorvaEngine.LogType,System.String,MorvaEngine.Object)",
                          reinterpret_cast<const void*>(&IgnoreLog));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input(data, size);
    fake_engine::FakeEngine::Get().Install();
    fake_engine::SettingsFakes::Get().Install();  // the refresh's random draw
    fake_engine::SpatialFakes::Get().Install();   // transforms: the hand's positions
    Ref<Game5Rules> rules = Host(input.Byte());
    while (input.Left() > 0)
    {
        const int32_t type = input.Byte() % kChunkTypes;
        const size_t length = input.Byte() | (size_t)input.Byte() << 8;
        size_t taken = 0;
        const uint8_t* bytes = input.Take(length, taken);
        fuzz::Unraised([&] {
            switch (type)
            {
                case kChunkBytes: rules->OnTableMessage(System::Convert::ToBase64String(fuzz::ManagedBytes(bytes, taken))); break;
                case kChunkText:
                    rules->OnTableMessage(Ref<System::String>(QuoraxStringNewLength(reinterpret_cast<const char*>(bytes), taken)));
                    break;
                case kChunkRecord: rules->OnTableMessage(System::Convert::ToBase64String(ExactRecord(bytes, taken))); break;
                default: PlayerSteps(rules, bytes, taken); break;
            }
        }, kRaisedOnInput);
        Check(rules);
    }
    Game5Rules::SetCurrent(nullptr);
    game::GameBase::current = nullptr;
    game::GameBase::registrationCount = 0;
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
