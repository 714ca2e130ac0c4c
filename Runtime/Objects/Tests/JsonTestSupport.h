#pragma once
// Test support for the JSON transfers: text of a field or of a whole value, and reads of
// one field or of the whole text.

#include <gtest/gtest.h>

#include <string>

#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Objects/Serialize/JsonReadTransfer.h"
#include "Runtime/Objects/Serialize/JsonWriteTransfer.h"

namespace jsontest
{
    inline std::string Output(const JsonWriteTransfer& transfer, uint32_t options = JsonWriteTransfer::kOutputCompact)
    {
        core::string text(kMemTempAlloc);
        transfer.OutputToString(text, options);
        return std::string(text.c_str(), text.size());
    }

    // {"<name>": <value>} as the writer renders it.
    template<class T>
    std::string WriteField(T& value, const char* name = "v", int metaFlags = 0, uint32_t flags = 0,
                           void* userData = nullptr)
    {
        JsonWriteTransfer transfer(flags);
        transfer.SetUserData(userData);
        transfer.Transfer(value, name, metaFlags);
        return Output(transfer);
    }

    // The value's own form as the whole document.
    template<class T>
    std::string WriteRoot(T& value, uint32_t flags = 0, void* userData = nullptr)
    {
        JsonWriteTransfer transfer(flags);
        transfer.SetUserData(userData);
        transfer.TransferRoot(value);
        return Output(transfer);
    }

    // Reads member name of the root object into value; answers the found flag.
    template<class T>
    bool ReadField(const std::string& text, T& value, const char* name = "v", int metaFlags = 0, uint32_t flags = 0,
                   void* userData = nullptr)
    {
        JsonReadTransfer transfer(text.c_str(), flags);
        transfer.SetUserData(userData);
        transfer.Transfer(value, name, metaFlags);
        return transfer.LastFieldFound();
    }

    template<class T>
    void ReadRoot(const std::string& text, T& value, uint32_t flags = 0, void* userData = nullptr)
    {
        JsonReadTransfer transfer(text.c_str(), flags);
        transfer.SetUserData(userData);
        transfer.TransferRoot(value);
    }

    // Float identity for round trips: equal bits, or both NaN (the text keeps no payload).
    inline bool SameFloat(float a, float b)
    {
        return a != a ? b != b : __builtin_memcmp(&a, &b, sizeof(float)) == 0;
    }
}
