// Reflection for managed code: System.Type lookups by name, members by binding flags and
// the default binder, invocation with its argument rules and exception wrapping,
// InvokeMember, fields, properties, attributes, generic types.
#include "Platform/Quorax/Tests/MetadataTestClasses.h"

namespace reflection_tests
{

using namespace quorax;
using namespace quorax_test;
using namespace QuoraxTests;
using System::Type;
using System::Reflection::BindingFlags;
using ObjectArray = quorax::Array<Ref<QuoraxObject>>;
using TypeArray = quorax::Array<Ref<Type>>;

namespace
{
    // 308 is 4 + 16 + 32 + 256. The static bit, 8, is absent, which is why the InvokeMember test
    // expects the static Count not to be found with these flags.
    constexpr BindingFlags kInvokeAnyInstance = (BindingFlags)308;  // instance, public, non-public, invoke method

    // Builds the managed array that the lookups take as a parameter list. An empty list gives an
    // array of length zero, which asks for a member without parameters; that is a different
    // request from leaving the types out.
    Ref<TypeArray> Types(std::initializer_list<Ref<Type>> types)
    {
        // The length is fixed here from the list's size, so the loop below fills each slot exactly
        // once.
        Ref<TypeArray> out = TypeArray::New((int32_t)types.size());
        int32_t i = 0;
        for (const Ref<Type>& t : types)
            out->at(i++) = t;
        return out;
    }

    // Builds the argument array for an invocation. A null element is still an argument: Args({
    // nullptr }) passes one null, while a null array in place of the whole thing passes no
    // arguments.
    Ref<ObjectArray> Args(std::initializer_list<Ref<QuoraxObject>> values)
    {
        Ref<ObjectArray> out = ObjectArray::New((int32_t)values.size());
        int32_t i = 0;
        for (const Ref<QuoraxObject>& v : values)
            out->at(i++) = v;
        return out;
    }

    // Looks up by the one-argument GetType, which answers null for a name it can't resolve, so
    // callers test the result before they use it.
    Ref<Type> Named(const char* name) { return Type::GetType(Str(name)); }

    // The test framework constructs a new fixture for each test, so both handles are fetched
    // afresh. Static state such as Animal::s_Count lies outside the fixture and is not reset by
    // it; tests that change it put it back to 0 themselves.
    class Reflection : public ::testing::Test
    {
    protected:
        Ref<Type> animal = TypeOf<Animal>();
        Ref<Type> dog = TypeOf<Dog>();
    };
}

TEST_F(Reflection, TypeGetTypeByName)
{
    struct Case
    {
        const char* name;
        const QuoraxClass* klass;  // null: not found
    };
    // The rows vary one part of the name at a time. The assembly may be left out, carry .dll or
    // carry version details, and spaces around the parts are ignored, but case counts and a wrong
    // assembly fails even though the type exists elsewhere. A generic argument stands in single
    // brackets when it is a bare name and in double brackets when it brings its own assembly,
    // since its commas would otherwise be ambiguous. Malformed names such as "[]" give null and
    // raise nothing.
    const Case cases[] = {
        { "QuoraxTests.Animal", ClassOf<Animal>() },
        { "QuoraxTests.Animal, QuoraxTests", ClassOf<Animal>() },
        { "QuoraxTests.Animal, QuoraxTests.dll", ClassOf<Animal>() },
        { "QuoraxTests.Animal, QuoraxTests, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null", ClassOf<Animal>() },
        { "  QuoraxTests.Dog ,  QuoraxTests  ", ClassOf<Dog>() },
        { "QuoraxTests.Animal+Leg, QuoraxTests", ClassOf<Animal::Leg>() },
        { "QuoraxTests.Animal+Missing", nullptr },
        { "System.String", ClassOf<QuoraxString>() },
        { "System.Int32[]", QuoraxArrayClassOf(ClassOf<int32_t>()) },
        { "QuoraxTests.Point[][], QuoraxTests", QuoraxArrayClassOf(QuoraxArrayClassOf(ClassOf<Point>())) },
        { "QuoraxTests.Box`1[System.Int32]", ClassOf<QuoraxTests::Box<int32_t>>() },
        { "QuoraxTests.Box`1[[System.Int32, mscorlib, Version=2.0.0.0]], QuoraxTests", ClassOf<QuoraxTests::Box<int32_t>>() },
        { "QuoraxTests.Box`1[System.Double]", nullptr },  // never named by the program
        { "QuoraxTests.Box`1", QuoraxClassGetGenericDefinition(ClassOf<QuoraxTests::Box<int32_t>>()) },
        { "QuoraxTests.Animal, mscorlib", nullptr },
        { "QuoraxTests.Animal, Missing", nullptr },
        { "quoraxtests.animal", nullptr },
        { "", nullptr },
        { "[]", nullptr },
    };
    for (const Case& c : cases)
    {
        // Adds the row's name to a failure message; without it the failures of different rows
        // would look alike.
        SCOPED_TRACE(c.name);
        Ref<Type> type = Named(c.name);
        if (c.klass == nullptr)
            EXPECT_TRUE(type.Get() == nullptr);
        else
        {
            // A failed ASSERT leaves the whole test, so the dereference below can't meet a null;
            // the rows after it are then not run.
            ASSERT_TRUE(type.Get() != nullptr);
            // Compares the native class pointer, so a different class of the same name would not
            // pass.
            EXPECT_EQ(type->Class(), c.klass);
        }
    }
    // A null name is a caller's error and raises, unlike the empty name in the table, which is
    // merely not found.
    EXPECT_EQ(Raised<System::ArgumentNullException>([] { Type::GetType(nullptr); }).Get() != nullptr, true);
}

TEST_F(Reflection, NamesAndRelations)
{
    EXPECT_EQ(Utf8(animal->get_Name()), "Animal");
    EXPECT_EQ(Utf8(animal->get_Namespace()), "QuoraxTests");
    EXPECT_EQ(Utf8(animal->get_FullName()), "QuoraxTests.Animal");
    EXPECT_EQ(Utf8(animal->ToString()), "QuoraxTests.Animal");
    // The qualified form is the full name and the assembly's name, without version, culture or
    // key. The loop further down feeds it back to GetType, so the two must agree on the spelling.
    EXPECT_EQ(Utf8(animal->get_AssemblyQualifiedName()), "QuoraxTests.Animal, QuoraxTests");
    // A nested type is joined to its declaring type by '+', and its namespace comes from the outer
    // type. The next check follows the link back to that outer type.
    EXPECT_EQ(Utf8(TypeOf<Animal::Leg>()->get_FullName()), "QuoraxTests.Animal+Leg");
    EXPECT_EQ(TypeOf<Animal::Leg>()->get_DeclaringType().Get(), animal.Get());
    EXPECT_EQ(Utf8(TypeOf<quorax::Array<int32_t>>()->get_Name()), "Int32[]");
    // The closed generic's full name spells its argument with the namespace, in single brackets,
    // the same form the lookup table uses.
    EXPECT_EQ(Utf8(TypeOf<QuoraxTests::Box<int32_t>>()->get_FullName()), "QuoraxTests.Box`1[System.Int32]");

    // The qualified name finds the type again.
    for (Ref<Type> t : { animal, TypeOf<Animal::Leg>(), TypeOf<QuoraxTests::Box<int32_t>>(), TypeOf<quorax::Array<Ref<Dog>>>() })
        EXPECT_EQ(Type::GetType(t->get_AssemblyQualifiedName()).Get(), t.Get()) << Utf8(t->get_AssemblyQualifiedName());

    EXPECT_EQ(dog->get_BaseType().Get(), animal.Get());
    // Object ends the chain, so code that walks base types can stop at null.
    EXPECT_TRUE(TypeOf<QuoraxObject>()->get_BaseType().Get() == nullptr);
    EXPECT_TRUE(TypeOf<Point>()->get_IsValueType());
    EXPECT_TRUE(TypeOf<WideEnum>()->get_IsEnum());
    EXPECT_TRUE(TypeOf<ICounter>()->get_IsInterface());
    // An interface is neither a class nor a value type, so IsClass must not be computed as "not a
    // value type".
    EXPECT_FALSE(TypeOf<ICounter>()->get_IsClass());
    EXPECT_TRUE(dog->get_IsSealed());
    EXPECT_TRUE(animal->get_IsSerializable());
    EXPECT_TRUE(TypeOf<int32_t>()->get_IsPrimitive());
    EXPECT_TRUE(TypeOf<quorax::Array<int32_t>>()->get_IsArray());
    EXPECT_EQ(TypeOf<quorax::Array<int32_t>>()->GetElementType().Get(), TypeOf<int32_t>().Get());
    // WideEnum is stored in 64 bits, so an implementation that assumed the common Int32 would fail
    // here.
    EXPECT_EQ(TypeOf<WideEnum>()->GetEnumUnderlyingType().Get(), TypeOf<int64_t>().Get());
    EXPECT_EQ(Utf8(TypeOf<WideEnum>()->GetEnumUnderlyingType()->get_FullName()), "System.Int64");
    // Asking a type that is no enum raises; it does not answer null.
    Raised<System::ArgumentException>([&] { animal->GetEnumUnderlyingType(); });

    Ref<quorax::Array<Ref<Type>>> interfaces = dog->GetInterfaces();
    // The length is asserted first because the next line reads element 0.
    ASSERT_EQ(interfaces->get_Length(), 1);
    EXPECT_EQ(interfaces->at(0).Get(), TypeOf<ICounter>().Get());
    // The lookup takes the nested type's short name, "Tail", not "Animal+Tail", and an unknown
    // name gives null.
    EXPECT_EQ(animal->GetNestedType(Str("Tail")).Get(), TypeOf<Animal::Tail>().Get());
    EXPECT_TRUE(animal->GetNestedType(Str("Missing")).Get() == nullptr);
}

TEST_F(Reflection, TypeObjectsAreInterned)
{
    // Four routes, the static handle, an object's GetType, a name and a native class, must end at
    // one Type object per class. The other tests lean on this rule whenever they compare types by
    // pointer.
    EXPECT_EQ(TypeOf<Animal>().Get(), animal.Get());
    EXPECT_EQ(New<Dog>()->GetType().Get(), dog.Get());
    EXPECT_EQ(Named("QuoraxTests.Dog").Get(), dog.Get());
    EXPECT_EQ(Type::FromClass(ClassOf<Dog>()).Get(), dog.Get());
    // No class gives no Type: null passes through and raises nothing.
    EXPECT_TRUE(Type::FromClass(nullptr).Get() == nullptr);
}

TEST_F(Reflection, SubclassAndAssignability)
{
    Ref<Type> counter = TypeOf<ICounter>();
    EXPECT_TRUE(dog->IsSubclassOf(animal));
    // The whole chain counts, not just the direct base: Dog derives from Animal, which derives
    // from Object.
    EXPECT_TRUE(dog->IsSubclassOf(TypeOf<QuoraxObject>()));
    EXPECT_FALSE(animal->IsSubclassOf(animal)) << "strictly derived";
    EXPECT_FALSE(animal->IsSubclassOf(dog));
    EXPECT_FALSE(dog->IsSubclassOf(counter)) << "interfaces do not count";
    Raised<System::ArgumentNullException>([&] { dog->IsSubclassOf(nullptr); });

    // The receiver is the type of the variable and the argument the type of the value: a variable
    // of type Animal can hold a Dog, but not the other way round two lines below.
    EXPECT_TRUE(animal->IsAssignableFrom(dog));
    EXPECT_TRUE(animal->IsAssignableFrom(animal));
    EXPECT_FALSE(dog->IsAssignableFrom(animal));
    EXPECT_TRUE(counter->IsAssignableFrom(dog));
    EXPECT_FALSE(counter->IsAssignableFrom(animal));
    // An interface has no base class to walk up to Object, so this case needs handling of its own.
    EXPECT_TRUE(TypeOf<QuoraxObject>()->IsAssignableFrom(counter));
    // Null answers false here, while IsSubclassOf raises for it.
    EXPECT_FALSE(animal->IsAssignableFrom(nullptr));
    EXPECT_TRUE(counter->IsInstanceOfType(New<Dog>()));
    EXPECT_FALSE(dog->IsInstanceOfType(New<Animal>()));
    // A null reference is an instance of no type, even though a variable of that type could hold
    // it.
    EXPECT_FALSE(dog->IsInstanceOfType(nullptr));
}

TEST_F(Reflection, GetMethodByNameAndFlags)
{
    // With a name alone the search covers public members, both instance and static: Speak and
    // Count are found, Feed is not.
    EXPECT_EQ(Utf8(animal->GetMethod(Str("Speak"))->get_Name()), "Speak");
    // The native method's klass is the class that declares it, which tells an override from an
    // inherited method of the same name.
    EXPECT_EQ(dog->GetMethod(Str("Speak"))->Method()->klass, ClassOf<Dog>()) << "the override hides the base method";
    EXPECT_EQ(dog->GetMethod(Str("Legs"))->Method()->klass, ClassOf<Animal>()) << "inherited";
    EXPECT_TRUE(animal->GetMethod(Str("Count"))->get_IsStatic());
    EXPECT_TRUE(animal->GetMethod(Str("Missing")).Get() == nullptr);
    EXPECT_TRUE(animal->GetMethod(Str("Feed")).Get() == nullptr) << "non-public needs NonPublic";

    // Flags given by the caller replace the default set and are not added to it, so the instance
    // and the visibility bits must both be named.
    Ref<System::Reflection::MethodInfo> feed = animal->GetMethod(Str("Feed"), BindingFlags::Instance | BindingFlags::NonPublic);
    ASSERT_TRUE(feed.Get() != nullptr);
    EXPECT_TRUE(feed->get_IsPrivate());
    EXPECT_TRUE(dog->GetMethod(Str("Feed"), BindingFlags::Instance | BindingFlags::NonPublic).Get() == nullptr)
        << "a base class's private members are not inherited";
    // Count is public but static, so a search limited to instance members misses it.
    EXPECT_TRUE(animal->GetMethod(Str("Count"), BindingFlags::Instance | BindingFlags::Public).Get() == nullptr);
    EXPECT_TRUE(dog->GetMethod(Str("Count"), BindingFlags::Static | BindingFlags::Public).Get() == nullptr)
        << "inherited statics need FlattenHierarchy";
    EXPECT_TRUE(dog->GetMethod(Str("Count"), BindingFlags::Static | BindingFlags::Public | BindingFlags::FlattenHierarchy).Get() != nullptr);
    // Legs is declared by Animal. DeclaredOnly stops the search at Dog itself, although the same
    // name is found through inheritance above.
    EXPECT_TRUE(dog->GetMethod(Str("Legs"), BindingFlags::Instance | BindingFlags::Public | BindingFlags::DeclaredOnly).Get() == nullptr);

    // Add has an int and a long overload, and a name alone can't choose between them. The lookup
    // raises and does not return whichever was registered first.
    Raised<System::Reflection::AmbiguousMatchException>([&] { animal->GetMethod(Str("Add")); });
    Raised<System::ArgumentNullException>([&] { animal->GetMethod(nullptr); });
}

TEST_F(Reflection, GetMethodWithParameterTypesUsesTheDefaultBinder)
{
    struct Case
    {
        const char* what;
        Ref<Type> argument;
        const QuoraxClass* chosen;  // of the first parameter; null: none applies
    };
    // A worked case: for (short, short) both overloads apply, as short widens to int and to long.
    // Int itself widens to long, so the int overload is the more specific. A uint can exceed the
    // range of int, which leaves long, and double would have to narrow, so nothing applies.
    const Case cases[] = {
        { "exact int", TypeOf<int32_t>(), ClassOf<int32_t>() },
        { "exact long", TypeOf<int64_t>(), ClassOf<int64_t>() },
        { "short widens to both: the more specific wins", TypeOf<int16_t>(), ClassOf<int32_t>() },
        { "uint widens to long only", TypeOf<uint32_t>(), ClassOf<int64_t>() },
        { "double fits neither", TypeOf<double>(), nullptr },
        { "a string fits neither", TypeOf<QuoraxString>(), nullptr },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Both parameters get the same type, so the class of the first one is enough to tell which
        // overload was chosen.
        Ref<System::Reflection::MethodInfo> m = animal->GetMethod(Str("Add"), Types({ c.argument, c.argument }));
        if (c.chosen == nullptr)
            EXPECT_TRUE(m.Get() == nullptr);
        else
        {
            ASSERT_TRUE(m.Get() != nullptr);
            EXPECT_EQ(QuoraxMethodGetParameterClass(m->Method(), 0), c.chosen);
        }
    }
    // One type against two-parameter overloads gives null; the count must match before conversions
    // matter.
    EXPECT_TRUE(animal->GetMethod(Str("Add"), Types({ TypeOf<int32_t>() })).Get() == nullptr) << "parameter count";
    // Reference parameters take derived classes and interfaces' implementers.
    Ref<System::Reflection::MethodInfo> feed = animal->GetMethod(Str("Feed"), BindingFlags::Instance | BindingFlags::NonPublic, nullptr,
                                                                 Types({ dog }), nullptr);
    EXPECT_TRUE(feed.Get() != nullptr);
    // An empty type list is a real request for a method without parameters, and Speak answers it.
    EXPECT_TRUE(animal->GetMethod(Str("Speak"), Types({})).Get() != nullptr);
}

TEST_F(Reflection, InvokeWithArgumentRules)
{
    // The target is a Dog while the methods are looked up on Animal, so the calls also show that a
    // base class's method accepts a derived object.
    Ref<Dog> target = New<Dog>();
    // 4, 8, 16 and 32 are instance, static, public and non-public. One helper can thus reach
    // public Speak, static Count and private Feed alike.
    auto method = [&](const char* name) { return animal->GetMethod(Str(name), (BindingFlags)(4 | 8 | 16 | 32)); };

    EXPECT_EQ(Utf8(Cast<QuoraxString>(method("Speak")->Invoke(target, nullptr))), "Woof") << "virtual dispatch";
    // A value other than the default shows that Count really read the static. It is set back to 0
    // below because later tests share it.
    Animal::s_Count = 5;
    EXPECT_EQ(Unbox<int32_t>(method("Count")->Invoke(nullptr, nullptr)), 5) << "a static ignores the target";
    Animal::s_Count = 0;

    // The types fix the int overload now. Invoke doesn't choose an overload again, so a long
    // argument below is an error and not a switch to the long one.
    Ref<System::Reflection::MethodInfo> add = animal->GetMethod(Str("Add"), Types({ TypeOf<int32_t>(), TypeOf<int32_t>() }));
    EXPECT_EQ(Unbox<int32_t>(add->Invoke(target, Args({ quorax::Box<int32_t>(2), quorax::Box<int32_t>(3) }))), 5);
    // The boxes hold a short 2 and a byte 3; each is widened to the parameter's int before the
    // call, giving 5.
    EXPECT_EQ(Unbox<int32_t>(add->Invoke(target, Args({ quorax::Box<int16_t>(2), quorax::Box<uint8_t>(3) }))), 5) << "primitives widen";
    // The null stands for int's default, 0, so the sum is 0 + 3 = 3.
    EXPECT_EQ(Unbox<int32_t>(add->Invoke(target, Args({ nullptr, quorax::Box<int32_t>(3) }))), 3) << "null is the default value";
    // Narrowing is refused by type, not by value: a long 2 would fit in an int and still raises.
    Raised<System::ArgumentException>([&] { add->Invoke(target, Args({ quorax::Box<int64_t>(2), quorax::Box<int32_t>(3) })); });
    Raised<System::ArgumentException>([&] { add->Invoke(target, Args({ Str("2"), quorax::Box<int32_t>(3) })); });
    // A wrong number of arguments has its own exception, distinct from the ArgumentException for a
    // wrong type.
    Raised<System::Reflection::TargetParameterCountException>([&] { add->Invoke(target, Args({ quorax::Box<int32_t>(2) })); });
    // An instance method needs a target of its class. Null and an object of another class raise
    // the same exception, in contrast to the static Count above, which accepts null.
    Raised<System::Reflection::TargetException>([&] { add->Invoke(nullptr, Args({ quorax::Box<int32_t>(2), quorax::Box<int32_t>(3) })); });
    Raised<System::Reflection::TargetException>([&] { add->Invoke(Str("not an animal"), Args({ quorax::Box<int32_t>(2), quorax::Box<int32_t>(3) })); });

    // By-ref arguments come back through the array.
    Ref<ObjectArray> bumpArgs = Args({ quorax::Box<int32_t>(41) });
    // Keeps the box itself before the call, because Invoke puts a different box into the array's
    // slot. Without this handle the old box could not be examined afterwards.
    Ref<QuoraxObject> original = bumpArgs->at(0);
    method("Bump")->Invoke(target, bumpArgs);
    // The slot now holds a box with the callee's result, 41 + 1 = 42.
    EXPECT_EQ(Unbox<int32_t>(bumpArgs->at(0)), 42);
    EXPECT_EQ(Unbox<int32_t>(original), 41) << "the caller's box is not written";

    // Reference arguments must be instances of the parameter's class.
    method("Feed")->Invoke(target, Args({ target }));
    // The stored food is the very object that was passed, not a copy. The cast gives both sides of
    // the comparison the same pointer type.
    EXPECT_EQ(target->m_LastFood.Get(), static_cast<QuoraxObject*>(target.Get()));
    EXPECT_EQ(target->m_Meals, 1);

    // Whatever the callee raises arrives wrapped.
    Ref<System::Reflection::TargetInvocationException> wrapped =
        Raised<System::Reflection::TargetInvocationException>([&] { method("Fail")->Invoke(target, nullptr); });
    ASSERT_TRUE(wrapped.Get() != nullptr);
    EXPECT_EQ(Utf8(wrapped->get_Message()), "Exception has been thrown by the target of an invocation.");
    // The original exception survives as the inner one, with its class and message intact, so a
    // caller can still tell what went wrong in the callee.
    Ref<System::InvalidOperationException> inner = As<System::InvalidOperationException>(wrapped->get_InnerException());
    ASSERT_TRUE(inner.Get() != nullptr);
    EXPECT_EQ(Utf8(inner->get_Message()), "no");
    // C++ frames are no managed frames: a thrown exception's stack text is empty, and its
    // text is its name and message alone.
    EXPECT_EQ(Utf8(inner->get_StackTrace()), "");
    EXPECT_EQ(Utf8(inner->ToString()), "System.InvalidOperationException: no");
    // The text "<null>" is how Utf8 shows a null string here. It separates an exception that was
    // never thrown, with no stack text at all, from a thrown one, whose text is empty.
    EXPECT_EQ(Utf8(New<System::InvalidOperationException>()->get_StackTrace()), "<null>") << "never thrown";
}

TEST_F(Reflection, InvokeMemberWithBindingFlags308)
{
    // A new target, so the counts of naps and meals checked below come from this test's calls
    // alone.
    Ref<Animal> target = New<Animal>();
    // No argument: the parameterless non-public method.
    EXPECT_TRUE(animal->InvokeMember(Str("Sleep"), kInvokeAnyInstance, nullptr, target, nullptr).Get() == nullptr);
    // Sleep has no result to inspect, so the counter is the proof that it ran, and ran once.
    EXPECT_EQ(target->m_Naps, 1);
    // One argument, and one null argument.
    Ref<Animal::Leg> food = New<Animal::Leg>();
    // Feeds a real object first, so that the null in the next call has something to overwrite.
    animal->InvokeMember(Str("Feed"), kInvokeAnyInstance, nullptr, target, Args({ food }));
    EXPECT_EQ(target->m_LastFood.Get(), static_cast<QuoraxObject*>(food.Get()));
    animal->InvokeMember(Str("Feed"), kInvokeAnyInstance, nullptr, target, Args({ nullptr }));
    EXPECT_TRUE(target->m_LastFood.Get() == nullptr);
    // Both calls reached the method, the one with a null argument included.
    EXPECT_EQ(target->m_Meals, 2);
    // The result comes back boxed; the argument picks the overload.
    EXPECT_EQ(Unbox<int32_t>(animal->InvokeMember(Str("Double"), kInvokeAnyInstance, nullptr, target, Args({ quorax::Box<int32_t>(21) }))), 42);
    // The long overload's result is offset by 1000, 1 + 2 + 1000 = 1003, while the int overload
    // below returns plain 3. The number alone therefore reveals which one ran.
    EXPECT_EQ(Unbox<int64_t>(animal->InvokeMember(Str("Add"), kInvokeAnyInstance, nullptr, target,
                                                  Args({ quorax::Box<int64_t>(1), quorax::Box<int64_t>(2) }))),
              1003);
    EXPECT_EQ(Unbox<int32_t>(animal->InvokeMember(Str("Add"), kInvokeAnyInstance, nullptr, target,
                                                  Args({ quorax::Box<int32_t>(1), quorax::Box<int32_t>(2) }))),
              3);

    // A missing name, or a static one that 308 does not select, raises.
    std::string message = RaisedMessage<System::MissingMethodException>(
        [&] { animal->InvokeMember(Str("Missing"), kInvokeAnyInstance, nullptr, target, nullptr); });
    // The message names the type in full along with the member, so the text is part of what
    // callers may see and must keep this shape.
    EXPECT_EQ(message, "Method 'QuoraxTests.Animal.Missing' not found.");
    Raised<System::MissingMethodException>([&] { animal->InvokeMember(Str("Count"), kInvokeAnyInstance, nullptr, target, nullptr); });
    // No overload takes the arguments.
    Raised<System::MissingMethodException>([&] { animal->InvokeMember(Str("Sleep"), kInvokeAnyInstance, nullptr, target, Args({ food })); });
    // The callee's exception is wrapped.
    Raised<System::Reflection::TargetInvocationException>(
        [&] { animal->InvokeMember(Str("Fail"), kInvokeAnyInstance, nullptr, target, nullptr); });
    // Only method invocation is supported.
    Raised<System::ArgumentException>([&] { animal->InvokeMember(Str("Sleep"), BindingFlags::Instance, nullptr, target, nullptr); });
}

TEST_F(Reflection, FieldsGetAndSetValues)
{
    Ref<Animal> target = New<Animal>();
    Ref<System::Reflection::FieldInfo> name = animal->GetField(Str("m_Name"));
    ASSERT_TRUE(name.Get() != nullptr);
    // As with methods, the lookup by name alone skips private members and answers null.
    EXPECT_TRUE(animal->GetField(Str("m_Age")).Get() == nullptr) << "private needs NonPublic";
    Ref<System::Reflection::FieldInfo> age = animal->GetField(Str("m_Age"), BindingFlags::Instance | BindingFlags::NonPublic);
    ASSERT_TRUE(age.Get() != nullptr);
    EXPECT_TRUE(age->get_IsPrivate());
    EXPECT_EQ(age->get_FieldType().Get(), TypeOf<int32_t>().Get());
    EXPECT_EQ(age->get_DeclaringType().Get(), animal.Get());

    name->SetValue(target, Str("Rex"));
    EXPECT_EQ(Utf8(target->m_Name), "Rex");
    EXPECT_EQ(Utf8(Cast<QuoraxString>(name->GetValue(target))), "Rex");
    // A boxed short is widened to the int field, by the same kind of conversion that Invoke
    // applies to arguments.
    age->SetValue(target, quorax::Box<int16_t>(7));
    EXPECT_EQ(target->m_Age, 7);
    EXPECT_EQ(Unbox<int32_t>(age->GetValue(target)), 7);
    // A box is no string, so the assignment is refused by an exception and the field's type is
    // never violated.
    Raised<System::ArgumentException>([&] { name->SetValue(target, quorax::Box<int32_t>(1)); });
    // An instance field can't be read without an object, the same rule as for instance methods.
    Raised<System::Reflection::TargetException>([&] { age->GetValue(nullptr); });

    // Inline value types come boxed; statics ignore the target; constants cannot be set.
    target->m_Home.x = 1.5f;
    Ref<QuoraxObject> home = animal->GetField(Str("m_Home"))->GetValue(target);
    // 1.5 is exact in binary floating point, so plain equality is enough.
    EXPECT_EQ(Unbox<Point>(home).x, 1.5f);
    // Both bits are needed: the field is registered as static and as non-public, although this C++
    // code can name it directly.
    Ref<System::Reflection::FieldInfo> count = animal->GetField(Str("s_Count"), BindingFlags::Static | BindingFlags::NonPublic);
    // The null target is accepted because the field is static. The value is put back to 0 after
    // the check.
    count->SetValue(nullptr, quorax::Box<int32_t>(9));
    EXPECT_EQ(Animal::s_Count, 9);
    Animal::s_Count = 0;
    Ref<System::Reflection::FieldInfo> maxLegs = animal->GetField(Str("kMaxLegs"));
    EXPECT_TRUE(maxLegs->get_IsLiteral());
    // A constant can be read without a target, like a static; writing it raises a
    // FieldAccessException on the next line.
    EXPECT_EQ(Unbox<int32_t>(maxLegs->GetValue(nullptr)), 8);
    Raised<System::FieldAccessException>([&] { maxLegs->SetValue(nullptr, quorax::Box<int32_t>(1)); });

    EXPECT_TRUE(animal->GetField(Str("m_NotSerialized"))->get_IsNotSerialized());
    EXPECT_TRUE(animal->GetField(Str("m_ReadOnly"))->get_IsInitOnly());
    // Compares the native field records, which shows that both lookups reached the one field
    // declared by Animal.
    EXPECT_EQ(dog->GetField(Str("m_Name"))->Field(), name->Field()) << "inherited public fields";
    // The count is tied to Animal's registration: a public field added to or removed from that
    // class changes this number.
    EXPECT_EQ(animal->GetFields()->get_Length(), 7) << "public instance and static fields";
}

TEST_F(Reflection, PropertiesFromTheirAccessors)
{
    Ref<Animal> target = New<Animal>();
    Ref<System::Reflection::PropertyInfo> age = animal->GetProperty(Str("Age"));
    ASSERT_TRUE(age.Get() != nullptr);
    EXPECT_EQ(Utf8(age->get_Name()), "Age");
    EXPECT_TRUE(age->get_CanRead());
    EXPECT_TRUE(age->get_CanWrite());
    EXPECT_EQ(age->get_PropertyType().Get(), TypeOf<int32_t>().Get());
    // The setter and the field are the same storage: the value written through the property shows
    // up in m_Age, and the getter reads it back.
    age->SetValue(target, quorax::Box<int32_t>(12));
    EXPECT_EQ(target->m_Age, 12);
    // The null is the index list. Age takes no index, so passing one, as done below, raises the
    // parameter count exception.
    EXPECT_EQ(Unbox<int32_t>(age->GetValue(target, nullptr)), 12);
    EXPECT_TRUE(animal->GetProperty(Str("Missing")).Get() == nullptr);
    // Dog declares no Age of its own: its property leads to the same native getter as Animal's.
    EXPECT_EQ(dog->GetProperty(Str("Age"))->GetGetMethod()->Method(), age->GetGetMethod()->Method());
    Raised<System::Reflection::TargetParameterCountException>([&] { age->GetValue(target, Args({ quorax::Box<int32_t>(0) })); });
    Ref<quorax::Array<Ref<System::Reflection::PropertyInfo>>> all = animal->GetProperties(BindingFlags::Instance | BindingFlags::Public);
    // Pins the exact set of public instance properties; a new one in Animal needs this number
    // changed, and perhaps the index below.
    ASSERT_EQ(all->get_Length(), 1);
    EXPECT_EQ(Utf8(all->at(0)->get_Name()), "Age");
}

TEST_F(Reflection, ConstructorsAndMethodObjects)
{
    Ref<System::Reflection::ConstructorInfo> constructor = animal->GetConstructor(Types({}));
    ASSERT_TRUE(constructor.Get() != nullptr);
    EXPECT_TRUE(constructor->get_IsConstructor());
    // For a constructor the one-argument Invoke takes just the arguments and returns a new object,
    // where a method's takes a target first.
    Ref<QuoraxObject> made = constructor->Invoke(nullptr);
    EXPECT_EQ(made->QuoraxGetClass(), ClassOf<Animal>());
    // No constructor takes an int, and the lookup answers null as it does for methods.
    EXPECT_TRUE(animal->GetConstructor(Types({ TypeOf<int32_t>() })).Get() == nullptr);
    EXPECT_TRUE(dog->GetConstructor(Types({})).Get() != nullptr);

    Ref<System::Reflection::MethodInfo> a = animal->GetMethod(Str("Speak"));
    Ref<System::Reflection::MethodInfo> b = animal->GetMethod(Str("Speak"));
    // Unlike Type objects, method objects are not shared: each lookup makes its own. Equality must
    // therefore go by the method described, and comparing raw pointers would call two views of
    // Speak different.
    EXPECT_NE(a.Get(), b.Get());
    EXPECT_TRUE(a == b) << "the same method";
    EXPECT_TRUE(a->Equals(b));
    // Equal objects must have equal hash codes, or they would be lost as keys in a hash table.
    EXPECT_EQ(a->GetHashCode(), b->GetHashCode());
    EXPECT_FALSE(a == animal->GetMethod(Str("Legs")));
    // The text is return type, name and parameter types, with short type names: "Int32", not
    // "System.Int32".
    EXPECT_EQ(Utf8(a->ToString()), "String Speak()");
    Ref<System::Reflection::MethodInfo> add = animal->GetMethod(Str("Add"), Types({ TypeOf<int32_t>(), TypeOf<int32_t>() }));
    EXPECT_EQ(Utf8(add->ToString()), "Int32 Add(Int32, Int32)");
    EXPECT_EQ(add->get_ReturnType().Get(), TypeOf<int32_t>().Get());
    Ref<quorax::Array<Ref<System::Reflection::ParameterInfo>>> parameters = add->GetParameters();
    ASSERT_EQ(parameters->get_Length(), 2);
    // Positions count from zero, so the second parameter reports 1.
    EXPECT_EQ(parameters->at(1)->get_Position(), 1);
    EXPECT_EQ(parameters->at(1)->get_ParameterType().Get(), TypeOf<int32_t>().Get());
    EXPECT_TRUE(a->get_IsVirtual());
    EXPECT_FALSE(add->get_IsVirtual());

    // A generic method is listed as its definition, which cannot be invoked.
    Ref<quorax::Array<Ref<System::Reflection::MethodInfo>>> methods = TypeOf<Holder>()->GetMethods();
    // Object's four are Equals, GetHashCode, GetType and ToString. The class's own method comes
    // first, which lets the checks below use index 0.
    ASSERT_EQ(methods->get_Length(), 1 + 4) << "the definition, and Object's public instance methods";
    EXPECT_TRUE(methods->at(0)->get_IsGenericMethodDefinition());
    EXPECT_EQ(Utf8(methods->at(0)->get_Name()), "Which");
    // The target is valid here, so the exception comes from the method being an open definition.
    Raised<System::InvalidOperationException>([&] { methods->at(0)->Invoke(New<Holder>(), nullptr); });
}

TEST_F(Reflection, CustomAttributesOfTypesAndMembers)
{
    // Own attributes, in registration order.
    Ref<ObjectArray> own = animal->GetCustomAttributes(false);
    // The three are asserted before the indexed reads below, which depend on their order.
    ASSERT_EQ(own->get_Length(), 3);
    EXPECT_TRUE(As<MarkerAttribute>(own->at(0)).Get() != nullptr);
    EXPECT_TRUE(As<LocalAttribute>(own->at(1)).Get() != nullptr);
    Ref<NamedAttribute> named = As<NamedAttribute>(own->at(2));
    ASSERT_TRUE(named.Get() != nullptr);
    EXPECT_EQ(Utf8(named->m_Name), "animal");
    // An attribute argument that is a type arrives as the shared Type object, so it can be
    // compared by pointer.
    EXPECT_EQ(named->m_Type.Get(), dog.Get());
    EXPECT_EQ(animal->GetCustomAttributes(false)->at(2).Get(), named.Get()) << "made once, kept";
    EXPECT_NE(animal->GetCustomAttributes(false).Get(), own.Get()) << "a new array each call";

    // Inherited ones: not those whose usage says Inherited = false.
    EXPECT_EQ(dog->GetCustomAttributes(false)->get_Length(), 0);
    Ref<ObjectArray> inherited = dog->GetCustomAttributes(true);
    // Animal's three less the LocalAttribute, which is not inherited, leave two, still in their
    // original order.
    ASSERT_EQ(inherited->get_Length(), 2);
    EXPECT_TRUE(As<MarkerAttribute>(inherited->at(0)).Get() != nullptr);
    EXPECT_TRUE(As<NamedAttribute>(inherited->at(1)).Get() != nullptr);
    // IsDefined must agree with GetCustomAttributes: the flag decides whether the base class is
    // searched, and LocalAttribute stays hidden from Dog even when it is.
    EXPECT_TRUE(dog->IsDefined(TypeOf<MarkerAttribute>(), true));
    EXPECT_FALSE(dog->IsDefined(TypeOf<MarkerAttribute>(), false));
    EXPECT_FALSE(dog->IsDefined(TypeOf<LocalAttribute>(), true));
    EXPECT_TRUE(animal->IsDefined(TypeOf<LocalAttribute>(), false));

    // Filtered: an array of the attribute class.
    Ref<ObjectArray> markers = animal->GetCustomAttributes(TypeOf<MarkerAttribute>(), true);
    ASSERT_EQ(markers->get_Length(), 1);
    // The C++ type is an array of objects, but the managed array's real element class is the
    // attribute asked for, so managed code can cast it.
    EXPECT_EQ(markers->QuoraxGetClass()->elementClass, ClassOf<MarkerAttribute>());
    // The filter accepts derived classes, so asking for the common base returns all three.
    EXPECT_EQ(animal->GetCustomAttributes(TypeOf<System::Attribute>(), false)->get_Length(), 3);

    // Members: fresh instances each call.
    Ref<System::Reflection::MethodInfo> feed = animal->GetMethod(Str("Feed"), BindingFlags::Instance | BindingFlags::NonPublic);
    EXPECT_TRUE(feed->IsDefined(TypeOf<MarkerAttribute>(), false));
    EXPECT_EQ(feed->GetCustomAttributes(false)->get_Length(), 1);
    Ref<System::Reflection::FieldInfo> name = animal->GetField(Str("m_Name"));
    EXPECT_TRUE(As<MarkerAttribute>(name->GetCustomAttributes(false)->at(0)).Get() != nullptr);
    // Two calls on one member yield two attribute objects, unlike the kept instances of a type, so
    // state stored in one is not seen through the next.
    EXPECT_NE(name->GetCustomAttributes(false)->at(0).Get(), name->GetCustomAttributes(false)->at(0).Get());
    // A member without attributes gives an empty array and not null.
    EXPECT_EQ(animal->GetField(Str("m_Items"))->GetCustomAttributes(true)->get_Length(), 0);
}

TEST_F(Reflection, GenericTypes)
{
    // The number after the backtick is the count of type parameters; without a bracketed argument
    // list the name means the open definition.
    Ref<Type> definition = Named("QuoraxTests.Box`1");
    ASSERT_TRUE(definition.Get() != nullptr);
    EXPECT_TRUE(definition->get_IsGenericTypeDefinition());
    EXPECT_TRUE(definition->get_IsGenericType());
    // A definition's generic arguments are its own parameters, here the placeholder T. For a
    // closed type the same call gives the actual types, as checked below with int.
    Ref<Type> parameter = definition->GetGenericArguments()->at(0);
    EXPECT_TRUE(parameter->get_IsGenericParameter());
    EXPECT_EQ(Utf8(parameter->get_Name()), "T");

    Ref<Type> ofInt = TypeOf<QuoraxTests::Box<int32_t>>();
    EXPECT_TRUE(ofInt->get_IsGenericType());
    EXPECT_FALSE(ofInt->get_IsGenericTypeDefinition());
    // The two directions are checked as a pair: from the instance to its definition here, and from
    // the definition with int back to the same instance two lines on.
    EXPECT_EQ(ofInt->GetGenericTypeDefinition().Get(), definition.Get());
    EXPECT_EQ(ofInt->GetGenericArguments()->at(0).Get(), TypeOf<int32_t>().Get());
    EXPECT_EQ(definition->MakeGenericType(Types({ TypeOf<int32_t>() })).Get(), ofInt.Get());
    // No Box of double exists in the program, and one can't be made at run time. This call raises
    // where the lookup by name answers null.
    Raised<System::ArgumentException>([&] { definition->MakeGenericType(Types({ TypeOf<double>() })); });
    // Arguments can be given to a definition alone; a type that already has them raises.
    Raised<System::InvalidOperationException>([&] { ofInt->MakeGenericType(Types({ TypeOf<int32_t>() })); });
    // A class that is not generic has no definition to return, and this is an exception, not null.
    Raised<System::InvalidOperationException>([&] { animal->GetGenericTypeDefinition(); });

    // The instance's fields read through reflection like any class's.
    Ref<QuoraxTests::Box<int32_t>> box = New<QuoraxTests::Box<int32_t>>();
    box->m_Count = 3;
    Ref<System::Reflection::FieldInfo> count = ofInt->GetField(Str("m_Count"), BindingFlags::Instance | BindingFlags::NonPublic);
    EXPECT_EQ(Unbox<int32_t>(count->GetValue(box)), 3);
}

namespace
{
    // Two overloads that differ only in passing by reference.
    class RefTaker final : public System::Object
    {
        QUORAX_CLASS(RefTaker, "QuoraxTests", "RefTaker", System::Object)

    public:
        // The reference overload and the plain one below have the same name and the same
        // underlying int, so a lookup must take account of how the argument is passed.
        static int32_t Take(int32_t& value) { return value += 10; }
        static int32_t Take(int32_t value) { return value; }
        // Has no plain overload beside it, which lets the test see how a plain type fares when the
        // by-reference method is the sole candidate.
        static int32_t OnlyByRef(int64_t& value) { return (int32_t)value; }
    };
}

QUORAX_REGISTER(RefTaker, "QuoraxTests.dll")
{
    // An overloaded name doesn't identify one C++ function, so the signature must be spelled out.
    // OnlyByRef is unique and needs just its name.
    QUORAX_OVERLOAD(Take, int32_t(int32_t&));
    QUORAX_OVERLOAD(Take, int32_t(int32_t));
    QUORAX_METHOD(OnlyByRef);
}

TEST_F(Reflection, ByRefTypesNameAndSelectRefParameters)
{
    Ref<Type> intType = TypeOf<int32_t>();
    // The by-reference type is a Type object of its own. It differs from int by pointer, carries
    // an '&' in its names and leads back to int as its element type.
    Ref<Type> byRef = intType->MakeByRefType();
    EXPECT_EQ(intType->MakeByRefType().Get(), byRef.Get());  // one per type
    EXPECT_NE(byRef.Get(), intType.Get());
    EXPECT_TRUE(byRef->get_IsByRef());
    EXPECT_FALSE(intType->get_IsByRef());
    EXPECT_EQ(Utf8(byRef->get_Name()), "Int32&");
    EXPECT_EQ(Utf8(byRef->get_FullName()), "System.Int32&");
    EXPECT_EQ(byRef->GetElementType().Get(), intType.Get());
    // A reference to a reference doesn't exist in the type system, so the second step raises.
    EXPECT_THROW(byRef->MakeByRefType(), QuoraxExceptionWrapper);

    // The by-reference type picks the ref overload; the plain type the other one.
    Ref<Type> taker = TypeOf<RefTaker>();
    Ref<System::Reflection::MethodInfo> byRefTake = taker->GetMethod(Str("Take"), Types({ byRef }));
    Ref<System::Reflection::MethodInfo> plainTake = taker->GetMethod(Str("Take"), Types({ intType }));
    // Both lookups are asserted together because the next lines dereference both.
    ASSERT_TRUE(byRefTake.Get() != nullptr && plainTake.Get() != nullptr);
    EXPECT_TRUE(byRefTake->GetParameters()->at(0)->get_IsByRef());
    EXPECT_FALSE(plainTake->GetParameters()->at(0)->get_IsByRef());
    // A by-reference type converts to nothing: only its exact type by reference.
    EXPECT_TRUE(taker->GetMethod(Str("OnlyByRef"), Types({ byRef })).Get() == nullptr);
    // The parameter is a long by reference, and this is precisely that type. The int reference
    // above fails even though a plain int would widen to long.
    EXPECT_TRUE(taker->GetMethod(Str("OnlyByRef"), Types({ TypeOf<int64_t>()->MakeByRefType() })).Get() != nullptr);
    // A plain long is accepted by the by-reference parameter because no plain overload competes.
    // With Take, where one does, the plain type selected the plain overload.
    EXPECT_TRUE(taker->GetMethod(Str("OnlyByRef"), Types({ TypeOf<int64_t>() })).Get() != nullptr);  // as before: a plain type still fits
}

}  // namespace reflection_tests
