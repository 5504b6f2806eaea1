// The configurator's description of a component (from system.xml): its tables, and per table the fields with
// the row tag that feeds each, an optional fixed value and whether the value goes through a dictionary. The
// table writer completes a table from the component's task-module description before its first row.
#pragma once

#include "kernel/stTagData.h"

#include "platform/text/Variant.h"

#include <cstdint>
#include <map>
#include <string>

namespace pellimor {

struct stTableField {
    std::string name;
    stTagData tag;       // the row tag that feeds the field (only its name is read)
    int dictionary = -1; // set when the table is prepared
    bool useDictionary = true;
    bool numeric = false;  // set when the table is prepared
    bool floating = false; // a FLOAT field; set when the table is prepared
    // The whole numbers a numeric field that is not floating holds (its data type's range); set with `numeric`.
    std::int64_t lowest = 0;
    std::int64_t highest = 0;
    bool hasFixedValue = false;
    platform::text::Variant fixedValue;

    void setFixedValue(platform::text::Variant value)
    {
        fixedValue = std::move(value);
        hasFixedValue = true;
    }
};

struct stContrTable {
    std::string name;
    std::string sheet; // the sheet whose rows feed it, as the Table element that created the entry names it
    std::map<std::string, stTableField, std::less<>> fields; // by field name: the order fields are written in
    bool prepared = false;
};

struct stContrTask {
    std::string name;
    int version = 0; // the version its tables were taken from
    std::map<std::string, stContrTable, std::less<>> tables;
};

using _mapContrTasks = std::map<std::string, stContrTask, std::less<>>;

} // namespace pellimor
