#pragma once
// [SECTION] MorvaEngine.UI.ObjectPool<T> and ListPool<T>: reusable objects of a reference
// type T, so that per-frame work allocates nothing once warm. Main thread only.
//   - Get pops the most recently released element, or makes a new T (countAll grows); the
//     get action runs on it.
//   - Release runs the release action and pushes the element. Releasing the element that is
//     already on top logs an error and leaves the pool as it is: the release action does not
//     run again and the element is not stacked twice (that would hand it to two users). An
//     earlier duplicate goes unnoticed.
//   - ListPool<T> is one pool of List<T> per element type, made on first use, whose release
//     empties the list (its capacity stays).

#include "Managed/Api/Events/MorvaAction.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/UI/UICommon.h"
#include "Managed/UI/UITexts.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Collections/Stack.h"

namespace MorvaEngine::UI
{
    template<class T>
    class ObjectPool final : public System::Object
    {
        QUORAX_GENERIC_CLASS(ObjectPool, kUiImage, "MorvaEngine.UI", "ObjectPool`1", System::Object)

    public:
        using Action = Events::MorvaAction<Ref<T>>;

        ObjectPool(Ref<Action> actionOnGet, Ref<Action> actionOnRelease)
        {
            m_Stack = New<System::Collections::Generic::Stack<Ref<T>>>();
            m_ActionOnGet = actionOnGet;
            m_ActionOnRelease = actionOnRelease;
        }

        int32_t get_countAll() const { return countAll; }
        int32_t get_countInactive() const { return m_Stack->get_Count(); }
        int32_t get_countActive() const { return countAll - get_countInactive(); }

        Ref<T> Get()
        {
            Ref<T> element;
            if (m_Stack->get_Count() == 0)
            {
                element = New<T>();
                ++countAll;
            }
            else
                element = m_Stack->Pop();
            if (m_ActionOnGet.Get() != nullptr)
                m_ActionOnGet->Invoke(element);
            return element;
        }

        void Release(Ref<T> element)
        {
            if (m_Stack->get_Count() > 0 && ReferenceEquals(m_Stack->Peek(), element))
            {
                Debug::LogError(UITexts::PoolReleasedTwice());
                return;
            }
            if (m_ActionOnRelease.Get() != nullptr)
                m_ActionOnRelease->Invoke(element);
            m_Stack->Push(element);
        }

    private:
        Ref<System::Collections::Generic::Stack<Ref<T>>> m_Stack;
        Ref<Action> m_ActionOnGet;
        Ref<Action> m_ActionOnRelease;
        int32_t countAll;
    };

    template<class T>
    QUORAX_DESCRIBE(ObjectPool<T>)
    {
        QUORAX_FIELD(m_Stack, QUORAX_PRIVATE, QUORAX_READONLY);
        QUORAX_FIELD(m_ActionOnGet, QUORAX_PRIVATE, QUORAX_READONLY);
        QUORAX_FIELD(m_ActionOnRelease, QUORAX_PRIVATE, QUORAX_READONLY);
        QUORAX_FIELD(countAll, QUORAX_PRIVATE);
        QUORAX_CONSTRUCTOR(Ref<typename ObjectPool<T>::Action>, Ref<typename ObjectPool<T>::Action>);
        QUORAX_METHOD(get_countAll);
        QUORAX_METHOD(get_countActive);
        QUORAX_METHOD(get_countInactive);
        QUORAX_METHOD(Get);
        QUORAX_METHOD(Release);
    }

    template<class T>
    class ListPool final : public System::Object
    {
        QUORAX_GENERIC_CLASS(ListPool, kUiImage, "MorvaEngine.UI", "ListPool`1", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        using ListOfT = System::Collections::Generic::List<T>;

        // An empty list: a released one, or a new one.
        static Ref<ListOfT> Get() { return Pool()->Get(); }
        // Empties the list and keeps it for the next Get.
        static void Release(Ref<ListOfT> toRelease) { Pool()->Release(toRelease); }

    private:
        static void Clear(Ref<ListOfT> list) { list->Clear(); }
        static Ref<ObjectPool<ListOfT>> Pool()
        {
            if (s_ListPool.Get() == nullptr)
                s_ListPool = New<ObjectPool<ListOfT>>(nullptr, ObjectPool<ListOfT>::Action::template Bind<&ListPool::Clear>());
            return s_ListPool;
        }
        static inline Ref<ObjectPool<ListOfT>> s_ListPool;
    };

    template<class T>
    QUORAX_DESCRIBE(ListPool<T>)
    {
        QUORAX_FIELD(s_ListPool, QUORAX_PRIVATE);
        QUORAX_METHOD(Get);
        QUORAX_METHOD(Release);
    }
}
