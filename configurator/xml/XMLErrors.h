// The errors the XML document layer raises: a file that cannot be read or parsed, an attribute whose text does
// not convert to its type, an item index outside a collection, and a document that cannot be written.
// Callers catch them at each file load and at the worker thread's edge; what() is the text shown to the user.
#pragma once

#include <stdexcept>
#include <string>

// A file that cannot be opened or is not well-formed XML: the reason, with the line and the position in it.
class EXMLParseError : public std::runtime_error {
public:
    EXMLParseError(const std::string& reason, int line, int linePos);

    const std::string& reason() const { return m_reason; }
    int line() const { return m_line; }
    int linePos() const { return m_linePos; }

private:
    std::string m_reason;
    int m_line;
    int m_linePos;
};

// An attribute value that does not convert to the attribute's type (also a number read without a default
// from an absent or empty attribute).
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An item index outside 0 .. count - 1 of a collection.
class EListError : public std::out_of_range {
public:
    explicit EListError(int index);
};

// A document that could not be written to its file.
class EXMLSaveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
