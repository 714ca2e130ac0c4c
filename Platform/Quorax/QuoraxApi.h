#pragma once
// [SECTION] The managed runtime as engine code sees it.
// Plain functions over raw runtime pointers; the scripting bridge forwards to these one to
// one. Managed code itself uses the typed layer (Quorax.h: Ref<T>, New<T>, Cast ...).
//
// Index: start-up | threads | objects | strings and the codec | arrays | classes | methods
// and invocation | exceptions | collector and finalizers | GC handles | monitors |
// internal calls | main-thread releases | images | metadata of classes | fields | types |
// reachability walk | metadata file.
//
// Functions that can fail in a managed way (a null object, a missing internal call, a
// failed static constructor) raise a managed exception: they throw QuoraxExceptionWrapper.
// Engine frames never let one pass: they call managed code through QuoraxRuntimeInvoke.

#include <stddef.h>
#include <stdint.h>

#include "Platform/Quorax/QuoraxTypes.h"

// [SECTION] Start-up and shut-down
// The options, arguments and folders are kept before init (the bridge sets them first).
enum QuoraxGCMode : int
{
    kQuoraxGCNormal = 0,
    kQuoraxGCNoCollect = 1,  // never collects (sanitizer builds always run so)
    kQuoraxGCStress = 2,     // collects at every invoke and hand-off, to find missing roots
};
void QuoraxSetGCMode(QuoraxGCMode mode);  // before QuoraxInit
QuoraxGCMode QuoraxGetGCMode();           // the mode in force

void QuoraxSetOptions(uint32_t options);
uint32_t QuoraxGetOptions();
void QuoraxSetCommandLineArguments(int argc, const char* const* argv);  // copied
int QuoraxGetCommandLineArgumentCount();
const char* QuoraxGetCommandLineArgument(int index);  // null outside 0..count-1
void QuoraxSetFolders(const char* configFolder, const char* dataFolder);
const char* QuoraxGetConfigFolder();  // "" until set
const char* QuoraxGetDataFolder();

// Starts the collector, creates the root domain, attaches the calling (main) thread, starts
// the finalizer thread and processes the metadata registrations. With a data folder set,
// its "Metadata/global-metadata.dat" must match the registry: a missing or different file
// fails init (logged), which answers null. A second call answers the domain made by the first.
QuoraxDomain* QuoraxInit(const char* rootDomainName);
// Stops and joins the finalizer thread. Managed objects stay valid (the heap is not freed).
void QuoraxShutdown();
bool QuoraxIsInitialized();
QuoraxDomain* QuoraxDomainGet();  // null before init
const char* QuoraxDomainGetName(const QuoraxDomain* domain);

// [SECTION] Threads
// Every thread that touches managed objects is attached: attaching registers its stack
// with the collector. An attached thread detaches before it ends (a thread that forgets is
// detached as it exits). The main thread is attached by QuoraxInit.
QuoraxThread* QuoraxThreadAttach(QuoraxDomain* domain);  // the existing record when attached
void QuoraxThreadDetach(QuoraxThread* thread);            // the calling thread's record
QuoraxThread* QuoraxThreadCurrent();                      // null when not attached

// [SECTION] Objects
QuoraxObject* QuoraxObjectNew(const QuoraxClass* klass);  // no constructor runs; a box of zero for value types
void QuoraxObjectRunDefaultConstructor(QuoraxObject* object);  // MissingMethodException when there is none
const QuoraxClass* QuoraxObjectGetClass(const QuoraxObject* object);
QuoraxObject* QuoraxObjectIsInstance(QuoraxObject* object, const QuoraxClass* klass);  // object or null
QuoraxObject* QuoraxValueBox(const QuoraxClass* valueClass, const void* value);
void* QuoraxObjectUnbox(QuoraxObject* object);            // the address of the value: object + 16
int32_t QuoraxObjectGetHashCode(const QuoraxObject* object);  // identity hash

// [SECTION] Strings and the runtime's UTF-8 <-> UTF-16 codec
// UTF-8 in: four-byte sequences become surrogate pairs, each ill-formed part one U+FFFD.
// UTF-8 out: a lone surrogate becomes EF BF BD.
QuoraxString* QuoraxStringNew(const char* utf8);  // null gives null
QuoraxString* QuoraxStringNewLength(const char* utf8, size_t bytes);
QuoraxString* QuoraxStringNewUTF16(const char16_t* chars, int32_t length);
int32_t QuoraxStringLength(const QuoraxString* string);   // 0 for null
const char16_t* QuoraxStringChars(const QuoraxString* string);  // zero-terminated
// The codec on buffers: answers the units (bytes) of the result; writes them when out is
// not null (out must hold that many; nothing is terminated).
size_t QuoraxUTF8ToUTF16(const char* utf8, size_t bytes, char16_t* out);
size_t QuoraxUTF16ToUTF8(const char16_t* chars, size_t length, char* out);

// [SECTION] Arrays (one-dimensional)
const QuoraxClass* QuoraxArrayClassOf(const QuoraxClass* elementClass);
QuoraxArray* QuoraxArrayNew(const QuoraxClass* elementClass, int32_t length);  // OverflowException below 0
// As QuoraxArrayNew, with the first count elements copied from source (an array of the same
// element class, or null for none); IndexOutOfRangeException when count exceeds either length.
QuoraxArray* QuoraxArrayNewCopying(const QuoraxClass* elementClass, int32_t length, const QuoraxArray* source,
                                   int32_t count);
int32_t QuoraxArrayLength(const QuoraxArray* array);  // 0 for null

// [SECTION] Classes
const char* QuoraxClassGetName(const QuoraxClass* klass);
const char* QuoraxClassGetNamespace(const QuoraxClass* klass);
const QuoraxClass* QuoraxClassGetParent(const QuoraxClass* klass);
const QuoraxClass* QuoraxClassGetElementClass(const QuoraxClass* klass);
uint32_t QuoraxClassGetFlags(const QuoraxClass* klass);
uint32_t QuoraxClassGetInstanceSize(const QuoraxClass* klass);
uint32_t QuoraxClassGetValueSize(const QuoraxClass* klass);
// "Namespace.Name" (just "Name" without namespace) into buffer, cut and terminated;
// answers the full length.
size_t QuoraxClassGetFullName(const QuoraxClass* klass, char* buffer, size_t capacity);
// The class is other or derives from it (every class and interface derives from
// System.Object); with checkInterfaces also when it implements it.
bool QuoraxClassIsSubclassOf(const QuoraxClass* klass, const QuoraxClass* other, bool checkInterfaces);
bool QuoraxClassHasParent(const QuoraxClass* klass, const QuoraxClass* parent);
// An instance of source may be used as target (classes, interfaces, array covariance).
bool QuoraxClassIsAssignableFrom(const QuoraxClass* target, const QuoraxClass* source);
// Runs the class's static constructor unless done; a failure raises the class's
// TypeInitializationException, now and at every later call.
void QuoraxClassInit(const QuoraxClass* klass);

// [SECTION] Methods and invocation
const char* QuoraxMethodGetName(const MethodInfo* method);
const QuoraxClass* QuoraxMethodGetClass(const MethodInfo* method);
int32_t QuoraxMethodGetParameterCount(const MethodInfo* method);
const QuoraxClass* QuoraxMethodGetParameterClass(const MethodInfo* method, int32_t index);  // null beyond
bool QuoraxMethodGetParameterIsByRef(const MethodInfo* method, int32_t index);
const QuoraxClass* QuoraxMethodGetReturnClass(const MethodInfo* method);
bool QuoraxMethodIsInstance(const MethodInfo* method);
// Calls method on target with the argument pointers (see QuoraxInvoker). A static
// method's class is initialised first. A managed exception is stored in *exception (a C++
// exception becomes a System.Exception with its what() text) and null is answered; with
// exception null it goes to the unhandled-exception hook instead.
QuoraxObject* QuoraxRuntimeInvoke(const MethodInfo* method, void* target, void** arguments, QuoraxObject** exception);
// The same call of an instance method without parameters that the caller checked once (not
// null, with its invoker, not static, no parameters), its result dropped: no argument
// pointers, no per-call checks, the same catching. Answers the exception it raised, null
// when none. For calls made for many objects each frame.
QuoraxObject* QuoraxRuntimeCallParameterless(const MethodInfo* method, void* target);

// [SECTION] Exceptions
[[noreturn]] void QuoraxRaiseException(QuoraxObject* exception);  // a System.Exception; null raises NullReferenceException
// Receives exceptions nobody catches: from finalizers, from invocations without an
// exception slot. Without a hook they are logged as errors.
typedef void (*QuoraxUnhandledExceptionHook)(QuoraxObject* exception, void* userData);
void QuoraxSetUnhandledExceptionHook(QuoraxUnhandledExceptionHook hook, void* userData);
void QuoraxReportUnhandledException(QuoraxObject* exception);

// [SECTION] Collector and finalizers
void QuoraxGCCollect();                   // a full collection (none in no-collect mode)
int QuoraxGCCollectALittle();             // one step; nonzero while more work is pending
uint64_t QuoraxGCCollectionCount();
size_t QuoraxGCGetHeapSize();
// Bytes the collector has handed out since start-up, never less (counted per refill of an
// allocating thread's free lists, so a single small object may not show at once).
uint64_t QuoraxGCGetAllocatedBytes();
// Waits until the finalizer thread has run every finalizer that was due; a no-op on the
// finalizer thread itself.
void QuoraxGCWaitForPendingFinalizers();
void QuoraxGCSuppressFinalize(QuoraxObject* object);
void QuoraxGCReRegisterForFinalize(QuoraxObject* object);
// A zeroed block of the collector's heap that is no object (a coroutine frame): scanned
// conservatively, alive while something the collector scans points into it. Raises
// OutOfMemoryException.
void* QuoraxGCAllocateBlock(size_t bytes);

// [SECTION] GC handles (thread-safe)
// Strong handles keep their object alive (an uncollectable cell); weak handles answer null
// once it is unreachable (trackResurrection: only once it is really gone). Null objects
// are allowed. The collector does not move objects, so pinning changes nothing. A strong
// handle the heap has no room for is none (logged).
QuoraxGCHandle QuoraxGCHandleNew(QuoraxObject* object, bool pinned);
QuoraxGCHandle QuoraxGCHandleNewWeak(QuoraxObject* object, bool trackResurrection);
QuoraxObject* QuoraxGCHandleGetTarget(QuoraxGCHandle handle);  // null for none
void QuoraxGCHandleFree(QuoraxGCHandle handle);                 // none is ignored

// [SECTION] Monitors (word 8 of the object, made on first lock; re-entrant)
// A null object raises ArgumentNullException; exit, wait and pulse by a thread that does
// not own the monitor raise SynchronizationLockException. Time-outs in milliseconds, -1
// waits for ever.
void QuoraxMonitorEnter(QuoraxObject* object);
bool QuoraxMonitorTryEnter(QuoraxObject* object, int32_t timeoutMilliseconds);
void QuoraxMonitorExit(QuoraxObject* object);
bool QuoraxMonitorIsEntered(QuoraxObject* object);  // by the calling thread
bool QuoraxMonitorWait(QuoraxObject* object, int32_t timeoutMilliseconds);  // false on time-out
void QuoraxMonitorPulse(QuoraxObject* object);
void QuoraxMonitorPulseAll(QuoraxObject* object);

// [SECTION] Internal calls
// The registry: name -> native function, exact and case-sensitive; registering a name
// again replaces its function, also in the slots that had resolved it. Safe from any
// thread; registration normally runs before QuoraxInit.
void QuoraxAddInternalCall(const char* name, const void* function);
// Exact lookup of the resolution name, then of its text before the first "("; null when
// neither is registered.
const void* QuoraxLookupInternalCall(const char* resolutionName);
// Fills the slot from the registry and answers the function; a miss raises
// MissingMethodException naming the slot and leaves it null.
void* QuoraxResolveInternalCall(QuoraxInternalCallSlot* slot);

// [SECTION] Main-thread releases
// Finalizers run on the finalizer thread; releases of native state the main thread uses
// are posted here and run when the engine drains the queue on the main thread.
typedef void (*QuoraxReleaseFunction)(void* data);
void QuoraxPostMainThreadRelease(QuoraxReleaseFunction release, void* data);  // any thread
int QuoraxDrainMainThreadReleases();  // main thread only; answers how many ran

// [SECTION] Images (assemblies are a metadata notion: each registered class names its image)
const QuoraxImage* QuoraxGetCorlib();                        // "mscorlib.dll"
const QuoraxImage* QuoraxImageFromName(const char* fileName);  // null when no class names it
const char* QuoraxImageGetName(const QuoraxImage* image);    // the file name; "" for null
// Every image some registered class names, in the order they were first named (null beyond).
int32_t QuoraxImageCount();
const QuoraxImage* QuoraxImageAt(int32_t index);

// [SECTION] Metadata of classes (see QuoraxMetadata.h)
// Top-level classes by namespace and name ("" for the global namespace); nested classes are
// reached through their declaring class. A generic class is found as its definition
// ("List`1"). Null for a null or unknown image.
const QuoraxClass* QuoraxClassFromName(const QuoraxImage* image, const char* nameSpace, const char* name);
const QuoraxImage* QuoraxClassGetImage(const QuoraxClass* klass);
const char* QuoraxClassGetAssemblyName(const QuoraxClass* klass);  // the image's file name
const QuoraxClass* QuoraxClassGetDeclaringClass(const QuoraxClass* klass);
uint32_t QuoraxClassGetTypeAttributes(const QuoraxClass* klass);   // QuoraxTypeAttributes
bool QuoraxClassIsValueType(const QuoraxClass* klass);
bool QuoraxClassIsEnum(const QuoraxClass* klass);
bool QuoraxClassIsAbstract(const QuoraxClass* klass);
bool QuoraxClassIsInterface(const QuoraxClass* klass);  // open generic parameters too
bool QuoraxClassIsGeneric(const QuoraxClass* klass);    // a generic definition
bool QuoraxClassIsGenericInstance(const QuoraxClass* klass);
const QuoraxClass* QuoraxClassGetGenericDefinition(const QuoraxClass* klass);
int32_t QuoraxClassGetGenericArgumentCount(const QuoraxClass* klass);
const QuoraxClass* QuoraxClassGetGenericArgument(const QuoraxClass* klass, int32_t index);  // null beyond
// The registered instance of a definition with these arguments; null when the program
// never names it.
const QuoraxClass* QuoraxClassFindGenericInstance(const QuoraxClass* definition, const QuoraxClass* const* arguments, int32_t count);
uint32_t QuoraxClassGetElementSize(const QuoraxClass* klass);  // arrays: of an element; others: the value size
const QuoraxClass* QuoraxClassGetEnumBaseType(const QuoraxClass* klass);  // null unless an enum
// The interned System.Type of a class, made on first ask and kept; null for null. And back.
QuoraxObject* QuoraxClassGetTypeObject(const QuoraxClass* klass);
const QuoraxClass* QuoraxClassFromTypeObject(QuoraxObject* type);
// The class's own members in declaration order (index beyond the count: null).
int32_t QuoraxClassGetMethodCount(const QuoraxClass* klass);
const MethodInfo* QuoraxClassGetMethod(const QuoraxClass* klass, int32_t index);
int32_t QuoraxClassGetFieldCount(const QuoraxClass* klass);
const QuoraxField* QuoraxClassGetField(const QuoraxClass* klass, int32_t index);
int32_t QuoraxClassGetNestedClassCount(const QuoraxClass* klass);
const QuoraxClass* QuoraxClassGetNestedClass(const QuoraxClass* klass, int32_t index);
const QuoraxClass* QuoraxClassGetNestedClassFromName(const QuoraxClass* klass, const char* name);
// The first method of the class itself with that name and parameter count (-1: any).
const MethodInfo* QuoraxClassGetMethodFromName(const QuoraxClass* klass, const char* name, int32_t parameterCount);
// The field of that name, in the class or its ancestors.
const QuoraxField* QuoraxClassGetFieldFromName(const QuoraxClass* klass, const char* name);
// The class itself carries an attribute of attributeClass (or of a class derived from it).
bool QuoraxClassHasAttribute(const QuoraxClass* klass, const QuoraxClass* attributeClass);
int32_t QuoraxClassGetAttributeCount(const QuoraxClass* klass);
const QuoraxCustomAttribute* QuoraxClassGetAttribute(const QuoraxClass* klass, int32_t index);
// The instance of a registered attribute, its constructor run with the registered
// arguments (a managed exception of the constructor is raised).
QuoraxObject* QuoraxCustomAttributeCreate(const QuoraxCustomAttribute* attribute);

// Methods beyond name, class and parameters (see "Methods and invocation" above).
uint32_t QuoraxMethodGetAttributes(const MethodInfo* method);  // QuoraxMethodAttributes
int32_t QuoraxMethodGetVirtualSlot(const MethodInfo* method);  // -1 when not virtual
bool QuoraxMethodIsGenericDefinition(const MethodInfo* method);
bool QuoraxMethodIsGenericInstance(const MethodInfo* method);
bool QuoraxMethodHasAttribute(const MethodInfo* method, const QuoraxClass* attributeClass);
// What a call of method on object runs: the override in the object's class (for an
// interface method, the implementing class's method of that name and parameters). The
// method itself when the object's class registers nothing more specific; null when the
// object is null or is no instance of the method's class.
const MethodInfo* QuoraxObjectGetVirtualMethod(QuoraxObject* object, const MethodInfo* method);

// [SECTION] Fields
const char* QuoraxFieldGetName(const QuoraxField* field);
uint32_t QuoraxFieldGetFlags(const QuoraxField* field);   // QuoraxFieldAttributes
const QuoraxClass* QuoraxFieldGetParent(const QuoraxField* field);
int32_t QuoraxFieldGetOffset(const QuoraxField* field);   // from the object's start; -1 for statics
const QuoraxType* QuoraxFieldGetType(const QuoraxField* field);
void* QuoraxFieldGetStaticAddress(const QuoraxField* field);  // null for instance fields
bool QuoraxFieldHasAttribute(const QuoraxField* field, const QuoraxClass* attributeClass);

// [SECTION] Types: a type descriptor stands for its class (same address).
const QuoraxType* QuoraxClassGetType(const QuoraxClass* klass);
const QuoraxClass* QuoraxClassFromType(const QuoraxType* type);
uint8_t QuoraxTypeGetTypeCode(const QuoraxType* type);  // QuoraxTypeCode
// The class of a class, value-type or generic-instance type; arrays: the element class.
const QuoraxClass* QuoraxTypeGetClassOrElementClass(const QuoraxType* type);
// The printable full name ("System.Collections.Generic.List`1[System.Int32]"), allocated by
// the runtime: free it with QuoraxFree.
char* QuoraxTypeGetName(const QuoraxType* type);
void QuoraxFree(void* memory);

// [SECTION] Reachability walk: which objects of a class managed code still references.
// Begin (filter class: report its instances and those of classes derived from it, null:
// every object; capacity: objects per report), then walk from roots and statics, then end.
// The walk follows registered reference fields, value-type fields, array elements and
// conservatively scanned blocks; what only weak handles hold is never reached. No
// collection runs from Begin to End.
typedef void (*QuoraxLivenessReport)(QuoraxObject** objects, int32_t count, void* userData);
struct QuoraxLivenessState;
QuoraxLivenessState* QuoraxLivenessBegin(const QuoraxClass* filter, int32_t capacity, QuoraxLivenessReport report, void* userData);
void QuoraxLivenessFromRoot(QuoraxLivenessState* state, QuoraxObject* root);
void QuoraxLivenessFromStatics(QuoraxLivenessState* state);  // every registered static field
void QuoraxLivenessEnd(QuoraxLivenessState* state);          // reports what is left, frees the state

// [SECTION] Metadata file: the registry's full names, sizes and field offsets, and a hash.
// The build writes it to "Metadata/global-metadata.dat" in the data folder; init compares.
constexpr const char* kQuoraxMetadataFileName = "Metadata/global-metadata.dat";
bool QuoraxWriteMetadataFile(const char* path);
// True when the file at path holds exactly what the registry would write (logged otherwise).
bool QuoraxCheckMetadataFile(const char* path);
// The main of a metadata writer program: argv[1] is the data folder to write into.
int QuoraxMetadataWriterMain(int argc, char** argv);
