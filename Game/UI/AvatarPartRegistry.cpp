#include "Game/UI/AvatarPartRegistry.h"

#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/baseFun/SkinnedPartCombiner.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Session/Pack/PackJson.h"
#include "Game/UI/DeploymentTexts.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using System::String;

    namespace
    {
        Ref<String> Text(const char* text) { return Ref<String>(QuoraxStringNew(text)); }
    }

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

    void AvatarPartRegistry::ResetForTests() { s_Instance = nullptr; }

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
        if (stored.Get() == nullptr || stored->get_Length() == 0)
        {
            LevelLog::Error(String::Concat(Text(deployment::kAvatarNoRecordsLog), name));
            return;
        }
        for (Ref<AvatarRecord> record : *stored)
            if (record.Get() != nullptr)
                Records->Add(record);
        if (Records->get_Count() > 0)
            LevelLog::Info(String::Concat(Text(deployment::kAvatarRecordsLog), System::ToString(Records->get_Item(0)->Id)));
    }

    Ref<AvatarRecord> AvatarPartRegistry::FindRecord(int32_t id)
    {
        for (int32_t i = 0; i < Records->get_Count(); ++i)
            if (Records->get_Item(i)->Id == id)
                return Records->get_Item(i);
        return nullptr;
    }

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

    AvatarSelection::AvatarSelection()
    {
        TypeInit<AvatarPartRegistry>();
        Parts = Array<Ref<Array<int32_t>>>::New(AvatarPartRegistry::PartCount);
        for (Ref<Array<int32_t>>& pair : *Parts)
            pair = Array<int32_t>::New(2);
    }
}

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
}
QUORAX_REGISTER(game::AvatarSelection, game::kGameImage)
{
    QUORAX_FIELD(Parts);
    QUORAX_CONSTRUCTOR();
}
