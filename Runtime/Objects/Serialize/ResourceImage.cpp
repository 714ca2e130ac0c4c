/*
 * Loads one side file into a zero-padded memory buffer that the object owns from construction to
 * destruction.
 */
#include "Runtime/Objects/Serialize/ResourceImage.h"

#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/FileOperations.h"

const char* GetResourceImageExtension(int kind)
{
    switch (kind)
    {
        case kResourceImageResG: return "resG";
        case kResourceImageRes: return "res";
        case kResourceImageResS: return "resS";
        default: return "";
    }
}

ResourceImage::ResourceImage(const char* path) : m_Data(nullptr), m_Size(0)
{
    // The early return for an oversized file leaves the pointer null and the size 0, so the
    // destructor has nothing to free.
    const core::string absolute = PathToAbsolutePath(path);
    const uint64_t length = GetFileLength(absolute.c_str());
    // The size is 32 bits wide: a longer side file cannot be held.
    if (length > UINT32_MAX)
    {
        ErrorString("Resource image couldn't be loaded completely");
        return;
    }
    m_Size = (uint32_t)length;
    if (m_Size == 0)
        return;
    m_Data = static_cast<uint8_t*>(AllocateOrAbort(m_Size, 16, kMemResource, __FILE__, __LINE__));
    FileAccessor file;
    uint64_t read = 0;
    // The tests run in order, so a failed open leaves read at 0 and the whole buffer is zeroed
    // below. With a size of 100 and 60 bytes read, bytes 60 to 99 are zeroed.
    const bool ok = file.Open(absolute.c_str(), kFileOpenRead) && file.ReadAt(0, m_Size, m_Data, &read) && read == m_Size;
    file.Close();
    if (!ok)
    {
        // Readers of the image see zeros where the file supplied nothing.
        if (read < m_Size)
            memset(m_Data + read, 0, (size_t)(m_Size - read));
        ErrorString("Resource image couldn't be loaded completely");
    }
}

ResourceImage::~ResourceImage()
{
    // The label has to be the one used for the allocation.
    if (m_Data != nullptr)
        FreeWithLabel(m_Data, kMemResource);
}
