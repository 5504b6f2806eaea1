// The tag of a row cell: a handle to the one copy of the tag's text the process keeps. Tags are a small set (the
// vocabulary's codes and the few the program makes), so rows, which are copied by the million, copy a pointer instead
// of the text. A handle reads like the text it stands for (conversions to std::string and std::string_view, the
// usual read-only string members, comparisons with any text); handles order as their texts do, case-sensitively.
#pragma once

#include <compare>
#include <cstddef>
#include <string>
#include <string_view>

namespace pellimor {

class RowTag {
public:
    // The empty tag.
    RowTag();
    // The handle of `text`, interned on first use; safe to call from any thread.
    explicit RowTag(std::string_view text);

    const std::string& str() const { return *m_text; }
    operator const std::string&() const { return *m_text; }
    operator std::string_view() const { return *m_text; }

    std::size_t size() const { return m_text->size(); }
    std::size_t length() const { return m_text->size(); }
    bool empty() const { return m_text->empty(); }
    const char* c_str() const { return m_text->c_str(); }
    const char* data() const { return m_text->data(); }
    char operator[](std::size_t i) const { return (*m_text)[i]; }
    std::string::const_iterator begin() const { return m_text->begin(); }
    std::string::const_iterator end() const { return m_text->end(); }
    std::string substr(std::size_t pos, std::size_t count = std::string::npos) const
    {
        return m_text->substr(pos, count);
    }
    std::size_t find(std::string_view what, std::size_t pos = 0) const { return m_text->find(what, pos); }
    std::size_t find(char what, std::size_t pos = 0) const { return m_text->find(what, pos); }
    std::size_t rfind(std::string_view what, std::size_t pos = std::string::npos) const
    {
        return m_text->rfind(what, pos);
    }
    std::size_t rfind(char what, std::size_t pos = std::string::npos) const { return m_text->rfind(what, pos); }
    bool starts_with(std::string_view prefix) const { return m_text->starts_with(prefix); }
    bool ends_with(std::string_view suffix) const { return m_text->ends_with(suffix); }
    int compare(std::string_view other) const { return m_text->compare(other); }

    // Interned texts are unique, so equal handles hold the same pointer.
    friend bool operator==(const RowTag& a, const RowTag& b) { return a.m_text == b.m_text; }
    friend std::strong_ordering operator<=>(const RowTag& a, const RowTag& b)
    {
        return a.m_text == b.m_text ? std::strong_ordering::equal : a.str().compare(b.str()) <=> 0;
    }
    friend bool operator==(const RowTag& a, std::string_view b) { return std::string_view(*a.m_text) == b; }
    friend std::strong_ordering operator<=>(const RowTag& a, std::string_view b)
    {
        return std::string_view(*a.m_text).compare(b) <=> 0;
    }
    friend bool operator==(const RowTag& a, const char* b) { return std::string_view(*a.m_text) == b; }
    friend std::strong_ordering operator<=>(const RowTag& a, const char* b)
    {
        return std::string_view(*a.m_text).compare(b) <=> 0;
    }
    friend bool operator==(const RowTag& a, const std::string& b) { return *a.m_text == b; }
    friend std::strong_ordering operator<=>(const RowTag& a, const std::string& b)
    {
        return a.m_text->compare(b) <=> 0;
    }

    friend std::string operator+(const RowTag& a, std::string_view b) { return std::string(a.str()).append(b); }
    friend std::string operator+(std::string_view a, const RowTag& b) { return std::string(a).append(b.str()); }
    friend std::string operator+(const RowTag& a, char b) { return std::string(a.str()) + b; }
    friend std::string operator+(char a, const RowTag& b) { return a + b.str(); }

private:
    const std::string* m_text; // never null; lives until the process ends
};

} // namespace pellimor
