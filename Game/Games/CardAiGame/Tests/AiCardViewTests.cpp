// The AI card table view: the rules binding, the chat send and the voice variant, the played
// rows and the throw monitors, the hand effects, the result banner and the deal end; the
// frame's keys and buttons; the binding table by reflection.
#include <utility>

#include "Game/Session/ItemList.h"
#include "Game/Common/UiItem.h"
#include "Game/Games/CardAiGame/Tests/AiCardTableRig.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Tests/FakeEngine/CoroutineDriver.h"
#include "Managed/Api/Tests/FakeEngine/ScriptedAnimator.h"
#include "Managed/Api/Tests/FakeEngine/SettingsFakes.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/Quorax/QuoraxApi.h"

namespace ai_card_view_tests
{
    using namespace ai_card_rig;
    using game::aicard::AiCardDelay;
    using game::aicard::DelayedActionRoutine;
    using game::aicard::ThrowKind;
    using MorvaEngine::Vector3;
    using quorax_test::Utf8;
    namespace vt = game::aicard::view_texts;
    using ObjectRef = Ref<MorvaEngine::GameObject>;

    // Calls the view's methods directly on a small hand-made table and reads the outcome from
    // active flags, positions, rules fields and the rig's log of view calls, sounds and sent
    // messages. The setup gives the view its three played rows, throw objects and an empty hand,
    // then binds it to the current rules; the rows must be placed before that call, because the
    // binding records their home positions. Time is moved by the tests themselves: they call
    // Update for a frame, script an animator state, or step a coroutine. Engine fakes and the
    // current rules are shared state, so tests clear the keys they press and the teardown stops
    // routines before the rig is taken down.
    class AiCardViewTest : public AiCardTableTest
    {
    protected:
        void SetUp() override
        {
            AiCardTableTest::SetUp();
            fake_engine::CoroutineDriver::Install();
            fake_engine::SettingsFakes::Get().Install();
            fake_engine::ScriptedAnimator::Get().Install();
            fake_engine::ScriptedAnimator::Get().Reset();
            // BindRules takes no argument, so the rules it is to fill have to be current before it
            // is called.
            AiCardGameRules::SetCurrent(rules);
            view->liveDisplays = true;
            view->playedRowSelf = Pieces("vself", kRowSlots);
            view->playedRowNext = Pieces("vnext", kRowSlots);
            view->playedRowPrev = Pieces("vprev", kRowSlots);
            // Each piece gets its slot number as x, so a position tells which slot it belongs to:
            // slot 5 lies at x = 5.
            for (const Components& row : { view->playedRowSelf, view->playedRowNext, view->playedRowPrev })
                for (int32_t j = 0; j < row->get_Length(); ++j)
                    row->at(j)->get_transform()->set_localPosition(Vector3((float)j, 0.0f, 0.0f));
            view->throwAnimObjects = Array<ObjectRef>::New(3);
            // Every throw object carries its own animator; the binding collects them into
            // throwAnimators under the same index.
            for (int32_t i = 0; i < 3; ++i)
            {
                view->throwAnimObjects->at(i) = Part("throw" + std::to_string(i));
                AddScriptTo<MorvaEngine::Animator>(view->throwAnimObjects->at(i));
            }
            // An empty array rather than a null one: the binding then yields a hand of length 0.
            view->handCardObjects = Array<ObjectRef>::New(0);
            view->BindRules();
            // Set by hand because these tests do not go through Start, which otherwise leaves this
            // flag set.
            rules->objectsBound = true;
        }
        void TearDown() override
        {
            // A test can end with a routine still waiting, such as one that hides the banner; it
            // must not resume on a view that is already gone.
            fake_engine::CoroutineDriver::StopAll();
            AiCardGameRules::SetCurrent(nullptr);
            AiCardTableTest::TearDown();
        }
        // Gives the indices of the shown pieces in rising order, so one comparison with a list
        // checks the shown and the hidden slots together.
        std::vector<int32_t> ActiveSlots(const Components& row)
        {
            std::vector<int32_t> slots;
            for (int32_t j = 0; j < row->get_Length(); ++j)
                if (Active(row->at(j)))
                    slots.push_back(j);
            return slots;
        }
        // Builds the card text for n cards, numbered from 1: 3 gives "1,2,3", without a leading or
        // trailing comma.
        static std::string List(int32_t n)
        {
            std::string text;
            for (int32_t k = 0; k < n; ++k)
                text += (k ? "," : "") + std::to_string(k + 1);
            return text;
        }
        Ref<game::UiItem> ItemOn(const ObjectRef& object) { return AddScriptTo<game::UiItem>(object); }
    };

    // [SECTION] Binding
    TEST_F(AiCardViewTest, BindingHandsTheRowsToTheRulesAndKeepsTheirHomes)
    {
        // The rig's view is of a derived type, so it is cast to compare both pointers as the same
        // type.
        EXPECT_EQ(static_cast<AiCardGameView*>(view.Get()), rules->get_View().Get());
        EXPECT_EQ(view->playedRowNext.Get(), rules->playedRowNext.Get());
        ASSERT_EQ(kRowSlots, view->rowHomePosPrev->get_Length());
        // The home position is the one the setup gave the piece: x = 5 for slot 5.
        EXPECT_FLOAT_EQ(5.0f, view->rowHomePosPrev->at(5).x);
        ASSERT_EQ(3, view->throwAnimators->get_Length());
        EXPECT_EQ(view->throwAnimObjects->at(2).Get(), view->throwAnimators->at(2)->get_gameObject().Get());
        EXPECT_EQ(0, rules->handItems->get_Length());
    }

    // Every row of the binding table, found by reflection: the view's field and the rules'
    // field it fills.
    TEST_F(AiCardViewTest, BindingFillsEveryReferenceOfTheTable)
    {
        // The view's field name comes first, the rules' second. They differ for the close label,
        // which fills the rules' closeCountdownLabel.
        const std::pair<const char*, const char*> rows[] = {
            { "winPanel", "winPanel" },
            { "losePanel", "losePanel" },
            { "specialResultPanel", "specialResultPanel" },
            { "redealNotice", "redealNotice" },
            { "closeLabelStart", "closeCountdownLabel" },
            { "choiceButtonYes", "choiceButtonYes" },
            { "choiceButtonNo", "choiceButtonNo" },
            { "passButton", "passButton" },
            { "playButton", "playButton" },
            { "actionItemHint", "actionItemHint" },
            { "landlordMarks", "landlordMarks" },
            { "bidButtons", "bidButtons" },
            { "seatLabels", "seatLabels" },
            { "roleIcons", "roleIcons" },
            { "bottomCardItems", "bottomCardItems" },
            { "playedRowSelf", "playedRowSelf" },
            { "playedRowNext", "playedRowNext" },
            { "playedRowPrev", "playedRowPrev" },
            { "readyPanel", "readyPanel" },
            { "playPhaseObjects", "playPhaseObjects" },
        };
        // Finds a field by name in the object's runtime class and returns the address of the
        // reference inside the object, which allows both reading and writing it. An unknown name
        // gives null, so a renamed field fails the assertion below instead of being skipped.
        auto slot = [](System::Object* owner, const char* name) -> QuoraxObject** {
            const QuoraxField* field = QuoraxClassGetFieldFromName(QuoraxObjectGetClass(reinterpret_cast<QuoraxObject*>(owner)), name);
            return field != nullptr ? reinterpret_cast<QuoraxObject**>(reinterpret_cast<char*>(owner) + QuoraxFieldGetOffset(field)) : nullptr;
        };
        // The rig's scene objects go into the view's fields; the rules' are emptied.
        Bind();
        // Each reference is moved from the rules to the view and the source is emptied, so a value
        // found in the rules afterwards must have been put there by the binding.
        for (const auto& [viewName, rulesName] : rows)
        {
            QuoraxObject** from = slot(rules.Get(), rulesName);
            QuoraxObject** to = slot(view.Get(), viewName);
            ASSERT_TRUE(from != nullptr && to != nullptr) << viewName;
            // A field the rig left null would make its row prove nothing, so this is checked
            // before the move.
            ASSERT_NE(*from, nullptr) << rulesName;
            *to = *from;
            *from = nullptr;
        }
        // The overlay is not part of the table above: it reaches the rules as their state object
        // and is compared on its own at the end.
        view->autoPlayOverlay = Part("overlay");
        // The setup has already bound once; this second call has to replace what the first one
        // stored.
        view->BindRules();
        for (const auto& [viewName, rulesName] : rows)
        {
            // Two nulls would compare equal, so the reference is checked for being filled before
            // it is compared.
            EXPECT_NE(*slot(rules.Get(), rulesName), nullptr) << rulesName;
            EXPECT_EQ(*slot(rules.Get(), rulesName), *slot(view.Get(), viewName)) << rulesName;
        }
        EXPECT_EQ(rules->get_StateObject().Get(), view->autoPlayOverlay.Get());
    }

    // [SECTION] Chat and the voice variant
    TEST_F(AiCardViewTest, ChatSendsOnceWithinTheCooldownAndClearsTheInputEitherWay)
    {
        view->chatInput = AddScriptTo<MorvaEngine::UI::InputField>(Part("input"));
        view->chatButton = Part("chat");
        Ref<game::UiItem> chat = ItemOn(view->chatButton);
        view->chatSentObject = Part("sent");
        // Seat state 0 supplies the sender's name, the first part of the request.
        rules->get_SeatStates()->at(0).nickname = S("ann");
        // The comma separates the parts of the request, so one typed by the user has to be
        // removed: "hi,there" goes out as "hithere".
        view->chatInput->set_text(S("hi,there"));
        view->SendChat();
        // The whole log is compared, so a second request or a tip would fail here too.
        EXPECT_EQ((std::vector<std::string>{ "SendRequest(ann,hithere, 0)" }), ViewCalls());  // no forged name part
        EXPECT_EQ(15, rules->chatCooldown);
        EXPECT_EQ("", Utf8(view->chatInput->get_text()));
        EXPECT_EQ(game::TableViewBase::kStateText1, Utf8(chat->stateText));
        EXPECT_TRUE(view->chatSentObject->get_activeSelf());

        // The log, the button's state text and the sent mark go back to their earlier values, so
        // the second call has to set them again by itself.
        Calls().view.clear();
        chat->stateText = S(game::TableViewBase::kStateText0);
        view->chatSentObject->SetActive(false);
        view->chatInput->set_text(S("again"));
        // The cooldown from the first send is still 15, so this call shows a tip in place of a
        // request, yet clears the input just the same.
        view->SendChat();
        ASSERT_EQ(1u, ViewCalls().size());
        // A find result of 0 means that the logged call begins with this text; the wording of the
        // tip is left open.
        EXPECT_EQ(0u, ViewCalls()[0].find("ShowTip("));
        EXPECT_EQ("", Utf8(view->chatInput->get_text()));
        EXPECT_EQ(game::TableViewBase::kStateText1, Utf8(chat->stateText));
        EXPECT_TRUE(view->chatSentObject->get_activeSelf());
    }

    TEST_F(AiCardViewTest, ReturnOrKeypadEnterSendsATypedChatFromTheFrame)
    {
        view->chatInput = AddScriptTo<MorvaEngine::UI::InputField>(Part("input"));
        view->chatButton = Part("chat");
        ItemOn(view->chatButton);
        rules->get_SeatStates()->at(0).nickname = S("ann");
        // Either key sends a typed text, and neither sends an empty one.
        const struct
        {
            int32_t key;
            const char* text;
            bool sends;
        } cases[] = {
            { AiCardGameView::kReturnKey, "", false },
            { AiCardGameView::kKeypadEnterKey, "", false },
            { AiCardGameView::kReturnKey, "hello", true },
            { AiCardGameView::kKeypadEnterKey, "hey", true },
            { 'a', "typed", false },  // another key sends nothing
        };
        for (const auto& c : cases)
        {
            Calls().view.clear();
            // Without this the 15 set by the "hello" row would still block the "hey" row.
            rules->chatCooldown = 0;
            view->chatInput->set_text(S(c.text));
            // Cleared first, so that exactly one key is down in the frame.
            Engine().keysDown.reset();
            Engine().keysDown.set((size_t)c.key);
            view->Update();
            const std::string sent = std::string("SendRequest(ann,") + c.text + ", 0)";
            // The count covers the request and the next check the cooldown, so a frame that must
            // not send may not start the wait either.
            EXPECT_EQ(c.sends ? 1 : 0, CallCount(sent)) << c.key << " " << c.text;
            EXPECT_EQ(c.sends ? 15 : 0, rules->chatCooldown) << c.key << " " << c.text;
        }
        Engine().keysDown.reset();
    }

    TEST_F(AiCardViewTest, TheRightButtonsReleasePlaysTheSelectionOnlyOnMyTurn)
    {
        Bind();
        Ref<game::CardItem> raised = rules->handItems->at(2);
        // This value comes back below as the text of the played card.
        raised->Value = 17;
        raised->get_gameObject()->SetActive(true);
        picker->Raise(raised);
        // If the card were not raised there would be no selection to play, and the rows that
        // expect no play would pass for the wrong reason.
        ASSERT_TRUE(raised->get_IsRaised());
        constexpr int32_t kMouseKeys = 323;  // the fake engine's key of mouse button 0
        // Mouse buttons follow one another in the fake's key numbers, so the right button is the
        // key of button 0 plus its own number.
        const int32_t right = kMouseKeys + AiCardGameView::kRightButton, left = kMouseKeys;
        const struct
        {
            int32_t key;
            bool myTurn;
            bool plays;
        } cases[] = { { right, true, true }, { right, false, false }, { left, true, false } };
        for (const auto& c : cases)
        {
            Calls().sent.clear();
            // Seats count from 1 to 3, so this gives the next seat round the table: 1 to 2, 2 to 3
            // and 3 back to 1.
            rules->state.header.turnSeat = c.myTurn ? rules->MySeat() : rules->MySeat() % 3 + 1;
            Engine().keysUp.reset();
            // The key goes into the set of released keys: the play happens on letting the button
            // go, not on pressing it.
            Engine().keysUp.set((size_t)c.key);
            view->Update();
            // Has to stop the test on a mismatch, since the first sent message is read right after
            // it.
            ASSERT_EQ(c.plays ? 1u : 0u, Calls().sent.size()) << c.key << " " << c.myTurn;
            if (c.plays)
            {
                EXPECT_EQ(rules->MySeat(), Calls().sent[0].header.play.seat);
                // The cards travel packed in the message; a selection of one card unpacks to its
                // bare value, with no separator.
                EXPECT_EQ("17", Utf8(game::GameUtil::UnpackText(Calls().sent[0].header.play.cards)));
            }
        }
        Engine().keysUp.reset();
    }

    TEST_F(AiCardViewTest, AChosenVoiceVariantPlaysOnceOverManyFrames)
    {
        view->variantFlag = true;
        view->variantCounter = 3;
        // Nothing is reset between the sixty frames, so a voice started again in a later frame
        // would push the count above one.
        for (int32_t frame = 0; frame < 60; ++frame)
            view->Update();
        EXPECT_EQ(1, CallCount("PlayVoiceVariant(2, 1)"));
    }

    // [SECTION] Played rows
    TEST_F(AiCardViewTest, PlayedRowsTakeTheirSlotsByCount)
    {
        // The index picks the row: 0 is my own, 1 the next player's and 2 the previous one's. The
        // slots are those that must be shown, and all others of the row must be hidden.
        struct Case
        {
            int32_t index, count;
            std::vector<int32_t> slots;
        };
        // Up to eight cards are centred in my row: three cards have start slot 3 counted from 1,
        // which is array slot 2, so they take 2, 3 and 4. The next player's row differs: seven
        // cards begin at slot 1, and ten leave slot 7 empty between the first seven and the last
        // three.
        const Case cases[] = {
            { 0, 1, { 3 } },
            { 0, 2, { 3, 4 } },
            { 0, 3, { 2, 3, 4 } },
            { 0, 5, { 1, 2, 3, 4, 5 } },
            { 0, 7, { 0, 1, 2, 3, 4, 5, 6 } },
            { 0, 8, { 0, 1, 2, 3, 4, 5, 6, 7 } },
            { 0, 12, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 } },
            { 1, 7, { 1, 2, 3, 4, 5, 6, 7 } },
            { 1, 10, { 0, 1, 2, 3, 4, 5, 6, 8, 9, 10 } },
            { 2, 15, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14 } },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::to_string(c.index) + ": " + std::to_string(c.count));
            const Components row = c.index == 0 ? view->playedRowSelf : c.index == 1 ? view->playedRowNext : view->playedRowPrev;
            // Several cases use the same row, so it is emptied first and pieces shown by an
            // earlier case cannot count for this one.
            for (int32_t j = 0; j < row->get_Length(); ++j)
                row->at(j)->get_gameObject()->SetActive(false);
            view->PlayHand(c.index, S(List(c.count).c_str()), S(""));
            EXPECT_EQ(c.slots, ActiveSlots(row));
        }
    }

    TEST_F(AiCardViewTest, LaterCardsLieAboveEarlierOnesAndTheTopViewLaysOutAtOnce)
    {
        rules->stepFlag = false;
        view->stateFlag = true;
        view->drawOffset = 3;  // jitter 0
        view->PlayHand(0, S("1,2,3"), S("throw"));
        for (int32_t k = 0; k < 3; ++k)
        {
            // Three cards begin at slot 2 of this row, so card k is the piece in slot 2 + k.
            const Vector3 p = view->playedRowSelf->at(2 + k)->get_transform()->get_localPosition();
            // Each card lies 0.01 above the one before it: 3.7, 3.71 and 3.72. The x stays that of
            // the slot's home.
            EXPECT_FLOAT_EQ(3.7f + 0.01f * (float)k, p.y);
            EXPECT_FLOAT_EQ((float)(2 + k), p.x);
        }
        // A throw was asked for in the call, yet no throw object may appear: in this view the
        // cards are laid out directly.
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_FALSE(view->throwAnimObjects->at(i)->get_activeSelf());
    }

    TEST_F(AiCardViewTest, ThrowMonitorFiresEachCueOnceAndLaysOutAtTheEndWhenTheReleaseWasSkipped)
    {
        rules->stepFlag = false;
        view->shownCardsNext = Pieces("up", 5);
        view->PlayHand(1, S("1,2"), S("throw"));
        ASSERT_TRUE(view->throwAnimObjects->at(1)->get_activeSelf());
        Ref<MorvaEngine::Animator> animator = view->throwAnimators->at(1);
        // Puts the animator in the middle of a frame of a 30-frame clip and runs the monitor once.
        // Frame 2 becomes 2.5 / 30, about 0.083; the half keeps the value clear of a frame border,
        // where float rounding could land it in the neighbouring frame.
        auto at = [&](int32_t frame) {
            fake_engine::ScriptedAnimator::Get().SetState(animator, 0, fake_engine::ScriptedAnimator::State("Base.Throw", (frame + 0.5f) / 30.0f));
            view->TrackThrowC();
        };
        // The first cue shows as many pieces as cards were thrown: two cards, so slots 0 and 1.
        at(2);
        EXPECT_EQ((std::vector<int32_t>{ 0, 1 }), ActiveSlots(view->shownCardsNext));
        // Hidden by hand so that a cue firing a second time would show slot 0 again and be
        // noticed.
        view->shownCardsNext->at(0)->get_gameObject()->SetActive(false);
        at(5);  // the cue has fired: nothing again
        EXPECT_EQ((std::vector<int32_t>{ 1 }), ActiveSlots(view->shownCardsNext));
        at(19);  // the release window was skipped: the end lays out
        EXPECT_FALSE(view->throwAnimObjects->at(1)->get_activeSelf());
        // The jump from frame 5 to 19 passes over the release, so the end has to fill the row
        // itself, or the two cards would never appear.
        EXPECT_EQ((std::vector<int32_t>{ 3, 4 }), ActiveSlots(view->playedRowNext));

        view->ApplyThrowOffsetC();  // a new throw clears both cues
        // The end of the first throw hid the object; it is shown again here because this second
        // throw does not go through PlayHand.
        view->throwAnimObjects->at(1)->SetActive(true);
        for (int32_t j = 0; j < kRowSlots; ++j)
            view->playedRowNext->at(j)->get_gameObject()->SetActive(false);
        // Frame 17 falls within the release: the row is laid out now, before the throw has ended.
        at(17);
        EXPECT_EQ((std::vector<int32_t>{}), ActiveSlots(view->shownCardsNext));
        EXPECT_EQ((std::vector<int32_t>{ 3, 4 }), ActiveSlots(view->playedRowNext));
        // Emptied once more, so that a second layout at the end of the throw would show.
        for (int32_t j = 0; j < kRowSlots; ++j)
            view->playedRowNext->at(j)->get_gameObject()->SetActive(false);
        at(25);  // the release ran: the end only hides
        EXPECT_EQ((std::vector<int32_t>{}), ActiveSlots(view->playedRowNext));
        EXPECT_FALSE(view->throwAnimObjects->at(1)->get_activeSelf());
    }

    TEST_F(AiCardViewTest, ThrowOffsetsMoveOnlyTheShownSeatsObjectAndComeBack)
    {
        // One offset per seat; seat 2 moves along x alone.
        const Vector3 offsetsC[3] = { { 1.0026f, 0.0f, -0.52f }, { -1.16f, 0.0f, -0.45f }, { 1.47f, 0.0f, 0.0f } };
        for (int32_t seat = 0; seat < 3; ++seat)
        {
            SCOPED_TRACE(seat);
            view->shownSeat = seat;
            // Both flags are raised first, so the check shows that applying an offset clears them,
            // which readies the cues for the next throw.
            view->throwCue1Done = view->throwReleaseDone = true;
            view->ApplyThrowOffsetC();
            EXPECT_FALSE(view->throwCue1Done || view->throwReleaseDone);
            for (int32_t i = 0; i < 3; ++i)
            {
                const Vector3 p = view->throwAnimObjects->at(i)->get_transform()->get_position();
                // The objects of the other two seats must stay at the origin. This also holds the
                // remove step to account, since an offset left by an earlier seat would show in
                // the next pass.
                const Vector3 want = i == seat ? offsetsC[i] : Vector3(0.0f, 0.0f, 0.0f);
                EXPECT_NEAR(want.x, p.x, 1e-5);
                EXPECT_NEAR(want.z, p.z, 1e-5);
            }
            view->throwCue1Done = true;
            view->RemoveThrowOffsetC();
            EXPECT_TRUE(view->throwCue1Done);  // the remove leaves the flags
            // Adding and then subtracting a float offset need not give back an exact zero, hence
            // the small tolerance.
            EXPECT_NEAR(0.0f, view->throwAnimObjects->at(seat)->get_transform()->get_position().x, 1e-5);
        }
    }

    TEST_F(AiCardViewTest, HandModelsFollowTheKindAndHideTogether)
    {
        view->seat1HandModels = Pieces("model", 2);
        // Kind 2 shows the second model and kind 0 the first.
        view->ShowHandModel(1, 2, true);
        EXPECT_EQ((std::vector<int32_t>{ 1 }), ActiveSlots(view->seat1HandModels));
        // The model from the call before has to go off as this one comes on, so that a single hand
        // is seen.
        view->ShowHandModel(1, 0, true);
        EXPECT_EQ((std::vector<int32_t>{ 0 }), ActiveSlots(view->seat1HandModels));
        view->ShowHandModel(1, 0, false);
        EXPECT_EQ((std::vector<int32_t>{}), ActiveSlots(view->seat1HandModels));
        // View indices run from 0 to 2. The test passes if the call returns without failing;
        // nothing is compared afterwards.
        view->ShowHandModel(3, 0, true);  // not a view index: nothing
    }

    // StartSlot is static and needs no table, so this runs without the fixture. The results count
    // from 1 and agree with (8 - count) / 2 + 1 in whole numbers: 3 cards give 5 / 2 = 2, plus 1
    // is 3. One and two cards both start at 4, because the odd slot left over falls to the right.
    TEST(AiCardViewSlots, StartSlotCentresTheCount)
    {
        EXPECT_EQ(1, AiCardGameView::StartSlot(8, 8));
        EXPECT_EQ(4, AiCardGameView::StartSlot(8, 1));
        EXPECT_EQ(4, AiCardGameView::StartSlot(8, 2));
        EXPECT_EQ(3, AiCardGameView::StartSlot(8, 3));
        EXPECT_EQ(1, AiCardGameView::StartSlot(8, 7));
    }

    // [SECTION] Effects and the deal end
    TEST_F(AiCardViewTest, StatusEffectTouchesOnlyItsSeat)
    {
        view->handEffectObjects = Array<ObjectRef>::New(3);
        view->seatStatusItems = Array<ObjectRef>::New(3);
        for (int32_t i = 0; i < 3; ++i)
        {
            // All three effects begin shown, so the call for seat 2 also has to switch the other
            // two off.
            view->handEffectObjects->at(i) = Part("effect" + std::to_string(i), true);
            view->seatStatusItems->at(i) = Part("status" + std::to_string(i));
            ItemOn(view->seatStatusItems->at(i));
        }
        view->ShowHandEffect(6, 2);
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(i == 2, view->handEffectObjects->at(i)->get_activeSelf()) << i;
    }

    TEST_F(AiCardViewTest, BannerTypesShowTheBannerAndHideItTwoSecondsLater)
    {
        view->bannerEffect = Part("banner");
        for (int32_t type : { 8, 13, 14 })
        {
            SCOPED_TRACE(type);
            view->ShowHandEffect(type, 0);
            EXPECT_TRUE(view->bannerEffect->get_activeSelf());
            // The frame is far shorter than the wait, so this checks that the banner is hidden
            // after the wait, not how long the wait is.
            fake_engine::CoroutineDriver::Frame(0.1f);  // the driver ends the wait at the next frame
            EXPECT_FALSE(view->bannerEffect->get_activeSelf());
        }
    }

    TEST_F(AiCardViewTest, ResultBannerShowsTheUsersSide)
    {
        struct Case
        {
            bool landlord, won;
            const char* panel;
            const char* sound;
            const char* sprite;
        };
        // The won flag tells whether the landlord's side won, not the user: with landlord false
        // and won true the user is a farmer who lost, so the lose panel and sound are expected.
        const Case cases[] = {
            { true, true, "win", game::aicard::texts::kWinSound, vt::kLandlordWon },
            { true, false, "lose", game::aicard::texts::kLoseSound, vt::kLandlordLost },
            { false, true, "lose", game::aicard::texts::kLoseSound, vt::kOtherLost },  // a farmer whose landlord won
            { false, false, "win", game::aicard::texts::kWinSound, vt::kOtherWon },
        };
        view->winPanel = Part("win");
        view->losePanel = Part("lose");
        view->winPanelImage = ItemOn(view->winPanel);
        view->losePanelImage = ItemOn(view->losePanel);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.panel) + (c.landlord ? " landlord" : " farmer"));
            // Both panels are hidden before each case, since the panel shown by the one before
            // would otherwise still be up.
            view->winPanel->SetActive(false);
            view->losePanel->SetActive(false);
            Calls().sounds.clear();
            view->ShowResultBanner(false, c.landlord, c.won);
            EXPECT_EQ(std::string(c.panel) == "win", view->winPanel->get_activeSelf());
            EXPECT_EQ(std::string(c.panel) == "lose", view->losePanel->get_activeSelf());
            // The full list is compared, so exactly one sound may be played per result.
            EXPECT_EQ((std::vector<std::string>{ c.sound }), Calls().sounds);
            // The sprite must be the last view call made; calls before it are not restricted.
            EXPECT_EQ("ShowItemVisual(" + std::string(c.sprite) + ", -)", ViewCalls().back());
            Calls().view.clear();
        }
    }

    TEST_F(AiCardViewTest, ADealScoreOfZeroEndsAsLost)
    {
        view->wonObject = Part("won");
        view->lostObject = Part("lost");
        view->readyPanel = Part("ready");
        view->wonBadgeImage = ItemOn(view->wonObject);
        view->lostBadgeImage = ItemOn(view->lostObject);
        view->closeLabelWon = AddScriptTo<game::TextLabel>(Part("closeWon"));
        view->closeLabelLost = AddScriptTo<game::TextLabel>(Part("closeLost"));
        // Zero is the border case: it counts as lost, and the second half of the test shows that 1
        // is enough to win.
        rules->roundScores->at(0) = 0;
        view->ShowDealEnd();
        EXPECT_TRUE(view->lostObject->get_activeSelf());
        EXPECT_FALSE(view->wonObject->get_activeSelf());
        // The rules are handed the close label of the side being shown, so the countdown appears
        // on the visible panel.
        EXPECT_EQ(view->closeLabelLost.Get(), rules->closeCountdownLabel.Get());
        EXPECT_EQ(14, rules->closeCountdown);
        EXPECT_TRUE(view->readyPanel->get_activeSelf());

        // The same view ends a second deal, so the panel of the first has to be hidden again and
        // the countdown label exchanged.
        rules->roundScores->at(0) = 1;
        view->ShowDealEnd();
        EXPECT_TRUE(view->wonObject->get_activeSelf());
        EXPECT_FALSE(view->lostObject->get_activeSelf());
        EXPECT_EQ(view->closeLabelWon.Get(), rules->closeCountdownLabel.Get());
    }

    TEST_F(AiCardViewTest, TheSeatItemShowsLaterOnlyWhileADealRuns)
    {
        Ref<game::ItemList> list = AddScriptTo<game::ItemList>(Part("list"));
        list->items = Array<Ref<game::SeatView>>::New(1);
        list->items->at(0) = AddScriptTo<game::SeatView>(Part("seat0"));
        list->items->at(0)->objects = Array<ObjectRef>::New(1);
        list->items->at(0)->objects->at(0) = Part("item0");
        view->seatItemList = list;
        // The phase is read when the action runs: a deal may be over by the time a delay has
        // passed, and then the item must stay hidden.
        rules->state.header.phase = AiCardGameRules::kWaiting;
        // Runs the action directly, without the wait that would normally come before it.
        view->RunDelayedAction(AiCardDelay::ShowSeatItem, 0);
        EXPECT_FALSE(list->items->at(0)->objects->at(0)->get_activeSelf());
        rules->state.header.phase = AiCardGameRules::kPlaying;
        view->RunDelayedAction(AiCardDelay::ShowSeatItem, 0);
        EXPECT_TRUE(list->items->at(0)->objects->at(0)->get_activeSelf());
    }

    TEST_F(AiCardViewTest, DelayedActionWaitsOnceRunsOnceAndCannotReset)
    {
        view->handEffect4 = Part("fx4", true);
        // DelayedAction hands back the routine unstarted, so the test steps it itself and the
        // coroutine driver plays no part.
        Ref<DelayedActionRoutine> routine = Cast<DelayedActionRoutine>(view->DelayedAction(2.0f, (int32_t)AiCardDelay::HideHandEffect4, 0));
        // The first step stops at the wait, and the action has not run yet.
        EXPECT_TRUE(routine->MoveNext());
        // The cast gives null for any other type, so the assertion also proves what kind of wait
        // was returned.
        Ref<MorvaEngine::WaitForSeconds> wait = As<MorvaEngine::WaitForSeconds>(routine->get_Current());
        ASSERT_NE(nullptr, wait.Get());
        EXPECT_FLOAT_EQ(2.0f, wait->seconds);  // game time
        EXPECT_TRUE(view->handEffect4->get_activeSelf());
        // The second step runs the action and reports the end; later steps report the end again
        // without any effect.
        EXPECT_FALSE(routine->MoveNext());
        EXPECT_FALSE(view->handEffect4->get_activeSelf());
        EXPECT_FALSE(routine->MoveNext());
        // A finished routine cannot be rewound; a further delay needs a new one, as on the next
        // line.
        EXPECT_THROW(routine->Reset(), QuoraxExceptionWrapper);
        Ref<DelayedActionRoutine> disposed = Cast<DelayedActionRoutine>(view->DelayedAction(2.0f, (int32_t)AiCardDelay::HideHandEffect4, 0));
        // Shown again, so that an action run by the disposed routine would be seen.
        view->handEffect4->SetActive(true);
        disposed->Dispose();
        // Disposed before its first step, the routine ends at once and never reaches its action.
        EXPECT_FALSE(disposed->MoveNext());
        EXPECT_TRUE(view->handEffect4->get_activeSelf());
    }
}
