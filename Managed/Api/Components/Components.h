#pragma once
// [SECTION] The scene graph as scripts see it: MorvaEngine.Component, Behaviour,
// ManagedBehaviour (the script base), Transform, RectTransform and GameObject.
//
// Every member is a thin forwarder to the engine's implementation bound by full name, or an
// overload that fills in fixed defaults and converts the result; the classes add no managed
// fields (their state is the native object). A Component member that takes a type reads the
// game object first and asks it. The lookups end in the engine's component query with these
// flags (single, recursive, include inactive, upwards, typed result, list):
//   GetComponent(type)                        yes  no   yes  no   yes  no
//   GetComponentInChildren(type, inactive)    yes  yes  arg  no   yes  no
//   GetComponentInParent(type)                yes  yes  no   yes  yes  no
//   GetComponents(type)                       no   no   yes  no   no   no   (an array of Component)
//   GetComponentsInChildren(type, inactive)   no   yes  arg  no   no   no
//   GetComponentsInParent(type, inactive)     no   yes  arg  yes  no   no
//   GetComponentsForListInternal(type, list)  no   no   yes  no   no   yes
// The generic forms (GetComponent<T> ...) pass T's type: the single lookups through the
// fast path (a two-word result buffer whose first word the engine fills), the array and list
// forms with the typed flag, and convert the result to T.

#include "Managed/Api/Core/Coroutine.h"
#include "Managed/Api/Core/Object.h"
#include "Managed/Api/Math/Matrix4x4.h"
#include "Platform/ClassLibrary/Collections/Interfaces.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace System::Collections::Generic
{
    template<class T> class List;
}

namespace MorvaEngine
{
    class GameObject;
    class Transform;

    enum class SendMessageOptions : int32_t
    {
        RequireReceiver = 0,   // the default of every message overload
        ReceiverOptional = 1,
    };
    QUORAX_ENUM(SendMessageOptions, "MorvaEngine", "SendMessageOptions")

    template<class T> using ListOf = System::Collections::Generic::List<Ref<T>>;
    template<class T> using ArrayOf = Array<Ref<T>>;

    // [SECTION] Component
    class Component : public Object
    {
        QUORAX_CLASS(Component, "MorvaEngine", "Component", Object)

    public:
        Ref<Transform> get_transform();
        Ref<GameObject> get_gameObject();

        Ref<Component> GetComponent(Ref<System::Type> type);
        // The engine writes the first component of the type, or null, into the pointer-sized
        // slot just before the address.
        void GetComponentFastPath(Ref<System::Type> type, System::IntPtr oneFurtherThanResultValue);
        // An engine component type by name, else a script class of that name; null when none.
        Ref<Component> GetComponent(Ref<System::String> type);
        Ref<Component> GetComponentInChildren(Ref<System::Type> t);  // active children only
        Ref<Component> GetComponentInChildren(Ref<System::Type> t, bool includeInactive);
        Ref<ArrayOf<Component>> GetComponentsInChildren(Ref<System::Type> t);
        Ref<ArrayOf<Component>> GetComponentsInChildren(Ref<System::Type> t, bool includeInactive);
        Ref<Component> GetComponentInParent(Ref<System::Type> t);
        Ref<ArrayOf<Component>> GetComponentsInParent(Ref<System::Type> t);
        Ref<ArrayOf<Component>> GetComponentsInParent(Ref<System::Type> t, bool includeInactive);
        Ref<ArrayOf<Component>> GetComponents(Ref<System::Type> type);
        void GetComponents(Ref<System::Type> type, Ref<ListOf<Component>> results);
        void GetComponentsForListInternal(Ref<System::Type> searchType, Ref<System::Object> resultList);

        Ref<System::String> get_tag();
        void set_tag(Ref<System::String> value);
        bool CompareTag(Ref<System::String> tag);

        void SendMessageUpwards(Ref<System::String> methodName, Ref<System::Object> value, SendMessageOptions options);
        void SendMessageUpwards(Ref<System::String> methodName, Ref<System::Object> value);
        void SendMessageUpwards(Ref<System::String> methodName);
        void SendMessageUpwards(Ref<System::String> methodName, SendMessageOptions options);
        void SendMessage(Ref<System::String> methodName, Ref<System::Object> value, SendMessageOptions options);
        void SendMessage(Ref<System::String> methodName, Ref<System::Object> value);
        void SendMessage(Ref<System::String> methodName);
        void SendMessage(Ref<System::String> methodName, SendMessageOptions options);
        void BroadcastMessage(Ref<System::String> methodName, Ref<System::Object> parameter, SendMessageOptions options);
        void BroadcastMessage(Ref<System::String> methodName, Ref<System::Object> parameter);
        void BroadcastMessage(Ref<System::String> methodName);
        void BroadcastMessage(Ref<System::String> methodName, SendMessageOptions options);

        // [SECTION] Generic lookups (definitions below GameObject)
        template<class T> Ref<T> GetComponent();
        template<class T> Ref<T> GetComponentInChildren();
        template<class T> Ref<T> GetComponentInChildren(bool includeInactive);
        template<class T> Ref<T> GetComponentInParent();
        template<class T> Ref<ArrayOf<T>> GetComponents();
        template<class T> void GetComponents(Ref<ListOf<T>> results);
        template<class T> Ref<ArrayOf<T>> GetComponentsInChildren();
        template<class T> Ref<ArrayOf<T>> GetComponentsInChildren(bool includeInactive);
        template<class T> void GetComponentsInChildren(Ref<ListOf<T>> results);
        template<class T> void GetComponentsInChildren(bool includeInactive, Ref<ListOf<T>> results);
        template<class T> Ref<ArrayOf<T>> GetComponentsInParent();
        template<class T> Ref<ArrayOf<T>> GetComponentsInParent(bool includeInactive);
        template<class T> void GetComponentsInParent(bool includeInactive, Ref<ListOf<T>> results);
    };

    class Behaviour : public Component
    {
        QUORAX_CLASS(Behaviour, "MorvaEngine", "Behaviour", Component)

    public:
        bool get_enabled();
        void set_enabled(bool value);
        bool get_isActiveAndEnabled();  // enabled and the game object active in the hierarchy
    };

    // The base class of scripts. Delayed calls and coroutines live on the native side, keyed
    // by the script and the method name; the engine makes every check (null names and
    // routines, inactive game objects, the repeat rate) and raises or logs.
    class ManagedBehaviour : public Behaviour
    {
        QUORAX_CLASS(ManagedBehaviour, "MorvaEngine", "ManagedBehaviour", Behaviour)

    public:
        void Invoke(Ref<System::String> methodName, float time);  // one call, after time seconds
        // After time seconds, then every repeatRate seconds (0: once; MorvaException for a
        // rate that is neither 0 nor above 0.00001).
        void InvokeRepeating(Ref<System::String> methodName, float time, float repeatRate);
        void CancelInvoke();
        void CancelInvoke(Ref<System::String> methodName);
        bool IsInvoking();
        bool IsInvoking(Ref<System::String> methodName);

        // Runs the routine at once up to its first yield; null when the game object is
        // inactive (logged) or the routine ended without yielding.
        Ref<Coroutine> StartCoroutine(Ref<System::Collections::IEnumerator> routine);
        Ref<Coroutine> StartCoroutine_Auto(Ref<System::Collections::IEnumerator> routine);
        Ref<Coroutine> StartCoroutine(Ref<System::String> methodName, Ref<System::Object> value);
        Ref<Coroutine> StartCoroutine(Ref<System::String> methodName);
        void StopCoroutine(Ref<System::String> methodName);
        void StopCoroutine(Ref<System::Collections::IEnumerator> routine);
        void StopCoroutine(Ref<Coroutine> routine);
        void StopAllCoroutines();

        bool get_useGUILayout();
        void set_useGUILayout(bool value);

        static void print(Ref<System::Object> message);  // Debug.Log

    private:
        Ref<Coroutine> StartCoroutine_Auto_Internal(Ref<System::Collections::IEnumerator> routine);
        void Internal_CancelInvokeAll();
        bool Internal_IsInvokingAll();
        void StopCoroutineViaEnumerator_Auto(Ref<System::Collections::IEnumerator> routine);
        void StopCoroutine_Auto(Ref<Coroutine> routine);
    };

    // [SECTION] Transform
    // The frame an operation is relative to.
    enum class Space : int32_t
    {
        World = 0,
        Self = 1,
    };
    QUORAX_ENUM(Space, "MorvaEngine", "Space")

    // The native transform's position, rotation and scale in the hierarchy; no managed state.
    // Almost every member is one engine call (values by address). Managed here:
    //   Translate(v, World) adds v; any other space adds TransformDirection(v).
    //   Rotate(e, Self) multiplies the local rotation by Euler(e) on the right; any other space
    //     sets the world rotation r * (Inverse(r) * Euler(e) * r), r read afresh each time.
    //   RotateAround moves the position about the axis through point, then turns the rotation
    //     (the engine, in radians).
    //   LookAt(target, up) does nothing for a missing target.
    //   set_parent warns when the object is exactly a RectTransform, then sets the parent
    //     keeping the world pose.
    // The for-each over a transform walks its direct children by index, asking the child count
    // afresh at each step (nothing is copied).
    class Transform : public Component
    {
        QUORAX_CLASS(Transform, "MorvaEngine", "Transform", Component, System::Collections::IEnumerable)

    public:
        Vector3 get_position();
        void set_position(Vector3 value);
        Vector3 get_localPosition();
        void set_localPosition(Vector3 value);
        Quaternion get_rotation();
        void set_rotation(Quaternion value);
        Quaternion get_localRotation();
        void set_localRotation(Quaternion value);
        Vector3 get_eulerAngles();  // degrees
        void set_eulerAngles(Vector3 value);
        Vector3 get_localEulerAngles();
        void set_localEulerAngles(Vector3 value);
        // The world rotation applied to (1, 0, 0), (0, 1, 0), (0, 0, 1).
        Vector3 get_right();
        Vector3 get_up();
        Vector3 get_forward();
        Vector3 get_localScale();
        void set_localScale(Vector3 value);
        Ref<Transform> get_parent();  // null for a root
        void set_parent(Ref<Transform> value);
        void SetParent(Ref<Transform> parent);  // keeps the world pose
        // worldPositionStays false keeps the local values; a null parent makes a root.
        void SetParent(Ref<Transform> parent, bool worldPositionStays);
        Matrix4x4 get_worldToLocalMatrix();

        void Translate(Vector3 translation);  // in Space::Self
        void Translate(Vector3 translation, Space relativeTo);
        void Translate(float x, float y, float z, Space relativeTo);
        void Rotate(Vector3 eulerAngles);  // degrees, in Space::Self
        void Rotate(Vector3 eulerAngles, Space relativeTo);
        void Rotate(float xAngle, float yAngle, float zAngle, Space relativeTo);
        void RotateAround(Vector3 point, Vector3 axis, float angle);  // degrees
        void LookAt(Ref<Transform> target, Vector3 worldUp);
        void LookAt(Vector3 worldPosition, Vector3 worldUp);
        void LookAt(Vector3 worldPosition);  // up (0, 1, 0)

        Vector3 TransformDirection(Vector3 direction);
        Vector3 TransformPoint(Vector3 position);
        Vector3 InverseTransformPoint(Vector3 position);

        int32_t get_childCount();
        int32_t GetChildCount();
        // MorvaException "Transform child out of bounds" outside 0..childCount - 1.
        Ref<Transform> GetChild(int32_t index);
        void SetAsFirstSibling();
        void SetAsLastSibling();
        void SetSiblingIndex(int32_t index);  // past the end: the last place
        int32_t GetSiblingIndex();             // 0 for a root
        // A descendant by a "/"-separated path of names, or null.
        Ref<Transform> Find(Ref<System::String> name);
        bool IsChildOf(Ref<Transform> parent);  // this transform counts
        Ref<System::Collections::IEnumerator> GetEnumerator();

        // The enumerator over the direct children.
        class Enumerator final : public System::Object
        {
            QUORAX_CLASS(Enumerator, "MorvaEngine", "Enumerator", System::Object, System::Collections::IEnumerator)

        public:
            explicit Enumerator(Ref<Transform> outer);
            bool MoveNext();
            // GetChild's error before the first MoveNext and past the end.
            Ref<System::Object> get_Current();
            void Reset() { currentIndex = -1; }

        private:
            Ref<Transform> outer;
            int32_t currentIndex;
        };

        // The engine's calls (values by address; the result through the last argument).
        static void INTERNAL_CALL_RotateAroundInternal(Ref<Transform> self, Vector3& axis, float angle);
        static void INTERNAL_CALL_LookAt(Ref<Transform> self, Vector3& worldPosition, Vector3& worldUp);
        static void INTERNAL_CALL_TransformDirection(Ref<Transform> self, Vector3& direction, Vector3& value);
        static void INTERNAL_CALL_TransformPoint(Ref<Transform> self, Vector3& position, Vector3& value);
        static void INTERNAL_CALL_InverseTransformPoint(Ref<Transform> self, Vector3& position, Vector3& value);

    private:
        Ref<Transform> get_parentInternal();
        void set_parentInternal(Ref<Transform> value);
        void RotateAroundInternal(Vector3 axis, float angle);  // radians
        void INTERNAL_get_position(Vector3& value);
        void INTERNAL_set_position(Vector3& value);
        void INTERNAL_get_localPosition(Vector3& value);
        void INTERNAL_set_localPosition(Vector3& value);
        void INTERNAL_get_rotation(Quaternion& value);
        void INTERNAL_set_rotation(Quaternion& value);
        void INTERNAL_get_localRotation(Quaternion& value);
        void INTERNAL_set_localRotation(Quaternion& value);
        void INTERNAL_get_localScale(Vector3& value);
        void INTERNAL_set_localScale(Vector3& value);
        void INTERNAL_get_worldToLocalMatrix(Matrix4x4& value);
    };

    // [SECTION] RectTransform
    // The engine's UI transform: its five stored vectors and its rect are engine calls; the
    // offsets, corners and edge and size helpers are managed arithmetic over them, each vector
    // read through its call when it is used:
    //   offsetMin = anchoredPosition - Scale(sizeDelta, pivot)
    //   offsetMax = anchoredPosition + Scale(sizeDelta, one - pivot)
    // Corners are lower-left, upper-left, upper-right, lower-right. The engine calls
    // SendReapplyDrivenProperties by name when the values a driver sets must be applied again.
    class RectTransform : public Transform
    {
        QUORAX_CLASS(RectTransform, "MorvaEngine", "RectTransform", Transform)

    public:
        enum class Edge : int32_t
        {
            Left = 0,
            Right = 1,
            Top = 2,
            Bottom = 3,
        };
        friend QUORAX_ENUM(Edge, "MorvaEngine", "Edge")
        enum class Axis : int32_t
        {
            Horizontal = 0,
            Vertical = 1,
        };
        friend QUORAX_ENUM(Axis, "MorvaEngine", "Axis")

        class ReapplyHandler final : public System::MulticastDelegate,
                                     public quorax::DelegateType<ReapplyHandler, void(Ref<RectTransform>)>
        {
            QUORAX_CLASS(ReapplyHandler, "MorvaEngine", "ReapplyHandler", System::MulticastDelegate)
        };

        Rect get_rect();  // in the transform's own space
        Vector2 get_anchorMin();
        void set_anchorMin(Vector2 value);
        Vector2 get_anchorMax();
        void set_anchorMax(Vector2 value);
        Vector2 get_anchoredPosition();
        void set_anchoredPosition(Vector2 value);
        Vector2 get_sizeDelta();
        void set_sizeDelta(Vector2 value);
        Vector2 get_pivot();
        void set_pivot(Vector2 value);
        Vector2 get_offsetMin();
        // Moves the lower-left corner: the size grows by as much and the position follows.
        void set_offsetMin(Vector2 value);
        Vector2 get_offsetMax();
        void set_offsetMax(Vector2 value);

        // Into the caller's four-element array (a null or shorter one: an error logged,
        // nothing written); the world form through TransformPoint.
        void GetLocalCorners(Ref<Array<Vector3>> fourCornersArray);
        void GetWorldCorners(Ref<Array<Vector3>> fourCornersArray);
        // Anchors both corners to one parent edge, inset from it, with the size along its axis.
        void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);
        // The size along the axis with the anchors kept (a parent that is no rect transform
        // counts as size 0).
        void SetSizeWithCurrentAnchors(Axis axis, float size);

        static void add_reapplyDrivenProperties(Ref<ReapplyHandler> value);
        static void remove_reapplyDrivenProperties(Ref<ReapplyHandler> value);
        // Every handler in subscription order, with driven; nothing without handlers.
        static void SendReapplyDrivenProperties(Ref<RectTransform> driven);

    private:
        Vector2 GetParentSize();
        void INTERNAL_get_rect(Rect& value);
        void INTERNAL_get_anchorMin(Vector2& value);
        void INTERNAL_set_anchorMin(Vector2& value);
        void INTERNAL_get_anchorMax(Vector2& value);
        void INTERNAL_set_anchorMax(Vector2& value);
        void INTERNAL_get_anchoredPosition(Vector2& value);
        void INTERNAL_set_anchoredPosition(Vector2& value);
        void INTERNAL_get_sizeDelta(Vector2& value);
        void INTERNAL_set_sizeDelta(Vector2& value);
        void INTERNAL_get_pivot(Vector2& value);
        void INTERNAL_set_pivot(Vector2& value);

        static inline quorax::Event<ReapplyHandler> reapplyDrivenProperties;
    };

    // [SECTION] GameObject
    class GameObject : public Object
    {
        QUORAX_CLASS(GameObject, "MorvaEngine", "GameObject", Object)

    public:
        GameObject();  // named "New Game Object" by the engine
        explicit GameObject(Ref<System::String> name);
        // Adds the types in array order after the object exists; a null array raises then.
        GameObject(Ref<System::String> name, Ref<ArrayOf<System::Type>> components);

        // Creates the native game object with its Transform and binds it to obj.
        static void Internal_CreateGameObject(Ref<GameObject> obj, Ref<System::String> name);
        Ref<Component> AddComponent(Ref<System::Type> componentType);
        Ref<Component> Internal_AddComponentWithType(Ref<System::Type> componentType);

        Ref<Component> GetComponent(Ref<System::Type> type);
        void GetComponentFastPath(Ref<System::Type> type, System::IntPtr oneFurtherThanResultValue);
        Ref<Component> GetComponentInChildren(Ref<System::Type> type, bool includeInactive);
        Ref<Component> GetComponentInParent(Ref<System::Type> type);
        Ref<ArrayOf<Component>> GetComponents(Ref<System::Type> type);
        Ref<ArrayOf<Component>> GetComponentsInChildren(Ref<System::Type> type, bool includeInactive);
        Ref<ArrayOf<Component>> GetComponentsInParent(Ref<System::Type> type, bool includeInactive);
        // The array (typed as the search type, or Component), or null after filling resultList.
        Ref<System::Array> GetComponentsInternal(Ref<System::Type> type, bool useSearchTypeAsArrayReturnType, bool recursive,
                                                 bool includeInactive, bool reverse, Ref<System::Object> resultList);

        Ref<Transform> get_transform();
        int32_t get_layer();
        void set_layer(int32_t value);  // 0..31; the engine logs anything else and keeps the layer
        void SetActive(bool value);
        bool get_activeSelf();
        bool get_activeInHierarchy();
        Ref<System::String> get_tag();  // MorvaException for a tag number without a name
        void set_tag(Ref<System::String> value);
        static Ref<GameObject> FindGameObjectWithTag(Ref<System::String> tag);
        static Ref<GameObject> FindWithTag(Ref<System::String> tag);
        void SendMessage(Ref<System::String> methodName, Ref<System::Object> value, SendMessageOptions options);
        // A "/"-separated path of names; only an object active in the hierarchy is found.
        static Ref<GameObject> Find(Ref<System::String> name);
        Ref<GameObject> get_gameObject() { return Ref<GameObject>(this); }

        // [SECTION] Generic lookups
        template<class T> Ref<T> GetComponent();
        template<class T> Ref<T> GetComponentInChildren();
        template<class T> Ref<T> GetComponentInChildren(bool includeInactive);
        template<class T> Ref<T> GetComponentInParent();
        template<class T> Ref<T> AddComponent();
        template<class T> Ref<ArrayOf<T>> GetComponents();
        template<class T> void GetComponents(Ref<ListOf<T>> results);
        template<class T> Ref<ArrayOf<T>> GetComponentsInChildren();
        template<class T> Ref<ArrayOf<T>> GetComponentsInChildren(bool includeInactive);
        template<class T> void GetComponentsInChildren(Ref<ListOf<T>> results);
        template<class T> void GetComponentsInChildren(bool includeInactive, Ref<ListOf<T>> results);
        template<class T> Ref<ArrayOf<T>> GetComponentsInParent();
        template<class T> Ref<ArrayOf<T>> GetComponentsInParent(bool includeInactive);
        template<class T> void GetComponentsInParent(bool includeInactive, Ref<ListOf<T>> results);

    private:
        Ref<ArrayOf<Component>> QueryComponents(Ref<System::Type> type, bool recursive, bool includeInactive, bool reverse);
    };

    // [SECTION] Generic lookups: T's type in, the result converted to T.
    namespace detail
    {
        // The fast path's buffer: the engine fills the word before the address it is given.
        template<class T, class Receiver>
        Ref<T> FastPathLookup(Receiver* receiver)
        {
            QuoraxObject* buffer[2] = { nullptr, nullptr };
            receiver->GetComponentFastPath(TypeOf<T>(), System::IntPtr{ &buffer[1] });
            return Ref<T>::FromObject(buffer[0]);
        }

        template<class T>
        Ref<ArrayOf<T>> CastArray(Ref<System::Array> array)
        {
            return Cast<ArrayOf<T>>(Ref<QuoraxObject>(array));
        }
    }

    template<class T> Ref<T> GameObject::GetComponent() { return detail::FastPathLookup<T>(this); }
    template<class T> Ref<T> GameObject::GetComponentInChildren() { return GetComponentInChildren<T>(false); }
    template<class T> Ref<T> GameObject::GetComponentInChildren(bool includeInactive)
    {
        return Cast<T>(GetComponentInChildren(TypeOf<T>(), includeInactive));
    }
    template<class T> Ref<T> GameObject::GetComponentInParent() { return Cast<T>(GetComponentInParent(TypeOf<T>())); }
    template<class T> Ref<T> GameObject::AddComponent() { return As<T>(AddComponent(TypeOf<T>())); }
    template<class T> Ref<ArrayOf<T>> GameObject::GetComponents()
    {
        return detail::CastArray<T>(GetComponentsInternal(TypeOf<T>(), true, false, true, false, nullptr));
    }
    template<class T> void GameObject::GetComponents(Ref<ListOf<T>> results)
    {
        GetComponentsInternal(TypeOf<T>(), false, false, true, false, Ref<System::Object>::FromObject(results.GetObject()));
    }
    template<class T> Ref<ArrayOf<T>> GameObject::GetComponentsInChildren() { return GetComponentsInChildren<T>(false); }
    template<class T> Ref<ArrayOf<T>> GameObject::GetComponentsInChildren(bool includeInactive)
    {
        return detail::CastArray<T>(GetComponentsInternal(TypeOf<T>(), true, true, includeInactive, false, nullptr));
    }
    template<class T> void GameObject::GetComponentsInChildren(Ref<ListOf<T>> results) { GetComponentsInChildren<T>(false, results); }
    template<class T> void GameObject::GetComponentsInChildren(bool includeInactive, Ref<ListOf<T>> results)
    {
        GetComponentsInternal(TypeOf<T>(), true, true, includeInactive, false, Ref<System::Object>::FromObject(results.GetObject()));
    }
    template<class T> Ref<ArrayOf<T>> GameObject::GetComponentsInParent() { return GetComponentsInParent<T>(false); }
    template<class T> Ref<ArrayOf<T>> GameObject::GetComponentsInParent(bool includeInactive)
    {
        return detail::CastArray<T>(GetComponentsInternal(TypeOf<T>(), true, true, includeInactive, true, nullptr));
    }
    template<class T> void GameObject::GetComponentsInParent(bool includeInactive, Ref<ListOf<T>> results)
    {
        GetComponentsInternal(TypeOf<T>(), true, true, includeInactive, true, Ref<System::Object>::FromObject(results.GetObject()));
    }

    template<class T> Ref<T> Component::GetComponent() { return detail::FastPathLookup<T>(this); }
    template<class T> Ref<T> Component::GetComponentInChildren() { return GetComponentInChildren<T>(false); }
    template<class T> Ref<T> Component::GetComponentInChildren(bool includeInactive)
    {
        return Cast<T>(GetComponentInChildren(TypeOf<T>(), includeInactive));
    }
    template<class T> Ref<T> Component::GetComponentInParent() { return Cast<T>(GetComponentInParent(TypeOf<T>())); }
    template<class T> Ref<ArrayOf<T>> Component::GetComponents() { return get_gameObject()->template GetComponents<T>(); }
    template<class T> void Component::GetComponents(Ref<ListOf<T>> results)
    {
        GetComponentsForListInternal(TypeOf<T>(), Ref<System::Object>::FromObject(results.GetObject()));
    }
    template<class T> Ref<ArrayOf<T>> Component::GetComponentsInChildren() { return GetComponentsInChildren<T>(false); }
    template<class T> Ref<ArrayOf<T>> Component::GetComponentsInChildren(bool includeInactive)
    {
        return get_gameObject()->template GetComponentsInChildren<T>(includeInactive);
    }
    template<class T> void Component::GetComponentsInChildren(Ref<ListOf<T>> results) { GetComponentsInChildren<T>(false, results); }
    template<class T> void Component::GetComponentsInChildren(bool includeInactive, Ref<ListOf<T>> results)
    {
        get_gameObject()->template GetComponentsInChildren<T>(includeInactive, results);
    }
    template<class T> Ref<ArrayOf<T>> Component::GetComponentsInParent() { return GetComponentsInParent<T>(false); }
    template<class T> Ref<ArrayOf<T>> Component::GetComponentsInParent(bool includeInactive)
    {
        return get_gameObject()->template GetComponentsInParent<T>(includeInactive);
    }
    template<class T> void Component::GetComponentsInParent(bool includeInactive, Ref<ListOf<T>> results)
    {
        get_gameObject()->template GetComponentsInParent<T>(includeInactive, results);
    }
}
