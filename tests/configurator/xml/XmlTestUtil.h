// Helpers of the XML binding tests: the fixture folder, an independent well-formedness check of saved
// documents (xmllint), and a save-reload round trip.
#pragma once

#include "xml/XMLNode.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace xmltest {

inline std::filesystem::path fixture(const std::string& name)
{
    return testsupport::fixturePath("xml/" + name);
}

// Saves the node's document into dir/name and has xmllint check it; returns the saved bytes.
inline std::string saveAndLint(TXMLNode& node, const testsupport::TempDir& dir, const std::string& name)
{
    const auto path = dir / name;
    node.ownerDocument()->saveToFile(path);
    const auto lint = testsupport::runCommand({"/usr/bin/xmllint", "--noout", path.string()});
    EXPECT_EQ(lint.exitCode, 0) << name << ": " << lint.output;
    return testsupport::readFile(path);
}

// Saves the document, parses the text again and checks that the reloaded document saves to the same text.
// Returns the reloaded document.
inline std::shared_ptr<TXMLDocument> roundTrip(TXMLNode& node)
{
    const std::string saved = node.ownerDocument()->saveToString();
    auto reloaded = TXMLDocument::loadFromString(saved);
    reloaded->setAutoIndent(node.ownerDocument()->autoIndent());
    EXPECT_EQ(reloaded->saveToString(), saved);
    return reloaded;
}

} // namespace xmltest
