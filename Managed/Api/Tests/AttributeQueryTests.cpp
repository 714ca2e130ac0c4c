// The engine's questions about script classes (AttributeHelperEngine) and the attribute
// classes' own data.
#include "Managed/Api/Core/ScriptAttributes.h"
#include "Managed/Api/Physics/Physics.h"
#include "Managed/Api/Tests/ApiTestSupport.h"

namespace attribute_query_tests
{

using namespace api_test;
using namespace MorvaEngine;

namespace
{
// The class name is turned into the string given to QUORAX_CLASS, so the C++ name and the
// registered one cannot drift apart. The macro stops at the closing brace; each use supplies the
// semicolon that ends the class.
#define TEST_SCRIPT(Type, Parent)                                \
    class Type : public Parent                                   \
    {                                                            \
        QUORAX_CLASS(Type, "", #Type, Parent)                    \
    }
    // Plain carries no attribute at all, which makes it the negative case for the queries below:
    // null, false or 0.
    TEST_SCRIPT(Plain, ManagedBehaviour);
    TEST_SCRIPT(RequiresOne, ManagedBehaviour);
    TEST_SCRIPT(RequiresTwoAttributes, ManagedBehaviour);
    TEST_SCRIPT(RequiresBase, ManagedBehaviour);
    // RequiresDerived adds an attribute on top of its base's, while InheritsRequirements adds
    // none. The pair separates merging two lists from handing one attribute through.
    TEST_SCRIPT(RequiresDerived, RequiresBase);
    TEST_SCRIPT(InheritsRequirements, RequiresBase);
    // Derives from Component instead of ManagedBehaviour, so a walk up its bases never meets the
    // script base and has to end some other way.
    TEST_SCRIPT(PlainComponentRequires, Component);
    // In this chain SingleBase and SingleMiddle are both marked and SingleLeaf is not. With two
    // marked ancestors, a walk that stops at the first mark gives a different answer from one that
    // goes on to the last.
    TEST_SCRIPT(SingleBase, ManagedBehaviour);
    TEST_SCRIPT(SingleMiddle, SingleBase);
    TEST_SCRIPT(SingleLeaf, SingleMiddle);
    TEST_SCRIPT(SinglePlainComponent, Component);
    TEST_SCRIPT(EditModeBase, ManagedBehaviour);
    TEST_SCRIPT(EditModeLeaf, EditModeBase);
    TEST_SCRIPT(Ordered, ManagedBehaviour);
    // InheritsOrder has no order of its own and Reordered replaces the inherited one, so both
    // outcomes of the lookup are covered.
    TEST_SCRIPT(InheritsOrder, Ordered);
    TEST_SCRIPT(Reordered, Ordered);
#undef TEST_SCRIPT

    // Turns the types into text so that a mismatch prints as two readable lists. An empty slot
    // becomes "null" instead of being skipped, so the number and position of empty slots are
    // compared too.
    std::vector<std::string> Names(const Ref<AttributeHelperEngine::TypeArray>& types)
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < types->get_Length(); ++i)
            names.push_back(types->at(i).Get() != nullptr ? Utf8(types->at(i)->get_FullName()) : "null");
        return names;
    }
}

// The plain form of registration serves classes without attributes; the form with a body is used
// where attributes have to be attached.
QUORAX_REGISTER_TYPE(Plain, "Assembly-CSharp.dll");
QUORAX_REGISTER(RequiresOne, "Assembly-CSharp.dll")
{
    // One type leaves two of the attribute's three slots empty, and the expected result keeps
    // them: Rigidbody, null, null.
    QUORAX_CLASS_ATTRIBUTE(RequiredComponentsAttribute, QUORAX_TYPEOF(Rigidbody));
}
QUORAX_REGISTER(RequiresTwoAttributes, "Assembly-CSharp.dll")
{
    // Two attributes on one class, holding one type and two types. Joined without their empty
    // slots they give exactly three entries, in the order written here.
    QUORAX_CLASS_ATTRIBUTE(RequiredComponentsAttribute, QUORAX_TYPEOF(Rigidbody));
    QUORAX_CLASS_ATTRIBUTE(RequiredComponentsAttribute, QUORAX_TYPEOF(Collider), QUORAX_TYPEOF(Transform));
}
QUORAX_REGISTER(RequiresBase, "Assembly-CSharp.dll")
{
    QUORAX_CLASS_ATTRIBUTE(RequiredComponentsAttribute, QUORAX_TYPEOF(Rigidbody), QUORAX_TYPEOF(Collider));
}
QUORAX_REGISTER(RequiresDerived, "Assembly-CSharp.dll")
{
    // Transform does not occur in the base's attribute, so its place in the result shows whether
    // the derived class or the base was read first.
    QUORAX_CLASS_ATTRIBUTE(RequiredComponentsAttribute, QUORAX_TYPEOF(Transform));
}
QUORAX_REGISTER_TYPE(InheritsRequirements, "Assembly-CSharp.dll");
QUORAX_REGISTER(PlainComponentRequires, "Assembly-CSharp.dll")
{
    QUORAX_CLASS_ATTRIBUTE(RequiredComponentsAttribute, QUORAX_TYPEOF(Transform));
}
QUORAX_REGISTER(SingleBase, "Assembly-CSharp.dll")
{
    QUORAX_CLASS_ATTRIBUTE(SingleInstanceAttribute);
}
QUORAX_REGISTER(SingleMiddle, "Assembly-CSharp.dll")
{
    // Marked although its base is marked already; without this line the test could not tell the
    // nearest marked class from the topmost one.
    QUORAX_CLASS_ATTRIBUTE(SingleInstanceAttribute);
}
QUORAX_REGISTER_TYPE(SingleLeaf, "Assembly-CSharp.dll");
QUORAX_REGISTER(SinglePlainComponent, "Assembly-CSharp.dll")
{
    QUORAX_CLASS_ATTRIBUTE(SingleInstanceAttribute);
}
QUORAX_REGISTER(EditModeBase, "Assembly-CSharp.dll")
{
    QUORAX_CLASS_ATTRIBUTE(RunInEditModeAttribute);
}
QUORAX_REGISTER_TYPE(EditModeLeaf, "Assembly-CSharp.dll");
QUORAX_REGISTER(Ordered, "Assembly-CSharp.dll")
{
    // Neither 100 nor the -5 further down equals 0, the answer for a class without the attribute,
    // so a missed lookup cannot pass as a found one.
    QUORAX_CLASS_ATTRIBUTE(DefaultExecutionOrder, 100);
}
QUORAX_REGISTER_TYPE(InheritsOrder, "Assembly-CSharp.dll");
QUORAX_REGISTER(Reordered, "Assembly-CSharp.dll")
{
    QUORAX_CLASS_ATTRIBUTE(DefaultExecutionOrder, -5);
}

TEST(AttributeQueries, RequiredComponents)
{
    // The type is held as a function pointer, so its type object is fetched when the loop reaches
    // the case and not while the table is being built.
    struct Case
    {
        Ref<System::Type> (*type)();
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        // Straight on the script base with one attribute: its three types as they stand.
        { &TypeOf<RequiresOne>, { "MorvaEngine.Rigidbody", "null", "null" } },
        { &TypeOf<RequiresBase>, { "MorvaEngine.Rigidbody", "MorvaEngine.Collider", "null" } },
        // Otherwise the non-null types, the class's own first.
        { &TypeOf<RequiresTwoAttributes>, { "MorvaEngine.Rigidbody", "MorvaEngine.Collider", "MorvaEngine.Transform" } },
        { &TypeOf<RequiresDerived>, { "MorvaEngine.Transform", "MorvaEngine.Rigidbody", "MorvaEngine.Collider" } },
        // The walk meets the base's single attribute before any list exists: as it stands.
        { &TypeOf<InheritsRequirements>, { "MorvaEngine.Rigidbody", "MorvaEngine.Collider", "null" } },
        // A plain component type is walked to the root.
        { &TypeOf<PlainComponentRequires>, { "MorvaEngine.Transform" } },
    };
    for (const Case& c : cases)
    {
        Ref<AttributeHelperEngine::TypeArray> types = AttributeHelperEngine::GetRequiredComponents(c.type());
        // This must be an assertion that ends the test, because Names reads the array's length
        // straight away and has no answer for a null array.
        ASSERT_TRUE(types.Get() != nullptr) << Utf8(c.type()->get_FullName());
        EXPECT_EQ(c.expected, Names(types)) << Utf8(c.type()->get_FullName());
    }
    // No requirement is reported as a null array, not an empty one, so callers have to test for
    // null before they read a length. A null type gets the same answer and raises nothing.
    EXPECT_EQ(nullptr, AttributeHelperEngine::GetRequiredComponents(TypeOf<Plain>()).Get());
    EXPECT_EQ(nullptr, AttributeHelperEngine::GetRequiredComponents(nullptr).Get());
    EXPECT_EQ(nullptr, AttributeHelperEngine::GetRequiredComponents(TypeOf<ManagedBehaviour>()).Get()) << "the walk stops at the base";
}

TEST(AttributeQueries, TheSingleInstanceClassNearestTheScriptBaseWins)
{
    // From SingleLeaf the walk passes SingleMiddle, which is marked, and goes on to SingleBase,
    // the last marked class before ManagedBehaviour. Answering with the first mark found would
    // give SingleMiddle and fail here.
    EXPECT_TRUE(ReferenceEquals(TypeOf<SingleBase>(), AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(TypeOf<SingleLeaf>())));
    // A class that is marked itself still yields its marked base.
    EXPECT_TRUE(ReferenceEquals(TypeOf<SingleBase>(), AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(TypeOf<SingleMiddle>())));
    // With no marked base above it, the class asked about is itself the answer; the walk includes
    // its starting point.
    EXPECT_TRUE(ReferenceEquals(TypeOf<SinglePlainComponent>(),
                                AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(TypeOf<SinglePlainComponent>())));
    EXPECT_EQ(nullptr, AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(TypeOf<Plain>()).Get());
    EXPECT_EQ(nullptr, AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(nullptr).Get());
}

TEST(AttributeQueries, EditModeIsAskedOfTheClassAndItsBases)
{
    EXPECT_TRUE(AttributeHelperEngine::CheckIsEditorScript(TypeOf<EditModeBase>()));
    EXPECT_TRUE(AttributeHelperEngine::CheckIsEditorScript(TypeOf<EditModeLeaf>()));
    EXPECT_FALSE(AttributeHelperEngine::CheckIsEditorScript(TypeOf<Plain>()));
    // An engine component, not a script class: the question may be put to it and the answer is
    // simply no.
    EXPECT_FALSE(AttributeHelperEngine::CheckIsEditorScript(TypeOf<Rigidbody>()));
    EXPECT_FALSE(AttributeHelperEngine::CheckIsEditorScript(nullptr));
}

TEST(AttributeQueries, TheDefaultExecutionOrderIsReadWithInheritance)
{
    EXPECT_EQ(100, AttributeHelperEngine::GetDefaultExecutionOrderFor(TypeOf<Ordered>()));
    EXPECT_EQ(100, AttributeHelperEngine::GetDefaultExecutionOrderFor(TypeOf<InheritsOrder>()));
    // The class's own value replaces the inherited one; the two are not added, which would give
    // 95.
    EXPECT_EQ(-5, AttributeHelperEngine::GetDefaultExecutionOrderFor(TypeOf<Reordered>()));
    // A missing attribute reads as 0, so this result alone does not show whether an order was
    // declared.
    EXPECT_EQ(0, AttributeHelperEngine::GetDefaultExecutionOrderFor(TypeOf<Plain>()));
}

TEST(AttributeQueries, TheEngineReachesTheQueriesByName)
{
    // From here the methods are found through the runtime by name and parameter count, as the
    // engine does it. The direct C++ calls in the other tests would still compile and pass if a
    // method were missing from the registration.
    const QuoraxImage* image = QuoraxImageFromName("MorvaEngine.dll");
    const QuoraxClass* helper = QuoraxClassFromName(image, "MorvaEngine", "AttributeHelperEngine");
    // Each lookup feeds the next step, so a null has to end the test before it is passed on.
    ASSERT_NE(nullptr, helper);
    const MethodInfo* required = QuoraxClassGetMethodFromName(helper, "GetRequiredComponents", 1);
    const MethodInfo* order = QuoraxClassGetMethodFromName(helper, "GetDefaultExecutionOrderFor", 1);
    ASSERT_NE(nullptr, required);
    ASSERT_NE(nullptr, order);
    // One entry for each parameter; the parameter is a reference, so the entry is the type object
    // itself.
    void* arguments[] = { QuoraxClassGetTypeObject(ClassOf<RequiresOne>()) };
    QuoraxObject* exception = nullptr;
    // The method is static, hence the null instance. A raised exception comes back through the
    // last argument, which is checked before the result is used.
    QuoraxObject* types = QuoraxRuntimeInvoke(required, nullptr, arguments, &exception);
    ASSERT_EQ(nullptr, exception);
    // RequiresOne names a single type, yet the length is 3, because the empty slots travel with
    // the array.
    EXPECT_EQ(3, QuoraxArrayLength(reinterpret_cast<QuoraxArray*>(types)));
    void* orderArguments[] = { QuoraxClassGetTypeObject(ClassOf<Ordered>()) };
    // The order is a plain integer and comes back boxed, so it has to be unboxed before the
    // comparison.
    EXPECT_EQ(100, Unbox<int32_t>(Ref<QuoraxObject>(QuoraxRuntimeInvoke(order, nullptr, orderArguments, &exception))));
    // These two are only looked up, not invoked; their results are covered by the direct calls in
    // the tests above.
    for (const char* name : { "GetParentTypeDisallowingMultipleInclusion", "CheckIsEditorScript" })
        EXPECT_NE(nullptr, QuoraxClassGetMethodFromName(helper, name, 1)) << name;
}

TEST(AttributeQueries, AttributeClassesKeepTheirArguments)
{
    // The shorter constructors fill in what is left out: validate becomes false and priority
    // 1000000. Giving validate alone must leave the priority at that default.
    Ref<ContextMenu> byName = New<ContextMenu>(QUORAX_STR("Reset Seats"));
    EXPECT_EQ("Reset Seats", Utf8(byName->menuItem));
    EXPECT_FALSE(byName->validate);
    EXPECT_EQ(1000000, byName->priority);
    Ref<ContextMenu> validating = New<ContextMenu>(QUORAX_STR("Reset Seats"), true);
    EXPECT_TRUE(validating->validate);
    EXPECT_EQ(1000000, validating->priority);
    EXPECT_EQ(7, New<ContextMenu>(QUORAX_STR("Reset Seats"), false, 7)->priority);

    Ref<ComponentMenuAttribute> menu = New<ComponentMenuAttribute>(QUORAX_STR("Event/Event System"));
    EXPECT_EQ("Event/Event System", Utf8(menu->get_componentMenu()));
    EXPECT_EQ(0, menu->get_componentOrder());
    // The order given here differs from the default 0 checked just before, so the second argument
    // is shown to be stored.
    EXPECT_EQ(3, New<ComponentMenuAttribute>(QUORAX_STR("Layout/Grid"), 3)->get_componentOrder());
    EXPECT_EQ(12, New<DefaultExecutionOrder>(12)->get_order());

    // Only the presence of these classes under their namespace and name is checked. The name is
    // added to the message because the loop would otherwise not show which one failed.
    const QuoraxImage* image = QuoraxImageFromName("MorvaEngine.dll");
    for (const char* name : { "DeallocateOnJobCompletionAttribute", "NativeContainerAttribute", "NativeContainerSupportsAtomicWriteAttribute",
                              "NativeContainerSupportsMinMaxWriteRestrictionAttribute", "ReadOnlyAttribute", "ReadWriteAttribute",
                              "WriteOnlyAttribute" })
        EXPECT_NE(nullptr, QuoraxClassFromName(image, "MorvaEngine.Collections", name)) << name;
    for (const char* name : { "AssemblyIsEditorAssembly", "ContextMenu", "ComponentMenuAttribute", "DefaultExecutionOrder",
                              "RequiredComponentsAttribute", "SingleInstanceAttribute", "RunInEditModeAttribute" })
        EXPECT_NE(nullptr, QuoraxClassFromName(image, "MorvaEngine", name)) << name;
}

TEST(AttributeQueries, CustomAttributeOfTypeTakesTheFirstInheritedOneOrNull)
{
    // This helper returns one attribute and merges nothing, unlike GetRequiredComponents. For
    // RequiresDerived the base's Rigidbody and Collider therefore stay out of the answer.
    Ref<RequiredComponentsAttribute> own = AttributeHelperEngine::GetCustomAttributeOfType<RequiredComponentsAttribute>(TypeOf<RequiresDerived>());
    ASSERT_TRUE(own.Get() != nullptr);
    EXPECT_TRUE(ReferenceEquals(TypeOf<Transform>(), own->m_Type0)) << "the class's own attribute first";
    Ref<RequiredComponentsAttribute> inherited =
        AttributeHelperEngine::GetCustomAttributeOfType<RequiredComponentsAttribute>(TypeOf<InheritsRequirements>());
    EXPECT_TRUE(inherited.Get() != nullptr) << "a base's attribute counts";
    EXPECT_TRUE(AttributeHelperEngine::GetCustomAttributeOfType<RequiredComponentsAttribute>(TypeOf<Plain>()).Get() == nullptr);
    // A second attribute type is asked for as well, so the null does not depend on which template
    // argument is used.
    EXPECT_TRUE(AttributeHelperEngine::GetCustomAttributeOfType<SingleInstanceAttribute>(TypeOf<Plain>()).Get() == nullptr);
}

}  // namespace attribute_query_tests
