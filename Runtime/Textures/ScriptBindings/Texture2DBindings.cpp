#include "Runtime/Textures/ScriptBindings/Texture2DBindings.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Scripting/ManagedClassLookup.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/ImageLoading.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TexturePacker.h"

namespace
{
    Texture2D& Texture2DOf(ScriptingObjectPtr self) { return *ScriptingObjectToNative<Texture2D>(self); }

    // The receiver of a pixel call: it must still hold its pixels for scripts.
    Texture2D& Readable(ScriptingObjectPtr self)
    {
        Texture2D& texture = Texture2DOf(self);
        if (!texture.IsReadable())
            RaiseMorvaException("Texture '%s' is not readable, the texture memory can not be accessed from scripts. You can make the "
                                "texture readable in the Texture Import Settings.",
                                texture.GetName());
        return texture;
    }

    ScriptingArrayPtr Encode(ScriptingObjectPtr self, int kind, int quality)
    {
        Texture2D& texture = Readable(self);
        dynamic_array<uint8_t> bytes(kMemDefault);
        if (!texture.EncodeTo(bytes, kind, quality))
            return nullptr;
        return ScriptingByteArrayNew(bytes.data(), bytes.size());
    }
}

namespace Texture2DBindings
{
    void Internal_Create(ScriptingObjectPtr mono, int32_t width, int32_t height, int32_t format, ScriptingBool mipmap,
                         ScriptingBool linear, void* nativeTex)
    {
        Object* object = Object::CreateInstanceOfType(::TypeOf<Texture2D>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault);
        if (object == nullptr)
            return;
        Texture2D* texture = static_cast<Texture2D*>(object);
        texture->Reset();
        const uint32_t options = ScriptingBoolToNative(mipmap) ? (uint32_t)Texture2D::kMipChain : 0u;
        if (!texture->InitTexture(width, height, format, options, 1, -1, reinterpret_cast<intptr_t>(nativeTex)))
        {
            DeleteObjectInternal(texture);
            RaiseMorvaException("Failed to create texture because of invalid parameters.");
        }
        texture->SetStoredColorSpace(ScriptingBoolToNative(linear) ? 0 : 1);
        CompleteObjectCreatedFromScript(mono, *texture);
    }

    ScriptingObjectPtr get_whiteTexture()
    {
        Texture2D* white = GetBuiltinWhiteTexture();
        return white != nullptr ? GetOrCreateManagedWrapper(white) : nullptr;
    }

    void INTERNAL_CALL_GetPixelBilinear(ScriptingObjectPtr self, float u, float v, ColorRGBAf* value)
    {
        *value = Readable(self).GetPixelBilinear(0, u, v);
    }

    void SetPixels(ScriptingObjectPtr self, int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight, ScriptingArrayPtr colors,
                   int32_t miplevel)
    {
        Texture2D& texture = Readable(self);
        const int32_t count = ScriptingArrayClampCount(colors, ScriptingArrayLength(colors), sizeof(ColorRGBAf));
        const ColorRGBAf* pixels = count > 0 ? static_cast<const ColorRGBAf*>(ScriptingArrayElementAddress(colors, sizeof(ColorRGBAf), 0))
                                             : nullptr;
        texture.SetPixels(x, y, blockWidth, blockHeight, count, pixels, miplevel, 0);
    }

    ScriptingBool LoadImage(ScriptingObjectPtr self, ScriptingArrayPtr data, ScriptingBool markNonReadable)
    {
        Texture2D& texture = Texture2DOf(self);
        const int format = texture.GetActiveFormat();
        const uint32_t options = format >= kTexFormatDXT1 && format <= kTexFormatDXT5 ? (uint32_t)kLoadImageCompress : 0u;
        const int32_t size = ScriptingArrayLength(data);
        const uint8_t* bytes = size > 0 ? static_cast<const uint8_t*>(ScriptingArrayElementAddress(data, 1, 0)) : nullptr;
        return ScriptingBoolFromNative(::LoadImage(texture, bytes, (size_t)size, options, ScriptingBoolToNative(markNonReadable)));
    }

    void Apply(ScriptingObjectPtr self, ScriptingBool updateMipmaps, ScriptingBool makeNoLongerReadable)
    {
        Readable(self).Apply(ScriptingBoolToNative(updateMipmaps), ScriptingBoolToNative(makeNoLongerReadable));
    }

    ScriptingArrayPtr PackTextures(ScriptingObjectPtr self, ScriptingArrayPtr textures, int32_t padding, int32_t maximumAtlasSize,
                                   ScriptingBool makeNoLongerReadable)
    {
        Texture2D& atlas = Texture2DOf(self);
        const int32_t count = ScriptingArrayLength(textures);
        dynamic_array<Texture2D*> entries(kMemTempAlloc);
        entries.resize_without_fill((size_t)count);
        for (int32_t i = 0; i < count; ++i)
        {
            Texture2D* texture = ScriptingOptionalObjectToNative<Texture2D>(ScriptingArrayGetElement(textures, i));
            if (texture != nullptr && !texture->IsReadable())
            {
                ErrorString("Texture atlas needs textures to have Readable flag set!");
                texture = nullptr;
            }
            entries[i] = texture;
        }
        ScriptingArrayPtr rects = ScriptingArrayNew(GetCoreManagedClassLookup()->rect, sizeof(Rectf), count);
        if (rects == nullptr)
            return nullptr;
        Rectf* out = static_cast<Rectf*>(ScriptingArrayElementAddress(rects, sizeof(Rectf), 0));
        if (!TexturePacker::PackTextures(atlas, maximumAtlasSize, count, entries.data(), out, padding, true,
                                         ScriptingBoolToNative(makeNoLongerReadable)))
            return nullptr;
        return rects;
    }

    void INTERNAL_CALL_ReadPixels(ScriptingObjectPtr self, const Rectf* source, int32_t destX, int32_t destY,
                                  ScriptingBool recalculateMipMaps)
    {
        Texture2D& texture = Readable(self);
        uint32_t flags = GetGraphicsCaps().readbackNeedsFlip ? Texture2D::kReadPixelsFlip : 0;
        if (ScriptingBoolToNative(recalculateMipMaps))
            flags |= Texture2D::kReadPixelsRebuildMips;
        texture.ReadPixels(0, (int)source->x, (int)source->y, (int)source->width, (int)source->height, destX, destY, flags);
    }

    ScriptingArrayPtr EncodeToPNG(ScriptingObjectPtr self) { return Encode(self, 0, 0); }

    ScriptingArrayPtr EncodeToJPG(ScriptingObjectPtr self, int32_t quality)
    {
        return Encode(self, 1, quality < 0 ? 0 : quality > 100 ? 100 : quality);
    }
}
