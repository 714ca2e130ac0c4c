// GfxDeviceMetal: the clear drawn inside an open pass.

#include <string.h>

#include "Platform/Metal/MetalStandIn.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/ConstantBlockRing.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalDeviceContext.h"
#include "Runtime/GfxDevice/metal/MetalScratchBuffer.h"
#include "Runtime/GfxDevice/metal/MetalStateCaches.h"
#include "Runtime/GfxDevice/metal/RenderSurfaceMetal.h"

namespace
{
    // Both stages are compiled from this one text, each picking its own entry point. The layout is
    // tied to DrawClearQuad: Globals_Type is eight float4 columns, 128 bytes, filled from its 32
    // floats and bound at buffer 0, and attributes 0 and 1 are the slots it gives the position and
    // colour channels.
    const char kClearShaderSource[] =
        "#include <metal_stdlib>\n"
        "using namespace metal;\n"
        "struct Globals_Type\n"
        "{\n"
        "    float4 hlslcc_mtx4x4morva_ObjectToWorld[4];\n"
        "    float4 hlslcc_mtx4x4morva_MatrixVP[4];\n"
        "};\n"
        "struct Mtl_VertexIn\n"
        "{\n"
        "    float4 POSITION0 [[ attribute(0) ]];\n"
        "    half4 COLOR0 [[ attribute(1) ]];\n"
        "};\n"
        "struct Mtl_VertexOut\n"
        "{\n"
        "    float4 mtl_Position [[ position ]];\n"
        "    half4 COLOR0 [[ user(COLOR0) ]];\n"
        "};\n"
        "vertex Mtl_VertexOut mtlClearVertexShader(constant Globals_Type& Globals [[ buffer(0) ]],\n"
        "                                          Mtl_VertexIn input [[ stage_in ]])\n"
        "{\n"
        "    Mtl_VertexOut output;\n"
        "    float4 world = Globals.hlslcc_mtx4x4morva_ObjectToWorld[0] * input.POSITION0.x;\n"
        "    world = Globals.hlslcc_mtx4x4morva_ObjectToWorld[1] * input.POSITION0.y + world;\n"
        "    world = Globals.hlslcc_mtx4x4morva_ObjectToWorld[2] * input.POSITION0.z + world;\n"
        "    world = Globals.hlslcc_mtx4x4morva_ObjectToWorld[3] * input.POSITION0.w + world;\n"
        "    float4 clip = Globals.hlslcc_mtx4x4morva_MatrixVP[0] * world.x;\n"
        "    clip = Globals.hlslcc_mtx4x4morva_MatrixVP[1] * world.y + clip;\n"
        "    clip = Globals.hlslcc_mtx4x4morva_MatrixVP[2] * world.z + clip;\n"
        "    output.mtl_Position = Globals.hlslcc_mtx4x4morva_MatrixVP[3] * world.w + clip;\n"
        "    output.COLOR0 = input.COLOR0;\n"
        "    return output;\n"
        "}\n"
        "struct Mtl_FragmentOut\n"
        "{\n"
        "    half4 SV_Target0 [[ color(0) ]];\n"
        "};\n"
        "fragment Mtl_FragmentOut mtlClearFragmentShader(Mtl_VertexOut input [[ stage_in ]])\n"
        "{\n"
        "    Mtl_FragmentOut output;\n"
        "    output.SV_Target0 = input.COLOR0;\n"
        "    return output;\n"
        "}\n";

    // One vertex of the quad: position (x, y, z, 1) and colour.
    struct ClearVertex
    {
        // Position starts at byte 0 and colour at byte 16, the offsets written into the vertex
        // declaration; the stride is 32. Moving or resizing a field means changing the declaration
        // too.
        float position[4];
        float color[4];
    };
}

// What the clear keeps between calls, owned through m_Clear. A program pointer is null until its
// stage has compiled, and DrawClearQuad uses that to see what is still to be built.
struct GfxDeviceMetal::ClearShader
{
    GpuProgramMetal* vertex = nullptr;
    GpuProgramMetal* fragment = nullptr;
    VertexDeclarationMetal* declaration = nullptr;
};

// The programs are destroyed through m_Caches, so the caches must still exist at this point; the
// declaration is deleted directly. Resetting m_Clear makes a second call do nothing and lets a
// later clear build everything anew.
void GfxDeviceMetal::DestroyClearShader()
{
    if (m_Clear == nullptr)
        return;
    if (m_Clear->vertex != nullptr)
        m_Caches->DestroyGpuProgram(m_Clear->vertex);
    if (m_Clear->fragment != nullptr)
        m_Caches->DestroyGpuProgram(m_Clear->fragment);
    delete m_Clear->declaration;
    delete m_Clear;
    m_Clear = nullptr;
}

// Clears by drawing a quad over the viewport with the current pass's encoder. Everything that can
// fail (programs, encoder, pipeline, vertex memory) is obtained before the constant ring is saved
// or the encoder is given a state, so an early return leaves both as they were and merely draws
// nothing.
void GfxDeviceMetal::DrawClearQuad(uint32_t flags, const float color[4], float depth, uint32_t stencil)
{
    if (m_Clear == nullptr)
    {
        m_Clear = new ClearShader();
        VertexChannelLayout layout = {};
        // Both channels come from stream 0; the colour follows the four position floats, hence
        // offset 16.
        layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 4};
        layout.channels[kShaderChannelColor] = ChannelInfo{0, 16, kChannelFormatFloat, 4};
        m_Clear->declaration = new VertexDeclarationMetal(layout);
    }
    // Compiled again at the next clear while it failed.
    const size_t length = sizeof(kClearShaderSource) - 1;
    for (int stage = 1; stage <= 2; ++stage)
    {
        // A reference to the pointer in m_Clear, so a compiled program is stored there and a
        // failed one leaves null. One stage can fail while the other is kept.
        GpuProgramMetal*& program = stage == 1 ? m_Clear->vertex : m_Clear->fragment;
        if (program != nullptr)
            continue;
        program = new GpuProgramMetal(m_Device);
        if (!program->CreateWithStage(stage, kClearShaderSource, length,
                                      stage == 1 ? "mtlClearVertexShader" : "mtlClearFragmentShader"))
        {
            delete program;
            program = nullptr;
            continue;
        }
        // Every channel starts without an attribute, then the two the shader reads get the
        // attribute numbers of its source.
        for (int c = 0; c < GpuProgram::kSlotCount; ++c)
            program->m_Slots[c] = -1;
        program->m_Slots[kShaderChannelVertex] = 0;
        program->m_Slots[kShaderChannelColor] = 1;
    }
    mtl::RenderCommandEncoder* encoder = GetRenderEncoder();
    if (encoder == nullptr || m_Clear->vertex == nullptr || m_Clear->fragment == nullptr)
        return;

    // The states of the clear: colour writes only when colour is cleared, depth always
    // passing and written when depth is cleared, the stencil replaced by the requested value.
    GfxBlendState blend = {};
    for (GfxBlendTarget& target : blend.targets)
        target = GfxBlendTarget{15, 1, 0, 1, 0, 0, 0};
    blend.targets[0].writeMask = (flags & kGfxClearColor) != 0 ? 15 : 0;
    const GfxDepthState depthState = {(uint8_t)((flags & kGfxClearDepth) != 0 ? 1 : 0), 8};
    GfxStencilState stencilState = {};
    stencilState.enabled = (flags & kGfxClearStencil) != 0 ? 1 : 0;
    stencilState.readMask = 255;
    stencilState.writeMask = 255;
    stencilState.frontFunc = 8;
    stencilState.backFunc = 8;
    stencilState.frontPassOp = stencilState.backPassOp = (flags & kGfxClearStencil) != 0 ? (uint8_t)mtl::kStencilReplace : (uint8_t)0;

    // FillTargetKey comes first because it describes the current targets and answers whether depth
    // and stencil are present, which the depth write below and SendDepthStencil need.
    MetalPipelineKey key;
    bool hasDepth = false, hasStencil = false;
    FillTargetKey(key, hasDepth, hasStencil);
    key.vertexProgram = m_Clear->vertex;
    key.fragmentProgram = m_Clear->fragment;
    key.vertexDeclaration = m_Clear->declaration;
    key.blendState = m_Caches->CreateBlendState(blend);
    key.channelMask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    // Stream 0 is read from buffer index 1, so this stride, firstVertexBufferIndex and the index
    // given to SetVertexBuffer have to agree.
    key.streamStrides[0] = sizeof(ClearVertex);
    key.depthWrite = hasDepth ? depthState.write : 0;
    key.firstVertexBufferIndex = 1;  // after the constant buffer
    mtl::RenderPipelineState* pipeline = m_Caches->GetRenderPipeline(key);
    if (pipeline == nullptr)
        return;

    // The quad at the requested depth: with far at 1, z = 1 - 101 x depth maps to it.
    const float z = 1.0f - 101.0f * depth;
    // In strip order these corners give two triangles that share the diagonal from (0, 1) to (1,
    // 0) and cover the unit square.
    const float corners[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    MetalAllocation vertices = {};
    ClearVertex* quad = static_cast<ClearVertex*>(m_ScratchAllocator->Allocate(sizeof(ClearVertex) * 4, &vertices, 16));
    if (quad == nullptr)
        return;
    for (int v = 0; v < 4; ++v)
    {
        quad[v] = ClearVertex{{corners[v][0], corners[v][1], z, 1.0f}, {color[0], color[1], color[2], color[3]}};
    }
    // Object to world: identity. View-projection: x and y from 0..1 to clip space, the
    // eye-space z range 1 .. -100 to reversed depth 1 .. 0.
    float matrices[32] = {};
    // Steps of 5 hit the diagonal: elements 0, 5, 10 and 15.
    for (int i = 0; i < 4; ++i)
        matrices[i * 5] = 1.0f;
    float* vp = matrices + 16;  // column major
    // Scale 2 and offset -1 take a corner's 0 to -1 and its 1 to 1, the edges of clip space.
    vp[0] = 2.0f;
    vp[5] = 2.0f;
    // Together with vp[14], clip z is (z + 100) / 101. Depth 0.25 gives z = 1 - 25.25 = -24.25 and
    // clip z = 75.75 / 101 = 0.75, so the target receives 1 - depth: 1 for the near value 0 and 0
    // for the far value 1.
    vp[10] = 1.0f / 101.0f;
    vp[12] = -1.0f;
    vp[13] = -1.0f;
    vp[14] = 100.0f / 101.0f;
    vp[15] = 1.0f;

    // The clear needs a constant layout of its own; Save here and Restore after the draw bracket
    // it, so no return may be added between them.
    m_ConstantRing->Save();
    m_ConstantRing->BeginLayout();
    m_ConstantRing->Reserve(kShaderStageVertex, sizeof(matrices), 0);
    m_ConstantRing->FinishLayout();
    if (uint8_t* memory = m_ConstantRing->GetBufferMemory(kShaderStageVertex, 0))
        memcpy(memory, matrices, sizeof(matrices));
    m_ConstantRing->BindConstantBuffer(kShaderStageVertex, 0);

    encoder->SetRenderPipelineState(pipeline);
    SendDepthStencil(encoder, m_Caches->CreateDepthState(depthState), m_Caches->CreateStencilState(stencilState), stencil,
                     hasDepth, hasStencil);
    // With culling off, the winding of the strip does not matter.
    encoder->SetCullMode(mtl::kCullNone);
    encoder->SetTriangleFillMode(mtl::kFillFill);
    encoder->SetVertexBuffer(vertices.buffer, vertices.offset, 1);
    encoder->DrawPrimitives(mtl::kPrimitiveTriangleStrip, 0, 4, 1);
    // The allocation is given up only after the draw that reads it has been recorded.
    ReleaseAllocation(vertices);
    m_ConstantRing->Restore();

    // The engine's own states go out again with the next draw.
    const int stencilRef = m_StencilRef;
    InvalidateState();
    // The engine's stencil reference is put back whatever the invalidation wrote to it.
    m_StencilRef = stencilRef;
}
