#pragma once
// [SECTION] The static record of an engine type.
// One TypeRecord per engine class and per plain type the engine names (message parameter
// types). Registration fills it; AssignRuntimeTypeIndices numbers it afterwards so that a
// type and everything derived from it occupy [runtimeTypeIndex, runtimeTypeIndex +
// descendantCount). A type test is then one subtraction and one unsigned comparison.
//
// A class's record is TypeOf<T>(): one constant-initialised record per C++ type, filled
// when the class's row of the class list is registered (ClassList.h).
//
// Sections: creation modes and factories, TypeRecord, TypeOf, class attachments.

#include <stdint.h>

#include "Runtime/Core/Memory/MemoryManager.h"

class Object;

// [SECTION] Creation modes and factories
// How Object::CreateInstanceOfType and the factories are asked to create an object.
enum CreationMode : int
{
    kCreateObjectDefault = 0,            // on the main thread; enters the instance-ID table
    kCreateObjectFromNonMainThread = 1,  // on the loading thread; registered later on the main thread
    kCreateObjectDefaultNoLock = 2,      // the caller holds the object lock
};

// Allocates an instance of the class in the label and constructs it; null for an
// abstract class.
typedef Object* (*ObjectFactoryFunction)(MemLabelIdentifier label, CreationMode mode);
// InitializeClass, PostInitializeClass and CleanupClass hooks.
typedef void (*ClassHookFunction)();

// [SECTION] TypeRecord
struct TypeRecord
{
    enum : int32_t { kUnassignedRuntimeTypeIndex = (int32_t)0x80000000 };

    const TypeRecord* base = nullptr;         // direct base; null for roots and placeholders
    ObjectFactoryFunction factory = nullptr;  // null: abstract, plain, placeholder or stripped
    const char* className = "";               // the key of lookups by name
    const char* classNamespace = "";
    int32_t classID = 0;                      // persistent, stored in serialized files
    int32_t size = 0;                         // bytes per instance; 0 plain types, -1 placeholders
    int32_t runtimeTypeIndex = kUnassignedRuntimeTypeIndex;
    int32_t descendantCount = 0;              // the type itself included; 0 until assigned
    uint8_t isAbstract = 0;
    uint8_t isSealed = 0;

    constexpr TypeRecord() = default;

    // True when the type is base or derived from it. False whenever either is unassigned.
    bool IsDerivedFrom(const TypeRecord* baseType) const
    {
        return IsTypeIndexDerivedFrom((uint32_t)runtimeTypeIndex, *baseType);
    }
    bool IsDerivedFrom(const TypeRecord& baseType) const { return IsDerivedFrom(&baseType); }
    static bool IsDerivedFrom(const TypeRecord* type, const TypeRecord* baseType) { return type->IsDerivedFrom(baseType); }

    // The same test against a runtime type index an object has cached.
    static bool IsTypeIndexDerivedFrom(uint32_t runtimeTypeIndex, const TypeRecord& baseType)
    {
        return runtimeTypeIndex - (uint32_t)baseType.runtimeTypeIndex < (uint32_t)baseType.descendantCount;
    }

    bool HasRuntimeTypeIndex() const { return runtimeTypeIndex != kUnassignedRuntimeTypeIndex; }
};

// [SECTION] TypeOf
// The static record of a C++ type. Constant-initialised, so its address may be taken in
// static initialisers; its contents are valid once the type is registered.
template<class T>
inline constinit TypeRecord g_TypeRecordOf{};

template<class T>
constexpr TypeRecord* TypeOf() { return &g_TypeRecordOf<T>; }

// [SECTION] Class attachments
// The class list (ClassList.cpp) holds every engine class's name, namespace, class ID,
// base and abstract flag. A class's own unit attaches what only it knows (its record, its
// factory, its size, its hooks) to its row by class ID:
//
//   MORVA_ATTACH_CLASS(TagManager, 78);
//   MORVA_ATTACH_CLASS_WITH_HOOKS(Renderer, 25, &Renderer::InitializeClass,
//                                 &Renderer::PostInitializeClass, &Renderer::CleanupClass);
//
// at namespace scope in one .cpp. The attachment only links itself into a list at static
// initialisation; the rows are registered at engine start. A row nobody attached keeps a
// null factory and behaves like a stripped class. The factory constructs T(label, mode);
// rows marked abstract in the list never get a factory.
class ClassAttachment
{
public:
    ClassAttachment(int32_t classID, const char* className, TypeRecord* record, ObjectFactoryFunction factory,
                    int32_t size, ClassHookFunction initializeClass = nullptr,
                    ClassHookFunction postInitializeClass = nullptr, ClassHookFunction cleanupClass = nullptr);
    ClassAttachment(const ClassAttachment&) = delete;
    ClassAttachment& operator=(const ClassAttachment&) = delete;

    static const ClassAttachment* GetFirst();
    const ClassAttachment* GetNext() const { return m_Next; }

    int32_t classID;
    const char* className;  // the C++ name, checked against the row's name
    TypeRecord* record;
    ObjectFactoryFunction factory;
    int32_t size;
    ClassHookFunction initializeClass;
    ClassHookFunction postInitializeClass;
    ClassHookFunction cleanupClass;

private:
    const ClassAttachment* m_Next;
};

// The factory an attachment installs: constructs T(label, mode) in the label.
template<class T>
Object* ProduceClassInstance(MemLabelIdentifier label, CreationMode mode)
{
    if constexpr (__is_abstract(T))
        return nullptr;
    else
        return MORVA_NEW(T, label)(label, mode);
}

// A name of its own for each static attachment object; the arguments may be qualified.
#define MORVA_CLASS_ATTACH_CONCAT_INNER(a, b) a##b
#define MORVA_CLASS_ATTACH_CONCAT(a, b) MORVA_CLASS_ATTACH_CONCAT_INNER(a, b)
#define MORVA_CLASS_ATTACH_NAME(prefix) MORVA_CLASS_ATTACH_CONCAT(prefix, __COUNTER__)

#define MORVA_ATTACH_CLASS_WITH_HOOKS(TYPE, CLASS_ID, INITIALIZE, POST_INITIALIZE, CLEANUP)                   \
    static ClassAttachment MORVA_CLASS_ATTACH_NAME(s_ClassAttachment_)(                                      \
        (CLASS_ID), #TYPE, ::TypeOf<TYPE>(), &ProduceClassInstance<TYPE>, (int32_t)sizeof(TYPE), (INITIALIZE), \
        (POST_INITIALIZE), (CLEANUP))
#define MORVA_ATTACH_CLASS(TYPE, CLASS_ID) MORVA_ATTACH_CLASS_WITH_HOOKS(TYPE, CLASS_ID, nullptr, nullptr, nullptr)
