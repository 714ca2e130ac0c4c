// The avatar assembly end to end in the headless player, on the engine's own skinned mesh
// renderers, meshes and transforms: a base model and part prefabs made in the scene and
// served by name through the bundle manager's resource loader.
//   - kind 0 with part 1 id -1 loads the assets of id 8; kind 1 with id 8 those of id 9;
//   - the parts merge into one renderer on the base model's clone, one sub-mesh each, and
//     their bones map by name onto the clone (a part with other names adds a mesh, no bones);
//   - an unknown id leaves both names empty: two load failures logged;
//   - TurnLeft then TurnRight restores the rotation, 8.5 degrees each;
//   - a second assembly on the same request destroys the first avatar; a missing base model
//     ends without a message;
//   - the finish names the avatar; the engine has no animator component yet, so it stops
//     with the null error before placing it (logged) and loads no controller;
//   - the character assembly job of the part registry: the part names from data table 100,
//     the base model, the slots' meshes and textures, the atlas and one material (the
//     engine's "Standard" shader listed under the avatar shader's name), a slot without a
//     mesh left out, a missing texture logged and replaced by a placeholder.
#include <math.h>

#include <string>
#include <vector>

#include "Game/Common/AvatarRequest.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/SkinnedAvatarBuilder.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/UI/AvatarPartRegistry.h"
#include "Game/Common/DataTables.h"
#include "Game/Common/DeploymentTexts.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Rendering/Mesh.h"
#include "Managed/Api/Rendering/Renderer.h"
#include "Managed/Api/Rendering/Shader.h"
#include "Managed/Api/Rendering/Texture.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Runtime/Scripting/Tests/Scenarios/PlayerScenarioSupport.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Tools/DataTableBuilder/DataTableBuilder.h"

using quorax::Ref;
using MorvaEngine::Vector3;
using scenario::Frame;
using scenario::Utf8;
using GameObjectRef = Ref<MorvaEngine::GameObject>;

class ScenarioAvatarRunner : public MorvaEngine::ManagedBehaviour
{
    QUORAX_CLASS(ScenarioAvatarRunner, "", "ScenarioAvatarRunner", MorvaEngine::ManagedBehaviour)
};

QUORAX_REGISTER(ScenarioAvatarRunner, "ScenarioScripts.dll") { QUORAX_CONSTRUCTOR(); }

namespace
{
    using Prefabs = System::Collections::Generic::Dictionary<Ref<System::String>, Ref<MorvaEngine::Object>>;
    Ref<System::String> S(const std::string& text) { return Ref<System::String>(QuoraxStringNew(text.c_str())); }

    std::vector<std::string> s_Asked;
    std::vector<std::string> s_Errors;
    Ref<Prefabs> s_Prefabs;

    DataFolderOptions ScenarioOptions()
    {
        DataFolderOptions options;
        options.m_Scripts.push_back(DataFolderScript{"ScenarioAvatarRunner", "", "ScenarioScripts.dll", 0});
        DataFolderScriptComponent root;
        root.gameObject = "Root";
        root.script = 0;
        options.m_ScriptComponents.push_back(root);
        return options;
    }

    GameObjectRef NewObject(const std::string& name, GameObjectRef parent)
    {
        GameObjectRef go = quorax::New<MorvaEngine::GameObject>(S(name));
        if (parent.Get() != nullptr)
            go->get_transform()->SetParent(parent->get_transform(), false);
        return go;
    }

    // A part prefab: a skinned mesh renderer on a child with one triangle and bones by these
    // names (transforms of the prefab).
    void AddPart(const std::string& name, std::vector<std::string> boneNames)
    {
        GameObjectRef prefab = NewObject(name + " prefab", nullptr);
        GameObjectRef skin = NewObject(name + " skin", prefab);
        Ref<MorvaEngine::SkinnedMeshRenderer> renderer = skin->AddComponent<MorvaEngine::SkinnedMeshRenderer>();
        Ref<MorvaEngine::Mesh> mesh = quorax::New<MorvaEngine::Mesh>();
        Ref<System::Collections::Generic::List<Vector3>> vertices = quorax::New<System::Collections::Generic::List<Vector3>>();
        vertices->Add(Vector3(0, 0, 0));
        vertices->Add(Vector3(1, 0, 0));
        vertices->Add(Vector3(0, 1, 0));
        mesh->SetVertices(vertices);
        Ref<System::Collections::Generic::List<MorvaEngine::Vector2>> uvs = quorax::New<System::Collections::Generic::List<MorvaEngine::Vector2>>();
        uvs->Add(MorvaEngine::Vector2(0, 0));
        uvs->Add(MorvaEngine::Vector2(1, 0));
        uvs->Add(MorvaEngine::Vector2(0, 1));
        mesh->SetUVs(0, uvs);
        Ref<quorax::Array<int32_t>> triangle = quorax::Array<int32_t>::New(3);
        for (int32_t i = 0; i < 3; ++i)
            triangle->at(i) = i;
        mesh->set_triangles(triangle);
        renderer->set_sharedMesh(mesh);
        Ref<quorax::Array<Ref<MorvaEngine::Transform>>> bones = quorax::Array<Ref<MorvaEngine::Transform>>::New((int32_t)boneNames.size());
        for (size_t b = 0; b < boneNames.size(); ++b)
            bones->at((int32_t)b) = NewObject(boneNames[b], prefab)->get_transform();
        renderer->set_bones(bones);
        prefab->SetActive(false);
        s_Prefabs->set_Item(S(name), prefab);
    }

    // The material assets: any object that is not a material counts as a null entry.
    void AddMaterial(const std::string& name) { s_Prefabs->set_Item(S(name), quorax::New<MorvaEngine::Texture2D>(1, 1)); }

    void ServeAssets()
    {
        s_Prefabs = quorax::New<Prefabs>();
        GameObjectRef base = NewObject("Base model", nullptr);
        NewObject("spine", NewObject("hips", base));
        NewObject("cape", base)->SetActive(false);  // inactive: no bone finds it
        s_Prefabs->set_Item(S("avatar_base_0"), base);
        AddPart("body_8", { "hips", "spine" });
        AddMaterial("body_8_mat");
        AddPart("hair_a", { "spine", "cape" });
        AddMaterial("hair_a_1");
        AddPart("legs_6", { "thigh", "shin" });  // other names: a mesh, no bones
        game::BundleManager::loadMode = 0;
        game::BundleManager::resourceLoader = game::ResourceLoader::Create(
            [](int32_t, Ref<System::String> name, Ref<System::String>, Ref<System::String>) -> Ref<MorvaEngine::Object> {
                s_Asked.push_back(Utf8(name));
                Ref<MorvaEngine::Object> asset;
                s_Prefabs->TryGetValue(name, asset);
                return asset;
            });
        game::LevelLog::sink = game::LevelLogSink::Create([](int32_t level, Ref<System::String> text) {
            if (level == 2)
                s_Errors.push_back(Utf8(text));
        });
    }

    Ref<game::AvatarRequest> Request(int32_t kind, int32_t part1, int32_t part2, int32_t part3, GameObjectRef parent)
    {
        Ref<game::AvatarRequest> request = quorax::New<game::AvatarRequest>();
        request->baseKind = kind;
        request->partId1 = part1;
        request->partId2 = part2;
        request->partId3 = part3;
        request->name = S("Avatar");
        request->parent = parent->get_transform();
        request->scaleX = request->scaleY = request->scaleZ = 2.0f;
        request->layer = 5;
        return request;
    }

    void Assemble(Ref<game::AvatarRequest> request)
    {
        s_Asked.clear();
        s_Errors.clear();
        game::BaseFun::StartCoroutine(game::GameUtil::AssembleAvatar(request));
        for (int32_t frame = 0; frame < 4; ++frame)
            Frame();
    }

    // The figure's merged renderer: its sub-mesh and vertex counts, and its bones by name, all
    // on the figure; null (after the failed checks) without a figure or a renderer.
    Ref<MorvaEngine::SkinnedMeshRenderer> CheckMerged(GameObjectRef figure, int32_t subMeshes, int32_t vertices,
                                                      const std::vector<std::string>& boneNames)
    {
        CHECK(MorvaEngine::Object::op_Implicit(figure));
        if (!MorvaEngine::Object::op_Implicit(figure))
            return nullptr;
        Ref<MorvaEngine::SkinnedMeshRenderer> renderer = figure->GetComponent<MorvaEngine::SkinnedMeshRenderer>();
        CHECK(MorvaEngine::Object::op_Implicit(renderer));
        if (!MorvaEngine::Object::op_Implicit(renderer))
            return nullptr;
        Ref<MorvaEngine::Mesh> merged = renderer->get_sharedMesh();
        CHECK(merged->get_subMeshCount() == subMeshes);
        CHECK(merged->get_vertexCount() == vertices);
        Ref<quorax::Array<Ref<MorvaEngine::Transform>>> bones = renderer->get_bones();
        CHECK(bones->get_Length() == (int32_t)boneNames.size());
        for (int32_t b = 0; b < bones->get_Length() && b < (int32_t)boneNames.size(); ++b)
        {
            CHECK(Utf8(bones->at(b)->get_name()) == boneNames[(size_t)b]);
            CHECK(bones->at(b)->IsChildOf(figure->get_transform()));
        }
        return renderer;
    }

    void CheckAssembly(GameObjectRef stage)
    {
        Ref<game::AvatarRequest> request = Request(0, -1, 1, 6, stage);
        Assemble(request);
        // No controller load: the finish has no animator to give it to.
        const std::vector<std::string> loads = { "avatar_base_0", "body_8", "body_8_mat", "hair_a", "hair_a_1", "legs_6", "legs_6" };
        CHECK(s_Asked == loads);
        CHECK(s_Errors.empty());
        GameObjectRef avatar = request->avatar;
        // hips and spine of the body, spine of the hair (cape is inactive), none of the legs.
        if (CheckMerged(avatar, 3, 9, { "hips", "spine", "spine" }).Get() == nullptr)
            return;
        // The part clones are gone.
        CHECK(!MorvaEngine::Object::op_Implicit(MorvaEngine::GameObject::Find(S("body_8 prefab(Clone)"))));
        // The finish named it; without an animator it stopped before placing it.
        CHECK(Utf8(avatar->get_name()) == "Avatar");
        CHECK(request->animator.Get() == nullptr);
        CHECK(avatar->get_transform()->get_parent().Get() == nullptr);

        // A second assembly on the request replaces the avatar.
        Assemble(request);
        CHECK(!MorvaEngine::Object::op_Implicit(avatar));
        CHECK(MorvaEngine::Object::op_Implicit(request->avatar) && request->avatar.Get() != avatar.Get());

        // An id that slot 2 does not know: both names empty, two failures.
        Ref<game::AvatarRequest> unknown = Request(0, -1, 9, 6, stage);
        Assemble(unknown);
        // The empty names reach the loader as the bundle of an empty path.
        CHECK(s_Asked.size() == 7 && s_Asked[3] == s_Asked[4] && s_Asked[3] != "hair_a" && s_Asked[5] == "legs_6");
        CHECK(s_Errors.size() == 2 && s_Errors[0] == "GameUtil: no avatar part " && s_Errors[1] == "GameUtil: no avatar material ");

        // Kind 1 asks for part 9 in place of 8; there is no base model of kind 1: silence.
        Ref<game::AvatarRequest> second = Request(1, 8, 1, 1, stage);
        Assemble(second);
        CHECK(s_Asked.size() == 1 && s_Asked[0] == "avatar_base_1");
        CHECK(s_Errors.empty());
        CHECK(second->avatar.Get() == nullptr);
        s_Prefabs->set_Item(S("avatar_base_1"), s_Prefabs->get_Item(S("avatar_base_0")));
        Assemble(second);
        CHECK(s_Asked.size() >= 2 && s_Asked[1] == "body_b9");
    }

    void CheckTurns()
    {
        Ref<game::SkinnedAvatarBuilder> builder = quorax::New<game::SkinnedAvatarBuilder>(s_Prefabs->get_Item(S("avatar_base_0")));
        GameObjectRef figure = builder->get_Root();
        figure->get_transform()->set_localRotation(MorvaEngine::Quaternion::Euler(20.0f, 0.0f, 0.0f));
        const MorvaEngine::Quaternion start = figure->get_transform()->get_localRotation();
        builder->TurnLeft(figure);
        const Vector3 left = figure->get_transform()->get_localRotation().get_eulerAngles();
        CHECK(fabsf(left.y - (360.0f - 8.5f)) < 1e-3f);
        builder->TurnRight(figure);
        const MorvaEngine::Quaternion back = figure->get_transform()->get_localRotation();
        CHECK(fabsf(back.x - start.x) < 1e-5f && fabsf(back.y - start.y) < 1e-5f && fabsf(back.z - start.z) < 1e-5f &&
              fabsf(back.w - start.w) < 1e-5f);
    }

    // [SECTION] The character assembly job
    std::vector<uint8_t> s_PartTable;
    constexpr const char* kTableFolder = "tables";

    std::string AssetKey(const std::string& path) { return Utf8(game::BundleManager::NormalizeAssetPath(S(path))); }
    std::string MeshPath(int32_t slot, const char* name)
    {
        return std::string(game::deployment::kAvatarMeshPrefix) +
               Utf8(game::AvatarPartRegistry::get_Instance()->FormatAssetName(false, slot, S(name))) + game::deployment::kAvatarMeshSuffix;
    }
    std::string TexturePath(int32_t slot, const char* name, int32_t variant)
    {
        return std::string(game::deployment::kAvatarTexturePrefix) +
               Utf8(game::AvatarPartRegistry::get_Instance()->FormatAssetName(true, slot, S(name))) +
               game::deployment::kAvatarTextureSeparator + std::to_string(variant) + game::deployment::kAvatarTextureSuffix;
    }

    // Table 100 (part id -> name) through the host; the base model, the meshes of slots 0 and
    // 2 (slot 3's is missing), slot 0's texture (slot 2's is missing) and the second texture.
    void ServeCharacterAssets()
    {
        using namespace data_table_builder;
        DataTable parts;
        parts.columns = {{data_table::kInt32, true}, {data_table::kText}};
        parts.rows = {{int64_t(1), std::string("cap")}, {int64_t(2), std::string("coat")}, {int64_t(3), std::string("boots")},
                      {int64_t(9), std::string(game::deployment::kAvatarNoneText)}};
        s_PartTable = BuildDataTable(parts);
        game::BaseFun::noHost = false;
        game::BaseFun::hostHandler = game::HostHandler::Create([](int32_t op, game::ObjectArray args, game::ObjectArray) -> Ref<System::Object> {
            if (op != game::BaseFun::kOpLoadFile || Utf8(quorax::Cast<System::String>(args->at(0))) != DataTablePath(kTableFolder, 100))
                return nullptr;
            Ref<game::LoadResult> result = quorax::New<game::LoadResult>();
            result->status = game::LoadResult::kDone;
            result->bytes = quorax::Array<uint8_t>::New((int32_t)s_PartTable.size());
            memcpy(result->bytes->data(), s_PartTable.data(), s_PartTable.size());
            return result;
        });
        game::DataTables::Load(S(kTableFolder), 100, true);

        // The game's data would carry the avatar shader; here the engine's "Standard" is found
        // under its name too (in the lookup index only: the table keeps one name per shader).
        ScriptMapper* mapper = GetScriptMapper();
        CHECK(mapper != nullptr && mapper->FindShader("Standard") != nullptr);
        if (mapper != nullptr)
            mapper->GetShaders().m_NameToObject.emplace(game::deployment::kAvatarShader, PPtr<Shader>(mapper->FindShader("Standard")));

        s_Prefabs->set_Item(S(AssetKey(std::string(game::deployment::kAvatarBasePrefix) + "2_kind" + game::deployment::kAvatarBaseSuffix)),
                            s_Prefabs->get_Item(S("avatar_base_0")));
        AddPart(AssetKey(MeshPath(0, "cap")), { "hips", "spine", "tail" });  // no tail on the base model
        AddPart(AssetKey(MeshPath(2, "coat")), { "spine" });
        s_Prefabs->set_Item(S(AssetKey(TexturePath(0, "cap", 1))), quorax::New<MorvaEngine::Texture2D>(8, 8));
        s_Prefabs->set_Item(S(AssetKey(game::deployment::kAvatarSecondTexture)), quorax::New<MorvaEngine::Texture2D>(4, 4));
    }

    int32_t s_DoneCalls = 0;

    void CheckCharacterJob()
    {
        ServeCharacterAssets();
        Ref<game::AvatarPartRegistry> registry = game::AvatarPartRegistry::get_Instance();
        Ref<game::AvatarRecord> record = quorax::New<game::AvatarRecord>();
        record->Id = 5;
        record->BaseId = 2;
        const int32_t ids[] = {1, 9, 2, 3, 9, 9, 9, 9, 9};
        record->PartIds = quorax::Array<int32_t>::New(9);
        record->Variants = quorax::Array<int32_t>::New(9);
        for (int32_t i = 0; i < 9; ++i)
            record->PartIds->at(i) = ids[i];
        record->Variants->at(0) = 1;
        registry->Records->Add(record);
        Ref<game::AvatarTarget> target = quorax::New<game::AvatarTarget>();
        target->Done = game::AvatarDone::Create([](Ref<game::AvatarTarget> t) { s_DoneCalls += t->Character.Get() != nullptr ? 1 : 100; });

        s_Asked.clear();
        s_Errors.clear();
        game::BaseFun::StartCoroutine(registry->AssembleById(5, S("kind"), -1, target));
        for (int32_t frame = 0; frame < 12 && s_DoneCalls == 0; ++frame)
            Frame();
        game::BaseFun::hostHandler = nullptr;
        CHECK(s_DoneCalls == 1);
        CHECK(!registry->Busy);
        const std::vector<std::string> loads = {
            AssetKey(std::string(game::deployment::kAvatarBasePrefix) + "2_kind" + game::deployment::kAvatarBaseSuffix),
            AssetKey(MeshPath(0, "cap")), AssetKey(MeshPath(2, "coat")), AssetKey(MeshPath(3, "boots")),
            AssetKey(game::deployment::kAvatarSecondTexture), AssetKey(TexturePath(0, "cap", 1)), AssetKey(TexturePath(2, "coat", 0))};
        CHECK(s_Asked == loads);
        CHECK(s_Errors.size() == 1 && s_Errors[0].find(TexturePath(2, "coat", 0)) != std::string::npos);

        // One sub-mesh; hips and spine of the cap (no tail), spine of the coat.
        Ref<MorvaEngine::SkinnedMeshRenderer> renderer = CheckMerged(target->Character, 1, 6, {"hips", "spine", "spine"});
        if (renderer.Get() == nullptr)
            return;
        Ref<MorvaEngine::Mesh> merged = renderer->get_sharedMesh();
        // The cap's UVs moved into its atlas cell, which three textures cannot leave the whole
        // atlas: its corners (1, 0) and (0, 1) are no longer both where they were.
        Ref<System::Collections::Generic::List<MorvaEngine::Vector2>> uvs = quorax::New<System::Collections::Generic::List<MorvaEngine::Vector2>>();
        merged->GetUVs(0, uvs);
        CHECK(uvs->get_Count() == 6);
        if (uvs->get_Count() == 6)
        {
            const MorvaEngine::Vector2 right = uvs->get_Item(1), top = uvs->get_Item(2);
            CHECK(!(right.x == 1.0f && right.y == 0.0f && top.x == 0.0f && top.y == 1.0f));
            for (int32_t i = 0; i < 6; ++i)
                CHECK(uvs->get_Item(i).x >= 0.0f && uvs->get_Item(i).x <= 1.0f && uvs->get_Item(i).y >= 0.0f && uvs->get_Item(i).y <= 1.0f);
        }
        // One material of the avatar shader, kept by the registry, with the atlas as its main
        // texture (the second texture's property is not one of the stand-in shader's).
        Ref<MorvaEngine::Material> material = quorax::As<MorvaEngine::Material>(registry->GetCached(S(game::deployment::kAvatarShader)));
        CHECK(MorvaEngine::Object::op_Implicit(material));
        if (!MorvaEngine::Object::op_Implicit(material))
            return;
        CHECK(material->get_shader().Get() == MorvaEngine::Shader::Find(S(game::deployment::kAvatarShader)).Get());
        Ref<MorvaEngine::Texture2D> atlas = quorax::As<MorvaEngine::Texture2D>(material->GetTexture(S(game::deployment::kAvatarMainProperty)));
        // The packer sizes the atlas to what it holds: the 8 x 8 cap and two 1 x 1 placeholders.
        CHECK(MorvaEngine::Object::op_Implicit(atlas) && atlas->get_width() >= 8 && atlas->get_width() <= 256 &&
              atlas->get_height() >= 8 && atlas->get_height() <= 256);
        CHECK(atlas.Get() != s_Prefabs->get_Item(S(AssetKey(TexturePath(0, "cap", 1)))).Get());
        Ref<quorax::Array<Ref<MorvaEngine::Material>>> shared = renderer->get_materials();
        CHECK(shared->get_Length() == 1 && shared->at(0)->get_shader().Get() == material->get_shader().Get());
    }

    void Play(const std::string& bundle, int argc, char** argv)
    {
        scenario::StartPlayer(bundle, argc, argv);
        Frame();
        GameObjectRef root = MorvaEngine::GameObject::Find(S("Root"));
        CHECK(root.Get() != nullptr);
        if (root.Get() == nullptr)
            return;
        game::BaseFun::coroutineRunner = root->GetComponent<ScenarioAvatarRunner>();
        ServeAssets();
        CheckAssembly(NewObject("Stage", nullptr));
        CheckTurns();
        CheckCharacterJob();
        game::BundleManager::resourceLoader = nullptr;
        game::LevelLog::sink = nullptr;
        s_Prefabs = nullptr;
        Frame();
    }
}

int main(int argc, char** argv)
{
    return scenario::Run(argc, argv, {"morva_game_avatar", &ScenarioOptions, &Play, "avatar assembly scenario passed"});
}
