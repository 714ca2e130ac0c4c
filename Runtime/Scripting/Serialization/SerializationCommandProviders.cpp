// The six providers: the same rows in every kind, one command family per transfer kind.
// Plain values go through the transfer's own routine for their engine type, so the stream,
// the type tree and the converting read of a field agree by construction.
#include <stdio.h>
#include <string.h>

#include <type_traits>
#include <vector>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Math/BitField.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/PropertyName.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/Objects/Serialize/BinaryReadTransfer.h"
#include "Runtime/Objects/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Objects/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Objects/Serialize/JsonReadTransfer.h"
#include "Runtime/Objects/Serialize/JsonWriteTransfer.h"
#include "Runtime/Objects/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Objects/Serialize/SerializeTraits.h"
#include "Runtime/Objects/Serialize/TransferFlags.h"
#include "Runtime/Objects/Serialize/TypeTreeTransfer.h"
#include "Runtime/Scripting/Behaviour/ManagedBehaviour.h"
#include "Runtime/Scripting/ManagedClasses.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/Serialization/JsonSerializeModule.h"
#include "Runtime/Scripting/Serialization/SerializationCommands.h"
#include "Runtime/Core/Startup/IIMGUI.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Text/GUIStyle.h"
#include "Runtime/Text/RectOffset.h"

// The name a value goes by in the type tree, with extra flags for its node. Commands reach it
// through data.form, so two managed types of the same native type can still be declared
// differently.
struct SerializedValueForm
{
    const char* typeName;
    uint32_t treeFlags;  // ORed into the field's node (the flow style of vectors and colours)
};

namespace
{
    // Covers both byte orders. Code that copies raw memory tests for BinaryReadTransfer itself
    // instead, because swapped data has to be turned around value by value.
    template<class T> constexpr bool kIsRead = __is_same(T, BinaryReadTransfer) || __is_same(T, SwappedBinaryReadTransfer);
    template<class T> constexpr bool kIsWrite = __is_same(T, BinaryWriteTransfer);
    template<class T> constexpr bool kIsTree = __is_same(T, TypeTreeTransfer);
    template<class T> constexpr bool kIsConverting = __is_same(T, ConvertingReadTransfer);
    template<class T> constexpr bool kIsRemap = __is_same(T, RemapPPtrTransfer);
    template<class T> constexpr bool kIsJsonRead = __is_same(T, JsonReadTransfer);
    template<class T> constexpr bool kIsJsonWrite = __is_same(T, JsonWriteTransfer);
    template<class T> constexpr bool kIsJson = kIsJsonRead<T> || kIsJsonWrite<T>;
    // Kinds that store what they read into the fields, and kinds that take the fields' values.
    template<class T> constexpr bool kStoresFields = kIsRead<T> || kIsConverting<T> || kIsJsonRead<T>;
    // Tree building and the reference remap are in neither group, so code under these two tests is
    // compiled out for them.
    template<class T> constexpr bool kTakesFields = kIsWrite<T> || kIsJsonWrite<T>;

    // Tells whether the transfer call just made found its field in the source. The converting and
    // JSON reads can miss one, as their data may have been saved from a different set of fields;
    // the other kinds count as found. Callers ask before storing, so that an absent field keeps
    // its present value instead of being overwritten by an empty one. Ask right after the
    // transfer: the answer concerns the last field only.
    template<class T>
    bool FoundLastField(T& transfer)
    {
        if constexpr (kIsConverting<T>)
            return transfer.DidReadLastField();
        else if constexpr (kIsJsonRead<T>)
            return transfer.LastFieldFound();
        else
            return true;
    }

    void StoreReference(char* address, ScriptingObjectPtr value)
    {
        *reinterpret_cast<ScriptingObjectPtr*>(address) = value;
    }
    ScriptingObjectPtr LoadReference(const char* address)
    {
        return *reinterpret_cast<ScriptingObjectPtr const*>(address);
    }

    // A new object of the class, default-constructed; a throwing constructor is logged.
    ScriptingObjectPtr NewConstructed(ScriptingClassPtr klass)
    {
        ScriptingObjectPtr object = ScriptingObjectNewOrNull(klass);
        // A failed allocation skips the constructor and comes back as null, so callers must be
        // ready for a null result.
        if (object != nullptr)
            ScriptingObjectConstructLogged(object);
        return object;
    }

    // [SECTION] Plain values
    // A stored byte other than 0 or 1 must not reach a managed bool: it reads as true.
    template<class T, class V>
    void NormalizeReadBool(const SerializationCommandData& data, V& value)
    {
        // The Boolean and Byte rows share uint8_t, so the C++ type can't tell them apart and the
        // meta flag has to. A stored 7 becomes 1 in a Boolean field and stays 7 in a Byte field.
        if constexpr (kStoresFields<T> && __is_same(V, uint8_t))
            if ((data.metaFlags & kTreatIntegerValueAsBoolean) != 0)
                value = value != 0 ? 1 : 0;
    }

    // The general route for one plain value, used by each kind that needs the field's name, a
    // conversion or a byte swap. The binary kinds in native order fall back to it too when there
    // is no instance.
    template<class T, class V>
    void TransferPlainField(T& transfer, const SerializationCommandData& data, const SerializationTarget& target)
    {
        char* address = target.FieldAddress(data.fieldOffset);
        // With no memory behind the target the value passes through a zeroed temporary. That lets
        // a type tree be built without an instance, and lets a read consume the field's bytes and
        // drop them.
        V temporary{};
        V& value = address != nullptr ? *reinterpret_cast<V*>(address) : temporary;
        transfer.TransferWithTypeString(value, data.fieldName, data.form->typeName, (int)(data.metaFlags | data.form->treeFlags));
        // Small values are followed by an alignment step. TransferPlainBytes does the same, and
        // the two must agree: a stream written by one route has to be readable by the other.
        if constexpr (sizeof(V) < 4)
            transfer.Align();
        NormalizeReadBool<T>(data, value);
    }

    // Engine values whose memory is their stream form in this byte order (matrices are
    // stored column by column but streamed row by row; bit fields and property names have
    // routines of their own).
    template<class V>
    constexpr bool kMemoryIsStreamForm = std::is_arithmetic<V>::value || __is_same(V, Vector2f) || __is_same(V, Vector3f) ||
                                         __is_same(V, Vector4f) || __is_same(V, Quaternionf) || __is_same(V, ColorRGBAf) ||
                                         __is_same(V, Rectf) || __is_same(V, AABB) || __is_same(V, ColorRGBA32);

    // One value at address through the reader or writer of a native-order binary kind.
    template<class T, class V>
    void TransferPlainBytes(T& transfer, const SerializationCommandData& data, char* address)
    {
        if constexpr (kIsWrite<T>)
            transfer.GetCachedWriter().Write(address, sizeof(V));
        else
            transfer.GetCachedReader().Read(address, sizeof(V));
        if constexpr (sizeof(V) < 4)
            transfer.Align();
        NormalizeReadBool<T>(data, *reinterpret_cast<V*>(address));
    }

    // Moves one plain field, and often several after it. Depending on the kind and the list it
    // makes a single copy over a run measured beforehand, loops over the following commands that
    // have this same callback, or takes the general route for this field alone. The first two move
    // target.current past the commands they have handled; otherwise the loop that runs the list
    // would transfer those fields a second time.
    template<class T, class V>
    void PlainFieldCommand(const SerializationCommandData& data, SerializationTarget& target)
    {
        // Plain values hold no object references, so the remap has nothing to do here.
        if constexpr (kIsRemap<T>)
            return;
        else if constexpr ((__is_same(T, BinaryReadTransfer) || kIsWrite<T>) && kMemoryIsStreamForm<V>)
        {
            // The fields that follow with this same command are taken in this call: each is
            // a few instructions, a call per field would cost as much again.
            T& transfer = target.GetTransfer<T>();
            // The base address is worked out once and each field's offset is added to it below.
            // This relies on FieldAddress growing by exactly the offset it is given.
            char* holder = target.FieldAddress(0);
            if (holder == nullptr)
            {
                // Without an instance there is no memory to copy from or to. Only this field is
                // handled, and the iterator is left alone, so the commands after it come in on
                // calls of their own.
                TransferPlainField<T, V>(transfer, data, target);
                return;
            }
            // The iterator was moved before this callback ran (see RunNested), so next is already
            // the following command and not this one.
            const SerializationCommand* next = target.current;
            const SerializationCommand* end = target.end;
            // The run count includes this command, hence the minus one. For three floats side by
            // side, runCommands is 3 and runBytes is 12: one 12-byte copy is made and the iterator
            // moves on by two. A run that would reach past this list's end is not taken as a
            // block, and the fields go one at a time below.
            if (data.runCommands > 1 && next + (data.runCommands - 1) <= end)
            {
                // Fields back to back in memory and in the stream: one copy for the run.
                if constexpr (kIsWrite<T>)
                    transfer.GetCachedWriter().Write(holder + data.fieldOffset, (size_t)data.runBytes);
                else
                    transfer.GetCachedReader().Read(holder + data.fieldOffset, (size_t)data.runBytes);
                target.current = next + (data.runCommands - 1);
                target.remaining = (int32_t)(end - target.current);
                return;
            }
            // This command's own field comes first; the loop below takes only the ones after it.
            TransferPlainBytes<T, V>(transfer, data, holder + data.fieldOffset);
            // The callback's address stands for the transfer kind and the value type together, so
            // an equal one means the same copy works with another offset. Each field still uses
            // its own command's data, so a Byte that follows a Boolean is not turned into 0 or 1.
            if (next >= end || next->callback != &PlainFieldCommand<T, V>)
                return;
            do
            {
                TransferPlainBytes<T, V>(transfer, next->data, holder + next->data.fieldOffset);
                ++next;
            } while (next < end && next->callback == &PlainFieldCommand<T, V>);
            // Written back once, after the loop. When no following command matched, the early
            // return above leaves the iterator as it was.
            target.current = next;
            target.remaining = (int32_t)(end - next);
        }
        else
            TransferPlainField<T, V>(target.GetTransfer<T>(), data, target);
    }

    // The size a field of the row adds to a run of plain fields in this kind (0: none).
    template<class T, class V>
    constexpr int32_t PlainRunSize()
    {
        // The kind and type tests repeat those of PlainFieldCommand, since a run can only be taken
        // where that block copy is compiled in. The size test keeps out values that need padding
        // between fields: a float adds 4 and a Vector3f 12, while a Boolean or an Int16 adds 0 and
        // stays out of runs.
        if constexpr ((__is_same(T, BinaryReadTransfer) || kIsWrite<T>) && kMemoryIsStreamForm<V> && sizeof(V) % 4 == 0)
            return (int32_t)sizeof(V);
        else
            return 0;
    }

    // The array's state: its array and element count, or none (-1).
    ManagedArrayState& StateOf(SerializationTarget& target) { return *target.arrayState; }

    // Replaces the state's array by a new one of count elements unless it has that length.
    void ResizeState(ManagedArrayState& state, ScriptingClassPtr elementClass, int32_t count)
    {
        // An array that already has the right length is kept together with its elements, so
        // objects in it can be read into instead of being replaced. An array of 3 that receives 3
        // stays; one that receives 4 gives way to a new array, and the old elements are not
        // carried over. A null array is replaced even when the count is 0.
        if (state.array == nullptr || ScriptingArrayLength(state.array) != count)
            state.array = ScriptingArrayNew(elementClass, ScriptingClassGetArrayElementSize(elementClass), count);
        state.count = count;
    }

    // Passes the whole array through a temporary native container in one transfer. It works on
    // target.arrayState and not on the field, so it must be called through ArrayCommand, which
    // loads that state and stores it afterwards.
    template<class T, class V>
    void PlainArrayCommand(const SerializationCommandData& data, SerializationTarget& target)
    {
        if constexpr (kIsRemap<T>)
            return;
        else
        {
            T& transfer = target.GetTransfer<T>();
            ManagedArrayState& state = StateOf(target);
            dynamic_array<V> values(kMemTempAlloc);
            if constexpr (kTakesFields<T>)
            {
                // The count can't be the -1 of a null array here: for kinds that take values,
                // ArrayCommand has already put an empty array in its place.
                values.resize_without_fill((size_t)state.count);
                if (state.count > 0)
                    memcpy(values.data(), ScriptingArrayElementAddress(state.array, sizeof(V), 0), sizeof(V) * (size_t)state.count);
            }
            transfer.TransferWithTypeString(values, data.fieldName, "vector", (int)data.metaFlags);
            // Alignment is requested once, after the whole array, and not after each small
            // element.
            if constexpr (sizeof(V) < 4)
                transfer.Align();
            if constexpr (kStoresFields<T>)
            {
                // Returning before the resize leaves the state as ArrayCommand loaded it. An
                // existing array is then stored back unchanged, and a null one keeps the count of
                // -1 that tells ArrayCommand to store nothing.
                if (!FoundLastField(transfer))
                    return;
                ResizeState(state, data.elementClass, (int32_t)values.size());
                // Booleans are normalised in the temporary container, before the block copy, so no
                // managed element ever holds another byte value.
                for (V& value : values)
                    NormalizeReadBool<T>(data, value);
                if (!values.empty())
                    memcpy(ScriptingArrayElementAddress(state.array, sizeof(V), 0), values.data(), sizeof(V) * values.size());
            }
        }
    }

    // [SECTION] Strings
    template<class T>
    void StringFieldCommand(const SerializationCommandData& data, SerializationTarget& target)
    {
        if constexpr (kIsRemap<T>)
            return;
        else
        {
            // The text travels through a native string. Taking kinds fill it from the managed
            // string first; the tree kind transfers it empty, as only the field's shape matters
            // there.
            T& transfer = target.GetTransfer<T>();
            char* address = target.FieldAddress(data.fieldOffset);
            core::string text(kMemTempAlloc);
            if constexpr (kTakesFields<T>)
                ScriptingStringToCoreString(reinterpret_cast<ScriptingStringPtr>(LoadReference(address)), text);
            transfer.Transfer(text, data.fieldName, (int)data.metaFlags);
            // Text can end at any byte, so the position is aligned before the next field, whatever
            // the length was.
            transfer.Align();
            // A read makes a new managed string. When the field is absent from the data, or there
            // is no instance, nothing is stored and the old string stays.
            if constexpr (kStoresFields<T>)
                if (address != nullptr && FoundLastField(transfer))
                    StoreReference(address, reinterpret_cast<ScriptingObjectPtr>(ScriptingStringNewWithLength(text.c_str(), text.size())));
        }
    }

    template<class T>
    void StringArrayCommand(const SerializationCommandData& data, SerializationTarget& target)
    {
        if constexpr (kIsRemap<T>)
            return;
        else
        {
            T& transfer = target.GetTransfer<T>();
            ManagedArrayState& state = StateOf(target);
            std::vector<core::string> values;
            // Each managed string is converted to a native one up front, so that the container can
            // go through the transfer's own vector routine in one call.
            if constexpr (kTakesFields<T>)
            {
                values.resize((size_t)state.count);
                for (int32_t i = 0; i < state.count; ++i)
                    ScriptingStringToCoreString(reinterpret_cast<ScriptingStringPtr>(ScriptingArrayGetElement(state.array, i)), values[(size_t)i]);
            }
            transfer.TransferWithTypeString(values, data.fieldName, "vector", (int)data.metaFlags);
            if constexpr (kStoresFields<T>)
            {
                if (!FoundLastField(transfer))
                    return;
                // With an unchanged length the managed array itself survives, and only its string
                // references are replaced.
                ResizeState(state, data.elementClass, (int32_t)values.size());
                for (size_t i = 0; i < values.size(); ++i)
                    ScriptingArraySetElement(state.array, (int32_t)i,
                                             reinterpret_cast<ScriptingObjectPtr>(ScriptingStringNewWithLength(values[i].c_str(), values[i].size())));
            }
        }
    }

    // [SECTION] Engine values behind pointer wrappers (curves, gradients, rectangle offsets)
    // A read starts from the type's fixed starting value, never from the field's: a member
    // or stored field that holds only some of the value resets the rest.
    template<class V>
    V WrappedStartingValue()
    {
        return V();
    }

    // The native value a wrapper's first field points at; plain records are copied bytewise.
    template<class V>
    bool LoadWrapped(ScriptingObjectPtr wrapper, V& value)
    {
        // On a null wrapper or a null native pointer the value is left untouched and the result is
        // false. A caller that began with WrappedStartingValue can therefore ignore the result and
        // carry on with the default.
        const void* native = wrapper != nullptr ? GetCachedNativePointer(wrapper) : nullptr;
        if (native == nullptr)
            return false;
        // Types that are not trivially copyable go through their own assignment, because a
        // bytewise copy of one that owns memory would leave two owners for the same allocation.
        if constexpr (std::is_trivially_copyable<V>::value)
            memcpy(static_cast<void*>(&value), native, sizeof(V));
        else
            value = *static_cast<const V*>(native);
        return true;
    }

    template<class V>
    void StoreWrapped(ScriptingObjectPtr wrapper, const V& value)
    {
        void* native = wrapper != nullptr ? GetCachedNativePointer(wrapper) : nullptr;
        // A wrapper without a native object is skipped: the value just read is dropped, and no
        // native object is made for it here.
        if (native == nullptr)
            return;
        if constexpr (std::is_trivially_copyable<V>::value)
            memcpy(native, static_cast<const void*>(&value), sizeof(V));
        else
        {
            V& target = *static_cast<V*>(native);
            target = value;
            // The call is compiled in only for types that have such a method. It drops what the
            // object derived from its old value, so that later queries are not answered from
            // before the assignment.
            if constexpr (requires { target.InvalidateCache(); })
                target.InvalidateCache();
        }
    }

    // The wrapper's value; a null wrapper gives the value of a new default object (not stored).
    template<class V>
    V WrappedValueOf(ScriptingObjectPtr wrapper, ScriptingClassPtr klass)
    {
        // The field is written whether or not the wrapper exists, so a null one still has to
        // supply a complete value. A later read of that data finds the value and creates an object
        // to hold it.
        if (wrapper == nullptr)
            wrapper = NewConstructed(klass);
        V value = WrappedStartingValue<V>();
        // The result is ignored on purpose: if nothing could be loaded, the starting value is the
        // answer.
        LoadWrapped(wrapper, value);
        return value;
    }

    // The wrapper at address, created and stored when null.
    ScriptingObjectPtr WrapperForRead(char* address, ScriptingClassPtr klass)
    {
        // An existing wrapper is kept and filled in place, so other managed references to the same
        // object see the values that were read.
        ScriptingObjectPtr wrapper = LoadReference(address);
        if (wrapper == nullptr)
        {
            wrapper = NewConstructed(klass);
            StoreReference(address, wrapper);
        }
        return wrapper;
    }

    // Of the wrapped values only styles hold references (their backgrounds and font).
    template<class V>
    constexpr bool kWrappedHoldsReferences = __is_same(V, GUIStyle);

    // A style read into its managed object tells it so ("InternalOnAfterDeserialize", by
    // name on the style class); the invocation logs what the method throws.
    template<class V>
    void AfterWrappedRead(ScriptingObjectPtr wrapper, ScriptingClassPtr klass)
    {
        if constexpr (__is_same(V, GUIStyle))
        {
            if (wrapper == nullptr)
                return;
            // The search uses the declared class passed in, not the object's own class, and asks
            // for a method without parameters. A class that lacks it is skipped quietly.
            const ScriptingMethod method = FindMethodByName(klass, "InternalOnAfterDeserialize", 0, kSearchInstanceOnly);
            if (method.IsNull())
                return;
            ScriptingInvocation invocation(wrapper, method);
            invocation.Invoke();
        }
        else
            (void)wrapper, (void)klass;
    }

    // The references inside a style (the eight backgrounds, then the font) pass through the
    // remap on a copy, which is copied back when the remap writes back.
    template<class V>
    void RemapWrapped(RemapPPtrTransfer& transfer, ScriptingObjectPtr wrapper, const SerializationCommandData& data)
    {
        V value = WrappedStartingValue<V>();
        // Without a native style there are no references to visit, and nothing has been pushed yet
        // that would need undoing.
        if (!LoadWrapped(wrapper, value))
            return;
        // The field's meta flags apply to the references inside it for the length of this
        // transfer. The push and the pop test the same condition, so a field without flags leaves
        // the transfer's flag stack balanced as well.
        if (data.metaFlags != 0)
            transfer.PushMetaFlag(data.metaFlags);
        transfer.Transfer(value, data.fieldName);
        if (data.metaFlags != 0)
            transfer.PopMetaFlag();
        // A pass that only visits references leaves the style alone, as nothing in the copy is
        // meant to be kept.
        if (transfer.IsWritingBack())
            StoreWrapped(wrapper, value);
    }

    // Transfers an engine value that the managed field reaches through a wrapper object. The value
    // itself is copied out, transferred and copied back in, while the wrapper's identity is
    // preserved. Kinds that take values load the field's value first; reading kinds begin with the
    // fixed starting value.
    template<class T, class V>
    void WrappedFieldCommand(const SerializationCommandData& data, SerializationTarget& target)
    {
        if constexpr (kIsRemap<T>)
        {
            // Curves, gradients and offsets hold no references: copying them out and back
            // changes nothing.
            if constexpr (kWrappedHoldsReferences<V>)
            {
                char* address = target.FieldAddress(data.fieldOffset);
                if (address != nullptr)
                    RemapWrapped<V>(target.GetTransfer<T>(), LoadReference(address), data);
            }
        }
        else
        {
            T& transfer = target.GetTransfer<T>();
            char* address = target.FieldAddress(data.fieldOffset);
            V value = WrappedStartingValue<V>();
            if constexpr (kTakesFields<T>)
                value = WrappedValueOf<V>(address != nullptr ? LoadReference(address) : nullptr, data.fieldClass);
            transfer.TransferWithTypeString(value, data.fieldName, data.form->typeName, (int)data.metaFlags);
            transfer.Align();
            if constexpr (kStoresFields<T>)
            {
                // This test comes before WrapperForRead, which creates missing objects: a null
                // field that the data does not mention stays null.
                if (address == nullptr || !FoundLastField(transfer))
                    return;
                ScriptingObjectPtr wrapper = WrapperForRead(address, data.fieldClass);
                // The native value has to be in place before the managed object is notified,
                // because its method may look at what was read.
                StoreWrapped(wrapper, value);
                AfterWrappedRead<V>(wrapper, data.fieldClass);
            }
        }
    }

    template<class T, class V>
    void WrappedArrayCommand(const SerializationCommandData& data, SerializationTarget& target)
    {
        if constexpr (kIsRemap<T>)
        {
            if constexpr (kWrappedHoldsReferences<V>)
            {
                ManagedArrayState& state = StateOf(target);
                // The styles are remapped where they lie, so the array and its wrappers stay the
                // same; null elements are passed over inside RemapWrapped.
                for (int32_t i = 0; i < state.count; ++i)
                    RemapWrapped<V>(target.GetTransfer<T>(), ScriptingArrayGetElement(state.array, i), data);
            }
        }
        else
        {
            T& transfer = target.GetTransfer<T>();
            ManagedArrayState& state = StateOf(target);
            std::vector<V> values;
            if constexpr (kTakesFields<T>)
            {
                values.reserve((size_t)(state.count < 0 ? 0 : state.count));
                // Elements that are null are written as the value of a default object, so the
                // number of stored elements equals the array's count.
                for (int32_t i = 0; i < state.count; ++i)
                    values.push_back(WrappedValueOf<V>(ScriptingArrayGetElement(state.array, i), data.elementClass));
            }
            transfer.TransferWithTypeString(values, data.fieldName, "vector", (int)data.metaFlags);
            if constexpr (kStoresFields<T>)
            {
                if (!FoundLastField(transfer))
                    return;
                ResizeState(state, data.elementClass, (int32_t)values.size());
                for (size_t i = 0; i < values.size(); ++i)
                {
                    ScriptingObjectPtr wrapper = ScriptingArrayGetElement(state.array, (int32_t)i);
                    // A newly made array starts with null elements, and each gets a wrapper of its
                    // own. After a read of unchanged length the existing wrappers are found here
                    // and reused.
                    if (wrapper == nullptr)
                    {
                        wrapper = NewConstructed(data.elementClass);
                        ScriptingArraySetElement(state.array, (int32_t)i, wrapper);
                    }
                    StoreWrapped(wrapper, values[i]);
                    AfterWrappedRead<V>(wrapper, data.elementClass);
                }
            }
        }
    }

    // [SECTION] Object references
    void ReferenceTypeName(const SerializationCommandData& data, ScriptingClassPtr klass, char* out, size_t size)
    {
        // A field of class Light gives PPtr<$Light>, and a missing class gives PPtr<$>. Names that
        // don't fit the caller's buffer are cut, and the result is still terminated.
        snprintf(out, size, "PPtr<$%s>", klass != nullptr ? ScriptingClassGetName(klass) : "");
        (void)data;
    }

    // The managed object of an instance ID, null when its class is not the field's.
    ScriptingObjectPtr ReferenceFromInstanceID(InstanceID instanceID, ScriptingClassPtr fieldClass, uint32_t flags)
    {
        ScriptingObjectPtr object = InstanceIDToScriptingObject(instanceID, flags);
        // Stored data can name an object whose class no longer suits the field. Putting it there
        // would break the type guarantee that managed code relies on, so the result is null: an ID
        // that leads to a Material does not go into a Texture field. Without a field class there
        // is nothing to compare, and the object is accepted.
        if (object != nullptr && fieldClass != nullptr && !ScriptingClassHasParent(ScriptingObjectGetClass(object), fieldClass))
            return nullptr;
        return object;
    }

    // Converts between a managed reference and an instance ID wrapped in a PPtr, which is the form
    // the transfers know how to store, look up or remap.
    template<class T>
    void ReferenceFieldCommand(const SerializationCommandData& data, SerializationTarget& target)
    {
        T& transfer = target.GetTransfer<T>();
        char* address = target.FieldAddress(data.fieldOffset);
        // Only trees and converting reads look at the name: the binary kinds skip formatting it.
        char typeName[256] = "";
        if constexpr (kIsTree<T> || kIsConverting<T>)
            ReferenceTypeName(data, data.fieldClass, typeName, sizeof(typeName));
        PPtr<Object> reference;
        // Kinds that store the field begin with an empty reference, so what the field held before
        // can't leak into the result.
        if (address != nullptr && !kStoresFields<T>)
            reference.SetInstanceID(ScriptingWrapperGetInstanceID(LoadReference(address)));
        const InstanceID before = reference.GetInstanceID();
        if constexpr (kIsRemap<T>)
        {
            transfer.Transfer(reference, data.fieldName, (int)data.metaFlags);
            // An unchanged ID leaves the field's managed object in place instead of replacing it
            // with the outcome of a new lookup, which may be null when the class check fails.
            if (address != nullptr && transfer.IsWritingBack() && reference.GetInstanceID() != before)
                StoreReference(address, ReferenceFromInstanceID(reference.GetInstanceID(), data.fieldClass, transfer.GetFlags()));
        }
        else
        {
            transfer.TransferWithTypeString(reference, data.fieldName, typeName, (int)data.metaFlags);
            if constexpr (kStoresFields<T>)
                if (address != nullptr && FoundLastField(transfer))
                    StoreReference(address, ReferenceFromInstanceID(reference.GetInstanceID(), data.fieldClass, transfer.GetFlags()));
        }
    }

    // The elements need the type name of their own class and a class check on arrival, so the
    // tree, converting and binary branches spell out the array layout step by step. The JSON
    // branch goes through a temporary container, and the remap visits the live elements. The tree
    // and binary branches describe the same data and have to be changed together.
    template<class T>
    void ReferenceArrayCommand(const SerializationCommandData& data, SerializationTarget& target)
    {
        T& transfer = target.GetTransfer<T>();
        ManagedArrayState& state = StateOf(target);
        const uint32_t flags = transfer.GetFlags();
        char typeName[256] = "";
        if constexpr (kIsTree<T> || kIsConverting<T>)
            ReferenceTypeName(data, data.elementClass, typeName, sizeof(typeName));
        if constexpr (kIsRemap<T>)
        {
            for (int32_t i = 0; i < state.count; ++i)
            {
                PPtr<Object> reference;
                reference.SetInstanceID(ScriptingWrapperGetInstanceID(ScriptingArrayGetElement(state.array, i)));
                const InstanceID before = reference.GetInstanceID();
                transfer.Transfer(reference, "data", (int)data.metaFlags);
                // As with a single field, only elements whose ID really changed are looked up and
                // stored again.
                if (transfer.IsWritingBack() && reference.GetInstanceID() != before)
                    ScriptingArraySetElement(state.array, i, ReferenceFromInstanceID(reference.GetInstanceID(), data.elementClass, flags));
            }
        }
        else if constexpr (kIsTree<T>)
        {
            transfer.BeginTransfer(data.fieldName, "vector", nullptr, (int)data.metaFlags);
            transfer.BeginArrayTransfer("Array", "Array", nullptr, 0);
            // One element stands for all of them: the tree records the shape of an element, not
            // how many there are.
            PPtr<Object> reference;
            transfer.TransferWithTypeString(reference, "data", typeName, 0);
            transfer.EndArrayTransfer();
            transfer.EndTransfer();
        }
        else if constexpr (kIsConverting<T>)
        {
            // A missing field has opened nothing, so it must return without EndTransfer. The array
            // level works alike: its end call is made only when BeginArrayTransfer succeeded,
            // while the outer one follows in both cases.
            if (transfer.BeginTransfer(data.fieldName, "vector", nullptr) == kStoredFieldMissing)
                return;
            int32_t count = 0;
            if (transfer.BeginArrayTransfer("Array", "Array", count))
            {
                ResizeState(state, data.elementClass, count);
                for (int32_t i = 0; i < count; ++i)
                {
                    PPtr<Object> reference;
                    // All elements are looked up under the same name, so the reader has to be told
                    // which one is meant before each lookup.
                    transfer.SetArrayElementIndex(i);
                    transfer.TransferWithTypeString(reference, "data", typeName, 0);
                    ScriptingArraySetElement(state.array, i, ReferenceFromInstanceID(reference.GetInstanceID(), data.elementClass, flags));
                }
                transfer.EndArrayTransfer();
            }
            transfer.EndTransfer();
        }
        else if constexpr (kIsJson<T>)
        {
            dynamic_array<PPtr<Object>> references(kMemTempAlloc);
            if constexpr (kIsJsonWrite<T>)
            {
                references.resize((size_t)(state.count < 0 ? 0 : state.count), PPtr<Object>());
                for (int32_t i = 0; i < state.count; ++i)
                    references[(size_t)i].SetInstanceID(ScriptingWrapperGetInstanceID(ScriptingArrayGetElement(state.array, i)));
            }
            transfer.TransferWithTypeString(references, data.fieldName, "vector", (int)data.metaFlags);
            if constexpr (kIsJsonRead<T>)
            {
                // An absent field returns before the resize, which keeps the array the state
                // already has.
                if (!transfer.LastFieldFound())
                    return;
                ResizeState(state, data.elementClass, (int32_t)references.size());
                for (size_t i = 0; i < references.size(); ++i)
                    ScriptingArraySetElement(state.array, (int32_t)i,
                                             ReferenceFromInstanceID(references[i].GetInstanceID(), data.elementClass, flags));
            }
        }
        else
        {
            // A null array counts as empty. In the reading kinds this value is only a placeholder
            // that the next transfer overwrites with the stored count.
            int32_t count = state.count < 0 ? 0 : state.count;
            transfer.Transfer(count, "size");
            if constexpr (kIsRead<T>)
            {
                // The count is checked against the data before any array is allocated for it, at
                // 12 bytes an element: 1000 references need 12000 bytes. A negative count, or one
                // the reader can't supply, is taken as 0, so the loop below reads no elements.
                if (count < 0 || !transfer.GetCachedReader().CheckReadLength((uint64_t)count * 12))
                    count = 0;
                ResizeState(state, data.elementClass, count);
            }
            for (int32_t i = 0; i < count; ++i)
            {
                // A fresh reference for each element, so nothing carries over from the one before
                // it.
                PPtr<Object> reference;
                if constexpr (kIsWrite<T>)
                    reference.SetInstanceID(ScriptingWrapperGetInstanceID(ScriptingArrayGetElement(state.array, i)));
                transfer.TransferWithTypeString(reference, "data", typeName, 0);
                if constexpr (kIsRead<T>)
                    ScriptingArraySetElement(state.array, i, ReferenceFromInstanceID(reference.GetInstanceID(), data.elementClass, flags));
            }
        }
    }

    // [SECTION] Structural commands
    void RunNested(const SerializationCommand* first, int32_t count, void* transfer, SerializationTarget& nested)
    {
        // Turns the nested target into an iterator over its own stretch of the command list; the
        // caller has already set its class and base.
        nested.first = first;
        nested.current = first;
        nested.end = first + count;
        nested.transfer = transfer;
        while (nested.current < nested.end)
        {
            const SerializationCommand* command = nested.current;
            // The iterator moves on before the callback runs, because a callback may move it
            // further: a plain run skips the fields it has copied, and a structural command skips
            // the commands nested under it. Moving it afterwards would run some of those twice.
            nested.current = command + 1;
            nested.remaining = (int32_t)(nested.end - nested.current);
            command->callback(command->data, nested);
        }
    }

    // Takes the n commands that follow a structural command off the shared iterator.
    const SerializationCommand* TakeNested(const SerializationCommandData& data, SerializationTarget& target)
    {
        // Lists are flat, with the commands of a nested class right behind the command that owns
        // them. In the list nested (count 2), x, y, z, this returns x and leaves the outer loop at
        // z. The count has to include commands of deeper levels too, since they lie in the same
        // stretch.
        const SerializationCommand* nested = target.current;
        target.current += data.nestedCommandCount;
        // Keeps the outer iterator within its list when the count reaches beyond the end.
        if (target.current > target.end)
            target.current = target.end;
        return nested;
    }

    // The JSON kinds run nested commands as a structure's routine, so the reader looks the
    // member up and makes it the current node, and the writer opens an object member.
    struct JsonNestedFields
    {
        const SerializationCommand* commands;
        int32_t count;
        void* transfer;
        SerializationTarget* target;

        static const char* GetTypeString() { return "Generic Managed"; }
        template<class TransferFunction>
        void Transfer(TransferFunction&)
        {
            // The argument goes unused because nested commands get their transfer, as an untyped
            // pointer, from the target that RunNested fills in.
            RunNested(commands, count, transfer, *target);
        }
    };

    const char* NestedTypeName(const char* name)
    {
        return name != nullptr && name[0] != '\0' ? name : "Generic Managed";
    }

    // Calls the script's own method around serialization. One command stands for one method, and
    // data tells whether it belongs before or after. Reading kinds run the second sort, taking
    // kinds the first, and a tree build runs neither.
    template<class T>
    void CallbackCommand(const SerializationCommandData& data, SerializationTarget& target)
    {
        T& transfer = target.GetTransfer<T>();
        bool run = false;
        const bool suppressed = (transfer.GetFlags() & kNoSerializationCallbacks) != 0;
        // The remap differs from the others: its before-method depends on the suppression flag,
        // while its after-method depends only on whether the pass writes back.
        if constexpr (kStoresFields<T>)
            run = data.afterDeserialize && !suppressed;
        else if constexpr (kTakesFields<T>)
            run = data.beforeSerialize && !suppressed;
        else if constexpr (kIsRemap<T>)
            run = data.beforeSerialize ? !suppressed : transfer.IsWritingBack();
        if (!run || target.base == nullptr)
            return;
        if (target.isObject)
        {
            ScriptingInvocation invocation(static_cast<ScriptingObjectPtr>(target.base), data.callbackMethod);
            invocation.Invoke();
        }
        else
        {
            // A value type is called at its place inside the object or array that holds it, not on
            // a boxed copy, so changes the method makes land in the field itself.
            ScriptingInvocation invocation(static_cast<char*>(target.base) + target.valueOffset, data.callbackMethod);
            invocation.Invoke();
        }
    }

    // Prepares a second target that points at the nested value and runs the nested commands on it.
    // How the nesting shows depends on the kind: a node in the tree, a lookup in a converting
    // read, a member in JSON, and nothing at all in the binary streams, where the fields simply
    // follow one another.
    template<class T>
    void NestedClassCommand(const SerializationCommandData& data, SerializationTarget& target)
    {
        T& transfer = target.GetTransfer<T>();
        SerializationTarget nested;
        nested.klass = data.fieldClass;
        nested.transfer = target.transfer;
        char* address = target.FieldAddress(data.fieldOffset);
        if (address != nullptr && !data.isValueType)
        {
            ScriptingObjectPtr object = LoadReference(address);
            // A null nested object is created and stored in every kind that gets here with an
            // instance, the writing ones included. Serializing an object can therefore change its
            // null nested fields into default objects, and each kind finds fields to work on.
            if (object == nullptr)
            {
                object = NewConstructed(data.fieldClass);
                StoreReference(address, object);
            }
            nested.isObject = 1;
            nested.base = object;
        }
        else if (address != nullptr)
        {
            nested.isObject = 0;
            nested.base = target.base;
            // Offsets inside a value type are counted as if it were boxed, behind a 16-byte
            // header, which has to come off when the value lies inside something else. A struct at
            // offset 24 of an object gets valueOffset 24. A struct field at offset 32 within it
            // lies 16 bytes past its start, so it gets 32 + 24 - 16 = 40 from the same base.
            nested.valueOffset = data.fieldOffset + (target.isObject ? 0 : target.valueOffset - 16);
        }
        else if (data.isValueType)
        {
            // With no instance around it, a value type gets a boxed object of its own so that its
            // commands have memory to work on. A reference type gets no object here.
            nested.isObject = 1;
            nested.base = ScriptingObjectNewOrNull(data.fieldClass);
        }
        // The nested commands must be taken before any early return. If they stayed in the list
        // after a missing field, the outer loop would run them against the outer target, whose
        // offsets mean something else.
        const SerializationCommand* commands = TakeNested(data, target);
        if constexpr (kIsTree<T>)
        {
            transfer.BeginTransfer(data.fieldName, data.typeName, nullptr, (int)data.metaFlags);
            RunNested(commands, data.nestedCommandCount, target.transfer, nested);
            transfer.EndTransfer();
        }
        else if constexpr (kIsConverting<T>)
        {
            ConversionFunction converter = nullptr;
            const int result = transfer.BeginTransfer(data.fieldName, data.typeName, &converter);
            if (result == kStoredFieldMissing)
                return;
            // A positive result lets the nested commands read the stored data field by field.
            // Otherwise a conversion, when one was found and there is an address, reads the old
            // form straight into the field. With neither, the stored value is passed over; all
            // three cases close the field that was opened.
            if (result > 0)
                RunNested(commands, data.nestedCommandCount, target.transfer, nested);
            else if (converter != nullptr && address != nullptr)
                converter(address, transfer);
            transfer.EndTransfer();
        }
        else if constexpr (kIsJson<T>)
        {
            // The nested target is handed over by address, which works because the transfer runs
            // the commands before this call returns.
            JsonNestedFields fields = {commands, data.nestedCommandCount, target.transfer, &nested};
            transfer.TransferWithTypeString(fields, data.fieldName, NestedTypeName(data.typeName), (int)data.metaFlags);
        }
        else if constexpr (kIsRemap<T>)
        {
            if (data.metaFlags != 0)
                transfer.PushMetaFlag(data.metaFlags);
            RunNested(commands, data.nestedCommandCount, target.transfer, nested);
            if (data.metaFlags != 0)
                transfer.PopMetaFlag();
        }
        else
            RunNested(commands, data.nestedCommandCount, target.transfer, nested);
    }

    // The field or list that holds an array: read its state, run the element command, store.
    template<class T>
    void ArrayCommand(const SerializationCommandData& data, SerializationTarget& target)
    {
        // The element command sees the array only through target.arrayState. A count of -1 means
        // no array and 0 an empty one, and keeping the two apart is what lets a read that finds no
        // data leave a null array field null.
        T& transfer = target.GetTransfer<T>();
        char* address = target.FieldAddress(data.fieldOffset);
        ManagedArrayState state;
        // A negative items offset marks a plain array. Otherwise the field holds a list object,
        // whose items array and size are reached by offset inside it.
        const bool isList = data.listItemsOffset >= 0;
        ScriptingObjectPtr list = nullptr;
        if (address != nullptr && isList)
        {
            // A missing list is made now and reaches the field only when the state is stored.
            list = LoadReference(address);
            if (list == nullptr && !kIsTree<T>)
                list = NewConstructed(data.fieldClass);
            if (list != nullptr)
            {
                char* listBase = reinterpret_cast<char*>(list);
                state.array = reinterpret_cast<ScriptingArrayPtr>(LoadReference(listBase + data.listItemsOffset));
                int32_t size = 0;
                // The element count is the list's own size, not the length of its items array,
                // which may have room to spare. A list of 3 items in an array of 4 gives a count
                // of 3, so unused slots are not serialized.
                memcpy(&size, listBase + data.listSizeOffset, 4);
                state.count = state.array != nullptr ? size : -1;
            }
        }
        else if (address != nullptr)
        {
            state.array = reinterpret_cast<ScriptingArrayPtr>(LoadReference(address));
            state.count = state.array != nullptr ? ScriptingArrayLength(state.array) : -1;
        }
        // Null is written as an array of no elements, which spares the element commands a special
        // case. A write does not store this empty array in the field; a remap that writes back
        // does.
        if constexpr (kTakesFields<T> || kIsRemap<T>)
            if (state.array == nullptr)
            {
                state.array = ScriptingArrayNew(data.elementClass, ScriptingClassGetArrayElementSize(data.elementClass), 0);
                state.count = 0;
            }
        // The state lives on this call's stack, so the former pointer is put back afterwards and
        // the target does not keep one to a dead local.
        ManagedArrayState* outer = target.arrayState;
        target.arrayState = &state;
        data.elementCommand(data, target);
        target.arrayState = outer;
        bool store = false;
        if constexpr (kStoresFields<T>)
            store = true;
        else if constexpr (kIsRemap<T>)
            store = transfer.IsWritingBack();
        // A count still at -1 means that there was no array and the read found none, so the field
        // is left as it is.
        if (!store || address == nullptr || state.count == -1)
            return;
        if (isList && list != nullptr)
        {
            // The element command may have changed both the items array and the count, so the two
            // go back together. The list itself is stored last, in case it was created here.
            char* listBase = reinterpret_cast<char*>(list);
            StoreReference(listBase + data.listItemsOffset, reinterpret_cast<ScriptingObjectPtr>(state.array));
            memcpy(listBase + data.listSizeOffset, &state.count, 4);
            StoreReference(address, list);
        }
        else if (!isList)
            StoreReference(address, reinterpret_cast<ScriptingObjectPtr>(state.array));
    }

    // Runs the n nested commands on element i of the state's array.
    void RunOnElement(const SerializationCommandData& data, const SerializationCommand* commands, void* transfer, ManagedArrayState& state,
                      int32_t index)
    {
        // Builds a target for one element and runs the element class's commands on it. The field
        // offsets in those commands work for both kinds of element, because the target says
        // whether it is an object or a value inside one.
        SerializationTarget element;
        element.klass = data.elementClass;
        if (data.isValueType)
        {
            element.isObject = 0;
            element.base = state.array;
            // The base is the array object itself, whose first element lies 32 bytes in. With
            // 12-byte elements, element 2 is at 32 + 2 * 12 = 56.
            element.valueOffset = 32 + index * (int32_t)ScriptingClassGetArrayElementSize(data.elementClass);
        }
        else
        {
            ScriptingObjectPtr object = ScriptingArrayGetElement(state.array, index);
            // Null elements become new objects that are stored in the array, on a write as well as
            // on a read. A read needs this for a newly made array, whose elements all start out
            // null.
            if (object == nullptr)
            {
                object = NewConstructed(data.elementClass);
                ScriptingArraySetElement(state.array, index, object);
            }
            element.isObject = 1;
            element.base = object;
        }
        RunNested(commands, data.nestedCommandCount, transfer, element);
    }

    const char* ElementClassName(const SerializationCommandData& data)
    {
        return data.elementClassName != nullptr ? data.elementClassName : "Generic Managed";
    }

    // Element index after its "data" lookup gave result: read, converted, or skipped when the
    // data lacks it.
    void ConvertingReadElement(ConvertingReadTransfer& transfer, int result, ConversionFunction converter,
                               const SerializationCommandData& data, const SerializationCommand* commands, ManagedArrayState& state,
                               int32_t index)
    {
        // Nothing was opened for a missing element, so it must not reach the EndTransfer below;
        // the element keeps what it held.
        if (result == kStoredFieldMissing)
            return;
        if (result > 0)
            RunOnElement(data, commands, &transfer, state, index);
        else if (converter != nullptr)
        {
            // This size is the stride used to find the element: the whole value for a value type,
            // one pointer for a class.
            const size_t size = data.isValueType ? ScriptingClassGetArrayElementSize(data.elementClass) : sizeof(void*);
            converter(ScriptingArrayElementAddress(state.array, size, index), transfer);
        }
        transfer.EndTransfer();
    }

    // The elements of an array of classes as a container the JSON kinds walk: resizing
    // replaces the managed array when its length changes; each element runs the nested
    // commands on its own target.
    struct JsonClassElements;
    struct JsonClassElement
    {
        JsonClassElements* owner;
        int32_t index;

        // The element class's name, for the reader's former-name lookups.
        static inline thread_local const char* s_TypeName = "Generic Managed";
        // The type name is asked for through a static function, with no element at hand, so it is
        // kept in a variable that ArrayOfClassCommand sets around its transfer.
        static const char* GetTypeString() { return s_TypeName; }
        template<class TransferFunction>
        void Transfer(TransferFunction&);
    };

    struct JsonClassElements
    {
        typedef JsonClassElement value_type;

        const SerializationCommandData* command;
        const SerializationCommand* commands;
        void* transfer;
        ManagedArrayState* state;
        std::vector<JsonClassElement> elements;

        // The elements point back to this object, so it must stay where it is while they are in
        // use; a copy's elements would still refer to the original. The command data is held by
        // pointer too and has to outlive it.
        JsonClassElements(const SerializationCommandData& data, const SerializationCommand* nested, void* t, ManagedArrayState& s)
            : command(&data), commands(nested), transfer(t), state(&s)
        {
            Refill();
        }
        void Refill()
        {
            elements.clear();
            // A count of -1, for no array, gives no elements, just as 0 does.
            for (int32_t i = 0; i < state->count; ++i)
                elements.push_back(JsonClassElement{this, i});
        }
        void resize(size_t count)
        {
            // The managed array may be replaced here. The elements hold an index and reach the
            // array through the shared state, so they find the new one, and the refill only
            // matches their number to the new count.
            ResizeState(*state, command->elementClass, (int32_t)count);
            Refill();
        }
        void clear() { resize(0); }
        size_t size() const { return elements.size(); }
        JsonClassElement* data() { return elements.data(); }
        JsonClassElement* begin() { return elements.data(); }
        JsonClassElement* end() { return elements.data() + elements.size(); }
    };

    template<class TransferFunction>
    void JsonClassElement::Transfer(TransferFunction&)
    {
        RunOnElement(*owner->command, owner->commands, owner->transfer, *owner->state, index);
    }

    template<class T>
    void ArrayOfClassCommand(const SerializationCommandData& data, SerializationTarget& target)
    {
        T& transfer = target.GetTransfer<T>();
        ManagedArrayState& state = StateOf(target);
        // Taken before any return, as in NestedClassCommand, so that the outer loop goes on behind
        // the element class's commands even when the field is missing.
        const SerializationCommand* commands = TakeNested(data, target);
        if constexpr (kIsTree<T>)
        {
            transfer.BeginTransfer(data.fieldName, ElementClassName(data), nullptr, (int)data.metaFlags);
            transfer.BeginArrayTransfer("Array", "Array", nullptr, 0);
            // A single element describes all of them. A value type gets a boxed object to work on,
            // while a class is described without any instance.
            SerializationTarget element;
            element.klass = data.elementClass;
            if (data.isValueType)
            {
                element.isObject = 1;
                element.base = ScriptingObjectNewOrNull(data.elementClass);
            }
            transfer.BeginTransfer("data", ElementClassName(data), nullptr, 0);
            RunNested(commands, data.nestedCommandCount, target.transfer, element);
            transfer.EndTransfer();
            transfer.EndArrayTransfer();
            transfer.EndTransfer();
        }
        else if constexpr (kIsConverting<T>)
        {
            ConversionFunction converter = nullptr;
            if (transfer.BeginTransfer(data.fieldName, ElementClassName(data), &converter) == kStoredFieldMissing)
                return;
            int32_t count = 0;
            if (transfer.BeginArrayTransfer("Array", "Array", count))
            {
                ResizeState(state, data.elementClass, count);
                int32_t i = 0;
                if (count > 0)
                {
                    // Stored elements of this class and of a fixed size lie at fixed strides:
                    // one lookup, then each element is read where it lies.
                    ConversionFunction converter = nullptr;
                    // The first element is looked up by itself, because the result decides how all
                    // the others are read.
                    transfer.SetArrayElementIndex(0);
                    const int result = transfer.BeginTransfer("data", ElementClassName(data), &converter);
                    if (result == kStoredFieldMatchesAsBytes)
                    {
                        const uint64_t first = transfer.GetStoredPosition();
                        const uint64_t stride = (uint64_t)transfer.GetStoredNode().GetNode().byteSize;
                        for (; i < count; ++i)
                        {
                            // The lookup already stands on element 0; later ones are found by
                            // arithmetic. With the first at position 100 and a stride of 16,
                            // element 3 is read at 148. One lookup was opened for the whole
                            // series, so there is one EndTransfer after it.
                            if (i > 0)
                                transfer.MoveStoredField(first + (uint64_t)i * stride);
                            RunOnElement(data, commands, target.transfer, state, i);
                        }
                        transfer.EndTransfer();
                    }
                    else
                        ConvertingReadElement(transfer, result, converter, data, commands, state, i++);
                }
                // After the strided read i equals count and nothing is left to do. When element 0
                // was read the ordinary way this goes on from element 1, with a lookup for each.
                for (; i < count; ++i)
                {
                    ConversionFunction converter = nullptr;
                    transfer.SetArrayElementIndex(i);
                    const int result = transfer.BeginTransfer("data", ElementClassName(data), &converter);
                    ConvertingReadElement(transfer, result, converter, data, commands, state, i);
                }
                transfer.EndArrayTransfer();
            }
            transfer.EndTransfer();
        }
        else if constexpr (kIsJson<T>)
        {
            JsonClassElements elements(data, commands, target.transfer, state);
            // Elements can contain arrays of classes themselves, and those set the same variable.
            // Putting the outer name back lets the remaining outer elements report their own class
            // again.
            const char* outerName = JsonClassElement::s_TypeName;
            JsonClassElement::s_TypeName = ElementClassName(data);
            transfer.TransferWithTypeString(elements, data.fieldName, "Array", (int)data.metaFlags);
            JsonClassElement::s_TypeName = outerName;
        }
        else if constexpr (kIsRemap<T>)
        {
            if (data.metaFlags != 0)
                transfer.PushMetaFlag(data.metaFlags);
            for (int32_t i = 0; i < state.count; ++i)
                RunOnElement(data, commands, target.transfer, state, i);
            if (data.metaFlags != 0)
                transfer.PopMetaFlag();
        }
        else
        {
            int32_t count = state.count < 0 ? 0 : state.count;
            transfer.Transfer(count, "size");
            if constexpr (kIsRead<T>)
            {
                // The size of an element in the stream isn't known here, so the check asks for
                // just one byte each: a count of 1000 passes if 1000 bytes can be read. As with
                // references, a count that fails is taken as 0.
                if (count < 0 || !transfer.GetCachedReader().CheckReadLength((uint64_t)count))
                    count = 0;
                // Comparing with the state's count keeps a list's spare room: a list of 3 in an
                // array of 4 that reads 3 elements again keeps its array and objects. ResizeState
                // on its own would compare 3 with the array's length of 4 and make a new one.
                if (count != state.count || state.array == nullptr)
                    ResizeState(state, data.elementClass, count);
                state.count = count;
            }
            for (int32_t i = 0; i < count; ++i)
                RunOnElement(data, commands, target.transfer, state, i);
        }
    }

    // [SECTION] Filling a provider
    const uint32_t kFlowStyle = 0x200000;
    // These live as long as the program because rows hold pointers to them. The names go into type
    // trees and are what the converting read is given to match stored fields, so renaming one
    // affects data that is already saved.
    const SerializedValueForm kFormInt = {"int", 0};
    const SerializedValueForm kFormUInt8 = {"UInt8", 0};
    const SerializedValueForm kFormSInt8 = {"SInt8", 0};
    const SerializedValueForm kFormSInt16 = {"SInt16", 0};
    const SerializedValueForm kFormUInt16 = {"UInt16", 0};
    const SerializedValueForm kFormUInt32 = {"unsigned int", 0};
    const SerializedValueForm kFormSInt64 = {"SInt64", 0};
    const SerializedValueForm kFormUInt64 = {"UInt64", 0};
    const SerializedValueForm kFormFloat = {"float", 0};
    const SerializedValueForm kFormDouble = {"double", 0};
    const SerializedValueForm kFormString = {"string", 0};
    const SerializedValueForm kFormVector2 = {"Vector2f", kFlowStyle};
    const SerializedValueForm kFormVector3 = {"Vector3f", kFlowStyle};
    const SerializedValueForm kFormVector4 = {"Vector4f", kFlowStyle};
    const SerializedValueForm kFormQuaternion = {"Quaternionf", kFlowStyle};
    const SerializedValueForm kFormColor = {"ColorRGBA", kFlowStyle};
    const SerializedValueForm kFormRect = {"Rectf", 0};
    const SerializedValueForm kFormBounds = {"AABB", 0};
    const SerializedValueForm kFormMatrix = {"Matrix4x4f", 0};
    // Shares its type name with kFormColor though the values differ in size and layout, so the
    // name alone does not tell the two colour types apart.
    const SerializedValueForm kFormColor32 = {"ColorRGBA", 0};
    const SerializedValueForm kFormLayerMask = {"BitField", 0};
    const SerializedValueForm kFormPropertyName = {"string", 0};

    const SerializedValueForm kFormAnimationCurve = {"AnimationCurve", 0};
    const SerializedValueForm kFormGradient = {"Gradient", 0};
    const SerializedValueForm kFormRectOffset = {"RectOffset", 0};
    const SerializedValueForm kFormGUIStyle = {"GUIStyle", 0};

    template<class T, class V>
    void AddWrappedRow(SerializationCommandProvider& provider, ScriptingClassPtr klass, const SerializedValueForm& form)
    {
        SerializationProviderEntry entry;
        entry.klass = klass;
        entry.single = &WrappedFieldCommand<T, V>;
        entry.element = &WrappedArrayCommand<T, V>;
        entry.form = &form;
        entry.mayReference = kWrappedHoldsReferences<V> ? 1 : 0;
        // A class that was not found adds no row. This is how the style row drops out when its
        // module gives no class.
        if (entry.klass != nullptr)
            provider.entries.push_back(entry);
    }

    // The style row exists only with the immediate-mode GUI module, whose class it is.
    ScriptingClassPtr GUIStyleClass()
    {
        IIMGUI* imgui = GetIIMGUI();
        return imgui != nullptr ? imgui->GetGUIStyleClass() : nullptr;
    }

    // Engine value types whose managed layout is the engine type's.
    template<class T, class V>
    void AddEngineRow(SerializationCommandProvider& provider, const char* name, const SerializedValueForm& form)
    {
        SerializationProviderEntry entry;
        entry.klass = FindEngineClassByName(name);
        entry.single = &PlainFieldCommand<T, V>;
        entry.element = &PlainArrayCommand<T, V>;
        entry.form = &form;
        entry.plainSize = PlainRunSize<T, V>();
        // The commands treat the managed memory as a V, so the two sizes must agree. If managed
        // Vector3 were not as large as Vector3f, a copy would run over its neighbours or fall
        // short, and the row is left out instead.
        if (entry.klass != nullptr && ScriptingClassGetArrayElementSize(entry.klass) == sizeof(V))
            provider.entries.push_back(entry);
    }

    template<class T, class V>
    void AddPlainRow(SerializationCommandProvider& provider, const char* nameSpace, const char* name, const SerializedValueForm& form, uint32_t metaFlags)
    {
        SerializationProviderEntry entry;
        // The runtime fixes the sizes of these basic types, so unlike the engine rows they need no
        // size comparison.
        entry.klass = ScriptingClassFromImage(ScriptingGetCorlibImage(), nameSpace, name);
        entry.single = &PlainFieldCommand<T, V>;
        entry.element = &PlainArrayCommand<T, V>;
        entry.metaFlags = metaFlags;
        entry.form = &form;
        entry.plainSize = PlainRunSize<T, V>();
        if (entry.klass != nullptr)
            provider.entries.push_back(entry);
    }

    template<class T>
    void FillProvider(SerializationCommandProvider& provider)
    {
        // Clearing first lets a refill replace rows whose class pointers come from an earlier
        // start, instead of adding a second set beside them.
        provider.entries.clear();
        AddPlainRow<T, int32_t>(provider, "System", "Int32", kFormInt, 0);
        AddPlainRow<T, uint8_t>(provider, "System", "Boolean", kFormUInt8, kTreatIntegerValueAsBoolean);
        AddPlainRow<T, float>(provider, "System", "Single", kFormFloat, 0);
        // Strings get a hand-made row because their commands depend only on the transfer kind. It
        // sets no run size, as text has no fixed length and can't be part of a block copy.
        SerializationProviderEntry string;
        string.klass = ScriptingClassFromImage(ScriptingGetCorlibImage(), "System", "String");
        string.single = &StringFieldCommand<T>;
        string.element = &StringArrayCommand<T>;
        string.form = &kFormString;
        provider.entries.push_back(string);
        AddEngineRow<T, Vector3f>(provider, "Vector3", kFormVector3);
        AddEngineRow<T, Vector2f>(provider, "Vector2", kFormVector2);
        AddEngineRow<T, Quaternionf>(provider, "Quaternion", kFormQuaternion);
        AddEngineRow<T, ColorRGBAf>(provider, "Color", kFormColor);
        AddEngineRow<T, AABB>(provider, "Bounds", kFormBounds);
        AddPlainRow<T, uint8_t>(provider, "System", "Byte", kFormUInt8, 0);
        AddPlainRow<T, int16_t>(provider, "System", "Int16", kFormSInt16, 0);
        AddPlainRow<T, int64_t>(provider, "System", "Int64", kFormSInt64, 0);
        // Char and UInt16 share the value type and the form; the Char row differs only by its
        // extra meta flag.
        AddPlainRow<T, uint16_t>(provider, "System", "Char", kFormUInt16, 0x2000000);
        AddEngineRow<T, Vector4f>(provider, "Vector4", kFormVector4);
        AddEngineRow<T, Rectf>(provider, "Rect", kFormRect);
        AddEngineRow<T, Matrix4x4f>(provider, "Matrix4x4", kFormMatrix);
        AddEngineRow<T, ColorRGBA32>(provider, "Color32", kFormColor32);
        AddEngineRow<T, BitField>(provider, "LayerMask", kFormLayerMask);
        AddEngineRow<T, PropertyName>(provider, "PropertyName", kFormPropertyName);
        AddWrappedRow<T, AnimationCurve<float>>(provider, FindEngineClassByName("AnimationCurve"), kFormAnimationCurve);
        AddWrappedRow<T, Gradient>(provider, FindEngineClassByName("Gradient"), kFormGradient);
        AddWrappedRow<T, RectOffset>(provider, FindEngineClassByName("RectOffset"), kFormRectOffset);
        AddPlainRow<T, int8_t>(provider, "System", "SByte", kFormSInt8, 0);
        AddPlainRow<T, uint16_t>(provider, "System", "UInt16", kFormUInt16, 0);
        AddPlainRow<T, uint32_t>(provider, "System", "UInt32", kFormUInt32, 0);
        AddPlainRow<T, uint64_t>(provider, "System", "UInt64", kFormUInt64, 0);
        AddPlainRow<T, double>(provider, "System", "Double", kFormDouble, 0);
        AddWrappedRow<T, GUIStyle>(provider, GUIStyleClass(), kFormGUIStyle);
        provider.callbackCommand = &CallbackCommand<T>;
        provider.arrayCommand = &ArrayCommand<T>;
        provider.nestedClassCommand = &NestedClassCommand<T>;
        provider.arrayOfClassCommand = &ArrayOfClassCommand<T>;
        // Object references have a row outside the list. Its commands take the actual class from
        // each command's data, so the one row can serve fields of different classes.
        provider.objectReference.klass = FindEngineClassByName("Object");
        provider.objectReference.single = &ReferenceFieldCommand<T>;
        provider.objectReference.element = &ReferenceArrayCommand<T>;
        provider.objectReference.metaFlags = 0;
        provider.objectReference.mayReference = 1;
    }

    // A later start (a new scripting manager) refills the providers in place: built command
    // lists keep only function pointers, never a provider.
    template<class T>
    void InstallProvider(int kindNumber)
    {
        SerializationCommandProvider* provider = GetSerializationCommandProvider((TransferKindKey)kindNumber);
        if (provider == nullptr)
        {
            // Allocated the first time a kind is installed. Later installs find the registered
            // provider and refill it, so pointers to it stay valid.
            provider = new SerializationCommandProvider();
            RegisterSerializationCommandProvider(kindNumber, provider);
        }
        FillProvider<T>(*provider);
    }
}

void InitializeSerializationCommandProviders()
{
    // Each kind gets its own instantiation of the same rows, so a type added in FillProvider
    // reaches them all, but its commands must compile for each transfer.
    InstallProvider<BinaryReadTransfer>(kTransferKindBinaryRead);
    InstallProvider<SwappedBinaryReadTransfer>(kTransferKindSwappedBinaryRead);
    InstallProvider<BinaryWriteTransfer>(kTransferKindBinaryWrite);
    InstallProvider<TypeTreeTransfer>(kTransferKindTypeTree);
    InstallProvider<RemapPPtrTransfer>(kTransferKindRemapPPtr);
    InstallProvider<ConvertingReadTransfer>(kTransferKindConvertingRead);
}

// Runs through the callback that JsonSerializeModuleStart subscribes. Both JSON kinds use the same
// FillProvider as the other kinds, so the types they support stay in step.
void BuildJsonTransferTables()
{
    InstallProvider<JsonReadTransfer>(kTransferKindJsonRead);
    InstallProvider<JsonWriteTransfer>(kTransferKindJsonWrite);
}
