/*
 * Turns an object graph into one framed block of bytes and back. Writing starts at the root,
 * numbers objects on first sight, then numbers the types they need, and only then emits a type
 * table, one entry per object (type id plus any length or text) and the bodies with field and
 * element values. Reading follows the same order, so the objects all exist before a body that
 * refers to them is filled, which is how cycles and shared references survive. Both sides take
 * field lists and body order from the shared FieldTable base, so a layout change in one needs its
 * match in the other. The formatter's two public methods add or check the header and move the
 * bytes through the stream.
 */
#include "Platform/ClassLibrary/Serialization/BinaryFormatter.h"

#include <string.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "Platform/ClassLibrary/CorlibName.h"
#include "Platform/ClassLibrary/IO/Stream.h"
#include "Platform/ClassLibrary/String.h"

using namespace quorax;

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the stream's numbers are written as the host holds them");

// Named for the file: the library is compiled in batches.
namespace binary_formatter
{
    constexpr int32_t kSerializationHResult = (int32_t)0x8013150Cu;
    constexpr uint8_t kFormatterMagic[3] = {'M', 'B', 'F'};
    constexpr uint8_t kFormatterVersion = 1;
    // Bytes 0 to 2 hold the magic, byte 3 the version and bytes 4 to 7 the payload length, which
    // leaves the header itself out: a payload of 100 makes a stream of 108 bytes.
    constexpr int32_t kFormatterHeaderBytes = 8;  // magic, version, payload length
    // Deserialize reads the header into the same buffer, so this must not drop below
    // kFormatterHeaderBytes.
    constexpr int32_t kFormatterReadChunk = 65536;
    constexpr int32_t kFormatterNameLimit = 1024;  // bytes of one image, namespace or field name

    // These values go into the stream as they are, so renumbering one makes existing data
    // unreadable. A byte outside the list, 0 included, ends in Corrupt in ReadTypeName.
    enum class TypeKind : uint8_t
    {
        Named = 1,    // image, namespace, name
        Nested = 2,   // declaring type, name
        Array = 3,    // element type
        Generic = 4,  // definition, arguments
    };

    // The kind of one serialized field: a primitive's type code, or one of these two.
    constexpr uint8_t kFieldReference = kQuoraxTypeCodeClass;
    constexpr uint8_t kFieldValue = kQuoraxTypeCodeValueType;  // followed by the value type's id

    using Objects = Ref<Array<Ref<System::Object>>>;

    // The name is copied before the native buffer is released, so callers have nothing to free.
    // The result serves error messages only; the type table stores image, namespace and name
    // separately.
    std::string FormatterNameOf(const QuoraxClass* klass)
    {
        char* name = QuoraxTypeGetName(QuoraxClassGetType(klass));
        std::string text = name != nullptr ? name : "?";
        QuoraxFree(name);
        return text;
    }

    // Being noreturn, this and the helpers built on it can end a function that has to return a
    // value, as the last line of ReadTypeName does.
    [[noreturn]] void SerializationError(const std::string& message)
    {
        Throw(New<System::Runtime::Serialization::SerializationException>(Ref<System::String>(QuoraxStringNew(message.c_str()))));
    }

    [[noreturn]] void Truncated() { SerializationError("End of Stream encountered before parsing was completed."); }

    [[noreturn]] void Corrupt(const std::string& what) { SerializationError("The serialized data is corrupt: " + what + "."); }

    [[noreturn]] void NotSerializable(const QuoraxClass* klass)
    {
        SerializationError("Type '" + FormatterNameOf(klass) + "' in Assembly '" + QuoraxImageGetName(klass->image) +
                           "' is not marked as serializable.");
    }

    // A primitive's type code (an enum's underlying one); 0 for anything else.
    uint8_t PrimitiveCode(const QuoraxClass* klass)
    {
        // An enum is replaced by its underlying type first, so an enum over a 32-bit integer is
        // stored exactly like that integer.
        if ((klass->flags & kQuoraxClassEnum) != 0)
            klass = klass->elementClass;
        // The range test relies on the primitive type codes lying together between Boolean and R8.
        return klass->typeCode >= kQuoraxTypeCodeBoolean && klass->typeCode <= kQuoraxTypeCodeR8 ? klass->typeCode : 0;
    }

    bool IsValueType(const QuoraxClass* klass) { return (klass->flags & kQuoraxClassValueType) != 0; }
    bool IsArray(const QuoraxClass* klass) { return (klass->flags & kQuoraxClassArray) != 0; }
    bool IsString(const QuoraxClass* klass) { return klass->typeCode == kQuoraxTypeCodeString; }

    // Classes and value types other than primitives: written field by field.
    bool HasFields(const QuoraxClass* klass)
    {
        // Writer and reader both use this test to decide whether a type table entry carries a
        // field list, so they must get the same answer for a type. Generic definitions and
        // interfaces can stand in the table as parts of other types, but have no list there.
        return PrimitiveCode(klass) == 0 && !IsArray(klass) && !IsString(klass) && (klass->flags & kQuoraxClassGenericDefinition) == 0 &&
               (klass->flags & kQuoraxClassInterface) == 0;
    }

    bool MarkedSerializable(const QuoraxClass* klass) { return (klass->typeAttributes & kQuoraxTypeSerializable) != 0; }

    // An instance of klass may be written and made: System.Object, strings, primitives,
    // arrays of such, and classes and value types marked serializable up to System.Object.
    bool IsSerializable(const QuoraxClass* klass)
    {
        if (PrimitiveCode(klass) != 0 || IsString(klass))
            return true;
        // An array of references passes whatever its element class is, because each object in it
        // is checked by its actual class when IdOf meets it. Value type elements have no such
        // later check, so their type is checked here.
        if (IsArray(klass))
            return !IsValueType(klass->elementClass) || IsSerializable(klass->elementClass);
        if (!HasFields(klass))
            return false;
        // For a value type only its own mark counts; its base classes are not looked at.
        if (IsValueType(klass))
            return MarkedSerializable(klass);
        // The loop ends at the class without a parent, so System.Object itself needs no mark,
        // while one unmarked base class anywhere below it refuses the whole object.
        for (const QuoraxClass* k = klass; k->parent != nullptr; k = k->parent)
            if (!MarkedSerializable(k))
                return false;
        return true;
    }

    // The instance fields written for klass, base first.
    std::vector<const QuoraxField*> SerializedFields(const QuoraxClass* klass)
    {
        // The chain is collected from the class upwards and then walked backwards, which puts base
        // fields first. A value type contributes only its own fields.
        std::vector<const QuoraxClass*> chain;
        for (const QuoraxClass* k = klass; k != nullptr; k = IsValueType(k) ? nullptr : k->parent)
            chain.push_back(k);
        std::vector<const QuoraxField*> fields;
        for (auto k = chain.rbegin(); k != chain.rend(); ++k)
            for (int32_t i = 0; i < (*k)->fieldCount; ++i)
            {
                const QuoraxField& field = (*k)->fields[i];
                // Static and literal fields belong to no instance, and fields flagged as not
                // serialized are left out. Neither side stores them, so they also play no part in
                // the comparison in CheckFields.
                if ((field.flags & (kQuoraxFieldStatic | kQuoraxFieldLiteral | kQuoraxFieldNotSerialized)) == 0)
                    fields.push_back(&field);
            }
        return fields;
    }

    // The primitive test has to come first, because a primitive can be a value type as well and
    // would otherwise be stored with a type id. An enum field has its underlying code as kind, so
    // CheckFields sees no difference between the two.
    uint8_t FieldKind(const QuoraxClass* type)
    {
        if (const uint8_t code = PrimitiveCode(type))
            return code;
        return IsValueType(type) ? kFieldValue : kFieldReference;
    }

    // Where a value's field lives: value types count their box's header in the offset.
    char* FieldAddress(const QuoraxClass* owner, char* at, const QuoraxField& field)
    {
        // For a class, at is the start of the object and the offset applies directly. For a value
        // type, at is the bare value without a header: if the header took 16 bytes, a field with
        // offset 20 would lie at at + 4.
        return at + field.offset - (IsValueType(owner) ? sizeof(QuoraxObject) : 0);
    }

    // Distance from the start of an array object to its first element. ForEachValue addresses
    // elements through it directly, so it must agree with the runtime's array layout.
    constexpr size_t kArrayDataOffset = 32;

    // The serialized fields of each class met, checked once: no native pointers, value
    // types serializable.
    struct FieldTable
    {
        // Callers keep references to these lists while nested calls add further classes. That
        // works because an unordered_map leaves its elements in place when it rehashes; a
        // container that moves them would break the recursive readers and writers.
        std::unordered_map<const QuoraxClass*, std::vector<const QuoraxField*>> fields;

        const std::vector<const QuoraxField*>& FieldsOf(const QuoraxClass* klass)
        {
            auto found = fields.find(klass);
            if (found != fields.end())
                return found->second;
            std::vector<const QuoraxField*> list = SerializedFields(klass);
            for (const QuoraxField* field : list)
            {
                const QuoraxClass* type = field->type();
                if ((field->options & kQuoraxFieldScanConservatively) != 0 || type->typeCode == kQuoraxTypeCodeI ||
                    type->typeCode == kQuoraxTypeCodeU)
                    SerializationError(std::string("The field '") + field->name + "' of type '" + FormatterNameOf(klass) +
                                       "' holds a native pointer and cannot be serialized.");
                // Only value types are judged by the field's declared type, since their contents
                // are stored inline. What a reference field points to is judged by the object's
                // own class in IdOf.
                if (IsValueType(type) && !IsSerializable(type))
                    NotSerializable(type);
            }
            return fields.emplace(klass, std::move(list)).first->second;
        }

        // The values of an object's body in the stream's order: value(type, address) for each,
        // but block(element type, address, length) for an array of primitives.
        template<class Value, class Block>
        void ForEachValue(QuoraxObject* object, Value value, Block block)
        {
            // Visiting, writing and reading all go through this one walk, so the three passes
            // agree on the order of values without any marker in the stream.
            const QuoraxClass* klass = object->QuoraxGetClass();
            char* base = reinterpret_cast<char*>(object);
            // A string has no body, as its characters already stand in its object entry.
            if (IsString(klass))
                return;
            if (IsArray(klass))
            {
                const QuoraxClass* element = klass->elementClass;
                const int32_t length = QuoraxArrayLength(static_cast<QuoraxArray*>(object));
                if (PrimitiveCode(element) != 0)
                    block(element, base + kArrayDataOffset, length);
                else
                    for (int32_t i = 0; i < length; ++i)
                        value(element, base + kArrayDataOffset + (size_t)i * element->valueSize);
                return;
            }
            // A boxed value is handed over as one value that starts right after the object header,
            // which also covers boxed primitives and enums.
            if (IsValueType(klass))
                value(klass, base + sizeof(QuoraxObject));
            else
                for (const QuoraxField* field : FieldsOf(klass))
                    value(field->type(), FieldAddress(klass, base, *field));
        }
    };

    // [SECTION] Writing
    struct GraphWriter : FieldTable
    {
        std::vector<uint8_t> out;
        Objects objects;  // id - 1 -> object; keeps the graph's objects where the collector looks
        int32_t objectCount = 0;
        // The value 0 marks a free slot, which is possible because null never enters the table.
        // Keys are addresses, so an object must stay where it is during the write; the objects
        // table holds a reference to each one, so an address is not reused for another object
        // meanwhile.
        std::vector<uintptr_t> slots;  // open addressing: object address -> index in `ids`
        std::vector<int32_t> ids;
        std::vector<const QuoraxClass*> types;
        std::unordered_map<const QuoraxClass*, int32_t> typeIds;

        void Bytes(const void* data, size_t size)
        {
            const uint8_t* p = static_cast<const uint8_t*>(data);
            out.insert(out.end(), p, p + size);
        }
        void U8(uint8_t value) { out.push_back(value); }
        void I32(int32_t value) { Bytes(&value, sizeof(value)); }
        void Text(const char* text)
        {
            const size_t n = strlen(text);
            I32((int32_t)n);
            Bytes(text, n);
        }

        // Aligned addresses share their low bits, so the key is multiplied and the better mixed
        // higher bits are shifted down. The mask is the table size minus one, which works only for
        // powers of two.
        static size_t Hash(uintptr_t key, size_t mask) { return (size_t)(((uint64_t)key * 0x9E3779B97F4A7C15ull) >> 17) & mask; }

        // Starts at 256 slots and doubles, which keeps the size a power of two. Entries have to be
        // placed anew, because their position depends on the mask.
        void GrowSlots()
        {
            std::vector<uintptr_t> old;
            old.swap(slots);
            std::vector<int32_t> oldIds;
            oldIds.swap(ids);
            const size_t size = old.empty() ? 256 : old.size() * 2;
            slots.assign(size, 0);
            ids.assign(size, 0);
            for (size_t i = 0; i < old.size(); ++i)
                if (old[i] != 0)
                {
                    size_t s = Hash(old[i], size - 1);
                    while (slots[s] != 0)
                        s = (s + 1) & (size - 1);
                    slots[s] = old[i];
                    ids[s] = oldIds[i];
                }
        }

        // The object's id, given on first sight (the object joins the table).
        int32_t IdOf(QuoraxObject* object)
        {
            // Id 0 is reserved for null, so real objects count from 1 and the object with id n
            // sits at index n - 1.
            if (object == nullptr)
                return 0;
            // At most half of the slots are ever used, so the probe below always meets a free one
            // and ends. With 256 slots the 128th object still fits, and the call for the 129th
            // grows the table to 512. This must come before the mask and slot are computed, since
            // growing changes both.
            if ((size_t)(objectCount + 1) * 2 > slots.size())
                GrowSlots();
            const uintptr_t key = reinterpret_cast<uintptr_t>(object);
            const size_t mask = slots.size() - 1;
            size_t s = Hash(key, mask);
            for (; slots[s] != 0; s = (s + 1) & mask)
                if (slots[s] == key)
                    return ids[s];
            const QuoraxClass* klass = object->QuoraxGetClass();
            // The check runs when an object is first met, before any part of the graph has been
            // written. Objects are told apart by address, so two equal strings at different
            // addresses get two ids.
            if (!IsSerializable(klass))
                NotSerializable(klass);
            if (objects == nullptr || objectCount == objects->get_Length())
            {
                // The managed array has a fixed length, so it is replaced by a larger copy: 32
                // places at first, then 64, 128 and so on.
                Objects grown = Array<Ref<System::Object>>::New(objectCount < 16 ? 32 : objectCount * 2);
                for (int32_t i = 0; i < objectCount; ++i)
                    grown->at(i) = objects->at(i);
                objects = grown;
            }
            objects->at(objectCount++) = Ref<System::Object>::FromObject(object);
            slots[s] = key;
            ids[s] = objectCount;
            return objectCount;
        }

        // The type's id in the table; what it is built from comes first.
        int32_t TypeIdOf(const QuoraxClass* klass)
        {
            auto found = typeIds.find(klass);
            if (found != typeIds.end())
                return found->second;
            if (IsArray(klass))
                TypeIdOf(klass->elementClass);
            else if ((klass->flags & kQuoraxClassGenericInstance) != 0)
            {
                TypeIdOf(klass->genericDefinition);
                for (int32_t i = 0; i < klass->genericArgumentCount; ++i)
                    TypeIdOf(klass->genericArguments[i]);
            }
            else if (klass->declaringClass != nullptr)
                TypeIdOf(klass->declaringClass);
            else if (klass->image == nullptr)
                NotSerializable(klass);
            // CheckFields looks up the type of a value field among the types already read, so that
            // type needs a smaller id than the class holding it. Reference fields store no type
            // and need none here.
            if (HasFields(klass))
                for (const QuoraxField* field : FieldsOf(klass))
                    if (FieldKind(field->type()) == kFieldValue)
                        TypeIdOf(field->type());
            // The id is taken after the nested calls, since they append to types themselves. An
            // array of 32-bit integers gives the integer type id 0 and the array id 1.
            const int32_t id = (int32_t)types.size();
            types.push_back(klass);
            typeIds.emplace(klass, id);
            return id;
        }

        // Gives ids to the references a value holds.
        void VisitValue(const QuoraxClass* type, char* at)
        {
            if (PrimitiveCode(type) != 0)
                return;
            // The slot holds a pointer to another object. That object only gets its id here; its
            // own contents are visited later by the loop in Write.
            if (!IsValueType(type))
            {
                IdOf(*reinterpret_cast<QuoraxObject**>(at));
                return;
            }
            for (const QuoraxField* field : FieldsOf(type))
                VisitValue(field->type(), FieldAddress(type, at, *field));
        }

        void VisitObject(QuoraxObject* object)
        {
            // Arrays of primitives hold no references, so the block callback has nothing to do.
            ForEachValue(object, [this](const QuoraxClass* type, char* at) { VisitValue(type, at); },
                         [](const QuoraxClass*, char*, int32_t) {});
        }

        // The kinds are tested in the same order as in TypeIdOf, which has already numbered what
        // each kind refers to. A nested generic type is therefore written as Generic, and its
        // definition as Nested.
        void WriteType(const QuoraxClass* klass)
        {
            if (IsArray(klass))
            {
                U8((uint8_t)TypeKind::Array);
                I32(typeIds.at(klass->elementClass));
            }
            else if ((klass->flags & kQuoraxClassGenericInstance) != 0)
            {
                U8((uint8_t)TypeKind::Generic);
                I32(typeIds.at(klass->genericDefinition));
                I32(klass->genericArgumentCount);
                for (int32_t i = 0; i < klass->genericArgumentCount; ++i)
                    I32(typeIds.at(klass->genericArguments[i]));
            }
            else if (klass->declaringClass != nullptr)
            {
                U8((uint8_t)TypeKind::Nested);
                I32(typeIds.at(klass->declaringClass));
                Text(klass->name);
            }
            else
            {
                U8((uint8_t)TypeKind::Named);
                Text(QuoraxImageGetName(klass->image));
                Text(klass->nameSpace);
                Text(klass->name);
            }
            if (!HasFields(klass))
                return;
            const std::vector<const QuoraxField*>& list = FieldsOf(klass);
            I32((int32_t)list.size());
            for (const QuoraxField* field : list)
            {
                // Names and kinds are stored only so that the reader can compare them with the
                // class it finds; the bodies rely on position alone.
                Text(field->name);
                const uint8_t kind = FieldKind(field->type());
                U8(kind);
                if (kind == kFieldValue)
                    I32(typeIds.at(field->type()));
            }
        }

        void WriteValue(const QuoraxClass* type, char* at)
        {
            if (PrimitiveCode(type) != 0)
                Bytes(at, type->valueSize);
            else if (!IsValueType(type))
                I32(IdOf(*reinterpret_cast<QuoraxObject**>(at)));
            else
            {
                const std::vector<const QuoraxField*>& list = FieldsOf(type);
                if (list.empty())
                    U8(0);  // every value takes a byte, so a length bounds what an array can claim
                for (const QuoraxField* field : list)
                    WriteValue(field->type(), FieldAddress(type, at, *field));
            }
        }

        // Holds what MakeObject needs to allocate the object: its type, the array length, or the
        // whole text of a string.
        void WriteEntry(QuoraxObject* object)
        {
            const QuoraxClass* klass = object->QuoraxGetClass();
            I32(typeIds.at(klass));
            if (IsString(klass))
            {
                QuoraxString* text = static_cast<QuoraxString*>(object);
                const int32_t length = QuoraxStringLength(text);
                I32(length);
                Bytes(QuoraxStringChars(text), (size_t)length * sizeof(char16_t));
            }
            else if (IsArray(klass))
                I32(QuoraxArrayLength(static_cast<QuoraxArray*>(object)));
        }

        void WriteBody(QuoraxObject* object)
        {
            ForEachValue(object, [this](const QuoraxClass* type, char* at) { WriteValue(type, at); },
                         [this](const QuoraxClass* element, char* at, int32_t length) { Bytes(at, (size_t)length * element->valueSize); });
        }

        void Write(QuoraxObject* root)
        {
            const int32_t rootId = IdOf(root);
            // The bound rises while the loop runs, because visiting an object appends newly met
            // ones to the table. The table thus serves as a work queue, and a long linked list
            // costs no stack depth.
            for (int32_t i = 0; i < objectCount; ++i)
                VisitObject(objects->at(i).GetObject());
            for (int32_t i = 0; i < objectCount; ++i)
                TypeIdOf(objects->at(i).GetObject()->QuoraxGetClass());
            // The header's place is reserved with zeros and filled at the end, when the payload
            // length is known. A null root gives three zero numbers (type count, object count,
            // root id), so 12 bytes of payload and 20 in all.
            out.assign(kFormatterHeaderBytes, 0);
            I32((int32_t)types.size());
            for (const QuoraxClass* klass : types)
                WriteType(klass);
            I32(objectCount);
            for (int32_t i = 0; i < objectCount; ++i)
                WriteEntry(objects->at(i).GetObject());
            I32(rootId);
            for (int32_t i = 0; i < objectCount; ++i)
                WriteBody(objects->at(i).GetObject());
            // Has to precede the narrowing cast of the length, which is stored as a signed 32-bit
            // number.
            if (out.size() - kFormatterHeaderBytes > (size_t)INT32_MAX)
                SerializationError("The object graph is too large to be serialized.");
            memcpy(out.data(), kFormatterMagic, sizeof(kFormatterMagic));
            out[3] = kFormatterVersion;
            const int32_t payload = (int32_t)(out.size() - kFormatterHeaderBytes);
            memcpy(out.data() + 4, &payload, sizeof(payload));
        }
    };

    // [SECTION] Reading
    struct GraphReader : FieldTable
    {
        // Points into the caller's buffer and is not owned, so that buffer must stay unchanged
        // until Read returns.
        const uint8_t* data = nullptr;
        size_t size = 0;
        size_t pos = 0;
        std::vector<const QuoraxClass*> types;
        Objects objects;
        int32_t objectCount = 0;

        size_t Left() const { return size - pos; }
        const uint8_t* Take(size_t bytes)
        {
            // Comparing with what is left, instead of adding to pos, cannot overflow. It also
            // keeps pos from passing size, on which the subtraction in Left depends.
            if (bytes > Left())
                Truncated();
            const uint8_t* at = data + pos;
            pos += bytes;
            return at;
        }
        uint8_t U8() { return *Take(1); }
        int32_t I32()
        {
            int32_t value;
            // Numbers follow names of any length and may lie at odd addresses, hence the copy
            // instead of a cast pointer.
            memcpy(&value, Take(sizeof(value)), sizeof(value));
            return value;
        }
        // A count of items of at least minBytes each that the rest of the payload must hold.
        int32_t Count(size_t minBytes, const char* what)
        {
            const int32_t n = I32();
            // Division avoids the overflow that multiplying the count could cause. With 40 bytes
            // left and items of at least 4, a count of 10 passes and 11 is refused before anything
            // is allocated for it.
            if (n < 0 || (size_t)n > Left() / minBytes)
                Corrupt(std::string(what) + " of " + std::to_string(n) + " does not fit the stream");
            return n;
        }
        std::string Text()
        {
            const int32_t n = I32();
            if (n < 0 || n > kFormatterNameLimit)
                Corrupt("a name of " + std::to_string(n) + " bytes");
            const uint8_t* at = Take((size_t)n);
            return std::string(reinterpret_cast<const char*>(at), (size_t)n);
        }
        const QuoraxClass* TypeAt(int32_t id, size_t known)
        {
            // While the type table is being read, known is the number of types finished so far, so
            // an entry can refer only to earlier ones.
            if (id < 0 || (size_t)id >= known)
                Corrupt("type id " + std::to_string(id) + " is out of range");
            return types[(size_t)id];
        }

        const QuoraxClass* ReadTypeName(size_t known)
        {
            const uint8_t kind = U8();
            switch ((TypeKind)kind)
            {
                case TypeKind::Named:
                {
                    // Declarators in one declaration are initialized from left to right, so the
                    // three names are read in the order they were written. Passing the calls
                    // directly as function arguments would not guarantee that.
                    const std::string image = Text(), nameSpace = Text(), name = Text();
                    const QuoraxClass* klass = QuoraxClassFromName(QuoraxImageFromName(image.c_str()), nameSpace.c_str(), name.c_str());
                    if (klass == nullptr)
                        SerializationError("Unable to find type '" + (nameSpace.empty() ? name : nameSpace + "." + name) + "' in assembly '" +
                                           image + "'.");
                    return klass;
                }
                case TypeKind::Nested:
                {
                    const QuoraxClass* declaring = TypeAt(I32(), known);
                    const std::string name = Text();
                    const QuoraxClass* klass = QuoraxClassGetNestedClassFromName(declaring, name.c_str());
                    if (klass == nullptr)
                        SerializationError("Unable to find type '" + FormatterNameOf(declaring) + "+" + name + "'.");
                    return klass;
                }
                case TypeKind::Array:
                {
                    const QuoraxClass* element = TypeAt(I32(), known);
                    if ((element->flags & (kQuoraxClassGenericDefinition | kQuoraxClassGenericParameter)) != 0 ||
                        element->typeCode == kQuoraxTypeCodeVoid)
                        Corrupt("an array of '" + FormatterNameOf(element) + "'");
                    return QuoraxArrayClassOf(element);
                }
                case TypeKind::Generic:
                {
                    const QuoraxClass* definition = TypeAt(I32(), known);
                    const int32_t count = Count(sizeof(int32_t), "a generic argument list");
                    std::vector<const QuoraxClass*> arguments;
                    for (int32_t i = 0; i < count; ++i)
                        arguments.push_back(TypeAt(I32(), known));
                    const QuoraxClass* klass = QuoraxClassFindGenericInstance(definition, arguments.data(), count);
                    if (klass == nullptr)
                        SerializationError("Unable to find an instance of the generic type '" + FormatterNameOf(definition) + "'.");
                    return klass;
                }
            }
            Corrupt("type kind " + std::to_string(kind));
        }

        // The field list the writer saw must be the class's own.
        void CheckFields(const QuoraxClass* klass, size_t known)
        {
            const std::vector<const QuoraxField*>& list = FieldsOf(klass);
            const int32_t count = Count(1, "a field list");
            bool same = (size_t)count == list.size();
            for (int32_t i = 0; i < count; ++i)
            {
                const std::string name = Text();
                const uint8_t kind = U8();
                const QuoraxClass* valueType = kind == kFieldValue ? TypeAt(I32(), known) : nullptr;
                // After a mismatch the remaining entries are still parsed, but the class's list is
                // no longer touched. This also keeps the index in range when the stream names more
                // fields than the class has.
                if (!same)
                    continue;
                const QuoraxClass* type = list[(size_t)i]->type();
                // For a reference field only the name and kind are compared; whether the object
                // fits the declared type is decided by ObjectAt.
                same = name == list[(size_t)i]->name && kind == FieldKind(type) && (valueType == nullptr || valueType == type);
            }
            if (!same)
                SerializationError("The serialized fields of type '" + FormatterNameOf(klass) + "' do not match its fields.");
        }

        void ReadTypes()
        {
            // The smallest entry is an array type: one byte of kind and a four-byte id.
            const int32_t count = Count(5, "a type table");
            for (int32_t i = 0; i < count; ++i)
            {
                const QuoraxClass* klass = ReadTypeName(types.size());
                if (HasFields(klass))
                    CheckFields(klass, types.size());
                // Added only after its fields are checked, so an entry cannot name itself as the
                // type of one of its fields.
                types.push_back(klass);
            }
        }

        QuoraxObject* MakeObject(const QuoraxClass* klass)
        {
            if (IsString(klass))
            {
                const int32_t length = Count(sizeof(char16_t), "a string length");
                const uint8_t* units = Take((size_t)length * sizeof(char16_t));
                // The units may lie at an odd address in the payload, so they are copied into
                // aligned storage before being used as char16_t.
                std::vector<char16_t> chars((size_t)length);
                if (length > 0)  // an empty vector may have no storage
                    memcpy(chars.data(), units, chars.size() * sizeof(char16_t));
                return QuoraxStringNewUTF16(chars.data(), length);
            }
            // The class comes from the stream, so the rule the writer applies in IdOf is applied
            // again before an instance is made.
            if (!IsSerializable(klass))
                NotSerializable(klass);
            if (IsArray(klass))
            {
                const QuoraxClass* element = klass->elementClass;
                const uint8_t code = PrimitiveCode(element);
                // The least a body can spend on one element: a primitive's full size, one byte for
                // another value type, four for a reference's id. With 100 bytes left, an array of
                // references can claim at most 25 elements. The filler byte for value types
                // without fields keeps the one-byte minimum true.
                const size_t perElement = code != 0 ? element->valueSize : IsValueType(element) ? 1 : sizeof(int32_t);
                return QuoraxArrayNew(element, Count(perElement, "an array length"));
            }
            if ((klass->flags & kQuoraxClassAbstract) != 0 || klass->newRaw == nullptr)
                Corrupt("'" + FormatterNameOf(klass) + "' cannot be made");
            return QuoraxObjectNew(klass);
        }

        void ReadObjects()
        {
            objectCount = Count(sizeof(int32_t), "an object table");
            objects = Array<Ref<System::Object>>::New(objectCount);
            // Objects are only allocated here and their contents follow in ReadBody. A body can
            // therefore refer to an object later in the table, or to its own.
            for (int32_t i = 0; i < objectCount; ++i)
                objects->at(i) = Ref<System::Object>::FromObject(MakeObject(TypeAt(I32(), types.size())));
        }

        QuoraxObject* ObjectAt(int32_t id, const QuoraxClass* expected)
        {
            if (id == 0)
                return nullptr;
            if (id < 0 || id > objectCount)
                Corrupt("object id " + std::to_string(id) + " is out of range");
            QuoraxObject* object = objects->at(id - 1).GetObject();
            // The bytes could name any object, so its class is compared with the declared field or
            // element type before the pointer is stored.
            if (!QuoraxClassIsAssignableFrom(expected, object->QuoraxGetClass()))
                Corrupt("object " + std::to_string(id) + " is no '" + FormatterNameOf(expected) + "'");
            return object;
        }

        static void Primitive(uint8_t code, char* at, const uint8_t* from, size_t bytes)
        {
            // A stored byte such as 7 becomes 1, so a bool in memory holds only 0 or 1. Other
            // primitives accept every bit pattern and are copied as they are.
            if (code == kQuoraxTypeCodeBoolean)
                for (size_t i = 0; i < bytes; ++i)
                    at[i] = from[i] != 0 ? 1 : 0;
            else
                memcpy(at, from, bytes);
        }

        void ReadValue(const QuoraxClass* type, char* at)
        {
            if (const uint8_t code = PrimitiveCode(type))
                Primitive(code, at, Take(type->valueSize), type->valueSize);
            else if (!IsValueType(type))
                *reinterpret_cast<QuoraxObject**>(at) = ObjectAt(I32(), type);
            else
            {
                const std::vector<const QuoraxField*>& list = FieldsOf(type);
                // Skips the filler byte that WriteValue emits for a value type without serialized
                // fields.
                if (list.empty())
                    Take(1);
                for (const QuoraxField* field : list)
                    ReadValue(field->type(), FieldAddress(type, at, *field));
            }
        }

        void ReadBody(QuoraxObject* object)
        {
            ForEachValue(object, [this](const QuoraxClass* type, char* at) { ReadValue(type, at); },
                         [this](const QuoraxClass* element, char* at, int32_t length) {
                             const size_t bytes = (size_t)length * element->valueSize;
                             Primitive(PrimitiveCode(element), at, Take(bytes), bytes);
                         });
        }

        QuoraxObject* Read()
        {
            ReadTypes();
            ReadObjects();
            // The root id stands between the object table and the bodies, so it must be read
            // before the loop. Id 0 yields a null root.
            QuoraxObject* root = ObjectAt(I32(), ClassOf<System::Object>());
            for (int32_t i = 0; i < objectCount; ++i)
                ReadBody(objects->at(i).GetObject());
            // Bytes left over mean that the stream and the classes disagree on the layout, so the
            // result is refused even though each read succeeded.
            if (Left() != 0)
                Corrupt(std::to_string(Left()) + " bytes are left after the graph");
            return root;
        }
    };

    // Fills the whole buffer from the stream; false when it ends first.
    bool ReadFully(Ref<System::IO::Stream> stream, Ref<Array<uint8_t>> buffer, int32_t count)
    {
        // A stream may deliver less than asked for, so reading goes on behind what has arrived: 8
        // bytes may come as 5 and then 3. Only the first count bytes of the buffer are filled, and
        // it may be longer.
        for (int32_t done = 0; done < count;)
        {
            const int32_t n = stream->Read(buffer, done, count - done);
            if (n <= 0)
                return false;
            done += n;
        }
        return true;
    }
}

namespace System::Runtime::Serialization
{
    SerializationException::SerializationException() : SerializationException(QUORAX_STR("Serialization error.")) {}
    // Set in the body, after the base constructor has run, so that this value is the one that
    // remains. The constructor without parameters gets it by delegating to this one.
    SerializationException::SerializationException(Ref<String> message) : SystemException(message) { set_HResult(binary_formatter::kSerializationHResult); }
    SerializationException::SerializationException(Ref<String> message, Ref<Exception> innerException)
        : SystemException(message, innerException)
    {
        set_HResult(binary_formatter::kSerializationHResult);
    }
}

namespace System::Runtime::Serialization::Formatters::Binary
{
    using namespace ::binary_formatter;

    void BinaryFormatter::Serialize(Ref<IO::Stream> serializationStream, Ref<Object> graph)
    {
        if (serializationStream == nullptr)
            Throw(New<ArgumentNullException>(QUORAX_STR("serializationStream")));
        GraphWriter writer;
        // The graph is encoded in memory before the stream is touched, so a type that is refused
        // leaves nothing half written. A null graph is allowed and stored as root id 0.
        writer.Write(graph.GetObject());
        Ref<quorax::Array<uint8_t>> bytes = quorax::Array<uint8_t>::New((int32_t)writer.out.size());
        memcpy(bytes->data(), writer.out.data(), writer.out.size());
        serializationStream->Write(bytes, 0, bytes->get_Length());
    }

    Ref<Object> BinaryFormatter::Deserialize(Ref<IO::Stream> serializationStream)
    {
        if (serializationStream == nullptr)
            Throw(New<ArgumentNullException>(QUORAX_STR("serializationStream")));
        Ref<quorax::Array<uint8_t>> chunk = quorax::Array<uint8_t>::New(kFormatterReadChunk);
        // Takes exactly the header, and later exactly the payload, from the stream. Data behind
        // the graph stays unread, so several graphs can follow one another in one stream.
        if (!ReadFully(serializationStream, chunk, kFormatterHeaderBytes))
            Truncated();
        if (memcmp(chunk->data(), kFormatterMagic, sizeof(kFormatterMagic)) != 0 || chunk->at(3) != kFormatterVersion)
            SerializationError("The input stream is not a valid binary format.");
        int32_t payload;
        memcpy(&payload, chunk->data() + 4, sizeof(payload));
        if (payload < 0)
            Corrupt("a payload of " + std::to_string(payload) + " bytes");
        // Read in chunks: a damaged length fails at the stream's end, not at one huge allocation.
        std::vector<uint8_t> bytes;
        while ((int32_t)bytes.size() < payload)
        {
            // The last chunk is cut to what remains: a payload of 70000 bytes is read as 65536 and
            // then 4464.
            const int32_t n = payload - (int32_t)bytes.size() < kFormatterReadChunk ? payload - (int32_t)bytes.size() : kFormatterReadChunk;
            if (!ReadFully(serializationStream, chunk, n))
                Truncated();
            bytes.insert(bytes.end(), chunk->data(), chunk->data() + n);
        }
        GraphReader reader;
        // The vector has reached its final size here. Growing it later could move its storage and
        // leave the reader with a stale pointer.
        reader.data = bytes.data();
        reader.size = bytes.size();
        return Ref<Object>::FromObject(reader.Read());
    }
}

QUORAX_REGISTER(System::Runtime::Serialization::SerializationException, kCorlib)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(Ref<String>);
    QUORAX_CONSTRUCTOR(Ref<String>, Ref<Exception>);
}
QUORAX_REGISTER(System::Runtime::Serialization::Formatters::Binary::BinaryFormatter, kCorlib)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Serialize);
    QUORAX_METHOD(Deserialize);
}
