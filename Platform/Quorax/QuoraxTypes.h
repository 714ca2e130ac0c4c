#pragma once
// [SECTION] Records of the managed runtime: classes, methods, parameters, handles.
// Class records of C++-declared classes are constant-initialised static data made by the
// declaration macros (QuoraxObject.h); array classes are made at run time, one per element
// class. Every record lives for the whole process, so engine code may keep pointers to them.
//
// Light on purpose: engine headers include this to pass runtime handles around.

#include <stddef.h>
#include <stdint.h>

class QuoraxObject;   // System.Object: the header of every managed object
class QuoraxString;   // System.String
class QuoraxArray;    // System.Array (one-dimensional)
struct QuoraxClass;
struct MethodInfo;
struct QuoraxDomain;  // the one root domain
struct QuoraxThread;  // an attached thread
struct QuoraxImage;   // the image (assembly) a class belongs to: "mscorlib.dll", "MorvaEngine.dll", ...
struct QuoraxField;   // a field record of the metadata
struct QuoraxType;    // a type descriptor: the same address as its class (QuoraxClassGetType)
struct QuoraxCustomAttribute;

// A GC handle: the address of its cell, weak handles with bit 0 set. All ones = none.
typedef uintptr_t QuoraxGCHandle;
constexpr QuoraxGCHandle kQuoraxGCHandleNone = ~(QuoraxGCHandle)0;

enum QuoraxClassFlags : uint32_t
{
    kQuoraxClassValueType = 1u << 0,              // a box holds the value at 16
    kQuoraxClassEnum = 1u << 1,                   // elementClass = the underlying type
    kQuoraxClassInterface = 1u << 2,
    kQuoraxClassArray = 1u << 3,                  // elementClass = the element
    kQuoraxClassAbstract = 1u << 4,
    kQuoraxClassSealed = 1u << 5,
    kQuoraxClassPrimitive = 1u << 6,
    kQuoraxClassPointerFree = 1u << 7,            // an instance (box, string, array) holds no reference: allocated atomic
    kQuoraxClassHasFinalizer = 1u << 8,
    kQuoraxClassHasStaticConstructor = 1u << 9,
    kQuoraxClassGenericDefinition = 1u << 10,     // "List`1" itself: genericArguments are its parameters
    kQuoraxClassGenericInstance = 1u << 11,       // List<int32_t>: genericDefinition and genericArguments set
    kQuoraxClassGenericParameter = 1u << 12,      // an open parameter of a definition
    kQuoraxClassRegistered = 1u << 13,            // described by a registration (QuoraxMetadata.h)
};

// ECMA-335 type attributes (QuoraxClassGetTypeAttributes).
enum QuoraxTypeAttributes : uint32_t
{
    kQuoraxTypeVisibilityMask = 0x7,
    kQuoraxTypePublic = 0x1,
    kQuoraxTypeNestedPublic = 0x2,
    kQuoraxTypeInterface = 0x20,
    kQuoraxTypeAbstract = 0x80,
    kQuoraxTypeSealed = 0x100,
    kQuoraxTypeSerializable = 0x2000,
};

// ECMA-335 element-type codes: what kind of type a class is (QuoraxTypeGetTypeCode).
enum QuoraxTypeCode : uint8_t
{
    kQuoraxTypeCodeEnd = 0x00,
    kQuoraxTypeCodeVoid = 0x01,
    kQuoraxTypeCodeBoolean = 0x02,
    kQuoraxTypeCodeChar = 0x03,
    kQuoraxTypeCodeI1 = 0x04,
    kQuoraxTypeCodeU1 = 0x05,
    kQuoraxTypeCodeI2 = 0x06,
    kQuoraxTypeCodeU2 = 0x07,
    kQuoraxTypeCodeI4 = 0x08,
    kQuoraxTypeCodeU4 = 0x09,
    kQuoraxTypeCodeI8 = 0x0a,
    kQuoraxTypeCodeU8 = 0x0b,
    kQuoraxTypeCodeR4 = 0x0c,
    kQuoraxTypeCodeR8 = 0x0d,
    kQuoraxTypeCodeString = 0x0e,
    kQuoraxTypeCodeValueType = 0x11,
    kQuoraxTypeCodeClass = 0x12,
    kQuoraxTypeCodeVar = 0x13,          // an open generic parameter
    kQuoraxTypeCodeArray = 0x14,        // multi-dimensional
    kQuoraxTypeCodeGenericInst = 0x15,
    kQuoraxTypeCodeI = 0x18,            // System.IntPtr
    kQuoraxTypeCodeU = 0x19,            // System.UIntPtr
    kQuoraxTypeCodeObject = 0x1c,
    kQuoraxTypeCodeSZArray = 0x1d,      // one-dimensional
};

// Static-constructor states; the owner thread of state 1 re-enters, others wait.
enum QuoraxTypeInitState : int32_t
{
    kQuoraxTypeInitNotRun = 0,
    kQuoraxTypeInitRunning = 1,
    kQuoraxTypeInitDone = 2,
    kQuoraxTypeInitFailed = 3,  // the stored TypeInitializationException is raised at every access
};

// One implemented interface: the interface's record and the class's table of functions
// for it (the interface's Table type, see QUORAX_INTERFACE).
struct QuoraxInterfaceEntry
{
    const QuoraxClass* interfaceClass;
    const void* table;
};

struct QuoraxClass
{
    const char* nameSpace;                 // "" for the global namespace
    const char* name;
    const QuoraxClass* parent;             // null only for System.Object and interfaces
    const QuoraxClass* elementClass;       // arrays: the element; enums: the underlying type
    const QuoraxInterfaceEntry* interfaces;
    int32_t interfaceCount;
    uint32_t flags;                        // QuoraxClassFlags
    uint32_t instanceSize;                 // bytes of an instance, header included (the box of a value type)
    uint32_t valueSize;                    // bytes of one value in a field or array element: 8 for references
    QuoraxObject* (*newRaw)();             // an instance with no constructor run: vtable set, memory zero (null: not instantiable)
    void (*runDefaultConstructor)(QuoraxObject* object);  // null: no parameterless constructor
    QuoraxObject* (*box)(const void* value);              // value types
    void (*staticConstructor)();

    // The metadata (QuoraxMetadata.h): filled when the registrations are processed at
    // start-up; null and 0 for classes nobody registered.
    const QuoraxImage* image;
    const QuoraxField* fields;             // declaration order
    int32_t fieldCount;
    const MethodInfo* const* methods;      // declaration order
    int32_t methodCount;
    const QuoraxClass* declaringClass;     // nested classes: the enclosing class
    const QuoraxClass* const* nestedClasses;  // declaration order
    int32_t nestedClassCount;
    uint32_t typeAttributes;               // QuoraxTypeAttributes
    uint8_t typeCode;                      // QuoraxTypeCode
    const QuoraxClass* genericDefinition;  // generic instances
    const QuoraxClass* const* genericArguments;  // instances: the arguments; definitions: the parameters
    int32_t genericArgumentCount;
    const QuoraxCustomAttribute* attributes;
    int32_t attributeCount;

    // Run-time state.
    const QuoraxClass* arrayClass;         // the array class of this element class, made on first use
    uint32_t arrayClassIndex;              // array classes: their index in the array-class table
    int32_t initState;                     // QuoraxTypeInitState; accessed only atomically (TypeInit reads it unlocked)
    const void* initOwner;                 // the thread running the static constructor
    QuoraxGCHandle initFailure;            // strong handle on the stored TypeInitializationException
    QuoraxGCHandle typeObject;             // strong handle on the interned System.Type; 0 until asked
    QuoraxGCHandle attributeObjects;       // strong handle on the attribute instances; 0 until asked
    // Every interface of the class and its parents as a small hash set, so that an interface
    // test is one probe or two; made on the first test and published once (accessed atomically).
    mutable const void* interfaceSet;
};

enum QuoraxParameterFlags : uint32_t
{
    kQuoraxParameterByRef = 1u << 0,  // ref or out: the argument is the address of the caller's slot
};

struct QuoraxParameter
{
    const QuoraxClass* (*klass)();  // a getter: array classes only exist at run time
    uint32_t flags;
};

enum QuoraxMethodFlags : uint32_t
{
    kQuoraxMethodStatic = 1u << 0,
    kQuoraxMethodGenericDefinition = 1u << 1,  // an open generic method: never invoked
    kQuoraxMethodGenericInstance = 1u << 2,    // an instantiation of a generic method
    kQuoraxMethodConstructor = 1u << 3,        // ".ctor": runs on an object made without constructor
};

// ECMA-335 method attributes (QuoraxMethodGetAttributes).
enum QuoraxMethodAttributes : uint32_t
{
    kQuoraxMethodAccessMask = 0x7,
    kQuoraxMethodPrivate = 0x1,
    kQuoraxMethodPublic = 0x6,
    kQuoraxMethodStaticAttribute = 0x10,
    kQuoraxMethodVirtual = 0x40,
    kQuoraxMethodAbstract = 0x400,
    kQuoraxMethodSpecialName = 0x800,
};

// Calls the method. target: the object (class methods), the value's address less 16
// (value-type methods) or null (static). arguments: one pointer per parameter: the address
// of the value for value types and ref/out parameters, the object itself for references.
// Answers the result: the object, a box for a value, null for void.
typedef QuoraxObject* (*QuoraxInvoker)(const MethodInfo* method, void* target, void** arguments);

struct MethodInfo
{
    const char* name;
    const QuoraxClass* klass;             // the declaring class
    const QuoraxParameter* parameters;
    int32_t parameterCount;
    const QuoraxClass* (*returnClass)();  // System.Void for none
    uint32_t flags;                       // QuoraxMethodFlags
    QuoraxInvoker invoker;

    // Filled for registered methods (QuoraxMetadata.h); zero in records made by MakeMethod.
    uint32_t attributes;                  // QuoraxMethodAttributes
    int32_t vtableSlot;                   // the C++ vtable index + 1; 0: not virtual
    const QuoraxCustomAttribute* customAttributes;
    int32_t customAttributeCount;
    const MethodInfo* genericDefinition;  // instances of a generic method
    const QuoraxClass* const* genericArguments;
    int32_t genericArgumentCount;
};

// ECMA-335 field attributes (QuoraxFieldGetFlags).
enum QuoraxFieldAttributes : uint32_t
{
    kQuoraxFieldAccessMask = 0x7,
    kQuoraxFieldPrivate = 0x1,
    kQuoraxFieldPublic = 0x6,
    kQuoraxFieldStatic = 0x10,
    kQuoraxFieldInitOnly = 0x20,
    kQuoraxFieldLiteral = 0x40,
    kQuoraxFieldNotSerialized = 0x80,
};

enum QuoraxFieldOptions : uint32_t
{
    // The field holds the address of a collector block that is no object (a coroutine
    // frame): the reachability walk reads its words conservatively.
    kQuoraxFieldScanConservatively = 1u << 0,
};

struct QuoraxField
{
    const char* name;
    const QuoraxClass* parent;            // the declaring class
    const QuoraxClass* (*type)();         // a getter: array classes only exist at run time
    uint32_t flags;                       // QuoraxFieldAttributes
    int32_t offset;                       // from the object's start (value types: of their box); -1 for statics
    void* staticAddress;                  // statics: the storage
    uint32_t options;                     // QuoraxFieldOptions
    const QuoraxCustomAttribute* attributes;
    int32_t attributeCount;
};

// One constructor argument of a custom attribute, as written at the registration.
struct QuoraxAttributeArgument
{
    const QuoraxClass* (*klass)();  // System.String, System.Type, a primitive or an enum
    int64_t integer;                // integers, bools, chars, enums
    double real;                    // float, double
    const char* text;               // strings (UTF-8; null for a null string)
    const QuoraxClass* (*type)();   // System.Type arguments
};

struct QuoraxCustomAttribute
{
    const QuoraxClass* (*klass)();
    const QuoraxAttributeArgument* arguments;
    int32_t argumentCount;
    QuoraxObject* (*create)(const void* state);  // a new instance, its constructor run with the arguments
    const void* state;
};

// The per-method cache of an internal call: resolved by name on first call (QUORAX_ICALL).
struct QuoraxInternalCallSlot
{
    const char* name;  // the resolution name, "Namespace.Class::Method(Type,Type)"
    void* function;    // null until resolved; written once with release order
};
