#pragma once
// [SECTION] AvatarPartRegistry: the shared owner of the avatar assembly: the nine body part
// names, the avatar records read from a stored list (operation 7 of the base services, into
// an array of AvatarRecord), the asset names of part models, the cache of loaded parts and
// the part combiner. A missing or ill-formed stored list is logged and leaves Records empty
// (a later LoadRecords reads again). AvatarSelection holds one pair of integers per part.
//   AvatarPartRegistry::get_Instance()->LoadRecords(name);
//   AvatarPartRegistry::get_Instance()->FormatAssetName(true, 3, suffix);

#include "Game/GameImages.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace game
{
    class SkinnedPartCombiner;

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
