#pragma once
// [SECTION] Intrusive doubly linked lists.
// A node (ListElement, derived by the listed object, or a ListNode member) holds {previous,
// next}; a list is a circular chain through a sentinel node. A node is in at most one
// list: inserting it elsewhere unlinks it first, and a dying node unlinks itself.
//
// SafeListIterator walks a list whose visited nodes may unlink themselves (or be
// unlinked) during the walk:
//   SafeListIterator<Foo> it(list);
//   while (Foo* foo = it.Next()) foo->Update();   // Update may unlink foo

class ListElement
{
public:
    ListElement() : m_Prev(nullptr), m_Next(nullptr) {}
    ~ListElement() { RemoveFromList(); }
    ListElement(const ListElement&) = delete;
    ListElement& operator=(const ListElement&) = delete;

    bool IsInList() const { return m_Prev != nullptr; }

    // Unlinks the node (both links become null); false when it was in no list.
    bool RemoveFromList()
    {
        if (m_Prev == nullptr)
            return false;
        m_Prev->m_Next = m_Next;
        m_Next->m_Prev = m_Prev;
        m_Prev = nullptr;
        m_Next = nullptr;
        return true;
    }

    // Links the node just before position (a node of some list, or a list's sentinel).
    void InsertInList(ListElement* position)
    {
        if (position == this)
            return;
        RemoveFromList();
        m_Prev = position->m_Prev;
        m_Next = position;
        m_Prev->m_Next = this;
        position->m_Prev = this;
    }

    ListElement* GetPrev() const { return m_Prev; }
    ListElement* GetNext() const { return m_Next; }

private:
    template<class T> friend class List;
    ListElement* m_Prev;
    ListElement* m_Next;
};

// A node held as a member, so that one object can be in several lists at once (one node
// per list); it answers the object that holds it.
template<class T>
class ListNode : public ListElement
{
public:
    explicit ListNode(T* data = nullptr) : m_Data(data) {}
    T* GetData() const { return m_Data; }
    void SetData(T* data) { m_Data = data; }

private:
    T* m_Data;
};

// T derives from ListElement.
template<class T>
class List
{
public:
    List() { m_Root.m_Prev = m_Root.m_Next = &m_Root; }
    ~List() { clear(); }
    List(const List&) = delete;
    List& operator=(const List&) = delete;

    bool empty() const { return m_Root.m_Next == &m_Root; }
    T* front() const { return empty() ? nullptr : static_cast<T*>(m_Root.m_Next); }
    T* back() const { return empty() ? nullptr : static_cast<T*>(m_Root.m_Prev); }
    void push_back(T& node) { node.InsertInList(&m_Root); }
    void push_front(T& node) { node.InsertInList(m_Root.m_Next); }

    // Unlinks every node.
    void clear()
    {
        while (!empty())
            m_Root.m_Next->RemoveFromList();
    }

    // Moves every node of other, in order, to the end of this list; other becomes empty.
    void append(List& other)
    {
        if (&other == this || other.empty())
            return;
        ListElement* first = other.m_Root.m_Next;
        ListElement* last = other.m_Root.m_Prev;
        first->m_Prev = m_Root.m_Prev;
        m_Root.m_Prev->m_Next = first;
        last->m_Next = &m_Root;
        m_Root.m_Prev = last;
        other.m_Root.m_Prev = other.m_Root.m_Next = &other.m_Root;
    }

    // Next node after node, or null at the end.
    T* next(const T& node) const { return node.m_Next == &m_Root ? nullptr : static_cast<T*>(node.m_Next); }
    // Node before node, or null at the start.
    T* prev(const T& node) const { return node.m_Prev == &m_Root ? nullptr : static_cast<T*>(node.m_Prev); }

private:
    ListElement m_Root;
};

template<class T>
class SafeListIterator
{
public:
    // Moves every node of list into the pending list; Next hands them back one by one.
    explicit SafeListIterator(List<T>& list) : m_List(&list), m_Current(nullptr) { m_Pending.append(list); }
    // Nodes not visited yet go back to the end of the list.
    ~SafeListIterator() { m_List->append(m_Pending); }
    SafeListIterator(const SafeListIterator&) = delete;
    SafeListIterator& operator=(const SafeListIterator&) = delete;

    // Links the first pending node back at the end of the list and answers it; null
    // when nothing is pending.
    T* Next()
    {
        m_Current = m_Pending.front();
        if (m_Current != nullptr)
            m_List->push_back(*m_Current);
        return m_Current;
    }

    T* GetCurrent() const { return m_Current; }

private:
    List<T> m_Pending;
    List<T>* m_List;
    T* m_Current;
};
