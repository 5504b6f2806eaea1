// One view of the library: the document it shows, its settings and element state, and, when the process has a Qt
// application, the widget that paints the document with Qt SVG and turns mouse events into the library's
// selection, click and move callbacks. Without a Qt application a view keeps its state and paints nothing.
#pragma once

#include "platform/svgview/SvgDocument.h"
#include "platform/svgview/SvgViewTypes.h"

#include <QRectF>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QPointF;
class QSvgRenderer;
class QWidget;

namespace platform::svgview {

// The callbacks registered for all views.
struct Callbacks {
    TqorSvgSelectNodesNotifyG select = nullptr;
    TqorSvgEventNodesNotifyG click = nullptr;
    TqorSvgEventNodesNotifyG move = nullptr;
    TqorSvgBeginCallQtG beginCallQt = nullptr;
    TqorSvgEndCallQtG endCallQt = nullptr;
};
Callbacks& callbacks();

// Options set for all views (view 0); a view's own setting wins.
std::map<std::uint16_t, bool>& globalOptions();

struct ViewSettings {
    bool proportional = true;
    bool stretch = true;
    bool antialiasing = true;
    bool design = false;
    std::uint32_t backgroundColor = 0xFFFFFFFFu;
    bool backgroundColorFromSource = true;
    std::int32_t cursor = 0;
    double scale = 1.0;
    double minimumScale = 0.01;
    double maximumScale = 100.0;
    bool minimumScaleStretch = true;
    bool showOnlySceneRect = true;
    bool supportUserTransformed = false;
    std::int32_t typeRendering = 0;
    std::int32_t alignment = 0x04 | 0x80;
};

class SvgView {
public:
    explicit SvgView(std::int32_t renderingType);
    ~SvgView();
    SvgView(const SvgView&) = delete;
    SvgView& operator=(const SvgView&) = delete;

    // Every view alive, for the calls that reach all of them.
    static const std::set<SvgView*>& all();
    static bool isView(const void* handle);

    // A document that cannot be read leaves the view empty; the reason goes to the process's notifier.
    void loadFile(const std::filesystem::path& path);
    void loadText(const std::string& utf8);
    SvgDocument* document() const { return m_document.get(); }
    // Shows the document again after its properties changed.
    void refresh();

    void setParentWindow(QWidget* window);
    void setSize(int width, int height);
    void setFocus();
    void setUpdatesEnabled(bool enabled);
    void applySettings();

    void zoomBy(double factor);
    void resetZoom();
    void centerOn(const std::string& id, double scale);
    void fitInView(const std::string& id, double scale);
    bool print(bool wholeScene, const std::filesystem::path& file);

    // Ids of the elements under a point of the widget, outermost first.
    std::vector<std::string> idsAt(const QPointF& point) const;
    // Raises the selection, click or move callback with an id list in task memory (the receiver frees it).
    void reportSelect(const std::vector<std::string>& ids);
    void reportEvent(TqorSvgEventNodesNotifyG proc, const std::vector<std::string>& ids, int typeEvent);

    ViewSettings settings;
    std::map<std::uint16_t, bool> options;
    std::u16string hint;
    std::vector<std::string> selection;
    std::map<std::string, double> zValues;
    std::map<std::string, std::int32_t> emitButtons;
    struct Motion {
        std::int32_t speed, direction;
        double travelled;
    };
    std::map<std::string, Motion> motions;
    bool postersMode = false;
    bool postersSync = false;
    std::string enabledTags;

private:
    class Widget;
    QRectF targetRect(const QRectF& area) const;
    void paint(QWidget* device);

    std::unique_ptr<SvgDocument> m_document;
    std::unique_ptr<QSvgRenderer> m_renderer;
    std::unique_ptr<Widget> m_widget;
    double m_zoom = 1.0;
    std::optional<QRectF> m_focus; // the part of the document shown after centerOn/fitInView
    std::vector<std::string> m_lastMoveIds;
};

std::u16string toUtf16Text(const char16_t* text);
std::string toUtf8Text(const char16_t* text);
// "a\nb" of the ids, as a task-memory text.
char16_t* idListText(const std::vector<std::string>& ids);

} // namespace platform::svgview
