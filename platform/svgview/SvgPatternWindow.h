// The library's pattern window: the SVG files of a folder in a list; choosing one hands its element tree to the
// caller's callback. The tree is the library's: it is freed when the callback returns.
#pragma once

#include "platform/svgview/SvgViewTypes.h"

#include <filesystem>

class QWidget;

namespace platform::svgview {

// nullptr without a Qt application.
QWidget* createPatternWindow(const std::filesystem::path& folder, TqorSvgSelectPattersNotifyG callback, QWidget* parent,
                             bool deleteOnClose);
bool isPatternWindow(const void* handle);
void closePatternWindow(QWidget* window);
// Hands the tree of one pattern file to the callback (what choosing it in the list does).
void choosePattern(const std::filesystem::path& file, TqorSvgSelectPattersNotifyG callback);

} // namespace platform::svgview
