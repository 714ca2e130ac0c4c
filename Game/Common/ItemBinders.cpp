/*
 * Puts list elements on screen: a Bind call takes one UI item, casts the element it holds to the
 * binder's own record type and sets text, sprite, colour or visibility from it. Most binders pick
 * the visual by comparing the first part of the item's name with their constants, while
 * ResultRowBinder fills a whole row view at once. The result tells whether the binder took the
 * item, so a name that matches no constant still gives true. TileRecordBinder hands most of its
 * amounts to a replaceable callback, whose default is one static delegate shared by its instances.
 */
#include "Game/Common/ItemBinders.h"
#include "Game/Common/GameText.h"

#include "Game/Common/GameUi.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/SeatUtil.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using System::String;
    using StringRef = Ref<System::String>;

    namespace item_binders
    {
        constexpr int32_t kAtlasKind = 3;

        // The item's element when it is a T (null: not this binder's).
        template<class T>
        Ref<T> ElementOf(Ref<UiItem> item)
        {
            // A missing item and an element of another class both come out as null, so one null
            // test in the caller covers both.
            return item ? As<T>(item->GetData()) : Ref<T>();
        }
        // Compares the whole first part by content: "record#2" has the parts "record" and "2" and
        // matches "record". The array must hold at least one part.
        bool NameIs(Ref<Array<StringRef>> parts, const char* name) { return String::op_Equality(parts->at(0), Text(name)); }
        // Part i as a number; false when missing or not a number.
        bool PartNumber(Ref<Array<StringRef>> parts, int32_t i, int32_t& value)
        {
            // The length test guards the read. With "record#2", part 1 gives 2, while part 2 gives
            // false before any parsing and leaves value as the caller set it.
            return parts->get_Length() > i && System::TryParse<int32_t>(parts->at(i), value);
        }
        void SetText(Ref<UiItem> item, StringRef text) { GameUi::SetItemVisual(item, nullptr, text, false, nullptr, kAtlasKind); }
        void SetSprite(Ref<UiItem> item, StringRef name, const char* atlas)
        {
            GameUi::SetItemVisual(item, name, nullptr, false, Text(atlas), kAtlasKind);
        }
        StringRef Signed(int32_t value, const char* sign)
        {
            // A negative number already brings its own minus, so the sign goes only before zero
            // and above: 5 gives "+5", 0 gives "+0", -5 gives "-5".
            return value >= 0 ? String::Concat(Text(sign), System::ToString(value)) : System::ToString(value);
        }
        void Show(Ref<MorvaEngine::GameObject> o, bool on)
        {
            // Tested first so that an unset view field is skipped, not dereferenced.
            if (MorvaEngine::Object::op_Implicit(o))
                o->SetActive(on);
        }
    }
    using namespace item_binders;

    // [SECTION] ValueRowBinder
    bool ValueRowBinder::Bind(Ref<UiItem> item)
    {
        Ref<ValueRowRecord> row = ElementOf<ValueRowRecord>(item);
        if (!row)
            return false;
        Ref<Array<StringRef>> parts = item->get_NameParts();
        if (NameIs(parts, kLabelItem))
            SetText(item, row->label);
        else if (NameIs(parts, kProductItem))
            SetText(item, System::ToString(row->unit * row->quantity));
        return true;
    }

    // [SECTION] TileRecordBinder
    void TileRecordBinder::StaticConstructor() { s_DefaultCallback = TileAmountCallback::Bind<&TileRecordBinder::BindAmount>(); }

    TileRecordBinder::TileRecordBinder()
    {
        // Must come before the next line, which copies the static delegate: were that still unset,
        // the new binder would start with a null recordCallback and Bind would leave those amounts
        // undrawn.
        TypeInit<TileRecordBinder>();
        recordCallback = s_DefaultCallback;
    }

    // The default recordCallback. It receives the element as a plain object and the record's
    // index, not the amount, so it repeats the cast and the range checks itself.
    void TileRecordBinder::BindAmount(Ref<UiItem> item, Ref<System::Object> element, int32_t index)
    {
        Ref<TileRecord> record = As<TileRecord>(element);
        // The order matters: each test makes the next one's access valid.
        if (!record || !record->records || index < 0 || index >= record->records->get_Length() || !record->records->at(index))
            return;
        SetText(item, Signed(record->records->at(index)->amount, kSignText));
    }

    bool TileRecordBinder::Bind(Ref<UiItem> item)
    {
        Ref<TileRecord> record = ElementOf<TileRecord>(item);
        if (!record)
            return false;
        Ref<Array<StringRef>> parts = item->get_NameParts();
        // Null or empty codes count as 0, which is neither special nor one of the black codes, so
        // such a record draws "tile_0" and sends its amounts through the callback.
        const int32_t first = record->codes && record->codes->get_Length() > 0 ? record->codes->at(0) : 0;
        // Null stands for no array, an index out of range and an empty slot alike, so callers need
        // a single test.
        auto entry = [&](int32_t n) -> Ref<TileAmount> {
            return record->records && n >= 0 && n < record->records->get_Length() ? record->records->at(n) : Ref<TileAmount>();
        };
        if (NameIs(parts, kStateItem))
        {
            // With no switchState assigned the switch counts as off and the image is shown.
            if (item->image)
                item->image->set_enabled(!(switchState && switchState->flag));
        }
        else if (NameIs(parts, kTileItem))
        {
            // The limit itself is not special: codes {-20, 7} draw "tile_7" from the special
            // atlas, codes {-19} draw "tile_-19" from the plain one.
            const bool special = first < kSpecialBelow;
            const int32_t code = special ? record->codes->at(1) : first;
            SetSprite(item, String::Concat(Text(kTilePrefix), System::ToString(code)), special ? kSpecialAtlas : kTileAtlas);
        }
        else if (NameIs(parts, kRecordItem))
        {
            int32_t n = -1;
            Ref<TileAmount> amount = PartNumber(parts, 1, n) ? entry(n) : Ref<TileAmount>();
            // An absent or unreadable number ends here too, not only an empty record. Negative
            // first codes take kMissingText, the others kMissingTextPlain.
            if (!amount)
                SetText(item, Text(first < 0 ? kMissingText : kMissingTextPlain));
            else if (first != kBlackCodes[0] && first != kBlackCodes[1] && first != kBlackCodes[2])
            {
                // With a null callback the item keeps the text it had.
                if (recordCallback)
                    recordCallback->Invoke(item, record, n);
            }
            else
            {
                if (item->label)
                    item->label->set_color(MorvaEngine::Color::get_black());
                // Written directly, so a replaced recordCallback has no say over the black codes.
                SetText(item, Signed(amount->amount, kSignText));
            }
        }
        else if (NameIs(parts, kFlagItem))
        {
            // n is the record and m the flag position within it: "flag#0#1" means record 0,
            // position 1.
            int32_t n = -1, m = -1;
            Ref<TileAmount> amount = PartNumber(parts, 1, n) ? entry(n) : Ref<TileAmount>();
            if (!amount || !item->image)
                return true;
            PartNumber(parts, 2, m);
            // Position 0 prefers first over second, and position 1 reacts to first alone. With
            // only second set, position 0 shows sprite B and position 1 is hidden; with first set,
            // both show sprite A. Any other position stays null and hides the image.
            const char* sprite = nullptr;
            if (m == 0)
                sprite = amount->first ? kFlagSpriteA : amount->second ? kFlagSpriteB : nullptr;
            else if (m == 1 && amount->first)
                sprite = kFlagSpriteA;
            item->image->set_enabled(sprite != nullptr);
            if (sprite != nullptr)
                SetSprite(item, Text(sprite), kTileAtlas);
        }
        return true;
    }

    // [SECTION] ResultRowBinder
    bool ResultRowBinder::Bind(Ref<UiItem> item)
    {
        Ref<TileResultRow> row = ElementOf<TileResultRow>(item);
        if (!row)
            return false;
        // A matching record still answers false when the item's object carries no row view.
        Ref<ResultRowView> view = item->GetComponent<ResultRowView>();
        if (!view)
            return false;
        const char* sign = kSignText;
        view->seatText->set_text(SeatUtil::SeatLabel(row->seatIndex));
        view->marker->set_enabled(row->marked);
        view->nameText->set_text(row->name);
        // For gainA 0 the sign object is hidden and the text is "+0" in the gain colour; for -5
        // the sign object and the minus are shown and the text is "-5" in the loss colour.
        Show(view->gainASign, row->gainA != 0);
        view->gainAText->set_text(Signed(row->gainA, sign));
        view->gainAText->set_color(row->gainA < 0 ? view->lossColor : view->gainColor);
        view->gainAMinus->set_enabled(row->gainA < 0);
        Show(view->gainBObject, row->gainB > 0);
        view->gainBText->set_text(Signed(row->gainB, sign));
        // Zero takes the loss colour here, whereas a zero gainA takes the gain colour.
        view->gainCText->set_color(row->gainC <= 0 ? view->lossColor : view->gainColor);
        if (row->gainC > 0)
            view->gainCText->set_text(Signed(row->gainC, sign));
        // Kinds 0 and 3 switch off the icon's whole object; 1 draws kKindOneSprite, and any other
        // value, such as 2, draws kKindOtherSprite.
        const bool kindShown = row->kind != kKindNone && row->kind != kKindHidden;
        view->kindIcon->get_gameObject()->SetActive(kindShown);
        if (kindShown)
            GameUi::SetImageSprite(view->kindIcon, Text(row->kind == kKindOne ? kKindOneSprite : kKindOtherSprite), false, Text(kKindAtlas), kAtlasKind);
        return true;
    }

    // [SECTION] PhraseItemBinder
    bool PhraseItemBinder::Bind(Ref<UiItem> item)
    {
        Ref<System::Object> element = item ? item->GetData() : Ref<System::Object>();
        // The element is a boxed number, not a record, so its exact class is compared before Unbox
        // reads it; a boxed number of another type is refused.
        if (!element || QuoraxObjectGetClass(element.GetObject()) != ClassOf<System::Int32>())
            return false;
        if (!NameIs(item->get_NameParts(), kPhraseItem))
            return true;
        // Fetched on each bind, so the index is checked against the list current at that moment;
        // an index outside it leaves the text alone.
        Ref<SeatUtil::Texts> phrases = SeatUtil::CurrentNameList();
        const int32_t index = Unbox<int32_t>(element);
        if (phrases && index >= 0 && index < phrases->get_Length())
            SetText(item, phrases->at(index));
        return true;
    }

    // [SECTION] SwitchItemBinder
    bool SwitchItemBinder::Bind(Ref<UiItem> item)
    {
        Ref<SwitchItem> element = ElementOf<SwitchItem>(item);
        // A missing or disabled style also answers false, even for a matching element, and leaves
        // the item untouched.
        if (!element || !style || !style->enabled)
            return false;
        Ref<Array<StringRef>> parts = item->get_NameParts();
        const bool on = element->isOn;
        if (NameIs(parts, kIconItem))
        {
            if (item->image)
                item->image->set_sprite(on ? style->onSprite : style->offSprite);
        }
        else if (NameIs(parts, kColourItemA))
        {
            if (item->image)
                item->image->set_color(on ? style->onColorA : style->offColorA);
        }
        else if (NameIs(parts, kColourItemB))
        {
            if (item->label)
                item->label->set_color(on ? style->onColorB : style->offColorB);
        }
        return true;
    }
}

QUORAX_REGISTER(game::ValueRowRecord, game::kGameImage)
{
    QUORAX_FIELD(label);
    QUORAX_FIELD(unit);
    QUORAX_FIELD(quantity);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::TileAmount, game::kGameImage)
{
    QUORAX_FIELD(amount);
    QUORAX_FIELD(first);
    QUORAX_FIELD(second);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::TileRecord, game::kGameImage)
{
    QUORAX_FIELD(codes);
    QUORAX_FIELD(records);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::TileResultRow, game::kGameImage)
{
    QUORAX_FIELD(seatIndex);
    QUORAX_FIELD(marked);
    QUORAX_FIELD(name);
    QUORAX_FIELD(gainA);
    QUORAX_FIELD(gainB);
    QUORAX_FIELD(gainC);
    QUORAX_FIELD(kind);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::SwitchItem, game::kGameImage)
{
    QUORAX_FIELD(isOn);
    QUORAX_CONSTRUCTOR();
}

// Not a list element: TileRecordBinder reads it through its switchState field.
QUORAX_REGISTER(game::SwitchState, game::kGameImage)
{
    QUORAX_FIELD(flag);
    QUORAX_CONSTRUCTOR();
}

// Held by the binder, not by the element, so the items one binder fills share the same sprites and
// colours.
QUORAX_REGISTER(game::SwitchStyle, game::kGameImage)
{
    QUORAX_FIELD(enabled);
    QUORAX_FIELD(onSprite);
    QUORAX_FIELD(offSprite);
    QUORAX_FIELD(onColorA);
    QUORAX_FIELD(offColorA);
    QUORAX_FIELD(onColorB);
    QUORAX_FIELD(offColorB);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::ResultRowView, game::kGameImage)
{
    QUORAX_FIELD(seatText);
    QUORAX_FIELD(marker);
    QUORAX_FIELD(nameText);
    QUORAX_FIELD(gainASign);
    QUORAX_FIELD(gainAText);
    QUORAX_FIELD(gainAMinus);
    QUORAX_FIELD(gainBObject);
    QUORAX_FIELD(gainBText);
    QUORAX_FIELD(gainCText);
    QUORAX_FIELD(kindIcon);
    QUORAX_FIELD(gainColor);
    QUORAX_FIELD(lossColor);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::ValueRowBinder, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Bind);
}

QUORAX_REGISTER(game::TileAmountCallback, game::kGameImage)
{
    QUORAX_METHOD(Invoke);
}

QUORAX_REGISTER(game::TileRecordBinder, game::kGameImage)
{
    QUORAX_FIELD(switchState);
    QUORAX_FIELD(recordCallback);
    QUORAX_FIELD(s_DefaultCallback, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Bind);
    QUORAX_METHOD(BindAmount);
}

QUORAX_REGISTER(game::ResultRowBinder, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Bind);
}

QUORAX_REGISTER(game::PhraseItemBinder, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Bind);
}

QUORAX_REGISTER(game::SwitchItemBinder, game::kGameImage)
{
    QUORAX_FIELD(style);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Bind);
}

QUORAX_REGISTER(game::NullItemBinder, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Bind);
}
