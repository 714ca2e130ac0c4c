#pragma once
// [SECTION] ContentJson: a content file's JSON as a tree whose every value knows its line,
// so that the data-folder builder can name "<file>:<line>" for a fault it finds in a value.
// Parsed by rapidjson's reader (through RapidJson.h) with a stream that counts lines; the
// line of a value is where it ends (a container: where it opens). Members keep their file
// order; a key given twice in one object is an error (a content file never means it).
//
//   ContentNode root;
//   std::string error;
//   if (!ParseContentJson(text, "Scenes/Start.json", root, error)) ...  // "Scenes/Start.json:12: ..."
//   const ContentNode* objects = root.Find("objects");

#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

struct ContentMember;

struct ContentNode
{
    enum Kind
    {
        kNull,
        kBool,
        kNumber,
        kString,
        kArray,
        kObject,
    };

    Kind kind = kNull;
    int32_t line = 0;
    bool boolean = false;
    bool integer = false;  // a number written without fraction or exponent
    double number = 0.0;
    std::string text;
    std::vector<ContentNode> items;                             // kArray
    std::vector<ContentMember> members;                        // kObject, file order

    const ContentNode* Find(const char* key) const;  // null when absent or no object
    bool IsString() const { return kind == kString; }
    bool IsNumber() const { return kind == kNumber; }
    bool IsObject() const { return kind == kObject; }
    bool IsArray() const { return kind == kArray; }
    // The kind in words, for messages ("a number", "an object").
    const char* KindName() const;
};

// One key of an object and its value. A struct of its own rather than a pair: a pair of a
// still-incomplete node is refused by some standard libraries.
struct ContentMember
{
    ContentMember(std::string key, ContentNode value) : key(std::move(key)), value(std::move(value)) {}
    std::string key;
    ContentNode value;
};

// False with "<fileName>:<line>: <reason>" in error for text that is not one JSON value.
bool ParseContentJson(const std::string& text, const std::string& fileName, ContentNode& root, std::string& error);

// "<fileName>:<line>: <message>".
std::string ContentError(const std::string& fileName, int32_t line, const std::string& message);
