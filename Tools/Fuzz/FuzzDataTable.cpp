// Data-table files as downloaded: the reader either refuses the bytes (InvalidDataException)
// or keeps a table whose every cell, text and key lookup reads inside the file; the guard
// pages and the address sanitizer catch a read past it.
#include "Game/Common/baseFun/DataTableReader.h"
#include "Managed/Api/Application/Application.h"
#include "Tools/Fuzz/FuzzSupport.h"
#include "Tools/Fuzz/ManagedFuzzSupport.h"

using quorax::New;
using quorax::Ref;

namespace
{
    // Text cells decode with the platform's text encoding: the platform the player's
    // bindings answer.
    int32_t PhonePlatform() { return (int32_t)MorvaEngine::RuntimePlatform::IPhonePlayer; }
}

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::StartEngine(fuzz::kStartManagedRuntime, (*argv)[0]);
    QuoraxAddInternalCall("MorvaEngine.Application::get_platform()", (const void*)&PhonePlatform);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Ref<quorax::Array<uint8_t>> bytes = fuzz::ManagedBytes(data, size);
    const Ref<game::DataTableReader> table =
        fuzz::Managed([&] { return New<game::DataTableReader>(bytes, Ref<System::String>(QUORAX_STR("fuzz"))); });
    if (table.Get() == nullptr)
        return 0;
    if ((size_t)table->get_RowCount() > size || (size_t)table->get_ColumnCount() * 4 > size)
        fuzz::Fail("a table kept more rows or columns than its bytes can hold");
    const int32_t rows = table->get_RowCount() < 64 ? table->get_RowCount() : 64;
    const int32_t columns = table->get_ColumnCount() < 64 ? table->get_ColumnCount() : 64;
    for (int32_t row = -1; row <= rows; ++row)
        for (int32_t column = -1; column <= columns; ++column)
        {
            const int32_t key = table->ReadCellInt(row, column);
            table->ReadCellFloat(row, column);
            const Ref<System::String> text = table->ReadCellText(row, column);
            table->FindRowByKey(key);
            table->FindRowByTextKey(text);
        }
    return 0;
}
