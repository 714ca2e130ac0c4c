/*
 * Tests drive the rules through Feed, which packs a record and passes it to OnTableMessage, so
 * decoding and phase steps run as in play. The overridden methods of RigRules and RigView append
 * what they are given to the one static RigCalls, and the tests compare those lists afterwards.
 * SetUp empties that store, makes the players, rules, view and picker, and seats the user at 1.
 * Bind is a separate step that a test calls before feeding records whose phases touch the scene.
 * TearDown clears the static state that would otherwise reach the next test.
 */
#pragma once
// The AI card table's test rig: a rules object whose services record (the own seat's room
// refresh, sent records, effect sounds, applied scores, role sprites, the seat variant's
// draw), a view whose displays the rules reach record their calls, three players at seats 1..3, the scene
// objects bound, and records built and fed as the server sends them (Base64 of 1608 bytes).

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "Platform/ClassLibrary/NumberFormat.h"
#include "Game/Common/CardItem.h"
#include "Game/UI/CardPicker.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/ItemPanelBase.h"
#include "Game/Common/Tests/Support/CardRig.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/CardAiGame/AiCardGameRules.h"
#include "Game/Games/CardAiGame/AiCardGameView.h"
#include "Game/Games/CardAiGame/AiCardTexts.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Common/TextLabel.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Room/SessionController.h"
#include "Managed/UI/Widgets/Selectable.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Convert.h"

namespace ai_card_rig
{
    using game::aicard::AiCardGameRules;
    using game::aicard::AiCardGameView;
    using game::aicard::AiCardRecord;

    // One store for both the rules and the view. Entries are appended in call order, so a test can
    // check the sequence as well as the content, and can clear a single list between two feeds.
    struct RigCalls
    {
        int32_t refreshes = 0;
        std::vector<AiCardRecord> sent;
        // Filled by both the rules' PlayEffect and the view's PlayViewSound; the order between
        // them is kept, but not which of them played the sound.
        std::vector<std::string> sounds;
        std::vector<int32_t> cues;
        std::vector<std::pair<int32_t, int32_t>> scores;  // (player index, score)
        std::vector<std::pair<std::string, std::string>> sprites;  // (object, sprite)
        std::vector<std::string> errors;                   // error-level log lines
        std::vector<std::string> infos;
        std::vector<std::string> view;  // "PlayHand(1, 3,17, throw)"
    };
    inline RigCalls& Calls()
    {
        // A static inside an inline function gives one object however many test sources include
        // this header, built on first use. It outlives a test, which is why SetUp assigns a fresh
        // RigCalls.
        static RigCalls calls;
        return calls;
    }

    // Methods not overridden here run the real rules code; the overrides cut off the effects that
    // would leave the rules and keep their arguments for the tests.
    class RigRules : public AiCardGameRules
    {
        QUORAX_CLASS(RigRules, "", "AiCardRigRules", AiCardGameRules)

    public:
        RigRules() {}
        void RefreshMySeat() override
        {
            ++Calls().refreshes;
            // Copied even when it is 0, which lets a test keep the seat unknown through a refresh.
            mySeatValue = refreshedSeat;
            // Without a positive rate from the test, levelRate keeps what it had, so a refresh
            // does not wipe a rate the test set directly.
            if (refreshedRate > 0)
                levelRate = refreshedRate;
        }
        void SendRecord(const AiCardRecord& record) override
        {
            // Recorded before it is forwarded, so the record is listed whatever the real send then
            // does.
            Calls().sent.push_back(record);
            if (sendsToServer)
                AiCardGameRules::SendRecord(record);
        }
        void PlayEffect(StringRef name) override { Calls().sounds.push_back(quorax_test::Utf8(name)); }
        void PlayCue(int32_t kind) override { Calls().cues.push_back(kind); }
        void ApplyPlayerScore(int32_t index, int32_t score) override { Calls().scores.push_back({ index, score }); }
        // A fixed answer in place of a draw, so results that depend on it are the same on every
        // run; a test changes draw to reach another variant.
        int32_t DrawVariant() override { return draw; }
        void SetObjectSprite(ObjectRef object, StringRef name, int32_t, bool) override
        {
            // The object is known by its name alone, so it must not be null, and the names Bind
            // gives matter: "icon1" is the icon of position 2. The last two arguments are not
            // recorded.
            Calls().sprites.push_back({ quorax_test::Utf8(object->get_name()), quorax_test::Utf8(name) });
        }
        int32_t refreshedSeat = 0;
        int32_t draw = 10;
        int32_t refreshedRate = 0;   // the room's rate, when the test gives one
        bool sendsToServer = false;  // also over the connection
    };

    // The view with the displays the rules reach recorded as "Name(arguments)".
    class RigView : public AiCardGameView
    {
        QUORAX_CLASS(RigView, "", "AiCardRigView", AiCardGameView)

    public:
        RigView() {}
        static std::string Flag(bool value) { return value ? "true" : "false"; }
        static std::string Num(int32_t value) { return std::to_string(value); }
        // Calls are kept as whole texts and compared exactly, so the format is part of the tests:
        // arguments are parted by a comma and a space, and flags are written true or false. A card
        // list brings its own commas, so an entry cannot be split back into arguments.
        void Note(const std::string& call) { Calls().view.push_back(call); }
        void OnRecordReceived() override { Note("OnRecordReceived()"); }
        void PlaySeatEffect(ObjectRef icon) override
        {
            // The icon is tested with the engine's own object check before its name is read, so a
            // missing icon is noted as "null" instead of being dereferenced.
            Note("PlaySeatEffect(" + (MorvaEngine::Object::op_Implicit(icon) ? quorax_test::Utf8(icon->get_name()) : std::string("null")) + ")");
            // The note is made first and the real display runs after it, so any calls that the
            // display makes in turn are listed behind it. PlayHand, ShowHandEffect and
            // ShowResultBanner follow the same order.
            if (liveDisplays)
                AiCardGameView::PlaySeatEffect(icon);
        }
        void PlayHand(int32_t index, StringRef cards, StringRef kind) override
        {
            Note("PlayHand(" + Num(index) + ", " + quorax_test::Utf8(cards) + ", " + quorax_test::Utf8(kind) + ")");
            if (liveDisplays)
                AiCardGameView::PlayHand(index, cards, kind);
        }
        void ShowHandEffect(int32_t type, int32_t index) override
        {
            Note("ShowHandEffect(" + Num(type) + ", " + Num(index) + ")");
            if (liveDisplays)
                AiCardGameView::ShowHandEffect(type, index);
        }
        void ShowResultBanner(bool special, bool landlord, bool won) override
        {
            Note("ShowResultBanner(" + Flag(special) + ", " + Flag(landlord) + ", " + Flag(won) + ")");
            if (liveDisplays)
                AiCardGameView::ShowResultBanner(special, landlord, won);
        }
        // Unlike the displays above that look at liveDisplays, this one and the noted calls below
        // it do not reach the base view, whatever the flag says.
        void ShowSeatTimer(int32_t position, int32_t kind, int32_t turn) override
        {
            Note("ShowSeatTimer(" + Num(position) + ", " + Num(kind) + ", " + Num(turn) + ")");
        }
        void StartCountdown() override { Note("StartCountdown()"); }
        void ContinueGame() override { Note("ContinueGame()"); }
        void ShowTip(StringRef text) override { Note("ShowTip(" + quorax_test::Utf8(text) + ")"); }
        void SendRequest(StringRef text, int32_t mode) override { Note("SendRequest(" + quorax_test::Utf8(text) + ", " + Num(mode) + ")"); }
        void PlayVoiceVariant(int32_t n, int32_t flag) override { Note("PlayVoiceVariant(" + Num(n) + ", " + Num(flag) + ")"); }
        void ShowItemVisual(quorax::Ref<game::UiItem>, StringRef sprite, StringRef text) override
        {
            // A null sprite or text is written as "-", which keeps it apart from an empty string,
            // noted as nothing. The item itself is not recorded.
            Note("ShowItemVisual(" + (sprite.Get() ? quorax_test::Utf8(sprite) : std::string("-")) + ", " +
                 (text.Get() ? quorax_test::Utf8(text) : std::string("-")) + ")");
        }
        void LeaveRoom() override { Note("LeaveRoom()"); }
        void ShowLeaveRefusal() override { Note("ShowLeaveRefusal()"); }
        void PlayQuickText(int32_t n) override { Note("PlayQuickText(" + Num(n) + ")"); }
        // Goes to the sounds, not to the view calls, so a check of the whole view list does not
        // see it.
        void PlayViewSound(StringRef name) override { Calls().sounds.push_back(quorax_test::Utf8(name)); }
        // Gives the lower bound plus drawOffset and ignores the upper bound, so a test that sets
        // the offset has to keep it inside the range itself. With the default 0 a range from 3
        // gives 3.
        int32_t DrawRange(int32_t from, int32_t) override { return from + drawOffset; }
        bool liveDisplays = false;  // the rules tests read the calls only
        int32_t drawOffset = 0;
    };
}

namespace ai_card_rig
{
    using namespace quorax;
    using ComponentRef = AiCardGameRules::ComponentRef;
    using Components = AiCardGameRules::Components;

    class AiCardTableTest : public game_test::CardRigTest
    {
    protected:
        // Shared by the three played rows and their homes, so that a slot index valid for one is
        // valid for the other.
        static constexpr int32_t kRowSlots = 20;

        void SetUp() override
        {
            CardRigTest::SetUp();
            // Done before the log sink is set, so the lists hold nothing from an earlier test when
            // the first line arrives.
            Calls() = RigCalls();
            game::LevelLog::sink = game::LevelLogSink::Create([](int32_t level, Ref<System::String> text) {
                (level == 2 ? Calls().errors : Calls().infos).push_back(quorax_test::Utf8(text));
            });
            game::SessionController::Instance = New<game::SessionController>();
            Ref<game::RequestApi> api = game::RequestApi::get_Instance();
            api->players = New<game::RequestApi::PlayerList>();
            for (int32_t i = 0; i < 3; ++i)
            {
                Ref<game::PlayerInfo> player = New<game::PlayerInfo>();
                // Places count from 0 while seats count from 1, so the player at seat 2 has place
                // 1, user id 101, 2000 coins and the name "p2".
                player->Place = i;
                player->UserId = 100 + i;
                player->set_Coins(1000 * (i + 1));
                player->Nickname = Ref<System::String>(QuoraxStringNew(("p" + std::to_string(i + 1)).c_str()));
                api->players->Add(player);
            }
            rules = New<RigRules>();
            view = AddScript<RigView>("Table");
            // The rules and the view are made first and joined here; the rules reach their
            // displays through this link.
            rules->set_View(view);
            picker = AddScript<game::CardPicker>("hand");
            picker->MakeCurrent();
            Engine().transformClass = ClassOf<MorvaEngine::RectTransform>();  // the labels draw UI images
            // Must come after the players and the rules exist, because SeatAs reads the one and
            // writes to the other.
            SeatAs(1);
        }
        void TearDown() override
        {
            Ref<game::RequestApi> api = game::RequestApi::get_Instance();
            // An empty list rather than null, so code that walks the players between tests still
            // finds a list.
            api->players = New<game::RequestApi::PlayerList>();
            api->myPlayer = nullptr;
            api->tableView = nullptr;
            game::SessionController::Instance = nullptr;
            game::LevelLog::sink = nullptr;
            game::CardPicker::Current = nullptr;
            game::UiEventHub::Current = nullptr;  // a started view's click handler goes with the hub
            // These two are static and would survive the fixture, so a later test would start with
            // the earlier game still registered.
            game::GameBase::current = nullptr;
            game::GameBase::registrationCount = 0;
            Engine().transformClass = nullptr;
            rules = nullptr;
            view = nullptr;
            picker = nullptr;
            atlas = nullptr;
            // Last, because the lines above still use the engine of the base rig and let go of the
            // objects made in it.
            CardRigTest::TearDown();
        }

        // The user at seat s (1..3): the player record and the rules' own seat.
        void SeatAs(int32_t seat)
        {
            // The seat must be 1..3, since it picks player seat - 1 from a list of three. The
            // refresh answer is set along with the seat, so a refresh during the test confirms it
            // instead of changing it; a test of the unknown seat sets both fields to 0 itself.
            Ref<game::RequestApi> api = game::RequestApi::get_Instance();
            api->myPlayer = api->players->get_Item(seat - 1);
            rules->mySeatValue = seat;
            rules->refreshedSeat = seat;
        }

        MorvaEngine::GameObject* Raw(ComponentRef c) { return c->get_gameObject().Get(); }
        // Hidden unless asked otherwise, so an object found active later was shown by the code
        // under test.
        Ref<MorvaEngine::GameObject> Part(const std::string& name, bool active = false)
        {
            Ref<MorvaEngine::GameObject> object = Engine().CreateGameObject(name.c_str());
            object->SetActive(active);
            return object;
        }
        Components Pieces(const std::string& name, int32_t n)
        {
            Components parts = Array<ComponentRef>::New(n);
            // The index is added to the name, so a recorded name such as "icon2" tells which piece
            // was used.
            for (int32_t i = 0; i < n; ++i)
                parts->at(i) = Part(name + std::to_string(i))->get_transform();
            return parts;
        }
        // Hands the Selectable back as a plain component, which is what the button arrays hold; a
        // test casts it back to read whether it can be pressed.
        ComponentRef Button(const std::string& name) { return AddScriptTo<MorvaEngine::UI::Selectable>(Part(name)); }
        Ref<game::CardItem> Item(const std::string& name, int32_t index)
        {
            // One atlas is made on first use and shared by the cards of a test; TearDown drops it
            // so that the next test makes its own.
            if (atlas.Get() == nullptr)
                atlas = MakeAtlas(0, 13, 5);
            Ref<game::CardMesh> mesh = MakeCard(atlas, name.c_str());
            mesh->get_gameObject()->SetActive(false);
            Ref<game::CardItem> item = AddScriptTo<game::CardItem>(mesh->get_gameObject());
            item->Mesh = mesh;
            item->Index = index;
            // Starts at -1 so that a test can tell an untouched card from one that was raised and
            // lowered, which ends at 0.
            item->SelectionIndex = -1;
            return item;
        }
        // Every scene object the view hands over, all hidden, and the played rows' homes.
        void Bind()
        {
            // ResetVisuals does nothing while this is false, so a test of the unbound state calls
            // Bind and then turns it off again.
            rules->objectsBound = true;
            rules->playedRowSelf = Pieces("self", kRowSlots);
            rules->playedRowNext = Pieces("next", kRowSlots);
            rules->playedRowPrev = Pieces("prev", kRowSlots);
            rules->bottomCardItems = Array<Ref<game::CardItem>>::New(3);
            for (int32_t i = 0; i < 3; ++i)
                rules->bottomCardItems->at(i) = Item("bottom" + std::to_string(i), i);
            rules->handItems = Array<Ref<game::CardItem>>::New(AiCardGameRules::kHandItems);
            for (int32_t i = 0; i < AiCardGameRules::kHandItems; ++i)
            {
                rules->handItems->at(i) = Item("hand" + std::to_string(i), i);
                // The picker gets the same items in hand order; raising and lowering go through
                // it, so the rules and the picker must share these objects.
                picker->AddCard(rules->handItems->at(i));
            }
            rules->closeCountdownLabel = AddScriptTo<game::TextLabel>(Part("close"));
            rules->playPhaseObjects = Pieces("phase", 2);
            rules->readyPanel = Part("ready");
            rules->roleIcons = Pieces("icon", 3);
            rules->seatLabels = Array<Ref<game::TextLabel>>::New(3);
            for (int32_t i = 0; i < 3; ++i)
                rules->seatLabels->at(i) = AddScriptTo<game::TextLabel>(Part("label" + std::to_string(i)));
            // Built as Selectables, unlike the play, pass and choice buttons below, because the
            // bid tests also read whether a button can be pressed and not just whether it shows.
            rules->bidButtons = Array<ComponentRef>::New(4);
            for (int32_t i = 0; i < 4; ++i)
                rules->bidButtons->at(i) = Button("bid" + std::to_string(i));
            rules->landlordMarks = Pieces("landlord", 3);
            rules->actionItemHint = Part("hint")->get_transform();
            rules->playButton = Part("play")->get_transform();
            rules->passButton = Part("pass")->get_transform();
            rules->winPanel = Part("win");
            rules->losePanel = Part("lose");
            rules->specialResultPanel = Part("special");
            rules->redealNotice = Part("redeal");
            rules->choiceButtonYes = Part("yes")->get_transform();
            rules->choiceButtonNo = Part("no")->get_transform();
            rules->set_StateObject(Part("auto"));
            // The four bases differ so that a coordinate names its row: x = 202 can only be slot 2
            // of the previous player's row. The own row gets no homes.
            view->rowHomePosNext = Homes(kRowSlots, 100.0f);
            view->rowHomeEulerNext = Homes(kRowSlots, 10.0f);
            view->rowHomePosPrev = Homes(kRowSlots, 200.0f);
            view->rowHomeEulerPrev = Homes(kRowSlots, 20.0f);
        }
        static AiCardGameView::Vectors Homes(int32_t n, float base)
        {
            AiCardGameView::Vectors homes = Array<MorvaEngine::Vector3>::New(n);
            // Slot i has x = base + i and y = base. Used as angles, this makes y the same for the
            // whole row, for example 20 in each slot of the previous player's row.
            for (int32_t i = 0; i < n; ++i)
                homes->at(i) = MorvaEngine::Vector3(base + (float)i, base, 0.0f);
            return homes;
        }

        // A record with every array at its length; cards are dealt with Deal.
        static AiCardRecord Record(int32_t phase)
        {
            // Value-initialised, so a field that a test does not set goes out as zero and does not
            // vary between runs.
            AiCardRecord r{};
            r.header.phase = (uint8_t)phase;
            r.header.values284 = Array<int32_t>::New(3);
            r.header.values296 = Array<int16_t>::New(3);
            r.header.seatScores = Array<int32_t>::New(3);
            r.cardTable.cards = Array<game::aicard::CardInfo>::New(54);
            return r;
        }
        // Card k (value k + 1) goes to seat owners[k] (0: nobody) with strength 3 + value mod 13.
        static void Deal(AiCardRecord& r, const std::vector<int32_t>& owners)
        {
            // Owners past the 54th are ignored, and cards past the end of the list keep value,
            // strength and owner 0.
            for (size_t k = 0; k < owners.size() && k < 54; ++k)
            {
                game::aicard::CardInfo& card = r.cardTable.cards->at((int32_t)k);
                card.value = (int32_t)k + 1;
                // The strengths run from 3 to 15 and repeat every 13 numbers: value 1 gives 4, 12
                // gives 15 and 13 gives 3. 53 and 54 get 4 and 5 by the same rule, with no special
                // rank.
                card.strength = (uint8_t)(3 + (k + 1) % 13);
                card.owner = (uint8_t)owners[k];
            }
        }
        static std::vector<int32_t> Hands(int32_t a, int32_t b, int32_t c)
        {
            // Hands are consecutive blocks: 17, 17, 17 gives indexes 0..16 to seat 1, 17..33 to
            // seat 2 and 34..50 to seat 3. That is 51 entries, so Deal leaves the last three cards
            // without an owner.
            std::vector<int32_t> owners;
            owners.insert(owners.end(), a, 1);
            owners.insert(owners.end(), b, 2);
            owners.insert(owners.end(), c, 3);
            return owners;
        }
        static Ref<System::String> Base64(const AiCardRecord& r) { return System::Convert::ToBase64String(game::GameUtil::StructToBytes(r)); }
        // Tests check the result as soon as this returns, so they rely on the rules handling a
        // message within the call.
        void Feed(const AiCardRecord& r) { rules->OnTableMessage(Base64(r)); }
        static Ref<System::String> S(const char* text) { return Ref<System::String>(QuoraxStringNew(text)); }
        static Ref<System::String> Packed(const char* list) { return game::GameUtil::PackText(S(list)); }

        // Reads the object's own flag; a hidden parent does not change the answer.
        bool Active(ComponentRef c) { return c->get_gameObject()->get_activeSelf(); }
        int32_t ActiveCount(const Components& row)
        {
            int32_t n = 0;
            for (int32_t i = 0; i < row->get_Length(); ++i)
                n += Active(row->at(i)) ? 1 : 0;
            return n;
        }
        static int32_t CallCount(const std::string& call)
        {
            // Matches the whole text with its arguments, so a call noted with other arguments does
            // not count.
            const std::vector<std::string>& calls = Calls().view;
            return (int32_t)std::count(calls.begin(), calls.end(), call);
        }
        static std::vector<std::string> ViewCalls() { return Calls().view; }

        Ref<RigRules> rules;
        Ref<RigView> view;
        Ref<game::CardPicker> picker;
        Ref<game::MeshUVGrid> atlas;
    };
}
