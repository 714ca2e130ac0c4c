// The object model as the process starts it: the registrar's order-0 step creates the
// registry and the instance-ID table with 131072 buckets and registers Object; the first
// run-time objects get -12 and -14; the process exit's clean-up removes both again.
#include <stdio.h>

#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/BaseObjects/InstanceIDTable.h"
#include "Runtime/Objects/BaseObjects/NamedObject.h"
#include "Runtime/Objects/BaseObjects/TypeRegistry.h"

namespace
{
    // A minimal class whose only purpose is to be created by type, which takes the object through
    // ID assignment and table registration.
    class ScenarioThing : public NamedObject
    {
        MORVA_OBJECT_CLASS(ScenarioThing, NamedObject)
    public:
        ScenarioThing(MemLabelIdentifier label, CreationMode mode) : NamedObject(label, mode) {}
    };

    // Failures are counted rather than ending the run, so one start shows all broken checks; the
    // count decides the exit code.
    int s_Failures = 0;

    void Check(bool condition, const char* what)
    {
        if (!condition)
        {
            fprintf(stderr, "FAILED: %s\n", what);
            ++s_Failures;
        }
    }
}

MORVA_ADD_CLASS_ROW(ScenarioThing, "", 900190, 130, false);

int main()
{
    GetMemoryManager().AttachThread(1024 * 1024);
    Check(GetInstanceIDTable() == nullptr, "no table before the registrar runs");
    ExecuteInitializations();

    InstanceIDTable* table = GetInstanceIDTable();
    Check(table != nullptr, "the set-up step makes the table");
    // The checks below use the table through this pointer, so going on without it would
    // dereference null.
    if (table == nullptr)
        return 1;
    Check(table->BucketCount() == 131072, "the table starts with 131072 buckets");
    Check(table->Size() == 0, "and empty");
    Check(GetTypeRegistry().FindTypeByClassID(0) == ::TypeOf<Object>(), "Object is registered at process start");
    Check(GetTypeRegistry().FindTypeByClassID(130) == nullptr, "nothing else is");

    // Has to come after the check that ID 130 is unknown, because that check describes the
    // registry with only Object in it.
    RegisterBuiltinClasses();
    GetTypeRegistry().AssignRuntimeTypeIndices();

    // The two creations must stay in this order, since run-time IDs go down by two: -12, then -14.
    Object* first = Object::CreateInstanceOfType(::TypeOf<ScenarioThing>(), 0, kMemBaseObject, kCreateObjectDefault);
    Object* second = Object::CreateInstanceOfType(::TypeOf<ScenarioThing>(), 0, kMemBaseObject, kCreateObjectDefault);
    Check(first != nullptr && second != nullptr, "objects of an attached class are made");
    if (first == nullptr || second == nullptr)
        return 1;
    Check(first->GetInstanceID() == -12, "the first run-time ID is -12");
    Check(second->GetInstanceID() == -14, "the second is -14");
    Check(table->Size() == 2, "both are registered");
    // Both objects go before the clean-up, while the table still exists to show its size falling
    // from 2 to 0.
    DeleteObjectInternal(second);
    DeleteObjectInternal(first);
    Check(table->Size() == 0, "and gone after destruction");

    ExecuteCleanup();
    // Asks for the table again because the local pointer no longer refers to a live one.
    Check(GetInstanceIDTable() == nullptr, "the tear-down destroys the table");
    Check(GetTypeRegistryIfExists() == nullptr, "and the registry");

    if (s_Failures == 0)
        printf("object model start: passed\n");
    return s_Failures == 0 ? 0 : 1;
}
