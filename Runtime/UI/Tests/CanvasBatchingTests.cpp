// Canvas batching on the recording device, with the job chain run inline, on one worker and
// on eight (the same results): overlap depths and the sort, sub-batch splits, shader properties, buffer reuse
// and the fill job's vertex layout, colours and index rebasing.
#include <gtest/gtest.h>

#include <algorithm>

#include <math.h>
#include <string.h>

#include <vector>

#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"
#include "Runtime/UI/Canvas/CanvasBatchData.h"
#include "Runtime/UI/Canvas/CanvasBatchGeometry.h"
#include "Runtime/UI/Canvas/CanvasBatching.h"
#include "Runtime/UI/Canvas/CanvasUpdate.h"
#include "Runtime/UI/Tests/UITestSupport.h"

namespace canvas_batching_tests
{

namespace
{
    // An aggregate, so tests can write left, bottom, right, top and texture in braces and leave
    // the material out.
    struct Element
    {
        float x0, y0, x1, y1;
        int texture;
        int material = -1;  // -1: the fixture's first material
    };

    // The worker count the chain runs with: 0 inline (no job system), else that many workers.
    class CanvasBatchingTest : public uitest::CanvasFixture, public ::testing::WithParamInterface<int>
    {
    protected:
        // Brings the process-wide job system to the worker count under test. A running system is
        // stopped if the count differs or if the inline case needs none.
        void SetUp() override
        {
            CanvasFixture::SetUp();
            m_WasRunning = GetJobQueue() != nullptr;
            if (m_WasRunning && (GetParam() == 0 || GetJobQueueThreadCount() != GetParam()))
                ShutdownJobSystem();
            if (GetParam() > 0)
                InitializeJobSystem(GetParam());
            // Confirms the state each test depends on: no queue for parameter 0, otherwise exactly
            // the requested number of threads. Without it, a test could pass under the wrong
            // setup.
            ASSERT_EQ(GetJobQueue() != nullptr ? GetJobQueueThreadCount() : 0, GetParam());
            // Only the instance IDs are kept; the batching tests need live IDs to tell materials
            // apart, not the materials' contents.
            m_Materials[0] = MakeUIObject("MaterialA")->GetInstanceID();
            m_Materials[1] = MakeUIObject("MaterialB")->GetInstanceID();
        }
        void TearDown() override
        {
            // Batch data goes first, then each instruction's geometry is detached, and only then
            // are the meshes behind that geometry deleted.
            UI::ClearBatchData(m_Data);
            for (UI::UIInstruction& instruction : m_Instructions)
                UI::UIInstructionList::SetGeometry(instruction, nullptr);
            for (Mesh* mesh : m_Meshes)
                DeleteObjectInternal(mesh);
            // The parameterised system is stopped before the earlier one is restored, because both
            // are the same global queue. It comes back with the default worker count.
            if (GetParam() > 0)
                ShutdownJobSystem();
            if (m_WasRunning)
                InitializeJobSystem();
            CanvasFixture::TearDown();
        }

        // A quad mesh of vertexCount vertices (a multiple of 4) spanning the unit square.
        Mesh* MakeQuads(int vertexCount, const ColorRGBA32* colors = nullptr)
        {
            Mesh* mesh = NewMesh();
            m_Meshes.push_back(mesh);
            std::vector<Vector3f> points((size_t)vertexCount);
            std::vector<int32_t> indices;
            // The quads lie on top of one another in the same unit square; what matters is the
            // vertex count. Each four vertices bring six indices, so 1000 vertices mean 1500
            // indices.
            for (int q = 0; q < vertexCount / 4; ++q)
            {
                points[q * 4 + 0] = Vector3f(0, 0, 0);
                points[q * 4 + 1] = Vector3f(0, 1, 0);
                points[q * 4 + 2] = Vector3f(1, 1, 0);
                points[q * 4 + 3] = Vector3f(1, 0, 0);
                const int32_t quad[6] = {0, 1, 2, 2, 3, 0};
                // Offsets the pattern to the quad's own vertices: for q = 1 it gives 4, 5, 6, 6,
                // 7, 4.
                for (int32_t i : quad)
                    indices.push_back(q * 4 + i);
            }
            mesh->SetVertices(points.data(), (uint32_t)vertexCount);
            if (colors != nullptr)
                mesh->SetColors32(colors, (uint32_t)vertexCount);
            EXPECT_TRUE(mesh->SetTriangles(indices.data(), (uint32_t)indices.size(), 0, true));
            return mesh;
        }

        // The mesh exposes its shared data as const, but SetGeometry takes a mutable pointer.
        static SharedMeshData* DataOf(Mesh& mesh) { return const_cast<SharedMeshData*>(&mesh.GetSharedMeshData()); }

        // An instruction drawing mesh scaled onto the element's rectangle.
        UI::UIInstruction& Add(const Element& e, Mesh* mesh = nullptr)
        {
            // Elements without a mesh of their own share the first one made, so a test that calls
            // MakeQuads beforehand also sets the default.
            if (mesh == nullptr)
                mesh = m_Meshes.empty() ? MakeQuads(4) : m_Meshes[0];
            // The reference returned at the end points into this vector, and growth would
            // invalidate it. Tests that keep one across a later Add reserve enough room first.
            m_Instructions.emplace_back();
            UI::UIInstruction& in = m_Instructions.back();
            // Only -1 selects the default; 0 is passed on as a material ID.
            in.materials[0] = e.material == -1 ? m_Materials[0] : e.material;
            const SharedMeshData& data = *DataOf(*mesh);
            in.subMeshes[0] = data.m_SubMeshes[0];
            in.subMeshCount = 1;
            in.textureID = e.texture;
            UI::UIInstructionList::SetGeometry(in, DataOf(*mesh));
            in.matrix.SetIdentity();
            // The diagonal holds the size and the last column the lower corner. For {50, 50, 60,
            // 60} the scale is 10 and the offset 50, so mesh x 0 lands at 50 and mesh x 1 at 60.
            in.matrix.Get(0, 0) = e.x1 - e.x0;
            in.matrix.Get(1, 1) = e.y1 - e.y0;
            in.matrix.Get(0, 3) = e.x0;
            in.matrix.Get(1, 3) = e.y0;
            in.localBounds = MinMaxAABB(Vector3f(0, 0, 0), Vector3f(1, 1, 0));
            // Must follow the matrix and local bounds, since the canvas bounds come from both. A
            // test that changes either afterwards has to call it again.
            UI::UpdateCanvasBounds(in);
            return in;
        }

        void Build(bool screenSpace = true, float alpha = 1, int flags = 0)
        {
            // The totals include instructions that will turn out invisible, so they can exceed
            // what is drawn.
            uint32_t vertices = 0, indices = 0;
            for (const UI::UIInstruction& in : m_Instructions)
            {
                for (int k = 0; k < in.subMeshCount; ++k)
                {
                    vertices += in.subMeshes[k].vertexCount;
                    indices += in.subMeshes[k].indexCount;
                }
            }
            UI::BatchBuildInputs inputs = {m_Instructions.data(), (int)m_Instructions.size(), vertices, indices,
                                           screenSpace, 0.1f, 1, flags, alpha};
            UI::BuildBatches(m_Data, inputs);
            // The batches are waited for first, then the geometry written for the device. Tests
            // may read batches and buffer bytes only after both waits.
            SyncFence(m_Data.batchFence);
            GetGraphicsDevice().SyncGeometryJob(m_Data.geometryFence);
            // Clearing the fence marks the geometry job as dealt with, so a further Build in the
            // same test does not start with an old one.
            m_Data.geometryFence = 0;
        }

        int SubTexture(int sub) const
        {
            // Yields -1 if the sheet has no main texture, a value that differs from the texture
            // IDs used in these tests.
            const TexturePropertyValue* value = m_Data.subBatches[sub].sheet->FindTextureValue(PropertyNameToIndex("_MainTex"));
            return value != nullptr ? value->textureID : -1;
        }
        // The canvas-space position of vertex v in the filled buffer.
        Vector3f VertexPosition(uint32_t v) const
        {
            // Reads what the recording device received, so the check covers the uploaded result
            // and not just the batch records. Position takes the first 12 bytes of a vertex.
            const std::vector<uint8_t>& bytes = *m_Device.GetBufferBytes(m_Data.vertexBuffer->GetBuffer());
            Vector3f p;
            memcpy(&p, bytes.data() + (size_t)v * m_Data.vertexStride, 12);
            return p;
        }
        ColorRGBA32 VertexColor(uint32_t v) const
        {
            const std::vector<uint8_t>& bytes = *m_Device.GetBufferBytes(m_Data.vertexBuffer->GetBuffer());
            ColorRGBA32 c;
            // Colour directly follows position only while no normals are written; with a normal
            // channel it would start at byte 24 instead of 12.
            memcpy(&c, bytes.data() + (size_t)v * m_Data.vertexStride + 12, 4);
            return c;
        }

        bool m_WasRunning = false;  // the job system ran before the test
        InstanceID m_Materials[2] = {};
        std::vector<Mesh*> m_Meshes;
        std::vector<UI::UIInstruction> m_Instructions;
        UI::CanvasBatchData m_Data;
    };

    TEST_P(CanvasBatchingTest, NonOverlappingSameTextureMergesAcrossOthers)
    {
        m_Instructions.reserve(3);
        Add({0, 0, 10, 10, 1});     // A
        Add({50, 50, 60, 60, 2});   // B, apart
        Add({5, 5, 15, 15, 1});     // C over A, same state
        // C overlaps A but shares its texture and material, so it stays at depth 0 with the
        // others. Sorting by texture then puts A and C together, 8 vertices, ahead of B.
        Build();
        ASSERT_EQ(m_Data.batches.size(), 1u);
        EXPECT_EQ(m_Data.batches[0].subBatchCount, 2);
        ASSERT_EQ(m_Data.subBatchesInUse, 2);
        EXPECT_EQ(SubTexture(0), 1);
        EXPECT_EQ(m_Data.subBatches[0].range.vertexCount, 8u);
        EXPECT_EQ(SubTexture(1), 2);
        EXPECT_EQ(m_Data.subBatches[1].range.baseVertex, 8u);
        EXPECT_EQ(VertexPosition(0).x, 0);  // A, then C, then B
        EXPECT_EQ(VertexPosition(4).x, 5);
        EXPECT_EQ(VertexPosition(8).x, 50);
    }

    TEST_P(CanvasBatchingTest, OverlapWithAnotherTextureDrawsAfter)
    {
        m_Instructions.reserve(3);
        Add({0, 0, 10, 10, 1});
        Add({50, 50, 60, 60, 2});
        Add({5, 5, 15, 15, 3});  // C on its own texture over A: depth 1
        Build();
        // A and B stay at depth 0 and take vertices 0 to 7. C is one deeper, so its first vertex
        // is number 8.
        ASSERT_EQ(m_Data.subBatchesInUse, 3);
        EXPECT_EQ(SubTexture(0), 1);
        EXPECT_EQ(SubTexture(1), 2);
        EXPECT_EQ(SubTexture(2), 3);
        EXPECT_EQ(VertexPosition(8).x, 5);
    }

    // Enough elements that the depth grid's cells shrink to where they crowd: the draw order
    // is the one the depth rule gives when every earlier element is compared with every later
    // one (an element goes one above the deepest it overlaps, when one of those deepest has
    // another texture), then sorted by depth, texture and order.
    TEST_P(CanvasBatchingTest, CrowdedElementsDrawInTheOrderOfTheDepthRule)
    {
        const int kElements = 1200;
        std::vector<Element> elements;
        // A fixed seed gives the same layout on each run and for each worker count, so a failure
        // can be repeated.
        uint32_t seed = 12345;
        auto next = [&seed](int range) {
            seed = seed * 1664525u + 1013904223u;
            // The low bits of such a generator repeat after short cycles, so the lowest eight are
            // dropped before the remainder is taken.
            return (int)((seed >> 8) % (uint32_t)range);
        };
        for (int i = 0; i < kElements; ++i)
        {
            // Distinct left edges name the elements in the filled buffer.
            const float x0 = (float)next(900) + (float)i / (float)kElements, y0 = (float)next(900);
            // Sizes run from 3 to 42 and textures from 1 to 3, small enough to spread out yet
            // dense enough to stack.
            const float w = (float)(3 + next(40)), h = (float)(3 + next(40));
            elements.push_back(Element{x0, y0, x0 + w, y0 + h, 1 + next(3)});
        }
        m_Instructions.reserve((size_t)kElements);
        for (const Element& e : elements)
            Add(e);
        Build();

        std::vector<int> depth((size_t)kElements, 0);
        // Strict comparisons: rectangles that merely share an edge do not overlap.
        auto overlaps = [](const Element& a, const Element& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; };
        for (int i = 0; i < kElements; ++i)
        {
            // Stays -1 if nothing earlier overlaps, which puts the element at depth 0.
            int top = -1;
            for (int j = 0; j < i; ++j)
                if (overlaps(elements[(size_t)j], elements[(size_t)i]))
                    top = std::max(top, depth[(size_t)j]);
            // Needs a second walk, because the deepest overlapped level is known only after the
            // first. Materials are not compared since the elements here share one.
            bool above = false;
            for (int j = 0; j < i && top >= 0; ++j)
                if (depth[(size_t)j] == top && overlaps(elements[(size_t)j], elements[(size_t)i]) &&
                    elements[(size_t)j].texture != elements[(size_t)i].texture)
                    above = true;
            // Suppose the deepest overlapped level is 2. An element with texture 1 stays at 2 if
            // everything it overlaps there has texture 1, and moves to 3 if one of them has
            // texture 3.
            depth[(size_t)i] = top < 0 ? 0 : top + (above ? 1 : 0);
        }
        std::vector<int> order((size_t)kElements);
        for (int i = 0; i < kElements; ++i)
            order[(size_t)i] = i;
        // Comparing indices last makes the order total, so std::sort, which does not keep equal
        // items in place, still has just one possible result.
        std::sort(order.begin(), order.end(), [&](int a, int b) {
            if (depth[(size_t)a] != depth[(size_t)b])
                return depth[(size_t)a] < depth[(size_t)b];
            if (elements[(size_t)a].texture != elements[(size_t)b].texture)
                return elements[(size_t)a].texture < elements[(size_t)b].texture;
            return a < b;
        });
        ASSERT_GT(*std::max_element(depth.begin(), depth.end()), 2);  // the layout does stack
        // Vertex 0 of each quad is at mesh x 0, so scaling drops out and its canvas x is exactly
        // the element's left edge. That allows an exact comparison, with four vertices per
        // element.
        for (int k = 0; k < kElements; ++k)
            ASSERT_EQ(VertexPosition((uint32_t)k * 4).x, elements[(size_t)order[(size_t)k]].x0) << k;
    }

    TEST_P(CanvasBatchingTest, NonFlatElementGetsItsOwnDepthAndAFreshGridAfter)
    {
        m_Instructions.reserve(3);
        Add({0, 0, 10, 10, 2});
        UI::UIInstruction& tilted = Add({100, 100, 110, 110, 1});
        // The matrix still has no tilt; clearing the flag alone makes the batcher treat the
        // element as not flat.
        tilted.flat = 0;
        Add({200, 200, 210, 210, 2});  // apart from everything and like the first, yet above the tilted one
        Build();
        // If the tilted element were handled like the flat ones, its texture 1 would sort first
        // and the two texture 2 elements would merge. Three sub-batches in the original order show
        // that neither happened.
        ASSERT_EQ(m_Data.subBatchesInUse, 3);
        EXPECT_EQ(VertexPosition(0).x, 0);
        EXPECT_EQ(VertexPosition(4).x, 100);
        EXPECT_EQ(VertexPosition(8).x, 200);
    }

    TEST_P(CanvasBatchingTest, PlaceholderBatchAtItsSortedPlace)
    {
        m_Instructions.reserve(3);
        Add({0, 0, 10, 10, 1});
        m_Instructions.emplace_back();
        UI::UIInstruction& placeholder = m_Instructions.back();
        // The placeholder is given bounds and a flag but no mesh or material, since it only marks
        // where a nested canvas draws.
        placeholder.nestedCanvasPlaceholder = 1;
        placeholder.localBounds = MinMaxAABB(Vector3f(0, 0, 0), Vector3f(20, 20, 0));
        UI::UpdateCanvasBounds(placeholder);
        Add({0, 0, 10, 10, 1});
        Build();
        // The two elements have equal state and would share a batch, but the placeholder lies
        // between them in draw order and keeps them apart.
        ASSERT_EQ(m_Data.batches.size(), 3u);
        EXPECT_EQ(m_Data.batches[0].placeholder, 0);
        EXPECT_EQ(m_Data.batches[1].placeholder, 1);
        EXPECT_EQ(m_Data.batches[1].subBatchCount, 0);
        EXPECT_EQ(m_Data.batches[2].placeholder, 0);
        // The placeholder uses no sub-batch, so the third batch starts at 1, right after the
        // single one of the first batch.
        EXPECT_EQ(m_Data.batches[2].firstSubBatch, 1);
    }

    TEST_P(CanvasBatchingTest, ZeroAreaDrawsOnlyInWorldSpace)
    {
        // Left and right edges are both 5, so the matrix scales x to zero and the canvas bounds
        // have no width.
        Add({5, 5, 5, 15, 1});
        Build(true);
        EXPECT_TRUE(m_Data.batches.empty());
        // Rebuilding into the same data also shows that an empty result does not get in the way of
        // the next build.
        Build(false);
        ASSERT_EQ(m_Data.batches.size(), 1u);
        EXPECT_EQ(m_Data.subBatches[0].range.vertexCount, 4u);
    }

    TEST_P(CanvasBatchingTest, CanvasAlphaScalesVertexAlpha)
    {
        Add({0, 0, 10, 10, 1});
        Build(true, 0.5f);
        // Half of 255 is 127.5, which rounds to 128. Red stays at 255, so the alpha is not
        // multiplied into the colour.
        EXPECT_EQ(VertexColor(0).a, 128);
        EXPECT_EQ(VertexColor(0).r, 255);
    }

    TEST_P(CanvasBatchingTest, SubBatchesHoldAtMost65535Vertices)
    {
        Mesh* mesh = MakeQuads(1000);
        m_Instructions.reserve(70);
        for (int i = 0; i < 70; ++i)
            Add({0, 0, 10, 10, 1}, mesh);
        Build();
        // 65 items of 1000 vertices fit; a 66th would make 66000, above 65535, so a new sub-batch
        // begins with the remaining five. Its indices start after 65 * 1500 two-byte entries, at
        // byte 195000.
        ASSERT_EQ(m_Data.subBatchesInUse, 2);
        EXPECT_EQ(m_Data.subBatches[0].range.vertexCount, 65000u);
        EXPECT_EQ(m_Data.subBatches[1].range.vertexCount, 5000u);
        EXPECT_EQ(m_Data.subBatches[1].range.baseVertex, 65000u);
        EXPECT_EQ(m_Data.subBatches[1].range.firstIndexByte, 65u * 1500u * 2u);
    }

    TEST_P(CanvasBatchingTest, ItemAboveTheIndexLimitIsDroppedAndTheBuildEnds)
    {
        m_Instructions.reserve(2);
        // Only the instruction's count is raised; the mesh behind it still has four vertices.
        Add({0, 0, 10, 10, 1}).subMeshes[0].vertexCount = 70000;  // 16-bit meshes hold fewer
        Add({20, 20, 30, 30, 1});
        // An item too large for even an empty sub-batch could make a splitting loop open new ones
        // forever. That Build returns at all is part of the test; the second item must then be
        // drawn alone.
        Build();
        ASSERT_EQ(m_Data.subBatchesInUse, 1);
        EXPECT_EQ(m_Data.subBatches[0].range.vertexCount, 4u);
    }

    TEST_P(CanvasBatchingTest, SixPropertiesFromTheFirstItem)
    {
        m_Instructions.reserve(2);
        UI::UIInstruction& plain = Add({0, 0, 10, 10, 1});
        plain.alphaOnlyTexture = 1;
        UI::UIInstruction& clipped = Add({50, 50, 60, 60, 2});
        clipped.rectClipping = 1;
        clipped.clipRect = Rectf(1, 2, 30, 40);
        Build();
        ASSERT_EQ(m_Data.subBatchesInUse, 2);
        // Sub-batches are told apart by texture and not by position, so the checks do not depend
        // on the order of the two.
        for (int sub = 0; sub < 2; ++sub)
        {
            const ShaderPropertySheet& sheet = *m_Data.subBatches[sub].sheet;
            EXPECT_EQ(sheet.GetPropertyCount(), 6);
            const int add = sheet.FindProperty(PropertyNameToIndex("_TextureSampleAdd"), kShaderPropVector);
            const int clip = sheet.FindProperty(PropertyNameToIndex("_ClipRect"), kShaderPropVector);
            const int use = sheet.FindProperty(PropertyNameToIndex("_UseClipRect"), kShaderPropFloat);
            // FindProperty gives a position in the sheet, so a negative result must stop the test
            // before it is used to read a value.
            ASSERT_GE(add, 0);
            ASSERT_GE(clip, 0);
            ASSERT_GE(use, 0);
            if (SubTexture(sub) == 1)
            {
                EXPECT_EQ(sheet.GetVector(add).x, 1);
                EXPECT_EQ(sheet.GetVector(add).w, 0);
                // Without clipping the rectangle reaches to infinity on both sides and the use
                // flag is 0, so the properties are present even when they have no effect.
                EXPECT_EQ(sheet.GetVector(clip).x, -INFINITY);
                EXPECT_EQ(sheet.GetVector(clip).z, INFINITY);
                EXPECT_EQ(sheet.GetFloat(use), 0);
            }
            else
            {
                EXPECT_EQ(sheet.GetVector(add).x, 0);
                // The vector holds corners and not a size: x 1 plus width 30 gives 31, and y 2
                // plus height 40 gives 42.
                EXPECT_EQ(sheet.GetVector(clip).z, 31);
                EXPECT_EQ(sheet.GetVector(clip).w, 42);
                EXPECT_EQ(sheet.GetFloat(use), 1);
            }
        }
    }

    TEST_P(CanvasBatchingTest, ClipRectsWithinTheToleranceBatchTogether)
    {
        m_Instructions.reserve(3);
        for (float dx : {0.0f, 0.0000005f, 0.001f})
        {
            UI::UIInstruction& in = Add({0, 0, 10, 10, 1});
            in.rectClipping = 1;
            in.clipRect = Rectf(100 + dx, 0, 10, 10);
        }
        Build();
        // Texture, material and depth are equal for the three, so only the clip rectangle can
        // split them. The first two share 8 vertices and the one shifted by 0.001 stands alone.
        ASSERT_EQ(m_Data.subBatchesInUse, 2);
        EXPECT_EQ(m_Data.subBatches[0].range.vertexCount, 8u);
    }

    TEST_P(CanvasBatchingTest, InvisibleInstructionsDoNotDraw)
    {
        m_Instructions.reserve(5);
        // Each of the first four has exactly one reason not to draw: culled, own alpha 0,
        // inherited alpha 0, no material. The fifth has none, and as it shares their place and
        // texture, a wrongly drawn neighbour would raise the count above 4.
        Add({0, 0, 10, 10, 1}).cull = 1;
        Add({0, 0, 10, 10, 1}).color.a = 0;
        Add({0, 0, 10, 10, 1}).inheritedAlpha = 0;
        Add({0, 0, 10, 10, 1}).materials[0] = 0;  // no live material
        Add({0, 0, 10, 10, 1});
        Build();
        ASSERT_EQ(m_Data.subBatchesInUse, 1);
        EXPECT_EQ(m_Data.subBatches[0].range.vertexCount, 4u);
    }

    TEST_P(CanvasBatchingTest, BuffersGrowOnlyAndAreReplacedWhenShared)
    {
        m_Instructions.reserve(2);
        Add({0, 0, 10, 10, 1});
        Add({20, 0, 30, 10, 1});
        Build();
        SharedGfxBuffer* first = m_Data.vertexBuffer;
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->GetSize(), 8u * 24u);
        // Geometry is detached before the instruction is removed, because TearDown only reaches
        // instructions still in the vector.
        UI::UIInstructionList::SetGeometry(m_Instructions.back(), nullptr);
        m_Instructions.pop_back();
        Build();
        // One quad needs 4 * 24 = 96 bytes, and the existing 192-byte buffer covers that.
        EXPECT_EQ(m_Data.vertexBuffer, first);  // smaller: kept
        // A second owner may still read the old contents, so the next build has to write somewhere
        // else.
        first->Retain();  // a queued renderer holds it
        Build();
        // The extra reference keeps the old buffer alive until after this comparison, so a new one
        // cannot appear at the same address.
        EXPECT_NE(m_Data.vertexBuffer, first);
        first->Release();
        // Sheets held elsewhere are replaced the same way.
        ShaderPropertySheet* sheet = m_Data.subBatches[0].sheet;
        // The sheet is still held when compared, for the same reason as the buffer, and is
        // released afterwards to balance this call.
        sheet->Retain();
        Build();
        EXPECT_NE(m_Data.subBatches[0].sheet, sheet);
        sheet->Release();
    }

    TEST_P(CanvasBatchingTest, NoInstructionsOrZeroTotalsGiveNoBatches)
    {
        Add({0, 0, 10, 10, 1});
        // Filled by hand because Build would compute matching totals. First there are no
        // instructions despite non-zero totals, then one instruction with no indices; either is
        // enough to give no batches.
        UI::BatchBuildInputs inputs = {m_Instructions.data(), 0, 4, 6, true, 0.1f, 1, 0, 1};
        UI::BuildBatches(m_Data, inputs);
        EXPECT_TRUE(m_Data.batches.empty());
        inputs.instructionCount = 1;
        inputs.indexTotal = 0;
        UI::BuildBatches(m_Data, inputs);
        SyncFence(m_Data.batchFence);
        EXPECT_TRUE(m_Data.batches.empty());
    }

    // Each test above runs three times, once for each worker count.
    INSTANTIATE_TEST_SUITE_P(InlineAndWorkers, CanvasBatchingTest, ::testing::Values(0, 1, 8));

    // [SECTION] The fill job on its own
    class CanvasGeometryTest : public uitest::CanvasFixture
    {
    protected:
        void TearDown() override
        {
            for (Mesh* mesh : m_Meshes)
                DeleteObjectInternal(mesh);
            CanvasFixture::TearDown();
        }
        Mesh* MakeMesh(int vertexCount, const ColorRGBA32* colors)
        {
            Mesh* mesh = NewMesh();
            m_Meshes.push_back(mesh);
            std::vector<Vector3f> points;
            // Vertex i sits at x = i, so a position read back from the output tells which mesh
            // vertex it came from.
            for (int i = 0; i < vertexCount; ++i)
                points.push_back(Vector3f((float)i, 0, 0));
            mesh->SetVertices(points.data(), (uint32_t)vertexCount);
            if (colors != nullptr)
                mesh->SetColors32(colors, (uint32_t)vertexCount);
            std::vector<int32_t> indices;
            // Makes separate triangles from consecutive vertices and leaves out an incomplete one
            // at the end.
            for (int i = 0; i + 2 < vertexCount; i += 3)
                indices.insert(indices.end(), {i, i + 1, i + 2});
            EXPECT_TRUE(mesh->SetTriangles(indices.data(), (uint32_t)indices.size(), 0, true));
            return mesh;
        }
        // Runs the fill job for one draw item over the given vertices into local buffers.
        void Fill(Mesh& mesh, int firstVertex, int vertexCount, int firstIndexByte, int indexCount, int baseVertex,
                  uint32_t v, bool linear, const float color[4], int flags = 0)
        {
            const uint32_t stride = UI::CanvasVertexStride(flags);
            // Remembered for ColorAt and FloatAt, which therefore read the result of the latest
            // Fill.
            m_Stride = stride;
            m_Vertices.assign((size_t)(v + vertexCount) * stride, 0);
            // The filler value makes an index the job did not write stand out from the small
            // values the tests expect.
            m_Indices.assign((size_t)indexCount, 0xFFFF);
            SharedMeshData* data = const_cast<SharedMeshData*>(&mesh.GetSharedMeshData());
            // A leading invisible item shifts nothing; the running vertex starts at v through a
            // visible item of v vertices when v > 0.
            const int items = v > 0 ? 2 : 1;
            UI::UIDrawItem draw[2] = {};
            UI::UIDrawItem& item = draw[items - 1];
            if (items == 2)
            {
                data->Retain();
                draw[0] = UI::UIDrawItem{data, 0, (int)v, 0, 0, Matrix4x4f::identity, {1, 1, 1, 1}, baseVertex, 1};
            }
            // The draw item gets its own reference to the mesh data, and nothing here gives it
            // back after the fill.
            data->Retain();
            item = UI::UIDrawItem{data, firstVertex, vertexCount, firstIndexByte, indexCount, Matrix4x4f::identity,
                                  {color[0], color[1], color[2], color[3]}, baseVertex, 1};
            // The job data is built in a block from the job allocator and handed over through
            // ownedBlock, so it must not be used after FillGeometry.
            void* block = MORVA_MALLOC(kMemTempJobAlloc, sizeof(UI::FillGeometryJobData));
            UI::FillGeometryJobData& job = *new (block) UI::FillGeometryJobData();
            job.vertices = m_Vertices.data();
            job.indices = m_Indices.data();
            job.vertexSize = (uint32_t)m_Vertices.size();
            // Both sizes are in bytes: the vertex array is already made of bytes, while each index
            // takes two.
            job.indexSize = (uint32_t)m_Indices.size() * 2;
            job.drawItems = draw;
            job.drawItemCount = items;
            job.linear = linear;
            job.channelFlags = flags;
            job.stride = stride;
            job.ownedBlock = block;  // the draw items stay the caller's
            // Called directly, so the fill is finished on return and the draw items can live on
            // this function's stack.
            UI::FillGeometry(&job);
        }
        // The default offset is the place of the colour without normals; a layout with normals
        // needs 24.
        ColorRGBA32 ColorAt(uint32_t v, uint32_t offset = 12) const
        {
            ColorRGBA32 c;
            memcpy(&c, m_Vertices.data() + (size_t)v * m_Stride + offset, 4);
            return c;
        }
        float FloatAt(uint32_t v, uint32_t offset) const
        {
            float f;
            memcpy(&f, m_Vertices.data() + (size_t)v * m_Stride + offset, 4);
            return f;
        }
        uint32_t m_Stride = 24;
        std::vector<Mesh*> m_Meshes;
        std::vector<uint8_t> m_Vertices;
        std::vector<uint16_t> m_Indices;
    };

    TEST_F(CanvasGeometryTest, StrideAndMaskFollowTheChannelFlags)
    {
        struct Case { int flags; uint32_t stride; uint32_t mask; };
        // With no flags a vertex holds position 12, colour 4 and first coordinate 8 bytes, 24 in
        // all. Flag 8 adds a 12-byte normal for 36. Flags 25 add a second coordinate, normal and
        // tangent, 8 + 12 + 16, for 60, and 31 adds two more coordinates for 76.
        const Case cases[] = {{0, 24, 0x0D}, {25, 60, 0x9F}, {31, 76, 0xFF}, {8, 36, 0x0F}};
        for (const Case& c : cases)
        {
            EXPECT_EQ(UI::CanvasVertexStride(c.flags), c.stride) << c.flags;
            EXPECT_EQ(UI::CanvasChannelMask(c.flags), c.mask) << c.flags;
        }
    }

    TEST_F(CanvasGeometryTest, MeshWithoutColoursDrawsTheItemColour)
    {
        Mesh* mesh = MakeMesh(3, nullptr);
        const float color[4] = {1, 0.5f, 0, 1};
        Fill(*mesh, 0, 3, 0, 3, 0, 0, false, color);
        // The last vertex is checked, so the colour must have reached the whole range and not only
        // its start.
        const ColorRGBA32 c = ColorAt(2);
        EXPECT_EQ(c.r, 255);
        // The expected byte comes from the same conversion class, so the test does not fix how one
        // half is rounded.
        EXPECT_EQ(c.g, ColorRGBA32::FromFloatColor(ColorRGBAf(0, 0.5f, 0, 0)).g);
        EXPECT_EQ(c.b, 0);
        EXPECT_EQ(c.a, 255);
    }

    TEST_F(CanvasGeometryTest, LinearSpaceConvertsVertexColourBytes)
    {
        const ColorRGBA32 colors[3] = {ColorRGBA32(128, 255, 0, 128), ColorRGBA32(128, 255, 0, 128), ColorRGBA32(128, 255, 0, 128)};
        Mesh* mesh = MakeMesh(3, colors);
        const float white[4] = {1, 1, 1, 1};
        Fill(*mesh, 0, 3, 0, 3, 0, 0, true, white);
        const ColorRGBA32 c = ColorAt(0);
        // 128 / 255 is about 0.502, which the sRGB curve maps to about 0.2159, or byte 55. Full
        // intensity maps to itself, so green stays at 255.
        EXPECT_EQ(c.r, ColorRGBA32::FromFloatColor(ColorRGBAf(0.2158605f, 0, 0, 0)).r);
        EXPECT_NEAR(c.r, 0.2158 * 255, 1.0);
        EXPECT_EQ(c.g, 255);
        EXPECT_EQ(c.a, 128);  // alpha is never converted
    }

    TEST_F(CanvasGeometryTest, ExtraChannelsGetDefaultsThroughTheMatrix)
    {
        const ColorRGBA32 colors[3] = {ColorRGBA32(128, 255, 0, 128), ColorRGBA32(128, 255, 0, 128), ColorRGBA32(128, 255, 0, 128)};
        Mesh* mesh = MakeMesh(3, colors);
        const float white[4] = {1, 1, 1, 1};
        // Coordinate 1, normal, tangent: position 0, normal 12, colour 24, uv0 28, uv1 36, tangent 44.
        Fill(*mesh, 0, 3, 0, 3, 0, 0, true, white, 25);
        ASSERT_EQ(m_Stride, 60u);
        EXPECT_EQ(FloatAt(2, 0), 2);
        // The normal starts at byte 12, so its z is at 20. The matrix is the identity, so the
        // default direction comes through unchanged.
        EXPECT_EQ(FloatAt(2, 20), -1);  // normal (0, 0, -1)
        const ColorRGBA32 c = ColorAt(2, 24);
        EXPECT_EQ(c.r, ColorRGBA32::FromFloatColor(ColorRGBAf(0.2158605f, 0, 0, 0)).r);
        EXPECT_EQ(c.a, 128);
        EXPECT_EQ(FloatAt(2, 36), 0);  // no coordinate 1 in the mesh
        EXPECT_EQ(FloatAt(2, 44), 1);  // tangent (1, 0, 0, -1)
        // The tangent's fourth component lies 12 bytes after its start at 44.
        EXPECT_EQ(FloatAt(2, 56), -1);
    }

    TEST_F(CanvasGeometryTest, IndicesAreRebasedToTheSubBatch)
    {
        Mesh* mesh = MakeMesh(9, nullptr);  // triangles (0,1,2) (3,4,5) (6,7,8)
        const float white[4] = {1, 1, 1, 1};
        // Vertices 3..5 of the mesh, written at vertex 1000 of a sub-batch based at 1000.
        Fill(*mesh, 3, 3, 6, 3, 1000, 1000, false, white);
        // The range starts at index byte 6, the fourth two-byte index, whose value is 3. Taking
        // off the first vertex 3, adding the write position 1000 and taking off the base 1000
        // leaves 0.
        EXPECT_EQ(m_Indices[0], 0);
        EXPECT_EQ(m_Indices[1], 1);
        EXPECT_EQ(m_Indices[2], 2);
        float x;
        // The default layout has 24 bytes per vertex, and x = 3 shows that mesh vertex 3 was
        // written at place 1000.
        memcpy(&x, m_Vertices.data() + 1000 * 24, 4);
        EXPECT_EQ(x, 3);
    }
}

}  // namespace canvas_batching_tests
