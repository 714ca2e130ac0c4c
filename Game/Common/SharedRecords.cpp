/*
 * Holds small data records shared across the game, together with the code that turns some of them
 * into text. The tree, list and tile records create their own collections on construction, so
 * callers can add to them at once. KeyValueRecord is a set of named settings with one lazily made
 * shared instance; Fill passes "name=value" arguments one by one to FillOne, which finds the field
 * by reflection. NamedItemList and ShareLink build their strings from the constants in the text
 * headers.
 */
#include "Game/Common/SharedRecords.h"

#include "Game/Common/GameText.h"
#include "Game/Common/KeyValueRecordTexts.h"
#include "Game/Common/NamedItemListTexts.h"
#include "Game/Common/ShareLinkTexts.h"
#include "Game/Common/TableHelpers.h"
#include "Managed/Api/Logging/Debug.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/Quorax/QuoraxReflection.h"

namespace game
{
    using System::String;

    // [SECTION] TreeNode
    TreeNode::TreeNode(int32_t value, Ref<System::Object> data, Ref<System::Object> data2) : Value(value), Data(data), Data2(data2)
    {
        // Each node gets its own list, so a leaf has an empty one rather than null and AddChild
        // needs no check.
        Children = New<NodeList>();
    }

    // Links both directions: the child enters this node's list and its Parent points back here. A
    // node that already had a parent is not taken out of that parent's list, and adding the same
    // child twice lists it twice. The child must not be null, since its Parent is written.
    void TreeNode::AddChild(Ref<TreeNode> child)
    {
        Children->Add(child);
        child->Parent = Ref<TreeNode>(this);
    }

    // [SECTION] NamedItemList
    NamedItemList::NamedItemList() { Items = New<System::Collections::Generic::List<Ref<NamedItem>>>(); }

    // A list named "A" with one item of texts x, y, z and numbers 1 and 2 gives "A:x,y,z,1,2". A
    // second item follows after ";", with no separator at the end, and an empty list gives just
    // "A:".
    Ref<String> NamedItemList::ToText()
    {
        namespace texts = named_item_list_texts;
        const Ref<String> separator = Text(texts::kSeparator);
        Ref<String> text = String::Concat(Name, Text(texts::kHeader));
        for (int32_t i = 0; i < Items->get_Count(); ++i)
        {
            if (i > 0)
                text = String::Concat(text, Text(texts::kItemSeparator));
            Ref<NamedItem> item = Items->get_Item(i);
            // Nine slots hold the item's five values and the four separators between them, so the
            // item is joined in one call. A further value would need two more slots.
            Ref<Array<Ref<String>>> parts = Array<Ref<String>>::New(9);
            parts->at(0) = item->Text1;
            parts->at(1) = separator;
            parts->at(2) = item->Text2;
            parts->at(3) = separator;
            parts->at(4) = item->Text3;
            parts->at(5) = separator;
            parts->at(6) = System::ToString(item->Value1);
            parts->at(7) = separator;
            parts->at(8) = System::ToString(item->Value2);
            text = String::Concat(text, String::Concat(parts));
        }
        return text;
    }

    // [SECTION] PointRecord
    PointRecord::PointRecord(int32_t number, float x, float y, float z) : Number(number), Position(x, y, z), FlagOne(true), FlagTwo(false) {}

    // The flags come before the coordinates here. The shorter constructor leaves them out and sets
    // FlagOne to true and FlagTwo to false.
    PointRecord::PointRecord(int32_t number, bool flagOne, bool flagTwo, float x, float y, float z)
        : Number(number), Position(x, y, z), FlagOne(flagOne), FlagTwo(flagTwo)
    {
    }

    // [SECTION] TileStateRecord
    TileStateRecord::TileStateRecord()
    {
        // All the collections are made anew for each record, so two records never start out
        // sharing one.
        Hand = New<Tiles>();
        Discards = New<Tiles>();
        Melds = New<Tiles>();
        Claims = New<System::Collections::Generic::List<Ref<IntPair>>>();
        Counts = New<System::Collections::Generic::Dictionary<int32_t, int32_t>>();
        // Marks the record as not yet tied to a seat, until a caller assigns one.
        Seat = kNoSeat;
    }

    // [SECTION] KeyValueRecord
    KeyValueRecord::KeyValueRecord(Ref<KeyValueRecord> other)
        : id(other->id), name(other->name), host(other->host), channel(other->channel), version(other->version),
          platform(other->platform), mode(other->mode), region(other->region), language(other->language), device(other->device),
          note(other->note)
    {
    }

    // Returns the same object on later calls, so a setting changed through it is seen by everyone
    // who holds it. The copying constructor gives a separate record that can be changed without
    // touching this one.
    Ref<KeyValueRecord> KeyValueRecord::get_Instance()
    {
        if (s_Instance.Get() == nullptr)
            s_Instance = New<KeyValueRecord>();
        return s_Instance;
    }

    // The array order has to match the placeholders in kFormat: id fills {0}, and the text at
    // position i fills {i + 1}, so channel, at position 2, fills {3}. A new setting needs a place
    // here, in kFormat and in the copying constructor, as well as a larger array and loop bound.
    Ref<String> KeyValueRecord::ToString()
    {
        Ref<Array<Ref<System::Object>>> values = Array<Ref<System::Object>>::New(11);
        values->at(0) = Box(id);
        const StringRef texts[] = { name, host, channel, version, platform, mode, region, language, device, note };
        for (int32_t i = 0; i < 10; ++i)
            values->at(i + 1) = texts[i];
        return String::Format(Text(key_value_record_texts::kFormat), values);
    }

    // Applies one "name=value" argument to the field of that name. "Mode=a=b" sets mode to "a=b",
    // because the split is at the first equals sign, and "note=" sets note to an empty text. An
    // argument that cannot be applied leaves the record as it was.
    void KeyValueRecord::FillOne(StringRef arg)
    {
        namespace texts = key_value_record_texts;
        if (arg.Get() == nullptr)
            return;
        const int32_t equals = arg->IndexOf(u'=');
        // Covers two cases at once: -1 when there is no equals sign, and 0 when nothing stands
        // before it. Both are skipped without a log line.
        if (equals < 1)
            return;
        // The lookup is case-sensitive and the fields have lower-case names, so lowering the name
        // lets "HOST=" and "host=" both match. The invariant form keeps the result independent of
        // the device's language; under Turkish rules "ID" would not become "id".
        const StringRef fieldName = arg->Substring(0, equals)->ToLowerInvariant();
        const StringRef value = arg->Substring(equals + 1);
        using System::Reflection::BindingFlags;
        // Instance fields only: the shared instance is not a setting.
        Ref<System::Reflection::FieldInfo> field = GetType()->GetField(fieldName, BindingFlags::Instance | BindingFlags::Public);
        if (field.Get() == nullptr)
        {
            MorvaEngine::Debug::LogError(String::Concat(Text(texts::kUnknownField), fieldName));
            return;
        }
        // Reflection does not convert text to a number, so an integer field needs the value parsed
        // and boxed first. "id=7" stores 7; "id=x" is logged and the old id stays.
        if (field->get_FieldType().Get() == TypeOf<int32_t>().Get())
        {
            int32_t number = 0;
            if (!System::TryParse<int32_t>(value, number))
            {
                MorvaEngine::Debug::LogError(String::Concat(Text(texts::kNotANumber), fieldName));
                return;
            }
            field->SetValue(Ref<KeyValueRecord>(this), Box(number));
            return;
        }
        field->SetValue(Ref<KeyValueRecord>(this), value);
    }

    // Arguments are applied in order, so after "mode=a" and "mode=b" the mode is "b", and fields
    // not named keep their earlier values. Single entries may be null, but the array itself may
    // not.
    void KeyValueRecord::Fill(Ref<Array<StringRef>> args)
    {
        for (int32_t i = 0; i < args->get_Length(); ++i)
            FillOne(args->at(i));
        MorvaEngine::Debug::LogError(String::Concat(Text(key_value_record_texts::kFilled), ToString()));
    }

    // [SECTION] ShareLink
    Ref<String> ShareLink::Build(Ref<String> first, int32_t mode, Ref<String> second)
    {
        namespace texts = share_link_texts;
        Ref<Array<Ref<String>>> parts = Array<Ref<String>>::New(5);
        parts->at(0) = Text(texts::kPrefix);
        parts->at(1) = first;
        parts->at(2) = Text(mode == 1 ? texts::kModeOne : texts::kOtherMode);
        parts->at(3) = second;
        parts->at(4) = Text(texts::kSuffix);
        return String::Concat(parts);
    }
}

QUORAX_REGISTER(game::TreeNode, game::kGameImage)
{
    QUORAX_FIELD(Value);
    QUORAX_FIELD(Data);
    QUORAX_FIELD(Data2);
    QUORAX_FIELD(Parent);
    QUORAX_FIELD(Children);
    QUORAX_CONSTRUCTOR(int32_t, Ref<System::Object>, Ref<System::Object>);
    QUORAX_METHOD(get_Value);
    QUORAX_METHOD(set_Value);
    QUORAX_METHOD(get_Data);
    QUORAX_METHOD(set_Data);
    QUORAX_METHOD(get_Data2);
    QUORAX_METHOD(set_Data2);
    QUORAX_METHOD(get_Parent);
    QUORAX_METHOD(set_Parent);
    QUORAX_METHOD(IsRoot);
    QUORAX_METHOD(AddChild);
}

QUORAX_REGISTER(game::NamedItem, game::kGameImage)
{
    QUORAX_FIELD(Text1);
    QUORAX_FIELD(Text2);
    QUORAX_FIELD(Text3);
    QUORAX_FIELD(Value1);
    QUORAX_FIELD(Value2);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::NamedItemList, game::kGameImage)
{
    QUORAX_FIELD(Name);
    QUORAX_FIELD(Items);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(ToText);
}

QUORAX_REGISTER(game::PointRecord, game::kGameImage)
{
    QUORAX_FIELD(Number);
    QUORAX_FIELD(Position);
    QUORAX_FIELD(FlagOne);
    QUORAX_FIELD(FlagTwo);
    QUORAX_CONSTRUCTOR(int32_t, float, float, float);
    QUORAX_CONSTRUCTOR(int32_t, bool, bool, float, float, float);
}

QUORAX_REGISTER(game::TileStateRecord, game::kGameImage)
{
    QUORAX_FIELD(Hand);
    QUORAX_FIELD(Drawn);
    QUORAX_FIELD(Discards);
    QUORAX_FIELD(Melds);
    QUORAX_FIELD(Claims);
    QUORAX_FIELD(Counts);
    QUORAX_FIELD(Seat);
    QUORAX_CONSTRUCTOR();
}

// These names are also the setting names FillOne accepts, so renaming a field changes which
// arguments work, and a name with a capital letter would never be matched. s_Instance is out of
// reach there, being both static and private.
QUORAX_REGISTER(game::KeyValueRecord, game::kGameImage)
{
    QUORAX_FIELD(id);
    QUORAX_FIELD(name);
    QUORAX_FIELD(host);
    QUORAX_FIELD(channel);
    QUORAX_FIELD(version);
    QUORAX_FIELD(platform);
    QUORAX_FIELD(mode);
    QUORAX_FIELD(region);
    QUORAX_FIELD(language);
    QUORAX_FIELD(device);
    QUORAX_FIELD(note);
    QUORAX_FIELD(s_Instance, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(Ref<game::KeyValueRecord>);
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(ToString);
    QUORAX_METHOD(FillOne);
    QUORAX_METHOD(Fill);
    QUORAX_METHOD(get_Id);
    QUORAX_METHOD(set_Id);
    QUORAX_METHOD(get_Name);
    QUORAX_METHOD(set_Name);
    QUORAX_METHOD(get_Host);
    QUORAX_METHOD(set_Host);
    QUORAX_METHOD(get_Channel);
    QUORAX_METHOD(set_Channel);
    QUORAX_METHOD(get_Version);
    QUORAX_METHOD(set_Version);
    QUORAX_METHOD(get_Platform);
    QUORAX_METHOD(set_Platform);
    QUORAX_METHOD(get_Mode);
    QUORAX_METHOD(set_Mode);
    QUORAX_METHOD(get_Region);
    QUORAX_METHOD(set_Region);
    QUORAX_METHOD(get_Language);
    QUORAX_METHOD(set_Language);
    QUORAX_METHOD(get_Device);
    QUORAX_METHOD(set_Device);
    QUORAX_METHOD(get_Note);
    QUORAX_METHOD(set_Note);
}

QUORAX_REGISTER(game::FeatureGate, game::kGameImage)
{
    QUORAX_METHOD(IsOffered);
}

QUORAX_REGISTER(game::ShareLink, game::kGameImage)
{
    QUORAX_METHOD(Build);
}
