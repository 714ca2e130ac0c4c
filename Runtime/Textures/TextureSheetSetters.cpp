// The property sheet's setters that take a texture object. The sheet lies below the
// textures (in the device's library), so they are defined here.
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"
#include "Runtime/Textures/Image/TextureDataUtilities.h"
#include "Runtime/Textures/Texture.h"

namespace
{
    // How the store reads a texture: the plain setters take its ID and GPU size, the GPU
    // variant the unscaled ID and the data size.
    enum TextureRead
    {
        kReadTexture,
        kReadGPUTexture,
    };

    void StoreTextureObject(ShaderPropertySheet& sheet, int valueOffset, int32_t nameID, const Texture* texture,
                            TextureRead read)
    {
        if (texture == nullptr)
        {
            sheet.StoreTextureAssignment(valueOffset, nameID, 0, 0, 0, kNoTextureTexelSize,
                                         GetTextureDecodeValues(0, 0));
            return;
        }
        const bool gpu = read == kReadGPUTexture;
        const int32_t id = gpu ? texture->GetUnscaledTextureID() : texture->GetTextureID();
        const int width = gpu ? texture->GetDataWidth() : texture->GetGPUWidth();
        const int height = gpu ? texture->GetDataHeight() : texture->GetGPUHeight();
        const Vector2f texel = texture->GetTexelSize();
        // The active colour space is the stored one only while the project is linear.
        const Vector4f hdr = GetTextureDecodeValues(texture->GetUsageMode(), texture->GetActiveColorSpace());
        sheet.StoreTextureAssignment(valueOffset, nameID, id, texture->GetDimension(), texture->GetUpdateCount(),
                                     Vector4f(texel.x, texel.y, (float)width, (float)height), hdr);
    }
}

void ShaderPropertySheet::SetTexture(int32_t nameID, const Texture* texture)
{
    StoreTextureObject(*this, FindOrAddTexture(nameID), nameID, texture, kReadTexture);
}

void ShaderPropertySheet::SetTextureWithScaleOffset(int32_t nameID, const Texture* texture, const Vector2f& scale,
                                                    const Vector2f& offset)
{
    StoreTextureObject(*this, FindOrAddTexture(nameID), nameID, texture, kReadTexture);
    SetTextureScaleOffset(nameID, scale, offset);
}

void ShaderPropertySheet::SetGPUTextureWithScaleOffset(int32_t nameID, const Texture* texture, const Vector2f& scale,
                                                       const Vector2f& offset)
{
    StoreTextureObject(*this, FindOrAddTexture(nameID), nameID, texture, kReadGPUTexture);
    SetTextureScaleOffset(nameID, scale, offset);
}
