// Reading a document: what is refused (and how the refusal names the file), what is read, and a view that is asked
// to show a document it cannot read.
#include "SvgViewFixture.h"

#include "platform/svgview/SvgDocument.h"
#include "platform/win/Notifier.h"

#include <gtest/gtest.h>

namespace {

using platform::svgview::SvgDocument;

struct ReadCase {
    const char* name;
    const char* text;
    const char* refusal; // empty: the document is read
};

// Documents given as text: only well-formed XML whose root is an svg element (of the SVG namespace or of none) and
// that declares no entities, whether they would be expanded or fetched.
TEST(SvgDocument, ReadsOnlyWellFormedSvgWithoutEntities)
{
    const ReadCase cases[] = {
        {"svg namespace", R"(<svg xmlns="http://www.w3.org/2000/svg"><rect id="r"/></svg>)", ""},
        {"no namespace", R"(<svg><rect id="r"/></svg>)", ""},
        {"document type without entities", R"(<!DOCTYPE svg><svg><rect id="r"/></svg>)", ""},
        {"internal entity", R"(<!DOCTYPE svg [<!ENTITY a "aa">]><svg><rect id="r"/></svg>)", "объявляет сущности"},
        {"external entity",
         R"(<!DOCTYPE svg [<!ENTITY x SYSTEM "file:///etc/hostname">]><svg><text id="r">&x;</text></svg>)",
         "объявляет сущности"},
        {"root of another name", R"(<html xmlns="http://www.w3.org/1999/xhtml"><svg/></html>)",
         "не содержит элемента svg"},
        {"svg root of another namespace", R"(<svg xmlns="urn:other"><rect id="r"/></svg>)", "не содержит элемента svg"},
        {"element not closed", R"(<svg><g><rect id="r"/></svg>)", "не является правильным XML (строка 1"},
        {"empty text", "", "не является правильным XML"},
    };
    for (const ReadCase& c : cases) {
        std::string error;
        const std::unique_ptr<SvgDocument> document = SvgDocument::parse(c.text, "схема.svg", error);
        if (*c.refusal == '\0') {
            ASSERT_NE(document, nullptr) << c.name << ": " << error;
            EXPECT_EQ(document->ids(), std::vector<std::string>{"r"}) << c.name;
        } else {
            EXPECT_EQ(document, nullptr) << c.name;
            EXPECT_EQ(error.rfind("Файл SVG \"схема.svg\" ", 0), 0u) << c.name << ": " << error;
            EXPECT_NE(error.find(c.refusal), std::string::npos) << c.name << ": " << error;
        }
    }
}

// Files that cannot be read: a reason naming the file; a view asked to show one says so once, drops what it showed
// and goes on with the next file.
TEST(SvgDocument, UnreadableDocumentsAreReportedByName)
{
    testsupport::TempDir dir;
    svgtest::writeSvgFixtures(dir.path(), {"nested.svg", "malformed.svg", "entities.svg", "deep.svg"});
    platform::win::RecordingNotifier notices;
    const platform::win::ScopedNotifier scoped(notices);
    const svgtest::View view;
    const std::pair<const char*, const char*> cases[] = {{"malformed.svg", "не является правильным XML"},
                                                         {"entities.svg", "объявляет сущности"},
                                                         {"deep.svg", "не является правильным XML"}};
    for (const auto& [name, reason] : cases) {
        const std::string file = (dir / name).string();
        std::string error;
        EXPECT_EQ(SvgDocument::loadFile(file, error), nullptr) << name;
        EXPECT_NE(error.find("\"" + file + "\""), std::string::npos) << error;
        EXPECT_NE(error.find(reason), std::string::npos) << error;

        view.load(dir / "nested.svg");
        notices.clear();
        view.load(file);
        const auto boxes = notices.boxes();
        ASSERT_EQ(boxes.size(), 1u) << name;
        EXPECT_EQ(boxes[0].text, error);
        EXPECT_EQ(boxes[0].icon, platform::win::BoxIcon::Error);
        TqorSvgNode* tree = nullptr;
        getSvgStructure(view.handle(), &tree);
        EXPECT_EQ(tree, nullptr) << name;
    }
    notices.clear();
    view.load(dir / "nested.svg");
    EXPECT_TRUE(notices.boxes().empty());
    EXPECT_EQ(svgtest::takeText(getParentNames(view.handle(), u"lamp1")), "root\nstation\nbay1");
}

} // namespace
