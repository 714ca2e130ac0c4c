// "MorvaEngine.dll" as the scripting bridge meets it, the managed API with the test engine
// assembly's classes beside it: the core lookup table's required rows and the common
// class-library classes found by image, namespace, class and method name, and the helpers
// the engine calls by name, called the way the engine calls them (QuoraxRuntimeInvoke with
// argument pointers).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Core/MorvaException.h"
#include "Managed/Api/Core/SetupCoroutine.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Platform/ClassLibrary/Collections/ArrayList.h"
#include "Platform/ClassLibrary/Tests/EngineAssembly/EngineAssembly.h"
#include "Runtime/Core/Utilities/CoreString.h"

namespace engine_assembly_tests
{

using namespace quorax;
using namespace MorvaEngine;
using TestEngine::CallCount;
using TestEngine::ResetCallCounts;

namespace
{
    constexpr const char* kEngineImage = "MorvaEngine.dll";

    // A null string becomes "<null>" so that a comparison can tell it from an empty one, which
    // gives "".
    std::string Utf8(const QuoraxString* text)
    {
        if (text == nullptr)
            return "<null>";
        // The converter runs twice: without a buffer it returns the number of bytes needed, then
        // it fills the string sized from that. The UTF-16 length would not do as the size, since
        // "é" is one UTF-16 unit but two UTF-8 bytes.
        std::string out(QuoraxUTF16ToUTF8(QuoraxStringChars(text), (size_t)QuoraxStringLength(text), nullptr), '\0');
        QuoraxUTF16ToUTF8(QuoraxStringChars(text), (size_t)QuoraxStringLength(text), out.data());
        return out;
    }
    // The cast is not checked, so the caller must know that the object is a string or null. It
    // suits results of QuoraxRuntimeInvoke, which arrive as plain objects.
    std::string Utf8(const QuoraxObject* text) { return Utf8(static_cast<const QuoraxString*>(text)); }
    std::string Utf8(const Ref<QuoraxString>& text) { return Utf8(text.Get()); }
    Ref<QuoraxString> Str(const char* utf8) { return Ref<QuoraxString>(QuoraxStringNew(utf8)); }

    std::string ClassName(const QuoraxObject* object)
    {
        if (object == nullptr)
            return "<none>";
        char* name = QuoraxTypeGetName(QuoraxClassGetType(QuoraxObjectGetClass(object)));
        // The name is copied before it is freed: the caller of QuoraxTypeGetName owns the buffer.
        std::string text = name;
        QuoraxFree(name);
        return text;
    }

    // A method as the engine's lookup finds it: by name with any parameter count, in the
    // class and then its ancestors.
    const MethodInfo* FindMethod(const QuoraxClass* klass, const char* name)
    {
        // A null class skips the loop and gives null, so a class that was not found shows up as a
        // method that was not found. An inherited method counts as found, and the nearest class
        // that has the name wins.
        for (const QuoraxClass* k = klass; k != nullptr; k = QuoraxClassGetParent(k))
            if (const MethodInfo* m = QuoraxClassGetMethodFromName(k, name, -1))
                return m;
        return nullptr;
    }

    // Callers can't tell a missing class from a missing method here, as both give null. Tests that
    // go on to invoke the result mostly assert it first.
    const MethodInfo* EngineMethod(const char* nameSpace, const char* className, const char* method)
    {
        return FindMethod(QuoraxClassFromName(QuoraxImageFromName(kEngineImage), nameSpace, className), method);
    }

    // A script of the game's assembly, as a coroutine or a message would reach it.
    class Script : public ManagedBehaviour
    {
        // The class has an empty namespace and is registered in another image than the engine's,
        // so InvokeMember has to reach its methods through the object it is given, not through the
        // engine image.
        QUORAX_CLASS(Script, "", "Script", ManagedBehaviour)

    public:
        // Each overload of Hit has its own counter, so a test can see which of the two ran and not
        // merely that one did.
        int32_t m_Plain, m_WithArgument;
        Ref<System::Object> m_Argument;

    private:
        void Hit() { ++m_Plain; }
        // The argument is kept so that a test can compare it by identity, and the text is returned
        // so that a test can see a result travel back through InvokeMember.
        Ref<System::String> Hit(Ref<System::Object> argument)
        {
            ++m_WithArgument;
            m_Argument = argument;
            return QUORAX_STR("hit");
        }
        // Gives InvokeMember a callee that throws, with an exception type that differs from those
        // the helper raises itself.
        void Fail() { Throw(New<System::InvalidOperationException>(QUORAX_STR("failed"))); }
    };
}

QUORAX_REGISTER(Script, "Assembly-CSharp.dll")
{
    QUORAX_FIELD(m_Plain);
    QUORAX_FIELD(m_WithArgument);
    QUORAX_FIELD(m_Argument);
    QUORAX_CONSTRUCTOR();
    // Both overloads share one managed name, so each is registered with its signature to say which
    // C++ function is meant. They are private here, which makes the InvokeMember test also prove
    // that non-public methods are found.
    QUORAX_OVERLOAD(Hit, void(), QUORAX_PRIVATE);
    QUORAX_OVERLOAD(Hit, Ref<System::String>(Ref<System::Object>), QUORAX_PRIVATE);
    QUORAX_METHOD(Fail, QUORAX_PRIVATE);
}

TEST(EngineAssembly, EveryRequiredRowOfTheCoreTableIsFound)
{
    // An empty method list means that the class alone has to exist. Method names are checked
    // without their parameters, so a row does not prove a signature.
    struct Row
    {
        const char* nameSpace;
        const char* className;
        std::vector<const char*> methods;
    };
    const char* const kEngine = "MorvaEngine";
    // The SendMouseEvents row names the class in the MorvaEngine namespace. The probe that stands
    // in for its dispatch is a separate class in the TestEngine namespace and can't satisfy this
    // row.
    const Row rows[] = {
        { kEngine, "AnimationCurve", {} },
        { kEngine, "Application", { "CallLogCallback", "CallLowMemory" } },
        { kEngine, "AssemblyIsEditorAssembly", {} },
        { kEngine, "AssetBundleCreateRequest", {} },
        { kEngine, "AssetBundleRequest", {} },
        { kEngine, "AsyncOperation", {} },
        { kEngine, "AttributeHelperEngine",
          { "CheckIsEditorScript", "GetDefaultExecutionOrderFor", "GetParentTypeDisallowingMultipleInclusion", "GetRequiredComponents" } },
        { kEngine, "Camera", { "FireOnPostRender", "FireOnPreCull", "FireOnPreRender" } },
        { "MorvaEngine.Collections", "DeallocateOnJobCompletionAttribute", {} },
        { "MorvaEngine.Collections", "NativeContainerAttribute", {} },
        { "MorvaEngine.Collections", "NativeContainerSupportsAtomicWriteAttribute", {} },
        { "MorvaEngine.Collections", "NativeContainerSupportsMinMaxWriteRestrictionAttribute", {} },
        { "MorvaEngine.Collections", "ReadOnlyAttribute", {} },
        { "MorvaEngine.Collections", "ReadWriteAttribute", {} },
        { "MorvaEngine.Collections", "WriteOnlyAttribute", {} },
        { kEngine, "Component", {} },
        { kEngine, "ContextMenu", {} },
        { kEngine, "Coroutine", {} },
        { kEngine, "CullingGroup", { "SendEvents" } },
        { kEngine, "Display", { "FireDisplaysUpdated", "RecreateDisplayList" } },
        { "MorvaEngine.Experimental.Rendering", "RenderPipelineManager", { "DoRenderLoop_Internal", "CleanupRenderPipeline" } },
        { "MorvaEngine.Experimental.Director", "Playable", {} },
        { "MorvaEngine.Experimental.Director", "ScriptPlayable", {} },
        { kEngine, "Gradient", {} },
        { "MorvaEngine.iOS", "LocalNotification", {} },
        { "MorvaEngine.iOS", "RemoteNotification", {} },
        { kEngine, "ISerializationCallbackReceiver", { "OnAfterDeserialize", "OnBeforeSerialize" } },
        { kEngine, "Keyframe", {} },
        { kEngine, "ManagedBehaviour", {} },
        { "MorvaEngine.Networking.PlayerConnection", "PlayerConnection",
          { "ConnectedCallbackInternal", "DisconnectedCallback", "MessageCallbackInternal" } },
        { kEngine, "Object", {} },
        { kEngine, "PreferBinarySerialization", {} },
        { kEngine, "RectTransform", { "SendReapplyDrivenProperties" } },
        { kEngine, "ResourceRequest", {} },
        { "MorvaEngine.SceneManagement", "SceneManager", { "Internal_ActiveSceneChanged", "Internal_SceneLoaded", "Internal_SceneUnloaded" } },
        { kEngine, "ScriptableObject", {} },
        { kEngine, "SendMouseEvents", { "DoSendMouseEvents", "SetMouseMoved" } },
        { "MorvaEngine.Serialization", "FormerlySerializedAsAttribute", {} },
        { kEngine, "SerializeField", {} },
        { kEngine, "SerializePrivateVariables", {} },
        { kEngine, "SetupCoroutine", { "InvokeMember", "InvokeMoveNext" } },
        { "MorvaEngine.SocialPlatforms.GameCenter", "GameCenterPlatform",
          { "AchievementCallbackWrapper", "AuthenticateCallbackWrapper", "ClearAchievementDescriptions", "ClearFriends", "ClearUsers",
            "LeaderboardCallbackWrapper", "PopulateLocalUser", "ProgressCallbackWrapper", "SafeSetUserImage", "ScoreCallbackWrapper",
            "ScoreLoaderCallbackWrapper", "SetAchievementDescription", "SetAchievementDescriptionImage", "SetFriendImage", "SetFriends",
            "SetUser", "SetUserImage", "TriggerAchievementDescriptionCallback", "TriggerFriendsCallbackWrapper",
            "TriggerResetAchievementCallback", "TriggerUsersCallbackWrapper" } },
        { "MorvaEngine.SocialPlatforms.GameCenter", "GcAchievementData", {} },
        { "MorvaEngine.SocialPlatforms.GameCenter", "GcAchievementDescriptionData", {} },
        { "MorvaEngine.SocialPlatforms.GameCenter", "GcScoreData", {} },
        { "MorvaEngine.SocialPlatforms.GameCenter", "GcUserProfileData", {} },
        { kEngine, "StackTraceUtility", { "ExtractStackTrace", "PostprocessStacktrace", "ExtractStringFromExceptionInternal", "SetProjectFolder" } },
        { kEngine, "UnhandledExceptionHandler", { "RegisterUECatcher" } },
        { kEngine, "MorvaException", {} },
        { kEngine, "WaitForEndOfFrame", {} },
        { kEngine, "WaitForFixedUpdate", {} },
        { kEngine, "WaitForSeconds", {} },
    };
    const QuoraxImage* image = QuoraxImageFromName(kEngineImage);
    // The image is asserted because the whole table depends on it. The rows below use EXPECT, so a
    // single run reports all missing classes and methods, with the names streamed into the
    // message.
    ASSERT_NE(image, nullptr);
    for (const Row& row : rows)
    {
        const QuoraxClass* klass = QuoraxClassFromName(image, row.nameSpace, row.className);
        EXPECT_NE(klass, nullptr) << row.nameSpace << "." << row.className;
        // When the class is missing, FindMethod gets null and each of its methods is reported as
        // well; one absent class can therefore produce several failures.
        for (const char* method : row.methods)
            EXPECT_NE(FindMethod(klass, method), nullptr) << row.className << "." << method;
    }
}

TEST(EngineAssembly, EveryCommonClassOfTheClassLibraryIsFound)
{
    const QuoraxImage* corlib = QuoraxGetCorlib();
    ASSERT_NE(corlib, nullptr);
    // Entry 1: the engine assembly's image, the image of MorvaEngine.Object.
    const QuoraxClass* engineObject = QuoraxClassFromName(QuoraxImageFromName(kEngineImage), "MorvaEngine", "Object");
    // This goes from the image to a class and back to the image's name, which shows that the class
    // really is owned by the image it was found in.
    EXPECT_STREQ(QuoraxImageGetName(QuoraxClassGetImage(engineObject)), kEngineImage);

    struct Entry
    {
        const char* nameSpace;
        const char* name;
    };
    const Entry classes[] = {
        { "System", "Enum" },
        { "System.Collections", "IEnumerator" },
        { "System", "Object" },
        { "System", "ValueType" },
        { "System", "Attribute" },
        { "System", "IntPtr" },
        { "System", "UInt16" },
        { "System", "UInt32" },
        { "System", "UInt64" },
        { "System", "Int16" },
        { "System", "Int32" },
        { "System", "Int64" },
        { "System", "Boolean" },
        { "System", "MulticastDelegate" },
        { "System", "AttributeUsageAttribute" },
        { "System.Collections", "Hashtable" },
        { "System.Collections", "ArrayList" },
        { "System", "DateTime" },
        { "System.Collections", "IDictionary" },
        { "System.Collections", "IList" },
        { "System", "SByte" },
        { "System", "Byte" },
        { "System", "Char" },
        { "System", "String" },
        { "System", "Single" },
        { "System", "Double" },
    };
    // These are looked up in the core library's image, not the engine's, so a class registered
    // under the wrong image fails even if its name is right.
    for (const Entry& e : classes)
        EXPECT_NE(QuoraxClassFromName(corlib, e.nameSpace, e.name), nullptr) << e.nameSpace << "." << e.name;

    // Entry 27: the one-dimensional array class of System.Single.
    const QuoraxClass* single = QuoraxClassFromName(corlib, "System", "Single");
    // The array class is not found by name; it is derived from its element class. The checks below
    // go the opposite way, from the array back to System.Single, and confirm the kind: SZArray is
    // a one-dimensional array with a lower bound of zero.
    const QuoraxClass* singles = QuoraxArrayClassOf(single);
    ASSERT_NE(singles, nullptr);
    EXPECT_EQ(QuoraxClassGetElementClass(singles), single);
    EXPECT_EQ(QuoraxTypeGetTypeCode(QuoraxClassGetType(singles)), kQuoraxTypeCodeSZArray);

    // Entries 29 to 31: the enumerator's and the disposable's methods.
    const QuoraxClass* enumerator = QuoraxClassFromName(corlib, "System.Collections", "IEnumerator");
    EXPECT_NE(QuoraxClassGetMethodFromName(enumerator, "MoveNext", -1), nullptr);
    // A property has no entry of its own among the methods, so Current is looked up through the
    // name of its getter.
    EXPECT_NE(QuoraxClassGetMethodFromName(enumerator, "get_Current", -1), nullptr);
    EXPECT_NE(QuoraxClassGetMethodFromName(QuoraxClassFromName(corlib, "System", "IDisposable"), "Dispose", -1), nullptr);
}

TEST(EngineAssembly, EngineObjectsKeepTheirNativePointerFirst)
{
    const QuoraxClass* object = ClassOf<MorvaEngine::Object>();
    // Asserted, because the next line reads field 0 and needs it to exist.
    ASSERT_GE(QuoraxClassGetFieldCount(object), 1);
    const QuoraxField* cached = QuoraxClassGetField(object, 0);
    EXPECT_STREQ(QuoraxFieldGetName(cached), "nativePtr");
    // The offset counts from the start of the object, header included. A field declared ahead of
    // nativePtr would take index 0 or push the pointer away from 16, and either change fails here.
    EXPECT_EQ(QuoraxFieldGetOffset(cached), 16);
    EXPECT_EQ(QuoraxClassFromType(QuoraxFieldGetType(cached)), ClassOf<System::IntPtr>());
    EXPECT_EQ(QuoraxClassGetParent(ClassOf<ManagedBehaviour>()), ClassOf<Behaviour>());
    // The parent check above covers one step, from ManagedBehaviour to Behaviour. These look
    // through the whole chain, so classes may be inserted between without breaking them.
    EXPECT_TRUE(QuoraxClassHasParent(ClassOf<ManagedBehaviour>(), object));
    EXPECT_TRUE(QuoraxClassHasParent(ClassOf<ScriptableObject>(), object));
    EXPECT_TRUE(QuoraxClassHasParent(ClassOf<WaitForSeconds>(), ClassOf<YieldInstruction>()));

    // The type name with the engine assembly's suffix finds it.
    Ref<System::Type> type =
        System::Type::GetType(Str("MorvaEngine.Object, MorvaEngine, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null"));
    // The version, culture and key token in the requested name do not hinder the lookup, and they
    // are not given back: the qualified name below ends after the assembly's simple name.
    ASSERT_TRUE(type.Get() != nullptr);
    EXPECT_EQ(type->Class(), object);
    EXPECT_EQ(Utf8(type->get_AssemblyQualifiedName()), "MorvaEngine.Object, MorvaEngine");

    // Static classes are abstract and sealed.
    const uint32_t attributes = QuoraxClassGetTypeAttributes(ClassOf<SetupCoroutine>());
    // Masking with both flags and comparing with both makes the check fail if either is missing. A
    // test for a nonzero result would pass with one of them.
    EXPECT_EQ(attributes & (kQuoraxTypeAbstract | kQuoraxTypeSealed), (uint32_t)(kQuoraxTypeAbstract | kQuoraxTypeSealed));
}

TEST(EngineAssembly, MorvaExceptionCarriesItsHResult)
{
    const QuoraxClass* klass = QuoraxClassFromName(QuoraxImageFromName(kEngineImage), "MorvaEngine", "MorvaException");
    // The lookup by name and the C++ type must lead to the same class object, otherwise the cast
    // further down would be about a different class than the one created here.
    ASSERT_EQ(klass, ClassOf<MorvaException>());
    EXPECT_TRUE(QuoraxClassHasParent(klass, ClassOf<System::Exception>()));
    // Made the engine's way: an object without constructor, then the message constructor.
    const MethodInfo* constructor = nullptr;
    // Constructors can't be told apart by name, so the search goes by shape: one parameter, of the
    // string class. The loop does not stop at a match and the last one is used, so the message
    // constructor must stay the last method of that shape.
    for (int32_t i = 0; i < QuoraxClassGetMethodCount(klass); ++i)
    {
        const MethodInfo* m = QuoraxClassGetMethod(klass, i);
        if (QuoraxMethodGetParameterCount(m) == 1 && QuoraxMethodGetParameterClass(m, 0) == ClassOf<QuoraxString>())
            constructor = m;
    }
    ASSERT_NE(constructor, nullptr);
    // QuoraxObjectNew allocates without running a constructor. The invoke below passes the object
    // as its target, so the message and HResult checked later are those the constructor left.
    QuoraxObject* object = QuoraxObjectNew(klass);
    void* arguments[] = { QuoraxStringNew("broken") };
    QuoraxObject* exception = nullptr;
    QuoraxRuntimeInvoke(constructor, object, arguments, &exception);
    // An exception from the constructor ends the test here, before a half-built object is read.
    ASSERT_EQ(exception, nullptr);
    Ref<MorvaException> made = Cast<MorvaException>(Ref<QuoraxObject>(object));
    // HResult is a signed 32-bit number and this value has its top bit set, so it reads as
    // -2147467261. The cast lets it be compared with the unsigned literal.
    EXPECT_EQ((uint32_t)made->get_HResult(), 0x80004003u);
    EXPECT_EQ(Utf8(made->get_Message()), "broken");
    // The constructor without a message has to set the same code; the two do not have to share an
    // implementation.
    EXPECT_EQ((uint32_t)New<MorvaException>()->get_HResult(), 0x80004003u);
}

TEST(EngineAssembly, InvokeMemberCallsTheNamedMethodWithOrWithoutItsArgument)
{
    const MethodInfo* invokeMember = EngineMethod("MorvaEngine", "SetupCoroutine", "InvokeMember");
    ASSERT_NE(invokeMember, nullptr);
    Ref<Script> script = New<Script>();
    // Calls the static InvokeMember on the shared script, which is why the invoke has a null
    // target and the script is the first argument. Object arguments go into the array as the
    // object pointers themselves. The exception slot is cleared on each call, so a null afterwards
    // belongs to this call and not to an earlier one.
    auto call = [&](const char* name, QuoraxObject* argument, QuoraxObject** exception) {
        void* arguments[] = { script.GetObject(), QuoraxStringNew(name), argument };
        *exception = nullptr;
        return QuoraxRuntimeInvoke(invokeMember, nullptr, arguments, exception);
    };
    QuoraxObject* exception = nullptr;
    // The parameterless Hit returns void, which arrives as a null result. The exception has to be
    // checked separately, because the result alone can't tell success from failure.
    EXPECT_EQ(call("Hit", nullptr, &exception), nullptr);
    EXPECT_EQ(exception, nullptr);
    // The count of 1 also relies on New handing out the script with its counters at zero, as
    // Script sets no initial values.
    EXPECT_EQ(script->m_Plain, 1) << "a null argument: the parameterless method";
    // A second Script serves as the argument simply because it is an object distinct from the
    // target; the identity check below would notice the two being swapped.
    Ref<QuoraxObject> argument = New<Script>();
    QuoraxObject* result = call("Hit", argument.GetObject(), &exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(Utf8(result), "hit");
    EXPECT_EQ(script->m_WithArgument, 1);
    EXPECT_EQ(script->m_Argument.Get(), argument.Get());

    // A name that can't be resolved is the helper's own failure, so its exception arrives bare.
    // Compare Fail below, where the method is found and throws, and the exception arrives wrapped
    // with the original inside.
    call("Missing", nullptr, &exception);
    EXPECT_EQ(ClassName(exception), "System.MissingMethodException");
    call("Fail", nullptr, &exception);
    ASSERT_EQ(ClassName(exception), "System.Reflection.TargetInvocationException") << "the callee's exception is wrapped";
    EXPECT_EQ(ClassName(Cast<System::Exception>(Ref<QuoraxObject>(exception))->get_InnerException().GetObject()),
              "System.InvalidOperationException");
    // This call bypasses the lambda to pass a null target, so the slot still holds the wrapped
    // exception of the Fail call. Checking the class name, not just for non-null, shows that a new
    // exception was stored.
    void* nullTarget[] = { nullptr, QuoraxStringNew("Hit"), nullptr };
    QuoraxRuntimeInvoke(invokeMember, nullptr, nullTarget, &exception);
    EXPECT_EQ(ClassName(exception), "System.NullReferenceException");
}

TEST(EngineAssembly, InvokeMoveNextChecksItsArguments)
{
    const MethodInfo* invokeMoveNext = EngineMethod("MorvaEngine", "SetupCoroutine", "InvokeMoveNext");
    ASSERT_NE(invokeMoveNext, nullptr);
    // The invoke reads one array entry for each parameter, so the count and the pointer type of
    // the second are fixed before arrays are built by hand below.
    ASSERT_EQ(QuoraxMethodGetParameterCount(invokeMoveNext), 2);
    EXPECT_EQ(QuoraxMethodGetParameterClass(invokeMoveNext, 1), ClassOf<System::IntPtr>());
    // A zero address raises before the enumerator is looked at.
    uint8_t result = 7;
    // IntPtr is a value type, so its array entry is the address of a variable that holds the
    // value. That makes two levels: &zero leads to a null address, while &address further down
    // leads to the address of the result byte.
    void* zero = nullptr;
    void* arguments[] = { New<Script>().GetObject(), &zero };
    QuoraxObject* exception = nullptr;
    QuoraxRuntimeInvoke(invokeMoveNext, nullptr, arguments, &exception);
    // A Script is no enumerator either, so both arguments are wrong in this call. The parameter
    // name below shows which check came first.
    ASSERT_EQ(ClassName(exception), "System.ArgumentException");
    EXPECT_EQ(Utf8(Cast<System::ArgumentException>(Ref<QuoraxObject>(exception))->get_ParamName()), "returnValueAddress");
    // An object that is no enumerator is refused; the byte stays as it was.
    void* address = &result;
    void* notAnEnumerator[] = { New<Script>().GetObject(), &address };
    QuoraxRuntimeInvoke(invokeMoveNext, nullptr, notAnEnumerator, &exception);
    EXPECT_NE(exception, nullptr);
    // The byte started at 7, which is neither of the values a step writes (0 or 1), so any write
    // would be visible.
    EXPECT_EQ(result, 7);
}

TEST(EngineAssembly, InvokeMoveNextStepsAClassLibraryEnumerator)
{
    const MethodInfo* invokeMoveNext = EngineMethod("MorvaEngine", "SetupCoroutine", "InvokeMoveNext");
    Ref<System::Collections::ArrayList> list = New<System::Collections::ArrayList>();
    list->Add(Str("a"));
    list->Add(Str("b"));
    Ref<QuoraxObject> enumerator = list->GetEnumerator();
    // Starting at 7 proves that the first step really writes the byte; a start of 0 or 1 could
    // pass for a result.
    uint8_t result = 7;
    void* address = &result;
    void* arguments[] = { enumerator.GetObject(), &address };
    std::vector<int> steps;
    // Two elements and four steps: "a" and "b" give 1 and 1, the third call finds the end and
    // gives 0, and the fourth shows that stepping past the end is harmless and still gives 0.
    for (int i = 0; i < 4; ++i)
    {
        QuoraxObject* exception = nullptr;
        QuoraxRuntimeInvoke(invokeMoveNext, nullptr, arguments, &exception);
        EXPECT_EQ(exception, nullptr);
        // The byte is copied after each call because all steps write to the same address.
        steps.push_back(result);
    }
    EXPECT_EQ(steps, (std::vector<int>{ 1, 1, 0, 0 })) << "a finished enumerator writes 0";

    // The enumerator's own exception reaches the engine as it is.
    Ref<QuoraxObject> second = list->GetEnumerator();
    // Adding an element after the enumerator was made invalidates it, so its first step throws. A
    // fresh enumerator is needed for this, as the first one has already run to its end.
    list->Add(Str("c"));
    void* changed[] = { second.GetObject(), &address };
    QuoraxObject* exception = nullptr;
    QuoraxRuntimeInvoke(invokeMoveNext, nullptr, changed, &exception);
    // Unlike InvokeMember, which wraps the callee's exception in a TargetInvocationException,
    // InvokeMoveNext lets it through with its own class.
    EXPECT_EQ(ClassName(exception), "System.InvalidOperationException");
}

TEST(EngineAssembly, ExceptionTextsListInnermostFirst)
{
    const MethodInfo* extract = EngineMethod("MorvaEngine", "StackTraceUtility", "ExtractStringFromExceptionInternal");
    ASSERT_NE(extract, nullptr);
    // Returns the exception thrown by the helper, or null, and hands the two texts back through
    // its references. The slots start at null on each run, so a text that was never written reads
    // "<null>" and can't be left over from an earlier run.
    auto run = [&](QuoraxObject* exceptionObject, std::string& message, std::string& stack) {
        QuoraxObject* messageSlot = nullptr;
        QuoraxObject* stackSlot = nullptr;
        void* arguments[] = { exceptionObject, &messageSlot, &stackSlot };  // out references: the caller's slots
        QuoraxObject* thrown = nullptr;
        QuoraxRuntimeInvoke(extract, nullptr, arguments, &thrown);
        message = Utf8(messageSlot);
        stack = Utf8(stackSlot);
        return thrown;
    };

    Ref<System::Exception> inner = New<System::ArgumentException>(Str("bad value"));
    // The message is two spaces, not empty, so the test covers text that looks blank but has a
    // length.
    Ref<System::Exception> middle = New<System::InvalidOperationException>(Str("  "), inner);
    Ref<System::Exception> outer = New<MorvaException>(Str("outer"), middle);
    std::string message, stack;
    ASSERT_EQ(run(outer.GetObject(), message, stack), nullptr);
    // The outermost exception goes in, yet the message describes the end of the inner chain, where
    // the failure began.
    EXPECT_EQ(message, "System.ArgumentException: bad value") << "the innermost exception's head";
    // Stacks are empty (no managed frames): the innermost's, then each outer one's head and
    // stack, then the current one.
    EXPECT_EQ(stack, "\nRethrow as System.InvalidOperationException\n\nRethrow as MorvaEngine.MorvaException: outer\n\n")
        << "a blank message leaves the type name alone";

    ASSERT_EQ(run(New<System::Exception>().GetObject(), message, stack), nullptr);
    // An exception made without a message still has a default text that names its type, so the
    // head has the usual form of type, colon and message.
    EXPECT_EQ(message, "System.Exception: Exception of type 'System.Exception' was thrown.");
    EXPECT_EQ(stack, "\n");

    // Null and an object that is no exception are both refused by throwing; the texts are not
    // looked at in these two runs.
    EXPECT_EQ(ClassName(run(nullptr, message, stack)), "System.ArgumentException");
    EXPECT_EQ(ClassName(run(New<Script>().GetObject(), message, stack)), "System.ArgumentException");
}

TEST(EngineAssembly, StackTextsArePostprocessedAndCurrentStacksEmpty)
{
    QuoraxObject* exception = nullptr;
    const MethodInfo* current = EngineMethod("MorvaEngine", "StackTraceUtility", "ExtractStackTrace");
    // The method is static and takes no parameters, hence the two nulls. Utf8 would turn a null
    // result into "<null>", so this also proves that an empty string comes back.
    EXPECT_EQ(Utf8(QuoraxRuntimeInvoke(current, nullptr, nullptr, &exception)), "");

    const MethodInfo* folder = EngineMethod("MorvaEngine", "StackTraceUtility", "SetProjectFolder");
    void* folderArguments[] = { QuoraxStringNew("QUORAX\\TOBE") };
    // The folder must be set before the cases run, since the last of them depends on it. In C++
    // source the doubled backslash stands for one, so the path has a single separator.
    QuoraxRuntimeInvoke(folder, nullptr, folderArguments, &exception);

    const MethodInfo* postprocess = EngineMethod("MorvaEngine", "StackTraceUtility", "PostprocessStacktrace");
    // A bool is a value type, so the array below carries its address; the same variable serves all
    // the cases.
    bool strip = true;
    struct Case
    {
        const char* in;  // null: a null string
        const char* out;
    };
    // In the third case the text splits at the line breaks, blank lines are dropped, the rest are
    // trimmed of spaces, tab and carriage return, backslashes become slashes and each line kept
    // ends in "\n": "a/b.cs" and "c". The last case loses its leading "at " as well as the folder,
    // which leaves "/x.cs".
    const Case cases[] = {
        { nullptr, "" },
        { "", "" },
        { "  a\\b.cs  \n\n\t c \r\n", "a/b.cs\nc\n" },
        { "one", "one\n" },
        { "at QUORAX\\TOBE\\x.cs", "/x.cs\n" },  // the project folder, stored with forward slashes, is removed
    };
    for (const Case& c : cases)
    {
        void* arguments[] = { c.in != nullptr ? QuoraxStringNew(c.in) : nullptr, &strip };
        QuoraxObject* text = QuoraxRuntimeInvoke(postprocess, nullptr, arguments, &exception);
        // Asserted in the loop, so a failing case ends the test before its text is read.
        ASSERT_EQ(exception, nullptr);
        // This holds for the null input too: it gives an empty string object, not null.
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(Utf8(text), c.out) << (c.in != nullptr ? c.in : "<null>");
    }
}

TEST(EngineAssembly, TheMouseEventsProbeCountsItsCalls)
{
    // The counts are shared by the whole process, so calls made by tests that ran earlier have to
    // be cleared first.
    ResetCallCounts();
    QuoraxObject* exception = nullptr;
    int32_t skip = 1;
    void* skipping[] = { &skip };
    QuoraxRuntimeInvoke(EngineMethod("TestEngine", "MouseEventsProbe", "DoSendMouseEvents"), nullptr, skipping, &exception);
    // The array holds the address of skip, not its value, so changing the variable is enough to
    // pass 0 in the next call.
    skip = 0;
    QuoraxRuntimeInvoke(EngineMethod("TestEngine", "MouseEventsProbe", "DoSendMouseEvents"), nullptr, skipping, &exception);
    EXPECT_EQ(exception, nullptr);
    // Both calls count under the plain name, and the one made with 1 also counts under the second:
    // 2 and 1.
    EXPECT_EQ(CallCount("SendMouseEvents.DoSendMouseEvents"), 2);
    EXPECT_EQ(CallCount("SendMouseEvents.DoSendMouseEvents(1)"), 1);
    ResetCallCounts();
    // After a reset the name has no row, and CallCount reports an unknown name as 0.
    EXPECT_EQ(CallCount("SendMouseEvents.DoSendMouseEvents"), 0);
}

}  // namespace engine_assembly_tests
