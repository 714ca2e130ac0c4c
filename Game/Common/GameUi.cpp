/*
 * Serves the game's UI: it loads panels, opens message boxes, sets sprites and texts, shows and
 * hides objects, and answers the commands of the registry's tree walk. The single instance is made
 * on first use, sets up resources and startup tables, and then becomes the panel registry's host.
 * A screen comes in through LoadPanel, as a prefab or else as a scene, and OnPanelOpened hands it
 * the tag and payload kept in its record. Message boxes use the same record to carry their
 * arguments. The tree export gathers its text in the shared dumpText, which Dump extends object by
 * object.
 */
#include "Game/Common/GameUi.h"
#include "Game/Common/GameText.h"

#include <string>

#include "Game/Common/AssetLoader.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/MessageBoxArgs.h"
#include "Game/Common/MessageBoxPanel.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Common/baseFun/RotationUtil.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/DataTables.h"
#include "Game/Common/RefreshableComponent.h"
#include "Game/Common/ScreenLoader.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Core/Time.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Scenes/SceneManager.h"
#include "Managed/Api/UI/Canvas.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/IO/File.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/Quorax/QuoraxApi.h"
#include "Platform/Quorax/QuoraxReflection.h"

namespace game
{
    using System::String;
    using MorvaEngine::Component;
    using MorvaEngine::GameObject;
    using MorvaEngine::Object;

    namespace
    {
        // Converts in two passes: the first call, without a buffer, gives the byte count, and the
        // second fills a string of exactly that size.
        std::string Utf8(Ref<String> text)
        {
            const size_t length = (size_t)QuoraxStringLength(text.Get());
            const char16_t* chars = QuoraxStringChars(text.Get());
            std::string out(QuoraxUTF16ToUTF8(chars, length, nullptr), '\0');
            QuoraxUTF16ToUTF8(chars, length, out.data());
            return out;
        }

        // "Namespace.Name" (or "Name") among the game's own classes.
        Ref<System::Type> GameTypeOf(Ref<String> typeName)
        {
            const QuoraxImage* image = QuoraxImageFromName(kGameImage);
            if (image == nullptr)
                return nullptr;
            const std::string full = Utf8(typeName);
            // Split at the last dot, so "A.B.Item" gives namespace "A.B" and name "Item", while
            // "Item" gives an empty namespace.
            const size_t dot = full.rfind('.');
            const std::string nameSpace = dot == std::string::npos ? std::string() : full.substr(0, dot);
            const std::string name = dot == std::string::npos ? full : full.substr(dot + 1);
            return System::Type::FromClass(QuoraxClassFromName(image, nameSpace.c_str(), name.c_str()));
        }

        // Compares the bare class name, without namespace or base classes. The asset must not be
        // null; PutSprite checks that before it gets here.
        bool IsTypeNamed(Ref<System::Object> asset, const QuoraxClass* klass)
        {
            return String::op_Equality(asset->GetType()->get_Name(), Text(QuoraxClassGetName(klass)));
        }

        // The sprite an asset gives: a new one over a whole texture, a sprite as it is (null
        // when it is not exactly one). False for any other type: the old sprite stays.
        bool SpriteOf(Ref<MorvaEngine::Object> asset, Ref<MorvaEngine::Sprite>& sprite)
        {
            if (IsTypeNamed(asset, ClassOf<MorvaEngine::Texture2D>()))
            {
                Ref<MorvaEngine::Texture2D> texture = Cast<MorvaEngine::Texture2D>(asset);
                // The rectangle covers the whole texture and the pivot is its centre: a 256 by 128
                // texture gives (0, 0, 256, 128). A new sprite is made on every call, so callers
                // that repeat themselves should avoid coming here, as SetItemVisual does with its
                // stored name.
                const MorvaEngine::Rect whole(0.0f, 0.0f, (float)texture->get_width(), (float)texture->get_height());
                sprite = MorvaEngine::Sprite::Create(texture, whole, MorvaEngine::Vector2(0.5f, 0.5f));
                return true;
            }
            if (IsTypeNamed(asset, ClassOf<MorvaEngine::Sprite>()))
            {
                sprite = QuoraxObjectGetClass(asset.GetObject()) == ClassOf<MorvaEngine::Sprite>() ? Cast<MorvaEngine::Sprite>(asset)
                                                                                                  : Ref<MorvaEngine::Sprite>();
                return true;
            }
            return false;
        }

        // The argument order changes with the bundle: without one the name goes first and the
        // second argument is null; with one the bundle goes first and the name second.
        Ref<MorvaEngine::Object> LoadSprite(Ref<String> name, Ref<String> bundle, int32_t kind)
        {
            return String::IsNullOrEmpty(bundle) ? AssetLoader::Load(name, nullptr, kind, false) : AssetLoader::Load(bundle, name, kind, false);
        }

        // An image's or a sprite renderer's sprite by name: an empty name hides it when asked
        // (a null one always) and counts as done; a missing asset is false (the image logs it).
        template<class Target>
        bool PutSprite(Ref<Target> target, Ref<String> name, bool hideWhenEmpty, Ref<String> bundle, int32_t kind, bool logMiss)
        {
            if (String::IsNullOrEmpty(name))
            {
                if (hideWhenEmpty || name.Get() == nullptr)
                    target->set_enabled(false);
                return true;
            }
            Ref<MorvaEngine::Object> asset = LoadSprite(name, bundle, kind);
            // On a miss the target keeps both its old sprite and its enabled state, so a failed
            // load does not blank what is on screen.
            if (asset.Get() == nullptr)
            {
                if (logMiss)
                    LevelLog::Error(String::Concat(QUORAX_STR("GameUi: no sprite "), name));
                return false;
            }
            Ref<MorvaEngine::Sprite> sprite;
            if (SpriteOf(asset, sprite))
                target->set_sprite(sprite);
            // Reached for an asset of another type too: the target is then enabled with the sprite
            // it had, and the call still counts as done.
            target->set_enabled(true);
            return true;
        }

        Ref<String> Quoted(Ref<String> text) { return String::Concat(QUORAX_STR("\""), text, QUORAX_STR("\"")); }

        bool HasNames(const Ref<ScreenLoader::NameList>& names) { return names.Get() != nullptr && names->get_Count() > 0; }

        // A null list gives the empty string, so the result can be compared with a command's text
        // without a null check.
        Ref<String> Joined(const Ref<ScreenLoader::NameList>& names)
        {
            return names.Get() != nullptr ? BaseFun::JoinWithSeparator(names, QUORAX_STR(",")) : String::Empty();
        }
    }

    // [SECTION] The instance
    Ref<GameUi> GameUi::get_Instance()
    {
        if (Instance.Get() != nullptr)
            return Instance;
        Ref<GameUi> made = New<GameUi>();
        // Stored before Init runs, so a call to get_Instance made from within Init finds this
        // object instead of making a second one.
        Instance = made;
        made->Init();
        // Set only after Init, which returns early when the host is already this object; set
        // sooner, the resources and tables would not be loaded.
        PanelRegistry::Host = made;
        return made;
    }

    void GameUi::Init()
    {
        MorvaEngine::Debug::Log(QUORAX_STR("GameUi: initialising"));
        if (ReferenceEquals(PanelRegistry::Host, Ref<GameUi>(this)))
            return;
        // The set-up is a function pointer that other code fills in. When it is unset the error is
        // logged and the startup tables are loaded all the same.
        if (setupResources == nullptr)
            LevelLog::Error(QUORAX_STR("Nothing registered sets up the UI's resources."));
        else
            setupResources(QUORAX_STR("GameUi"));
        if (BaseFun::sharedLogLevel > 0)
            LevelLog::Info(String::Concat(QUORAX_STR("GameUi: data at "), MorvaEngine::Application::get_dataPath()));
        GameRoot::LoadStartupTables();
    }

    void GameUi::SetComponentShown(Ref<Component> component, bool shown, bool byScale, bool byLayer)
    {
        SetShown(component->get_gameObject(), shown, byScale, byLayer);
    }

    // Opens a screen by name, first as a prefab in the panel folder and otherwise as a scene added
    // to the loaded ones. Only the prefab way passes data on, to InstantiateChild; the last
    // parameter is not used.
    void GameUi::LoadPanel(Ref<String> sceneName, Ref<LoadResult> data, int32_t)
    {
        const Ref<String> prefabPath = String::Concat(Text(kPanelFolder), sceneName);
        // Asked quietly: a screen without a prefab is a scene of the build.
        if (!Object::op_Implicit(As<GameObject>(AssetLoader::Load(prefabPath, nullptr, AssetLoader::kKindBySelector, false))))
        {
            // No load operation means that the scene could not be started. The registry is then
            // told to give up this load, as no view will arrive for it.
            if (MorvaEngine::SceneManagement::SceneManager::LoadSceneAsync(sceneName, MorvaEngine::SceneManagement::LoadSceneMode::Additive).Get() ==
                nullptr)
            {
                LevelLog::Error(String::Concat(Text(kNoScreenLog), sceneName));
                PanelRegistry::AbandonLoad(sceneName);
            }
            return;
        }
        Ref<GameObject> root = PanelRegistry::UiRoot;
        // Without a live UI root the panel is created with a null parent.
        Ref<PanelBase> panel = AssetLoader::InstantiateChild(prefabPath, Object::op_Implicit(root) ? root->get_transform() : Ref<MorvaEngine::Transform>(), data);
        // The registry binds a view by its object's name.
        if (Object::op_Implicit(panel))
            panel->get_gameObject()->set_name(sceneName);
    }

    void GameUi::SetObjectShown(Ref<GameObject> gameObject, bool shown) { SetShown(gameObject, shown, false, false); }

    // Finds the screen behind a newly opened view and tells it what it was opened with. A view
    // whose screen is not a ScreenBase is left without a call.
    void GameUi::OnPanelOpened(Ref<PanelView> view)
    {
        Ref<PanelBase> panel = As<PanelBase>(view);
        if (Object::op_Implicit(panel) && !Object::op_Implicit(panel->Screen))
            panel->Screen = panel->GetComponent<UiHandlerBase>();
        // A scene's screen is added by its controller at run time: found on the view's object.
        if (!Object::op_Implicit(view->Screen))
            view->Screen = view->GetComponent<UiHandlerBase>();
        Ref<ScreenBase> screen = As<ScreenBase>(view->Screen);
        if (!Object::op_Implicit(screen))
            return;
        // Tag and payload are copied before OnOpen, so the screen can already read them there.
        screen->openTag = view->Record->Tag;
        screen->openArgs = view->Record->Payload;
        screen->OnOpen();
    }

    // [SECTION] Message boxes
    Ref<MessageBoxArgs> GameUi::OpenBox(Ref<String> boxId, Ref<String> title, Ref<String> text, int32_t countdown, int32_t mode,
                                        ObjectArray arguments)
    {
        // Mode 2 has a box panel of its own; every other mode shares the first one.
        Ref<PanelRecord> record = PanelRegistry::Open(NamedSpec(Text(mode == 2 ? kSecondBoxPanel : kBoxPanel)));
        Ref<MessageBoxArgs> args = New<MessageBoxArgs>();
        args->boxId = boxId;
        args->title = title;
        args->text = text;
        args->countdown = countdown;
        args->mode = mode;
        args->arguments = arguments;
        // A kept box panel that is already up is shown again, not queued: no new record to fill.
        if (record.Get() != nullptr)
        {
            // The record is filled after Open has returned, so whatever reads the tag or payload
            // has to do so later than that call.
            record->Tag = Text(kBoxOpenTag);
            record->Payload = args;
        }
        // Returned even when there was no record to attach it to, so callers may write to it
        // without a null check.
        return args;
    }

    void GameUi::ShowMessageBox(Ref<String> boxId, Ref<String> title, Ref<String> text, int32_t countdown, int32_t mode, ObjectArray arguments)
    {
        OpenBox(boxId, title, text, countdown, mode, arguments);
    }

    void GameUi::ShowMessageBoxFor(Ref<UiItem> owner, Ref<String> boxId, Ref<String> title, Ref<String> text, int32_t countdown,
                                   int32_t mode, ObjectArray arguments)
    {
        Ref<MessageBoxArgs> args = OpenBox(boxId, title, text, countdown, mode, arguments);
        // Set after the box was requested; this works because the record holds a reference to the
        // same arguments object. An owner without a live panel leaves ownerData as it was.
        if (Object::op_Implicit(owner) && Object::op_Implicit(owner->ownerPanel))
            args->ownerData = owner->ownerPanel->Screen;
    }

    // Copies the arguments into the panel's widgets and starts its countdown. Title and message
    // labels are optional, and a panel without them is filled as far as it goes.
    void GameUi::FillMessageBox(Ref<MessageBoxPanel> panel, Ref<MessageBoxArgs> args)
    {
        panel->args = args;
        panel->boxId = args->boxId;
        panel->mode = args->mode;
        if (panel->titleLabel.Get() != nullptr)
            panel->titleLabel->set_text(args->title);
        if (panel->messageLabel.Get() != nullptr)
            panel->messageLabel->set_text(args->text);
        panel->startTime = MorvaEngine::Time::get_realtimeSinceStartup();
        if (args->countdown != 0)
        {
            panel->countdown = args->countdown;
            // The first extra argument sets defaultToExtra only for a positive countdown, and it
            // must then be a boxed int32. With countdown 10 and a first argument of 0,
            // defaultToExtra becomes 0; without arguments, or with a negative countdown, it
            // becomes 1.
            const bool fromArgument = args->countdown > 0 && args->arguments.Get() != nullptr && args->arguments->get_Length() > 0;
            panel->defaultToExtra = fromArgument ? Unbox<int32_t>(args->arguments->at(0)) : 1;
        }
        else
        {
            // With no countdown given, the time follows from the mode, so mode 0 yields 0. Apart
            // from mode 2, defaultToExtra keeps the value the panel already has.
            panel->countdown = args->mode * MessageBoxPanel::kSecondsPerMode;
            if (args->mode == 2)
                panel->defaultToExtra = 1;
        }
        if (panel->countdownLabel.Get() != nullptr)
        {
            // Zero and negative countdowns hide the label. A countdown of 10 shows as "(10s)".
            panel->countdownLabel->get_gameObject()->SetActive(panel->countdown > 0);
            panel->countdownLabel->set_text(String::Concat(QUORAX_STR("("), System::ToString(panel->countdown), QUORAX_STR("s)")));
        }
        // Started last, when the start time, the countdown and the default answer are all in place
        // for the routine.
        panel->StartCoroutine(panel->CountdownRoutine());
    }

    // [SECTION] Sprites and texts
    bool GameUi::SetImageSprite(Ref<MorvaEngine::UI::Image> image, Ref<String> name, bool hideWhenEmpty, Ref<String> bundle, int32_t kind)
    {
        return PutSprite(image, name, hideWhenEmpty, bundle, kind, true);
    }

    bool GameUi::SetRendererSprite(Ref<MorvaEngine::SpriteRenderer> renderer, Ref<String> name, bool hideWhenEmpty, Ref<String> bundle,
                                   int32_t kind)
    {
        return PutSprite(renderer, name, hideWhenEmpty, bundle, kind, false);
    }

    // Shows a sprite or a text on an item, depending on what the item has; an image wins and the
    // text is then ignored. The result is 1 when the sprite is in place, 2 when the label has its
    // text, and 0 when nothing that was asked for could be applied.
    int32_t GameUi::SetItemVisual(Ref<UiItem> item, Ref<String> name, Ref<String> text, bool useDefaults, Ref<String> bundle, int32_t kind)
    {
        if (Object::op_Implicit(item->image))
        {
            if (String::IsNullOrEmpty(name))
            {
                if (!useDefaults)
                    return 0;
                if (Object::op_Implicit(item->defaultSprite))
                {
                    item->image->set_sprite(item->defaultSprite);
                    // The marker replaces the stored name, so a later request for the previously
                    // shown sprite is not mistaken for one already on display.
                    item->spriteName = Text(kDefaultSpriteMarker);
                    return 1;
                }
                name = item->defaultSpriteName;
            }
            // The same name and bundle as last time need no load. A null bundle and an empty one
            // compare as different, so switching between them loads again.
            if (String::op_Equality(name, item->spriteName) && String::op_Equality(bundle, item->spriteBundle))
                return 1;
            // The load is lower-cased (invariantly); the cache keeps the caller's name.
            if (!SetImageSprite(item->image, name.Get() != nullptr ? name->ToLowerInvariant() : name, useDefaults, bundle, kind))
                return 0;
            item->spriteName = name;
            item->spriteBundle = bundle;
            return 1;
        }
        if (!Object::op_Implicit(item->label))
            return 0;
        // A fixed text is left untouched but reported as 2, as though it had been set.
        if (item->textFixed)
            return 2;
        if (!String::IsNullOrEmpty(text))
        {
            item->label->set_text(text);
            return 2;
        }
        // The default text is put in, yet the result stays 0: the caller learns that no text of
        // its own was used.
        if (useDefaults)
            item->label->set_text(item->defaultText);
        return 0;
    }

    // [SECTION] Panel actions
    void GameUi::ApplyPanelAction(Ref<System::Collections::IEnumerable> filter, int32_t code, Ref<System::Object> argument)
    {
        // A closing panel leaves the list: walk what it held when the walk began.
        Ref<Array<Ref<PanelRecord>>> records = PanelRegistry::GetPanels()->ToArray();
        // Narrows the snapshot to the panels whose object name is in the filter; a null filter
        // means all of them. Records without a live view drop out here.
        if (filter.Get() != nullptr)
        {
            Ref<System::Collections::Generic::List<Ref<PanelRecord>>> named = New<System::Collections::Generic::List<Ref<PanelRecord>>>();
            for (int32_t i = 0; i < records->get_Length(); ++i)
            {
                Ref<PanelBase> panel = As<PanelBase>(records->at(i)->get_View());
                if (Object::op_Implicit(panel) && Object::op_Implicit(panel->get_gameObject()) &&
                    BaseFun::Contains<String>(panel->get_gameObject()->get_name(), filter))
                    named->Add(records->at(i));
            }
            records = named->ToArray();
        }
        ApplyPanelActionTo(records, code, argument);
    }

    void GameUi::ApplyPanelActionTo(Ref<Array<Ref<PanelRecord>>> records, int32_t code, Ref<System::Object> argument)
    {
        if (records.Get() == nullptr)
            return;
        // The try surrounds the whole loop, so a managed exception from one panel is logged and
        // ends the walk; the panels behind it are not handled.
        try
        {
            for (int32_t i = 0; i < records->get_Length(); ++i)
            {
                if (!PanelRegistry::GetPanels()->Contains(records->at(i)))
                    continue;  // closed meanwhile
                Ref<PanelBase> panel = As<PanelBase>(records->at(i)->get_View());
                if (!Object::op_Implicit(panel) || !Object::op_Implicit(panel->get_gameObject()))
                    continue;
                if (code == 2)
                {
                    // A box waits for its answer (its buttons or its countdown close it): the
                    // close that follows every message and web reply would take it away with
                    // the answer's receiver.
                    if (!Object::op_Implicit(panel->GetComponent<MessageBoxPanel>()))
                        panel->Close();
                }
                else if (code == 1)
                    panel->FollowUp(panel->SetState(true, argument), argument);
                else if (code == 0)
                    panel->SetState(false, argument);
            }
        }
        catch (const QuoraxExceptionWrapper& failure)
        {
            LevelLog::Error(String::Concat(QUORAX_STR("GameUi.ApplyPanelAction: "), failure.Exception()->get_Message()));
        }
    }

    // Uses code 2, so the panels are closed rather than merely hidden, and open message boxes
    // stay.
    void GameUi::HideAllPanels() { ApplyPanelAction(nullptr, 2, nullptr); }

    // [SECTION] Showing and layout
    bool GameUi::IsShown(Ref<Component> component, bool byScale, bool inHierarchy, bool byLayer)
    {
        // The tests must match the way SetShown hides things. A Canvas decides alone when byLayer
        // is set; without one the check falls through to the scale or the active flag. The
        // inHierarchy flag matters only for that last check.
        if (byLayer)
        {
            Ref<MorvaEngine::Canvas> layer = component->GetComponent<MorvaEngine::Canvas>();
            if (Object::op_Implicit(layer))
                return layer->get_enabled();
        }
        if (byScale)
            return component->get_transform()->get_localScale().x != 0.0f;
        Ref<GameObject> go = component->get_gameObject();
        return inHierarchy ? go->get_activeInHierarchy() : go->get_activeSelf();
    }

    // Switches an object by its Canvas, its scale or its active flag. With byLayer and a Canvas
    // only the Canvas changes and the object stays active.
    void GameUi::SetShown(Ref<GameObject> gameObject, bool shown, bool byScale, bool byLayer)
    {
        if (byLayer)
        {
            Ref<MorvaEngine::Canvas> layer = gameObject->GetComponent<MorvaEngine::Canvas>();
            if (Object::op_Implicit(layer))
            {
                layer->set_enabled(shown);
                return;
            }
        }
        // Hiding squeezes the width to 0. Showing writes a scale of (1, 1, 1), so an object with
        // any other scale of its own loses it.
        if (byScale)
            gameObject->get_transform()->set_localScale(MorvaEngine::Vector3(shown ? 1.0f : 0.0f, 1.0f, 1.0f));
        else
            gameObject->SetActive(shown);
    }

    // Turns a rectangle's offsets into anchors, so it keeps its place now and grows with its
    // parent later. In a 200 by 100 parent, a lower anchor of (0.5, 0.5) with offset (-50, -25)
    // becomes (0.25, 0.25). The parent's width and height must not be 0, as they are divisors.
    void GameUi::AnchorsToCorners(Ref<MorvaEngine::RectTransform> rect, Ref<MorvaEngine::RectTransform> parent)
    {
        if (parent.Get() == nullptr)
            parent = As<MorvaEngine::RectTransform>(rect->get_parent());
        if (!Object::op_Implicit(parent))
            return;
        const MorvaEngine::Rect area = parent->get_rect();
        const float w = area.get_width(), h = area.get_height();
        // Offsets and anchors are all read before the first write, so that no write can influence
        // a value still needed.
        const MorvaEngine::Vector2 offsetMin = rect->get_offsetMin(), offsetMax = rect->get_offsetMax();
        const MorvaEngine::Vector2 anchorMin = rect->get_anchorMin(), anchorMax = rect->get_anchorMax();
        rect->set_anchorMin(MorvaEngine::Vector2(anchorMin.x + offsetMin.x / w, anchorMin.y + offsetMin.y / h));
        rect->set_anchorMax(MorvaEngine::Vector2(anchorMax.x + offsetMax.x / w, anchorMax.y + offsetMax.y / h));
        // The anchors now contain the offsets; leaving the old offsets in place would count them
        // twice.
        rect->set_offsetMin(MorvaEngine::Vector2(0.0f, 0.0f));
        rect->set_offsetMax(MorvaEngine::Vector2(0.0f, 0.0f));
    }

    Ref<GameObject> GameUi::InstantiateUnder(Ref<GameObject> prefab, Ref<MorvaEngine::Transform> parent)
    {
        if (prefab.Get() == nullptr)
            return nullptr;
        Ref<GameObject> clone = Cast<GameObject>(Object::Instantiate(prefab));
        // The false keeps the clone's local placement instead of its world placement. The scale is
        // then forced to 1, whatever the prefab had.
        clone->get_transform()->SetParent(parent, false);
        clone->get_transform()->set_localScale(MorvaEngine::Vector3(1.0f, 1.0f, 1.0f));
        return clone;
    }

    // Makes the component's parent the UI root when there is none yet; otherwise moves the
    // component under the existing root and removes the emptied parent. A component without a
    // parent is left alone.
    void GameUi::AdoptPanelRoot(Ref<Component> component)
    {
        Ref<MorvaEngine::Transform> parent = component->get_transform()->get_parent();
        if (!Object::op_Implicit(parent))
            return;
        Ref<GameObject> wrapper = parent->get_gameObject();
        Ref<GameObject> root = PanelRegistry::UiRoot;
        const bool hasRoot = Object::op_Implicit(root);
        // In these modes the parent is taken whatever its name, its Canvas becomes the root layer,
        // and it is kept across scene loads.
        if (PanelRegistry::RootMode > 9)
        {
            if (!hasRoot)
            {
                PanelRegistry::UiRoot = wrapper;
                PanelRegistry::rootLayer = wrapper->GetComponent<MorvaEngine::Canvas>();
                Object::DontDestroyOnLoad(wrapper);
                return;
            }
            // Moved out before the wrapper is destroyed, since destroying a parent takes its
            // children with it.
            component->get_transform()->SetParent(root->get_transform(), false);
            Object::DestroyImmediate(wrapper);
            return;
        }
        // In the lower modes only a parent with the wrapper's name is touched; a component under
        // anything else stays where it is.
        if (!String::op_Equality(wrapper->get_name(), Text(kWrapperName)))
            return;
        if (!hasRoot)
        {
            PanelRegistry::UiRoot = wrapper;
            wrapper->set_name(Text(kUiRootName));
            return;
        }
        component->get_transform()->SetParent(root->get_transform(), false);
        component->get_transform()->set_localPosition(MorvaEngine::Vector3(0.0f, 0.0f, 0.0f));
        Object::DestroyImmediate(wrapper);
    }

    // Gives the object of whichever Canvas the engine's search returns, or null when there is
    // none; with several, callers should not count on a particular one.
    Ref<GameObject> GameUi::FindLayerObject()
    {
        Ref<MorvaEngine::Canvas> layer = Object::FindObjectOfType<MorvaEngine::Canvas>();
        return Object::op_Implicit(layer) ? layer->get_gameObject() : Ref<GameObject>();
    }

    void GameUi::SetRotationFrom(Ref<MorvaEngine::Transform> transform, float fx, float fy, float fz, float ux, float uy, float uz)
    {
        bool success = false;
        const MorvaEngine::Quaternion rotation =
            RotationUtil::SafeLookRotation(MorvaEngine::Vector3(fx, fy, fz), MorvaEngine::Vector3(ux, uy, uz), success);
        // Directions that give no usable rotation leave the transform as it was.
        if (success)
            transform->set_rotation(rotation);
    }

    // [SECTION] Small services
    Ref<String> GameUi::GetText(Ref<String> key)
    {
        // The table is asked twice, once for the log line and once for the result. Table 181 is
        // one of the startup tables that Init has loaded.
        MorvaEngine::Debug::Log(String::Concat(QUORAX_STR("GameUi.GetText "), key, QUORAX_STR(": "), DataTables::GetTextByName(181, 1, key)));
        return DataTables::GetTextByName(181, 1, key);
    }

    // The key is name and suffix joined without a separator, so the joined text must be unique:
    // "ab" with "c" and "a" with "bc" share one key.
    void GameUi::RegisterByKey(Ref<KeyedRecord> record) { PanelRegistry::SetKeyed(String::Concat(record->name, record->suffix), record); }

    void GameUi::LoadBundleScene(Ref<String> name, Ref<String> option, int32_t kind)
    {
        // Cleared before the name is resolved, so that no bundle from an earlier load is still
        // set.
        AssetLoader::currentBundle = nullptr;
        AssetLoader::ResolveName(name, kind);
        // The option travels inside the scene's name: "Town" with "night" becomes "Town|night",
        // and an empty option leaves "Town".
        const Ref<String> scene = String::IsNullOrEmpty(option) ? name : String::Concat(name, QUORAX_STR("|"), option);
        BundleManager::LoadScene(scene, String::Empty(), nullptr);
    }

    // Null comes back when no hub is current, so a caller cannot tell that case from a hub that
    // answered null.
    Ref<System::Object> GameUi::ForwardToHub(Ref<System::Object> argument)
    {
        Ref<UiEventHub> hub = UiEventHub::Current;
        return hub.Get() != nullptr ? hub->Forward(argument) : nullptr;
    }

    // An object without a receiver is passed over silently.
    void GameUi::SendToReceiver(Ref<GameObject> gameObject, Ref<System::Object> argument)
    {
        Ref<MessageReceiver> receiver = gameObject->GetComponent<MessageReceiver>();
        if (Object::op_Implicit(receiver))
            receiver->OnMessage(argument);
    }

    // [SECTION] The UI export and the tree walk's commands
    void GameUi::ExportUiTree(Ref<Component> root)
    {
        // Called for its effect: the registry has its host before the tree is walked.
        get_Instance();
        Ref<GameObject> rootObject = root->get_gameObject();
        const Ref<String> folder = System::IO::Path::Combine(MorvaEngine::Application::get_persistentDataPath(),
                                                            String::Concat(Text(kExportFolder), rootObject->get_name()->Substring(6)));
        System::IO::Directory::CreateDirectory(folder);
        // Cleared once, ahead of the loop, and Dump only appends; each file therefore starts with
        // the text of the passes before it.
        dumpText = String::Empty();
        for (int32_t i = 0; i < 4; ++i)
        {
            // The layout VisitObject expects: the command's name first, its argument second, here
            // the boxed mode.
            Ref<Array<Ref<System::Object>>> command = Array<Ref<System::Object>>::New(2);
            command->at(0) = Text(kDumpCommand);
            command->at(1) = Box(kExportModes[i]);
            Ref<System::Object> found;
            bool stop = false;
            PanelRegistry::VisitTree(rootObject, found, stop, true, command);
            System::IO::File::WriteAllText(System::IO::Path::Combine(folder, Text(kExportFiles[i])), dumpText);
        }
    }

    void GameUi::Dump(Ref<GameObject> gameObject, int32_t mode)
    {
        Ref<ScreenLoader> screen = gameObject->GetComponent<ScreenLoader>();
        if (!Object::op_Implicit(screen))
            return;
        // Stays null unless the mode's field has content, so objects with nothing to report add no
        // line. With mode 1 and the screen name "Shop" the addition is " screen [Shop]".
        Ref<String> fields;
        if (mode == 0 && HasNames(screen->openNames))
            fields = String::Concat(QUORAX_STR(" opens ["), Joined(screen->openNames), QUORAX_STR("]"));
        else if (mode == 1 && !String::IsNullOrEmpty(screen->screenName))
            fields = String::Concat(QUORAX_STR(" screen ["), screen->screenName, QUORAX_STR("]"));
        else if (mode == 2 && (!String::IsNullOrEmpty(screen->followUpName) || !String::IsNullOrEmpty(screen->caption)))
            fields = String::Concat(QUORAX_STR(" texts ["), Quoted(screen->followUpName), QUORAX_STR(" "),
                                    String::Concat(Quoted(screen->caption), QUORAX_STR("]")));
        else if (mode == 3 && HasNames(screen->closeNames))
            fields = String::Concat(QUORAX_STR(" closes ["), Joined(screen->closeNames), QUORAX_STR("]"));
        if (fields.Get() != nullptr)
            dumpText = String::Concat(dumpText, GetPath(gameObject), fields, Text(kDumpSeparator));
    }

    // Carries out one command on one object of the walk. A match is reported through found, and
    // stop asks for the walk to end there. The dump, path and find commands come first because
    // they also handle objects without a ScreenLoader; the rest need one.
    void GameUi::VisitObject(Ref<GameObject> gameObject, Ref<System::Object>& found, bool& stop, ObjectArray arguments)
    {
        const Ref<String> command = As<String>(arguments->at(0));
        if (String::op_Equality(command, Text(kDumpCommand)))
        {
            Dump(gameObject, Unbox<int32_t>(arguments->at(1)));
            return;
        }
        if (String::op_Equality(command, Text(kMatchPathCommand)))
        {
            if (String::op_Equality(GetPath(gameObject), As<String>(arguments->at(1))))
            {
                found = gameObject;
                stop = true;
            }
            return;
        }
        if (String::op_Equality(command, Text(kFindCommand)))
        {
            // A component reference that is no longer live marks the object as broken. Such an
            // object is logged and counts as a hit even if its name differs, so the walk stops at
            // the first one.
            bool broken = false;
            Ref<Array<Ref<Component>>> components = gameObject->GetComponents(TypeOf<Component>());
            for (int32_t i = 0; i < components->get_Length(); ++i)
                broken = broken || !Object::op_Implicit(components->at(i));
            if (broken)
                LevelLog::Error(String::Concat(QUORAX_STR("GameUi: a component is missing on "), GetPath(gameObject)));
            if (broken || String::op_Equality(gameObject->get_name(), Text(kFindName)))
            {
                found = gameObject;
                stop = true;
            }
            return;
        }
        Ref<ScreenLoader> screen = gameObject->GetComponent<ScreenLoader>();
        if (!Object::op_Implicit(screen))
            return;
        if (String::op_Equality(command, Text(kSetTextCommand)))
        {
            // Only marked screens take the new caption; the clear command below removes the mark.
            if (screen->marked)
                screen->caption = As<String>(arguments->at(1));
        }
        else if (String::op_Equality(command, Text(kClearMarkCommand)))
            screen->marked = false;
        else if (String::op_Equality(command, Text(kMatchListCommand)))
        {
            // The lists are compared as text joined with commas, so order matters: "a,b" does not
            // match "b,a". A difference is logged and the walk goes on.
            if (String::op_Equality(Joined(screen->openNames), As<String>(arguments->at(1))))
            {
                found = gameObject;
                stop = true;
            }
            else
                LevelLog::Error(String::Concat(QUORAX_STR("GameUi: the list differs at "), GetPath(gameObject)));
        }
    }

    // [SECTION] Component helpers
    Ref<Component> GameUi::GetOrAddComponentByTypeName(Ref<GameObject> gameObject, Ref<String> typeName)
    {
        if (String::IsNullOrEmpty(typeName))
            return nullptr;
        // The game's own classes are asked first, and the general type lookup only when they give
        // nothing. A name unknown to both yields null and adds nothing.
        Ref<System::Type> type = GameTypeOf(typeName);
        if (type.Get() == nullptr)
            type = System::Type::GetType(typeName);
        if (type.Get() == nullptr)
            return nullptr;
        Ref<Array<Ref<Component>>> found = gameObject->GetComponents(type);
        // Several matches are logged but not treated as a failure: the first is returned and none
        // is added.
        if (found->get_Length() > 1)
            LevelLog::Error(String::Concat(QUORAX_STR("GameUi.GetOrAddComponentByTypeName: more than one component of type "), typeName));
        if (found->get_Length() > 0)
            return found->at(0);
        return gameObject->AddComponent(type);
    }

    void GameUi::NotifyChildren(Ref<GameObject> gameObject)
    {
        // The array is fetched before the first Refresh, so components that a Refresh adds are not
        // visited in this call.
        Ref<Array<Ref<RefreshableComponent>>> views = gameObject->GetComponentsInChildren<RefreshableComponent>();
        for (int32_t i = 0; i < views->get_Length(); ++i)
            views->at(i)->Refresh();
    }
}

// OpenBox and Dump are not listed: they are reached through the ShowMessageBox methods and
// VisitObject.
QUORAX_REGISTER(game::GameUi, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(Init);
    QUORAX_METHOD(SetComponentShown);
    QUORAX_METHOD(SetObjectShown);
    QUORAX_METHOD(VisitObject);
    QUORAX_METHOD(OnPanelOpened);
    QUORAX_METHOD(LoadPanel);
    QUORAX_METHOD(ShowMessageBox);
    QUORAX_METHOD(ShowMessageBoxFor);
    QUORAX_METHOD(FillMessageBox);
    QUORAX_METHOD(SetImageSprite);
    QUORAX_METHOD(SetRendererSprite);
    QUORAX_METHOD(SetItemVisual);
    QUORAX_METHOD(ApplyPanelAction);
    QUORAX_METHOD(ApplyPanelActionTo);
    QUORAX_METHOD(HideAllPanels);
    QUORAX_METHOD(IsShown);
    QUORAX_METHOD(SetShown);
    QUORAX_METHOD(AnchorsToCorners);
    QUORAX_METHOD(InstantiateUnder);
    QUORAX_METHOD(AdoptPanelRoot);
    QUORAX_METHOD(FindLayerObject);
    QUORAX_METHOD(SetRotationFrom);
    QUORAX_METHOD(GetText);
    QUORAX_METHOD(RegisterByKey);
    QUORAX_METHOD(LoadBundleScene);
    QUORAX_METHOD(ForwardToHub);
    QUORAX_METHOD(SendToReceiver);
    QUORAX_METHOD(ExportUiTree);
    QUORAX_METHOD(GetOrAddComponentByTypeName);
    QUORAX_METHOD(NotifyChildren);
    QUORAX_FIELD(Instance);
    QUORAX_FIELD(dumpText);
    QUORAX_FIELD(sendSecondPositionText);
}
