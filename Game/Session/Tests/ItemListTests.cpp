// The seat-view list: which seats each operation reaches, the silent and the logged index
// checks, and a list without an array.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Session/ItemList.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"

namespace item_list_tests
{

using namespace game_test;

// A seat view that notes the state and data records it is given.
class NotingSeatView : public game::SeatView
{
    QUORAX_CLASS(NotingSeatView, "", "ItemListNotingSeatView", game::SeatView)

public:
    NotingSeatView() {}
    // The base runs first, so the view still takes its real state change, and the value is noted
    // afterwards. Repeated calls add repeated entries, which lets a test tell one call from two.
    void SetState(int32_t value) override
    {
        SeatView::SetState(value);
        states.push_back(value);
    }
    // The base is not called; only the reference is kept. A later call replaces the earlier
    // record, and lastData stays null until a non-null record arrives.
    void SetData(Ref<System::Object> data) override { lastData = data; }

    std::vector<int32_t> states;
    Ref<System::Object> lastData;

protected:
    // Ends the vector before the base finalizer runs, derived part first, as a destructor chain
    // would. A further native container in this class has to be handed over here too.
    void Finalize() override
    {
        game_test::EndMembers(states);
        SeatView::Finalize();
    }
};

}  // namespace item_list_tests

QUORAX_REGISTER(item_list_tests::NotingSeatView, "ItemListTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace item_list_tests
{

namespace
{
    class ItemListTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            list = AddScript<game::ItemList>("Seats");
        }
        // Fills the list and views in step, so views[i] and list->items->at(i) are the same seat.
        // Call it once per test: a second call would replace the array but append to views, and
        // the indexes would no longer match.
        void GiveViews(int32_t count)
        {
            list->items = Array<Ref<game::SeatView>>::New(count);
            for (int32_t i = 0; i < count; ++i)
            {
                Ref<NotingSeatView> view = AddScript<NotingSeatView>("Seat");
                view->objects = Array<Ref<MorvaEngine::GameObject>>::New(2);
                view->objects->at(0) = Engine().CreateGameObject("Shown");
                view->objects->at(1) = Engine().CreateGameObject("Other");
                views.push_back(view);
                list->items->at(i) = view;
            }
        }

        Ref<game::ItemList> list;
        // Holds the noting type, so tests read states and lastData without a cast, and can still
        // reach a view after its slot in the list has been set to null.
        std::vector<Ref<NotingSeatView>> views;
    };

    // Builds the exact log text for an index; for -1 it is kIndexWarning followed directly by
    // "-1".
    std::string Warning(int32_t index) { return game::ItemList::kIndexWarning + std::to_string(index); }

    TEST_F(ItemListTest, WithoutAnArrayNothingHappensButTheAnimWarning)
    {
        EXPECT_EQ(list->get_Count(), 0);
        list->ForEachSetState(2);
        list->ShowAll(false);
        list->SetItemData(0, New<System::Object>());
        GameLogCapture log;
        // With no array even index 0 is out of range, so the middle case must warn just like the
        // two outer ones.
        for (int32_t index : { -1, 0, 2 })
        {
            list->SetAnimInt(index, 5, 1);
            EXPECT_TRUE(log.Contains(Warning(index))) << index;
        }
    }

    TEST_F(ItemListTest, StateAndDataReachTheirSeats)
    {
        GiveViews(3);
        EXPECT_EQ(list->get_Count(), 3);
        list->ForEachSetState(4);
        for (const Ref<NotingSeatView>& v : views)
            EXPECT_EQ(v->states, std::vector<int32_t>{ 4 });

        Ref<System::Object> record = New<System::Object>();
        // For three seats, 3 is one past the end and -1 lies below the start. Both calls must
        // return without raising and without reaching a neighbouring seat.
        list->SetItemData(3, record);
        list->SetItemData(-1, record);
        list->SetItemData(0, Ref<System::Object>());
        for (const Ref<NotingSeatView>& v : views)
            EXPECT_EQ(v->lastData.Get(), nullptr);
        list->SetItemData(1, record);
        EXPECT_EQ(views[1]->lastData.Get(), record.Get());
    }

    TEST_F(ItemListTest, AnimValuesReachTheSeatOrLogTheIndex)
    {
        GiveViews(2);
        // Only seat 1 gets an animator, on a game object of its own, so the call recorded below
        // can only have come through that view's animator field.
        views[1]->animator = Cast<MorvaEngine::Animator>(Engine().AddComponent(Engine().CreateGameObject("Figure"), ClassOf<MorvaEngine::Animator>()));
        GameLogCapture log;
        list->SetAnimInt(1, 7, 3);
        EXPECT_EQ("<Animator>, 7, 3", fake_engine::Recorder().Last("MorvaEngine.Animator::SetIntegerID(System.Int32,System.Int32)")->args);
        // Checked before the two bad indexes are tried, because the capture keeps collecting and
        // would contain the warning afterwards.
        EXPECT_FALSE(log.Contains(game::ItemList::kIndexWarning));
        list->SetAnimInt(2, 7, 3);
        list->SetAnimInt(-1, 7, 3);
        EXPECT_TRUE(log.Contains(Warning(2)));
        EXPECT_TRUE(log.Contains(Warning(-1)));
    }

    TEST_F(ItemListTest, ShowAllSetsEachSeatsFirstObject)
    {
        GiveViews(3);
        list->ShowAll(false);
        // ShowAll switches objects[0] alone. The second object and the seat's own game object must
        // stay active, so hiding a seat does not deactivate the view itself.
        for (const Ref<NotingSeatView>& v : views)
        {
            EXPECT_FALSE(v->objects->at(0)->get_activeSelf());
            EXPECT_TRUE(v->objects->at(1)->get_activeSelf());
            EXPECT_TRUE(v->get_gameObject()->get_activeSelf());
        }
        list->SetItemActive(1, true);
        EXPECT_TRUE(views[1]->objects->at(0)->get_activeSelf());
    }

    // Seat indexes come from the server: an index outside, a missing seat view or one
    // without objects is logged and changes nothing.
    TEST_F(ItemListTest, ShowingASeatThatIsNotThereIsLoggedAndChangesNothing)
    {
        GiveViews(4);
        // Everything starts hidden, so a seat shown by mistake in the loop below would be noticed
        // at seat 0, the only one left whole.
        list->ShowAll(false);
        list->items->at(1) = nullptr;
        views[2]->objects = Array<Ref<MorvaEngine::GameObject>>::New(0);
        views[3]->objects = nullptr;
        GameLogCapture log;
        const std::string noObject = game::ItemList::kNoObjectWarning;
        // A null view is logged with the index warning, exactly like an index outside the array. A
        // view that exists but has a null or empty objects array gets the other warning, so the
        // log tells the two apart.
        const struct
        {
            int32_t index;
            std::string line;
        } cases[] = {{3, noObject + "3"}, {2, noObject + "2"}, {1, Warning(1)}, {4, Warning(4)}, {-1, Warning(-1)}};
        for (const auto& c : cases)
        {
            list->SetItemActive(c.index, true);
            EXPECT_TRUE(log.Contains(c.line)) << c.index;
        }
        EXPECT_FALSE(views[0]->objects->at(0)->get_activeSelf()) << "no other seat shown instead";
        list->ShowAll(true);  // every seat still in order is shown; the rest are logged
        EXPECT_TRUE(views[0]->objects->at(0)->get_activeSelf());
    }
}

}  // namespace item_list_tests
