// morva_fuzz_seeds <folder>: writes the seed corpus of every fuzz target into
// <folder>/<target>/, each input made by the project's own writers (the serialized-file
// writer and data-folder builder, the JSON writer, the type-tree writer, the codecs, the
// archive writer, the game connection's frame codec and text frames). The
// corpora are build products, never checked in. Exit code 0 when every seed was written.
#include <lz4.h>
#include <lzma.h>
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Tools/SoundBankWriter/SoundBankWriter.h"
#include "Platform/NetKit/Database.h"
#include "Platform/NetKit/NetKit.h"
#include "Runtime/Network/Legacy/NetworkManager.h"
#include "Game/Common/LobbyTexts.h"
#include "Game/Common/Records/Mahjong136Records.h"
#include "Game/Common/Records/ShedRecords.h"
#include "Game/Common/Records/CardAiRecords.h"
#include "Game/Common/Records/CardGameRecords.h"
#include "Game/Common/Records/ChipGameRecords.h"
#include "Game/Common/Records/TwoDeckRecords.h"
#include "Game/Common/Records/TableGame2Records.h"
#include "Game/Common/Records/TableGame3Records.h"
#include "Game/Session/Wire/FrameCodec.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Game/Session/Wire/WireConstants.h"
#include "Game/Common/DeploymentTexts.h"
#include "Game/UI/FolderArchive.h"
#include "Platform/Occlusion/Tests/TomeBuilder/TomeBuilder.h"
#include "Platform/Quorax/QuoraxApi.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Video/Tests/WebMTestWriter.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Startup/CommandLine.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Core/Utilities/Compression.h"
#include "Runtime/NavMesh/Carving/CarveShape.h"
#include "Runtime/NavMesh/Data/NavMeshData.h"
#include "Runtime/Terrain/Data/TerrainData.h"
#include "Runtime/NavMesh/Data/NavMeshProjectSettings.h"
#include "Runtime/NavMesh/Tests/Support/CarveShapeBuilder.h"
#include "Runtime/NavMesh/Tests/Support/HeightMeshBuilder.h"
#include "Runtime/NavMesh/Tests/Support/NavTileBuilder.h"
#include "Runtime/Files/Archive/ArchiveStorageWriter.h"
#include "Runtime/Objects/BaseObjects/ObjectModelStartup.h"
#include "Runtime/Objects/BaseObjects/TagManager.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Audio/Tests/AudioMixerTestSupport.h"
#include "Runtime/Audio/mixer/AudioMixer.h"
#include "Runtime/ParticleSystem/Legacy/MeshParticleEmitter.h"
#include "Runtime/ParticleSystem/Legacy/ParticleAnimator.h"
#include "Runtime/ParticleSystem/Legacy/ParticleEmitter.h"
#include "Runtime/ParticleSystem/Legacy/ParticleRenderer.h"
#include "Runtime/ParticleSystem/Legacy/WorldParticleCollider.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Lighting/OcclusionCullingSettings.h"
#include "Runtime/Lighting/Tests/LightProbeCubeBuilder.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Objects/Serialize/JsonWriteTransfer.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Mesh/CompressedAnimationCurve.h"
#include "Runtime/Mesh/CompressedMesh.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/Textures/Image/ImageEncoders.h"
#include "Runtime/Textures/Image/ImageView.h"
#include "Tools/DataFolderBuilder/DataFolderBuilder.h"
#include "Tools/AssetBundleWriter/AssetBundleWriter.h"
#include "Tools/DataTableBuilder/DataTableBuilder.h"
#include "Tools/Fuzz/FuzzClipCurveLists.h"
#include "Runtime/Animation/Avatar/Avatar.h"
#include "Runtime/Animation/Avatar/AvatarMask.h"
#include "Runtime/Animation/Controller/AnimatorOverrideController.h"
#include "Runtime/Animation/Data/AnimatorController.h"
#include "Runtime/Animation/Kinetra/AvatarConstant.h"
#include "Runtime/Animation/Kinetra/ConstantArrays.h"
#include "Runtime/Animation/Kinetra/Human.h"
#include "Runtime/Animation/Kinetra/Skeleton.h"
#include "Runtime/Animation/Kinetra/SkeletonPose.h"
#include "Runtime/Animation/Kinetra/ControllerConstant.h"
#include "Runtime/Animation/Kinetra/ControllerConstantBuilder.h"
#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Tools/Fuzz/FuzzRecord.h"
#include "Tools/GIDataWriter/GIDataWriter.h"
#include "Tools/Fuzz/FuzzSupport.h"
#include "Tools/ShaderAuthoring/ShaderAuthoring.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"
#include "Tools/SerializedFileWriter/TypeTreeBinaryWriter.h"

namespace
{
    typedef std::vector<uint8_t> Bytes;

    std::filesystem::path s_Root;
    int s_Failures = 0;

    void Seed(const char* target, const std::string& name, const void* data, size_t size)
    {
        const std::filesystem::path folder = s_Root / target;
        std::filesystem::create_directories(folder);
        std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
        out.write(static_cast<const char*>(data), (std::streamsize)size);
        if (!out)
        {
            fprintf(stderr, "morva_fuzz_seeds: cannot write %s/%s\n", target, name.c_str());
            ++s_Failures;
        }
    }
    void Seed(const char* target, const std::string& name, const Bytes& bytes) { Seed(target, name, bytes.data(), bytes.size()); }
    void Seed(const char* target, const std::string& name, const std::string& text) { Seed(target, name, text.data(), text.size()); }

    void Check(bool ok, const char* what)
    {
        if (!ok)
        {
            fprintf(stderr, "morva_fuzz_seeds: %s\n", what);
            ++s_Failures;
        }
    }

    void AppendU32(Bytes& bytes, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back((uint8_t)(value >> (8 * i)));
    }

    // UTF-16 little-endian units of an ASCII or UTF-8 text made only of BMP characters.
    Bytes Utf16(const std::u16string& text)
    {
        Bytes bytes;
        for (char16_t unit : text)
        {
            bytes.push_back((uint8_t)unit);
            bytes.push_back((uint8_t)(unit >> 8));
        }
        return bytes;
    }

    Bytes Prefixed(std::initializer_list<uint8_t> prefix, const Bytes& rest)
    {
        Bytes bytes(prefix);
        bytes.insert(bytes.end(), rest.begin(), rest.end());
        return bytes;
    }

    // Text runs with repeats far apart, random bytes and small integer tables.
    Bytes MixedData(size_t size, uint32_t seed)
    {
        static const char* const kWords[] = { "transform", "material ", "m_Name", "\n", "0.5", "position" };
        std::mt19937 random(seed);
        Bytes data;
        while (data.size() < size)
        {
            const uint32_t kind = random() % 3;
            for (size_t i = 0, run = 8 + random() % 512; i < run && data.size() < size; ++i)
            {
                if (kind == 0)
                    for (const char* c = kWords[random() % 6]; *c != 0 && data.size() < size; ++c)
                        data.push_back((uint8_t)*c);
                else if (kind == 1)
                    data.push_back((uint8_t)random());
                else
                    data.push_back((uint8_t)(i & 0x1F));
            }
        }
        return data;
    }

    // [SECTION] Serialized files
    std::string TemporaryFolder()
    {
        const char* base = getenv("TMPDIR");
        return std::string(base != nullptr && *base != 0 ? base : "/tmp") + "/morva_fuzz_seeds_" + std::to_string(getpid());
    }

    void SerializedFileSeeds()
    {
        // The player's own data folder.
        const std::string bundle = TemporaryFolder();
        DataFolderOptions options;
        options.managed = false;
        core::string error;
        Check(BuildDataFolder(bundle.c_str(), options, error), error.c_str());
        for (const char* name : { "globalgamemanagers", "globalgamemanagers.assets", "sharedassets0.assets", "level0" })
        {
            std::ifstream in(bundle + "/Data/" + name, std::ios::binary);
            const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            Check(!bytes.empty(), "a data-folder file is missing");
            Seed("serialized_file", name, bytes);
        }
        std::error_code ignored;
        std::filesystem::remove_all(bundle, ignored);

        // Managers in every kind of format the reader takes.
        Object* objects[] = { Object::CreateInstanceOfType(TypeOf<RenderSettings>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault),
                              Object::CreateInstanceOfType(TypeOf<TagManager>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault),
                              Object::CreateInstanceOfType(TypeOf<TimeManager>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault) };
        for (Object* object : objects)
        {
            Check(object != nullptr, "a manager could not be made");
            if (object != nullptr)
                object->Reset();
        }
        struct Format
        {
            const char* name;
            SerializedFileFormat format;
        };
        const Format formats[] = {
            { "v17", { 17, false, true } },   { "v17-big-endian", { 17, true, true } },
            { "v17-no-trees", { 17, false, false } }, { "v16", { 16, false, true } },
            { "v15", { 15, false, true } },   { "v14", { 14, false, true } },
            { "v11", { 11, false, true } },   { "v9", { 9, false, true } },
            { "v9-big-endian", { 9, true, true } }, { "v6", { 6, false, true } },
        };
        for (const Format& f : formats)
        {
            SerializedFileWriter writer;
            const int file = writer.AddFile("managers.assets", f.format);
            for (int i = 0; i < 3; ++i)
                if (objects[i] != nullptr)
                    Check(writer.AddObject(file, *objects[i], i + 1), "a manager could not be added");
            SerializedFileImage image;
            Check(writer.WriteToMemory(file, image), "a managers file could not be written");
            Seed("serialized_file", std::string("managers-") + f.name, image.bytes.data(), image.bytes.size());
        }
        for (Object* object : objects)
            if (object != nullptr)
            {
                object->SetIsPersistent(false);
                DeleteObjectInternal(object);
            }

        // A light and render settings away from their defaults (a spot with shadows, a halo
        // and baking output; linear fog and three-colour ambient light), in every format.
        Light* light = static_cast<Light*>(
            Object::CreateInstanceOfType(TypeOf<Light>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        RenderSettings* settings = static_cast<RenderSettings*>(
            Object::CreateInstanceOfType(TypeOf<RenderSettings>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        Check(light != nullptr && settings != nullptr, "a light or render settings could not be made");
        if (light == nullptr || settings == nullptr)
            return;
        light->Reset();
        SharedLightData& data = light->EditLightData();
        data.m_Type = kLightSpot;
        data.m_SpotAngle = 45.0f;
        data.m_Shadows.m_Type = kShadowSoft;
        data.m_DrawHalo = true;
        data.m_BakingOutput = LightBakingOutput{1, 2, 0x40004};
        data.m_CullingMask = 0x7FFFFFFFu;
        settings->Reset();
        settings->SetFog(kFogLinear, ColorRGBAf(0.5f, 0.25f, 0.125f, 1.0f), 0.05f, 2.0f, 40.0f);
        settings->SetAmbientMode(kAmbientTrilight);
        for (const Format& f : formats)
        {
            SerializedFileWriter writer;
            const int file = writer.AddFile("lighting.assets", f.format);
            Check(writer.AddObject(file, *light, 1) && writer.AddObject(file, *settings, 2), "lighting objects could not be added");
            SerializedFileImage image;
            Check(writer.WriteToMemory(file, image), "a lighting file could not be written");
            Seed("serialized_file", std::string("lighting-") + f.name, image.bytes.data(), image.bytes.size());
        }
        for (Object* object : {static_cast<Object*>(light), static_cast<Object*>(settings)})
        {
            object->SetIsPersistent(false);
            DeleteObjectInternal(object);
        }

        // Baked occlusion data: the two-room tome (read in from its stored block, the one
        // way the asset takes a tome) and two scenes' slices, in every format.
        OcclusionCullingData* occlusion = static_cast<OcclusionCullingData*>(Object::CreateInstanceOfType(
            TypeOf<OcclusionCullingData>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        Check(occlusion != nullptr, "occlusion data could not be made");
        if (occlusion == nullptr)
            return;
        const Bytes tome = MakeTwoRoomTome().Build();
        dynamic_array<uint8_t> stored(kMemTempAlloc);
        Bytes block;
        AppendU32(block, 0);   // the name
        AppendU32(block, (uint32_t)tome.size());
        block.insert(block.end(), tome.begin(), tome.end());
        block.resize((block.size() + 3) & ~(size_t)3, 0);
        AppendU32(block, 0);   // no scenes; they are set below
        for (uint8_t byte : block)
            stored.push_back(byte);
        Check(ReadObjectFromMemory(*occlusion, stored) && occlusion->GetVisibilityData() != nullptr,
              "the occlusion seed's tome does not load");
        for (int i = 0; i < 2; ++i)
        {
            OcclusionScene scene = {i, 1, i, 2, GUID()};
            scene.scene.data[0] = 0x1000u + (uint32_t)i;
            occlusion->GetScenes().push_back(scene);
        }
        for (const Format& f : formats)
        {
            SerializedFileWriter writer;
            const int file = writer.AddFile("occlusion.assets", f.format);
            Check(writer.AddObject(file, *occlusion, 1), "occlusion data could not be added");
            SerializedFileImage image;
            Check(writer.WriteToMemory(file, image), "an occlusion data file could not be written");
            Seed("serialized_file", std::string("occlusion-data-") + f.name, image.bytes.data(), image.bytes.size());
        }
        occlusion->SetIsPersistent(false);
        DeleteObjectInternal(occlusion);
    }

    // [SECTION] Records for the JSON and converting reads
    fuzz::Record FilledRecord()
    {
        fuzz::Record r;
        r.flag = true;
        r.i8 = -5;
        r.u8 = 200;
        r.asBool = 1;
        r.i16 = -30000;
        r.u16 = 60000;
        r.i32 = -123456;
        r.u32 = 4000000000u;
        r.i64 = -(1ll << 40);
        r.u64 = 1ull << 63;
        r.hex = 0x0123456789ABCDEFull;
        r.f = 1.5f;
        r.d = -2.0e300;
        r.text = "text \xE4\xBD\xA0\xE5\xA5\xBD";
        for (int i = 0; i < 4; ++i)
            r.numbers.push_back(i * 7);
        r.words = { core::string("one"), core::string("two") };
        fuzz::Leaf leaf;
        leaf.id = 3;
        leaf.name = "leaf";
        leaf.weights = { 0.25f, 0.5f };
        r.leaves = { leaf, leaf };
        r.table[core::string("key")] = 9;
        r.v3 = Vector3f(1, 2, 3);
        r.q = Quaternionf(0, 0, 0, 1);
        r.color32 = ColorRGBA32(1, 2, 3, 4);
        r.rect = Rectf(0, 0, 10, 20);
        Keyframe<float> key;
        key.time = 0.5f;
        key.value = 2;
        r.curve.AddKey(key);
        return r;
    }

    template<class T>
    std::string Json(T& value, uint32_t options)
    {
        JsonWriteTransfer writer;
        writer.TransferRoot(value);
        core::string text(kMemTempAlloc);
        writer.OutputToString(text, options);
        return std::string(text.c_str(), text.size());
    }

    void JsonSeeds()
    {
        fuzz::Record record = FilledRecord();
        fuzz::Record empty;
        fuzz::RecordV1 older;
        Seed("json_read", "record", Json(record, JsonWriteTransfer::kOutputCompact));
        Seed("json_read", "record-indented", Json(record, 1));
        Seed("json_read", "defaults", Json(empty, JsonWriteTransfer::kOutputCompact));
        Seed("json_read", "older-layout", Json(older, JsonWriteTransfer::kOutputCompact));
        Seed("json_read", "member", "{\"record\":" + Json(record, JsonWriteTransfer::kOutputCompact) + "}");
        Seed("json_read", "coercions",
             std::string("{\"m_I32\":\"12abc\",\"m_U8\":true,\"m_AsBool\":false,\"m_F\":\"1.5\",\"m_Hex\":\"00000000000000ff\","
                         "\"m_I64\":1e30,\"m_Text\":3.25,\"m_Numbers\":null,\"m_Leaves\":[{\"serializedVersion\":\"1\"}],"
                         "\"m_Flag\":\"TRUE\",\"m_D\":NaN,\"m_Words\":7}"));
    }

    template<class T>
    void ConvertingSeed(const char* name, T& value, int version, uint8_t formatByte)
    {
        TypeTree tree;
        GenerateTypeTree(value, "Base", tree);
        dynamic_array<uint8_t> treeBytes(kMemTempAlloc);
        WriteTypeTreeBinary(tree, version, false, treeBytes);
        dynamic_array<uint8_t> data(kMemTempAlloc);
        WriteValueToMemory(value, data);
        Bytes bytes{ formatByte };
        AppendU32(bytes, (uint32_t)treeBytes.size());
        bytes.insert(bytes.end(), treeBytes.begin(), treeBytes.end());
        bytes.insert(bytes.end(), data.begin(), data.end());
        Seed("converting_read", name, bytes);
    }

    void ConvertingReadSeeds()
    {
        fuzz::Record record = FilledRecord();
        fuzz::RecordV1 older;
        fuzz::Leaf leaf;
        leaf.weights = { 1.0f };
        // Format byte: the version's index (17, 15, 10, 9).
        ConvertingSeed("record-v17", record, 17, 0);
        ConvertingSeed("record-v9", record, 9, 3);
        ConvertingSeed("older-v17", older, 17, 0);
        ConvertingSeed("older-v15", older, 15, 1);
        ConvertingSeed("older-v10", older, 10, 2);
        ConvertingSeed("leaf-v17", leaf, 17, 0);
    }

    // [SECTION] Clip curve lists: byte reader (0 binary, 1 swapped, 2 converting, 3 converting
    // swapped), then the lists as the writer stores them, in the reader's byte order.
    void FillClipCurves(fuzz::ClipCurveLists& lists)
    {
        QuaternionCurve& rotation = lists.clip.m_RotationCurves.emplace_back();
        rotation.path = "Root/Arm";
        Keyframe<Quaternionf> first(0.0f, Quaternionf(0.0f, 0.0f, 0.0f, 1.0f));
        Keyframe<Quaternionf> second(0.5f, Quaternionf(0.0f, 0.70710677f, 0.0f, 0.70710677f));
        rotation.curve.AddKey(first);
        rotation.curve.AddKey(second);
        Vector3Curve& position = lists.clip.m_PositionCurves.emplace_back();
        position.path = "Root";
        position.curve.AddKey(Keyframe<Vector3f>(0.25f, Vector3f(1.0f, 2.0f, 3.0f)));
        FloatCurve& alpha = lists.clip.m_FloatCurves.emplace_back();
        alpha.attribute = "m_Alpha";
        alpha.path = "Hud";
        alpha.curve.AddKey(Keyframe<float>(1.0f, 0.5f));
        PPtrCurve& sprite = lists.clip.m_PPtrCurves.emplace_back();
        sprite.attribute = "m_Sprite";
        sprite.curve.push_back(PPtrKeyframe{0.0f, PPtr<Object>()});
        lists.compressed.emplace_back().CompressQuatCurve(rotation.curve, rotation.path);
        GenericBinding binding;
        binding.path = 0xDEADBEEF;
        binding.attribute = 7;
        binding.classID = 114;
        lists.clip.m_ClipBindingConstant.genericBindings.push_back(binding);
        AnimationEvent& event = lists.clip.m_Events.emplace_back();
        event.time = 0.75f;
        event.functionName = "Footstep";
        event.data = "left";
    }

    void ClipCurveSeeds()
    {
        fuzz::ClipCurveLists empty;
        fuzz::ClipCurveLists filled;
        FillClipCurves(filled);
        TypeTree tree;
        GenerateTypeTree(filled, "Base", tree);
        const std::pair<const char*, fuzz::ClipCurveLists*> samples[] = {{"empty", &empty}, {"filled", &filled}};
        for (const auto& sample : samples)
        {
            dynamic_array<uint8_t> data(kMemTempAlloc);
            WriteValueToMemory(*sample.second, data);
            dynamic_array<uint8_t> swapped(data);
            if (!SwapObjectDataByTree(tree, swapped.data(), swapped.size()))
            {
                fprintf(stderr, "the clip curve seed %s does not swap\n", sample.first);
                ++s_Failures;
            }
            for (uint8_t reader = 0; reader < 4; ++reader)
            {
                const dynamic_array<uint8_t>& stored = (reader & 1) != 0 ? swapped : data;
                Bytes bytes{reader};
                bytes.insert(bytes.end(), stored.begin(), stored.end());
                Seed("clip_curves", std::string(sample.first) + "-" + std::to_string(reader), bytes);
            }
        }
    }

    // Clips as the clip asset stores them: empty, and filled with curves, a muscle clip and
    // events, plain and compressed; the reader byte's bit 2 gives the converting read the
    // compressed clip's tree.
    void AnimationClipSeeds()
    {
        for (bool compressed : {false, true})
        {
            fuzz::ClipCurveLists filled;
            FillClipCurves(filled);
            AnimationClip empty;
            AnimationClip& clip = filled.clip;
            clip.SetName("Walk");
            clip.m_Compressed = compressed;
            empty.m_Compressed = compressed;
            const std::pair<const char*, AnimationClip*> samples[] = {{"empty", &empty}, {"filled", &clip}};
            for (const auto& sample : samples)
            {
                dynamic_array<uint8_t> data(kMemTempAlloc);
                WriteObjectToMemory(*sample.second, data);
                TypeTree tree;
                GenerateTypeTree(*sample.second, tree);
                dynamic_array<uint8_t> swapped(data);
                if (!SwapObjectDataByTree(tree, swapped.data(), swapped.size()))
                {
                    fprintf(stderr, "the animation clip seed %s does not swap\n", sample.first);
                    ++s_Failures;
                }
                for (uint8_t reader = 0; reader < 4; ++reader)
                {
                    const dynamic_array<uint8_t>& stored = (reader & 1) != 0 ? swapped : data;
                    Bytes bytes{(uint8_t)(reader | (compressed ? 4 : 0))};
                    bytes.insert(bytes.end(), stored.begin(), stored.end());
                    Seed("animation_clip",
                         std::string(sample.first) + (compressed ? "-compressed-" : "-") + std::to_string(reader), bytes);
                }
            }
        }
    }

    // Controllers as the controller asset stores them: empty; built with layers, states,
    // blend trees, a string table, clips and behaviours; and the same with a layer naming a
    // state machine it lacks (read, then refused by the validation).
    void AnimatorControllerSeeds()
    {
        for (const char* sample : {"empty", "built", "refused"})
        {
            AnimatorController controller;
            controller.SetName("Dealer");
            if (strcmp(sample, "empty") != 0)
            {
                kinetra::ControllerShape shape;
                shape.layerCount = 2;
                shape.statesPerLayer = 3;
                shape.clipCount = 2;
                shape.parameterCount = 2;
                kinetra::ControllerConstant* constant = kinetra::BuildControllerConstant(shape, controller.GetBlobAllocator());
                if (constant != nullptr && strcmp(sample, "refused") == 0)
                    constant->m_LayerArray[1]->m_StateMachineIndex = 9;
                controller.SetControllerConstant(constant, 4096);
                controller.GetStringTable()[0x1000] = core::string("Idle");
                controller.GetStringTable()[0x1001] = core::string("Walk");
                controller.GetAnimationClips().push_back(PPtr<AnimationClip>::FromInstanceID(3));
                controller.GetAnimationClips().push_back(PPtr<AnimationClip>::FromInstanceID(5));
                StateMachineBehaviourRange range;
                range.first.m_StateID = 0x1000;
                range.first.m_LayerIndex = 0;
                range.second.m_Count = 1;
                controller.GetBehaviourDescription().m_StateMachineBehaviourRanges.push_back(range);
                controller.GetBehaviourDescription().m_StateMachineBehaviourIndices.push_back(0);
                controller.GetBehaviours().push_back(PPtr<ManagedBehaviour>::FromInstanceID(7));
            }
            dynamic_array<uint8_t> data(kMemTempAlloc);
            WriteObjectToMemory(controller, data);
            TypeTree tree;
            GenerateTypeTree(controller, tree);
            dynamic_array<uint8_t> swapped(data);
            if (!SwapObjectDataByTree(tree, swapped.data(), swapped.size()))
            {
                fprintf(stderr, "the animator controller seed %s does not swap\n", sample);
                ++s_Failures;
            }
            for (uint8_t reader = 0; reader < 4; ++reader)
            {
                const dynamic_array<uint8_t>& stored = (reader & 1) != 0 ? swapped : data;
                Bytes bytes{reader};
                bytes.insert(bytes.end(), stored.begin(), stored.end());
                Seed("animator_controller", std::string(sample) + "-" + std::to_string(reader), bytes);
            }
            // The state-machine update: a quarter second, with and without a play request for state 1.
            for (uint8_t play : {(uint8_t)1, (uint8_t)255})
            {
                Bytes update{8, play};
                update.insert(update.end(), data.begin(), data.end());
                Seed("controller_constant", std::string(sample) + "-" + std::to_string(play), update);
            }
        }
    }

    // [SECTION] Codecs
    Bytes EncodeLzma(const Bytes& data, uint32_t dictionary, bool endMark)
    {
        // Zeroed first: the preset does not set every field (extension, reserved), and what it
        // leaves must not be whatever the stack held.
        lzma_options_lzma options = {};
        lzma_lzma_preset(&options, 6);
        options.dict_size = dictionary;
        Bytes out(data.size() + data.size() / 2 + 1024);
        const lzma_filter lzma1[2] = { { LZMA_FILTER_LZMA1, &options }, { LZMA_VLI_UNKNOWN, nullptr } };
        Check(lzma_properties_encode(lzma1, out.data()) == LZMA_OK, "LZMA properties");
        const lzma_filter filters[2] = { { endMark ? LZMA_FILTER_LZMA1 : LZMA_FILTER_LZMA1EXT, &options },
                                         { LZMA_VLI_UNKNOWN, nullptr } };
        lzma_stream stream = LZMA_STREAM_INIT;
        Check(lzma_raw_encoder(&stream, filters) == LZMA_OK, "LZMA encoder");
        stream.next_in = data.data();
        stream.avail_in = data.size();
        stream.next_out = out.data() + 5;
        stream.avail_out = out.size() - 5;
        Check(lzma_code(&stream, LZMA_FINISH) == LZMA_STREAM_END, "LZMA encoding");
        out.resize(5 + stream.total_out);
        lzma_end(&stream);
        return out;
    }

    // One asset's bytes for each of the four readers, after the asset byte and the reader byte.
    void AnimationAssetSeed(uint8_t asset, const char* sample, Object& object)
    {
        dynamic_array<uint8_t> data(kMemTempAlloc);
        WriteObjectToMemory(object, data);
        TypeTree tree;
        GenerateTypeTree(object, tree);
        dynamic_array<uint8_t> swapped(data);
        if (!SwapObjectDataByTree(tree, swapped.data(), swapped.size()))
        {
            fprintf(stderr, "the animation asset seed %s does not swap\n", sample);
            ++s_Failures;
        }
        for (uint8_t reader = 0; reader < 4; ++reader)
        {
            const dynamic_array<uint8_t>& stored = (reader & 1) != 0 ? swapped : data;
            Bytes bytes{asset, reader};
            bytes.insert(bytes.end(), stored.begin(), stored.end());
            Seed("animation_assets", std::string(sample) + "-" + std::to_string(reader), bytes);
        }
    }

    kinetra::Skeleton* AnimationAssetSkeleton(uint32_t count, uint32_t firstID, kinetra::memory::Allocator& allocator)
    {
        kinetra::Skeleton* skeleton = kinetra::CreateSkeleton(count, 0, allocator);
        for (uint32_t i = 0; skeleton != nullptr && i < count; ++i)
        {
            skeleton->m_Node[i].m_ParentId = (int32_t)i - 1;
            skeleton->m_ID[i] = i == 0 ? 0u : firstID + i;
        }
        return skeleton;
    }

    // A generic and a human avatar (its human index array left empty, as the consistency
    // check repairs), masks of 13 and of 5 parts, and an override controller of two clips.
    void AnimationAssetSeeds()
    {
        for (bool human : {false, true})
        {
            Avatar avatar;
            avatar.SetName(human ? "Human" : "Generic");
            kinetra::memory::ChainedAllocator& allocator = avatar.GetAllocator();
            kinetra::AvatarConstantParts parts;
            parts.skeleton = AnimationAssetSkeleton(4, 10, allocator);
            parts.skeletonPose = kinetra::CreateSkeletonPose(*parts.skeleton, allocator);
            parts.defaultPose = kinetra::CreateSkeletonPose(*parts.skeleton, allocator);
            if (human)
            {
                kinetra::Human* h = kinetra::NewConstant<kinetra::Human>(allocator);
                kinetra::Skeleton* skeleton = AnimationAssetSkeleton(3, 10, allocator);
                h->m_Skeleton.Set(skeleton);
                h->m_SkeletonPose.Set(kinetra::CreateSkeletonPose(*skeleton, allocator));
                h->m_LeftHand.Set(kinetra::NewConstant<kinetra::Hand>(allocator));
                h->m_RightHand.Set(kinetra::NewConstant<kinetra::Hand>(allocator));
                parts.human = h;
            }
            kinetra::AvatarConstant* constant = kinetra::CreateAvatarConstant(parts, allocator);
            avatar.SetAvatarConstant(constant, 4096);
            if (constant != nullptr && human)
            {
                constant->m_HumanSkeletonIndexArray.Set(nullptr);
                constant->m_HumanSkeletonIndexCount = 0;
            }
            avatar.GetTOS()[0] = core::string("");
            avatar.GetTOS()[0x1234] = core::string("Hips/Spine");
            AnimationAssetSeed(0, human ? "human-avatar" : "generic-avatar", avatar);
        }
        for (uint32_t parts : {13u, 5u})
        {
            AvatarMask mask;
            mask.GetMask().resize_without_fill(parts);
            for (uint32_t i = 0; i < parts; ++i)
                mask.GetMask()[i] = i & 1;
            TransformMaskElement& element = mask.GetElements().emplace_back();
            element.m_Path = core::string("Hips/Spine");
            element.m_Weight = 0.5f;
            AnimationAssetSeed(1, parts == 13 ? "mask" : "short-mask", mask);
        }
        AnimatorOverrideController controller;
        controller.SetController(PPtr<RuntimeAnimatorController>::FromInstanceID(3));
        controller.GetClips().push_back(AnimationClipOverride{PPtr<AnimationClip>::FromInstanceID(5),
                                                              PPtr<AnimationClip>::FromInstanceID(7)});
        controller.GetClips().push_back(AnimationClipOverride{PPtr<AnimationClip>::FromInstanceID(9), PPtr<AnimationClip>()});
        AnimationAssetSeed(2, "override", controller);
    }

    void CodecSeeds()
    {
        const size_t sizes[] = { 0, 1, 100, 5000, 70000 };
        for (size_t size : sizes)
        {
            const Bytes data = MixedData(size, (uint32_t)size + 1);
            Bytes packed((size_t)LZ4_compressBound((int)size));
            const int packedSize = LZ4_compress_default(reinterpret_cast<const char*>(data.data()),
                                                        reinterpret_cast<char*>(packed.data()), (int)size, (int)packed.size());
            packed.resize((size_t)(packedSize > 0 ? packedSize : 0));
            Bytes lz4;
            AppendU32(lz4, (uint32_t)size);
            lz4.insert(lz4.end(), packed.begin(), packed.end());
            Seed("lz4_block", "block-" + std::to_string(size), lz4);

            for (bool endMark : { true, false })
            {
                Bytes lzma;
                AppendU32(lzma, (uint32_t)size + (endMark ? 16 : 0));
                lzma.push_back((uint8_t)(size % 64));
                const Bytes block = EncodeLzma(data, size > 4096 ? 1u << 16 : 4096, endMark);
                lzma.insert(lzma.end(), block.begin(), block.end());
                Seed("lzma_block", std::string(endMark ? "marked-" : "unmarked-") + std::to_string(size), lzma);
            }
        }
    }

    // [SECTION] Texts
    void TextSeeds()
    {
        const std::string utf8[] = {
            "plain ascii", "caf\xC3\xA9 \xE4\xBD\xA0\xE5\xA5\xBD", "\xF0\x9F\x98\x80 astral", "\xC3\x28 ill-formed",
            "\xED\xA0\x80 encoded surrogate", "cut \xE4\xBD", std::string("zero\0inside", 11),
        };
        int n = 0;
        for (const std::string& text : utf8)
        {
            Seed("utf", "utf8-" + std::to_string(n), std::string(1, (char)(n * 40)) + text);
            ++n;
        }
        Bytes wide = Prefixed({ 255 }, Utf16(u"wide \u4F60\u597D"));
        wide.push_back(0x3D);  // a high surrogate, unpaired
        wide.push_back(0xD8);
        Seed("utf", "utf16", wide);

        const std::string paths[] = {
            std::string("Assets/Scenes/Main.morva\0morva\0/data/bundle", 44),
            std::string("/a//b/c.tar.gz\0/b\0base/", 24),
            std::string("C:\\Program Files\\x.txt\0C:\0/root", 31),
            std::string("res:/icon.png\0res:\0", 19),
            "noextension", "/", "",
        };
        n = 0;
        for (const std::string& path : paths)
            Seed("paths", "path-" + std::to_string(n++), path);

        const std::string lines[] = {
            std::string("-batchmode\0-frames\0" "2\0-stackTraceLogType\0Full\0bundle", 48),
            std::string("-force-gfx-jobs\0off\0-\0-DebugAllocator\0" "1", 39),
            std::string("-stackTraceLogType\0ScriptOnly\0-runTests\0-automated", 50),
            std::string("bundle\0-logFile\0\0-x", 19),
        };
        n = 0;
        for (const std::string& line : lines)
            Seed("command_line", "line-" + std::to_string(n++), line);
    }

    // [SECTION] HTTP headers: response texts as the shell builds them, and request headers as
    // "name\0value".
    // A literal with the zero bytes it holds.
    template<size_t N>
    std::string HeaderSeedText(const char (&text)[N])
    {
        return std::string(text, N - 1);
    }

    // [SECTION] Cloud services: archived block folders ("e" 0xFF "s" 0xFF "g", after a byte
    // choosing the read buffer) and REST responses (headers 0xFF error text).
    void CloudSeeds()
    {
        const std::string ff(1, '\xFF');
        const std::string blocks[] = {
            std::string(1, '\x00') + "{\"a\":1}\n(1){\"b\":2}\n" + ff + "{\"s\":1}" + ff + "2",
            std::string(1, '\x05') + "(x){}\n()\n(4294967296)y\n\n\nunfinished" + ff + ff + "3|http://h/raw",
            std::string(1, '\xFF') + std::string(3000, 'z') + "\n" + std::string(5000, 'q'),
            std::string(1, '\x01') + "(2)(3)\r\n{}\n",
        };
        int n = 0;
        for (const std::string& block : blocks)
            Seed("cloud_data_block", "block-" + std::to_string(n++), block);
        const std::string responses[] = {
            "",
            "HTTP/1.1 204 No Content\n",
            "Status: HTTP/1.1 404 Not Found\r\nETag: \"a\"\r\netag: \"b\"\r\n" + ff + "Not Found",
            "A: 1\nHTTP/1.1 500 x\nHTTP\n" + ff + "503 busy",
            "Status: HTTP/1.1 99999999999 Big\n" + ff + "abc",
        };
        n = 0;
        for (const std::string& response : responses)
            Seed("cloud_rest_response", "response-" + std::to_string(n++), response);
        const std::string configs[] = {
            "",
            "{\"connect\":{\"enabled\":false,\"protocol_version\":\"2\",\"app_running_timeout_in_sec\":[0,5,0,10],"
            "\"session\":{\"resume_timeout_in_sec\":0,\"dispatch_retry_in_sec\":[0,0],\"grouping\":{\"max_num_in_group\":7.9}}}}",
            "{\"prefs\":{\"a\":1,\"b\":2.5,\"c\":true,\"d\":\"x\",\"e\":null,\"f\":[1],\"g\":9999999999}}",
            "{\"connect\":[1,2],\"prefs\":5}",
            "{\"connect\":{\"app_running_timeout_in_sec\":[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22]}}",
        };
        n = 0;
        for (const std::string& config : configs)
            Seed("connect_config", "config-" + std::to_string(n++), config);
    }

    // [SECTION] Legacy network layer: packets, state messages, call arguments, host lists and
    // proxy messages, written with the network kit's bit streams and tables.
    Bytes NetBytes(const netkit::BitStream& stream, uint8_t first)
    {
        Bytes bytes(1, first);
        bytes.insert(bytes.end(), stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
        return bytes;
    }

    // An allocated view ID below 16384 in its 16-bit packed form.
    void NetViewID(netkit::BitStream& out, uint32_t id)
    {
        out.WriteBit(false);
        out.WriteBit(true);
        uint8_t bits[2] = {(uint8_t)(id >> 6), (uint8_t)(id << 2)};
        out.WriteBits(bits, 14);
    }

    void LegacyNetworkSeeds()
    {
        int n = 0;
        auto packet = [&](uint8_t flags, const std::function<void(netkit::BitStream&)>& write) {
            netkit::BitStream stream;
            write(stream);
            Seed("legacy_net_packet", "packet-" + std::to_string(n++), NetBytes(stream, flags));
        };
        packet(1, [](netkit::BitStream& s) {
            s.WriteU8(kNetIdClientInitReply);
            for (int32_t v : {1, 0, 3})
                s.WriteI32(v);
            s.WriteU32(50);
            s.WriteU32(2);
            s.WriteU32(4);
            s.WriteU32(5);
        });
        packet(1, [](netkit::BitStream& s) {
            s.WriteU8(kNetIdClientInitReply);
            for (int32_t v : {1, 0, 3})
                s.WriteI32(v);
            s.WriteU32(50);
            s.WriteU32(0x7FFFFFFF);
        });
        packet(0, [](netkit::BitStream& s) { s.WriteU8(kNetIdClientInit); s.WriteI32(1); });
        packet(2, [](netkit::BitStream& s) {
            s.WriteU8(kNetIdRemoveRPCs);
            s.WriteI32(-1);
            NetViewID(s, 0);
            s.WriteU32(0xFFFFFFFFu);
        });
        packet(1 | 2 | (1 << 2), [](netkit::BitStream& s) {
            s.WriteU8(netkit::kIdTimestamp);
            s.WriteU64(1000);
            s.WriteU8(kNetIdInitialState);
            NetViewID(s, 1);
            for (int i = 0; i < 10; ++i)
            {
                s.WriteBit(true);
                s.WriteFloat(1.5f);
            }
        });
        packet(2 | (1 << 2), [](netkit::BitStream& s) {
            netkit::BitStream arguments;
            NetViewID(arguments, 1);
            uint8_t mode = 5 << 5;
            arguments.WriteBits(&mode, 3);
            arguments.WriteI32(4);
            const uint64_t stamp = 99;
            netkit::Peer::ComposeRemoteCall(s, "__RPCNetworkDestroy", arguments, &stamp);
        });
        packet(1, [](netkit::BitStream& s) { s.WriteU8(netkit::kIdNatTargetNotConnected); s.WriteU64(7); });
        packet(1, [](netkit::BitStream& s) { s.WriteU8(netkit::kIdNatPunchthroughSucceeded); s.WriteU8(1); });
        packet(0, [](netkit::BitStream& s) { s.WriteU8(netkit::kIdDisconnectionNotification); });
        packet(0, [](netkit::BitStream& s) { s.WriteU8(kNetIdProxyServerReply); s.WriteI32(1); s.WriteU16(0); });

        n = 0;
        auto state = [&](uint8_t flags, bool delta) {
            netkit::BitStream s;
            NetViewID(s, 1);
            for (int i = 0; i < 10; ++i)
            {
                if (delta)
                    s.WriteBit(true);
                s.WriteFloat((float)i);
            }
            Bytes bytes = NetBytes(s, flags);
            bytes.push_back(0xFE);
            bytes.insert(bytes.end(), s.GetData(), s.GetData() + 2);  // the ID, then nothing changed
            bytes.push_back(0);
            bytes.push_back(0);
            Seed("legacy_net_state", "state-" + std::to_string(n++), bytes);
        };
        state(1, true);
        state(2, false);
        state(1 | 4, true);
        state(1 | 8, true);

        n = 0;
        auto call = [&](uint8_t method, const std::function<void(netkit::BitStream&)>& write) {
            netkit::BitStream s;
            write(s);
            Seed("legacy_net_arguments", "call-" + std::to_string(n++), NetBytes(s, method));
        };
        call(0, [](netkit::BitStream& s) {
            s.WriteBit(true);
            s.WriteI32(7);
            s.WriteFloat(2.5f);
            s.WriteCompressedString("text");
            s.WriteI32(2);
            NetViewID(s, 3);
            for (float f : {1.0f, 2.0f, 3.0f})
                s.WriteFloat(f);
        });
        for (int32_t last : {0, -1})
            call(1, [last](netkit::BitStream& s) {
                s.WriteI32(2);
                s.WriteI32(0x01000000);
                s.WriteI32(0x02000000);
                s.WriteI32(3);
                s.WriteBytes("abc", 3);
                s.WriteI32(0);
                s.WriteI32(last);
            });
        call(2, [](netkit::BitStream& s) {
            s.WriteCompressedString("a");
            s.WriteU16(60000);
        });

        n = 0;
        netkit::DatabaseTable table;
        for (uint32_t i = 0; i <= 12; ++i)
            table.columns.push_back({"c" + std::to_string(i), netkit::kCellNumeric});
        netkit::DatabaseRow row;
        row.id = 1;
        std::string addresses(32, '\0');
        addresses.replace(0, 8, "10.0.0.1");
        row.cells = {{5, netkit::DatabaseCell::Text("", "Host")}, {9, netkit::DatabaseCell::Binary("", addresses)},
                     {10, netkit::DatabaseCell::Numeric("", 25000)}, {12, netkit::DatabaseCell::Text("", "g")}};
        table.rows.push_back(row);
        row.cells[1].second.bytes.resize(40);
        table.rows.push_back(row);
        row.cells.pop_back();
        table.rows.push_back(row);
        netkit::BitStream written;
        table.Write(written);
        Seed("legacy_net_host_list", "table-" + std::to_string(n++), written.GetData(), written.GetNumberOfBytesUsed());
        Seed("legacy_net_host_list", "table-" + std::to_string(n++), Bytes{0, 0, 0, 1, 0, 1, 'x', 2, 0xFF, 0xFF, 0xFF, 0xFF});

        n = 0;
        netkit::BitStream join;
        join.WriteU32(~0x7F000001u);
        join.WriteU16(40000);
        join.WriteU8(kNetIdClientInit);
        join.WriteI32(1);
        join.WriteI32(1);
        Seed("legacy_net_proxy", "proxy-" + std::to_string(n++), NetBytes(join, 0));
        netkit::BitStream leave;
        leave.WriteU32(~0x7F000001u);
        leave.WriteU16(40000);
        leave.WriteU8(netkit::kIdDisconnectionNotification);
        Seed("legacy_net_proxy", "proxy-" + std::to_string(n++), NetBytes(leave, 0));
        netkit::BitStream reply;
        reply.WriteI32(1);
        reply.WriteU16(4000);
        Seed("legacy_net_proxy", "proxy-" + std::to_string(n++), NetBytes(reply, 1));
    }

    void HttpHeaderSeeds()
    {
        const std::string responses[] = {
            "Status: HTTP/1.1 200 OK\nContent-Type: text/plain\nContent-Length: 5\n",
            "Status: HTTP/1.1 302 Found\nLocation: /next\nSet-Cookie: a=1\nset-cookie: b=2\nX-Empty:\n",
            "\r\n\r\nA: 1\r\r\nno colon\n:\n: v\n  B  :  spaced  \n",
            " \t\r\n ",
            HeaderSeedText("Nul\0Name: v\nV: a\0b\n"),
        };
        int n = 0;
        for (const std::string& text : responses)
            Seed("http_response_headers", "response-" + std::to_string(n++), text);

        const std::string requests[] = {
            HeaderSeedText("Content-Type\0application/json; charset=utf-8"),
            HeaderSeedText("X-Folded\0a\r\n b"),
            HeaderSeedText("X-Quoted\0\"(c) \\\" in quotes\""),
            HeaderSeedText("Sec-Fetch\0x"),
            HeaderSeedText("Host\0x"),
            HeaderSeedText("host\0x"),
            HeaderSeedText("Bad Name\0x"),
            HeaderSeedText("X-Split\0a\r\nInjected: 1"),
            HeaderSeedText("X-Utf8\0caf\xC3\xA9"),
        };
        n = 0;
        for (const std::string& header : requests)
            Seed("http_request_headers", "request-" + std::to_string(n++), header);
    }

    // [SECTION] The class library's parsers
    void ClassLibrarySeeds()
    {
        const std::u16string numbers[] = {
            u"123", u"-2147483648", u"  +42  ", u"(12)", u"1,234,567.89", u"1.5e10", u"-0.0", u"1F",
            u"0x7fffffff", u"NaN", u"Infinity", u"-Infinity", u"True", u"18446744073709551616", u"\u0661\u0662",
        };
        int n = 0;
        for (const std::u16string& text : numbers)
        {
            // Style bytes: the low and high bits of NumberStyles; then the Convert base pick.
            const uint8_t style = (uint8_t)(n % 3 == 0 ? 0x07 : n % 3 == 1 ? 0xFF : 0x03);
            Seed("number_parse", "number-" + std::to_string(n), Prefixed({ style, (uint8_t)(n % 4 == 3 ? 2 : 0), (uint8_t)n }, Utf16(text)));
            ++n;
        }

        const std::u16string base64[] = {
            u"", u"AA==", u"AAE=", u"AAEC", u"TW9ydmEgZW5naW5l", u" T W 9 y\r\ndmE= ", u"AA=A", u"////", u"A===",
        };
        n = 0;
        for (const std::u16string& text : base64)
            Seed("base64", "text-" + std::to_string(n++), Prefixed({ 8, 8 }, Utf16(text)));

        const Bytes texts[] = {
            Bytes{ 'h', 'e', 'l', 'l', 'o' },
            Bytes{ 0xE4, 0xBD, 0xA0, 0xE5, 0xA5, 0xBD, 0xF0, 0x9F, 0x98, 0x80 },
            Bytes{ 0xC4, 0xE3, 0xBA, 0xC3, 0x81, 0x30, 0x81, 0xFF },  // code page 936 bytes, one unreadable
            Bytes{ 0x3D, 0xD8, 0x00, 0xDE, 0x41, 0x00, 0x00 },         // UTF-16 with a pair and an odd byte
            Bytes{ 0x80, 0xC0, 0xAF, 0xED, 0xA0, 0x80 },
        };
        n = 0;
        for (const Bytes& text : texts)
        {
            for (uint8_t codePage = 0; codePage < 5; ++codePage)
                Seed("encodings", "text-" + std::to_string(n) + "-" + std::to_string(codePage), Prefixed({ codePage, 0x10 }, text));
            ++n;
        }
    }
}

namespace
{
    // [SECTION] Archives
    // The engine compresses LZ4 only; LZMA blocks (the 5 property bytes and the raw stream
    // with its end mark) are made by liblzma through the writer's compressor factory.
    struct LzmaStream
    {
        lzma_stream stream = LZMA_STREAM_INIT;
        uint8_t properties[5];
        size_t propertiesLeft = 5;
    };

    class LzmaCompressor : public ICompressor
    {
    public:
        int GetCompressionType() const override { return kCompressionLzma; }
        size_t GetMaxCompressedSize(size_t size) const override { return size + size / 2 + 1024; }
        bool Compress(const void* source, size_t sourceSize, void* destination, size_t& destinationSize) override
        {
            const uint8_t* bytes = static_cast<const uint8_t*>(source);
            const Bytes packed = EncodeLzma(Bytes(bytes, bytes + sourceSize), 1u << 16, true);
            if (packed.size() > destinationSize)
                return false;
            memcpy(destination, packed.data(), packed.size());
            destinationSize = packed.size();
            return true;
        }
        bool CreateStreamContext(CompressionStreamContext*& context) override
        {
            LzmaStream* lzma = new LzmaStream;
            lzma_options_lzma options;
            lzma_lzma_preset(&options, 6);
            options.dict_size = 1u << 16;
            const lzma_filter filters[2] = { { LZMA_FILTER_LZMA1, &options }, { LZMA_VLI_UNKNOWN, nullptr } };
            if (lzma_properties_encode(filters, lzma->properties) != LZMA_OK || lzma_raw_encoder(&lzma->stream, filters) != LZMA_OK)
            {
                delete lzma;
                return false;
            }
            context = reinterpret_cast<CompressionStreamContext*>(lzma);
            return true;
        }
        void DestroyStreamContext(CompressionStreamContext* context) override
        {
            LzmaStream* lzma = reinterpret_cast<LzmaStream*>(context);
            if (lzma == nullptr)
                return;
            lzma_end(&lzma->stream);
            delete lzma;
        }
        bool CompressStream(CompressionStreamContext* context, const void* source, size_t& sourceSize, void* destination,
                            size_t& destinationSize, int finishMode) override
        {
            LzmaStream& lzma = *reinterpret_cast<LzmaStream*>(context);
            uint8_t* out = static_cast<uint8_t*>(destination);
            size_t room = destinationSize, written = 0;
            const size_t header = lzma.propertiesLeft < room ? lzma.propertiesLeft : room;
            memcpy(out, lzma.properties + 5 - lzma.propertiesLeft, header);
            lzma.propertiesLeft -= header;
            written += header;
            room -= header;
            lzma.stream.next_in = static_cast<const uint8_t*>(source);
            lzma.stream.avail_in = source != nullptr ? sourceSize : 0;
            lzma.stream.next_out = out + written;
            lzma.stream.avail_out = room;
            const lzma_ret result = lzma_code(&lzma.stream, finishMode == kDecompressionFinishEnd ? LZMA_FINISH : LZMA_RUN);
            if (result != LZMA_OK && result != LZMA_STREAM_END)
                return false;
            sourceSize -= lzma.stream.avail_in;
            destinationSize = written + (room - lzma.stream.avail_out);
            return true;
        }
    };

    ICompressor* SeedCompressor(int type, MemLabelIdentifier label)
    {
        if (type == kCompressionLzma)
            return MORVA_NEW(LzmaCompressor, label)();
        return CreateCompressor(type, label);
    }

    struct ArchiveRun
    {
        bool streamed;
        int code;
        uint64_t chunk;
        std::vector<std::pair<std::string, Bytes>> files;
    };

    // An archive written by the engine's writer: each run's files end to end, one node each.
    Bytes WriteArchive(const std::string& path, bool blocksInfoFirst, const std::vector<ArchiveRun>& runs)
    {
        ArchiveStorageWriter writer(&SeedCompressor);
        bool ok = writer.Open(path.c_str(), blocksInfoFirst);
        uint64_t offset = 0;
        for (const ArchiveRun& run : runs)
        {
            ok = ok && writer.BeginBlock(run.streamed, run.code, ArchiveStorageWriter::kDefaultLevel, run.chunk);
            for (const auto& [name, data] : run.files)
            {
                ok = ok && writer.AddData(data.data(), data.size()) &&
                     writer.AddNode(name.c_str(), kArchiveNodeSerializedFile, offset, data.size());
                offset += data.size();
            }
        }
        ok = ok && writer.Finish(nullptr);
        Check(ok, "an archive could not be written");
        std::ifstream in(path, std::ios::binary);
        return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    void ArchiveSeeds()
    {
        const std::string folder = TemporaryFolder() + "-archives";
        std::filesystem::create_directories(folder);

        // The player data archive of the data-folder builder.
        DataFolderOptions options;
        options.managed = false;
        options.archive = true;
        core::string error;
        Check(BuildDataFolder(folder.c_str(), options, error), error.c_str());
        {
            std::ifstream in(folder + "/Data/data.morva3d", std::ios::binary);
            const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            Check(!bytes.empty(), "the player data archive is missing");
            Seed("archive", "data.morva3d", bytes);
        }

        const Bytes a = MixedData(20000, 11), b = MixedData(9000, 12), c = MixedData(300, 13);
        std::mt19937 random(14);
        Bytes noise(5000);
        for (uint8_t& byte : noise)
            byte = (uint8_t)random();
        struct Layout
        {
            const char* name;
            bool blocksInfoFirst;
            std::vector<ArchiveRun> runs;
        };
        const Layout layouts[] = {
            { "lz4-chunks", true, { { false, kCompressionLz4, 4096, { { "CAB-a/CAB-a", a }, { "CAB-a/CAB-a.resS", b }, { "CAB-a/empty", {} } } } } },
            { "lz4-chunks-info-last", false, { { false, kCompressionLz4, 8192, { { "CAB-b/CAB-b", a }, { "CAB-b/empty", {} } } } } },
            { "lzma-streamed", true, { { true, kCompressionLzma, 0, { { "CAB-c/CAB-c", a }, { "CAB-c/CAB-c.resS", c } } } } },
            { "lzma-chunks", false, { { false, kCompressionLzma, 4096, { { "CAB-d/CAB-d", b } } } } },
            { "stored-streamed", true, { { true, kCompressionNone, 0, { { "CAB-e/CAB-e", c }, { "CAB-e/noise", noise } } } } },
            { "mixed-runs", true,
              { { false, kCompressionLz4, 2048, { { "CAB-f/CAB-f", b } } },
                { true, kCompressionLzma, 0, { { "CAB-f/CAB-f.resS", a } } },
                { false, kCompressionLz4, 4096, { { "CAB-f/noise", noise } } } } },
        };
        for (const Layout& layout : layouts)
            Seed("archive", layout.name, WriteArchive(folder + "/" + layout.name, layout.blocksInfoFirst, layout.runs));
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // [SECTION] Server frames
    // Mode bytes (FuzzServerFrame.cpp): 1 text frames, 2 the codec's key, 4 checksums verified.

    quorax::Ref<game::MsgHead> Header(int32_t msgId, int32_t version, bool full)
    {
        quorax::Ref<game::MsgHead> header = quorax::New<game::MsgHead>(msgId);
        header->UserId = 1000 + msgId % 7;
        header->Version = version;
        if (full)
        {
            header->Args = quorax::Array<int32_t>::New(3);
            for (int32_t i = 0; i < 3; ++i)
                header->Args->data()[i] = i * 5 - 1;
            header->Texts = quorax::Array<quorax::Ref<System::String>>::New(2);
            header->Texts->data()[0] = quorax::Ref<System::String>(QuoraxStringNew("table \xE4\xBD\xA0\xE5\xA5\xBD"));
            header->Texts->data()[1] = quorax::Ref<System::String>(QuoraxStringNew("\"quoted\" \\ \n"));
            header->Session = quorax::Ref<System::String>(QuoraxStringNew("session-0123456789abcdef"));
        }
        return header;
    }

    std::string WireText(int32_t msgId, int32_t version, bool full, const std::string& body)
    {
        quorax::Ref<System::String> text =
            game::PackUtil::EncodeText(Header(msgId, version, full), quorax::Ref<System::String>(QuoraxStringNew(body.c_str())), true);
        std::string ascii;
        for (int32_t i = 0; i < text->get_Length(); ++i)
            ascii.push_back((char)text->Chars()[i]);
        return ascii;
    }

    Bytes Frame(game::FrameCodec& codec, const std::string& wireText, bool request, int32_t sequence)
    {
        int32_t written = 0;
        quorax::Ref<quorax::Array<uint8_t>> bytes =
            codec.Encode(quorax::Ref<System::String>(QuoraxStringNew(wireText.c_str())), &written, request, sequence);
        return Bytes(bytes->data(), bytes->data() + bytes->get_Length());
    }

    // The table host's intake: chunks of an op, a connection and a 16-bit length.
    void TableHostIntakeSeeds()
    {
        auto chunk = [](uint8_t op, uint8_t connection, const Bytes& bytes) {
            Bytes out{ op, connection, (uint8_t)(bytes.size() & 0xff), (uint8_t)(bytes.size() >> 8) };
            out.insert(out.end(), bytes.begin(), bytes.end());
            return out;
        };
        auto join = [](Bytes seed, std::initializer_list<Bytes> more) {
            for (const Bytes& b : more)
                seed.insert(seed.end(), b.begin(), b.end());
            return seed;
        };
        const Bytes text3{ 1, '3' }, text42{ 1, '4', '2' }, pass{ 0 };
        Seed("table_host_intake", "join-and-play", join({}, { chunk(7, 0, { 0, 0 }), chunk(1, 0, text42), chunk(5, 0, { 2 }), chunk(1, 0, pass),
                                                              chunk(1, 0, text3), chunk(5, 0, { 50 }) }));
        Seed("table_host_intake", "two-variants", join({}, { chunk(7, 0, { 0, 0 }), chunk(7, 1, { 0, 1 }), chunk(5, 0, { 10 }), chunk(1, 1, text3) }));
        Seed("table_host_intake", "tampered", join({}, { chunk(7, 0, { 0, 0 }), chunk(0, 0, { 3, 200, 'x' }), chunk(2, 0, { 1, 0, 0, 0, 1, 0, 0, 0, 3 }),
                                                         chunk(3, 0, Bytes(1176, 0)), chunk(6, 0, { 3 }), chunk(1, 0, { 1, '9', '9' }) }));
        Seed("table_host_intake", "close-and-return", join({}, { chunk(7, 0, { 0, 0 }), chunk(5, 0, { 3 }), chunk(4, 0, {}), chunk(5, 0, { 1 }),
                                                                 chunk(7, 3, { 0, 0 }), chunk(1, 3, pass), chunk(5, 0, { 255 }) }));
        Seed("table_host_intake", "leave", join({}, { chunk(7, 1, { 0, 0 }), chunk(0, 1, { 2, 0 }), chunk(5, 0, { 255 }), chunk(5, 0, { 255 }),
                                                      chunk(0, 1, { 2, 0 }), chunk(7, 1, { 1, 0 }) }));
    }

    // The landlord table's intake: a variant byte, then chunks of an op, a seat and a length.
    void LandlordTableIntakeSeeds()
    {
        auto chunk = [](uint8_t op, uint8_t seat, const std::string& bytes) {
            Bytes out{ op, seat, (uint8_t)bytes.size() };
            out.insert(out.end(), bytes.begin(), bytes.end());
            return out;
        };
        auto join = [](uint8_t variant, std::initializer_list<Bytes> chunks) {
            Bytes seed{ variant };
            for (const Bytes& b : chunks)
                seed.insert(seed.end(), b.begin(), b.end());
            return seed;
        };
        const Bytes bots = chunk(2, 0, "");
        Bytes hand = join(0x08, { chunk(0, 0, "{\"code\":1001,\"value\":9}") });
        for (int k = 0; k < 80; ++k)
            hand.insert(hand.end(), bots.begin(), bots.end());
        const Bytes settle = chunk(3, 0, "");
        hand.insert(hand.end(), settle.begin(), settle.end());
        Seed("landlord_table_intake", "bid-and-bots", hand);
        Seed("landlord_table_intake", "tampered",
             join(0x13, { chunk(0, 0, "{\"code\":1001,"), chunk(0, 1, "{\"seat\":1,\"code\":1001,\"value\":7}"), chunk(1, 0, std::string("\x00\x09", 2)),
                          bots, bots, bots, bots, bots, bots, bots, bots, chunk(1, 0, std::string("\x01\x00\x00\x01\x07\x01\x01\x63", 8)),
                          chunk(0, 2, "{\"code\":1002,\"cards\":[{\"rank\":14,\"tag\":-1,\"weight\":7}]}") }));
        Seed("landlord_table_intake", "wild-four-seats", join(0x0b, { bots, bots, bots, bots, bots, bots, bots, bots, bots, chunk(1, 0, std::string("\x01\x00\x03\x01\x05\x04\x00", 7)) }));
    }

    // The AI card table's intake: a seed byte, then chunks of an op, a seat and a length.
    void Mahjong136TableIntakeSeeds()
    {
        auto chunk = [](uint8_t op, uint8_t seat, const Bytes& bytes) {
            Bytes out{ op, seat, (uint8_t)bytes.size() };
            out.insert(out.end(), bytes.begin(), bytes.end());
            return out;
        };
        const Bytes bot = chunk(2, 0, {});
        // Every variant played by bots to two hands' ends.
        for (uint8_t kind = 0; kind < 7; ++kind)
        {
            Bytes hands{ kind };
            for (int k = 0; k < 400; ++k)
                hands.insert(hands.end(), bot.begin(), bot.end());
            Seed("mahjong136_table_intake", "bots-" + std::to_string(kind), hands);
        }
        // Tampered commands between the bots' moves: a text without its separator, seat 7,
        // tile 200, a truncated record, claims not offered, a discard of a held tile.
        Bytes tampered{ 2 };
        const std::string noSeparator = "cmd:4,0,11,";
        for (const Bytes& b : { chunk(0, 0, Bytes(noSeparator.begin(), noSeparator.end())), chunk(0, 0, { 'A', 'A', '=', '=' }),
                                chunk(1, 0, { 0x80 | 4, 0x87, 3 }), chunk(1, 0, { 0, 0x80 | 72 }), chunk(1, 1, { 3, 0 }), chunk(1, 2, { 5 }),
                                chunk(1, 0, { 0, 5 }), bot, bot, bot, chunk(1, 3, { 6 }), chunk(1, 1, { 2, 0, 1, 2 }), bot, bot })
            tampered.insert(tampered.end(), b.begin(), b.end());
        Seed("mahjong136_table_intake", "tampered", tampered);
    }

    void AiCardTableIntakeSeeds()
    {
        auto chunk = [](uint8_t op, uint8_t seat, const Bytes& bytes) {
            Bytes out{ op, seat, (uint8_t)bytes.size() };
            out.insert(out.end(), bytes.begin(), bytes.end());
            return out;
        };
        auto join = [](uint8_t seed, std::initializer_list<Bytes> chunks) {
            Bytes out{ seed };
            for (const Bytes& b : chunks)
                out.insert(out.end(), b.begin(), b.end());
            return out;
        };
        const Bytes bots = chunk(3, 0, {});
        Bytes deal = join(5, { chunk(1, 0, { 1, 3 }) });
        for (int k = 0; k < 120; ++k)
            deal.insert(deal.end(), bots.begin(), bots.end());
        Seed("ai_card_table_intake", "bid-and-bots", deal);
        Bytes tampered = join(9, { chunk(0, 0, { 'A', 'A', '=', '=' }), chunk(1, 1, { 2, 2 }), chunk(1, 0, { 1, 0 }), chunk(2, 1, { 0, 59, 3 }),
                                   bots, bots, bots, bots, bots });
        for (const Bytes& b : { chunk(1, 0, { 0, 0, 0, 0, 1, 0, 0x81, 3 }), chunk(2, 0, { 0, 68, 0x31 }), chunk(1, 0, { 0, 0, 0, 0, 1, 0 }) })
            tampered.insert(tampered.end(), b.begin(), b.end());
        Seed("ai_card_table_intake", "tampered", tampered);
    }

    // The JSON card table's intake: a seed byte, then chunks of an op, a seat and a length.
    void JsonCardTableIntakeSeeds()
    {
        auto chunk = [](uint8_t op, uint8_t seat, const std::string& bytes) {
            Bytes out{ op, seat, (uint8_t)bytes.size() };
            out.insert(out.end(), bytes.begin(), bytes.end());
            return out;
        };
        const Bytes bots = chunk(2, 0, "");
        Bytes game{ 4 };
        for (int k = 0; k < 160; ++k)
            game.insert(game.end(), bots.begin(), bots.end());
        for (const Bytes& b : { chunk(3, 0, ""), chunk(1, 0, std::string("\xff", 1)), bots, bots })
            game.insert(game.end(), b.begin(), b.end());
        Seed("json_card_table_intake", "bots-and-a-new-deal", game);
        Bytes tampered{ 7 };
        for (const Bytes& b : { chunk(0, 0, "[1,0]"), chunk(0, 1, "[1,99]"), chunk(0, 0, "[3]"), chunk(0, 2, "{\"a\":1}"),
                                chunk(1, 0, std::string("\x00\x01\x05", 3)), chunk(1, 1, std::string("\x02", 1)), bots, bots, chunk(0, 3, "[1,4.5]") })
            tampered.insert(tampered.end(), b.begin(), b.end());
        Seed("json_card_table_intake", "tampered", tampered);
    }

    // Card game 2's table intake: a seed byte, then chunks of an op, a seat and a length.
    void CardGame2TableIntakeSeeds()
    {
        auto chunk = [](uint8_t op, uint8_t seat, const Bytes& bytes) {
            Bytes out{ op, seat, (uint8_t)bytes.size() };
            out.insert(out.end(), bytes.begin(), bytes.end());
            return out;
        };
        const Bytes bots = chunk(2, 0, {});
        for (uint8_t variant : { 4, 5 })
        {
            Bytes round{ variant };
            for (int k = 0; k < 400; ++k)
                round.insert(round.end(), bots.begin(), bots.end());
            for (const Bytes& b : { chunk(3, 0, {}), bots, chunk(1, 0, { 1, 1, 0 }), bots })
                round.insert(round.end(), b.begin(), b.end());
            Seed("card_game2_table_intake", variant == 4 ? "bots-and-a-new-deal" : "all-cards-and-a-new-deal", round);
        }
        // Plays of every hand and count, codes of no one's, passes on the lead, records of every
        // short length, texts of no record.
        Bytes tampered{ 6 };
        for (const Bytes& b : { chunk(1, 0, { 0, 1, 0 }), chunk(1, 1, { 1, 2, 0, 1 }), chunk(1, 2, { 3, 1, 5 }), chunk(1, 3, { 1, 0 }),
                                chunk(1, 0, { 1, 130, 161, 162 }), chunk(1, 0, { 4, 4, 0, 1, 2, 3 }), chunk(4, 0, { 0, 0, 1, 3 }),
                                chunk(4, 1, { 0, 2, 7, 1 }), chunk(4, 2, { 1, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0 }),
                                chunk(4, 3, { 2, 0, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 18 }), chunk(0, 0, { 'A', 'A', 'A', 'A' }), bots, bots,
                                chunk(0, 1, { '*' }), bots, chunk(1, 1, { 2, 1, 9 }) })
            tampered.insert(tampered.end(), b.begin(), b.end());
        Seed("card_game2_table_intake", "tampered", tampered);
    }

    // The chip table's intake: a seat count and seed byte, then chunks of an op, a seat and a length.
    void ChipTableIntakeSeeds()
    {
        auto chunk = [](uint8_t op, uint8_t seat, const Bytes& bytes) {
            Bytes out{ op, seat, (uint8_t)bytes.size() };
            out.insert(out.end(), bytes.begin(), bytes.end());
            return out;
        };
        const Bytes bots = chunk(2, 0, {});
        Bytes hand{ 0x05 };
        for (int k = 0; k < 60; ++k)
            hand.insert(hand.end(), bots.begin(), bots.end());
        for (const Bytes& b : { chunk(3, 0, {}), chunk(1, 0, { 2, 0 }), bots, bots })
            hand.insert(hand.end(), b.begin(), b.end());
        Seed("chip_table_intake", "bots-and-a-new-deal", hand);
        Bytes tampered{ 0x0a };
        for (const Bytes& b : { chunk(1, 0, { 3, 0, 0, 0, 2 }), chunk(1, 1, { 4, 0, 0, 0, 2, 1 }), chunk(1, 0, { 4, 0, 0, 0, 2, 2 }), chunk(1, 0, { 5 }),
                                chunk(1, 2, { 3, 1, 1, 9, 7 }), chunk(0, 0, { 'A', 'A', 'A', 'A' }), bots, bots, bots, chunk(1, 0, { 1, 0 }) })
            tampered.insert(tampered.end(), b.begin(), b.end());
        Seed("chip_table_intake", "tampered", tampered);
        // The banker table: whole hands of bots in both card orders, then tampered records.
        for (uint8_t order : { 0x00, 0x04 })
        {
            Bytes banker{ (uint8_t)(0x12 | order) };
            for (int k = 0; k < 20; ++k)
                banker.insert(banker.end(), bots.begin(), bots.end());
            for (const Bytes& b : { chunk(3, 0, {}), chunk(1, 0, { 0, 0, 0, 9 }), chunk(1, 1, { 1, 1, 3, 5 }), chunk(1, 0, { 2, 0, 0, 1 }), bots })
                banker.insert(banker.end(), b.begin(), b.end());
            Seed("banker_table_intake", order != 0 ? "four-card-order" : "five-card-order", banker);
        }
        // The bull table: bets of the seat, then the clock to the round's end and the next deal;
        // then tampered bets (over the coins, another seat, no area, a multi-bet past the room).
        Bytes bull{ 0x11, 0x40 };
        for (const Bytes& b : { chunk(1, 0, { 0, 0, 1, 0xe8, 0x03, 0, 0 }), chunk(2, 0, { 0, 0, 100, 0, 0, 0, 0, 0, 0, 0, 100, 0, 0, 0 }) })
            bull.insert(bull.end(), b.begin(), b.end());
        for (int k = 0; k < 6; ++k)
            bull.insert(bull.end(), { 3, 0, 0 });
        Seed("bull_table_intake", "a-round-and-a-new-deal", bull);
        Bytes bullTampered{ 0x02, 0x01 };
        for (const Bytes& b : { chunk(1, 0, { 0, 0, 1, 0x10, 0x27, 0, 0 }), chunk(1, 0, { 1, 2, 1, 100, 0, 0, 0 }), chunk(1, 0, { 0, 0, 0, 100, 0, 0, 0 }),
                                chunk(2, 0, { 0, 0, 0, 0, 0, 0x7f, 0, 0, 0, 0, 0, 0, 0, 0 }), chunk(0, 0, { 1, 2, 3, 4 }), chunk(4, 0, { 'A', 'A', '=' }) })
            bullTampered.insert(bullTampered.end(), b.begin(), b.end());
        Seed("bull_table_intake", "tampered", bullTampered);
    }

    // The climbing table's intake: a seed byte, a shape byte, then chunks of an op, a seat and a length.
    void ClimbingTableIntakeSeeds()
    {
        auto chunk = [](uint8_t op, uint8_t seat, const Bytes& bytes) {
            Bytes out{ op, seat, (uint8_t)bytes.size() };
            out.insert(out.end(), bytes.begin(), bytes.end());
            return out;
        };
        const Bytes bots = chunk(3, 0, {});
        for (uint8_t shape : { 0, 1, 2, 7 })
        {
            Bytes round{ 6, shape };
            for (int k = 0; k < 400; ++k)
                round.insert(round.end(), bots.begin(), bots.end());
            Seed("climbing_table_intake", "bots-" + std::to_string(shape), round);
        }
        Bytes tampered{ 3, 1 };
        for (const Bytes& b : { chunk(1, 0, { 1, 2, 0, 1 }), chunk(1, 1, { 2, 3, 0, 0x85, 7 }), chunk(2, 0, { 0, 4, 9 }), chunk(0, 0, { 'A', 'A', '=', '=' }),
                                bots, chunk(1, 1, { 2, 0 }), bots, chunk(2, 1, { 0, 12, 0x31 }) })
            tampered.insert(tampered.end(), b.begin(), b.end());
        Seed("climbing_table_intake", "tampered", tampered);
    }

    // The two-deck table's intake: a seed byte, then chunks of an op, a seat and a length.
    void TwoDeckTableIntakeSeeds()
    {
        auto chunk = [](uint8_t op, uint8_t seat, const Bytes& bytes) {
            Bytes out{ op, seat, (uint8_t)bytes.size() };
            out.insert(out.end(), bytes.begin(), bytes.end());
            return out;
        };
        const Bytes bots = chunk(2, 0, {});
        for (uint8_t seed : { 1, 2, 9 })
        {
            Bytes hand{ seed };
            for (int k = 0; k < 160; ++k)
                hand.insert(hand.end(), bots.begin(), bots.end());
            for (const Bytes& b : { chunk(3, 0, {}), bots, bots })
                hand.insert(hand.end(), b.begin(), b.end());
            Seed("two_deck_table_intake", "bots-" + std::to_string(seed), hand);
        }
        // Bids out of turn and off the step, a kitty and plays of the seat's own cards and of
        // made-up ones, a concession, a record rewritten, between bots' moves.
        Bytes tampered{ 4 };
        for (const Bytes& b : { chunk(1, 1, { 0, 100 }), chunk(1, 0, { 0, 97 }), chunk(1, 0, { 0, 100 }), bots, bots, bots, bots,
                                chunk(1, 0, { 1, 3 }), chunk(1, 0, { 4 }), bots, chunk(1, 0, { 2, 8, 1, 2, 3, 4, 5, 6, 7, 8 }), bots,
                                chunk(1, 0, { 3, 2, 0x81, 0xc5 }), chunk(1, 1, { 3, 1, 0 }), bots, chunk(1, 2, { 3, 1, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x09, 0xc4, 0x33 }),
                                chunk(0, 3, { 'A', 'A', 'A', 'A' }), bots, bots })
            tampered.insert(tampered.end(), b.begin(), b.end());
        Seed("two_deck_table_intake", "tampered", tampered);
    }

    // Card game 5's table intake: a seed byte, a shape byte (seats, joker rule), then chunks of
    // an op, a seat and a length.
    void Game5TableIntakeSeeds()
    {
        auto chunk = [](uint8_t op, uint8_t seat, const Bytes& bytes) {
            Bytes out{ op, seat, (uint8_t)bytes.size() };
            out.insert(out.end(), bytes.begin(), bytes.end());
            return out;
        };
        const Bytes bots = chunk(4, 0, {});
        Bytes round{ 7, 4 };  // five seats
        for (int k = 0; k < 400; ++k)
            round.insert(round.end(), bots.begin(), bots.end());
        Seed("game5_table_intake", "bots-to-the-end", round);
        Bytes tampered{ 9, 1 };  // three seats, the joker rule
        for (const Bytes& b : { chunk(0, 0, { 'A', 'A', '=', '=' }), chunk(1, 0, { 1, 2, 0x81 }), chunk(1, 1, { 3, 3 }), chunk(2, 0, { 0, 8, 99 }),
                                 chunk(2, 0, { 0, 9, 'x' }), chunk(3, 0, { 0 }), chunk(3, 0, { 0 }), chunk(3, 1, { 1, 1 }), bots, bots,
                                 chunk(1, 2, { 0, 1, 2, 3 }), bots, bots, bots })
            tampered.insert(tampered.end(), b.begin(), b.end());
        Seed("game5_table_intake", "tampered", tampered);
    }

    void ServerFrameSeeds()
    {
        std::string longBody = "{\"rows\":[";
        for (int i = 0; i < 200; ++i)
            longBody += "{\"seat\":" + std::to_string(i % 4) + ",\"tile\":\"m" + std::to_string(i % 9 + 1) + "\"},";
        longBody += "{}]}";
        const std::string texts[] = {
            WireText(wire::kHeartbeatId, wire::kProtocolVersion, false, ""),
            WireText(wire::kSessionStartId, wire::kProtocolVersion, true, "{\"UserId\":1001,\"Experience\":42}"),
            WireText(wire::kGameIdFactor * 3 + wire::kTableEntryReplyCode, 1, true, "unsalted \xC3\xA9 body"),
            WireText(wire::kRoomEntryId, wire::kProtocolVersion, false, longBody),  // over the compression threshold
        };

        quorax::Ref<game::FrameCodec> plain = quorax::New<game::FrameCodec>(true, quorax::Ref<quorax::Array<uint8_t>>());
        quorax::Ref<quorax::Array<uint8_t>> key = quorax::Array<uint8_t>::New(16);
        memcpy(key->data(), fuzz::kFrameKey, sizeof(fuzz::kFrameKey));
        quorax::Ref<game::FrameCodec> keyed = quorax::New<game::FrameCodec>(true, key);
        for (uint8_t mode : { 0, 2, 4, 6 })
        {
            game::FrameCodec& codec = (mode & 2) != 0 ? *keyed.Get() : *plain.Get();
            Bytes stream = { mode, (uint8_t)(mode * 11 + 3) };
            for (size_t i = 0; i < std::size(texts); ++i)
            {
                const Bytes frame = Frame(codec, texts[i], i % 2 == 1, (int32_t)i * 3);
                stream.insert(stream.end(), frame.begin(), frame.end());
            }
            Seed("server_frame", "binary-" + std::to_string(mode), stream);
            Bytes single = { mode, 0 };
            const Bytes frame = Frame(codec, texts[1], true, 0);
            single.insert(single.end(), frame.begin(), frame.end());
            Seed("server_frame", "single-" + std::to_string(mode), single);
        }
        for (uint8_t mode : { 1, 5 })
        {
            std::string stream = { (char)mode, 0 };
            for (const std::string& text : texts)
                stream += text + wire::kTerminator;
            Seed("server_frame", "text-" + std::to_string(mode), stream);
        }

        // The connection's receive buffering: mode, chunk lengths (1 + 3 * byte), stream.
        const Bytes chunkings[] = { {}, { 0 }, { 2, 40, 1 }, { 5, 0, 100, 7, 255, 33 } };
        for (size_t c = 0; c < std::size(chunkings); ++c)
        {
            for (uint8_t mode : { 0, 2 })
            {
                game::FrameCodec& codec = (mode & 2) != 0 ? *keyed.Get() : *plain.Get();
                Bytes stream = { mode, (uint8_t)chunkings[c].size() };
                stream.insert(stream.end(), chunkings[c].begin(), chunkings[c].end());
                for (size_t i = 0; i < std::size(texts); ++i)
                {
                    const Bytes frame = Frame(codec, texts[i], false, (int32_t)i);
                    stream.insert(stream.end(), frame.begin(), frame.end());
                }
                Seed("socket_receive", "binary-" + std::to_string(mode) + "-" + std::to_string(c), stream);
            }
            std::string text = { (char)1 /* text frames */, (char)chunkings[c].size() };
            text.append(chunkings[c].begin(), chunkings[c].end());
            for (const std::string& wireText : texts)
                text += wireText + wire::kTerminator;
            Seed("socket_receive", "text-" + std::to_string(c), text);
        }
    }
}

namespace
{
    std::string ReadWhole(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Folder archives written by the packer itself: an empty folder, and files in nested
    // folders; and key-value and comma-separated texts for the text data reader.
    void FolderArchiveSeeds()
    {
        namespace fs = std::filesystem;
        const fs::path root = fs::temp_directory_path() / ("fuzz_seeds_archive_" + std::to_string(getpid()));
        fs::remove_all(root);
        const fs::path empty = root / "E", tree = root / "T";
        fs::create_directories(empty);
        fs::create_directories(tree / "sub" / "deeper");
        std::ofstream(tree / "a.txt") << "alpha";
        std::ofstream(tree / "sub" / "b.txt") << std::string(3000, 'b');
        std::ofstream(tree / "sub" / "deeper" / "c.txt") << "";
        for (const fs::path& folder : { empty, tree })
        {
            game::FolderArchive::Pack(quorax::Ref<System::String>(QuoraxStringNew(folder.string().c_str())));
            const std::string name = folder.filename().string();
            Seed("folder_archive", name, ReadWhole(folder / (name + game::deployment::kArchiveSuffix)));
        }
        fs::remove_all(root);

        Seed("text_data_reader", "key-values", std::string("# comment\r\nname = value\r\na=b=c\r\n=x\r\nk=\r\nesc=one\\ntwo\n"));
        Seed("text_data_reader", "records", std::string("1,\"a,b\",2\n\"say \"\"hi\"\"\",x\n\"open\nclosed\",3\n1,2,\n\"a\"b,c"));

        // The bridge's receivers: a refused and a complete sign-in answer, share answers, a
        // location record (its city with the suffix character), list entries.
        const std::string s = game::lobby_texts::kLocationSeparator;
        Seed("bridge_messages", "signin-refused", std::string("0"));
        Seed("bridge_messages", "signin", std::string("open-id|nick|42|a|b|c|d| Name "));
        Seed("bridge_messages", "share", std::string("tag,-2"));
        Seed("bridge_messages", "location", "30.1234567" + s + "120.7654321" + s + "ssid" + s + "aa:bb" + s + "\xe7\x9c\x81" + s +
                                                "X\xe5\xb8\x82" + s + "district" + s + "street 1" + s + "device");
        Seed("bridge_messages", "entry", std::string("name/second/7/30"));
    }
}

namespace
{
    // PNG and JPEG files of a few small images in both channel layouts, each after the byte
    // that picks the decode format.
    void ImageSeeds()
    {
        std::mt19937 rng(78);
        const struct
        {
            int w, h;
            TextureFormat format;
        } images[] = {{1, 1, kTexFormatRGB24}, {7, 5, kTexFormatRGBA32}, {16, 16, kTexFormatRGB24}, {33, 9, kTexFormatRGBA32}};
        int n = 0;
        for (const auto& image : images)
        {
            const int bytesPerPixel = image.format == kTexFormatRGBA32 ? 4 : 3;
            Bytes pixels((size_t)image.w * image.h * bytesPerPixel);
            for (size_t i = 0; i < pixels.size(); ++i)
                pixels[i] = (uint8_t)((i * 7) + (rng() & 31));
            const ImageView view(image.w, image.h, image.w * bytesPerPixel, image.format, pixels.data());
            dynamic_array<uint8_t> png, jpeg;
            png.push_back((uint8_t)n);
            jpeg.push_back((uint8_t)(n + 3));
            if (EncodeImageToPNG(view, png))
                Seed("image_decode", "png-" + std::to_string(n), png.data(), png.size());
            if (EncodeImageToJPG(view, jpeg, 50 + 10 * n))
                Seed("image_decode", "jpeg-" + std::to_string(n), jpeg.data(), jpeg.size());
            ++n;
        }
    }
}

namespace
{
    // The two-room tome in both byte orders, and one with a gate per cell pair.
    void OcclusionTomeSeeds()
    {
        for (bool swapped : {false, true})
        {
            const Bytes tome = MakeTwoRoomTome().Build(swapped);
            Seed("occlusion_tome", swapped ? "two-rooms-swapped" : "two-rooms", tome.data(), tome.size());
        }
        TomeBuilder chain;
        for (int i = 0; i < 8; ++i)
            chain.AddCell(MakeTomeBox(-1, -1, -2.0f * (i + 1), 1, 1, -2.0f * i));
        for (int i = 0; i < 7; ++i)
            chain.AddGate(i, i, i + 1);
        for (int i = 0; i < 16; ++i)
            chain.AddObject(MakeTomeBox(-0.2f, -0.2f, -1.0f * i - 0.4f, 0.2f, 0.2f, -1.0f * i), i, i / 2);
        const Bytes tome = chain.Build();
        Seed("occlusion_tome", "chain", tome.data(), tome.size());
    }

    // [SECTION] Light probes
    // No probes; the unit cube with SH, occlusion and a probe set; the cube with a hull cell
    // under its bottom face. Each for every reader and two search seeds.
    // One sound file of each GI data kind; the target reads every input as all eight.
    void GIDataFileSeeds()
    {
        Seed("gi_data_files", "input-workspace", gidata::Write(gidata::InputWorkspaceFile()));
        Seed("gi_data_files", "material-data", gidata::Write(gidata::MaterialDataFile()));
        Seed("gi_data_files", "system-core", gidata::Write(gidata::RadSystemCoreFile(64, 32)));
        Seed("gi_data_files", "probe-set-core", gidata::Write(gidata::RadProbeSetCoreFile()));
        Seed("gi_data_files", "visibility", gidata::VisibilityFile({1, 2, 3, 4}));
        Seed("gi_data_files", "chart-map", gidata::ChartIndexMapFile(2, 2, {0, 1, 1, 0}));
        Seed("gi_data_files", "positions", gidata::ProbePositionsFile(1, {1, 2, 3, 0}));
        Seed("gi_data_files", "texture", gidata::RGBXTextureFile(1, 2, {0x01020304, 0x05060708}));
    }

    void LightProbeSeeds()
    {
        for (int sample = 0; sample < 3; ++sample)
        {
            LightProbes* probes = static_cast<LightProbes*>(
                Object::CreateInstanceOfType(TypeOf<LightProbes>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            Check(probes != nullptr, "light probes could not be made");
            if (probes == nullptr)
                return;
            LightProbeData& data = probes->GetData();
            if (sample > 0)
            {
                lightingtest::BuildProbeCube(data);
                for (int i = 0; i < data.GetProbeCount(); ++i)
                {
                    SphericalHarmonicsL2 sh;
                    for (int k = 0; k < 27; ++k)
                        sh.sh[k] = 0.125f * (float)((i + k) % 5);
                    probes->GetBakedCoefficients().push_back(sh);
                    LightProbeOcclusion occlusion;
                    occlusion.SetDefault();
                    occlusion.m_ProbeOcclusionLightIndex[0] = i % 2;
                    occlusion.m_Occlusion[0] = 0.5f;
                    occlusion.m_OcclusionMaskChannel[0] = (int8_t)(i % 4);
                    probes->GetBakedLightOcclusion().push_back(occlusion);
                }
                const Hash128 hash(0x0123456789ABCDEFull, 0x0FEDCBA987654321ull);
                data.m_ProbeSets.push_back(ProbeSetIndex{hash, 0, data.GetProbeCount()});
                data.m_NonTetrahedralizedProbeSetIndexMap.push_back(ProbeSetHashPair<int32_t>{hash, 0});
            }
            if (sample == 2)
            {
                // Cell 0 (probes 0, 1, 3, 7) has the face 0-1-3 on z = 0; the hull cell's
                // quadratic t + z = 0 is the distance below it along rays straight down.
                dynamic_array<Tetrahedron>& cells = data.m_Tetrahedralization.m_Tetrahedra;
                Tetrahedron hull = {};
                hull.indices[0] = 0;
                hull.indices[1] = 1;
                hull.indices[2] = 3;
                hull.indices[3] = -2;
                hull.neighbors[0] = hull.neighbors[1] = hull.neighbors[2] = -1;
                hull.neighbors[3] = 0;
                hull.matrix.Get(1, 3) = 1.0f;
                hull.matrix.Get(2, 2) = 1.0f;
                cells[0].neighbors[3] = (int32_t)cells.size();
                cells.push_back(hull);
                for (int i : {0, 1, 3})
                    data.m_Tetrahedralization.m_HullRays[i] = Vector3f(0, 0, -1);
            }
            dynamic_array<uint8_t> stored(kMemTempAlloc);
            WriteObjectToMemory(*probes, stored);
            TypeTree tree;
            GenerateTypeTree(*probes, tree);
            dynamic_array<uint8_t> swapped(stored);
            Check(SwapObjectDataByTree(tree, swapped.data(), swapped.size()), "a light probe seed does not swap");
            static const char* const kNames[3] = {"empty", "cube", "cube-hull"};
            for (uint8_t reader = 0; reader < 4; ++reader)
                for (uint32_t searchSeed : {1u, 0x9E3779B9u})
                {
                    const dynamic_array<uint8_t>& source = (reader & 1) != 0 ? swapped : stored;
                    Bytes bytes{reader};
                    AppendU32(bytes, searchSeed);
                    bytes.insert(bytes.end(), source.begin(), source.end());
                    Seed("light_probes", std::string(kNames[sample]) + "-" + std::to_string(reader) + "-" +
                                             std::to_string(searchSeed), bytes);
                }
            probes->SetIsPersistent(false);
            DeleteObjectInternal(probes);
        }
    }

    // [SECTION] Data tables
    void DataTableSeeds()
    {
        namespace dt = game::data_table;
        using data_table_builder::DataTable;
        DataTable numbers;
        numbers.columns = { { dt::kInt32, true }, { dt::kInt8 }, { dt::kInt16 }, { dt::kUInt8 }, { dt::kUInt16 }, { dt::kUInt32 }, { dt::kFloat32 } };
        for (int i = 0; i < 5; ++i)
            numbers.rows.push_back({ int64_t(100 + i), int64_t(-i), int64_t(-300 * i), int64_t(200 + i), int64_t(60000 - i), int64_t(4000000000LL - i), 0.25 * i });
        Seed("data_table", "numbers", data_table_builder::BuildDataTable(numbers));
        DataTable texts;
        texts.columns = { { dt::kText, true }, { dt::kInt16 }, { dt::kText } };
        for (int i = 0; i < 4; ++i)
            texts.rows.push_back({ std::string("key") + std::to_string(i), int64_t(i), std::string("\xE6\x96\x87[#]\xE5\xAD\x97 ") + std::to_string(i) });
        Seed("data_table", "texts", data_table_builder::BuildDataTable(texts));
        Seed("data_table", "empty", data_table_builder::BuildDataTable(DataTable{ { { dt::kInt32 } }, {} }));
    }

    // [SECTION] The shell's and the host's own inputs
    void ShellInputSeeds()
    {
        const std::string lines[] = {
            std::string("-batchmode\0-frames\0" "5\0bundle", 25),
            std::string("bundle\0-stackTraceLogType\0Full\0-force-gfx-jobs\0off", 48),
            std::string("-frames\0x\0b", 12),
            std::string("a\0b", 3),
        };
        int n = 0;
        for (const std::string& line : lines)
            Seed("launch_options", "line-" + std::to_string(n++), line);

        Seed("property_list", "dictionary",
             std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                         "<key>aps</key><dict><key>alert</key><string>Hello</string><key>badge</key><integer>3</integer></dict>"
                         "<key>when</key><date>2024-05-01T10:00:00Z</date><key>ratio</key><real>0.5</real>"
                         "<key>on</key><true/><key>bytes</key><data>AAEC</data>"
                         "<key>list</key><array><string>a</string><integer>-7</integer><false/></array></dict></plist>\n"));
        Seed("property_list", "empty", std::string("<plist version=\"1.0\"><array/></plist>"));

        Seed("device_profile", "full",
             std::string("{ \"systemName\": \"iOS\", \"systemVersion\": \"7.1\", \"model\": \"iPhone5,1\", \"name\": \"Test phone\", "
                         "\"processorCount\": 1, \"metalFramework\": false, \"preferredLanguage\": \"pt-BR\", "
                         "\"advertisingTrackingEnabled\": true, \"en0Address\": \"00:1A:2B:3C:4D:5E\", \"memorySizeMB\": 2048, "
                         "\"forceTouch\": true }"));
        Seed("device_profile", "wrong-type", std::string("{ \"processorCount\": \"two\" }"));

        Seed("shell_settings", "full",
             std::string("{ \"messagingAppId\": \"wx7d03bc59e12fa640\", \"pushAppKey\": \"93c1f0e6b2d84a07c5be7f21\", "
                         "\"pushChannel\": \"APP Store\", \"pushAlias\": \"111\", \"webHostBase\": \"https://host\", "
                         "\"allowPlainHttp\": false, \"exchangeTimeoutSeconds\": 500, \"allowCredentialsOverHttp\": false }"));
        Seed("shell_settings", "bad-count", std::string("{ \"exchangeTimeoutSeconds\": -3, \"pushAlias\": 4 }"));

        Seed("remote_notification", "alert-dictionary",
             std::string("<plist version=\"1.0\"><dict><key>aps</key><dict><key>alert</key><dict><key>body</key><string>Hi</string>"
                         "<key>show-view</key><false/></dict><key>badge</key><integer>2</integer><key>sound</key><string>ding</string></dict>"
                         "<key>room</key><string>204</string><key>n</key><integer>5</integer></dict></plist>"));
        Seed("remote_notification", "alert-text",
             std::string("<plist version=\"1.0\"><dict><key>aps</key><dict><key>alert</key><string>Hello</string></dict></dict></plist>"));

        Seed("preferences", "kinds",
             std::string("{\"volume\":{\"kind\":\"i\",\"value\":3},\"big\":{\"kind\":\"q\",\"value\":9007199254740993},"
                         "\"flag\":{\"kind\":\"c\",\"value\":1},\"ratio\":{\"kind\":\"f\",\"value\":0.5},"
                         "\"precise\":{\"kind\":\"d\",\"value\":0.1},\"name\":{\"kind\":\"text\",\"value\":\"pat\"},"
                         "\"a_b\":{\"kind\":\"text\",\"value\":\"x\"},\"odd\":{\"kind\":\"i\",\"value\":\"3\"}}"));
        Seed("preferences", "empty", std::string("{}"));

        Seed("rich_text", "tags",
             Utf16(u"<b>bold</b> <i>it</i> <color=#ff000080>red</color> <size=20>big</size> "
                   u"<quad material=1 size=20 x=0.1 y=0.2 width=0.5 height=0.5/> <b><i>x</b></i>"));
    }

    // [SECTION] Texture blocks (a header of codec, width, height, destination width and
    // height, FuzzTextureBlocks.cpp), the managed WWW's header text and room option texts
    void TextureBlockSeeds()
    {
        const uint8_t headers[][5] = {
            { 0, 7, 7, 8, 8 }, { 1, 15, 3, 16, 4 }, { 2, 8, 8, 7, 9 }, { 3, 15, 7, 16, 8 }, { 4, 7, 7, 8, 8 },
            { 5, 3, 3, 4, 4 }, { 5 + 6 * 3, 7, 7, 8, 8 },
        };
        int n = 0;
        for (const uint8_t* header : headers)
        {
            Bytes bytes(header, header + 5);
            const Bytes blocks = MixedData(512, 900 + (uint32_t)n);
            bytes.insert(bytes.end(), blocks.begin(), blocks.end());
            Seed("texture_blocks", "blocks-" + std::to_string(n++), bytes);
        }
    }

    void WwwHeaderSeeds()
    {
        Seed("www_headers", "reply", Utf16(u"HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=\"utf-8\"\r\nSet-Cookie: a=b\nX-Empty: \rlast: line"));
        Seed("www_headers", "no-status", Utf16(u"content-length: 12\r\nCONTENT-LENGTH: 13\r\n\r\n"));
    }

    void RoomRuleSeeds()
    {
        for (uint8_t type = 0; type < 14; ++type)
            Seed("room_rules", "type-" + std::to_string(type), std::string(1, (char)type) + std::string("\x02" "3\n1.5\n") +
                                                                   "1011010010101101001011010101101");
        Seed("room_rules", "short", std::string("\x08\x01" "x\n" "10"));
        // The rule records of game types 22, 24 and 25 (type indexes 5, 6, 7): texts of their
        // length and one character short.
        std::string options(59, '0');
        options[0] = options[4] = options[6] = options[52] = '1';
        options[2] = '2';
        options[53] = '3';
        const std::pair<uint8_t, size_t> records[] = { { 5, 54 }, { 6, 10 }, { 7, 59 } };
        for (const auto& [type, length] : records)
            for (size_t cut : { length, length - 1 })
                Seed("room_rules", "record-" + std::to_string(type) + "-" + std::to_string(cut),
                     std::string(1, (char)type) + std::string("\x02" "0\n1\n") + options.substr(0, cut));
    }

    // [SECTION] Voice messages: flags, the header's user and integers, then a payload the
    // target packs (flag 2) or a body as it comes
    void VoiceMessageSeeds()
    {
        auto payload = [](int32_t frames, int32_t channels, int32_t rate, size_t samples) {
            Bytes bytes;
            AppendU32(bytes, (uint32_t)frames);
            AppendU32(bytes, (uint32_t)channels);
            AppendU32(bytes, (uint32_t)rate);
            for (size_t i = 0; i < samples; ++i)
                AppendU32(bytes, 0x3e800000u);  // 0.25f
            return bytes;
        };
        auto message = [](uint8_t flags, int32_t user, std::vector<int32_t> args, const Bytes& rest) {
            Bytes bytes{ flags };
            if (flags & 1)
                AppendU32(bytes, (uint32_t)user);
            bytes.push_back((uint8_t)args.size());
            for (int32_t a : args)
                AppendU32(bytes, (uint32_t)a);
            bytes.insert(bytes.end(), rest.begin(), rest.end());
            return bytes;
        };
        Seed("voice_message", "mono", message(2, 0, { 20, 3 }, payload(8, 1, 8000, 8)));
        Seed("voice_message", "stereo-header-user", message(3, 21, { 20, 3 }, payload(4, 2, 44100, 8)));
        Seed("voice_message", "short-samples", message(2, 0, { 20, 3 }, payload(8, 1, 8000, 7)));
        Seed("voice_message", "nine-channels", message(2, 0, { 20, 3 }, payload(1, 9, 8000, 9)));
        Seed("voice_message", "one-integer", message(2, 0, { 20 }, payload(8, 1, 8000, 8)));
        const std::string text = "H4sIAAAAAAAAA2NgYGBgZGBgAAAAAP//";
        Seed("voice_message", "text-body", message(0, 0, { 20, 3 }, Bytes(text.begin(), text.end())));
    }

    // [SECTION] The 136-tile table: chunks of a type (0 server record, 1 snapshot, 2 recorded
    // hand), a signed offset byte and a 16-bit length (FuzzMahjongTableData.cpp), over the
    // table's fixed-layout records
    namespace table_seeds
    {
        using game::mahjong136::SeatState;
        using game::mahjong136::TableConfig;
        using game::mahjong136::TableEvent;
        using game::mahjong136::TableResult;
        using game::records::LayoutOf;

        constexpr size_t kEventSize = LayoutOf<TableEvent>::kSize;
        constexpr size_t kSeatsAt = LayoutOf<TableEvent>::OffsetOf("seats");
        constexpr size_t kSeatSize = LayoutOf<SeatState>::kSize;

        void Put32(Bytes& bytes, size_t at, int32_t value)
        {
            for (int i = 0; i < 4; ++i)
                bytes[at + (size_t)i] = (uint8_t)((uint32_t)value >> (8 * i));
        }

        // An event of those codes: no seat draws, the turn at seat 1, hands of three tiles.
        Bytes Event(std::vector<int32_t> codes, int32_t serial)
        {
            Bytes e(kEventSize, 0);
            for (size_t i = 0; i < codes.size(); ++i)
                Put32(e, LayoutOf<TableEvent>::OffsetOf("codes") + 4 * i, codes[i]);
            e[LayoutOf<TableEvent>::OffsetOf("drawSeat")] = 255;
            e[LayoutOf<TableEvent>::OffsetOf("drawnTile")] = 255;
            e[LayoutOf<TableEvent>::OffsetOf("turnSeat")] = 1;
            Put32(e, LayoutOf<TableEvent>::OffsetOf("intValue"), serial);
            for (size_t seat = 0; seat < 4; ++seat)
            {
                const size_t at = kSeatsAt + seat * kSeatSize;
                e[at + LayoutOf<SeatState>::OffsetOf("handCount")] = 3;
                for (size_t i = 0; i < 3; ++i)
                    e[at + LayoutOf<SeatState>::OffsetOf("hand") + i] = (uint8_t)(11 + 10 * seat + i);
            }
            return e;
        }

        Bytes Config(uint8_t tileSetKind, uint8_t wild)
        {
            Bytes c(LayoutOf<TableConfig>::kSize, 0);
            c[LayoutOf<TableConfig>::OffsetOf("tileSetKind")] = tileSetKind;
            c[LayoutOf<TableConfig>::OffsetOf("wildOptions")] = wild;
            c[LayoutOf<TableConfig>::OffsetOf("wildOptions") + 1] = 1;
            return c;
        }

        Bytes Result() { return Bytes(LayoutOf<TableResult>::kSize, 1); }

        Bytes WithKind(int32_t kind, const Bytes& record)
        {
            Bytes bytes;
            AppendU32(bytes, (uint32_t)kind);
            bytes.insert(bytes.end(), record.begin(), record.end());
            return bytes;
        }

        std::string Base64(const Bytes& bytes)
        {
            static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
            std::string out;
            for (size_t i = 0; i < bytes.size(); i += 3)
            {
                const size_t n = std::min<size_t>(3, bytes.size() - i);
                uint32_t v = (uint32_t)bytes[i] << 16;
                if (n > 1)
                    v |= (uint32_t)bytes[i + 1] << 8;
                if (n > 2)
                    v |= bytes[i + 2];
                for (size_t d = 0; d < 4; ++d)
                    out += d <= n ? kDigits[(v >> (18 - 6 * d)) & 63] : '=';
            }
            return out;
        }

        void Chunk(Bytes& input, uint8_t type, int8_t offset, const Bytes& data)
        {
            input.push_back(type);
            input.push_back((uint8_t)offset);
            input.push_back((uint8_t)data.size());
            input.push_back((uint8_t)(data.size() >> 8));
            input.insert(input.end(), data.begin(), data.end());
        }
        Bytes Input(uint8_t flags, std::initializer_list<std::pair<uint8_t, Bytes>> chunks)
        {
            Bytes input{ flags };
            for (const auto& [type, data] : chunks)
                Chunk(input, type, 0, data);
            return input;
        }
        Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }
    }

    void MahjongTableSeeds()
    {
        using namespace table_seeds;
        Bytes clamped = Event({ 3 }, 5);
        clamped[kSeatsAt + LayoutOf<SeatState>::OffsetOf("handCount")] = 25;
        clamped[kSeatsAt + LayoutOf<SeatState>::OffsetOf("meldCount")] = 9;
        clamped[LayoutOf<TableEvent>::OffsetOf("entryCount")] = 40;
        Bytes echo = Event({ 4, 0, 13 }, 6);
        echo[LayoutOf<TableEvent>::OffsetOf("actTile")] = 123;
        // A wall counter of twenty (the tension music) on the harness's board, which has no
        // table of its own: the event must still leave the queue.
        Bytes tension = Event({ 20, -9 }, 7);
        tension[LayoutOf<TableEvent>::OffsetOf("bytes5") + 4] = 20;

        Seed("mahjong_table_data", "config-and-deal",
             Input(0, { { 0, WithKind(2, Config(1, 1)) }, { 0, WithKind(0, Event({ 3 }, 1)) }, { 0, WithKind(0, Event({ 4, 0, 12 }, 2)) } }));
        Seed("mahjong_table_data", "two-players-restart", Input(1 | 4, { { 0, WithKind(0, Event({ 20, -9 }, 3)) }, { 0, WithKind(0, Event({ 30, 1, 2, 3, 4 }, 4)) } }));
        Seed("mahjong_table_data", "clamped-counts", Input(2, { { 0, WithKind(0, clamped) }, { 0, WithKind(0, Event({ 9 }, 7)) } }));
        Seed("mahjong_table_data", "echo-speed-quick-bar",
             Input(0, { { 0, WithKind(0, echo) }, { 0, WithKind(0, Event({ 44, 1, 1 }, -4444)) }, { 0, WithKind(0, Event({ 12, 0, 1 }, 8)) } }));
        Seed("mahjong_table_data", "tension-counter", Input(1 | 4, { { 0, WithKind(0, tension) } }));
        Seed("mahjong_table_data", "win-and-result", Input(3 << 3, { { 0, WithKind(0, Event({ 8, 1 }, 9)) }, { 0, WithKind(1, Result()) } }));
        Seed("mahjong_table_data", "short-record", Input(0, { { 0, WithKind(0, Bytes(100, 7)) }, { 0, Bytes(2, 0) } }));
        Seed("mahjong_table_data", "snapshot",
             Input(0, { { 1, WithKind(1, Result()) }, { 1, WithKind(2, Config(0, 0)) }, { 1, WithKind(0, Event({ 5 }, 10)) } }));
        // A recorded hand: its configuration, then entries of kind 2 (events) and 3 (the result).
        const std::string hand = "0" + Base64(Config(2, 0)) + "\n2" + Base64(Event({ 20, 1 }, 1)) + "\n2" + Base64(Event({ 3 }, 2)) +
                                 "\n2" + Base64(Event({ 4, 1, 21 }, 3)) + "\n2" + Base64(Event({ 6, 2 }, 4)) + "\n2" +
                                 Base64(Event({ 8, 2 }, 5)) + "\n3" + Base64(Result());
        Seed("mahjong_table_data", "recorded-hand", Input(0, { { 2, Text(hand) } }));
        Seed("mahjong_table_data", "recorded-hand-bad", Input(0, { { 2, Text("0" + Base64(Config(0, 0)) + "\n2not base64!") } }));
        Seed("mahjong_table_data", "recorded-hand-one-event", Input(0, { { 2, Text("0" + Base64(Config(3, 1)) + "\n2" + Base64(Event({ 9 }, 1))) } }));
    }

    // [SECTION] Card table game 1's table messages: flags, then chunks (type, 16-bit length, bytes)
    namespace shed_seeds
    {
        using game::records::LayoutOf;
        enum : uint8_t
        {
            kBytes = 0,
            kText = 1,
            kExact = 2,
            kPlayer = 3,
            kTwoSeats = 1,
            kResuming = 8,
        };
        enum : uint8_t  // the player's steps
        {
            kTick,
            kHint,
            kPlayRaised,
            kAutoOn,
            kAutoOff,
            kResume,
            kRoomState,
            kRaise,
        };
        uint8_t MySeat(int seat) { return (uint8_t)(seat << 1); }

        void Put32(Bytes& bytes, size_t at, int32_t value)
        {
            for (int i = 0; i < 4; ++i)
                bytes[at + (size_t)i] = (uint8_t)((uint32_t)value >> (8 * i));
        }

        struct Play
        {
            int32_t seat = 0, cardCount = 0, keyRank = 0;
            uint8_t handType = 0;
            std::string text;
        };

        // A play message of seats seats: phase, turn, cards left per seat, my and the last
        // play, and cards 1..n dealt round the seats (card i to seat i mod seats + 1).
        template<int32_t S>
        Bytes Message(uint8_t phase, uint8_t turnSeat, std::vector<int32_t> cardsLeft, const Play& mine, const Play& last, int cards)
        {
            using State = game::ShedTableState<S>;
            using Layout = LayoutOf<State>;
            using PlayLayout = LayoutOf<game::ShedPlayRecord>;
            Bytes m(LayoutOf<game::ShedPlayMessage<S>>::kSize, 0);
            m[Layout::OffsetOf("phase")] = phase;
            m[Layout::OffsetOf("turnSeat")] = turnSeat;
            for (size_t i = 0; i < cardsLeft.size() && i < (size_t)S; ++i)
                Put32(m, Layout::OffsetOf("cardsLeft") + 4 * i, cardsLeft[i]);
            for (const auto& [field, play] : { std::pair<const char*, const Play&>{ "myPlay", mine }, { "lastPlay", last } })
            {
                const size_t at = Layout::OffsetOf(field);
                Put32(m, at + PlayLayout::OffsetOf("seat"), play.seat);
                Put32(m, at + PlayLayout::OffsetOf("cardCount"), play.cardCount);
                Put32(m, at + PlayLayout::OffsetOf("keyRank"), play.keyRank);
                m[at + PlayLayout::OffsetOf("handType")] = play.handType;
                memcpy(&m[at + PlayLayout::OffsetOf("cardsText")], play.text.data(), play.text.size());
            }
            const size_t cardsAt = LayoutOf<game::ShedPlayMessage<S>>::OffsetOf("cardSet");
            for (int i = 0; i < cards; ++i)
            {
                const size_t at = cardsAt + (size_t)i * LayoutOf<game::ShedCardRecord>::kSize;
                const int value = i + 1;
                Put32(m, at + LayoutOf<game::ShedCardRecord>::OffsetOf("value"), value);
                m[at + LayoutOf<game::ShedCardRecord>::OffsetOf("rank")] = (uint8_t)(value % 13 == 0 ? 13 : value % 13 == 1 ? 14 : value % 13 == 2 ? 16 : value % 13);
                m[at + LayoutOf<game::ShedCardRecord>::OffsetOf("owner")] = (uint8_t)(i % S + 1);
            }
            return m;
        }

        Bytes Notice(int32_t on, int32_t seat, uint8_t phase)
        {
            Bytes n(LayoutOf<game::ShedAutoPlayNotice>::kSize, 0);
            Put32(n, 0, on);
            Put32(n, 4, on);
            Put32(n, LayoutOf<game::ShedAutoPlayNotice>::OffsetOf("seat"), seat);
            n[LayoutOf<game::ShedAutoPlayNotice>::OffsetOf("phase")] = phase;
            return n;
        }

        Bytes Input(uint8_t flags, std::initializer_list<std::pair<uint8_t, Bytes>> chunks)
        {
            Bytes input{ flags };
            for (const auto& [type, data] : chunks)
            {
                input.push_back(type);
                input.push_back((uint8_t)data.size());
                input.push_back((uint8_t)(data.size() >> 8));
                input.insert(input.end(), data.begin(), data.end());
            }
            return input;
        }
        Bytes Exact(uint8_t pick, const Bytes& record)
        {
            Bytes out{ pick };
            out.insert(out.end(), record.begin(), record.end());
            return out;
        }
    }

    void ShedTableSeeds()
    {
        using namespace shed_seeds;
        const Play none;
        const Play pass{ 2, 0, 0, 0, "" };  // seat 2 passed
        const Play single{ 2, 1, 4, 1, "4" };
        Seed("shed_table_messages", "dealt", Input(MySeat(1), { { kBytes, Message<3>(1, 1, { 5, 5, 5 }, none, none, 15) } }));
        Seed("shed_table_messages", "pass-then-win",
             Input(MySeat(1), { { kBytes, Message<3>(2, 3, { 5, 5, 5 }, pass, none, 15) },
                                { kBytes, Message<3>(2, 1, { 5, 0, 4 }, single, single, 15) },
                                { kPlayer, Bytes(12, kTick) } }));
        Seed("shed_table_messages", "notice-and-auto-play",
             Input(MySeat(2), { { kBytes, Message<3>(2, 2, { 5, 5, 5 }, none, none, 15) },
                                { kExact, Exact(0, Notice(1, 2, 2)) },
                                { kPlayer, Bytes{ kAutoOn, kAutoOff, kTick, kRoomState, 100 } } }));
        Seed("shed_table_messages", "hint-and-play",
             Input(MySeat(1), { { kBytes, Message<3>(2, 1, { 5, 5, 5 }, single, Play{ 2, 1, 3, 1, "3" }, 15) },
                                { kPlayer, Bytes{ kHint, kPlayRaised, kRaise, 0, kPlayRaised } } }));
        Seed("shed_table_messages", "two-seats",
             Input(kTwoSeats | MySeat(2), { { kBytes, Message<2>(2, 2, { 8, 7 }, Play{ 1, 1, 5, 1, "5" }, Play{ 1, 1, 5, 1, "5" }, 15) },
                                            { kPlayer, Bytes{ kHint, kAutoOn, kAutoOff } } }));
        Seed("shed_table_messages", "other-variant-and-bad-seats",
             Input(MySeat(1), { { kBytes, Message<2>(2, 1, { 1, 1 }, none, none, 4) },
                                { kBytes, Message<3>(2, 9, { 5, 5, 5 }, Play{ 200, 1, 4, 1, "4" }, none, 15) },
                                { kExact, Exact(0, Notice(0, 0, 2)) } }));
        Seed("shed_table_messages", "not-base64", Input(MySeat(3), { { kText, Bytes{ 'n', 'o', 't', ' ', 'b', '6', '4', '!' } } }));
        Seed("shed_table_messages", "settlement",
             Input(MySeat(2), { { kBytes, Message<3>(3, 0, { 0, 3, 2 }, none, none, 15) }, { kPlayer, Bytes(11, kTick) } }));
        Seed("shed_table_messages", "resume",
             Input(MySeat(1) | kResuming, { { kBytes, Message<3>(2, 2, { 5, 5, 5 }, none, none, 15) }, { kPlayer, Bytes{ kResume } } }));
        Seed("shed_table_messages", "unknown-seat", Input(0, { { kBytes, Message<3>(1, 1, { 5, 5, 5 }, none, none, 15) } }));
    }

    // [SECTION] Card table game 5's table messages (FuzzGame5TableMessages.cpp)
    namespace game5_seeds
    {
        using game::records::LayoutOf;
        using shed_seeds::Put32;
        enum : uint8_t
        {
            kBytes = 0,
            kText = 1,
            kExact = 2,
            kPlayer = 3,
            kTick = 0,
            kPlaySelected = 1,
            kAutoOn = 2,
            kAutoOff = 3,
            kRaise = 4,
            kSeatRecord = 5,
            kMarker = 6,
        };

        // A play of ids at a state's play field (offset at).
        void PutPlay(Bytes& m, size_t at, int seat, int level, int rank, const std::string& ids)
        {
            using Play = LayoutOf<game::Game5Play>;
            m[at + Play::OffsetOf("Seat")] = (uint8_t)seat;
            m[at + Play::OffsetOf("Level")] = (uint8_t)level;
            m[at + Play::OffsetOf("Rank")] = (uint8_t)rank;
            m[at + Play::OffsetOf("CardText")] = (uint8_t)ids.size();
            memcpy(&m[at + Play::OffsetOf("CardText") + 1], ids.data(), ids.size());
        }

        // A table state: phase, turn, five seats in the round with cards left, and a play by
        // seat (0: none) that is its seat play, the current and the last play.
        Bytes State(uint8_t phase, uint8_t turnSeat, int cardsLeft, int seat, int level, int rank, const std::string& ids)
        {
            using L = LayoutOf<game::Game5TableState>;
            Bytes m(L::kSize, 0);
            m[L::OffsetOf("Phase")] = phase;
            m[L::OffsetOf("PlayerCount")] = 5;
            m[L::OffsetOf("TurnSeat")] = turnSeat;
            for (int i = 0; i < 5; ++i)
            {
                m[L::OffsetOf("CardsLeft") + (size_t)i] = (uint8_t)cardsLeft;
                m[L::OffsetOf("InRound") + (size_t)i] = 1;
            }
            if (seat > 0)
            {
                PutPlay(m, L::OffsetOf("MyPlay"), seat, level, rank, ids);
                PutPlay(m, L::OffsetOf("LastPlay"), seat, level, rank, ids);
                if (seat <= 5)  // a seat outside the table has no seat play to write
                    PutPlay(m, L::OffsetOf("SeatPlays") + (size_t)(seat - 1) * LayoutOf<game::Game5Play>::kSize, seat, level, rank, ids);
            }
            return m;
        }

        // The full state: the state, then cards 1..n dealt round the seats (card i to seat
        // i mod 5 + 1), rank by face.
        Bytes Deal(const Bytes& state, int cards)
        {
            using Card = LayoutOf<game::Game5CardRecord>;
            Bytes m = state;
            m.resize(LayoutOf<game::Game5FullState>::kSize, 0);
            const size_t cardsAt = LayoutOf<game::Game5FullState>::OffsetOf("CardTable");
            for (int i = 0; i < cards; ++i)
            {
                const size_t at = cardsAt + (size_t)i * Card::kSize;
                const int id = i + 1;
                Put32(m, at + Card::OffsetOf("Id"), id);
                m[at + Card::OffsetOf("Rank")] = (uint8_t)(id % 54 == 53 ? 18 : id % 54 == 0 ? 19 : 3 + id % 13);
                m[at + Card::OffsetOf("Owner")] = (uint8_t)(i % 5 + 1);
            }
            return m;
        }
    }

    // [SECTION] The picture catalogue's index texts (FuzzPictureIndex.cpp)
    void PictureIndexSeeds()
    {
        Seed("picture_index", "two-entries", std::string("3^notice_a.png_1_640_320*banner_b.png_2_x_0_extra"));
        Seed("picture_index", "unsafe-names", std::string("1^up_../a.png_1_1_1*hidden_.b_1_1_1*slash_a/b_1_1_1*ok_c.png_1_1_1"));
        Seed("picture_index", "refused", std::string("1^short_entry*\n2^3^x_y_z_1_1"));
        Seed("picture_index", "empty-list", std::string("7^"));
    }

    // [SECTION] The record screen's messages (FuzzRecordScreenMessages.cpp)
    namespace record_screen_seeds
    {
        enum : uint8_t
        {
            kUnknown = 0,
            kInfo = 1,
            kPlayer = 2,
            kResult = 3,
            kPurchase = 4,
            kPartial = 5,
            kBalances = 6,
            kGift = 7,
            kNoBody = 0x80,
        };
        using Message = std::pair<uint8_t, std::string>;

        Bytes Messages(const std::vector<Message>& messages)
        {
            Bytes out;
            for (const Message& m : messages)
            {
                out.push_back(m.first);
                out.push_back((uint8_t)(m.second.size() & 0xff));
                out.push_back((uint8_t)(m.second.size() >> 8));
                out.insert(out.end(), m.second.begin(), m.second.end());
            }
            return out;
        }

        const char* const kInfoBody = R"({"Key":42,"Player":{"Marks":[3,-1,7,2],"Coins":12345678901,"ValueA":50,"ValueB":6},)"
                                      R"("ListA":[{"id":11,"style":3,"name":"Hat","price":20,"typeCode":13}],"ListB":[{"id":11,"quantity":2}]})";
    }

    void RecordScreenSeeds()
    {
        using namespace record_screen_seeds;
        Seed("record_screen_messages", "results", Messages({ { kResult, R"({"Kind":1,"Text":"Saved"})" }, { kResult, R"({"Kind":2,"Text":"Saved"})" } }));
        Seed("record_screen_messages", "info-then-updates",
             Messages({ { kInfo, kInfoBody },
                        { kBalances, R"({"Balances":[1,2,3,4]})" },
                        { kBalances, R"({"Balances":[5,6,7]})" },
                        { kGift, R"({"Amount":5,"Name":"Ann","Second":3})" },
                        { kPartial, R"({"Player":{"Coins":77,"Marks":[1,1,1,1]},"ListB":[{"id":11,"quantity":9}]})" },
                        { kPlayer, R"({"Id":1,"Player":{"Coins":3,"Marks":[4,4,4,4]}})" },
                        { kPlayer, R"({"Id":1,"Notice":"Not found"})" } }));
        Seed("record_screen_messages", "purchases",
             Messages({ { kInfo, kInfoBody },
                        { kPurchase, R"({"Status":3,"Name":"Pack","Amount":2,"Items":[{"ItemId":11,"Count":4},{"ItemId":99,"Count":1}],)"
                                     R"("Info":{"Player":{"Marks":[0,0,0,1],"Coins":5,"ValueA":1,"ValueB":2},"ListB":[]}})" },
                        { kPurchase, R"({"Status":2})" },
                        { kPurchase, R"({"Status":1})" } }));
        Seed("record_screen_messages", "before-info-and-unreadable",
             Messages({ { kBalances, R"({"Balances":[1,2,3,4]})" },
                        { kGift, R"({"Amount":5})" },
                        { kInfo, "{broken" },
                        { kInfo | kNoBody, "" },
                        { kUnknown, kInfoBody },
                        { kInfo, R"({"Key":1})" },
                        { kGift, R"({"Amount":5})" } }));
        Seed("record_screen_messages", "player-without-balances",
             Messages({ { kInfo, R"({"Key":1,"Player":{"Coins":1}})" },
                        { kBalances, R"({"Balances":[1,2,3,4]})" },
                        { kPartial, R"({"ListB":[]})" },
                        { kBalances, R"({"Balances":[1,2,3,4]})" } }));
        Seed("record_screen_messages", "information-with-three-balances",
             Messages({ { kInfo, R"({"Key":1,"Player":{"Marks":[3,-1,722]}})" },
                        { kBalances, R"({"Balances":[1,2,3,4]})" },
                        { kInfo, R"({"Key":1,"Player":{"Marks":[]}})" },
                        { kBalances, R"({"Balances":[1,2,3,4]})" } }));
    }

    void Game5TableSeeds()
    {
        using namespace game5_seeds;
        using shed_seeds::Exact;
        using shed_seeds::Input;
        Seed("game5_table_messages", "dealt", Input(3, { { kBytes, Deal(State(1, 0, 8, 0, 0, 0, ""), 40) } }));
        Seed("game5_table_messages", "play-pass-and-raised",
             Input(3, { { kBytes, Deal(State(3, 3, 8, 0, 0, 0, ""), 40) },
                        { kBytes, State(3, 3, 8, 4, 1, 9, "4") },
                        { kPlayer, Bytes{ kRaise, 2, kRaise, 7, kPlaySelected, kTick } },
                        { kBytes, State(3, 4, 7, 2, 0, 0, "") } }));
        Seed("game5_table_messages", "draw-and-round-end",
             Input(1, { { kBytes, Deal(State(3, 2, 8, 0, 0, 0, ""), 40) }, { kBytes, State(4, 0, 0, 5, 4, 12, "12/25/38/51") } }));
        Seed("game5_table_messages", "records-by-length",
             Input(2, { { kExact, Exact(0, Bytes{ 10, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0 }) },
                        { kExact, Exact(1, Bytes{ 2, 0, 0, 0, 5, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF }) },
                        { kExact, Exact(3, Bytes(64, 1)) },
                        { kPlayer, Bytes{ kAutoOn, kAutoOff, kSeatRecord, kMarker, 3, kTick } } }));
        Seed("game5_table_messages", "not-base64-and-unknown-seat", Input(0, { { kText, Bytes{ 'n', 'o', 't', ' ', 'b', '6', '4', '!' } },
                                                                            { kBytes, State(3, 9, 3, 9, 1, 5, "99/x/") } }));
    }

    // [SECTION] Card table game 2's table records (FuzzCardGame2Records.cpp)
    namespace cardgame2_seeds
    {
        using game::records::LayoutOf;
        using shed_seeds::Put32;
        using State = LayoutOf<game::cardgame2::CardGame2StateRecord>;
        using Play = LayoutOf<game::cardgame2::CardGame2PlayRecord>;
        using Card = LayoutOf<game::cardgame2::CardGame2CardEntry>;
        enum : uint8_t
        {
            kBytes = 0,
            kText = 1,
            kExact = 2,
            kPlayer = 3,
            kPickAction = 0,
            kPickCall = 3,
            kPickAutoPlay = 2,
            kTick = 0,
            kAutoOn = 1,
            kAutoOff = 2,
            kQueued = 3,
        };

        void PutPlay(Bytes& m, size_t at, int seat, int count, int rank, const std::string& cards)
        {
            Put32(m, at + Play::OffsetOf("seat"), seat);
            Put32(m, at + Play::OffsetOf("cardCount"), count);
            Put32(m, at + Play::OffsetOf("rank"), rank);
            memcpy(&m[at + Play::OffsetOf("cardText")], cards.data(), cards.size());
        }

        // A state: phase, turn, 39 cards left a seat, and a play by seat (0: none) that is its
        // shown play, the current and the last play.
        Bytes StateBytes(uint8_t phase, uint8_t turnSeat, int seat, int count, const std::string& cards)
        {
            Bytes m(State::kSize, 0);
            m[State::OffsetOf("phase")] = phase;
            m[State::OffsetOf("turnSeat")] = turnSeat;
            for (int i = 0; i < 4; ++i)
                Put32(m, State::OffsetOf("cardsLeft") + 4 * (size_t)i, 39);
            Put32(m, State::OffsetOf("bonusCounts"), 1);
            if (seat > 0)
            {
                PutPlay(m, State::OffsetOf("currentPlay"), seat, count, 7, cards);
                PutPlay(m, State::OffsetOf("lastPlay"), seat, count, 7, cards);
                memcpy(&m[State::OffsetOf("seatPlayTexts") + 48 * (size_t)(seat - 1)], cards.data(), cards.size());
            }
            return m;
        }

        // The full state: the state, then 156 cards dealt round the seats, rank by code.
        Bytes FullState(const Bytes& state)
        {
            Bytes m = state;
            m.resize(LayoutOf<game::cardgame2::CardGame2FullStateRecord>::kSize, 0);
            const size_t cardsAt = LayoutOf<game::cardgame2::CardGame2FullStateRecord>::OffsetOf("cardTable");
            for (int i = 0; i < 156; ++i)
            {
                const size_t at = cardsAt + (size_t)i * Card::kSize;
                Put32(m, at + Card::OffsetOf("cardCode"), i + 1);
                m[at + Card::OffsetOf("rank")] = (uint8_t)(3 + i % 13);
                m[at + Card::OffsetOf("ownerSeat")] = (uint8_t)(i % 4 + 1);
            }
            return m;
        }

        Bytes Call(int kind, int seat, int value)
        {
            Bytes m(LayoutOf<game::cardgame2::CardGame2CallRecord>::kSize, 0);
            Put32(m, 4, kind);
            Put32(m, 8, seat);
            Put32(m, 12, value);
            return m;
        }
    }

    void CardGame2RecordSeeds()
    {
        using namespace cardgame2_seeds;
        using shed_seeds::Exact;
        using shed_seeds::Input;
        Seed("cardgame2_records", "deal-bonus-walk-and-a-play",
             Input(1, { { kBytes, FullState(StateBytes(1, 1, 0, 0, "")) },
                        { kPlayer, Bytes{ kTick, kTick, kTick, kTick, kTick, kTick } },
                        { kBytes, StateBytes(2, 3, 2, 2, "40_41") },
                        { kBytes, StateBytes(2, 1, 4, 0, "") } }));
        Seed("cardgame2_records", "actions-and-calls",
             Input(3, { { kBytes, FullState(StateBytes(2, 1, 0, 0, "")) },
                        { kExact, Exact(kPickCall, Call(1, 2, 3)) },
                        { kExact, Exact(kPickAction, Bytes{ 1, 2, 3 }) },
                        { kExact, Exact(kPickAction, Bytes{ 3, 3, 1 }) },
                        { kExact, Exact(kPickAction, Bytes{ 2, 4, 1 }) },
                        { kExact, Exact(kPickAction, Bytes{ 4, 5, 2 }) },
                        { kExact, Exact(kPickAction, Bytes{ 2, 6, 1 }) },
                        { kBytes, StateBytes(3, 1, 0, 0, "") },
                        { kBytes, StateBytes(0, 1, 0, 0, "") } }));
        Seed("cardgame2_records", "seats-outside-the-table",
             Input(0, { { kExact, Exact(kPickAction, Bytes{ 0, 3, 1 }) },
                        { kExact, Exact(kPickAction, Bytes{ 255, 5, 255 }) },
                        { kExact, Exact(kPickCall, Call(1, 9, 3)) },
                        { kExact, Exact(kPickAutoPlay, Bytes{ 10, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0, 2, 0, 0, 0 }) },
                        { kBytes, StateBytes(2, 9, 0, 0, "") } }));
        Seed("cardgame2_records", "auto-play-text-and-queue",
             Input(2, { { kBytes, FullState(StateBytes(2, 2, 0, 0, "")) },
                        { kText, Bytes{ 'n', 'o', 't', ' ', 'b', '6', '4', '!' } },
                        { kPlayer, Bytes{ kAutoOn, kAutoOff, kQueued, 1, 2, 3 } },
                        { kExact, Exact(1, Bytes{ 1, 0, 0, 0 }) } }));
    }

    // [SECTION] The bull table's records and the player's steps (FuzzBullRecords.cpp)
    namespace bull_seeds
    {
        using game::records::LayoutOf;
        using shed_seeds::Put32;
        namespace cg3 = game::cardgame3;
        enum : uint8_t
        {
            kRecord = 0,
            kPlayer = 1,
            // The size choices, in the target's order.
            kNotice = 0, kPair, kTriple, kCounter, kBet, kSeatAmounts, kTotals, kMultiBet, kReview, kBatch, kNames, kWinners, kSnapshot,
            // The player's steps.
            kDoReset = 0, kDoStartAutoBet, kDoAutoBetTick, kDoToggleArea, kDoReview, kDoTrend, kDoPlayerList, kDoBet, kDoThrow, kDoOtherChips, kDoExit,
        };

        Bytes Record(uint8_t choice, Bytes body)
        {
            body.insert(body.begin(), choice);
            return body;
        }

        Bytes Bet(int seat, int area, int amount, int total)
        {
            using L = LayoutOf<cg3::BetRecord>;
            Bytes m(L::kSize, 0);
            m[L::OffsetOf("seat")] = (uint8_t)seat;
            m[L::OffsetOf("area")] = (uint8_t)area;
            Put32(m, L::OffsetOf("amount"), amount);
            Put32(m, L::OffsetOf("seatAreaBets") + 4 * (size_t)(area > 0 && area <= 4 ? area - 1 : 0), amount);
            Put32(m, L::OffsetOf("areaTotal"), total);
            Put32(m, L::OffsetOf("betRoom"), 50000000);
            m[L::OffsetOf("phase")] = 2;
            return m;
        }

        Bytes MultiBet(int seat, std::initializer_list<int> amounts)
        {
            using L = LayoutOf<cg3::MultiBetRecord>;
            Bytes m(L::kSize, 0);
            m[L::OffsetOf("seat")] = (uint8_t)seat;
            size_t k = 0;
            for (int amount : amounts)
            {
                Put32(m, L::OffsetOf("areaAmounts") + 4 * k, amount);
                Put32(m, L::OffsetOf("areaTotals") + 4 * k, amount * 3);
                ++k;
            }
            m[L::OffsetOf("seatFlag")] = 1;
            m[L::OffsetOf("phase")] = 2;
            return m;
        }

        // A snapshot in phase 2: seats 1..8 with bets, mine featured in slot 2.
        Bytes Snapshot(int mySeat)
        {
            using L = LayoutOf<cg3::TableSnapshot>;
            using Seat = LayoutOf<cg3::SeatSnapshot>;
            using State = LayoutOf<cg3::TableState>;
            Bytes m(L::kSize, 0);
            for (int s = 0; s < 8; ++s)
            {
                Put32(m, (size_t)s * Seat::kSize + Seat::OffsetOf("areaBets"), 100 * (s + 1));
                Put32(m, (size_t)s * Seat::kSize + Seat::OffsetOf("counters"), 100 * (s + 1));
            }
            const size_t state = L::OffsetOf("state");
            m[state + State::OffsetOf("phase")] = 2;
            Put32(m, state + State::OffsetOf("featuredSeats") + 8, mySeat);
            Put32(m, state + State::OffsetOf("featuredSeats") + 16, 11);
            Put32(m, state + State::OffsetOf("betRoom"), 50000000);
            return m;
        }

        Bytes Winners(int count, const char* name, std::initializer_list<int> wins)
        {
            using L = LayoutOf<cg3::WinnerList>;
            using Entry = LayoutOf<cg3::WinnerEntry>;
            Bytes m(L::kSize, 0);
            Put32(m, L::OffsetOf("count"), count);
            memcpy(&m[Entry::OffsetOf("name")], name, strlen(name));
            size_t k = 0;
            for (int win : wins)
                Put32(m, Entry::OffsetOf("areaWins") + 4 * k++, win);
            return m;
        }

        Bytes Names(int count)
        {
            using L = LayoutOf<cg3::NameListRecord>;
            Bytes m(L::kSize, 0);
            for (int i = 0; i < 3; ++i)
                m[(size_t)i * 17] = (uint8_t)('a' + i);
            m[17 * 3] = 0xB0;  // a double-byte name cut after its first byte
            Put32(m, L::OffsetOf("count"), count);
            return m;
        }

        Bytes Batch(int count)
        {
            using L = LayoutOf<cg3::BetBatch>;
            using Entry = LayoutOf<cg3::BetEntry>;
            Bytes m(L::kSize, 0);
            Put32(m, L::OffsetOf("count"), count);
            m[L::OffsetOf("entries")] = 3;
            Put32(m, L::OffsetOf("entries") + Entry::OffsetOf("areaAmounts"), 1000);
            Put32(m, L::OffsetOf("entries") + Entry::OffsetOf("areaAmounts") + 8, 200);
            m[L::OffsetOf("entries") + Entry::kSize] = 250;  // a seat outside the table
            Put32(m, L::OffsetOf("entries") + Entry::kSize + Entry::OffsetOf("areaAmounts") + 4, 25000000);
            return m;
        }
    }

    // [SECTION] The chip-betting table's messages: my seat, then chunks (FuzzChipGameRecords.cpp)
    namespace chip_seeds
    {
        using game::records::LayoutOf;
        using shed_seeds::Put32;
        using Table = LayoutOf<game::ChipTableRecord>;
        using State = LayoutOf<game::ChipTableState>;
        using Entry = LayoutOf<game::ChipSeatEntry>;
        enum : uint8_t
        {
            kBytes = 0,
            kText = 1,
            kExact = 2,
            kPlayer = 3,
            kPickLook = 0,
            kPickFold = 1,
            kPickShow = 2,
            kPickStake = 3,
            kPickCompare = 4,
            kTick = 0,
            kDeal = 1,
            kTurn = 2,
            kStake = 3 + 7,  // a stake button of level 1
            kRoundEnd = 4,
            kTableText = 5,
            kQueued = 6,
        };

        Bytes Ints(std::initializer_list<int32_t> values)
        {
            Bytes m(values.size() * 4, 0);
            size_t at = 0;
            for (int32_t v : values)
                Put32(m, (at++) * 4, v);
            return m;
        }

        // A table in that phase: every seat staked 2, seat 2 looked, the turn at seat 1, cards 1..25.
        Bytes TableBytes(uint8_t phase, uint8_t winner)
        {
            Bytes m(Table::kSize, 0);
            const size_t state = Table::OffsetOf("state");
            for (int s = 0; s < 5; ++s)
            {
                Put32(m, (size_t)s * Entry::kSize + Entry::OffsetOf("total"), 2);
                Put32(m, (size_t)s * Entry::kSize + Entry::OffsetOf("scoreChange"), s == 0 ? 5 : -1);
            }
            m[Entry::kSize + Entry::OffsetOf("looked")] = 1;
            m[state + State::OffsetOf("phase")] = phase;
            m[state + State::OffsetOf("turnSeat")] = 1;
            m[state + State::OffsetOf("winnerSeat")] = winner;
            for (int i = 0; i < 25; ++i)
                m[state + State::OffsetOf("cards") + (size_t)i] = (uint8_t)(i + 1);
            Put32(m, state + State::OffsetOf("anteAmount"), 1234567);
            Put32(m, state + State::OffsetOf("stakeLevel"), 2);
            return m;
        }
    }

    void BullRecordSeeds()
    {
        using namespace bull_seeds;
        using shed_seeds::Input;
        Seed("bull_records", "snapshot-bets-and-wins",
             Input(7, { { kRecord, Record(kSnapshot, Snapshot(7)) },
                        { kRecord, Record(kBet, Bet(3, 2, 12345, 50000)) },
                        { kRecord, Record(kBet, Bet(7, 1, 1000, 2000)) },
                        { kRecord, Record(kMultiBet, MultiBet(7, { 100, 0, 500, 0 })) },
                        { kRecord, Record(kTotals, Bytes(64, 1)) },
                        { kRecord, Record(kWinners, Winners(1, "ab/c", { 600000, 0, 499999, 500000 })) },
                        { kRecord, Record(kNames, Names(4)) },
                        { kRecord, Record(kCounter, Bytes{ 'b', 'o', 'b' }) },
                        { kRecord, Record(kReview, Bytes(88, 3)) } }));
        Seed("bull_records", "seats-outside-the-table",
             Input(2, { { kRecord, Record(kNotice, Bytes{ 250, 0, 0, 0 }) },
                        { kRecord, Record(kBet, Bet(0, 9, 100, 100)) },
                        { kRecord, Record(kBatch, Batch(2)) },
                        { kRecord, Record(kWinners, Winners(99999, "x", { 900000, 900000, 900000, 900000 })) },
                        { kRecord, Record(kNames, Names(-1)) },
                        { kRecord, Record(kSeatAmounts, Bytes(48, 0xFF)) },
                        { kRecord, Record(kPair, Bytes{}) },
                        { kRecord, Record(kTriple, Bytes{}) } }));
        Seed("bull_records", "player-steps-without-a-seat",
             Input(0, { { kPlayer, Bytes{ kDoReset, kDoStartAutoBet, 5, kDoToggleArea, 1, kDoStartAutoBet, 5, kDoAutoBetTick, kDoReview, kDoTrend, kDoPlayerList, 1,
                                          kDoBet, 6, kDoThrow, 3, kDoExit } } }));
        Seed("bull_records", "full-pools-and-auto-bet",
             Input(4, { { kRecord, Record(kSnapshot, Snapshot(4)) },
                        { kPlayer, Bytes{ kDoOtherChips, 240, kDoToggleArea, 1, kDoToggleArea, 3, kDoStartAutoBet, 2, kDoAutoBetTick, kDoAutoBetTick } },
                        { kRecord, Record(kBet, Bet(2, 3, 25000000, 90000000)) },
                        { kRecord, Record(kMultiBet, MultiBet(5, { 999999, 999999, 999999, 999999 })) },
                        { kPlayer, Bytes{ kDoBet, 2, kDoBet, 6, kDoThrow, 1, kDoReset, kDoExit } } }));
    }

    void ChipRecordSeeds()
    {
        using namespace chip_seeds;
        using shed_seeds::Exact;
        using shed_seeds::Input;
        Seed("chipgame_records", "ante-deal-and-stakes",
             Input(1, { { kBytes, TableBytes(1, 0) },
                        { kBytes, TableBytes(2, 0) },
                        { kPlayer, Bytes{ kDeal, kDeal, kDeal, kDeal, kDeal, kDeal, kDeal, kTick, kTurn } },
                        { kBytes, TableBytes(3, 0) },
                        { kExact, Exact(kPickLook, Ints({ 1 })) },
                        { kExact, Exact(kPickStake, Ints({ 2, 4, 6, 1, 3, 1 })) },
                        { kPlayer, Bytes{ kStake } } }));
        Seed("chipgame_records", "compare-and-showcase",
             Input(2, { { kBytes, TableBytes(3, 2) },
                        { kExact, Exact(kPickCompare, Ints({ 2, 0, 0, 0, 0, 1, 0, 0, 0 })) },
                        { kExact, Exact(kPickCompare, Ints({ 2, 3, 4, 6, 2, 0, 3, 1, 0 })) },
                        { kPlayer, Bytes{ kTick, kTick, kTick, kTick, kTick } },
                        { kExact, Exact(kPickShow, Ints({ 2, 7, 0 })) },
                        { kBytes, TableBytes(4, 2) },
                        { kPlayer, Bytes{ kRoundEnd, kTick, kTick, kTick } } }));
        Seed("chipgame_records", "seats-outside-the-table",
             Input(0, { { kExact, Exact(kPickLook, Ints({ 6 })) },
                        { kExact, Exact(kPickFold, Ints({ 1, 300 })) },
                        { kExact, Exact(kPickCompare, Ints({ 1, 2, 0, 0, 0, 0, 9, 0, 0 })) },
                        { kBytes, TableBytes(3, 9) },
                        { kExact, Exact(kPickShow, Ints({ 3, 1, 0 })) },
                        { kText, Bytes{ 'n', 'o', 't', ' ', 'b', '6', '4', '!' } } }));
        Seed("chipgame_records", "texts-and-queue",
             Input(3, { { kBytes, TableBytes(0, 0) },
                        { kPlayer, Bytes{ kTableText, 2, '3', '_', '7', '_', 'A', 'n', 'n' } },
                        { kPlayer, Bytes{ kTableText, 100, 'a', '|', 'b' } },
                        { kPlayer, Bytes{ kTableText, 2, 'x', '_', '9', '9', '9' } },
                        { kPlayer, Bytes{ kQueued, 1, 0, 0, 0 } } }));
    }

    // [SECTION] The AI card table's messages: my seat, then chunks (FuzzAiCardMessage.cpp)
    namespace ai_card_seeds
    {
        using game::records::LayoutOf;
        using Header = LayoutOf<game::aicard::RecordHeader>;
        using Play = LayoutOf<game::aicard::PlayInfo>;
        using Card = LayoutOf<game::aicard::CardInfo>;
        enum : uint8_t
        {
            kBytes = 0,
            kText = 1,
            kRecord = 2,
            kTextMessage = 3,
            kPlayer = 4,
            kTick = 0,
            kPlaySelected = 1,
            kHint = 2,
            kPass = 3,
            kBid = 4,
            kChoice = 5,
        };

        // A record of phase and turn, cards 1..51 dealt 17 a seat (strength 3 + value mod 13),
        // and a play by seat of the packed list.
        Bytes Record(uint8_t phase, uint8_t turnSeat, uint8_t playSeat, const std::string& cards, int32_t handType)
        {
            Bytes r(LayoutOf<game::aicard::AiCardRecord>::kSize, 0);
            r[Header::OffsetOf("phase")] = phase;
            r[Header::OffsetOf("turnSeat")] = turnSeat;
            r[Header::OffsetOf("firstBidSeat")] = 2;
            r[Header::OffsetOf("landlordSeat")] = 1;
            r[Header::OffsetOf("bidSeat")] = 2;
            r[Header::OffsetOf("bidValue")] = 1;
            const size_t play = Header::OffsetOf("play");
            r[play + Play::OffsetOf("seat")] = playSeat;
            if (!cards.empty())
            {
                r[play + Play::OffsetOf("cards")] = (uint8_t)cards.size();
                memcpy(&r[play + Play::OffsetOf("cards") + 1], cards.data(), cards.size());
            }
            shed_seeds::Put32(r, play + Play::OffsetOf("handType"), handType);
            shed_seeds::Put32(r, Header::OffsetOf("seatScores"), 4);
            const size_t table = LayoutOf<game::aicard::AiCardRecord>::OffsetOf("cardTable") + LayoutOf<game::aicard::CardTable>::OffsetOf("cards");
            for (int32_t k = 0; k < 51; ++k)
            {
                const size_t at = table + (size_t)k * Card::kSize;
                shed_seeds::Put32(r, at + Card::OffsetOf("value"), k + 1);
                r[at + Card::OffsetOf("strength")] = (uint8_t)(3 + (k + 1) % 13);
                r[at + Card::OffsetOf("owner")] = (uint8_t)(k / 17 + 1);
            }
            return r;
        }
    }

    void AiCardSeeds()
    {
        using namespace ai_card_seeds;
        using shed_seeds::Input;
        Seed("ai_card_message", "bidding-and-choice",
             Input(1, { { kRecord, Record(1, 1, 0, "", 0) }, { kPlayer, Bytes{ kBid, 2, kTick, kTick } }, { kRecord, Record(10, 1, 0, "", 0) },
                        { kPlayer, Bytes{ kChoice, 1 } } }));
        Seed("ai_card_message", "plays-and-result",
             Input(2, { { kRecord, Record(3, 2, 1, "1,14", 2) }, { kPlayer, Bytes{ kHint, kPlaySelected, kPass } },
                        { kRecord, Record(3, 3, 2, "", 0) }, { kRecord, Record(5, 0, 0, "", 0) },
                        { kPlayer, Bytes{ kTick, kTick, kTick, kTick, kTick, kTick } } }));
        Seed("ai_card_message", "texts-and-bad-records",
             Input(4, { { kText, Bytes{ 'n', 'o', 't', '!' } }, { kBytes, Bytes(1604, 3) }, { kTextMessage, Bytes{ '3', ',', '7' } },
                        { kTextMessage, Bytes{ '.', '.', ',', '1' } }, { kRecord, Record(3, 9, 7, "x", 40) } }));
    }

    // [SECTION] Card table game 4's messages: my seat, then chunks (FuzzClimbingMessage.cpp)
    namespace climbing_seeds
    {
        using game::records::LayoutOf;
        using State = LayoutOf<game::CardGame4State>;
        using Play = LayoutOf<game::CardGame4Play>;
        using Card = LayoutOf<game::CardGame4Card>;
        enum : uint8_t
        {
            kBytes = 0,
            kText = 1,
            kSeat = 2,
            kSettle = 3,
            kState = 4,
            kDeck = 5,
            kSnapshot = 6,
            kRoom = 8,
        };

        // A state of phase with the turn at seat, five players, and a play of seat with the
        // prefixed card text.
        Bytes StateBytes(uint8_t phase, uint8_t turnSeat, int32_t playSeat, int32_t count, int32_t rank, const std::string& cards)
        {
            Bytes r(State::kSize, 0);
            r[State::OffsetOf("phase")] = phase;
            r[State::OffsetOf("playerCount")] = 5;
            r[State::OffsetOf("currentSeat")] = turnSeat;
            for (int32_t i = 0; i < 5; ++i)
                shed_seeds::Put32(r, State::OffsetOf("seatPlayers") + 4 * (size_t)i, i);
            shed_seeds::Put32(r, Play::OffsetOf("seat"), playSeat);
            shed_seeds::Put32(r, Play::OffsetOf("count"), count);
            shed_seeds::Put32(r, Play::OffsetOf("rank"), rank);
            r[Play::OffsetOf("cards")] = (uint8_t)cards.size();
            memcpy(&r[Play::OffsetOf("cards") + 1], cards.data(), cards.size());
            memcpy(&r[State::OffsetOf("seatTexts") + 100 * (size_t)(playSeat > 0 ? playSeat - 1 : 0)], cards.data(), cards.size());
            r[State::OffsetOf("cardsLeft") + 2] = 10;
            return r;
        }
        // The card table: 100 cards round the five seats in hand, ranks 3..17.
        Bytes DeckBytes()
        {
            Bytes r(LayoutOf<game::CardGame4Deck>::kSize, 0);
            for (int32_t k = 0; k < 325; ++k)
            {
                const size_t at = (size_t)k * Card::kSize;
                shed_seeds::Put32(r, at + Card::OffsetOf("id"), k + 1);
                r[at + Card::OffsetOf("rank")] = (uint8_t)(3 + k % 15);
                r[at + Card::OffsetOf("seat")] = (uint8_t)(k % 5 + 1);
                r[at + Card::OffsetOf("state")] = k < 100 ? 0 : 20;
            }
            return r;
        }
        Bytes Concat(Bytes a, const Bytes& b)
        {
            a.insert(a.end(), b.begin(), b.end());
            return a;
        }
    }

    void ClimbingSeeds()
    {
        using namespace climbing_seeds;
        using shed_seeds::Input;
        const Bytes settle = { 3, 0, 0, 0, 40, 0, 0, 0, 10, 0, 0, 0, 30, 0, 0, 0 };
        Seed("climbing_message", "deal-and-play",
             Input(3, { { kSnapshot, Concat(StateBytes(1, 3, 0, 0, 0, ""), DeckBytes()) }, { kState, StateBytes(2, 4, 3, 2, 9, "3/18") },
                        { kState, StateBytes(2, 3, 2, 0, 0, "") }, { kSeat, Bytes{ 2, 0, 0, 0 } } }));
        Seed("climbing_message", "room-settlement",
             Input(kRoom | 2, { { kDeck, DeckBytes() }, { kState, StateBytes(3, 2, 1, 4, 10, "1/6/11/16") }, { kSettle, settle },
                                { kState, StateBytes(0, 0, 0, 0, 0, "") } }));
        Seed("climbing_message", "texts-and-odd-lengths",
             Input(0, { { kText, Bytes{ 'n', 'o', 't', '!' } }, { kBytes, Bytes(12, 7) }, { kState, StateBytes(2, 9, 7, 3, 40, "400/x") },
                        { kBytes, Bytes(3899, 1) } }));
    }

    // [SECTION] The 108-card table's records: Base64 texts, one a line (FuzzTwoDeckRecord.cpp)
    // [SECTION] The tile game's 168-byte records: Base64 texts, one a line (FuzzMahjongRecord.cpp)
    void MahjongRecordSeeds()
    {
        Bytes result(168, 7);
        result[0] = 4;
        Seed("mahjong_record", "kinds", table_seeds::Base64(Bytes(168, 0)) + "\n" + table_seeds::Base64(result));
        Seed("mahjong_record", "short-long-and-not-base64",
             table_seeds::Base64(Bytes(167, 1)) + "\n" + table_seeds::Base64(Bytes(169, 2)) + "\nnot*base64\n");
    }

    void TwoDeckRecordSeeds()
    {
        using game::records::LayoutOf;
        using Record = game::twodeck::TableRecord;
        using Seat = game::twodeck::SeatCards;
        constexpr size_t kSeats = LayoutOf<Record>::OffsetOf("seats");
        constexpr size_t kSeatSize = LayoutOf<Seat>::kSize;
        constexpr size_t kCountAt = LayoutOf<game::twodeck::CardList>::OffsetOf("count");
        using table_seeds::Put32;
        auto cards = [](Bytes& r, size_t at, size_t n, uint8_t suit) {
            for (size_t i = 0; i < n; ++i)
            {
                const uint8_t face = (uint8_t)(1 + (i * 5) % 13);
                r[at + 4 * i] = suit;
                r[at + 4 * i + 1] = face;
                r[at + 4 * i + 2] = suit;
                r[at + 4 * i + 3] = face;
            }
            Put32(r, at + kCountAt, (int32_t)n);
        };
        auto record = [&](uint8_t type, uint8_t players) {
            Bytes r(LayoutOf<Record>::kSize, 0);
            r[LayoutOf<Record>::OffsetOf("playerCount")] = players;
            r[LayoutOf<Record>::OffsetOf("recordType")] = type;
            r[LayoutOf<Record>::OffsetOf("turnSeat")] = 1;
            for (size_t seat = 0; seat < players; ++seat)
                cards(r, kSeats + seat * kSeatSize, 25, (uint8_t)(1 + seat));
            cards(r, LayoutOf<Record>::OffsetOf("kitty"), 8, 4);
            return r;
        };
        Bytes lead = record(5, 4);
        cards(lead, LayoutOf<Record>::OffsetOf("actorCards"), 3, 2);
        cards(lead, kSeats + kSeatSize + LayoutOf<Seat>::OffsetOf("played"), 3, 2);
        Put32(lead, LayoutOf<Record>::OffsetOf("attackerPoints"), 25);
        Put32(lead, LayoutOf<Record>::OffsetOf("leadPattern") + LayoutOf<game::twodeck::PatternList>::OffsetOf("count"), 3);
        lead[LayoutOf<Record>::OffsetOf("leadCount")] = 3;
        Bytes reveal = record(7, 3);
        Bytes tooMany = record(1, 4);
        Put32(tooMany, kSeats + kCountAt, 109);
        const std::string deal = table_seeds::Base64(record(1, 4));
        Seed("two_deck_record", "deal", deal);
        Seed("two_deck_record", "hand", deal + "\n" + table_seeds::Base64(record(2, 4)) + "\n" + table_seeds::Base64(lead) + "\n" +
                                            table_seeds::Base64(record(10, 4)) + "\n" + table_seeds::Base64(record(6, 4)));
        Seed("two_deck_record", "three-players-reveal", table_seeds::Base64(reveal));
        Seed("two_deck_record", "bad-count", table_seeds::Base64(tooMany) + "\n" + deal);
        Seed("two_deck_record", "short-and-not-base64", table_seeds::Base64(Bytes(100, 1)) + "\nnot*base64\n");
    }

    // [SECTION] HTTP replies: the id pick, the header integers and texts, then the body
    // [SECTION] Fixed-layout records: a record pick, a 16-bit offset, the bytes (FuzzRecordLayouts.cpp)
    void RecordLayoutSeeds()
    {
        constexpr size_t kLargestRecord = 29928;
        auto input = [](uint8_t pick, int16_t offset, size_t bytes, uint8_t fill) {
            Bytes b{ pick, (uint8_t)(offset & 0xFF), (uint8_t)((uint16_t)offset >> 8) };
            b.resize(3 + bytes, fill);
            return b;
        };
        // Every pick fits the largest record; the card-AI record (0) also marked and shifted.
        for (uint8_t pick = 0; pick < 80; pick += 7)
            Seed("record_layouts", "zeros-" + std::to_string(pick), input(pick, 0, kLargestRecord, 0));
        Seed("record_layouts", "marked-shifted", input(0, 5, 1608 + 5, 0x41));
        Seed("record_layouts", "one-short", input(0, 0, 1607, 0x7F));
        Seed("record_layouts", "negative-offset", input(0, -1, 1608, 0));
    }

    void AppReplySeeds()
    {
        auto reply = [](uint8_t pick, std::vector<int32_t> args, std::vector<std::string> texts, const std::string& body) {
            Bytes bytes{ pick, (uint8_t)args.size() };
            for (int32_t a : args)
                AppendU32(bytes, (uint32_t)a);
            bytes.push_back((uint8_t)texts.size());
            for (const std::string& t : texts)
            {
                bytes.push_back((uint8_t)t.size());
                bytes.insert(bytes.end(), t.begin(), t.end());
            }
            bytes.insert(bytes.end(), body.begin(), body.end());
            return bytes;
        };
        Seed("app_replies", "club-form", reply(11, { 0 }, { "t" }, ""));
        Seed("app_replies", "user-query", reply(12, { -1 }, { "why" }, ""));
        Seed("app_replies", "code-60053", reply(28, { 7, 12 }, {}, ""));
        Seed("app_replies", "chat-user", reply(31, {}, {}, "{\"UserId\":42}"));
        Seed("app_replies", "record-lists", reply(0xff, {}, {}, "{\"notice\":\"hi\",\"lists\":{\"entry1\":{},\"group1\":{}}}"));
        Seed("app_replies", "coded-text", reply(3, {}, {}, "{\"Kind\":0,\"Value\":\"V\",\"Text\":\"a|b|c\"}"));
    }

    // [SECTION] Asset bundles: text assets under their keys, stored and LZ4-packed
    void AssetBundleSeeds()
    {
        std::vector<Object*> objects;
        for (const char* name : { "Logo", "LogoSprite", "Shared" })
        {
            TextAsset* asset = static_cast<TextAsset*>(Object::CreateInstanceOfType(TypeOf<TextAsset>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            asset->SetName(name);
            asset->SetScript(core::string(name));
            objects.push_back(asset);
        }
        for (const int compression : { 0, 2 })
        {
            AssetBundleWriter writer("textures");
            for (Object* object : objects)
                writer.AddObject(*object);
            writer.AddAsset("assets/textures/logo.png", *objects[0], { objects[2] });
            writer.AddAsset("assets/textures/logo.png", *objects[1], { objects[2] });
            writer.AddDependency("shared");
            AssetBundleWriteOptions options;
            options.compression = compression;
            options.chunkSize = 4096;
            std::vector<uint8_t> bytes;
            Check(writer.WriteToMemory(bytes, options), "a bundle could not be written");
            Seed("asset_bundle", "textures-" + std::to_string(compression), bytes);
        }
        for (Object* object : objects)
            DeleteObjectInternal(object);
    }

    // [SECTION] Packed data (the first byte: even a compressed mesh, odd a rotation curve)
    void PackedDataSeeds()
    {
        SharedMeshData* mesh = MORVA_NEW(SharedMeshData, kMemVertexData)(kMemVertexData);
        VertexData& vertices = mesh->GetVertexData();
        const uint32_t count = 12;
        if (vertices.Resize(count, 0x09, 0, kVertexStreamsSingle, kDefaultVertexChannelFormats))
        {
            for (uint32_t i = 0; i < count; ++i)
            {
                float* p = (float*)((uint8_t*)vertices.GetChannelPointer(0) + i * vertices.GetChannelStride(0));
                p[0] = (float)i;
                p[1] = (float)(i * i) * 0.25f;
                p[2] = -(float)i;
                float* uv = (float*)((uint8_t*)vertices.GetChannelPointer(3) + i * vertices.GetChannelStride(3));
                uv[0] = (float)i / count;
                uv[1] = 1.0f - uv[0];
            }
            mesh->m_IndexBuffer.resize_without_fill(count * 2, true);
            for (uint32_t i = 0; i < count; ++i)
                ((uint16_t*)mesh->m_IndexBuffer.data())[i] = (uint16_t)i;
            for (int level = 1; level <= 3; ++level)
            {
                MeshCompressionBits bits;
                CompressedMesh compressed;
                if (!GetMeshCompressionBits(level, bits))
                    continue;
                compressed.Compress(*mesh, bits);
                dynamic_array<uint8_t> bytes(kMemTempAlloc);
                WriteValueToMemory(compressed, bytes);
                Bytes seed(1, 0);
                seed.insert(seed.end(), bytes.begin(), bytes.end());
                Seed("packed_data", "mesh-" + std::to_string(level), seed);
            }
        }
        mesh->Release();

        AnimationCurve<Quaternionf> curve;
        for (int i = 0; i < 5; ++i)
            curve.AddKey(Keyframe<Quaternionf>(0.25f * i, Quaternionf(0.0f, 0.0f, 0.1f * i, 1.0f)));
        // In the curve's field order (FuzzPackedData.cpp).
        CompressedAnimationCurve compressed;
        compressed.CompressQuatCurve(curve, core::string("Root/Arm"));
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        {
            MemoryCacheWriter cacher(bytes);
            BinaryWriteTransfer transfer;
            transfer.GetCachedWriter().InitWrite(cacher);
            transfer.Transfer(compressed.m_Path, "m_Path");
            transfer.Transfer(compressed.m_Times, "m_Times");
            transfer.Transfer(compressed.m_Values, "m_Values");
            transfer.Transfer(compressed.m_Slopes, "m_Slopes");
            transfer.Transfer(compressed.m_PreInfinity, "m_PreInfinity");
            transfer.Transfer(compressed.m_PostInfinity, "m_PostInfinity");
            transfer.GetCachedWriter().CompleteWriting();
        }
        Bytes seed(1, 1);
        seed.insert(seed.end(), bytes.begin(), bytes.end());
        Seed("packed_data", "rotation-curve", seed);
    }

    // [SECTION] Shader program blobs
    void ProgramBlobSeeds()
    {
        const char code[] = "#ifdef VERTEX\nvoid main() {}\n#endif\n";
        const std::vector<uint8_t> first = shaderkit::MakeProgramBlobEntry(shaderkit::VariantSpec{{"FOG_ON", "SHADOWS"}, 3, 4, Bytes(code, code + sizeof(code) - 1)});
        const std::vector<uint8_t> second = shaderkit::MakeProgramBlobEntry(shaderkit::VariantSpec{{}, 3, 2, {}});
        Seed("program_blob", "two-entries", shaderkit::MakeProgramBlob({first, second}));
        Seed("program_blob", "one-entry", shaderkit::MakeProgramBlob({first}));
    }

    // [SECTION] Landlord table messages (one JSON text each, FuzzLandlordMessage.cpp)
    void LandlordMessageSeeds()
    {
        const char* const texts[] = {
            "{\"seat\":1,\"type\":1006,\"players\":[{\"seat\":0,\"hand\":[{\"rank\":4,\"suit\":1,\"weight\":4,\"tag\":1}]},"
            "{\"seat\":1},{\"seat\":2}],\"next\":10}",
            "{\"seat\":0,\"type\":1001,\"text\":\"1-3\",\"extra\":[{\"rank\":13,\"weight\":99}],\"next\":21,\"result\":1,"
            "\"wild\":7,\"level\":2}",
            "{\"seat\":2,\"type\":1002,\"players\":[],\"text\":\"3-5-1-2-0\",\"result\":0,\"level\":1}",
            "{\"type\":1005}",
            "{\"type\":1008,\"seat\":-1,\"next\":2147483647,\"wild\":-1}",
            "{\"type\":\"1001\"}",
            "not json",
        };
        int n = 0;
        for (const char* text : texts)
            Seed("landlord_message", "message-" + std::to_string(n++), std::string(text));
    }

    // [SECTION] JSON card table states (FuzzJsonCardGame.cpp): my seat, then texts each after
    // a 16-bit length
    void JsonCardGameSeeds()
    {
        auto input = [](uint8_t seat, std::initializer_list<const char*> texts) {
            std::string out(1, (char)seat);
            for (const char* text : texts)
            {
                const size_t n = strlen(text);
                out += (char)(n & 0xff);
                out += (char)(n >> 8);
                out += text;
            }
            return out;
        };
        const char* running = "{\"stateKind\":1,\"phase\":3,\"turnSeat\":0,\"lastSeat\":-1,\"seats\":[{\"seatValue\":0,"
                              "\"hand\":[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16],\"shownCard\":0},{\"seatValue\":3,\"hand\":[20],"
                              "\"shownCard\":20},null,{\"seatValue\":-1,\"done\":true}]}";
        const char* finished = "{\"phase\":4,\"seats\":[{\"seatValue\":-1,\"hand\":[1]},{\"seatValue\":5},{\"seatValue\":-2},"
                               "{\"seatValue\":-3}]}";
        Seed("json_card_game", "running-then-finished", input(0, { running, finished }));
        Seed("json_card_game", "seat-2-long-hand",
             input(2, { "{\"phase\":3,\"turnSeat\":2,\"lastSeat\":2,\"seats\":[null,null,{\"hand\":[0,53,54,-1,1,2,3,4,5,6,7,8,9,10,11,"
                        "12,13,14,15,16,17,18,19,20,21,22,23,24,25,26],\"shownCard\":99}]}" }));
        Seed("json_card_game", "short-seats-and-junk",
             input(4, { "{\"phase\":3,\"turnSeat\":9}", "{\"phase\":4,\"seats\":[{\"seatValue\":1}]}", "not json", "{\"phase\":\"x\"}" }));
    }

    // [SECTION] Message bodies (the first byte picks the record class, FuzzPackJson.cpp)
    void PackJsonSeeds()
    {
        const std::pair<uint8_t, std::string> bodies[] = {
            { 0, "{\"RoomKey\":\"k1\",\"RoomNumber\":\"204\",\"Rules\":{\"RuleKey\":\"r\",\"LimitValue\":3,\"Settings\":[\"a\",\"b\"],"
                 "\"OptionText\":\"1010\"},\"Members\":[{\"UserId\":7,\"Name\":\"n\"}],\"MemberSeats\":[1,2],\"VoteOpen\":true,"
                 "\"Rounds\":[{}],\"StartTime\":\"2024-05-01T10:00:00.0000000\"}" },
            { 4, "{\"Int1\":5,\"Long1\":9007199254740993,\"Number1\":0.1,\"Flag1\":true,\"Text1\":\"\\u4e2d\"}" },
            { 9, "{\"Ref1\":{\"a\":[1,2.5,\"x\",null,{\"b\":false}]}}" },
            { 16, "[{\"RoomKey\":\"a\"},null,{}]" },
            { 15, "{\"Kind\":1,\"X\":1e308,\"Y\":-0.0,\"TextA\":\"t\"}" },
        };
        int n = 0;
        for (const auto& [record, body] : bodies)
        {
            Seed("pack_json", "body-" + std::to_string(n++), std::string(1, (char)record) + body);
        }
    }
}

namespace
{
    // Shape records for the 2D shape layer: kind, point count, a 2 x 3 matrix, a radius and
    // the points (FuzzPhysics2DShapes.cpp reads them in this order).
    void AppendShapeFloat(Bytes& bytes, float value)
    {
        uint32_t bits;
        memcpy(&bits, &value, sizeof(bits));
        AppendU32(bytes, bits);
    }

    void AppendShapeRecord(Bytes& bytes, uint8_t kind, const float (&matrix)[6], float radius,
                           const std::vector<std::pair<float, float>>& points)
    {
        bytes.push_back(kind);
        bytes.push_back((uint8_t)points.size());
        for (float value : matrix)
            AppendShapeFloat(bytes, value);
        AppendShapeFloat(bytes, radius);
        for (const auto& point : points)
        {
            AppendShapeFloat(bytes, point.first);
            AppendShapeFloat(bytes, point.second);
        }
    }

    // 2D colliders' stored data (FuzzCollider2DTransfer.cpp): the class, the reader and the
    // awake mode, then the fields as the binary writer lays them out without the game
    // object reference.
    struct ColliderBytes
    {
        Bytes bytes;
        void U8(uint8_t v) { bytes.push_back(v); }
        void Align()
        {
            while (bytes.size() % 4 != 3)  // the three header bytes come first
                bytes.push_back(0);
        }
        void I32(int32_t v) { AppendU32(bytes, (uint32_t)v); }
        void I64(int64_t v)
        {
            AppendU32(bytes, (uint32_t)v);
            AppendU32(bytes, (uint32_t)((uint64_t)v >> 32));
        }
        void F(float v) { AppendShapeFloat(bytes, v); }
        // Behaviour and Collider2D: enabled, density, no material, the three flags, offset.
        void Base(bool usedByComposite = false)
        {
            U8(1);
            Align();
            F(1.0f);
            I32(0);
            I64(0);
            U8(0);
            U8(0);
            U8(usedByComposite ? 1 : 0);
            Align();
            F(0.25f);
            F(-0.5f);
        }
        // The tiling snapshot (drawn tiled over 2.5 x 1, or over 10,000 x 10,000 of tiny tiles)
        // and auto-tiling.
        void Tiling(bool autoTiling, bool tinyTiles = false)
        {
            const float tile = tinyTiles ? 0.0001f : 1.0f, drawn = tinyTiles ? 10000.0f : 2.5f;
            Tiling(autoTiling, tile, drawn, tinyTiles ? drawn : 1.0f);
        }
        // Tiles of tile x tile over drawnX x drawnY.
        void Tiling(bool autoTiling, float tile, float drawnX, float drawnY)
        {
            for (float v : {0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.5f, tile, tile, drawnX, drawnY, 0.5f})
                F(v);
            I32(2);
            U8(0);
            Align();
            U8(autoTiling ? 1 : 0);
            Align();
        }
        void Points(const std::vector<std::pair<float, float>>& points)
        {
            I32((int32_t)points.size());
            for (const auto& p : points)
            {
                F(p.first);
                F(p.second);
            }
        }
    };

    void Collider2DSeeds()
    {
        const std::vector<std::pair<float, float>> l = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
        for (uint8_t reader : {0, 4, 12})
        {
            const std::string suffix = "-" + std::to_string(reader);
            ColliderBytes box;
            box.U8(0), box.U8(reader), box.U8(4);
            box.Base();
            box.Tiling(true);
            box.F(0.5f), box.F(1.0f), box.F(0.1f);
            Seed("collider2d_transfer", "box" + suffix, box.bytes);
            ColliderBytes tiles;
            tiles.U8(0), tiles.U8(reader), tiles.U8(4);
            tiles.Base();
            tiles.Tiling(true, true);
            tiles.F(0.5f), tiles.F(1.0f), tiles.F(0.0f);
            Seed("collider2d_transfer", "box-tiny-tiles" + suffix, tiles.bytes);
            ColliderBytes circle;
            circle.U8(1), circle.U8(reader), circle.U8(8);
            circle.Base();
            circle.F(0.75f);
            Seed("collider2d_transfer", "circle" + suffix, circle.bytes);
            ColliderBytes capsule;
            capsule.U8(2), capsule.U8(reader), capsule.U8(4);
            capsule.Base();
            capsule.F(1.0f), capsule.F(3.0f), capsule.I32(1);
            Seed("collider2d_transfer", "capsule" + suffix, capsule.bytes);
            ColliderBytes edge;
            edge.U8(3), edge.U8(reader), edge.U8(0);
            edge.Base();
            edge.F(0.2f);
            edge.Points({{-1, 0}, {0, 0.001f}, {1, 0}, {-1, 0}});
            Seed("collider2d_transfer", "edge" + suffix, edge.bytes);
            ColliderBytes polygon;
            polygon.U8(4), polygon.U8(reader), polygon.U8(4);
            polygon.Base(true);
            polygon.Tiling(false);
            polygon.I32(2);
            polygon.Points(l);
            polygon.Points({{0.5f, 0.5f}, {1.5f, 0.5f}, {0.5f, 1.5f}});
            Seed("collider2d_transfer", "polygon" + suffix, polygon.bytes);
            // A triangle on each of 127 x 128 tiles: more pieces than the target builds.
            ColliderBytes manyTiles;
            manyTiles.U8(4), manyTiles.U8(reader), manyTiles.U8(4);
            manyTiles.Base();
            manyTiles.Tiling(true, 1.0f, 127.0f, 128.0f);
            manyTiles.I32(1);
            manyTiles.Points({{0.1f, 0.1f}, {0.9f, 0.1f}, {0.1f, 0.9f}});
            Seed("collider2d_transfer", "polygon-many-tiles" + suffix, manyTiles.bytes);
            ColliderBytes composite;
            composite.U8(5), composite.U8(reader), composite.U8(0);
            composite.Base();
            composite.I32(1), composite.I32(0), composite.F(0.1f);
            composite.I32(1);  // one member entry: no collider, one square path
            composite.I32(0), composite.I64(0);
            composite.I32(1), composite.I32(4);
            for (int64_t v : {0LL, 0LL, 10000000LL, 0LL, 10000000LL, 10000000LL, 0LL, 10000000LL})
                composite.I64(v);
            composite.I32(1);
            composite.Points(l);
            composite.F(0.0005f);
            Seed("collider2d_transfer", "composite" + suffix, composite.bytes);
        }
    }

    void Physics2DShapeSeeds()
    {
        const float identity[6] = {1, 0, 0, 0, 1, 0};
        const float flat[6] = {1, 0, 0, 0, 0, 0};  // every point onto one line
        const float nan = NAN;
        Bytes scene;
        // A static floor, a chain across it, and a circle, a capsule and a box above.
        AppendShapeRecord(scene, 2 | 8, identity, 0.0f, {{-10, -1}, {10, -1}, {10, 0}, {-10, 0}});
        AppendShapeRecord(scene, 3 | 8, identity, 0.1f, {{-10, 2}, {-5, 1}, {0, 2}, {5, 1}, {10, 2}});
        AppendShapeRecord(scene, 0, identity, 0.5f, {{0, 0}});
        AppendShapeRecord(scene, 1, identity, 0.25f, {{-0.5f, 0}, {0.5f, 0}});
        AppendShapeRecord(scene, 2, identity, 0.5f, {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}});
        AppendShapeRecord(scene, 4 | 8, identity, 0.0f, {{-12, -12}, {12, -12}, {12, 12}, {-12, 12}});
        Seed("physics2d_shapes", "scene", scene);
        Bytes degenerate;
        AppendShapeRecord(degenerate, 2, flat, 0.0f, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
        AppendShapeRecord(degenerate, 2, identity, 0.0f, {{0, 0}, {0, 0}, {0, 0}});
        AppendShapeRecord(degenerate, 1, identity, 0.0f, {{1, 1}, {1, 1}});
        AppendShapeRecord(degenerate, 0, identity, nan, {{0, 0}});
        AppendShapeRecord(degenerate, 3, identity, 0.0f, {{0, 0}, {0.001f, 0}, {0.002f, 0}});
        AppendShapeRecord(degenerate, 2 | 16, identity, 1.0f, {{-1e6f, -1e6f}, {1e6f, -1e6f}, {0, 1e6f}});
        Seed("physics2d_shapes", "degenerate", degenerate);
    }

    // Navigation tiles from the tile builder: with and without a tree, in both byte orders,
    // with extra detail vertices on a border edge, a split border, a bridge over a floor.
    void NavMeshTileSeeds()
    {
        navtest::NavTileDescription rich = navtest::QuadTile(0, 0, 4.0f, 3);
        rich.polygons[2].detailVertices = {Vector3f(4.0f, 0.1f, 0.6f), Vector3f(3.5f, 0.05f, 0.5f)};
        rich.polygons[2].detailTriangles = {{0, 1, 4, 0}, {1, 2, 4, 0}, {2, 3, 5, 0}, {3, 0, 5, 0}, {2, 5, 4, 0}};
        navtest::NavTileDescription carved = navtest::QuadTile(1, -1, 4.0f, 2, {}, false);
        carved.fanDetail = false;
        carved.polygons[0].detailTriangles = {{0, 1, 2, 0}, {0, 2, 3, 0}};
        const struct
        {
            const char* name;
            navtest::NavTileDescription tile;
        } tiles[] = {
            {"quads", rich},
            {"carved", carved},
            {"split-border", navtest::SplitBorderTiles(4.0f)[1]},
            {"bridge", navtest::BridgeOverFloorTile(0, 0, 6.0f, 0.0f, 2.0f)},
        };
        for (const auto& t : tiles)
            for (navtest::TileByteOrder order : {navtest::TileByteOrder::kNative, navtest::TileByteOrder::kSwapped})
            {
                const Bytes bytes = navtest::WriteNavTile(t.tile, order);
                const std::string name = std::string(t.name) + (order == navtest::TileByteOrder::kSwapped ? "-swapped" : "");
                Seed("navmesh_tile", name, bytes.data(), bytes.size());
            }
    }

    // Carve inputs: the shape count, the shapes as raw records, the surface transform, the
    // agent's height and radius, the weld tolerance, then a tile from the tile builder.
    void NavMeshCarveSeeds()
    {
        auto put = [](Bytes& bytes, const void* p, size_t n) { bytes.insert(bytes.end(), (const uint8_t*)p, (const uint8_t*)p + n); };
        navtest::NavTileDescription detailed = navtest::QuadTile(0, 0, 8.0f, 3);
        detailed.fanDetail = false;
        for (navtest::NavTilePolygon& p : detailed.polygons)
        {
            Vector3f centre(0, 0, 0);
            for (uint16_t v : p.vertices)
                centre += detailed.vertices[v] * 0.25f;
            centre.y = 0.1f;
            p.detailVertices = {centre};
            for (uint16_t k = 0; k < 4; ++k)
                p.detailTriangles.push_back({k, uint16_t((k + 1) % 4), 4, 0});
        }
        const struct
        {
            const char* name;
            navtest::NavTileDescription tile;
            std::vector<CarveShape> shapes;
        } seeds[] = {
            {"box-hole", navtest::QuadTile(0, 0, 8.0f, 1), {navtest::TurnedCarveShape(kCarveShapeBox, Vector3f(4, 0.5f, 4), Vector3f(1, 0.5f, 1), 0)}},
            {"turned-box-and-capsule", navtest::QuadTile(0, 0, 8.0f, 4),
             {navtest::TurnedCarveShape(kCarveShapeBox, Vector3f(3, 0.5f, 3), Vector3f(1.2f, 0.5f, 0.4f), 0.5f),
              navtest::TurnedCarveShape(kCarveShapeCapsule, Vector3f(5, 1, 5), Vector3f(0.6f, 1, 0.6f), 0)}},
            {"detailed-four", detailed,
             {navtest::TurnedCarveShape(kCarveShapeBox, Vector3f(1, 0.5f, 1), Vector3f(0.5f, 0.5f, 0.5f), 0.2f),
              navtest::TurnedCarveShape(kCarveShapeBox, Vector3f(7, 0.5f, 7), Vector3f(2, 0.5f, 0.5f), 1.0f),
              navtest::TurnedCarveShape(kCarveShapeCapsule, Vector3f(4, 0.5f, 4), Vector3f(0.4f, 0.4f, 0.4f), 0),
              navtest::TurnedCarveShape(kCarveShapeBox, Vector3f(4, 0.5f, 1), Vector3f(4, 0.5f, 0.3f), 0)}},
            {"bridge", navtest::BridgeOverFloorTile(0, 0, 6.0f, 0.0f, 2.0f),
             {navtest::TurnedCarveShape(kCarveShapeBox, Vector3f(3, 1, 3), Vector3f(0.5f, 2, 0.5f), 0.3f)}},
            {"nothing", navtest::QuadTile(0, 0, 8.0f, 2), {}},
        };
        for (const auto& seed : seeds)
        {
            Bytes bytes = {(uint8_t)seed.shapes.size()};
            for (const CarveShape& shape : seed.shapes)
                put(bytes, &shape, sizeof(shape));
            const float transform[] = {0, 0, 0, 0, 0, 0, 1, 2.0f, 0.5f, 0.25f / 64};  // position, rotation, height, radius, tolerance
            put(bytes, transform, sizeof(transform));
            const Bytes tile = navtest::WriteNavTile(seed.tile);
            bytes.insert(bytes.end(), tile.begin(), tile.end());
            Seed("navmesh_carve", seed.name, bytes);
        }
    }

    // Sounds from the sound data writers, each behind the target's two leading bytes (the
    // raw shape, then sample, coded sample or stream and the loop bit).
    void SoundOpenSeeds()
    {
        std::vector<float> sine(2000);
        for (size_t i = 0; i < sine.size(); ++i)
            sine[i] = 0.5f * (float)sin(6.2831853 * 440.0 * (double)i / 22050.0);
        std::vector<int16_t> pcm(sine.size());
        for (size_t i = 0; i < sine.size(); ++i)
            pcm[i] = (int16_t)(sine[i] * 32767.0f);
        std::vector<uint8_t> pcm8(sine.size());
        for (size_t i = 0; i < sine.size(); ++i)
            pcm8[i] = (uint8_t)(int8_t)(sine[i] * 127.0f);
        soundbank::BankEntry looped = soundbank::PcmEntry(pcm.data(), 1000, 2, 22050);
        looped.loopStart = 100;
        looped.loopEnd = 899;
        const struct
        {
            const char* name;
            Bytes bytes;
        } sounds[] = {
            {"wav-pcm16", soundbank::WriteWav(pcm.data(), 2000, 1, 22050, soundkit::kSoundFormatPcm16)},
            {"wav-pcm8", soundbank::WriteWav(pcm8.data(), 2000, 1, 22050, soundkit::kSoundFormatPcm8)},
            {"wav-float-extensible", soundbank::WriteWav(sine.data(), 1000, 2, 22050, soundkit::kSoundFormatPcmFloat, true)},
            {"ogg", soundbank::EncodeVorbis(sine.data(), 2000, 1, 22050)},
            {"bank", soundbank::WriteBank({soundbank::PcmEntry(pcm.data(), 2000, 1, 22050), looped,
                                            soundbank::AdpcmEntry(pcm.data(), 1000, 2, 22050),
                                            soundbank::VorbisEntry(sine.data(), 2000, 1, 22050)})},
        };
        for (const auto& sound : sounds)
            for (uint8_t mode = 0; mode < 3; ++mode)
            {
                Bytes seed = {0x29, (uint8_t)(mode | 4)};
                seed.insert(seed.end(), sound.bytes.begin(), sound.bytes.end());
                Seed("sound_open", std::string(sound.name) + "-" + std::to_string(mode), seed);
            }
        Bytes raw = {0x09, 0};
        const uint8_t* p = reinterpret_cast<const uint8_t*>(pcm.data());
        raw.insert(raw.end(), p, p + pcm.size() * 2);
        Seed("sound_open", "raw", raw);
    }

    // Navigation data and project settings as the engine writes them, in both byte orders:
    // a 2 x 2 grid of tiles with an empty one beside, a height mesh with its tree, a
    // heightmap and automatic links; settings with a second agent type.
    template<class T>
    T* NewSeedObject()
    {
        return static_cast<T*>(Object::CreateInstanceOfType(TypeOf<T>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    }

    void NavMeshObjectSeed(const char* name, Object& object)
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToMemory(object, bytes);
        Seed("navmesh_data", name, bytes.data(), bytes.size());
        TypeTree tree;
        GenerateTypeTree(object, tree);
        Check(SwapObjectDataByTree(tree, bytes.data(), bytes.size()), "navigation seed byte order");
        Seed("navmesh_data", std::string(name) + "-swapped", bytes.data(), bytes.size());
    }

    // WebM files of the video tests' writer: plain, with a Vorbis track, with an alpha stream
    // in block additions, laced, without cues, and one cut short.
    void WebMMediaSeeds()
    {
        webmtest::WebMSpec plain;
        plain.width = 32;
        plain.height = 24;
        plain.frames = 6;
        plain.defaultDuration = 40000000;
        plain.keyFrameEvery = 3;
        plain.framesPerCluster = 3;
        Seed("webm_media", "plain", webmtest::WriteWebM(plain).bytes);
        webmtest::WebMSpec audio = plain;
        audio.audio.push_back(webmtest::AudioTrackSpec());
        audio.audio.back().channels = 1;
        audio.audio.back().sampleRate = 8000;
        Seed("webm_media", "vorbis", webmtest::WriteWebM(audio).bytes);
        webmtest::WebMSpec alpha = plain;
        alpha.alphaStream = true;
        Seed("webm_media", "alpha-stream", webmtest::WriteWebM(alpha).bytes);
        webmtest::WebMSpec laced = plain;
        laced.lacedVideoFrames = 3;
        laced.cues = false;
        laced.defaultDuration = 0;
        Seed("webm_media", "laced-no-cues", webmtest::WriteWebM(laced).bytes);
        std::vector<uint8_t> cut = webmtest::WriteWebM(plain).bytes;
        cut.resize(cut.size() * 2 / 3);
        Seed("webm_media", "cut-short", cut.data(), cut.size());
    }

    // Terrain assets as the engine writes them, in both byte orders: a level-1 grid with a
    // hill, two layers with one alpha map entry that names nothing, a detail patch and a tree;
    // then the same with 2 x 2 detail patches of three layers.
    void TerrainDataSeeds()
    {
        TerrainData* data = NewSeedObject<TerrainData>();
        data->SetName("seed");
        Heightmap& map = data->GetHeightmap();
        map.SetStoredSize(33, 33, 1);
        map.SetScale(Vector3f(2, 50, 2));
        for (int x = 0; x < 33; ++x)
            for (int z = 0; z < 33; ++z)
                map.GetHeightsForWriting().push_back((int16_t)(((x - 16) * (x - 16) + (z - 16) * (z - 16)) * 20));
        map.CheckConsistency();
        SplatDatabase& splats = data->GetSplatDatabase();
        splats.SetAlphamapResolution(32);
        splats.SetBaseMapResolution(64);
        splats.GetSplatPrototypes().push_back(SplatPrototype());
        splats.GetSplatPrototypes().push_back(SplatPrototype());
        splats.GetAlphaTextures().push_back(PPtr<Texture2D>());
        DetailPatch patch;
        patch.layerIndices.push_back(0);
        patch.numberOfObjects.push_back(3);
        data->GetDetailDatabase().GetPatches().push_back(patch);
        data->GetTreeDatabase().GetInstances().push_back(TreeInstance());
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToMemory(*data, bytes);
        Seed("terrain_data", "hill", bytes.data(), bytes.size());
        TypeTree tree;
        GenerateTypeTree(*data, tree);
        Check(SwapObjectDataByTree(tree, bytes.data(), bytes.size()), "terrain seed byte order");
        Seed("terrain_data", "hill-swapped", bytes.data(), bytes.size());

        // 2 x 2 detail patches of 8 x 8 samples, a layer of each render mode.
        DetailDatabase& details = data->GetDetailDatabase();
        details.GetPatches().clear();
        for (int mode = 0; mode < 3; ++mode)
        {
            DetailPrototype layer;
            layer.renderMode = mode;
            details.GetDetailPrototypes().push_back(layer);
        }
        details.SetPatchLayout(2, 8);
        for (int i = 0; i < 4; ++i)
        {
            DetailPatch detailed;
            for (uint8_t layer = 0; layer < 3; ++layer)
            {
                detailed.layerIndices.push_back(layer);
                for (int sample = 0; sample < 64; ++sample)
                    detailed.numberOfObjects.push_back((uint8_t)((sample * 7 + i + layer) % 5));
            }
            details.GetPatches().push_back(detailed);
        }
        dynamic_array<uint8_t> detailBytes(kMemTempAlloc);
        WriteObjectToMemory(*data, detailBytes);
        Seed("terrain_data", "details", detailBytes.data(), detailBytes.size());
        DestroyObjectImmediate(data, true);
    }

    void NavMeshDataSeeds()
    {
        NavMeshData* data = NewSeedObject<NavMeshData>();
        data->SetName("seed");
        data->GetNavMeshBuildSettings() = navtest::SettingsForTileWidth(4.0f);
        for (const std::vector<uint8_t>& tile : navtest::QuadTileGrid(2, 2, 4.0f, 2))
        {
            NavMeshTileData entry;
            entry.m_MeshData.resize_without_fill(tile.size(), true);
            memcpy(entry.m_MeshData.data(), tile.data(), tile.size());
            data->GetNavMeshTiles().push_back(std::move(entry));
        }
        data->GetNavMeshTiles().push_back(NavMeshTileData());
        HeightMeshData mesh = navtest::GridHeightMesh(6, 8.0f, navtest::HeightWave{0.0f, 0.2f, 1.0f});
        navtest::BuildHeightMeshTree(mesh, 4);
        data->GetHeightMeshes().push_back(std::move(mesh));
        data->GetHeightmaps().push_back(HeightmapData{Vector3f(0, 0, 0), PPtr<Object>()});
        data->GetOffMeshLinks().push_back(AutoOffMeshLinkData{Vector3f(1, 0, 1), Vector3f(7, 0, 7), 0.5f, 1, 2, 1});
        NavMeshObjectSeed("data", *data);
        DestroyObjectImmediate(data, true);

        NavMeshProjectSettings* settings = NewSeedObject<NavMeshProjectSettings>();
        settings->Reset();
        NavMeshBuildSettings fast;
        fast.agentTypeID = 5;
        settings->GetSettings().push_back(fast);
        settings->GetSettingNames().push_back(core::string("Fast"));
        NavMeshObjectSeed("project-settings", *settings);
        DestroyObjectImmediate(settings, true);
    }

    // Particle systems and their renderers (FuzzParticleSystemTransfer.cpp): the class, the
    // reader and the stored version, then the component as the binary writer lays it out
    // without the game object reference, in both byte orders; every curve and gradient mode.
    void ParticleObjectSeed(const char* name, Object& object, uint8_t kind)
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToMemory(object, bytes, kSkipGameObjectReference);
        TypeTree tree;
        GenerateTypeTree(object, tree, kSkipGameObjectReference);
        for (uint8_t reader = 0; reader < 3; ++reader)
        {
            Bytes seed = {kind, reader, (uint8_t)(reader == 2 ? 0x84 : 0)};
            dynamic_array<uint8_t> data = bytes;
            if (reader == 1)
                Check(SwapObjectDataByTree(tree, data.data(), data.size()), "particle seed byte order");
            seed.insert(seed.end(), data.begin(), data.end());
            Seed("particle_system_transfer", std::string(name) + "-" + std::to_string(reader), seed);
        }
    }

    // Audio mixers (FuzzAudioMixer.cpp): the reader, then a mixer as the binary writer lays
    // it out, in the reader's byte order: one without a constant, one with every kind of
    // array filled.
    void AudioMixerSeed(const char* name, AudioMixer& mixer)
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToMemory(mixer, bytes);
        TypeTree tree;
        GenerateTypeTree(mixer, tree);
        for (uint8_t reader = 0; reader < 3; ++reader)
        {
            Bytes seed = {reader};
            dynamic_array<uint8_t> data = bytes;
            if (reader == 1)
                Check(SwapObjectDataByTree(tree, data.data(), data.size()), "mixer seed byte order");
            seed.insert(seed.end(), data.begin(), data.end());
            Seed("audio_mixer", std::string(name) + "-" + std::to_string(reader), seed);
        }
    }

    void AudioMixerSeeds()
    {
        using namespace audiomixer;
        AudioMixer* mixer = static_cast<AudioMixer*>(
            Object::CreateInstanceOfType(TypeOf<AudioMixer>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        AudioMixerSeed("empty", *mixer);
        audiotest::mixertest::ConstantBuilder b;
        b.Snapshot("Snapshot");
        b.Snapshot("Other");
        const uint32_t child = b.Group("Child", 0, -6.0f);
        const uint32_t send = b.Effect(kEffectSend, child);
        b.Effect(kEffectFader, child);
        b.PluginName("Plugin");
        const uint32_t plugin = b.Effect(kEffectFirstPlugin, 0);
        b.EffectAt(plugin).parameterIndices = {b.Value(0.5f)};
        b.EffectAt(send).sendTargetEffectIndex = b.Effect(kEffectDuckVolume, 0);
        b.EffectAt(send).wetMixLevelIndex = b.Value(0.0f);
        b.SetTransition(1, b.GroupAt(child).volumeIndex, kTransitionSquare);
        b.Expose("Volume", b.GroupAt(child).volumeIndex);
        Check(mixer->AdoptConstant(b.Build()), "mixer seed constant");
        AudioMixerSeed("full", *mixer);
        DestroyObjectImmediate(mixer, true);
    }

    void ParticleSystemSeeds()
    {
        GameObject* go = CreateGameObjectWithComponents("Particles", "Transform", nullptr);
        ParticleSystem* system = static_cast<ParticleSystem*>(AddComponent(*go, TypeOf<ParticleSystem>()));
        ParticleSystemRenderer* renderer = go->QueryComponent<ParticleSystemRenderer>();
        if (renderer == nullptr)
            renderer = static_cast<ParticleSystemRenderer*>(AddComponent(*go, TypeOf<ParticleSystemRenderer>()));
        Check(system != nullptr && renderer != nullptr, "particle seed components");
        ParticleObjectSeed("system-default", *system, 0);
        renderer->m_UseCustomVertexStreams = true;
        const uint8_t streams[] = {0, 1, 3, 4, 10, 21, 38};
        renderer->SetVertexStreams(streams, (int)sizeof(streams));
        ParticleObjectSeed("renderer-custom", *renderer, 1);

        ParticleSystemModules& m = system->GetModules();
        system->GetReadOnlyState().startDelay.Reset(kMinMaxCurveCurve, 2.0f);
        m.initial.startLifetime.Reset(kMinMaxCurveTwoCurves, 3.0f);
        m.initial.startLifetime.GetMaxCurve().AddKey(Keyframe<float>(0.5f, 0.25f));
        m.initial.startLifetime.optimized = m.initial.startLifetime.BuildOptimizedCurves();
        m.initial.startSpeed.SetTwoConstants(1.0f, 4.0f);
        m.initial.startColor.SetMode(kMinMaxGradientTwoGradients);
        m.initial.startColor.GetMaxGradient().SetMode(Gradient::kModeFixed);
        m.emission.rateOverTime.Reset(kMinMaxCurveCurve, 10.0f);
        ParticleObjectSeed("system-curves", *system, 0);
        DestroyObjectImmediate(go);
    }

    // The legacy particle components (FuzzLegacyParticleTransfer.cpp): the class, the reader, a
    // quad of two triangles (four vertices, six indices), then the component as the binary
    // writer lays it out without the game object reference, in both byte orders.
    void LegacyParticleSeeds()
    {
        GameObject* go = CreateGameObjectWithComponents("Legacy", "Transform", nullptr);
        GameObject* meshGo = CreateGameObjectWithComponents("Legacy mesh", "Transform", nullptr);
        EllipsoidParticleEmitter* ellipsoid =
            static_cast<EllipsoidParticleEmitter*>(AddComponent(*go, TypeOf<EllipsoidParticleEmitter>()));
        MeshParticleEmitter* meshEmitter =
            static_cast<MeshParticleEmitter*>(AddComponent(*meshGo, TypeOf<MeshParticleEmitter>()));
        ParticleAnimator* animator = static_cast<ParticleAnimator*>(AddComponent(*go, TypeOf<ParticleAnimator>()));
        WorldParticleCollider* collider =
            static_cast<WorldParticleCollider*>(AddComponent(*go, TypeOf<WorldParticleCollider>()));
        ParticleRenderer* renderer = static_cast<ParticleRenderer*>(AddComponent(*go, TypeOf<ParticleRenderer>()));
        Check(ellipsoid && meshEmitter && animator && collider && renderer, "legacy particle seed components");
        renderer->m_StretchParticles = ParticleRenderer::kBackwardStretch;
        renderer->SetUVAnimation(4, 2, 1.0f);
        ellipsoid->rndVelocity = Vector3f(1.0f, 2.0f, 3.0f);
        ellipsoid->tangentVelocity = Vector3f(0.5f, 0.5f, 0.5f);
        meshEmitter->m_InterpolateTriangles = true;
        meshEmitter->m_MaxNormalVelocity = 2.0f;
        animator->SetAutodestruct(true);
        animator->sizeGrow = 0.5f;
        collider->m_SendCollisionMessage = true;

        Bytes mesh = {3, 6, 0};
        const float corners[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        for (const auto& corner : corners)
            for (float value : corner)
            {
                uint8_t word[4];
                memcpy(word, &value, 4);
                mesh.insert(mesh.end(), word, word + 4);
            }
        for (uint16_t index : {0, 1, 2, 0, 2, 3})
        {
            mesh.push_back((uint8_t)(index & 0xFF));
            mesh.push_back((uint8_t)(index >> 8));
        }
        const std::pair<const char*, Object*> objects[] = {
            {"ellipsoid", ellipsoid}, {"mesh-emitter", meshEmitter}, {"animator", animator}, {"collider", collider},
            {"renderer", renderer}};
        for (uint8_t kind = 0; kind < 5; ++kind)
        {
            Object& object = *objects[kind].second;
            dynamic_array<uint8_t> bytes(kMemTempAlloc);
            WriteObjectToMemory(object, bytes, kSkipGameObjectReference);
            TypeTree tree;
            GenerateTypeTree(object, tree, kSkipGameObjectReference);
            for (uint8_t reader = 0; reader < 3; ++reader)
            {
                Bytes seed = {kind, reader};
                seed.insert(seed.end(), mesh.begin(), mesh.end());
                dynamic_array<uint8_t> data = bytes;
                if (reader == 1)
                    Check(SwapObjectDataByTree(tree, data.data(), data.size()), "legacy particle seed byte order");
                seed.insert(seed.end(), data.begin(), data.end());
                Seed("legacy_particle_transfer", std::string(objects[kind].first) + "-" + std::to_string(reader), seed);
            }
        }
        DestroyObjectImmediate(go);
        DestroyObjectImmediate(meshGo);
    }

    // Flags, particle count, the 40-byte list, then particle values.
    void ParticleVertexStreamSeeds()
    {
        struct Layout
        {
            const char* name;
            uint8_t flags;
            std::vector<uint8_t> streams;
        };
        const Layout layouts[] = {
            {"default", 0, {}},
            {"custom-tail", 1, {0, 3, 4, 10, 12, 21, 26, 30, 38}},
            {"custom-overflow", 1, {2, 34, 38, 26, 30, 19, 45, 5, 6, 7}},
            {"stretched-sorted", 1 | (1 << 1) | (1 << 5), {3, 4, 5, 11, 19, 20}},
            {"horizontal", 2 << 1, {}},
            {"mesh-sorted", (4 << 1) | 0x10 | (2 << 5), {}},
            {"mesh-custom", 1 | (4 << 1) | 0x10, {1, 3, 4, 8, 9, 23}},
            {"mesh-custom-empty", 1 | (4 << 1) | 0x10, {}},
            {"trails-only", 5 << 1, {}},
        };
        for (const Layout& l : layouts)
        {
            Bytes seed = {l.flags, 9};
            std::vector<uint8_t> list(40, 39);
            std::copy(l.streams.begin(), l.streams.end(), list.begin());
            seed.insert(seed.end(), list.begin(), list.end());
            for (int i = 0; i < 9 * 16; ++i)
                AppendU32(seed, (uint32_t)(i * 2654435761u) & 0x0FFFFFF0u);
            Seed("particle_vertex_streams", l.name, seed);
        }
    }

    // Cooked meshes, written by the kit's own cooking: a cube's triangles and hull, a
    // flipped, partly degenerate triangle list and an inflated hull.
    struct SeedKitAllocator final : physicskit::AllocatorCallback
    {
        void* allocate(size_t size, const char*, const char*, int) override
        {
            void* p = nullptr;
            return posix_memalign(&p, 16, size) == 0 ? p : nullptr;
        }
        void deallocate(void* p) override { free(p); }
    };
    struct SeedKitErrors final : physicskit::ErrorCallback
    {
        void reportError(int, const char*, const char*, int) override {}
    };
    struct SeedKitBytes final : physicskit::OutputStream
    {
        uint32_t write(const void* source, uint32_t count) override
        {
            bytes.insert(bytes.end(), (const uint8_t*)source, (const uint8_t*)source + count);
            return count;
        }
        Bytes bytes;
    };

    void CookedMeshSeeds()
    {
        SeedKitAllocator allocator;
        SeedKitErrors errors;
        // The engine's physics module may have made the process's one foundation already.
        physicskit::Foundation* foundation = physicskit::GetFoundation();
        const bool ownFoundation = foundation == nullptr;
        if (ownFoundation)
            foundation = physicskit::CreateFoundation(physicskit::kVersion, allocator, errors);
        Check(foundation != nullptr, "cooked mesh seeds: kit foundation");
        if (foundation == nullptr)
            return;
        physicskit::CookingParams params((physicskit::TolerancesScale()));
        params.skinWidth = 0.05f;
        physicskit::Cooking* cooking = physicskit::CreateCooking(physicskit::kVersion, *foundation, params);
        const Vector3f corners[8] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}};
        const uint16_t triangles[13 * 3] = {0, 0, 1, 0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                                            2, 3, 7, 2, 7, 6, 1, 2, 6, 1, 6, 5, 0, 4, 7, 0, 7, 3};
        for (uint16_t flags : {(uint16_t)physicskit::kMesh16BitIndices, (uint16_t)(physicskit::kMesh16BitIndices | physicskit::kMeshFlipNormals)})
        {
            physicskit::TriangleMeshDesc desc;
            desc.points = {8, sizeof(Vector3f), corners};
            desc.triangles = {13, 3 * sizeof(uint16_t), triangles};
            desc.flags = flags;
            SeedKitBytes out;
            Check(cooking->cookTriangleMesh(desc, out), "cooked mesh seeds: triangles");
            Seed("cooked_mesh", flags & physicskit::kMeshFlipNormals ? "triangles-flipped" : "triangles", out.bytes);
        }
        for (uint16_t flags : {(uint16_t)physicskit::kConvexComputeConvex, (uint16_t)(physicskit::kConvexComputeConvex | physicskit::kConvexInflateConvex)})
        {
            physicskit::ConvexMeshDesc desc;
            desc.points = {8, sizeof(Vector3f), corners};
            desc.flags = flags;
            SeedKitBytes out;
            Check(cooking->cookConvexMesh(desc, out), "cooked mesh seeds: hull");
            Seed("cooked_mesh", flags & physicskit::kConvexInflateConvex ? "hull-inflated" : "hull", out.bytes);
        }
        cooking->release();
        if (ownFoundation)
            foundation->release();
    }
}

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: morva_fuzz_seeds <folder>\n");
        return 2;
    }
    s_Root = argv[1];
    SetupArgv(1, argv);
    GetMemoryManager().AttachThread(1024 * 1024);
    ExecuteInitializations();
    StartObjectModel();
    SerializedFileSeeds();
    JsonSeeds();
    ConvertingReadSeeds();
    CodecSeeds();
    TextSeeds();
    HttpHeaderSeeds();
    CloudSeeds();
    LegacyNetworkSeeds();
    ClassLibrarySeeds();
    ArchiveSeeds();
    ImageSeeds();
    OcclusionTomeSeeds();
    GIDataFileSeeds();
    LightProbeSeeds();
    Physics2DShapeSeeds();
    Collider2DSeeds();
    ClipCurveSeeds();
    AnimationClipSeeds();
    AnimatorControllerSeeds();
    AnimationAssetSeeds();
    NavMeshTileSeeds();
    NavMeshDataSeeds();
    TerrainDataSeeds();
    WebMMediaSeeds();
    NavMeshCarveSeeds();
    DataTableSeeds();
    AssetBundleSeeds();
    PackedDataSeeds();
    ShellInputSeeds();
    ProgramBlobSeeds();
    PackJsonSeeds();
    LandlordMessageSeeds();
    JsonCardGameSeeds();
    TextureBlockSeeds();
    WwwHeaderSeeds();
    RoomRuleSeeds();
    VoiceMessageSeeds();
    MahjongTableSeeds();
    ShedTableSeeds();
    Game5TableSeeds();
    AiCardSeeds();
    ClimbingSeeds();
    CardGame2RecordSeeds();
    BullRecordSeeds();
    ChipRecordSeeds();
    PictureIndexSeeds();
    RecordScreenSeeds();
    TwoDeckRecordSeeds();
    RecordLayoutSeeds();
    MahjongRecordSeeds();
    AppReplySeeds();
    SoundOpenSeeds();
    ParticleSystemSeeds();
    AudioMixerSeeds();
    LegacyParticleSeeds();
    ParticleVertexStreamSeeds();
    CookedMeshSeeds();
    StopObjectModel();
    QuoraxInit("QUORAX Root Domain");
    ServerFrameSeeds();
    TableHostIntakeSeeds();
    LandlordTableIntakeSeeds();
    AiCardTableIntakeSeeds();
    JsonCardTableIntakeSeeds();
    ChipTableIntakeSeeds();
    CardGame2TableIntakeSeeds();
    Mahjong136TableIntakeSeeds();
    ClimbingTableIntakeSeeds();
    Game5TableIntakeSeeds();
    TwoDeckTableIntakeSeeds();
    FolderArchiveSeeds();
    QuoraxShutdown();
    ExecuteCleanup();
    return s_Failures == 0 ? 0 : 1;
}
