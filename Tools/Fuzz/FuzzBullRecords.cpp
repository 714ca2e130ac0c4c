// What the bull betting table's rules are handed from the server: fixed-layout records of
// every size the table knows, converted and stored as the table-message handler stores them,
// then applied. A flags byte sets my seat (flags mod 9: 0 no seat, 1-8 a seated player); then
// chunks, each a type byte, a 16-bit length and that many bytes:
//   type % 2 == 0: a record: the first byte chooses the size (notice, pair, triple, counter,
//                  bet, seat amounts, totals, multi-bet, review, batch, names, winners,
//                  snapshot), the rest its bytes, zero-padded or cut
//   type % 2 == 1: the player's side, a byte a step: the display reset, auto-bet start and
//                  tick, an area switch, the review and trend panels, the player list, a bet,
//                  a thrown chip, the other players' chip count (the next byte), the exit.
// The rules are hosted on the fake engine with the recording view, 40 chips in each pool and
// eight seated players. Whatever came, nothing may raise, the records keep their arrays and
// the chip counts stay within the pools.
#include <string.h>

#include "Game/Common/GameUtil.h"
#include "Game/Games/CardGame1/Tests/Support/ShedHostSupport.h"
#include "Game/Games/CardGame3/CardGame3Rules.h"
#include "Game/Games/CardGame3/CardGame3View.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Room/SessionController.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/FakeEngine.h"
#include "Managed/Api/Tests/FakeEngine/SettingsFakes.h"
#include "Managed/Api/Tests/FakeEngine/SpatialFakes.h"
#include "Managed/Api/Tests/FakeGui/FakeGui.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/Quorax/QuoraxException.h"
#include "Tools/Fuzz/FuzzSupport.h"
#include "Tools/Fuzz/ManagedFuzzSupport.h"

using game::cardgame3::CardGame3Rules;
using quorax::Array;
using quorax::New;
using quorax::Ref;

namespace
{
    namespace cg3 = game::cardgame3;
    constexpr const char* kRaisedOnInput = "the rules raised an error on the table's input";
    constexpr int32_t kSeatChoices = 9, kPlayers = 8, kPooledChips = 40;
    enum ChunkType
    {
        kChunkRecord,
        kChunkPlayer,
        kChunkTypes,
    };
    enum PlayerStep
    {
        kStepReset,
        kStepStartAutoBet,
        kStepAutoBetTick,
        kStepToggleArea,
        kStepReview,
        kStepTrend,
        kStepPlayerList,
        kStepBet,
        kStepThrow,
        kStepOtherChips,  // the next byte sets chipCount2
        kStepExit,
        kSteps,
    };
    constexpr int32_t kRecordSizes[] = { 4, 8, 12, 36, 44, 48, 64, 80, 88, 244, 3404, 8004, 8168 };

    // What the rules send, prompt and sound is dropped: there is no connection or scene.
    class QuietBullRules final : public CardGame3Rules
    {
        QUORAX_CLASS(QuietBullRules, "", "QuietBullRules", CardGame3Rules)

    public:
        QuietBullRules() {}
        void SendRecordBytes(Bytes) override {}
        void PassExitCode(int32_t) override {}
        void SendRequestText(StringRef, int32_t) override {}
        void ShowPrompt(StringRef) override {}
        void PlayEffectClip(StringRef) override {}
    };

    void IgnoreLog(int32_t, QuoraxObject*, QuoraxObject*) {}

    Ref<Array<Ref<MorvaEngine::GameObject>>> Chips()
    {
        Ref<Array<Ref<MorvaEngine::GameObject>>> pool = Array<Ref<MorvaEngine::GameObject>>::New(CardGame3Rules::kPoolSize);
        for (int32_t i = 0; i < kPooledChips; ++i)
            pool->at(i) = game_test::AddHostedScript<cg3::BetChip>(game_test::HiddenObject("Chip"))->get_gameObject();
        return pool;
    }

    Ref<CardGame3Rules> Host(uint8_t flags)
    {
        const int32_t mySeat = flags % kSeatChoices;
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        api->players = New<game::RequestApi::PlayerList>();
        for (int32_t i = 0; i < kPlayers; ++i)
        {
            Ref<game::PlayerInfo> p = New<game::PlayerInfo>();
            p->Place = i;
            p->UserId = 700 + i;
            p->SecondaryId = 900 + i;
            p->Coins = 100000 * (i + 1);
            p->State = 2;
            api->players->Add(p);
        }
        api->myPlayer = mySeat >= 1 ? api->players->get_Item(mySeat - 1) : New<game::PlayerInfo>();
        api->pendingMessages->Clear();
        game::SessionController::Instance = New<game::SessionController>();
        game::GameBase::registrationCount = 0;
        game::GameBase::current = nullptr;
        CardGame3Rules::get_Current();  // the type's first use may register a rules object
        Ref<CardGame3Rules> rules = New<QuietBullRules>();
        CardGame3Rules::SetCurrent(rules);
        rules->myPlayerId = api->myPlayer->UserId;
        rules->mySeatValue = mySeat;
        rules->ResetRecords();
        rules->set_View(game_test::AddHostedScript<game::CardGame3View>(game_test::HiddenObject("View")));
        rules->chipPool = Chips();
        rules->chipPool2 = Chips();
        rules->chipPrefab = game_test::HiddenObject("Prefab");
        rules->chipParent = game_test::HiddenObject("ChipParent")->get_transform();
        rules->autoBetAmountField = game_test::AddHostedScript<MorvaEngine::UI::InputField>(game_test::HiddenObject("Amount"));
        rules->viewRefE = game_test::HiddenObject("Review");
        rules->viewRefF = game_test::HiddenObject("Trend");
        rules->viewRefG = game_test::HiddenObject("AutoBet");
        rules->selectedChipKind = 1;
        return rules;
    }

    template<class R> void Store(R& field, const uint8_t* data, size_t size)
    {
        Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(game::records::LayoutOf<R>::kSize);
        memcpy(bytes->data(), data, size < (size_t)bytes->get_Length() ? size : (size_t)bytes->get_Length());
        field = game::GameUtil::BytesToStruct<R>(bytes);
    }

    // The chosen record, stored where the handler stores it, then applied.
    void Record(const Ref<CardGame3Rules>& rules, const uint8_t* data, size_t size)
    {
        const int32_t length = kRecordSizes[(size > 0 ? data[0] : 0) % (sizeof kRecordSizes / sizeof kRecordSizes[0])];
        const uint8_t* body = data + (size > 0 ? 1 : 0);
        const size_t bodySize = size > 0 ? size - 1 : 0;
        switch (length)
        {
            case 4: Store(rules->seatNotice, body, bodySize); break;
            case 8: Store(rules->seatPair, body, bodySize); break;
            case 12: Store(rules->seatTriple, body, bodySize); break;
            case 36: Store(rules->namedCounter, body, bodySize); break;
            case 44: Store(rules->lastBet, body, bodySize); break;
            case 48: Store(rules->seatAmounts, body, bodySize); break;
            case 64: Store(rules->betTotals, body, bodySize); break;
            case 80: Store(rules->lastMultiBet, body, bodySize); break;
            case 88:
                Store(rules->roundReview, body, bodySize);
                rules->ShowRoundReview(rules->roundReview);
                return;
            case 244:
            {
                // Each entry's areas as single bets, as the handler splits a batch.
                cg3::BetBatch batch{};
                Store(batch, body, bodySize);
                for (int32_t e = 0; e < cg3::BetBatch::kEntryCount; ++e)
                    for (int32_t a = 0; a < cg3::kAreaCount; ++a)
                        if (batch.entries->at(e).areaAmounts->at(a) > 0)
                        {
                            rules->lastBet.seat = batch.entries->at(e).seat;
                            rules->lastBet.area = (uint8_t)(a + 1);
                            rules->lastBet.amount = batch.entries->at(e).areaAmounts->at(a);
                            rules->lastBet.seatAreaBets = batch.entries->at(e).seatAreaBets;
                            rules->ApplyBet();
                        }
                return;
            }
            case 3404: Store(rules->nameList, body, bodySize); break;
            case 8004: Store(rules->winnerList, body, bodySize); break;
            default: Store(rules->lastSnapshot, body, bodySize); break;
        }
        rules->ApplyMessage(CardGame3Rules::ApplyKindFor(length));
    }

    void PlayerSteps(const Ref<CardGame3Rules>& rules, const uint8_t* data, size_t size)
    {
        for (size_t i = 0; i < size; ++i)
        {
            const uint8_t next = i + 1 < size ? data[i + 1] : 0;
            switch (data[i] % kSteps)
            {
                case kStepReset: rules->ResetTable(); break;
                case kStepStartAutoBet:
                    rules->autoBetAmountField->set_text(System::ToString((int32_t)next * 1000));
                    rules->StartAutoBet();
                    break;
                case kStepAutoBetTick: rules->AutoBetTick(); break;
                case kStepToggleArea: rules->ToggleAutoBetArea(next % 6); break;
                case kStepReview: rules->ToggleReviewPanel(); break;
                case kStepTrend: rules->ToggleTrendPanel(); break;
                case kStepPlayerList: rules->ShowPlayerList((next & 1) != 0); break;
                case kStepBet:
                    rules->SelectChipKind(next % 8);
                    if (rules->CanBetSelected())
                        rules->SendBet(next % 5);
                    break;
                case kStepThrow: rules->ThrowChip(next); break;
                case kStepOtherChips:
                    rules->chipCount2 = next + next / 4;  // 0..318: past the pool too
                    if (rules->chipCount2 > CardGame3Rules::kPoolSize)
                        rules->chipCount2 = CardGame3Rules::kPoolSize;
                    ++i;
                    break;
                case kStepExit: rules->RequestExit(); break;
                default: break;
            }
        }
    }

    void Check(const Ref<CardGame3Rules>& rules)
    {
        if (rules->liveTable.seats.Get() == nullptr || rules->liveTable.seats->get_Length() != cg3::kSeatCount)
            fuzz::Fail("the live table lost its seats");
        for (const Ref<Array<int32_t>>& a : { rules->State().areaTotals, rules->State().areaTotals2, rules->State().betRoom })
            if (a.Get() == nullptr || a->get_Length() != cg3::kAreaCount)
                fuzz::Fail("a live area array lost its length");
        if (rules->State().featuredSeats.Get() == nullptr || rules->State().featuredSeats->get_Length() != 5)
            fuzz::Fail("the featured seats lost their length");
        if (rules->chipCount < 0 || rules->chipCount > CardGame3Rules::kPoolSize || rules->chipCount2 < 0 ||
            rules->chipCount2 > CardGame3Rules::kPoolSize)
            fuzz::Fail("a chip count left its pool");
        if (rules->playerNameCount < 0 || rules->playerNameCount > cg3::kSeatCount)
            fuzz::Fail("the player name count left the list");
    }
}

QUORAX_REGISTER(QuietBullRules, game::kGameImage) { QUORAX_CONSTRUCTOR(); }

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
    fake_engine::SettingsFakes::Get().Install();
    fake_engine::SpatialFakes::Get().Install();  // transforms: the chips' and cards' places
    fake_gui::FakeGui::Get().Install();           // the amount field's natives
    Ref<CardGame3Rules> rules;
    const uint8_t flags = input.Byte();
    fuzz::Unraised([&] { rules = Host(flags); }, "the table could not be hosted");
    while (input.Left() > 0)
    {
        const int32_t type = input.Byte() % kChunkTypes;
        const size_t length = input.Byte() | (size_t)input.Byte() << 8;
        size_t taken = 0;
        const uint8_t* bytes = input.Take(length, taken);
        fuzz::Unraised([&] {
            if (type == kChunkRecord)
                Record(rules, bytes, taken);
            else
                PlayerSteps(rules, bytes, taken);
        }, kRaisedOnInput);
        Check(rules);
        fake_engine::Recorder().Reset();  // the recorded calls would pile up over a run
    }
    CardGame3Rules::SetCurrent(nullptr);
    game::GameBase::current = nullptr;
    game::GameBase::registrationCount = 0;
    Ref<game::RequestApi> api = game::RequestApi::get_Instance();
    api->myPlayer = nullptr;
    api->players = New<game::RequestApi::PlayerList>();
    api->currentTable = nullptr;
    game::SessionController::Instance = nullptr;
    fake_engine::Recorder().Reset();
    fake_engine::SpatialFakes::Get().Reset();  // the placements keep every position written
    fake_gui::FakeGui::Get().Reset();
    fake_engine::FakeEngine::Get().Reset();
    fuzz::ReleaseFreedShadow();
    return 0;
}
