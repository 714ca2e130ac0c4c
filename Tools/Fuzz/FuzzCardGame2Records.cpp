// What card table game 2's rules object is handed from the server: table messages (code
// 5004), Base64 text whose decoded length names the record. A flags byte sets my seat (flags
// mod 6: 1-4 a seat, 0 and 5 a player record outside the table); then chunks, each a type
// byte, a 16-bit length and that many bytes:
//   type % 4 == 0: the bytes Base64-encoded, one message      1: the bytes as the text itself
//   type % 4 == 2: a record of exact size, the first byte choosing which (action, flag,
//                  auto-play, call, state, card table, full state), the rest its bytes
//                  (seats and values 0..255 as they come), zero-padded
//   type % 4 == 3: the player's side, a byte a step: the tick, auto-play on and off, the
//                  queued-message route with the rest of the chunk as its Base64 body.
// The rules are hosted on the fake engine with the four 40-card hand rows, the seat timers
// and badges they draw on, and no view (the view's drawing steps skip). Whatever came,
// nothing may raise, and the records keep their arrays.
#include <string.h>

#include <string>

#include "Game/Common/GameUtil.h"
#include "Game/Common/HandCard.h"
#include "Game/Games/CardGame1/Tests/Support/ShedHostSupport.h"
#include "Game/Games/CardGame2/CardGame2Rules.h"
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

using game::cardgame2::CardGame2Rules;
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
        kStepAutoOn,
        kStepAutoOff,
        kStepQueued,  // the rest of the chunk, Base64-encoded, as a queued message
        kSteps,
    };
    constexpr int32_t kSeatChoices = 6;
    constexpr int32_t kRecordSizes[] = { 3, 4, 16, 28, 784, 1944, 2728 };

    // What the rules send is dropped: there is no connection.
    class QuietCardGame2Rules final : public CardGame2Rules
    {
        QUORAX_CLASS(QuietCardGame2Rules, "", "QuietCardGame2Rules", CardGame2Rules)

    public:
        QuietCardGame2Rules() {}

    protected:
        void SendRecordBytes(Bytes) override {}
    };

    void IgnoreLog(int32_t, QuoraxObject*, QuoraxObject*) {}

    CardGame2Rules::HandCards Row()
    {
        CardGame2Rules::HandCards row = Array<Ref<game::HandCard>>::New(CardGame2Rules::kColumns);
        for (int32_t i = 0; i < row->get_Length(); ++i)
            row->at(i) = game_test::AddHostedScript<game::HandCard>(game_test::HiddenObject("HandCard"));
        return row;
    }

    Ref<CardGame2Rules> Host(uint8_t flags)
    {
        const int32_t mySeat = flags % kSeatChoices;
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        api->players = New<game::RequestApi::PlayerList>();
        for (int32_t i = 0; i < CardGame2Rules::kSeatCount; ++i)
        {
            Ref<game::PlayerInfo> p = New<game::PlayerInfo>();
            p->Place = i;
            p->UserId = 700 + i;
            p->State = 2;
            api->players->Add(p);
        }
        if (mySeat >= 1 && mySeat <= CardGame2Rules::kSeatCount)
            api->myPlayer = api->players->get_Item(mySeat - 1);
        else
        {
            api->myPlayer = New<game::PlayerInfo>();
            api->myPlayer->Place = mySeat == 0 ? -1 : CardGame2Rules::kSeatCount;
        }
        api->pendingMessages->Clear();
        game::SessionController::Instance = New<game::SessionController>();
        game::GameBase::registrationCount = 0;
        game::GameBase::current = nullptr;
        CardGame2Rules::get_Current();  // the type's first use may register a rules object
        Ref<CardGame2Rules> rules = New<QuietCardGame2Rules>();
        CardGame2Rules::SetCurrent(rules);
        rules->ResetRecords();
        rules->myHandCards = Row();
        rules->partnerHandCards = Row();
        rules->prevSeatHandCards = Row();
        rules->nextSeatHandCards = Row();
        rules->seatTimers = Array<Ref<MorvaEngine::GameObject>>::New(CardGame2Rules::kSeatCount);
        rules->seatBadges = Array<Ref<MorvaEngine::Component>>::New(CardGame2Rules::kSeatCount);
        rules->openHandMarks = Array<Ref<MorvaEngine::GameObject>>::New(CardGame2Rules::kSeatCount);
        for (int32_t i = 0; i < CardGame2Rules::kSeatCount; ++i)
        {
            rules->seatTimers->at(i) = game_test::HiddenObject("Timer");
            rules->seatBadges->at(i) = game_test::HiddenObject("Badge")->get_transform();
            rules->openHandMarks->at(i) = game_test::HiddenObject("OpenMark");
        }
        rules->ComputeNeighbourSeats();
        return rules;
    }

    void Check(const Ref<CardGame2Rules>& rules)
    {
        const game::cardgame2::CardGame2StateRecord& s = rules->state;
        constexpr int32_t n = CardGame2Rules::kSeatCount;
        for (const Ref<Array<int32_t>>& a : { s.cardsLeft, s.finishOrder, s.pointsTaken, s.turnHold, s.bonusCounts, s.seatResult })
            if (a.Get() == nullptr || a->get_Length() != n)
                fuzz::Fail("a state array lost its length");
        for (const Ref<Array<uint8_t>>& a : { s.seatMarksA, s.seatMarksB, s.seatMarksC, s.handShown, s.handControl })
            if (a.Get() == nullptr || a->get_Length() != n)
                fuzz::Fail("a state mark array lost its length");
        if (s.autoPlay.Get() == nullptr || s.autoPlay->get_Length() != n)
            fuzz::Fail("the auto-play entries lost their length");
        if (rules->cards.Get() == nullptr || rules->cards->get_Length() != CardGame2Rules::kCardCount)
            fuzz::Fail("the card table lost its cards");
        if (rules->myHandCards->get_Length() != CardGame2Rules::kColumns)
            fuzz::Fail("my hand row lost its cards");
    }

    Ref<Array<uint8_t>> ExactRecord(const uint8_t* data, size_t size)
    {
        const int32_t length = kRecordSizes[(size > 0 ? data[0] : 0) % (sizeof kRecordSizes / sizeof kRecordSizes[0])];
        Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(length);
        const size_t body = size > 0 ? size - 1 : 0;
        memcpy(bytes->data(), data + (size > 0 ? 1 : 0), body < (size_t)length ? body : (size_t)length);
        return bytes;
    }

    void PlayerSteps(const Ref<CardGame2Rules>& rules, const uint8_t* data, size_t size)
    {
        for (size_t i = 0; i < size; ++i)
        {
            switch (data[i] % kSteps)
            {
                case kStepTick: rules->Tick(); break;
                case kStepAutoOn: rules->AutoPlayOn(); break;
                case kStepAutoOff: rules->AutoPlayOff(); break;
                case kStepQueued:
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

QUORAX_REGISTER(QuietCardGame2Rules, game::kGameImage) { QUORAX_CONSTRUCTOR(); }

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    // The engine's own heaps: the guard-page allocator's one mapping per allocation exhausts
    // the mapping limit within a few thousand hosted inputs.
    fuzz::StartEngine(fuzz::kStartManagedRuntime, (*argv)[0], false);
    QuoraxAddInternalCall("MorvaEngine.DebugLogHandler::Internal_Log(MorvaEngine.LogType,System.String,MorvaEngine.Object)",
                          reinterpret_cast<const void*>(&IgnoreLog));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input(data, size);
    fake_engine::FakeEngine::Get().Install();
    fake_engine::SettingsFakes::Get().Install();  // the redraw's random draw
    fake_engine::SpatialFakes::Get().Install();   // transforms: the hands' positions
    Ref<CardGame2Rules> rules = Host(input.Byte());
    while (input.Left() > 0)
    {
        const int32_t type = input.Byte() % kChunkTypes;
        const size_t length = input.Byte() | (size_t)input.Byte() << 8;
        size_t taken = 0;
        const uint8_t* bytes = input.Take(length, taken);
        fuzz::Unraised([&] {
            switch (type)
            {
                case kChunkBytes: rules->HandleRecord(System::Convert::ToBase64String(fuzz::ManagedBytes(bytes, taken))); break;
                case kChunkText:
                    rules->HandleRecord(Ref<System::String>(QuoraxStringNewLength(reinterpret_cast<const char*>(bytes), taken)));
                    break;
                case kChunkRecord: rules->HandleRecord(System::Convert::ToBase64String(ExactRecord(bytes, taken))); break;
                default: PlayerSteps(rules, bytes, taken); break;
            }
        }, kRaisedOnInput);
        Check(rules);
        fake_engine::Recorder().Reset();  // the recorded calls would pile up over a run
    }
    CardGame2Rules::SetCurrent(nullptr);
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
