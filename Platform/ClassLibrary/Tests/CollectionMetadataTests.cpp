// The generic collections as the engine and reflection find them: the generic interfaces and
// KeyValuePair by image, namespace and name; the enumerators and views with their declaring
// collection; interface methods resolved on the implementing instance.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/Collections/HashSet.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Collections/Queue.h"
#include "Platform/Quorax/Tests/QuoraxTestSupport.h"

namespace collection_metadata_tests
{

using namespace quorax;
using namespace quorax_test;
namespace Generic = System::Collections::Generic;

namespace
{
    // The namespace half of each lookup by name. Corlib pairs it with a name that carries the
    // arity after a backtick, as in "List`1".
    constexpr const char* kGeneric = "System.Collections.Generic";

    // Finds top-level definitions of the core library. A nested type's bare name gives null here,
    // which the nesting test relies on, so callers assert the result before they use it.
    const QuoraxClass* Corlib(const char* name) { return QuoraxClassFromName(QuoraxGetCorlib(), kGeneric, name); }

    // The full name as the engine prints it. The engine hands over a buffer that the caller must
    // release, so the text is copied into the string before QuoraxFree.
    std::string TypeName(const QuoraxClass* klass)
    {
        char* text = QuoraxTypeGetName(QuoraxClassGetType(klass));
        std::string name = text;
        QuoraxFree(text);
        return name;
    }

    // The definition reached by a path of nested names from a top-level definition.
    const QuoraxClass* Nested(const QuoraxClass* klass, std::initializer_list<const char*> path)
    {
        // Each step's result is the declaring class of the next. From Dictionary`2, the path {
        // "KeyCollection", "Enumerator" } goes first to Dictionary`2+KeyCollection and then to the
        // Enumerator inside that view, not to the dictionary's own Enumerator.
        for (const char* name : path)
            klass = QuoraxClassGetNestedClassFromName(klass, name);
        return klass;
    }

    // For calls that should succeed: a raised exception fails the test under the method's name. It
    // uses EXPECT because a gtest ASSERT cannot return from a function with a result. Value
    // results come back boxed, so callers unbox them.
    QuoraxObject* Invoke(const MethodInfo* method, QuoraxObject* target, void** arguments = nullptr)
    {
        QuoraxObject* exception = nullptr;
        QuoraxObject* result = QuoraxRuntimeInvoke(method, target, arguments, &exception);
        EXPECT_EQ(exception, nullptr) << method->name;
        return result;
    }

    // Each case ties three things together: the definition found by text, the instance reached
    // through the C++ type, and a method found on that instance.
    TEST(CollectionMetadata, GenericInterfacesAndKeyValuePairAreFoundByName)
    {
        struct Case
        {
            const char* name;
            int32_t arity;
            // A closed instance such as IList<int>, as opposed to the open definition that Corlib
            // finds for the same row.
            const QuoraxClass* instance;  // one instance the class library names
            const char* method;
            int32_t parameterCount;
        };
        using IntList = Generic::List<int32_t>;
        const Case cases[] = {
            { "IEnumerable`1", 1, ClassOf<Generic::IEnumerable<int32_t>>(), "GetEnumerator", 0 },
            { "IEnumerator`1", 1, ClassOf<Generic::IEnumerator<int32_t>>(), "get_Current", 0 },
            { "ICollection`1", 1, ClassOf<Generic::ICollection<int32_t>>(), "CopyTo", 2 },
            { "IList`1", 1, ClassOf<Generic::IList<int32_t>>(), "get_Item", 1 },
            { "IDictionary`2", 2, ClassOf<Generic::IDictionary<Ref<QuoraxString>, int32_t>>(), "TryGetValue", 2 },
            { "IComparer`1", 1, ClassOf<Generic::IComparer<Ref<QuoraxString>>>(), "Compare", 2 },
            { "IEqualityComparer`1", 1, ClassOf<Generic::IEqualityComparer<Ref<QuoraxString>>>(), "GetHashCode", 1 },
        };
        (void)TypeOf<IntList>();
        (void)TypeOf<Generic::Dictionary<Ref<QuoraxString>, int32_t>>();
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            const QuoraxClass* definition = Corlib(c.name);
            // ASSERT leaves the whole test here, since the checks that follow all need the
            // definition.
            ASSERT_NE(definition, nullptr);
            EXPECT_TRUE(QuoraxClassIsGeneric(definition));
            EXPECT_TRUE(QuoraxClassIsInterface(definition));
            EXPECT_EQ(QuoraxClassGetGenericArgumentCount(definition), c.arity);
            EXPECT_EQ(QuoraxClassGetImage(definition), QuoraxGetCorlib());
            // Compares class pointers, so an instance built on a second definition with the same
            // name would fail.
            EXPECT_EQ(QuoraxClassGetGenericDefinition(c.instance), definition) << "the instance registered with the collection";
            // The lookup takes the parameter count with the name. TryGetValue has 2: the key and
            // the out value.
            const MethodInfo* method = QuoraxClassGetMethodFromName(c.instance, c.method, c.parameterCount);
            ASSERT_NE(method, nullptr);
            // An interface declares its methods without a body, so the record found must carry the
            // abstract flag. The last test shows how such a record leads to the list's own method.
            EXPECT_NE(QuoraxMethodGetAttributes(method) & kQuoraxMethodAbstract, 0u);
        }

        // KeyValuePair`2: a value type whose fields count the box header.
        using Pair = Generic::KeyValuePair<Ref<QuoraxString>, int32_t>;
        const QuoraxClass* definition = Corlib("KeyValuePair`2");
        ASSERT_NE(definition, nullptr);
        EXPECT_TRUE(QuoraxClassIsValueType(definition));
        EXPECT_EQ(QuoraxClassGetGenericArgumentCount(definition), 2);
        const QuoraxClass* pair = ClassOf<Pair>();
        EXPECT_EQ(QuoraxClassGetGenericDefinition(pair), definition);
        EXPECT_TRUE(QuoraxClassIsValueType(pair));
        // A closed type's name ends with its arguments in brackets, while the arity stays in front
        // of them.
        EXPECT_EQ(TypeName(pair), "System.Collections.Generic.KeyValuePair`2[System.String,System.Int32]");
        ASSERT_EQ(QuoraxClassGetFieldCount(pair), 2);
        const QuoraxField* key = QuoraxClassGetFieldFromName(pair, "key");
        const QuoraxField* value = QuoraxClassGetFieldFromName(pair, "value");
        ASSERT_NE(key, nullptr);
        ASSERT_NE(value, nullptr);
        // Offsets are counted from the start of the boxed object, whose header takes 16 bytes, so
        // the first field is at 16. The value adds its C++ offset: with an eight-byte key
        // reference it is at 16 + 8 = 24.
        EXPECT_EQ(QuoraxFieldGetOffset(key), 16);
        EXPECT_EQ(QuoraxFieldGetOffset(value), 16 + (int32_t)offsetof(Pair, value));
        EXPECT_EQ(QuoraxTypeGetClassOrElementClass(QuoraxFieldGetType(key)), ClassOf<QuoraxString>());
        EXPECT_EQ(QuoraxTypeGetClassOrElementClass(QuoraxFieldGetType(value)), ClassOf<int32_t>());
        // The property is spelled "Value" and the field above "value"; the two lookups use
        // different names for the same datum.
        Ref<System::Reflection::PropertyInfo> property = TypeOf<Pair>()->GetProperty(QUORAX_STR("Value"));
        ASSERT_TRUE(property.Get() != nullptr);
        // The pair is boxed because GetValue takes its target as an object. The getter's int comes
        // back boxed as well and is unboxed to 9; the null stands for no index arguments.
        EXPECT_EQ(Unbox<int32_t>(property->GetValue(Box(Pair{ QUORAX_STR("k"), 9 }), nullptr)), 9);
    }

    // Checks nesting from both ends: down from a collection by a path of names, and up from an
    // enumerator to its declaring class, first for open definitions and then for closed instances.
    TEST(CollectionMetadata, EnumeratorsAndViewsAreNestedInTheirCollection)
    {
        (void)TypeOf<Generic::HashSet<int32_t>>();
        (void)TypeOf<Generic::Queue<int32_t>>();
        (void)TypeOf<Generic::Dictionary<Ref<QuoraxString>, int32_t>>();
        struct Case
        {
            const char* collection;
            // An initializer_list does not own its elements. These stay alive because the array is
            // brace-initialised in place; a Case copied to somewhere that outlives the array would
            // point at dead names.
            std::initializer_list<const char*> path;
            const char* fullName;
        };
        const Case cases[] = {
            { "List`1", { "Enumerator" }, "System.Collections.Generic.List`1+Enumerator" },
            { "HashSet`1", { "Enumerator" }, "System.Collections.Generic.HashSet`1+Enumerator" },
            { "Queue`1", { "Enumerator" }, "System.Collections.Generic.Queue`1+Enumerator" },
            { "Dictionary`2", { "Enumerator" }, "System.Collections.Generic.Dictionary`2+Enumerator" },
            { "Dictionary`2", { "KeyCollection" }, "System.Collections.Generic.Dictionary`2+KeyCollection" },
            { "Dictionary`2", { "ValueCollection" }, "System.Collections.Generic.Dictionary`2+ValueCollection" },
            { "Dictionary`2", { "KeyCollection", "Enumerator" }, "System.Collections.Generic.Dictionary`2+KeyCollection+Enumerator" },
            { "Dictionary`2", { "ValueCollection", "Enumerator" }, "System.Collections.Generic.Dictionary`2+ValueCollection+Enumerator" },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.fullName);
            const QuoraxClass* collection = Corlib(c.collection);
            ASSERT_NE(collection, nullptr);
            const QuoraxClass* nested = Nested(collection, c.path);
            ASSERT_NE(nested, nullptr);
            EXPECT_TRUE(QuoraxClassIsGeneric(nested));
            EXPECT_EQ(QuoraxClassGetImage(nested), QuoraxGetCorlib());
            // A nested definition repeats the parameters of its collection, so
            // Dictionary`2+KeyCollection+Enumerator has two arguments even though its own name
            // shows no arity.
            EXPECT_EQ(QuoraxClassGetGenericArgumentCount(nested), QuoraxClassGetGenericArgumentCount(collection));
            // For an open definition the name stops after the nested path; there is no argument
            // list in brackets.
            EXPECT_EQ(TypeName(nested), c.fullName);
        }
        // Several collections nest a type called Enumerator, so the bare name must not resolve to
        // one of them.
        EXPECT_EQ(Corlib("Enumerator"), nullptr) << "only through the declaring class";
        EXPECT_EQ(Corlib("KeyCollection"), nullptr);
        const QuoraxClass* dictionary = Corlib("Dictionary`2");
        // Three are the dictionary's direct children: Enumerator, KeyCollection and
        // ValueCollection. The enumerators inside the two views belong to the views and are not
        // counted. The assertion comes first because index 2 is read below.
        ASSERT_EQ(QuoraxClassGetNestedClassCount(dictionary), 3);
        EXPECT_STREQ(QuoraxClassGetName(QuoraxClassGetNestedClass(dictionary, 0)), "Enumerator") << "declaration order";
        EXPECT_STREQ(QuoraxClassGetName(QuoraxClassGetNestedClass(dictionary, 2)), "ValueCollection");

        // An instantiation's enumerator: an instance of the nested definition, nested in its
        // own collection instance, with the collection's arguments.
        using IntList = Generic::List<int32_t>;
        const QuoraxClass* enumerator = ClassOf<IntList::Enumerator>();
        EXPECT_EQ(QuoraxClassGetGenericDefinition(enumerator), Nested(Corlib("List`1"), { "Enumerator" }));
        // A closed enumerator is declared by the closed list, not by the List`1 definition. The
        // next check goes the other way, from the closed list to the same enumerator class.
        EXPECT_EQ(QuoraxClassGetDeclaringClass(enumerator), ClassOf<IntList>());
        EXPECT_EQ(QuoraxClassGetNestedClassFromName(ClassOf<IntList>(), "Enumerator"), enumerator);
        EXPECT_EQ(QuoraxClassGetGenericArgument(enumerator, 0), ClassOf<int32_t>());
        EXPECT_EQ(TypeName(enumerator), "System.Collections.Generic.List`1+Enumerator[System.Int32]");
        using Words = Generic::Dictionary<Ref<QuoraxString>, int32_t>;
        // The arguments are written once, after the whole nested path, although each level of the
        // path shares them.
        EXPECT_EQ(TypeName(ClassOf<Words::KeyCollection::Enumerator>()),
                  "System.Collections.Generic.Dictionary`2+KeyCollection+Enumerator[System.String,System.Int32]");
        EXPECT_EQ(QuoraxClassGetDeclaringClass(ClassOf<Words::KeyCollection::Enumerator>()), ClassOf<Words::KeyCollection>());
        EXPECT_EQ(QuoraxClassGetDeclaringClass(ClassOf<Words::KeyCollection>()), ClassOf<Words>());
        // The same rule through reflection: the declaring type is the dictionary with its
        // arguments, as the bracketed list in its name shows.
        EXPECT_EQ(Utf8(TypeOf<Words::Enumerator>()->get_DeclaringType()->get_FullName()),
                  "System.Collections.Generic.Dictionary`2[System.String,System.Int32]");

        // The engine walks a list through the enumerator's methods found by name.
        Ref<IntList> list = New<IntList>();
        list->Add(4);
        list->Add(8);
        // The enumerator comes back as an object of the nested class. It holds the position, so
        // the calls below must all go to this one object.
        QuoraxObject* e = Invoke(QuoraxClassGetMethodFromName(ClassOf<IntList>(), "GetEnumerator", 0), list.GetObject());
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->QuoraxGetClass(), enumerator);
        const MethodInfo* moveNext = QuoraxClassGetMethodFromName(enumerator, "MoveNext", 0);
        const MethodInfo* current = QuoraxClassGetMethodFromName(enumerator, "get_Current", 0);
        ASSERT_NE(moveNext, nullptr);
        ASSERT_NE(current, nullptr);
        int32_t sum = 0;
        // MoveNext has to run before each read of the current item. It returns true for 4 and for
        // 8 and false on the third call, which leaves 4 + 8 = 12.
        while (Unbox<bool>(Ref<QuoraxObject>(Invoke(moveNext, e))))
            sum += Unbox<int32_t>(Ref<QuoraxObject>(Invoke(current, e)));
        EXPECT_EQ(sum, 12);
    }

    // Starts with how the types relate, then resolves interface methods to the list's own records,
    // and at last calls through the interface records.
    TEST(CollectionMetadata, GenericInterfaceMethodsResolveOnTheImplementingInstance)
    {
        using IntList = Generic::List<int32_t>;
        Ref<IntList> list = New<IntList>();
        list->Add(5);
        list->Add(7);
        const QuoraxClass* listClass = ClassOf<IntList>();
        const QuoraxClass* ilist = ClassOf<Generic::IList<int32_t>>();
        // With true as the last argument, an implemented interface counts as a base.
        EXPECT_TRUE(QuoraxClassIsSubclassOf(listClass, ilist, true));
        EXPECT_TRUE(QuoraxClassIsSubclassOf(listClass, ClassOf<Generic::IEnumerable<int32_t>>(), true)) << "through IList`1's bases";
        // The arguments are part of an interface's identity: a list of int is no IList of strings.
        EXPECT_FALSE(QuoraxClassIsSubclassOf(listClass, ClassOf<Generic::IList<Ref<QuoraxString>>>(), true));
        const QuoraxClass* arguments[] = { ClassOf<int32_t>() };
        // Looking an instance up by definition and argument array must give the same class pointer
        // as ClassOf, or one type would have two identities in the engine.
        EXPECT_EQ(QuoraxClassFindGenericInstance(Corlib("IList`1"), arguments, 1), ilist);

        struct Case
        {
            const QuoraxClass* interface;
            const char* method;
            int32_t parameterCount;
        };
        const Case cases[] = {
            { ilist, "get_Item", 1 },
            { ClassOf<Generic::ICollection<int32_t>>(), "get_Count", 0 },
            { ClassOf<Generic::ICollection<int32_t>>(), "Contains", 1 },
            { ClassOf<Generic::IEnumerable<int32_t>>(), "GetEnumerator", 0 },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.method);
            const MethodInfo* declared = QuoraxClassGetMethodFromName(c.interface, c.method, c.parameterCount);
            ASSERT_NE(declared, nullptr);
            // Takes the record declared by the interface and the object itself, and must return
            // the very record that a lookup by name on the list's class finds.
            const MethodInfo* resolved = QuoraxObjectGetVirtualMethod(list.GetObject(), declared);
            EXPECT_EQ(resolved, QuoraxClassGetMethodFromName(listClass, c.method, c.parameterCount));
        }

        // Called through the interface's record, the list answers.
        int32_t index = 1;
        // Value arguments are passed by address. The array holds a pointer to index, so setting
        // index to 2 further down changes the next call without a new array.
        void* at[] = { &index };
        const MethodInfo* getItem = QuoraxClassGetMethodFromName(ilist, "get_Item", 1);
        EXPECT_EQ(Unbox<int32_t>(Ref<QuoraxObject>(Invoke(getItem, list.GetObject(), at))), 7);
        // This call must raise, so it bypasses the Invoke helper, which treats an exception as a
        // failure. The list holds 5 and 7, which makes index 2 the first one out of range.
        QuoraxObject* exception = nullptr;
        index = 2;
        QuoraxRuntimeInvoke(getItem, list.GetObject(), at, &exception);
        EXPECT_TRUE(As<System::ArgumentOutOfRangeException>(Ref<QuoraxObject>(exception)).Get() != nullptr);

        // A dictionary through IDictionary`2, an out value included.
        using Words = Generic::Dictionary<Ref<QuoraxString>, int32_t>;
        Ref<Words> words = New<Words>();
        words->Add(QUORAX_STR("two"), 2);
        const MethodInfo* tryGet = QuoraxClassGetMethodFromName(ClassOf<Generic::IDictionary<Ref<QuoraxString>, int32_t>>(), "TryGetValue", 2);
        ASSERT_NE(tryGet, nullptr);
        EXPECT_EQ(QuoraxObjectGetVirtualMethod(words.GetObject(), tryGet), QuoraxClassGetMethodFromName(ClassOf<Words>(), "TryGetValue", 2));
        int32_t found = 0;
        // A reference argument is passed as the object pointer itself, while the out int is passed
        // by address so that the method can write to it.
        void* lookup[] = { QUORAX_STR("two").GetObject(), &found };
        EXPECT_TRUE(Unbox<bool>(Ref<QuoraxObject>(Invoke(tryGet, words.GetObject(), lookup))));
        // It started at 0, so 2 shows that the value was written through the pointer and not just
        // that the key was found.
        EXPECT_EQ(found, 2);
    }

    TEST(CollectionMetadata, TheMetadataFileListsTheNestedInstancesAndStaysTheSame)
    {
        (void)TypeOf<Generic::Dictionary<Ref<QuoraxString>, int32_t>>();
        // A writable array and not a pointer to a literal, because mkdtemp replaces the six X
        // characters in place.
        char folder[] = "/tmp/morva-classlib-metadata-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        const std::string path = std::string(folder) + "/" + kQuoraxMetadataFileName;
        // Opens the file anew on each call and reads it in binary mode, so the comparison at the
        // end is between exact bytes.
        auto read = [&] {
            std::ifstream in(path, std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            return text.str();
        };
        ASSERT_TRUE(QuoraxWriteMetadataFile(path.c_str()));
        const std::string text = read();
        EXPECT_TRUE(QuoraxCheckMetadataFile(path.c_str()));
        // The space after the bracket ends the name, so a longer type name that merely begins like
        // this one cannot satisfy the search.
        EXPECT_NE(text.find("class mscorlib.dll System.Collections.Generic.List`1+Enumerator[System.Int32] "), std::string::npos);
        // An open definition, thus no argument list after the name. The newline fixes the end of
        // the record as well.
        EXPECT_NE(text.find("class mscorlib.dll System.Collections.Generic.Dictionary`2+KeyCollection+Enumerator 0 8\n"), std::string::npos);
        EXPECT_NE(text.find("class mscorlib.dll System.Collections.Generic.KeyValuePair`2[System.String,System.Int32] "), std::string::npos);
        EXPECT_NE(text.find("class mscorlib.dll System.Collections.Generic.IList`1[System.Int32] "), std::string::npos);
        // Writing to the same path must replace the content; appending would make the second read
        // longer than the first text.
        ASSERT_TRUE(QuoraxWriteMetadataFile(path.c_str()));
        EXPECT_EQ(read(), text) << "the same bytes every time";
        // Removed from the inside out, since rmdir takes only empty directories.
        unlink(path.c_str());
        rmdir((std::string(folder) + "/Metadata").c_str());
        rmdir(folder);
    }
}

}  // namespace collection_metadata_tests
