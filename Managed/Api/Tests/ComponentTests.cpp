// Components and game objects against the fake engine: the flags each lookup passes to the
// engine's component query, the generic forms' conversions, construction, messages, tags,
// layers and activity.
#include "Managed/Api/Tests/ApiTestSupport.h"

#include "Managed/Api/Core/MorvaException.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace component_tests
{

using namespace api_test;
using namespace MorvaEngine;
using fake_engine::ComponentQuery;

namespace
{
    // Scripts of a game, as the engine would find them on objects.
    class Seat : public ManagedBehaviour
    {
        QUORAX_CLASS(Seat, "", "Seat", ManagedBehaviour)
    };

    // A DealerSeat is also a Seat, so adding one to the table gives searches for Seat a second
    // match that is not exactly the searched class.
    class DealerSeat final : public Seat
    {
        QUORAX_CLASS(DealerSeat, "", "DealerSeat", Seat)
    };

    // Derives from Behaviour and not from Seat, so a search for either class never matches the
    // other. The tests use it as the component that is absent, and as the one whose enabled flag
    // they switch.
    class Chip final : public Behaviour
    {
        QUORAX_CLASS(Chip, "", "Chip", Behaviour)
    };

    // Gives each test a root object "Table" that already carries one Seat. Counts in the tests
    // build on this: the transform and the seat are there before a test adds anything.
    class ComponentTest : public ApiTest
    {
    protected:
        void SetUp() override
        {
            // The base set-up comes first because the next two lines already work through
            // Engine().
            ApiTest::SetUp();
            table = Engine().CreateGameObject("Table");
            seat = Engine().AddComponent(table, ClassOf<Seat>());
        }
        Ref<GameObject> table;
        Ref<Component> seat;
    };

    // Builds an expected query from six positional bools, so their order matters: single,
    // recursive, includeInactive, upwards, typed, list. The searched type is not set here, since
    // every row searches for Seat and the test compares that class directly.
    ComponentQuery Flags(const char* call, bool single, bool recursive, bool includeInactive, bool upwards, bool typed, bool list)
    {
        ComponentQuery q;
        q.call = call;
        q.single = single;
        q.recursive = recursive;
        q.includeInactive = includeInactive;
        q.upwards = upwards;
        q.typed = typed;
        q.list = list;
        return q;
    }

    // One row of the lookup table: a call to make and the query the engine should then have
    // received. The lookup is a plain function pointer, so its lambda cannot capture anything; the
    // object and the component come in as arguments, and each row uses the one it tests.
    struct LookupCase
    {
        // Becomes the last part of the test's name, so it must be unique in the table and made of
        // letters, digits or underscores, as GoogleTest requires.
        const char* name;
        void (*lookup)(Ref<GameObject> go, Ref<Component> component);
        ComponentQuery expected;
    };

    // The names under which the fake records each engine call. Most lookups made on a Component
    // are expected under a GameObject name, because they end in the same engine call as the
    // object's own method. The list form of GetComponents and the generic GetComponent are the
    // ones with an entry under Component.
    constexpr const char* kGetComponent = "MorvaEngine.GameObject::GetComponent";
    constexpr const char* kInChildren = "MorvaEngine.GameObject::GetComponentInChildren";
    constexpr const char* kInParent = "MorvaEngine.GameObject::GetComponentInParent";
    constexpr const char* kInternal = "MorvaEngine.GameObject::GetComponentsInternal";
    constexpr const char* kForList = "MorvaEngine.Component::GetComponentsForListInternal";
    constexpr const char* kGameObjectFastPath = "MorvaEngine.GameObject::GetComponentFastPath";
    constexpr const char* kComponentFastPath = "MorvaEngine.Component::GetComponentFastPath";

    // These helpers run inside the lambdas, so type objects and lists are asked for while a test
    // runs and not while the static table below is being built.
    Ref<System::Type> SeatType() { return TypeOf<Seat>(); }
    Ref<ListOf<Component>> ComponentList() { return New<ListOf<Component>>(); }
    Ref<ListOf<Seat>> SeatList() { return New<ListOf<Seat>>(); }

    // The rows follow a pattern. Lookups on the object itself pass recursive false and
    // includeInactive true; the child and parent forms pass recursive true and leave inactive
    // objects out unless the caller asks for them. Only the parent forms set upwards. For arrays,
    // typed tells the generic form (true) from the Type form (false). With a list, typed is true
    // for the child and parent searches but false for plain GetComponents.
    const LookupCase kLookups[] = {
        { "GameObjectGetComponent", [](Ref<GameObject> go, Ref<Component>) { go->GetComponent(SeatType()); },
          Flags(kGetComponent, true, false, true, false, true, false) },
        { "ComponentGetComponent", [](Ref<GameObject>, Ref<Component> c) { c->GetComponent(SeatType()); },
          Flags(kGetComponent, true, false, true, false, true, false) },
        { "GameObjectInChildrenInactive", [](Ref<GameObject> go, Ref<Component>) { go->GetComponentInChildren(SeatType(), true); },
          Flags(kInChildren, true, true, true, false, true, false) },
        { "ComponentInChildren", [](Ref<GameObject>, Ref<Component> c) { c->GetComponentInChildren(SeatType()); },
          Flags(kInChildren, true, true, false, false, true, false) },
        { "ComponentInChildrenInactive", [](Ref<GameObject>, Ref<Component> c) { c->GetComponentInChildren(SeatType(), true); },
          Flags(kInChildren, true, true, true, false, true, false) },
        { "GameObjectInParent", [](Ref<GameObject> go, Ref<Component>) { go->GetComponentInParent(SeatType()); },
          Flags(kInParent, true, true, false, true, true, false) },
        { "ComponentInParent", [](Ref<GameObject>, Ref<Component> c) { c->GetComponentInParent(SeatType()); },
          Flags(kInParent, true, true, false, true, true, false) },
        { "GameObjectGetComponents", [](Ref<GameObject> go, Ref<Component>) { go->GetComponents(SeatType()); },
          Flags(kInternal, false, false, true, false, false, false) },
        { "ComponentGetComponents", [](Ref<GameObject>, Ref<Component> c) { c->GetComponents(SeatType()); },
          Flags(kInternal, false, false, true, false, false, false) },
        { "GameObjectComponentsInChildren", [](Ref<GameObject> go, Ref<Component>) { go->GetComponentsInChildren(SeatType(), false); },
          Flags(kInternal, false, true, false, false, false, false) },
        { "ComponentComponentsInChildren", [](Ref<GameObject>, Ref<Component> c) { c->GetComponentsInChildren(SeatType()); },
          Flags(kInternal, false, true, false, false, false, false) },
        { "ComponentComponentsInChildrenInactive", [](Ref<GameObject>, Ref<Component> c) { c->GetComponentsInChildren(SeatType(), true); },
          Flags(kInternal, false, true, true, false, false, false) },
        { "GameObjectComponentsInParentInactive", [](Ref<GameObject> go, Ref<Component>) { go->GetComponentsInParent(SeatType(), true); },
          Flags(kInternal, false, true, true, true, false, false) },
        { "ComponentComponentsInParent", [](Ref<GameObject>, Ref<Component> c) { c->GetComponentsInParent(SeatType()); },
          Flags(kInternal, false, true, false, true, false, false) },
        { "ComponentComponentsForList", [](Ref<GameObject>, Ref<Component> c) { c->GetComponents(SeatType(), ComponentList()); },
          Flags(kForList, false, false, true, false, false, true) },
        // The generic forms.
        { "GenericGameObjectGetComponent", [](Ref<GameObject> go, Ref<Component>) { go->GetComponent<Seat>(); },
          Flags(kGameObjectFastPath, true, false, true, false, true, false) },
        { "GenericComponentGetComponent", [](Ref<GameObject>, Ref<Component> c) { c->GetComponent<Seat>(); },
          Flags(kComponentFastPath, true, false, true, false, true, false) },
        { "GenericInChildren", [](Ref<GameObject> go, Ref<Component>) { go->GetComponentInChildren<Seat>(); },
          Flags(kInChildren, true, true, false, false, true, false) },
        { "GenericComponentInParent", [](Ref<GameObject>, Ref<Component> c) { c->GetComponentInParent<Seat>(); },
          Flags(kInParent, true, true, false, true, true, false) },
        { "GenericGetComponents", [](Ref<GameObject> go, Ref<Component>) { go->GetComponents<Seat>(); },
          Flags(kInternal, false, false, true, false, true, false) },
        { "GenericGetComponentsList", [](Ref<GameObject> go, Ref<Component>) { go->GetComponents<Seat>(SeatList()); },
          Flags(kInternal, false, false, true, false, false, true) },
        { "GenericComponentsInChildrenList", [](Ref<GameObject> go, Ref<Component>) { go->GetComponentsInChildren<Seat>(true, SeatList()); },
          Flags(kInternal, false, true, true, false, true, true) },
        { "GenericComponentsInParent", [](Ref<GameObject>, Ref<Component> c) { c->GetComponentsInParent<Seat>(); },
          Flags(kInternal, false, true, false, true, true, false) },
        { "GenericComponentsInParentList", [](Ref<GameObject>, Ref<Component> c) { c->GetComponentsInParent<Seat>(true, SeatList()); },
          Flags(kInternal, false, true, true, true, true, true) },
        { "GenericComponentGetComponentsList", [](Ref<GameObject>, Ref<Component> c) { c->GetComponents<Seat>(SeatList()); },
          Flags(kForList, false, false, true, false, false, true) },
    };

    // Builds on ApiTest and not on ComponentTest, so the engine holds no seat from a fixture and
    // the test makes its own object.
    class LookupFlags : public ApiTest, public ::testing::WithParamInterface<LookupCase>
    {
    };
}

// Runs one lookup and compares the recorded query with the row field by field. What the lookup
// returns is not looked at here; the tests further down check results.
TEST_P(LookupFlags, PassesTheTableFlags)
{
    const LookupCase& c = GetParam();
    Ref<GameObject> go = Engine().CreateGameObject("Table");
    // The component is a Chip although every row searches for Seat. It only serves as a receiver
    // for the rows that call through a Component, and the flags are recorded whether or not
    // anything matches.
    Ref<Component> component = Engine().AddComponent(go, ClassOf<Chip>());
    c.lookup(go, component);
    // One lookup must be exactly one engine query, so a wrapper that asked twice fails here. The
    // count also stops the test before index 0 is read from an empty vector.
    ASSERT_EQ(1u, Engine().queries.size());
    const ComponentQuery& q = Engine().queries[0];
    EXPECT_EQ(c.expected.call, q.call);
    // The Type argument and the template argument must both arrive at the engine as the class
    // Seat.
    EXPECT_EQ(ClassOf<Seat>(), q.type);
    EXPECT_EQ(c.expected.single, q.single);
    EXPECT_EQ(c.expected.recursive, q.recursive);
    EXPECT_EQ(c.expected.includeInactive, q.includeInactive);
    EXPECT_EQ(c.expected.upwards, q.upwards);
    EXPECT_EQ(c.expected.typed, q.typed);
    EXPECT_EQ(c.expected.list, q.list);
}

// Makes one test per row, with the row's name as suffix, for example
// Components/LookupFlags.PassesTheTableFlags/ComponentInChildren. A failure therefore names the
// overload that passed a wrong flag.
INSTANTIATE_TEST_SUITE_P(Components, LookupFlags, ::testing::ValuesIn(kLookups),
                         [](const ::testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.name); });

// Shows what the typed flag means for the caller: the same two components come back in arrays with
// different element classes.
TEST_F(ComponentTest, GetComponentsIsAnArrayOfComponentForANarrowerType)
{
    // Now two components match Seat: the fixture's own and the DealerSeat through its base class.
    Engine().AddComponent(table, ClassOf<DealerSeat>());
    Ref<ArrayOf<Component>> found = table->GetComponents(TypeOf<Seat>());
    ASSERT_EQ(2, found->get_Length());
    // The search was for Seat, yet the array's element class is Component. A cast of this array to
    // an array of Seat must therefore not be expected to work; the elements would have to be
    // converted one by one.
    EXPECT_EQ(ClassOf<Component>(), QuoraxClassGetElementClass(QuoraxObjectGetClass(found.GetObject())));
    // Results come in the order the components were added, so the fixture's seat is first.
    EXPECT_TRUE(ReferenceEquals(seat, found->at(0)));
    // The typed generic form asks for an array of the search type and casts to it.
    Ref<ArrayOf<Seat>> seats = table->GetComponents<Seat>();
    ASSERT_EQ(2, seats->get_Length());
    EXPECT_EQ(ClassOf<Seat>(), QuoraxClassGetElementClass(QuoraxObjectGetClass(seats.GetObject())));
}

// Covers the two list forms called on a component. The caller makes the list and the engine fills
// it, so the results are read from the argument and not from a return value.
TEST_F(ComponentTest, ListFormsFillTheList)
{
    Engine().AddComponent(table, ClassOf<DealerSeat>());
    Ref<ListOf<Seat>> seats = New<ListOf<Seat>>();
    seat->GetComponents<Seat>(seats);
    ASSERT_EQ(2, seats->get_Count());
    EXPECT_TRUE(ReferenceEquals(seat, seats->get_Item(0)));
    Ref<ListOf<Component>> components = New<ListOf<Component>>();
    // Searching for the base class Component matches everything on the object, including the
    // transform that no test added by hand.
    seat->GetComponents(TypeOf<Component>(), components);
    EXPECT_EQ(3, components->get_Count()) << "the transform and both seats";
}

// The search starts at the table, which stays active; only the child holding the chip is switched
// off. That makes the inactive flag the single difference between the first pair of lookups and
// the second.
TEST_F(ComponentTest, InChildrenSkipsInactiveChildrenUnlessAsked)
{
    Ref<GameObject> child = Engine().CreateGameObject("Hand", table);
    Ref<Component> chip = Engine().AddComponent(child, ClassOf<Chip>());
    child->SetActive(false);
    EXPECT_TRUE(seat->GetComponentInChildren(TypeOf<Chip>()) == nullptr);
    // Without a match the array form answers an array of length 0, where the single form above
    // answers null. The length can be read without a null check.
    EXPECT_EQ(0, seat->GetComponentsInChildren(TypeOf<Chip>())->get_Length());
    EXPECT_TRUE(ReferenceEquals(chip, seat->GetComponentInChildren(TypeOf<Chip>(), true)));
    EXPECT_EQ(1, seat->GetComponentsInChildren(TypeOf<Chip>(), true)->get_Length());
}

// Covers the upward search from a chip on a child to the seat on its parent. The single forms go
// without an inactive flag, so switching the parent off hides its seat from them.
TEST_F(ComponentTest, InParentNeverIncludesInactiveParents)
{
    Ref<GameObject> child = Engine().CreateGameObject("Hand", table);
    Ref<Component> chip = Engine().AddComponent(child, ClassOf<Chip>());
    EXPECT_TRUE(ReferenceEquals(seat, chip->GetComponentInParent(TypeOf<Seat>())));
    EXPECT_TRUE(ReferenceEquals(seat, chip->GetComponentInParent<Seat>()));
    // Switching the table off also makes the child inactive in the hierarchy, so now both objects
    // on the upward path are inactive.
    table->SetActive(false);
    EXPECT_TRUE(chip->GetComponentInParent(TypeOf<Seat>()) == nullptr);
    // The array form does take the flag, and with true it still finds the one seat on the inactive
    // table.
    EXPECT_EQ(1, chip->GetComponentsInParent(TypeOf<Seat>(), true)->get_Length());
}

// The generic forms convert the engine's answer to the requested class. Both a missing component
// and one of another class must come out as a null reference, so callers need only one check.
TEST_F(ComponentTest, GenericFormsAnswerNullWhenAbsentOrOfAnotherClass)
{
    Ref<Chip> none = table->GetComponent<Chip>();
    EXPECT_EQ(nullptr, none.Get());
    Ref<Seat> found = seat->GetComponent<Seat>();
    EXPECT_TRUE(ReferenceEquals(seat, found));
    Ref<Chip> added = table->AddComponent<Chip>();
    // The lookup after the add answers the same managed object that AddComponent returned, not a
    // second wrapper for the same component.
    EXPECT_TRUE(ReferenceEquals(added, table->GetComponent<Chip>()));

    // The engine answering a component of another class: null, no cast error.
    Ref<GameObject> other = Engine().CreateGameObject("Other");
    // From here the fake answers a Chip whatever class is asked for, which is how a mismatch
    // between request and answer is produced.
    Engine().addedComponentClass = ClassOf<Chip>();
    // The null comes from the conversion and not from a failed add: the next line finds the Chip
    // on the object.
    EXPECT_EQ(nullptr, other->AddComponent<Seat>().Get());
    EXPECT_TRUE(other->GetComponent<Chip>() != nullptr) << "the engine's answer was made";
}

// Here the test still holds its reference to the table, but the engine's object behind it is gone.
// The generic lookup must turn that into a managed exception that a script can catch.
TEST_F(ComponentTest, FastPathOnADestroyedReceiverRaisesWithAnEmptyMessage)
{
    Engine().Destroy(table);
    EXPECT_EQ("", RaisedMessage<System::NullReferenceException>([&] { table->GetComponent<Seat>(); }));
}

// Covers the constructor without arguments and the one with a name and component types. The first
// must supply the default name, and an object has its transform as soon as it is constructed.
TEST_F(ComponentTest, ConstructorsNameAndAddInOrder)
{
    Ref<GameObject> plain = New<GameObject>();
    EXPECT_EQ("New Game Object", Utf8(plain->get_name()));
    EXPECT_TRUE(plain->get_transform() != nullptr);

    Ref<ArrayOf<System::Type>> types = ArrayOf<System::Type>::New(2);
    types->at(0) = TypeOf<Seat>();
    types->at(1) = TypeOf<Chip>();
    Ref<GameObject> go = New<GameObject>(QUORAX_STR("Pot"), types);
    EXPECT_EQ("Pot", Utf8(go->get_name()));
    // Only the two types from the array are recorded. The transform does not count, and neither
    // does the seat the fixture added through the engine directly.
    ASSERT_EQ(2u, Engine().addedTypes.size());
    EXPECT_EQ(ClassOf<Seat>(), Engine().addedTypes[0]);
    EXPECT_EQ(ClassOf<Chip>(), Engine().addedTypes[1]);
    EXPECT_TRUE(go->GetComponent<Chip>() != nullptr);
}

// Pins the order inside the constructor: the object is created and named first and the type array
// is read afterwards. A null array therefore raises, but leaves a named object without extra
// components behind.
TEST_F(ComponentTest, ANullTypeArrayRaisesAfterTheObjectExists)
{
    Raised<System::NullReferenceException>([] { New<GameObject>(QUORAX_STR("Orphan"), Ref<ArrayOf<System::Type>>()); });
    // Find reaches the object although the constructor raised and the caller never got a reference
    // to it.
    EXPECT_TRUE(GameObject::Find(QUORAX_STR("Orphan")) != nullptr);
    EXPECT_TRUE(Engine().addedTypes.empty());
}

namespace
{
    // One row of the message table: the overload to call and what the engine should receive once
    // the left out arguments are filled in. As in LookupCase, the lambda must not capture, so the
    // value is handed in.
    struct MessageCase
    {
        const char* name;
        void (*send)(Ref<Component> c, Ref<GameObject> go, Ref<System::Object> value);
        const char* call;
        bool passesValue;
        // The option as the number the engine receives: 0 where the overload has no option
        // argument, 1 where the row passes ReceiverOptional.
        int32_t options;
    };

    // The rows with a name and an option guard the choice of overload. They expect no value and
    // options 1; if the option were taken for the message value, the engine would see a value and
    // options 0 instead.
    const MessageCase kMessages[] = {
        { "SendMessageName", [](Ref<Component> c, Ref<GameObject>, Ref<System::Object>) { c->SendMessage(QUORAX_STR("Deal")); },
          "Component.SendMessage", false, 0 },
        { "SendMessageValue", [](Ref<Component> c, Ref<GameObject>, Ref<System::Object> v) { c->SendMessage(QUORAX_STR("Deal"), v); },
          "Component.SendMessage", true, 0 },
        { "SendMessageOptions",
          [](Ref<Component> c, Ref<GameObject>, Ref<System::Object>) { c->SendMessage(QUORAX_STR("Deal"), SendMessageOptions::ReceiverOptional); },
          "Component.SendMessage", false, 1 },
        { "SendMessageAll",
          [](Ref<Component> c, Ref<GameObject>, Ref<System::Object> v) { c->SendMessage(QUORAX_STR("Deal"), v, SendMessageOptions::ReceiverOptional); },
          "Component.SendMessage", true, 1 },
        { "UpwardsName", [](Ref<Component> c, Ref<GameObject>, Ref<System::Object>) { c->SendMessageUpwards(QUORAX_STR("Deal")); },
          "Component.SendMessageUpwards", false, 0 },
        { "UpwardsValue", [](Ref<Component> c, Ref<GameObject>, Ref<System::Object> v) { c->SendMessageUpwards(QUORAX_STR("Deal"), v); },
          "Component.SendMessageUpwards", true, 0 },
        { "UpwardsOptions",
          [](Ref<Component> c, Ref<GameObject>, Ref<System::Object>) { c->SendMessageUpwards(QUORAX_STR("Deal"), SendMessageOptions::ReceiverOptional); },
          "Component.SendMessageUpwards", false, 1 },
        { "BroadcastName", [](Ref<Component> c, Ref<GameObject>, Ref<System::Object>) { c->BroadcastMessage(QUORAX_STR("Deal")); },
          "Component.BroadcastMessage", false, 0 },
        { "BroadcastValue", [](Ref<Component> c, Ref<GameObject>, Ref<System::Object> v) { c->BroadcastMessage(QUORAX_STR("Deal"), v); },
          "Component.BroadcastMessage", true, 0 },
        { "BroadcastOptions",
          [](Ref<Component> c, Ref<GameObject>, Ref<System::Object>) { c->BroadcastMessage(QUORAX_STR("Deal"), SendMessageOptions::ReceiverOptional); },
          "Component.BroadcastMessage", false, 1 },
        { "GameObjectSendMessage",
          [](Ref<Component>, Ref<GameObject> go, Ref<System::Object> v) { go->SendMessage(QUORAX_STR("Deal"), v, SendMessageOptions::ReceiverOptional); },
          "GameObject.SendMessage", true, 1 },
    };

    class MessageOverloads : public ApiTest, public ::testing::WithParamInterface<MessageCase>
    {
    };
}

// Sends one message and checks that the arguments the caller left out arrive as a null value and
// option 0.
TEST_P(MessageOverloads, FillInValueAndOptions)
{
    const MessageCase& c = GetParam();
    Ref<GameObject> go = Engine().CreateGameObject("Table");
    Ref<Component> seat = Engine().AddComponent(go, ClassOf<Seat>());
    // A boxed number is an object with its own identity, so the test can check that this very box
    // arrives and not merely an equal 42.
    Ref<System::Object> value = Box(42);
    c.send(seat, go, value);
    ASSERT_EQ(1u, Engine().messages.size());
    const fake_engine::MessageCall& m = Engine().messages[0];
    EXPECT_EQ(c.call, m.call);
    EXPECT_EQ("Deal", m.method);
    EXPECT_EQ(!c.passesValue, m.valueIsNull);
    // The handle is resolved only for rows that pass a value; for the others the null flag above
    // is the whole check.
    if (c.passesValue)
    {
        EXPECT_EQ(value.GetObject(), QuoraxGCHandleGetTarget(m.value));
    }
    EXPECT_EQ(c.options, m.options);
}

INSTANTIATE_TEST_SUITE_P(Components, MessageOverloads, ::testing::ValuesIn(kMessages),
                         [](const ::testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.name); });

// Both routes must end at the same managed objects. A game object answers itself as its
// gameObject, the seat shares the table's transform, and the transform leads back to the table.
TEST_F(ComponentTest, GameObjectAndTransformOfBoth)
{
    EXPECT_TRUE(ReferenceEquals(table, table->get_gameObject()));
    EXPECT_TRUE(ReferenceEquals(table, seat->get_gameObject()));
    Ref<Transform> transform = table->get_transform();
    ASSERT_TRUE(transform != nullptr);
    EXPECT_TRUE(ReferenceEquals(transform, seat->get_transform()));
    EXPECT_TRUE(ReferenceEquals(table, transform->get_gameObject()));
}

// A component has no tag of its own: what is set through the seat is read back from the table, and
// the tag search finds the table.
TEST_F(ComponentTest, TagsReadAndWriteTheGameObjects)
{
    EXPECT_EQ("Untagged", Utf8(seat->get_tag()));
    seat->set_tag(QUORAX_STR("Dealer"));
    EXPECT_EQ("Dealer", Utf8(table->get_tag()));
    EXPECT_TRUE(seat->CompareTag(QUORAX_STR("Dealer")));
    EXPECT_FALSE(seat->CompareTag(QUORAX_STR("Seat")));
    EXPECT_TRUE(ReferenceEquals(table, GameObject::FindWithTag(QUORAX_STR("Dealer"))));
    // "Seat" is a tag the engine knows but no object carries, so the search answers null. An
    // unknown tag raises instead, as "Nobody" does in the next test.
    EXPECT_TRUE(GameObject::FindGameObjectWithTag(QUORAX_STR("Seat")) == nullptr);
}

TEST_F(ComponentTest, TheEnginesTagErrorsReachTheCallerUnchanged)
{
    // Written straight into the native object, so that reading the tag fails on the engine side
    // without a call to set_tag.
    Engine().NativeOf(table)->tag = FakeEngine::kUndefinedTag;
    EXPECT_EQ("GameObject has undefined tag!", RaisedMessage<MorvaException>([&] { seat->get_tag(); }));
    EXPECT_EQ("GameObject has undefined tag!", RaisedMessage<MorvaException>([&] { table->get_tag(); }));
    EXPECT_EQ("Tag: Nobody is not defined.",
              RaisedMessage<MorvaException>([] { GameObject::FindGameObjectWithTag(QUORAX_STR("Nobody")); }));
    // A null tag name raises a different exception class than an undefined tag, so code that
    // catches MorvaException for unknown tags is not certain to catch this one.
    EXPECT_EQ("Tag: tag name is null.", RaisedMessage<System::NullReferenceException>([] { GameObject::FindGameObjectWithTag(nullptr); }));
}

// 32 and -1 are the first values outside the range on either side. Each is logged once, nothing is
// raised, and the layer keeps the 5 set before.
TEST_F(ComponentTest, LayerOutsideTheRangeIsLoggedAndIgnored)
{
    LogCapture log;
    table->set_layer(5);
    EXPECT_EQ(5, table->get_layer());
    table->set_layer(32);
    table->set_layer(-1);
    EXPECT_EQ(5, table->get_layer());
    ASSERT_EQ(2u, log.messages.size());
    EXPECT_EQ("A game object can only be in one layer. The layer needs to be in the range [0...31]", log.messages[0]);
}

// Separates the three states: a behaviour's own enabled flag, an object's own active flag, and
// activity in the hierarchy. isActiveAndEnabled needs both the enabled flag and an object active
// in the hierarchy.
TEST_F(ComponentTest, ActivityAndEnabledFlags)
{
    Ref<GameObject> child = Engine().CreateGameObject("Hand", table);
    Ref<Behaviour> chip = Cast<Behaviour>(Engine().AddComponent(child, ClassOf<Chip>()));
    EXPECT_TRUE(chip->get_isActiveAndEnabled());
    chip->set_enabled(false);
    EXPECT_FALSE(chip->get_enabled());
    EXPECT_FALSE(chip->get_isActiveAndEnabled());
    // Enabled again before the table is switched off, so that the last false can come only from
    // the inactive parent.
    chip->set_enabled(true);
    table->SetActive(false);
    // Switching the parent off leaves the child's own flag true; only its state in the hierarchy
    // changes.
    EXPECT_TRUE(child->get_activeSelf());
    EXPECT_FALSE(child->get_activeInHierarchy());
    EXPECT_FALSE(chip->get_isActiveAndEnabled());
}

TEST_F(ComponentTest, FindFollowsPathsOfActiveObjects)
{
    Ref<GameObject> hand = Engine().CreateGameObject("Hand", table);
    EXPECT_TRUE(ReferenceEquals(hand, GameObject::Find(QUORAX_STR("Table/Hand"))));
    EXPECT_TRUE(ReferenceEquals(table, GameObject::Find(QUORAX_STR("/Table"))));
    EXPECT_TRUE(GameObject::Find(QUORAX_STR("/Hand")) == nullptr) << "a leading slash keeps to objects without a parent";
    EXPECT_TRUE(GameObject::Find(QUORAX_STR("")) == nullptr);
    hand->SetActive(false);
    // The table is still active here, so it is the inactive last step of the path that makes the
    // search fail.
    EXPECT_TRUE(GameObject::Find(QUORAX_STR("Table/Hand")) == nullptr);
}

// The overload that takes a string matches the class name. Chip is an existing class, but the
// table has none, so the answer is null and not an exception.
TEST_F(ComponentTest, GetComponentByName)
{
    EXPECT_TRUE(ReferenceEquals(seat, seat->GetComponent(QUORAX_STR("Seat"))));
    EXPECT_TRUE(seat->GetComponent(QUORAX_STR("Chip")) == nullptr);
}

}  // namespace component_tests
