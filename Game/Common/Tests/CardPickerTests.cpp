// The card picker over a hand of eight cards on the fake engine, driven frame by frame by
// the virtual pointer: card i's collider covers screen x from 10 i to 10 i + 10 below y = 100,
// and a UI raycaster covers y >= 500.
#include "Game/Common/Tests/Support/CardRig.h"

#include <math.h>

#include <string>
#include <vector>

#include "Game/Common/CardItem.h"
#include "Game/UI/CardPicker.h"
#include "Managed/Api/Physics/Physics.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Managed/UI/EventSystems/EventSystem.h"
#include "Managed/UI/EventSystems/Raycasters.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace picker_test
{
    using quorax::Ref;

    // The UI over the top of the screen.
    class TopRaycaster final : public MorvaEngine::EventSystems::BaseRaycaster
    {
        QUORAX_CLASS(TopRaycaster, "", "PickerTestTopRaycaster", MorvaEngine::EventSystems::BaseRaycaster)

    public:
        TopRaycaster() {}
        void Raycast(Ref<MorvaEngine::EventSystems::PointerEventData> data, Ref<ResultList> results) override
        {
            // Below y = 500 nothing is added, so the pointer there is free for the cards.
            if (data->get_position().y < 500.0f)
                return;
            // Starts from an all-zero result; only the object hit and the raycaster that reports
            // it are filled in.
            MorvaEngine::EventSystems::RaycastResult hit {};
            hit.m_GameObject = get_gameObject();
            hit.module = Ref<BaseRaycaster>(this);
            results->Add(hit);
        }
        Ref<MorvaEngine::Camera> get_eventCamera() override { return nullptr; }
        // Lets a test run OnEnable directly on the raycaster it has just added.
        void Enable() { OnEnable(); }
    };
}

// Pairs with the QUORAX_CLASS line in the class and gives the runtime the constructor it needs to
// create the component by type.
QUORAX_REGISTER(picker_test::TopRaycaster, "CardPickerTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace card_picker_tests
{

using namespace game_test;
using game::CardItem;
using game::CardPicker;
using MorvaEngine::Color;
using MorvaEngine::Vector3;

namespace
{
    // SetUp replaces the engine call under this name and TearDown reinstalls it, so both have to
    // use the same text.
    constexpr const char* kRaycast = "MorvaEngine.Physics::INTERNAL_CALL_Internal_Raycast(MorvaEngine.Vector3&,MorvaEngine.Vector3&,"
                                     "MorvaEngine.RaycastHit&,System.Single,System.Int32,MorvaEngine.QueryTriggerInteraction)";
    constexpr int32_t kCards = 8;
    // The index of the button in the fake engine's key sets for down, held and up.
    constexpr size_t kPrimaryButton = 323;
    // A layer number, not a mask: the picker is expected to turn it into 1 << 9 = 512 for the
    // raycast.
    constexpr int32_t kLayer = 9;

    // The colliders of the hand, by card; the masks the picker asked for.
    std::vector<QuoraxGCHandle> s_Colliders;
    std::vector<int32_t> s_Masks;

    // The fake camera's ray starts at the screen point itself.
    bool RowRaycast(Vector3* origin, Vector3*, MorvaEngine::RaycastHit* hit, float, int32_t mask, int32_t)
    {
        // Recorded before the hit test, so the size of s_Masks counts each raycast, misses
        // included.
        s_Masks.push_back(mask);
        hit->m_Collider = nullptr;
        // x = 35 gives card 3. Rounding down, not towards zero, matters left of the hand: -5 gives
        // -1 and misses, where a plain cast would give 0 and hit the first card.
        const int32_t i = (int32_t)floorf(origin->x / 10.0f);
        if (origin->y >= 100.0f || i < 0 || i >= (int32_t)s_Colliders.size())
            return false;
        hit->m_Collider = Ref<MorvaEngine::Collider>::FromObject(QuoraxGCHandleGetTarget(s_Colliders[(size_t)i]));
        return true;
    }

    // One call of the Changed callback. The indexes are copied out at that moment, so later
    // changes to the picker's list do not alter what was recorded.
    struct Step
    {
        int32_t phase;
        std::vector<int32_t> selected;
    };

    std::vector<Step> s_Steps;

    // Builds a picker with eight cards and stands in for physics and input. Frame sets the pointer
    // state and runs one Update, and the callback collects what the picker reports in s_Steps.
    class CardPickerTest : public CardRigTest
    {
    protected:
        void SetUp() override
        {
            CardRigTest::SetUp();
            // The call is replaced before any frame runs, so each pick goes through RowRaycast.
            QuoraxAddInternalCall(kRaycast, reinterpret_cast<const void*>(&RowRaycast));
            Ref<game::MeshUVGrid> atlas = MakeAtlas(0, 13, 5);
            picker = AddScript<CardPicker>("hand");
            picker->RayCamera = Cast<MorvaEngine::Camera>(Engine().AddComponent(Engine().CreateGameObject("camera"), ClassOf<MorvaEngine::Camera>()));
            picker->PickLayer = kLayer;
            for (int32_t i = 0; i < kCards; ++i)
            {
                Ref<game::CardMesh> mesh = MakeCard(atlas);
                Ref<CardItem> card = AddScriptTo<CardItem>(mesh->get_gameObject());
                card->Mesh = mesh;
                card->Index = i;
                // Each card starts at height 0, so Height later reads the lift directly.
                mesh->get_transform()->set_position(Vector3((float)i, 0.0f, 0.0f));
                // Added in card order, because RowRaycast uses the position in s_Colliders as the
                // card number. The native vector holds GC handles, which TearDown has to free.
                s_Colliders.push_back(QuoraxGCHandleNew(Engine().AddComponent(mesh->get_gameObject(), ClassOf<MorvaEngine::Collider>()).GetObject(), false));
                picker->AddCard(card);
            }
            CardPicker::Changed = CardPicker::ChangedCallback::Create([](int32_t phase, Ref<CardPicker::CardList> selected, Ref<CardPicker::CardList>) {
                Step step { phase, {} };
                for (int32_t i = 0; i < selected->get_Count(); ++i)
                    step.selected.push_back(selected->get_Item(i)->Index);
                s_Steps.push_back(step);
            });
        }
        void TearDown() override
        {
            // Changed and Current are static, so they are reset here or the next test would
            // inherit them.
            CardPicker::Changed = nullptr;
            CardPicker::Current = nullptr;
            Engine().Reinstall(kRaycast);
            // The handles are freed before the vector is cleared; clearing alone would drop the
            // numbers and leave the handles allocated.
            for (QuoraxGCHandle h : s_Colliders)
                QuoraxGCHandleFree(h);
            s_Colliders.clear();
            s_Masks.clear();
            s_Steps.clear();
            MorvaEngine::EventSystems::EventSystem::set_current(nullptr);
            CardRigTest::TearDown();
        }

        // One frame with the pointer at (x, y): pressed, held or released.
        enum Button
        {
            kUp,
            kPress,
            kHold,
            kRelease,
        };
        void Frame(Button button, float x, float y = 50.0f)
        {
            // All three sets are emptied on each call, so a press or a release lasts exactly one
            // frame.
            Engine().keysDown.reset();
            Engine().keysUp.reset();
            Engine().keysHeld.reset();
            if (button == kPress)
                Engine().keysDown.set(kPrimaryButton);
            // The button counts as held in the frame it goes down as well.
            if (button == kPress || button == kHold)
                Engine().keysHeld.set(kPrimaryButton);
            if (button == kRelease)
                Engine().keysUp.set(kPrimaryButton);
            Engine().mousePosition[0] = x;
            Engine().mousePosition[1] = y;
            picker->Update();
        }
        // The middle of the card's ten-unit strip: card 3 is at x = 35.
        static float OnCard(int32_t i) { return 10.0f * (float)i + 5.0f; }
        // The eight cards end at x = 80, so this point is clear of the hand.
        static constexpr float kOffHand = 200.0f;

        // A press on card first, held to last, released there.
        void Drag(int32_t first, int32_t last)
        {
            // The pointer jumps straight from the first card to the last, so the cards in between
            // are selected only if the picker fills the range.
            Frame(kPress, OnCard(first));
            Frame(kHold, OnCard(last));
            Frame(kRelease, OnCard(last));
        }
        std::vector<int32_t> Raised()
        {
            std::vector<int32_t> raised;
            for (int32_t i = 0; i < kCards; ++i)
                if (Card(i)->get_IsRaised())
                    raised.push_back(i);
            return raised;
        }
        // Goes through picker->All, so it works only while the picker still has its cards.
        Ref<CardItem> Card(int32_t i) { return picker->All->get_Item(i); }
        float Height(int32_t i) { return Card(i)->Mesh->get_transform()->get_position().y; }
        // Reads the first vertex only.
        Color ColourOf(int32_t i) { return ColoursOf(MeshOf(Card(i)->Mesh))[0]; }

        Ref<CardPicker> picker;
    };

    TEST_F(CardPickerTest, ADragAcrossTheHandFlipsTheRange)
    {
        Frame(kPress, OnCard(3));
        EXPECT_TRUE(picker->get_IsDragging());
        Frame(kHold, OnCard(5));
        Frame(kHold, OnCard(6));
        // The range is tinted while held, the others white.
        EXPECT_TRUE(ColourOf(6) == Color(0.71f, 0.71f, 0.71f, 1.0f));
        EXPECT_TRUE(ColourOf(3) == Color(0.71f, 0.71f, 0.71f, 1.0f));
        EXPECT_TRUE(ColourOf(2) == Color::get_white());
        Frame(kRelease, OnCard(6));

        EXPECT_EQ((std::vector<int32_t> { 3, 4, 5, 6 }), Raised());
        for (int32_t i = 0; i < kCards; ++i)
            EXPECT_FLOAT_EQ(i >= 3 && i <= 6 ? 2.0f : 0.0f, Height(i)) << i;
        // Two callbacks for four frames: one for the press and one for the release. The hold
        // frames change the tint but report nothing.
        ASSERT_EQ(2u, s_Steps.size());
        EXPECT_EQ(CardPicker::kDragBegan, s_Steps[0].phase);
        EXPECT_EQ(CardPicker::kDragEnded, s_Steps[1].phase);
        EXPECT_EQ((std::vector<int32_t> { 3, 4, 5, 6 }), s_Steps[1].selected);
        EXPECT_FALSE(picker->get_IsDragging());
        EXPECT_TRUE(ColourOf(4) == Color::get_white());
        for (int32_t mask : s_Masks)
            EXPECT_EQ(1 << kLayer, mask);
    }

    TEST_F(CardPickerTest, TheRangeRunsEitherWay)
    {
        // The drag starts at the higher card, so the picker has to order the two ends itself.
        Drag(6, 2);
        EXPECT_EQ((std::vector<int32_t> { 2, 3, 4, 5, 6 }), Raised());
    }

    TEST_F(CardPickerTest, AReleaseOffTheHandCancels)
    {
        Frame(kPress, OnCard(3));
        Frame(kHold, kOffHand);  // the range shrinks to the start card
        EXPECT_TRUE(ColourOf(3) == CardPicker::SelectionTint());
        EXPECT_TRUE(ColourOf(4) == Color::get_white());
        Frame(kRelease, kOffHand);
        EXPECT_TRUE(Raised().empty());
        ASSERT_EQ(2u, s_Steps.size());
        // A cancelled drag still reports its end, with an empty selection, so a listener can rely
        // on each begin being followed by an end here.
        EXPECT_EQ(CardPicker::kDragEnded, s_Steps[1].phase);
        EXPECT_TRUE(s_Steps[1].selected.empty());
    }

    TEST_F(CardPickerTest, APressOffTheHandOrOverUiDoesNothing)
    {
        // The picker can only notice the UI with a current event system and an enabled raycaster,
        // so both are set up before the first press.
        Ref<MorvaEngine::EventSystems::EventSystem> system = AddScript<MorvaEngine::EventSystems::EventSystem>("EventSystem");
        MorvaEngine::EventSystems::EventSystem::set_current(system);
        AddScript<picker_test::TopRaycaster>("Canvas")->Enable();

        Frame(kPress, kOffHand);
        Frame(kRelease, kOffHand);
        Frame(kPress, OnCard(2), 600.0f);  // over UI
        EXPECT_FALSE(picker->get_IsDragging());
        EXPECT_TRUE(s_Steps.empty());
        // The press over UI is turned away before any raycast, and a release without a drag does
        // not pick either.
        EXPECT_EQ(1u, s_Masks.size());  // only the press off the hand picked

        // A release over UI leaves the drag running until a later release.
        Frame(kPress, OnCard(2));
        Frame(kRelease, OnCard(2), 600.0f);
        EXPECT_TRUE(picker->get_IsDragging());
        Frame(kUp, OnCard(4));  // not released this frame: nothing ends
        EXPECT_TRUE(picker->get_IsDragging());
        Frame(kRelease, OnCard(2));
        // Only card 2 is raised: the frame over card 4 had the button up and left no trace in the
        // result.
        EXPECT_EQ((std::vector<int32_t> { 2 }), Raised());
    }

    TEST_F(CardPickerTest, PickingARaisedCardAgainLowersItAndResetLowersTheRaised)
    {
        Drag(1, 3);
        Drag(3, 4);
        // The first drag raises 1, 2 and 3. The second covers 3 and 4 and flips both, so 3 goes
        // down and 4 comes up.
        EXPECT_EQ((std::vector<int32_t> { 1, 2, 4 }), Raised());
        EXPECT_FLOAT_EQ(0.0f, Height(3));
        EXPECT_FLOAT_EQ(2.0f, Height(4));

        picker->ResetSelection();
        EXPECT_TRUE(Raised().empty());
        for (int32_t i = 0; i < kCards; ++i)
            EXPECT_FLOAT_EQ(0.0f, Height(i)) << i;
        EXPECT_EQ(0, picker->Selected->get_Count());

        // Raise lifts without looking at the state.
        picker->Raise(Card(0));
        picker->Raise(Card(0));
        // Each Raise adds the pick height of 2 to the current position, so two calls give 4. A
        // caller has to check get_IsRaised first to avoid lifting a card twice.
        EXPECT_FLOAT_EQ(4.0f, Height(0));
    }

    TEST_F(CardPickerTest, CallerDrivenStepsAndBlockedCalls)
    {
        // The first argument says whether the call is blocked: with true it changes nothing, here
        // and in DragTo and EndAt.
        picker->BeginAt(true, 1);
        EXPECT_FALSE(picker->get_IsDragging());
        picker->BeginAt(false, 1);
        picker->DragTo(true, 5);
        // Still empty after an accepted BeginAt, so beginning a drag selects nothing by itself.
        EXPECT_EQ(0, picker->Selected->get_Count());
        picker->DragTo(false, 2);
        EXPECT_EQ(2, picker->Selected->get_Count());
        picker->EndAt(true, 2);
        // A blocked end leaves the drag open, and it takes the unblocked call to raise the cards.
        EXPECT_TRUE(picker->get_IsDragging());
        picker->EndAt(false, 2);
        EXPECT_EQ((std::vector<int32_t> { 1, 2 }), Raised());
    }

    TEST_F(CardPickerTest, TheNewestPickerIsCurrentAndEmptiesTheOld)
    {
        picker->MakeCurrent();
        Ref<CardPicker> next = AddScript<CardPicker>("next hand");
        // -1 marks that no drag has a start card yet; 0 would be a real card.
        EXPECT_EQ(-1, next->DragStart);
        EXPECT_FLOAT_EQ(2.0f, next->PickHeight);
        next->MakeCurrent();
        EXPECT_EQ(next.GetObject(), CardPicker::Current.GetObject());
        // Making another picker current empties the old one's card list, so the old picker must
        // not be asked for its cards afterwards.
        EXPECT_EQ(0, picker->All->get_Count());
    }
}

}  // namespace card_picker_tests
