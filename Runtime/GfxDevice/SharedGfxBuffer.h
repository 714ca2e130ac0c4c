#pragma once
// [SECTION] SharedGfxBuffer: one device buffer shared by reference count between the main
// thread that fills it and the render thread that draws from it (canvas batches, skinned
// vertices); the last holder deletes the buffer through the device.
//
//   SharedGfxBuffer* shared = MORVA_NEW(SharedGfxBuffer, kMemRenderer)(buffer, size);
//   shared->Retain();   // a drawer's reference
//   shared->Release();  // each holder once

#include <stdint.h>

#include "Runtime/Core/Threads/ThreadSharedObject.h"

class GfxBuffer;

class SharedGfxBuffer : public ThreadSharedObject
{
public:
    SharedGfxBuffer(GfxBuffer* buffer, uint64_t size);
    ~SharedGfxBuffer() override;
    GfxBuffer* GetBuffer() const { return m_Buffer; }
    uint64_t GetSize() const { return m_Size; }

private:
    GfxBuffer* m_Buffer;
    uint64_t m_Size;
};
