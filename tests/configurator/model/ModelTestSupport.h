// What the model tests share: the controller tag sets filled, the log, the row errors and the message boxes of each
// test recorded, and small builders of Unit-sheet rows.
#pragma once

#include "RecordingLogSink.h"
#include "controller/ControllerTagSets.h"
#include "controller/qorController.h"
#include "kernel/Cfgbuginspector.h"
#include "model/qorConfiguration.h"
#include "xml/XMLStreamedFile.h"

#include "platform/text/Variant.h"
#include "platform/win/Notifier.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace modeltest {

using platform::text::Variant;

// The model's dictionaries document as a build writes it: the objects and units kept so far are first written into
// it, where they stay.
inline std::string dictionariesDocument(pellimor::qorConfiguration& model)
{
    model.writeDictionaryObjects(TXMLItemOutlet::keep());
    return model.m_dictionaries->ownerDocument()->saveToString();
}

class ModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pellimor::resetErrors(true);
        pellimor::initControllerTagSets();
    }
    void TearDown() override { pellimor::resetErrors(false); }

public:
    // A row of a sheet with the given cells; a "#controller_type" also gets its text as typed ("src_" form).
    static pellimor::_mapColumnPCell row(int number, std::initializer_list<std::pair<std::string_view, Variant>> cells,
                                         const char* sheet = "Unit")
    {
        pellimor::_mapColumnPCell r(number, sheet);
        for (const auto& [tag, value] : cells) {
            r.setValue(tag, value);
            if (std::string(tag) == "#controller_type")
                r.setValue("src_#controller_type", value);
        }
        return r;
    }
    // A node row: node id, type, network address.
    static pellimor::_mapColumnPCell node(int number, const char* id, const char* type, Variant address)
    {
        return row(number, {{"#node_id", id}, {"#descr", id}, {"#controller_type", type}, {"#net_address", address}});
    }

    // The errors recorded against a row of a sheet, one text per error.
    static std::vector<std::string> rowErrors(int number, const std::string& sheet = "Unit")
    {
        std::vector<std::string> texts;
        const pellimor::_mapSheetErrors errors = pellimor::sheetErrors();
        const auto s = errors.find(sheet);
        if (s == errors.end())
            return texts;
        const auto r = s->second.find(number);
        if (r == s->second.end())
            return texts;
        std::string::size_type from = 0;
        for (;;) {
            const auto at = r->second.find('\n', from);
            texts.push_back(r->second.substr(from, at - from));
            if (at == std::string::npos)
                break;
            from = at + 1;
        }
        return texts;
    }

protected:
    pellimor::RecordingLogSink log;
    pellimor::ScopedLogSink scopedLog{log};
    platform::win::RecordingNotifier boxes;
    platform::win::ScopedNotifier scopedBoxes{boxes};
};

} // namespace modeltest
