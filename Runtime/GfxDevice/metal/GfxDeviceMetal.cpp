#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

#include <stdint.h>

#include "Runtime/GfxDevice/GfxBackEndRecord.h"

void MetalBackEndRecreateSurfaceExtraBuffers(void* surface)
{
    GfxBackEndRecordAdd("MetalBackEndRecreateSurfaceExtraBuffers(0x%llx)", (unsigned long long)(uintptr_t)surface);
}
