/*
 * Turns an object's Transfer calls into a tree of ValueNode and back. Both transfer kinds keep a
 * current node: the writer appends to it, the reader looks names up in it, and each moves it into
 * a nested object while that object's Transfer runs, then restores it. Versions therefore belong
 * to the node being transferred. The reader holds pointers into the caller's tree, so the tree
 * must outlive it.
 */
#pragma once
// A write and a read transfer kind over an in-memory tree of named values, standing in for
// the serialization layer in tests of read-side behaviour: a class's Transfer writes a tree,
// a test edits it (or builds one by hand, e.g. an older serialized version), and the same
// Transfer reads it back. Members missing from the tree are left as they were; a node
// without a version reports version 1, as stored data without one does.

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "Runtime/Core/Tests/TransferRecorder.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

struct ValueNode
{
    std::string name;
    std::string typeName;
    int version = 1;
    double value = 0.0;  // primitives only
    std::vector<ValueNode> children;

    ValueNode() = default;
    ValueNode(std::string inName, std::string inType, double inValue = 0.0)
        : name(std::move(inName)), typeName(std::move(inType)), value(inValue) {}

    // With duplicate names the first child wins; a missing name gives null, which the reader takes
    // as "leave the member alone".
    const ValueNode* Find(const std::string& childName) const
    {
        for (const ValueNode& c : children)
            if (c.name == childName)
                return &c;
        return nullptr;
    }
    ValueNode* Find(const std::string& childName)
    {
        return const_cast<ValueNode*>(static_cast<const ValueNode*>(this)->Find(childName));
    }
    // The returned reference points into the children vector, so another Add or a Remove on the
    // same node can invalidate it.
    ValueNode& Add(ValueNode child)
    {
        children.push_back(std::move(child));
        return children.back();
    }
    void Remove(const std::string& childName)
    {
        for (size_t i = 0; i < children.size(); ++i)
            if (children[i].name == childName)
            {
                children.erase(children.begin() + i);
                return;
            }
    }
};

template<class T>
struct IsDynamicArray : std::false_type {};
template<class T, size_t A>
struct IsDynamicArray<dynamic_array<T, A>> : std::true_type {};

class ValueTreeWriter
{
public:
    bool IsReading() const { return false; }
    bool IsStoredVersionAtMost(int) const { return false; }
    void SetVersion(int version) { m_Current->version = version; }

    template<class T>
    void Transfer(T& value, const char* name, int /*metaFlags*/ = 0)
    {
        ValueNode* parent = m_Current;
        if constexpr (std::is_arithmetic_v<T>)
        {
            parent->Add(ValueNode(name, TransferTypeName(value), static_cast<double>(value)));
        }
        else if constexpr (IsDynamicArray<T>::value)
        {
            // The pointer into parent's children stays valid because nothing is added to parent
            // until m_Current returns to it; the elements go into the new node. An array of two
            // ints becomes a "vector" node with the children size, data, data.
            m_Current = &parent->Add(ValueNode(name, "vector"));
            m_Current->Add(ValueNode("size", "int", static_cast<double>(value.size())));
            for (size_t i = 0; i < value.size(); ++i)
                Transfer(value[i], "data");
        }
        else
        {
            m_Current = &parent->Add(ValueNode(name, T::GetTypeString()));
            value.Transfer(*this);
        }
        m_Current = parent;
    }

    template<class T>
    void TransferRoot(T& value)
    {
        m_Root = ValueNode("Base", T::GetTypeString());
        m_Current = &m_Root;
        value.Transfer(*this);
    }

    ValueNode& Root() { return m_Root; }

private:
    ValueNode m_Root;
    ValueNode* m_Current = &m_Root;
};

class ValueTreeReader
{
public:
    explicit ValueTreeReader(const ValueNode& root) : m_Root(&root), m_Current(&root) {}

    bool IsReading() const { return true; }
    // Asks the node whose Transfer is running, so a nested object is judged by its own version and
    // not by its owner's.
    bool IsStoredVersionAtMost(int version) const { return m_Current->version <= version; }
    void SetVersion(int) {}

    template<class T>
    void Transfer(T& value, const char* name, int /*metaFlags*/ = 0)
    {
        const ValueNode* node = m_Current->Find(name);
        if (node != nullptr)
            Read(value, *node);
    }

    template<class T>
    void TransferRoot(T& value)
    {
        m_Current = m_Root;
        value.Transfer(*this);
    }

private:
    template<class T>
    void Read(T& value, const ValueNode& node)
    {
        const ValueNode* parent = m_Current;
        if constexpr (std::is_arithmetic_v<T>)
        {
            value = static_cast<T>(node.value);
        }
        else if constexpr (IsDynamicArray<T>::value)
        {
            // The element count comes from the "data" children and the "size" node is ignored, so
            // a test can add or remove elements without keeping "size" in step.
            std::vector<const ValueNode*> elements;
            for (const ValueNode& c : node.children)
                if (c.name == "data")
                    elements.push_back(&c);
            value.resize(elements.size(), typename T::value_type());
            for (size_t i = 0; i < elements.size(); ++i)
                Read(value[i], *elements[i]);
        }
        else
        {
            // Names inside the nested object are looked up in its own node; without the restore
            // below, the owner's next member would be searched for there too.
            m_Current = &node;
            value.Transfer(*this);
        }
        m_Current = parent;
    }

    const ValueNode* m_Root;
    const ValueNode* m_Current;
};
