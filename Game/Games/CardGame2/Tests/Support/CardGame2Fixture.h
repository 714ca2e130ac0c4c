#pragma once
// The fixture of card table game 2's rules tests: a rules object whose records are kept, not
// sent; four players in server seats 1-4 (user ids 101-104) with my seat chosen per test; four
// 40-slot HandCard rows (each slot with its turn marker child), the seat timers and badges
// and the badge panel; a session controller for the seated flag; the clips asked of the
// game's sound player (each is missing, so the player logs its name); and cards dealt by rank.

#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Common/GameSound.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/HandCard.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/CardGame2/CardGame2Rules.h"
#include "Game/Games/CardGame2/CardGame2Texts.h"
#include "Game/Games/CardGame2/CardGame2View.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Room/SessionController.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace card_game2_fixture
{
    // The rules with every record kept.
    class KeepingRules : public game::cardgame2::CardGame2Rules
    {
        QUORAX_CLASS(KeepingRules, "CardGame2Tests", "KeepingRules", game::cardgame2::CardGame2Rules)

    public:
        KeepingRules() {}
        std::vector<std::vector<uint8_t>> sent;

    protected:
        void SendRecordBytes(Bytes bytes) override { sent.emplace_back(bytes->data(), bytes->data() + bytes->get_Length()); }
        // The collector frees the object without its C++ destructor: give the list back here.
        void Finalize() override
        {
            std::vector<std::vector<uint8_t>>().swap(sent);
            CardGame2Rules::Finalize();
        }
    };
}

namespace card_game2_fixture
{
    using namespace game_test;
    using game::HandCard;
    using game::cardgame2::CardGame2CardEntry;
    using game::cardgame2::CardGame2Rules;
    using HandCards = CardGame2Rules::HandCards;
    using ObjectRef = Ref<MorvaEngine::GameObject>;

    constexpr const char* kMissingClip = "GameSound: no sound clip named ";

    class CardGame2Fixture : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            game::GameSound::ResetForTests();
            api = game::RequestApi::get_Instance();
            api->players = New<game::RequestApi::PlayerList>();
            for (int32_t i = 0; i < CardGame2Rules::kSeatCount; ++i)
            {
                Ref<game::PlayerInfo> p = New<game::PlayerInfo>();
                p->Place = i;
                p->UserId = 101 + i;
                p->State = 2;
                api->players->Add(p);
            }
            SetMySeat(1);
            game::GameBase::registrationCount = 0;
            game::GameBase::current = nullptr;
            session = AddScript<game::SessionController>("Session");
            game::SessionController::Instance = session;
            rules = New<KeepingRules>();
            rules->ResetRecords();
            rules->myHandCards = Row("Mine");
            rules->partnerHandCards = Row("Partner");
            rules->prevSeatHandCards = Row("Prev");
            rules->nextSeatHandCards = Row("Next");
            rules->seatTimers = Array<ObjectRef>::New(4);
            rules->seatBadges = Array<Ref<MorvaEngine::Component>>::New(4);
            for (int32_t i = 0; i < 4; ++i)
            {
                rules->seatTimers->at(i) = Hidden("Timer");
                rules->seatBadges->at(i) = Badge("Badge");
            }
            rules->badgePanel = Badge("BadgePanel");
            rules->badgePanel->get_gameObject()->SetActive(false);
            log.Clear();
            s_Lines.clear();
            game::LevelLog::sink = game::LevelLogSink::Create([](int32_t, Ref<System::String> text) { s_Lines.push_back(Utf8(text)); });
        }
        void TearDown() override
        {
            game::GameBase::registrationCount = 0;
            game::GameBase::current = nullptr;
            game::SessionController::Instance = nullptr;
            api->myPlayer = nullptr;
            api->tableView = nullptr;
            api->players = New<game::RequestApi::PlayerList>();
            rules = nullptr;
            game::GameSound::ResetForTests();
            game::LevelLog::sink = nullptr;
            s_Lines.clear();
            GameTest::TearDown();
        }

        void SetMySeat(int32_t seat) { api->myPlayer = api->players->get_Item(seat - 1); }

        ObjectRef Hidden(const char* name)
        {
            ObjectRef go = Engine().CreateGameObject(name);
            go->SetActive(false);
            return go;
        }
        // A component holder with its text item on a child.
        Ref<MorvaEngine::Component> Badge(const char* name)
        {
            ObjectRef holder = Engine().CreateGameObject(name);
            Ref<game::UiItem> item = AddScript<game::UiItem>("BadgeText");
            AddScriptTo<MorvaEngine::UI::Text>(item->get_gameObject());
            Engine().SetParent(item->get_gameObject(), holder);
            return holder->get_transform();
        }
        HandCards Row(const char* name)
        {
            HandCards row = Array<Ref<HandCard>>::New(CardGame2Rules::kColumns);
            for (int32_t i = 0; i < row->get_Length(); ++i)
            {
                row->at(i) = AddScript<HandCard>(name);
            }
            return row;
        }
        static std::string BadgeText(const Ref<MorvaEngine::Component>& holder)
        {
            return Utf8(holder->GetComponentInChildren<MorvaEngine::UI::Text>(true)->get_text());
        }

        // Cards dealt in table order from index `at`: codes from `code` up, one per rank given.
        int32_t Deal(int32_t seat, const std::vector<int32_t>& ranks, int32_t at = 0, uint8_t location = 0, int32_t code = 0)
        {
            for (size_t i = 0; i < ranks.size(); ++i)
            {
                CardGame2CardEntry& card = rules->cards->at(at + (int32_t)i);
                card.cardCode = code != 0 ? code + (int32_t)i : at + (int32_t)i + 1;
                card.rank = (uint8_t)ranks[i];
                card.ownerSeat = (uint8_t)seat;
                card.location = location;
            }
            return at + (int32_t)ranks.size();
        }
        // Picks cards of my (or the partner's) row: the slots get the code and rank, selected 1.
        void Pick(const HandCards& row, const std::vector<int32_t>& ranks, int32_t firstCode = 1)
        {
            for (size_t i = 0; i < ranks.size(); ++i)
            {
                row->at((int32_t)i)->cardId = firstCode + (int32_t)i;
                row->at((int32_t)i)->rank = ranks[i];
                row->at((int32_t)i)->selected = 1;
            }
        }
        void SetLastPlay(int32_t count, int32_t rank)
        {
            rules->state.lastPlay.cardCount = count;
            rules->state.lastPlay.rank = rank;
            if (count > 0)
                rules->state.lastPlay.cardText->at(0) = '9';
        }
        // The levelled log's lines that hold the text.
        static int32_t LinesWith(const std::string& part)
        {
            int32_t n = 0;
            for (const std::string& line : s_Lines)
                n += line.find(part) != std::string::npos ? 1 : 0;
            return n;
        }
        // The clips the sound player was asked for, in order.
        std::vector<std::string> Clips()
        {
            std::vector<std::string> out;
            const std::string prefix = kMissingClip;
            for (const std::string& m : s_Lines)
                if (m.find(prefix) != std::string::npos)
                    out.push_back(m.substr(m.find(prefix) + prefix.size()));
            return out;
        }
        template<class R>
        static R Decode(const std::vector<uint8_t>& bytes)
        {
            Ref<Array<uint8_t>> array = Array<uint8_t>::New((int32_t)bytes.size());
            for (size_t i = 0; i < bytes.size(); ++i)
                array->at((int32_t)i) = bytes[i];
            return game::GameUtil::BytesToStruct<R>(array);
        }

        static inline std::vector<std::string> s_Lines;
        GameLogCapture log;
        Ref<game::RequestApi> api;
        Ref<game::SessionController> session;
        Ref<KeepingRules> rules;
    };
}
