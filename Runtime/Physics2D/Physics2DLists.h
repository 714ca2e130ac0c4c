#pragma once
// [SECTION] The 2D physics manager's intrusive lists: a link of three words (previous,
// next, owner) held by its owner, and a list that keeps insertion order. A link is in at
// most one list; an unlinked link holds nulls. Linking and unlinking cost constant time.

struct Physics2DLink
{
    explicit Physics2DLink(void* linkOwner = nullptr) : owner(linkOwner) {}
    Physics2DLink(const Physics2DLink&) = delete;
    Physics2DLink& operator=(const Physics2DLink&) = delete;

    Physics2DLink* previous = nullptr;
    Physics2DLink* next = nullptr;
    void* owner;
    struct Physics2DList* list = nullptr;  // the list holding it, null while unlinked

    bool IsLinked() const { return list != nullptr; }
    template<class T> T* GetOwner() const { return static_cast<T*>(owner); }
};

struct Physics2DList
{
    Physics2DList() = default;
    Physics2DList(const Physics2DList&) = delete;
    Physics2DList& operator=(const Physics2DList&) = delete;
    ~Physics2DList() { Clear(); }

    Physics2DLink* first = nullptr;
    Physics2DLink* last = nullptr;

    bool IsEmpty() const { return first == nullptr; }

    // At the end; a link in any list is taken out of it first.
    void PushBack(Physics2DLink& link)
    {
        Remove(link);
        link.previous = last;
        link.next = nullptr;
        if (last != nullptr)
            last->next = &link;
        else
            first = &link;
        last = &link;
        link.list = this;
    }

    // Out of whatever list holds it; nothing for an unlinked link.
    static void Remove(Physics2DLink& link)
    {
        Physics2DList* list = link.list;
        if (list == nullptr)
            return;
        if (link.previous != nullptr)
            link.previous->next = link.next;
        else
            list->first = link.next;
        if (link.next != nullptr)
            link.next->previous = link.previous;
        else
            list->last = link.previous;
        link.previous = link.next = nullptr;
        link.list = nullptr;
    }

    // Unlinks every link.
    void Clear()
    {
        while (first != nullptr)
            Remove(*first);
    }
};
