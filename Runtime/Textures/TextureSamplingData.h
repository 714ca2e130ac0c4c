#pragma once
// [SECTION] TextureSamplingData: what a shader needs to sample a texture that is bound by ID
// rather than through its object (light cookies, shadow maps, the attenuation texture):
// the ID, dimension and extra value, the texel and pixel sizes and the decode values.
//
//   TextureSamplingData cookie;
//   cookie.Fill(texture, true);                     // the stored ID and GPU size
//   sheet.SetTextureDescription(name, &description); // via ToDescription
//
// Plain data; filled on the main thread, read anywhere.

#include <stdint.h>

class Texture;
struct TextureDescription;

struct TextureSamplingData
{
    int32_t textureID;    // 0: no texture
    int32_t dimension;    // TextureDimension
    int32_t extraValue;   // the texture's second kind value (0 for ordinary textures)
    float texelSizeX;     // 1 / width
    float texelSizeY;     // 1 / height
    int32_t width;
    int32_t height;
    float decodeValues[4];

    // useStoredID: the ID stored in the texture and its GPU size; otherwise the ID its
    // virtual getter answers and its data size. Null: cleared.
    void Fill(const Texture* texture, bool useStoredID);
    // Everything zero, the decode values those of a plain texture.
    void Clear();
    // The form the property sheets take.
    void ToDescription(TextureDescription& out) const;
};
