#pragma once
// [SECTION] Serialized pieces the texture records share: the pixel payload ("image data"
// then "m_StreamData"), the list of 2D-texture references and the update zone of custom
// render textures. GLTextureSettings and StreamingInfo carry their own Transfer
// (Texture.h, StreamingInfo.h). Each piece runs inside its record's Transfer:
//
//   transfer.Transfer(m_TextureSettings, "m_TextureSettings");
//   transfer.Transfer(m_SourceTextures, "m_SourceTextures");   // Texture2DReferenceList
//   transfer.Align();
//   TransferTexturePixelPayload(transfer, m_Pixels, m_StreamData, IsReadable(),
//                               [&](uint32_t) { ReleaseGPUImage(); });
//
// Index: [SECTION] Pixel payload, References, Update zones.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/Objects/Serialize/StreamingInfo.h"
#include "Runtime/Objects/Serialize/TransferFlags.h"

class Texture2D;

// [SECTION] Pixel payload
// The transfer option under which texture reads always make a pixel buffer (the textures
// of built-in resources stay in memory).
constexpr uint32_t kTransferKeepsTexturePixels = kBuiltinResourcesFile;

// A texture's pixel bytes: 32-byte aligned in label Texture, or absent (null).
struct TexturePixelData
{
    uint8_t* data = nullptr;
    uint32_t size = 0;
};
void FreeTexturePixelData(TexturePixelData& pixels);
// The buffer may stay absent when the texture is not readable and the transfer does not
// keep pixels.
inline bool MayLeaveTexturePixelsAbsent(bool readable, uint32_t transferFlags)
{
    return !readable && (transferFlags & kTransferKeepsTexturePixels) == 0;
}
// A buffer of size bytes (0 allowed) in the label of texture pixels.
uint8_t* AllocateTexturePixels(uint32_t size);

// "image data" (TypelessData, meta flags 0x1) then "m_StreamData". A read takes the stored
// count N (0 when a converting read finds none), calls beforeReplace(N) so the class can
// release what depends on the old pixels, frees the old buffer, makes the new one (or
// leaves it absent, see above), reads the bytes and the streaming range. The bytes named
// by the range are not read here. A beforeReplace answering bool refuses the stored bytes
// with false: they are skipped and the buffer stays absent. The buffer has extraBytes
// more than the count (unfilled).
template<class TransferFunction, class BeforeReplace>
void TransferTexturePixelPayload(TransferFunction& transfer, TexturePixelData& pixels, StreamingInfo& stream,
                                 bool readable, BeforeReplace&& beforeReplace, uint32_t extraBytes = 0)
{
    uint32_t size = pixels.size;
    transfer.TransferTypeless(&size, "image data", kHideInEditorMask);
    if constexpr (TransferFunction::IsReading())
    {
        if (!transfer.DidReadLastField())
            size = 0;
        bool accepted = true;
        if constexpr (__is_same(decltype(beforeReplace(size)), bool))
            accepted = beforeReplace(size);
        else
            beforeReplace(size);
        FreeTexturePixelData(pixels);
        if (accepted && (size != 0 || !MayLeaveTexturePixelsAbsent(readable, transfer.GetFlags())))
        {
            pixels.data = AllocateTexturePixels(size + extraBytes);
            pixels.size = size;
        }
    }
    transfer.TransferTypelessData(size, pixels.data, kHideInEditorMask);
    transfer.Transfer(stream, "m_StreamData");
}

// [SECTION] References
// A "vector" of "PPtr<Texture2D>": instance IDs in memory, 0 for none; every element is
// visited by reference remapping.
typedef dynamic_array<PPtr<Texture2D>> Texture2DReferenceList;

// [SECTION] Update zones
// One update zone of a custom render texture: 36 bytes in the binary kinds.
struct UpdateZoneInfo
{
    Vector3f updateZoneCenter = Vector3f(0.5f, 0.5f, 0.5f);
    Vector3f updateZoneSize = Vector3f(1.0f, 1.0f, 1.0f);
    float rotation = 0.0f;
    int32_t passIndex = -1;
    bool needSwap = false;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "UpdateZoneInfo"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(updateZoneCenter, "updateZoneCenter", kTransferUsingFlowMappingStyle);
        transfer.Transfer(updateZoneSize, "updateZoneSize", kTransferUsingFlowMappingStyle);
        transfer.Transfer(rotation, "rotation");
        transfer.Transfer(passIndex, "passIndex");
        transfer.Transfer(needSwap, "needSwap");
        transfer.Align();
    }
};
