// Instanced drawing on Mesa: 1000 quads of render nodes through a GLSL program with an
// instancing block match the same quads drawn one node at a time, and the exact cells.
#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/Drawing/InstancedDrawing.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/InstancingProps.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesTestSupport.h"
#include "Runtime/GfxDevice/opengles/Tests/Support/PixelTestGLES.h"
#include "Runtime/Mesh/SharedMeshRenderingData.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"
#include "Runtime/Textures/Image/ImageView.h"
#include "Runtime/Textures/TextureFormat.h"

namespace instanced_drawing_gles_tests
{

namespace
{
    // gl_InstanceID restarts at 0 in every draw, so the base is added to reach a later part of the
    // array: base 200 and instance 3 read matrix 203. The 250 matrices take 250 * 64 = 16000
    // bytes, which fits the 16384 that ES 3.0 guarantees for a uniform block.
    const char* kInstancedShader =
        "#version 300 es\n"
        "layout(std140) uniform MorvaDrawCallInfo { float morva_BaseInstanceID; };\n"
        "layout(std140) uniform MorvaInstancingProps { mat4 morva_ObjectToWorldArray[250]; };\n"
        "#ifdef VERTEX\n"
        "in vec4 in_POSITION0;\n"
        "void main() {\n"
        "    int instance = int(morva_BaseInstanceID) + gl_InstanceID;\n"
        "    gl_Position = morva_ObjectToWorldArray[instance] * in_POSITION0;\n"
        "}\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "out vec4 fragColor;\n"
        "void main() { fragColor = vec4(1.0, 0.5, 0.0, 1.0); }\n"
        "#endif\n";

    // 32 cells of 4 pixels. Being a power of two, it keeps the node positions exact in float.
    const int kSize = 128;
    const int kCells = 32;  // 4-pixel cells; the quads cover 3 x 3 pixels of each
    // Fills 31 rows of 32 cells and 8 cells of the last row, leaving 24 of the 1024 empty. At 250
    // matrices to a block, it also takes at least four batches.
    const int kQuads = 1000;

    struct QuadGeometry
    {
        GfxBuffer* vertices;
        VertexDeclaration* declaration;
    };
    // At namespace scope because QuadBuffers is a plain callback with no argument to carry it.
    // SetUp fills it before any draw.
    QuadGeometry s_Quad;

    // Answers every node with the same quad, whatever its mesh handle, so nodes with different
    // handles still draw the same shape.
    bool QuadBuffers(const RenderNode&, uint32_t, int, MeshBuffers& buffers, DrawBuffersRange& range)
    {
        // The stride is 12 bytes, three floats, and has to agree with the layout that SetUp
        // declares.
        buffers.vertexStreams[0] = VertexStreamSource{s_Quad.vertices, 3 * sizeof(float)};
        buffers.streamCount = 1;
        buffers.vertexDeclaration = s_Quad.declaration;
        // A triangle list of the quad's six vertices, with no indices involved.
        range = DrawBuffersRange{kGfxTopologyTriangles, 0, 0, 0, 0, 6, 1, 0};
        return true;
    }

    // With a true parameter everything goes through the client and its worker thread, otherwise
    // straight to the device.
    class InstancedDrawingGLES : public ::testing::TestWithParam<bool>
    {
    protected:
        void SetUp() override
        {
            // Skipping here leaves device null, and TearDown then returns at once.
            if (!holder.Start(kGLContextLevelES30, true))
                GTEST_SKIP() << "no OpenGL ES context on this machine";
            device = holder.device;
            backBuffer.Attach(*device, kSize);
            device->InvalidateState();
            device->SetRasterState(device->CreateRasterState(GfxRasterState{0, 0, 0.0f}));
            // Behind the threaded client when the parameter asks.
            target = device;
            if (GetParam())
            {
                SetRealGfxDevice(device);
                client = MORVA_NEW(GfxDeviceClient, kMemGfxDevice)(kMemGfxDevice, true, 0, 0x400000);
                client->AttachRealDevice(device, false);
                ASSERT_TRUE(client->StartWorkerThread());
                target = client;
            }
            // DrawInstancedNodes is given no device, so the current one has to be the target under
            // test. TearDown clears it before the target goes away.
            SetGfxDevice(target);

            CreateGpuProgramOutput output = {};
            // params is filled for the fixture: BindProgram binds with it and Frame builds the
            // instancing layout from it.
            output.parameters = &params;
            program = target->CreateGpuProgram(4, kInstancedShader, strlen(kInstancedShader), output);
            ASSERT_NE(program, nullptr);

            // A unit quad, two triangles.
            const float quad[18] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 1, 0};
            // 18 floats, so 72 bytes for six vertices.
            GfxBufferDesc desc = {sizeof(quad), kGfxBufferTargetVertex, 1, 0, 0};
            s_Quad.vertices = target->CreateBuffer(desc, quad, 0);
            VertexChannelLayout layout;
            // Zeroed first so that every channel other than the position is left undeclared.
            memset(&layout, 0, sizeof(layout));
            // Position: three floats at the start of stream 0, the only stream QuadBuffers
            // supplies.
            layout.channels[0] = {0, 0, kChannelFormatFloat, 3};
            s_Quad.declaration = target->GetVertexDeclaration(layout);

            // Node i covers 3 x 3 pixels of cell i.
            nodes.assign(kQuads, RenderNode{});
            for (int i = 0; i < kQuads; ++i)
            {
                RenderNode& node = nodes[(size_t)i];
                // Clip space is 2 units wide over 128 pixels, so 3 pixels are 6 / 128 = 0.046875.
                // The unit quad is scaled to that size.
                const float scale = 2.0f * 3.0f / kSize;
                node.worldMatrix = Matrix4x4f::identity;
                // The matrix is stored by columns: elements 0 and 5 are the x and y scale, 12 and
                // 13 the translation, the same order the shader's mat4 expects.
                node.worldMatrix[0] = scale;
                node.worldMatrix[5] = scale;
                // Left edge of the cell in clip space. Node 33 is in column 1 of row 1, so both
                // translations are -1 + 2 * 4 / 128 = -0.9375, which is pixel 4.
                node.worldMatrix[12] = -1.0f + 2.0f * (float)(i % kCells * 4) / kSize;
                node.worldMatrix[13] = -1.0f + 2.0f * (float)(i / kCells * 4) / kSize;
                // Nodes 0 to 499 share one mesh and can be drawn as long runs. From node 500 on,
                // the handles go 1, 2, 1, 2, so no two neighbours match.
                node.meshHandle = 1;
                // The second half alternates between two meshes of the same quad: draws of one
                // instance whose base instance points into the batch's arrays.
                if (i >= kQuads / 2)
                    node.meshHandle = 1 + (int32_t)(i % 2);
                // One reference per node in node order, so refs[i] always leads to nodes[i].
                refs.push_back(RenderNodeRef{(uint32_t)i, 0});
            }
        }
        void TearDown() override
        {
            if (device == nullptr)
                return;
            SetGfxDevice(nullptr);
            // The buffer was created through target and is deleted through it, before the client
            // is torn down.
            target->DeleteBuffer(s_Quad.vertices);
            if (program != nullptr)
                target->DestroyGpuProgram(program);
            if (client != nullptr)
            {
                // Runs what is still queued, including the deletes above, before the client is
                // freed.
                client->Finish();
                MORVA_DELETE(client, kMemGfxDevice);
                SetRealGfxDevice(nullptr);
                // This thread takes the device back from the worker, because the two calls below
                // use it directly.
                device->AcquireThreadOwnership();
            }
            backBuffer.Release(*device);
            holder.Stop();
        }

        // Binds the one program by whichever route the parameter selected. The sheet is empty in
        // both, as the shader has no material properties; its two blocks are filled by the
        // instanced drawing.
        void BindProgram()
        {
            ShaderPropertySheet empty(kMemGfxDevice);
            if (client != nullptr)
            {
                const SubProgramHead head = {&params, nullptr, program};
                const Pictrix::SubProgram* stages[kShaderStageCount] = {
                    nullptr, reinterpret_cast<const Pictrix::SubProgram*>(&head)};
                client->SetShadersMainThread(stages, &empty, nullptr);
                return;
            }
            // Without a client the parameter values have to be laid out here, into a byte block
            // that goes along with the program.
            dynamic_array<uint8_t> block(kMemGfxDevice);
            WriteSheetParameterValues(params, empty, block);
            // Three parallel arrays indexed by stage; program, parameters and values all have to
            // use slot 1.
            GpuProgram* programs[kShaderStageCount] = {nullptr, program};
            const GpuProgramParameters* parameters[kShaderStageCount] = {nullptr, &params};
            const uint8_t* values[kShaderStageCount] = {nullptr, block.data()};
            device->SetShadersThreadable(programs, parameters, values);
        }

        // Draws all nodes into a cleared target, either in one call or in a call per node, and
        // reads it back. Only the splitting into calls differs, so both results have to be the
        // same picture.
        pixel_test::Image Frame(bool oneByOne)
        {
            target->SetViewport(RectInt{0, 0, kSize, kSize});
            target->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
            BindProgram();
            // Null for the first stage, as in BindProgram, so the layout is built from the program
            // actually bound.
            const GpuProgramParameters* stages[kInstancingStageCount] = {nullptr, &params};
            InstancedPropertyLayout layout;
            layout.Build(stages);
            // The array length declared in the shader, found by reflection. It is the most
            // instances one batch can hold.
            EXPECT_EQ(layout.m_MaxInstanceCount, 250u);
            // Each single call passes the whole node array but only one reference, which picks the
            // node out by its index.
            if (oneByOne)
                for (int i = 0; i < kQuads; ++i)
                    DrawInstancedNodes(layout, nodes.data(), &refs[(size_t)i], 1, 1, QuadBuffers);
            else
                DrawInstancedNodes(layout, nodes.data(), refs.data(), kQuads, 1, QuadBuffers);
            pixel_test::Image image(kSize, kSize);
            ImageView view(kSize, kSize, kSize * 4, kTexFormatRGBA32, image.rgba.data());
            EXPECT_TRUE(target->ReadbackImage(view, 0, 0, kSize, kSize, 0, 0));
            return image;
        }

        gles_test::DeviceHolder holder;
        GfxDeviceGLES* device = nullptr;
        GfxDeviceClient* client = nullptr;
        GfxDevice* target = nullptr;
        gles_test::OffscreenBackBuffer backBuffer;
        GpuProgramParameters params;
        GpuProgram* program = nullptr;
        // Filled once in SetUp and only read while drawing. refs point into it by index, so the
        // order must not change afterwards.
        std::vector<RenderNode> nodes;
        std::vector<RenderNodeRef> refs;
    };
}

TEST_P(InstancedDrawingGLES, AThousandInstancedQuadsMatchTheSameQuadsDrawnOneByOne)
{
    // The shader's 0.5 is 127.5 in bytes and is expected to be stored as 128.
    const uint8_t orange[4] = {255, 128, 0, 255}, black[4] = {0, 0, 0, 255};
    const pixel_test::Image expected = pixel_test::Analytic(
        kSize, kSize,
        [](float x, float y) {
            // Integer division finds the cell. The point (5.5, 4.5) gives 4 / 4 * 32 + 5 / 4 = 33.
            const int cell = (int)y / 4 * kCells + (int)x / 4;
            // Within its cell, 5.5 is 1.5 from the left edge and lit, while 7.5 is 3.5 away and
            // falls in the gap. The cell limit keeps the last 24 cells black.
            return cell < kQuads && x - (float)((int)x / 4 * 4) < 3.0f && y - (float)((int)y / 4 * 4) < 3.0f;
        },
        orange, black);
    const pixel_test::Image instanced = Frame(false);
    const pixel_test::Image single = Frame(true);
    std::string message;
    EXPECT_TRUE(pixel_test::Compare(instanced, expected, 0, "instanced-quads", message)) << message;
    // The first comparison pins the instanced picture to the exact cells; this one ties the
    // one-by-one path to it, so an error in either path is seen.
    EXPECT_TRUE(pixel_test::Compare(instanced, single, 0, "instanced-vs-single", message)) << message;
}

INSTANTIATE_TEST_SUITE_P(DirectAndThreaded, InstancedDrawingGLES, ::testing::Bool());

}  // namespace instanced_drawing_gles_tests
