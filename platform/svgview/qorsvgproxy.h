// The SVG view library: views that show an SVG document in a window, its node tree, element properties, posters,
// the pattern window and the callbacks through which it reports selections and mouse events. C linkage, UTF-16
// texts. Texts, arrays and trees it hands over are task memory (platform/win/TaskMemory.h) that the caller frees
// with CoTaskMemFree, the hint text excepted (the view keeps it). A view is an opaque handle; a window is the
// QWidget a view is shown in, passed as an opaque pointer.
#pragma once

#include "platform/svgview/SvgViewTypes.h"

#include <cstdint>

extern "C" {

// Widget
void* createQorSvgPanel(void* parent, std::int32_t renderingType);
void destroyQorSvgPanel(void* view);
void setParentWnd(void* view, void* window);
void setSize(void* view, std::int32_t width, std::int32_t height);
void setFocus(void* view);
void setUpdatesEnabled(void* view, bool enabled);

// Document
void setSvgFileName(void* view, const char16_t* path);
void setSvgMemoryPtr(void* view, const char16_t* svgText);
bool saveSvgMemoryToFile(const char16_t* svgText, const char16_t* path);
void getSvgStructure(void* view, TqorSvgNode** root);
void synchronizationWithPatterns(const char16_t* path);

// Settings
bool getProportional(void* view);
void setProportional(void* view, bool value);
bool getStretch(void* view);
void setStretch(void* view, bool value);
bool getAntialiasing(void* view);
void setAntialiasing(void* view, bool value);
bool getDesign(void* view);
void setDesign(void* view, bool value);
std::uint32_t getBackgroundColor(void* view);
void setBackgroundColor(void* view, std::uint32_t argb);
bool getBackgroundColorFromSource(void* view);
void setBackgroundColorFromSource(void* view, bool value);
std::int32_t getCursor(void* view);
void setCursor(void* view, std::int32_t shape);
const char16_t* getHint(void* view);
void setHint(void* view, const char16_t* hint);
double getScale(void* view);
void setScale(void* view, double value);
double getMinimumScale(void* view);
void setMinimumScale(void* view, double value);
double getMaximumScale(void* view);
void setMaximumScale(void* view, double value);
bool getMinimumScaleStretch(void* view);
void setMinimumScaleStretch(void* view, bool value);
bool getShowOnlySceneRect(void* view);
void setShowOnlySceneRect(void* view, bool value);
bool getSupportUserTransformed(void* view);
void setSupportUserTransformed(void* view, bool value);
void setTypeRendering(void* view, std::int32_t type);
void setAlignment(void* view, std::int32_t flags);
// view 0: the option for all views
void setOptionBool(void* view, std::uint16_t option, bool value);
bool getOptionBool(void* view, std::uint16_t option);

// View
void zoom(void* view, double factor);
void resetZoom(void* view);
void centerOn(void* view, const char16_t* id, double scale);
void fitInView(void* view, const char16_t* id, double scale);
void setZValue(void* view, const char16_t* id, double scale, double z);
void selectSvgObjects(void* view, const char16_t* ids);
void printView2(void* view, bool wholeScene, const char16_t* file);
char16_t* getParentNames(void* view, const char16_t* id);

// Elements
void setSvgProperty(void* view, std::uint8_t property, const char16_t* id, const char16_t* value,
                    bool applyForSubElements, bool* ok);
char16_t* getSvgProperty(void* view, std::uint8_t property, const char16_t* id, bool* ok);
char16_t* listValues(void* view, std::uint8_t property, const char16_t* id);
void getListProperties(TqorSvgPropertyBase** list, std::int32_t* count);
void setEmitPressButtons(void* view, const char16_t* id, std::int32_t buttons);
std::int32_t getEmitPressButtons(void* view, const char16_t* id);
bool startLinearMotionAnimation(void* view, const char16_t* id, std::int32_t speed, std::int32_t direction);
bool stopLinearMotionAnimation(void* view, const char16_t* id);
void timeoutAnimation();

// Posters
void activatePostersMode(void* view, bool activate);
void enablePostersSync(void* view, bool enable);
void checkPosters(void* view);
void setEnabledOpcTags(void* view, const char16_t* tags);
// The posters of an SVG folder: files "<index>_<name>.svg" (an index of up to three digits), in index order.
void getPostersList2(const char16_t* folder, char16_t*** names, std::int32_t** indexes, std::int32_t* count);

// Pattern window
void* createSelectPatterns(const char16_t* path, TqorSvgSelectPattersNotifyG callback, void* parentWindow,
                           bool deleteOnClose);
void showSelectPatterns(void* handle);
void changeSizeSelectPatterns(void* handle);
void closeSelectPatterns(void* handle);
char16_t* getSvgTextOverXmlSvgStructure(TqorSvgXmlNode* node);

// Callbacks, one for all views
void setFuncSelectListNodes(TqorSvgSelectNodesNotifyG proc);
void setFuncClickListNodes(TqorSvgEventNodesNotifyG proc);
void setFuncMoveListNodes(TqorSvgEventNodesNotifyG proc);
void setFuncBeginCallQt(TqorSvgBeginCallQtG proc);
void setFuncEndCallQt(TqorSvgEndCallQtG proc);
void setFuncObtainFullOpcName(TqorFuncObtainFullOpcNameG proc);
void setFuncGetAssignedSvgNodes(TqorFuncGetAssignedSvgNodesG proc);
void setFuncReadFromTagInt(TqorFuncReadFromTagIntG proc);
void setFuncReadFromTagStr(TqorFuncReadFromTagStrG proc);
void setFuncWriteToTagInt(TqorFuncWriteToTagIntG proc);
void setFuncWriteToTagStr(TqorFuncWriteToTagStrG proc);
void setFuncWriteToTagIntWClientID(TqorFuncWriteToTagIntWClientIDG proc);
void setUserNameFunc(TqorFuncGetUserName proc);
void setUserLoginFunc(void* reserved, TqorFuncUserLoginG proc);

} // extern "C"
