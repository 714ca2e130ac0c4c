/*
 * Builds avatar characters from stored records, as jobs that are stepped until each asset load is
 * done. The registry holds the records, a cache, the part names and one shared combiner, and its
 * Busy flag lets a single job at a time use that combiner. LoadRecords has to succeed before
 * AssembleById can find a record; StartAssembly takes a record directly. A job loads base, meshes
 * and textures in turn, has the combiner build an atlas and the character, then hands the result
 * to its target.
 */
#include "Game/UI/AvatarPartRegistry.h"
#include "Game/Common/GameText.h"

#include "Game/Common/AssetLoader.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Common/DataTables.h"
#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Rendering/Shader.h"
#include "Managed/Api/Rendering/Texture.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Game/Common/baseFun/SkinnedPartCombiner.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/PackJson.h"
#include "Game/Common/DeploymentTexts.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using System::String;

    // PartCount is set here and not in the instance constructor, so code that may run before a
    // registry exists calls TypeInit first, as AvatarSelection does.
    void AvatarPartRegistry::StaticConstructor() { PartCount = deployment::kAvatarPartCount; }

    AvatarPartRegistry::AvatarPartRegistry()
    {
        TypeInit<AvatarPartRegistry>();
        PartNames = Array<Ref<String>>::New(deployment::kAvatarPartCount);
        for (int32_t i = 0; i < deployment::kAvatarPartCount; ++i)
            PartNames->at(i) = Text(deployment::kAvatarPartNames[i]);
        Records = New<RecordList>();
        Cache = New<PartCache>();
    }

    // Creates the registry on first use. PartSwap is filled in here and not by the constructor, so
    // a registry made directly with New has no combiner from its constructor, and Steps needs one.
    Ref<AvatarPartRegistry> AvatarPartRegistry::get_Instance()
    {
        TypeInit<AvatarPartRegistry>();
        if (s_Instance.Get() == nullptr)
        {
            s_Instance = New<AvatarPartRegistry>();
            s_Instance->PartSwap = New<SkinnedPartCombiner>();
        }
        return s_Instance;
    }

    // The next get_Instance makes a new registry with no records and an empty cache. Jobs already
    // created keep their reference to the old one and its Busy flag.
    void AvatarPartRegistry::ResetForTests() { s_Instance = nullptr; }

    // Loads at most once: when records are present the call returns at once, even for another
    // name. After a failed load the list is still empty, so a later call tries again.
    void AvatarPartRegistry::LoadRecords(Ref<String> name)
    {
        if (Records->get_Count() > 0)
            return;
        // Read as an array of records, by type: nothing in the file chooses a type.
        Ref<Array<Ref<AvatarRecord>>> stored;
        try
        {
            stored = BaseFun::LoadObject<Array<Ref<AvatarRecord>>>(name);
        }
        catch (const QuoraxExceptionWrapper& w)
        {
            // The host's reader raises the mapping's error for a list that does not read.
            if (As<PackJsonException>(w.Exception()).Get() == nullptr)
                throw;
        }
        // An unreadable list arrives here as null, because the catch above leaves stored unset,
        // and it is logged like an empty one. Other exceptions have already gone on to the caller.
        if (stored.Get() == nullptr || stored->get_Length() == 0)
        {
            LevelLog::Error(String::Concat(Text(deployment::kAvatarNoRecordsLog), name));
            return;
        }
        // Null entries are dropped here, which lets FindRecord and the log line below read Id
        // without a check.
        for (Ref<AvatarRecord> record : *stored)
            if (record.Get() != nullptr)
                Records->Add(record);
        if (Records->get_Count() > 0)
            LevelLog::Info(String::Concat(Text(deployment::kAvatarRecordsLog), System::ToString(Records->get_Item(0)->Id)));
    }

    // Linear search in load order: with duplicate ids the first record wins, and an unknown id
    // gives null.
    Ref<AvatarRecord> AvatarPartRegistry::FindRecord(int32_t id)
    {
        for (int32_t i = 0; i < Records->get_Count(); ++i)
            if (Records->get_Item(i)->Id == id)
                return Records->get_Item(i);
        return nullptr;
    }

    // Joins prefix, index, separator, part name, kind text and suffix. For index 3 and flag false
    // that is prefix, "3", separator, PartNames[3], the mesh text, suffix; flag true swaps in the
    // texture text. partIndex must be a valid index into PartNames.
    Ref<String> AvatarPartRegistry::FormatAssetName(bool flag, int32_t partIndex, Ref<String> suffix)
    {
        Ref<String> part = PartNames->at(partIndex);
        Ref<Array<Ref<String>>> pieces = Array<Ref<String>>::New(6);
        pieces->at(0) = Text(deployment::kAvatarAssetPrefix);
        pieces->at(1) = System::ToString(partIndex);
        pieces->at(2) = Text(deployment::kAvatarAssetSeparator);
        pieces->at(3) = part;
        pieces->at(4) = Text(flag ? deployment::kAvatarTextureText : deployment::kAvatarMeshText);
        pieces->at(5) = suffix;
        return String::Concat(pieces);
    }

    // A missing key gives null, so callers can't tell it from a stored null.
    Ref<System::Object> AvatarPartRegistry::GetCached(Ref<String> key)
    {
        Ref<System::Object> value;
        return Cache->TryGetValue(key, value) ? value : Ref<System::Object>();
    }

    void AvatarPartRegistry::SetCached(Ref<System::Object> value, Ref<String> key) { Cache->set_Item(key, value); }

    Ref<AvatarPartRegistry::AvatarRequest> AvatarPartRegistry::NewRequest(int32_t a, Ref<System::Object> b, int32_t c, Ref<System::Object> d)
    {
        Ref<AvatarRequest> request = New<AvatarRequest>();
        request->A = a;
        request->B = b;
        request->C = c;
        request->D = d;
        request->Registry = Ref<AvatarPartRegistry>(this);
        return request;
    }

    // Only creates the job. No load starts and Busy is not touched until the job's first MoveNext.
    Ref<System::Collections::IEnumerator> AvatarPartRegistry::StartAssembly(Ref<AvatarRecord> record, Ref<String> baseKind, int32_t slotIndex,
                                                                           Ref<AvatarTarget> target)
    {
        return New<CharacterAssemblyJob>(record, baseKind, slotIndex, target, Ref<AvatarPartRegistry>(this));
    }

    // Yields the job once and does not step it, so whoever drives this enumerator must run the
    // yielded one. An unknown id ends the sequence with nothing yielded and Target->Done not
    // called.
    Ref<System::Collections::IEnumerator> AvatarPartRegistry::AssembleById(int32_t id, Ref<String> baseKind, int32_t slotIndex,
                                                                          Ref<AvatarTarget> target)
    {
        Ref<AvatarRecord> record = FindRecord(id);
        if (record.Get() == nullptr)
            co_return;
        co_yield StartAssembly(record, baseKind, slotIndex, target);
    }

    // [SECTION] CharacterAssemblyJob
    CharacterAssemblyJob::CharacterAssemblyJob(Ref<AvatarRecord> record, Ref<String> baseKind, int32_t slotIndex, Ref<AvatarTarget> target,
                                               Ref<AvatarPartRegistry> registry)
    {
        Record = record;
        BaseKind = baseKind;
        SlotIndex = slotIndex;
        Target = target;
        Registry = registry;
    }

    // Creates the step sequence on the first call, then advances it by one step per call. If a
    // step throws, Dispose runs before the exception goes on, so a failed job does not leave the
    // registry Busy.
    bool CharacterAssemblyJob::MoveNext()
    {
        if (m_Steps.Get() == nullptr)
            m_Steps = Steps();
        try
        {
            if (m_Steps->MoveNext())
            {
                m_Current = m_Steps->get_Current();
                return true;
            }
        }
        catch (const QuoraxExceptionWrapper&)
        {
            Dispose();
            throw;
        }
        return false;
    }

    // A job runs through once; assembling again takes a new job from StartAssembly.
    void CharacterAssemblyJob::Reset() { Throw(New<System::NotSupportedException>()); }

    void CharacterAssemblyJob::Dispose()
    {
        if (Ref<System::IDisposable> steps = As<System::IDisposable>(m_Steps); steps.Get() != nullptr)
            steps->Dispose();
        // Stopped while it held the registry (waiting on a load): the next job may start.
        if (m_Holding)
        {
            m_Holding = false;
            Registry->Busy = false;
        }
    }

    namespace
    {
        // Returns at once with the request still pending; callers yield until done is set and only
        // then read asset, which they must test for null.
        Ref<AssetRequest> StartLoad(Ref<String> path)
        {
            Ref<AssetRequest> request = New<AssetRequest>();
            AssetLoader::LoadAsync(path, request, 3);
            return request;
        }

        // Picks the atlas format by platform folder; any tag other than the Android and Apple ones
        // gets the desktop format.
        int32_t TextureFormatCode()
        {
            Ref<String> folder = BaseFun::platformTag;
            if (String::op_Equality(folder, Text(deployment::kAndroidFolder)))
                return deployment::kAndroidTextureFormat;
            if (String::op_Equality(folder, Text(deployment::kAppleFolder)))
                return deployment::kAppleTextureFormat;
            return deployment::kDesktopTextureFormat;
        }

        // Lets records carry short or absent arrays: with three values, slot 2 gives the third and
        // slot 5 gives 0. slot must not be negative.
        int32_t At(const Ref<Array<int32_t>>& values, int32_t slot)
        {
            return values.Get() != nullptr && slot < values->get_Length() ? values->at(slot) : 0;
        }
    }

    // Every co_yield hands control back to MoveNext, and other jobs may be stepped in between. A
    // null record ends the job before it takes the registry.
    Ref<System::Collections::IEnumerator> CharacterAssemblyJob::Steps()
    {
        if (Record.Get() == nullptr)
            co_return;
        Ref<AvatarPartRegistry> registry = Registry;
        while (registry->Busy)
            co_yield nullptr;
        // There is no yield between seeing Busy clear and setting it, so jobs stepped in turn on
        // one thread can't both get in. m_Holding records that this job is the owner, which
        // Dispose relies on.
        registry->Busy = true;
        m_Holding = true;
        const int32_t format = TextureFormatCode();
        Ref<SkinnedPartCombiner> swap = registry->PartSwap;

        // The special kind builds its path from BaseId alone; any other kind puts BaseKind into
        // the path after the id.
        Ref<String> basePath;
        if (String::op_Equality(BaseKind, Text(deployment::kAvatarSpecialKind)))
            basePath = String::Format(Text(deployment::kAvatarSpecialBaseFormat), Box(Record->BaseId));
        else
        {
            Ref<Array<Ref<String>>> pieces = Array<Ref<String>>::New(5);
            pieces->at(0) = Text(deployment::kAvatarBasePrefix);
            pieces->at(1) = System::ToString(Record->BaseId);
            pieces->at(2) = Text(deployment::kAvatarBaseSeparator);
            pieces->at(3) = BaseKind;
            pieces->at(4) = Text(deployment::kAvatarBaseSuffix);
            basePath = String::Concat(pieces);
        }
        Ref<AssetRequest> load = StartLoad(basePath);
        while (!load->done)
            co_yield nullptr;
        swap->SetSkeleton(load->asset);

        // A SlotIndex of -1 covers all slots, 0 to PartCount - 1. Any other value narrows every
        // loop below to that slot: 4 gives first 4 and last 4.
        const int32_t first = SlotIndex == -1 ? 0 : SlotIndex;
        const int32_t last = SlotIndex == -1 ? AvatarPartRegistry::PartCount - 1 : SlotIndex;
        // Both arrays are indexed by slot number, not by load order, so slots must stay below 20.
        // Entries for skipped slots stay null.
        Ref<Array<Ref<String>>> names = Array<Ref<String>>::New(20);
        Ref<Array<Ref<MorvaEngine::Object>>> prefabs = Array<Ref<MorvaEngine::Object>>::New(20);
        for (int32_t slot = first; slot <= last; ++slot)
        {
            Ref<String> name = DataTables::GetText(deployment::kAvatarPartTable, 1, At(Record->PartIds, slot));
            // A slot whose table text is the none text loads nothing, and its null prefab makes
            // the texture and part loops pass over it.
            if (String::op_Equality(name, Text(deployment::kAvatarNoneText)))
                continue;
            names->at(slot) = name;
            load = StartLoad(String::Concat(Text(deployment::kAvatarMeshPrefix), registry->FormatAssetName(false, slot, name),
                                            Text(deployment::kAvatarMeshSuffix)));
            while (!load->done)
                co_yield nullptr;
            // A mesh that fails to load is left out without a log line; the character is built
            // from the remaining slots.
            if (load->asset.Get() != nullptr)
                prefabs->at(slot) = load->asset;
        }

        Ref<String> shaderName = Text(deployment::kAvatarShader);
        // The material is cached under the shader's name and used again by later jobs, which set
        // their textures on that same object.
        Ref<MorvaEngine::Material> material = As<MorvaEngine::Material>(registry->GetCached(shaderName));
        if (!MorvaEngine::Object::op_Implicit(material))
        {
            Ref<MorvaEngine::Shader> shader = MorvaEngine::Shader::Find(shaderName);
            if (!MorvaEngine::Object::op_Implicit(shader))
            {
                LevelLog::Error(String::Concat(Text(deployment::kAvatarNoShaderLog), shaderName));
                // MoveNext does not call Dispose when the steps end normally, so this early exit
                // has to release the registry itself. Otherwise waiting jobs would keep yielding
                // until someone disposed this one.
                registry->Busy = false;
                m_Holding = false;
                co_return;
            }
            material = New<MorvaEngine::Material>(shader);
            registry->SetCached(material, shaderName);
        }

        load = StartLoad(Text(deployment::kAvatarSecondTexture));
        while (!load->done)
            co_yield nullptr;
        // A missing second texture is logged but does not stop the job.
        if (Ref<MorvaEngine::Texture> second = As<MorvaEngine::Texture>(load->asset); MorvaEngine::Object::op_Implicit(second))
            material->SetTexture(Text(deployment::kAvatarSecondProperty), second);
        else
            LevelLog::Error(String::Concat(Text(deployment::kAvatarNoSecondLog), Text(deployment::kAvatarSecondTexture)));

        // Textures are loaded only for slots that got a mesh. The variant number goes into the
        // path, so a record with no variant for the slot asks for variant 0.
        for (int32_t slot = first; slot <= last; ++slot)
        {
            if (prefabs->at(slot).Get() == nullptr)
                continue;
            Ref<Array<Ref<String>>> pieces = Array<Ref<String>>::New(5);
            pieces->at(0) = Text(deployment::kAvatarTexturePrefix);
            pieces->at(1) = registry->FormatAssetName(true, slot, names->at(slot));
            pieces->at(2) = Text(deployment::kAvatarTextureSeparator);
            pieces->at(3) = System::ToString(At(Record->Variants, slot));
            pieces->at(4) = Text(deployment::kAvatarTextureSuffix);
            Ref<String> path = String::Concat(pieces);
            load = StartLoad(path);
            while (!load->done)
                co_yield nullptr;
            // A failed texture is logged and the slot still goes to AddTexture, with null.
            if (load->asset.Get() == nullptr)
                LevelLog::Error(String::Concat(Text(deployment::kAvatarNoTextureLog), path));
            swap->AddTexture(As<MorvaEngine::Texture>(load->asset), slot);
        }

        // The order is fixed: textures are added first, then the atlas is made from them, then the
        // meshes are added, and Build comes last with the atlas already on the material.
        Ref<MorvaEngine::Texture2D> atlas = swap->BuildAtlas(deployment::kAvatarAtlasSize, deployment::kAvatarAtlasSize,
                                                             static_cast<MorvaEngine::TextureFormat>(format), false, false);
        for (int32_t slot = first; slot <= last; ++slot)
            if (prefabs->at(slot).Get() != nullptr)
                swap->AddPart(prefabs->at(slot), slot);
        material->SetTexture(Text(deployment::kAvatarMainProperty), atlas);
        Ref<MorvaEngine::GameObject> character = swap->Build(material);
        // The target is optional; without one the character is still built but not reported.
        // Character is set before Done is invoked so that the handler can read it.
        if (Target.Get() != nullptr)
        {
            Target->Character = character;
            // Busy is still set during this call, so a job started by the handler waits until this
            // one has finished. If the handler throws, MoveNext disposes the job and that releases
            // the registry.
            if (Target->Done.Get() != nullptr)
                Target->Done->Invoke(Target);
        }
        registry->Busy = false;
        m_Holding = false;
    }

    AvatarSelection::AvatarSelection()
    {
        // PartCount sizes the array below, and no registry need exist yet, so the static
        // constructor must have run.
        TypeInit<AvatarPartRegistry>();
        Parts = Array<Ref<Array<int32_t>>>::New(AvatarPartRegistry::PartCount);
        // The loop variable is a reference, so the assignment fills the array's own elements, and
        // each part gets a separate array of two.
        for (Ref<Array<int32_t>>& pair : *Parts)
            pair = Array<int32_t>::New(2);
    }
}

// The one type registered here as serializable: LoadRecords reads an array of these from storage.
QUORAX_REGISTER(game::AvatarRecord, game::kGameImage)
{
    QUORAX_SERIALIZABLE();
    QUORAX_FIELD(Id);
    QUORAX_FIELD(BaseId);
    QUORAX_FIELD(PartIds);
    QUORAX_FIELD(Variants);
    QUORAX_CONSTRUCTOR();
}
QUORAX_REGISTER(game::AvatarPartRegistry::AvatarRequest, game::kGameImage)
{
    QUORAX_FIELD(A);
    QUORAX_FIELD(B);
    QUORAX_FIELD(C);
    QUORAX_FIELD(D);
    QUORAX_FIELD(Registry);
    QUORAX_CONSTRUCTOR();
}
QUORAX_REGISTER(game::AvatarPartRegistry, game::kGameImage)
{
    QUORAX_NESTED(AvatarRequest);
    QUORAX_FIELD(PartCount);
    QUORAX_FIELD(PartNames);
    QUORAX_FIELD(Records);
    QUORAX_FIELD(PartSwap);
    QUORAX_FIELD(Cache);
    QUORAX_FIELD(Busy);
    QUORAX_FIELD(s_Instance, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(LoadRecords);
    QUORAX_METHOD(FindRecord);
    QUORAX_METHOD(FormatAssetName);
    QUORAX_METHOD(GetCached);
    QUORAX_METHOD(SetCached);
    QUORAX_METHOD(NewRequest);
    QUORAX_METHOD(StartAssembly);
    QUORAX_METHOD(AssembleById);
}
QUORAX_REGISTER(game::AvatarDone, game::kGameImage) {}
QUORAX_REGISTER(game::AvatarTarget, game::kGameImage)
{
    QUORAX_FIELD(Character);
    QUORAX_FIELD(Done);
    QUORAX_CONSTRUCTOR();
}
// Registered without a constructor entry; within this code StartAssembly creates the job and
// passes its arguments.
QUORAX_REGISTER(game::CharacterAssemblyJob, game::kGameImage)
{
    QUORAX_FIELD(Record);
    QUORAX_FIELD(BaseKind);
    QUORAX_FIELD(SlotIndex);
    QUORAX_FIELD(Target);
    QUORAX_FIELD(Registry);
    QUORAX_FIELD(m_Steps, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Current, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Holding, QUORAX_PRIVATE);
    QUORAX_METHOD(MoveNext);
    QUORAX_METHOD(get_Current);
    QUORAX_METHOD(Reset);
    QUORAX_METHOD(Dispose);
}
QUORAX_REGISTER(game::AvatarSelection, game::kGameImage)
{
    QUORAX_FIELD(Parts);
    QUORAX_CONSTRUCTOR();
}
