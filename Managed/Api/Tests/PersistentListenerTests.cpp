// Stored listeners: what each mode binds, the method search, the type-name rules, binding
// after deserialization, the serialized fields and the end-to-end path through a toggle
// event.
#include "Managed/Api/Tests/EventTestSupport.h"

namespace persistent_listener_tests
{

using namespace event_test;
using api_test::Raised;
using api_test::Utf8;

// [SECTION] One stored listener on an argument-less event, by mode.
namespace
{
    // Says which component receives the stored call. DestroyedScript is a ListenerScript that is
    // destroyed after the listener is stored and before the event is invoked.
    enum class Target
    {
        Script,
        ObjectTaker,
        DestroyedScript,
    };
    // Says which object goes into the stored object argument. The GameObject and its Transform
    // have different types, so a case can store an object that does not match its type name.
    enum class Value
    {
        None,
        Transform,
        GameObject,
    };
    // One row of the mode table. The trailing defaults describe a listener with no object value
    // and no type name that is on at runtime and binds nothing, so a row for a refused binding can
    // stop after its mode.
    struct ModeCase
    {
        const char* name;
        Target target;
        const char* method;
        // Held as a plain integer so that a row can carry a value without an enumerator, such as
        // the 9 of AnUnknownMode.
        int32_t mode;
        Value value = Value::None;
        const char* typeName = nullptr;
        ListenerState state = ListenerState::OnAtRuntime;
        const char* expected = nullptr;  // null: nothing is bound
    };

    constexpr int32_t Mode(ListenerArgumentMode m) { return (int32_t)m; }
    constexpr int32_t kEventArguments = Mode(ListenerArgumentMode::UseEventArguments);
    constexpr int32_t kNoArgument = Mode(ListenerArgumentMode::NoArgument);
    constexpr int32_t kObject = Mode(ListenerArgumentMode::ObjectArgument);
    constexpr int32_t kInt = Mode(ListenerArgumentMode::IntArgument);
    constexpr int32_t kFloat = Mode(ListenerArgumentMode::FloatArgument);
    constexpr int32_t kString = Mode(ListenerArgumentMode::StringArgument);
    constexpr int32_t kBool = Mode(ListenerArgumentMode::BoolArgument);

    // Every row stores the same four plain values: 7, 2.5, "seat" and true. The recorded argument
    // therefore tells which of them the mode picked. OnCount(7) comes from the int mode, while
    // OnCount(0) comes from the object mode with System.Int32 as type name, where a Transform
    // cannot be passed and the int's default takes its place. In the same way, a GameObject stored
    // under the name of Transform still calls the method, but with null.
    const ModeCase kModeCases[] = {
        { "EventArgumentsOfAnArgumentLessEvent", Target::Script, "OnPong", kEventArguments, Value::None, nullptr, ListenerState::OnAtRuntime, "OnPong()" },
        { "NoArgument", Target::Script, "OnPong", kNoArgument, Value::None, nullptr, ListenerState::On, "OnPong()" },
        { "NoArgumentNonPublic", Target::Script, "OnPing", kNoArgument, Value::None, nullptr, ListenerState::OnAtRuntime, "OnPing()" },
        { "Int", Target::Script, "OnCount", kInt, Value::None, nullptr, ListenerState::OnAtRuntime, "OnCount(7)" },
        { "Float", Target::Script, "OnScale", kFloat, Value::None, nullptr, ListenerState::OnAtRuntime, "OnScale(2.500000)" },
        { "String", Target::Script, "OnText", kString, Value::None, nullptr, ListenerState::OnAtRuntime, "OnText(seat)" },
        { "Bool", Target::Script, "OnToggle", kBool, Value::None, nullptr, ListenerState::OnAtRuntime, "OnToggle(true)" },
        { "ObjectOfTheNamedType", Target::Script, "OnTransform", kObject, Value::Transform, "MorvaEngine.Transform", ListenerState::OnAtRuntime,
          "OnTransform(transform)" },
        { "ObjectWithAnAssemblyQualifiedName", Target::Script, "OnTransform", kObject, Value::Transform,
          "MorvaEngine.Transform, MorvaEngine", ListenerState::OnAtRuntime, "OnTransform(transform)" },
        { "ObjectOfAnotherTypeIsPassedAsNull", Target::Script, "OnTransform", kObject, Value::GameObject, "MorvaEngine.Transform",
          ListenerState::OnAtRuntime, "OnTransform(null)" },
        { "UnknownTypeNameMeansEngineObjects", Target::Script, "OnAnything", kObject, Value::GameObject, "Nope.Missing",
          ListenerState::OnAtRuntime, "OnAnything(Table (MorvaEngine.GameObject))" },
        { "NoTypeNameMeansEngineObjects", Target::Script, "OnComponent", kObject, Value::Transform },
        { "ValueTypeArgumentTypeGetsItsDefault", Target::Script, "OnCount", kObject, Value::Transform, "System.Int32",
          ListenerState::OnAtRuntime, "OnCount(0)" },
        { "IntDoesNotBindAMethodForObjects", Target::Script, "OnAnything", kInt },
        { "FloatDoesNotBindAMethodForObjects", Target::Script, "OnAnything", kFloat },
        { "BoolDoesNotBindAMethodForObjects", Target::Script, "OnAnything", kBool },
        { "TheSearchGoesOnInTheBaseClass", Target::ObjectTaker, "Take", kInt, Value::None, nullptr, ListenerState::OnAtRuntime,
          "NumberBase.Take(7)" },
        { "StaticMethodsAreNeverBound", Target::Script, "OnStatic", kNoArgument },
        { "AnUnknownMethod", Target::Script, "OnNothing", kNoArgument },
        { "AnEmptyMethodName", Target::Script, "", kNoArgument },
        { "ADestroyedTarget", Target::DestroyedScript, "OnPong", kNoArgument },
        { "StateOff", Target::Script, "OnPong", kNoArgument, Value::None, nullptr, ListenerState::Off },
        { "AnUnknownMode", Target::Script, "OnPong", 9 },
    };

    class StoredListenerModes : public EventTest, public ::testing::WithParamInterface<ModeCase>
    {
    };
}

// Runs one row from start to finish: build the target, store a listener on an event without
// arguments, invoke once and compare everything that was recorded. Binding has no result of its
// own to inspect, so the calls are the evidence.
TEST_P(StoredListenerModes, BindWhatTheModeAsks)
{
    const ModeCase& c = GetParam();
    Ref<GameObject> table = Engine().CreateGameObject("Table");
    // DestroyedScript takes the second branch as well. It starts as an ordinary live
    // ListenerScript.
    Ref<MorvaEngine::Object> target = c.target == Target::ObjectTaker ? Engine().AddComponent(table, ClassOf<ObjectTaker>())
                                                                       : Engine().AddComponent(table, ClassOf<ListenerScript>());
    StoredArguments arguments;
    // The casts give both branches of the conditional one common type. Value::None ends in a null
    // reference.
    arguments.object = c.value == Value::Transform ? Ref<MorvaEngine::Object>(table->get_transform())
                                                   : (c.value == Value::GameObject ? Ref<MorvaEngine::Object>(table) : nullptr);
    arguments.objectTypeName = c.typeName;
    // All the plain values are filled in whatever the mode, so a mode that read the wrong one
    // would show up in the recorded text.
    arguments.intValue = 7;
    arguments.floatValue = 2.5f;
    arguments.stringValue = "seat";
    arguments.boolValue = true;
    Ref<MorvaEvent<>> e = New<MorvaEvent<>>();
    Store(e, MakeStoredListener(target, c.method, (ListenerArgumentMode)c.mode, arguments, c.state));
    // Destroying after Store leaves the listener with a handle that was once valid, which is a
    // different case from a target that was null from the start.
    if (c.target == Target::DestroyedScript)
        Engine().Destroy(target);

    e->Invoke();
    // The whole list is compared, so a method called twice or an additional call fails the row
    // just as a missing call does. A null expected value stands for an empty list.
    EXPECT_EQ(c.expected != nullptr ? std::vector<std::string>{ c.expected } : std::vector<std::string>{}, Calls());
}

// The row's name becomes part of the test's name, so names must be unique and made of letters,
// digits or underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(EventTest, StoredListenerModes, ::testing::ValuesIn(kModeCases),
                         [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

// [SECTION] Order, binding and rebinding
TEST_F(EventTest, StoredListenersRunBeforeRuntimeOnesInStoredOrder)
{
    Ref<ListenerScript> script = NewScript();
    Ref<MorvaEvent<>> e = New<MorvaEvent<>>();
    // Added before the stored listeners on purpose: it must still run after them, so the order
    // does not depend on which kind was added first.
    e->AddListener(MorvaAction<>::Create([] { Record("runtime"); }));
    Store(e, MakeStoredListener(script, "OnPong", ListenerArgumentMode::NoArgument));
    Store(e, MakeStoredListener(script, "OnPing", ListenerArgumentMode::NoArgument));
    e->Invoke();
    // Added after the first invocation has bound the stored listeners. The second invocation must
    // keep those in front and put this one at the very end.
    e->AddListener(MorvaAction<>::Create([] { Record("second runtime"); }));
    e->Invoke();
    EXPECT_EQ((std::vector<std::string>{ "OnPong()", "OnPing()", "runtime", "OnPong()", "OnPing()", "runtime", "second runtime" }), Calls());
}

// Binding happens on invocation and its result is kept. OnAfterDeserialize is what makes the event
// discard that result, so a changed listener has no effect until the callback has run.
TEST_F(EventTest, AfterDeserializationTheFirstInvocationBindsTheStoredListenersAgain)
{
    Ref<ListenerScript> script = NewScript();
    Ref<MorvaEvent<>> e = New<MorvaEvent<>>();
    // The reference is kept so that the listener's field can be changed in place while the event
    // still holds it.
    Ref<PersistentListener> listener = MakeStoredListener(script, "OnPong", ListenerArgumentMode::NoArgument);
    Store(e, listener);
    e->Invoke();

    // What is stored changes; the bound call stays until the event is read again.
    SetField(listener, TypeOf<PersistentListener>(), "m_MethodToCall", QUORAX_STR("OnPing"));
    // Records OnPong() a second time, although the field already says OnPing.
    e->Invoke();
    // The serializer calls the interface's method by name once it has read the event.
    const MethodInfo* afterRead = QuoraxClassGetMethodFromName(ClassOf<ISerializationCallbackReceiver>(), "OnAfterDeserialize", 0);
    ASSERT_NE(nullptr, afterRead);
    QuoraxObject* exception = nullptr;
    // The call goes through the interface's method, so the event has to be found as an implementer
    // of that interface. A managed exception comes back through the last argument instead of being
    // thrown.
    QuoraxRuntimeInvoke(afterRead, e.GetObject(), nullptr, &exception);
    ASSERT_EQ(nullptr, exception);
    e->Invoke();
    e->Invoke();
    // After the callback OnPing runs once per invocation and OnPong no longer runs, so binding
    // again replaces the old call and does not add to it.
    EXPECT_EQ((std::vector<std::string>{ "OnPong()", "OnPong()", "OnPing()", "OnPing()" }), Calls());
}

// A method found by name is still refused when its parameter does not suit the event's argument.
// One side being a primitive and the other not is enough to refuse it, and two primitives must
// also be compatible, so an int event does not reach a method that takes bool.
TEST_F(EventTest, EventArgumentListenersBindOneParameterMethodsOfAgreeingPrimitiveness)
{
    Ref<GameObject> table = Engine().CreateGameObject("Table");
    Ref<MorvaEngine::Object> script = Engine().AddComponent(table, ClassOf<ListenerScript>());
    Ref<MorvaEngine::Object> taker = Engine().AddComponent(table, ClassOf<ObjectTaker>());
    Ref<MorvaEvent<int32_t>> numbers = New<MorvaEvent<int32_t>>();
    Store(numbers, MakeStoredListener(script, "OnAnything", ListenerArgumentMode::UseEventArguments));  // object: disagrees
    Store(numbers, MakeStoredListener(script, "OnPair", ListenerArgumentMode::UseEventArguments));      // two parameters
    Store(numbers, MakeStoredListener(script, "OnToggle", ListenerArgumentMode::UseEventArguments));    // bool: not accepted
    Store(numbers, MakeStoredListener(taker, "Take", ListenerArgumentMode::UseEventArguments));         // the base's int
    // Four listeners are stored but one call is expected. The refused ones are skipped without an
    // exception and do not stop the listeners behind them.
    numbers->Invoke(4);
    Ref<MorvaEvent<Ref<System::Object>>> objects = New<MorvaEvent<Ref<System::Object>>>();
    Store(objects, MakeStoredListener(script, "OnAnything", ListenerArgumentMode::UseEventArguments));
    Store(objects, MakeStoredListener(script, "OnCount", ListenerArgumentMode::UseEventArguments));  // int: disagrees
    // The event's type is object, so a string can be passed, and the method that takes an object
    // receives it unchanged.
    objects->Invoke(QUORAX_STR("chip"));
    EXPECT_EQ((std::vector<std::string>{ "NumberBase.Take(4)", "OnAnything(chip)" }), Calls());
}

// A listener that passes the method search can still fail when its delegate is made. That failure
// is raised out of Invoke, and the event must not count itself as bound afterwards.
TEST_F(EventTest, ABindingErrorReachesTheCallerAndTheNextInvocationBindsAfresh)
{
    Ref<ListenerScript> script = NewScript();
    Ref<MorvaEvent<int32_t>> numbers = New<MorvaEvent<int32_t>>();
    // This valid listener comes first, so it has already been bound in the same pass when the next
    // one fails.
    Store(numbers, MakeStoredListener(script, "OnPong", ListenerArgumentMode::NoArgument));
    // A float parameter accepts an int, but no int listener delegate can call it.
    Store(numbers, MakeStoredListener(script, "OnScale", ListenerArgumentMode::UseEventArguments));
    Raised<System::ArgumentException>([&] { numbers->Invoke(1); });
    // Raising again shows that the first failure did not mark the event as bound. Otherwise the
    // second invocation would pass without an error.
    Raised<System::ArgumentException>([&] { numbers->Invoke(2); });

    // Index 1 is the OnScale listener. OnPong stays at index 0.
    StoredListeners(numbers)->RemoveAt(1);
    numbers->Invoke(3);
    // OnPong was bound in both failed passes and again in this one, yet it runs once. Calls from a
    // failed pass must therefore be dropped, and the values 1 and 2 reached no listener because
    // the error came before any call was made.
    EXPECT_EQ((std::vector<std::string>{ "OnPong()" }), Calls()) << "bound once, after the failed passes";
}

// [SECTION] Stored type names
TEST_F(EventTest, StoredTypeNamesKeepOnlyTheirTypeAndAssemblyParts)
{
    // Pairs the text in the stored field with the text that must be left after either
    // serialization callback.
    struct Case
    {
        const char* stored;
        const char* kept;
    };
    // The parts after the assembly name come in different orders, so the cut has to be made at
    // whichever comes first. With Culture ahead of Version, cutting at Version alone would leave
    // ", Culture=neutral" behind. Names without such parts, the empty one included, must come
    // through unchanged.
    const Case cases[] = {
        { "Game.Seat, Assembly-CSharp, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null", "Game.Seat, Assembly-CSharp" },
        { "Game.Seat, Assembly-CSharp, Culture=neutral, Version=1.0.0.0", "Game.Seat, Assembly-CSharp" },
        { "Game.Seat, Assembly-CSharp, PublicKeyToken=0123456789abcdef", "Game.Seat, Assembly-CSharp" },
        { "Game.Seat, Assembly-CSharp", "Game.Seat, Assembly-CSharp" },
        { "Game.Seat", "Game.Seat" },
        { "", "" },
    };
    for (const Case& c : cases)
        for (int serialize = 0; serialize < 2; ++serialize)
        {
            // A new object for each pass, because the callback rewrites the field. Reusing one
            // would hand the second callback a name that is already trimmed.
            Ref<ListenerArguments> arguments = New<ListenerArguments>();
            // Written straight into the field, as a serializer would do, so the callback sees the
            // full text.
            SetField(arguments, TypeOf<ListenerArguments>(), "m_ObjectTypeName", api_test::Str(c.stored));
            if (serialize == 1)
                arguments->OnBeforeSerialize();
            else
                arguments->OnAfterDeserialize();
            EXPECT_EQ(c.kept, Utf8(arguments->get_objectArgumentAssemblyTypeName())) << c.stored;
        }
    Ref<ListenerArguments> unnamed = New<ListenerArguments>();
    unnamed->OnAfterDeserialize();
    // A name that was never set stays null and does not become an empty string. The trimming has
    // to accept null.
    EXPECT_EQ(nullptr, unnamed->get_objectArgumentAssemblyTypeName().Get());
}

// Resolution always yields a type. When the name leads nowhere the answer is MorvaEngine.Object,
// which lets an object listener still bind to a method that takes any engine object.
TEST_F(EventTest, StoredTypeNamesResolveWithTheEngineAssemblyFirstAndFallBackToEngineObjects)
{
    struct Case
    {
        const char* stored;
        const char* resolved;
    };
    // Names without an assembly are found both inside the engine's assembly and outside it, as
    // System.String shows. Naming an assembly narrows the search: ListenerScript resolves alone,
    // but with the assembly Nope it falls back.
    const Case cases[] = {
        { "MorvaEngine.Transform", "MorvaEngine.Transform" },
        { "MorvaEngine.Transform, MorvaEngine, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null", "MorvaEngine.Transform" },
        { "ListenerScript, Assembly-CSharp", "ListenerScript" },
        { "ListenerScript", "ListenerScript" },
        { "System.String", "System.String" },
        { "Nope.Missing", "MorvaEngine.Object" },
        { "ListenerScript, Nope", "MorvaEngine.Object" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.resolved, Utf8(Events::detail::ResolveStoredTypeName(api_test::Str(c.stored))->get_FullName())) << c.stored;
    // A null name takes the same fallback as an unknown one.
    EXPECT_EQ("MorvaEngine.Object", Utf8(Events::detail::ResolveStoredTypeName(nullptr)->get_FullName()));
}

// [SECTION] The serialized fields and their earlier names
TEST_F(EventTest, ReflectionShowsTheSerializedFieldsWithTheirEarlierNames)
{
    struct Case
    {
        // A function pointer, so the table holds no type object and the type is looked up when its
        // row is checked.
        Ref<System::Type> (*type)();
        const char* field;
        std::vector<std::string> earlierNames;
    };
    // Earlier names are compared as a list, so their order counts where there are two, as for
    // m_ListenerState. An empty list means that the field must declare none.
    const Case cases[] = {
        { &TypeOf<ListenerArguments>, "m_ObjectValue", { "objectArgument" } },
        { &TypeOf<ListenerArguments>, "m_ObjectTypeName", { "objectArgumentAssemblyTypeName" } },
        { &TypeOf<ListenerArguments>, "m_IntValue", { "intArgument" } },
        { &TypeOf<ListenerArguments>, "m_FloatValue", { "floatArgument" } },
        { &TypeOf<ListenerArguments>, "m_StringValue", { "stringArgument" } },
        { &TypeOf<ListenerArguments>, "m_BoolValue", {} },
        { &TypeOf<PersistentListener>, "m_TargetObject", { "instance" } },
        { &TypeOf<PersistentListener>, "m_MethodToCall", { "methodName" } },
        { &TypeOf<PersistentListener>, "m_ArgumentMode", { "mode" } },
        { &TypeOf<PersistentListener>, "m_ListenerArguments", { "arguments" } },
        { &TypeOf<PersistentListener>, "m_ListenerState", { "m_Enabled", "enabled" } },
        { &TypeOf<PersistentListenerGroup>, "m_StoredListeners", { "m_Listeners" } },
        { &TypeOf<MorvaEventBase>, "m_PersistentGroup", { "m_PersistentListeners" } },
        { &TypeOf<MorvaEventBase>, "m_EventTypeName", {} },
    };
    using System::Reflection::BindingFlags;
    for (const Case& c : cases)
    {
        // The fields are private instance members, and reflection finds them only when both flags
        // are given.
        Ref<System::Reflection::FieldInfo> field = c.type()->GetField(api_test::Str(c.field), BindingFlags::Instance | BindingFlags::NonPublic);
        // Stops the test here, since the checks below would use a null field.
        ASSERT_TRUE(field.Get() != nullptr) << c.field;
        EXPECT_FALSE(field->get_IsNotSerialized()) << c.field;
        EXPECT_TRUE(field->IsDefined(TypeOf<SerializeField>(), false)) << c.field;
        EXPECT_EQ(c.earlierNames, api_test::EarlierNamesOf(field)) << c.field;
    }
    // The opposite check: these two belong to the event's bound state at runtime and must stay out
    // of the stored data.
    for (const char* field : { "m_Calls", "m_PersistentDirty" })
        EXPECT_TRUE(TypeOf<MorvaEventBase>()->GetField(api_test::Str(field), BindingFlags::Instance | BindingFlags::NonPublic)->get_IsNotSerialized())
            << field;
    // The serializable mark is not inherited from a base class, so the derived events are checked
    // as well as MorvaEventBase.
    for (Ref<System::Type> type : { TypeOf<ListenerArguments>(), TypeOf<PersistentListener>(), TypeOf<PersistentListenerGroup>(),
                                    TypeOf<MorvaEventBase>(), TypeOf<MorvaEvent<>>(), TypeOf<MorvaEvent<bool>>() })
        EXPECT_TRUE(type->get_IsSerializable()) << Utf8(type->get_FullName());
    // The generic event must expose the callback interface too, because the serializer reaches
    // OnAfterDeserialize through it.
    EXPECT_TRUE(TypeOf<ISerializationCallbackReceiver>()->IsAssignableFrom(TypeOf<MorvaEvent<bool>>()));
    EXPECT_TRUE(TypeOf<ISerializationCallbackReceiver>()->IsAssignableFrom(TypeOf<ListenerArguments>()));
}

// [SECTION] End to end: a toggle's event
TEST_F(EventTest, AToggleEventCallsItsStoredListenerThenItsRuntimeOneUntilTheScriptIsDestroyed)
{
    Ref<ListenerScript> script = NewScript("Toggle");
    Ref<MorvaEvent<bool>> toggled = New<MorvaEvent<bool>>();
    StoredArguments value;
    // The stored value is the opposite of what the event is invoked with, so the record shows
    // which of the two the listener received.
    value.boolValue = true;
    Store(toggled, MakeStoredListener(script, "OnToggle", (ListenerArgumentMode)6, value));
    toggled->AddListener(MorvaAction<bool>::Create([](bool isOn) { Record("runtime(" + Text(isOn) + ")"); }));

    toggled->Invoke(false);
    // The stored listener gets its own true while the runtime one gets the event's false, and the
    // stored one comes first.
    EXPECT_EQ((std::vector<std::string>{ "OnToggle(true)", "runtime(false)" }), Calls());

    // The listener is already bound at this point and nothing asks for a new binding, so the check
    // for a destroyed target has to be made at the call as well.
    Engine().Destroy(script);
    Calls().clear();
    toggled->Invoke(false);
    // The runtime listener has no engine object behind it and goes on being called.
    EXPECT_EQ((std::vector<std::string>{ "runtime(false)" }), Calls());
}

}  // namespace persistent_listener_tests
