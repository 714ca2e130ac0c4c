// The classes, methods and handle fields of this API that the engine looks up by name in
// "MorvaEngine.dll": a missing or misnamed row makes the engine's lookup fail at start-up.
#include "Managed/Api/Tests/ApiTestSupport.h"

namespace engine_entry_point_tests
{

using namespace api_test;

// Walks a table of names and resolves each row in the image, class first and member second. A row
// takes one of three paths: a null member stops at the class, a negative parameter count looks up
// a field and checks its offset, and the rest look up a method by name and parameter count. A new
// entry point needs only a new row.
TEST(EngineEntryPoints, DisplaysPipelinesHandlesAndAttributeQueriesAreFoundByName)
{
    struct Row
    {
        const char* nameSpace;
        const char* className;
        const char* member;  // null: the class alone
        int32_t parameters;  // -1: member is the field holding the native handle
    };
    const Row rows[] = {
        { "MorvaEngine", "Display", "RecreateDisplayList", 1 },
        { "MorvaEngine", "Display", "FireDisplaysUpdated", 0 },
        { "MorvaEngine", "CullingGroup", "SendEvents", 3 },
        { "MorvaEngine", "CullingGroup", "m_Ptr", -1 },
        { "MorvaEngine", "Coroutine", "m_Ptr", -1 },
        { "MorvaEngine.Experimental.Rendering", "RenderPipelineManager", "DoRenderLoop_Internal", 3 },
        { "MorvaEngine.Experimental.Rendering", "RenderPipelineManager", "CleanupRenderPipeline", 0 },
        { "MorvaEngine", "AttributeHelperEngine", "CheckIsEditorScript", 1 },
        { "MorvaEngine", "AttributeHelperEngine", "GetDefaultExecutionOrderFor", 1 },
        { "MorvaEngine", "AttributeHelperEngine", "GetParentTypeDisallowingMultipleInclusion", 1 },
        { "MorvaEngine", "AttributeHelperEngine", "GetRequiredComponents", 1 },
        { "MorvaEngine.AI", "NavMesh", "Internal_CallOnNavMeshPreUpdate", 0 },
        { "MorvaEngine", "ISerializationCallbackReceiver", "OnAfterDeserialize", 0 },
        { "MorvaEngine", "ISerializationCallbackReceiver", "OnBeforeSerialize", 0 },
        { "MorvaEngine", "GUIStyle", "OnAfterDeserialize", 0 },
        { "MorvaEngine", "GUIStyle", "InternalOnAfterDeserialize", 0 },
        { "MorvaEngine.Serialization", "FormerlySerializedAsAttribute", nullptr, 0 },
    };
    const QuoraxImage* image = QuoraxImageFromName("MorvaEngine.dll");
    // The class lookups below all go through this image, so without it no row could be checked.
    ASSERT_TRUE(image != nullptr);
    for (const Row& row : rows)
    {
        const QuoraxClass* klass = QuoraxClassFromName(image, row.nameSpace, row.className);
        ASSERT_TRUE(klass != nullptr) << row.nameSpace << "." << row.className;
        // Has to come before the parameter test: a row for the class alone carries 0 parameters
        // and would otherwise reach the method lookup with a null name.
        if (row.member == nullptr)
            continue;
        if (row.parameters < 0)
        {
            const QuoraxField* field = QuoraxClassGetFieldFromName(klass, row.member);
            ASSERT_TRUE(field != nullptr) << row.className << "." << row.member;
            // The name alone is not enough: a field added ahead of the handle would move it away
            // from offset 16.
            EXPECT_EQ(16, QuoraxFieldGetOffset(field)) << row.className << ": the engine reads the handle first";
            continue;
        }
        const MethodInfo* method = QuoraxClassGetMethodFromName(klass, row.member, row.parameters);
        // Doesn't stop the test, so the remaining rows are still checked after a missing method.
        EXPECT_TRUE(method != nullptr) << row.className << "::" << row.member;
    }
}

}  // namespace engine_entry_point_tests
