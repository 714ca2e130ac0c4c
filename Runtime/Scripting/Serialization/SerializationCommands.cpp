/*
 * Turns the fields of a managed class into a flat list of commands and runs that list against an
 * instance. A build walks the base classes first, filters the fields, asks the provider of the
 * transfer kind for a callback, and recurses into nested classes, whose commands follow a head
 * that stores their count. Finished lists are kept per class record and published atomically, so a
 * later transfer just loops over callbacks. Providers and extra builders are read when a cache is
 * built, so registering one afterwards changes nothing for a class until its cache is freed.
 */
#include "Runtime/Scripting/Serialization/SerializationCommands.h"

#include <stdio.h>
#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Scripting/ManagedClasses.h"
#include "Runtime/Scripting/ManagedScriptCache.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/ScriptingApi.h"

// [SECTION] Provider registry and extra builders
namespace
{
    // Indexed by kind number and created by the first registration. Gaps hold null, which a lookup
    // reports the same way as a number past the end.
    dynamic_array<SerializationCommandProvider*>* s_Providers = nullptr;
    dynamic_array<SerializationCommandBuilder>* s_ExtraBuilders = nullptr;
    // Counts finished builds, including one that a thread discards after losing the race to
    // publish.
    int32_t s_CacheBuildCount = 0;

    enum : uint32_t
    {
        // Access is a number in the low three bits, not a set of flags, so it has to be masked
        // before comparing. Attributes of 0x26 mask to 6, public, while the separate 0x20 bit
        // still marks the field init-only.
        kFieldAccessMask = 0x7,
        kFieldPublic = 0x6,
        kFieldStatic = 0x10,
        kFieldInitOnly = 0x20,
        kFieldNotSerialized = 0x80,
    };

    ScriptingClassPtr CorlibClass(const char* nameSpace, const char* name)
    {
        return ScriptingClassFromImage(ScriptingGetCorlibImage(), nameSpace, name);
    }

    // Comparing names instead of one class pointer lets different instantiations, such as lists of
    // int and lists of string, match the same generic name. The image check keeps out a user class
    // that happens to share the name and namespace.
    bool IsCorlibClassNamed(ScriptingClassPtr klass, const char* nameSpace, const char* name)
    {
        return klass != nullptr && ScriptingClassGetImage(klass) == ScriptingGetCorlibImage() &&
               strcmp(ScriptingClassGetName(klass), name) == 0 && strcmp(ScriptingClassGetNamespace(klass), nameSpace) == 0;
    }

    bool IsDictionaryClass(ScriptingClassPtr klass) { return IsCorlibClassNamed(klass, "System.Collections.Generic", "Dictionary`2"); }
    bool IsListClass(ScriptingClassPtr klass) { return IsCorlibClassNamed(klass, "System.Collections.Generic", "List`1"); }

    bool IsEngineClassNamed(ScriptingClassPtr klass, const char* name)
    {
        // The null test matters because the lookup can also give null, and a missing class must
        // not count as equal to a missing engine class.
        return klass != nullptr && klass == FindEngineClassByName(name);
    }

    bool DerivesFromEngineObject(ScriptingClassPtr klass)
    {
        ScriptingClassPtr object = FindEngineClassByName("Object");
        return klass != nullptr && object != nullptr && ScriptingClassHasParent(klass, object);
    }
}

// Stores the pointer without taking ownership. Registering the same number again replaces the
// earlier provider.
void RegisterSerializationCommandProvider(int kindNumber, SerializationCommandProvider* provider)
{
    if (kindNumber < 0 || kindNumber > 0xff)
        return;
    if (s_Providers == nullptr)
        s_Providers = new dynamic_array<SerializationCommandProvider*>(kMemSerialization);
    // Registering kind 5 in an empty registry makes six slots, with 0 to 4 set to null.
    if ((size_t)kindNumber >= s_Providers->size())
        s_Providers->resize((size_t)kindNumber + 1, nullptr);
    (*s_Providers)[(size_t)kindNumber] = provider;
}

// A null result is a normal answer: callers put it in the build context, and
// BuildSerializationCommands then adds nothing.
SerializationCommandProvider* GetSerializationCommandProvider(TransferKindKey key)
{
    const size_t number = (size_t)TransferKindNumber(key);
    if (s_Providers == nullptr || number >= s_Providers->size())
        return nullptr;
    return (*s_Providers)[number];
}

void RegisterSerializationCommandBuilder(SerializationCommandBuilder builder)
{
    if (s_ExtraBuilders == nullptr)
        s_ExtraBuilders = new dynamic_array<SerializationCommandBuilder>(kMemSerialization);
    // A builder listed twice would run twice per cache build and could use up two of the limited
    // slots for the same key.
    for (SerializationCommandBuilder b : *s_ExtraBuilders)
        if (b == builder)
            return;
    s_ExtraBuilders->push_back(builder);
}

void UnregisterSerializationCommandBuilder(SerializationCommandBuilder builder)
{
    if (s_ExtraBuilders == nullptr)
        return;
    for (size_t i = 0; i < s_ExtraBuilders->size(); ++i)
        if ((*s_ExtraBuilders)[i] == builder)
        {
            // Registration refuses duplicates, so the first match is the sole one and the loop can
            // end here, before the erase upsets its index.
            s_ExtraBuilders->erase(s_ExtraBuilders->begin() + i);
            return;
        }
}

// [SECTION] Field selection
void FormatSerializedFieldPath(const SerializationFieldInfo& info, char* out, size_t size)
{
    // The class that declares the field is named, not the class being built, so an inherited field
    // is reported under its base.
    ScriptingClassPtr declaring = info.field != nullptr ? ScriptingFieldGetParent(info.field) : nullptr;
    const char* nameSpace = declaring != nullptr ? ScriptingClassGetNamespace(declaring) : "";
    const char* className = declaring != nullptr ? ScriptingClassGetName(declaring) : "";
    // Gives "Game::Player.health" for a class in a namespace and "Player.health" without one. Text
    // that does not fit in size is cut off.
    if (nameSpace != nullptr && nameSpace[0] != '\0')
        snprintf(out, size, "%s::%s.%s", nameSpace, className, info.fieldName);
    else
        snprintf(out, size, "%s.%s", className, info.fieldName);
}

namespace
{
    bool IsArrayOrList(const SerializationFieldInfo& info)
    {
        return info.typeCode == kFieldTypeArray || IsListClass(info.fieldClass);
    }

    // Logs the failing field and then follows the enclosing links outward to the top-level field.
    // Those records are locals in the stack frames of the running build, so this works only while
    // that build is in progress.
    void ReportDepthLimit(const SerializationFieldInfo& info)
    {
        char path[512];
        FormatSerializedFieldPath(info, path, sizeof(path));
        core::string hierarchy(kMemTempAlloc);
        // Numbers count down one per record from just past the limit. An array of classes uses two
        // depth levels but one record, so a number is a position in the chain and not an exact
        // depth.
        int32_t line = kMaxSerializationDepth + 1;
        for (const SerializationFieldInfo* record = &info; record != nullptr; record = record->enclosing, --line)
        {
            char entry[600];
            char recordPath[512];
            FormatSerializedFieldPath(*record, recordPath, sizeof(recordPath));
            snprintf(entry, sizeof(entry), "%i: %s\n", line, recordPath);
            hierarchy += entry;
        }
        core::string message(kMemTempAlloc);
        char head[1024];
        snprintf(head, sizeof(head),
                 "Serialization depth limit %i exceeded at '%s'. There may be an object composition cycle in one or more of your serialized classes.\n\nSerialization hierarchy:\n",
                 (int)kMaxSerializationDepth, path);
        message = head;
        message += hierarchy;
        LogMessage(message.c_str(), 0, "", 0, kLogModeScriptingWarning);
    }
}

// Decides by elimination: attributes and types that rule a field out come first, then the depth
// limit, and access is looked at last. The list is passed in to remember whether the depth warning
// has been given.
bool ShouldSerializeField(SerializationCommandList& list, ScriptingClassPtr klass, int32_t depth, const SerializationFieldInfo& info)
{
    const uint32_t attributes = info.fieldAttributes;
    if ((attributes & (kFieldStatic | kFieldInitOnly | kFieldNotSerialized)) != 0)
        return false;
    if (IsDictionaryClass(info.fieldClass))
        return false;
    if (info.typeCode == kFieldTypeClass)
    {
        // Delegate fields are left out, recognised by their common base class.
        ScriptingClassPtr multicast = CorlibClass("System", "MulticastDelegate");
        if (multicast != nullptr && ScriptingClassHasParent(info.fieldClass, multicast))
            return false;
        // A field of the very class being built would recurse at once. Engine objects are exempt
        // because they are stored as references and not expanded. Longer loops, such as A holding
        // B holding A, pass this test and end at the depth limit.
        if (info.fieldClass == klass && !DerivesFromEngineObject(klass))
            return false;
    }
    // Plain values are still accepted past the limit because they do not recurse. Structures are
    // not tested either: a structure cannot contain itself by value, so a cycle has to go through
    // a class, an array or a list.
    if (depth > kMaxSerializationDepth && (info.typeCode == kFieldTypeClass || IsArrayOrList(info)))
    {
        // One cycle can hit the limit through many fields, so the flag keeps the log to one
        // message. AppendNested and BuildCommandsForKind carry it between lists.
        if (list.depthWarningReported == 0)
        {
            ReportDepthLimit(info);
            list.depthWarningReported = 1;
        }
        return false;
    }
    // A C# identifier cannot contain a dot, so such a name does not come from an ordinary field
    // declaration.
    if (strchr(info.fieldName, '.') != nullptr)
        return false;
    if ((attributes & kFieldAccessMask) == kFieldPublic)
        return true;
    ScriptingClassPtr privateVariables = FindEngineClassByName("SerializePrivateVariables");
    // The attribute is looked up on the class whose fields are being listed, which is the base
    // class while a base is being walked.
    if (privateVariables != nullptr && ScriptingClassHasAttribute(klass, privateVariables))
        return true;
    ScriptingClassPtr serializeField = FindEngineClassByName("SerializeField");
    return serializeField != nullptr && ScriptingFieldHasAttribute(info.field, serializeField);
}

// [SECTION] Choosing commands
namespace
{
    bool IsSerializableManagedClass(ScriptingClassPtr klass)
    {
        if (klass == nullptr || ScriptingClassIsAbstract(klass) || ScriptingClassIsInterface(klass))
            return false;
        // Library types are refused even when they carry the serializable flag, so one of them is
        // stored only if the provider has an entry for it.
        if (ScriptingClassGetImage(klass) == ScriptingGetCorlibImage())
            return false;
        const uint32_t kSerializable = 0x2000;
        return (ScriptingClassGetFlags(klass) & kSerializable) != 0;
    }

    // The one generic value type whose instances serialize as nested structures.
    bool IsExposedReferenceField(const SerializationFieldInfo& info)
    {
        if (info.typeCode != kFieldTypeGenericInstance || info.fieldClass == nullptr)
            return false;
        ScriptingClassPtr exposed = FindEngineClassByName("ExposedReference`1");
        // An instantiation is a different class from the generic definition, so pointers would not
        // match and the names are compared.
        return exposed != nullptr && strcmp(ScriptingClassGetName(info.fieldClass), ScriptingClassGetName(exposed)) == 0;
    }

    // Returns a pointer into the provider's own table, or null. Null covers both a type without an
    // entry and a refused enum, so AddFieldCommand has to test for enums again. For arrays and
    // lists, klass is the element class while info is still the field itself, which the error
    // message names.
    const SerializationProviderEntry* FindFieldCommand(SerializationCommandProvider& provider, ScriptingClassPtr klass, int32_t typeCode,
                                                       const SerializationFieldInfo& info)
    {
        if (klass == nullptr)
            return nullptr;
        // An enum is stored as its underlying integer, so from here on the lookup uses that type's
        // entry.
        if (ScriptingClassIsEnum(klass))
        {
            ScriptingClassPtr underlying = ScriptingClassGetEnumBaseType(klass);
            ScriptingTypePtr type = ScriptingClassGetType(underlying);
            const int32_t code = type != nullptr ? ScriptingTypeGetKind(type) : 0;
            if (code == 10 || code == 11)
            {
                char message[512];
                ScriptingClassPtr declaring = ScriptingFieldGetParent(info.field);
                snprintf(message, sizeof(message), "Unsupported enum type '%s.%s' used for field '%s' in class '%s'",
                         ScriptingClassGetNamespace(underlying), ScriptingClassGetName(underlying), info.fieldName,
                         declaring != nullptr ? ScriptingClassGetName(declaring) : "");
                ErrorString(message);
                return nullptr;
            }
            klass = underlying;
        }
        // The exact match comes before the engine object fallback, so a provider can give a
        // particular engine class its own command.
        for (const SerializationProviderEntry& entry : provider.entries)
            if (entry.klass == klass)
                return &entry;
        if (typeCode == kFieldTypeClass && DerivesFromEngineObject(klass))
            return &provider.objectReference;
        return nullptr;
    }

    // Copies metaFlags as they stand now, so flags from a provider entry must be merged into info
    // before this call or into the result after it.
    SerializationCommandData DataFromField(const SerializationFieldInfo& info)
    {
        SerializationCommandData data;
        data.field = info.field;
        data.fieldName = info.fieldName;
        data.fieldClass = info.fieldClass;
        data.typeName = info.fieldClass != nullptr ? ScriptingClassGetName(info.fieldClass) : "";
        data.typeCode = info.typeCode;
        data.fieldOffset = ScriptingFieldGetOffset(info.field);
        data.metaFlags = info.metaFlags;
        data.elementClass = info.elementClass;
        data.elementTypeCode = info.elementTypeCode;
        data.isValueType = info.fieldClass != nullptr && ScriptingClassIsValueType(info.fieldClass);
        return data;
    }

    // Builds klass into a temporary list at the record's depth + 1 and appends it after head.
    void AppendNested(const SerializationBuildContext& context, const SerializationFieldInfo& info, ScriptingClassPtr klass,
                      SerializationCommand head, SerializationCommandList& list)
    {
        // A separate list is used because the head must come before the nested commands yet needs
        // their count.
        SerializationCommandList nested;
        nested.depthWarningReported = list.depthWarningReported;
        SerializationBuildContext inner = context;
        inner.klass = klass;
        inner.depth = info.depth + 1;
        BuildSerializationCommands(inner, nested, &info, false);
        list.depthWarningReported |= nested.depthWarningReported;
        // A nested class without references gives a references-only transfer nothing to do, so its
        // head is dropped too. Other kinds keep a head with a count of 0.
        if (IsReferencesOnlyKey(context.key) && nested.commands.empty())
            return;
        // The count covers deeper levels as well. If a class holds an int and a second class with
        // two ints, the outer head gets 4 (the int, the inner head and its two ints) and the inner
        // head gets 2.
        head.data.nestedCommandCount = (int32_t)nested.commands.size();
        list.commands.push_back(head);
        for (const SerializationCommand& command : nested.commands)
            list.commands.push_back(command);
    }

    void AddNestedClassCommand(const SerializationBuildContext& context, SerializationFieldInfo& info, SerializationCommandList& list)
    {
        if (!IsSerializableManagedClass(info.fieldClass) || context.provider->nestedClassCommand == nullptr)
            return;
        SerializationCommand head;
        head.callback = context.provider->nestedClassCommand;
        head.data = DataFromField(info);
        // A single nested class is described through the element fields, just as a class inside an
        // array is.
        head.data.elementClass = info.fieldClass;
        head.data.elementTypeCode = info.typeCode;
        AppendNested(context, info, info.fieldClass, head, list);
    }

    // Adds at most one command, plus the nested ones behind it. An early return leaves the field
    // out of the list without a message.
    void AddArrayOrListCommand(const SerializationBuildContext& context, SerializationFieldInfo& info, SerializationCommandList& list)
    {
        SerializationCommandProvider& provider = *context.provider;
        // Both offsets stay at -1 for an array, which tells it apart from a list in the finished
        // command.
        int32_t itemsOffset = -1;
        int32_t sizeOffset = -1;
        if (info.typeCode != kFieldTypeArray)
        {
            // A list: its items array gives the element class.
            ScriptingFieldPtr items = ScriptingClassGetField(info.fieldClass, "_items");
            // The list's private fields are looked up by name. If either is missing, or the items
            // field is not an array, the list field is skipped.
            ScriptingFieldPtr size = ScriptingClassGetField(info.fieldClass, "_size");
            ScriptingTypePtr itemsType = items != nullptr ? ScriptingFieldGetType(items) : nullptr;
            if (itemsType == nullptr || size == nullptr || ScriptingTypeGetKind(itemsType) != kFieldTypeArray)
                return;
            info.elementClass = ScriptingTypeGetClassOrElementClass(itemsType);
            ScriptingTypePtr elementType = info.elementClass != nullptr ? ScriptingClassGetType(info.elementClass) : nullptr;
            info.elementTypeCode = elementType != nullptr ? ScriptingTypeGetKind(elementType) : 0;
            if (info.elementTypeCode == kFieldTypeArray || IsListClass(info.elementClass))
                return;  // lists of lists and lists of arrays
            itemsOffset = ScriptingFieldGetOffset(items);
            sizeOffset = ScriptingFieldGetOffset(size);
        }
        if (provider.arrayCommand == nullptr || info.elementClass == nullptr)
            return;
        SerializationFieldInfo element = info;
        // The array counts as a level of its own and AppendNested adds another, so an array at
        // depth 3 has the fields of its elements built at depth 5.
        element.depth = info.depth + 1;
        const SerializationProviderEntry* entry = FindFieldCommand(provider, info.elementClass, info.elementTypeCode, info);
        SerializationCommand command;
        command.callback = provider.arrayCommand;
        command.data = DataFromField(info);
        command.data.listItemsOffset = itemsOffset;
        command.data.listSizeOffset = sizeOffset;
        if (entry != nullptr && entry->element != nullptr)
        {
            // Elements that cannot hold a reference are of no use to a references-only transfer.
            if (IsReferencesOnlyKey(context.key) && entry->mayReference == 0)
                return;
            command.data.elementCommand = entry->element;
            command.data.metaFlags |= entry->metaFlags;
            command.data.form = entry->form;
            list.commands.push_back(command);
            return;
        }
        // Elements without a provider entry must be structures or classes to be expanded. This
        // also turns away arrays of arrays and generic instances.
        if (info.elementTypeCode != kFieldTypeValueType && info.elementTypeCode != kFieldTypeClass)
            return;
        if (!IsSerializableManagedClass(info.elementClass) || provider.arrayOfClassCommand == nullptr)
            return;
        command.data.elementCommand = provider.arrayOfClassCommand;
        command.data.elementClassName = ScriptingClassGetName(info.elementClass);
        // For a list, DataFromField looked at the list class, so the flag is set again from the
        // element class.
        command.data.isValueType = ScriptingClassIsValueType(info.elementClass);
        AppendNested(context, element, info.elementClass, command, list);
    }
}

void AddFieldCommand(const SerializationBuildContext& context, SerializationFieldInfo& info, SerializationCommandList& list)
{
    // This test must come first. The class of an array field is its element class, so an int array
    // would otherwise match the entry for a single int.
    if (info.typeCode == kFieldTypeArray)
    {
        AddArrayOrListCommand(context, info, list);
        return;
    }
    if (IsListClass(info.fieldClass))
    {
        AddArrayOrListCommand(context, info, list);
        return;
    }
    const SerializationProviderEntry* entry = FindFieldCommand(*context.provider, info.fieldClass, info.typeCode, info);
    if (entry != nullptr && entry->single != nullptr)
    {
        if (IsReferencesOnlyKey(context.key) && entry->mayReference == 0)
            return;
        // Must come before DataFromField, which copies these flags into the command.
        info.metaFlags |= entry->metaFlags;
        SerializationCommand command;
        command.callback = entry->single;
        command.data = DataFromField(info);
        command.data.form = entry->form;
        command.data.plainSize = entry->plainSize;
        list.commands.push_back(command);
        return;
    }
    // An enum is a value type, so without this stop a refused one would go on to the nested class
    // branch. An entry that has no callback for single fields ends here too.
    if (entry != nullptr || ScriptingClassIsEnum(info.fieldClass))
        return;  // a rejected enum
    if (info.typeCode == kFieldTypeValueType || info.typeCode == kFieldTypeClass || IsExposedReferenceField(info))
        AddNestedClassCommand(context, info, list);
}

// [SECTION] Building a class
namespace
{
    bool ImplementsCallbackReceiver(ScriptingClassPtr klass)
    {
        ScriptingClassPtr receiver = FindEngineClassByName("ISerializationCallbackReceiver");
        return receiver != nullptr && klass != receiver && ScriptingClassIsSubclassOf(klass, receiver);
    }

    // Adds one command for one side of the callback pair. Both sides go into the list whatever the
    // transfer kind, and the two flags tell the provider's callback which side it has been given.
    void AddSerializationCallbackCommand(const SerializationBuildContext& context, ScriptingClassPtr klass, bool before,
                                         SerializationCommandList& list)
    {
        ScriptingClassPtr receiver = FindEngineClassByName("ISerializationCallbackReceiver");
        ScriptingMethod declared = FindMethodByName(receiver, before ? "OnBeforeSerialize" : "OnAfterDeserialize", 0, kSearchAnyMethod);
        if (declared.IsNull() || context.provider->callbackCommand == nullptr)
            return;
        // The implementation is the one an instance of the class runs.
        ScriptingObjectPtr probe = ScriptingObjectNewOrNull(klass);
        // Without an instance the method cannot be resolved, so the class gets no callback command
        // while its fields are still built.
        if (probe == nullptr)
            return;
        ScriptingMethod method = ScriptingObjectGetVirtualMethod(probe, declared);
        if (method.IsNull())
            return;
        SerializationCommand command;
        command.callback = context.provider->callbackCommand;
        command.data.callbackMethod = method;
        command.data.beforeSerialize = before;
        command.data.afterDeserialize = !before;
        command.data.fieldClass = klass;
        list.commands.push_back(command);
    }

    // Ends the walk up the base classes, so the fields these classes declare themselves are not
    // listed. The caller has ruled out a null parent, so a failed class lookup cannot match.
    bool IsBuildStopClass(ScriptingClassPtr parent)
    {
        return IsEngineClassNamed(parent, "ManagedBehaviour") || IsEngineClassNamed(parent, "ScriptableObject") ||
               IsEngineClassNamed(parent, "Object") || IsDictionaryClass(parent) || parent == CorlibClass("System", "Object") ||
               parent == CorlibClass("System", "ValueType");
    }
}

// Adds the before callback, the base class fields, the class's own fields and then the after
// callback. Inheritance does not add depth, but a nested class does. The enclosing record is null
// at the top and otherwise the field that led here.
void BuildSerializationCommands(const SerializationBuildContext& context, SerializationCommandList& list,
                                const SerializationFieldInfo* enclosing, bool baseClass)
{
    ScriptingClassPtr klass = context.klass;
    if (klass == nullptr || context.provider == nullptr)
        return;
    // Bases are built with baseClass set, so an instance gets one pair of callbacks, resolved for
    // its own class, however many of its bases implement the interface.
    const bool receiver = !baseClass && ImplementsCallbackReceiver(klass);
    if (receiver)
        AddSerializationCallbackCommand(context, klass, true, list);
    ScriptingClassPtr parent = ScriptingClassGetParent(klass);
    if (parent != nullptr && !IsBuildStopClass(parent))
    {
        SerializationBuildContext base = context;
        base.klass = parent;
        // Base fields go into the same list at the same depth, so they can later share a run with
        // fields of the derived class.
        BuildSerializationCommands(base, list, enclosing, true);
    }
    dynamic_array<ScriptingFieldPtr> fields(kMemTempAlloc);
    ScriptingClassGetFields(klass, fields);
    for (ScriptingFieldPtr field : fields)
    {
        SerializationFieldInfo info;
        info.field = field;
        info.fieldType = ScriptingFieldGetType(field);
        info.typeCode = info.fieldType != nullptr ? ScriptingTypeGetKind(info.fieldType) : 0;
        info.fieldClass = info.fieldType != nullptr ? ScriptingTypeGetClassOrElementClass(info.fieldType) : nullptr;
        if (info.typeCode == kFieldTypeArray)
        {
            // For an array type the call above has already returned the element class.
            info.elementClass = info.fieldClass;
            ScriptingTypePtr elementType = info.elementClass != nullptr ? ScriptingClassGetType(info.elementClass) : nullptr;
            info.elementTypeCode = elementType != nullptr ? ScriptingTypeGetKind(elementType) : 0;
        }
        info.fieldAttributes = ScriptingFieldGetFlags(field);
        info.fieldName = ScriptingFieldGetName(field);
        info.key = context.key;
        info.depth = context.depth;
        info.enclosing = enclosing;
        if (ShouldSerializeField(list, klass, context.depth, info))
            AddFieldCommand(context, info, list);
    }
    // Comes last so that the fields have been handled when the after callback runs.
    if (receiver)
        AddSerializationCallbackCommand(context, klass, false, list);
}

// [SECTION] Runs of plain fields
namespace
{
    // Finds neighbouring plain fields that lie back to back in memory and stores the total on the
    // first command of the run. Nested commands are marked as a range of their own, so a run does
    // not cross the border of a nested class.
    void MarkRuns(SerializationCommand* begin, SerializationCommand* end)
    {
        SerializationCommand* command = begin;
        while (command < end)
        {
            SerializationCommandData& data = command->data;
            if (data.nestedCommandCount > 0)
            {
                SerializationCommand* nestedEnd = command + 1 + data.nestedCommandCount;
                // Keeps the range inside the one being marked, whatever the stored count says.
                if (nestedEnd > end)
                    nestedEnd = end;
                MarkRuns(command + 1, nestedEnd);
                command = nestedEnd;
                continue;
            }
            SerializationCommand* next = command + 1;
            if (data.plainSize == 0)
            {
                command = next;
                continue;
            }
            int32_t bytes = data.plainSize;
            // Fields at offsets 16, 20 and 24 with sizes 4, 4 and 8 form a run of 16 bytes and 3
            // commands. A padding gap, a nested head or a field that is not plain ends the run.
            while (next < end && next->data.plainSize != 0 && next->data.nestedCommandCount == 0 &&
                   next->data.fieldOffset == data.fieldOffset + bytes)
            {
                bytes += next->data.plainSize;
                ++next;
            }
            // A lone field gets zeros, since a run of one gains nothing.
            data.runBytes = next - command > 1 ? bytes : 0;
            data.runCommands = next - command > 1 ? (int32_t)(next - command) : 0;
            command = next;
        }
    }
}

// Needs the complete list, because the runs depend on which commands end up next to each other.
void MarkPlainFieldRuns(SerializationCommandList& list)
{
    MarkRuns(list.commands.begin(), list.commands.end());
}

// [SECTION] The cache
void BuildCommandsForKind(TransferKindKey key, ManagedScriptCache* record, SerializationCommandCache& cache, uint8_t& depthWarning)
{
    // When the slots are full the key is not cached. A lookup then finds nothing, and
    // RunManagedFields builds a temporary list instead.
    if (record == nullptr || cache.used >= kSerializationCommandCacheSlots)
        return;
    SerializationCommandList& list = cache.lists[cache.used];
    cache.keys[cache.used] = key;
    // The slot is taken even if no provider is registered. The empty list is then found on later
    // transfers, which do nothing for this class.
    ++cache.used;
    list.depthWarningReported = depthWarning;
    SerializationBuildContext context;
    context.klass = record->klass;
    context.topClass = record->klass;
    context.key = key;
    context.provider = GetSerializationCommandProvider(key);
    BuildSerializationCommands(context, list, nullptr, false);
    MarkPlainFieldRuns(list);
    // Hands the flag on to the next kind, so a cycle is logged once for the cache and not once per
    // kind.
    depthWarning = list.depthWarningReported;
}

namespace
{
    SerializationCommandCache* BuildSerializationCommandCache(ManagedScriptCache* record, uint8_t& depthWarning)
    {
        SerializationCommandCache* cache = new SerializationCommandCache();
        // These kinds are built together on first use, whichever of them was asked for.
        static const TransferKindKey kCachedKeys[] = {
            kTransferKindBinaryRead, kTransferKindBinaryWrite, kTransferKindTypeTree,
            kTransferKindRemapPPtr | kTransferKindReferencesOnly, kTransferKindConvertingRead};
        for (TransferKindKey key : kCachedKeys)
            BuildCommandsForKind(key, record, *cache, depthWarning);
        // Extra builders run after the built-in kinds and share the slots that are left.
        if (s_ExtraBuilders != nullptr)
            for (SerializationCommandBuilder builder : *s_ExtraBuilders)
                builder(record, *cache, depthWarning);
        // Relaxed order is enough, as no other data depends on this counter.
        __atomic_add_fetch(&s_CacheBuildCount, 1, __ATOMIC_RELAXED);
        return cache;
    }
}

namespace
{
    inline const SerializationCommandList* FindCachedList(const SerializationCommandCache& cache, TransferKindKey key)
    {
        // Keys are compared whole, so a lookup must use the same flags as the build,
        // references-only included.
        for (int32_t i = 0; i < cache.used; ++i)
            if (cache.keys[i] == key)
                return &cache.lists[i];
        return nullptr;
    }
}

// Builds the cache on first use. The result is null if the cache has no list for the key, and it
// points into the cache, so it is valid until FreeSerializationCommandCache runs. The warning flag
// is read and updated only when this call does the building.
const SerializationCommandList* GetSerializationCommands(ManagedScriptCache* record, TransferKindKey key, uint8_t* depthWarning)
{
    if (record == nullptr)
        return nullptr;
    // Acquire pairs with the release on publishing, so a thread that sees the pointer also sees
    // the finished lists.
    SerializationCommandCache* cache =
        static_cast<SerializationCommandCache*>(__atomic_load_n(&record->serializationCommands, __ATOMIC_ACQUIRE));
    if (cache == nullptr)
    {
        uint8_t warning = depthWarning != nullptr ? *depthWarning : 0;
        SerializationCommandCache* built = BuildSerializationCommandCache(record, warning);
        void* expected = nullptr;
        // Threads may build at the same time without a lock, and the first to swap its pointer in
        // wins.
        if (__atomic_compare_exchange_n(&record->serializationCommands, &expected, static_cast<void*>(built), false, __ATOMIC_ACQ_REL,
                                        __ATOMIC_ACQUIRE))
            cache = built;
        else
        {
            // The failed exchange has put the winner's pointer into expected, and using it leaves
            // one shared cache per record.
            delete built;
            cache = static_cast<SerializationCommandCache*>(expected);
        }
        if (depthWarning != nullptr)
            *depthWarning = warning;
    }
    return FindCachedList(*cache, key);
}

void FreeSerializationCommandCache(ManagedScriptCache* record)
{
    if (record == nullptr)
        return;
    // Swapping in null first means that of two concurrent calls just one gets the pointer to
    // delete. Lists handed out earlier die here, so no transfer may still be using them. The next
    // request builds a new cache.
    void* cache = __atomic_exchange_n(&record->serializationCommands, nullptr, __ATOMIC_ACQ_REL);
    delete static_cast<SerializationCommandCache*>(cache);
}

int32_t GetSerializationCommandCacheBuildCount()
{
    return __atomic_load_n(&s_CacheBuildCount, __ATOMIC_RELAXED);
}

// [SECTION] Running
void ExecuteSerializationCommands(const SerializationCommandList& list, void* transfer, SerializationTarget& target)
{
    const SerializationCommand* first = list.commands.begin();
    const SerializationCommand* end = list.commands.end();
    target.first = first;
    target.end = end;
    target.transfer = transfer;
    target.current = first;
    // The position is read from the target on each pass because callbacks receive the target and
    // can move it.
    while (target.current < target.end)
    {
        const SerializationCommand* command = target.current;
        // Advanced before the call, so a callback that has dealt with several commands itself can
        // set a later position without the loop overwriting it.
        target.current = command + 1;
        target.remaining = (int32_t)(target.end - target.current);
        command->callback(command->data, target);
    }
}

// [SECTION] Entry points
namespace
{
    // Uses the cached list if there is one, and otherwise builds a list for this call alone.
    void RunManagedFields(void* transfer, TransferKindKey key, bool cached, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                          ManagedScriptCache* record)
    {
        if (instance == nullptr || klass == nullptr)
            return;
        SerializationTarget target;
        target.isObject = 1;
        target.base = instance;
        target.klass = klass;
        target.valueOffset = -1;
        // Every transfer after a class's first finds its published cache: no call for that.
        const SerializationCommandList* list = nullptr;
        // The cached list was built from the record's class, not from klass, so the record has to
        // belong to klass.
        if (cached && record != nullptr)
        {
            const SerializationCommandCache* cache =
                static_cast<const SerializationCommandCache*>(__atomic_load_n(&record->serializationCommands, __ATOMIC_ACQUIRE));
            // A published cache that lacks the key gives null, which leads to the temporary list
            // below.
            list = cache != nullptr ? FindCachedList(*cache, key) : GetSerializationCommands(record, key);
        }
        if (list != nullptr)
        {
            ExecuteSerializationCommands(*list, transfer, target);
            return;
        }
        // Built again on each call and discarded afterwards. MarkPlainFieldRuns is not applied to
        // it, so no runs are recorded.
        SerializationCommandList temporary;
        SerializationBuildContext context;
        context.klass = klass;
        context.topClass = klass;
        context.key = key;
        context.provider = GetSerializationCommandProvider(key);
        BuildSerializationCommands(context, temporary, nullptr, false);
        ExecuteSerializationCommands(temporary, transfer, target);
    }
}

void TransferManagedFields(BinaryReadTransfer& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass, ManagedScriptCache* record)
{
    RunManagedFields(&transfer, kTransferKindBinaryRead, true, instance, klass, record);
}

// This kind is not among the cached ones, so it asks for a temporary list directly, without
// building a cache that would not contain it.
void TransferManagedFields(SwappedBinaryReadTransfer& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass, ManagedScriptCache* record)
{
    RunManagedFields(&transfer, kTransferKindSwappedBinaryRead, false, instance, klass, record);
}

void TransferManagedFields(BinaryWriteTransfer& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass, ManagedScriptCache* record)
{
    RunManagedFields(&transfer, kTransferKindBinaryWrite, true, instance, klass, record);
}

void TransferManagedFields(TypeTreeTransfer& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass, ManagedScriptCache* record)
{
    RunManagedFields(&transfer, kTransferKindTypeTree, true, instance, klass, record);
}

void TransferManagedFields(RemapPPtrTransfer& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass, ManagedScriptCache* record)
{
    // The combined key must equal the one in kCachedKeys. It also makes the build drop fields that
    // cannot hold references.
    RunManagedFields(&transfer, kTransferKindRemapPPtr | kTransferKindReferencesOnly, true, instance, klass, record);
}

void TransferManagedFields(ConvertingReadTransfer& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass, ManagedScriptCache* record)
{
    RunManagedFields(&transfer, kTransferKindConvertingRead, true, instance, klass, record);
}
