#pragma once
// [SECTION] List item binders of the tile tables and the lobby lists. A list fill puts each
// element in its item's holder; a binder reads it there and sets the item's sprite, text,
// colour or visibility by the first part of the item's name ('#' separated), answering true
// when it handled the item. Each binder handles only its own record class: another element,
// or none, answers false and changes nothing.
//   - ValueRowBinder (ValueRowRecord): the label, and unit x quantity.
//   - TileRecordBinder (TileRecord): the state image shown while the switch state is off; the
//     tile sprite (codes[0] below -19: the special atlas with codes[1]); per-record amounts
//     (codes[0] -3, -5 or -8: in black, else through the per-record callback) and flags.
//   - ResultRowBinder (TileResultRow): the seat name (empty past seat 3), the marker, the name
//     and the three gains with their signs, styles and the kind icon on the item's row view.
//   - PhraseItemBinder (a boxed phrase index): the phrase of the current quick-phrase list.
//   - SwitchItemBinder (SwitchItem): the on or off sprite and colours of its style, while the
//     style is enabled. Panels derive from it.
//   - NullItemBinder: handles nothing.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Math/Color.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace MorvaEngine
{
    class Sprite;
    namespace UI
    {
        class Graphic;
        class Image;
        class Text;
    }
}

namespace game
{
    class UiItem;
}

namespace game
{
    // [SECTION] Element records
    class ValueRowRecord final : public System::Object
    {
        QUORAX_CLASS(ValueRowRecord, "", "ValueRowRecord", System::Object)

    public:
        ValueRowRecord() {}
        Ref<System::String> label;
        int32_t unit;
        int32_t quantity;
    };

    class TileAmount final : public System::Object
    {
        QUORAX_CLASS(TileAmount, "", "TileAmount", System::Object)

    public:
        TileAmount() {}
        int32_t amount;
        bool first;
        bool second;
    };

    class TileRecord final : public System::Object
    {
        QUORAX_CLASS(TileRecord, "", "TileRecord", System::Object)

    public:
        TileRecord() {}
        Ref<Array<int32_t>> codes;
        Ref<Array<Ref<TileAmount>>> records;
    };

    class TileResultRow final : public System::Object
    {
        QUORAX_CLASS(TileResultRow, "", "TileResultRow", System::Object)

    public:
        TileResultRow() {}
        int32_t seatIndex;
        bool marked;
        Ref<System::String> name;
        int32_t gainA;
        int32_t gainB;
        int32_t gainC;
        int32_t kind;
    };

    class SwitchItem final : public System::Object
    {
        QUORAX_CLASS(SwitchItem, "", "SwitchItem", System::Object)

    public:
        SwitchItem() {}
        bool isOn;
    };

    class SwitchState final : public System::Object
    {
        QUORAX_CLASS(SwitchState, "", "SwitchState", System::Object)

    public:
        SwitchState() {}
        bool flag;
    };

    class SwitchStyle final : public System::Object
    {
        QUORAX_CLASS(SwitchStyle, "", "SwitchStyle", System::Object)

    public:
        SwitchStyle() {}
        bool enabled;
        Ref<MorvaEngine::Sprite> onSprite;
        Ref<MorvaEngine::Sprite> offSprite;
        MorvaEngine::Color onColorA;
        MorvaEngine::Color offColorA;
        MorvaEngine::Color onColorB;
        MorvaEngine::Color offColorB;
    };

    // The row view a result row is shown on (on the item's object).
    class ResultRowView final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(ResultRowView, "", "ResultRowView", MorvaEngine::ManagedBehaviour)

    public:
        ResultRowView() {}
        Ref<MorvaEngine::UI::Text> seatText;
        Ref<MorvaEngine::Behaviour> marker;
        Ref<MorvaEngine::UI::Text> nameText;
        Ref<MorvaEngine::GameObject> gainASign;
        Ref<MorvaEngine::UI::Text> gainAText;
        Ref<MorvaEngine::Behaviour> gainAMinus;
        Ref<MorvaEngine::GameObject> gainBObject;
        Ref<MorvaEngine::UI::Text> gainBText;
        Ref<MorvaEngine::UI::Text> gainCText;
        Ref<MorvaEngine::UI::Image> kindIcon;
        MorvaEngine::Color gainColor;  // the style of a gain
        MorvaEngine::Color lossColor;  // the style of a loss
    };

    // [SECTION] Binders
    class ValueRowBinder final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(ValueRowBinder, "", "ValueRowBinder", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr const char* kLabelItem = "label";
        static constexpr const char* kProductItem = "product";
        ValueRowBinder() {}
        bool Bind(Ref<UiItem> item);
    };

    // (item, element, record index) -> nothing.
    class TileAmountCallback final : public System::MulticastDelegate,
                                     public quorax::DelegateType<TileAmountCallback, void(Ref<UiItem>, Ref<System::Object>, int32_t)>
    {
        QUORAX_CLASS(TileAmountCallback, "", "TileAmountCallback", System::MulticastDelegate)
    };

    class TileRecordBinder final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(TileRecordBinder, "", "TileRecordBinder", MorvaEngine::ManagedBehaviour)
        QUORAX_CCTOR(TileRecordBinder)

    public:
        static constexpr const char* kStateItem = "state";
        static constexpr const char* kTileItem = "tile";
        static constexpr const char* kRecordItem = "record";
        static constexpr const char* kFlagItem = "flag";
        static constexpr const char* kTileAtlas = "tiles";
        static constexpr const char* kSpecialAtlas = "tiles_special";
        static constexpr const char* kTilePrefix = "tile_";
        static constexpr const char* kSignText = "+";
        static constexpr const char* kMissingText = "-";
        static constexpr const char* kMissingTextPlain = "";
        static constexpr const char* kFlagSpriteA = "flag_first";
        static constexpr const char* kFlagSpriteB = "flag_second";
        static constexpr int32_t kSpecialBelow = -19;
        static constexpr int32_t kBlackCodes[] = { -3, -5, -8 };

        TileRecordBinder();
        bool Bind(Ref<UiItem> item);
        static void BindAmount(Ref<UiItem> item, Ref<System::Object> element, int32_t index);

        Ref<SwitchState> switchState;
        Ref<TileAmountCallback> recordCallback;

    private:
        static inline Ref<TileAmountCallback> s_DefaultCallback;
    };

    class ResultRowBinder final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(ResultRowBinder, "", "ResultRowBinder", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr const char* kKindAtlas = "result_kinds";
        static constexpr const char* kKindOneSprite = "kind_one";
        static constexpr const char* kKindOtherSprite = "kind_other";
        static constexpr const char* kSignText = "+";
        static constexpr int32_t kKindNone = 0;      // no kind icon
        static constexpr int32_t kKindOne = 1;       // the first icon; any other shown kind the second
        static constexpr int32_t kKindHidden = 3;    // no kind icon either
        ResultRowBinder() {}
        bool Bind(Ref<UiItem> item);
    };

    class PhraseItemBinder final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(PhraseItemBinder, "", "PhraseItemBinder", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr const char* kPhraseItem = "phrase";
        PhraseItemBinder() {}
        bool Bind(Ref<UiItem> item);
    };

    class SwitchItemBinder : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(SwitchItemBinder, "", "SwitchItemBinder", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr const char* kIconItem = "icon";
        static constexpr const char* kColourItemA = "colourA";
        static constexpr const char* kColourItemB = "colourB";
        SwitchItemBinder() {}
        virtual bool Bind(Ref<UiItem> item);

        Ref<SwitchStyle> style;
    };

    class NullItemBinder final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(NullItemBinder, "", "NullItemBinder", MorvaEngine::ManagedBehaviour)

    public:
        NullItemBinder() {}
        bool Bind(Ref<UiItem>) { return false; }
    };
}
