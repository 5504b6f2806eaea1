/*
 * Shows one SvgDocument through a QSvgRenderer on a widget, if there is one, and turns mouse input
 * into callbacks with the ids under the pointer. The renderer knows only text, so a change of the
 * document becomes visible through refresh(), which serialises it, reloads the renderer and asks
 * for a repaint. Painting and hit testing both use targetRect(), so they agree on where the
 * picture lies. Views stay in a process-wide set from construction to destruction, and the
 * callbacks and global options are shared by all of them.
 */
#include "platform/svgview/SvgView.h"

#include "platform/text/Text.h"
#include "platform/win/Notifier.h"
#include "platform/win/TaskMemory.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>
#include <QWidget>

#include <algorithm>

namespace platform::svgview {

namespace {

std::set<SvgView*>& views()
{
    static std::set<SvgView*> all;
    return all;
}

QColor argbColor(std::uint32_t argb)
{
    return QColor::fromRgba(argb);
}

// Event kinds of the callbacks (the panel's mouse-event kinds).
enum : int {
#define SVG_EVENT_KIND(member, number) member = number,
#include "platform/svgview/SvgEventKinds.def"
};

int kindOf(Qt::MouseButton button, int left, int right, int mid)
{
    switch (button) {
    case Qt::LeftButton:
        return left;
    case Qt::RightButton:
        return right;
    case Qt::MiddleButton:
        return mid;
    default:
        return teNone;
    }
}

} // namespace

class SvgView::Widget : public QWidget {
public:
    // Without tracking Qt sends moves only while a button is down, and mouseMoveEvent() would miss
    // plain hovering.
    explicit Widget(SvgView* view) : m_view(view) { setMouseTracking(true); }

protected:
    void paintEvent(QPaintEvent*) override { m_view->paint(this); }
    void mousePressEvent(QMouseEvent* e) override
    {
        const std::vector<std::string> ids = m_view->idsAt(e->position());
        m_view->reportEvent(callbacks().click, ids, kindOf(e->button(), teLeftDown, teRightDown, teMidDown));
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // Looked up once, before any callback runs, so all the reports of this release name the
        // same elements.
        const std::vector<std::string> ids = m_view->idsAt(e->position());
        m_view->reportEvent(callbacks().click, ids, kindOf(e->button(), teLeftUp, teRightUp, teMidUp));
        m_view->reportEvent(callbacks().click, ids, kindOf(e->button(), teLeftClick, teRightClick, teMidClick));
        if (e->button() == Qt::LeftButton)
            m_view->reportSelect(ids);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        const std::vector<std::string> ids = m_view->idsAt(e->position());
        m_view->reportEvent(callbacks().click, ids,
                            kindOf(e->button(), teLeftDblClick, teRightDblClick, teMidDblClick));
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        const std::vector<std::string> ids = m_view->idsAt(e->position());
        // Moves are reported only when the elements under the pointer change, including the change
        // to none.
        if (ids != m_view->m_lastMoveIds) {
            m_view->m_lastMoveIds = ids;
            m_view->reportEvent(callbacks().move, ids, teNone);
        }
    }

private:
    SvgView* m_view;
};

Callbacks& callbacks()
{
    static Callbacks all;
    return all;
}

std::map<std::uint16_t, bool>& globalOptions()
{
    static std::map<std::uint16_t, bool> options{{401, true}};
    return options;
}

std::u16string toUtf16Text(const char16_t* text)
{
    return text ? std::u16string(text) : std::u16string();
}

std::string toUtf8Text(const char16_t* text)
{
    return text ? platform::text::fromUtf16(text) : std::string();
}

// Joins the ids with newlines between them and none at the end. The text is allocated in task
// memory and is not freed here.
char16_t* idListText(const std::vector<std::string>& ids)
{
    std::string text;
    for (const std::string& id : ids) {
        if (!text.empty())
            text += '\n';
        text += id;
    }
    return platform::win::CoTaskMemUtf16(text);
}

SvgView::SvgView(std::int32_t renderingType)
{
    settings.typeRendering = renderingType;
    m_renderer = std::make_unique<QSvgRenderer>();
    // A widget needs a Qt application; without one (a console program) the view keeps its state only.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        m_widget = std::make_unique<Widget>(this);
    views().insert(this);
}

SvgView::~SvgView()
{
    views().erase(this);
}

const std::set<SvgView*>& SvgView::all()
{
    return views();
}

bool SvgView::isView(const void* handle)
{
    // The handle is only compared with the known views and not dereferenced, so it need not point
    // to a view.
    return views().count(static_cast<SvgView*>(const_cast<void*>(handle))) != 0;
}

void SvgView::loadFile(const std::filesystem::path& path)
{
    // The old document goes first, so a failed load or an empty path leaves an empty view. Focus
    // and selection refer to the old elements and go with it; the zoom factor stays.
    m_document.reset();
    m_focus.reset();
    selection.clear();
    if (!path.empty()) {
        std::string error;
        m_document = SvgDocument::loadFile(path, error);
        // A missing file is the panel's to report; any other failure is reported here, naming the file.
        if (!m_document && std::filesystem::exists(path))
            platform::win::notifier().messageBox(error, "SVG", platform::win::BoxIcon::Error,
                                                 platform::win::BoxButtons::Ok);
    }
    refresh();
}

void SvgView::loadText(const std::string& utf8)
{
    m_focus.reset();
    selection.clear();
    std::string error;
    // On failure this stores nullptr, so the previous document does not stay on show.
    m_document = SvgDocument::parse(utf8, "(память)", error);
    if (!m_document)
        platform::win::notifier().messageBox(error, "SVG", platform::win::BoxIcon::Error,
                                             platform::win::BoxButtons::Ok);
    refresh();
}

void SvgView::refresh()
{
    if (m_document)
        m_renderer->load(QByteArray::fromStdString(m_document->serialize()));
    else
        m_renderer->load(QByteArray());
    // Must follow load(), which sets the view box from the document and would undo the focus.
    if (m_focus)
        m_renderer->setViewBox(*m_focus);
    if (m_widget)
        m_widget->update();
}

void SvgView::setParentWindow(QWidget* window)
{
    if (!m_widget)
        return;
    // Qt hides a widget when its parent changes, hence the show() below; with a null window it
    // stays hidden.
    m_widget->setParent(window);
    if (window) {
        m_widget->setGeometry(window->rect());
        m_widget->show();
    }
}

void SvgView::setSize(int width, int height)
{
    if (m_widget)
        m_widget->resize(width, height);
}

void SvgView::setFocus()
{
    if (m_widget)
        m_widget->setFocus();
}

void SvgView::setUpdatesEnabled(bool enabled)
{
    if (m_widget)
        m_widget->setUpdatesEnabled(enabled);
}

void SvgView::applySettings()
{
    if (!m_widget)
        return;
    // Qt's standard cursor shapes run from 0 to 21; a setting outside is moved to the nearest end
    // before the cast.
    m_widget->setCursor(static_cast<Qt::CursorShape>(std::clamp(settings.cursor, 0, 21)));
    m_widget->setToolTip(QString::fromStdU16String(hint));
    m_widget->update();
}

void SvgView::zoomBy(double factor)
{
    // std::clamp needs minimumScale to be no greater than maximumScale. With limits 0.5 and 4, a
    // zoom of 3 doubled stops at 4.
    m_zoom = std::clamp(m_zoom * factor, settings.minimumScale, settings.maximumScale);
    refresh();
}

void SvgView::resetZoom()
{
    m_zoom = 1.0;
    // With no focus stored, refresh() leaves the view box that the document itself sets.
    m_focus.reset();
    m_renderer->setViewBox(QRectF());
    refresh();
}

namespace {

QRectF elementBounds(QSvgRenderer& renderer, const std::string& id)
{
    const QString element = QString::fromStdString(id);
    if (!renderer.elementExists(element))
        return {};
    // boundsOnElement() leaves out the transforms of parent elements; applying them gives the
    // rectangle in document coordinates. An unknown id gives a null rectangle, which callers check
    // for.
    return renderer.transformForElement(element).mapRect(renderer.boundsOnElement(element));
}

} // namespace

void SvgView::centerOn(const std::string& id, double scale)
{
    const QRectF bounds = elementBounds(*m_renderer, id);
    if (bounds.isNull())
        return;
    // Starts from what is shown now, so repeated calls with a scale add up: a 100 by 100 box at
    // scale 2 becomes 50 by 50, then 25 by 25. A scale of 0 or less keeps the size.
    QRectF shown = m_focus.value_or(m_renderer->viewBoxF());
    if (scale > 0)
        shown.setSize(shown.size() / scale);
    shown.moveCenter(bounds.center());
    m_focus = shown;
    refresh();
}

void SvgView::fitInView(const std::string& id, double scale)
{
    QRectF bounds = elementBounds(*m_renderer, id);
    if (bounds.isNull())
        return;
    // Kept because setSize() holds the top left corner and so moves the centre. At scale 1 the
    // element's bounds fill the view; at 0.5 a 40 by 20 element gets an 80 by 40 box, leaving a
    // margin.
    const QPointF centre = bounds.center();
    if (scale > 0)
        bounds.setSize(bounds.size() / scale);
    bounds.moveCenter(centre);
    m_focus = bounds;
    refresh();
}

QRectF SvgView::targetRect(const QRectF& area) const
{
    QSizeF size = m_renderer->viewBoxF().size();
    if (size.isEmpty())
        size = m_renderer->defaultSize();
    // The fixed scale counts only without stretching, while the zoom applies to both. A 200 by 100
    // picture stretched proportionally into 400 by 400 becomes 400 by 200 and, centred, starts at
    // y = 100.
    QSizeF shown = size * settings.scale;
    if (settings.stretch)
        shown = size.scaled(area.size(), settings.proportional ? Qt::KeepAspectRatio : Qt::IgnoreAspectRatio);
    shown *= m_zoom;
    double x = area.left() + (area.width() - shown.width()) / 2;
    double y = area.top() + (area.height() - shown.height()) / 2;
    // Bits 0x01 and 0x02 choose left and right, 0x20 and 0x40 top and bottom. With neither bit of
    // a pair the picture stays centred on that axis; with both, left or top wins.
    if (settings.alignment & 0x01)
        x = area.left();
    else if (settings.alignment & 0x02)
        x = area.right() - shown.width();
    if (settings.alignment & 0x20)
        y = area.top();
    else if (settings.alignment & 0x40)
        y = area.bottom() - shown.height();
    return QRectF(QPointF(x, y), shown);
}

void SvgView::paint(QWidget* device)
{
    QPainter painter(device);
    if (!settings.backgroundColorFromSource)
        painter.fillRect(device->rect(), argbColor(settings.backgroundColor));
    if (!m_renderer->isValid())
        return;
    painter.setRenderHint(QPainter::Antialiasing, settings.antialiasing);
    const QRectF target = targetRect(device->rect());
    m_renderer->render(&painter, target);
    if (selection.empty())
        return;
    // Selected elements are outlined.
    const QRectF box = m_renderer->viewBoxF();
    // The outline scale below divides by the size of this box.
    if (box.isEmpty())
        return;
    painter.setPen(QPen(Qt::blue, 1, Qt::DashLine));
    for (const std::string& id : selection) {
        const QRectF b = elementBounds(*m_renderer, id);
        if (b.isNull())
            continue;
        // Converts document units to widget pixels: with a box 100 wide drawn 200 wide, 10 units
        // from the box's left edge lie 20 pixels from the target's.
        const double sx = target.width() / box.width();
        const double sy = target.height() / box.height();
        painter.drawRect(QRectF(target.left() + (b.left() - box.left()) * sx, target.top() + (b.top() - box.top()) * sy,
                                b.width() * sx, b.height() * sy));
    }
}

std::vector<std::string> SvgView::idsAt(const QPointF& point) const
{
    std::vector<std::string> ids;
    if (!m_document || !m_widget || !m_renderer->isValid())
        return ids;
    const QRectF target = targetRect(m_widget->rect());
    const QRectF box = m_renderer->viewBoxF();
    if (target.isEmpty() || box.isEmpty())
        return ids;
    // The reverse of the mapping in paint(). With the target starting at 50 and 200 wide, and a
    // box from 0 to 100, a click at x = 150 is 50 in the document.
    const QPointF inDocument(box.left() + (point.x() - target.left()) * box.width() / target.width(),
                             box.top() + (point.y() - target.top()) * box.height() / target.height());
    // Tests bounding rectangles, not drawn shapes, and keeps document order, so an enclosing
    // element comes before those inside it.
    for (const std::string& id : m_document->ids()) {
        const QRectF b = elementBounds(*m_renderer, id);
        if (!b.isNull() && b.contains(inDocument))
            ids.push_back(id);
    }
    return ids;
}

void SvgView::reportSelect(const std::vector<std::string>& ids)
{
    // Stored before the callback runs, so a callback that looks at the view finds the new
    // selection.
    selection = ids;
    refresh();
    if (!callbacks().select)
        return;
    bool goNextNode = true;
    callbacks().select(this, idListText(ids), &goNextNode);
}

void SvgView::reportEvent(TqorSvgEventNodesNotifyG proc, const std::vector<std::string>& ids, int typeEvent)
{
    // Checked before the id text is built, so nothing is allocated when there is no callback or
    // the view is in design mode.
    if (proc && !settings.design)
        proc(this, idListText(ids), typeEvent);
}

bool SvgView::print(bool wholeScene, const std::filesystem::path& file)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    // The image has the widget's size, or 800 by 600 for a view without one. For the whole scene
    // it is the document's default size, raised to at least 1 by 1 because an empty image cannot
    // be painted on.
    QSize size = m_widget ? m_widget->size() : QSize(800, 600);
    if (wholeScene)
        size = m_renderer->defaultSize().expandedTo(QSize(1, 1));
    QImage image(size, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it needs filling even when the background comes from
    // the source; white stands in then.
    image.fill(settings.backgroundColorFromSource ? QColor(Qt::white) : argbColor(settings.backgroundColor));
    {
        // The inner block ends the painter before the image is saved.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, settings.antialiasing);
        if (m_renderer->isValid())
            m_renderer->render(&painter, wholeScene ? QRectF(QPointF(0, 0), QSizeF(size)) : targetRect(image.rect()));
    }
    // Qt picks the image format from the file name's extension and returns false when it cannot
    // write the file.
    return image.save(QString::fromStdString(file.string()));
}

} // namespace platform::svgview
