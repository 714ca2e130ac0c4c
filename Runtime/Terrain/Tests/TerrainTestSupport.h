#pragma once
// Test support for the terrain tests: a fixture that makes objects and game objects and
// destroys them after each test, a byte builder for hand-made stored forms, and a recording
// physics module that keeps the height-field descriptions it is given.

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Core/Startup/IPhysics.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"
#include "Runtime/Terrain/Data/TerrainData.h"

namespace terraintest
{
    // A derived fixture that overrides TearDown must still call this one, or the objects it made
    // outlive the test.
    class TerrainFixture : public ::testing::Test
    {
    protected:
        void TearDown() override
        {
            // Newest first, so later objects go before the earlier ones they may refer to. Each ID
            // is looked up again because a test, or an earlier step of this loop, may already have
            // destroyed the object; a null result is skipped.
            for (size_t i = m_Made.size(); i-- > 0;)
                if (Object* object = Object::IDToPointer(m_Made[i]))
                {
                    if (object->IsDerivedFrom(*::TypeOf<GameObject>()))
                        DestroyObjectImmediate(object, true);
                    else
                        DeleteObjectInternal(object);
                }
            m_Made.clear();
        }

        template<class T>
        T* Make()
        {
            // Only the ID is kept, so a test may delete the object itself before teardown.
            T* object = CreateTestObject<T>();
            m_Made.push_back(object->GetInstanceID());
            return object;
        }

        // A game object with a transform and the named components (class names).
        template<class... Names>
        GameObject* MakeGameObject(const char* name, Names... components)
        {
            // The null pointer ends the variadic list of names, so no component name may be null.
            GameObject* gameObject = CreateGameObjectWithComponents(name, "Transform", components..., nullptr);
            m_Made.push_back(gameObject->GetInstanceID());
            return gameObject;
        }

        // Terrain data whose heightmap holds levels with every sample from the function,
        // made consistent.
        template<class SampleAt>
        TerrainData* MakeData(int levels, SampleAt sampleAt, const Vector3f& scale = Vector3f(1, 1, 1))
        {
            TerrainData* data = Make<TerrainData>();
            Heightmap& map = data->GetHeightmap();
            // Each level doubles the 16 intervals, and the last one needs a closing sample: levels
            // 0, 1 and 2 give 17, 33 and 65 samples a side.
            const int size = 16 * (1 << levels) + 1;
            map.SetStoredSize(size, size, levels);
            map.SetScale(scale);
            dynamic_array<int16_t>& heights = map.GetHeightsForWriting();
            heights.resize((size_t)size * size, 0, true);
            // Samples are stored with x as the major index: at size 17, sample (2, 3) lands at 2 *
            // 17 + 3 = 37. The result is narrowed to 16 bits, so sampleAt should stay within
            // -32768 to 32767.
            for (int x = 0; x < size; ++x)
                for (int z = 0; z < size; ++z)
                    heights[(size_t)x * size + z] = (int16_t)sampleAt(x, z);
            map.CheckConsistency();
            return data;
        }

        // Instance IDs in creation order, not pointers, so an entry can outlast its object.
        std::vector<InstanceID> m_Made;
    };

    // Little-endian values by hand: the independent form of a stream.
    struct ByteBuilder
    {
        std::vector<uint8_t> bytes;
        void U32(uint32_t v)
        {
            // Shifts out the low byte first whatever the host's byte order: 0x01020304 becomes 04
            // 03 02 01.
            for (int i = 0; i < 4; ++i)
                bytes.push_back((uint8_t)(v >> (8 * i)));
        }
        // Low byte first as well: -2 is stored as FE FF.
        void I16(int16_t v) { bytes.push_back((uint8_t)v), bytes.push_back((uint8_t)((uint16_t)v >> 8)); }
        void F32(float f)
        {
            uint32_t v;
            // Copies the bit pattern without converting the value: 1.0f is 0x3F800000 and is
            // written as 00 00 80 3F.
            memcpy(&v, &f, 4);
            U32(v);
        }
        void Vec(float x, float y, float z) { F32(x), F32(y), F32(z); }
        void Byte(uint8_t b) { bytes.push_back(b); }
        // A reference without a file: the instance ID as the file ID, path 0.
        void Ref(int32_t id)
        {
            // Takes 12 bytes in all: four for the ID, then eight zero bytes for the path.
            U32((uint32_t)id);
            for (int i = 0; i < 8; ++i)
                bytes.push_back(0);
        }
        // Pads to a multiple of four counted from the start of the buffer, and adds nothing when
        // already there.
        void Align()
        {
            while (bytes.size() % 4 != 0)
                bytes.push_back(0);
        }
        // Byte length, characters without a terminator, then padding: from an aligned start
        // "Grass" takes 4 + 5 + 3 = 12 bytes, and an empty text just the four length bytes.
        void Name(const char* text)
        {
            U32((uint32_t)strlen(text));
            for (const char* c = text; *c != 0; ++c)
                Byte((uint8_t)*c);
            Align();
        }
    };

    // A physics module that makes no bodies: it keeps a copy of every height-field
    // description (with its sample words) and answers a height field of its own.
    class RecordingPhysics : public IPhysics
    {
    public:
        // Holds no samples; it exists so that its release can be counted. The recorder must
        // outlive it, since release writes through the owner reference.
        class RecordedHeightField : public physicskit::HeightField
        {
        public:
            explicit RecordedHeightField(RecordingPhysics& owner) : m_Owner(owner) {}
            uint32_t getNbRows() const override { return 0; }
            uint32_t getNbColumns() const override { return 0; }
            physicskit::HeightFieldSample getSample(uint32_t, uint32_t) const override { return {}; }
            float getThickness() const override { return 0.0f; }
            uint32_t getReferenceCount() const override { return 1; }
            void release() override
            {
                // The count is raised before the delete because m_Owner is a member of the object
                // being destroyed. No reference count is kept, so one call ends the object and the
                // pointer is dead afterwards.
                ++m_Owner.released;
                delete this;
            }

        private:
            RecordingPhysics& m_Owner;
        };

        struct Description
        {
            uint32_t rows, columns, stride;
            float thickness, convexEdgeThreshold;
            uint16_t flags;
            // One 32-bit word per sample, rows * columns in total, owned here so that it stays
            // valid after the caller frees its buffer.
            std::vector<uint32_t> words;
        };

        // The previous module is read in the initializer, before the body replaces it. Nested
        // recorders must be destroyed in reverse order for the right one to come back.
        RecordingPhysics() : m_Previous(GetIPhysics()) { SetIPhysics(this); }
        ~RecordingPhysics() override { SetIPhysics(m_Previous); }

        physicskit::HeightField* CreateHeightField(const physicskit::HeightFieldDesc& desc) override
        {
            Description d{desc.nbRows, desc.nbColumns, desc.samples.stride, desc.thickness, desc.convexEdgeThreshold,
                          desc.flags, {}};
            const uint32_t* words = static_cast<const uint32_t*>(desc.samples.data);
            // Reads the samples as tightly packed 32-bit words, 289 of them for 17 x 17. The
            // stride is recorded for tests to check but does not steer this copy.
            d.words.assign(words, words + (size_t)desc.nbRows * desc.nbColumns);
            made.push_back(d);
            // The caller owns the result and gives it back through release; the recorder keeps no
            // pointer to it.
            return new RecordedHeightField(*this);
        }

        void OverlapBox(const Vector3f&, const Vector3f&, const Quaternionf&, uint32_t, int, ColliderVisitor, void*) override {}
        bool DescribeCollider(Collider*, ColliderDescription&) override { return false; }
        void CollectColliders(GameObject&, bool, bool, dynamic_array<Collider*>&) override {}
        void SetBodyState(Rigidbody&, const PhysicsBodyState&) override {}
        void GetBodyState(Rigidbody&, PhysicsBodyState&) override {}
        Vector3f GetBodyVelocity(Rigidbody&) override { return Vector3f(0, 0, 0); }
        Vector3f GetGravity() override { return Vector3f(0, 0, 0); }
        bool IsBodyKinematic(Rigidbody&) override { return false; }
        void SetCapsuleHeight(Collider&, float) override {}
        ScriptingObject* BuildCollision(const CollisionRecord&) override { return nullptr; }
        int32_t GetMaterialReference(Collider&) override { return 0; }
        int32_t GetMeshReference(Collider&) override { return 0; }
        void* CreateCollisionMesh(Mesh&, bool) override { return nullptr; }
        void ReleaseCollisionMesh(void*) override {}
        bool CookMeshToBytes(Mesh&, bool, bool, bool, dynamic_array<uint8_t>& bytes) override
        {
            // Emptied even though cooking fails, so a reused array does not keep old bytes.
            bytes.clear();
            return false;
        }
        void* CreateMeshFromBakedData(int, const void*, uint32_t) override { return nullptr; }

        // Descriptions in call order; comparing its size with released shows whether every height
        // field was given back.
        std::vector<Description> made;
        int released = 0;

    private:
        IPhysics* m_Previous;
    };
}
