// The text data reader on arbitrary bytes: key-value lines, comma-separated records and plain
// lines (with and without skipping control bytes) over the same buffer. Each reader must
// reach the end, moving on with every call.
#include "Game/UI/TextDataReader.h"
#include "Tools/Fuzz/FuzzSupport.h"
#include "Tools/Fuzz/ManagedFuzzSupport.h"

using quorax::New;
using quorax::Ref;

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::StartEngine(fuzz::kStartManagedRuntime, (*argv)[0]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Ref<quorax::Array<uint8_t>> bytes = fuzz::ManagedBytes(data, size);
    fuzz::Managed([&] { New<game::TextDataReader>(bytes)->ReadKeyValues(); });

    Ref<game::TextDataReader> rows = New<game::TextDataReader>(bytes);
    for (size_t calls = 0;; ++calls)
    {
        if (calls > size + 1)
            fuzz::Fail("the record reader did not reach the end");
        if (rows->ReadCsvRow().Get() == nullptr)
            break;
    }
    for (bool skip : { true, false })
    {
        Ref<game::TextDataReader> lines = New<game::TextDataReader>(bytes);
        for (size_t calls = 0;; ++calls)
        {
            if (calls > size + 1)
                fuzz::Fail("the line reader did not reach the end");
            if (lines->ReadLine(skip).Get() == nullptr)
                break;
        }
    }
    return 0;
}
