/*
 * Builds procedural materials in memory and runs them through a real SubstanceSystem. One
 * MaterialSpec feeds both sides: PackageOf() turns it into the package that MakeArchive() stores
 * as bytes, and MakeMaterial() writes the same UIDs into the material and its textures, so the two
 * match when the material wakes. Drive() then calls Update() until the system is idle, and the
 * results end up in the capturing device. Created objects are tracked by ID, so that TearDown()
 * can delete them while the system still exists. The cached fixture has to set its folders before
 * the base fixture starts the system.
 */
#pragma once
// Test support of the procedural materials: a device that keeps each 2D upload, packages
// built with the kit's writer, materials, textures and archives made as a load makes them,
// a fresh SubstanceSystem per test with its worker running for real, and bounded drives of
// its frames. Every wait gives up after a few seconds, so a lost wake-up fails a test
// instead of hanging it.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Host/HostPathsStandIn.h"
#include "Platform/Substance/SubstanceKitTest.h"
#include "Platform/Substance/SubstancePackage.h"
#include "Runtime/Core/Objects/CacheFolder.h"
#include "Runtime/Core/Objects/CachingManager.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"
#include "Runtime/Textures/Procedural/ProceduralMaterial.h"
#include "Runtime/Textures/Procedural/ProceduralTexture.h"
#include "Runtime/Textures/Procedural/SubstanceArchive.h"
#include "Runtime/Textures/Procedural/SubstanceCache.h"
#include "Runtime/Textures/Procedural/SubstanceSystem.h"

namespace procedural_test
{
    // Keeps the last 2D upload of every texture ID and the fences asked and waited for.
    class CapturingDevice : public RecordingGfxDevice
    {
    public:
        struct Upload
        {
            // A copy of the data, so it can be compared after the caller has reused its buffer.
            std::vector<uint8_t> bytes;
            int width = 0, height = 0, format = 0, mipCount = 0;
            int count = 0;  // uploads of this texture so far
        };
        void UploadTexture2D(TextureID texture, const uint8_t* data, size_t size, int width, int height, int format,
                             int mipCount, uint32_t uploadFlags, int colorSpace) override
        {
            // The base class still records the call, and does so before the lock is taken.
            RecordingGfxDevice::UploadTexture2D(texture, data, size, width, height, format, mipCount, uploadFlags,
                                                colorSpace);
            std::lock_guard<std::mutex> lock(m_Mutex);
            // The first upload of a texture creates its entry, so count starts at 0 and reads 1
            // after the increment below.
            Upload& upload = uploads[texture];
            upload.bytes.assign(data, data + size);
            upload.width = width;
            upload.height = height;
            upload.format = format;
            upload.mipCount = mipCount;
            ++upload.count;
            ++uploadCount;
        }
        uint32_t InsertCPUFence() override
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            // Fences are numbered from 1, so the last number handed out is also how many were
            // inserted.
            return ++m_NextFence;
        }
        void WaitOnCPUFence(uint32_t fence) override
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            // Returns at once and only notes the fence; nothing here blocks on a GPU.
            waitedFences.push_back(fence);
        }
        // Returns a copy made under the lock, so the caller can walk it while another thread adds
        // fences.
        std::vector<uint32_t> WaitedFences()
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            return waitedFences;
        }
        uint32_t FencesInserted()
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            return m_NextFence;
        }

        // Tests read this without the lock, so the uploads must be over, for instance after
        // Drive(). Indexing an unknown ID adds an entry with sizes of 0.
        std::map<int, Upload> uploads;  // main thread
        int uploadCount = 0;

    private:
        std::mutex m_Mutex;
        uint32_t m_NextFence = 0;
        std::vector<uint32_t> waitedFences;
    };

    // What a test material is made of: its inputs and outputs in the package and as the
    // material stores them.
    struct InputSpec
    {
        // Written to the package and to internalIdentifier of the material's input; this number
        // ties the two together.
        uint32_t uid;
        uint32_t type;  // SubstanceInputType
        std::string name;
        // Four numbers whatever the type; those beyond its components are 0 in the specs here.
        float value[4];
        // UIDs of the outputs that this input affects. It goes to the material only, as
        // MakePrototype() does not write it.
        std::set<uint32_t> altered;
        // By default a new input is marked for pushing, as if its value had not reached the engine
        // yet.
        uint32_t flags = SubstanceInput::kMustPush;
    };
    struct OutputSpec
    {
        // Stored in the upper 32 bits of the texture's substanceTextureUID.
        uint32_t uid;
        int usage = 1;   // the output's usage type in the package
        int format = 1;  // `Format`: 1 is RAW (RGBA32)
    };

    // "$outputsize" 4, 4: outputs of 16 x 16.
    inline InputSpec OutputSizeInput(uint32_t uid, float log2Size = 4.0f)
    {
        // The value is an exponent: 4 gives 2^4 = 16 pixels and 5 gives 32. The altered set stays
        // empty, so a caller that needs it fills it in, as BricksSpec() does.
        return InputSpec{uid, kSubstanceInputInteger2, "$outputsize", {log2Size, log2Size, 0, 0}, {}};
    }

    // Writes the package side of a spec. The format of an output is not passed on; it exists only
    // in the texture's description.
    inline SubstancePackagePrototype MakePrototype(const std::string& name, const std::vector<InputSpec>& inputs,
                                                   const std::vector<OutputSpec>& outputs)
    {
        SubstancePackagePrototype prototype;
        prototype.name = name;
        for (const InputSpec& input : inputs)
            prototype.inputs.push_back(SubstancePackageInput{
                input.uid, input.type, input.name, {input.value[0], input.value[1], input.value[2], input.value[3]}});
        for (const OutputSpec& output : outputs)
            prototype.outputs.push_back(SubstancePackageOutput{output.uid, (uint32_t)output.usage});
        return prototype;
    }

    // Polls until done() holds; false after the time ran out.
    inline bool WaitFor(const std::function<bool()>& done, double seconds = 10.0)
    {
        // A steady clock keeps the limit right even if the system time is changed during the wait.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        // The condition is tested before the deadline, so it runs at least once and gets a last
        // try after the final sleep. That matters because done() may do work itself, as it does in
        // Drive().
        while (!done())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            // A short sleep leaves the processor to the worker without slowing the tests much.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }

    class ProceduralTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            m_SavedNPOT = GetGraphicsCaps().npotSupport;
            // Fixed for the test, so that texture sizes are not judged by whatever the caps held
            // before.
            GetGraphicsCaps().npotSupport = 2;
            // Installed before the new system is created, so uploads go to this device from the
            // start.
            SetGfxDevice(&m_Device);
            SubstanceKitResetTestState();
            // Replacing the system drops the requests and state of earlier tests.
            DestroySubstanceSystem();
            CreateSubstanceSystem();
            m_System = GetSubstanceSystem();
            // A failure here skips the test body, but googletest still calls TearDown(), which
            // therefore checks the pointer.
            ASSERT_NE(m_System, nullptr);
        }

        void TearDown() override
        {
            // The worker has to be done before the objects it may be working for are deleted.
            EXPECT_TRUE(Drive()) << "the system stayed busy";
            // Newest first: textures go before the material they were made for, and the material
            // before its archive. An ID whose object is already gone is skipped.
            for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
                if (Object* object = Object::IDToPointer(*it))
                    DeleteObjectInternal(object);
            m_Objects.clear();
            // Lets the work left by the deletions finish, so that the count of engine blocks below
            // is final.
            EXPECT_TRUE(Drive());
            if (m_System != nullptr)
            {
                EXPECT_EQ(m_System->GetLiveEngineBlocks(), 0) << "engine memory not given back";
            }
            DestroySubstanceSystem();
            CreateSubstanceSystem();  // as the environment started it
            SubstanceKitResetTestState();
            // The device is a member of this fixture, so the global pointer must be cleared before
            // the fixture is destroyed.
            SetGfxDevice(nullptr);
            GetGraphicsCaps().npotSupport = m_SavedNPOT;
        }

        // Runs frames until nothing is pending; false when the time ran out.
        bool Drive(double seconds = 10.0)
        {
            // Asks for the current system rather than using m_System; without one there is nothing
            // to wait for.
            SubstanceSystem* system = GetSubstanceSystem();
            if (system == nullptr)
                return true;
            return WaitFor([system] {
                // The frame comes before the question, so even an idle system gets one Update().
                system->Update(false);
                return !system->IsBusy();
            }, seconds);
        }
        // Generates twice: a result is copied back before its upload, so the material learns
        // that its outputs hold data only from the second generation's result.
        bool Settle(ProceduralMaterial* material)
        {
            if (!Drive())
                return false;
            // Needs the first generation to be complete, otherwise this rebuild would fold into
            // the waiting request and only one result would come back.
            material->RebuildTextures();
            return Drive();
        }
        // Waits, without frames, until the worker ran what it was handed.
        bool WaitForWorker() { return WaitFor([this] { return !m_System->IsWorkerBusy(); }); }

        template<class T>
        T* Make()
        {
            // No ID is asked for, so the object gets its own. The object is only reset here; the
            // caller fills it in and wakes it.
            Object* object = Object::CreateInstanceOfType(::TypeOf<T>(), kInstanceIDNone, kMemBaseObject,
                                                          kCreateObjectDefault);
            EXPECT_NE(object, nullptr);
            object->Reset();
            // The ID is kept instead of the pointer, so TearDown() can tell that a test has
            // already destroyed the object.
            m_Objects.push_back(object->GetInstanceID());
            return static_cast<T*>(object);
        }
        // Takes an object off the list before a test deletes it. The object must still be alive,
        // because its ID is read here.
        void Forget(Object* object)
        {
            for (auto it = m_Objects.begin(); it != m_Objects.end(); ++it)
                if (*it == object->GetInstanceID())
                {
                    // Erasing invalidates the iterator, so the loop has to stop here.
                    m_Objects.erase(it);
                    break;
                }
        }

        SubstanceArchive* MakeArchive(const SubstancePackage& package)
        {
            SubstanceArchive* archive = Make<SubstanceArchive>();
            archive->SetName("package");
            const std::vector<uint8_t> bytes = WriteSubstancePackage(package);
            // Sized without filling, since the copy below overwrites all of it.
            archive->GetData()->packageData.resize_without_fill(bytes.size());
            memcpy(archive->GetData()->packageData.data(), bytes.data(), bytes.size());
            // Woken only after the bytes are in place, so that the wake finds the whole package.
            archive->AwakeAfterLoad(4);
            return archive;
        }

        ProceduralTexture* MakeTexture(ProceduralMaterial* material, const OutputSpec& spec, const char* name)
        {
            ProceduralTexture* texture = Make<ProceduralTexture>();
            texture->SetName(name);
            ProceduralOutputDesc& description = texture->GetDescriptionForLoading();
            // Output 21 becomes 21 << 32; the lower half stays 0.
            description.substanceTextureUID = (uint64_t)spec.uid << 32;
            description.type = spec.usage;
            description.format = spec.format;
            // Null is allowed and leaves the texture without an owner.
            if (material != nullptr)
                texture->SetSubstanceMaterial(material->GetInstanceID());
            texture->AwakeAfterLoad(4);
            return texture;
        }

        struct MaterialSpec
        {
            // Must name a prototype in the archive's package, as the material looks for its graph
            // by this name.
            std::string prototype = "Bricks";
            std::vector<InputSpec> inputs;
            std::vector<OutputSpec> outputs;
            int behavior = kProceduralLoadingGenerate;
            uint32_t flags = 0;
            Hash128 hash;
            // False leaves the wake to the test, which can then alter or remove parts first.
            bool awake = true;
        };

        // "Bricks": outputs 21 and 22 of 16 x 16; "tint" alters 21, "$outputsize" both.
        static MaterialSpec BricksSpec()
        {
            MaterialSpec spec;
            spec.inputs = {OutputSizeInput(11), InputSpec{12, kSubstanceInputFloat3, "tint", {0.5f, 0.5f, 0.5f, 0}, {21}}};
            // Index 0 is the size input, whose altered set OutputSizeInput() left empty.
            spec.inputs[0].altered = {21, 22};
            spec.outputs = {OutputSpec{21, 1}, OutputSpec{22, 2}};
            return spec;
        }
        // Adds one prototype per spec in the given order, so a package can serve several
        // materials.
        static SubstancePackage PackageOf(const std::vector<MaterialSpec>& specs)
        {
            SubstancePackage package;
            for (const MaterialSpec& spec : specs)
                package.prototypes.push_back(MakePrototype(spec.prototype, spec.inputs, spec.outputs));
            return package;
        }

        // The material, its textures and its inputs as a load leaves them, then woken.
        ProceduralMaterial* MakeMaterial(SubstanceArchive* archive, const MaterialSpec& spec, const char* name = "Mat")
        {
            ProceduralMaterial* material = Make<ProceduralMaterial>();
            material->SetName(name);
            material->SetSubstancePackage(archive);
            ProceduralMaterialData& data = material->GetProceduralData();
            data.prototypeName = spec.prototype.c_str();
            data.flags = spec.flags;
            data.loadingBehavior = spec.behavior;
            data.hash = spec.hash;
            for (const InputSpec& inputSpec : spec.inputs)
            {
                SubstanceInput input;
                input.name = inputSpec.name.c_str();
                input.label = (inputSpec.name + " label").c_str();
                input.internalType = (int32_t)inputSpec.type;
                // The material's own type is separate from the package type above: an image
                // becomes a texture and the rest get 1, even a "tint" of three floats.
                input.type = inputSpec.type == kSubstanceInputImage ? SubstanceInput::kTypeTexture : 1;
                input.internalIdentifier = inputSpec.uid;
                // Copies the unused components too, so tests can check that they keep their
                // values.
                memcpy(input.value.scalar, inputSpec.value, sizeof(input.value.scalar));
                input.alteredTexturesUID = inputSpec.altered;
                input.flags = inputSpec.flags;
                data.inputs.push_back(input);
            }
            // Textures are named "Mat_tex0", "Mat_tex1" and so on, in the order of the outputs.
            int n = 0;
            for (const OutputSpec& output : spec.outputs)
            {
                const std::string textureName = std::string(name) + "_tex" + std::to_string(n++);
                // The texture is already woken and knows its material by ID, although the material
                // itself is not woken yet.
                material->GetTextures().push_back(PPtr<ProceduralTexture>(MakeTexture(material, output, textureName.c_str())));
            }
            // Comes last, because binding needs the package, the inputs and the textures in place.
            if (spec.awake)
                material->AwakeAfterLoad(4);
            return material;
        }

        // The index follows spec.outputs: with BricksSpec(), 0 is output 21 and 1 is output 22.
        ProceduralTexture* TextureOf(ProceduralMaterial* material, size_t index)
        {
            return material->GetTextures()[index].Get();
        }

        CapturingDevice m_Device;
        SubstanceSystem* m_System = nullptr;
        // Kept in order of creation, which the reversed deletion in TearDown() depends on.
        std::vector<InstanceID> m_Objects;
        int m_SavedNPOT = 0;
    };

    // A fresh cache root per test: the library folder of the host stand-in.
    class CachedProceduralTest : public ProceduralTest
    {
    protected:
        void SetUp() override
        {
            // mkdtemp() replaces the Xs in place, so this has to be a writable array and not a
            // pointer to a literal.
            char pattern[] = "/tmp/morva_procedural_XXXXXX";
            ASSERT_NE(mkdtemp(pattern), nullptr);
            m_Root = pattern;
            // Done before the base SetUp(), so that the new system finds the cache under this
            // root.
            ASSERT_TRUE(HostStandInSetFolders("/x/App", (m_Root + "/Library").c_str(), nullptr));
            HostStandInClearBackupExclusionCalls();
            // The index of the cache is ready before a test can start to look things up in it.
            GetCachingManager().GetCurrentCache().WaitForIndex();
            ProceduralTest::SetUp();
        }
        void TearDown() override
        {
            // The base class goes first: its last frames may still use the cache, which is
            // destroyed and removed from disk afterwards.
            ProceduralTest::TearDown();
            DestroyCachingManager();
            HostStandInResetFolders();
            HostStandInClearBackupExclusionCalls();
            std::error_code ignored;
            // The overload with an error code does not throw, so a folder that cannot be removed
            // does not fail the test.
            std::filesystem::remove_all(m_Root, ignored);
        }

        std::string CacheFolderOf(const Hash128& hash)
        {
            // Builds the path by hand from the root, so a test can look at the files on disk
            // without going through the cache.
            return m_Root + "/Library/MorvaCache/Shared/" + GetSubstanceCacheFolderName(hash).c_str();
        }

        std::string m_Root;
    };
}
