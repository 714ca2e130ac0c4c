/*
 * Runs the real table rules with their outward calls replaced by lists that a test can read. SetUp
 * makes the rules and borrows the shared request API; SeatPlayers or SeatAt then places me and
 * zeroes the records, so a test writes its own record values only after that. The test calls the
 * rules and checks the outcome in the recorded lists, through Sent, which turns sent bytes back
 * into a record, or through CompletionOf, which looks into the tween registry. As the request API
 * outlives a test, TearDown puts back what SetUp found there.
 */
#pragma once
// The bull table's test rig: a rules object whose seat look-up finds foundSeat and whose
// sends, exit codes, request texts, prompts, sounds and player coins are recorded or set by
// the test, with zeroed records; the table's players in the request API on demand, and
// scene objects with the names the test gives.

#include <string>
#include <vector>

#include "Game/Common/GameUtil.h"
#include "Game/Common/Tween.h"
#include "Platform/ClassLibrary/Collections/ArrayList.h"
#include "Platform/ClassLibrary/Collections/Hashtable.h"
#include "Game/Games/CardGame3/CardGame3Rules.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/UI/ChipVisual.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Game/Tests/GameTestSupport.h"
#include "Platform/Quorax/Tests/QuoraxTestSupport.h"

namespace card_game3_rig
{
    using namespace quorax;
    using game::cardgame3::CardGame3Rules;
    using StringRef = Ref<System::String>;
    using quorax_test::Utf8;

    // The overrides below do not call the base versions, so a test sees just what the rules asked
    // for, with no effect outside this object.
    class SeatedRules : public CardGame3Rules
    {
        QUORAX_CLASS(SeatedRules, "", "CardGame3SeatedRules", CardGame3Rules)

    public:
        SeatedRules() {}
        void RefreshMySeat() override
        {
            ++lookups;
            mySeatValue = foundSeat;
        }
        // Copies the bytes, so a later change to the array cannot alter what was recorded.
        void SendRecordBytes(Bytes bytes) override { sent.emplace_back(bytes->data(), bytes->data() + bytes->get_Length()); }
        void PassExitCode(int32_t code) override { exitCodes.push_back(code); }
        int64_t MyPlayerCoins() override { return playerCoins; }
        // Text and number are joined into one string to compare: "abc" with 5 is recorded as
        // "abc#5".
        void SendRequestText(StringRef text, int32_t number) override { requests.push_back(Utf8(text) + "#" + std::to_string(number)); }
        void ShowPrompt(StringRef text) override { prompts.push_back(Utf8(text)); }
        void PlayEffectClip(StringRef clip) override { sounds.push_back(Utf8(clip)); }
        int32_t MyPlayerId() override { return ownId; }
        int32_t foundSeat = 0;
        // The answer of MyPlayerId; SeatPlayers keeps it equal to the rules' myPlayerId.
        int32_t ownId = 0;
        std::vector<std::string> requests, prompts, sounds;
        int32_t lookups = 0;
        int64_t playerCoins = 0;
        std::vector<std::vector<uint8_t>> sent;
        std::vector<int32_t> exitCodes;

    protected:
        // The collector frees the object without its C++ destructor: give the lists back here.
        void Finalize() override
        {
            // Swapping with an empty temporary hands the storage back, whereas clear() would keep
            // the capacity allocated.
            std::vector<std::string>().swap(requests);
            std::vector<std::string>().swap(prompts);
            std::vector<std::string>().swap(sounds);
            std::vector<std::vector<uint8_t>>().swap(sent);
            std::vector<int32_t>().swap(exitCodes);
            CardGame3Rules::Finalize();
        }
    };

    class CardGame3RulesTest : public game_test::GameTest
    {
    protected:
        // The recorder finds queued results by this text, so it has to match the name of the
        // engine's clone call exactly.
        static constexpr const char* kCloneAt = "MorvaEngine.Object::Internal_CloneSingle(MorvaEngine.Object)";
        // The two id ranges lie apart, so a test notices when a user id is used in place of a
        // second id.
        static constexpr int32_t kFirstUserId = 500, kFirstSecondaryId = 900;

        void SetUp() override
        {
            GameTest::SetUp();
            // The recorder is shared between tests; without the reset, calls and queued results of
            // an earlier test would still be there.
            fake_engine::Recorder().Reset();
                api = game::RequestApi::get_Instance();
            // These three belong to the shared request API and are kept so that TearDown can
            // restore them after SeatPlayers has replaced them.
            keptPlayer = api->get_MyPlayer();
            keptPlayers = api->get_Players();
            keptConfig = api->get_TableConfig();
            rules = New<SeatedRules>();
        }
        void TearDown() override
        {
            // The current rules are held statically, so they are cleared here lest the next test
            // find this test's object.
            game::TableRulesBase::SetCurrent(nullptr);
            api->set_MyPlayer(keptPlayer);
            api->set_Players(keptPlayers);
            api->set_TableConfig(keptConfig);
            // Unlike the three values above, the counter is not kept by SetUp; it simply goes back
            // to 0.
            api->set_SessionCounter(0);
                rules = nullptr;
            GameTest::TearDown();
        }
        // count players on seats 1..count (user id 500 + index, second id 900 + index, coins
        // 1000 x seat, state 2: seated), mine on seat mine, one level of rate 1.
        void SeatPlayers(int32_t count, int32_t mine)
        {
            Ref<game::TableConfig> config = New<game::TableConfig>();
            config->levelRecords = Array<Ref<game::LevelRecord>>::New(1);
            config->levelRecords->at(0) = New<game::LevelRecord>();
            config->levelRecords->at(0)->rate = 1;
            api->set_TableConfig(config);
            Ref<game::RequestApi::PlayerList> players = New<game::RequestApi::PlayerList>();
            for (int32_t i = 0; i < count; ++i)
            {
                Ref<game::PlayerInfo> player = New<game::PlayerInfo>();
                player->UserId = kFirstUserId + i;
                player->SecondaryId = kFirstSecondaryId + i;
                player->Coins = 1000 * (i + 1);
                player->State = 2;
                players->Add(player);
            }
            api->set_Players(players);
            // mine counts from 1 and has to lie within 1..count. SeatPlayers(4, 3) picks index 2:
            // user id 502, second id 902 and 3000 coins.
            api->set_MyPlayer(players->get_Item(mine - 1));
            rules->myPlayerId = kFirstUserId + mine - 1;
            rules->ownId = rules->myPlayerId;
            // Done last, and it zeroes the records: whatever a test wrote to them before calling
            // SeatPlayers is lost.
            SeatAt(mine);
        }
        Ref<MorvaEngine::GameObject> Object(const std::string& name) { return Engine().CreateGameObject(name.c_str()); }
        Ref<Array<Ref<MorvaEngine::GameObject>>> Objects(const std::string& name, int32_t count)
        {
            Ref<Array<Ref<MorvaEngine::GameObject>>> all = Array<Ref<MorvaEngine::GameObject>>::New(count);
            for (int32_t i = 0; i < count; ++i)
                all->at(i) = Object(name + std::to_string(i));
            return all;
        }
        // A chip the next clone answers: a game object with the chip and face components.
        Ref<MorvaEngine::GameObject> QueueChip(const std::string& name)
        {
            Ref<MorvaEngine::GameObject> chip = Object(name);
            Engine().AddComponent(chip, ClassOf<game::cardgame3::BetChip>());
            Ref<game::ChipVisual> face = Cast<game::ChipVisual>(Engine().AddComponent(chip, ClassOf<game::ChipVisual>()));
            face->sprites = Array<Ref<MorvaEngine::Sprite>>::New(6);  // a face per chip kind
            // -1 lies outside the six face indexes 0 to 5, so an untouched face can be told from
            // one set to kind 0.
            face->shown = -1;
            fake_engine::Recorder().QueueObjectResult(kCloneAt, chip.GetObject());
            return chip;
        }
        static bool Active(Ref<MorvaEngine::GameObject> object) { return object->get_activeSelf(); }
        // The argument tables of the live tweens that complete with the object, newest first.
        static std::vector<Ref<System::Collections::Hashtable>> TweensEndingWith(Ref<MorvaEngine::GameObject> object)
        {
            std::vector<Ref<System::Collections::Hashtable>> found;
            Ref<System::Collections::ArrayList> all = game::Tween::registry;
            // The registry may still be null when no tween has been started, so that is tested
            // before the count is read.
            for (int32_t i = 0; all.Get() != nullptr && i < all->get_Count(); ++i)
            {
                Ref<System::Collections::Hashtable> table = As<System::Collections::Hashtable>(all->get_Item(i));
                // Compares the object itself, not its name, so two objects with equal names are
                // kept apart. Entries that are not tables come out of As as null and are skipped.
                if (table.Get() != nullptr && table->get_Item(S(game::Tween::kCompleteArgument)).Get() == object.Get())
                    found.push_back(table);
            }
            return found;
        }
        // Gives the name of the method that the object's newest tween calls at its end, or an
        // empty string if it has none. It shows that a movement was started, not that it has
        // finished.
        static std::string CompletionOf(Ref<MorvaEngine::GameObject> object)
        {
            std::vector<Ref<System::Collections::Hashtable>> tables = TweensEndingWith(object);
            return tables.empty() ? "" : Utf8(Cast<System::String>(tables.front()->get_Item(S(game::Tween::kComplete))));
        }
        static StringRef S(const std::string& text) { return StringRef(QuoraxStringNew(text.c_str())); }
        void Attach(Ref<System::Object> view) { rules->set_View(view); }
        // Hands count from 1 and take five bytes each, so hand 2 fills bytes 5 to 9. cards must
        // hold at least five values, as the loop does not check its length.
        void SetHand(int32_t hand, std::vector<int32_t> cards, bool shown)
        {
            Ref<Array<uint8_t>> bytes = shown ? rules->State().cardsShown : rules->State().cardsValued;
            for (int32_t k = 0; k < 5; ++k)
                bytes->at((hand - 1) * 5 + k) = (uint8_t)cards[k];
        }
        // Joins the cards with slashes: { 1, 2, 3 } becomes "1/2/3", and an empty hand gives an
        // empty text.
        static StringRef HandText(const std::vector<int32_t>& cards)
        {
            std::string text;
            for (size_t i = 0; i < cards.size(); ++i)
                text += (i ? "/" : "") + std::to_string(cards[i]);
            return StringRef(QuoraxStringNew(text.c_str()));
        }
        // Seated at seat with the records zeroed.
        void SeatAt(int32_t seat)
        {
            // Set before the reset, so that any seat look-up from here on finds the new seat.
            rules->foundSeat = seat;
            rules->ResetRecords();
        }
        // Reads the i-th send as record R, which must be the type that was sent. If there were
        // fewer sends, at() throws and the test fails there instead of reading stray memory.
        template<class R> R Sent(size_t i)
        {
            const std::vector<uint8_t>& bytes = rules->sent.at(i);
            Ref<Array<uint8_t>> array = Array<uint8_t>::New((int32_t)bytes.size());
            for (size_t k = 0; k < bytes.size(); ++k)
                array->at((int32_t)k) = bytes[k];
            return game::GameUtil::BytesToStruct<R>(array);
        }
        Ref<SeatedRules> rules;
        Ref<game::RequestApi> api;
        Ref<game::PlayerInfo> keptPlayer;
        Ref<game::RequestApi::PlayerList> keptPlayers;
        Ref<game::TableConfig> keptConfig;
    };
}
