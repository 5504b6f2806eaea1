#include "controller/qorController.h"

#include <gtest/gtest.h>

namespace pellimor {
namespace {

TEST(qorControllerTest, ArchiveKindIsReadFromTheUntranslatedTypeInCapitals)
{
    struct Case {
        const char* sourceType; // the workbook's own text; nullptr: no source cell
        const char* translatedType;
        bool archive;
    };
    const Case cases[] = {
        {"ЗНЕВ", "ЗНЕВ", true},      {"знев_10", "ЗНЕВ_10", true}, // capitals or not
        {"KVR_Сервер", "KVR", true},                               // the translation plays no part
        {"КЛН_ВС", "ЗНЕВ", false},   {" ЗНЕВ", "ЗНЕВ", false},     // compared as written, blanks included
        {nullptr, "ЗНЕВ", false},                                  // a type the program wrote itself has no source text
    };
    for (const Case& c : cases) {
        _mapColumnPCell row(4, "Узлы");
        row.setValue("#controller_type", std::string(c.translatedType));
        if (c.sourceType)
            row.setValue("src_#controller_type", std::string(c.sourceType));
        EXPECT_EQ(isArchiveController(row), c.archive) << (c.sourceType ? c.sourceType : "(none)");
    }
}

} // namespace
} // namespace pellimor
