// Patterns: the element tree of a pattern document and the SVG text made of it, and the synchronisation of a
// document with the patterns.
#include "SvgViewFixture.h"

#include "platform/svgview/SvgDocument.h"
#include "platform/win/Notifier.h"

#include <gtest/gtest.h>

namespace {

using platform::svgview::SvgDocument;

// The text of a document's pattern tree, through the interface.
std::string patternText(const SvgDocument& document)
{
    TqorSvgXmlNode* tree = document.xmlTree();
    std::string text = svgtest::takeText(getSvgTextOverXmlSvgStructure(tree));
    platform::svgview::freeXmlTree(tree);
    return text;
}

TEST(SvgPatterns, TextOfAPatternTree)
{
    testsupport::TempDir dir;
    svgtest::writeSvgFixtures(dir.path(), {"links.svg"});
    std::string error;
    const auto document = SvgDocument::loadFile(dir / "links.svg", error);
    ASSERT_TRUE(document) << error;
    const std::string text = patternText(*document);
    // The text is a document of its own with the same elements and ids.
    const auto again = SvgDocument::parse(text, "text", error);
    ASSERT_TRUE(again) << error << "\n" << text;
    EXPECT_EQ(again->ids(), document->ids());
    EXPECT_NE(text.find("xlink:href=\"#x\""), std::string::npos) << text;
    EXPECT_EQ(patternText(*again), text);
}

// Attribute values keep the characters that markup gives a meaning to: the text read again gives the same tree.
TEST(SvgPatterns, AttributeValuesSurviveTheText)
{
    std::string error;
    const auto document = SvgDocument::parse(
        R"(<svg xmlns="http://www.w3.org/2000/svg"><g id="a&amp;b" class="&lt;x&gt; &quot;y&quot; 'z'"/></svg>)",
        "markup", error);
    ASSERT_TRUE(document) << error;
    const std::string text = patternText(*document);
    const auto again = SvgDocument::parse(text, "text", error);
    ASSERT_TRUE(again) << error << "\n" << text;
    EXPECT_EQ(again->ids(), std::vector<std::string>{"a&b"});
    EXPECT_EQ(patternText(*again), text);
}

// The library keeps no patterns of its own: synchronising reads the file, reports one it cannot read by name, and
// leaves every file as it was.
TEST(SvgPatterns, SynchronisingChecksTheFileAndLeavesIt)
{
    testsupport::TempDir dir;
    svgtest::writeSvgFixtures(dir.path(), {"nested.svg", "malformed.svg"});
    platform::win::RecordingNotifier notices;
    const platform::win::ScopedNotifier scoped(notices);
    for (const auto& [name, reported] : {std::pair{"nested.svg", false}, std::pair{"malformed.svg", true}}) {
        notices.clear();
        const std::string before = testsupport::readFile(dir / name);
        synchronizationWithPatterns(svgtest::u16((dir / name).string()).c_str());
        EXPECT_EQ(testsupport::readFile(dir / name), before) << name;
        ASSERT_EQ(notices.boxes().size(), reported ? 1u : 0u) << name;
        if (reported) {
            EXPECT_NE(notices.boxes()[0].text.find((dir / name).string()), std::string::npos)
                << notices.boxes()[0].text;
        }
    }
}

} // namespace
