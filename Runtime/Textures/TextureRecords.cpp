#include "Runtime/Textures/TextureRecords.h"

namespace
{
    const size_t kPixelAlignment = 32;
}

void FreeTexturePixelData(TexturePixelData& pixels)
{
    MORVA_FREE(kMemTexture, pixels.data);
    pixels.data = nullptr;
    pixels.size = 0;
}

uint8_t* AllocateTexturePixels(uint32_t size)
{
    return static_cast<uint8_t*>(MORVA_MALLOC_ALIGNED(kMemTexture, size, kPixelAlignment));
}
