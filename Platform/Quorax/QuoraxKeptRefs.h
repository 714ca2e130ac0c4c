#pragma once
// KeptRefs<T>: a list of references for C++ storage the collector does not scan (a
// std::vector's buffer, a heap-allocated object's members). Each element is kept alive by a
// strong handle until it is cleared or the list is destroyed, so an object held only here
// survives a collection. Main-thread use, like the std::vector it stands in for:
//   quorax::KeptRefs<System::Collections::IEnumerator> started;
//   started.push_back(routine);  ...  started[0]->MoveNext();
#include <cstddef>
#include <vector>

#include "Platform/Quorax/Quorax.h"

namespace quorax
{
    template<class T>
    class KeptRefs
    {
    public:
        KeptRefs() = default;
        KeptRefs(const KeptRefs&) = delete;
        KeptRefs& operator=(const KeptRefs&) = delete;
        ~KeptRefs() { clear(); }

        void push_back(const Ref<T>& reference)
        {
            m_Handles.push_back(QuoraxGCHandleNew(reference.GetObject(), false));
            m_Refs.push_back(reference);
        }
        void assign(const std::vector<Ref<T>>& references)
        {
            clear();
            for (const Ref<T>& reference : references)
                push_back(reference);
        }
        void clear()
        {
            for (QuoraxGCHandle handle : m_Handles)
                QuoraxGCHandleFree(handle);
            m_Handles.clear();
            m_Refs.clear();
        }

        size_t size() const { return m_Refs.size(); }
        bool empty() const { return m_Refs.empty(); }
        const Ref<T>& operator[](size_t i) const { return m_Refs[i]; }
        const Ref<T>& back() const { return m_Refs.back(); }
        typename std::vector<Ref<T>>::const_iterator begin() const { return m_Refs.begin(); }
        typename std::vector<Ref<T>>::const_iterator end() const { return m_Refs.end(); }

    private:
        std::vector<QuoraxGCHandle> m_Handles;
        std::vector<Ref<T>> m_Refs;
    };
}
