// What card table game 4's rules object is handed from the server: table messages (code
// 5004), Base64 text of one record told by its length. A flags byte sets my seat (flags mod
// 6: 0 unknown, 1..5) and, with bit 3, a seat in a room session (with the joker and
// free-beat options on); then chunks, each a type byte, a 16-bit length and that many bytes:
//   type % 7 == 0: the bytes Base64-encoded, one message     1: the bytes as the text itself
//   type % 7 == 2..6: a block of 4, 16, 808, 3900 or 4708 bytes, the bytes from its start,
//                  zero-padded, Base64-encoded
// The rules are bound to scene objects on the fake engine and to the tests' recording view.
// Whatever came, nothing may raise out of the message handler (a failing step is caught
// and logged by the rules), and the records keep their arrays at their lengths.
#include <string.h>

#include <string>

#include "Game/Tests/CallLog.h"
#include "Game/Common/CardMesh.h"
#include "Game/Games/CardGame1/Tests/Support/ShedHostSupport.h"
#include "Game/Games/CardGame4/CardGame4HandCard.h"
#include "Game/Games/CardGame4/CardGame4Rules.h"
#include "Game/Games/CardGame4/CardGame4View.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Common/TextLabel.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Room/SessionController.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/FakeEngine.h"
#include "Managed/Api/Tests/FakeEngine/SettingsFakes.h"
#include "Managed/Api/Tests/FakeEngine/SpatialFakes.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Convert.h"
#include "Platform/Quorax/QuoraxException.h"
#include "Tools/Fuzz/FuzzSupport.h"
#include "Tools/Fuzz/ManagedFuzzSupport.h"

using game::cardgame4::CardGame4Rules;
using quorax::Array;
using quorax::New;
using quorax::Ref;

namespace
{
    enum ClimbChunkType
    {
        kClimbChunkBytes,
        kClimbChunkText,
        kClimbChunkBlocks,  // 2..6: one block size each
        kClimbChunkTypes = kClimbChunkBlocks + 5,
    };
    constexpr int32_t kClimbBlockSizes[5] = { 4, 16, 808, 3900, 4708 };
    constexpr int32_t kClimbSeatChoices = 6;
    constexpr uint8_t kClimbRoomFlag = 8;
    constexpr int32_t kClimbRowSlots = 15;
    constexpr int32_t kClimbHandObjects = 80;

    // What the rules send and play goes nowhere; the draws are fixed.
    class QuietClimbingRules final : public CardGame4Rules
    {
        QUORAX_CLASS(QuietClimbingRules, "", "QuietClimbingRules", CardGame4Rules)

    public:
        QuietClimbingRules() {}
        void SendTableText(StringRef) override {}
        void SendRecordBytes(Bytes) override {}
        void PlayVoice(StringRef) override {}
        void ApplyPlayerScore(int32_t, int32_t) override {}
        int32_t DrawNumber(int32_t from, int32_t) override { return from; }
        StringRef ReadRoomText() override { return QUORAX_STR("100111011"); }
    };

    void ClimbIgnoreLog(int32_t, QuoraxObject*, QuoraxObject*) {}

    CardGame4Rules::Objects ClimbObjects(const char* name, int32_t n)
    {
        CardGame4Rules::Objects all = Array<Ref<MorvaEngine::GameObject>>::New(n);
        for (int32_t i = 0; i < n; ++i)
            all->at(i) = game_test::HiddenObject(name);
        return all;
    }

    CardGame4Rules::Objects ClimbLabels(const char* name, int32_t n)
    {
        CardGame4Rules::Objects all = ClimbObjects(name, n);
        for (int32_t i = 0; i < n; ++i)
            game_test::AddHostedScript<game::TextLabel>(all->at(i));
        return all;
    }

    Ref<CardGame4Rules> ClimbHost(uint8_t flags)
    {
        const int32_t mySeat = flags % kClimbSeatChoices;
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        api->players = New<game::RequestApi::PlayerList>();
        for (int32_t i = 0; i < CardGame4Rules::kSeats; ++i)
        {
            Ref<game::PlayerInfo> p = New<game::PlayerInfo>();
            p->Place = i;
            p->UserId = 900 + i;
            p->AvatarKind = i % 2;
            api->players->Add(p);
        }
        api->myPlayer = api->players->get_Item(mySeat >= 1 ? mySeat - 1 : 0);
        game::SessionController::Instance = New<game::SessionController>();
        game::SessionController::Instance->set_IsSeated((flags & kClimbRoomFlag) != 0);
        game::GameBase::registrationCount = 0;
        game::GameBase::current = nullptr;
        Ref<CardGame4Rules> rules = New<QuietClimbingRules>();
        CardGame4Rules::SetCurrent(rules);
        rules->set_View(game_test::AddHostedScript<game::cardgame4::CardGame4View>(game_test::HiddenObject("Table")));
        rules->mySeatValue = mySeat;
        rules->cardsLeftLabels = ClimbLabels("Left", 5);
        rules->cardsLeftAlerts = ClimbObjects("Alert", 5);
        rules->playArea = game_test::HiddenObject("PlayArea");
        rules->roomStateObject = game_test::HiddenObject("RoomState");
        rules->handCards = Array<Ref<game::cardgame4::CardGame4HandCard>>::New(kClimbHandObjects);
        for (int32_t i = 0; i < kClimbHandObjects; ++i)
            rules->handCards->at(i) = game_test::AddHostedScript<game::cardgame4::CardGame4HandCard>(game_test::HiddenObject("Hand"));
        rules->passMarks = ClimbObjects("Pass", 5);
        rules->playButtons = game_test::HiddenObject("Buttons")->get_transform();
        rules->readyMarks = ClimbObjects("Ready", 5);
        rules->rankBadges = ClimbLabels("Badge", 5);
        rules->waitingObject = game_test::HiddenObject("Waiting");
        rules->countdownLabel = game_test::AddHostedScript<game::TextLabel>(game_test::HiddenObject("Countdown"));
        rules->playedCardSlots = Array<CardGame4Rules::MeshRow>::New(5);
        for (int32_t r = 0; r < 5; ++r)
        {
            rules->playedCardSlots->at(r) = Array<Ref<game::CardMesh>>::New(kClimbRowSlots);
            for (int32_t i = 0; i < kClimbRowSlots; ++i)
                rules->playedCardSlots->at(r)->at(i) = game_test::AddHostedScript<game::CardMesh>(game_test::HiddenObject("Slot"));
        }
        rules->resultPanel = game_test::HiddenObject("Result");
        rules->seatFrames = Array<CardGame4Rules::ComponentRef>::New(5);
        for (int32_t i = 0; i < 5; ++i)
            rules->seatFrames->at(i) = game_test::HiddenObject("Frame")->get_transform();
        rules->effectIcons = ClimbObjects("Effect", 5);
        rules->set_StateObject(game_test::HiddenObject("AutoPlay"));
        rules->viewReady = true;
        return rules;
    }

    void ClimbCheck(const Ref<CardGame4Rules>& rules)
    {
        const game::CardGame4State& s = rules->state;
        if (rules->deck.cards.Get() == nullptr || rules->deck.cards->get_Length() != game::CardGame4Deck::kCardCount)
            fuzz::Fail("the card table lost its cards");
        if (s.seatTexts->get_Length() != 500 || s.seatPlayers->get_Length() != 5 || s.cardsLeft->get_Length() != 5 ||
            s.scored->get_Length() != 5)
            fuzz::Fail("a state array lost its length");
        if (rules->groups->get_Length() != CardGame4Rules::kSeats * CardGame4Rules::kGroupColumns || rules->announced->get_Length() != 5 ||
            rules->effectTimers->get_Length() != 5)
            fuzz::Fail("a per-seat table lost its length");
    }

    Ref<Array<uint8_t>> ClimbBlock(int32_t blockSize, const uint8_t* data, size_t size)
    {
        Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(blockSize);
        memcpy(bytes->data(), data, size < (size_t)blockSize ? size : (size_t)blockSize);
        return bytes;
    }
}

QUORAX_REGISTER(QuietClimbingRules, game::kGameImage) { QUORAX_CONSTRUCTOR(); }

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    // A hosted table makes thousands of engine allocations per input: the guard-page
    // allocator's one mapping each would exhaust the mapping limit.
    fuzz::StartEngine(fuzz::kStartManagedRuntime, (*argv)[0], false);
    QuoraxAddInternalCall("MorvaEngine.DebugLogHandler::Internal_Log(MorvaEngine.LogType,System.String,MorvaEngine.Object)",
                          reinterpret_cast<const void*>(&ClimbIgnoreLog));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input(data, size);
    fake_engine::FakeEngine::Get().Install();
    fake_engine::SettingsFakes::Get().Install();
    fake_engine::SpatialFakes::Get().Install();  // transforms: the hand's positions
    fake_engine::FakeEngine::Get().transformClass = quorax::ClassOf<MorvaEngine::RectTransform>();  // the labels draw UI images
    Ref<CardGame4Rules> rules = ClimbHost(input.Byte());
    while (input.Left() > 0)
    {
        const int32_t type = input.Byte() % kClimbChunkTypes;
        const size_t length = input.Byte() | (size_t)input.Byte() << 8;
        size_t taken = 0;
        const uint8_t* bytes = input.Take(length, taken);
        try
        {
            if (type == kClimbChunkBytes)
                rules->OnTableMessage(System::Convert::ToBase64String(fuzz::ManagedBytes(bytes, taken)));
            else if (type == kClimbChunkText)
                rules->OnTableMessage(Ref<System::String>(QuoraxStringNewLength(reinterpret_cast<const char*>(bytes), taken)));
            else
                rules->OnTableMessage(System::Convert::ToBase64String(ClimbBlock(kClimbBlockSizes[type - kClimbChunkBlocks], bytes, taken)));
        }
        catch (const QuoraxExceptionWrapper& raised)
        {
            char name[256];
            QuoraxClassGetFullName(raised.Exception()->QuoraxGetClass(), name, sizeof(name));
            const std::string what = std::string("the rules raised an error on the table's input: ") + name;
            fuzz::Fail(what.c_str());
        }
        ClimbCheck(rules);
    }
    CardGame4Rules::SetCurrent(nullptr);
    game::GameBase::current = nullptr;
    game::GameBase::registrationCount = 0;
    Ref<game::RequestApi> api = game::RequestApi::get_Instance();
    api->myPlayer = nullptr;
    api->players = New<game::RequestApi::PlayerList>();
    api->currentTable = nullptr;
    game::SessionController::Instance = nullptr;
    game_test::CallLog::Clear();  // the view's recorded calls
    fake_engine::FakeEngine::Get().transformClass = nullptr;
    fake_engine::Recorder().Reset();           // the recorded calls would pile up over a run
    fake_engine::SpatialFakes::Get().Reset();  // the placements keep every position written
    fake_engine::FakeEngine::Get().Reset();
    fuzz::ReleaseFreedShadow();
    return 0;
}
