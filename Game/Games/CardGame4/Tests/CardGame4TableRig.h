/*
 * Runs the card rules against services and displays that take notes, so a test can push a record
 * in and read back what came out. A record enters through Feed and OnTableMessage; what the rules
 * send, voice, score or log lands in Calls(), and most of what they ask of the view lands in
 * CallLog. Both are process-wide, so SetUp empties them before it builds the rules, the view and
 * the players. SetUp leaves the scene fields unfilled: a test that reaches display code calls Bind
 * first, and one that needs cards deals them from a Deck with Give.
 */
#pragma once
// Card table game 4's test rig: a rules object whose services record (sent texts and records,
// voices, applied scores, the random draws, the room's option text), a view whose displays the
// rules call are noted in the call log (CallLog), five players at seats 1..5 with me at seat 3, the scene objects
// bound, and records built as the server sends them (Base64 of 4, 16, 808, 3900 or 4708
// bytes). Cards are dealt by rank: Give(seat, rank, n) hands out the next n card ids.

#include <string>
#include <vector>

#include "Game/Tests/CallLog.h"
#include "Game/Common/CardMesh.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/Tests/Support/CardRig.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/CardGame4/CardGame4HandCard.h"
#include "Game/Games/CardGame4/CardGame4Rules.h"
#include "Game/Games/CardGame4/CardGame4View.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Common/TextLabel.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Room/SessionController.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Convert.h"
#include "Platform/Quorax/QuoraxException.h"

namespace card_game4_rig
{
    using namespace quorax;
    using game::cardgame4::CardGame4HandCard;
    using game::cardgame4::CardGame4Rules;
    using game::cardgame4::CardGame4View;
    using Bytes = std::vector<uint8_t>;

    // What the rules passed to their services since the last SetUp, in call order within each
    // list. The order between two lists, say a voice and a sent text, can't be read from here.
    struct RigCalls
    {
        std::vector<std::string> texts;  // SendTableText, Base64
        std::vector<Bytes> records;      // SendRecordBytes
        std::vector<std::string> voices;
        std::vector<std::pair<int32_t, int32_t>> scores;  // (player index, amount)
        std::vector<std::string> errors, warnings, infos;
    };
    // The local static of an inline function is one object for every test source that includes
    // this header. SetUp assigns a fresh RigCalls into it, so a reference to it stays valid but
    // its earlier contents are gone.
    inline RigCalls& Calls()
    {
        static RigCalls calls;
        return calls;
    }

    // Overrides the service calls alone; the decisions under test are still those of
    // CardGame4Rules.
    class RigRules : public CardGame4Rules
    {
        QUORAX_CLASS(RigRules, "CardGame4Tests", "RigRules", CardGame4Rules)

    public:
        RigRules() {}
        void SendTableText(StringRef text) override { Calls().texts.push_back(quorax_test::Utf8(text)); }
        // Copies the bytes out, so a later change to the array doesn't alter what was recorded.
        void SendRecordBytes(Bytes bytes) override { Calls().records.emplace_back(bytes->data(), bytes->data() + bytes->get_Length()); }
        void PlayVoice(StringRef name) override { Calls().voices.push_back(quorax_test::Utf8(name)); }
        void ApplyPlayerScore(int32_t index, int32_t amount) override { Calls().scores.push_back({ index, amount }); }
        // Returns the test's chosen number held inside the asked range, both ends included. With
        // draw at 10, a range of 1 to 5 gives 5, 0 to 20 gives 10 and 12 to 15 gives 12.
        int32_t DrawNumber(int32_t from, int32_t to) override { return draw < from ? from : draw > to ? to : draw; }
        StringRef ReadRoomText() override { return roomText; }
        int32_t draw = 10;
        StringRef roomText;
    };

    // The view with its played hands, effects and timed sequences noted in the call log instead of drawn (the
    // view's tests draw them), and a switch that makes the played-hand display fail.
    class RigView : public CardGame4View
    {
        QUORAX_CLASS(RigView, "CardGame4Tests", "RigView", CardGame4View)

    public:
        RigView() {}
        void PlayHand(int32_t viewIndex, StringRef cards, StringRef style) override
        {
            // Throws before the note is taken, so a failed display leaves no PlayHand entry in the
            // log.
            if (failPlayHand)
                quorax::ThrowInvalidOperation("the hand cannot be shown");
            Noted("PlayHand(" + std::to_string(viewIndex) + ", " + quorax_test::Utf8(cards) + ", " + quorax_test::Utf8(style) + ")");
        }
        void PlaySeatEffect(int32_t n, int32_t value) override
        {
            Noted("PlaySeatEffect(" + std::to_string(n) + ", " + std::to_string(value) + ")");
        }
        void HideHandEffects() override { Noted("HideHandEffects()"); }
        void StartDealerDraw(int32_t seat) override { Noted("StartDealerDraw(" + std::to_string(seat) + ")"); }
        void StartCountdownLater() override { Noted("StartCountdownLater()"); }
        void StartRulesRefreshLater() override { Noted("StartRulesRefreshLater()"); }
        void DisableSeatEffects() override { Noted("DisableSeatEffects()"); }
        void OnRecordReceived() override { Noted("OnRecordReceived()"); }
        void SetSeatHighlight(int32_t n, int32_t kind, int32_t value) override
        {
            Noted("SetSeatHighlight(" + std::to_string(n) + ", " + std::to_string(kind) + ", " + std::to_string(value) + ")");
        }
        // Shows the object as well as noting the call, so a test can check its active state too.
        void PopIn(ObjectRef object) override
        {
            Noted("PopIn(" + quorax_test::Utf8(object->get_name()) + ")");
            object->SetActive(true);
        }
        void ShowFinished() override { Noted("ShowFinished()"); }
        void CountdownEnd() override { Noted("CountdownEnd()"); }
        void EnableVoiceButton() override { Noted("EnableVoiceButton()"); }
        void ShowSeatStateMarks() override { Noted("ShowSeatStateMarks()"); }
        void ResetTable() override { Noted("ResetTable()"); }
        void SetIdle() override { Noted("SetIdle()"); }
        void ShowSettleHighlight(int32_t j, bool shown) override { Noted("ShowSettleHighlight(" + std::to_string(j) + ", " + (shown ? "true" : "false") + ")"); }
        void ShowResultObject(int32_t j, bool shown) override { Noted("ShowResultObject(" + std::to_string(j) + ", " + (shown ? "true" : "false") + ")"); }
        void HideResultObjects() override { Noted("HideResultObjects()"); }
        // Counted instead of logged, so it doesn't appear in ViewCalls; read it from continued.
        void ContinueGame() override { ++continued; }
        // Puts the class name in front, so an expectation spells out the whole entry, such as
        // "CardGame4View.PlaySeatEffect(2, 5)", with a comma and a space between the arguments.
        static void Noted(const std::string& call)
        {
            game_test::CallLog::Add(Ref<System::String>(QuoraxStringNew(("CardGame4View." + call).c_str())));
        }
        bool failPlayHand = false;
        int32_t continued = 0;
    };

    // A derived fixture runs its own SetUp after this one and its own TearDown before this one,
    // because the rules, the view and the players exist only between the two.
    class CardGame4Test : public game_test::CardRigTest
    {
    protected:
        using GameObjectRef = Ref<MorvaEngine::GameObject>;
        using Objects = CardGame4Rules::Objects;
        static constexpr int32_t kRowSlots = 15;
        static constexpr int32_t kHandObjects = 40;

        void SetUp() override
        {
            CardRigTest::SetUp();
            // Emptied before the log sink is set and the rules are created, so whatever setup
            // itself records belongs to the current test.
            Calls() = RigCalls();
            game_test::CallLog::Clear();
            // Level 2 goes to errors and level 1 to warnings; any other level counts as info.
            game::LevelLog::sink = game::LevelLogSink::Create([](int32_t level, Ref<System::String> text) {
                (level == 2 ? Calls().errors : level == 1 ? Calls().warnings : Calls().infos).push_back(quorax_test::Utf8(text));
            });
            game::SessionController::Instance = New<game::SessionController>();
            Ref<game::RequestApi> api = game::RequestApi::get_Instance();
            api->players = New<game::RequestApi::PlayerList>();
            for (int32_t i = 0; i < CardGame4Rules::kSeats; ++i)
            {
                // Places count from 0 while seats count from 1: index 2 gets Place 2, user id 102,
                // 3000 coins and the name "p3", and sits at seat 3.
                Ref<game::PlayerInfo> player = New<game::PlayerInfo>();
                player->Place = i;
                player->UserId = 100 + i;
                player->AvatarKind = i % 2;
                player->Countdown = -1;
                player->set_Coins(1000 * (i + 1));
                player->Nickname = S(("p" + std::to_string(i + 1)).c_str());
                api->players->Add(player);
            }
            // Index 2 here, mySeatValue 3 and myPlayerId 102 below all mean the same player, so
            // the three have to change together if another seat is to be mine.
            api->myPlayer = api->players->get_Item(2);
            game::GameBase::registrationCount = 0;
            game::GameBase::current = nullptr;
            rules = New<RigRules>();
            CardGame4Rules::SetCurrent(rules);
            view = AddScript<RigView>("Table");
            rules->set_View(view);
            rules->mySeatValue = 3;
            rules->myPlayerId = 102;
            Engine().transformClass = ClassOf<MorvaEngine::RectTransform>();  // the labels draw UI images
        }
        // The singletons and static fields outlive the fixture, so those SetUp filled are emptied
        // here by hand. The fixture's own references are dropped before the base teardown runs.
        void TearDown() override
        {
            Ref<game::RequestApi> api = game::RequestApi::get_Instance();
            api->players = New<game::RequestApi::PlayerList>();
            api->myPlayer = nullptr;
            api->tableView = nullptr;
            CardGame4Rules::SetCurrent(nullptr);
            game::SessionController::Instance = nullptr;
            game::LevelLog::sink = nullptr;
            game::GameBase::current = nullptr;
            game::GameBase::registrationCount = 0;
            game_test::CallLog::Clear();
            Engine().transformClass = nullptr;
            rules = nullptr;
            view = nullptr;
            atlas = nullptr;
            CardRigTest::TearDown();
        }

        static Ref<System::String> S(const char* text) { return Ref<System::String>(QuoraxStringNew(text)); }
        void SeatInRoom(bool seated) { game::SessionController::Instance->set_IsSeated(seated); }

        // Hidden unless asked otherwise, so a later active check proves that the code under test
        // showed the object.
        GameObjectRef Part(const std::string& name, bool active = false)
        {
            GameObjectRef object = Engine().CreateGameObject(name.c_str());
            object->SetActive(active);
            return object;
        }
        // Names are numbered from 0: Parts("ready", 5) makes ready0 to ready4.
        Objects Parts(const std::string& name, int32_t n)
        {
            Objects parts = Array<GameObjectRef>::New(n);
            for (int32_t i = 0; i < n; ++i)
                parts->at(i) = Part(name + std::to_string(i));
            return parts;
        }
        Objects Labels(const std::string& name, int32_t n)
        {
            Objects parts = Parts(name, n);
            for (int32_t i = 0; i < n; ++i)
                AddScriptTo<game::TextLabel>(parts->at(i));
            return parts;
        }
        Ref<game::CardMesh> Slot(const std::string& name)
        {
            // Made on first use and shared by the test's later slots; TearDown clears it, so the
            // next test builds its own.
            if (atlas.Get() == nullptr)
                atlas = MakeAtlas(game::CardMesh::kThirteenColumns, 13, 5);
            Ref<game::CardMesh> mesh = MakeCard(atlas, name.c_str());
            mesh->get_gameObject()->SetActive(false);
            // Active itself but a child of the hidden card, so it stays out of sight until the
            // card is shown.
            GameObjectRef badge = Part(name + "badge", true);
            Engine().AddComponent(badge, ClassOf<MorvaEngine::SpriteRenderer>());
            badge->get_transform()->SetParent(mesh->get_transform());
            return mesh;
        }
        // Every scene object the rules show, all hidden.
        void Bind()
        {
            // Fills the rules' fields directly, without going through the view's BindRules.
            rules->cardsLeftLabels = Labels("left", 5);
            rules->cardsLeftAlerts = Parts("alert", 5);
            rules->playArea = Part("playArea");
            rules->roomStateObject = Part("roomState");
            rules->handCards = Array<Ref<CardGame4HandCard>>::New(kHandObjects);
            for (int32_t i = 0; i < kHandObjects; ++i)
                rules->handCards->at(i) = AddScriptTo<CardGame4HandCard>(Part("hand" + std::to_string(i)));
            rules->passMarks = Parts("pass", 5);
            rules->playButtons = Part("buttons")->get_transform();
            rules->readyMarks = Parts("ready", 5);
            rules->rankBadges = Labels("badge", 5);
            rules->waitingObject = Part("waiting");
            rules->countdownLabel = AddScriptTo<game::TextLabel>(Part("countdown"));
            rules->playedCardSlots = Array<CardGame4Rules::MeshRow>::New(5);
            for (int32_t r = 0; r < 5; ++r)
            {
                rules->playedCardSlots->at(r) = Array<Ref<game::CardMesh>>::New(kRowSlots);
                for (int32_t i = 0; i < kRowSlots; ++i)
                    rules->playedCardSlots->at(r)->at(i) = Slot("slot" + std::to_string(r) + "_" + std::to_string(i));
            }
            rules->resultPanel = Part("result");
            // Active under the hidden panel, so showing resultPanel alone brings the text into
            // view.
            GameObjectRef resultText = Part("resultText", true);
            AddScriptTo<game::TextLabel>(resultText);
            resultText->get_transform()->SetParent(rules->resultPanel->get_transform());
            rules->seatFrames = Array<CardGame4Rules::ComponentRef>::New(5);
            for (int32_t i = 0; i < 5; ++i)
                rules->seatFrames->at(i) = Part("frame" + std::to_string(i))->get_transform();
            rules->effectIcons = Parts("effect", 5);
            rules->set_StateObject(Part("auto"));
            // Set by hand and last, once the fields above hold their objects.
            rules->viewReady = true;
        }

        // [SECTION] Records
        static game::CardGame4State State(int32_t phase)
        {
            game::CardGame4State s{};
            game::CardGame4State::Init(s);
            s.phase = (uint8_t)phase;
            s.playerCount = 5;
            // Player index equals seat index: the entry for seat 3, at index 2, names player 2,
            // which is me.
            for (int32_t i = 0; i < 5; ++i)
                s.seatPlayers->at(i) = i;
            s.play.cards = S("");
            s.lead.cards = S("");
            return s;
        }
        // A card table with every id at its entry and nobody's cards.
        static game::CardGame4Deck Deck()
        {
            game::CardGame4Deck d{};
            game::CardGame4Deck::Init(d);
            for (int32_t i = 0; i < game::CardGame4Deck::kCardCount; ++i)
            {
                // Ids start at 1, so the card with id n is at index n - 1. The state keeps each
                // card out of every hand until Give moves it.
                d.cards->at(i).id = i + 1;
                d.cards->at(i).state = CardGame4Rules::kPlayedEarlier;
            }
            return d;
        }
        // The next n ids go to seat's hand with that rank; their ids joined by "/".
        std::string Give(game::CardGame4Deck& d, int32_t seat, int32_t rank, int32_t n)
        {
            // Deals onward from nextId, so successive calls hand out different cards: at the start
            // of a test Give(d, 3, 9, 2) returns "1/2" and a following Give(d, 4, 5, 1) returns
            // "3". The cards dealt from one deck must not add up to more than kCardCount.
            std::string ids;
            for (int32_t k = 0; k < n; ++k)
            {
                game::CardGame4Card& c = d.cards->at(nextId++);
                c.rank = (uint8_t)rank;
                c.seat = (uint8_t)seat;
                c.state = CardGame4Rules::kInHand;
                ids += (k == 0 ? "" : "/") + std::to_string(c.id);
            }
            return ids;
        }
        template<class R>
        static Ref<System::String> Base64(const R& record)
        {
            return System::Convert::ToBase64String(game::GameUtil::StructToBytes(record));
        }
        // Preferred over the template for a byte vector, which lets a test encode raw bytes of any
        // length and not just a whole record.
        static Ref<System::String> Base64(const Bytes& bytes)
        {
            Ref<Array<uint8_t>> array = Array<uint8_t>::New((int32_t)bytes.size());
            for (size_t i = 0; i < bytes.size(); ++i)
                array->at((int32_t)i) = bytes[i];
            return System::Convert::ToBase64String(array);
        }
        static Bytes Decode(const std::string& text)
        {
            Ref<Array<uint8_t>> bytes = System::Convert::FromBase64String(S(text.c_str()));
            return Bytes(bytes->data(), bytes->data() + bytes->get_Length());
        }
        template<class R>
        void Feed(const R& record)
        {
            rules->OnTableMessage(Base64(record));
        }
        // The last sent state, decoded.
        game::CardGame4State LastSent()
        {
            // Needs at least one sent text, since back() on an empty list is undefined, so tests
            // check the count first. The newest text must also be a state, because its bytes are
            // read as one without a check here.
            Bytes bytes = Decode(Calls().texts.back());
            Ref<Array<uint8_t>> array = Array<uint8_t>::New((int32_t)bytes.size());
            for (size_t i = 0; i < bytes.size(); ++i)
                array->at((int32_t)i) = bytes[i];
            return game::GameUtil::BytesToStruct<game::CardGame4State>(array);
        }
        static int32_t CallCount(const std::string& call) { return game_test::CallLog::Count(S(call.c_str())); }
        static std::vector<std::string> ViewCalls()
        {
            return game_test::CallLog::Calls();
        }
        // Reads the object's own flag, not its parents': an active object under a hidden panel
        // still gives true.
        static bool Active(const GameObjectRef& object) { return object->get_activeSelf(); }
        // Searches inactive children too, as Bind leaves the labels hidden. A missing label and a
        // label without a tag both give an empty string.
        static std::string LabelText(const GameObjectRef& object)
        {
            Ref<game::TextLabel> label = object->GetComponentInChildren<game::TextLabel>(true);
            return label.Get() != nullptr && label->get_Tag().Get() != nullptr ? quorax_test::Utf8(label->get_Tag()) : std::string();
        }

        Ref<RigRules> rules;
        Ref<RigView> view;
        Ref<game::MeshUVGrid> atlas;
        // Index of the next card to deal, one less than its id. A test that builds a second Deck
        // sets it back to 0, or dealing goes on from the old place.
        int32_t nextId = 0;
    };
}
