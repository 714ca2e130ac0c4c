#pragma once
// [SECTION] AvatarPartRegistry: the shared owner of the avatar assembly: the nine body part
// names, the avatar records read from a stored list (operation 7 of the base services, into
// an array of AvatarRecord), the asset names of part models, the cache of loaded parts and
// the part combiner. A missing or ill-formed stored list is logged and leaves Records empty
// (a later LoadRecords reads again). AvatarSelection holds one pair of integers per part.
// CharacterAssemblyJob (StartAssembly) loads the base model and the slots' meshes and
// textures a frame at a time, packs the textures into a 256 x 256 atlas and merges the parts
// with one material of the fixed shader; one job per registry at a time (Busy), released when
// it ends, stops at a missing shader, or is disposed while it waits. Reset raises
// NotSupportedException.
//   AvatarPartRegistry::get_Instance()->LoadRecords(name);
//   AvatarPartRegistry::get_Instance()->FormatAssetName(true, 3, suffix);

#include "Game/GameImages.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace MorvaEngine
{
    class GameObject;
}
namespace System::Collections
{
    class IEnumerator;
}

namespace game
{
    class SkinnedPartCombiner;
    class AvatarPartRegistry;

    // A stored avatar: its id, its base model and per part slot a part id and a texture variant.
    class AvatarRecord final : public System::Object
    {
        QUORAX_CLASS(AvatarRecord, "", "AvatarRecord", System::Object)

    public:
        AvatarRecord() {}

        int32_t Id;
        int32_t BaseId;
        Ref<Array<int32_t>> PartIds;
        Ref<Array<int32_t>> Variants;
    };

    // Where an assembly puts the finished character, and whom it tells.
    class AvatarTarget;
    class AvatarDone final : public System::MulticastDelegate, public quorax::DelegateType<AvatarDone, void(Ref<AvatarTarget>)>
    {
        QUORAX_CLASS(AvatarDone, "", "AvatarDone", System::MulticastDelegate)
    };
    class AvatarTarget final : public System::Object
    {
        QUORAX_CLASS(AvatarTarget, "", "AvatarTarget", System::Object)

    public:
        AvatarTarget() {}
        Ref<MorvaEngine::GameObject> Character;
        Ref<AvatarDone> Done;
    };

    class AvatarPartRegistry final : public System::Object
    {
        QUORAX_CLASS(AvatarPartRegistry, "", "AvatarPartRegistry", System::Object)
        QUORAX_CCTOR(AvatarPartRegistry)

    public:
        using RecordList = System::Collections::Generic::List<Ref<AvatarRecord>>;
        using PartCache = System::Collections::Generic::Dictionary<Ref<System::String>, Ref<System::Object>>;

        // What NewRequest fills: two integers and two objects, and the registry.
        class AvatarRequest final : public System::Object
        {
            QUORAX_CLASS(AvatarRequest, "", "AvatarRequest", System::Object)

        public:
            AvatarRequest() {}
            int32_t A;
            Ref<System::Object> B;
            int32_t C;
            Ref<System::Object> D;
            Ref<AvatarPartRegistry> Registry;
        };

        AvatarPartRegistry();
        static Ref<AvatarPartRegistry> get_Instance();
        static void ResetForTests();

        void LoadRecords(Ref<System::String> name);
        Ref<AvatarRecord> FindRecord(int32_t id);
        // IndexOutOfRangeException for a part index outside 0..8.
        Ref<System::String> FormatAssetName(bool flag, int32_t partIndex, Ref<System::String> suffix);
        Ref<System::Object> GetCached(Ref<System::String> key);
        void SetCached(Ref<System::Object> value, Ref<System::String> key);
        Ref<AvatarRequest> NewRequest(int32_t a, Ref<System::Object> b, int32_t c, Ref<System::Object> d);
        // The assembly of one avatar (slotIndex -1: every slot), a coroutine of its own.
        Ref<System::Collections::IEnumerator> StartAssembly(Ref<AvatarRecord> record, Ref<System::String> baseKind, int32_t slotIndex,
                                                            Ref<AvatarTarget> target);
        // Waits for the assembly of the record with that id; ends at once without one.
        Ref<System::Collections::IEnumerator> AssembleById(int32_t id, Ref<System::String> baseKind, int32_t slotIndex,
                                                           Ref<AvatarTarget> target);

        static inline int32_t PartCount;
        Ref<Array<Ref<System::String>>> PartNames;
        Ref<RecordList> Records;
        Ref<SkinnedPartCombiner> PartSwap;
        Ref<PartCache> Cache;
        bool Busy;  // one assembly at a time

    private:
        static inline Ref<AvatarPartRegistry> s_Instance;
    };

    class AvatarSelection final : public System::Object
    {
        QUORAX_CLASS(AvatarSelection, "", "AvatarSelection", System::Object)

    public:
        AvatarSelection();
        Ref<Array<Ref<Array<int32_t>>>> Parts;
    };
}

namespace game
{
    class AssetRequest;

    class CharacterAssemblyJob final : public System::Object
    {
        QUORAX_CLASS(CharacterAssemblyJob, "", "CharacterAssemblyJob", System::Object, System::Collections::IEnumerator,
                     System::IDisposable)

    public:
        CharacterAssemblyJob(Ref<AvatarRecord> record, Ref<System::String> baseKind, int32_t slotIndex, Ref<AvatarTarget> target,
                             Ref<AvatarPartRegistry> registry);
        bool MoveNext();
        Ref<System::Object> get_Current() { return m_Current; }
        void Reset();  // NotSupportedException
        void Dispose();

        Ref<AvatarRecord> Record;
        Ref<System::String> BaseKind;
        int32_t SlotIndex;
        Ref<AvatarTarget> Target;
        Ref<AvatarPartRegistry> Registry;

    private:
        Ref<System::Collections::IEnumerator> Steps();
        Ref<System::Collections::IEnumerator> m_Steps;
        Ref<System::Object> m_Current;
        bool m_Holding;  // this job set the registry's busy flag
    };
}
