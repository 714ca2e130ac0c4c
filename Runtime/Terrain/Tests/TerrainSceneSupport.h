#pragma once
// What the terrain pixel tests and the frame scenario draw: a solid layer texture and flat
// terrain data of one layer, 17 x 17 samples at scale 2 (32 world units a side).

#include <string.h>

#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Terrain/Data/TerrainData.h"
#include "Runtime/Textures/Image/ImageView.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"

namespace terrainscene
{
    // Every pixel of every mip level in that colour (not uploaded); false when a level is not
    // writable.
    inline bool FillTexture(Texture2D& texture, const uint8_t color[4])
    {
        for (int mip = 0; mip < texture.GetMipmapCount(); ++mip)
        {
            ImageView image;
            if (!texture.GetWritableImage(image, 0, mip))
                return false;
            for (int y = 0; y < image.GetHeight(); ++y)
                for (int x = 0; x < image.GetWidth(); ++x)
                    memcpy(image.GetRowPtr(y) + 4 * x, color, 4);
        }
        return true;
    }

    // A 4 x 4 RGBA32 texture with mips of one colour (not uploaded); null on failure.
    inline Texture2D* MakeSolidTexture(const uint8_t color[4])
    {
        Texture2D* texture = static_cast<Texture2D*>(
            Object::CreateInstanceOfType(TypeOf<Texture2D>(), kInstanceIDNone, kMemTexture, kCreateObjectDefault));
        texture->Reset();
        if (!texture->InitTexture(4, 4, kTexFormatRGBA32, Texture2D::kMipChain, 1, -1, 0) || !FillTexture(*texture, color))
        {
            DeleteObjectInternal(texture);
            return nullptr;
        }
        return texture;
    }

    // Flat data of one layer drawing layerTexture once across it (not awoken).
    inline TerrainData* MakeFlatData(Texture2D* layerTexture)
    {
        TerrainData* data = static_cast<TerrainData*>(
            Object::CreateInstanceOfType(TypeOf<TerrainData>(), kInstanceIDNone, kMemTerrain, kCreateObjectDefault));
        data->Reset();
        Heightmap& map = data->GetHeightmap();
        map.SetStoredSize(17, 17, 0);
        map.SetScale(Vector3f(2, 1, 2));
        map.GetHeightsForWriting().resize(17 * 17, 0, true);
        map.CheckConsistency();
        SplatPrototype layer;
        layer.texture = PPtr<Texture2D>(layerTexture);
        layer.tileSize = Vector2f(32, 32);
        data->GetSplatDatabase().GetSplatPrototypes().push_back(layer);
        return data;
    }
}
