#pragma once
// Writing one member of the online services' JSON documents: the writer takes fields by
// reference but only reads them.

#include "Runtime/Objects/Serialize/JsonWriteTransfer.h"

namespace MorvaEngine
{
namespace Connect
{
    template<class T, class Writer = JsonWriteTransfer>
    inline void PutJsonMember(Writer& writer, const T& value, const char* name)
    {
        writer.Transfer(const_cast<T&>(value), name);
    }
}
}
