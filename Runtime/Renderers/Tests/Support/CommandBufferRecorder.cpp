/*
 * Builds the raw byte stream of a rendering command buffer by hand, one command per call. A
 * command is a 4-byte kind followed by its arguments, copied in native byte order with no length
 * field, so the order and width of the writes are the format. Kind realigns the stream before each
 * command, and the small chained writers append the payload after it. The draw methods also raise
 * the buffer's node count, which the state-setting methods and Blit leave alone. The recorder
 * releases the buffer itself unless Attach has been called.
 */
#include "Runtime/Renderers/Tests/Support/CommandBufferRecorder.h"

#include <string.h>

#include "Runtime/Core/Memory/MemoryManager.h"

CommandBufferRecorder::CommandBufferRecorder(const char* name)
    : m_Buffer(MORVA_NEW(RenderingCommandBuffer, kMemRenderer)())
{
    m_Buffer->SetName(name);
}

CommandBufferRecorder::~CommandBufferRecorder()
{
    // After Attach the recorder gives up its claim, so releasing here as well would drop a
    // reference it no longer owns.
    if (!m_Attached)
        m_Buffer->Release();
}

RenderingCommandBuffer* CommandBufferRecorder::Attach(RenderEventCommandBuffers& events, int event, uint32_t mask)
{
    // Only the first call registers the buffer. Later calls ignore their event and mask and just
    // return the same pointer.
    if (!m_Attached)
        events.AddCommandBuffer(event, m_Buffer, mask);
    m_Attached = true;
    return m_Buffer;
}

// Pads with zeros until the stream size is a multiple of alignment, which must not be zero.
// Offsets count from the start of the stream, not from a memory address: at size 6, Align(4) adds
// two bytes.
void CommandBufferRecorder::Align(size_t alignment)
{
    dynamic_array<uint8_t>& stream = m_Buffer->GetStream();
    while (stream.size() % alignment != 0)
        stream.push_back(0);
}

CommandBufferRecorder& CommandBufferRecorder::Bytes(const void* data, size_t size)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i)
        m_Buffer->GetStream().push_back(bytes[i]);
    return *this;
}

CommandBufferRecorder& CommandBufferRecorder::Kind(uint32_t kind)
{
    // The previous command may have ended on an odd size. A Blit starting at offset 0 takes 4 + 12
    // + 12 + 4 + 2 = 34 bytes, so the next kind lands at 36.
    Align(4);
    return Bytes(&kind, 4);
}

CommandBufferRecorder& CommandBufferRecorder::Word(int32_t value) { return Bytes(&value, 4); }
CommandBufferRecorder& CommandBufferRecorder::Float(float value) { return Bytes(&value, 4); }
CommandBufferRecorder& CommandBufferRecorder::Byte(uint8_t value) { return Bytes(&value, 1); }
CommandBufferRecorder& CommandBufferRecorder::Target(const CommandTargetRef& target) { return Bytes(&target, 12); }

CommandBufferRecorder& CommandBufferRecorder::Align8()
{
    Align(8);
    return *this;
}

CommandTargetRef CommandBufferRecorder::TextureRef(const Texture* texture)
{
    // A null texture is recorded as instance ID 0.
    return CommandTargetRef{texture != nullptr ? texture->GetInstanceID() : 0, 0, -1};
}

void CommandBufferRecorder::DrawRenderer(int32_t renderer, int32_t material, int16_t subMesh, uint16_t pass)
{
    Kind(kRenderCommandDrawRenderer).Word(renderer).Word(material);
    // Packs pass into the high half and subMesh into the low half. The uint16_t cast stops a
    // negative subMesh from sign-extending over the pass: pass 2 with subMesh -1 gives 0x0002FFFF.
    Word((int32_t)(((uint32_t)pass << 16) | (uint16_t)subMesh));
    m_Buffer->SetNodeCount(m_Buffer->GetNodeCount() + 1);
}

void CommandBufferRecorder::DrawMesh(const Matrix4x4f& matrix, int32_t mesh, int32_t material, int16_t subMesh,
                                     int16_t pass, int32_t block)
{
    Kind(kRenderCommandDrawMesh).Bytes(matrix.GetPtr(), 64).Word(mesh).Word(material);
    // The two 16-bit values together fill one word, which keeps block on a 4-byte boundary.
    Bytes(&subMesh, 2).Bytes(&pass, 2).Word(block);
    m_Buffer->SetNodeCount(m_Buffer->GetNodeCount() + 1);
}

void CommandBufferRecorder::DrawMeshInstanced(int32_t mesh, int32_t material, int16_t subMesh, int16_t pass,
                                              int32_t block)
{
    Kind(kRenderCommandDrawMeshInstanced).Word(mesh).Word(material).Bytes(&subMesh, 2).Bytes(&pass, 2).Word(block);
    m_Buffer->SetNodeCount(m_Buffer->GetNodeCount() + 1);
}

void CommandBufferRecorder::DrawMeshInstancedIndirect(int32_t mesh, int32_t material, int16_t subMesh, int16_t pass,
                                                      int32_t arguments, int32_t argumentsOffset, int32_t block)
{
    Kind(kRenderCommandDrawMeshInstancedIndirect).Word(mesh).Word(material).Bytes(&subMesh, 2).Bytes(&pass, 2);
    Word(arguments).Word(argumentsOffset).Word(block);
    m_Buffer->SetNodeCount(m_Buffer->GetNodeCount() + 1);
}

void CommandBufferRecorder::SetRenderTarget(const CommandTargetRef& target, int mip, int face, int slice)
{
    Kind(kRenderCommandSetRenderTarget).Target(target).Word(mip).Word(face).Word(slice);
}

void CommandBufferRecorder::SetRenderTargetMulti(int32_t count, const CommandTargetRef* colors, int colorCount,
                                                 const CommandTargetRef& depth, int mip, int face, int slice)
{
    CommandTargetRef all[8];
    // The stream has eight color slots, so colors past the eighth are dropped. The recorded count
    // is a separate argument and is not derived from colorCount.
    for (int i = 0; i < colorCount && i < 8; ++i)
        all[i] = colors[i];
    Kind(kRenderCommandSetRenderTargetMulti).Word(count);
    // Colors are stored by field, not by target: eight instance IDs, then eight types, then eight
    // name IDs, 96 bytes in all. Depth follows as one whole 12-byte reference.
    for (const CommandTargetRef& ref : all)
        Word(ref.m_InstanceID);
    for (const CommandTargetRef& ref : all)
        Word(ref.m_Type);
    for (const CommandTargetRef& ref : all)
        Word(ref.m_NameID);
    Target(depth).Word(mip).Word(face).Word(slice);
}

void CommandBufferRecorder::SetViewport(float x, float y, float width, float height)
{
    Kind(kRenderCommandSetViewport).Float(x).Float(y).Float(width).Float(height);
}

void CommandBufferRecorder::Blit(const CommandTargetRef& source, const CommandTargetRef& destination,
                                 int32_t material, int16_t pass)
{
    Kind(kRenderCommandBlit).Target(source).Target(destination).Word(material).Bytes(&pass, 2);
}

void CommandBufferRecorder::GetTemporaryRT(int32_t nameID, const RenderTextureDesc& desc, int filterMode, bool stereo)
{
    // The descriptor is copied as raw memory, so a change in its size would shift the filter mode
    // and stereo flag behind it. The assertion turns that into a build error.
    static_assert(sizeof(RenderTextureDesc) == 40);
    Kind(kRenderCommandGetTemporaryRT).Word(nameID).Bytes(&desc, sizeof(desc)).Word(filterMode).Byte(stereo ? 1 : 0);
}

void CommandBufferRecorder::SetGlobalFloat(int32_t nameID, float value)
{
    Kind(kRenderCommandSetGlobalFloat).Word(nameID).Float(value);
}

void CommandBufferRecorder::SetGlobalVector(int32_t nameID, const float (&value)[4])
{
    Kind(kRenderCommandSetGlobalVector).Word(nameID).Bytes(value, 16);
}

void CommandBufferRecorder::SetGlobalMatrix(int32_t nameID, const Matrix4x4f& value)
{
    Kind(kRenderCommandSetGlobalMatrix).Word(nameID).Bytes(value.GetPtr(), 64);
}

void CommandBufferRecorder::SetGlobalTexture(int32_t nameID, int32_t texture, int32_t builtinType, int32_t tempName)
{
    Kind(kRenderCommandSetGlobalTexture).Word(nameID).Word(texture).Word(builtinType).Word(tempName);
}

void CommandBufferRecorder::SetGlobalFloatArray(int32_t nameID, const float* values, int count)
{
    // The element count precedes the data, making the payload length recoverable: three values
    // write 12 bytes, zero values write none. A negative count would become a huge size in the
    // cast.
    Kind(kRenderCommandSetGlobalFloatArray).Word(nameID).Word(count).Bytes(values, (size_t)count * 4);
}

void CommandBufferRecorder::SetViewProjectionMatrices(const Matrix4x4f& projection, const Matrix4x4f& view,
                                                      bool hasProjection, bool hasView)
{
    // Both matrices are written even when their flags are false, so the flags stay at fixed
    // offsets 132 and 133 from the kind.
    Kind(kRenderCommandSetViewProjectionMatrices).Bytes(projection.GetPtr(), 64).Bytes(view.GetPtr(), 64);
    Byte(hasProjection ? 1 : 0).Byte(hasView ? 1 : 0);
}

void CommandBufferRecorder::SetShadowSamplingMode(const CommandTargetRef& shadowMap, int32_t mode)
{
    Kind(kRenderCommandSetShadowSamplingMode).Target(shadowMap).Word(mode);
}

void CommandBufferRecorder::SetGlobalDepthBias(float bias, float slopeBias)
{
    Kind(kRenderCommandSetGlobalDepthBias).Float(bias).Float(slopeBias);
}

void CommandBufferRecorder::SetShaderKeyword(int32_t index, bool enable)
{
    Kind(kRenderCommandSetShaderKeyword).Word(index).Byte(enable ? 1 : 0);
}

void CommandBufferRecorder::IssuePluginEvent(void (*callback)(int), int32_t eventID)
{
    // The callback pointer is placed on an 8-byte stream offset. A kind at offset 0 is followed by
    // four padding bytes, while one at offset 4 needs none, so the command's length depends on
    // where it starts.
    Kind(kRenderCommandIssuePluginEvent).Align8().Bytes(&callback, sizeof(callback)).Word(eventID);
}

void CommandBufferRecorder::Marker(bool begin)
{
    const uint64_t payload = 0;
    // Begin and end markers share one layout, with an 8-byte zero payload aligned like the plugin
    // callback.
    Kind(begin ? kRenderCommandBeginMarker : kRenderCommandEndMarker).Align8().Bytes(&payload, 8);
}
