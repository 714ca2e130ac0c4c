#pragma once
// [SECTION] RoomOrderStore: per device, which lobby room entries are shown and in which order
// for the two lobby modes (0 and 1), and the mode chosen last, kept in one ConfigTable file:
// the mode line, the version line and per entry kind a flag letter (T shown, F not) with the
// score so far. BuildOrdered interleaves two groups (category above 2, the rest), each
// highest score first, starting with the first group. Also the user's region pair from the
// engine preferences, with a fallback pair per channel. One instance, made by the class
// initialiser. Main thread only.
//   - A file of another version is dropped in memory; the next Save overwrites it.
//   - Rows of (candidate index, score) are flat int32 arrays, row i at 2i and 2i + 1.

#include "Game/GameImages.h"
#include "Game/Requests/RegionChoice.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace System::Collections::Generic
{
    template<class T> class List;
}

namespace game
{
    class ConfigTable;
    class RoomEntry;

    // category -> flag letter.
    class KindFlagCallback final : public System::MulticastDelegate, public quorax::DelegateType<KindFlagCallback, char16_t(int32_t)>
    {
        QUORAX_CLASS(KindFlagCallback, "", "KindFlagCallback", System::MulticastDelegate)
    };

    // (rows, count) -> nothing.
    class RowSortCallback final : public System::MulticastDelegate,
                                  public quorax::DelegateType<RowSortCallback, void(Ref<Array<int32_t>>, int32_t)>
    {
        QUORAX_CLASS(RowSortCallback, "", "RowSortCallback", System::MulticastDelegate)
    };

    class RoomOrderStore final : public System::Object
    {
        QUORAX_CLASS(RoomOrderStore, "", "RoomOrderStore", System::Object)
        QUORAX_CCTOR(RoomOrderStore)

    public:
        using StringRef = Ref<System::String>;
        using EntryArray = Ref<Array<Ref<RoomEntry>>>;
        using IdList = Ref<System::Collections::Generic::List<int32_t>>;
        static constexpr const char* kFileName = "/roomorder.txt";
        static constexpr const char* kModeKey = "mode";
        static constexpr const char* kVersionKey = "version";
        static constexpr const char* kVersionText = "2";
        static constexpr const char* kVersionLine = "version=2";
        static constexpr const char* kShownDefault = "=T";
        static constexpr const char* kHiddenDefault = "=F";
        static constexpr const char* kRegionKey = "region";
        static constexpr const char* kPlaceKey = "place";
        static constexpr const char* kFallbackRegion = "North";
        static constexpr const char* kFallbackPlace = "North City";
        static constexpr const char* kChannelFallback = "Central";

        RoomOrderStore();
        static Ref<RoomOrderStore> get_Instance();

        EntryArray GetOrdered();
        EntryArray GetOrderedFor(int32_t m);
        static int32_t get_Mode();
        static void SetMode(int32_t m);
        void Rebuild();
        void BuildOrdered(int32_t m);
        static void Load();
        static void Save();
        StringRef GetEntryText(Ref<RoomEntry> entry, IdList ids);
        static void SetEntryText(StringRef text, Ref<RoomEntry> entry);
        void SyncFlags();
        static EntryArray ListGroupOne(int32_t g);
        static bool ContainsKind(IdList ids, Ref<RoomEntry> entry);
        static char16_t FlagForKind(int32_t category);
        static void SortRows(Ref<Array<int32_t>> rows, int32_t count);
        RegionChoice GetRegionPair();
        static RegionChoice DefaultRegionPair();

        static inline Ref<RoomOrderStore> Instance;
        static inline int32_t mode;
        static inline StringRef filePath;
        static inline Ref<ConfigTable> table;
        static inline Ref<KindFlagCallback> sharedFlagForKind;
        static inline Ref<RowSortCallback> sortRows;

        EntryArray orderedMode1;
        EntryArray orderedMode0;
        Ref<KindFlagCallback> flagForKind;

    private:
        static bool IsListed(Ref<RoomEntry> entry, int32_t m);
    };
}
