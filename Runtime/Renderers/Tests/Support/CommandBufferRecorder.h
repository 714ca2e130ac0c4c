#pragma once
// Test infrastructure: writes command records into a RenderingCommandBuffer in the
// executor's layout (kinds at 4-byte boundaries, the 8-byte payloads of kinds 10 and 30-32),
// counts the nodes of node-producing commands, registers shared objects and attaches
// buffers with masks. The engine itself records nothing.
//
//   CommandBufferRecorder rec("Test");
//   rec.SetGlobalFloat(name, 2.0f);
//   rec.Attach(events, kCameraEventBeforeSkybox, 0xFFFFFFFF);   // hands the buffer over

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Renderers/RenderingCommandBuffer.h"
#include "Runtime/Textures/RenderTexture.h"

class CommandBufferRecorder
{
public:
    explicit CommandBufferRecorder(const char* name);
    // Releases the buffer unless it was attached.
    ~CommandBufferRecorder();
    CommandBufferRecorder(const CommandBufferRecorder&) = delete;
    CommandBufferRecorder& operator=(const CommandBufferRecorder&) = delete;

    RenderingCommandBuffer& Buffer() { return *m_Buffer; }
    // The buffer goes into the event's list; the recorder keeps a pointer to it only.
    RenderingCommandBuffer* Attach(RenderEventCommandBuffers& events, int event, uint32_t mask);

    // Raw writing, for malformed records: a kind word, then fields.
    CommandBufferRecorder& Kind(uint32_t kind);
    CommandBufferRecorder& Word(int32_t value);
    CommandBufferRecorder& Float(float value);
    CommandBufferRecorder& Byte(uint8_t value);
    CommandBufferRecorder& Bytes(const void* data, size_t size);
    CommandBufferRecorder& Align8();
    CommandBufferRecorder& Target(const CommandTargetRef& target);

    static CommandTargetRef TextureRef(const Texture* texture);
    static CommandTargetRef BuiltinRef(int type) { return CommandTargetRef{0, type, -1}; }
    static CommandTargetRef TempRef(int32_t nameID) { return CommandTargetRef{0, 0, nameID}; }

    // The commands, fields as the executor reads them.
    void DrawRenderer(int32_t renderer, int32_t material, int16_t subMesh, uint16_t pass);
    // block: a shared-object index, -1 for none.
    void DrawMesh(const Matrix4x4f& matrix, int32_t mesh, int32_t material, int16_t subMesh, int16_t pass,
                  int32_t block = -1);
    void DrawMeshInstanced(int32_t mesh, int32_t material, int16_t subMesh, int16_t pass, int32_t block);
    void DrawMeshInstancedIndirect(int32_t mesh, int32_t material, int16_t subMesh, int16_t pass, int32_t arguments,
                                   int32_t argumentsOffset, int32_t block = -1);
    void SetRenderTarget(const CommandTargetRef& target, int mip = 0, int face = -1, int slice = 0);
    // Colour targets from the list (at most 8 written; count as given).
    void SetRenderTargetMulti(int32_t count, const CommandTargetRef* colors, int colorCount,
                              const CommandTargetRef& depth, int mip = 0, int face = -1, int slice = 0);
    void SetViewport(float x, float y, float width, float height);
    void Blit(const CommandTargetRef& source, const CommandTargetRef& destination, int32_t material, int16_t pass);
    // stereo: the usage word follows the device's stereo mode.
    void GetTemporaryRT(int32_t nameID, const RenderTextureDesc& desc, int filterMode = 1, bool stereo = false);
    void SetGlobalFloat(int32_t nameID, float value);
    void SetGlobalVector(int32_t nameID, const float (&value)[4]);
    void SetGlobalMatrix(int32_t nameID, const Matrix4x4f& value);
    void SetGlobalTexture(int32_t nameID, int32_t texture, int32_t builtinType, int32_t tempName);
    void SetGlobalFloatArray(int32_t nameID, const float* values, int count);
    void SetViewProjectionMatrices(const Matrix4x4f& projection, const Matrix4x4f& view, bool hasProjection,
                                   bool hasView);
    void SetShadowSamplingMode(const CommandTargetRef& shadowMap, int32_t mode);
    void SetGlobalDepthBias(float bias, float slopeBias);
    void SetShaderKeyword(int32_t index, bool enable);
    void IssuePluginEvent(void (*callback)(int), int32_t eventID);
    void Marker(bool begin);

private:
    void Align(size_t alignment);

    RenderingCommandBuffer* m_Buffer;
    bool m_Attached = false;
};
