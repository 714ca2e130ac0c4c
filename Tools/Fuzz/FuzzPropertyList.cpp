// XML property lists (launch options, notification payloads, the information dictionary):
// a refused text leaves the null value; a read one is walked whole, every element and key
// answering inside its container.
#include "Platform/Host/HostPropertyList.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
    size_t Walk(const host::PropertyList& value, int depth)
    {
        if (depth > 10000)
            fuzz::Fail("a tree deeper than its text");
        size_t nodes = 1;
        value.GetString();
        value.GetInteger();
        value.GetReal();
        value.GetBoolean();
        value.GetDataBytes();
        for (size_t i = 0; i < value.GetCount(); ++i)
        {
            if (value.GetType() == host::PropertyList::kDictionary)
            {
                const char* key = value.KeyAt(i);
                if (key == nullptr || value.Find(key) == nullptr)
                    fuzz::Fail("a dictionary key that does not find its value");
            }
            nodes += Walk(value.At(i), depth + 1);
        }
        if (!value.At(value.GetCount()).IsNull())
            fuzz::Fail("an element past the end");
        return nodes;
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::StartEngine(fuzz::kStartCore, (*argv)[0]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    host::PropertyList value;
    core::string error;
    if (!host::ParsePropertyList(reinterpret_cast<const char*>(data), size, value, &error))
    {
        if (!value.IsNull())
            fuzz::Fail("a refused property list left a value");
        return 0;
    }
    if (Walk(value, 0) > size + 1)
        fuzz::Fail("more values than the text has bytes");
    return 0;
}
