// What every automation object does first: refuse a handle whose workbook is gone, and an address off the sheet.
#pragma once

#include "platform/excel/AutomationError.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform::excel {

class WorkbookData;

[[noreturn]] void raise(std::uint32_t code, const std::string& message);
// The workbook behind a handle; raises for an absent handle and for a workbook closed or loaded again since.
WorkbookData& attached(const std::shared_ptr<WorkbookData>& book);
// Raises unless row and column lie on a sheet.
void checkAddress(int row, int column);

} // namespace platform::excel
