#include "Runtime/Textures/TextureSamplingData.h"

#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"
#include "Runtime/Textures/Image/TextureDataUtilities.h"
#include "Runtime/Textures/Texture.h"

void TextureSamplingData::Clear()
{
    textureID = 0;
    dimension = 0;
    extraValue = 0;
    texelSizeX = texelSizeY = 0.0f;
    width = height = 0;
    const Vector4f decode = GetTextureDecodeValues(0, 0);
    decodeValues[0] = decode.x;
    decodeValues[1] = decode.y;
    decodeValues[2] = decode.z;
    decodeValues[3] = decode.w;
}

void TextureSamplingData::Fill(const Texture* texture, bool useStoredID)
{
    Clear();
    if (texture == nullptr)
        return;
    textureID = useStoredID ? texture->GetTextureID() : texture->GetUnscaledTextureID();
    dimension = texture->GetDimension();
    extraValue = texture->GetUpdateCount();
    const Vector2f texel = texture->GetTexelSize();
    texelSizeX = texel.x;
    texelSizeY = texel.y;
    width = useStoredID ? texture->GetGPUWidth() : texture->GetDataWidth();
    height = useStoredID ? texture->GetGPUHeight() : texture->GetDataHeight();
    // The texture's own colour space counts only in a linear project.
    const Vector4f decode = GetTextureDecodeValues(texture->GetUsageMode(), texture->GetActiveColorSpace());
    decodeValues[0] = decode.x;
    decodeValues[1] = decode.y;
    decodeValues[2] = decode.z;
    decodeValues[3] = decode.w;
}

void TextureSamplingData::ToDescription(TextureDescription& out) const
{
    out.textureID = textureID;
    out.dimension = dimension;
    out.extraValue = extraValue;
    out.texelSize = Vector4f(texelSizeX, texelSizeY, (float)width, (float)height);
    out.hdrDecode = Vector4f(decodeValues[0], decodeValues[1], decodeValues[2], decodeValues[3]);
}
