/*
 * Opens, binds, shows and closes UI panels, loading one at a time. Open turns a request text into
 * a PanelRecord and lists it, LoadNext asks the host to load its scene, and the arriving view
 * comes back through AttachView, which binds it to the waiting record and starts the next load.
 * Panel actions enter through Execute and Perform, which spawn batches of panels, switch groups of
 * a view on or off, or close them. The panel list, the current depth and the group table are
 * static and shared by these paths, so Host must be set before the first Open.
 */
#include "Game/Common/PanelRegistry.h"
#include "Game/Common/GameText.h"

#include <thread>

#include "Game/Common/PanelView.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/PanelBase.h"
#include "Game/Common/PanelTexts.h"
#include "Game/Common/ScreenLoader.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Core/Screen.h"
#include "Managed/Api/Input/Input.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Scenes/SceneManager.h"
#include "Managed/Api/UI/Canvas.h"
#include "Managed/UI/EventSystems/EventSystem.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game
{
    using System::String;
    using MorvaEngine::GameObject;
    using MorvaEngine::Object;
    using MorvaEngine::RectTransform;
    using MorvaEngine::Vector2;
    using MorvaEngine::Vector3;

    namespace
    {
        Ref<String> Num(int32_t value) { return System::ToString(value); }

        // The engine's own conversion to bool, not a null test of the reference. Use it for views,
        // displays, actions and game objects, and Get() for plain records and tables.
        bool Alive(const Ref<Object>& object) { return Object::op_Implicit(object); }

        // A view under another view is that screen's own part (a sub-panel of its scene or
        // prefab), shown and hidden by it; the registry neither binds nor destroys it.
        bool InsideAnotherView(const Ref<PanelView>& view)
        {
            // The walk begins at the parent, so the view itself does not count as its own
            // container.
            for (Ref<MorvaEngine::Transform> t = view->get_transform()->get_parent(); Alive(t); t = t->get_parent())
                if (Alive(t->GetComponent<PanelView>()))
                    return true;
            return false;
        }

        // The registry belongs to the main thread: the first caller is taken as it.
        void AssertMainThread()
        {
#ifndef NDEBUG
            // Set once, by whichever thread makes the first call, and kept for the life of the
            // process. With NDEBUG defined the whole check is compiled out, so nothing may depend
            // on it in such a build.
            static const std::thread::id owner = std::this_thread::get_id();
            if (std::this_thread::get_id() != owner)
            {
                fprintf(stderr, "PanelRegistry used off the main thread\n");
                abort();
            }
#endif
        }

        Ref<String> JoinRegistryText(std::initializer_list<Ref<String>> parts)
        {
            // String.Concat treats a null part as empty text. DumpState relies on this when a
            // record has no Tag yet.
            Ref<Array<Ref<String>>> array = Array<Ref<String>>::New((int32_t)parts.size());
            int32_t i = 0;
            for (const Ref<String>& part : parts)
                array->at(i++) = part;
            return String::Concat(array);
        }
    }

    // [SECTION] PanelRecord
    PanelRecord::PanelRecord(Ref<String> request)
    {
        first = nullptr;
        second = nullptr;
        // Part 0 is the name Find looks for, part 1 the scene to load and part 2 the layout text.
        // With fewer than three parts the default layout stands in, so the request "Shop*Shop"
        // gets part 0 and part 1 both "Shop" and the default layout.
        parts = request->Split(panel_texts::kRequestSeparator);
        Layout = ParseLayout(parts->get_Length() >= 3 ? parts->at(2) : Text(panel_texts::kDefaultLayout));
        if (PanelRegistry::DebugLevel() >= 1)
            LevelLog::Warning(String::Concat(Text(panel_texts::kLogOpen), GetPart0()));
    }

    // Turns layout text into entries of group index, x, y and placement. Fields 2, 10, 20 give
    // group 2 at (10, 20) with placement 1, and a fourth field replaces that 1. An entry with a
    // single field names only its group and leaves the other values as the new array holds them.
    Ref<Array<LayoutEntry>> PanelRecord::ParseLayout(Ref<String> text)
    {
        // Empty entries are dropped, so empty text gives an array of length zero and a trailing
        // separator adds nothing.
        Ref<Array<Ref<String>>> entries = text->Split(panel_texts::kEntrySeparator, System::StringSplitOptions::RemoveEmptyEntries);
        Ref<Array<LayoutEntry>> layout = Array<LayoutEntry>::New(entries->get_Length());
        for (int32_t i = 0; i < entries->get_Length(); ++i)
        {
            Ref<Array<Ref<String>>> fields = entries->at(i)->Split(panel_texts::kFieldSeparator);
            LayoutEntry& entry = layout->at(i);
            entry.GroupIndex = System::Parse<int32_t>(fields->at(0));
            if (fields->get_Length() == 1)
                continue;
            // Two fields read a y that is not there.
            entry.X = System::Parse<float>(fields->at(1));
            entry.Y = System::Parse<float>(fields->at(2));
            entry.Placement = fields->get_Length() >= 4 ? System::Parse<int32_t>(fields->at(3)) : 1;
            LevelLog::Error(JoinRegistryText({ Text(panel_texts::kLogLayoutX), System::ToString(entry.X), Text(panel_texts::kLogLayoutY), System::ToString(entry.Y) }));
        }
        return layout;
    }

    // The view and the display are kept in the untyped slots first and second. As gives null for
    // an empty slot or an object of another type, and a view that is not null may still have been
    // destroyed, so callers test it with Alive.
    Ref<PanelView> PanelRecord::get_View() { return As<PanelView>(first); }

    void PanelRecord::set_View(Ref<PanelView> view) { first = view; }

    Ref<MorvaEngine::Behaviour> PanelRecord::get_Display() { return As<MorvaEngine::Behaviour>(second); }

    void PanelRecord::set_Display(Ref<MorvaEngine::Behaviour> display) { second = display; }

    // [SECTION] The host's defaults
    void PanelRegistry::SetObjectShown(Ref<GameObject>, bool) {}
    void PanelRegistry::VisitObject(Ref<GameObject>, Ref<System::Object>&, bool&, ObjectArray) {}
    void PanelRegistry::OnPanelOpened(Ref<PanelView>) {}
    void PanelRegistry::OnPanelPayload(Ref<PanelView>) {}
    // While a host keeps this empty body no view ever arrives from a load: the record stays in
    // state 1 and LoadNext starts nothing behind it until AttachView binds it or AbandonLoad
    // removes it.
    void PanelRegistry::LoadPanel(StringRef, Ref<LoadResult>, int32_t) {}
    void PanelRegistry::OnActionSpawned(Ref<PanelAction>) {}
    void PanelRegistry::OnGroupSwitched(Ref<PanelAction>, Ref<PanelAction>) {}

    // [SECTION] Tables
    Ref<PanelRegistry::RecordList> PanelRegistry::GetPanels()
    {
        // The list is made on first use and again after ResetForTests has cleared it, as are the
        // two tables below. Go through these getters, since the static itself can be null.
        if (Panels.Get() == nullptr)
            Panels = New<RecordList>();
        return Panels;
    }

    Ref<PanelRegistry::ActionTable> PanelRegistry::GetGroupCurrent()
    {
        if (GroupCurrent.Get() == nullptr)
            GroupCurrent = New<ActionTable>();
        return GroupCurrent;
    }

    Ref<PanelRegistry::KeyedTable> PanelRegistry::Keyed()
    {
        if (keyedTable.Get() == nullptr)
            keyedTable = New<KeyedTable>();
        return keyedTable;
    }

    // Clears the tables, the host and both callbacks. UiRoot, RootCanvas and the shared opening
    // arguments keep their values. Depth restarts at 0 here, whereas closing the last panel can
    // leave it at -1 through TopDepth.
    void PanelRegistry::ResetForTests()
    {
        Panels = nullptr;
        GroupCurrent = nullptr;
        keyedTable = nullptr;
        Host = nullptr;
        OpenListener = nullptr;
        ActionObserver = nullptr;
        Depth = 0;
        s_StallLogged = false;
    }

    // Takes one reference to the host and throws NullReferenceException when none is set, so
    // callers can use the result without a test of their own.
    Ref<PanelRegistry> PanelRegistry::RequireHost()
    {
        Ref<PanelRegistry> host = Host;
        if (host.Get() == nullptr)
            Throw(New<System::NullReferenceException>());
        return host;
    }

    int32_t PanelRegistry::DebugLevel() { return BaseFun::sharedLogLevel; }

    // [SECTION] Opening and loading
    Ref<PanelRecord> PanelRegistry::Open(StringRef request)
    {
        AssertMainThread();
        // The listener hears each request before it is parsed, including those that end up opening
        // nothing.
        if (Ref<System::Action<StringRef>> listener = OpenListener)
            listener->Invoke(request);
        Ref<PanelRecord> record = New<PanelRecord>(request);
        if (String::IsNullOrEmpty(record->GetPart1()))
            return nullptr;
        // The lookup comes before the new record is listed, so it can find only an older one. An
        // older panel that is not kept, or is still loading, does not stop the new one: both are
        // then listed under the same name.
        Ref<PanelRecord> existing = Find(record->GetPart0());
        if (existing.Get() != nullptr)
        {
            Ref<PanelView> view = existing->get_View();
            if (Alive(view) && view->KeepMode == 1)
            {
                // Reverses what Close did to a kept panel, by the same choice: the display is
                // enabled if there is one, otherwise the scale goes back from 0 to 1. The existing
                // record stays in use, and neither the layout nor the host's opening calls run
                // again.
                Ref<MorvaEngine::Behaviour> display = existing->get_Display();
                if (Alive(display))
                    display->set_enabled(true);
                else
                    view->get_transform()->set_localScale(Vector3(1.0f, 1.0f, 1.0f));
                return nullptr;
            }
        }
        GetPanels()->Add(record);
        LoadNext();
        return record;
    }

    // Works through the list as a queue. State 0 waits, 1 is loading and 2 is bound. The first
    // record that is not bound decides: if it is loading, nothing else starts, and if it is
    // waiting, it is loaded. With states 2, 1, 0 the third record therefore waits until the second
    // is bound or removed.
    void PanelRegistry::LoadNext()
    {
        Ref<RecordList> panels = GetPanels();
        for (int32_t i = 0; i < panels->get_Count(); ++i)
        {
            Ref<PanelRecord> record = panels->get_Item(i);
            if (record->State == 2)
                continue;
            if (record->State == 1)
                return;
            // The record loads before the host is asked, so a host that binds at once finds it.
            record->State = 1;
            StringRef scene = record->GetPart1();
            // The scene name alone picks the load mode: a name that begins with the load prefix
            // asks for the bundle mode, any other for the plain one.
            const int32_t mode = scene->StartsWith(Text(panel_texts::kLoadModePrefix)) ? kLoadModeBundle : kLoadModePlain;
            RequireHost()->LoadPanel(scene, New<LoadResult>(), mode);
            return;
        }
    }

    // Entry point for a view that has just come alive. It pairs the view with the record being
    // loaded by comparing the game object's name with part 1, the scene name, and not with part 0.
    // An object whose name differs from its scene is therefore not recognised.
    void PanelRegistry::AttachView(Ref<PanelView> view)
    {
        AssertMainThread();
        // A destroyed view, one that already has a record and one that sits under another view are
        // left alone, and the queue does not move for them.
        if (!Alive(view) || view->Record.Get() != nullptr || InsideAnotherView(view))
            return;
        try
        {
            StringRef name = view->get_gameObject()->get_name();
            Ref<PanelRecord> loading;
            Ref<RecordList> panels = GetPanels();
            for (int32_t i = 0; i < panels->get_Count() && loading.Get() == nullptr; ++i)
            {
                Ref<PanelRecord> record = panels->get_Item(i);
                if (record->State == 1 && String::op_Equality(record->GetPart1(), name))
                    loading = record;
            }
            if (loading.Get() == nullptr)
            {
                // Nobody is waiting for this view, so its object is destroyed and the scene of
                // that name unloaded. The queue still gets its LoadNext below.
                LevelLog::Error(String::Concat(Text(panel_texts::kLogNoLoading), name));
                Object::Destroy(view->get_gameObject());
                UnloadScene(name);
            }
            else
            {
                // Binding happens only while the mode text begins with 'f'. For any other text, or
                // an empty one, the view stays unbound and a single error is logged, with no
                // repeat until ResetForTests.
                StringRef mode = BaseFun::ModeText();
                if (!String::IsNullOrEmpty(mode) && mode->get_Chars(0) == u'f')
                    Bind(view, loading);
                else if (!s_StallLogged)
                {
                    // Kept: the record stays loading and holds back every later load.
                    s_StallLogged = true;
                    LevelLog::Error(String::Concat(Text(panel_texts::kLogModeStall), name));
                }
            }
        }
        catch (const QuoraxExceptionWrapper&)
        {
            // The next load is started before the exception goes on, so a failing host call or
            // screen hook during Bind does not hold up the panels behind it.
            LoadNext();
            throw;
        }
        LoadNext();
    }

    // Ties view and record together, tells the host, hands over the opening arguments and sets up
    // the layout. The order matters: the host's calls and the screen's hooks may look at the
    // record, its view and its depth, so these are filled in first.
    void PanelRegistry::Bind(Ref<PanelView> view, Ref<PanelRecord> record)
    {
        if (DebugLevel() >= 1)
            LevelLog::Info(String::Concat(Text(panel_texts::kLogBinding), record->GetPart0()));
        view->Record = record;
        // Marked as bound before anything that can throw, so that LoadNext passes over this record
        // even when a later step of the binding fails.
        record->State = 2;
        // Only a panel whose request asks for it raises the depth; the others share the current
        // one. From Depth 0, panel A that raises it gets 1, B that does not also gets 1, and C
        // that raises it gets 2. A and B count as on top until C is closed.
        if (record->Part4Matches())
            Depth = CheckedAdd(Depth, 1);
        record->Depth = Depth;
        if (DebugLevel() >= 1)
            LevelLog::Info(JoinRegistryText({ Text(panel_texts::kLogBound), record->GetPart1(), Text(" "), record->GetPart0(), Text(panel_texts::kLogDepth), Num(Depth) }));
        record->set_View(view);
        record->set_Display(view->GetComponent<MorvaEngine::Canvas>());
        Ref<PanelRegistry> host = RequireHost();
        host->OnPanelOpened(view);
        // A payload is present here if SendCall reached the record while it was still waiting or
        // loading.
        if (record->Payload.Get() != nullptr)
            host->OnPanelPayload(view);
        Ref<UiHandlerBase> screen = view->Screen;
        if (Alive(screen))
        {
            // Copied before ShowLayout, because OnFirstShow and OnShow run inside it and can read
            // these values. The shared slots are not cleared, so later panels receive the same
            // arguments until SetOpenArguments runs again.
            screen->OpenArg1 = UiHandlerBase::sharedRefs[0];
            screen->OpenArg2 = UiHandlerBase::sharedRefs[1];
            screen->OpenArg3 = UiHandlerBase::sharedRefs[2];
            screen->OpenArg4 = UiHandlerBase::sharedRefs[3];
        }
        // The first call only resets: each group is marked off and its objects hidden. The layout
        // is then shown here only if the request asks for it; otherwise the panel stays hidden
        // until ShowLayout or an action shows it.
        ApplyLayout(view, record->Layout, false, true);
        if (record->Part3Matches())
            ShowLayout(record, true);
    }

    // Stores the arguments that Bind gives to the next screens. The last two change places: d goes
    // to slot 2 and reaches the screen as OpenArg3, and c goes to slot 3 and arrives as OpenArg4.
    void PanelRegistry::SetOpenArguments(Ref<System::Object> a, Ref<System::Object> b, Ref<System::Object> c, Ref<System::Object> d)
    {
        UiHandlerBase::sharedRefs[0] = a;
        UiHandlerBase::sharedRefs[1] = b;
        UiHandlerBase::sharedRefs[2] = d;
        UiHandlerBase::sharedRefs[3] = c;
    }

    // [SECTION] Closing
    void PanelRegistry::Close(Ref<PanelRecord> record, int32_t index)
    {
        AssertMainThread();
        const int32_t depth = record->Depth;
        Ref<PanelView> view = record->get_View();
        // A kept panel is only made invisible. Its record stays listed and bound, its scene stays
        // loaded and Depth does not change, so Open can bring it back at once.
        if (Alive(view) && view->KeepMode == 1)
        {
            Ref<MorvaEngine::Behaviour> display = record->get_Display();
            if (Alive(display))
                display->set_enabled(false);
            else
                view->get_transform()->set_localScale(Vector3(0.0f, 0.0f, 0.0f));
            return;
        }
        // Remove does nothing for a record that is no longer listed, but the scene unload below
        // still runs for it.
        if (index == -1)
            GetPanels()->Remove(record);
        else
            GetPanels()->RemoveAt(index);
        if (Alive(view))
        {
            if (DebugLevel() >= 1)
                LevelLog::Info(String::Concat(record->GetPart0(), Text(panel_texts::kLogClosed)));
            Object::Destroy(view->get_gameObject());
        }
        UnloadScene(record->GetPart1());
        // Only closing a panel at the current depth can lower it. With depths 1, 1 and 2, closing
        // the 2 gives TopDepth 1, while closing one of the 1s leaves Depth at 2. The record must
        // already be off the list here, or its own depth would be counted.
        if (depth == Depth)
            Depth = TopDepth();
        BundleManager::UnloadUnused(false);
    }

    // For a load that will not arrive: drops the loading record of that scene so that it no longer
    // blocks the queue. It starts no load itself; waiting records move on with the next LoadNext,
    // from Open or AttachView.
    void PanelRegistry::AbandonLoad(StringRef sceneName)
    {
        Ref<RecordList> panels = GetPanels();
        for (int32_t i = panels->get_Count() - 1; i >= 0; --i)
        {
            Ref<PanelRecord> record = panels->get_Item(i);
            if (record->State == 1 && String::op_Equality(record->GetPart1(), sceneName))
            {
                Close(record, i);
                LevelLog::Error(String::Concat(Text(panel_texts::kLogAbandoned), sceneName));
                return;
            }
        }
    }

    // Null stands for nothing to close. The records are searched for one by one with -1, because
    // positions in this array are not positions in the panel list.
    void PanelRegistry::CloseAll(Ref<Array<Ref<PanelRecord>>> records)
    {
        if (records.Get() == nullptr)
            return;
        for (int32_t i = 0; i < records->get_Length(); ++i)
            Close(records->at(i), -1);
    }

    void PanelRegistry::UnloadScene(StringRef sceneName)
    {
        // Older engines take the single unload call of Application; from kModernUnloadVersion on,
        // the SceneManager is used.
        if (BaseFun::GetEngineVersion() < kModernUnloadVersion)
        {
            MorvaEngine::Application::UnloadScene(sceneName);
            return;
        }
        StringRef names[3] = { sceneName, String::Concat(Text(panel_texts::kUnloadPrefixA), sceneName),
                               String::Concat(Text(panel_texts::kUnloadPrefixB), sceneName) };
        // All three names are tried, also after one has worked, and each has its own try so that a
        // name that throws does not keep the next from its turn.
        for (StringRef& name : names)
        {
            try
            {
                MorvaEngine::SceneManagement::SceneManager::UnloadScene(name);
            }
            catch (const QuoraxExceptionWrapper&)
            {
                // A scene loaded under another of its names.
            }
        }
    }

    // [SECTION] Queries
    Ref<PanelRecord> PanelRegistry::Find(StringRef name)
    {
        Ref<RecordList> panels = GetPanels();
        for (int32_t i = 0; i < panels->get_Count(); ++i)
        {
            if (String::op_Equality(panels->get_Item(i)->GetPart0(), name))
                return panels->get_Item(i);
        }
        return nullptr;
    }

    // The highest depth among the listed records, including those not bound yet, or -1 for an
    // empty list.
    int32_t PanelRegistry::TopDepth()
    {
        Ref<RecordList> panels = GetPanels();
        int32_t top = -1;
        for (int32_t i = 0; i < panels->get_Count(); ++i)
        {
            if (i == 0 || panels->get_Item(i)->Depth > top)
                top = panels->get_Item(i)->Depth;
        }
        return top;
    }

    // The action's view must be bound, as its Record is read without a test. The comparison is "at
    // least", so all panels sharing the current depth are on top together.
    bool PanelRegistry::IsOnTop(Ref<PanelAction> action) { return action->View->Record->Depth >= Depth; }

    bool PanelRegistry::IsOnTop(Ref<UiItem> item)
    {
        const Ref<PanelBase> panel = item->ownerPanel;
        if (!Alive(panel))
            return false;
        // A panel without a record counts as depth 0, so its items are on top only while Depth is
        // 0 or lower.
        return (panel->Record.Get() != nullptr ? panel->Record->Depth : 0) >= Depth;
    }

    void PanelRegistry::DumpState(StringRef caption)
    {
        if (DebugLevel() < 1)
            return;
        Ref<RecordList> panels = GetPanels();
        LevelLog::Info(JoinRegistryText({ Text(panel_texts::kLogDumpHeader), caption, Text(panel_texts::kLogDumpRecords), Num(panels->get_Count()),
                              Text(panel_texts::kLogDepth), Num(Depth) }));
        for (int32_t i = 0; i < panels->get_Count(); ++i)
        {
            Ref<PanelRecord> record = panels->get_Item(i);
            StringRef text = String::Empty();
            for (int32_t p = 0; record->parts.Get() != nullptr && p < record->parts->get_Length(); ++p)
                text = JoinRegistryText({ text, record->parts->at(p), Text(panel_texts::kLogDumpPart) });
            LevelLog::Info(JoinRegistryText({ text, Text(panel_texts::kLogDumpState), Num(record->State), Text(panel_texts::kLogDepth), Num(record->Depth),
                                  Text(panel_texts::kLogDumpTag), record->Tag }));
        }
    }

    // [SECTION] Layouts
    void PanelRegistry::ShowLayout(Ref<PanelRecord> record, bool on) { ApplyLayout(record->get_View(), record->Layout, on, false); }

    // Three jobs in one: with reset it hides every group and ignores the entries; with on it
    // places and shows the groups named by the entries and then runs the screen's hooks; with on
    // false it hides just those groups. Groups that are not named keep their state, and each
    // GroupIndex must exist in the view's Groups.
    void PanelRegistry::ApplyLayout(Ref<PanelView> view, Ref<Array<LayoutEntry>> entries, bool on, bool reset)
    {
        if (!Alive(view))
            return;
        Ref<Array<Ref<PanelViewGroup>>> groups = view->Groups;
        if (reset)
        {
            view->Shown = false;
            for (int32_t g = 0; groups.Get() != nullptr && g < groups->get_Length(); ++g)
            {
                Ref<PanelViewGroup> group = groups->at(g);
                group->On = false;
                for (int32_t o = 0; group->Objects.Get() != nullptr && o < group->Objects->get_Length(); ++o)
                {
                    if (Alive(group->Objects->at(o)))
                        RequireHost()->SetObjectShown(group->Objects->at(o), false);
                }
            }
            return;
        }
        // Shown follows the latest call alone: switching off one group makes it false even if
        // another group is still on.
        view->Shown = on;
        for (int32_t e = 0; e < entries->get_Length(); ++e)
        {
            const LayoutEntry entry = entries->at(e);
            Ref<PanelViewGroup> group = groups->at(entry.GroupIndex);
            group->On = on;
            float x = 0.0f, y = 0.0f;
            if (on)
            {
                // With the placement switch on, placement 1 is shifted left by the screen width: X
                // 2000 on a screen 1920 wide gives 80. Placement 2 keeps its X, and with the
                // switch off every placement does.
                if (!BundleManager::PlacementSwitch || entry.Placement == 2)
                    x = entry.X, y = entry.Y;
                else if (entry.Placement == 1)
                    x = entry.X - (float)MorvaEngine::Screen::get_width(), y = entry.Y;
            }
            Ref<Array<Ref<GameObject>>> objects = group->Objects;
            for (int32_t o = 0; objects.Get() != nullptr && o < objects->get_Length(); ++o)
            {
                Ref<GameObject> object = objects->at(o);
                if (!Alive(object))
                    continue;
                Ref<RectTransform> rect = As<RectTransform>(object->get_transform());
                if (on && rect.Get() != nullptr && (entry.Placement == 1 || entry.Placement == 2))
                {
                    // Placement 2 moves the object relative to where it is, so it adds up: from x
                    // 50 with X 100, the first show gives 150 and a second one 250. Placement 1
                    // sets the position outright and can be repeated without drift.
                    if (entry.Placement == 2)
                    {
                        const Vector2 current = rect->get_anchoredPosition();
                        rect->set_anchoredPosition(Vector2(current.x + x, current.y + y));
                    }
                    else
                        rect->set_anchoredPosition(Vector2(x, y));
                    LevelLog::Error(String::Concat(Text(panel_texts::kLogPlaced), System::ToString(x)));
                }
                RequireHost()->SetObjectShown(object, on);
            }
        }
        // Hiding stops here: no hook runs for it, and the view's own position and scale stay as
        // they are.
        if (!on)
            return;
        Ref<UiHandlerBase> screen = view->Screen;
        if (Alive(screen))
        {
            // OnFirstShow runs once per screen and before its first OnShow. The flag is set ahead
            // of the call, so a layout shown from inside OnFirstShow does not start it a second
            // time.
            if (!screen->Started)
            {
                screen->Started = true;
                screen->OnFirstShow();
            }
            screen->OnShow();
        }
        if (Ref<RectTransform> rect = As<RectTransform>(view->get_transform()); rect.Get() != nullptr)
            rect->set_anchoredPosition(Vector2(0.0f, 0.0f));
        // Besides normalising a fresh view, this undoes the zero scale that Close gives a kept
        // panel without a display.
        view->get_transform()->set_localScale(Vector3(1.0f, 1.0f, 1.0f));
    }

    // [SECTION] Actions
    void PanelRegistry::Execute(Ref<PanelAction> action)
    {
        if (action->Kind < 0)
            return;
        Perform(action);
        DumpState(JoinRegistryText({ Text(panel_texts::kLogExecuted), Num(action->Kind), Text(panel_texts::kLogStates), action->States, Text(panel_texts::kLogSpawnList),
                         action->SpawnList }));
    }

    // Runs an action as if it were a close, by lending it that Kind for the call. The old Kind is
    // put back after an exception too; otherwise the action would stay a close for good. Alive is
    // tested first because closing may destroy the action's own object.
    void PanelRegistry::ExecuteAsClose(Ref<PanelAction> action)
    {
        const int32_t kind = action->Kind;
        action->Kind = PanelAction::kClose;
        try
        {
            Execute(action);
        }
        catch (const QuoraxExceptionWrapper&)
        {
            if (Alive(action))
                action->Kind = kind;
            throw;
        }
        if (Alive(action))
            action->Kind = kind;
    }

    // Tells whether a state action's groups belong to what its visible panel displays. Every group
    // in States must occur in the record's layout: states 1, 2 against layout 1, 2, 3 is a match,
    // against 1, 3 it is not. The layout is the one from the request; the groups' On flags are not
    // consulted.
    bool PanelRegistry::IsActiveMember(Ref<PanelAction> action, StringRef groupName)
    {
        Ref<PanelView> view = action->View;
        if (!Alive(view) || !view->Shown || !action->StateMode || !String::op_Equality(action->GroupName, groupName))
            return false;
        Ref<PanelRecord> record = view->Record;
        if (record.Get() == nullptr)
            return false;
        Ref<Array<LayoutEntry>> states = PanelRecord::ParseLayout(action->States);
        Ref<Array<LayoutEntry>> layout = record->Layout;
        for (int32_t s = 0; s < states->get_Length(); ++s)
        {
            bool found = false;
            for (int32_t l = 0; l < layout->get_Length() && !found; ++l)
                found = layout->at(l).GroupIndex == states->at(s).GroupIndex;
            if (!found)
                return false;
        }
        return true;
    }

    // Shows the groups named in States, then walks each object of those groups with the visit
    // command, giving the host the States text as second argument. The layout comes first, so the
    // objects are already shown when they are visited.
    void PanelRegistry::ApplyStates(Ref<PanelAction> action)
    {
        Ref<Array<LayoutEntry>> entries = PanelRecord::ParseLayout(action->States);
        ApplyLayout(action->View, entries, true, false);
        for (int32_t e = 0; e < entries->get_Length(); ++e)
        {
            Ref<Array<Ref<GameObject>>> objects = action->View->Groups->at(entries->at(e).GroupIndex)->Objects;
            for (int32_t o = 0; objects.Get() != nullptr && o < objects->get_Length(); ++o)
            {
                if (!Alive(objects->at(o)))
                    continue;
                // Fresh for each object, so neither the state nor a stop carries over to the next
                // object's walk.
                Ref<System::Object> state;
                bool stop = false;
                ObjectArray arguments = Array<Ref<System::Object>>::New(2);
                arguments->at(0) = Text(panel_texts::kVisitCommand);
                arguments->at(1) = action->States;
                VisitTree(objects->at(o), state, stop, true, arguments);
            }
        }
    }

    // Carries out an action in three stages: refuse unsuitable combinations, settle its named
    // group, then open or close. In a named group at most one action is current, and opening
    // another closes the one before.
    void PanelRegistry::Perform(Ref<PanelAction> action)
    {
        if (!Alive(action))
            return;
        // The observer is told before the checks, so it also sees actions that are then refused.
        if (Ref<ActionObserverCallback> observer = ActionObserver)
            observer->Invoke(action, New<LoadResult>());
        const int32_t kind = action->Kind;
        if (kind == PanelAction::kReplace && action->StateMode)
        {
            LevelLog::Error(Text(panel_texts::kLogRefusedReplace));
            return;
        }
        if (kind == PanelAction::kClose && !action->StateMode && !String::IsNullOrEmpty(action->States))
        {
            LevelLog::Error(Text(panel_texts::kLogRefusedClose));
            return;
        }
        // Only open and toggle take part in groups. The table key joins prefix and name, so the
        // same group name under two prefixes makes two separate groups.
        if (!String::IsNullOrEmpty(action->GroupName) && (kind == PanelAction::kOpen || kind == PanelAction::kToggle))
        {
            StringRef key = String::Concat(action->GroupPrefix, action->GroupName);
            Ref<ActionTable> current = GetGroupCurrent();
            Ref<PanelAction> previous;
            const bool held = current->TryGetValue(key, previous);
            if (held && Alive(previous))
            {
                if (ReferenceEquals(previous, action))
                {
                    // The action is already current: an open has nothing left to do, while a
                    // toggle turns it off. For a toggle the entry is set to null, and the next
                    // press finds it held but empty and opens again.
                    if (kind == PanelAction::kOpen)
                        return;
                    current->set_Item(key, nullptr);
                    if (!previous->StateMode)
                    {
                        // The panels are closed through the list that Spawn stored, which is then
                        // dropped so that the action no longer holds on to closed records.
                        CloseAll(previous->Spawned);
                        previous->Spawned = nullptr;
                    }
                    else
                        ExecuteAsClose(previous);
                    return;
                }
                current->set_Item(String::Concat(action->GroupPrefix, previous->GroupName), nullptr);
                RequireHost()->OnGroupSwitched(previous, action);
                ExecuteAsClose(previous);
            }
            else
            {
                // No living action holds the group, yet a member may be visible because its
                // panel's own layout showed it. The actions under UiRoot, inactive ones included,
                // are searched, and the first active member is closed before the new one takes
                // over.
                if (held)
                    current->Remove(key);
                Ref<Array<Ref<PanelAction>>> actions = UiRoot->GetComponentsInChildren<PanelAction>(true);
                for (int32_t i = 0; i < actions->get_Length(); ++i)
                {
                    if (IsActiveMember(actions->at(i), action->GroupName))
                    {
                        ExecuteAsClose(actions->at(i));
                        break;
                    }
                }
            }
            current->set_Item(key, action);
            // Second of two notices in a switch: the host first gets the old action with the new
            // one, then the new action with null. When nobody held the group, only this one comes.
            RequireHost()->OnGroupSwitched(action, nullptr);
        }
        if (kind != PanelAction::kClose)
        {
            // An action without anything to open ends here, but its group has been settled by now:
            // such an action can serve to close whatever the group had open.
            if (!action->StateMode && String::IsNullOrEmpty(action->States) && String::IsNullOrEmpty(action->SpawnList))
                return;
            if (action->StateMode && String::IsNullOrEmpty(action->States))
                return;
            if (kind == PanelAction::kReplace)
            {
                // From the end to the start, since Close removes the record at i and the positions
                // below it stay valid. Kept panels are only hidden and remain listed.
                for (int32_t i = GetPanels()->get_Count() - 1; i >= 0; --i)
                    Close(GetPanels()->get_Item(i), i);
            }
            if (action->StateMode)
                ApplyStates(action);
            else
                Spawn(action);
            return;
        }
        // Closing picks one target, in this order: the action's own panel if it carries a payload,
        // the state groups for a state action, or else the whole batch that the action's panel was
        // spawned with.
        Ref<PanelRecord> record = Alive(action->View) ? action->View->Record : Ref<PanelRecord>();
        if (record.Get() != nullptr && record->Payload.Get() != nullptr)
            Close(record, -1);
        else if (action->StateMode)
        {
            // OffStates names the groups to hide when they differ from those shown. With States
            // "1" and no OffStates, group 1 is hidden; with OffStates "2", group 2 is hidden and
            // group 1 left as it is.
            StringRef off = String::IsNullOrEmpty(action->OffStates) ? action->States : action->OffStates;
            if (String::IsNullOrEmpty(off))
                return;
            ApplyLayout(action->View, PanelRecord::ParseLayout(off), false, false);
        }
        else if (record.Get() != nullptr && record->SpawnGroup.Get() != nullptr)
            CloseAll(As<Array<Ref<PanelRecord>>>(record->SpawnGroup->parts));
    }

    // [SECTION] Spawning
    void PanelRegistry::Spawn(Ref<PanelAction> action)
    {
        StringRef list = action->SpawnList;
        bool fromStates = false;
        if (String::IsNullOrEmpty(list))
        {
            if (String::IsNullOrEmpty(action->States))
                return;
            list = action->States;
            fromStates = true;
        }
        // Without a prefix, the base name is the text before the first separator: a list
        // "Shop*Main" gives "Shop", and a list without a separator is used whole.
        StringRef baseName = action->GroupPrefix;
        if (String::IsNullOrEmpty(baseName))
        {
            const int32_t star = list->IndexOf(panel_texts::kRequestSeparator);
            baseName = star >= 0 ? list->Substring(0, star) : list;
        }
        Ref<RecordList> spawned = SpawnFromList(baseName, list, action->Data, fromStates);
        if (spawned.Get() == nullptr || spawned->get_Count() == 0)
            return;
        // The host hears of it only when at least one record was opened, and before Spawned is
        // replaced.
        RequireHost()->OnActionSpawned(action);
        if (!action->StateMode)
            action->Spawned = spawned->ToArray();
    }

    // Opens one panel per list item and joins the new records into a batch with a common tag and
    // SpawnGroup. Items that Open answers with null, such as a kept panel shown again, are not in
    // the batch.
    Ref<PanelRegistry::RecordList> PanelRegistry::SpawnFromList(StringRef baseName, StringRef list, Ref<System::Object> data, bool fromStates)
    {
        // Counted before anything opens, to tell batches apart: with two panels listed and "Bag"
        // as the first record's name, the whole batch is tagged "Bag2".
        const int32_t count = GetPanels()->get_Count();
        Ref<RecordList> batch = New<RecordList>();
        StringRef tag;
        Ref<Array<Ref<String>>> items = list->Split(panel_texts::kListSeparator);
        StringRef star = Text("*");
        for (int32_t i = 0; i < items->get_Length(); ++i)
        {
            if (DebugLevel() >= 1)
                LevelLog::Warning(String::Concat(Text(panel_texts::kLogSpawnItem), items->at(i)));
            Ref<Array<Ref<String>>> f = items->at(i)->Split(panel_texts::kRequestSeparator);
            StringRef option = Text(panel_texts::kYes);
            if (fromStates && f->get_Length() > 1)
                option = f->at(1);
            else if (!fromStates && f->get_Length() > 3)
                option = f->at(3);
            // Three item forms lead to one request. From States, field 0 is resolved by the host
            // and field 1 is the option. An item of three or more fields gives base name, field 1
            // and field 2, with field 3 as option, so with base "Hub" the item "Shop*Main*2"
            // begins "Hub*Main*2". A shorter item needs two fields and ignores the base name. A
            // missing option becomes kYes.
            StringRef request;
            if (fromStates)
                request = JoinRegistryText({ baseName, star, RequireHost()->ResolveName(f->at(0)), Text(panel_texts::kConnectorA), option, star, Text(panel_texts::kYes) });
            else if (f->get_Length() > 2)
                request = JoinRegistryText({ baseName, star, f->at(1), star, f->at(2), Text(panel_texts::kConnectorA), option, star, Text(panel_texts::kYes) });
            else
                request = JoinRegistryText({ f->at(0), star, f->at(1), Text(panel_texts::kConnectorB), option, star, Text(panel_texts::kYes) });
            Ref<PanelRecord> record = Open(request);
            if (record.Get() == nullptr)
                continue;
            // Inserted at the front, so the batch runs from last opened to first and CloseAll
            // closes it in that order. A host that binds inside Open does so before the Tag and
            // SpawnGroup are set.
            batch->Insert(0, record);
            if (tag.Get() == nullptr)
                tag = String::Concat(record->GetPart0(), Num(count));
            record->Tag = tag;
        }
        // One shared object for the batch: from any of its records, a close action can reach all
        // the others through parts. The array is a copy and does not shrink when one of them
        // closes by itself.
        Ref<PairRecord> group = New<PairRecord>();
        group->owner = data;
        group->parts = batch->ToArray();
        for (int32_t i = 0; i < batch->get_Count(); ++i)
            batch->get_Item(i)->SpawnGroup = group;
        return batch;
    }

    // [SECTION] Trees
    void PanelRegistry::VisitTree(Ref<GameObject> root, Ref<System::Object>& state, bool& stop, bool includeRoot, ObjectArray arguments)
    {
        if (!Alive(root))
            return;
        Ref<PanelRegistry> host = RequireHost();
        if (includeRoot)
        {
            host->VisitObject(root, state, stop, arguments);
            if (stop)
                return;
        }
        Ref<MorvaEngine::Transform> transform = root->get_transform();
        for (int32_t i = 0; i < transform->get_childCount(); ++i)
        {
            Ref<GameObject> child = transform->GetChild(i)->get_gameObject();
            host->VisitObject(child, state, stop, arguments);
            if (stop)
                return;
            // The child was visited just above, so the recursion leaves out its root; otherwise
            // each object would be visited twice.
            VisitTree(child, state, stop, false, arguments);
        }
    }

    // Climbs to the top and puts each name in front of the path so far. A separator follows every
    // name, so the path also ends with one.
    PanelRegistry::StringRef PanelRegistry::GetPath(Ref<GameObject> gameObject)
    {
        StringRef path = String::Empty();
        for (Ref<MorvaEngine::Transform> t = gameObject->get_transform(); Alive(t); t = t->get_parent())
            path = JoinRegistryText({ t->get_name(), Text(panel_texts::kPathSeparator), path });
        return path;
    }

    // [SECTION] The pointer
    Ref<PanelRegistry::ResultList> PanelRegistry::RaycastPointer()
    {
        using namespace MorvaEngine::EventSystems;
        Ref<EventSystem> system = EventSystem::get_current();
        if (!Alive(system))
            return nullptr;
        Ref<PointerEventData> pointer = New<PointerEventData>(system);
        const Vector3 mouse = MorvaEngine::Input::get_mousePosition();
        pointer->set_position(Vector2(mouse.x, mouse.y));
        Ref<ResultList> hits = New<ResultList>();
        system->RaycastAll(pointer, hits);
        return hits;
    }

    bool PanelRegistry::IsPointerOverUi()
    {
        Ref<ResultList> hits = RaycastPointer();
        return hits.Get() != nullptr && hits->get_Count() >= 1;
    }

    bool PanelRegistry::PollMouse(bool release)
    {
        // A release counts wherever the pointer is. A press counts only over the UI, and then also
        // clears the handler's target; a press elsewhere leaves the target alone.
        if (release)
            return MorvaEngine::Input::GetMouseButtonUp(0);
        if (!MorvaEngine::Input::GetMouseButtonDown(0) || !IsPointerOverUi())
            return false;
        UiHandlerBase::ClearTarget();
        return true;
    }

    // [SECTION] The game's services on top
    PanelRegistry::StringRef PanelRegistry::NamedSpec(StringRef name)
    {
        if (name.Get() == nullptr || name->IndexOf(panel_texts::kRequestSeparator) >= 0)
            return name;
        return JoinRegistryText({ name, Text("*"), name });
    }

    void PanelRegistry::OpenScreen(Ref<UiItem> item)
    {
        if (item->index < 0)
            return;
        Open(NamedSpec(item->get_name()));
    }

    void PanelRegistry::OpenScreen(Ref<ScreenLoader> loader)
    {
        if (loader->mode < 0)
            return;
        // The follow-up name is only logged here; opening it is not part of this call.
        MorvaEngine::Debug::Log(JoinRegistryText({ Text("PanelRegistry: opening "), loader->screenName, Text(" mode "), Num(loader->mode), Text(" then "),
                                       loader->followUpName }));
        Open(NamedSpec(loader->screenName));
    }

    // Opens one panel per non-empty step. With prefix "A_", steps "x", "" and "y" and no suffix,
    // it requests "A_x" and "A_y". The loads still run one after another, in this order, through
    // LoadNext.
    void PanelRegistry::OpenPath(StringRef prefix, StringRef path, StringRef suffix, int32_t mode)
    {
        if (mode < 0 || String::IsNullOrEmpty(path))
            return;
        Ref<Array<StringRef>> steps = path->Split(panel_texts::kListSeparator);
        for (int32_t i = 0; i < steps->get_Length(); ++i)
        {
            if (steps->at(i)->get_Length() > 0)
                Open(NamedSpec(String::Concat(prefix, steps->at(i), suffix)));
        }
    }

    // Leaves a call with the record whose part 0 equals the target's name; if none is listed, the
    // call is dropped. Bind reports it to the host if it is there before binding, and after that
    // it is only stored. A newer call replaces the older one, and a payload also makes Perform's
    // close act on this very panel.
    void PanelRegistry::SendCall(Ref<GameObject> target, StringRef callName, ObjectArray arguments)
    {
        Ref<PanelRecord> record = Find(target->get_name());
        if (record.Get() == nullptr)
            return;
        record->Tag = callName;
        record->Payload = arguments;
    }

    // Setting a key again replaces its record, and GetKeyed answers null for an unknown key.
    void PanelRegistry::SetKeyed(StringRef key, Ref<KeyedRecord> record) { Keyed()->set_Item(key, record); }

    Ref<KeyedRecord> PanelRegistry::GetKeyed(StringRef key)
    {
        Ref<KeyedRecord> record;
        Keyed()->TryGetValue(key, record);
        return record;
    }
}

// The tables from here on register types with their fields and methods by identifier, so a member
// that is renamed or removed needs the same change in its line here.
QUORAX_REGISTER(game::LayoutEntry, game::kBaseUiImage)
{
    QUORAX_FIELD(GroupIndex);
    QUORAX_FIELD(X);
    QUORAX_FIELD(Y);
    QUORAX_FIELD(Placement);
}

QUORAX_REGISTER(game::PanelRecord, game::kBaseUiImage)
{
    QUORAX_FIELD(Payload);
    QUORAX_FIELD(State);
    QUORAX_FIELD(Layout);
    QUORAX_FIELD(Depth);
    QUORAX_FIELD(SpawnGroup);
    QUORAX_FIELD(Tag);
    QUORAX_CONSTRUCTOR(Ref<System::String>);
    QUORAX_METHOD(ParseLayout);
    QUORAX_METHOD(get_View);
    QUORAX_METHOD(set_View);
    QUORAX_METHOD(get_Display);
    QUORAX_METHOD(set_Display);
}

// Registered under kGameImage, unlike the other types in these tables, which use kBaseUiImage.
QUORAX_REGISTER(game::KeyedRecord, game::kGameImage)
{
    QUORAX_FIELD(name);
    QUORAX_FIELD(suffix);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::ActionObserverCallback, game::kBaseUiImage) {}

QUORAX_REGISTER(game::PanelRegistry, game::kBaseUiImage)
{
    QUORAX_FIELD(Host);
    QUORAX_FIELD(RootMode);
    QUORAX_FIELD(RootCanvas);
    QUORAX_FIELD(UiRoot);
    QUORAX_FIELD(Panels);
    QUORAX_FIELD(Depth);
    QUORAX_FIELD(OpenListener);
    QUORAX_FIELD(GroupCurrent);
    QUORAX_FIELD(ActionObserver);
    QUORAX_FIELD(rootLayer);
    QUORAX_FIELD(keyedTable);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(SpareQuery);
    QUORAX_METHOD(SpareHook);
    QUORAX_METHOD(SetObjectShown);
    QUORAX_METHOD(VisitObject);
    QUORAX_METHOD(OnPanelOpened);
    QUORAX_METHOD(OnPanelPayload);
    QUORAX_METHOD(LoadPanel);
    QUORAX_METHOD(ResolveName);
    QUORAX_METHOD(OnActionSpawned);
    QUORAX_METHOD(OnGroupSwitched);
    QUORAX_METHOD(Open);
    QUORAX_METHOD(AttachView);
    QUORAX_METHOD(Close);
    QUORAX_METHOD(AbandonLoad);
    QUORAX_METHOD(Find);
    QUORAX_METHOD(TopDepth);
    QUORAX_METHOD(ShowLayout);
    QUORAX_METHOD(ApplyLayout);
    QUORAX_METHOD(Execute);
    QUORAX_METHOD(Perform);
    // IsOnTop, like OpenScreen below, exists in two versions, so the signature is spelled out to
    // select each one; the bare name would be ambiguous.
    QUORAX_OVERLOAD(IsOnTop, bool(Ref<game::PanelAction>));
    QUORAX_OVERLOAD(IsOnTop, bool(Ref<game::UiItem>));
    QUORAX_METHOD(Spawn);
    QUORAX_METHOD(SpawnFromList);
    QUORAX_METHOD(GetPath);
    QUORAX_METHOD(UnloadScene);
    QUORAX_METHOD(DumpState);
    QUORAX_METHOD(DebugLevel);
    QUORAX_METHOD(SetOpenArguments);
    QUORAX_METHOD(IsPointerOverUi);
    QUORAX_METHOD(PollMouse);
    QUORAX_METHOD(NamedSpec);
    QUORAX_OVERLOAD(OpenScreen, void(Ref<game::UiItem>));
    QUORAX_OVERLOAD(OpenScreen, void(Ref<game::ScreenLoader>));
    QUORAX_METHOD(OpenPath);
    QUORAX_METHOD(SendCall);
    QUORAX_METHOD(SetKeyed);
    QUORAX_METHOD(GetKeyed);
}
