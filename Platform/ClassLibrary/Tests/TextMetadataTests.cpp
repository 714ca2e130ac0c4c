// The text, number and time classes as the engine and reflection find them: by image,
// namespace and name, their members by name, called through the invocation primitive.
#include "Platform/ClassLibrary/Convert.h"
#include "Platform/ClassLibrary/DateTime.h"
#include "Platform/ClassLibrary/Encoding.h"
#include "Platform/ClassLibrary/Format.h"
#include "Platform/ClassLibrary/Math.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/StringBuilder.h"
#include "Platform/ClassLibrary/Tests/StringTestSupport.h"

namespace text_metadata_tests
{

using namespace text_test;

namespace
{
    // One method that must be found by name; the parameter count is part of the lookup because
    // overloads share a name.
    struct MemberCase
    {
        const char* nameSpace;
        const char* name;
        const char* method;
        int32_t parameterCount;
    };

    // Constructors are looked up as ".ctor", and property getters under their get_ names.
    const MemberCase kMembers[] = {
        { "System", "Convert", "ToBase64String", 1 },
        { "System", "Convert", "ToInt32", 2 },
        { "System", "Math", "Round", 2 },
        { "System", "Random", "Next", 2 },
        { "System", "DateTime", "get_UtcNow", 0 },
        { "System", "DateTime", "AddSeconds", 1 },
        { "System", "TimeSpan", "get_TotalSeconds", 0 },
        { "System", "FormatException", ".ctor", 1 },
        { "System.Text", "Encoding", "GetEncoding", 1 },
        { "System.Text", "Encoding", "GetString", 3 },
        { "System.Text", "StringBuilder", "AppendFormat", 2 },
        { "System.Security.Cryptography", "MD5", "Create", 0 },
        { "System.Security.Cryptography", "HashAlgorithm", "ComputeHash", 1 },
    };

    const QuoraxClass* CorlibClass(const char* nameSpace, const char* name)
    {
        return QuoraxClassFromName(QuoraxGetCorlib(), nameSpace, name);
    }
}

TEST(TextMetadata, ClassesAndMethodsAreFoundByName)
{
    for (const MemberCase& c : kMembers)
    {
        const QuoraxClass* klass = CorlibClass(c.nameSpace, c.name);
        // An assertion that ends the test, because the method lookup below needs the class.
        ASSERT_NE(klass, nullptr) << c.nameSpace << "." << c.name;
        EXPECT_NE(QuoraxClassGetMethodFromName(klass, c.method, c.parameterCount), nullptr) << c.name << "::" << c.method;
    }
    // Both routes must give the same class object, since the comparison is by address.
    EXPECT_EQ(CorlibClass("System", "StringComparison"), ClassOf<System::StringComparison>());
    EXPECT_EQ(CorlibClass("System.Globalization", "NumberStyles"), ClassOf<System::NumberStyles>());
    EXPECT_EQ(CorlibClass("System", "DateTime"), ClassOf<System::DateTime>());
}

TEST(TextMetadata, ValueTypeFieldsSitAfterTheBoxHeader)
{
    const QuoraxField* ticks = QuoraxClassGetFieldFromName(CorlibClass("System", "TimeSpan"), "m_Ticks");
    ASSERT_NE(ticks, nullptr);
    // The offset counts from the start of the boxed object: the 16-byte header comes first, then
    // the ticks.
    EXPECT_EQ(QuoraxFieldGetOffset(ticks), 16);
    const QuoraxField* length = QuoraxClassGetFieldFromName(CorlibClass("System.Text", "StringBuilder"), "m_Length");
    ASSERT_NE(length, nullptr);
    // StringBuilder is a reference type, and its length sits 8 bytes past the end of the same
    // header.
    EXPECT_EQ(QuoraxFieldGetOffset(length), 24);
}

TEST(TextMetadata, InvokedThroughTheRuntime)
{
    const MethodInfo* round = QuoraxClassGetMethodFromName(CorlibClass("System", "Math"), "Round", 1);
    ASSERT_NE(round, nullptr);
    // Halfway between 2 and 3: rounding half to even gives 2, where rounding away from zero would
    // give 3.
    double value = 2.5;
    // Value-type arguments are passed by address. Reference types are passed as the object pointer
    // itself, as with the string below.
    void* arguments[] = { &value };
    QuoraxObject* exception = nullptr;
    // The null target is right for a static method. The double comes back boxed and has to be
    // unboxed.
    QuoraxObject* result = QuoraxRuntimeInvoke(round, nullptr, arguments, &exception);
    ASSERT_EQ(exception, nullptr);
    EXPECT_EQ(Unbox<double>(Ref<System::Object>(result)), 2.0);

    // An exception comes back instead of escaping.
    const MethodInfo* parse = QuoraxClassGetMethodFromName(CorlibClass("System", "Convert"), "FromBase64String", 1);
    ASSERT_NE(parse, nullptr);
    // Base64 text comes in groups of four characters, so three without padding are malformed.
    Ref<System::String> bad = S(u"abc");
    void* parseArguments[] = { bad.Get() };
    // The result is ignored because the outcome of this call is the exception, which arrives
    // through the last argument.
    QuoraxRuntimeInvoke(parse, nullptr, parseArguments, &exception);
    EXPECT_NE(As<System::FormatException>(Ref<System::Object>(exception)).Get(), nullptr);
}

}  // namespace text_metadata_tests
