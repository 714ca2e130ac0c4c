#pragma once
// [SECTION] Resource images: a serialized file's side files ("resG", "res", "resS") in
// memory. A ResourceImage holds one side file's bytes; a ResourceImageGroup one image
// (or null) per kind. The persistent manager loads the "resG" and "res" images of a file
// that has them and hands the group to SerializedFile::InitializeRead, which then owns
// them; "resS" is never loaded into memory. A plain binary read of the file's objects
// attaches the group to its reader (CachedReader::GetResourceImage).

#include <stdint.h>

enum ResourceImageKind : int
{
    kResourceImageResG = 0,  // "resG"
    kResourceImageRes = 1,   // "res"
    kResourceImageResS = 2,  // "resS"
    kResourceImageKindCount = 3,
};

// The side-file extension of a kind ("resG", "res", "resS"); "" outside the kinds.
const char* GetResourceImageExtension(int kind);

class ResourceImage
{
public:
    // Reads the whole file into a buffer of the file's length (label Resource, 16-byte
    // aligned). A failed read logs "Resource image couldn't be loaded completely" and keeps
    // the buffer, zero where the file supplied nothing.
    explicit ResourceImage(const char* path);
    ~ResourceImage();
    ResourceImage(const ResourceImage&) = delete;
    ResourceImage& operator=(const ResourceImage&) = delete;

    const uint8_t* GetData() const { return m_Data; }
    uint32_t GetSize() const { return m_Size; }

private:
    uint8_t* m_Data;
    uint32_t m_Size;
};

// In the order "resG", "res", "resS"; null where there is no image.
struct ResourceImageGroup
{
    ResourceImage* images[kResourceImageKindCount] = {};
};
