// The mesh particle vertex writers against hand-written vertices: every normal / colour /
// tangent member of both writers, colour products, texture sets repeated and remapped to a
// sheet tile, custom stream records with their per-particle and per-vertex slots, zero-size
// particles; and the draw-order sort.

#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <vector>

#include "Runtime/Mesh/Mesh.h"
#include "Runtime/ParticleSystem/Rendering/MeshParticleVertices.h"
#include "Runtime/ParticleSystem/Rendering/ParticleGeometryJob.h"
#include "Runtime/ParticleSystem/Rendering/ParticleStreamData.h"
#include "Runtime/ParticleSystem/Tests/ParticleTestSupport.h"

namespace particle_mesh_writer_tests
{
    // Expected vertex words, built field by field.
    struct Words
    {
        // Every vertex member is a multiple of four bytes, so floats and packed colours can share
        // one list of 32-bit words and be compared bit for bit.
        std::vector<uint32_t> w;
        // Appends the bit pattern of each float. Returning the object lets a chain of calls spell
        // out a vertex in layout order.
        Words& F(std::initializer_list<float> values)
        {
            for (float v : values)
            {
                uint32_t u;
                memcpy(&u, &v, 4);
                w.push_back(u);
            }
            return *this;
        }
        Words& C(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
        {
            // The four channels take one word, in memory order r, g, b, a, just as the vertex
            // stores them.
            const uint8_t c[4] = {r, g, b, a};
            uint32_t u;
            memcpy(&u, c, 4);
            w.push_back(u);
            return *this;
        }
    };

    class ParticleMeshWriterTest : public particletest::ParticleFixture
    {
    protected:
        void TearDown() override
        {
            // A mesh that no longer exists resolves to null and is skipped.
            for (InstanceID id : m_Meshes)
                if (Object* mesh = Object::IDToPointer(id))
                    DestroyObjectImmediate(mesh);
            ParticleFixture::TearDown();
        }

        // Two vertices; uvSets 0..2, with or without normals, colours and tangents.
        Mesh* MakeMesh(int uvSets, bool normals = true, bool colors = true, bool tangents = true)
        {
            // Only vertex data is set, with no indices, since the writers are given nothing but
            // the vertex channels. A false flag leaves its channel out of the mesh altogether,
            // which is how the tests reach the defaults for absent channels.
            Mesh* mesh = static_cast<Mesh*>(
                Object::CreateInstanceOfType(TypeOf<Mesh>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            m_Meshes.push_back(mesh->GetInstanceID());
            const Vector3f positions[2] = {Vector3f(1, 0, 0), Vector3f(0, 0, 2)};
            mesh->SetVertices(positions, 2);
            if (normals)
            {
                const Vector3f n[2] = {Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
                mesh->SetNormals(n, 2);
            }
            if (colors)
            {
                const ColorRGBA32 c[2] = {ColorRGBA32(255, 128, 0, 255), ColorRGBA32(0, 0, 0, 0)};
                mesh->SetColors32(c, 2);
            }
            if (tangents)
            {
                const Vector4f t[2] = {Vector4f(1, 0, 0, -1), Vector4f(0, 1, 0, 1)};
                mesh->SetTangents(t, 2);
            }
            // Two floats per vertex: set 0 holds (0.25, 0.5) and (1, 0), set 1 holds (0.75, 1) and
            // (0, 0).
            const float uv0[4] = {0.25f, 0.5f, 1.0f, 0.0f};
            const float uv1[4] = {0.75f, 1.0f, 0.0f, 0.0f};
            if (uvSets > 0)
                mesh->SetUv(0, uv0, 2, 2);
            if (uvSets > 1)
                mesh->SetUv(1, uv1, 2, 2);
            return mesh;
        }

        // A quarter turn about z (x -> y), scale 2, at (10, 20, 30).
        static MeshParticleTransform Turned(float scale = 2.0f)
        {
            // The nine values are stored by column. Only the matrix takes the scale, while the
            // rotation stays at unit length for normals, tangents and velocity. Position (1, 0, 0)
            // becomes (0, 2, 0) and lands at (10, 22, 30).
            MeshParticleTransform t = {{}, Vector3f(10, 20, 30), {0, 1, 0, -1, 0, 0, 0, 0, 1}, Vector3f(10, 20, 30)};
            for (int i = 0; i < 9; ++i)
                t.matrix[i] = t.rotation[i] * scale;
            return t;
        }

        static MeshParticleWriteSettings BuiltIn(bool normal, bool color, bool tangent, int sets)
        {
            // Zeroing first leaves custom streams off, with no slots and a record size of 0. The
            // sheet is 2 x 2 with four frames, and the mask has a bit for each texture set, bit 0
            // being set 0.
            MeshParticleWriteSettings s = {};
            s.normal = normal;
            s.color = color;
            s.tangent = tangent;
            s.texCoordSets = (uint8_t)sets;
            s.tilesX = 2;
            s.uvMask = 0x1F;
            s.invTilesX = s.invTilesY = 0.5f;
            s.frameCount = 4.0f;
            return s;
        }

        // One particle moving at (1, 0, 0) + (0, 2, 0).
        void OneParticle()
        {
            m_Particles.Resize(1);
            // Both velocities are cleared on all axes, then each gets one component on a different
            // axis. A writer that used only one of them would miss part of the sum (1, 2, 0).
            for (int a = 0; a < 3; ++a)
                m_Particles.velocity[a][0] = m_Particles.animatedVelocity[a][0] = 0.0f;
            m_Particles.velocity[0][0] = 1.0f;
            m_Particles.animatedVelocity[1][0] = 2.0f;
        }

        // Writes with a guard word after the vertices; checks the cursor lands on it.
        std::vector<uint32_t> Run(const MeshParticleWriteSettings& s, Mesh* mesh, const MeshParticleTransform& t, bool animated,
                                  float f = 0.6f, uint8_t* record = nullptr, ColorRGBA32 color = ColorRGBA32(200, 100, 50, 255))
        {
            MeshParticleChannels channels;
            OpenMeshParticleChannels(mesh->GetVertexData(), channels);
            // The size comes from the same settings the writer gets: two vertices, counted in
            // 4-byte words, plus one guard word in the buffer.
            const size_t words = 2 * MeshParticleVertexSize(s) / 4;
            std::vector<uint32_t> out(words + 1, 0xCDCDCDCDu);
            float* cursor = reinterpret_cast<float*>(out.data());
            // Only the animated writer takes f, so the argument has no effect on the other one.
            // The record pointer is null unless a test uses custom streams.
            float* end = animated ? WriteMeshParticleVerticesAnimated(s, channels, t, m_Particles, 0, color, f, record, cursor)
                                  : WriteMeshParticleVertices(s, channels, t, m_Particles, 0, color, record, cursor);
            EXPECT_EQ(reinterpret_cast<float*>(out.data()) + words, end) << "the cursor ends past the last vertex";
            EXPECT_EQ(0xCDCDCDCDu, out[words]) << "nothing past it";
            // The guard is dropped so that the result has the same length as the expected words.
            out.resize(words);
            return out;
        }

        ParticleSystemParticles m_Particles;
        std::vector<InstanceID> m_Meshes;
    };

    // The sixteen members are the eight combinations of normal, colour and tangent, once for each
    // writer. Bits 1, 2 and 4 of the counter choose the channels and bit 8 the animated writer.
    TEST_F(ParticleMeshWriterTest, EveryMemberWritesTheLayoutOrder)
    {
        OneParticle();
        Mesh* mesh = MakeMesh(2);
        for (int member = 0; member < 16; ++member)
        {
            const bool normal = (member & 1) != 0, color = (member & 2) != 0, tangent = (member & 4) != 0;
            const bool animated = (member & 8) != 0;
            Words e;
            // Vertex 0: (1, 0, 0) turned and doubled; colour (200, 100, 50, 255) x (255, 128, 0, 255).
            e.F({10, 22, 30});
            if (normal)
                e.F({-1, 0, 0});
            // Each channel is multiplied and divided by 255: 100 x 128 / 255 is 50.2, stored as
            // 50, and the blue of 50 times 0 gives 0.
            if (color)
                e.C(200, 50, 0, 255);
            // 0.6 x 4 frames is 2.4, so tiles 2 and 3 are blended by 0.4. Set 0 is halved into
            // tile 2 at the lower left: (0.25, 0.5) gives (0.125, 0.25). Set 1 goes to tile 3 on
            // its right: (0.75, 1) gives (0.375 + 0.5, 0.5). The plain writer leaves both sets as
            // they are and fills the last two floats with 0.
            if (animated)
                e.F({0.125f, 0.25f}).F({0.875f, 0.5f, 0.4f, 2.4f});  // tiles 2 and 3 of 2 x 2 at f 0.6
            else
                e.F({0.25f, 0.5f}).F({0.75f, 1.0f, 0, 0});
            // The turn affects only x, y and z. The fourth component keeps its sign, -1 here and 1
            // for the second vertex.
            if (tangent)
                e.F({0, 1, 0, -1});
            // Vertex 1: (0, 0, 2); a black transparent mesh colour.
            e.F({10, 20, 34});
            if (normal)
                e.F({0, 0, 1});
            if (color)
                e.C(0, 0, 0, 0);
            if (animated)
                e.F({0.5f, 0.0f}).F({0.5f, 0.0f, 0.4f, 2.4f});
            else
                e.F({1.0f, 0.0f}).F({0.0f, 0.0f, 0, 0});
            if (tangent)
                e.F({-1, 0, 0, 1});
            // The words are compared as floats below, which allows for rounding in the last bits
            // and treats -0 and 0 as equal.
            const std::vector<uint32_t> got = Run(BuiltIn(normal, color, tangent, 2), mesh, Turned(), animated);
            ASSERT_EQ(e.w.size(), got.size()) << "member " << member;
            for (size_t i = 0; i < got.size(); ++i)
            {
                float a, b;
                memcpy(&a, &e.w[i], 4);
                memcpy(&b, &got[i], 4);
                EXPECT_FLOAT_EQ(a, b) << "member " << member << " word " << i;
            }
        }
    }

    // A channel the mesh lacks must still fill its place in the vertex, or every later member
    // would shift. Normals and tangents become zero, a missing colour acts as white, and a missing
    // second texture set repeats set 0.
    TEST_F(ParticleMeshWriterTest, AbsentChannelsAreConstantSources)
    {
        OneParticle();
        Mesh* bare = MakeMesh(1, false, false, false);
        Words e;
        e.F({10, 22, 30, 0, 0, 0}).C(200, 100, 50, 255).F({0.25f, 0.5f}).F({0.25f, 0.5f, 0, 0}).F({0, 0, 0, 0});
        e.F({10, 20, 34, 0, 0, 0}).C(200, 100, 50, 255).F({1.0f, 0.0f}).F({1.0f, 0.0f, 0, 0}).F({0, 0, 0, 0});
        EXPECT_EQ(e.w, Run(BuiltIn(true, true, true, 2), bare, Turned(), false))
            << "zero normals and tangents, the particle's own colour, set 0 written twice";

        // The mask decides which output set is remapped, not which mesh set is read. Set 0 stays
        // (0.25, 0.5), while the second set repeats those values and moves them to tile 3: (0.125
        // + 0.5, 0.25).
        MeshParticleWriteSettings unmasked = BuiltIn(false, false, false, 2);
        unmasked.uvMask = 0x2;  // set 1 only
        Words a;
        a.F({10, 22, 30}).F({0.25f, 0.5f}).F({0.625f, 0.25f, 0.4f, 2.4f});
        a.F({10, 20, 34}).F({1.0f, 0.0f}).F({1.0f, 0.0f, 0.4f, 2.4f});
        const std::vector<uint32_t> got = Run(unmasked, bare, Turned(), true);
        ASSERT_EQ(a.w.size(), got.size());
        for (size_t i = 0; i < got.size(); ++i)
        {
            float x, y;
            memcpy(&x, &a.w[i], 4);
            memcpy(&y, &got[i], 4);
            EXPECT_FLOAT_EQ(x, y) << "word " << i;
        }

        Mesh* none = MakeMesh(0, false, false, false);
        Words z;
        z.F({10, 22, 30, 0, 0}).F({10, 20, 34, 0, 0});
        EXPECT_EQ(z.w, Run(BuiltIn(false, false, false, 1), none, Turned(), false)) << "no texture set: zeros";
    }

    TEST_F(ParticleMeshWriterTest, CustomRecordsCarryTheirSlots)
    {
        OneParticle();
        Mesh* mesh = MakeMesh(2);
        // Record: TexCoord0 (2) | Velocity (3) | Speed (1) | Center (3) | VertexIndex (1) | TexCoord2 (2) | Age (1)
        ParticleStreamSlots slots;
        // A negative offset marks a stream the vertex does not carry.
        for (int16_t& o : slots.offset)
            o = -1;
        // Offsets are in bytes from the start of the record, which follows the position in each
        // vertex. Position therefore shares offset 0 with TexCoord0 without overlapping it. The
        // last stream, a single float at 48, brings the record to 52 bytes, or 13 floats.
        slots.offset[kParticleStreamPosition] = 0;
        slots.offset[kParticleStreamTexCoord0] = 0;
        slots.offset[kParticleStreamVelocity] = 8;
        slots.offset[kParticleStreamSpeed] = 20;
        slots.offset[kParticleStreamCenter] = 24;
        slots.offset[kParticleStreamVertexIndex] = 36;
        slots.offset[kParticleStreamTexCoord2] = 40;
        slots.offset[kParticleStreamAge] = 48;
        MeshParticleWriteSettings s = BuiltIn(false, false, false, 0);
        s.customStreams = true;
        s.recordSize = 52;
        s.slots = &slots;
        s.uvMask = 0x1E;  // not set 0
        std::vector<float> record(13, 0.0f);
        // Word 12 is byte 48, the age slot. The writer must carry this value into both vertices
        // unchanged, while it fills the velocity, speed, centre, texture and vertex index slots
        // itself.
        record[12] = 0.75f;  // the pre-pass's age
        const std::vector<uint32_t> got =
            Run(s, mesh, Turned(), true, 0.6f, reinterpret_cast<uint8_t*>(record.data()));
        // Velocity (1, 2, 0) turned: (-2, 1, 0); speed sqrt(5).
        const float speed = sqrtf(5.0f);
        // Velocity is turned but not doubled, otherwise it would read (-4, 2, 0). The vertex
        // index, 0 then 1, and the texture coordinates are the only record values that differ
        // between the two vertices.
        Words e;
        e.F({10, 22, 30}).F({0.25f, 0.5f}).F({-2, 1, 0, speed, 10, 20, 30, 0}).F({0.875f, 0.5f}).F({0.75f});
        e.F({10, 20, 34}).F({1.0f, 0.0f}).F({-2, 1, 0, speed, 10, 20, 30, 1}).F({0.5f, 0.0f}).F({0.75f});
        ASSERT_EQ(e.w.size(), got.size());
        for (size_t i = 0; i < got.size(); ++i)
        {
            float x, y;
            memcpy(&x, &e.w[i], 4);
            memcpy(&y, &got[i], 4);
            EXPECT_FLOAT_EQ(x, y) << "word " << i
                                  << ": set 0 unchanged, set 2 from mesh set 1 (remapped to tile 3), the vertex index";
        }
    }

    // A scale of 0 makes the whole matrix zero, so both vertices collapse onto the particle. They
    // are still written, since the cursor check in Run expects the full size of the copy.
    TEST_F(ParticleMeshWriterTest, AZeroSizeParticleWritesEveryVertexAtItsPosition)
    {
        OneParticle();
        Mesh* mesh = MakeMesh(1);
        const std::vector<uint32_t> got = Run(BuiltIn(false, false, false, 0), mesh, Turned(0.0f), false);
        Words e;
        e.F({10, 20, 30, 10, 20, 30});
        EXPECT_EQ(e.w, got);
    }

    // The mesh has no colour channel, which counts as white. Multiplying by 255 and dividing by
    // 255 must give back each value exactly, including small and odd ones such as 1, 3 and 127.
    TEST_F(ParticleMeshWriterTest, AWhiteMeshKeepsTheParticleColourExactly)
    {
        OneParticle();
        Mesh* mesh = MakeMesh(0, false, false, false);
        for (ColorRGBA32 c : {ColorRGBA32(0, 1, 127, 255), ColorRGBA32(255, 254, 128, 3)})
        {
            const std::vector<uint32_t> got = Run(BuiltIn(false, true, false, 0), mesh, Turned(), false, 0.0f, nullptr, c);
            // A vertex is three position words and one colour word, so the colours are words 3 and
            // 7.
            EXPECT_EQ(c.AsUInt32(), got[3]);
            EXPECT_EQ(c.AsUInt32(), got[7]);
        }
    }

    // [SECTION] Draw order
    TEST(ParticleMeshIntroSort, MatchesTheComparatorsSortAndKeepsEveryEntry)
    {
        // The fixed start value gives the same key sequence on each run.
        uint32_t state = 99u;
        const auto next = [&state]() { return state = state * 1664525u + 1013904223u; };
        for (size_t n : {31u, 32u, 64u, 65u, 66u, 300u, 10000u})
            for (int pattern = 0; pattern < 3; ++pattern)
            {
                std::vector<ParticleSortKey> keys(n);
                for (size_t i = 0; i < n; ++i)
                {
                    // Repeated keys are the point here: 10000 entries drawn from 5000 possible
                    // values must collide, the second pattern uses one value throughout, and the
                    // third only 0, 1 and 2.
                    const float key = pattern == 0 ? (float)(next() % 5000) - 2500.0f : pattern == 1 ? 1.5f : (float)(i % 3);
                    keys[i] = ParticleSortKey{(uint32_t)i, key};
                }
                std::vector<ParticleSortKey> expected = keys;
                std::sort(expected.begin(), expected.end(), ParticleSortKeyBefore);
                IntroSort(keys.data(), keys.data() + n, n);
                std::vector<int> seen(n, 0);
                for (size_t i = 0; i < n; ++i)
                {
                    // Only the keys are compared, as entries with equal keys may be ordered
                    // differently by the two sorts. The count of indices covers the entries
                    // themselves.
                    ASSERT_EQ(expected[i].key, keys[i].key) << n << " pattern " << pattern << " at " << i;
                    ++seen[keys[i].index];
                }
                EXPECT_EQ(std::vector<int>(n, 1), seen) << "a permutation: " << n << " pattern " << pattern;
            }
    }

    TEST(ParticleMeshIntroSort, ASpentBudgetFallsBackToHeapSort)
    {
        std::vector<ParticleSortKey> keys(500);
        // 7919 shares no factor with 500, so the keys are the values 0 to 499, each once, in
        // scattered order: 0, 419, 338 and so on.
        for (size_t i = 0; i < keys.size(); ++i)
            keys[i] = ParticleSortKey{(uint32_t)i, (float)((i * 7919) % 500)};
        // The third argument is the budget, which the other sort tests set to the number of
        // entries. With 0 it is spent from the start, and the result must still be fully ordered.
        IntroSort(keys.data(), keys.data() + keys.size(), 0);
        EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end(), ParticleSortKeyBefore));
    }
}
