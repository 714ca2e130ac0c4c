#pragma once
// [SECTION] SharedString: name text shared between objects.
// A name equal to one of the common strings points into the common buffer and is not
// counted; any other text is one reference-counted copy in the label it was assigned
// with, shared by Assign and copies and freed with its last holder. The empty name points
// at the common buffer's empty name. The count is atomic, so holders may live on
// different threads; one SharedString itself is not for concurrent writers.

#include "Runtime/Core/Memory/MemoryLabels.h"

class SharedString
{
public:
    SharedString();
    SharedString(const SharedString& other);
    SharedString& operator=(const SharedString& other);
    ~SharedString();

    void SetEmpty();
    // Null assigns the empty name. Text equal to the current one keeps the current buffer.
    void AssignText(const char* text, MemLabelIdentifier label);
    // Shares other's buffer.
    void Assign(const SharedString& other);

    const char* c_str() const { return m_Text; }
    bool IsEmpty() const { return m_Text[0] == 0; }
    // True when the text lies in the common buffer (and is not counted).
    bool IsCommonString() const;
    // Holders of a counted copy; 0 for common text.
    int GetReferenceCount() const;

private:
    void Release();

    const char* m_Text;  // never null
};
