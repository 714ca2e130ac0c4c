// The 108-card table view's seat display: a seat's card slots, the played-cards holder and its
// play variant, the seat badges, the no-trump marks, the trick slots' places and slot ranks.
#include "Game/Tests/GameTestSupport.h"

#include <optional>
#include <string>
#include <vector>

#include "Game/Common/CardItem.h"
#include "Game/UI/CardPicker.h"
#include "Game/Common/TableHelpers.h"
#include "Game/Common/Tests/Support/FileHost.h"
#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Rendering/Renderer.h"
#include "Game/Games/TwoDeck/TwoDeckRules.h"
#include "Game/Games/TwoDeck/TwoDeckTableView.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Components/Components.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Session/PlayerInfo.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/SettingsFakes.h"

namespace two_deck_seat_view_tests
{
    using namespace game_test;
    using game::twodeck::Card;
    using game::twodeck::CardList;
    using game::twodeck::TwoDeckRules;
    using game::twodeck::TwoDeckTableView;
    using MorvaEngine::Vector3;

    // Recorded calls are looked up, and their results set, by these full signature texts. A
    // changed letter or parameter type would make the lookup miss the call.
    constexpr const char* kSeatSetInteger = "MorvaEngine.Animator::SetIntegerID(System.Int32,System.Int32)";
    constexpr const char* kSeatRandomInt = "MorvaEngine.Random::RandomRangeInt(System.Int32,System.Int32)";

    // Replaces the seat count with a plain field, so a test can switch between three and four
    // seats without setting up a room. The rest of the behaviour is that of the real table view.
    class SeatTestView : public TwoDeckTableView
    {
        QUORAX_CLASS(SeatTestView, "", "SeatTestView", TwoDeckTableView)

    public:
        SeatTestView() {}
        int32_t SeatCount() override { return seats; }
        int32_t seats = 4;
    };
}
// The registration stands at global scope, so the test namespace is closed before it and opened
// again after it.
QUORAX_REGISTER(two_deck_seat_view_tests::SeatTestView, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace two_deck_seat_view_tests
{

    // Builds a view and a rules object that point at each other, with small arrays in place of a
    // loaded scene. Tests act on the view and then read the active flags and places of the slots
    // held by the view or the rules.
    class TwoDeckSeatViewTest : public GameTest
    {
    protected:
        // Ten slots leave room around a short play, so the tests can tell cards laid from the
        // first slot from cards laid near the middle.
        static constexpr int32_t kSlots = 10;

        void SetUp() override
        {
            GameTest::SetUp();
            fake_engine::SettingsFakes::Get().Install();  // the random play variants
            Ref<game::RequestApi> api = game::RequestApi::get_Instance();
            api->players = New<game::RequestApi::PlayerList>();
            for (int32_t i = 0; i < 4; ++i)
            {
                Ref<game::PlayerInfo> p = New<game::PlayerInfo>();
                p->Place = i;
                p->UserId = 500 + i;
                api->players->Add(p);
            }
            // The own player is the first in the list and has place 0, with the others following
            // at places 1 to 3.
            api->myPlayer = api->players->get_Item(0);
            view = AddScript<SeatTestView>("Table");
            rules = New<TwoDeckRules>();
            // The rules must be current and linked to the view because some view calls work on the
            // rules' arrays: the top-down play and PlaceSeatCards both change rules->trickSlots.
            TwoDeckRules::SetCurrent(rules);
            rules->set_View(view);
            view->seatCardObjects = Array<TwoDeckRules::Components>::New(4);
            view->seatVariants = Array<TwoDeckRules::Objects>::New(4);
            view->cardLocalPositions = Array<Ref<Array<Vector3>>>::New(4);
            view->cardLocalAngles = Array<Ref<Array<Vector3>>>::New(4);
            view->playedSlots = Array<Ref<MorvaEngine::Animator>>::New(4);
            view->noTrumpMarks = Parts(4);
            view->noTrumpMarks->at(2) = nullptr;  // a table without that mark
            for (int32_t p = 0; p < 4; ++p)
            {
                view->seatCardObjects->at(p) = Pieces(kSlots);
                view->seatVariants->at(p) = Parts(2);
                view->cardLocalPositions->at(p) = Array<Vector3>::New(kSlots);
                view->cardLocalAngles->at(p) = Array<Vector3>::New(kSlots);
                for (int32_t i = 0; i < kSlots; ++i)
                {
                    // Places and angles carry their seat and slot in their numbers, so a copied
                    // value shows where it came from. Seat 2, slot 4 has x = 204 and a z angle of
                    // 24.
                    view->cardLocalPositions->at(p)->at(i) = Vector3((float)(p * 100 + i), 1.0f, 0.0f);
                    view->cardLocalAngles->at(p)->at(i) = Vector3(0.0f, 0.0f, (float)(p * 10 + i));
                }
                view->playedSlots->at(p) = As<MorvaEngine::Animator>(Engine().AddComponent(Part("holder"), ClassOf<MorvaEngine::Animator>()));
                rules->trickSlots[p] = Pieces(kSlots);
            }
            // Row 1 of the view and row 0 of the rules are the same array, so a change made
            // through one is seen through the other.
            view->trickSlotRow1 = rules->trickSlots[0];
        }
        void TearDown() override
        {
            game::RequestApi::get_Instance()->players = nullptr;
            game::RequestApi::get_Instance()->myPlayer = nullptr;
            TwoDeckRules::SetCurrent(nullptr);
            // The fixture's references are static and would otherwise hold the view and rules past
            // the end of the test. They are dropped before the base tear-down.
            view = nullptr;
            rules = nullptr;
            GameTest::TearDown();
        }

        TwoDeckRules::ObjectRef Part(const char* name)
        {
            TwoDeckRules::ObjectRef object = Engine().CreateGameObject(name);
            // Parts start switched off, so an active flag seen later was set by the test or by the
            // call under test.
            object->SetActive(false);
            return object;
        }
        TwoDeckRules::Objects Parts(int32_t n)
        {
            TwoDeckRules::Objects objects = Array<TwoDeckRules::ObjectRef>::New(n);
            for (int32_t i = 0; i < n; ++i)
                objects->at(i) = Part("part");
            return objects;
        }
        TwoDeckRules::Components Pieces(int32_t n)
        {
            TwoDeckRules::Components parts = Array<TwoDeckRules::ComponentRef>::New(n);
            for (int32_t i = 0; i < n; ++i)
                parts->at(i) = Part("slot")->get_transform();
            return parts;
        }
        static CardList Cards(int32_t n)
        {
            CardList list = CardList::Create();
            // count serves as the index and is raised with each card, so it ends equal to n. The
            // cards differ from one another: for n = 3 their second field runs 2, 3, 4.
            for (int32_t i = 0; i < n; ++i)
                list.cards->at(list.count++) = Card{ 1, (uint8_t)(2 + i), 1, (int8_t)(2 + i) };
            return list;
        }
        static std::string Active(const TwoDeckRules::Components& items)
        {
            std::string out;
            // Reads the object's own flag, so the state of a parent does not affect the text. The
            // leftmost character is slot 0.
            for (int32_t i = 0; i < items->get_Length(); ++i)
                out += items->at(i)->get_gameObject()->get_activeSelf() ? '1' : '0';
            return out;
        }
        static std::string Holders()
        {
            std::string out;
            for (int32_t i = 0; i < 4; ++i)
                out += view->playedSlots->at(i)->get_gameObject()->get_activeSelf() ? '1' : '0';
            return out;
        }

        static inline Ref<SeatTestView> view;
        static inline Ref<TwoDeckRules> rules;
    };

    TEST_F(TwoDeckSeatViewTest, SeatCardsShowTheShownCardsFromTheFirstSlotAndHideTheRest)
    {
        // All ten slots are switched on first. Seeing only three lit afterwards shows that the
        // call hides the remaining slots as well as showing the first ones.
        for (int32_t i = 0; i < kSlots; ++i)
            view->seatCardObjects->at(1)->at(i)->get_gameObject()->SetActive(true);
        view->ShowPlay(1, Cards(3));
        view->ShowSeatCards(true);
        EXPECT_EQ("1110000000", Active(view->seatCardObjects->at(1)));
        EXPECT_EQ("0000000000", Active(view->seatCardObjects->at(0)));
        view->ShowSeatCards(false);
        EXPECT_EQ("0000000000", Active(view->seatCardObjects->at(1)));

        view->shownSeat = 4;  // outside the table: no slot is touched
        // Slot 0 of the last seat is lit beforehand, so treating seat 4 as seat 3 would show up as
        // this slot going dark.
        view->seatCardObjects->at(3)->at(0)->get_gameObject()->SetActive(true);
        view->ShowSeatCards(false);
        EXPECT_EQ("1000000000", Active(view->seatCardObjects->at(3)));
    }

    TEST_F(TwoDeckSeatViewTest, PlayShowsOnlyTheSeatsHolderAndKeepsTheCards)
    {
        // Another seat's holder is already on, so the result "0010" shows both that seat 2's
        // holder was lit and that this one was put out.
        view->playedSlots->at(0)->get_gameObject()->SetActive(true);
        // The fixed draw of 2 should come out again as the value given to the animator.
        fake_engine::Recorder().SetResult(kSeatRandomInt, (int32_t)2);
        view->ShowPlay(2, Cards(5));
        EXPECT_EQ("0010", Holders());
        EXPECT_EQ(2, view->shownSeat);
        EXPECT_EQ(5, view->shownCardsCount);
        const std::optional<fake_engine::RecordedCall> variant = fake_engine::Recorder().Last(kSeatSetInteger);
        ASSERT_TRUE(variant.has_value());
        // The recorded arguments begin with the animator itself. Cutting after the first comma and
        // space leaves the parameter hash and the value, which are the parts compared here.
        EXPECT_EQ(std::to_string(view->playAnimHash) + ", 2", variant->args.substr(variant->args.find(", ") + 2));

        // A refused play leaves everything as it was: the holder of seat 2 stays lit and the count
        // stays 5, although one card was passed.
        view->ShowPlay(4, Cards(1));  // no such position: the last play stays
        EXPECT_EQ("0010", Holders());
        EXPECT_EQ(5, view->shownCardsCount);

        view->topView = true;  // the top-down camera shows no holder: the cards go straight to the trick row
        view->ShowPlay(1, Cards(2));
        EXPECT_EQ("0000", Holders());
        EXPECT_EQ(1, view->shownSeat);
        // In this view the two cards lie near the middle of the row, in slots 3 and 4, unlike
        // ShowSeatCards, which fills from slot 0.
        EXPECT_EQ("0001100000", Active(rules->trickSlots[1]));
        EXPECT_EQ(2, view->shownCardsCount);
    }

    TEST_F(TwoDeckSeatViewTest, TheShortPlayVariantIsOnlyDrawnForUpToThreeCards)
    {
        struct Case
        {
            int32_t count;
            std::vector<std::string> draws;
        };
        // The upper bound of an integer range is exclusive, so "1, 5" draws 1 to 4 and "1, 4"
        // draws 1 to 3. Two or three cards keep the first draw. Four or five cards draw again from
        // the shorter range when the first draw is the short variant.
        for (const Case& c : std::vector<Case>{ { 2, { "1, 5" } }, { 3, { "1, 5" } }, { 4, { "1, 5", "1, 4" } }, { 5, { "1, 5", "1, 4" } } })
        {
            // The fake returns the short variant for the second draw too, yet no third draw is
            // expected, so the redraw happens once and is not a loop.
            fake_engine::Recorder().SetResult(kSeatRandomInt, (int32_t)TwoDeckTableView::kShortPlayVariant);
            // The recorder keeps the calls of earlier cases, so only those made after this point
            // belong to the current one.
            const size_t before = fake_engine::Recorder().Count(kSeatRandomInt);
            view->ShowPlay(0, Cards(c.count));
            const std::vector<fake_engine::RecordedCall> calls = fake_engine::Recorder().Of(kSeatRandomInt);
            std::vector<std::string> draws;
            for (size_t i = before; i < calls.size(); ++i)
                draws.push_back(calls[i].args);
            EXPECT_EQ(c.draws, draws) << c.count << " cards";
        }
    }

    TEST_F(TwoDeckSeatViewTest, AThreePlayerTableShowsTheFourthPositionsPlayAtTheThird)
    {
        // With three seats, position 3 still lights the holder at index 3, but the shown seat
        // becomes 2. Holders go by position on the table, while the shown seat is a seat index
        // that must stay below the seat count. With four seats both are 3.
        view->seats = 3;
        view->ShowPlay(3, Cards(1));
        EXPECT_EQ("0001", Holders());
        EXPECT_EQ(2, view->shownSeat);
        view->seats = 4;
        view->ShowPlay(3, Cards(1));
        EXPECT_EQ(3, view->shownSeat);
    }

    TEST_F(TwoDeckSeatViewTest, SeatVariantShowsOneBadgeOrNone)
    {
        // Gives the two badges of a position as text, first badge first. The view is a static
        // member, so the lambda needs no capture.
        const auto badges = [](int32_t p) {
            const TwoDeckRules::Objects pair = view->seatVariants->at(p);
            return std::string() + (pair->at(0)->get_activeSelf() ? '1' : '0') + (pair->at(1)->get_activeSelf() ? '1' : '0');
        };
        // The second argument picks the badge, true for index 1 and false for index 0. The third
        // says whether a badge is shown at all, so false there puts out both whatever the second
        // one is.
        view->SetSeatVariant(1, true, true);
        EXPECT_EQ("01", badges(1));
        view->SetSeatVariant(1, false, true);
        EXPECT_EQ("10", badges(1));
        view->SetSeatVariant(1, true, false);
        EXPECT_EQ("00", badges(1));
        // Positions 4 and -1 lie just outside the table on either side. They must be ignored, and
        // no other seat's badges may change because of them.
        view->SetSeatVariant(4, true, true);
        view->SetSeatVariant(-1, true, true);
        for (int32_t p = 0; p < 4; ++p)
            EXPECT_EQ("00", badges(p)) << p;
    }

    TEST_F(TwoDeckSeatViewTest, NoTrumpMarksFollowTheFlagAndAMissingMarkIsSkipped)
    {
        view->SetNoTrumpMark(1, true);
        EXPECT_TRUE(view->noTrumpMarks->at(1)->get_activeSelf());
        view->SetNoTrumpMark(1, false);
        EXPECT_FALSE(view->noTrumpMarks->at(1)->get_activeSelf());
        view->SetNoTrumpMark(2, true);  // no mark there: nothing to show, no fault
    }

    TEST_F(TwoDeckSeatViewTest, PlacedTrickSlotsTakeTheirRowsPlaceAndTheShownSeatsAngles)
    {
        // The shown seat differs from the seat of rows 1 to 3, which separates values taken by row
        // from values taken by shown seat.
        view->shownSeat = 3;
        for (int32_t row = 1; row <= 4; ++row)
            view->PlaceSeatCards(row);
        for (int32_t row = 1; row <= 4; ++row)
        {
            Ref<MorvaEngine::Transform> slot = rules->trickSlots[row - 1]->at(4)->get_transform();
            // PlaceSeatCards counts rows from 1, while the arrays count from 0. The place comes
            // from the row's own entry, so row 2 puts slot 4 at x = 104.
            EXPECT_EQ((float)((row - 1) * 100 + 4), slot->get_localPosition().x) << row;
            // Row 1 keeps the angles of entry 0, and the other rows take those of the shown seat.
            // Row 2, slot 4 therefore gets 34 and row 1, slot 4 gets 4. A tolerance is needed
            // because Euler angles are read back from a stored rotation.
            EXPECT_NEAR((float)((row == 1 ? 0 : 3) * 10 + 4), slot->get_localEulerAngles().z, 1e-3f) << row;
        }
        const Vector3 before = rules->trickSlots[0]->at(0)->get_transform()->get_localPosition();
        // Rows 0 and 5 are just outside the range of 1 to 4 and must not move anything.
        view->PlaceSeatCards(0);
        view->PlaceSeatCards(5);
        EXPECT_EQ(before.x, rules->trickSlots[0]->at(0)->get_transform()->get_localPosition().x);
    }

    TEST_F(TwoDeckSeatViewTest, TheTickRunsTheRulesCountdownsOnlyWithAServerTable)
    {
        // The cooldown serves as a probe for the rules' tick: one view tick takes it from 5 to 4,
        // and in standalone mode it stays at 4.
        rules->chatCooldown = 5;
        view->Tick();
        EXPECT_EQ(4, rules->chatCooldown);
        view->standaloneMode = true;
        view->Tick();
        EXPECT_EQ(4, rules->chatCooldown);
    }

    // A plain test without the fixture, because SlotRank is static and works on its two numbers
    // alone.
    TEST(TwoDeckSeatViewRanks, SlotRankCountsHalvesRoundedUp)
    {
        struct Case
        {
            int32_t a, b, rank;
        };
        // The rank is a halved and rounded up, minus b halved and rounded up, plus 1. For 8 and 3
        // that is 4 - 2 + 1 = 3, and for 2 and 7 it is 1 - 4 + 1 = -2. Slots 1 and 2 form one
        // pair, so 1 and 2 give rank 1. The order of the arguments matters, and the result can be
        // negative.
        for (const Case& c : std::vector<Case>{ { 5, 5, 1 }, { 5, 2, 3 }, { 5, 1, 3 }, { 7, 4, 3 }, { 8, 3, 3 }, { 1, 2, 1 }, { 2, 7, -2 } })
            EXPECT_EQ(c.rank, TwoDeckTableView::SlotRank(c.a, c.b)) << c.a << "," << c.b;
    }
}

namespace two_deck_seat_view_tests
{
    constexpr const char* kSeatClone = "MorvaEngine.Object::Internal_CloneSingle(MorvaEngine.Object)";

    // Sets up a view with only a card prefab and a parent for the hand, which is what creating the
    // hand cards needs. The start-up tests further down build on this fixture.
    class TwoDeckHandCardsTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            fake_engine::SettingsFakes::Get().Install();  // the random standalone faces
            view = AddScript<SeatTestView>("Table");
            view->cardPrefab = Engine().CreateGameObject("Card");
            view->handCardParent = Engine().CreateGameObject("Hand")->get_transform();
            // The room kind is set to a known value because creating the hand changes it in
            // standalone mode and must leave it alone otherwise.
            game::RequestApi::get_Instance()->currentRoomKind = TwoDeckRules::kFourPlayerKind;
        }
        void TearDown() override
        {
            game::RequestApi::get_Instance()->currentRoomKind = 0;
            view = nullptr;
            GameTest::TearDown();
        }
        // Each clone the factory makes is a fresh card object with its card item.
        void CreateHand()
        {
            view->AllocHandCards();
            // The queue is filled before the cards are created, one clone for each card. The
            // clones are alike, so the direction of the loop makes no difference.
            for (int32_t i = TwoDeckTableView::kHandCards - 1; i >= 0; --i)
            {
                Ref<MorvaEngine::GameObject> clone = Engine().CreateGameObject("Card(Clone)");
                // The prefab object here carries no card item, so each prepared clone gets its
                // own.
                AddScriptTo<game::CardItem>(clone);
                fake_engine::Recorder().QueueObjectResult(kSeatClone, clone.GetObject());
            }
            view->CreateHandCards();
        }
        static Ref<game::CardItem> Item(int32_t i) { return view->handCardObjects->at(i)->GetComponent<game::CardItem>(); }

        static inline Ref<SeatTestView> view;
    };

    TEST_F(TwoDeckHandCardsTest, HandCardsLie25ApartFromDepth38DownTo03AndStartUnshown)
    {
        CreateHand();
        ASSERT_EQ(TwoDeckTableView::kHandCards, view->handCardObjects->get_Length());
        for (int32_t i = 0; i < TwoDeckTableView::kHandCards; ++i)
        {
            const Vector3 place = view->handCardObjects->at(i)->get_transform()->get_localPosition();
            EXPECT_EQ(25.0f * (float)i, place.x) << i;
            // The depth falls by 0.1 per card, so with 36 cards the last one lies at 3.8 - 3.5 =
            // 0.3. 0.1 has no exact float form, hence the tolerance. The x places are whole
            // multiples of 25 and can be compared exactly.
            EXPECT_NEAR(3.8f - 0.1f * (float)i, place.z, 1e-4f) << i;
            EXPECT_EQ(34.0f, view->handCardObjects->at(i)->get_transform()->get_localScale().x);
            EXPECT_FALSE(Item(i)->Shown) << i;
            EXPECT_TRUE(Item(i)->Used) << i;
        }
        EXPECT_EQ(TwoDeckRules::kFourPlayerKind, game::RequestApi::get_Instance()->currentRoomKind);
        // With a server table the faces are not made up locally, so no random number may be drawn.
        EXPECT_EQ(0u, fake_engine::Recorder().Count(kSeatRandomInt));
    }

    TEST_F(TwoDeckHandCardsTest, BindingHandsTheSceneObjectsAndTheIndexedHandCardsToTheRules)
    {
        Ref<TwoDeckRules> rules = New<TwoDeckRules>();
        TwoDeckRules::SetCurrent(rules);
        Ref<game::CardPicker> picker = AddScript<game::CardPicker>("picker");
        picker->MakeCurrent();
        // A card left from an earlier table is put in the picker. The final count must equal the
        // hand size exactly, so binding has to remove this one.
        picker->AddCard(AddScript<game::CardItem>("stale"));
        const auto part = [this](const char* name) { return Engine().CreateGameObject(name); };
        const auto parts = [&](int32_t n) {
            TwoDeckRules::Objects objects = Array<TwoDeckRules::ObjectRef>::New(n);
            for (int32_t i = 0; i < n; ++i)
                objects->at(i) = part("part");
            return objects;
        };
        const auto pieces = [&](int32_t n) {
            TwoDeckRules::Components items = Array<TwoDeckRules::ComponentRef>::New(n);
            for (int32_t i = 0; i < n; ++i)
                items->at(i) = part("piece")->get_transform();
            return items;
        };
        view->autoPlayMask = part("auto");
        view->noTrumpMarks = parts(4);
        view->playButton = part("play")->get_transform();
        view->hintButton = part("hint")->get_transform();
        // Only the first and last trick rows are set here. They check that row 1 goes to index 0
        // and row 4 to index 3.
        view->trickSlotRow1 = pieces(3);
        view->trickSlotRow4 = pieces(3);
        view->readyMark = part("ready")->get_transform();
        view->extraObjects = parts(2);
        view->openingBidLabel = part("limit")->get_transform();
        // The hand must exist before binding, which passes its card items on to the rules and the
        // picker.
        CreateHand();
        // The rules may still hold another view in their cache. get_View108 must return the view
        // just bound and not this one.
        rules->typedView = New<SeatTestView>();  // a stale cached view
        // The table's cloth: two renderers under the owner of a saved colour.
        FileHost files;
        // The saved colour is found by the owner's object name, here "Cloth9", added to the file
        // prefix. The second and third numbers are the red and green that the renderers should
        // show, 0.5 and 0.25.
        files.Write(std::string(game::MaterialColorUtil::kFilePrefix) + "Cloth9", "1_0.5_0.25_1_1");
        Ref<MorvaEngine::GameObject> cloth = part("Cloth9");
        AddScriptTo<game::ColourOwner>(cloth);
        view->tableRenderers = Array<Ref<MorvaEngine::Renderer>>::New(2);
        for (int32_t i = 0; i < 2; ++i)
        {
            Ref<MorvaEngine::GameObject> go = Engine().CreateGameObject("cloth", cloth);
            view->tableRenderers->at(i) = Cast<MorvaEngine::Renderer>(Engine().AddComponent(go, ClassOf<MorvaEngine::Renderer>()));
            // Each renderer has a material of its own, so the colour has to be applied to both and
            // not only to the first.
            view->tableRenderers->at(i)->set_material(New<MorvaEngine::Material>(Ref<MorvaEngine::Shader>()));
        }
        // Emptying the static delegate first means that a value found after binding was put there
        // by the binding.
        game::MaterialColorUtil::colorChanged = nullptr;

        view->BindRulesObjects();
        const auto colour = [&](int32_t i) {
            return view->tableRenderers->at(i)->get_material()->GetColor(quorax_test::Str(game::MaterialColorUtil::kColorProperty));
        };
        for (int32_t i = 0; i < 2; ++i)
        {
            EXPECT_FLOAT_EQ(colour(i).r, 0.5f) << "the saved colour, renderer " << i;
            EXPECT_FLOAT_EQ(colour(i).g, 0.25f) << i;
        }
        ASSERT_NE(game::MaterialColorUtil::colorChanged.Get(), nullptr) << "the view listens to saved colours";
        // Calling the delegate directly stands for a colour saved later. Green was 0.25 until now,
        // so reading 1 shows that the listener repainted the renderers, including the last one.
        game::MaterialColorUtil::colorChanged->Invoke(MorvaEngine::Color(0.0f, 1.0f, 0.0f, 1.0f));
        EXPECT_FLOAT_EQ(colour(1).g, 1.0f);
        // The delegate is static and now refers to this view, so it is cleared before later tests
        // can invoke it.
        game::MaterialColorUtil::colorChanged = nullptr;
        EXPECT_EQ(view.Get(), rules->get_View108().Get());
        // These checks compare identity: the rules must hold the view's own objects and arrays,
        // not copies, so a change on one side is seen on the other.
        EXPECT_EQ(view->autoPlayMask.Get(), rules->StateObject.Get());
        EXPECT_EQ(view->noTrumpMarks.Get(), rules->trumpInfoObjects.Get());
        EXPECT_EQ(view->playButton.Get(), rules->playButtons[0].Get());
        EXPECT_EQ(view->hintButton.Get(), rules->playButtons[1].Get());
        EXPECT_EQ(view->trickSlotRow1.Get(), rules->trickSlots[0].Get());
        EXPECT_EQ(view->trickSlotRow4.Get(), rules->trickSlots[3].Get());
        EXPECT_EQ((System::Object*)view->readyMark.Get(), rules->viewLink.Get());
        EXPECT_EQ(view->extraObjects.Get(), rules->waitObjects.Get());
        EXPECT_EQ(view->openingBidLabel.Get(), rules->openingLimitLabel.Get());
        ASSERT_EQ(TwoDeckTableView::kHandCards, rules->handCardItems->get_Length());
        for (int32_t i = 0; i < TwoDeckTableView::kHandCards; ++i)
        {
            EXPECT_EQ(Item(i).Get(), rules->handCardItems->at(i).Get()) << i;
            EXPECT_EQ(i, Item(i)->Index) << i;
        }
        EXPECT_EQ(TwoDeckTableView::kHandCards, picker->All->get_Count());
        // This fixture's tear-down clears neither the picker nor the current rules, so the test
        // does it here.
        game::CardPicker::Current = nullptr;
        TwoDeckRules::SetCurrent(nullptr);
    }

    TEST_F(TwoDeckHandCardsTest, TheDepthStartsAgainAtTheResetDepthBelowMinusTwo)
    {
        // The step of 0.1 is taken before a card is placed: -1.95 - 0.1 = -2.05 is below -2, so
        // the very first card already lies at the reset depth. The next card is one step further
        // down, at 3.4.
        view->set_CardDepth(-1.95f);
        CreateHand();
        EXPECT_EQ(TwoDeckTableView::kCardDepthReset, view->handCardObjects->at(0)->get_transform()->get_localPosition().z);
        EXPECT_NEAR(3.4f, view->handCardObjects->at(1)->get_transform()->get_localPosition().z, 1e-4f);
    }

    TEST_F(TwoDeckHandCardsTest, WithoutAServerTableEveryHandCardShowsARandomFaceOfTheLowerHalf)
    {
        view->standaloneMode = true;
        // Each random draw returns 9, whatever its range. This makes the face predictable, while
        // the ranges themselves are checked from the recorded arguments.
        fake_engine::Recorder().SetResult(kSeatRandomInt, (int32_t)9);
        const size_t before = fake_engine::Recorder().Count(kSeatRandomInt);
        CreateHand();
        const std::vector<fake_engine::RecordedCall> calls = fake_engine::Recorder().Of(kSeatRandomInt);
        // There are two draws per card, 72 for a hand of 36. With exclusive upper bounds, the
        // first gives 1 to 4 and the second 8 to 13.
        ASSERT_EQ(before + 2 * TwoDeckTableView::kHandCards, calls.size());
        EXPECT_EQ("1, 5", calls[before].args);
        EXPECT_EQ("8, 14", calls[before + 1].args);
        // The fixture started with the four-player kind, so this value shows that creating a
        // standalone hand switches the room kind.
        EXPECT_EQ(TwoDeckRules::kFourPlayerLowKind, game::RequestApi::get_Instance()->currentRoomKind);
        for (int32_t i = 0; i < TwoDeckTableView::kHandCards; ++i)
        {
            EXPECT_TRUE(Item(i)->Shown) << i;
            EXPECT_FALSE(Item(i)->TrumpMark) << i;
            EXPECT_EQ(9, Item(i)->Face) << i;
            // Without trumps the group and order of a card are simply its suit and face.
            EXPECT_EQ(Item(i)->Suit, Item(i)->Group) << i;
            EXPECT_EQ(Item(i)->Face, Item(i)->Order) << i;
        }
    }

    // [SECTION] Start-up and tear-down
    class TwoDeckStartTest : public TwoDeckHandCardsTest
    {
    protected:
        static constexpr const char* kInvokeRepeating = "MorvaEngine.ManagedBehaviour::InvokeRepeating(System.String,System.Single,System.Single)";
        static constexpr const char* kCancelInvoke = "MorvaEngine.ManagedBehaviour::CancelInvoke(System.String)";

        void SetUp() override
        {
            TwoDeckHandCardsTest::SetUp();
            Ref<game::RequestApi> api = game::RequestApi::get_Instance();
            api->players = New<game::RequestApi::PlayerList>();
            Ref<game::PlayerInfo> me = New<game::PlayerInfo>();
            me->UserId = 77;
            me->SecondaryId = 1;  // attribute 12: a server table
            api->players->Add(me);
            api->myPlayer = me;
            picker = AddScript<game::CardPicker>("picker");
            picker->MakeCurrent();
            game::SessionController::Instance = AddScript<game::SessionController>("session");
            // No rules may be current, so that Awake has to make them itself.
            TwoDeckRules::SetCurrent(nullptr);
        }
        void TearDown() override
        {
            // What this fixture added is cleared first, and the hand fixture's own tear-down runs
            // last.
            Ref<game::RequestApi> api = game::RequestApi::get_Instance();
            api->players = nullptr;
            api->myPlayer = nullptr;
            TwoDeckRules::SetCurrent(nullptr);
            game::CardPicker::Current = nullptr;
            game::SessionController::Instance = nullptr;
            picker = nullptr;
            TwoDeckHandCardsTest::TearDown();
        }
        // Awake with a fresh clone for each of the 36 hand cards.
        void Wake(const Ref<SeatTestView>& v)
        {
            // Awake creates the whole hand, so the clones must be queued before it runs. A second
            // view uses up another full set, which is why this is done again for each call.
            for (int32_t i = 0; i < TwoDeckTableView::kHandCards; ++i)
            {
                Ref<MorvaEngine::GameObject> clone = Engine().CreateGameObject("Card(Clone)");
                AddScriptTo<game::CardItem>(clone);
                fake_engine::Recorder().QueueObjectResult(kSeatClone, clone.GetObject());
            }
            v->Awake();
        }
        static inline Ref<game::CardPicker> picker;
    };

    TEST_F(TwoDeckStartTest, AwakeMakesTheRulesBindsThemAndStartsTheTickAndASecondViewReusesThem)
    {
        // The kind must be set before Awake, which passes it on to the rules.
        game::RequestApi::get_Instance()->currentRoomKind = TwoDeckRules::kRoomRuleKind;
        Wake(view);
        Ref<TwoDeckRules> made = TwoDeckRules::get_Current();
        ASSERT_NE(made.Get(), nullptr);
        EXPECT_FALSE(made->readyFlag);
        EXPECT_FALSE(view->standaloneMode);
        // The constructor gives four players, so finding three shows that the room kind was
        // applied while waking.
        EXPECT_EQ(made->playerCount, TwoDeckRules::kThreePlayers);  // kind 9 outside a seated room
        EXPECT_EQ(made->get_View108().Get(), static_cast<TwoDeckTableView*>(view.Get()));
        ASSERT_NE(made->handCardItems.Get(), nullptr);
        EXPECT_EQ(made->handCardItems->get_Length(), TwoDeckTableView::kHandCards);
        EXPECT_EQ(picker->All->get_Count(), TwoDeckTableView::kHandCards);
        const auto tick = fake_engine::Recorder().Last(kInvokeRepeating);
        ASSERT_TRUE(tick.has_value());
        // The tick first runs after 0.1 seconds and then once a second. The delay appears as
        // 0.100000001 because 0.1 is stored as a float.
        EXPECT_EQ(tick->args, R"(<SeatTestView>, "Tick", 0.100000001, 1)");
        EXPECT_EQ(TwoDeckTableView::chatLines->get_Count(), 0);

        Ref<SeatTestView> second = AddScript<SeatTestView>("Second");
        // The second view borrows the prefab and parent of the first, as Awake creates a hand for
        // it too.
        second->cardPrefab = view->cardPrefab;
        second->handCardParent = view->handCardParent;
        Wake(second);
        EXPECT_EQ(TwoDeckRules::get_Current().Get(), made.Get());

        // Destroying either view releases the shared rules: the current object is gone although
        // the first view still exists.
        second->OnDestroy();
        const auto cancel = fake_engine::Recorder().Last(kCancelInvoke);
        ASSERT_TRUE(cancel.has_value());
        EXPECT_EQ(cancel->args, R"(<SeatTestView>, "Tick")");
        EXPECT_EQ(TwoDeckRules::get_Current().Get(), nullptr);
    }

    TEST_F(TwoDeckStartTest, WithoutAServerTableThereIsNoKindNoRulesTickAndStartStopsAfterThePhrases)
    {
        // Clearing this attribute undoes the fixture's server table. It must happen before Awake,
        // which sets standalone mode from it.
        game::RequestApi::get_Instance()->get_MyPlayer()->SecondaryId = 0;
        game::RequestApi::get_Instance()->currentRoomKind = TwoDeckRules::kRoomRuleKind;
        Wake(view);
        Ref<TwoDeckRules> made = TwoDeckRules::get_Current();
        ASSERT_NE(made.Get(), nullptr);
        EXPECT_TRUE(view->standaloneMode);
        // The room kind set above is replaced by the low four-player kind, because the standalone
        // hand is created during Awake.
        EXPECT_EQ(game::RequestApi::get_Instance()->currentRoomKind, TwoDeckRules::kFourPlayerLowKind);
        // The assignment also yields its value, so the expected count and the field start from the
        // same 5.
        const int32_t countdown = made->chatCooldown = 5;
        view->Tick();
        EXPECT_EQ(made->chatCooldown, countdown);  // the rules' tick would count it down
        view->Start();
        // Start returns early in this mode, so the card places are not recorded, the top view
        // stays off and the view is not handed to the request object.
        EXPECT_EQ(view->cardLocalPositions.Get(), nullptr);
        EXPECT_FALSE(view->topView);
        EXPECT_EQ(game::RequestApi::get_Instance()->tableView.Get(), nullptr);
    }
}
