// Whole assets: a serialized file with clips (plain, compressed, with a muscle clip), a
// character carrying an Animation and an Animator, loaded through the persistent manager
// and written back byte for byte, in either byte order.
#include <gtest/gtest.h>

#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Runtime/Animation/Components/Animation.h"
#include "Runtime/Animation/Components/Animator.h"
#include "Runtime/Animation/Data/AnimationClip.h"
#include "Runtime/Animation/Kinetra/ClipMuscleConstant.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Persistence/PersistentManager.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace animation_asset_file_tests
{

namespace
{
    enum : int64_t
    {
        kWalkID = 1,
        kRunID = 2,
        kCharacterID = 3,
        kTransformID = 4,
        kAnimationID = 5,
        kAnimatorID = 6,
    };
    // Write pairs objects[i] with kLocalIDs[i], so this order must stay the one in which
    // MakeSources returns its objects.
    const int64_t kLocalIDs[] = {kWalkID, kRunID, kCharacterID, kTransformID, kAnimationID, kAnimatorID};

    // Both slopes get four zero components, not the identity rotation with w = 1: a slope is a
    // rate of change per component, so zero means flat.
    Keyframe<Quaternionf> QuatKey(float t, float x, float y, float z, float w)
    {
        Keyframe<Quaternionf> key(t, Quaternionf(x, y, z, w));
        key.inSlope = Quaternionf(0.0f, 0.0f, 0.0f, 0.0f);
        key.outSlope = key.inSlope;
        return key;
    }

    // Sources are tracked by pointer and loaded objects by instance ID, because an ID can be
    // looked up again at teardown to see whether its object still exists.
    class AnimationAssetFileTest : public ::testing::Test
    {
    protected:
        // The process ID in the folder name keeps test processes running at the same time out of
        // each other's files.
        AnimationAssetFileTest()
            : m_Folder(std::filesystem::temp_directory_path() / ("morva_animfile_" + std::to_string(getpid())))
        {
            std::filesystem::create_directories(m_Folder);
        }
        ~AnimationAssetFileTest() override
        {
            // A game object takes its components along.
            for (Object* object : m_Made)
            {
                if (dynamic_cast<GameObject*>(object) != nullptr || dynamic_cast<AnimationClip*>(object) != nullptr)
                    DestroyObjectImmediate(object);
            }
            for (InstanceID id : m_Loaded)
            {
                // Looked up afresh, so an object that is already gone is passed over.
                if (Object* object = Object::IDToPointer(id))
                    DestroyObjectImmediate(object);
            }
            // The error_code overload reports a failed removal without throwing; an exception
            // leaving this destructor would end the process.
            std::error_code ignored;
            std::filesystem::remove_all(m_Folder, ignored);
        }

        // The source objects, in local-ID order.
        std::vector<Object*> MakeSources()
        {
            AnimationClip* walk = CreateTestObject<AnimationClip>();
            walk->SetName("Walk");
            // Compression sends the rotation below through the packed, lossy form, which is why
            // the test later compares it with a tolerance.
            walk->m_Compressed = true;
            QuaternionCurve& rotation = walk->m_RotationCurves.emplace_back();
            rotation.path = "Hips";
            rotation.curve.AddKey(QuatKey(0.0f, 0.0f, 0.0f, 0.0f, 1.0f));
            // 0.70710677 is the sine and cosine of 45 degrees, so this key is a quarter turn
            // around y.
            rotation.curve.AddKey(QuatKey(0.5f, 0.0f, 0.70710677f, 0.0f, 0.70710677f));
            FloatCurve& root = walk->m_FloatCurves.emplace_back();
            root.attribute = "RootT.x";
            root.curve.AddKey(Keyframe<float>(0.25f, 1.5f));
            AnimationEvent& step = walk->m_Events.emplace_back();
            step.functionName = "Step";
            step.time = 0.5f;

            AnimationClip* run = CreateTestObject<AnimationClip>();
            run->SetName("Run");
            run->m_Legacy = true;
            run->m_PositionCurves.emplace_back().curve.AddKey(Keyframe<Vector3f>(0.0f, Vector3f(1.0f, 2.0f, 3.0f)));
            GenericBinding binding{};
            // The test looks for this path value again after loading.
            binding.path = 77;
            binding.classID = 4;
            run->m_ClipBindingConstant.genericBindings.push_back(binding);

            // The nullptr ends the variable list of component names.
            GameObject* character = CreateGameObjectWithComponents("Character", "Transform", "Animation", "Animator", nullptr);
            Animation* animation = character->QueryComponent<Animation>();
            // Walk is referenced twice and Run once, so loading has to resolve several references
            // to objects of the same file.
            animation->m_Animation = PPtr<AnimationClip>(walk);
            animation->m_Animations.push_back(PPtr<AnimationClip>(walk));
            animation->m_Animations.push_back(PPtr<AnimationClip>(run));
            animation->m_CullingType = kAnimationBasedOnRenderers;
            animation->m_PlayAutomatically = true;
            Animator* animator = character->QueryComponent<Animator>();
            animator->m_UpdateMode = kAnimatorUpdateAnimatePhysics;
            animator->m_ApplyRootMotion = true;

            m_Made = {walk, run, character, character->QueryTransform(), animation, animator};
            return m_Made;
        }

        // Gives false when an object cannot be added or the final write fails. The index runs into
        // kLocalIDs unchecked, so objects may hold at most six entries.
        bool Write(const std::vector<Object*>& objects, const std::string& name, bool bigEndian, SerializedFileImage& image)
        {
            SerializedFileWriter writer;
            SerializedFileFormat format;
            format.bigEndian = bigEndian;
            const int file = writer.AddFile(name.c_str(), format);
            for (size_t i = 0; i < objects.size(); ++i)
            {
                if (!writer.AddObject(file, *objects[i], kLocalIDs[i]))
                    return false;
            }
            return writer.WriteToMemory(file, image);
        }

        std::filesystem::path m_Folder;
        std::vector<Object*> m_Made;
        std::vector<InstanceID> m_Loaded;
    };
}

TEST_F(AnimationAssetFileTest, AFileOfClipsAndComponentsLoadsAndWritesBackByteForByte)
{
    for (bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian);
        // Built anew for each byte order, since the pass destroys its sources before loading.
        const std::vector<Object*> sources = MakeSources();
        // A name of its own per run: the manager remembers the files it has seen.
        static int s_Run = 0;
        const std::string name = "animation" + std::to_string(s_Run++) + ".assets";
        const std::string path = (m_Folder / name).string();
        SerializedFileImage original;
        ASSERT_TRUE(Write(sources, name, bigEndian, original));
        {
            FILE* out = fopen(path.c_str(), "wb");
            ASSERT_NE(nullptr, out);
            ASSERT_EQ(original.bytes.size(), fwrite(original.bytes.data(), 1, original.bytes.size(), out));
            // Closing flushes the buffered bytes to disk, which must happen before the manager
            // reads the path.
            fclose(out);
        }
        // With the sources gone, whatever the references resolve to further down has to come from
        // the file.
        DestroyObjectImmediate(m_Made[0]);
        DestroyObjectImmediate(m_Made[1]);
        DestroyObjectImmediate(m_Made[2]);  // its components go with it
        // Keeps the destructor from destroying the same objects a second time.
        m_Made.clear();

        PersistentManager& manager = *GetPersistentManager();
        // Objects are asked for by the short file name; the remap leads that name to the real path
        // in the temporary folder.
        manager.SetPathRemap(name.c_str(), path.c_str());
        std::vector<Object*> loaded;
        for (int64_t localID : kLocalIDs)
        {
            const InstanceID id = manager.GetInstanceIDFromPathAndPathID(name.c_str(), localID);
            Object* object = PPtr<Object>::FromInstanceID(id).Get();
            ASSERT_NE(nullptr, object) << localID;
            loaded.push_back(object);
        }
        // The character is listed first, so teardown removes its Animation before the clips it
        // refers to. Its components need no entries, as they go with it.
        m_Loaded.push_back(loaded[2]->GetInstanceID());
        m_Loaded.push_back(loaded[0]->GetInstanceID());
        m_Loaded.push_back(loaded[1]->GetInstanceID());

        AnimationClip* walk = dynamic_cast<AnimationClip*>(loaded[0]);
        AnimationClip* run = dynamic_cast<AnimationClip*>(loaded[1]);
        Animation* animation = dynamic_cast<Animation*>(loaded[4]);
        Animator* animator = dynamic_cast<Animator*>(loaded[5]);
        ASSERT_TRUE(walk != nullptr && run != nullptr && animation != nullptr && animator != nullptr);
        EXPECT_STREQ("Walk", walk->GetName());
        ASSERT_EQ(1u, walk->m_RotationCurves.size());
        // Packing rounds the components, so y is accepted within 2/511, about 0.0039.
        EXPECT_NEAR(0.70710677f, walk->m_RotationCurves[0].curve.GetKey(1).value.y, 2.0f / 511.0f);
        // MakeSources set no muscle clip, so this one, with its stop time of 1, is the default the
        // clip gets on its way through the file.
        ASSERT_NE(nullptr, walk->GetMuscleClip());
        EXPECT_EQ(1.0f, walk->GetMuscleClip()->m_StopTime);
        EXPECT_TRUE(run->m_Legacy);
        ASSERT_EQ(1u, run->m_ClipBindingConstant.genericBindings.size());
        EXPECT_EQ(77u, run->m_ClipBindingConstant.genericBindings[0].path);
        // Compares pointers: the reference must lead to the very object loaded under the clip's
        // local ID, not to a second copy.
        EXPECT_EQ(walk, animation->m_Animation.Get());
        ASSERT_EQ(2u, animation->m_Animations.size());
        EXPECT_EQ(run, animation->m_Animations[1].Get());
        EXPECT_EQ(1, animation->m_CullingType);
        EXPECT_EQ(kAnimatorUpdateAnimatePhysics, animator->m_UpdateMode);
        EXPECT_TRUE(animator->m_ApplyRootMotion);
        EXPECT_EQ(loaded[2], animator->GetGameObjectPtr());

        SerializedFileImage rewritten;
        // Name, IDs and byte order match the first write, so a difference can come only from the
        // objects. Walk's rotation, unpacked on load, must also pack to the same bytes again.
        ASSERT_TRUE(Write(loaded, name, bigEndian, rewritten));
        // Checked before memcmp, which would otherwise read past the end of a shorter second
        // image.
        ASSERT_EQ(original.bytes.size(), rewritten.bytes.size());
        EXPECT_EQ(0, memcmp(original.bytes.data(), rewritten.bytes.data(), original.bytes.size()));
    }
}

}
