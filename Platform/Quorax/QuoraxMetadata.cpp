// [SECTION] The metadata registry: registrations gathered at static initialisation,
// processed at start-up into the class records; images, lookups by name, generic
// definitions and instances, member queries, overrides.

#include <stdlib.h>
#include <string.h>

#include "Platform/Quorax/QuoraxInternal.h"
#include "Platform/Quorax/QuoraxMetadataInternal.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/CoreString.h"

using namespace quorax;
using quorax::internal::kRuntimeLabel;

// Builds the class registry and answers queries on it. Static initialisers push registrations onto
// a lock-free list; the first lookup that finds the list non-empty, or an explicit call, drains it
// under the registry mutex. Draining fills in class records, files them under images, links
// generic instances to shared open definitions, and then sorts the name and vtable tables that the
// lookups search by halves. Member descriptions pass through a temporary draft and are copied into
// metadata memory that is not given back, so the returned pointers stay valid.
struct QuoraxImage
{
    char* name;          // "MorvaEngine.dll"
    char* assemblyName;  // "MorvaEngine"
    dynamic_array<QuoraxClass*> classes;    // registration order
    dynamic_array<QuoraxClass*> byName;     // top-level classes, sorted by namespace, then name
};

// Collects what one describe callback reports, since the number of members is not known
// beforehand. Process copies the finished arrays into metadata memory; the draft and its arrays
// end with that call.
struct quorax::detail::ClassDraft
{
    ClassDraft() : fields(kRuntimeLabel), methods(kRuntimeLabel), nested(kRuntimeLabel), pending(kRuntimeLabel), classAttributes(kRuntimeLabel) {}
    QuoraxClass* klass = nullptr;
    dynamic_array<QuoraxField> fields;
    dynamic_array<MethodInfo*> methods;
    dynamic_array<const QuoraxClass*> nested;
    // Attributes wait here for the next field or method added, which takes them all. Whatever is
    // left when describe returns goes to the class.
    dynamic_array<QuoraxCustomAttribute> pending;
    dynamic_array<QuoraxCustomAttribute> classAttributes;
    uint32_t typeAttributes = 0;
};

namespace
{
    // The registrations not processed yet; static initialisation pushes at the front.
    constinit detail::Registration* s_Pending = nullptr;
    // Serialises processing (start-up, or a registration that arrives later) and the
    // creation of interned objects.
    Mutex s_RegistryMutex;
    int s_PendingCount;  // written under the mutex; read without it as a hint

    // A static inside a function is constructed on first use, so this list is ready however early
    // in static initialisation it is asked for. The lists below rely on the same rule.
    dynamic_array<QuoraxImage*>& Images()
    {
        static dynamic_array<QuoraxImage*> s_Images(kRuntimeLabel);
        return s_Images;
    }
    dynamic_array<QuoraxClass*>& RegisteredClasses()
    {
        static dynamic_array<QuoraxClass*> s_Classes(kRuntimeLabel);
        return s_Classes;
    }
    // The vtables of registered classes' instances, sorted (the walk tells objects by them).
    dynamic_array<const void*>& Vtables()
    {
        static dynamic_array<const void*> s_Vtables(kRuntimeLabel);
        return s_Vtables;
    }

    struct GenericDefinition
    {
        // Compared by address. For a top-level template it is the registration's genericKey; for a
        // nested one it is the declaring definition's record.
        const void* key;
        int32_t arity;
        QuoraxClass* klass;
        const QuoraxClass* declaring;  // nested definitions: the declaring definition (their key is its)
    };
    dynamic_array<GenericDefinition>& Definitions()
    {
        static dynamic_array<GenericDefinition> s_Definitions(kRuntimeLabel);
        return s_Definitions;
    }

    // Instances of generic classes nested in generic classes whose definition waits for their
    // declaring instance to have one (registration order is static initialisation's).
    struct NestedInstance
    {
        QuoraxClass* klass;
        // A function and not a pointer: it is called when the instance is being resolved, after
        // the batch of registrations has been processed.
        const QuoraxClass* (*declaring)();
    };
    dynamic_array<NestedInstance>& UnresolvedNested()
    {
        static dynamic_array<NestedInstance> s_Nested(kRuntimeLabel);
        return s_Nested;
    }

    char* CopyText(const char* text)
    {
        const size_t length = strlen(text);
        char* copy = static_cast<char*>(AllocateOrAbort(length + 1, 1, kRuntimeLabel, __FILE__, __LINE__));
        memcpy(copy, text, length + 1);
        return copy;
    }

    // Freezes a draft array. The copy is made byte by byte, so T must not own anything through a
    // constructor or destructor. An empty source gives null, which goes with a count of 0 in the
    // record.
    template<class T>
    T* CopyArray(const dynamic_array<T>& source)
    {
        if (source.empty())
            return nullptr;
        T* copy = static_cast<T*>(detail::AllocateMetadata(sizeof(T) * source.size(), alignof(T)));
        memcpy(static_cast<void*>(copy), source.data(), sizeof(T) * source.size());
        return copy;
    }

    QuoraxImage* FindImage(const char* fileName)
    {
        for (QuoraxImage* image : Images())
            if (strcmp(image->name, fileName) == 0)
                return image;
        return nullptr;
    }

    QuoraxImage* FindOrCreateImage(const char* fileName)
    {
        if (QuoraxImage* image = FindImage(fileName))
            return image;
        QuoraxImage* image = MORVA_NEW(QuoraxImage, kRuntimeLabel){ CopyText(fileName), nullptr, dynamic_array<QuoraxClass*>(kRuntimeLabel),
                                                                     dynamic_array<QuoraxClass*>(kRuntimeLabel) };
        // The assembly name is the file name without its extension.
        image->assemblyName = CopyText(fileName);
        // Cuts at the last dot, so "A.B.dll" becomes "A.B". A name without a dot is kept whole.
        if (char* dot = strrchr(image->assemblyName, '.'))
            *dot = '\0';
        Images().PushBack(image);
        return image;
    }

    // Gives the order used both to sort byName and to search it; the two must agree or the search
    // misses classes. A null namespace on the class counts as "", but the nameSpace argument
    // itself must not be null.
    int CompareNames(const QuoraxClass* a, const char* nameSpace, const char* name)
    {
        const int byNamespace = strcmp(a->nameSpace != nullptr ? a->nameSpace : "", nameSpace);
        return byNamespace != 0 ? byNamespace : strcmp(a->name, name);
    }

    void SortByName(dynamic_array<QuoraxClass*>& classes)
    {
        // The array holds pointers, so qsort passes pointers to pointers and the comparator
        // dereferences once before comparing.
        qsort(classes.data(), classes.size(), sizeof(QuoraxClass*), [](const void* a, const void* b) {
            const QuoraxClass* x = *static_cast<QuoraxClass* const*>(a);
            const QuoraxClass* y = *static_cast<QuoraxClass* const*>(b);
            return CompareNames(x, y->nameSpace != nullptr ? y->nameSpace : "", y->name);
        });
    }

    void RebuildNameTables()
    {
        for (QuoraxImage* image : Images())
        {
            image->byName.clear();
            // Instances carry the same name as their open definition; leaving them out makes a
            // lookup by name find the definition. Nested classes are left out too and are reached
            // through their declaring class.
            for (QuoraxClass* klass : image->classes)
                if (klass->declaringClass == nullptr && (klass->flags & (kQuoraxClassGenericInstance | kQuoraxClassGenericParameter)) == 0)
                    image->byName.PushBack(klass);
            SortByName(image->byName);
        }
    }

    // Links both ways, from class to image and from image to class. It must run once per class, or
    // the class is listed twice; this is why callers test a definition's image for null first.
    void AddToImage(QuoraxClass* klass, QuoraxImage* image)
    {
        klass->image = image;
        image->classes.PushBack(klass);
    }

    const char* ParameterName(int32_t index, int32_t arity)
    {
        static const char* const kNames[] = { "T0", "T1", "T2", "T3", "T4", "T5", "T6", "T7", "T8", "T9" };
        // A single parameter is "T", and two are "T0" and "T1". From the eleventh on the names
        // fall back to "T", so names beyond that point do not tell parameters apart.
        if (arity == 1)
            return "T";
        return index < 10 ? kNames[index] : "T";
    }

    // The one definition of a template (per arity), made from its first instance. A nested
    // one is the declaring definition's class of that name.
    QuoraxClass* FindOrCreateDefinition(const void* key, int32_t arity, const QuoraxClass* instance, const QuoraxClass* declaring = nullptr)
    {
        // For nested definitions the key names only the declaring definition, so siblings with
        // equal arity are told apart by class name. At top level the key alone identifies the
        // template and names are not compared.
        for (const GenericDefinition& d : Definitions())
            if (d.key == key && d.arity == arity && d.declaring == declaring && (declaring == nullptr || strcmp(d.klass->name, instance->name) == 0))
                return d.klass;
        QuoraxClass* definition = static_cast<QuoraxClass*>(detail::AllocateMetadata(sizeof(QuoraxClass), alignof(QuoraxClass)));
        memset(static_cast<void*>(definition), 0, sizeof(QuoraxClass));
        definition->nameSpace = instance->nameSpace;
        definition->name = instance->name;
        // Parent and interfaces are those of the first instance seen, shared by pointer and not
        // copied.
        definition->parent = instance->parent;
        definition->interfaces = instance->interfaces;
        definition->interfaceCount = instance->interfaceCount;
        // Only the traits of the template itself are carried over. Other flags of the instance,
        // such as being pointer-free, can depend on its arguments and are dropped.
        definition->flags = (instance->flags & (kQuoraxClassValueType | kQuoraxClassInterface | kQuoraxClassAbstract | kQuoraxClassSealed)) |
                            kQuoraxClassGenericDefinition | kQuoraxClassRegistered;
        // An open definition has no instances: no sizes (the first instance's would depend on
        // the order of static initialisation, and the metadata file lists sizes).
        definition->instanceSize = 0;
        // References have pointer size whatever the arguments are, so that size can be given even
        // for an open class; an open value type gets 0.
        definition->valueSize = (instance->flags & kQuoraxClassValueType) != 0 ? 0 : (uint32_t)sizeof(void*);
        definition->typeCode = (instance->flags & kQuoraxClassValueType) != 0 ? kQuoraxTypeCodeValueType : kQuoraxTypeCodeClass;
        __atomic_store_n(&definition->initState, kQuoraxTypeInitDone, __ATOMIC_RELAXED);
        QuoraxClass** parameters = static_cast<QuoraxClass**>(detail::AllocateMetadata(sizeof(QuoraxClass*) * (size_t)arity, alignof(QuoraxClass*)));
        for (int32_t i = 0; i < arity; ++i)
        {
            QuoraxClass* parameter = static_cast<QuoraxClass*>(detail::AllocateMetadata(sizeof(QuoraxClass), alignof(QuoraxClass)));
            memset(static_cast<void*>(parameter), 0, sizeof(QuoraxClass));
            parameter->nameSpace = "";
            parameter->name = ParameterName(i, arity);
            parameter->flags = kQuoraxClassGenericParameter | kQuoraxClassAbstract;
            parameter->valueSize = sizeof(void*);
            parameter->typeCode = kQuoraxTypeCodeVar;
            // Ties the parameter to its definition. AppendTypeName skips this link for parameters,
            // so one prints as "T" and not with its declaring class in front.
            parameter->declaringClass = definition;
            __atomic_store_n(&parameter->initState, kQuoraxTypeInitDone, __ATOMIC_RELAXED);
            parameters[i] = parameter;
        }
        definition->genericArguments = parameters;
        definition->genericArgumentCount = arity;
        definition->declaringClass = declaring;
        Definitions().PushBack({ key, arity, definition, declaring });
        // Definitions are visited by ForEachRegisteredClass as well. They have no fields of their
        // own, so the walk over statics finds nothing in them.
        RegisteredClasses().PushBack(definition);
        return definition;
    }

    // Parameter types are compared by record address and the flags must match too. Names and the
    // return type play no part.
    bool SameParameters(const MethodInfo* a, const MethodInfo* b)
    {
        if (a->parameterCount != b->parameterCount)
            return false;
        for (int32_t i = 0; i < a->parameterCount; ++i)
            if (a->parameters[i].klass() != b->parameters[i].klass() || a->parameters[i].flags != b->parameters[i].flags)
                return false;
        return true;
    }

    // A generic definition lists the nested definitions of its instances' nested classes, in
    // their declaration order, once every one of them has its definition.
    void ListNestedDefinitions(const QuoraxClass* instance)
    {
        QuoraxClass* definition = const_cast<QuoraxClass*>(instance->genericDefinition);
        // The first instance whose nested classes are all ready fills the list; a count other than
        // 0 tells later instances that it is done.
        if (definition == nullptr || definition->nestedClassCount != 0 || instance->nestedClassCount == 0)
            return;
        dynamic_array<const QuoraxClass*> nested(kRuntimeLabel);
        for (int32_t i = 0; i < instance->nestedClassCount; ++i)
        {
            const QuoraxClass* n = instance->nestedClasses[i];
            // All or nothing: listing the ready classes now and the rest later would lose the
            // declaration order, and the count would block a second attempt.
            if ((n->flags & kQuoraxClassRegistered) == 0 || ((n->flags & kQuoraxClassGenericInstance) != 0 && n->genericDefinition == nullptr))
                return;  // not processed or resolved yet: listed when it is
            // A generic nested class is listed by its open definition, and a plain one by its own
            // record.
            if ((n->flags & kQuoraxClassGenericInstance) != 0)
                n = n->genericDefinition;
            nested.PushBack(n);
        }
        definition->nestedClasses = CopyArray(nested);
        definition->nestedClassCount = (int32_t)nested.size();
    }

    // Turns one registration into a finished class record. Generic data is set before describe
    // runs, and members are stored after it, once their number is known. Runs under the registry
    // mutex.
    void Process(detail::Registration* registration)
    {
        QuoraxClass* klass = const_cast<QuoraxClass*>(registration->klass());
        if ((klass->flags & kQuoraxClassRegistered) != 0)
        {
            core::string message("The managed class ");
            internal::AppendFullName(message, klass);
            message += " is registered twice; the second registration is ignored";
            ErrorString(message.c_str());
            return;
        }
        // Set before anything else is stored, so that a second registration of the same record is
        // caught above and cannot list the class twice.
        klass->flags |= kQuoraxClassRegistered;
        AddToImage(klass, FindOrCreateImage(registration->image != nullptr ? registration->image : ""));
        // Both steps may yield nothing: a registration without a vtable function, or a function
        // returning null. Such a class is left out of the table, so a conservative scan does not
        // recognise its instances.
        if (registration->vtable != nullptr)
            if (const void* vtable = registration->vtable())
                Vtables().PushBack(vtable);
        RegisteredClasses().PushBack(klass);

        if (registration->genericKey != nullptr)
        {
            // The declaring instance may come later in the list and so may have no definition yet.
            // Nested instances are queued and resolved after the whole batch.
            if (registration->declaring != nullptr)
                UnresolvedNested().PushBack({ klass, registration->declaring });
            else
            {
                QuoraxClass* definition = FindOrCreateDefinition(registration->genericKey, registration->genericArgumentCount, klass);
                // Null for a definition just created; it joins the image of the instance that
                // brought it into being.
                if (definition->image == nullptr)
                    AddToImage(definition, const_cast<QuoraxImage*>(klass->image));
                klass->genericDefinition = definition;
            }
            const QuoraxClass** arguments = static_cast<const QuoraxClass**>(
                detail::AllocateMetadata(sizeof(QuoraxClass*) * (size_t)(registration->genericArgumentCount + 1), alignof(QuoraxClass*)));
            // The array has one entry more than the count, and it stays null because
            // AllocateMetadata zeroes its memory. The argument records may not be processed yet;
            // only their addresses are stored here.
            for (int32_t i = 0; i < registration->genericArgumentCount; ++i)
                arguments[i] = registration->genericArguments[i]();
            klass->genericArguments = arguments;
            klass->genericArgumentCount = registration->genericArgumentCount;
            klass->flags |= kQuoraxClassGenericInstance;
            klass->typeCode = kQuoraxTypeCodeGenericInst;
        }

        // Without a describe function the class keeps its identity and generic data, and no
        // members are added.
        if (registration->describe == nullptr)
            return;
        detail::ClassDraft draft;
        draft.klass = klass;
        registration->describe(&draft);
        if (!draft.pending.empty())
            detail::DraftTakeClassAttributes(&draft);  // attributes that no member took belong to the class
        // From here on the draft's contents move to lasting memory. The pointers and counts are
        // set in pairs, and an empty list leaves a null pointer with count 0.
        klass->fields = CopyArray(draft.fields);
        klass->fieldCount = (int32_t)draft.fields.size();
        klass->methods = CopyArray(draft.methods);
        klass->methodCount = (int32_t)draft.methods.size();
        klass->nestedClasses = CopyArray(draft.nested);
        klass->nestedClassCount = (int32_t)draft.nested.size();
        klass->attributes = CopyArray(draft.classAttributes);
        klass->attributeCount = (int32_t)draft.classAttributes.size();
        // Merged and not assigned, so bits already present in the record survive.
        klass->typeAttributes |= draft.typeAttributes;
        // The link upwards is made from the declaring side, so a nested class learns its declaring
        // class when that one is processed, whichever of the two was registered first.
        for (const QuoraxClass* nested : draft.nested)
            const_cast<QuoraxClass*>(nested)->declaringClass = klass;
        // Returns without effect while a nested class is still unprocessed or unresolved;
        // ResolveNestedInstances tries again for the declaring classes it has dealt with.
        ListNestedDefinitions(klass);
    }

    // Gives the nested instances whose declaring instance has its definition theirs: the
    // declaring definition's class of the same name (List<int>::Enumerator is an instance of
    // "List`1+Enumerator"). Nested inside nested resolves outwards in.
    void ResolveNestedInstances()
    {
        dynamic_array<NestedInstance>& pending = UnresolvedNested();
        dynamic_array<const QuoraxClass*> declaring(kRuntimeLabel);
        // Passes repeat until one resolves nothing. If C sits in B and B in A, and C is queued
        // first, pass one skips C and resolves B, pass two resolves C, and pass three finds no
        // work and stops.
        for (bool progress = true; progress;)
        {
            progress = false;
            for (size_t i = 0; i < pending.size();)
            {
                QuoraxClass* klass = pending[i].klass;
                const QuoraxClass* outer = pending[i].declaring();
                if (outer->genericDefinition == nullptr)
                {
                    // Left in the queue, either for the next pass or for a later batch that brings
                    // the declaring instance's definition.
                    ++i;
                    continue;
                }
                // The declaring definition serves both as key and as declaring class, so the
                // Enumerator of List<int> and that of List<float> arrive at one shared record.
                QuoraxClass* definition = FindOrCreateDefinition(outer->genericDefinition, klass->genericArgumentCount, klass, outer->genericDefinition);
                if (definition->image == nullptr)
                    AddToImage(definition, const_cast<QuoraxImage*>(klass->image));
                klass->genericDefinition = definition;
                klass->declaringClass = outer;
                declaring.PushBack(outer);
                // The index is not advanced, because erasing moves the next entry into this
                // position.
                pending.erase(pending.begin() + i);
                progress = true;
            }
        }
        // Done after the loop, when siblings have been resolved as well; a declaring class that
        // appears several times here is harmless, as a filled list is not filled again.
        for (const QuoraxClass* outer : declaring)
            ListNestedDefinitions(outer);
    }

    // Processes what static initialisation (or a later registration) added; under the mutex.
    void ProcessPendingLocked()
    {
        // Takes the whole list in one step. A registration pushed from now on starts a new list
        // and is handled by the next call. The acquire side makes the pushed records' contents
        // visible here.
        detail::Registration* list = __atomic_exchange_n(&s_Pending, nullptr, __ATOMIC_ACQ_REL);
        if (list == nullptr)
            return;
        // The list holds them newest first: restore registration order.
        detail::Registration* ordered = nullptr;
        // Moves nodes one at a time to the front of a second list: C, B, A becomes A, B, C. The
        // next link has to be saved first because it is overwritten.
        while (list != nullptr)
        {
            detail::Registration* next = list->next;
            list->next = ordered;
            ordered = list;
            list = next;
        }
        for (detail::Registration* r = ordered; r != nullptr; r = r->next)
            Process(r);
        // Needs the whole batch processed, and must precede the name tables: resolving can add
        // definitions to images, and the tables are built from the images' lists.
        ResolveNestedInstances();
        RebuildNameTables();
        // The addresses are compared and not subtracted, because a 64-bit difference does not fit
        // the int that qsort expects. IsKnownVtable depends on this order.
        qsort(Vtables().data(), Vtables().size(), sizeof(const void*), [](const void* a, const void* b) {
            const uintptr_t x = reinterpret_cast<uintptr_t>(*static_cast<const void* const*>(a));
            const uintptr_t y = reinterpret_cast<uintptr_t>(*static_cast<const void* const*>(b));
            return x < y ? -1 : (x > y ? 1 : 0);
        });
        s_PendingCount = 0;
    }
}

// [SECTION] Registration entry points (static initialisation)
void quorax::detail::AddRegistration(Registration* registration) noexcept
{
    // Pushes without a lock or an allocation, using the link inside the registration itself, so
    // the registration's storage must last until it has been processed. The list head is
    // constant-initialised and therefore valid before any static constructor runs.
    Registration* head = __atomic_load_n(&s_Pending, __ATOMIC_RELAXED);
    // When another push gets in first, the failed exchange loads the current head into head, and
    // next is set again before the retry. The release order publishes the registration together
    // with its link.
    do
        registration->next = head;
    while (!__atomic_compare_exchange_n(&s_Pending, &head, registration, true, __ATOMIC_RELEASE, __ATOMIC_RELAXED));
}

namespace
{
    // Metadata records live as long as the process, so they are carved from chunks rather
    // than allocated one by one: tens of thousands of small records otherwise cost as many
    // allocations (and, under the guard-page allocator, two mappings each, near the
    // process's mapping limit).
    constexpr size_t kMetadataChunkSize = 64 * 1024;
    // Comes to 8 KiB. Larger records get their own allocation, so replacing a chunk wastes little
    // more than that at its end.
    constexpr size_t kMetadataLargeRecord = kMetadataChunkSize / 8;
    Mutex s_MetadataArenaMutex;
    char* s_MetadataNext = nullptr;
    char* s_MetadataEnd = nullptr;
}

// Returns zeroed memory for records that are not freed one by one. Callers rely on the zeroes for
// fields they do not set and for null entries at the end of arrays.
void* quorax::detail::AllocateMetadata(size_t size, size_t alignment)
{
    // A request for no bytes still gets an address of its own.
    if (size == 0)
        size = 1;
    if (alignment < 16)
        alignment = 16;
    // Chunks are aligned to 64 bytes, so a stricter alignment cannot be promised from inside one
    // and goes to the general allocator.
    if (size > kMetadataLargeRecord || alignment > 64)
    {
        void* memory = AllocateOrAbort(size, alignment, kRuntimeLabel, __FILE__, __LINE__);
        memset(memory, 0, size);
        return memory;
    }
    char* memory;
    {
        Mutex::AutoLock lock(s_MetadataArenaMutex);
        // Rounds up to the alignment, a power of two: with 16, an address ending in 0x09 moves to
        // 0x10 and one ending in 0x10 stays.
        uintptr_t at = ((uintptr_t)s_MetadataNext + alignment - 1) & ~(uintptr_t)(alignment - 1);
        if (s_MetadataNext == nullptr || at + size > (uintptr_t)s_MetadataEnd)
        {
            // The rest of the old chunk stays unused: records never go back.
            s_MetadataNext = static_cast<char*>(AllocateOrAbort(kMetadataChunkSize, 64, kRuntimeLabel, __FILE__, __LINE__));
            s_MetadataEnd = s_MetadataNext + kMetadataChunkSize;
            // A new chunk starts at a 64-byte boundary, which meets all alignments that get this
            // far, so no rounding is needed.
            at = (uintptr_t)s_MetadataNext;
        }
        memory = reinterpret_cast<char*>(at);
        s_MetadataNext = memory + size;
    }
    // Can run outside the lock: the range was reserved by moving s_MetadataNext, so no other
    // caller receives it.
    memset(memory, 0, size);
    return memory;
}

// Stores a copy of the field that owns the attributes gathered since the last member. Clearing
// pending keeps them from being given to the next member too.
void quorax::detail::DraftAddField(ClassDraft* draft, const QuoraxField& field)
{
    QuoraxField copy = field;
    copy.attributes = CopyArray(draft->pending);
    copy.attributeCount = (int32_t)draft->pending.size();
    draft->pending.clear();
    draft->fields.PushBack(copy);
}

void quorax::detail::DraftAddMethod(ClassDraft* draft, const MethodInfo& method, const QuoraxClass* (*const* genericArguments)(),
                                    int32_t genericArgumentCount)
{
    // Methods are listed by pointer, so the record is placed in lasting memory at once; the
    // argument may be a temporary of the caller.
    MethodInfo* record = static_cast<MethodInfo*>(AllocateMetadata(sizeof(MethodInfo), alignof(MethodInfo)));
    *record = method;
    record->klass = draft->klass;
    record->customAttributes = CopyArray(draft->pending);
    record->customAttributeCount = (int32_t)draft->pending.size();
    draft->pending.clear();
    if ((record->flags & kQuoraxMethodGenericInstance) != 0)
    {
        const QuoraxClass** arguments =
            static_cast<const QuoraxClass**>(AllocateMetadata(sizeof(QuoraxClass*) * (size_t)(genericArgumentCount + 1), alignof(QuoraxClass*)));
        for (int32_t i = 0; i < genericArgumentCount; ++i)
            arguments[i] = genericArguments[i]();
        record->genericArguments = arguments;
        record->genericArgumentCount = genericArgumentCount;
        // One open definition per name and arity, listed before its first instance.
        MethodInfo* definition = nullptr;
        // The parameter count is matched as well, so Get<T>() and Get<T>(int) receive separate
        // definitions, while Get<int>() and Get<float>() share one.
        for (MethodInfo* m : draft->methods)
            if ((m->flags & kQuoraxMethodGenericDefinition) != 0 && strcmp(m->name, record->name) == 0 &&
                m->genericArgumentCount == genericArgumentCount && m->parameterCount == record->parameterCount)
                definition = m;
        if (definition == nullptr)
        {
            // Starts as a copy of the instance, so it shares name, class and attributes. The
            // invoker is then cleared because an open method cannot be called, and the arguments
            // are cleared while their count stays as the arity.
            definition = static_cast<MethodInfo*>(AllocateMetadata(sizeof(MethodInfo), alignof(MethodInfo)));
            *definition = *record;
            definition->flags = (record->flags & ~kQuoraxMethodGenericInstance) | kQuoraxMethodGenericDefinition;
            definition->invoker = nullptr;
            definition->genericArguments = nullptr;
            definition->genericArgumentCount = genericArgumentCount;
            draft->methods.PushBack(definition);
        }
        record->genericDefinition = definition;
    }
    draft->methods.PushBack(record);
}

// The order of these calls is the declaration order that the class, and later its generic
// definition, lists.
void quorax::detail::DraftAddNested(ClassDraft* draft, const QuoraxClass* nested) { draft->nested.PushBack(nested); }
void quorax::detail::DraftAddTypeAttributes(ClassDraft* draft, uint32_t attributes) { draft->typeAttributes |= attributes; }
// Has to be called before the member it describes is added, since members take what is already
// pending.
void quorax::detail::DraftAddAttribute(ClassDraft* draft, const QuoraxCustomAttribute& attribute) { draft->pending.PushBack(attribute); }

void quorax::detail::DraftTakeClassAttributes(ClassDraft* draft)
{
    // Moves whatever is pending at the time of the call, so attributes meant for a member must not
    // be waiting when it is used. Process calls it after describe for the remainder.
    for (const QuoraxCustomAttribute& a : draft->pending)
        draft->classAttributes.PushBack(a);
    draft->pending.clear();
}

void quorax::internal::ProcessRegistrations()
{
    Mutex::AutoLock lock(s_RegistryMutex);
    ProcessPendingLocked();
}

void quorax::internal::EnsureRegistrationsProcessed()
{
    // Makes the usual case one atomic load without a lock. If two threads both see a non-empty
    // list, the second finds it already taken once it has the mutex, and returns.
    if (__atomic_load_n(&s_Pending, __ATOMIC_ACQUIRE) != nullptr)
        ProcessRegistrations();
}

Mutex& quorax::internal::RegistryMutex() { return s_RegistryMutex; }

// Searches the half-open range [low, high) of the sorted table; an empty table gives false at
// once. Pending registrations are not processed here, so the caller must have done that.
bool quorax::internal::IsKnownVtable(const void* vtable)
{
    const dynamic_array<const void*>& vtables = Vtables();
    size_t low = 0, high = vtables.size();
    while (low < high)
    {
        const size_t middle = (low + high) / 2;
        if (vtables[middle] == vtable)
            return true;
        if (reinterpret_cast<uintptr_t>(vtables[middle]) < reinterpret_cast<uintptr_t>(vtable))
            low = middle + 1;
        else
            high = middle;
    }
    return false;
}

void quorax::internal::ForEachRegisteredClass(void (*visit)(const QuoraxClass* klass, void* userData), void* userData)
{
    EnsureRegistrationsProcessed();
    // Goes in processing order, with a generic definition placed after the instance that caused
    // it. The callback runs directly on the caller's thread.
    for (const QuoraxClass* klass : RegisteredClasses())
        visit(klass, userData);
}

// [SECTION] Images
const QuoraxImage* QuoraxGetCorlib() { return QuoraxImageFromName("mscorlib.dll"); }

const QuoraxImage* QuoraxImageFromName(const char* fileName)
{
    if (fileName == nullptr)
        return nullptr;
    internal::EnsureRegistrationsProcessed();
    // An image exists once a registration has named it, so null also means that no class of that
    // file was registered. The comparison is exact, including case and extension.
    return FindImage(fileName);
}

const char* QuoraxImageGetName(const QuoraxImage* image) { return image != nullptr ? image->name : ""; }

const char* quorax::internal::ImageAssemblyName(const QuoraxImage* image) { return image != nullptr ? image->assemblyName : ""; }

int32_t quorax::internal::ImageCount()
{
    EnsureRegistrationsProcessed();
    return (int32_t)Images().size();
}

// Does no range check: the index must lie below ImageCount(). QuoraxImageAt is the checked form.
const QuoraxImage* quorax::internal::ImageAt(int32_t index) { return Images()[(size_t)index]; }

int32_t QuoraxImageCount() { return internal::ImageCount(); }

const QuoraxImage* QuoraxImageAt(int32_t index)
{
    // ImageCount processes pending registrations first, so the range is tested against the
    // complete list.
    return index >= 0 && index < internal::ImageCount() ? internal::ImageAt(index) : nullptr;
}

// [SECTION] Classes
const QuoraxClass* QuoraxClassFromName(const QuoraxImage* image, const char* nameSpace, const char* name)
{
    // Finds top-level classes only, and for a generic name the open definition, because byName
    // holds nothing else. Nested classes need QuoraxClassGetNestedClassFromName.
    if (image == nullptr || name == nullptr)
        return nullptr;
    internal::EnsureRegistrationsProcessed();
    const char* ns = nameSpace != nullptr ? nameSpace : "";
    size_t low = 0;
    // Read after the registrations are processed, as that may rebuild the table and change its
    // size.
    size_t high = image->byName.size();
    while (low < high)
    {
        const size_t middle = (low + high) / 2;
        const int order = CompareNames(image->byName[middle], ns, name);
        if (order == 0)
            return image->byName[middle];
        // A negative order means the middle entry sorts before the wanted name, so the search goes
        // on in the upper half without it.
        if (order < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return nullptr;
}

const QuoraxImage* QuoraxClassGetImage(const QuoraxClass* klass) { return klass != nullptr ? klass->image : nullptr; }
const char* QuoraxClassGetAssemblyName(const QuoraxClass* klass) { return QuoraxImageGetName(QuoraxClassGetImage(klass)); }
const QuoraxClass* QuoraxClassGetDeclaringClass(const QuoraxClass* klass) { return klass != nullptr ? klass->declaringClass : nullptr; }

uint32_t QuoraxClassGetTypeAttributes(const QuoraxClass* klass)
{
    if (klass == nullptr)
        return 0;
    uint32_t attributes = klass->typeAttributes;
    // Visibility follows from the declaring class; these bits are added to those the class was
    // described with.
    attributes |= klass->declaringClass != nullptr ? kQuoraxTypeNestedPublic : kQuoraxTypePublic;
    if ((klass->flags & kQuoraxClassInterface) != 0)
        attributes |= kQuoraxTypeInterface | kQuoraxTypeAbstract;
    // Generic parameters carry the abstract flag internally, from FindOrCreateDefinition, but do
    // not show it in their attributes.
    if ((klass->flags & kQuoraxClassAbstract) != 0 && (klass->flags & kQuoraxClassGenericParameter) == 0)
        attributes |= kQuoraxTypeAbstract;
    if ((klass->flags & kQuoraxClassSealed) != 0)
        attributes |= kQuoraxTypeSealed;
    // Primitives, strings, enums and arrays are serializable types of the class library.
    if ((klass->flags & (kQuoraxClassPrimitive | kQuoraxClassEnum | kQuoraxClassArray)) != 0 || klass->typeCode == kQuoraxTypeCodeString)
        attributes |= kQuoraxTypeSerializable;
    return attributes;
}

bool QuoraxClassIsValueType(const QuoraxClass* klass) { return klass != nullptr && (klass->flags & kQuoraxClassValueType) != 0; }
bool QuoraxClassIsEnum(const QuoraxClass* klass) { return klass != nullptr && (klass->flags & kQuoraxClassEnum) != 0; }
bool QuoraxClassIsAbstract(const QuoraxClass* klass) { return klass != nullptr && (klass->flags & kQuoraxClassAbstract) != 0; }
bool QuoraxClassIsInterface(const QuoraxClass* klass)
{
    // Generic parameters answer true as well, so a caller that needs real interfaces has to tell
    // the two apart.
    return klass != nullptr && (klass->flags & (kQuoraxClassInterface | kQuoraxClassGenericParameter)) != 0;
}
// True for the open definition and not for its instances, which QuoraxClassIsGenericInstance
// reports.
bool QuoraxClassIsGeneric(const QuoraxClass* klass) { return klass != nullptr && (klass->flags & kQuoraxClassGenericDefinition) != 0; }
bool QuoraxClassIsGenericInstance(const QuoraxClass* klass) { return klass != nullptr && (klass->flags & kQuoraxClassGenericInstance) != 0; }
const QuoraxClass* QuoraxClassGetGenericDefinition(const QuoraxClass* klass) { return klass != nullptr ? klass->genericDefinition : nullptr; }
int32_t QuoraxClassGetGenericArgumentCount(const QuoraxClass* klass) { return klass != nullptr ? klass->genericArgumentCount : 0; }

const QuoraxClass* QuoraxClassGetGenericArgument(const QuoraxClass* klass, int32_t index)
{
    if (klass == nullptr || index < 0 || index >= klass->genericArgumentCount)
        return nullptr;
    // On an instance this is the actual argument; on an open definition it is the parameter
    // record, such as "T".
    return klass->genericArguments[index];
}

const QuoraxClass* QuoraxClassFindGenericInstance(const QuoraxClass* definition, const QuoraxClass* const* arguments, int32_t count)
{
    // The count must equal the arity, which also keeps the comparison below within both arrays.
    if (definition == nullptr || (definition->flags & kQuoraxClassGenericDefinition) == 0 || count != definition->genericArgumentCount)
        return nullptr;
    internal::EnsureRegistrationsProcessed();
    if (definition->image == nullptr)
        return nullptr;
    for (const QuoraxClass* klass : definition->image->classes)
    {
        if (klass->genericDefinition != definition)
            continue;
        bool same = true;
        // Arguments are compared by record address and in order, so <int, float> does not match
        // <float, int>. The loop stops at the first difference.
        for (int32_t i = 0; i < count && same; ++i)
            same = klass->genericArguments[i] == arguments[i];
        if (same)
            return klass;
    }
    return nullptr;
}

uint32_t QuoraxClassGetElementSize(const QuoraxClass* klass)
{
    if (klass == nullptr)
        return 0;
    // For an array this is the distance between elements, not the size of the reference to the
    // array.
    if ((klass->flags & kQuoraxClassArray) != 0)
        return klass->elementClass->valueSize;
    return klass->valueSize;
}

const QuoraxClass* QuoraxClassGetEnumBaseType(const QuoraxClass* klass)
{
    // An enum keeps its underlying type in elementClass, the field that arrays use for their
    // element type.
    return klass != nullptr && (klass->flags & kQuoraxClassEnum) != 0 ? klass->elementClass : nullptr;
}

// Counts the methods the class itself declares; inherited ones are reached through the parent.
int32_t QuoraxClassGetMethodCount(const QuoraxClass* klass) { return klass != nullptr ? klass->methodCount : 0; }
const MethodInfo* QuoraxClassGetMethod(const QuoraxClass* klass, int32_t index)
{
    return klass != nullptr && index >= 0 && index < klass->methodCount ? klass->methods[index] : nullptr;
}
int32_t QuoraxClassGetFieldCount(const QuoraxClass* klass) { return klass != nullptr ? klass->fieldCount : 0; }
const QuoraxField* QuoraxClassGetField(const QuoraxClass* klass, int32_t index)
{
    return klass != nullptr && index >= 0 && index < klass->fieldCount ? &klass->fields[index] : nullptr;
}
int32_t QuoraxClassGetNestedClassCount(const QuoraxClass* klass) { return klass != nullptr ? klass->nestedClassCount : 0; }
const QuoraxClass* QuoraxClassGetNestedClass(const QuoraxClass* klass, int32_t index)
{
    return klass != nullptr && index >= 0 && index < klass->nestedClassCount ? klass->nestedClasses[index] : nullptr;
}

const QuoraxClass* QuoraxClassGetNestedClassFromName(const QuoraxClass* klass, const char* name)
{
    if (klass == nullptr || name == nullptr)
        return nullptr;
    // Looks one level down and returns the first match. Called on an open definition, it gives the
    // nested definitions and not those of some instance.
    for (int32_t i = 0; i < klass->nestedClassCount; ++i)
        if (strcmp(klass->nestedClasses[i]->name, name) == 0)
            return klass->nestedClasses[i];
    return nullptr;
}

const MethodInfo* QuoraxClassGetMethodFromName(const QuoraxClass* klass, const char* name, int32_t parameterCount)
{
    if (klass == nullptr || name == nullptr)
        return nullptr;
    for (int32_t i = 0; i < klass->methodCount; ++i)
    {
        const MethodInfo* m = klass->methods[i];
        // A negative parameterCount accepts any number of parameters, and the first match in
        // declaration order wins. For a generic method that is the open definition, which
        // DraftAddMethod lists ahead of its instances.
        if (strcmp(m->name, name) == 0 && (parameterCount < 0 || m->parameterCount == parameterCount))
            return m;
    }
    return nullptr;
}

const QuoraxField* QuoraxClassGetFieldFromName(const QuoraxClass* klass, const char* name)
{
    if (name == nullptr)
        return nullptr;
    // Unlike the method lookup, this goes on through the base classes. It starts at the class
    // itself, so a derived field hides a base field of the same name.
    for (const QuoraxClass* k = klass; k != nullptr; k = k->parent)
        for (int32_t i = 0; i < k->fieldCount; ++i)
            if (strcmp(k->fields[i].name, name) == 0)
                return &k->fields[i];
    return nullptr;
}

bool quorax::internal::AttributesInclude(const QuoraxCustomAttribute* attributes, int32_t count, const QuoraxClass* attributeClass)
{
    if (attributeClass == nullptr)
        return false;
    for (int32_t i = 0; i < count; ++i)
        if (QuoraxClassHasParent(attributes[i].klass(), attributeClass))
            return true;
    return false;
}

bool QuoraxClassHasAttribute(const QuoraxClass* klass, const QuoraxClass* attributeClass)
{
    // Looks at the attributes on the class itself; those on its parents are not consulted.
    return klass != nullptr && internal::AttributesInclude(klass->attributes, klass->attributeCount, attributeClass);
}

int32_t QuoraxClassGetAttributeCount(const QuoraxClass* klass) { return klass != nullptr ? klass->attributeCount : 0; }
const QuoraxCustomAttribute* QuoraxClassGetAttribute(const QuoraxClass* klass, int32_t index)
{
    return klass != nullptr && index >= 0 && index < klass->attributeCount ? &klass->attributes[index] : nullptr;
}

QuoraxObject* QuoraxCustomAttributeCreate(const QuoraxCustomAttribute* attribute)
{
    if (attribute == nullptr || attribute->create == nullptr)
        return nullptr;
    // The stored state is passed back to the create function; a record without that function
    // yields null.
    return attribute->create(attribute->state);
}

// [SECTION] Methods
uint32_t QuoraxMethodGetAttributes(const MethodInfo* method)
{
    if (method == nullptr)
        return 0;
    // Zero stands for "not set" here, so the attributes are then derived from the flags.
    if (method->attributes != 0)
        return method->attributes;
    // Records made by MakeMethod alone: public, static as declared.
    return kQuoraxMethodPublic | ((method->flags & kQuoraxMethodStatic) != 0 ? (uint32_t)kQuoraxMethodStaticAttribute : 0u);
}

// Slots are stored one higher than they are reported, which lets a zeroed record mean "no slot": 5
// is reported as 4, and 0 as -1.
int32_t QuoraxMethodGetVirtualSlot(const MethodInfo* method) { return method != nullptr ? method->vtableSlot - 1 : -1; }
bool QuoraxMethodIsGenericDefinition(const MethodInfo* method) { return method != nullptr && (method->flags & kQuoraxMethodGenericDefinition) != 0; }
bool QuoraxMethodIsGenericInstance(const MethodInfo* method) { return method != nullptr && (method->flags & kQuoraxMethodGenericInstance) != 0; }

bool QuoraxMethodHasAttribute(const MethodInfo* method, const QuoraxClass* attributeClass)
{
    return method != nullptr && internal::AttributesInclude(method->customAttributes, method->customAttributeCount, attributeClass);
}

const MethodInfo* QuoraxObjectGetVirtualMethod(QuoraxObject* object, const MethodInfo* method)
{
    if (object == nullptr || method == nullptr)
        return nullptr;
    const QuoraxClass* klass = object->QuoraxGetClass();
    // The method must belong to a class or interface the object can be assigned to; otherwise
    // there is nothing to resolve and the result is null.
    if (!QuoraxClassIsAssignableFrom(method->klass, klass))
        return nullptr;
    if ((method->flags & kQuoraxMethodStatic) != 0 || (method->flags & kQuoraxMethodConstructor) != 0)
        return method;
    // An interface method is matched by name and parameters, since the code does not compare slots
    // for it; a class method is matched by slot.
    const bool throughInterface = (method->klass->flags & kQuoraxClassInterface) != 0;
    // Slot 0 marks a method that is not virtual, so it cannot have an override.
    if (!throughInterface && method->vtableSlot == 0)
        return method;
    // Runs from the object's own class towards the base, so the most derived override is found
    // first. It stops at the declaring class, whose version is the fallback. For an interface that
    // stop is not met and the whole chain is searched.
    for (const QuoraxClass* k = klass; k != nullptr && k != method->klass; k = k->parent)
    {
        for (int32_t i = 0; i < k->methodCount; ++i)
        {
            const MethodInfo* candidate = k->methods[i];
            // Static methods and constructors do not override, and an open generic definition has
            // no invoker to call.
            if ((candidate->flags & (kQuoraxMethodStatic | kQuoraxMethodConstructor | kQuoraxMethodGenericDefinition)) != 0)
                continue;
            if (throughInterface)
            {
                if (strcmp(candidate->name, method->name) == 0 && SameParameters(candidate, method))
                    return candidate;
            }
            else if (candidate->vtableSlot == method->vtableSlot)
                return candidate;
        }
    }
    return method;
}

// [SECTION] Fields
const char* QuoraxFieldGetName(const QuoraxField* field) { return field != nullptr ? field->name : ""; }
uint32_t QuoraxFieldGetFlags(const QuoraxField* field) { return field != nullptr ? field->flags : 0; }
const QuoraxClass* QuoraxFieldGetParent(const QuoraxField* field) { return field != nullptr ? field->parent : nullptr; }
// A null field gives -1, which keeps it distinct from an offset of 0.
int32_t QuoraxFieldGetOffset(const QuoraxField* field) { return field != nullptr ? field->offset : -1; }
const QuoraxType* QuoraxFieldGetType(const QuoraxField* field) { return field != nullptr ? QuoraxClassGetType(field->type()) : nullptr; }
void* QuoraxFieldGetStaticAddress(const QuoraxField* field) { return field != nullptr ? field->staticAddress : nullptr; }

bool QuoraxFieldHasAttribute(const QuoraxField* field, const QuoraxClass* attributeClass)
{
    return field != nullptr && internal::AttributesInclude(field->attributes, field->attributeCount, attributeClass);
}

// [SECTION] Types
const QuoraxType* QuoraxClassGetType(const QuoraxClass* klass) { return reinterpret_cast<const QuoraxType*>(klass); }
const QuoraxClass* QuoraxClassFromType(const QuoraxType* type) { return reinterpret_cast<const QuoraxClass*>(type); }
uint8_t QuoraxTypeGetTypeCode(const QuoraxType* type) { return type != nullptr ? QuoraxClassFromType(type)->typeCode : 0; }

const QuoraxClass* QuoraxTypeGetClassOrElementClass(const QuoraxType* type)
{
    const QuoraxClass* klass = QuoraxClassFromType(type);
    if (klass == nullptr)
        return nullptr;
    // Removes one array level: for int[][] the result is int[].
    return (klass->flags & kQuoraxClassArray) != 0 ? klass->elementClass : klass;
}

void quorax::internal::AppendTypeName(core::string& text, const QuoraxClass* klass)
{
    if (klass == nullptr)
        return;
    if ((klass->flags & kQuoraxClassArray) != 0)
    {
        // The element's name is written first, so nested arrays add their brackets in turn:
        // int[][] gives the element name followed by "[][]".
        AppendTypeName(text, klass->elementClass);
        text += "[]";
        return;
    }
    if (klass->declaringClass != nullptr && (klass->flags & kQuoraxClassGenericParameter) == 0)
    {
        // A nested generic instance carries its declaring class's arguments: those print once,
        // at the end ("List`1+Enumerator[System.Int32]").
        const QuoraxClass* declaring = klass->declaringClass;
        // Takes the open definition for the declaring part; the instance would print its arguments
        // in the middle of the name and again at the end.
        if ((klass->flags & kQuoraxClassGenericInstance) != 0 && (declaring->flags & kQuoraxClassGenericInstance) != 0)
            declaring = declaring->genericDefinition;
        AppendTypeName(text, declaring);
        text += '+';
        text += klass->name;
    }
    else
    {
        AppendFullName(text, klass);
    }
    if ((klass->flags & kQuoraxClassGenericInstance) != 0)
    {
        text += '[';
        // Arguments are separated by a comma without a space, and each is written by the same
        // routine, so arrays and generic instances may appear among them.
        for (int32_t i = 0; i < klass->genericArgumentCount; ++i)
        {
            if (i != 0)
                text += ',';
            AppendTypeName(text, klass->genericArguments[i]);
        }
        text += ']';
    }
}

char* QuoraxTypeGetName(const QuoraxType* type)
{
    core::string name;
    internal::AppendTypeName(name, QuoraxClassFromType(type));
    // The text outlives the local string, so it is copied with its terminator; the caller releases
    // it with QuoraxFree. A null type gives an allocated empty text, not null.
    char* text = static_cast<char*>(AllocateOrAbort(name.size() + 1, 1, kRuntimeLabel, __FILE__, __LINE__));
    memcpy(text, name.c_str(), name.size() + 1);
    return text;
}

void QuoraxFree(void* memory)
{
    // Uses the label the text was allocated with, so it takes memory from QuoraxTypeGetName but
    // not metadata records, which may lie inside a shared chunk. Null is accepted.
    if (memory != nullptr)
        FreeWithLabel(memory, kRuntimeLabel);
}
