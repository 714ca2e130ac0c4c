// [SECTION] The JSON object mapping: a walk over the registered fields, in and out of
// rapidjson.

#include "Game/Common/PackJson.h"
#include "Game/Common/JsonMember.h"

#include "Game/Common/GrowableList.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <charconv>
#include <limits>
#include <unordered_map>
#include <vector>

#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/DateTime.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"
#include "Platform/ClassLibrary/StringBuffer.h"
#include "Runtime/Objects/Serialize/RapidJson.h"

namespace game
{
    namespace
    {
        // Limits the recursion of both the writer and the reader. The outermost value has depth 0
        // and the test is "greater than", so a non-null reference at depth 64 still passes and one
        // at 65 fails.
        constexpr int kMaxDepth = 64;

        // How a value is stored and which JSON form it takes. String, Array, List, Object, Token
        // and Record are held as references, and the switches below send them through their
        // default case.
        enum class Kind
        {
            Bool, Int8, UInt8, Int16, UInt16, Int32, UInt32, Int64, UInt64, Single, Double, Char,
            String, Array, List, Object, Token, DateTime, Record, Unsupported,
        };

        // List<T>: the item array at 16, the count at 24, the version at 28.
        constexpr size_t kListItems = 16;
        // The walk reads and writes lists at these addresses without calling List<T>, so both
        // numbers must follow any change of its layout.
        constexpr size_t kListSize = 24;

        // Compares names instead of definitions. KindOf gets here only for classes its pointer
        // tests did not settle, so the string comparisons stay rare.
        bool IsList(const QuoraxClass* k)
        {
            const QuoraxClass* d = k->genericDefinition;
            return (k->flags & kQuoraxClassGenericInstance) != 0 && d != nullptr && strcmp(d->name, "List`1") == 0 &&
                   strcmp(d->nameSpace, "System.Collections.Generic") == 0;
        }

        // Every List<T> shares its definition with List<int>.
        const QuoraxClass* ListDefinition()
        {
            static const QuoraxClass* const definition = ClassOf<System::Collections::Generic::List<int32_t>>()->genericDefinition;
            return definition;
        }

        // The game's GrowableList<T> keeps List<T>'s layout (buffer at 16, size at 24) and is
        // carried as one.
        const QuoraxClass* GrowableListDefinition()
        {
            static const QuoraxClass* const definition = ClassOf<GrowableList<int32_t>>()->genericDefinition;
            return definition;
        }

        // Sorts a class by pointer and flag tests. The answer depends on the class alone, which is
        // what lets WrittenFieldsOf store it. The order of the tests matters: Record is what
        // remains when nothing else fits.
        Kind KindOf(const QuoraxClass* k)
        {
            // The common kinds first: this runs for every member written or read.
            if (k == ClassOf<int32_t>()) return Kind::Int32;
            if (k == ClassOf<QuoraxString>()) return Kind::String;
            if ((k->flags & kQuoraxClassArray) != 0) return Kind::Array;
            if ((k->flags & kQuoraxClassGenericInstance) != 0 && k->genericDefinition != nullptr &&
                (k->genericDefinition == ListDefinition() || k->genericDefinition == GrowableListDefinition()))
                return Kind::List;
            // Shortcut for plain record classes. Generic instances are held back because they may
            // still be lists; those that are not end up as Record on the last line. Object and
            // JsonToken are held back because they have kinds of their own.
            if ((k->flags & (kQuoraxClassPrimitive | kQuoraxClassValueType | kQuoraxClassEnum | kQuoraxClassGenericInstance)) == 0 &&
                k != ClassOf<QuoraxObject>() && k != ClassOf<JsonToken>())
                return (k->flags & kQuoraxClassInterface) != 0 ? Kind::Unsupported : Kind::Record;
            // An enum goes on as its underlying type, so one over uint8_t is written as a number
            // from 0 to 255, not as its name.
            if ((k->flags & kQuoraxClassEnum) != 0)
                k = k->elementClass;
            if (k == ClassOf<bool>()) return Kind::Bool;
            if (k == ClassOf<int8_t>()) return Kind::Int8;
            if (k == ClassOf<uint8_t>()) return Kind::UInt8;
            if (k == ClassOf<int16_t>()) return Kind::Int16;
            if (k == ClassOf<uint16_t>()) return Kind::UInt16;
            if (k == ClassOf<int32_t>()) return Kind::Int32;
            if (k == ClassOf<uint32_t>()) return Kind::UInt32;
            if (k == ClassOf<int64_t>()) return Kind::Int64;
            if (k == ClassOf<uint64_t>()) return Kind::UInt64;
            if (k == ClassOf<float>()) return Kind::Single;
            if (k == ClassOf<double>()) return Kind::Double;
            if (k == ClassOf<char16_t>()) return Kind::Char;
            if (k == ClassOf<QuoraxString>()) return Kind::String;
            if (k == ClassOf<System::DateTime>()) return Kind::DateTime;
            if ((k->flags & kQuoraxClassArray) != 0) return Kind::Array;
            // Object and JsonToken are ordinary classes by their flags, so they must be caught
            // before the last line would call them records.
            if (k == ClassOf<QuoraxObject>()) return Kind::Object;
            if (k == ClassOf<JsonToken>()) return Kind::Token;
            if (IsList(k)) return Kind::List;
            // Structs other than DateTime have no JSON form here, and an interface does not say
            // which class to make.
            if ((k->flags & (kQuoraxClassValueType | kQuoraxClassInterface)) != 0) return Kind::Unsupported;
            return Kind::Record;
        }

        // Throws, so callers need no return after it. With a member the text reads like: The value
        // is no array (member 'seats'). snprintf cuts a longer message at 255 characters.
        [[noreturn]] void Fail(const char* what, const char* member)
        {
            char message[256];
            snprintf(message, sizeof(message), "%s%s%s%s", what, member != nullptr ? " (member '" : "", member != nullptr ? member : "",
                     member != nullptr ? "')" : "");
            Throw(New<PackJsonException>(Ref<System::String>(QuoraxStringNew(message))));
        }

        // Adds the full class name to the message, then leaves through Fail.
        [[noreturn]] void FailType(const char* what, const QuoraxClass* klass, const char* member)
        {
            char name[160];
            QuoraxClassGetFullName(klass, name, sizeof(name));
            char message[256];
            snprintf(message, sizeof(message), "%s %s", what, name);
            Fail(message, member);
        }

        // Only public instance fields that are neither constants nor marked as not serialized take
        // part. The access level is a value within a mask, not a single bit, so it is compared and
        // not just tested.
        bool IsSerializedField(const QuoraxField* f)
        {
            const uint32_t flags = QuoraxFieldGetFlags(f);
            return (flags & (kQuoraxFieldStatic | kQuoraxFieldLiteral | kQuoraxFieldNotSerialized)) == 0 &&
                   (flags & kQuoraxFieldAccessMask) == kQuoraxFieldPublic;
        }

        // The field's JSON member name: its JsonMemberAttribute's text, else the field's name.
        const char* MemberName(const QuoraxField* f)
        {
            // An attribute without an argument or with a null text is passed over. The returned
            // pointer is stored in the per-thread plans below, so it has to stay valid as long as
            // they do.
            for (int32_t i = 0; i < f->attributeCount; ++i)
                if (f->attributes[i].klass() == ClassOf<JsonMemberAttribute>() && f->attributes[i].argumentCount > 0 &&
                    f->attributes[i].arguments[0].text != nullptr)
                    return f->attributes[i].arguments[0].text;
            return QuoraxFieldGetName(f);
        }

        // The field of the record class or its bases whose member name is name, or null.
        const QuoraxField* FieldOfMember(const QuoraxClass* klass, const char* name)
        {
            // Searches from the most derived class upwards, so with the same member name twice the
            // derived field wins. It also finds fields that are not serialized; the caller has to
            // test for that.
            for (const QuoraxClass* k = klass; k != nullptr && k != ClassOf<QuoraxObject>(); k = k->parent)
                for (int32_t i = 0; i < QuoraxClassGetFieldCount(k); ++i)
                    if (strcmp(MemberName(QuoraxClassGetField(k, i)), name) == 0)
                        return QuoraxClassGetField(k, i);
            return nullptr;
        }

        // The classes of a record from its root down (System.Object left out).
        int ClassChain(const QuoraxClass* klass, const QuoraxClass** chain, int capacity)
        {
            // Collected from the class upwards and then reversed in place: for C derived from B
            // derived from A, the array goes from C, B, A to A, B, C. No more than capacity
            // classes are taken, starting at the most derived.
            int n = 0;
            for (const QuoraxClass* k = klass; k != nullptr && k != ClassOf<QuoraxObject>() && n < capacity; k = k->parent)
                chain[n++] = k;
            for (int i = 0; i < n / 2; ++i)
            {
                const QuoraxClass* t = chain[i];
                chain[i] = chain[n - 1 - i];
                chain[n - 1 - i] = t;
            }
            return n;
        }

        // A record class's written members in order (its chain's serialized fields, base
        // first), with what writing each needs, found once per class and thread instead of
        // for every record written.
        struct WrittenField
        {
            const QuoraxClass* type;
            // Taken from the declared type. For reference kinds the writer looks again at the
            // class of the object actually held.
            Kind kind;
            uint32_t offset;
            const char* name;
            // Measured once here, so that writing a key needs no strlen per record.
            uint32_t nameLength;
        };

        const std::vector<WrittenField>& WrittenFieldsOf(const QuoraxClass* klass)
        {
            // One map per thread needs no lock. Record loops over a returned list while nested
            // records add their own plans; that works because an unordered_map keeps references to
            // its elements valid when it grows.
            thread_local std::unordered_map<const QuoraxClass*, std::vector<WrittenField>> plans;
            const auto found = plans.find(klass);
            if (found != plans.end())
                return found->second;
            std::vector<WrittenField> fields;
            const QuoraxClass* chain[32];
            // Base classes come first in the chain, so inherited members are written ahead of the
            // class's own.
            const int levels = ClassChain(klass, chain, 32);
            for (int level = 0; level < levels; ++level)
            {
                const int32_t count = QuoraxClassGetFieldCount(chain[level]);
                for (int32_t i = 0; i < count; ++i)
                {
                    const QuoraxField* f = QuoraxClassGetField(chain[level], i);
                    if (!IsSerializedField(f))
                        continue;
                    const QuoraxClass* type = QuoraxClassFromType(QuoraxFieldGetType(f));
                    const char* name = MemberName(f);
                    fields.push_back(WrittenField{type, KindOf(type), (uint32_t)QuoraxFieldGetOffset(f), name, (uint32_t)strlen(name)});
                }
            }
            // emplace hands back the stored entry, so the reference points into the map and not at
            // the local vector.
            return plans.emplace(klass, std::move(fields)).first->second;
        }

        // UTF-8 text in the temporary label, grown as needed and reused.
        class Utf8Scratch
        {
        public:
            // Must free with the label the memory was allocated under.
            ~Utf8Scratch()
            {
                if (m_Data != nullptr)
                    FreeWithLabel(m_Data, kMemTempAlloc);
            }
            // The result is valid until the next call or the end of the scratch object, since the
            // next text overwrites the buffer or moves it.
            char* From(const char16_t* units, size_t count, size_t* bytes)
            {
                // At most 3 bytes per UTF-16 unit.
                Reserve(count * 3 + 1);
                *bytes = QuoraxUTF16ToUTF8(units, count, m_Data);
                // Fits because of the extra byte reserved: 4 units reserve 13 bytes, of which the
                // text takes at most 12.
                m_Data[*bytes] = '\0';
                return m_Data;
            }

        private:
            // Grows to the exact size asked for and never shrinks, so a run of short texts after a
            // long one allocates nothing.
            void Reserve(size_t size)
            {
                if (size <= m_Capacity)
                    return;
                m_Data = static_cast<char*>(m_Data == nullptr ? AllocateOrAbort(size, 16, kMemTempAlloc, __FILE__, __LINE__)
                                                              : ReallocateOrAbort(m_Data, size, 16, kMemTempAlloc, __FILE__, __LINE__));
                m_Capacity = size;
            }
            char* m_Data = nullptr;
            size_t m_Capacity = 0;
        };

        // Copies the bytes out instead of dereferencing a cast pointer, which avoids aliasing and
        // alignment trouble. T must be as wide as the stored value.
        template<class T>
        T Load(const void* address)
        {
            T value;
            memcpy(&value, address, sizeof(T));
            return value;
        }

        // Record leaves out members for which this holds. An empty string or list is not null and
        // is therefore written. When read back, a member left out keeps what the record's default
        // constructor gave it.
        bool IsDefault(Kind kind, const void* address)
        {
            switch (kind)
            {
                case Kind::Bool: return !Load<bool>(address);
                // Signed and unsigned types share a case, because zero has the same bits in both.
                case Kind::Int8: case Kind::UInt8: return Load<uint8_t>(address) == 0;
                case Kind::Int16: case Kind::UInt16: case Kind::Char: return Load<uint16_t>(address) == 0;
                case Kind::Int32: case Kind::UInt32: return Load<uint32_t>(address) == 0;
                case Kind::Int64: case Kind::UInt64: return Load<uint64_t>(address) == 0;
                // Compared as numbers, not bits: -0.0 equals zero and is left out, while NaN
                // equals nothing and is not.
                case Kind::Single: return Load<float>(address) == 0.0f;
                case Kind::Double: return Load<double>(address) == 0.0;
                case Kind::DateTime: return Load<uint64_t>(address) == 0;  // the zero date
                default: return Load<QuoraxObject*>(address) == nullptr;
            }
        }

        // [SECTION] Writing
        class Writer
        {
        public:
            Writer() : m_Writer(m_Buffer) {}

            // Used for elements and boxes, whose kind is not known in advance; members of records
            // bring theirs from the plan.
            void Value(const QuoraxClass* type, const void* address, const char* member, int depth)
            {
                ValueOfKind(KindOf(type), type, address, member, depth);
            }

            // The address is that of the value itself, or for reference kinds that of the slot
            // holding the reference. member serves only the error text.
            void ValueOfKind(Kind kind, const QuoraxClass* type, const void* address, const char* member, int depth)
            {
                switch (kind)
                {
                    case Kind::Bool: m_Writer.Bool(Load<bool>(address)); return;
                    case Kind::Int8: m_Writer.Int(Load<int8_t>(address)); return;
                    case Kind::UInt8: m_Writer.Uint(Load<uint8_t>(address)); return;
                    case Kind::Int16: m_Writer.Int(Load<int16_t>(address)); return;
                    case Kind::UInt16: m_Writer.Uint(Load<uint16_t>(address)); return;
                    case Kind::Int32: m_Writer.Int(Load<int32_t>(address)); return;
                    case Kind::UInt32: m_Writer.Uint(Load<uint32_t>(address)); return;
                    case Kind::Int64: m_Writer.Int64(Load<int64_t>(address)); return;
                    case Kind::UInt64: m_Writer.Uint64(Load<uint64_t>(address)); return;
                    // The flag keeps float precision although the value is widened: 0.1f is
                    // written as 0.1 and not as 0.10000000149011612.
                    case Kind::Single: Number(Load<float>(address), true); return;
                    case Kind::Double: Number(Load<double>(address), false); return;
                    case Kind::Char:
                    {
                        // A character becomes a string of length one, the form ReadValue asks for.
                        const char16_t c = Load<char16_t>(address);
                        Text(&c, 1);
                        return;
                    }
                    case Kind::DateTime: DateText(Load<System::DateTime>(address)); return;
                    case Kind::Unsupported: FailType("Cannot write a value of type", type, member);
                    default: Reference(Load<QuoraxObject*>(address), member, depth); return;
                }
            }

            // A reference, written by the class of the value it holds.
            void Reference(QuoraxObject* object, const char* member, int depth)
            {
                // Reached for the outermost value, elements and token values; null members of a
                // record were already left out.
                if (object == nullptr)
                {
                    m_Writer.Null();
                    return;
                }
                if (depth > kMaxDepth)
                    Fail("Records nest too deep to write", member);
                // Goes by the object's real class: a derived record in a base-typed field is
                // written with its derived members too. Reading goes by the declared type and
                // ignores those it does not know.
                const QuoraxClass* klass = object->QuoraxGetClass();
                switch (KindOf(klass))
                {
                    case Kind::String:
                    {
                        const QuoraxString* s = reinterpret_cast<const QuoraxString*>(object);
                        Text(s->Chars(), (size_t)s->get_Length());
                        return;
                    }
                    case Kind::Array:
                    {
                        const QuoraxArray* array = reinterpret_cast<const QuoraxArray*>(object);
                        const QuoraxClass* element = klass->elementClass;
                        const uint32_t size = QuoraxClassGetValueSize(element);
                        // Elements start 32 bytes into the array object and lie one value size
                        // apart: the values themselves for value types, references otherwise.
                        const char* items = reinterpret_cast<const char*>(object) + 32;
                        m_Writer.StartArray();
                        for (int32_t i = 0; i < array->get_Length(); ++i)
                            Value(element, items + (size_t)i * size, member, depth + 1);
                        m_Writer.EndArray();
                        return;
                    }
                    case Kind::List:
                    {
                        const QuoraxArray* items = Load<QuoraxArray*>(reinterpret_cast<const char*>(object) + kListItems);
                        // The count comes from the list, not from the array, which may have spare
                        // room at its end. With a count of 0 the array is not touched.
                        const int32_t count = Load<int32_t>(reinterpret_cast<const char*>(object) + kListSize);
                        const QuoraxClass* element = klass->genericArguments[0];
                        const uint32_t size = QuoraxClassGetValueSize(element);
                        m_Writer.StartArray();
                        for (int32_t i = 0; i < count; ++i)
                            Value(element, reinterpret_cast<const char*>(items) + 32 + (size_t)i * size, member, depth + 1);
                        m_Writer.EndArray();
                        return;
                    }
                    case Kind::Token: Token(static_cast<JsonToken*>(object), member, depth); return;
                    case Kind::Record: Record(object, klass, depth); return;
                    default:
                        // An object-typed slot may hold a boxed number, boolean, character or
                        // date. Its value starts 16 bytes in, behind the object header, and is
                        // written like an unboxed one. Testing for Unsupported first sends other
                        // structs to the type error below.
                        if ((klass->flags & kQuoraxClassValueType) != 0 && KindOf(klass) != Kind::Unsupported)
                        {
                            Value(klass, reinterpret_cast<const char*>(object) + 16, member, depth);  // a box
                            return;
                        }
                        FailType("Cannot write a value of type", klass, member);
                }
            }

            // A token tree as the JSON it was read from.
            void Token(JsonToken* token, const char* member, int depth)
            {
                // A token without values is written as an empty object or array.
                const int32_t count = token->Values.Get() != nullptr ? token->Values->get_Length() : 0;
                if (token->Kind == JsonToken::kObject)
                {
                    m_Writer.StartObject();
                    for (int32_t i = 0; i < count; ++i)
                    {
                        Ref<System::String> name = token->Names->at(i);
                        // rapidjson takes a string in the place of a name as the key, so no
                        // separate Key call is needed. Names and Values run in parallel, one name
                        // per value.
                        Text(name->Chars(), (size_t)name->get_Length());
                        Reference(token->Values->at(i).GetObject(), member, depth + 1);
                    }
                    m_Writer.EndObject();
                    return;
                }
                m_Writer.StartArray();
                for (int32_t i = 0; i < count; ++i)
                    Reference(token->Values->at(i).GetObject(), member, depth + 1);
                m_Writer.EndArray();
            }

            // Bodies are mostly ASCII: widen those directly instead of decoding.
            Ref<System::String> Result()
            {
                const char* bytes = m_Buffer.GetString();
                const size_t size = m_Buffer.GetSize();
                uint8_t any = 0;
                // Gathers the bits of all bytes so that one test afterwards finds any non-ASCII
                // byte: the two bytes of an é, C3 and A9, both set bit 80.
                for (size_t i = 0; i < size; ++i)
                    any |= (uint8_t)bytes[i];
                // The size test keeps the cast to a 32-bit length below from overflowing.
                if ((any & 0x80) != 0 || size > 0x7FFFFFFF)
                    return Ref<System::String>(QuoraxStringNewLength(bytes, size));
                QuoraxString* text = QuoraxStringAllocate((int32_t)size);
                // Strings are immutable elsewhere; this one may be filled because nobody else has
                // seen it yet.
                char16_t* out = const_cast<char16_t*>(text->Chars());
                for (size_t i = 0; i < size; ++i)
                    out[i] = (char16_t)(uint8_t)bytes[i];
                return Ref<System::String>(text);
            }

        private:
            void Record(QuoraxObject* object, const QuoraxClass* klass, int depth)
            {
                m_Writer.StartObject();
                // Nested values may call Record again from inside this loop, also for the same
                // class; the plan is only read here.
                for (const WrittenField& field : WrittenFieldsOf(klass))
                {
                    const char* address = reinterpret_cast<const char*>(object) + field.offset;
                    if (IsDefault(field.kind, address))
                        continue;
                    m_Writer.Key(field.name, (rapidjson::SizeType)field.nameLength);
                    ValueOfKind(field.kind, field.type, address, field.name, depth + 1);
                }
                m_Writer.EndObject();
            }

            // The writer escapes the bytes and puts them into its own buffer during the call, so
            // the scratch is free for the next text.
            void Text(const char16_t* units, size_t count)
            {
                size_t bytes = 0;
                const char* utf8 = m_Scratch.From(units, count, &bytes);
                m_Writer.String(utf8, (rapidjson::SizeType)bytes);
            }

            void DateText(System::DateTime value)
            {
                // The "o" form carries the kind of the date at its end, which ReadDate needs to
                // restore it.
                Ref<System::String> text = value.ToString(QUORAX_STR("o"));
                Text(text->Chars(), (size_t)text->get_Length());
            }

            // The round-trip ("R") text, built on the stack.
            void Number(double value, bool single)
            {
                System::detail::StringBuffer text;
                System::detail::AppendFloating(text, value, single, u"R", 1);
                size_t bytes = 0;
                const char* utf8 = m_Scratch.From(text.Units(), (size_t)text.Length(), &bytes);
                // Put in as it stands, without quotes; the type tells rapidjson what kind of value
                // it is placing, so commas and colons still come out right.
                m_Writer.RawValue(utf8, bytes, rapidjson::kNumberType);
            }

            // Declared before m_Writer, which writes into it, so it is constructed first and
            // destroyed last.
            JsonStringBuffer m_Buffer;
            JsonCompactWriter m_Writer;
            Utf8Scratch m_Scratch;
        };

        // [SECTION] Reading
        template<class T>
        void Store(void* address, T value)
        {
            // T must have the exact width of the target, or neighbouring fields would be
            // overwritten.
            memcpy(address, &value, sizeof(T));
        }

        // Refuses a value that does not fit instead of cutting it down: for a uint8_t field, 300
        // fails at the upper limit and -1 already fails IsUint64. A number written as 3.0 arrives
        // as a double and is refused for every integer type.
        template<class T>
        void StoreInteger(void* address, const JsonValue& v, const char* member)
        {
            if constexpr (std::is_signed_v<T>)
            {
                if (!v.IsInt64())
                    Fail("The value is no integer of the field's range", member);
                const int64_t n = v.GetInt64();
                // Both limits are compared in 64 bits, before the narrowing cast could hide an
                // overflow.
                if (n < (int64_t)std::numeric_limits<T>::min() || n > (int64_t)std::numeric_limits<T>::max())
                    Fail("The value is no integer of the field's range", member);
                Store<T>(address, (T)n);
            }
            else
            {
                if (!v.IsUint64())
                    Fail("The value is no integer of the field's range", member);
                const uint64_t n = v.GetUint64();
                if (n > (uint64_t)std::numeric_limits<T>::max())
                    Fail("The value is no integer of the field's range", member);
                Store<T>(address, (T)n);
            }
        }

        // Passes the length along, so a text with an escaped zero character is not cut short
        // there.
        QuoraxString* NewString(const JsonValue& v) { return QuoraxStringNewLength(v.GetString(), v.GetStringLength()); }
        QuoraxString* NewStringOf(const JsonValue& v) { return NewString(v); }

        // Declared ahead because the readers call each other: values hold references, and
        // references hold elements and members.
        void ReadValue(const QuoraxClass* type, const JsonValue& v, void* address, const char* member, int depth);
        QuoraxObject* ReadAny(const JsonValue& v, const char* member, int depth);

        // The "o" form keeps its kind: "Z" is UTC, an offset local, none unspecified.
        System::DateTime ReadDate(const JsonValue& v, const char* member)
        {
            if (!v.IsString())
                Fail("The value is no date", member);
            Ref<System::String> text(NewStringOf(v));
            System::DateTime value;
            // A parse error is turned into this mapper's own exception, so callers see one type,
            // with the member named.
            try
            {
                value = System::DateTime::Parse(text);
            }
            catch (const QuoraxExceptionWrapper&)
            {
                Fail("The value is no date", member);
            }
            // The length test keeps the index in range for an empty text.
            const int32_t n = text->get_Length();
            if (n > 0 && text->Chars()[n - 1] == u'Z')
                value = value.ToUniversalTime();
            return value;
        }

        // Makes an object of the declared type; nothing in the JSON can choose another class. A
        // value of the wrong JSON type fails instead of being converted.
        QuoraxObject* ReadReference(const QuoraxClass* type, const JsonValue& v, const char* member, int depth)
        {
            // Tested before depth and type, so null fits every reference type at any level.
            if (v.IsNull())
                return nullptr;
            if (depth > kMaxDepth)
                Fail("The JSON nests too deep", member);
            switch (KindOf(type))
            {
                case Kind::String:
                    if (!v.IsString())
                        Fail("The value is no string", member);
                    return NewString(v);
                case Kind::Array:
                {
                    if (!v.IsArray())
                        Fail("The value is no array", member);
                    const QuoraxClass* element = type->elementClass;
                    // Made at full length at once, so each element is read straight into its
                    // place. Elements of value type cannot be null: a null among integers fails as
                    // no integer.
                    QuoraxArray* array = QuoraxArrayNew(element, (int32_t)v.Size());
                    const uint32_t size = QuoraxClassGetValueSize(element);
                    char* items = reinterpret_cast<char*>(array) + 32;
                    for (rapidjson::SizeType i = 0; i < v.Size(); ++i)
                        ReadValue(element, v[i], items + (size_t)i * size, member, depth + 1);
                    return array;
                }
                case Kind::List:
                {
                    if (!v.IsArray())
                        Fail("The value is no array", member);
                    // A list is built by its own default constructor, so a list class lacking one,
                    // or lacking its allocator, is refused first.
                    if (type->newRaw == nullptr || type->runDefaultConstructor == nullptr)
                        FailType("Cannot make an instance of", type, member);
                    const QuoraxClass* element = type->genericArguments[0];
                    QuoraxObject* list = QuoraxObjectNew(type);
                    // Has to run before the items and count are stored below, since it sets up the
                    // list's own fields and would undo them.
                    QuoraxObjectRunDefaultConstructor(list);
                    QuoraxArray* items = QuoraxArrayNew(element, (int32_t)v.Size());
                    const uint32_t size = QuoraxClassGetValueSize(element);
                    for (rapidjson::SizeType i = 0; i < v.Size(); ++i)
                        ReadValue(element, v[i], reinterpret_cast<char*>(items) + 32 + (size_t)i * size, member, depth + 1);
                    // The new array replaces the constructor's. It is exactly full, so the count
                    // equals its length.
                    Store<QuoraxArray*>(reinterpret_cast<char*>(list) + kListItems, items);
                    Store<int32_t>(reinterpret_cast<char*>(list) + kListSize, (int32_t)v.Size());
                    return list;
                }
                case Kind::Object:
                case Kind::Token: return ReadAny(v, member, depth);
                case Kind::Record:
                {
                    if (!v.IsObject())
                        Fail("The value is no object", member);
                    // Checked before allocation, as an abstract class has no instances to fill.
                    if ((type->flags & kQuoraxClassAbstract) != 0)
                        FailType("Cannot make an instance of", type, member);
                    QuoraxObject* record = QuoraxObjectNew(type);
                    // Runs before any member is read: values from the JSON then replace the
                    // defaults, and members the text lacks keep them.
                    QuoraxObjectRunDefaultConstructor(record);
                    const int32_t ownFields = QuoraxClassGetFieldCount(type);
                    int32_t next = 0;  // members mostly come in field order: look on from the last one found
                    for (auto m = v.MemberBegin(); m != v.MemberEnd(); ++m)
                    {
                        const char* name = m->name.GetString();
                        const QuoraxField* f = nullptr;
                        // Looks only at the class's own fields from next on. With fields a, b, c
                        // and a text in the order a, c, b: a moves next to 1, c moves it to 3, and
                        // b is then found by the full search below.
                        for (int32_t i = next; i < ownFields && f == nullptr; ++i)
                            if (strcmp(MemberName(QuoraxClassGetField(type, i)), name) == 0)
                            {
                                f = QuoraxClassGetField(type, i);
                                next = i + 1;
                            }
                        // Catches members out of order, repeated ones and those of base classes. A
                        // repeated member is read again, so its last value stays.
                        if (f == nullptr)
                            f = FieldOfMember(type, name);
                        if (f == nullptr || !IsSerializedField(f))
                            continue;  // unknown members are ignored
                        const QuoraxClass* fieldType = QuoraxClassFromType(QuoraxFieldGetType(f));
                        // The member name goes down with the value, so an error inside an array
                        // names the member that holds the array. A JSON null for a field of value
                        // type is an error, not a request for the default.
                        ReadValue(fieldType, m->value, reinterpret_cast<char*>(record) + QuoraxFieldGetOffset(f), name, depth + 1);
                    }
                    return record;
                }
                default: FailType("Cannot read a value of type", type, member);
            }
        }

        // Writes one value of the declared type to the address, which lies in a record, an array
        // or a list's item array. Nothing is stored when the value does not fit, as the failing
        // calls throw first.
        void ReadValue(const QuoraxClass* type, const JsonValue& v, void* address, const char* member, int depth)
        {
            const Kind kind = KindOf(type);
            switch (kind)
            {
                case Kind::Bool:
                    // Only true and false count; 0 and 1 are refused.
                    if (!v.IsBool())
                        Fail("The value is no boolean", member);
                    Store<bool>(address, v.GetBool());
                    return;
                case Kind::Int8: StoreInteger<int8_t>(address, v, member); return;
                case Kind::UInt8: StoreInteger<uint8_t>(address, v, member); return;
                case Kind::Int16: StoreInteger<int16_t>(address, v, member); return;
                case Kind::UInt16: StoreInteger<uint16_t>(address, v, member); return;
                case Kind::Int32: StoreInteger<int32_t>(address, v, member); return;
                case Kind::UInt32: StoreInteger<uint32_t>(address, v, member); return;
                case Kind::Int64: StoreInteger<int64_t>(address, v, member); return;
                case Kind::UInt64: StoreInteger<uint64_t>(address, v, member); return;
                case Kind::Single:
                case Kind::Double:
                    // Whole numbers are accepted too, so 3 can fill a float field. A float is
                    // narrowed from the double and may lose digits.
                    if (!v.IsNumber())
                        Fail("The value is no number", member);
                    if (kind == Kind::Single)
                        Store<float>(address, (float)v.GetDouble());
                    else
                        Store<double>(address, v.GetDouble());
                    return;
                case Kind::Char:
                {
                    if (!v.IsString())
                        Fail("The value is no one-character string", member);
                    char16_t units[2];
                    // Measures before converting, so units cannot be overrun. The empty string
                    // gives 0 and an emoji outside the basic plane gives 2 UTF-16 units; both are
                    // refused.
                    if (QuoraxUTF8ToUTF16(v.GetString(), v.GetStringLength(), nullptr) != 1)
                        Fail("The value is no one-character string", member);
                    QuoraxUTF8ToUTF16(v.GetString(), v.GetStringLength(), units);
                    Store<char16_t>(address, units[0]);
                    return;
                }
                case Kind::DateTime: Store<System::DateTime>(address, ReadDate(v, member)); return;
                case Kind::Unsupported: FailType("Cannot read a value of type", type, member);
                default: Store<QuoraxObject*>(address, ReadReference(type, v, member, depth)); return;
            }
        }
    }

    namespace
    {
        // An object-typed member: a boxed primitive, a string, or a token tree.
        QuoraxObject* ReadAny(const JsonValue& v, const char* member, int depth)
        {
            if (v.IsNull())
                return nullptr;
            if (depth > kMaxDepth)
                Fail("The JSON nests too deep", member);
            if (v.IsBool())
                return Box(v.GetBool()).GetObject();
            // The narrowest type is tried first: 5 becomes a 32-bit integer, 3000000000 a 64-bit
            // one and 1.5 a double. An integer above the signed 64-bit range also ends as a
            // double.
            if (v.IsInt())
                return Box((int32_t)v.GetInt()).GetObject();
            if (v.IsInt64())
                return Box((int64_t)v.GetInt64()).GetObject();
            if (v.IsNumber())
                return Box(v.GetDouble()).GetObject();
            if (v.IsString())
                return NewString(v);
            Ref<JsonToken> token = New<JsonToken>();
            if (v.IsObject())
            {
                token->Kind = JsonToken::kObject;
                // Both arrays are filled by the same index in text order; a name that occurs twice
                // takes two places.
                token->Names = Array<Ref<System::String>>::New((int32_t)v.MemberCount());
                token->Values = Array<Ref<System::Object>>::New((int32_t)v.MemberCount());
                int32_t i = 0;
                for (auto m = v.MemberBegin(); m != v.MemberEnd(); ++m, ++i)
                {
                    token->Names->at(i) = Ref<System::String>(NewString(m->name));
                    token->Values->at(i) = Ref<System::Object>(ReadAny(m->value, member, depth + 1));
                }
                return token.GetObject();
            }
            // Names stays unset for an array, and the writer reads it only for objects.
            token->Kind = JsonToken::kArray;
            token->Values = Array<Ref<System::Object>>::New((int32_t)v.Size());
            for (rapidjson::SizeType i = 0; i < v.Size(); ++i)
                token->Values->at((int32_t)i) = Ref<System::Object>(ReadAny(v[i], member, depth + 1));
            return token.GetObject();
        }
    }

    // The text of a token is its JSON, compact and with its members in their stored order.
    Ref<System::String> JsonToken::ToString() { return packjson::Write(Ref<System::Object>(this)); }

    // Starts at Reference, so the outermost value may be null, which gives the text null, or a
    // boxed number as well as a record. Each call has its own Writer, and with it its own buffers.
    Ref<System::String> packjson::Write(Ref<System::Object> value)
    {
        Writer writer;
        writer.Reference(value.GetObject(), nullptr, 0);
        return writer.Result();
    }

    namespace
    {
        // Out of the double range: past the largest (refused, as the reader refuses 1e309) or
        // below the smallest (zero of its sign), told apart by where the first significant
        // digit stands. The text is a number the reader has already checked.
        bool PastTheLargestDouble(const char* text, const char* end)
        {
            constexpr int64_t kExponentCap = 1000000;  // far past either end of the range
            int64_t position = 0;  // the first significant digit's power of ten, plus one
            bool significant = false, fraction = false;
            const char* p = text < end && *text == '-' ? text + 1 : text;
            // Traced for 12.5e307: two digits before the point give position 2, and with the
            // exponent that makes 309, past the largest. For 0.004e-400 the two zeros after the
            // point give -2, in all -402, so too small.
            for (; p < end && *p != 'e' && *p != 'E'; ++p)
            {
                if (*p == '.')
                    fraction = true;
                else if (!significant && *p == '0')
                    position -= fraction ? 1 : 0;
                else
                {
                    significant = true;
                    position += fraction ? 0 : 1;
                }
            }
            int64_t exponent = 0;
            bool negativeExponent = false;
            if (p < end)
                ++p;
            if (p < end && (*p == '+' || *p == '-'))
                negativeExponent = *p++ == '-';
            // Capped after every digit, so an exponent of any length cannot overflow the sum.
            for (; p < end; ++p)
                exponent = std::min<int64_t>(exponent * 10 + (*p - '0'), kExponentCap);
            // The sign is enough because the caller comes here only with values already out of
            // range: they lie either far above 1 or far below it.
            return position + (negativeExponent ? -exponent : exponent) > 0;
        }

        // The reader's own conversion of decimals goes wrong at the ends of the double range
        // (0e308 and 9e308 read as values far from theirs, 2e-324 as the smallest double, some
        // stop on its assertion): it hands numbers over as their text, integers are typed as
        // it types them, decimals are converted exactly by the standard library.
        class ExactNumberHandler
        {
        public:
            // Passes everything but number text unchanged to the document, which builds its tree
            // as if the reader fed it directly. The document must outlive the handler, which keeps
            // only a reference.
            explicit ExactNumberHandler(JsonDocument& document) : m_Document(document) {}
            bool Null() { return m_Document.Null(); }
            bool Bool(bool b) { return m_Document.Bool(b); }
            // The reader is set to deliver numbers as text, so they arrive at RawNumber; these
            // typed calls complete the set of methods rapidjson asks of a handler.
            bool Int(int i) { return m_Document.Int(i); }
            bool Uint(unsigned i) { return m_Document.Uint(i); }
            bool Int64(int64_t i) { return m_Document.Int64(i); }
            bool Uint64(uint64_t i) { return m_Document.Uint64(i); }
            bool Double(double d) { return m_Document.Double(d); }
            bool String(const char* text, rapidjson::SizeType length, bool copy) { return m_Document.String(text, length, copy); }
            bool Key(const char* text, rapidjson::SizeType length, bool copy) { return m_Document.Key(text, length, copy); }
            bool StartObject() { return m_Document.StartObject(); }
            bool EndObject(rapidjson::SizeType members) { return m_Document.EndObject(members); }
            bool StartArray() { return m_Document.StartArray(); }
            bool EndArray(rapidjson::SizeType elements) { return m_Document.EndArray(elements); }

            // Returning false stops the parse, and Read then reports the text as no JSON. The copy
            // flag can be ignored since the text is converted before the call ends.
            bool RawNumber(const char* text, rapidjson::SizeType length, bool)
            {
                const char* end = text + length;
                const bool negative = length > 0 && text[0] == '-';
                // The spelling decides, not the value: 100 takes the integer path, while 1e2 and
                // 100.0 become doubles.
                if (std::find_if(text, end, [](char c) { return c == '.' || c == 'e' || c == 'E'; }) == end)
                {
                    constexpr uint64_t kInt32Magnitude = uint64_t(1) << 31, kInt64Magnitude = uint64_t(1) << 63;
                    uint64_t magnitude = 0;
                    const std::from_chars_result r = std::from_chars(text + (negative ? 1 : 0), end, magnitude);
                    // An integer too long for 64 bits fails the error test and goes on to the
                    // double conversion below.
                    if (r.ec == std::errc() && r.ptr == end)
                    {
                        // Up to 4294967295 it is stored as a 32-bit value, above that as a 64-bit
                        // one. rapidjson marks a small unsigned value as fitting the signed types
                        // too, so the readers' IsInt and IsInt64 tests still hold for it.
                        if (!negative)
                            return magnitude <= std::numeric_limits<uint32_t>::max() ? m_Document.Uint((uint32_t)magnitude)
                                                                                     : m_Document.Uint64(magnitude);
                        // Negates in unsigned arithmetic, because 2147483648 has no positive
                        // int32_t: inverting its bits and adding 1 gives the bits of -2147483648.
                        // In the same way 5 becomes FFFFFFFB, which is -5.
                        if (magnitude <= kInt32Magnitude)
                            return m_Document.Int((int32_t)(~(uint32_t)magnitude + 1u));
                        if (magnitude <= kInt64Magnitude)
                            return m_Document.Int64((int64_t)(~magnitude + 1u));
                    }
                    // Past 64 bits an integer reads as a double, as the reader has it.
                }
                double value = 0.0;
                const std::from_chars_result r = std::from_chars(text, end, value);
                // Tested before the error code: even when the value is out of range, from_chars
                // moves the pointer past the whole number, so a pointer short of the end means
                // text that is no number.
                if (r.ptr != end)
                    return false;
                if (r.ec == std::errc::result_out_of_range)
                {
                    // from_chars leaves value untouched in this case, so too large and too small
                    // must be told apart from the text.
                    if (PastTheLargestDouble(text, end))
                        return false;
                    // Keeps the sign: -1e-400 becomes -0.0.
                    value = negative ? -0.0 : 0.0;
                }
                else if (r.ec != std::errc())
                    return false;
                return m_Document.Double(value);
            }

        private:
            JsonDocument& m_Document;
        };
    }

    // The class given decides how the text is read. A null text fails, while the JSON text null
    // gives a null object. Classes of plain values, such as the integers, are refused, since the
    // outermost value goes through ReadReference.
    QuoraxObject* packjson::Read(Ref<System::String> text, const QuoraxClass* klass)
    {
        if (text.Get() == nullptr)
            Fail("No JSON text", nullptr);
        // Declared before the document, so it is destroyed after it; the document's strings point
        // into this buffer.
        Utf8Scratch scratch;
        size_t bytes = 0;
        char* utf8 = scratch.From(text->Chars(), (size_t)text->get_Length(), &bytes);
        // Parsed in place: the strings stay in the scratch text, which outlives the walk. In
        // place a zero byte ends the text; anywhere else it is no JSON.
        if (memchr(utf8, 0, bytes) != nullptr)
            Fail("The text is no JSON", nullptr);
        JsonDocument document;
        bool parsed = false;
        auto parse = [&](JsonDocument& into) {
            // The iterative parser keeps its state on its own stack, so deep nesting does not use
            // up the call stack before the depth limit of the walk applies. Number text is what
            // leads to RawNumber.
            constexpr unsigned kFlags = rapidjson::kParseDefaultFlags | rapidjson::kParseIterativeFlag | rapidjson::kParseInsituFlag |
                                        rapidjson::kParseNumbersAsStringsFlag;
            rapidjson::GenericReader<rapidjson::UTF8<char>, rapidjson::UTF8<char>, JsonTempLabelAllocator> reader;
            rapidjson::GenericInsituStringStream<rapidjson::UTF8<char>> stream(utf8);
            ExactNumberHandler handler(into);
            // Kept outside the lambda because Populate returns the document and not the outcome.
            // Anything but whitespace after the first value also counts as an error.
            parsed = !reader.Parse<kFlags>(stream, handler).IsError();
            return parsed;
        };
        document.Populate(parse);
        if (!parsed)
            Fail("The text is no JSON", nullptr);
        // Objects are made only from here on, after the whole text has proved to be well-formed.
        return ReadReference(klass, document, nullptr, 0);
    }
}

QUORAX_REGISTER(game::PackJsonException, game::kPackImage) {}

// Declared for use on fields only; MemberName reads its text from the field's registration.
QUORAX_REGISTER(game::JsonMemberAttribute, game::kPackImage)
{
    QUORAX_CLASS_ATTRIBUTE(System::AttributeUsageAttribute, System::AttributeTargets::Field, false, false);
    QUORAX_FIELD(name);
    QUORAX_CONSTRUCTOR(Ref<System::String>);
}

// KindOf gives this class a kind of its own, so a token is written as the JSON it stands for and
// not as a record with the members Kind, Names and Values.
QUORAX_REGISTER(game::JsonToken, game::kPackImage)
{
    QUORAX_FIELD(Kind);
    QUORAX_FIELD(Names);
    QUORAX_FIELD(Values);
    QUORAX_CONSTRUCTOR();
}
