#pragma once
// [SECTION] Plain records the lobby and the table games share: a tree node, a named list of
// items with its text form, a point record, a tile game's state record, a record of one
// number and ten texts that name=value texts fill (through the class's field metadata), and
// two single-operation helpers. The fixed texts are <Class>Texts.h's.
//   - KeyValueRecord.FillOne: the name before the first '=' (at least one character), the
//     value after it ("" when '=' is last), matched in lower case against the record's
//     instance fields; an unknown name logs the name, the number field takes only a decimal
//     number (anything else logs and leaves it). Its log lines hold no value; Fill ends with
//     one line of the whole record.

#include "Game/GameImages.h"
#include "Managed/Api/Math/Vector.h"

namespace System::Collections::Generic
{
    template<class T> class List;
    template<class K, class V> class Dictionary;
}

namespace game
{
    class IntPair;

    class TreeNode final : public System::Object
    {
        QUORAX_CLASS(TreeNode, "", "TreeNode", System::Object)

    public:
        using NodeList = System::Collections::Generic::List<Ref<TreeNode>>;

        TreeNode(int32_t value, Ref<System::Object> data, Ref<System::Object> data2);

        int32_t get_Value() { return Value; }
        void set_Value(int32_t value) { Value = value; }
        Ref<System::Object> get_Data() { return Data; }
        void set_Data(Ref<System::Object> value) { Data = value; }
        Ref<System::Object> get_Data2() { return Data2; }
        void set_Data2(Ref<System::Object> value) { Data2 = value; }
        Ref<TreeNode> get_Parent() { return Parent; }
        void set_Parent(Ref<TreeNode> value) { Parent = value; }
        bool IsRoot() { return Parent.Get() == nullptr; }
        void AddChild(Ref<TreeNode> child);  // appended, then linked back

        int32_t Value;
        Ref<System::Object> Data;
        Ref<System::Object> Data2;
        Ref<TreeNode> Parent;
        Ref<NodeList> Children;
    };

    class NamedItem final : public System::Object
    {
        QUORAX_CLASS(NamedItem, "", "NamedItem", System::Object)

    public:
        NamedItem() {}
        Ref<System::String> Text1;
        Ref<System::String> Text2;
        Ref<System::String> Text3;
        int32_t Value1;
        int32_t Value2;
    };

    class NamedItemList final : public System::Object
    {
        QUORAX_CLASS(NamedItemList, "", "NamedItemList", System::Object)

    public:
        NamedItemList();
        // The name and the header, then each item's texts and numbers with separators between
        // them and the item separator between items.
        Ref<System::String> ToText();

        Ref<System::String> Name;
        Ref<System::Collections::Generic::List<Ref<NamedItem>>> Items;
    };

    class PointRecord final : public System::Object
    {
        QUORAX_CLASS(PointRecord, "", "PointRecord", System::Object)

    public:
        PointRecord(int32_t number, float x, float y, float z);  // FlagOne set, FlagTwo not
        PointRecord(int32_t number, bool flagOne, bool flagTwo, float x, float y, float z);

        int32_t Number;
        MorvaEngine::Vector3 Position;
        bool FlagOne;
        bool FlagTwo;
    };

    // A tile game's state, filled and read by its users: tile values in hand, the drawn tile
    // (unset), discards and melded tiles, claimed pairs (seat, tile), tile counts by value and
    // the seat (kNoSeat until known).
    class TileStateRecord final : public System::Object
    {
        QUORAX_CLASS(TileStateRecord, "", "TileStateRecord", System::Object)

    public:
        static constexpr uint8_t kNoSeat = 255;
        using Tiles = System::Collections::Generic::List<int32_t>;

        TileStateRecord();

        Ref<Tiles> Hand;
        Ref<System::Object> Drawn;
        Ref<Tiles> Discards;
        Ref<Tiles> Melds;
        Ref<System::Collections::Generic::List<Ref<IntPair>>> Claims;
        Ref<System::Collections::Generic::Dictionary<int32_t, int32_t>> Counts;
        uint8_t Seat;
    };

    // Client settings given as name=value texts (a launch's arguments): one number and ten
    // texts. The field names are the names the texts use.
    class KeyValueRecord final : public System::Object
    {
        QUORAX_CLASS(KeyValueRecord, "", "KeyValueRecord", System::Object)

    public:
        using StringRef = Ref<System::String>;

        KeyValueRecord() {}
        explicit KeyValueRecord(Ref<KeyValueRecord> other);  // all eleven fields
        static Ref<KeyValueRecord> get_Instance();

        StringRef ToString() override;
        void FillOne(StringRef arg);
        void Fill(Ref<Array<StringRef>> args);  // each in order, then one line of the result

        int32_t get_Id() { return id; }
        void set_Id(int32_t value) { id = value; }
        StringRef get_Name() { return name; }
        void set_Name(StringRef value) { name = value; }
        StringRef get_Host() { return host; }
        void set_Host(StringRef value) { host = value; }
        StringRef get_Channel() { return channel; }
        void set_Channel(StringRef value) { channel = value; }
        StringRef get_Version() { return version; }
        void set_Version(StringRef value) { version = value; }
        StringRef get_Platform() { return platform; }
        void set_Platform(StringRef value) { platform = value; }
        StringRef get_Mode() { return mode; }
        void set_Mode(StringRef value) { mode = value; }
        StringRef get_Region() { return region; }
        void set_Region(StringRef value) { region = value; }
        StringRef get_Language() { return language; }
        void set_Language(StringRef value) { language = value; }
        StringRef get_Device() { return device; }
        void set_Device(StringRef value) { device = value; }
        StringRef get_Note() { return note; }
        void set_Note(StringRef value) { note = value; }

        int32_t id;
        StringRef name;
        StringRef host;
        StringRef channel;
        StringRef version;
        StringRef platform;
        StringRef mode;
        StringRef region;
        StringRef language;
        StringRef device;
        StringRef note;

    private:
        static inline Ref<KeyValueRecord> s_Instance;
    };

    // Answers false: a feature this client does not offer.
    class FeatureGate final : public System::Object
    {
        QUORAX_CLASS(FeatureGate, "", "FeatureGate", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static bool IsOffered() { return false; }
    };

    // A share link: the prefix, the first argument, the room part for mode 1 (else the club
    // part), the second argument and the suffix.
    class ShareLink final : public System::Object
    {
        QUORAX_CLASS(ShareLink, "", "ShareLink", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static Ref<System::String> Build(Ref<System::String> first, int32_t mode, Ref<System::String> second);
    };
}
