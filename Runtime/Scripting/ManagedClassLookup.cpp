/*
 * Fills a module's record by name lookup and hands the same record out afterwards. The first call
 * of a Get accessor runs the module's builder, which allocates a zeroed record, makes it current
 * and resolves its rows one by one; the accessor then puts the builder and the releaser on the
 * engine's callback lists. A later assembly load runs the builder again, which retires the current
 * record instead of freeing it, and the releaser frees them all. The macros near the end generate
 * each module's static state and its four functions from a row list, and the assertions after them
 * pin the row counts.
 */
#include "Runtime/Scripting/ManagedClassLookup.h"

#include <stddef.h>
#include <string.h>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Scripting/ManagedClasses.h"

namespace
{
    // Passed for class and method rows alike, so a row carries no assembly name of its own.
    constexpr const char kLookupAssembly[] = "MorvaEngine.dll";

    // Each record sits behind a header that chains the records a rebuild retired: readers on
    // other threads may still hold one, so they live until the module is released.
    struct alignas(16) RecordHeader
    {
        // The next older retired block, null at the end of the chain. It stays null while the
        // record is the current one and is set when a rebuild retires it.
        RecordHeader* next;
    };

    // A table pointer addresses the record just behind its header, so one header back is the start
    // of the allocation, the address that has to be freed. With the 16-byte header, a record at
    // 0x1010 belongs to the block at 0x1000. Valid only for records made by
    // BuildManagedClassLookup.
    RecordHeader* HeaderOf(void* record) { return reinterpret_cast<RecordHeader*>(record) - 1; }

    // The row's kind decides which type is written at the offset, so it has to match the field's
    // declared type. Both come from the same list entry, which keeps them in step.
    void ResolveRow(const ManagedClassLookupRow& row, char* record)
    {
        char* field = record + row.offset;
        if (row.kind == ManagedClassLookupRow::kClass)
        {
            // Required and optional rows differ only in the function called. Its result is stored
            // either way, null included.
            ScriptingClassPtr klass = row.required ? RequireManagedClass(kLookupAssembly, row.nameSpace, row.className)
                                                   : FindManagedClass(kLookupAssembly, row.nameSpace, row.className);
            // The field is known here only by its offset, so the value is copied as bytes. This
            // needs a trivially copyable ScriptingClassPtr.
            memcpy(field, &klass, sizeof(klass));
        }
        else
        {
            const ScriptingMethod method = row.required
                                               ? RequireManagedMethod(kLookupAssembly, row.nameSpace, row.className, row.methodName)
                                               : FindManagedMethod(kLookupAssembly, row.nameSpace, row.className, row.methodName);
            // The same byte copy with the size of a method handle, which need not equal that of a
            // class pointer.
            memcpy(field, &method, sizeof(method));
        }
    }
}

void* GetManagedClassLookup(ManagedClassLookupModule& module)
{
    // Any non-null table ends the call here, even one still being filled further up the call
    // stack; its later rows then still read as null.
    if (module.table != nullptr)
        return module.table;
    // The builder doubles as a callback and so returns nothing. It leaves its result in
    // module.table, which is read again for the return below.
    module.builder();
    EngineCallbacks& callbacks = GetEngineCallbacks();
    // Keeps the builder listed once. Listed twice, it would build two records per assembly load
    // and retire the first of them straight away.
    if (!callbacks.afterAssembliesLoaded.IsRegistered(module.builder))
        callbacks.afterAssembliesLoaded.Register(module.builder);
    // A release leaves the releaser in this list, so the first use after a release must not add it
    // a second time.
    if (!callbacks.beforeDomainUnload.IsRegistered(module.releaser))
        callbacks.beforeDomainUnload.Register(module.releaser);
    return module.table;
}

void BuildManagedClassLookup(ManagedClassLookupModule& module)
{
    // One block holds header and record. Since the header's size is a multiple of 16, the record
    // behind it starts on a 16-byte boundary too.
    RecordHeader* header = static_cast<RecordHeader*>(
        AllocateOrAbort(sizeof(RecordHeader) + module.recordSize, 16, kMemScriptManager, __FILE__, __LINE__));
    void* record = header + 1;
    // Zeroed before the record becomes current, so a row not yet resolved reads as null and not as
    // garbage.
    memset(record, 0, module.recordSize);
    header->next = nullptr;
    // On a rebuild the old record goes to the front of the retired chain. After builds A, B and C,
    // table is C and the chain runs B, then A.
    if (module.table != nullptr)
    {
        HeaderOf(module.table)->next = static_cast<RecordHeader*>(module.retired);
        module.retired = HeaderOf(module.table);
    }
    // Stored first: a lookup made while resolving (nested classes, engine types) sees the
    // table being filled, never a missing one that would build again.
    module.table = record;
    // Rows resolve in list order, and a row that finds nothing does not stop those after it.
    for (int32_t i = 0; i < module.rowCount; ++i)
        ResolveRow(module.rows[i], static_cast<char*>(record));
}

void ReleaseManagedClassLookup(ManagedClassLookupModule& module)
{
    // The retired chain already points at headers, while table points at a record; hence only
    // table goes through HeaderOf below.
    RecordHeader* header = static_cast<RecordHeader*>(module.retired);
    while (header != nullptr)
    {
        // Read before the free, because the link lies inside the block being freed.
        RecordHeader* next = header->next;
        FreeWithLabel(header, kMemScriptManager);
        header = next;
    }
    // Cleared so that a second release finds no chain to free again.
    module.retired = nullptr;
    if (module.table != nullptr)
        FreeWithLabel(HeaderOf(module.table), kMemScriptManager);
    // From here on the IfBuilt accessor answers null.
    module.table = nullptr;
    // Built again on its next use, which registers the builder again. (The releaser stays
    // listed: it may be running from that list now.)
    GetEngineCallbacks().afterAssembliesLoaded.Unregister(module.builder);
}

// [SECTION] The module tables
// Rows in the order of each module's list; LookupRecord is the module's record type.
#define MORVA_LOOKUP_CLASS_ROW(field, nameSpace, className, required) \
    {ManagedClassLookupRow::kClass, required, nameSpace, className, nullptr, offsetof(LookupRecord, field)},
// The comma at the end of each row macro separates the initialisers, so a row list needs no
// separators; the last one is a legal trailing comma. offsetof works through the LookupRecord
// typedef of the enclosing namespace.
#define MORVA_LOOKUP_METHOD_ROW(field, nameSpace, className, methodName, required) \
    {ManagedClassLookupRow::kMethod, required, nameSpace, className, methodName, offsetof(LookupRecord, field)},
// ROWS receives the two row macros by name and applies one of them to each entry. The namespace,
// for instance AudioManagedClassLookupRows, gives each module its own LookupRecord, kRows and
// s_Module without clashes. As s_Module is constant initialised, an accessor does not depend on
// the order of static constructors. Build and Release bind the module to functions without
// parameters, the form the callback lists take.
#define MORVA_LOOKUP_MODULE(Record, ROWS, Build, Release)                                                     \
    namespace Record##Rows                                                                                  \
    {                                                                                                       \
        typedef Record LookupRecord;                                                                        \
        constexpr ManagedClassLookupRow kRows[] = {ROWS(MORVA_LOOKUP_CLASS_ROW, MORVA_LOOKUP_METHOD_ROW)};       \
        constinit ManagedClassLookupModule s_Module = {kRows, (int32_t)(sizeof(kRows) / sizeof(kRows[0])), \
                                                       sizeof(Record), &Build, &Release, nullptr, nullptr};  \
    }                                                                                                       \
    Record* Get##Record() { return static_cast<Record*>(GetManagedClassLookup(Record##Rows::s_Module)); }   \
    Record* Get##Record##IfBuilt() { return static_cast<Record*>(Record##Rows::s_Module.table); }          \
    void Build() { BuildManagedClassLookup(Record##Rows::s_Module); }                                       \
    void Release() { ReleaseManagedClassLookup(Record##Rows::s_Module); }

// Each use defines the four functions the header declares for that record. A new module needs its
// row list, record struct and declarations there, and one use here.
MORVA_LOOKUP_MODULE(CoreManagedClassLookup, MORVA_CORE_MANAGED_CLASS_ROWS, BuildCoreManagedClassLookup,
                    ReleaseCoreManagedClassLookup)
MORVA_LOOKUP_MODULE(AudioManagedClassLookup, MORVA_AUDIO_MANAGED_CLASS_ROWS, BuildAudioManagedClassLookup,
                    ReleaseAudioManagedClassLookup)
MORVA_LOOKUP_MODULE(AnimationManagedClassLookup, MORVA_ANIMATION_MANAGED_CLASS_ROWS, BuildAnimationManagedClassLookup,
                    ReleaseAnimationManagedClassLookup)
MORVA_LOOKUP_MODULE(VideoManagedClassLookup, MORVA_VIDEO_MANAGED_CLASS_ROWS, BuildVideoManagedClassLookup,
                    ReleaseVideoManagedClassLookup)
MORVA_LOOKUP_MODULE(TextManagedClassLookup, MORVA_TEXT_MANAGED_CLASS_ROWS, BuildTextManagedClassLookup,
                    ReleaseTextManagedClassLookup)
MORVA_LOOKUP_MODULE(CanvasManagedClassLookup, MORVA_CANVAS_MANAGED_CLASS_ROWS, BuildCanvasManagedClassLookup,
                    ReleaseCanvasManagedClassLookup)
MORVA_LOOKUP_MODULE(PhysicsManagedClassLookup, MORVA_PHYSICS_MANAGED_CLASS_ROWS, BuildPhysicsManagedClassLookup,
                    ReleasePhysicsManagedClassLookup)
MORVA_LOOKUP_MODULE(Physics2DManagedClassLookup, MORVA_PHYSICS2D_MANAGED_CLASS_ROWS, BuildPhysics2DManagedClassLookup,
                    ReleasePhysics2DManagedClassLookup)
MORVA_LOOKUP_MODULE(NavigationManagedClassLookup, MORVA_NAVIGATION_MANAGED_CLASS_ROWS, BuildNavigationManagedClassLookup,
                    ReleaseNavigationManagedClassLookup)

namespace
{
    // With required false, rows of the kind count whether required or not; with true, only the
    // required ones do. For the physics classes that gives 4 and 2, so 2 are optional. Being
    // constexpr, it runs in the assertions below and costs nothing at run time.
    template<size_t N>
    constexpr int CountRows(const ManagedClassLookupRow (&rows)[N], uint8_t kind, bool required)
    {
        // The conditional binds looser than the && before it, so each row adds 1 only when both
        // the kind and the required test hold.
        int count = 0;
        for (const ManagedClassLookupRow& row : rows)
            count += row.kind == kind && (row.required || !required) ? 1 : 0;
        return count;
    }
    constexpr uint8_t kClassRow = ManagedClassLookupRow::kClass;
    constexpr uint8_t kMethodRow = ManagedClassLookupRow::kMethod;
}
// A changed row list stops the build here until its count is changed too. The core counts take
// required and optional rows together.
static_assert(CountRows(CoreManagedClassLookupRows::kRows, kClassRow, false) == 106);
static_assert(CountRows(CoreManagedClassLookupRows::kRows, kMethodRow, false) == 55);
// The true argument makes this fail also when a row merely turns from required to optional, not
// only when one is added or removed.
static_assert(CountRows(AudioManagedClassLookupRows::kRows, kMethodRow, true) == 3);
static_assert(CountRows(AudioManagedClassLookupRows::kRows, kClassRow, false) == 1);
static_assert(CountRows(AnimationManagedClassLookupRows::kRows, kClassRow, false) == 17);
static_assert(CountRows(VideoManagedClassLookupRows::kRows, kMethodRow, true) == 7);
static_assert(CountRows(TextManagedClassLookupRows::kRows, kMethodRow, true) == 1);
static_assert(CountRows(TextManagedClassLookupRows::kRows, kClassRow, false) == 5);
// Together with the total of 5 above, zero required rows means that each class of the text table
// may be silently null.
static_assert(CountRows(TextManagedClassLookupRows::kRows, kClassRow, true) == 0);
static_assert(CountRows(CanvasManagedClassLookupRows::kRows, kMethodRow, true) == 1);
static_assert(CountRows(PhysicsManagedClassLookupRows::kRows, kClassRow, true) == 2);
static_assert(CountRows(PhysicsManagedClassLookupRows::kRows, kClassRow, false) == 4);
static_assert(CountRows(PhysicsManagedClassLookupRows::kRows, kMethodRow, true) == 2);
// One required class of three in total, so two of the 2D classes are optional.
static_assert(CountRows(Physics2DManagedClassLookupRows::kRows, kClassRow, true) == 1);
static_assert(CountRows(Physics2DManagedClassLookupRows::kRows, kClassRow, false) == 3);
static_assert(CountRows(Physics2DManagedClassLookupRows::kRows, kMethodRow, true) == 2);
static_assert(CountRows(NavigationManagedClassLookupRows::kRows, kMethodRow, true) == 1);
static_assert(CountRows(NavigationManagedClassLookupRows::kRows, kClassRow, false) == 2);
