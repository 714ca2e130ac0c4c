/*
 * Gathers helpers for the game table: colouring and saving materials, handing out shared
 * materials, push-to-talk recording and showing number pairs in list items. In the colour part, a
 * target's material fills CurrentColor and the picker, a hue change recolours the targets, and
 * Save writes a file named after the owner, which LoadColor later reads back. VoiceButton sends
 * both key and direct calls through Record, and IntPair turns an item's key into an icon, an
 * amount or a name. These parts don't call each other.
 */
#include "Game/Common/TableHelpers.h"
#include "Game/Common/GameText.h"

#include <iterator>

#include "Game/Common/GameUi.h"
#include "Game/Common/IntPairTexts.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/baseFun/ColorSpace.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/MaterialList.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Input/Input.h"
#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Rendering/Renderer.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using System::String;
    using MorvaEngine::Color;
    using MorvaEngine::Object;
    using MorvaEngine::Renderer;
    using MorvaEngine::Vector3;
    using StringRef = MaterialColorUtil::StringRef;

    namespace
    {
        // The owner's object name picks the colour file, so renderers under one owner share one
        // saved colour. The renderer is used unchecked and must not be null.
        Ref<ColourOwner> OwnerAbove(Ref<Renderer> renderer) { return renderer->get_gameObject()->GetComponentInParent<ColourOwner>(); }

        // The colour's text, or null when the file holds none of ours.
        bool ParseColourFile(StringRef text, Color& colour)
        {
            Ref<Array<StringRef>> fields = text->Split(MaterialColorUtil::kFieldSeparator[0]);
            // The marker is tested before any colour field is read. The colour is assigned only
            // once all four numbers have parsed, so a parse that throws leaves it untouched;
            // LoadColor catches the exception.
            if (System::Parse<int32_t>(fields->at(0)) != MaterialColorUtil::kFormatMarker)
                return false;
            colour = Color(System::Parse<float>(fields->at(1)), System::Parse<float>(fields->at(2)), System::Parse<float>(fields->at(3)),
                           System::Parse<float>(fields->at(4)));
            return true;
        }
    }

    // [SECTION] ColourPicker
    void ColourPicker::SetHsv(float hue, float saturation, float value)
    {
        // Raises no Changed, unlike SetHue, so LoadTarget can fill the picker without announcing a
        // change.
        Hue = hue;
        Saturation = saturation;
        Value = value;
    }

    void ColourPicker::SetHue(float hue)
    {
        Hue = hue;
        // The local reference keeps the delegate alive during the call, even if a listener
        // replaces Changed.
        if (Ref<System::Action<>> changed = Changed; changed.Get() != nullptr)
            changed->Invoke();
    }

    // [SECTION] MaterialColorUtil
    void MaterialColorUtil::SetTarget(Ref<Renderer> renderer)
    {
        // A single renderer is wrapped in an array so that OnPickerChanged handles one target and
        // many alike.
        Targets = RendererArray::New(1);
        Targets->at(0) = renderer;
        LoadTarget(renderer);
    }

    void MaterialColorUtil::SetTargets(Ref<RendererArray> renderers)
    {
        // Keeps the caller's array itself, not a copy. The first renderer alone supplies the
        // starting colour, so the array needs at least one entry.
        Targets = renderers;
        LoadTarget(renderers->at(0));
    }

    void MaterialColorUtil::LoadTarget(Ref<Renderer> renderer)
    {
        // A missing renderer leaves the owner name, the current colour and the picker as they
        // were.
        if (!Object::op_Implicit(renderer))
            return;
        if (Ref<ColourOwner> owner = OwnerAbove(renderer); Object::op_Implicit(owner))
            OwnerName = owner->get_gameObject()->get_name();
        CurrentColor = renderer->get_material()->GetColor(Text(kColorProperty));
        const Vector3 hsv = ColorSpace::RgbToHsv(Vector3(CurrentColor.r, CurrentColor.g, CurrentColor.b));
        // The picker's hue is the converted hue divided by kHueScale; OnPickerChanged multiplies
        // it back, so both must use the same scale.
        Picker->SetHsv(hsv.x / kHueScale, hsv.y, hsv.z);
    }

    void MaterialColorUtil::OnPickerChanged()
    {
        // Only the hue is taken from the picker; saturation, value and alpha carry over from
        // CurrentColor. A grey such as (0.5, 0.5, 0.5) has saturation 0 and therefore stays the
        // same grey at any hue.
        const Vector3 hsv = ColorSpace::RgbToHsv(Vector3(CurrentColor.r, CurrentColor.g, CurrentColor.b));
        const float hue = Picker->Hue * kHueScale;
        const Vector3 rgb = ColorSpace::HsvToRgb(hue, hsv.y, hsv.z);
        CurrentColor = Color(rgb.x, rgb.y, rgb.z, CurrentColor.a);
        LevelLog::Info(String::Concat(Text(kChangeLog), CurrentColor.ToString(), Text(kHueLog), System::ToString(hue)));
        // Recolours the targets at once, but nothing reaches the file until Save.
        ApplyColor(Targets, CurrentColor);
    }

    void MaterialColorUtil::Save()
    {
        // The file is written before the listener is told, and it goes under the OwnerName that
        // LoadTarget last stored.
        BaseFun::WriteFile(FilePath(OwnerName), FileText(CurrentColor));
        if (Ref<System::Action<Color>> listener = colorChanged; listener.Get() != nullptr)
            listener->Invoke(CurrentColor);
    }

    // Save and LoadColor both build their path here, which is how a saved colour is found again.
    // Owners with equal object names share one file.
    StringRef MaterialColorUtil::FilePath(StringRef ownerName)
    {
        return String::Concat(MorvaEngine::Application::get_persistentDataPath(), Text(kFilePrefix), ownerName);
    }

    StringRef MaterialColorUtil::FileText(Color color)
    {
        const StringRef separator = Text(kFieldSeparator);
        const StringRef format = Text(kNumberFormat);
        Ref<Array<StringRef>> fields = Array<StringRef>::New(kFieldCount);
        // The order must match ParseColourFile: marker, red, green, blue, alpha. Opaque red thus
        // puts 1, 0, 0, 1 after the marker.
        fields->at(0) = System::ToString(kFormatMarker);
        fields->at(1) = System::ToString(color.r, format);
        fields->at(2) = System::ToString(color.g, format);
        fields->at(3) = System::ToString(color.b, format);
        fields->at(4) = System::ToString(color.a, format);
        return String::Join(separator, fields);
    }

    void MaterialColorUtil::SetColor(Ref<Renderer> renderer, Color color)
    {
        // Skipping a missing renderer lets ApplyColor go on with the rest of its array.
        if (Object::op_Implicit(renderer))
            renderer->get_material()->SetColor(Text(kColorProperty), color);
    }

    void MaterialColorUtil::ApplyColor(Ref<RendererArray> renderers, Color color)
    {
        // Targets is null until a target is set, and a picker change before that ends here.
        if (renderers.Get() == nullptr)
            return;
        for (int32_t i = 0; i < renderers->get_Length(); ++i)
            SetColor(renderers->at(i), color);
    }

    void MaterialColorUtil::LoadColor(Ref<RendererArray> renderers, Color fallback)
    {
        Ref<ColourOwner> owner = OwnerAbove(renderers->at(0));
        // Without an owner there is no file name, and the renderers keep their colours: not even
        // the fallback is applied.
        if (!Object::op_Implicit(owner))
            return;
        const StringRef ownerName = owner->get_gameObject()->get_name();
        LevelLog::Error(String::Concat(Text(kLoadLog), ownerName));
        StringRef text;
        try
        {
            Ref<LoadResult> read = BaseFun::ReadFile(FilePath(ownerName), 1);
            if (read.Get() != nullptr)
                text = read->text;
        }
        catch (const QuoraxExceptionWrapper&)
        {
            text = nullptr;  // counts as no file
        }
        // Starts as the fallback, so a missing or empty file, a wrong marker and a failed parse
        // all end with the fallback applied below.
        Color saved = fallback;
        if (!String::IsNullOrEmpty(text))
        {
            try
            {
                if (!ParseColourFile(text, saved))
                    saved = fallback;
            }
            catch (const QuoraxExceptionWrapper&)
            {
                saved = fallback;  // a field that is no number, or too few fields
            }
        }
        ApplyColor(renderers, saved);
    }

    void MaterialColorUtil::LoadColorFromMaterial(Ref<RendererArray> renderers)
    {
        // The first renderer's present colour is the fallback for the whole array: with no saved
        // file, the others take on that colour too.
        LoadColor(renderers, renderers->at(0)->get_material()->GetColor(Text(kColorProperty)));
    }

    void MaterialColorUtil::ApplySavedColor(Ref<Renderer> renderer)
    {
        Ref<RendererArray> one = RendererArray::New(1);
        one->at(0) = renderer;
        // Reads the material before LoadColor runs, so the renderer must be alive; its own colour
        // is the fallback, which means no visible change without a file.
        LoadColor(one, renderer->get_material()->GetColor(Text(kColorProperty)));
    }

    // [SECTION] MaterialPool
    Ref<MaterialPool> MaterialPool::get_Instance()
    {
        // Created on first use and then kept in the static field, so later calls get the same
        // pool.
        if (s_Instance.Get() == nullptr)
            s_Instance = New<MaterialPool>();
        return s_Instance;
    }

    void MaterialPool::SetMaterial(int32_t index, Ref<Renderer>& renderer)
    {
        // Indices count from 1: index 1 takes materials element 0, and index 0 would ask for
        // element -1.
        renderer->set_material(MaterialList::get_Instance()->materials->at(index - 1));
    }

    // Uses the engine's liveness test instead of a pointer comparison, so a destroyed object
    // counts as missing as well as null.
    bool MaterialPool::IsMissing(Ref<MorvaEngine::Object>& object) { return !Object::op_Implicit(object); }

    // [SECTION] VoiceButton
    void VoiceButton::SetEnabled(bool on)
    {
        // Set before the event, so listeners that look at the flag see the new value. The event is
        // raised even when the value is unchanged.
        keyEnabled = on;
        if (EnabledChanged.Get() != nullptr)
            EnabledChanged->Invoke(on);
    }

    void VoiceButton::Update()
    {
        if (!keyEnabled)
            return;
        const auto key = (MorvaEngine::KeyCode)kRecordKey;
        // Press and release are tested separately, press first, so a tap within one frame still
        // starts and then stops the recording.
        if (MorvaEngine::Input::GetKeyDown(key))
            StartRecording();
        if (MorvaEngine::Input::GetKeyUp(key))
            StopRecording();
    }

    void VoiceButton::StartRecording() { Record(true); }

    void VoiceButton::StopRecording() { Record(false); }

    void VoiceButton::Record(bool start)
    {
        // Both callbacks must be set before either is used, although a call reaches just one of
        // them. With both modes off the test is skipped and the call ends quietly further down.
        if ((chatMode || keyEnabled) && (recorder.forChat == nullptr || recorder.forTable == nullptr))
            return LevelLog::Error(Text(kNoRecorderLog));
        // Chat mode wins when both flags are set. It also works for direct StartRecording and
        // StopRecording calls while the key is disabled, since only Update insists on keyEnabled.
        if (chatMode)
        {
            if (!start && chatTarget == 0)
                LevelLog::Error(Text(kNoTargetLog));
            recorder.forChat(chatTarget, start);
        }
        else if (keyEnabled)
        {
            recorder.forTable(start);
        }
        else
        {
            // Leaves before the indicator is touched, so it lights up only for a recording that
            // was passed on.
            return;
        }
        if (MorvaEngine::Object::op_Implicit(indicator))
            indicator->SetActive(start);
    }

    // [SECTION] IntPair
    void IntPair::StaticConstructor()
    {
        // Sized from the text table itself, so adding a name there needs no change here.
        s_Names = Array<Ref<System::String>>::New((int32_t)std::size(int_pair_texts::kNames));
        for (int32_t i = 0; i < s_Names->get_Length(); ++i)
            s_Names->at(i) = Text(int_pair_texts::kNames[i]);
    }

    Ref<System::String> IntPair::NameText()
    {
        // s_Names is filled by the static constructor, so the type must be initialised before the
        // array is read.
        TypeInit<IntPair>();
        // A is used directly as a zero-based index, so it must lie within the name table.
        return s_Names->at(A);
    }

    // Answers whether this type handled the key; false means the item was left as it was. An
    // explicit pair or key takes precedence over the item's own data and keyText.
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
        // Item data of another type becomes null here and counts as not handled, not as an error.
        Ref<IntPair> shown = As<IntPair>(value);
        if (shown.Get() == nullptr)
            return false;
        // A picks the icon and the name, B is the amount: for A 3 and B 20, the icon key puts 3
        // between prefix and suffix, the amount key shows 20 after its prefix, and the name key
        // shows entry 3 of the names. The unused visual or text argument is passed as null.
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
    QUORAX_FIELD(Hue);
    QUORAX_FIELD(Saturation);
    QUORAX_FIELD(Value);
    QUORAX_FIELD(Changed);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(SetHsv);
    QUORAX_METHOD(SetHue);
}

QUORAX_REGISTER(game::ColourOwner, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::MaterialColorUtil, game::kGameImage)
{
    QUORAX_FIELD(Picker);
    QUORAX_FIELD(Targets);
    QUORAX_FIELD(CurrentColor);
    QUORAX_FIELD(OwnerName);
    QUORAX_FIELD(colorChanged);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(SetTarget);
    QUORAX_METHOD(SetTargets);
    QUORAX_METHOD(LoadTarget);
    QUORAX_METHOD(OnPickerChanged);
    QUORAX_METHOD(Save);
    QUORAX_METHOD(SetColor);
    QUORAX_METHOD(ApplyColor);
    QUORAX_METHOD(LoadColor);
    QUORAX_METHOD(LoadColorFromMaterial);
    QUORAX_METHOD(ApplySavedColor);
    QUORAX_METHOD(FilePath);
    QUORAX_METHOD(FileText);
}

QUORAX_REGISTER(game::MaterialPool, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(SetMaterial);
    QUORAX_METHOD(IsMissing);
    QUORAX_FIELD(s_Instance, QUORAX_PRIVATE);
}

QUORAX_REGISTER(game::VoiceButton, game::kGameImage)
{
    // The callbacks and keyEnabled are run-time state and stay out of the serialized data, so they
    // must be set by code each time; indicator, chatMode and chatTarget carry no such mark.
    QUORAX_FIELD(Handlers, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(EnabledChanged, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(indicator);
    QUORAX_FIELD(chatMode);
    QUORAX_FIELD(chatTarget);
    QUORAX_FIELD(keyEnabled, QUORAX_NOT_SERIALIZED);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Enabled);
    QUORAX_METHOD(SetEnabled);
    QUORAX_METHOD(StartRecording);
    QUORAX_METHOD(StopRecording);
    QUORAX_METHOD(Update);
    QUORAX_METHOD(add_Handlers);
    QUORAX_METHOD(remove_Handlers);
    QUORAX_METHOD(ClearHandlers);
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
