// Stand-ins of the managed API's classes whose methods the engine finds by name (the bridge's
// tests run without the managed API): Display, Coroutine, CullingGroup, RenderPipelineManager,
// AttributeHelperEngine and the iOS notification classes in "MorvaEngine.dll". Entry points
// count their calls; the attribute questions answer as for a class without attributes, but
// for the default execution order a test sets.
#include "Runtime/Scripting/Tests/ScriptingTestClasses.h"

namespace ScriptingTestEngine
{
    using namespace quorax;
    using TestEngine::CountCall;
    using TestEngine::kStaticClassFlags;

    class CullingGroup final : public System::Object
    {
        QUORAX_CLASS(CullingGroup, "MorvaEngine", "CullingGroup", System::Object)
    public:
        static void SendEvents(Ref<CullingGroup>, System::IntPtr, int32_t) { CountCall("CullingGroup.SendEvents"); }
    private:
        // Nothing in this class reads the pointer. It is there so that the registration below can
        // offer a field of that name.
        void* m_Ptr;
    };

    class Display final : public System::Object
    {
        QUORAX_CLASS(Display, "MorvaEngine", "Display", System::Object)
    public:
        static void FireDisplaysUpdated() { CountCall("Display.FireDisplaysUpdated"); }
        // The array of displays is not looked at; a test can tell that the call came, but not what
        // it carried.
        static void RecreateDisplayList(Ref<quorax::Array<System::IntPtr>>) { CountCall("Display.RecreateDisplayList"); }
    private:
        void* m_NativeDisplay;
    };

    // Deriving from YieldInstruction lets a coroutine be passed wherever a yield instruction is
    // expected.
    class Coroutine final : public TestEngine::YieldInstruction
    {
        QUORAX_CLASS(Coroutine, "MorvaEngine", "Coroutine", TestEngine::YieldInstruction)
    private:
        void* m_Ptr;
    };

    // Unlike most classes here it lives in the MorvaEngine.Experimental.Rendering namespace; a
    // lookup by name has to use that one.
    class RenderPipelineManager final : public System::Object
    {
        QUORAX_CLASS(RenderPipelineManager, "MorvaEngine.Experimental.Rendering", "RenderPipelineManager", System::Object)
    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static bool DoRenderLoop_Internal(Ref<System::Object>, Ref<quorax::Array<Ref<TestEngine::Camera>>>, System::IntPtr)
        {
            CountCall("RenderPipelineManager.DoRenderLoop_Internal");
            // The answer is false whatever the arguments are, so a caller never sees a render loop
            // reported as done.
            return false;
        }
        static void CleanupRenderPipeline() { CountCall("RenderPipelineManager.CleanupRenderPipeline"); }
    };

    // The answers come from two globals that tests set, g_DefaultExecutionOrderAnswer and
    // g_AttributeAnswers. They outlive a single test, so a test that changes them must put them
    // back. CheckIsEditorScript stands apart: it neither counts its calls nor throws.
    class AttributeHelperEngine final : public System::Object
    {
        QUORAX_CLASS(AttributeHelperEngine, "MorvaEngine", "AttributeHelperEngine", System::Object)
    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static bool CheckIsEditorScript(Ref<System::Type>) { return false; }
        static int32_t GetDefaultExecutionOrderFor(Ref<System::Type>)
        {
            // Counted before the possible throw, so a failing call is still seen by the counter.
            // The other two counted questions keep the same order.
            CountCall("AttributeHelperEngine.GetDefaultExecutionOrderFor");
            ThrowWhenAsked();
            // The type is not considered: while a test has set an order, every class asked about
            // gets it.
            return g_DefaultExecutionOrderAnswer;
        }
        static Ref<System::Type> GetParentTypeDisallowingMultipleInclusion(Ref<System::Type> type)
        {
            CountCall("AttributeHelperEngine.GetParentTypeDisallowingMultipleInclusion");
            ThrowWhenAsked();
            // Only the type named in asked gets the prepared parent; any other type gets a null
            // reference, meaning no such parent.
            return g_AttributeAnswers.asked == type ? g_AttributeAnswers.disallowingParent : Ref<System::Type>();
        }
        static Ref<quorax::Array<Ref<System::Type>>> GetRequiredComponents(Ref<System::Type> type)
        {
            CountCall("AttributeHelperEngine.GetRequiredComponents");
            ThrowWhenAsked();
            // Without the second condition a null type would equal a null asked and receive
            // requiredComponents; with it, that case falls through to the empty array.
            if (g_AttributeAnswers.asked == type && g_AttributeAnswers.asked.Get() != nullptr)
                return g_AttributeAnswers.requiredComponents;
            // No requirements are expressed as an array of length 0, not as null.
            return quorax::Array<Ref<System::Type>>::New(0);
        }

    private:
        // The flag is not cleared here, so each counted question throws until the test resets it.
        // This helper is left out of the registration below, which lists only the methods offered
        // by name.
        static void ThrowWhenAsked()
        {
            if (g_AttributeAnswers.throws)
                Throw(New<System::InvalidOperationException>(QUORAX_STR("attribute helper failed")));
        }
    };

    AttributeAnswers g_AttributeAnswers;

    namespace iOS
    {
        class LocalNotification final : public System::Object
        {
            QUORAX_CLASS(LocalNotification, "MorvaEngine.iOS", "LocalNotification", System::Object)
        private:
            void* m_Ptr;
        };

        class RemoteNotification final : public System::Object
        {
            QUORAX_CLASS(RemoteNotification, "MorvaEngine.iOS", "RemoteNotification", System::Object)
        private:
            void* m_Ptr;
        };
    }

    // Order 0 is the answer until a test sets another.
    int32_t g_DefaultExecutionOrderAnswer = 0;
}

namespace
{
    constexpr const char* kEngine = "MorvaEngine.dll";
}

// SendEvents is public in C++ but registered as private, as are the other members registered
// below; the access given here is separate from the C++ one.
QUORAX_REGISTER(ScriptingTestEngine::CullingGroup, kEngine)
{
    QUORAX_FIELD(m_Ptr, QUORAX_PRIVATE);
    QUORAX_METHOD(SendEvents, QUORAX_PRIVATE);
}
QUORAX_REGISTER(ScriptingTestEngine::Display, kEngine)
{
    QUORAX_FIELD(m_NativeDisplay, QUORAX_PRIVATE);
    QUORAX_METHOD(FireDisplaysUpdated, QUORAX_PRIVATE);
    QUORAX_METHOD(RecreateDisplayList, QUORAX_PRIVATE);
}
QUORAX_REGISTER(ScriptingTestEngine::Coroutine, kEngine) { QUORAX_FIELD(m_Ptr, QUORAX_PRIVATE); }
QUORAX_REGISTER(ScriptingTestEngine::iOS::LocalNotification, kEngine) { QUORAX_FIELD(m_Ptr, QUORAX_PRIVATE); }
QUORAX_REGISTER(ScriptingTestEngine::iOS::RemoteNotification, kEngine) { QUORAX_FIELD(m_Ptr, QUORAX_PRIVATE); }
QUORAX_REGISTER(ScriptingTestEngine::RenderPipelineManager, kEngine)
{
    QUORAX_METHOD(DoRenderLoop_Internal, QUORAX_PRIVATE);
    QUORAX_METHOD(CleanupRenderPipeline, QUORAX_PRIVATE);
}
// Each name must match what is looked up by name, so renaming a method here changes more than C++
// code.
QUORAX_REGISTER(ScriptingTestEngine::AttributeHelperEngine, kEngine)
{
    QUORAX_METHOD(CheckIsEditorScript, QUORAX_PRIVATE);
    QUORAX_METHOD(GetDefaultExecutionOrderFor, QUORAX_PRIVATE);
    QUORAX_METHOD(GetParentTypeDisallowingMultipleInclusion, QUORAX_PRIVATE);
    QUORAX_METHOD(GetRequiredComponents, QUORAX_PRIVATE);
}
