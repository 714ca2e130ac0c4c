#include "Game/Common/TableHelpers.h"

#include <iterator>

#include "Game/Common/GameText.h"
#include "Game/Common/GameUi.h"
#include "Game/Common/IntPairTexts.h"
#include "Game/Common/UiItem.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    void VoiceButton::SetEnabled(bool on)
    {
        keyEnabled = on;
        if (changed.Get() != nullptr)
            changed->Invoke(on);
    }

    // [SECTION] IntPair
    void IntPair::StaticConstructor()
    {
        s_Names = Array<Ref<System::String>>::New((int32_t)std::size(int_pair_texts::kNames));
        for (int32_t i = 0; i < s_Names->get_Length(); ++i)
            s_Names->at(i) = Text(int_pair_texts::kNames[i]);
    }

    Ref<System::String> IntPair::NameText()
    {
        TypeInit<IntPair>();
        return s_Names->at(A);
    }

    bool IntPair::BindItem(Ref<UiItem> item, Ref<IntPair> pair, Ref<System::String> key)
    {
        namespace texts = int_pair_texts;
        using System::String;
        TypeInit<IntPair>();
        Ref<System::Object> value = pair;
        if (value.Get() == nullptr)
        {
            value = item->GetData();
            if (value.Get() == nullptr)
                return false;
        }
        if (String::IsNullOrEmpty(key))
        {
            key = item->keyText;
            if (String::IsNullOrEmpty(key))
                return false;
        }
        Ref<IntPair> shown = As<IntPair>(value);
        if (shown.Get() == nullptr)
            return false;
        if (String::op_Equality(key, Text(texts::kIconKey)))
            GameUi::SetItemVisual(item, String::Concat(Text(texts::kIconPrefix), System::ToString(shown->A), Text(texts::kIconSuffix)),
                                  nullptr, false, nullptr, texts::kAssetKind);
        else if (String::op_Equality(key, Text(texts::kAmountKey)))
            GameUi::SetItemVisual(item, nullptr, String::Concat(Text(texts::kAmountPrefix), System::ToString(shown->B)), false, nullptr,
                                  texts::kAssetKind);
        else if (String::op_Equality(key, Text(texts::kNameKey)))
            GameUi::SetItemVisual(item, nullptr, shown->NameText(), false, nullptr, texts::kAssetKind);
        else
            return false;
        return true;
    }
}

QUORAX_REGISTER(game::ColourPicker, game::kGameImage)
{
    QUORAX_FIELD(target);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(SetTarget);
}

QUORAX_REGISTER(game::MaterialColorUtil, game::kGameImage)
{
    QUORAX_FIELD(colorChanged);
    QUORAX_FIELD(lastApplied);
    QUORAX_METHOD(ApplySavedColor);
}

QUORAX_REGISTER(game::VoiceButton, game::kGameImage)
{
    QUORAX_FIELD(keyEnabled);
    QUORAX_FIELD(changed);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(SetEnabled);
}

QUORAX_REGISTER(game::IntPair, game::kGameImage)
{
    QUORAX_FIELD(A);
    QUORAX_FIELD(B);
    QUORAX_FIELD(s_Names, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(int32_t, int32_t);
    QUORAX_METHOD(get_A);
    QUORAX_METHOD(set_A);
    QUORAX_METHOD(get_B);
    QUORAX_METHOD(set_B);
    QUORAX_METHOD(NameText);
    QUORAX_METHOD(BindItem);
}
