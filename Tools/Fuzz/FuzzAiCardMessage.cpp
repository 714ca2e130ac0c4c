// What the AI card table's rules object is handed from the server: table messages (code
// 5004), Base64 text of one 1608-byte record, and text messages. A flags byte sets my seat
// (flags mod 5: 0 unknown, 4 outside the table); then chunks, each a type byte, a 16-bit
// length and that many bytes:
//   type % 5 == 0: the bytes Base64-encoded, one message     1: the bytes as the text itself
//   type % 5 == 2: a 1608-byte record, the bytes from its start, zero-padded
//   type % 5 == 3: the bytes as a text message of kind 2 (a quick phrase) or, for an odd first
//                  byte, of another kind
//   type % 5 == 4: the player's side, a byte a step: the tick, playing the raised cards, a
//                  hint, a pass, a bid and a choice (the next byte their value).
// The rules are bound to scene objects on the fake engine and to the table view, which has
// no scene objects of its own (its displays fail and the rules log it). Whatever came, nothing may raise (a failing phase step is caught and
// logged by the rules), and the state keeps its arrays and counters at their lengths.
#include <string.h>

#include <string>

#include "Game/Common/CardItem.h"
#include "Game/Common/GameUtil.h"
#include "Game/Games/CardAiGame/AiCardGameRules.h"
#include "Game/Games/CardAiGame/AiCardGameView.h"
#include "Game/Games/CardGame1/Tests/Support/ShedHostSupport.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Common/TextLabel.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Room/SessionController.h"
#include "Managed/Api/Tests/FakeEngine/FakeEngine.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/SettingsFakes.h"
#include "Managed/Api/Tests/FakeEngine/SpatialFakes.h"
#include "Managed/UI/Widgets/Selectable.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Convert.h"
#include "Platform/Quorax/QuoraxException.h"
#include "Tools/Fuzz/FuzzSupport.h"
#include "Tools/Fuzz/ManagedFuzzSupport.h"

using game::aicard::AiCardGameRules;
using game::aicard::AiCardGameView;
using quorax::Array;
using quorax::New;
using quorax::Ref;

namespace
{
    enum AiChunkType
    {
        kAiChunkBytes,
        kAiChunkText,
        kAiChunkRecord,
        kAiChunkTextMessage,
        kAiChunkPlayer,
        kAiChunkTypes,
    };
    enum AiPlayerStep
    {
        kAiStepTick,
        kAiStepPlaySelected,
        kAiStepHint,
        kAiStepPass,
        kAiStepBid,     // the next byte is the bid
        kAiStepChoice,  // the next byte is the choice
        kAiSteps,
    };
    constexpr int32_t kAiSeatChoices = 5;
    constexpr int32_t kAiRecordSize = game::records::LayoutOf<game::aicard::AiCardRecord>::kSize;

    // What the rules send is dropped: there is no connection; the variant draw is fixed.
    class QuietAiCardRules final : public AiCardGameRules
    {
        QUORAX_CLASS(QuietAiCardRules, "", "QuietAiCardRules", AiCardGameRules)

    public:
        QuietAiCardRules() {}
        void SendRecord(const game::aicard::AiCardRecord&) override {}
        void PlayEffect(StringRef) override {}
        void PlayCue(int32_t) override {}
        int32_t DrawVariant() override { return 50; }
    };

    void AiIgnoreLog(int32_t, QuoraxObject*, QuoraxObject*) {}

    AiCardGameRules::Components AiParts(const char* name, int32_t count)
    {
        AiCardGameRules::Components all = Array<AiCardGameRules::ComponentRef>::New(count);
        for (int32_t i = 0; i < count; ++i)
            all->at(i) = game_test::HiddenObject(name)->get_transform();
        return all;
    }

    AiCardGameRules::CardItems AiItems(int32_t count)
    {
        AiCardGameRules::CardItems all = Array<Ref<game::CardItem>>::New(count);
        for (int32_t i = 0; i < count; ++i)
            all->at(i) = game_test::AddHostedScript<game::CardItem>(game_test::HiddenObject("Card"));
        return all;
    }

    Ref<AiCardGameRules> AiHost(uint8_t flags)
    {
        const int32_t mySeat = flags % kAiSeatChoices;
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        api->players = New<game::RequestApi::PlayerList>();
        for (int32_t i = 0; i < AiCardGameRules::kSeats; ++i)
        {
            Ref<game::PlayerInfo> p = New<game::PlayerInfo>();
            p->Place = i;
            p->UserId = 900 + i;
            api->players->Add(p);
        }
        api->myPlayer = api->players->get_Item(mySeat >= 1 && mySeat <= 3 ? mySeat - 1 : 0);
        game::SessionController::Instance = New<game::SessionController>();
        game::GameBase::registrationCount = 0;
        game::GameBase::current = nullptr;
        Ref<AiCardGameRules> rules = New<QuietAiCardRules>();
        AiCardGameRules::SetCurrent(rules);
        rules->mySeatValue = mySeat;
        rules->set_View(game_test::AddHostedScript<AiCardGameView>(game_test::HiddenObject("Table")));
        rules->objectsBound = true;
        rules->playedRowSelf = AiParts("Self", 20);
        rules->playedRowNext = AiParts("Next", 20);
        rules->playedRowPrev = AiParts("Prev", 20);
        rules->bottomCardItems = AiItems(3);
        rules->handItems = AiItems(AiCardGameRules::kHandItems);
        rules->closeCountdownLabel = game_test::AddHostedScript<game::TextLabel>(game_test::HiddenObject("Close"));
        rules->playPhaseObjects = AiParts("Phase", 2);
        rules->readyPanel = game_test::HiddenObject("Ready");
        rules->roleIcons = AiParts("Icon", 3);
        rules->seatLabels = Array<Ref<game::TextLabel>>::New(3);
        for (int32_t i = 0; i < 3; ++i)
            rules->seatLabels->at(i) = game_test::AddHostedScript<game::TextLabel>(game_test::HiddenObject("Label"));
        rules->bidButtons = Array<AiCardGameRules::ComponentRef>::New(AiCardGameRules::kBidButtons);
        for (int32_t i = 0; i < AiCardGameRules::kBidButtons; ++i)
            rules->bidButtons->at(i) = game_test::AddHostedScript<MorvaEngine::UI::Selectable>(game_test::HiddenObject("Bid"));
        rules->landlordMarks = AiParts("Landlord", 3);
        rules->actionItemHint = game_test::HiddenObject("Hint")->get_transform();
        rules->playButton = game_test::HiddenObject("Play")->get_transform();
        rules->passButton = game_test::HiddenObject("Pass")->get_transform();
        rules->winPanel = game_test::HiddenObject("Win");
        rules->losePanel = game_test::HiddenObject("Lose");
        rules->specialResultPanel = game_test::HiddenObject("Special");
        rules->redealNotice = game_test::HiddenObject("Redeal");
        rules->choiceButtonYes = game_test::HiddenObject("Yes")->get_transform();
        rules->choiceButtonNo = game_test::HiddenObject("No")->get_transform();
        rules->set_StateObject(game_test::HiddenObject("AutoPlay"));
        rules->ResetState();
        return rules;
    }

    // Anything raised from handling the table's input is a fault.
    template<class Body>
    void AiUnraised(Body&& body)
    {
        try
        {
            body();
        }
        catch (const QuoraxExceptionWrapper& raised)
        {
            char name[256];
            QuoraxClassGetFullName(raised.Exception()->QuoraxGetClass(), name, sizeof(name));
            const std::string what = std::string("the rules raised an error on the table's input: ") + name;
            fuzz::Fail(what.c_str());
        }
    }

    void AiCheck(const Ref<AiCardGameRules>& rules)
    {
        const game::aicard::AiCardRecord& s = rules->state;
        if (s.cardTable.cards.Get() != nullptr && s.cardTable.cards->get_Length() != game::aicard::CardTable::kCardCount)
            fuzz::Fail("the card table lost its cards");
        if (s.header.seatScores.Get() != nullptr && s.header.seatScores->get_Length() != 3)
            fuzz::Fail("the seat scores lost their length");
        if (rules->cardCounter->get_Length() != AiCardGameRules::kCounterSlots || rules->cardsLeft->get_Length() != 3 ||
            rules->roundScores->get_Length() != 3 || rules->handItems->get_Length() != AiCardGameRules::kHandItems)
            fuzz::Fail("a per-seat array lost its length");
        if (rules->hintIndex < 0 || rules->hintIndex > AiCardGameRules::kHints)
            fuzz::Fail("the hint index left its range");
    }

    Ref<Array<uint8_t>> AiRecordBytes(const uint8_t* data, size_t size)
    {
        Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(kAiRecordSize);
        memcpy(bytes->data(), data, size < (size_t)kAiRecordSize ? size : (size_t)kAiRecordSize);
        return bytes;
    }

    void AiPlayerSteps(const Ref<AiCardGameRules>& rules, const uint8_t* data, size_t size)
    {
        for (size_t i = 0; i < size; ++i)
        {
            switch (data[i] % kAiSteps)
            {
                case kAiStepTick: rules->Tick(); break;
                case kAiStepPlaySelected: rules->PlaySelected(); break;
                case kAiStepHint: rules->ShowHint(); break;
                case kAiStepPass: rules->SendPass(); break;
                case kAiStepBid: rules->SendBid(i + 1 < size ? data[++i] % 5 : 0); break;
                case kAiStepChoice: rules->SendChoice(i + 1 < size ? data[++i] % 3 : 0); break;
                default: break;
            }
        }
    }
}

QUORAX_REGISTER(QuietAiCardRules, game::kGameImage) { QUORAX_CONSTRUCTOR(); }

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    // The bound table makes thousands of engine allocations per input: the guard-page
    // allocator's one mapping each would exhaust the mapping limit within seconds.
    fuzz::StartEngine(fuzz::kStartManagedRuntime, (*argv)[0], false);
    QuoraxAddInternalCall("MorvaEngine.DebugLogHandler::Internal_Log(MorvaEngine.LogType,System.String,MorvaEngine.Object)",
                          reinterpret_cast<const void*>(&AiIgnoreLog));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input(data, size);
    fake_engine::FakeEngine::Get().Install();
    fake_engine::SettingsFakes::Get().Install();
    fake_engine::SpatialFakes::Get().Install();  // transforms: the hand's positions
    fake_engine::FakeEngine::Get().transformClass = quorax::ClassOf<MorvaEngine::RectTransform>();  // the labels draw UI images
    Ref<AiCardGameRules> rules = AiHost(input.Byte());
    while (input.Left() > 0)
    {
        const int32_t type = input.Byte() % kAiChunkTypes;
        const size_t length = input.Byte() | (size_t)input.Byte() << 8;
        size_t taken = 0;
        const uint8_t* bytes = input.Take(length, taken);
        AiUnraised([&] {
            const Ref<System::String> text(QuoraxStringNewLength(reinterpret_cast<const char*>(bytes), taken));
            switch (type)
            {
                case kAiChunkBytes: rules->OnTableMessage(System::Convert::ToBase64String(fuzz::ManagedBytes(bytes, taken))); break;
                case kAiChunkText: rules->OnTableMessage(text); break;
                case kAiChunkRecord: rules->OnTableMessage(System::Convert::ToBase64String(AiRecordBytes(bytes, taken))); break;
                case kAiChunkTextMessage: rules->OnTableText(text, taken > 0 && bytes[0] % 2 == 1 ? 1 : 2); break;
                default: AiPlayerSteps(rules, bytes, taken); break;
            }
        });
        AiCheck(rules);
    }
    AiCardGameRules::SetCurrent(nullptr);
    game::GameBase::current = nullptr;
    game::GameBase::registrationCount = 0;
    Ref<game::RequestApi> api = game::RequestApi::get_Instance();
    api->myPlayer = nullptr;
    api->players = New<game::RequestApi::PlayerList>();
    api->currentTable = nullptr;
    game::SessionController::Instance = nullptr;
    fake_engine::FakeEngine::Get().transformClass = nullptr;
    fake_engine::Recorder().Reset();  // the recorded calls would pile up over a run
    fake_engine::SpatialFakes::Get().Reset();  // the placements keep every position written
    fake_engine::FakeEngine::Get().Reset();
    fuzz::ReleaseFreedShadow();
    return 0;
}
