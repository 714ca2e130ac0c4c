#pragma once
// Internal calls of MorvaEngine.Texture2D: creation from script, pixel access, read-back from
// the current render target, encoding, loading PNG and JPEG bytes and atlas packing.
//
// The pixel calls (GetPixelBilinear, SetPixels, Apply, ReadPixels, EncodeToPNG, EncodeToJPG)
// first require a readable texture: otherwise they raise MorvaEngine.MorvaException naming
// the texture, before the engine is touched. Colours, rectangles and texel sizes come as
// pointers to the managed structs, laid out as the engine's.
#include <stdint.h>

#include "Runtime/Scripting/Bindings/BindingConventions.h"

struct ColorRGBAf;
struct Rectf;

namespace Texture2DBindings
{
    // Invalid parameters delete the new texture and raise; no object is left behind.
    void Internal_Create(ScriptingObjectPtr mono, int32_t width, int32_t height, int32_t format, ScriptingBool mipmap,
                         ScriptingBool linear, void* nativeTex);
    // The engine's built-in white texture; null before graphics start-up made it.
    ScriptingObjectPtr get_whiteTexture();
    void INTERNAL_CALL_GetPixelBilinear(ScriptingObjectPtr self, float u, float v, ColorRGBAf* value);
    // As many colours as the array holds (a null array: none).
    void SetPixels(ScriptingObjectPtr self, int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight, ScriptingArrayPtr colors,
                   int32_t miplevel);
    // No readable rule: loading replaces the pixels. A texture now in a DXT format asks for a
    // compressed result.
    ScriptingBool LoadImage(ScriptingObjectPtr self, ScriptingArrayPtr data, ScriptingBool markNonReadable);
    void Apply(ScriptingObjectPtr self, ScriptingBool updateMipmaps, ScriptingBool makeNoLongerReadable);
    // One rectangle per texture; null and destroyed entries get an empty one, unreadable ones
    // are logged and left out the same way. Null when packing fails.
    ScriptingArrayPtr PackTextures(ScriptingObjectPtr self, ScriptingArrayPtr textures, int32_t padding, int32_t maximumAtlasSize,
                                   ScriptingBool makeNoLongerReadable);
    // The rectangle's size is truncated to whole pixels; the rows are flipped when the device
    // reads back upside down.
    void INTERNAL_CALL_ReadPixels(ScriptingObjectPtr self, const Rectf* source, int32_t destX, int32_t destY,
                                  ScriptingBool recalculateMipMaps);
    // A new byte[] with the encoded image, null when encoding fails.
    ScriptingArrayPtr EncodeToPNG(ScriptingObjectPtr self);
    // Quality is clamped to 0..100.
    ScriptingArrayPtr EncodeToJPG(ScriptingObjectPtr self, int32_t quality);
}
