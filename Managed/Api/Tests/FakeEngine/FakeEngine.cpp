/*
 * Stands in for the native engine beneath the managed API: a table binds internal-call names to
 * static functions that work on a small in-memory scene of native records. A managed wrapper
 * reaches its record through its native slot and the record reaches the wrapper through a GC
 * handle; Bind sets both links, and a null slot is what marks an object as destroyed. The records
 * are owned by the FakeEngine singleton, which also keeps the queries, messages and key codes that
 * tests read back. Install registers the table and resets the state, so it has to come before
 * managed code makes these calls. Apart from the scene, LogSink taps the engine's log through a
 * stack trace provider and restores the log settings when it goes.
 */
#include "Managed/Api/Tests/FakeEngine/FakeEngine.h"

#include <math.h>
#include <atomic>
#include <mutex>
#include <stdio.h>
#include <string.h>

#include "Managed/Api/Core/MorvaException.h"
#include "Managed/Api/Core/ScriptAttributes.h"
#include "Managed/Api/Input/Input.h"
#include "Managed/Api/Math/Matrix4x4.h"
#include "Managed/Api/Tests/FakeEngine/CoroutineDriver.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwardersInternal.h"
#include "Managed/Api/Tests/FakeEngine/NetworkFakes.h"
#include "Managed/Api/Tests/FakeEngine/ScriptRunner.h"
#include "Platform/Host/HostInput.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/Thread.h"

namespace fake_engine
{
    using namespace MorvaEngine;
    using detail::NativeSlot;
    using detail::Utf8;

    namespace
    {
        // Guards logCalls: the managed log may be written from any thread.
        std::mutex& LogCallsMutex()
        {
            // A function-local static and not a member of FakeEngine: Reset assigns a fresh
            // FakeEngine over the old one while it holds this lock, and a std::mutex member could
            // not be assigned.
            static std::mutex s_Mutex;
            return s_Mutex;
        }

        // The position in this array is the tag's number, and tags a test defines go on from
        // kTagCount. With definedTags holding two names, those get 3 and 4.
        const char* const kTagNames[] = { "Untagged", "Dealer", "Seat" };
        constexpr int32_t kTagCount = (int32_t)(sizeof(kTagNames) / sizeof(kTagNames[0]));

        // Being noreturn, this lets callers such as Receiver go on using the pointer they have
        // just tested with no return after the raise.
        [[noreturn]] void RaiseNullReference(const char* message)
        {
            Throw(New<System::NullReferenceException>(Ref<System::String>(QuoraxStringNew(message))));
        }

        [[noreturn]] void RaiseArgument(const char* message)
        {
            Throw(New<System::ArgumentException>(Ref<System::String>(QuoraxStringNew(message))));
        }

        // The engine's RaiseMorvaException.
        [[noreturn]] void RaiseMorvaException(const char* message)
        {
            Throw(New<MorvaException>(Ref<System::String>(QuoraxStringNew(message))));
        }

        // The walk starts at the object itself and ends above the root, so one inactive ancestor
        // is enough for false: an active child under an inactive parent is inactive in the
        // hierarchy. A null object answers true, because the loop has nothing to reject.
        bool ActiveInHierarchy(const NativeGameObject* go)
        {
            for (; go != nullptr; go = go->parent)
                if (!go->activeSelf)
                    return false;
            return true;
        }

        // A tag name as its number; the engine's errors for null and undefined names.
        int32_t TagNameToIndex(QuoraxObject* tag, bool raise)
        {
            // With raise set, a null or unknown name throws into managed code, as CompareTag and
            // FindGameObjectWithTag want. Without it the error is logged and -1 comes back, which
            // SetTag takes as a reason to change nothing.
            if (tag == nullptr)
            {
                if (raise)
                    RaiseNullReference("Tag: tag name is null.");
                ErrorString("Tag: tag name is null.");
                return -1;
            }
            // The built-in names are tried first, so a defined tag that repeats one of them
            // resolves to the built-in number.
            const std::string name = Utf8(tag);
            for (int32_t i = 0; i < kTagCount; ++i)
                if (name == kTagNames[i])
                    return i;
            // The second loop condition keeps defined tags below kUndefinedTag; a name listed so
            // far along that its number would reach that value is treated as not defined.
            const std::vector<std::string>& defined = FakeEngine::Get().definedTags;
            for (size_t i = 0; i < defined.size() && kTagCount + (int32_t)i < FakeEngine::kUndefinedTag; ++i)
                if (name == defined[i])
                    return kTagCount + (int32_t)i;
            char message[256];
            snprintf(message, sizeof(message), "Tag: %s is not defined.", name.c_str());
            if (raise)
                RaiseMorvaException(message);
            ErrorString(message);
            return -1;
        }

        // A null type object gives a null class, which Query answers with an empty result instead
        // of passing it on to the class functions.
        const QuoraxClass* ClassOfType(QuoraxObject* type)
        {
            return type != nullptr ? QuoraxClassFromTypeObject(type) : nullptr;
        }

        // Writes the components into a List<T> through its layout: the item array at 16 (grown
        // when short), the count at 24, the version at 28.
        void FillList(QuoraxObject* list, const std::vector<NativeComponent*>& found)
        {
            // The offsets are asked from the class's own field metadata, so the function works for
            // whichever element type the list was instantiated with. An object lacking one of the
            // three fields raises an ArgumentException before anything is written.
            const QuoraxClass* listClass = QuoraxObjectGetClass(list);
            const QuoraxField* itemsField = QuoraxClassGetFieldFromName(listClass, "_items");
            const QuoraxField* sizeField = QuoraxClassGetFieldFromName(listClass, "_size");
            const QuoraxField* versionField = QuoraxClassGetFieldFromName(listClass, "_version");
            if (itemsField == nullptr || sizeField == nullptr || versionField == nullptr)
                RaiseArgument("The result list is no list.");
            char* base = reinterpret_cast<char*>(list);
            // A reference to the field inside the list, not a copy of the pointer, so that
            // assigning a larger array further down replaces the list's own array.
            QuoraxArray*& items = *reinterpret_cast<QuoraxArray**>(base + QuoraxFieldGetOffset(itemsField));
            const int32_t count = (int32_t)found.size();
            // The old items need no copying when the array is replaced, because the loop writes
            // each slot from 0 to count - 1 anew. An array that is long enough is reused, so its
            // length may exceed the count.
            if (QuoraxArrayLength(items) < count)
            {
                const QuoraxClass* arrayClass = QuoraxClassFromType(QuoraxFieldGetType(itemsField));
                items = QuoraxArrayNew(QuoraxClassGetElementClass(arrayClass), count);
            }
            // The first element lies 32 bytes into the array object, after its header. Query uses
            // the same offset for the arrays it makes, so the two have to change together.
            QuoraxObject** elements = reinterpret_cast<QuoraxObject**>(reinterpret_cast<char*>(items) + 32);
            for (int32_t i = 0; i < count; ++i)
                elements[i] = FakeEngine::WrapperOf(found[i]);
            *reinterpret_cast<int32_t*>(base + QuoraxFieldGetOffset(sizeField)) = count;
            // List<T> enumerators compare this version, so raising it makes an enumeration begun
            // before the refill fail instead of reading mixed contents.
            ++*reinterpret_cast<int32_t*>(base + QuoraxFieldGetOffset(versionField));
        }

        // Collects matches depth first, the starting object before its children or its parent. The
        // order matters: Query takes found[0] for a single lookup, so the nearest match on the way
        // up, or the first one in depth-first order on the way down, wins.
        void Visit(NativeGameObject* go, const ComponentQuery& q, std::vector<NativeComponent*>& found)
        {
            // An inactive object only has its own components passed over; the walk still goes on
            // to its parent or children. Going up from an inactive child can therefore still find
            // a component on an active parent.
            if (q.includeInactive || ActiveInHierarchy(go))
                for (NativeComponent* c : go->components)
                    if (QuoraxClassIsAssignableFrom(q.type, c->klass))
                        found.push_back(c);
            // A single query stops going deeper once something was found. Siblings still in a
            // caller's loop are visited all the same and may append further matches, which does no
            // harm as only the first is used.
            if (!q.recursive || (q.single && !found.empty()))
                return;
            if (q.upwards)
            {
                if (go->parent != nullptr)
                    Visit(go->parent, q, found);
                return;
            }
            for (NativeGameObject* child : go->children)
                Visit(child, q, found);
        }

        // The engine's component query.
        QuoraxObject* Query(NativeGameObject* go, ComponentQuery q, QuoraxObject* list)
        {
            // Recorded before the lookup, so a query with a null type or without any match shows
            // up in the list too.
            FakeEngine::Get().queries.push_back(q);
            std::vector<NativeComponent*> found;
            if (q.type != nullptr)
                Visit(go, q, found);
            // The three result shapes are tried in this order: a single query answers one wrapper
            // or null, a list query fills the caller's list and answers null, and the rest get a
            // new array, which is empty and not null when nothing matched.
            if (q.single)
                return found.empty() ? nullptr : FakeEngine::WrapperOf(found[0]);
            if (list != nullptr)
            {
                FillList(list, found);
                return nullptr;
            }
            // A typed query gets an array of the requested class, so managed code can cast it to
            // T[]; an untyped one gets a Component array whatever type was asked for.
            const QuoraxClass* element = q.typed && q.type != nullptr ? q.type : ClassOf<Component>();
            QuoraxArray* array = QuoraxArrayNew(element, (int32_t)found.size());
            QuoraxObject** elements = reinterpret_cast<QuoraxObject**>(reinterpret_cast<char*>(array) + 32);
            for (size_t i = 0; i < found.size(); ++i)
                elements[i] = FakeEngine::WrapperOf(found[i]);
            return array;
        }

        // The flags are positional bools, so their order is easy to mix up at a call site.
        // FastPath passes true, false, true, false, true, false: single, not recursive, inactive
        // included, not upwards, typed, no list.
        ComponentQuery MakeQuery(const char* call, QuoraxObject* type, bool single, bool recursive, bool includeInactive, bool upwards,
                                 bool typed, bool list)
        {
            ComponentQuery q;
            q.call = call;
            q.type = ClassOfType(type);
            q.single = single;
            q.recursive = recursive;
            q.includeInactive = includeInactive;
            q.upwards = upwards;
            q.typed = typed;
            q.list = list;
            return q;
        }

        // Only ever lowers the flag: one input call made before the Input class finished its
        // initialisation leaves it false until Reset restores the default. That is why the input
        // functions here call this first, ahead of argument checks that may throw.
        void CheckInputInitialized()
        {
            const QuoraxClass* input = ClassOf<Input>();
            if (__atomic_load_n(&input->initState, __ATOMIC_ACQUIRE) != kQuoraxTypeInitDone)
                FakeEngine::Get().inputInitializedAtEveryCall = false;
        }

        // The key is noted before it is judged, so keyCodes also holds 0 and out-of-range values.
        // Key 0 answers false without looking at its bit. Values outside 1 to 569 raise here,
        // since bitset::test on the 570 bits would throw a C++ exception instead of a managed one.
        bool KeyBit(const std::bitset<570>& bits, int32_t key)
        {
            FakeEngine::Get().keyCodes.push_back(key);
            if (key == 0)
                return false;
            if (key < 0 || key > 569)
                RaiseArgument("Invalid KeyCode enum.");
            return bits.test((size_t)key);
        }

        // Mouse buttons share the key bitsets, from 323 on: button 0 is key 323 and button 6 is
        // key 329. A test presses the third button by setting bit 325.
        int32_t MouseKey(int32_t button)
        {
            if (button < 0 || button > 6)
                RaiseArgument("Invalid mouse button index.");
            return 323 + button;
        }

        // Nothing is invoked on the target; the call is only noted for the test to inspect. The
        // handle keeps the argument reachable after managed code drops it, and Reset frees it, so
        // an entry removed from messages earlier has to free its own handle.
        void RecordMessage(const char* call, QuoraxObject* name, QuoraxObject* value, int32_t options)
        {
            MessageCall m;
            m.call = call;
            // A null name is written as a marker text, so a test can tell it from an empty string.
            m.method = name != nullptr ? Utf8(name) : std::string("<null>");
            m.valueIsNull = value == nullptr;
            m.value = value != nullptr ? QuoraxGCHandleNew(value, false) : kQuoraxGCHandleNone;  // no cell for null
            m.options = options;
            FakeEngine::Get().messages.push_back(m);
        }

        int LogModeForType(int32_t type)
        {
            switch (type)
            {
                case 0: return kLogModeScriptingError;
                case 2: return kLogModeScriptingWarning;
                case 3: return kLogModeScriptingLog;
                case 4: return kLogModeScriptingException;
                default: return kLogModeScriptingAssertion;  // 1 and every other value
            }
        }

        // The context's instance ID only on the main thread and while it is alive.
        int ContextInstanceID(QuoraxObject* context)
        {
            if (context == nullptr || !Thread::CurrentThreadIsMainThread() || NativeSlot(context) == nullptr)
                return 0;
            return Ref<MorvaEngine::Object>::FromObject(context)->GetInstanceID();
        }
    }

    // [SECTION] The internal calls
    struct Natives
    {
        static FakeEngine& E() { return FakeEngine::Get(); }

        // Resolves the this-object of an internal call. A null reference and a destroyed object,
        // whose slot is null, both end in a NullReferenceException. The slot holds a NativeObject
        // pointer, and GameObjectOf and ComponentOf cast it down unchecked, so each function may
        // be registered only under a class whose wrappers have that kind of record.
        static NativeObject* Receiver(QuoraxObject* self)
        {
            if (self == nullptr)
                RaiseNullReference("");
            NativeObject* native = static_cast<NativeObject*>(NativeSlot(self));
            if (native == nullptr)
                RaiseNullReference("");
            return native;
        }
        static NativeGameObject* GameObjectOf(QuoraxObject* self)
        {
            return static_cast<NativeGameObject*>(Receiver(self));
        }
        static NativeComponent* ComponentOf(QuoraxObject* self)
        {
            return static_cast<NativeComponent*>(Receiver(self));
        }

        // Object
        // The four working fakes of engine objects record too, for the internal-call table.
        static QuoraxString* ObjectGetName(QuoraxObject* self)
        {
            // Recorded before Receiver is called, so a call on a destroyed object is counted even
            // though it then raises.
            Recorder().Call<void>("MorvaEngine.Object::get_name()", self);
            return QuoraxStringNew(Receiver(self)->name.c_str());
        }
        // "null" once destroyed, else "name (Namespace.Class)" as the engine describes objects.
        static QuoraxString* ObjectToString(QuoraxObject* self)
        {
            Recorder().Call<void>("MorvaEngine.Object::ToString()", self);
            // Reads the slot itself instead of using Receiver, because describing a null or
            // destroyed object must give a text and not raise. A live game object called Lamp
            // gives "Lamp (MorvaEngine.GameObject)".
            NativeObject* native = self != nullptr ? static_cast<NativeObject*>(NativeSlot(self)) : nullptr;
            if (native == nullptr)
                return QuoraxStringNew("null");
            char type[256];
            QuoraxClassGetFullName(QuoraxObjectGetClass(self), type, sizeof(type));
            return QuoraxStringNew((native->name + " (" + type + ")").c_str());
        }
        static int32_t GetOffsetOfInstanceID()
        {
            Recorder().Call<void>("MorvaEngine.Object::GetOffsetOfInstanceIDInCPlusPlusObject()");
            ++E().instanceIdOffsetCalls;
            return 8;
        }
        static void CreateScriptableObject(QuoraxObject* self)
        {
            Recorder().Call<void>("MorvaEngine.ScriptableObject::Internal_CreateScriptableObject(MorvaEngine.ScriptableObject)", self);
            // A wrapper that already has a record, for instance through Adopt, keeps it. Binding
            // again would replace the slot and leave the first record with a handle to a wrapper
            // that no longer points back.
            if (NativeSlot(self) != nullptr)
                return;
            ++E().scriptableObjectsCreatedByConstructor;
            NativeObject* native = new NativeObject();
            native->name = "";
            E().m_Objects.push_back(native);
            E().Bind(native, self);
        }

        // Component
        static QuoraxObject* ComponentTransform(QuoraxObject* self) { return FakeEngine::WrapperOf(ComponentOf(self)->gameObject->components[0]); }
        static QuoraxObject* ComponentGameObject(QuoraxObject* self) { return FakeEngine::WrapperOf(ComponentOf(self)->gameObject); }
        static QuoraxObject* TransformParent(QuoraxObject* self)
        {
            Recorder().Call<void>("MorvaEngine.Transform::get_parentInternal()", self);
            const NativeGameObject* parent = ComponentOf(self)->gameObject->parent;
            return parent != nullptr ? FakeEngine::WrapperOf(parent->components[0]) : nullptr;
        }
        // The result is written to the pointer-sized slot directly in front of address: with
        // 8-byte pointers, address 0x1008 means a write at 0x1000. The slot is cleared first, so
        // that neither a raise nor a lookup without a match leaves an old value there.
        static void FastPath(NativeGameObject* go, const char* call, QuoraxObject* type, void* address)
        {
            QuoraxObject** slot = static_cast<QuoraxObject**>(address) - 1;
            *slot = nullptr;
            if (go == nullptr)
                RaiseNullReference("");
            *slot = Query(go, MakeQuery(call, type, true, false, true, false, true, false), nullptr);
        }
        // Unlike Receiver this answers null for a missing or destroyed object, which lets FastPath
        // clear its result slot before it raises. The component flag chooses the cast and has to
        // match the kind of wrapper passed in.
        static NativeGameObject* GameObjectOrNull(QuoraxObject* self, bool component)
        {
            NativeObject* native = self != nullptr ? static_cast<NativeObject*>(NativeSlot(self)) : nullptr;
            if (native == nullptr)
                return nullptr;
            return component ? static_cast<NativeComponent*>(native)->gameObject : static_cast<NativeGameObject*>(native);
        }
        static void ComponentFastPath(QuoraxObject* self, QuoraxObject* type, void* address)
        {
            FastPath(GameObjectOrNull(self, true), "MorvaEngine.Component::GetComponentFastPath", type, address);
        }
        // Compares the short class name exactly and does not look at base classes, so a derived
        // component is found only under its own name. The receiver is resolved first: a destroyed
        // component raises even when the name is null.
        static QuoraxObject* ComponentByName(QuoraxObject* self, QuoraxObject* name)
        {
            NativeGameObject* go = ComponentOf(self)->gameObject;
            if (name == nullptr)
                return nullptr;
            const std::string wanted = Utf8(name);
            for (NativeComponent* c : go->components)
                if (wanted == QuoraxClassGetName(c->klass))
                    return FakeEngine::WrapperOf(c);
            return nullptr;
        }
        static void ComponentsForList(QuoraxObject* self, QuoraxObject* type, QuoraxObject* list)
        {
            Query(ComponentOf(self)->gameObject,
                  MakeQuery("MorvaEngine.Component::GetComponentsForListInternal", type, false, false, true, false, false, true), list);
        }
        // An undefined tag raises instead of answering false, so a misspelt name in a script fails
        // loudly.
        static bool CompareTag(QuoraxObject* self, QuoraxObject* tag)
        {
            NativeGameObject* go = ComponentOf(self)->gameObject;
            return TagNameToIndex(tag, true) == go->tag;
        }
        static void ComponentSendMessageUpwards(QuoraxObject* self, QuoraxObject* name, QuoraxObject* value, int32_t options)
        {
            // The result is dropped on purpose: the call is there to raise for a null or destroyed
            // component before any message is recorded.
            ComponentOf(self);
            RecordMessage("Component.SendMessageUpwards", name, value, options);
        }
        static void ComponentSendMessage(QuoraxObject* self, QuoraxObject* name, QuoraxObject* value, int32_t options)
        {
            ComponentOf(self);
            RecordMessage("Component.SendMessage", name, value, options);
        }
        static void ComponentBroadcastMessage(QuoraxObject* self, QuoraxObject* name, QuoraxObject* value, int32_t options)
        {
            ComponentOf(self);
            RecordMessage("Component.BroadcastMessage", name, value, options);
        }

        // Behaviour
        static bool GetEnabled(QuoraxObject* self) { return ComponentOf(self)->enabled; }
        // The new value is stored before the script runner hears of it, so a callback that reads
        // enabled sees the new state. Setting the value it already has notifies nobody: two sets
        // to true in a row give at most one notification.
        static void SetEnabled(QuoraxObject* self, bool value)
        {
            NativeComponent* c = ComponentOf(self);
            const bool changed = c->enabled != value;
            c->enabled = value;
            if (changed)
                ScriptRunner::EnabledChanged(self, value);
        }
        static bool IsActiveAndEnabled(QuoraxObject* self)
        {
            NativeComponent* c = ComponentOf(self);
            return c->enabled && ActiveInHierarchy(c->gameObject);
        }

        // GameObject
        static void CreateGameObject(QuoraxObject* self, QuoraxObject* name)
        {
            const std::string text = name != nullptr ? Utf8(name) : std::string("New Game Object");
            E().MakeGameObject(self, text.c_str());
        }
        // The order of the steps counts. The requested class is noted even if the add then fails,
        // refusals come before anything is created, required components precede the component
        // itself, and the constructor runs on an object that is already bound, so it can use its
        // game object.
        static QuoraxObject* AddComponentWithType(QuoraxObject* self, QuoraxObject* type)
        {
            NativeGameObject* go = GameObjectOf(self);
            const QuoraxClass* klass = ClassOfType(type);
            E().addedTypes.push_back(klass);
            if (klass == nullptr)
            {
                ErrorString("AddComponent asking for a null type");
                return nullptr;
            }
            // The list names game objects, not component classes: any add to an object with such a
            // name is logged as refused and answers null, apart from a null type, which was
            // handled above.
            for (const std::string& name : E().refusingComponents)
            {
                if (go != nullptr && go->name == name)
                {
                    ErrorString("AddComponent refused: the component conflicts with one the game object has");
                    return nullptr;
                }
            }
            // A transform of the class the object has already is the object's own one.
            if (go != nullptr && !go->components.empty() && go->components[0]->klass == klass && QuoraxClassIsSubclassOf(klass, ClassOf<Transform>(), false))
                return FakeEngine::WrapperOf(go->components[0]);
            if (E().addScriptsAsEngine)
                AddRequiredComponents(go, klass);
            // A test can have another class made through addedComponentClass. What follows
            // therefore asks the object that was really created, not the requested type, whether
            // it is a script.
            QuoraxObject* added = FakeEngine::WrapperOf(E().MakeComponent(go, E().addedComponentClass != nullptr ? E().addedComponentClass : klass, nullptr));
            const bool script = QuoraxClassIsSubclassOf(QuoraxObjectGetClass(added), ClassOf<ManagedBehaviour>(), false);
            // MakeComponent allocates the managed object and binds it, and the managed constructor
            // is run separately here. ScriptRunner::Added comes after it, so the runner is given a
            // script whose field initialisers have run.
            if (script && (E().addScriptsAsEngine || ScriptRunner::Installed()))
                QuoraxObjectRunDefaultConstructor(added);
            if (script)
                ScriptRunner::Added(added);
            return added;
        }
        // A component of a derived class counts too, so a requirement for a base class adds
        // nothing when the object already has a subclass of it.
        static bool HasComponentOf(NativeGameObject* go, const QuoraxClass* klass)
        {
            for (NativeComponent* c : go->components)
            {
                if (c->klass == klass || QuoraxClassIsSubclassOf(c->klass, klass, false))
                    return true;
            }
            return false;
        }
        // The components the class and its ancestors name in their RequiredComponentsAttribute
        // that the object lacks, added (through the managed call) before the component itself.
        static void AddRequiredComponents(NativeGameObject* go, const QuoraxClass* klass)
        {
            // The walk takes in the ancestors, so a requirement stated on a base script also holds
            // for the scripts derived from it. The class itself comes first, then its parents.
            for (const QuoraxClass* k = klass; k != nullptr; k = QuoraxClassGetParent(k))
            {
                for (int32_t i = 0; i < QuoraxClassGetAttributeCount(k); ++i)
                {
                    QuoraxObject* attribute = QuoraxCustomAttributeCreate(QuoraxClassGetAttribute(k, i));
                    Ref<RequiredComponentsAttribute> required = As<RequiredComponentsAttribute>(Ref<System::Object>::FromObject(attribute));
                    if (required.Get() == nullptr)
                        continue;
                    // The test is repeated for each type, so one that an earlier requirement
                    // brought in is not added twice. Because the add goes back through
                    // AddComponentWithType, requirements nest: if C requires B and B requires A,
                    // the components are created as A, B, C, while addedTypes reads C, B, A.
                    for (Ref<System::Type> type : {required->m_Type0, required->m_Type1, required->m_Type2})
                    {
                        if (type.Get() != nullptr && !HasComponentOf(go, ClassOfType(type.GetObject())))
                            AddComponentWithType(FakeEngine::WrapperOf(go), type.GetObject());
                    }
                }
            }
        }
        static QuoraxObject* GameObjectGetComponent(QuoraxObject* self, QuoraxObject* type)
        {
            return Query(GameObjectOf(self), MakeQuery("MorvaEngine.GameObject::GetComponent", type, true, false, true, false, true, false), nullptr);
        }
        static void GameObjectFastPath(QuoraxObject* self, QuoraxObject* type, void* address)
        {
            FastPath(GameObjectOrNull(self, false), "MorvaEngine.GameObject::GetComponentFastPath", type, address);
        }
        static QuoraxObject* GetComponentInChildren(QuoraxObject* self, QuoraxObject* type, bool includeInactive)
        {
            return Query(GameObjectOf(self),
                         MakeQuery("MorvaEngine.GameObject::GetComponentInChildren", type, true, true, includeInactive, false, true, false),
                         nullptr);
        }
        // The search starts on the object itself, and inactive objects on the way up are passed
        // over, whereas GameObjectGetComponent looks at inactive ones too.
        static QuoraxObject* GetComponentInParent(QuoraxObject* self, QuoraxObject* type)
        {
            return Query(GameObjectOf(self), MakeQuery("MorvaEngine.GameObject::GetComponentInParent", type, true, true, false, true, true, false),
                         nullptr);
        }
        // The reverse argument becomes the query's upwards flag, so a recursive call with it set
        // climbs the parents; without recursive it has no effect.
        static QuoraxObject* GetComponentsInternal(QuoraxObject* self, QuoraxObject* type, bool typed, bool recursive, bool includeInactive,
                                                   bool reverse, QuoraxObject* list)
        {
            return Query(GameObjectOf(self),
                         MakeQuery("MorvaEngine.GameObject::GetComponentsInternal", type, false, recursive, includeInactive, reverse, typed,
                                   list != nullptr),
                         list);
        }
        static QuoraxObject* GameObjectTransform(QuoraxObject* self) { return FakeEngine::WrapperOf(GameObjectOf(self)->components[0]); }
        static int32_t GetLayer(QuoraxObject* self) { return GameObjectOf(self)->layer; }
        static void SetLayer(QuoraxObject* self, int32_t value)
        {
            NativeGameObject* go = GameObjectOf(self);
            // The cast to unsigned covers both ends with one comparison: -1 turns into 4294967295
            // and fails just as 32 does. The layer stays as it was after the error.
            if ((uint32_t)value > 31u)
            {
                ErrorString("A game object can only be in one layer. The layer needs to be in the range [0...31]");
                return;
            }
            go->layer = value;
        }
        // Changes the object's own flag only. Descendants keep theirs and notice the change when
        // ActiveInHierarchy walks up from them.
        static void SetActive(QuoraxObject* self, bool value) { GameObjectOf(self)->activeSelf = value; }
        static bool GetActiveSelf(QuoraxObject* self) { return GameObjectOf(self)->activeSelf; }
        static bool GetActiveInHierarchy(QuoraxObject* self) { return ActiveInHierarchy(GameObjectOf(self)); }
        static QuoraxString* GetTag(QuoraxObject* self)
        {
            NativeGameObject* go = GameObjectOf(self);
            const std::vector<std::string>& defined = FakeEngine::Get().definedTags;
            // The number is checked against definedTags as it is now, not as it was when the tag
            // was set. Tag 4 with two defined tags reads defined[1]; if the list has shrunk to one
            // entry, 4 - 3 is out of range and the next check raises.
            if (go->tag >= kTagCount && go->tag - kTagCount < (int32_t)defined.size() && go->tag < FakeEngine::kUndefinedTag)
                return QuoraxStringNew(defined[go->tag - kTagCount].c_str());
            if (go->tag < 0 || go->tag >= kTagCount)
                RaiseMorvaException("GameObject has undefined tag!");
            return QuoraxStringNew(kTagNames[go->tag]);
        }
        static void SetTag(QuoraxObject* self, QuoraxObject* value)
        {
            NativeGameObject* go = GameObjectOf(self);
            const int32_t tag = TagNameToIndex(value, false);
            // A null or unknown name has already been logged and gave -1, so the object keeps its
            // previous tag.
            if (tag >= 0)
                go->tag = tag;
        }
        static QuoraxObject* FindGameObjectWithTag(QuoraxObject* tagName)
        {
            const int32_t tag = TagNameToIndex(tagName, true);
            // m_Objects is in order of creation, so the oldest active object with the tag is
            // answered. Destroyed game objects may still be listed, but Destroy made them inactive
            // and they are passed over.
            for (NativeObject* o : E().m_Objects)
                if (NativeGameObject* go = dynamic_cast<NativeGameObject*>(o))
                    if (go->tag == tag && ActiveInHierarchy(go))
                        return FakeEngine::WrapperOf(go);
            return nullptr;
        }
        static void GameObjectSendMessage(QuoraxObject* self, QuoraxObject* name, QuoraxObject* value, int32_t options)
        {
            NativeGameObject* go = GameObjectOf(self);
            RecordMessage("GameObject.SendMessage", name, value, options);
            // Completes the entry RecordMessage has just pushed. Messages sent through a component
            // do not fill in the target.
            FakeEngine::Get().messages.back().target = go->name;
        }
        static QuoraxObject* Find(QuoraxObject* nameObject)
        {
            if (nameObject == nullptr)
                RaiseNullReference("");
            std::string path = Utf8(nameObject);
            bool rootsOnly = false;
            // A leading slash limits the first name to objects without a parent; otherwise it may
            // match at any depth. "/Table/Seat" becomes rootsOnly with the names Table and Seat. A
            // path that is empty, or only a slash, finds nothing.
            if (!path.empty() && path[0] == '/')
            {
                rootsOnly = true;
                path.erase(0, 1);
            }
            if (path.empty())
                return nullptr;
            std::vector<std::string> names;
            // Empty parts are kept: "a//b" splits into a, an empty name and b, and so matches only
            // through a child with an empty name.
            for (size_t start = 0;;)
            {
                const size_t slash = path.find('/', start);
                names.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
                if (slash == std::string::npos)
                    break;
                start = slash + 1;
            }
            for (NativeObject* o : E().m_Objects)
            {
                NativeGameObject* go = dynamic_cast<NativeGameObject*>(o);
                if (go == nullptr || go->name != names[0] || (rootsOnly && go->parent != nullptr))
                    continue;
                // Follows the remaining names down one level at a time, taking the first child of
                // each name. When a level has no match go becomes null, which ends the loop and
                // sends the search on to the next candidate for the first name.
                for (size_t i = 1; go != nullptr && i < names.size(); ++i)
                {
                    NativeGameObject* next = nullptr;
                    for (NativeGameObject* child : go->children)
                        if (child->name == names[i])
                        {
                            next = child;
                            break;
                        }
                    go = next;
                }
                // An inactive match does not end the search; a later object with the same path may
                // still be active.
                if (go != nullptr && ActiveInHierarchy(go))
                    return FakeEngine::WrapperOf(go);
            }
            return nullptr;
        }

        // RectOffset: a block of four int32 behind m_Ptr.
        static int32_t* Block(QuoraxObject* self)
        {
            // The slot of a RectOffset points at raw margins and not at a NativeObject, so
            // Receiver must not be used for it. The two raises differ in their message: empty for
            // a null reference, GetRef for one that has no block.
            if (self == nullptr)
                RaiseNullReference("");
            int32_t* block = static_cast<int32_t*>(NativeSlot(self));
            if (block == nullptr)
                RaiseNullReference("GetRef");
            return block;
        }
        // Blocks come from a static pool: a finaliser may release one after a test reset,
        // and a collector that never collects must not leave heap blocks behind.
        static constexpr int kBlocks = 256;
        // The four numbers of a block are left, right, top and bottom, in that order; the
        // registration table fixes it through GetMargin<0> to GetMargin<3>, and Horizontal,
        // Vertical and RectOffsetRemove rely on it.
        static inline int32_t s_Blocks[kBlocks][4];
        static inline std::atomic<bool> s_BlockUsed[kBlocks];
        static void RectOffsetInit(QuoraxObject* self)
        {
            for (int i = 0; i < kBlocks; ++i)
            {
                bool expected = false;
                // The exchange tests and claims the block in one atomic step, so two threads
                // constructing at once cannot get the same one. A released block still holds its
                // last margins, which is why it is zeroed before use.
                if (s_BlockUsed[i].compare_exchange_strong(expected, true))
                {
                    memset(s_Blocks[i], 0, sizeof(s_Blocks[i]));
                    NativeSlot(self) = s_Blocks[i];
                    return;
                }
            }
            // Reached when all 256 blocks are in use at the same time, so the 257th live
            // RectOffset fails with a managed exception.
            Throw(New<System::OutOfMemoryException>());
        }
        // These run on across FakeEngine::Reset, as finalisers may come at any time. A test should
        // compare the counts before and after its own step and not expect them to begin at zero.
        static inline std::atomic<int32_t> s_RectOffsetCleanups, s_ForeignRectOffsetCleanups;
        // Finds the block by address. One from the pool becomes free again; any other is only
        // counted as foreign and its memory is left alone. Clearing the slot makes a second
        // cleanup harmless: it finds null, releases nothing and raises just the total.
        static void RectOffsetCleanup(QuoraxObject* self)
        {
            int32_t* block = static_cast<int32_t*>(NativeSlot(self));
            bool pooled = false;
            for (int i = 0; i < kBlocks; ++i)
                if (block == s_Blocks[i])
                {
                    s_BlockUsed[i].store(false);
                    pooled = true;
                }
            ++s_RectOffsetCleanups;
            if (!pooled && block != nullptr)
                ++s_ForeignRectOffsetCleanups;
            NativeSlot(self) = nullptr;
        }
        static void RectOffsetRemove(QuoraxObject* self, Rect* rect, Rect* value)
        {
            Recorder().Call<void>("MorvaEngine.RectOffset::INTERNAL_CALL_Remove(MorvaEngine.RectOffset,MorvaEngine.Rect&,MorvaEngine.Rect&)",
                                  self, rect->m_XMin, rect->m_YMin, rect->m_Width, rect->m_Height);
            // Moves the origin in by left and top and shrinks the size by both margins of each
            // axis. With margins 1, 2, 3, 4 the rect 10, 20, 100, 50 becomes 11, 23, 97, 43. The
            // result is complete before it is stored, so value may point at the same rect.
            const int32_t* b = Block(self);
            *value = Rect(rect->m_XMin + (float)b[0], rect->m_YMin + (float)b[2], rect->m_Width - (float)b[0] - (float)b[1],
                          rect->m_Height - (float)b[2] - (float)b[3]);
        }
        template<int I> static int32_t GetMargin(QuoraxObject* self) { return Block(self)[I]; }
        template<int I> static void SetMargin(QuoraxObject* self, int32_t value) { Block(self)[I] = value; }
        static int32_t Horizontal(QuoraxObject* self) { return Block(self)[0] + Block(self)[1]; }
        static int32_t Vertical(QuoraxObject* self) { return Block(self)[2] + Block(self)[3]; }

        // Screen, Time, Shader
        static int32_t ScreenWidth()
        {
            Recorder().Call<void>("MorvaEngine.Screen::get_width()");
            return E().screenWidth;
        }
        static int32_t ScreenHeight()
        {
            Recorder().Call<void>("MorvaEngine.Screen::get_height()");
            return E().screenHeight;
        }
        static float DeltaTime()
        {
            Recorder().Call<void>("MorvaEngine.Time::get_deltaTime()");
            return E().deltaTime;
        }
        static float Realtime()
        {
            Recorder().Call<void>("MorvaEngine.Time::get_realtimeSinceStartup()");
            return E().realtimeSinceStartup;
        }
        static float GameTime()
        {
            Recorder().Call<void>("MorvaEngine.Time::get_time()");
            return E().time;
        }
        static float UnscaledTime()
        {
            Recorder().Call<void>("MorvaEngine.Time::get_unscaledTime()");
            return E().unscaledTime;
        }
        static float UnscaledDeltaTime()
        {
            Recorder().Call<void>("MorvaEngine.Time::get_unscaledDeltaTime()");
            return E().unscaledDeltaTime;
        }
        static void SetTimeScale(float value)
        {
            // The value is stored but not applied by the clock functions here: DeltaTime and
            // GameTime answer their own fields exactly as they were set.
            Recorder().Call<void>("MorvaEngine.Time::set_timeScale(System.Single)", value);
            E().timeScale = value;
        }
        static int32_t PropertyToID(QuoraxObject* name)
        {
            // The number is the order of first request: the first name gets 0, the next new one 1,
            // and asking for the first again gives 0. Being a function static, the list outlives
            // Reset, so IDs that managed code has cached in static fields stay valid from test to
            // test.
            static std::vector<std::string> s_Names;  // native strings only
            if (name == nullptr)
                return -1;
            const std::string text = Utf8(name);
            for (size_t i = 0; i < s_Names.size(); ++i)
                if (s_Names[i] == text)
                    return (int32_t)i;
            s_Names.push_back(text);
            return (int32_t)s_Names.size() - 1;
        }

        // Matrix4x4: the rotation matrix of q, columns scaled by s, translation pos.
        static void TRS(Vector3* pos, Quaternion* q, Vector3* s, Matrix4x4* result)
        {
            // Keeps the addresses and not the values, so a test can check that the managed side
            // passed its own variables by reference. They may point into a finished stack frame
            // later and are fit for comparing only.
            FakeEngine& e = E();
            e.trsArguments[0] = pos;
            e.trsArguments[1] = q;
            e.trsArguments[2] = s;
            e.trsArguments[3] = result;
            // Expects a unit quaternion, since nothing is normalised here. For a quarter turn
            // about z (z and w about 0.7071) and scale 2, 1, 1: zz and wz are 1, so m00 is 0, m10
            // is 2, m01 is -1 and m11 is 0. The x axis thus ends up along y with length 2.
            const float x = q->x * 2.0f, y = q->y * 2.0f, z = q->z * 2.0f;
            const float xx = q->x * x, yy = q->y * y, zz = q->z * z;
            const float xy = q->x * y, xz = q->x * z, yz = q->y * z;
            const float wx = q->w * x, wy = q->w * y, wz = q->w * z;
            // Zeroed at the start because the bottom row is not written apart from m33. The local
            // copy also keeps the inputs intact until all of them have been read.
            Matrix4x4 m = {};
            m.m00 = (1.0f - (yy + zz)) * s->x;
            m.m10 = (xy + wz) * s->x;
            m.m20 = (xz - wy) * s->x;
            m.m01 = (xy - wz) * s->y;
            m.m11 = (1.0f - (xx + zz)) * s->y;
            m.m21 = (yz + wx) * s->y;
            m.m02 = (xz + wy) * s->z;
            m.m12 = (yz - wx) * s->z;
            m.m22 = (1.0f - (xx + yy)) * s->z;
            m.m03 = pos->x;
            m.m13 = pos->y;
            m.m23 = pos->z;
            m.m33 = 1.0f;
            *result = m;
        }

        // Debug
        static void InternalLog(int32_t type, QuoraxObject* message, QuoraxObject* context)
        {
            {
                std::lock_guard<std::mutex> lock(LogCallsMutex());  // scripts log from any thread
                E().logCalls.push_back({ type, context != nullptr });
            }
            // The lock was released with the block above. LogMessage runs outside it, so a log
            // written while this one is being handled can take the same non-recursive mutex
            // without a deadlock.
            const std::string text = message != nullptr ? Utf8(message) : std::string();
            LogMessage(text.c_str(), 0, "", 0, LogModeForType(type), ContextInstanceID(context));
        }
        // Logs the class name and the message, such as "System.ArgumentException: Bad seat", and a
        // fixed text for a null exception. It adds nothing to logCalls, so counts taken from there
        // cover Internal_Log and not this call.
        static void InternalLogException(QuoraxObject* exception, QuoraxObject* context)
        {
            std::string text = "<null>";
            if (exception != nullptr)
            {
                char name[256];
                QuoraxClassGetFullName(QuoraxObjectGetClass(exception), name, sizeof(name));
                Ref<System::Exception> e = Ref<System::Exception>::FromObject(exception);
                text = std::string(name) + ": " + Utf8(e->get_Message().GetObject());
            }
            LogMessage(text.c_str(), 0, "", 0, kLogModeScriptingException, ContextInstanceID(context));
        }
        static void ClearDeveloperConsole() { ++E().clearDeveloperConsoleCalls; }

        // Input
        static bool GetKeyDownInt(int32_t key)
        {
            CheckInputInitialized();
            return KeyBit(E().keysDown, key);
        }
        static bool GetKeyUpInt(int32_t key)
        {
            CheckInputInitialized();
            return KeyBit(E().keysUp, key);
        }
        static float GetAxisRaw(QuoraxObject*)
        {
            CheckInputInitialized();
            return 0.0f;
        }
        static bool GetButtonDown(QuoraxObject*)
        {
            CheckInputInitialized();
            return false;
        }
        static bool GetMouseButton(int32_t button)
        {
            CheckInputInitialized();
            const int32_t key = MouseKey(button);
            // A button that went down this frame also counts as held, so a test that sets only
            // keysDown gets a consistent answer from both calls. The bit is read directly and not
            // through KeyBit, so mouse queries leave no entry in keyCodes.
            return E().keysHeld.test((size_t)key) || E().keysDown.test((size_t)key);
        }
        static bool GetMouseButtonDown(int32_t button)
        {
            CheckInputInitialized();
            return E().keysDown.test((size_t)MouseKey(button));
        }
        static bool GetMouseButtonUp(int32_t button)
        {
            CheckInputInitialized();
            return E().keysUp.test((size_t)MouseKey(button));
        }
        static void MousePosition(Vector3* value)
        {
            CheckInputInitialized();
            *value = Vector3(E().mousePosition[0], E().mousePosition[1], 0.0f);
        }
        static void MouseScrollDelta(Vector2* value)
        {
            CheckInputInitialized();
            *value = Vector2(E().scrollDelta[0], E().scrollDelta[1]);
        }
        static bool MousePresent()
        {
            CheckInputInitialized();
            return false;
        }
        // Over the shell's published touches.
        static void GetTouch(int32_t index, Touch* value)
        {
            CheckInputInitialized();
            // The two failures have different messages: an index outside the published touches is
            // the caller's error, while a record that cannot be fetched for an index within the
            // count is reported as internal.
            if (index < 0 || index >= GetTouchCount())
                RaiseArgument("Index out of bounds.");
            TouchRecord record;
            if (!GetTouchRecord(index, record))
                RaiseArgument("Internal error.");
            // The record is copied byte for byte into the managed struct. The assertion compares
            // only the sizes, so whoever changes a field in one type has to keep the order and
            // types of the other in step.
            static_assert(sizeof(TouchRecord) == sizeof(Touch));
            memcpy(static_cast<void*>(value), &record, sizeof(record));
        }
        static int32_t TouchCount()
        {
            CheckInputInitialized();
            return GetTouchCount();
        }
        static bool TouchSupported()
        {
            CheckInputInitialized();
            return true;
        }
        static int32_t GetCompositionMode()
        {
            CheckInputInitialized();
            return E().compositionMode;
        }
        static void SetCompositionMode(int32_t value)
        {
            CheckInputInitialized();
            E().compositionMode = value;
        }
        static QuoraxString* CompositionString()
        {
            CheckInputInitialized();
            return QuoraxStringNew(E().compositionString.c_str());
        }
        static void GetCompositionCursor(Vector2* value)
        {
            CheckInputInitialized();
            *value = Vector2(E().compositionCursor[0], E().compositionCursor[1]);
        }
        static void SetCompositionCursor(Vector2* value)
        {
            CheckInputInitialized();
            E().compositionCursor[0] = value->x;
            E().compositionCursor[1] = value->y;
        }
    };

    namespace
    {
        struct FakeEngineRegistration
        {
            const char* name;
            const void* function;
        };

// The functions are static members, so their address is an ordinary function pointer that fits the
// table's const void*. The cast drops the signature and the compiler no longer checks it:
// parameters and return type must agree with what the managed side calls under that name.
#define FAKE(name, function) { name, reinterpret_cast<const void*>(&Natives::function) }
        // Registered with and without parameter lists, as the engine's table has both.
        const FakeEngineRegistration kFakeEngineRegistrations[] = {
            FAKE("MorvaEngine.Object::get_name()", ObjectGetName),
            FAKE("MorvaEngine.Object::ToString()", ObjectToString),
            FAKE("MorvaEngine.Object::GetOffsetOfInstanceIDInCPlusPlusObject()", GetOffsetOfInstanceID),
            FAKE("MorvaEngine.ScriptableObject::Internal_CreateScriptableObject(MorvaEngine.ScriptableObject)", CreateScriptableObject),
            FAKE("MorvaEngine.Component::get_transform()", ComponentTransform),
            FAKE("MorvaEngine.Component::get_gameObject()", ComponentGameObject),
            FAKE("MorvaEngine.Transform::get_parentInternal()", TransformParent),
            FAKE("MorvaEngine.Component::GetComponentFastPath(System.Type,System.IntPtr)", ComponentFastPath),
            FAKE("MorvaEngine.Component::GetComponent(System.String)", ComponentByName),
            FAKE("MorvaEngine.Component::GetComponentsForListInternal(System.Type,System.Object)", ComponentsForList),
            FAKE("MorvaEngine.Component::CompareTag(System.String)", CompareTag),
            FAKE("MorvaEngine.Component::SendMessageUpwards", ComponentSendMessageUpwards),
            FAKE("MorvaEngine.Component::SendMessage", ComponentSendMessage),
            FAKE("MorvaEngine.Component::BroadcastMessage", ComponentBroadcastMessage),
            FAKE("MorvaEngine.Behaviour::get_enabled()", GetEnabled),
            FAKE("MorvaEngine.Behaviour::set_enabled(System.Boolean)", SetEnabled),
            FAKE("MorvaEngine.Behaviour::get_isActiveAndEnabled()", IsActiveAndEnabled),
            FAKE("MorvaEngine.GameObject::Internal_CreateGameObject(MorvaEngine.GameObject,System.String)", CreateGameObject),
            FAKE("MorvaEngine.GameObject::Internal_AddComponentWithType(System.Type)", AddComponentWithType),
            FAKE("MorvaEngine.GameObject::GetComponent(System.Type)", GameObjectGetComponent),
            FAKE("MorvaEngine.GameObject::GetComponentFastPath(System.Type,System.IntPtr)", GameObjectFastPath),
            FAKE("MorvaEngine.GameObject::GetComponentInChildren(System.Type,System.Boolean)", GetComponentInChildren),
            FAKE("MorvaEngine.GameObject::GetComponentInParent(System.Type)", GetComponentInParent),
            FAKE("MorvaEngine.GameObject::GetComponentsInternal(System.Type,System.Boolean,System.Boolean,System.Boolean,System.Boolean,"
                 "System.Object)",
                 GetComponentsInternal),
            FAKE("MorvaEngine.GameObject::get_transform()", GameObjectTransform),
            FAKE("MorvaEngine.GameObject::get_layer()", GetLayer),
            FAKE("MorvaEngine.GameObject::set_layer(System.Int32)", SetLayer),
            FAKE("MorvaEngine.GameObject::SetActive", SetActive),
            FAKE("MorvaEngine.GameObject::get_activeSelf()", GetActiveSelf),
            FAKE("MorvaEngine.GameObject::get_activeInHierarchy()", GetActiveInHierarchy),
            FAKE("MorvaEngine.GameObject::get_tag()", GetTag),
            FAKE("MorvaEngine.GameObject::set_tag(System.String)", SetTag),
            FAKE("MorvaEngine.GameObject::FindGameObjectWithTag(System.String)", FindGameObjectWithTag),
            FAKE("MorvaEngine.GameObject::SendMessage", GameObjectSendMessage),
            FAKE("MorvaEngine.GameObject::Find(System.String)", Find),
            FAKE("MorvaEngine.RectOffset::Init()", RectOffsetInit),
            FAKE("MorvaEngine.RectOffset::Cleanup()", RectOffsetCleanup),
            FAKE("MorvaEngine.RectOffset::get_left()", GetMargin<0>),
            FAKE("MorvaEngine.RectOffset::set_left(System.Int32)", SetMargin<0>),
            FAKE("MorvaEngine.RectOffset::get_right()", GetMargin<1>),
            FAKE("MorvaEngine.RectOffset::set_right(System.Int32)", SetMargin<1>),
            FAKE("MorvaEngine.RectOffset::get_top()", GetMargin<2>),
            FAKE("MorvaEngine.RectOffset::set_top(System.Int32)", SetMargin<2>),
            FAKE("MorvaEngine.RectOffset::get_bottom()", GetMargin<3>),
            FAKE("MorvaEngine.RectOffset::set_bottom(System.Int32)", SetMargin<3>),
            FAKE("MorvaEngine.RectOffset::get_horizontal()", Horizontal),
            FAKE("MorvaEngine.RectOffset::get_vertical()", Vertical),
            FAKE("MorvaEngine.RectOffset::INTERNAL_CALL_Remove(MorvaEngine.RectOffset,MorvaEngine.Rect&,MorvaEngine.Rect&)", RectOffsetRemove),
            FAKE("MorvaEngine.Screen::get_width()", ScreenWidth),
            FAKE("MorvaEngine.Screen::get_height()", ScreenHeight),
            FAKE("MorvaEngine.Time::get_deltaTime()", DeltaTime),
            FAKE("MorvaEngine.Time::get_realtimeSinceStartup()", Realtime),
            FAKE("MorvaEngine.Time::get_time()", GameTime),
            FAKE("MorvaEngine.Time::get_unscaledTime()", UnscaledTime),
            FAKE("MorvaEngine.Time::get_unscaledDeltaTime()", UnscaledDeltaTime),
            FAKE("MorvaEngine.Time::set_timeScale(System.Single)", SetTimeScale),
            FAKE("MorvaEngine.Shader::PropertyToID(System.String)", PropertyToID),
            FAKE("MorvaEngine.Matrix4x4::INTERNAL_CALL_TRS", TRS),
            FAKE("MorvaEngine.DebugLogHandler::Internal_Log(MorvaEngine.LogType,System.String,MorvaEngine.Object)", InternalLog),
            FAKE("MorvaEngine.DebugLogHandler::Internal_LogException(System.Exception,MorvaEngine.Object)", InternalLogException),
            FAKE("MorvaEngine.Debug::ClearDeveloperConsole()", ClearDeveloperConsole),
            FAKE("MorvaEngine.Input::GetKeyDownInt(System.Int32)", GetKeyDownInt),
            FAKE("MorvaEngine.Input::GetKeyUpInt(System.Int32)", GetKeyUpInt),
            FAKE("MorvaEngine.Input::GetAxisRaw(System.String)", GetAxisRaw),
            FAKE("MorvaEngine.Input::GetButtonDown(System.String)", GetButtonDown),
            FAKE("MorvaEngine.Input::GetMouseButton(System.Int32)", GetMouseButton),
            FAKE("MorvaEngine.Input::GetMouseButtonDown(System.Int32)", GetMouseButtonDown),
            FAKE("MorvaEngine.Input::GetMouseButtonUp(System.Int32)", GetMouseButtonUp),
            FAKE("MorvaEngine.Input::INTERNAL_get_mousePosition(MorvaEngine.Vector3&)", MousePosition),
            FAKE("MorvaEngine.Input::INTERNAL_get_mouseScrollDelta(MorvaEngine.Vector2&)", MouseScrollDelta),
            FAKE("MorvaEngine.Input::get_mousePresent()", MousePresent),
            FAKE("MorvaEngine.Input::INTERNAL_CALL_GetTouch(System.Int32,MorvaEngine.Touch&)", GetTouch),
            FAKE("MorvaEngine.Input::get_touchCount()", TouchCount),
            FAKE("MorvaEngine.Input::get_touchSupported()", TouchSupported),
            FAKE("MorvaEngine.Input::get_imeCompositionMode()", GetCompositionMode),
            FAKE("MorvaEngine.Input::set_imeCompositionMode(MorvaEngine.IMECompositionMode)", SetCompositionMode),
            FAKE("MorvaEngine.Input::get_compositionString()", CompositionString),
            FAKE("MorvaEngine.Input::INTERNAL_get_compositionCursorPos(MorvaEngine.Vector2&)", GetCompositionCursor),
            FAKE("MorvaEngine.Input::INTERNAL_set_compositionCursorPos(MorvaEngine.Vector2&)", SetCompositionCursor),
        };
#undef FAKE
    }

    // [SECTION] FakeEngine
    FakeEngine& FakeEngine::Get()
    {
        static FakeEngine s_Engine;
        return s_Engine;
    }

    void FakeEngine::Install()
    {
        // The registrations are made once, while the state is reset on each Install, so a test
        // fixture can call this before every test. A call a test has replaced is not put back by a
        // second Install; that is what Reinstall does.
        if (!m_Installed)
        {
            for (const FakeEngineRegistration& r : kFakeEngineRegistrations)
                QuoraxAddInternalCall(r.name, r.function);
            InstallForwarderFakes();
            InstallNetworkFakes();
            m_Installed = true;
        }
        CoroutineHooks::Reset();
        Reset();
    }

    void FakeEngine::Reinstall(const char* name)
    {
        // The name has to match a table entry to the letter, including the parameter list where
        // the entry has one. A name not found here changes nothing in this table and is still
        // handed on to the forwarders.
        for (const FakeEngineRegistration& r : kFakeEngineRegistrations)
            if (strcmp(r.name, name) == 0)
                QuoraxAddInternalCall(r.name, r.function);
        ReinstallForwarderFake(name);
    }

    void FakeEngine::Reset()
    {
        definedTags.clear();
        // The other fakes are reset first, while the natives and their handles still exist, so
        // anything they look up during their own reset is still valid.
        ScriptRunner::Reset();
        ResetForwarderFakes();
        ResetNetworkFakes();
        for (NativeObject* native : m_Objects)
        {
            // A wrapper may outlive the test in managed statics. Clearing its slot before the
            // record is deleted turns it into a destroyed object instead of leaving a dangling
            // pointer. The handle is needed to reach the wrapper, so it is freed only afterwards.
            if (QuoraxObject* wrapper = WrapperOf(native))
                NativeSlot(wrapper) = nullptr;
            QuoraxGCHandleFree(native->wrapper);
            delete native;
        }
        m_Objects.clear();
        // The handles must go before the assignment below, which drops the message list and with
        // it the only record of them.
        for (MessageCall& m : messages)
            QuoraxGCHandleFree(m.value);
        // The assignment replaces logCalls, which another thread may be appending to, so the lock
        // is held over it.
        std::lock_guard<std::mutex> lock(LogCallsMutex());
        *this = FakeEngine{};
        // The fresh object starts out as not installed although the registrations still stand, so
        // the flag is set again to keep the next Install from repeating them.
        m_Installed = true;
    }

    // Makes the two links that define a live object: the handle leads from record to wrapper, the
    // slot back. Code that asks whether an object is alive checks that the round trip ends at the
    // same record. Instance IDs go up by 2, so neighbouring objects differ by that much.
    void FakeEngine::Bind(NativeObject* native, QuoraxObject* wrapper)
    {
        native->instanceID = (m_NextInstanceID += 2);
        native->wrapper = QuoraxGCHandleNew(wrapper, false);
        NativeSlot(wrapper) = native;
    }

    // Takes ownership: the record has to come from new, since Reset and ForgetDestroyed delete it.
    // It is how a record of a derived type made elsewhere joins the scene.
    NativeObject* FakeEngine::Adopt(QuoraxObject* wrapper, NativeObject* native)
    {
        m_Objects.push_back(native);
        Bind(native, wrapper);
        return native;
    }

    int32_t RectOffsetCleanups() { return Natives::s_RectOffsetCleanups.load(); }
    int32_t ForeignRectOffsetCleanups() { return Natives::s_ForeignRectOffsetCleanups.load(); }

    QuoraxObject* FakeEngine::WrapperOf(const NativeObject* native)
    {
        return native != nullptr ? QuoraxGCHandleGetTarget(native->wrapper) : nullptr;
    }

    NativeGameObject* FakeEngine::MakeGameObject(QuoraxObject* wrapper, const char* name)
    {
        NativeGameObject* go = new NativeGameObject();
        go->name = name;
        m_Objects.push_back(go);
        Bind(go, wrapper);
        // The transform has to be the first component made, because the transform getters read
        // components[0] without searching. A test may supply its own class through transformClass.
        MakeComponent(go, transformClass != nullptr ? transformClass : ClassOf<Transform>(), nullptr);
        return go;
    }

    // Lists the component twice: in its game object, where queries look, and in m_Objects, which
    // owns it. Without a wrapper a managed object is allocated but its constructor is not run, so
    // a caller who needs that does it afterwards. The name is a copy taken now and does not follow
    // a later rename.
    NativeComponent* FakeEngine::MakeComponent(NativeGameObject* gameObject, const QuoraxClass* klass, QuoraxObject* wrapper)
    {
        NativeComponent* c = new NativeComponent();
        c->gameObject = gameObject;
        c->klass = klass;
        c->name = gameObject->name;
        gameObject->components.push_back(c);
        m_Objects.push_back(c);
        Bind(c, wrapper != nullptr ? wrapper : QuoraxObjectNew(klass));
        return c;
    }

    Ref<GameObject> FakeEngine::CreateGameObject(const char* name, Ref<GameObject> parent)
    {
        Ref<GameObject> wrapper = Ref<GameObject>::FromObject(QuoraxObjectNew(ClassOf<GameObject>()));
        MakeGameObject(wrapper.GetObject(), name);
        if (parent.Get() != nullptr)
            SetParent(wrapper, parent);
        return wrapper;
    }

    // The direct way for tests: no entry in addedTypes, no refusals, no required components, no
    // constructor and no word to the script runner. AddComponentWithType is the one that behaves
    // as a script's own call.
    Ref<Component> FakeEngine::AddComponent(Ref<GameObject> gameObject, const QuoraxClass* klass)
    {
        return Ref<Component>::FromObject(WrapperOf(MakeComponent(NativeOf(gameObject), klass, nullptr)));
    }

    void FakeEngine::SetParent(Ref<GameObject> child, Ref<GameObject> parent)
    {
        NativeGameObject* c = NativeOf(child);
        NativeGameObject* p = NativeOf(parent);
        // Leaving the old parent first keeps the child in one list at a time. The child is then
        // added at the end, so setting the same parent again moves it behind its siblings, and a
        // null parent makes it a root. The child itself must be live, as its record is used
        // unchecked.
        if (c->parent != nullptr)
            std::erase(c->parent->children, c);
        c->parent = p;
        if (p != nullptr)
            p->children.push_back(c);
    }

    void FakeEngine::Destroy(Ref<MorvaEngine::Object> object)
    {
        NativeObject* native = NativeOf(object);
        if (native == nullptr)
            return;
        // From here on managed code sees the object as destroyed and Receiver raises for it. A
        // second Destroy finds no record and returns early.
        NativeSlot(object.GetObject()) = nullptr;
        // The native object stays listed (the scene forgets it at Reset); queries skip it.
        if (NativeGameObject* go = dynamic_cast<NativeGameObject*>(native))
        {
            if (go->parent != nullptr)
                std::erase(go->parent->children, go);
            // The children keep pointing at this record. As it is now inactive, ActiveInHierarchy
            // answers false for everything below it, which takes the whole subtree out of the
            // active scene without visiting it.
            go->parent = nullptr;
            go->activeSelf = false;
            go->name.clear();
        }
        else if (NativeComponent* c = dynamic_cast<NativeComponent*>(native))
        {
            // Taken out of its game object so queries no longer find it. The component's own
            // pointer to the game object remains.
            std::erase(c->gameObject->components, c);
        }
    }

    int32_t FakeEngine::DestroyComponentsOf(const QuoraxClass* klass)
    {
        // Destroy keeps every native listed, so the list can be walked while it runs.
        int32_t destroyed = 0;
        // Components destroyed earlier are still listed, so the round trip from record to wrapper
        // and back picks out the live ones; the others would otherwise be counted again.
        for (size_t i = 0; i < m_Objects.size(); ++i)
        {
            const NativeComponent* c = dynamic_cast<const NativeComponent*>(m_Objects[i]);
            QuoraxObject* wrapper = WrapperOf(m_Objects[i]);
            if (c == nullptr || c->klass == nullptr || wrapper == nullptr || NativeSlot(wrapper) != m_Objects[i] ||
                !QuoraxClassHasParent(c->klass, klass))
                continue;
            Destroy(quorax::Ref<MorvaEngine::Object>::FromObject(wrapper));
            ++destroyed;
        }
        return destroyed;
    }

    void FakeEngine::ForgetDestroyed()
    {
        // The predicate answers true for a record to be dropped. A live object stays, and so does
        // a destroyed game object that still has components, since deleting it would leave their
        // gameObject pointers dangling. No slot needs clearing here, as Destroy has done that
        // already.
        std::erase_if(m_Objects, [](NativeObject* native) {
            QuoraxObject* wrapper = WrapperOf(native);
            if (wrapper != nullptr && NativeSlot(wrapper) == native)
                return false;
            // A destroyed game object's components still point at it.
            if (NativeGameObject* go = dynamic_cast<NativeGameObject*>(native); go != nullptr && !go->components.empty())
                return false;
            QuoraxGCHandleFree(native->wrapper);
            delete native;
            return true;
        });
    }

    int32_t FakeEngine::LiveObjectCount(const QuoraxClass* klass) const
    {
        // Liveness needs both links intact: the handle must still give a wrapper, and that
        // wrapper's slot must lead back to this very record.
        auto live = [](const NativeObject* native) {
            QuoraxObject* wrapper = WrapperOf(native);
            return wrapper != nullptr && NativeSlot(wrapper) == native;
        };
        // With a null class everything live counts: a new game object makes 2, itself and its
        // transform. After Destroy it makes 0, since the transform is passed over along with its
        // owner. With a class given, game objects never count, only matching components.
        int32_t count = 0;
        for (const NativeObject* native : m_Objects)
        {
            if (!live(native))
                continue;
            // A destroyed game object's transform stays bound in this fake; it went with it.
            const NativeComponent* c = dynamic_cast<const NativeComponent*>(native);
            if (c != nullptr && (c->gameObject == nullptr || !live(c->gameObject)))
                continue;
            if (klass == nullptr || (c != nullptr && c->klass != nullptr && QuoraxClassHasParent(c->klass, klass)))
                ++count;
        }
        return count;
    }

    // Answers null for a null reference and for a destroyed object alike, so callers need one test
    // for both.
    NativeObject* FakeEngine::NativeOf(Ref<MorvaEngine::Object> object) const
    {
        return object.Get() != nullptr ? static_cast<NativeObject*>(NativeSlot(object.GetObject())) : nullptr;
    }

    NativeGameObject* FakeEngine::NativeOf(Ref<GameObject> object) const
    {
        // The conversion to the base reference selects the other overload; passing object as it is
        // would make this function call itself without end.
        return static_cast<NativeGameObject*>(NativeOf(Ref<MorvaEngine::Object>(object)));
    }

    // [SECTION] LogSink
    namespace
    {
        bool Quiet(int, const char*, va_list) { return false; }
    }

    LogSink::LogSink()
    {
        // The six settings have to be read before they are all overwritten below, as the
        // destructor puts back exactly these.
        for (int i = 0; i < 6; ++i)
            m_SavedTypes[i] = GetStackTraceLogType(i);
        // Set before the provider is installed, so the first message that arrives already finds a
        // sink to go to.
        s_Current = this;
        SetAllStackTraceLogTypes(kStackTraceScriptOnly);
        SetScriptStackTraceProvider(Provider);
        SetPrintfConsoleHook(Quiet);
    }

    LogSink::~LogSink()
    {
        // Undoes the constructor: the hooks go first so that no new messages come in, and only
        // then are the saved trace settings put back.
        SetPrintfConsoleHook(nullptr);
        SetScriptStackTraceProvider(nullptr);
        for (int i = 0; i < 6; ++i)
            SetStackTraceLogType(i, m_SavedTypes[i]);
        // A provider call already running on another thread may have got past the removal above.
        // Taking its lock waits for it to finish, and the null written under the lock tells a
        // later one to skip. Only after that are the entries destroyed with the object.
        std::lock_guard<std::mutex> lock(s_EntriesLock);
        s_Current = nullptr;
    }

    // Uses the stack trace hook merely to listen: the output parameters are left untouched, so no
    // trace is supplied. The sink is read under the lock, which keeps it from being destroyed
    // between the test and the push.
    void LogSink::Provider(const core::string& message, core::string&, core::string&, int, core::string&, int*, int mode, int instanceID)
    {
        std::lock_guard<std::mutex> lock(s_EntriesLock);
        if (LogSink* current = s_Current.load())
            current->entries.push_back({ message.c_str(), mode, instanceID });
    }
}
