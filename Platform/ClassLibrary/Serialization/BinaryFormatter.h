#pragma once
// [SECTION] System.Runtime.Serialization.Formatters.Binary.BinaryFormatter: object graphs to
// and from a stream, over the registered fields. SerializationException is what it raises.
//   - What it writes: strings, arrays, boxed values and objects of classes whose every class
//     up to System.Object is registered [Serializable] (QUORAX_SERIALIZABLE), value types
//     likewise. A class's fields are its own and its bases' instance fields, base first,
//     without statics, literals and QUORAX_NOT_SERIALIZED ones (those read back as zero).
//     Objects are made without a constructor. Every object is written once: shared
//     references and cycles read back as one object. Pointer fields are refused.
//   - Stream: "MBF" and a version byte, the payload's length (int32), then the payload: the
//     type table (each type by image, namespace and name, or by its declaring, element or
//     generic definition and arguments, earlier in the table; classes and value types with
//     their field names and kinds, compared with the reader's class), the object table (type,
//     array and string lengths, string units), the root's id and the objects' field values.
//     Little-endian; a reference is an int32 id, 0 for null.
//   - Deserialize reads the header and exactly the payload, so the stream is left just after
//     the graph. A stream that ends early, names an unknown or unserializable type, holds ids
//     or lengths out of range, a reference of the wrong class or bytes left over raises
//     SerializationException; nothing is read past the payload or the stream's end.
//   BinaryFormatter f;  f.Serialize(stream, graph);  stream->set_Position(0);
//   Ref<Object> copy = f.Deserialize(stream);

#include "Platform/Quorax/Quorax.h"

namespace System::IO
{
    class Stream;
}

namespace System::Runtime::Serialization
{
    class SerializationException : public SystemException
    {
        QUORAX_CLASS(SerializationException, "System.Runtime.Serialization", "SerializationException", SystemException)

    public:
        SerializationException();  // "Serialization error."
        explicit SerializationException(quorax::Ref<String> message);
        SerializationException(quorax::Ref<String> message, quorax::Ref<Exception> innerException);
    };
}

namespace System::Runtime::Serialization::Formatters::Binary
{
    class BinaryFormatter final : public Object
    {
        QUORAX_CLASS(BinaryFormatter, "System.Runtime.Serialization.Formatters.Binary", "BinaryFormatter", Object)

    public:
        BinaryFormatter() {}

        // ArgumentNullException for a null stream; a null graph reads back as null.
        void Serialize(quorax::Ref<IO::Stream> serializationStream, quorax::Ref<Object> graph);
        quorax::Ref<Object> Deserialize(quorax::Ref<IO::Stream> serializationStream);
    };
}
