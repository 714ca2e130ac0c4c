// A program whose units attach classes to the class list, some wrongly: a class attached to
// its row gets its factory and size; an attachment to a class ID the list lacks, one to
// another class's row and a second one to the same row are each reported, and the rows
// they name stay as they were.
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/BaseObjects/EditorExtension.h"
#include "Runtime/Objects/BaseObjects/TypeRegistry.h"

class Behaviour;  // a row of the list, not built

// A stand-in for a class of the list that is not built in this program.
class Halo : public EditorExtension
{
    MORVA_OBJECT_CLASS(Halo, EditorExtension)
public:
    Halo(MemLabelIdentifier label, CreationMode mode) : EditorExtension(label, mode) {}
};

class StrayClass : public EditorExtension
{
    MORVA_OBJECT_CLASS(StrayClass, EditorExtension)
public:
    StrayClass(MemLabelIdentifier label, CreationMode mode) : EditorExtension(label, mode) {}
};

class NotAMeshFilter : public EditorExtension
{
    MORVA_OBJECT_CLASS(NotAMeshFilter, EditorExtension)
public:
    NotAMeshFilter(MemLabelIdentifier label, CreationMode mode) : EditorExtension(label, mode) {}
};

MORVA_ATTACH_CLASS(Halo, 122);
MORVA_ATTACH_CLASS(Halo, 122);
MORVA_ATTACH_CLASS(StrayClass, 777777);
MORVA_ATTACH_CLASS(NotAMeshFilter, 33);

namespace
{
    int s_Failures = 0;

    void Check(bool condition, const char* what, int line)
    {
        if (!condition)
        {
            printf("FAILED (line %d): %s\n", line, what);
            ++s_Failures;
        }
    }
#define CHECK(condition) Check((condition), #condition, __LINE__)

    std::vector<std::string> s_Log;
    void OnLog(const core::string& message, const core::string&, int, bool) { s_Log.push_back(message.c_str()); }
    bool Quiet(int, const char*, va_list) { return false; }

    bool Logged(const char* message)
    {
        for (const std::string& m : s_Log)
            if (m == message)
                return true;
        return false;
    }

    // Only the attachment reports: the memory manager may log about the process's address
    // layout (it does under the address sanitizer).
    int AttachmentReports()
    {
        int count = 0;
        for (const std::string& m : s_Log)
            if (m.find(" is attached to ClassID ") != std::string::npos)
                ++count;
        return count;
    }
}

int main()
{
    GetMemoryManager().AttachThread(1024 * 1024);
    SetPrintfConsoleHook(&Quiet);
    GetEngineCallbacks().logCallbacks.Register(&OnLog);
    ExecuteInitializations();
    RegisterBuiltinClasses();
    TypeRegistry& registry = GetTypeRegistry();
    registry.AssignRuntimeTypeIndices();

    CHECK(AttachmentReports() == 3);
    CHECK(Logged("The class StrayClass is attached to ClassID 777777, which the class list does not hold; the attachment is ignored."));
    CHECK(Logged("The class NotAMeshFilter is attached to ClassID 33, which belongs to MeshFilter; the attachment is ignored."));
    CHECK(Logged("The class Halo is attached to ClassID 122 more than once; one attachment is used."));

    const TypeRecord* halo = registry.FindTypeByClassID(122);
    CHECK(halo == ::TypeOf<Halo>());
    CHECK(halo != nullptr && halo->factory != nullptr && halo->size == (int32_t)sizeof(Halo));
    CHECK(halo != nullptr && halo->base == registry.FindTypeByName("Behaviour"));

    const TypeRecord* meshFilter = registry.FindTypeByClassID(33);
    CHECK(meshFilter != nullptr && meshFilter->factory == nullptr && meshFilter->size == 0);
    CHECK(strcmp(::TypeOf<NotAMeshFilter>()->className, "") == 0);  // never registered
    CHECK(registry.FindTypeByClassID(777777) == nullptr);
    CHECK(registry.FindTypeByName("StrayClass") == nullptr);
    CHECK(registry.GetRegisteredTypeCount() == 206);

    Object* object = Object::CreateInstanceOfType(halo, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault);
    CHECK(object != nullptr && object->GetTypeRecord() == ::TypeOf<Halo>());
    CHECK(object != nullptr && object->Is<Behaviour>() && object->Is<EditorExtension>());
    DeleteObjectInternal(object);

    GetEngineCallbacks().logCallbacks.Unregister(&OnLog);
    SetPrintfConsoleHook(nullptr);
    if (s_Failures == 0)
        printf("ScenarioClassAttachments: passed\n");
    return s_Failures == 0 ? 0 : 1;
}
