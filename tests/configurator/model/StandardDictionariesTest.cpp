#include "ConfigurationFixture.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace pellimor {
namespace {

// The installed catalogue: every controller the model makes gets its link line from it.
class StandardDictionaries : public modeltest::ConfigurationTest {};

// The dictionaries document of a build right after the model is made, against the dictionaries written out by hand
// (tests/fixtures/model/standard_dictionaries.xml), element by element with every attribute in document order.
TEST_F(StandardDictionaries, ABuildStartsWithTheTwentyStandardDictionaries)
{
    const std::string golden = testsupport::readFile(testsupport::fixturePath("model/standard_dictionaries.xml"));
    for (const bool generateOnly : {false, true}) {
        qorConfiguration config(false, generateOnly);
        const std::string saved = config.m_dictionaries->ownerDocument()->saveToString();
        EXPECT_EQ(modeltest::outline(saved), modeltest::outline(golden)) << "generate only: " << generateOnly;
    }
    EXPECT_EQ(errorStatus(), 0);
}

TEST_F(StandardDictionaries, ACheckHasNone)
{
    qorConfiguration config(true, false);
    EXPECT_FALSE(config.m_dictionaries->hasChildElement("DictsList"));
    EXPECT_FALSE(config.m_dictionaries->hasChildElement("NORIK_Objects"));
}

} // namespace
} // namespace pellimor
