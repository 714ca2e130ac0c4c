#include "Runtime/GfxDevice/SharedGfxBuffer.h"

#include "Runtime/GfxDevice/GfxDevice.h"

SharedGfxBuffer::SharedGfxBuffer(GfxBuffer* buffer, uint64_t size) : ThreadSharedObject(kMemRenderer), m_Buffer(buffer), m_Size(size)
{
}

SharedGfxBuffer::~SharedGfxBuffer()
{
    if (m_Buffer != nullptr && IsGraphicsDeviceCreated())
        GetGraphicsDevice().DeleteBuffer(m_Buffer);
}
