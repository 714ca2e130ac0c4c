#pragma once
// [SECTION] The engine's class list and module list.
// One data table holds every engine class (name, namespace, class ID, base, abstract) and
// the twelve plain types that engine messages name as parameter types. Each row's record
// is TypeOf<T>() of the class's C++ type (declared ahead where the class is not built),
// so its address is usable from static initialisers (message descriptors) before
// registration fills it. Classes attach factory, size and hooks from their own units
// (MORVA_ATTACH_CLASS, TypeRecord.h); a row nobody attached registers as a stripped class.
//
// Start-up order: RegisterObjectClass at process start (the object model's set-up), then
// RegisterBuiltinClasses, then TypeRegistry::AssignRuntimeTypeIndices.

#include <stdint.h>

#include "Runtime/Objects/BaseObjects/TypeRecord.h"

struct GlobalCallbacks;

// The message parameter types' class IDs.
enum MessageParameterTypeClassID : int32_t
{
    kClassIDInt = 100000,
    kClassIDBool = 100001,
    kClassIDFloat = 100002,
    kClassIDManagedObject = 100003,
    kClassIDCollision = 100004,
    kClassIDVector3f = 100005,
    kClassIDRootMotionData = 100006,
    kClassIDCollision2D = 100007,
    kClassIDAudioMixerLiveUpdateFloat = 100008,
    kClassIDAudioMixerLiveUpdateBool = 100009,
    kClassIDPolygon2D = 100010,
    kClassIDVoid = 100011,
};

// Registers Object (class ID 0, the root) with the process registry.
void RegisterObjectClass();
// Plain types, core classes, module classes (RegisterModuleClasses), then the additional
// rows linked in by tests; with the process registry.
void RegisterBuiltinClasses();
void RegisterMessageParameterTypes();

// The 27 statically linked modules: each entry registers an empty load hook and its
// initialise and cleanup hooks (those it has) with the record. An entry whose load hook
// the record holds already is skipped, so a second call adds nothing.
void RegisterStaticallyLinkedModules(GlobalCallbacks& callbacks);
enum { kStaticallyLinkedModuleCount = 27 };

// A module built in a library above the object model fills its entry of the module list
// (number 1..27) from a static initialiser of its own unit; the entry's hooks register when
// the list does. A number outside the list or an entry filled twice is ignored.
//   static ModuleHookAttachment s_PhysicsHooks(13, &InitializePhysicsModule, &CleanupPhysicsModule);
struct ModuleHookAttachment
{
    ModuleHookAttachment(int moduleNumber, void (*initialize)(), void (*cleanup)());
};

// The rows of the list, for checks: count and row i (Object is row 0). Name and base as
// the list gives them; record is the row's TypeOf record.
struct ClassListRow
{
    TypeRecord* record;
    const char* name;
    const char* nameSpace;
    int32_t classID;
    int32_t baseClassID;  // -1: no base
    bool isAbstract;
    bool isPlainType;     // a message parameter type, not a class
};
int GetClassListRowCount();
const ClassListRow& GetClassListRow(int index);

// [SECTION] Additional rows (tests)
// A test unit adds a class of its own with a static object; RegisterBuiltinClasses
// registers these rows after the module classes, before indices are assigned:
//
//   MORVA_ADD_CLASS_ROW(TestWidget, "", 900001, 130, false);   // derives from NamedObject
//
// The base is named by class ID (a list row or another additional row).
class AdditionalClassRow
{
public:
    AdditionalClassRow(const ClassListRow& row, ObjectFactoryFunction factory, int32_t size,
                       ClassHookFunction initializeClass = nullptr, ClassHookFunction postInitializeClass = nullptr,
                       ClassHookFunction cleanupClass = nullptr);
    AdditionalClassRow(const AdditionalClassRow&) = delete;
    AdditionalClassRow& operator=(const AdditionalClassRow&) = delete;

    static const AdditionalClassRow* GetFirst();
    const AdditionalClassRow* GetNext() const { return m_Next; }

    ClassListRow row;
    ObjectFactoryFunction factory;
    int32_t size;
    ClassHookFunction initializeClass;
    ClassHookFunction postInitializeClass;
    ClassHookFunction cleanupClass;

private:
    const AdditionalClassRow* m_Next;
};

#define MORVA_ADD_CLASS_ROW_WITH_HOOKS(TYPE, NAME_SPACE, CLASS_ID, BASE_CLASS_ID, ABSTRACT, INITIALIZE,      \
                                       POST_INITIALIZE, CLEANUP)                                              \
    static AdditionalClassRow MORVA_CLASS_ATTACH_NAME(s_AdditionalClassRow_)(                                 \
        ClassListRow{::TypeOf<TYPE>(), #TYPE, (NAME_SPACE), (CLASS_ID), (BASE_CLASS_ID), (ABSTRACT), false},    \
        &ProduceClassInstance<TYPE>, (int32_t)sizeof(TYPE), (INITIALIZE), (POST_INITIALIZE), (CLEANUP))
#define MORVA_ADD_CLASS_ROW(TYPE, NAME_SPACE, CLASS_ID, BASE_CLASS_ID, ABSTRACT) \
    MORVA_ADD_CLASS_ROW_WITH_HOOKS(TYPE, NAME_SPACE, CLASS_ID, BASE_CLASS_ID, ABSTRACT, nullptr, nullptr, nullptr)
