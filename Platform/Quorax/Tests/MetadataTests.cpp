// The metadata registry as engine code sees it (QuoraxApi.h): images, classes by name,
// members in declaration order with the flags, offsets and types the C++ members give,
// class kinds, generic definitions and instances, attributes, overrides, type objects.
#include "Platform/Quorax/Tests/MetadataTestClasses.h"

namespace metadata_tests
{

using namespace quorax;
using namespace quorax_test;
using namespace QuoraxTests;

namespace
{
    // The registering unit has its own constant with this value. Both have internal linkage, so a
    // change to one does not reach the other and the lookups below would start to return null.
    constexpr const char* kImage = "QuoraxTests.dll";

    // A missing image needs no check of its own here: the null image is passed on, and the class
    // lookup answers null for it, as the lookup test confirms. Callers therefore see one kind of
    // failure, a null class.
    const QuoraxClass* Find(const char* nameSpace, const char* name)
    {
        return QuoraxClassFromName(QuoraxImageFromName(kImage), nameSpace, name);
    }

    // The runtime hands out a text that the caller must release with QuoraxFree, so it is copied
    // into the std::string first and freed afterwards. A std::string cannot be built from a null
    // pointer, so the getter has to return a text even for the null class that the enum test
    // passes.
    std::string TypeName(const QuoraxClass* klass)
    {
        char* text = QuoraxTypeGetName(QuoraxClassGetType(klass));
        std::string name = text;
        QuoraxFree(text);
        return name;
    }

    // Measures the distance in bytes from the start of the object, header included, to one of its
    // members. The member must belong to that same object, otherwise the difference means nothing.
    // For Animal's m_Name the result is 16, the same base that the registry's field offsets use.
    template<class C, class M>
    int32_t OffsetIn(const Ref<C>& object, const M& member)
    {
        return (int32_t)(reinterpret_cast<const char*>(&member) - reinterpret_cast<const char*>(object.GetObject()));
    }

    const MethodInfo* Method(const QuoraxClass* klass, int32_t index) { return QuoraxClassGetMethod(klass, index); }

    // Nobody registers it: it is a class (New, casts) without image or members.
    class Unlisted : public System::Object
    {
        QUORAX_CLASS(Unlisted, "QuoraxTests", "Unlisted", System::Object)

    public:
        int32_t m_Value;
    };
}

TEST(Metadata, ImagesByFileName)
{
    const QuoraxImage* image = QuoraxImageFromName(kImage);
    ASSERT_NE(image, nullptr);
    EXPECT_STREQ(QuoraxImageGetName(image), kImage);
    // The core library's image exists next to the test image; the built-in types, such as the
    // string class checked at the end of this test, belong to it.
    EXPECT_STREQ(QuoraxImageGetName(QuoraxGetCorlib()), "mscorlib.dll");
    EXPECT_EQ(QuoraxImageFromName("Missing.dll"), nullptr);
    EXPECT_EQ(QuoraxImageFromName("QuoraxTests"), nullptr) << "images are found by file name";
    EXPECT_EQ(QuoraxImageFromName(nullptr), nullptr);
    EXPECT_EQ(QuoraxClassGetImage(ClassOf<Animal>()), image);
    EXPECT_STREQ(QuoraxClassGetAssemblyName(ClassOf<Animal>()), kImage);
    EXPECT_EQ(QuoraxClassGetImage(ClassOf<QuoraxString>()), QuoraxGetCorlib());
}

TEST(Metadata, ClassesByImageNamespaceAndName)
{
    EXPECT_EQ(Find("QuoraxTests", "Animal"), ClassOf<Animal>());
    EXPECT_EQ(Find("QuoraxTests", "Dog"), ClassOf<Dog>());
    EXPECT_EQ(Find("QuoraxTests", "Point"), ClassOf<Point>());
    EXPECT_EQ(Find("QuoraxTests", "WideEnum"), ClassOf<WideEnum>());
    EXPECT_EQ(Find("QuoraxTests", "ICounter"), ClassOf<ICounter>());
    // Built-in types take the same route as the test classes, only with the core library's image.
    // C++ int32_t is thus the class found as System.Int32.
    EXPECT_EQ(QuoraxClassFromName(QuoraxGetCorlib(), "System", "String"), ClassOf<QuoraxString>());
    EXPECT_EQ(QuoraxClassFromName(QuoraxGetCorlib(), "System", "Int32"), ClassOf<int32_t>());

    EXPECT_EQ(Find("QuoraxTests", "animal"), nullptr) << "names compare exactly";
    EXPECT_EQ(Find("", "Animal"), nullptr) << "the namespace is part of the name";
    EXPECT_EQ(Find("QuoraxTests", "Missing"), nullptr);
    EXPECT_EQ(QuoraxClassFromName(QuoraxGetCorlib(), "QuoraxTests", "Animal"), nullptr) << "another image";
    EXPECT_EQ(QuoraxClassFromName(nullptr, "QuoraxTests", "Animal"), nullptr) << "an unknown image gives null";
    EXPECT_EQ(QuoraxClassFromName(QuoraxImageFromName("Missing.dll"), "QuoraxTests", "Animal"), nullptr);
    // Unlisted has a namespace and a name through QUORAX_CLASS, but a lookup by name finds
    // registered classes only.
    EXPECT_EQ(Find("QuoraxTests", "Unlisted"), nullptr);
}

TEST(Metadata, NestedClassesWithTheirDeclaringClass)
{
    const QuoraxClass* animal = ClassOf<Animal>();
    EXPECT_EQ(Find("QuoraxTests", "Leg"), nullptr) << "nested classes are reached through their declaring class";
    ASSERT_EQ(QuoraxClassGetNestedClassCount(animal), 2);
    EXPECT_EQ(QuoraxClassGetNestedClass(animal, 0), ClassOf<Animal::Leg>()) << "declaration order";
    EXPECT_EQ(QuoraxClassGetNestedClass(animal, 1), ClassOf<Animal::Tail>());
    // An index equal to the count is out of range and gives null instead of failing, so callers
    // can also loop until null.
    EXPECT_EQ(QuoraxClassGetNestedClass(animal, 2), nullptr);
    EXPECT_EQ(QuoraxClassGetNestedClassFromName(animal, "Tail"), ClassOf<Animal::Tail>());
    EXPECT_EQ(QuoraxClassGetNestedClassFromName(animal, "Missing"), nullptr);
    EXPECT_EQ(QuoraxClassGetDeclaringClass(ClassOf<Animal::Leg>()), animal);
    EXPECT_EQ(QuoraxClassGetDeclaringClass(animal), nullptr);
    EXPECT_EQ(TypeName(ClassOf<Animal::Leg>()), "QuoraxTests.Animal+Leg");
    // The visibility is a value within a group of bits, not a single flag. It has to be cut out
    // with the mask and compared as a whole; testing one bit could confuse nested public with
    // another visibility.
    EXPECT_EQ(QuoraxClassGetTypeAttributes(ClassOf<Animal::Leg>()) & kQuoraxTypeVisibilityMask, (uint32_t)kQuoraxTypeNestedPublic);
    EXPECT_EQ(QuoraxClassGetTypeAttributes(animal) & kQuoraxTypeVisibilityMask, (uint32_t)kQuoraxTypePublic);
}

// Compares the complete field list of Animal with a table, row by row. The table follows the order
// of the QUORAX_FIELD lines in the registering unit, so a field added or moved there needs the
// same change here.
TEST(Metadata, FieldsInDeclarationOrderWithFlagsOffsetsAndTypes)
{
    // A live object is needed because the expected offsets are measured on it with OffsetIn rather
    // than written as numbers. They therefore follow the compiler's layout when Animal changes.
    Ref<Animal> animal = New<Animal>();
    struct Expected
    {
        const char* name;
        uint32_t flags;
        int32_t offset;  // -1: a static
        const QuoraxClass* type;
    };
    const Expected expected[] = {
        { "kMaxLegs", kQuoraxFieldPublic | kQuoraxFieldStatic | kQuoraxFieldLiteral, -1, ClassOf<int32_t>() },
        { "s_Count", kQuoraxFieldPrivate | kQuoraxFieldStatic, -1, ClassOf<int32_t>() },
        { "s_Keeper", kQuoraxFieldPrivate | kQuoraxFieldStatic, -1, ClassOf<QuoraxObject>() },
        { "m_Name", kQuoraxFieldPublic, OffsetIn(animal, animal->m_Name), ClassOf<QuoraxString>() },
        { "m_Age", kQuoraxFieldPrivate, OffsetIn(animal, animal->m_Age), ClassOf<int32_t>() },
        { "m_Home", kQuoraxFieldPublic, OffsetIn(animal, animal->m_Home), ClassOf<Point>() },
        { "m_Items", kQuoraxFieldPublic, OffsetIn(animal, animal->m_Items), ClassOf<quorax::Array<Ref<QuoraxObject>>>() },
        { "m_LastFood", kQuoraxFieldPrivate, OffsetIn(animal, animal->m_LastFood), ClassOf<QuoraxObject>() },
        { "m_Meals", kQuoraxFieldPrivate, OffsetIn(animal, animal->m_Meals), ClassOf<int32_t>() },
        { "m_Naps", kQuoraxFieldPrivate, OffsetIn(animal, animal->m_Naps), ClassOf<int32_t>() },
        { "m_NotSerialized", kQuoraxFieldPublic | kQuoraxFieldNotSerialized, OffsetIn(animal, animal->m_NotSerialized), ClassOf<int32_t>() },
        { "m_ReadOnly", kQuoraxFieldPublic | kQuoraxFieldInitOnly, OffsetIn(animal, animal->m_ReadOnly), ClassOf<int32_t>() },
        { "m_Wide", kQuoraxFieldPublic, OffsetIn(animal, animal->m_Wide), ClassOf<WideEnum>() },
    };
    const QuoraxClass* klass = ClassOf<Animal>();
    // An assertion rather than an expectation: with a different count the rows and the registered
    // fields would be out of step, and the loop would report many misleading differences.
    ASSERT_EQ(QuoraxClassGetFieldCount(klass), (int32_t)std::size(expected));
    for (int32_t i = 0; i < (int32_t)std::size(expected); ++i)
    {
        SCOPED_TRACE(expected[i].name);
        const QuoraxField* field = QuoraxClassGetField(klass, i);
        ASSERT_NE(field, nullptr);
        EXPECT_STREQ(QuoraxFieldGetName(field), expected[i].name);
        EXPECT_EQ(QuoraxFieldGetFlags(field), expected[i].flags);
        EXPECT_EQ(QuoraxFieldGetOffset(field), expected[i].offset);
        // For an array field this call gives the element class, while QuoraxClassFromType in the
        // next check gives the array class itself. So m_Items yields the object class here and the
        // array of objects there; for a field that is no array, such as m_Age, both give the same
        // class.
        EXPECT_EQ(QuoraxTypeGetClassOrElementClass(QuoraxFieldGetType(field)),
                  (expected[i].type->flags & kQuoraxClassArray) != 0 ? expected[i].type->elementClass : expected[i].type);
        EXPECT_EQ(QuoraxClassFromType(QuoraxFieldGetType(field)), expected[i].type);
        EXPECT_EQ(QuoraxFieldGetParent(field), klass);
        // A static has an address of its own and the offset -1, an instance field an offset and no
        // address. The constant kMaxLegs counts as a static in this respect, so it must have an
        // address too.
        EXPECT_EQ(QuoraxFieldGetStaticAddress(field) != nullptr, expected[i].offset == -1);
    }
    EXPECT_EQ(QuoraxClassGetField(klass, (int32_t)std::size(expected)), nullptr);
    // Negative indexes are rejected like those past the end.
    EXPECT_EQ(QuoraxClassGetField(klass, -1), nullptr);
    EXPECT_EQ(QuoraxFieldGetOffset(QuoraxClassGetFieldFromName(klass, "m_Name")), 16) << "the first field follows the header";
    EXPECT_EQ(QuoraxFieldGetStaticAddress(QuoraxClassGetFieldFromName(klass, "s_Count")), &Animal::s_Count);
    EXPECT_EQ(QuoraxFieldGetStaticAddress(QuoraxClassGetFieldFromName(klass, "s_Keeper")), &Animal::s_Keeper);

    // Inherited fields are found by name from the derived class; its own come first.
    const QuoraxField* inherited = QuoraxClassGetFieldFromName(ClassOf<Dog>(), "m_Age");
    EXPECT_EQ(QuoraxFieldGetParent(inherited), klass);
    // The count covers Dog's own field m_Counter only, although the lookup by name just above
    // climbed to Animal for m_Age. Code that wants all fields of an object has to visit the parent
    // classes itself.
    EXPECT_EQ(QuoraxClassGetFieldCount(ClassOf<Dog>()), 1);
    EXPECT_EQ(QuoraxClassGetFieldFromName(ClassOf<Dog>(), "missing"), nullptr);

    // Attributes of a field.
    EXPECT_TRUE(QuoraxFieldHasAttribute(QuoraxClassGetFieldFromName(klass, "m_Name"), ClassOf<MarkerAttribute>()));
    EXPECT_FALSE(QuoraxFieldHasAttribute(QuoraxClassGetFieldFromName(klass, "m_Age"), ClassOf<MarkerAttribute>()));
    EXPECT_TRUE(QuoraxFieldHasAttribute(QuoraxClassGetFieldFromName(klass, "m_Name"), ClassOf<System::Attribute>()))
        << "an attribute of a derived class counts";
}

// Offsets within a value type are given as if the value sat in a box, behind a 16-byte header.
// Code that works on a bare value has to subtract 16 from each offset.
TEST(Metadata, ValueTypeFieldOffsetsCountTheBoxHeader)
{
    const QuoraxClass* point = ClassOf<Point>();
    ASSERT_EQ(QuoraxClassGetFieldCount(point), 3);
    EXPECT_EQ(QuoraxFieldGetOffset(QuoraxClassGetField(point, 0)), 16);
    // x is a float of 4 bytes at 16, so y follows at 16 + 4 = 20.
    EXPECT_EQ(QuoraxFieldGetOffset(QuoraxClassGetField(point, 1)), 20);
    EXPECT_EQ(QuoraxFieldGetOffset(QuoraxClassGetField(point, 2)), 16 + (int32_t)offsetof(Point, tag));
    // The instance size is that of the boxed value, header plus data; the value size on the next
    // line is the data alone.
    EXPECT_EQ(QuoraxClassGetInstanceSize(point), 16 + sizeof(Point));
    EXPECT_EQ(QuoraxClassGetValueSize(point), sizeof(Point));
    EXPECT_EQ(QuoraxClassGetElementSize(QuoraxArrayClassOf(point)), sizeof(Point));
    // An array of a reference class stores pointers, so its elements are pointer-sized whatever
    // the size of Animal. An array of Point, checked just before, stores the values themselves.
    EXPECT_EQ(QuoraxClassGetElementSize(QuoraxArrayClassOf(ClassOf<Animal>())), sizeof(void*));
    EXPECT_EQ(QuoraxClassGetInstanceSize(ClassOf<Animal>()), sizeof(Animal));
    EXPECT_EQ(QuoraxClassGetValueSize(ClassOf<Animal>()), sizeof(void*));

    // A value type's registered method runs on the value: the target is its address less 16.
    Point value = { 3, 4, nullptr };
    const MethodInfo* length2 = QuoraxClassGetMethodFromName(point, "Length2", 0);
    ASSERT_NE(length2, nullptr);
    EXPECT_TRUE(QuoraxMethodIsInstance(length2));
    QuoraxObject* exception = nullptr;
    // The registered method expects an object address and skips the header to reach the value.
    // Since this value is a bare local without a header, the address is moved back by 16, so that
    // skipping the header lands exactly on it. No memory before the local is meant to be read.
    QuoraxObject* result = QuoraxRuntimeInvoke(length2, reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(&value) - 16), nullptr, &exception);
    ASSERT_EQ(exception, nullptr);
    // With x = 3 and y = 4 the method returns 9 + 16 = 25, boxed as a float.
    EXPECT_EQ(Unbox<float>(Ref<QuoraxObject>(result)), 25.0f);
}

TEST(Metadata, MethodsInDeclarationOrder)
{
    const QuoraxClass* klass = ClassOf<Animal>();
    // These positions are used as plain indexes further down: 0 is the constructor, 3 and 4 the
    // two Add overloads, 5 Count, 8 Feed, 9 Sleep and 12 Bump. Inserting a method in the
    // registration shifts the ones after it, and the numbers below have to follow.
    const char* const names[] = { ".ctor", "Speak", "Legs", "Add", "Add", "Count", "get_Age", "set_Age", "Feed", "Sleep", "Fail", "Double", "Bump" };
    ASSERT_EQ(QuoraxClassGetMethodCount(klass), (int32_t)std::size(names));
    for (int32_t i = 0; i < (int32_t)std::size(names); ++i)
    {
        EXPECT_STREQ(QuoraxMethodGetName(Method(klass, i)), names[i]) << i;
        EXPECT_EQ(QuoraxMethodGetClass(Method(klass, i)), klass);
    }
    // The same rule as for fields and nested classes: one past the end gives null.
    EXPECT_EQ(Method(klass, (int32_t)std::size(names)), nullptr);

    // Parameters and results; a parameter index equal to the count gives null.
    const MethodInfo* addInt = Method(klass, 3);
    const MethodInfo* addLong = Method(klass, 4);
    ASSERT_EQ(QuoraxMethodGetParameterCount(addInt), 2);
    EXPECT_EQ(QuoraxMethodGetParameterClass(addInt, 0), ClassOf<int32_t>());
    EXPECT_EQ(QuoraxMethodGetParameterClass(addInt, 1), ClassOf<int32_t>());
    EXPECT_EQ(QuoraxMethodGetParameterClass(addInt, 2), nullptr);
    EXPECT_EQ(QuoraxMethodGetParameterClass(addInt, -1), nullptr);
    EXPECT_EQ(QuoraxMethodGetReturnClass(addInt), ClassOf<int32_t>());
    EXPECT_EQ(QuoraxMethodGetParameterClass(addLong, 0), ClassOf<int64_t>());
    EXPECT_EQ(QuoraxMethodGetReturnClass(addLong), ClassOf<int64_t>());
    // Index 9 is Sleep, which returns nothing. Its return class is System::Void, not null, so a
    // null result does not stand for "no value".
    EXPECT_EQ(QuoraxMethodGetReturnClass(Method(klass, 9)), ClassOf<System::Void>());
    EXPECT_EQ(QuoraxMethodGetParameterClass(Method(klass, 0), 0), nullptr) << "a parameterless constructor";
    // By-reference passing is a property of the parameter, asked for separately from its class.
    EXPECT_TRUE(QuoraxMethodGetParameterIsByRef(Method(klass, 12), 0)) << "Bump(int32_t&)";
    EXPECT_FALSE(QuoraxMethodGetParameterIsByRef(addInt, 0));

    // Static or not; access; virtual slots from the C++ vtable.
    EXPECT_FALSE(QuoraxMethodIsInstance(Method(klass, 5)));
    // The static state is visible in two ways, through the instance query and through the
    // attribute bits, and the two have to agree.
    EXPECT_NE(QuoraxMethodGetAttributes(Method(klass, 5)) & kQuoraxMethodStaticAttribute, 0u);
    EXPECT_TRUE(QuoraxMethodIsInstance(Method(klass, 1)));
    EXPECT_EQ(QuoraxMethodGetAttributes(Method(klass, 8)) & kQuoraxMethodAccessMask, (uint32_t)kQuoraxMethodPrivate);
    EXPECT_EQ(QuoraxMethodGetAttributes(Method(klass, 6)) & kQuoraxMethodAccessMask, (uint32_t)kQuoraxMethodPublic);
    // The slot numbers are read from the C++ vtable, whose layout is up to the compiler. The test
    // therefore asks only that they are valid, differ from each other and are kept by an override,
    // never for particular values.
    const int32_t speakSlot = QuoraxMethodGetVirtualSlot(Method(klass, 1));
    const int32_t legsSlot = QuoraxMethodGetVirtualSlot(Method(klass, 2));
    EXPECT_GE(speakSlot, 0);
    EXPECT_GE(legsSlot, 0);
    EXPECT_NE(speakSlot, legsSlot);
    EXPECT_NE(QuoraxMethodGetAttributes(Method(klass, 1)) & kQuoraxMethodVirtual, 0u);
    // Add is not virtual, and -1 is the answer for a method without a slot.
    EXPECT_EQ(QuoraxMethodGetVirtualSlot(addInt), -1);
    EXPECT_EQ(QuoraxMethodGetVirtualSlot(QuoraxClassGetMethodFromName(ClassOf<Dog>(), "Speak", 0)), speakSlot) << "an override keeps the slot";

    // Constructors are ".ctor" records that run on an object made without one.
    const MethodInfo* constructor = Method(klass, 0);
    EXPECT_NE(QuoraxMethodGetAttributes(constructor) & kQuoraxMethodSpecialName, 0u);
    // QuoraxObjectNew makes the object without running a constructor. The constructor record is
    // then invoked like an ordinary method, with the new object as its target and no arguments.
    QuoraxObject* raw = QuoraxObjectNew(klass);
    QuoraxObject* exception = nullptr;
    QuoraxRuntimeInvoke(constructor, raw, nullptr, &exception);
    EXPECT_EQ(exception, nullptr);

    // Lookup by name: first match in declaration order, by parameter count.
    EXPECT_EQ(QuoraxClassGetMethodFromName(klass, "Add", -1), addInt);
    // The previous check passes -1, which accepts any number of parameters. With 2 both overloads
    // qualify, and the int32_t one wins because it is registered first; the int64_t one is reached
    // by index only, as above.
    EXPECT_EQ(QuoraxClassGetMethodFromName(klass, "Add", 2), addInt);
    EXPECT_EQ(QuoraxClassGetMethodFromName(klass, "Add", 1), nullptr);
    EXPECT_EQ(QuoraxClassGetMethodFromName(klass, "add", -1), nullptr);
    // Method lookup stops at the class itself, unlike the field lookup by name, which goes on to
    // the parents. Dog inherits Legs from Animal without registering it, so the answer is null.
    EXPECT_EQ(QuoraxClassGetMethodFromName(ClassOf<Dog>(), "Legs", -1), nullptr) << "the class's own methods only";

    // Attributes of a method.
    EXPECT_TRUE(QuoraxMethodHasAttribute(Method(klass, 8), ClassOf<MarkerAttribute>()));
    EXPECT_FALSE(QuoraxMethodHasAttribute(Method(klass, 9), ClassOf<MarkerAttribute>()));
}

TEST(Metadata, GenericMethodInstancesShareOneDefinition)
{
    const QuoraxClass* holder = ClassOf<Holder>();
    // Holder registers two instances of Which; the third record is the definition, which is added
    // on its own and takes the first place.
    ASSERT_EQ(QuoraxClassGetMethodCount(holder), 3);
    const MethodInfo* definition = Method(holder, 0);
    const MethodInfo* ofDog = Method(holder, 1);
    const MethodInfo* ofInt = Method(holder, 2);
    EXPECT_TRUE(QuoraxMethodIsGenericDefinition(definition)) << "listed before its first instance";
    EXPECT_FALSE(QuoraxMethodIsGenericInstance(definition));
    EXPECT_TRUE(QuoraxMethodIsGenericInstance(ofDog));
    EXPECT_TRUE(QuoraxMethodIsGenericInstance(ofInt));
    // Both instances point at the very same definition record. A definition per instance would
    // make it impossible to find the related instances by comparing pointers.
    EXPECT_EQ(ofDog->genericDefinition, definition);
    EXPECT_EQ(ofInt->genericDefinition, definition);
    ASSERT_EQ(ofDog->genericArgumentCount, 1);
    EXPECT_EQ(ofDog->genericArguments[0], ClassOf<Dog>());
    EXPECT_EQ(ofInt->genericArguments[0], ClassOf<int32_t>());

    Ref<Holder> target = New<Holder>();
    QuoraxObject* exception = nullptr;
    // Which has no parameters, so no argument array is passed. It returns the type object of its
    // T, and turning that back into a class proves that the int32_t instance ran and not the Dog
    // one.
    QuoraxObject* type = QuoraxRuntimeInvoke(ofInt, target.GetObject(), nullptr, &exception);
    ASSERT_EQ(exception, nullptr);
    EXPECT_EQ(QuoraxClassFromTypeObject(type), ClassOf<int32_t>());
}

// Runs the same six checks over a table of class kinds. Each row holds the type code, four
// yes-or-no properties and the attribute bits that remain once the visibility is removed.
TEST(Metadata, ClassKindsFlagsAndTypeCodes)
{
    struct Case
    {
        const char* what;
        const QuoraxClass* klass;
        uint8_t typeCode;
        bool valueType, isEnum, isInterface, isAbstract;
        uint32_t typeAttributes;  // besides visibility
    };
    // Some rows differ in ways that are easy to miss. Dog is sealed through the C++ final, and it
    // is not serializable although its parent Animal is, so that flag is not inherited. An
    // interface counts as abstract as well. The enum shares the value type's code and is told
    // apart by isEnum only. Point lacks the serializable flag that the built-in value types carry.
    const Case cases[] = {
        { "class", ClassOf<Animal>(), kQuoraxTypeCodeClass, false, false, false, false, kQuoraxTypeSerializable },
        { "sealed class", ClassOf<Dog>(), kQuoraxTypeCodeClass, false, false, false, false, kQuoraxTypeSealed },
        { "abstract class", ClassOf<System::Attribute>(), kQuoraxTypeCodeClass, false, false, false, true, kQuoraxTypeAbstract },
        { "interface", ClassOf<ICounter>(), kQuoraxTypeCodeClass, false, false, true, true, kQuoraxTypeInterface | kQuoraxTypeAbstract },
        { "value type", ClassOf<Point>(), kQuoraxTypeCodeValueType, true, false, false, false, kQuoraxTypeSealed },
        { "enum", ClassOf<WideEnum>(), kQuoraxTypeCodeValueType, true, true, false, false, kQuoraxTypeSealed | kQuoraxTypeSerializable },
        { "object", ClassOf<QuoraxObject>(), kQuoraxTypeCodeObject, false, false, false, false, 0 },
        { "string", ClassOf<QuoraxString>(), kQuoraxTypeCodeString, false, false, false, false, kQuoraxTypeSealed | kQuoraxTypeSerializable },
        { "bool", ClassOf<bool>(), kQuoraxTypeCodeBoolean, true, false, false, false, kQuoraxTypeSealed | kQuoraxTypeSerializable },
        { "char", ClassOf<char16_t>(), kQuoraxTypeCodeChar, true, false, false, false, kQuoraxTypeSealed | kQuoraxTypeSerializable },
        { "int8", ClassOf<int8_t>(), kQuoraxTypeCodeI1, true, false, false, false, kQuoraxTypeSealed | kQuoraxTypeSerializable },
        { "uint8", ClassOf<uint8_t>(), kQuoraxTypeCodeU1, true, false, false, false, kQuoraxTypeSealed | kQuoraxTypeSerializable },
        { "int16", ClassOf<int16_t>(), kQuoraxTypeCodeI2, true, false, false, false, kQuoraxTypeSealed | kQuoraxTypeSerializable },
        { "uint16", ClassOf<uint16_t>(), kQuoraxTypeCodeU2, true, false, false, false, kQuoraxTypeSealed | kQuoraxTypeSerializable },
        { "int32", ClassOf<int32_t>(), kQuoraxTypeCodeI4, true, false, false, false, kQuoraxTypeSealed | kQuoraxTypeSerializable },
        { "uint32", ClassOf<uint32_t>(), kQuoraxTypeCodeU4, true, false, false, false, kQuoraxTypeSealed | kQuoraxTypeSerializable },
        { "int64", ClassOf<int64_t>(), kQuoraxTypeCodeI8, true, false, false, false, kQuoraxTypeSealed | kQuoraxTypeSerializable },
        { "uint64", ClassOf<uint64_t>(), kQuoraxTypeCodeU8, true, false, false, false, kQuoraxTypeSealed | kQuoraxTypeSerializable },
        { "float", ClassOf<float>(), kQuoraxTypeCodeR4, true, false, false, false, kQuoraxTypeSealed | kQuoraxTypeSerializable },
        { "double", ClassOf<double>(), kQuoraxTypeCodeR8, true, false, false, false, kQuoraxTypeSealed | kQuoraxTypeSerializable },
        { "array", QuoraxArrayClassOf(ClassOf<Animal>()), kQuoraxTypeCodeSZArray, false, false, false, false, kQuoraxTypeSealed | kQuoraxTypeSerializable },
        { "generic instance", ClassOf<QuoraxTests::Box<int32_t>>(), kQuoraxTypeCodeGenericInst, false, false, false, false, 0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(QuoraxTypeGetTypeCode(QuoraxClassGetType(c.klass)), c.typeCode);
        EXPECT_EQ(QuoraxClassIsValueType(c.klass), c.valueType);
        EXPECT_EQ(QuoraxClassIsEnum(c.klass), c.isEnum);
        EXPECT_EQ(QuoraxClassIsInterface(c.klass), c.isInterface);
        EXPECT_EQ(QuoraxClassIsAbstract(c.klass), c.isAbstract);
        // Visibility is removed first because the table leaves it out. The comparison is for
        // equality, so an unexpected extra flag fails the test as much as a missing one.
        EXPECT_EQ(QuoraxClassGetTypeAttributes(c.klass) & ~(uint32_t)kQuoraxTypeVisibilityMask, c.typeAttributes);
    }
    // Null input gives 0 or false here rather than a crash.
    EXPECT_EQ(QuoraxTypeGetTypeCode(nullptr), 0);
    EXPECT_FALSE(QuoraxClassIsInterface(nullptr));
}

TEST(Metadata, EnumUnderlyingTypeAndPrintableNames)
{
    const QuoraxClass* underlying = QuoraxClassGetEnumBaseType(ClassOf<WideEnum>());
    EXPECT_EQ(underlying, ClassOf<int64_t>());
    EXPECT_EQ(TypeName(underlying), "System.Int64");
    // Only an enum has a base type in this sense. For int64_t itself the answer is null, so the
    // call can also serve as a test for an enum.
    EXPECT_EQ(QuoraxClassGetEnumBaseType(ClassOf<int64_t>()), nullptr);
    EXPECT_EQ(QuoraxClassGetEnumBaseType(nullptr), nullptr);

    EXPECT_EQ(TypeName(ClassOf<Animal>()), "QuoraxTests.Animal");
    EXPECT_EQ(TypeName(ClassOf<QuoraxTests::Box<int32_t>>()), "QuoraxTests.Box`1[System.Int32]");
    // Array names are made from the element's name plus "[]". An array of arrays repeats the step,
    // which gives Point[][] on the next line.
    EXPECT_EQ(TypeName(QuoraxArrayClassOf(ClassOf<int32_t>())), "System.Int32[]");
    EXPECT_EQ(TypeName(QuoraxArrayClassOf(QuoraxArrayClassOf(ClassOf<Point>()))), "QuoraxTests.Point[][]");
    EXPECT_EQ(TypeName(nullptr), "");
}

TEST(Metadata, GenericTemplateRegistersOneDefinitionAndAnInstancePerInstantiation)
{
    const QuoraxClass* definition = Find("QuoraxTests", "Box`1");
    ASSERT_NE(definition, nullptr) << "the definition is found by name";
    EXPECT_TRUE(QuoraxClassIsGeneric(definition));
    EXPECT_FALSE(QuoraxClassIsGenericInstance(definition));
    EXPECT_EQ(QuoraxClassGetImage(definition), QuoraxImageFromName(kImage));
    ASSERT_EQ(QuoraxClassGetGenericArgumentCount(definition), 1);
    // The definition's own argument is not a real class but a placeholder for T. It has a type
    // code of its own, by which code can recognise it; the interface answer alone would not be
    // enough.
    const QuoraxClass* parameter = QuoraxClassGetGenericArgument(definition, 0);
    EXPECT_TRUE(QuoraxClassIsInterface(parameter)) << "an open generic parameter counts as an interface";
    EXPECT_EQ(QuoraxTypeGetTypeCode(QuoraxClassGetType(parameter)), kQuoraxTypeCodeVar);

    // Holder's field names Box<int32_t>; Box<Ref<Dog>> is named right here.
    const QuoraxClass* ofInt = ClassOf<QuoraxTests::Box<int32_t>>();
    // Going through TypeOf names this instantiation in the program, which is enough to have it
    // registered; no class in the header has a field of this type.
    const QuoraxClass* ofDog = TypeOf<QuoraxTests::Box<Ref<Dog>>>()->Class();
    for (const QuoraxClass* instance : { ofInt, ofDog })
    {
        EXPECT_TRUE(QuoraxClassIsGenericInstance(instance));
        EXPECT_FALSE(QuoraxClassIsGeneric(instance));
        EXPECT_EQ(QuoraxClassGetGenericDefinition(instance), definition);
        // The name is the same for the definition and its instances. The arguments appear only in
        // the printable type name, so an instance cannot be identified by class name alone.
        EXPECT_STREQ(QuoraxClassGetName(instance), "Box`1");
        EXPECT_EQ(QuoraxClassGetImage(instance), QuoraxImageFromName(kImage));
    }
    EXPECT_NE(ofInt, ofDog);
    EXPECT_EQ(QuoraxClassGetGenericArgument(ofInt, 0), ClassOf<int32_t>());
    // The C++ argument is Ref<Dog>, but the metadata records the class Dog: the reference wrapper
    // does not show up as a type of its own.
    EXPECT_EQ(QuoraxClassGetGenericArgument(ofDog, 0), ClassOf<Dog>());
    EXPECT_EQ(QuoraxClassGetGenericArgument(ofInt, 1), nullptr);
    // Instances are looked up by definition plus a list of argument classes, with the length of
    // the list passed separately.
    const QuoraxClass* arguments[] = { ClassOf<int32_t>() };
    EXPECT_EQ(QuoraxClassFindGenericInstance(definition, arguments, 1), ofInt);
    // Instances exist only for instantiations that the program names. Using Box<double> in a field
    // or a TypeOf anywhere in the test program would make this lookup succeed and the check fail.
    const QuoraxClass* unnamed[] = { ClassOf<double>() };
    EXPECT_EQ(QuoraxClassFindGenericInstance(definition, unnamed, 1), nullptr) << "never named by the program";
    EXPECT_EQ(QuoraxClassFindGenericInstance(ofInt, arguments, 1), nullptr) << "an instance is no definition";

    // Each instance has the members of its description, with its own types and offsets:
    // the array is the second declared field, after a constant.
    ASSERT_EQ(QuoraxClassGetFieldCount(ofInt), 3);
    EXPECT_STREQ(QuoraxFieldGetName(QuoraxClassGetField(ofInt, 0)), "kVersion");
    EXPECT_NE(QuoraxFieldGetFlags(QuoraxClassGetField(ofInt, 0)) & kQuoraxFieldLiteral, 0u);
    const QuoraxField* items = QuoraxClassGetField(ofInt, 1);
    EXPECT_STREQ(QuoraxFieldGetName(items), "m_Items");
    // The array reference sits right behind the 16-byte header, as the constant listed before it
    // takes no space in the object.
    EXPECT_EQ(QuoraxFieldGetOffset(items), 16);
    EXPECT_EQ(QuoraxTypeGetTypeCode(QuoraxFieldGetType(items)), kQuoraxTypeCodeSZArray);
    EXPECT_EQ(QuoraxTypeGetClassOrElementClass(QuoraxFieldGetType(items)), ClassOf<int32_t>());
    // The same field in the other instance reports Dog as its element class: the description is
    // shared, its types are worked out per instantiation.
    EXPECT_EQ(QuoraxTypeGetClassOrElementClass(QuoraxFieldGetType(QuoraxClassGetField(ofDog, 1))), ClassOf<Dog>());
    // The array reference at 16 takes 8 bytes, so m_Count follows at 24.
    EXPECT_EQ(QuoraxFieldGetOffset(QuoraxClassGetField(ofInt, 2)), 24);
    // Get returns Ref<Dog> in C++, and its return class is Dog.
    EXPECT_EQ(QuoraxMethodGetReturnClass(QuoraxClassGetMethodFromName(ofDog, "Get", 1)), ClassOf<Dog>());

    // A field of an instance type is of kind 21 and names its class.
    const QuoraxField* numbers = QuoraxClassGetFieldFromName(ClassOf<Holder>(), "m_Numbers");
    EXPECT_EQ(QuoraxTypeGetTypeCode(QuoraxFieldGetType(numbers)), kQuoraxTypeCodeGenericInst);
    EXPECT_EQ(QuoraxTypeGetClassOrElementClass(QuoraxFieldGetType(numbers)), ofInt);
}

TEST(Metadata, GenericValueTypesAndInterfaces)
{
    // Holder's field names Pair<int32_t, Ref<Dog>>: a value-type instance of "Pair`2".
    const QuoraxClass* pair = ClassOf<Pair<int32_t, Ref<Dog>>>();
    EXPECT_TRUE(QuoraxClassIsGenericInstance(pair));
    EXPECT_TRUE(QuoraxClassIsValueType(pair));
    const QuoraxClass* pairDefinition = Find("QuoraxTests", "Pair`2");
    ASSERT_NE(pairDefinition, nullptr);
    EXPECT_EQ(QuoraxClassGetGenericDefinition(pair), pairDefinition);
    EXPECT_TRUE(QuoraxClassIsValueType(pairDefinition));
    EXPECT_EQ(QuoraxClassGetGenericArgumentCount(pairDefinition), 2);
    // Parameter names are made from positions counted from zero, not taken from the template: V,
    // the second parameter of Pair, is reported as T1.
    EXPECT_STREQ(QuoraxClassGetName(QuoraxClassGetGenericArgument(pairDefinition, 1)), "T1");
    // Instances differ in size; the open definition has none, whichever registered first.
    const QuoraxClass* bytes = TypeOf<Pair<int8_t, int8_t>>()->Class();
    EXPECT_EQ(QuoraxClassGetGenericDefinition(bytes), pairDefinition);
    // Two one-byte members need no padding, so the value is 2 bytes long.
    EXPECT_EQ(QuoraxClassGetValueSize(bytes), 2u);
    // Here the int32_t takes 4 bytes, 4 bytes of padding follow, and the reference takes 8: 16 in
    // all.
    EXPECT_EQ(QuoraxClassGetValueSize(pair), 16u);
    // The open definition has no layout because its members depend on the arguments. Borrowing the
    // size of the first registered instance would give 2 or 16, depending on the order of
    // registration.
    EXPECT_EQ(QuoraxClassGetInstanceSize(pairDefinition), 0u);
    EXPECT_EQ(QuoraxClassGetValueSize(pairDefinition), 0u);
    EXPECT_EQ(TypeName(pair), "QuoraxTests.Pair`2[System.Int32,QuoraxTests.Dog]");
    using IntDogPair = Pair<int32_t, Ref<Dog>>;
    // The alias IntDogPair is needed because offsetof is a macro: the comma between the template
    // arguments would split them into two macro arguments. The value lies 8 bytes into the pair,
    // so the expected offset is 16 + 8 = 24.
    EXPECT_EQ(QuoraxFieldGetOffset(QuoraxClassGetField(pair, 1)), 16 + (int32_t)offsetof(IntDogPair, value));
    const QuoraxField* field = QuoraxClassGetFieldFromName(ClassOf<Holder>(), "m_Pair");
    EXPECT_EQ(QuoraxTypeGetTypeCode(QuoraxFieldGetType(field)), kQuoraxTypeCodeGenericInst);

    // Box<T> implements ISource<T>: an interface instance of "ISource`1".
    const QuoraxClass* source = TypeOf<ISource<int32_t>>()->Class();
    EXPECT_TRUE(QuoraxClassIsGenericInstance(source));
    EXPECT_TRUE(QuoraxClassIsInterface(source));
    const QuoraxClass* sourceDefinition = Find("QuoraxTests", "ISource`1");
    ASSERT_EQ(QuoraxClassGetGenericDefinition(source), sourceDefinition);
    // That the template is an interface is already known for the definition, before any argument
    // is chosen.
    EXPECT_NE(QuoraxClassGetTypeAttributes(sourceDefinition) & kQuoraxTypeInterface, 0u);
    const QuoraxClass* box = ClassOf<QuoraxTests::Box<int32_t>>();
    EXPECT_TRUE(QuoraxClassIsSubclassOf(box, source, true));
    // Box<Ref<Dog>> implements ISource<Ref<Dog>>. Sharing the definition ISource`1 does not make
    // it a source of int32_t; the arguments have to match too.
    EXPECT_FALSE(QuoraxClassIsSubclassOf(ClassOf<QuoraxTests::Box<Ref<Dog>>>(), source, true));

    // The interface's method resolves to the implementing instance's.
    Ref<QuoraxTests::Box<int32_t>> numbers = New<QuoraxTests::Box<int32_t>>();
    // The box starts without an array, so one of two elements is assigned before Get is called.
    // Only element 1 is set, so a call that lost the index and read element 0 would not return 42.
    numbers->m_Items = quorax::Array<int32_t>::New(2);
    numbers->m_Items->at(1) = 42;
    const MethodInfo* get = QuoraxClassGetMethodFromName(source, "Get", 1);
    ASSERT_NE(get, nullptr);
    EXPECT_EQ(QuoraxObjectGetVirtualMethod(numbers.GetObject(), get), QuoraxClassGetMethodFromName(box, "Get", 1));
    int32_t index = 1;
    // Arguments are passed as an array of pointers; for an int32_t the entry is the address of the
    // value itself, not of a boxed object.
    void* arguments[] = { &index };
    QuoraxObject* exception = nullptr;
    // Invokes the interface's record, not the class's. The call has to find Box<int32_t>::Get by
    // itself, which reads element 1 and returns 42.
    EXPECT_EQ(Unbox<int32_t>(Ref<QuoraxObject>(QuoraxRuntimeInvoke(get, numbers.GetObject(), arguments, &exception))), 42);
}

TEST(Metadata, ClassesNestedInAGenericClassAreGenericInItsArguments)
{
    using IntBox = QuoraxTests::Box<int32_t>;
    using DogBox = QuoraxTests::Box<Ref<Dog>>;
    const QuoraxClass* box = Find("QuoraxTests", "Box`1");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(Find("QuoraxTests", "Lid"), nullptr) << "a nested class is found through its declaring class";

    // The definition lists the nested definitions in declaration order.
    ASSERT_EQ(QuoraxClassGetNestedClassCount(box), 2);
    // Lid is reached by its short name within Box`1; the plus sign appears only in the printable
    // name checked below.
    const QuoraxClass* lid = QuoraxClassGetNestedClassFromName(box, "Lid");
    ASSERT_NE(lid, nullptr);
    EXPECT_EQ(QuoraxClassGetNestedClass(box, 0), lid);
    EXPECT_STREQ(QuoraxClassGetName(QuoraxClassGetNestedClass(box, 1)), "Latch");
    EXPECT_TRUE(QuoraxClassIsGeneric(lid));
    EXPECT_EQ(QuoraxClassGetDeclaringClass(lid), box);
    EXPECT_EQ(QuoraxClassGetImage(lid), QuoraxImageFromName(kImage));
    // Lid declares no template parameter of its own. The one it reports is the T of the
    // surrounding Box.
    EXPECT_EQ(QuoraxClassGetGenericArgumentCount(lid), 1);
    EXPECT_EQ(TypeName(lid), "QuoraxTests.Box`1+Lid");
    EXPECT_EQ(QuoraxClassGetTypeAttributes(lid) & kQuoraxTypeVisibilityMask, (uint32_t)kQuoraxTypeNestedPublic);

    // Every instantiation's nested class is an instance of that one definition, nested in
    // its own declaring instance.
    for (const QuoraxClass* outer : { ClassOf<IntBox>(), TypeOf<DogBox>()->Class() })
    {
        // Asking an instance gives the nested instance, while asking the definition gave the
        // nested definition. The checks that follow tie the two together: the inner class leads to
        // lid as its definition and to outer as its declaring class.
        const QuoraxClass* inner = QuoraxClassGetNestedClassFromName(outer, "Lid");
        ASSERT_NE(inner, nullptr);
        EXPECT_TRUE(QuoraxClassIsGenericInstance(inner));
        EXPECT_EQ(QuoraxClassGetGenericDefinition(inner), lid);
        EXPECT_EQ(QuoraxClassGetDeclaringClass(inner), outer);
        // The nested instance carries the arguments of its declaring instance, int32_t in the
        // first round and Dog in the second.
        EXPECT_EQ(QuoraxClassGetGenericArgument(inner, 0), QuoraxClassGetGenericArgument(outer, 0));
    }
    const QuoraxClass* intLid = ClassOf<IntBox::Lid>();
    // Naming the nested class directly in C++ and reaching it through its declaring instance end
    // at the same class pointer.
    EXPECT_EQ(QuoraxClassGetNestedClass(ClassOf<IntBox>(), 0), intLid);
    EXPECT_EQ(TypeName(intLid), "QuoraxTests.Box`1+Lid[System.Int32]");
    const QuoraxClass* found[] = { ClassOf<int32_t>() };
    // The argument list is the same one that would find Box<int32_t>; it is the definition passed
    // in, lid, that selects the nested class.
    EXPECT_EQ(QuoraxClassFindGenericInstance(lid, found, 1), intLid);
    ASSERT_EQ(QuoraxClassGetFieldCount(intLid), 2);
    // m_Shut takes 4 bytes at 16. An int32_t label needs no padding, so m_Label follows at 20.
    EXPECT_EQ(QuoraxFieldGetOffset(QuoraxClassGetField(intLid, 1)), 20);
    EXPECT_EQ(QuoraxTypeGetClassOrElementClass(QuoraxFieldGetType(QuoraxClassGetField(ClassOf<DogBox::Lid>(), 1))), ClassOf<Dog>());

    // One level further in.
    const QuoraxClass* hinge = QuoraxClassGetNestedClassFromName(lid, "Hinge");
    ASSERT_NE(hinge, nullptr);
    EXPECT_EQ(QuoraxClassGetDeclaringClass(hinge), lid);
    EXPECT_EQ(QuoraxClassGetGenericDefinition(ClassOf<IntBox::Lid::Hinge>()), hinge);
    // The declaring class of the inner instance is the Lid instance, not the Lid definition and
    // not the Box. Each level refers to the one directly around it.
    EXPECT_EQ(QuoraxClassGetDeclaringClass(ClassOf<IntBox::Lid::Hinge>()), intLid);
    EXPECT_EQ(TypeName(hinge), "QuoraxTests.Box`1+Lid+Hinge");
    EXPECT_EQ(TypeName(ClassOf<IntBox::Lid::Hinge>()), "QuoraxTests.Box`1+Lid+Hinge[System.Int32]");
    // Latch and Hinge both have one argument, the same T. Keying nested definitions by argument
    // count alone would merge them.
    EXPECT_NE(QuoraxClassGetNestedClassFromName(box, "Latch"), hinge) << "same-arity nested classes stay apart by name";

    // Made and cast like any class.
    Ref<IntBox::Lid> made = New<IntBox::Lid>();
    EXPECT_EQ(made->QuoraxGetClass(), intLid);
}

TEST(Metadata, SubclassTestsWithAndWithoutInterfaces)
{
    const QuoraxClass* animal = ClassOf<Animal>();
    const QuoraxClass* dog = ClassOf<Dog>();
    const QuoraxClass* counter = ClassOf<ICounter>();
    // The last parameter decides whether interfaces are considered. The parent chain counts with
    // either setting, as these two lines show for Dog and Animal.
    EXPECT_TRUE(QuoraxClassIsSubclassOf(dog, animal, false));
    EXPECT_TRUE(QuoraxClassIsSubclassOf(dog, animal, true));
    EXPECT_TRUE(QuoraxClassIsSubclassOf(dog, counter, true));
    EXPECT_FALSE(QuoraxClassIsSubclassOf(dog, counter, false)) << "interfaces count only when asked";
    EXPECT_FALSE(QuoraxClassIsSubclassOf(animal, counter, true));
    EXPECT_FALSE(QuoraxClassIsSubclassOf(animal, dog, true));
    // An interface counts as a subclass of the object class even with interfaces left out.
    EXPECT_TRUE(QuoraxClassIsSubclassOf(counter, ClassOf<QuoraxObject>(), false));
    EXPECT_FALSE(QuoraxClassIsSubclassOf(nullptr, animal, true));

    EXPECT_TRUE(QuoraxClassHasParent(dog, dog));
    EXPECT_TRUE(QuoraxClassHasParent(dog, ClassOf<QuoraxObject>()));
    // HasParent follows the chain of parent classes, beginning with the class itself, and has no
    // switch to include interfaces. For an interface, IsSubclassOf with true is the call to use.
    EXPECT_FALSE(QuoraxClassHasParent(dog, counter)) << "classes only";
    EXPECT_FALSE(QuoraxClassHasParent(animal, dog));
    EXPECT_EQ(QuoraxClassGetParent(dog), animal);

    // The argument order is the reverse of IsSubclassOf: the target comes first and the class to
    // be assigned second.
    EXPECT_TRUE(QuoraxClassIsAssignableFrom(counter, dog));
    EXPECT_TRUE(QuoraxClassIsAssignableFrom(ClassOf<QuoraxObject>(), counter)) << "an interface's instances are objects";
    // Arrays of reference classes follow their elements: since a Dog is an Animal, an array of
    // dogs can be assigned to an array of animals.
    EXPECT_TRUE(QuoraxClassIsAssignableFrom(QuoraxArrayClassOf(animal), QuoraxArrayClassOf(dog)));
    EXPECT_FALSE(QuoraxClassIsAssignableFrom(dog, animal));
}

TEST(Metadata, ClassAttributesAndTheirArguments)
{
    const QuoraxClass* animal = ClassOf<Animal>();
    EXPECT_TRUE(QuoraxClassHasAttribute(animal, ClassOf<MarkerAttribute>()));
    EXPECT_TRUE(QuoraxClassHasAttribute(animal, ClassOf<NamedAttribute>()));
    EXPECT_FALSE(QuoraxClassHasAttribute(ClassOf<Dog>(), ClassOf<MarkerAttribute>())) << "the class's own attributes";
    EXPECT_FALSE(QuoraxClassHasAttribute(animal, nullptr));
    EXPECT_NE(QuoraxClassGetTypeAttributes(animal) & kQuoraxTypeSerializable, 0u);

    // The serializable mark is not counted: Animal's registration has it as well as three
    // attributes, and it shows up as a type attribute bit instead.
    ASSERT_EQ(QuoraxClassGetAttributeCount(animal), 3);
    const QuoraxCustomAttribute* named = QuoraxClassGetAttribute(animal, 2);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->klass(), ClassOf<NamedAttribute>());
    ASSERT_EQ(named->argumentCount, 3);
    // Arguments are stored as plain data with their class: text for a string, integer for a number
    // and a class for a type. Reading them needs no attribute object, and the class tells which of
    // the members to read.
    EXPECT_EQ(named->arguments[0].klass(), ClassOf<QuoraxString>());
    EXPECT_STREQ(named->arguments[0].text, "animal");
    EXPECT_EQ(named->arguments[1].klass(), ClassOf<int32_t>());
    EXPECT_EQ(named->arguments[1].integer, 7);
    EXPECT_EQ(named->arguments[2].klass(), ClassOf<System::Type>());
    EXPECT_EQ(named->arguments[2].type(), ClassOf<Dog>());
    EXPECT_EQ(QuoraxClassGetAttribute(animal, 3), nullptr);

    // The instance is made on request, its constructor run with the arguments.
    Ref<NamedAttribute> made = Cast<NamedAttribute>(Ref<QuoraxObject>(QuoraxCustomAttributeCreate(named)));
    ASSERT_TRUE(made.Get() != nullptr);
    EXPECT_EQ(Utf8(made->m_Name), "animal");
    EXPECT_EQ(made->m_Order, 7);
    // Comparing the two pointers is enough because a class has a single type object.
    EXPECT_EQ(made->m_Type.Get(), TypeOf<Dog>().Get());
    EXPECT_NE(QuoraxCustomAttributeCreate(named), made.GetObject()) << "a new instance per request";
    EXPECT_EQ(QuoraxCustomAttributeCreate(nullptr), nullptr);

    // An attribute class's usage is an attribute of its own.
    const QuoraxCustomAttribute* usage = QuoraxClassGetAttribute(ClassOf<LocalAttribute>(), 0);
    ASSERT_NE(usage, nullptr);
    EXPECT_EQ(usage->klass(), ClassOf<System::AttributeUsageAttribute>());
    // The enum value is stored in the integer member, hence the cast before the comparison.
    EXPECT_EQ(usage->arguments[0].integer, (int64_t)System::AttributeTargets::All);
    EXPECT_EQ(usage->arguments[2].integer, 0) << "not inherited";
}

TEST(Metadata, TypeObjectsAreInternedBothWays)
{
    const QuoraxClass* animal = ClassOf<Animal>();
    QuoraxObject* type = QuoraxClassGetTypeObject(animal);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(QuoraxClassGetTypeObject(animal), type) << "one per class";
    EXPECT_EQ(QuoraxClassFromTypeObject(type), animal);
    // GetType() on an object and the lookup by class have to lead to the same type object, so that
    // managed code and engine code can compare types by pointer.
    EXPECT_EQ(New<Animal>()->GetType().GetObject(), type);
    EXPECT_NE(QuoraxClassGetTypeObject(ClassOf<Dog>()), type);
    EXPECT_EQ(QuoraxClassGetTypeObject(nullptr), nullptr);
    EXPECT_EQ(QuoraxClassFromTypeObject(nullptr), nullptr);
    // Any object may be passed in. An ordinary Animal has a class, but it does not represent one,
    // so the answer is null and not Animal's class.
    EXPECT_EQ(QuoraxClassFromTypeObject(New<Animal>().GetObject()), nullptr) << "not a type object";
    EXPECT_EQ(QuoraxClassFromType(QuoraxClassGetType(animal)), animal);
    EXPECT_EQ(QuoraxClassFromTypeObject(QuoraxClassGetTypeObject(QuoraxArrayClassOf(animal))), QuoraxArrayClassOf(animal));
}

TEST(Metadata, TypeObjectsSurviveCollections)
{
    // The interned object is held by its class: a collection keeps the same one.
    const QuoraxClass* leg = ClassOf<Animal::Leg>();
    uintptr_t before = 0;
    // The address is stored with its lowest bit flipped, so the local does not hold a pointer to
    // the object. A plain copy could be taken for a reference by a collector that scans stacks
    // conservatively, and the object would then survive for the wrong reason.
    RunAttached([&] { before = reinterpret_cast<uintptr_t>(QuoraxClassGetTypeObject(leg)) ^ 1; });
    CollectAll();
    // The current address is flipped in the same way before the comparison. A type object made
    // anew after the collection would normally have another address and fail here.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(QuoraxClassGetTypeObject(leg)) ^ 1, before);
}

TEST(Metadata, OverrideOfAMethodForAnObject)
{
    Ref<Dog> dog = New<Dog>();
    Ref<Animal> animal = New<Animal>();
    const MethodInfo* speak = QuoraxClassGetMethodFromName(ClassOf<Animal>(), "Speak", 0);
    const MethodInfo* dogSpeak = QuoraxClassGetMethodFromName(ClassOf<Dog>(), "Speak", 0);
    const MethodInfo* legs = QuoraxClassGetMethodFromName(ClassOf<Animal>(), "Legs", 0);
    // The lookup starts from the record of the base class and the actual object, and returns the
    // record that applies to that object: Dog's own Speak for a dog, and Animal's for an animal on
    // the next line.
    EXPECT_EQ(QuoraxObjectGetVirtualMethod(dog.GetObject(), speak), dogSpeak);
    EXPECT_EQ(QuoraxObjectGetVirtualMethod(animal.GetObject(), speak), speak);
    EXPECT_EQ(QuoraxObjectGetVirtualMethod(dog.GetObject(), legs), legs) << "not overridden";
    const MethodInfo* add = QuoraxClassGetMethodFromName(ClassOf<Animal>(), "Add", 2);
    EXPECT_EQ(QuoraxObjectGetVirtualMethod(dog.GetObject(), add), add) << "not virtual";

    // Through an interface: the implementing class's method of that name and parameters.
    const MethodInfo* next = QuoraxClassGetMethodFromName(ClassOf<ICounter>(), "Next", 0);
    ASSERT_NE(next, nullptr);
    const MethodInfo* dogNext = QuoraxClassGetMethodFromName(ClassOf<Dog>(), "Next", 0);
    // Next is not virtual in Dog, and the interface is not a C++ base with virtual methods. The
    // match is therefore made by name and parameters, not by a vtable slot.
    EXPECT_EQ(QuoraxObjectGetVirtualMethod(dog.GetObject(), next), dogNext);
    EXPECT_NE(QuoraxMethodGetAttributes(next) & kQuoraxMethodAbstract, 0u);

    EXPECT_EQ(QuoraxObjectGetVirtualMethod(animal.GetObject(), next), nullptr) << "no instance of the interface";
    // The object has to be an instance of the record's class. An Animal is no Dog, so the answer
    // is null rather than the Speak that Animal has.
    EXPECT_EQ(QuoraxObjectGetVirtualMethod(animal.GetObject(), dogSpeak), nullptr) << "no instance of the class";
    EXPECT_EQ(QuoraxObjectGetVirtualMethod(nullptr, speak), nullptr);

    // Invoking either record runs the override.
    QuoraxObject* exception = nullptr;
    // The record is Animal's, the object a Dog: the result "Woof" shows that invoking goes to the
    // override without a separate lookup by the caller.
    QuoraxObject* text = QuoraxRuntimeInvoke(speak, dog.GetObject(), nullptr, &exception);
    EXPECT_EQ(Utf8(static_cast<QuoraxString*>(text)), "Woof");
    // The interface record reaches Dog::Next, which raises m_Counter from 0 and returns 1.
    QuoraxObject* count = QuoraxRuntimeInvoke(next, dog.GetObject(), nullptr, &exception);
    EXPECT_EQ(Unbox<int32_t>(Ref<QuoraxObject>(count)), 1);
}

// A member registered under a second name (QUORAX_METHOD_NAMED): a record of its own with
// that name and its options, running the same member.
TEST(Metadata, AMemberRegisteredUnderASecondNameIsFoundByBothAndRunsTheSameMember)
{
    const MethodInfo* next = QuoraxClassGetMethodFromName(ClassOf<Dog>(), "Next", 0);
    const MethodInfo* advance = QuoraxClassGetMethodFromName(ClassOf<Dog>(), "Advance", 0);
    ASSERT_NE(next, nullptr);
    ASSERT_NE(advance, nullptr);
    // The two names have separate records, so each can carry its own access: private for Advance
    // and public for Next.
    EXPECT_NE(next, advance);
    EXPECT_STREQ(QuoraxMethodGetName(advance), "Advance");
    EXPECT_EQ(QuoraxMethodGetAttributes(advance) & kQuoraxMethodAccessMask, (uint32_t)kQuoraxMethodPrivate);
    EXPECT_EQ(QuoraxMethodGetAttributes(next) & kQuoraxMethodAccessMask, (uint32_t)kQuoraxMethodPublic);
    EXPECT_EQ(QuoraxMethodGetReturnClass(advance), ClassOf<int32_t>());

    Ref<Dog> dog = New<Dog>();
    QuoraxObject* exception = nullptr;
    QuoraxObject* first = QuoraxRuntimeInvoke(next, dog.GetObject(), nullptr, &exception);
    // Runs on the same dog as the call before. The counter goes from 1 to 2, whereas a member or
    // state of its own would have returned 1 again.
    QuoraxObject* second = QuoraxRuntimeInvoke(advance, dog.GetObject(), nullptr, &exception);
    ASSERT_EQ(exception, nullptr);
    EXPECT_EQ(Unbox<int32_t>(Ref<QuoraxObject>(first)), 1);
    EXPECT_EQ(Unbox<int32_t>(Ref<QuoraxObject>(second)), 2) << "one counter: the same member";
}

TEST(Metadata, AnUnregisteredClassHasNoImageAndNoMembers)
{
    Ref<Unlisted> object = New<Unlisted>();
    // The class is taken from a live object here, as it has no entry in an image and cannot be
    // found by name.
    const QuoraxClass* klass = object->QuoraxGetClass();
    EXPECT_EQ(QuoraxClassGetImage(klass), nullptr);
    EXPECT_STREQ(QuoraxClassGetAssemblyName(klass), "");
    EXPECT_EQ(QuoraxClassGetFieldCount(klass), 0);
    EXPECT_EQ(QuoraxClassGetMethodCount(klass), 0);
    // The parent is known all the same, because it comes from QUORAX_CLASS in the class body and
    // not from a registration. Casts depend on that, as the last check shows.
    EXPECT_EQ(QuoraxClassGetParent(klass), ClassOf<QuoraxObject>());
    EXPECT_TRUE(As<QuoraxObject>(object).Get() != nullptr);
}

namespace
{
    // A class that is described but not registered at namespace scope, so the registry does not
    // know it until the test below registers it.
    class LateArrival : public System::Object
    {
        QUORAX_CLASS(LateArrival, "QuoraxTests", "LateArrival", System::Object)

    public:
        int32_t m_Value;
    };
}

// Supplies the member list only. The registration object created in the test picks it up, which is
// why the class then has one field.
QUORAX_DESCRIBE(LateArrival) { QUORAX_FIELD(m_Value); }

TEST(Metadata, LateRegistrationsAreProcessedAndDuplicatesIgnored)
{
    // A registration made after start-up (a unit loaded late) is processed at the next lookup.
    static detail::StaticRegistration<LateArrival> s_Late(kImage, true);
    // The static just above is local to the function, so it is constructed when control reaches it
    // and not at program start. This lookup is the first one after it and has to take in the new
    // registration.
    const QuoraxClass* late = Find("QuoraxTests", "LateArrival");
    ASSERT_EQ(late, ClassOf<LateArrival>());
    EXPECT_EQ(QuoraxClassGetFieldCount(late), 1);

    // A class registered twice: reported, the first description kept.
    LogCapture log;
    // The log capture is set up before this second registration, so that the report is caught
    // whether it is written at once or at the next lookup.
    static detail::TypeRegistration<Animal> s_Again("Other.dll");
    // A rejected registration must leave no image behind. The lookup also comes before the message
    // count on purpose of order: pending registrations are processed at a lookup, and the report
    // has to exist by then.
    EXPECT_EQ(QuoraxImageFromName("Other.dll"), nullptr);
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_NE(log.messages[0].find("QuoraxTests.Animal is registered twice"), std::string::npos) << log.messages[0];
    EXPECT_EQ(QuoraxClassGetImage(ClassOf<Animal>()), QuoraxImageFromName(kImage));
    // The same 13 fields as in the table of the field test: the repeated description was neither
    // appended nor put in place of the first. The number has to change together with that table.
    EXPECT_EQ(QuoraxClassGetFieldCount(ClassOf<Animal>()), 13);
}

namespace
{
    // A class of its own that derives from a generic instance.
    class NumberBox final : public QuoraxTests::Box<int32_t>
    {
        // The parent named here is an instance, Box<int32_t>, not the definition Box`1. NumberBox
        // has no template parameter, so it uses the macro for ordinary classes.
        QUORAX_CLASS(NumberBox, "QuoraxTests", "NumberBox", QuoraxTests::Box<int32_t>)

    public:
        int32_t m_Extra;
    };
}

QUORAX_REGISTER(NumberBox, "QuoraxTests.dll")
{
    QUORAX_FIELD(m_Extra);
}

TEST(Metadata, AClassDerivingFromAGenericInstanceIsAClassOfItsOwn)
{
    const QuoraxClass* derived = Find("QuoraxTests", "NumberBox");
    ASSERT_EQ(derived, ClassOf<NumberBox>());
    EXPECT_FALSE(QuoraxClassIsGenericInstance(derived));
    EXPECT_FALSE(QuoraxClassIsGeneric(derived));
    // The generic nature stays with the parent: the derived class is neither a definition nor an
    // instance, and code looking for the arguments has to go up one level.
    EXPECT_EQ(QuoraxClassGetParent(derived), ClassOf<QuoraxTests::Box<int32_t>>());
    EXPECT_TRUE(QuoraxClassIsGenericInstance(QuoraxClassGetParent(derived)));
    // The fields of Box<int32_t> are not repeated; the count covers the one field that NumberBox
    // registers.
    ASSERT_EQ(QuoraxClassGetFieldCount(derived), 1);
    EXPECT_STREQ(QuoraxFieldGetName(QuoraxClassGetField(derived, 0)), "m_Extra");
    EXPECT_EQ(TypeName(derived), "QuoraxTests.NumberBox");
}

}  // namespace metadata_tests
