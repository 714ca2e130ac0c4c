// The JSON read transfer: the input as a JSON text read into the record of every kind of
// field (FuzzRecord.h), as the whole document, as its member "record" and in place. The
// record written back out must read again.
#include <vector>

#include "Runtime/Objects/Serialize/JsonReadTransfer.h"
#include "Runtime/Objects/Serialize/JsonWriteTransfer.h"
#include "Tools/Fuzz/FuzzRecord.h"
#include "Tools/Fuzz/FuzzSupport.h"

using fuzz::Record;

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::StartEngine(fuzz::kStartObjectModel, (*argv)[0]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<char> text(data, data + size);
    text.push_back(0);

    Record record;
    {
        JsonReadTransfer transfer(text.data());
        transfer.TransferRoot(record);
    }
    Record member;
    {
        JsonReadTransfer transfer(text.data());
        transfer.Transfer(member, "record");
    }
    // In place: strings decoded inside the text itself.
    Record inPlace;
    {
        JsonReadTransfer transfer(text.data(), true, kNoTransferFlags, kMemTempAlloc);
        transfer.TransferRoot(inPlace);
    }

    // What was read writes out as a document that reads again.
    JsonWriteTransfer writer;
    writer.TransferRoot(record);
    core::string written(kMemTempAlloc);
    writer.OutputToString(written, JsonWriteTransfer::kOutputCompact);
    Record again;
    JsonReadTransfer reader(written.c_str());
    reader.TransferRoot(again);
    if (again.i32 != record.i32 || again.text.size() != record.text.size() || again.leaves.size() != record.leaves.size() ||
        again.numbers.size() != record.numbers.size())
        fuzz::Fail("a record written as JSON did not read back");
    fuzz::ReleaseFreedShadow();
    return 0;
}
