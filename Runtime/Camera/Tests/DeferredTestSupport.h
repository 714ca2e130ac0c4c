/*
 * Turns a stream of device calls into a list of draws that tests can compare. The state setters
 * keep a copy of what was bound last and pass the call on to the base recorder. When a draw
 * arrives, Note joins that copy with the current global built-ins and appends one entry, so state
 * has to be set before its draw and later changes do not touch earlier entries. The mesh helpers
 * fill the built-in light volumes with boxes of different index counts, so the text of an entry
 * tells which volume was drawn.
 */
#pragma once
// The deferred paths' recording device: each quad or mesh draw noted with the raster, depth,
// stencil and blend state set before it and the fade, shadow and reflection-box built-ins.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/Shadows/ShadowMaps.h"
#include "Runtime/Core/Managers/BuiltinResourceManager.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"
#include "Runtime/Shaders/Base/ShaderKeywords.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Tests/ParsedShaderTestSupport.h"

namespace cameratest
{
    // One draw as the device saw it, with the state set before it.
    struct DeferredDraw
    {
        std::string what;  // "quad" or "mesh <index count>"
        GfxRasterState raster;
        GfxDepthState depth;
        GfxStencilState stencil;
        int stencilRef;
        uint8_t colorMask;
        BuiltinVector lightmapFade, lightShadowData, boxMin, boxMax;
        bool shadowKeyword;
    };

    class DeferredStateDevice : public ParsedShaderTest::ProgramDeviceOver<RecordingGfxDevice>
    {
    public:
        void SetRasterState(const DeviceRasterState* state) override
        {
            // The description is copied by value, so an entry does not depend on the device state
            // object living on. A null state is noted as a value-initialised one.
            m_Raster = state != nullptr ? state->sourceState : GfxRasterState{};
            RecordingGfxDevice::SetRasterState(state);
        }
        void SetDepthState(const DeviceDepthState* state) override
        {
            m_Depth = state != nullptr ? state->sourceState : GfxDepthState{};
            RecordingGfxDevice::SetDepthState(state);
        }
        void SetStencilState(const DeviceStencilState* state, int ref) override
        {
            m_Stencil = state != nullptr ? state->sourceState : GfxStencilState{};
            // The reference comes as its own argument, not as part of the state, so two draws may
            // share a stencil state and differ here.
            m_Ref = ref;
            RecordingGfxDevice::SetStencilState(state, ref);
        }
        void SetBlendState(const DeviceBlendState* state) override
        {
            // Just the first target's write mask is kept. A null state counts as 15, all four
            // channels, which is also the starting value.
            m_ColorMask = state != nullptr ? state->sourceState.targets[0].writeMask : 15;
            RecordingGfxDevice::SetBlendState(state);
        }
        void ImmediateEnd() override
        {
            Note("quad");
            // The flag is up while the base class ends the quad, so a DrawBuffers call made from
            // in there is not noted a second time as a mesh.
            m_InQuad = true;
            RecordingGfxDevice::ImmediateEnd();
            m_InQuad = false;
        }
        void DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                         const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration,
                         uint32_t channels) override
        {
            // The range count is tested before ranges[0] is read. A draw with several ranges gives
            // one entry, named after the first range's index count.
            if (!m_InQuad && rangeCount > 0)
                Note("mesh " + std::to_string(ranges[0].indexCount));
            RecordingGfxDevice::DrawBuffers(indexBuffer, streams, streamCount, ranges, rangeCount, declaration, channels);
        }

        std::vector<DeferredDraw> draws;
        int GetStencilRef() const { return m_Ref; }
        const GfxStencilState& GetStencil() const { return m_Stencil; }

    private:
        void Note(const std::string& what)
        {
            const BuiltinShaderParamValues& b = GetBuiltinParamValues();
            const ShaderPassContext* context = GetGlobalShaderState();
            // The values are matched to the struct's fields by position, so the order here must
            // follow the declaration. The box minimum comes from the slot two past
            // kShaderVecSpecCube0HDR and the maximum from the slot one past it. Without a global
            // context the keyword reads as off.
            draws.push_back(DeferredDraw{what, m_Raster, m_Depth, m_Stencil, m_Ref, m_ColorMask, b.vectors[44], b.vectors[51],
                                 b.vectors[kShaderVecSpecCube0HDR + 2], b.vectors[kShaderVecSpecCube0HDR + 1],
                                 context != nullptr && context->keywords.IsEnabled(kShadowKeywordDepth)});
        }

        GfxRasterState m_Raster = {};
        GfxDepthState m_Depth = {};
        GfxStencilState m_Stencil = {};
        int m_Ref = 0;
        uint8_t m_ColorMask = 15;
        bool m_InQuad = false;
    };


    // A closed mesh of count triangles (each a corner fan of a box).
    inline std::vector<int32_t> DeferredTestTriangles(int count)
    {
        // Six faces of two triangles each, 36 indices. A count of 12 uses the table once, 6 stops
        // after 18 indices, and more than 12 would start again from the beginning.
        static const int32_t kBox[36] = {0, 2, 3, 3, 1, 0, 4, 5, 7, 7, 6, 4, 0, 1, 5, 5, 4, 0,
                                         2, 6, 7, 7, 3, 2, 0, 4, 6, 6, 2, 0, 1, 3, 7, 7, 5, 1};
        std::vector<int32_t> out;
        for (int i = 0; i < count * 3; ++i)
            out.push_back(kBox[i % 36]);
        return out;
    }

    // The built-in light volume rows' meshes, told apart by their triangle counts (10, 11,
    // 6 and 12); owned gets their instance IDs.
    inline void MakeLightVolumeMeshes(std::vector<InstanceID>& owned)
    {
        BuiltinResourceManager* resources = GetBuiltinResourceManager();
        ASSERT_NE(resources, nullptr);
        resources->InitializeResources();
        std::vector<Vector3f> corners;
        // The bits of i choose the signs of x, y and z, so corner 5 (binary 101) is (1, -1, 1).
        // The index table relies on this numbering.
        for (int i = 0; i < 8; ++i)
            corners.push_back(Vector3f((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f));
        const std::pair<const char*, int> rows[] = {
            {"icosahedron.fbx", 10}, {"icosphere.fbx", 11}, {"pyramid.fbx", 6}, {"Cube.fbx", 12}};
        for (const auto& row : rows)
        {
            // The mesh is created under the instance ID that the resource manager gives for this
            // name, so a lookup of the built-in resource arrives at this mesh.
            Mesh* mesh = static_cast<Mesh*>(Object::CreateInstanceOfType(
                ::TypeOf<Mesh>(), resources->GetResourceInstanceID(::TypeOf<Mesh>(), row.first), kMemBaseObject,
                kCreateObjectDefault));
            // The ID is stored before the ASSERT below can leave the function, so the caller can
            // still clean up a mesh whose triangles were refused.
            owned.push_back(mesh->GetInstanceID());
            mesh->SetVertices(corners.data(), (int)corners.size());
            // Three indices per triangle make these draws read "mesh 30", "mesh 33", "mesh 18" and
            // "mesh 36".
            const std::vector<int32_t> indices = DeferredTestTriangles(row.second);
            ASSERT_TRUE(mesh->SetTriangles(indices.data(), (int)indices.size(), 0, true));
        }
    }
}
