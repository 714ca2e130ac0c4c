// Card table game 2's view input over the headless scene: picking my cards and my partner's
// laid-open ones (rise, spread, laying back, jokers joining a rank under option A), the play
// buttons, the secondary button, the chat keys and phrases against a loopback game server, and
// the click actions.
#include "Game/Games/CardGame2/Tests/Support/CardGame2Scene.h"

#include <string>
#include <vector>

#include "Game/Common/GameRoot.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Game/Session/Tests/Support/LoopbackConnection.h"
#include "Managed/Api/Physics/Physics.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Managed/Api/Tests/FakeEngine/SpatialFakes.h"
#include "Managed/UI/Widgets/Button.h"
#include "Managed/UI/Widgets/InputField.h"

namespace card_game2_view_input_tests
{
using namespace card_game2_scene;
using MorvaEngine::Vector3;
namespace texts = game::cardgame2::texts;

namespace
{
    constexpr int32_t kMouseKey = 323;  // the fake engine's key of mouse button 0
    // A seat action travels as three bytes, so SentActions uses this length to pick the actions
    // out of everything the game sent.
    constexpr int32_t kSeatActionBytes = 3;

    // The view whose table-view services are counted.
    class CountingView : public CardGame2View
    {
        QUORAX_CLASS(CountingView, "CardGame2Tests", "CountingView", CardGame2View)

    public:
        CountingView() {}
        void ShowTip(StringRef text) override { tips.push_back(Utf8(text)); }
        // Folds both arguments into one number: index 1 with the flag is kept as 1, without it as
        // -2. A non-negative entry therefore proves that the flag was set.
        void OpenDeferredPage(int32_t index, bool flag) override { pages.push_back(flag ? index : -1 - index); }
        void ShowPhrase(int32_t number) override { phrases.push_back(number); }
        void ShowLevel(int32_t value) override { levels.push_back(value); }
        // Only counts the calls. The base version is not run, so no seat views are needed for a
        // test that ends in a refresh.
        void RefreshSeatViews() override { ++seatViews; }
        std::vector<std::string> tips;
        std::vector<int32_t> pages, phrases, levels;
        int32_t seatViews = 0;

    protected:
        // The recording containers are ordinary C++ members of a managed object, so they are
        // handed over here before the base finalizer runs. A new container member has to join this
        // list; the plain counter does not need to.
        void Finalize() override
        {
            game_test::EndMembers(tips, pages, phrases, levels);
            CardGame2View::Finalize();
        }
    };

    // Fixture for the view tests: it puts a CountingView in front of the scene's game, with two
    // empty-handed card rows and both play buttons. Tests fill the rows with Column, act through
    // the Pick methods, Click or Update, and then read the card places, the recorded calls and the
    // sent bytes.
    class CardGame2ViewInputTest : public CardGame2Scene
    {
    protected:
        void SetUp() override
        {
            // The scene has to be set up first, because the lines below write into its game
            // object.
            CardGame2Scene::SetUp();
            input = AddScript<CountingView>("InputView");
            // This is the height the picking tests look for: a raised card of mine stands at y 50
            // above a home at y 0.
            input->raiseHeightMine = 50;
            counting->myHandCards = Row("Mine");
            counting->partnerHandCards = Row("Partner");
            // The home places are indexed by hand slot, just like the card rows, so Column can
            // write card and home with one index.
            counting->myCardPositions = Array<Vector3>::New(CardGame2Rules::kColumns);
            counting->partnerCardPositions = Array<Vector3>::New(CardGame2Rules::kColumns);
            // Picks switch these buttons on and off, so both exist before any test touches a card.
            input->playButton = AddScript<MorvaEngine::UI::Button>("Play");
            input->partnerPlayButton = AddScript<MorvaEngine::UI::Button>("PartnerPlay");
            // Links the game back to this view. The view's fields are filled before that, so the
            // game never sees a half-built one.
            counting->SetView(input);
        }
        void TearDown() override
        {
            // Lets go of the view before the scene that holds it is taken down.
            input = nullptr;
            CardGame2Scene::TearDown();
        }

        // Column c of n cards of `rank` from slot `at`, all stacked at the column's home place.
        int32_t Column(const HandCards& row, const CardGame2Rules::Positions& homes, int32_t at, int32_t column, int32_t rank, int32_t n,
                       int32_t size = -1)
        {
            // Slots are filled one after another and the next free one is returned, so columns can
            // be chained: three cards from slot 0 return 3, where the next column starts.
            // Selection and place are reset too, which lets a loop lay the same cards again for
            // its next case.
            for (int32_t i = 0; i < n; ++i)
            {
                Ref<HandCard> card = row->at(at + i);
                // The id is built from column and place, so the second card of column 2 is 202.
                // The partner's cards get 1000 more, which keeps the ids of the two hands apart
                // for the small columns laid here.
                card->cardId = 100 * column + i + 1 + (row.Get() == counting->partnerHandCards.Get() ? 1000 : 0);
                card->rank = rank;
                card->column = column;
                // A column may claim another size than the number of cards laid. With n 3 and size
                // 13 the three cards say they belong to a column of thirteen; left at -1, the size
                // is n.
                card->columnSize = size < 0 ? n : size;
                card->selected = 0;
                // Home and card start at the same point, 60 to the right per column, so a card
                // that was laid back can be checked against these very numbers.
                homes->at(at + i) = Vector3(60.0f * (float)column, 0.0f, 5.0f);
                card->get_transform()->set_localPosition(homes->at(at + i));
            }
            return at + n;
        }
        static Vector3 At(const Ref<HandCard>& card) { return card->get_transform()->get_localPosition(); }
        Ref<HandCard> Mine(int32_t i) { return counting->myHandCards->at(i); }

        // Builds a clickable item. The state text doubles as the toggle position or, for phrases,
        // as the number to send; by default a toggle starts in its first state.
        Ref<game::UiItem> Item(const char* action, const char* state = game::TableViewBase::kStateText0)
        {
            Ref<game::UiItem> item = AddScript<game::UiItem>("Item");
            item->actionName = Str(action);
            item->stateText = Str(state);
            return item;
        }
        // Calls the handler directly with no second argument, so no UI event system takes part.
        void Click(const Ref<game::UiItem>& item) { input->OnClick(item, nullptr); }
        static const char* Name(int32_t action) { return texts::kClickNames[action]; }
        // Turns the sent bytes into { seat, action, value } in sending order. Messages of any
        // other length are left out, such as the 28-byte call record, so an empty result does not
        // prove that nothing was sent.
        std::vector<std::vector<int32_t>> SentActions() const
        {
            std::vector<std::vector<int32_t>> out;
            for (const auto& bytes : counting->sent)
                if ((int32_t)bytes.size() == kSeatActionBytes)
                {
                    const auto a = Decode<game::cardgame2::CardGame2ActionRecord>(bytes);
                    out.push_back({ (int32_t)a.seat, (int32_t)a.action, (int32_t)a.value });
                }
            return out;
        }

        Ref<CountingView> input;
    };

    // [SECTION] Picking
    TEST_F(CardGame2ViewInputTest, TouchingACardOfAnUnpickedColumnPicksTheWholeColumnRaisedAndSpread)
    {
        // One column of three nines in slots 0 to 2. The touch lands on the middle card, to show
        // that the whole column follows and that the spread starts from its first card and not
        // from the touched one.
        Column(counting->myHandCards, counting->myCardPositions, 0, 1, 9, 3);
        input->PickMyCard(Mine(1));
        for (int32_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(Mine(i)->selected, 1) << i;
            // The spread is 50 per card from the home at x 60, giving 60, 110 and 160. Depth stays
            // that of the home place.
            EXPECT_EQ(At(Mine(i)), Vector3(60.0f + 50.0f * (float)i, 50.0f, 5.0f)) << i;
        }
        // A picked card goes back alone; the rest of its column stays up.
        input->PickMyCard(Mine(2));
        EXPECT_EQ(Mine(2)->selected, 0);
        EXPECT_EQ(At(Mine(2)), Vector3(60.0f, 0.0f, 5.0f));
        EXPECT_EQ(Mine(0)->selected, 1);
        EXPECT_EQ(Mine(1)->selected, 1);
        // Touching it again raises it as the third of its column.
        input->PickMyCard(Mine(2));
        // Its place comes from its position in the column, 60 + 2 * 50 = 160, even though it was
        // raised on its own.
        EXPECT_EQ(At(Mine(2)), Vector3(160.0f, 50.0f, 5.0f));
    }

    TEST_F(CardGame2ViewInputTest, PickingAnotherRankLaysBackAShortColumnAndKeepsALongOne)
    {
        // The cards are the same in both passes; only the size the column claims differs. At 3 the
        // first column is laid back when another rank is picked, at 13 it stays up.
        for (const int32_t size : { 3, 13 })
        {
            // Three sevens fill slots 0 to 2, so the returned 3 is where the two nines begin and
            // Mine(3) is the first nine. Laying the cards again also clears what the first pass
            // had selected.
            int32_t at = Column(counting->myHandCards, counting->myCardPositions, 0, 1, 7, 3, size);
            Column(counting->myHandCards, counting->myCardPositions, at, 2, 9, 2);
            input->PickMyCard(Mine(0));
            input->PickMyCard(Mine(3));
            EXPECT_EQ(Mine(3)->selected, 1) << size;
            for (int32_t i = 0; i < 3; ++i)
            {
                EXPECT_EQ(Mine(i)->selected, size < 13 ? 0 : 1) << size << " " << i;
                if (size < 13)
                    EXPECT_EQ(At(Mine(i)), Vector3(60.0f, 0.0f, 5.0f)) << i;
            }
        }
    }

    TEST_F(CardGame2ViewInputTest, UnderOptionATheJokersJoinThePickedSevens)
    {
        // The option is switched on before the first pick; the ranks 7 and small joker are
        // otherwise two different columns, and picking the second would lay back the first.
        counting->options.optionA = 1;
        int32_t at = Column(counting->myHandCards, counting->myCardPositions, 0, 1, 7, 3);
        Column(counting->myHandCards, counting->myCardPositions, at, 2, CardGame2Rules::kSmallJoker, 2);
        input->PickMyCard(Mine(0));
        EXPECT_EQ(input->pickedRankMine, 7);
        // Remembered before the jokers are touched, because their expected places are counted from
        // the raised first seven.
        const Vector3 firstSeven = At(Mine(0));
        input->PickMyCard(Mine(3));
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(Mine(i)->selected, 1) << i;
        // The sevens take steps 0 to 2, so the jokers stand at steps 3 and 4: 156 and 208 to the
        // right of the first seven and 0.3 and 0.4 nearer.
        for (int32_t d = 0; d < 2; ++d)
        {
            EXPECT_EQ(Mine(3 + d)->selected, 1);
            // Beyond the three sevens, 52 apart and 0.1 closer per step.
            EXPECT_EQ(At(Mine(3 + d)), firstSeven + Vector3(52.0f * (float)(3 + d), 0.0f, -0.1f * (float)(3 + d))) << d;
        }
        // The jokers join without taking over the picked rank, which stays that of the sevens.
        EXPECT_EQ(input->pickedRankMine, 7);
    }

    TEST_F(CardGame2ViewInputTest, NoPickWhileAutoPlayingOrLayingOutOrOnAnEmptySlot)
    {
        Column(counting->myHandCards, counting->myCardPositions, 0, 1, 9, 2);
        // Each blocking state is set alone and cleared before the next, so neither can hide that
        // the other stopped working.
        counting->autoPlaying = true;
        input->PickMyCard(Mine(0));
        counting->autoPlaying = false;
        counting->layingOut = true;
        input->PickMyCard(Mine(0));
        counting->layingOut = false;
        // Column filled only slots 0 and 1, so this touch finds no laid card. It must neither fail
        // nor select one of the two nines.
        input->PickMyCard(Mine(5));
        for (int32_t i = 0; i < 2; ++i)
            EXPECT_EQ(Mine(i)->selected, 0);
    }

    TEST_F(CardGame2ViewInputTest, ThePlayButtonFollowsWhetherThePickBeatsTheTable)
    {
        Column(counting->myHandCards, counting->myCardPositions, 0, 1, 7, 3);
        struct Case
        {
            int32_t count, rank;
            bool usable;
        };
        // The pick is three sevens each time. With no cards on the table it may lead, over three
        // sixes it is higher, under three eights it is too low and the button goes off.
        for (const Case c : { Case{ 0, 0, true }, Case{ 3, 6, true }, Case{ 3, 8, false } })
        {
            // Touching a card that is still selected would lay it back, so the column is
            // deselected before each case to make the touch a fresh pick.
            for (int32_t i = 0; i < 3; ++i)
                Mine(i)->selected = 0;
            // The table is set before the touch because the button is decided while the pick is
            // handled, not when it is read.
            counting->state.lastPlay.cardCount = c.count;
            counting->state.lastPlay.rank = c.rank;
            input->PickMyCard(Mine(0));
            EXPECT_EQ(input->playButton->get_interactable(), c.usable) << c.rank;
        }
    }

    TEST_F(CardGame2ViewInputTest, MyPartnersHandGoesDownAndDrivesThePartnerButton)
    {
        Column(counting->partnerHandCards, counting->partnerCardPositions, 0, 1, 9, 2);
        // Switched off beforehand, so that finding it on later can only come from the pick.
        input->partnerPlayButton->set_interactable(false);
        input->PickPartnerCard(counting->partnerHandCards->at(0));
        // The partner's cards move down by 50 where mine move up, with the same spread of 50: x 60
        // and 110.
        EXPECT_EQ(At(counting->partnerHandCards->at(0)), Vector3(60.0f, -50.0f, 5.0f));
        EXPECT_EQ(At(counting->partnerHandCards->at(1)), Vector3(110.0f, -50.0f, 5.0f));
        EXPECT_TRUE(input->partnerPlayButton->get_interactable());  // a pair leads
        // The touch must stay in the partner's row; my slot 0 has the same index and would show a
        // mix-up of the two hands.
        EXPECT_EQ(Mine(0)->selected, 0);
    }

    TEST_F(CardGame2ViewInputTest, TheSecondaryButtonPlaysForMeOrForMyPartnersHandIControl)
    {
        SetMySeat(1);
        counting->state.phase = CardGame2Rules::kPlayPhase;
        // A fresh card table in which only entry 0 is filled. It has to agree with the selected
        // hand card in code, rank and owner: code 101, rank 9, seat 1.
        counting->cards = Array<CardGame2CardEntry>::New(CardGame2Rules::kCardCount);
        Column(counting->myHandCards, counting->myCardPositions, 0, 1, 9, 1);
        // Selected by hand, so the result rests on the button alone and not on the picking rules.
        Mine(0)->selected = 1;
        CardGame2CardEntry& card = counting->cards->at(0);
        card.cardCode = Mine(0)->cardId;
        card.rank = 9;
        card.ownerSeat = 1;
        struct Case
        {
            int32_t turn, control;
            size_t sent;
        };
        for (const Case c : { Case{ 1, 0, 1 }, Case{ 2, 1, 0 }, Case{ 3, 0, 0 } })
        {
            // Sent bytes and play counter start at zero in each case, so the first play cannot
            // influence the later ones.
            counting->sent.clear();
            counting->playCounter = 0;
            counting->state.turnSeat = (uint8_t)c.turn;
            // The per-seat arrays start at 0, so entry 0 belongs to seat 1.
            counting->state.handControl->at(0) = (uint8_t)c.control;
            // One above mouse button 0 is button 1, the secondary one. The release is what counts
            // here, so the key goes into keysUp and not keysDown.
            Engine().keysUp.set(kMouseKey + 1);
            input->Update();
            // Cleared at once, or the next Update would see the same release again.
            Engine().keysUp.reset();
            EXPECT_EQ(counting->sent.size(), c.sent) << c.turn;
        }
    }

    // A touch through the table camera: the hit card's parent names the hand it belongs to.
    class CardGame2TouchTest : public CardGame2ViewInputTest
    {
    protected:
        void SetUp() override
        {
            CardGame2ViewInputTest::SetUp();
            // Replaces the physics queries, so a touch hits exactly what Touch registers.
            fake_engine::SpatialFakes::Get().Install();
            root = game::GameRoot::get_Instance();
            if (!MorvaEngine::Object::op_Implicit(root))  // none, or one an earlier test destroyed
            {
                root = AddScript<game::GameRoot>("Root");
                game::GameRoot::SetInstanceForTests(root);
            }
            // The root can be one that outlives this test, so its camera is kept and handed back
            // in TearDown.
            savedCamera = root->uiCamera;
            root->uiCamera = Cast<MorvaEngine::Camera>(Engine().AddComponent(Engine().CreateGameObject("Camera"), ClassOf<MorvaEngine::Camera>()));
            // Makes entry 0 of the control array mine, which the cases below rely on.
            SetMySeat(1);
        }
        void TearDown() override
        {
            // Restored before the scene goes down, since the test camera belongs to this test
            // while the root may serve later ones.
            root->uiCamera = savedCamera;
            fake_engine::SpatialFakes::Get().Reset();
            Engine().keysDown.reset();
            CardGame2ViewInputTest::TearDown();
        }
        // Touches the card under a parent of that name.
        void Touch(const Ref<HandCard>& card, const char* parentName)
        {
            // A new parent is made for each touch, so the same card can be tried under different
            // names.
            ObjectRef parent = Engine().CreateGameObject(parentName);
            Engine().SetParent(card->get_gameObject(), parent);
            Ref<MorvaEngine::Collider> collider = Cast<MorvaEngine::Collider>(Engine().AddComponent(card->get_gameObject(), ClassOf<MorvaEngine::Collider>()));
            // Earlier hits are dropped first; otherwise a second touch could still find the card
            // of the previous case.
            fake_engine::SpatialFakes::Get().Reset();
            fake_engine::SpatialFakes::Get().AddHit(Vector3(0, 0, 0), Vector3(0, 1, 0), 1.0f, collider);
            // The button counts as pressed for exactly one Update, which makes one touch. Held
            // over a second one, it could lay the card back again.
            Engine().keysDown.set(kMouseKey);
            input->Update();
            Engine().keysDown.reset();
        }
        Ref<game::GameRoot> root;
        Ref<MorvaEngine::Camera> savedCamera;
    };

    TEST_F(CardGame2TouchTest, ATouchPicksInTheHandItsParentNames)
    {
        struct Case
        {
            const char* parent;
            int32_t control;
            bool mine, partners;
        };
        const Case cases[] = {
            { texts::kMyCardParent, 0, true, false },
            { texts::kMyCardParent, CardGame2Rules::kControlledHand, false, false },
            { texts::kPartnerCardParent, 0, false, false },
            { texts::kPartnerCardParent, CardGame2Rules::kPartnerControl, false, true },
            { "SomethingElse", CardGame2Rules::kPartnerControl, false, false },
        };
        for (const Case& c : cases)
        {
            // Both hands are laid anew, which clears the selection and the places of the case
            // before.
            Column(counting->myHandCards, counting->myCardPositions, 0, 1, 9, 1);
            Column(counting->partnerHandCards, counting->partnerCardPositions, 0, 1, 9, 1);
            counting->state.handControl->at(0) = (uint8_t)c.control;
            // This compares pointers, not letters. It works because the table holds the very same
            // constant; a literal with equal text would not be sure to match. The unknown parent
            // therefore gets my card.
            Touch(c.parent == texts::kPartnerCardParent ? counting->partnerHandCards->at(0) : Mine(0), c.parent);
            EXPECT_EQ(Mine(0)->selected, c.mine ? 1 : 0) << c.parent << " " << c.control;
            EXPECT_EQ(counting->partnerHandCards->at(0)->selected, c.partners ? 1 : 0) << c.parent << " " << c.control;
        }
    }

    // [SECTION] Chat and phrases
    class CardGame2ChatTest : public CardGame2ViewInputTest
    {
    protected:
        void SetUp() override
        {
            CardGame2ViewInputTest::SetUp();
            root = game::GameRoot::get_Instance();
            if (!MorvaEngine::Object::op_Implicit(root))  // none, or one an earlier test destroyed
            {
                root = AddScript<game::GameRoot>("Root");
                game::GameRoot::SetInstanceForTests(root);
            }
            // Needs the root, so it is made after the root has been found or created.
            connection = std::make_unique<game_test::LoopbackConnection>(root);
            api->gameId = 12;
            // The name and the 3 below come back in the messages: typed text starts with "ann_"
            // and a phrase reads "3_7_ann".
            api->myPlayer->Nickname = Str("ann");
            api->myPlayer->Attr5 = 3;
            input->chatInput = Engine().CreateGameObject("ChatInput");
            // The field sits on the same object as the chat input, and the tests type into it and
            // read it back through this reference.
            field = AddScriptTo<MorvaEngine::UI::InputField>(input->chatInput);
            // Hidden at the start, so that finding it open proves the sent message opened it.
            input->chatPanel = Hidden("ChatPanel");
            input->chatButton = Engine().CreateGameObject("ChatButton");
            AddScriptTo<game::UiItem>(input->chatButton)->stateText = Str(game::TableViewBase::kStateText0);
        }
        void TearDown() override
        {
            // The connection is closed while the root it was built on is still there, and only
            // then is the scene taken down.
            connection.reset();
            api->gameId = 0;
            CardGame2ViewInputTest::TearDown();
        }
        void Enter(const char* typed)
        {
            // Types and presses Return for a single Update, so the whole path from key to message
            // is used and one call cannot send twice.
            field->set_text(Str(typed));
            Engine().keysDown.set(CardGame2View::kReturnKey);
            input->Update();
            Engine().keysDown.reset();
        }
        // The 5030 bodies the server received: (kind, text).
        std::vector<std::pair<int32_t, std::string>> Requests(size_t count)
        {
            std::vector<std::pair<int32_t, std::string>> out;
            // Asks for the number of frames expected and allows a shorter limit, 300 instead of
            // 3000, when none should come. The frame number is the request's 5030 with 120000
            // added.
            for (const loopback::Frame& f : connection->FramesOf(125030, count, count == 0 ? 300 : 3000))
            {
                Ref<game::ReqG5030> body = game::PackUtil::FromJson<game::ReqG5030>(Str(f.body.c_str()));
                out.emplace_back(body->Int1, Utf8(As<System::String>(body->Ref1)));
            }
            return out;
        }
        // The button has no flag of its own; its state is the text on its item.
        bool ChatButtonOn() { return Utf8(input->chatButton->GetComponent<game::UiItem>()->stateText) == game::TableViewBase::kStateText1; }

        Ref<game::GameRoot> root;
        std::unique_ptr<game_test::LoopbackConnection> connection;
        Ref<MorvaEngine::UI::InputField> field;
    };

    TEST_F(CardGame2ChatTest, EnterSendsTheTextOnceThenTheCooldownShowsTheTipAndAnEmptyInputChangesNothing)
    {
        ASSERT_TRUE(connection->Connect());
        // An empty field must be ignored before anything else happens: no panel, no button change.
        Enter("");
        EXPECT_FALSE(input->chatPanel->get_activeSelf());
        EXPECT_FALSE(ChatButtonOn());

        // The message also opens the chat panel, and with this many columns that starts the column
        // hint, seen below as 10 ticks.
        counting->myColumnCount = 14;
        Enter("a_b|c");
        // The cooldown starts with the first message and is what turns the next one into a tip.
        EXPECT_EQ(counting->viewCooldown, 15);
        EXPECT_EQ(Utf8(field->get_text()), "");
        EXPECT_TRUE(input->chatPanel->get_activeSelf());
        EXPECT_TRUE(ChatButtonOn());
        EXPECT_EQ(counting->columnHintTicks, 10);

        // Still within the cooldown, since nothing counts it down here. The text is dropped and
        // not kept for later: the field is empty afterwards.
        Enter("again");
        EXPECT_EQ(input->tips, (std::vector<std::string>{ texts::kChatTip }));
        EXPECT_EQ(Utf8(field->get_text()), "");

        // The separator and the closing text are taken out of what was typed.
        const auto sent = Requests(1);
        ASSERT_EQ(sent.size(), 1u);
        // "a_b|c" loses "_" and "|" and becomes "abc"; my name and a separator go in front and the
        // closing text goes behind. Kind 0 marks typed text.
        EXPECT_EQ(sent[0], std::make_pair(0, std::string("ann_abc") + texts::kChatClosing));
        // Asks for two frames on purpose: only one arriving shows that "again" never left the
        // client.
        EXPECT_EQ(Requests(2).size(), 1u);
    }

    TEST_F(CardGame2ChatTest, TypingOnlySeparatorsSendsNothing)
    {
        ASSERT_TRUE(connection->Connect());
        // Both characters are separators, so nothing is left after stripping. The cooldown stays
        // at 0 as well, so such an input does not hold up a real message.
        Enter("__");
        EXPECT_EQ(counting->viewCooldown, 0);
        EXPECT_TRUE(Requests(0).empty());
    }

    TEST_F(CardGame2ChatTest, AQuickPhraseSendsTheVoiceKindTheNumberAndMyNameAndClosesThePanel)
    {
        ASSERT_TRUE(connection->Connect());
        // Created visible, unlike the hidden panels elsewhere, because the click is expected to
        // close it. The button text starts in its second state for the same reason.
        input->phrasePanel = Engine().CreateGameObject("Phrases");
        input->phraseButton = Engine().CreateGameObject("PhraseButton");
        AddScriptTo<game::UiItem>(input->phraseButton)->stateText = Str(game::TableViewBase::kStateText1);
        // The phrase number is read from the item's state text, here "7".
        Click(Item(Name(11), "7"));
        EXPECT_EQ(input->phrases, (std::vector<int32_t>{ 7 }));
        EXPECT_FALSE(input->phrasePanel->get_activeSelf());
        EXPECT_EQ(Utf8(input->phraseButton->GetComponent<game::UiItem>()->stateText), game::TableViewBase::kStateText0);
        Click(Item(Name(11), "8"));  // within the cooldown
        EXPECT_EQ(input->tips.size(), 1u);
        const auto sent = Requests(1);
        ASSERT_EQ(sent.size(), 1u);
        // Kind 2 with three parts: the player's 3 from SetUp, phrase 7 and the name. The refused
        // phrase 8 does not appear.
        EXPECT_EQ(sent[0], std::make_pair(2, std::string("3_7_ann")));
    }

    // [SECTION] Clicks
    TEST_F(CardGame2ViewInputTest, NothingAndUnknownNamesDoNothingAndTestSendsSendNothing)
    {
        // Four clicks that must send nothing, whether their name is known or not.
        for (const char* name : { Name(14), "no_such_click", Name(0), Name(1) })
        {
            Click(Item(name));
            EXPECT_TRUE(counting->sent.empty()) << name;
        }
        // Counted after the whole loop: exactly two refusal lines may appear, so a silent click
        // and a refused one can be told apart.
        EXPECT_EQ(LinesWith(texts::kTestSendRefused), 2);
    }

    TEST_F(CardGame2ViewInputTest, OpeningTheHandSendsOnlyWhileNoHandIsOpenButAlwaysHidesThePanels)
    {
        SetMySeat(1);
        for (const bool open : { false, true })
        {
            counting->sent.clear();
            // Entry 2 is seat 3, which sits opposite my seat 1.
            counting->state.handShown->at(2) = open ? 1 : 0;  // my partner's
            // The panels are shown again in each pass, so hiding them is tested both when the
            // action is sent and when it is held back.
            counting->panelA = Shown("PanelA");
            counting->panelB = Shown("PanelB");
            Click(Item(Name(32)));
            // Seat 1 sends action 5 with value 2, and only while the partner's hand is still
            // closed.
            const std::vector<std::vector<int32_t>> expected = open ? std::vector<std::vector<int32_t>>() : std::vector<std::vector<int32_t>>{ { 1, 5, 2 } };
            EXPECT_EQ(SentActions(), expected);
            EXPECT_FALSE(Active(counting->panelA));
            EXPECT_FALSE(Active(counting->panelB));
        }
    }

    TEST_F(CardGame2ViewInputTest, MarksSendTheAskedMarkThenTheEmptyHandsMark)
    {
        SetMySeat(1);
        counting->state.seatMarksA->at(2) = 3;
        counting->state.cardsLeft->at(0) = 0;
        counting->panelC = Shown("PanelC");
        counting->panelD = Shown("PanelD");
        // One click sends two actions in a fixed order: 3 for the asked mark, then 4 for the empty
        // hand. This item gives value 1, the next one value 2.
        Click(Item(Name(36)));
        EXPECT_EQ(SentActions(), (std::vector<std::vector<int32_t>>{ { 1, 3, 1 }, { 1, 4, 1 } }));
        EXPECT_FALSE(Active(counting->panelC));
        EXPECT_FALSE(Active(counting->panelD));
        // With a hand open only the second mark, while nobody plays the other's hand.
        counting->sent.clear();
        counting->state.handShown->at(0) = 1;
        counting->state.seatMarksB->at(2) = 3;
        Click(Item(Name(37)));
        EXPECT_EQ(SentActions(), (std::vector<std::vector<int32_t>>{ { 1, 4, 2 } }));
        counting->sent.clear();
        // Only this control entry changes between the last two clicks, so it alone is what stops
        // the remaining action 4.
        counting->state.handControl->at(2) = 1;
        Click(Item(Name(37)));
        EXPECT_TRUE(SentActions().empty());
    }

    TEST_F(CardGame2ViewInputTest, CallsFillTheCallRecordAndItsFlags)
    {
        SetMySeat(2);
        // Comes back as the tag of the call record, which ties the call to the last play.
        counting->state.lastPlay.countByte = 5;
        input->callPanel1 = Engine().CreateGameObject("Call1");
        input->callPanel2 = Engine().CreateGameObject("Call2");
        Ref<game::UiItem> call = Item(Name(28));
        // The called value travels as text in the item's first parameter: "6" becomes value 6 and
        // sets isSix.
        call->parameters = Array<Ref<System::String>>::New(1);
        call->parameters->at(0) = Str("6");
        // Set beforehand to show that the first kind of call adds its flag and leaves the others
        // standing.
        counting->state.call.isTen = true;
        Click(call);
        // A reference, so the checks after the second click read the updated record.
        auto& record = counting->state.call;
        EXPECT_EQ(record.tag, 5);
        EXPECT_EQ(record.kind, 1);
        EXPECT_EQ(record.seat, 2);
        EXPECT_EQ(record.value, 6);
        EXPECT_TRUE(record.isSix);
        EXPECT_TRUE(record.isTen);
        EXPECT_FALSE(record.isFour);
        EXPECT_FALSE(input->callPanel1->get_activeSelf());
        ASSERT_EQ(counting->sent.size(), 1u);
        // The call goes out as the whole 28-byte record, not as a three-byte seat action.
        EXPECT_EQ(counting->sent[0].size(), 28u);

        Ref<game::UiItem> second = Item(Name(29));
        second->parameters = call->parameters;
        // With the same "6" the second kind sets no flag and clears the ones left by the first,
        // isTen included.
        Click(second);
        EXPECT_EQ(record.kind, 2);
        EXPECT_FALSE(record.isSix || record.isTen || record.isFour);
        EXPECT_FALSE(input->callPanel2->get_activeSelf());
    }

    TEST_F(CardGame2ViewInputTest, TheNextHandClickRestartsTheRound)
    {
        counting->countdownRunning = true;
        counting->countdownTicks = 9;
        counting->state.phase = 3;
        counting->SetView(nullptr);  // the round start draws nothing without a view
        // The click still reaches the view directly, although the game no longer knows it. That is
        // why the seat refresh below is counted while the round start draws nothing.
        Click(Item(Name(27)));
        EXPECT_FALSE(counting->countdownRunning);
        EXPECT_EQ(counting->countdownTicks, 0);
        EXPECT_EQ(input->seatViews, 1);
        EXPECT_EQ(counting->state.phase, 0);
    }

    TEST_F(CardGame2ViewInputTest, TogglesFlipTheirTextAndTheirPanels)
    {
        input->chatPanel = Hidden("Chat");
        // The same item is clicked twice. The first click flips its text, and the flipped text
        // makes the second one close the panel.
        Ref<game::UiItem> chat = Item(Name(5));
        counting->myColumnCount = 15;
        Click(chat);
        EXPECT_TRUE(input->chatPanel->get_activeSelf());
        EXPECT_EQ(counting->columnHintTicks, 10);
        Click(chat);
        EXPECT_FALSE(input->chatPanel->get_activeSelf());
        // Closing the panel also stops the column hint instead of letting its 10 ticks run out.
        EXPECT_EQ(counting->columnHintTicks, 0);

        Ref<game::UiItem> slide = Item(Name(8));
        Click(slide);
        // The panel slides between two heights 3.5 apart, -24.9 and -21.4, at an unchanged x.
        EXPECT_EQ(input->chatPanel->get_transform()->get_position(), Vector3(34.2f, -24.9f, 0.0f));
        Click(slide);
        EXPECT_EQ(input->chatPanel->get_transform()->get_position(), Vector3(34.2f, -21.4f, 0.0f));

        input->togglePanel = Hidden("Toggle");
        input->togglePanelButton = Engine().CreateGameObject("ToggleButton");
        Ref<game::UiItem> toggle = AddScriptTo<game::UiItem>(input->togglePanelButton);
        // This button is both the clicked item and the one whose text the closing click has to put
        // back.
        toggle->actionName = Str(Name(16));
        toggle->stateText = Str(game::TableViewBase::kStateText0);
        Click(toggle);
        EXPECT_TRUE(input->togglePanel->get_activeSelf());
        // A different item closes the panel. It must also reset the toggle's text, or the toggle's
        // next click would close instead of open.
        Click(Item(Name(17)));
        EXPECT_FALSE(input->togglePanel->get_activeSelf());
        EXPECT_EQ(Utf8(toggle->stateText), game::TableViewBase::kStateText0);

        // Opening one call panel closes the other and resets its toggle.
        input->callPanel1 = Hidden("Call1");
        input->callPanel2 = Engine().CreateGameObject("Call2");
        input->hintLabel2 = Item("hint2", game::TableViewBase::kStateText1);
        // View and game each hold a reference to this label, so both point to the same one here.
        counting->hintLabel2 = input->hintLabel2;
        Click(Item(Name(35)));
        EXPECT_TRUE(input->callPanel1->get_activeSelf());
        EXPECT_FALSE(input->callPanel2->get_activeSelf());
        EXPECT_EQ(Utf8(input->hintLabel2->GetComponent<game::UiItem>()->stateText), game::TableViewBase::kStateText0);
        // A new item already in its second state stands for the second click of a toggle.
        Click(Item(Name(35), game::TableViewBase::kStateText1));
        EXPECT_FALSE(input->callPanel1->get_activeSelf());

        // The level shown is read at the moment of the click, so changing the mode between two
        // clicks gives 2 and then 4.
        counting->modeValue = 2;
        Click(Item(Name(7)));
        counting->modeValue = 4;
        Click(Item(Name(7)));
        EXPECT_EQ(input->levels, (std::vector<int32_t>{ 2, 4 }));
    }

    TEST_F(CardGame2ViewInputTest, TheDeferredPageIsAskedEveryFrameWhilePending)
    {
        // Nothing is pending yet, so this Update must ask for no page; the list below would
        // otherwise hold three entries.
        input->Update();
        input->pendingPage = true;
        input->pendingPageIndex = 2;
        input->Update();
        input->Update();
        // Page index 2 is asked for as 1, with the flag set, or the entries would be negative. The
        // counting view does not clear the pending mark, so each Update asks again.
        EXPECT_EQ(input->pages, (std::vector<int32_t>{ 1, 1 }));
    }
}
}
