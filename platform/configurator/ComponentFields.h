// The field types of the installed components, as the configurator program knows them from the task folder of the
// base software (taskmoduleQOR.xml and the descriptions tasks.xml lists): what lets it read a field's value in the
// exported configuration as a number of the right kind.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace platform::configurator {

class ComponentFields {
public:
    // Reads every description of the task folder; a description that is missing or unreadable adds nothing.
    static ComponentFields load(const std::filesystem::path& taskFolder);

    // The data type ("DWORD", "FLOAT", "STRING", ...) of a field of a table of a component's version; nullopt
    // for a field the descriptions do not name.
    std::optional<std::string> type(std::string_view component, int version, std::string_view table,
                                    std::string_view field) const;

    void add(std::string_view component, int version, std::string_view table, std::string_view field, std::string type);
    // Adds the fields of one description document (its text).
    void addDescription(const std::string& xml);
    bool empty() const { return m_types.empty(); }

private:
    std::map<std::string, std::string, std::less<>> m_types;
};

// True when the text is a floating value written with that decimal separator: an optional minus, digits, the
// separator and digits, and an optional exponent ("E" or "e", a sign, digits).
bool isFloatText(std::string_view text, char separator);

} // namespace platform::configurator
