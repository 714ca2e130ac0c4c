#pragma once
// [SECTION] The JSON object mapping of the message records, over the metadata registry and
// rapidjson (through RapidJson.h only). A record's JSON members are its registered public
// instance fields, base class first, each in declaration order, named as the field.
//   Writing: compact; members holding their type's default (0, false, null) are left out;
//   arrays write every element; a field of a reference type writes the value's own class.
//   Reading: unknown members are ignored, missing ones keep what the parameterless
//   constructor set; JSON null makes a reference null. A value that does not fit its field
//   (a string for a number, a fraction or an out-of-range number for an integer, null for a
//   value type), malformed text, nesting deeper than 64 and fields of types the mapping
//   does not carry raise PackJsonException, whose message names the member but never holds
//   the text itself.
// Carried: bool, the integer types, float and double ("R" text), char (a one-unit string),
// enums (their number), strings, dates (the "o" text; the zero date is the default),
// one-dimensional arrays, List<T> and the game's GrowableList<T> of these, and records. A member of type object is
// written by its value's class and read as a boxed bool, int32, int64 or double, a string,
// or a JsonToken tree for an object or an array.

#include "Game/GameImages.h"

namespace game
{
    class PackJsonException : public System::Exception
    {
        QUORAX_CLASS(PackJsonException, "", "PackJsonException", System::Exception)

    public:
        explicit PackJsonException(Ref<System::String> message) : System::Exception(message) {}
    };

    // An object or array read into a member of type object; written back as the same JSON.
    class JsonToken : public System::Object
    {
        QUORAX_CLASS(JsonToken, "", "JsonToken", System::Object)

    public:
        static constexpr int32_t kObject = 0;
        static constexpr int32_t kArray = 1;
        Ref<System::String> ToString() override;  // its JSON

        int32_t Kind;
        Ref<Array<Ref<System::String>>> Names;    // an object's member names
        Ref<Array<Ref<System::Object>>> Values;
    };

    namespace packjson
    {
        Ref<System::String> Write(Ref<System::Object> value);  // null gives "null"
        // A new value of klass (a record or an array class) read from the text; null for the
        // JSON null literal.
        QuoraxObject* Read(Ref<System::String> text, const QuoraxClass* klass);

        // A new T read from the text; null (and no log) when it does not read.
        template<class T>
        Ref<T> ReadOrNull(Ref<System::String> text)
        {
            try
            {
                return Ref<T>::FromObject(Read(text, ClassOf<T>()));
            }
            catch (const QuoraxExceptionWrapper&)
            {
                return Ref<T>();
            }
        }
    }
}
