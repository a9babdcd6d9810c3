/*
 * Implements a scroll area that paints one page of an attached ReportJob as a cached image, placed
 * either centred or at the offset the scroll bars give. setJob(), the job's pageAvailable and
 * pagesReplaced signals, and showPage() choose the page number; setZoom() and the two fit modes
 * choose the zoom. Each change of page or zoom goes through invalidate(), which drops the cache,
 * recomputes the scroll ranges and schedules a repaint. pageImage() then renders again on the next
 * paint. A fit mode stays active across resizes, because resizeEvent reapplies it until setZoom()
 * sets it back to None.
 */
#include "PageView.h"

#include "ReportJob.h"

#include <QPainter>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

#include <cmath>

namespace qrep {

namespace {
constexpr int Margin = 12;     // desk around the page, in pixels
constexpr int MinZoom = 1;
constexpr int MaxZoom = 1000;
const QColor DeskColor(128, 128, 128);
} // namespace

PageView::PageView(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
    // paintEvent fills every exposed rectangle with the desk colour, so Qt does not need to erase
    // the background first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Scroll bars move the page while they are dragged.
    horizontalScrollBar()->setTracking(true);
    verticalScrollBar()->setTracking(true);
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
}

PageView::~PageView() { detach(); }

ReportJob* PageView::job() const { return m_job.data(); }

void PageView::detach()
{
    // Removes every connection from the job to this view, including the destroyed lambda, so a job
    // that later dies no longer reaches this view.
    if (m_job) {
        disconnect(m_job, nullptr, this, nullptr);
        m_job = nullptr;
    }
}

void PageView::setJob(ReportJob* job)
{
    if (job == m_job)
        return;
    detach();
    m_job = job;
    m_page = 0;
    if (m_job) {
        connect(m_job, &ReportJob::pageAvailable, this, &PageView::onPageAvailable);
        connect(m_job, &ReportJob::pagesReplaced, this, &PageView::onPagesReplaced);
        // Clears the page number and the cached image when the job dies; pageChanged is not
        // emitted here.
        connect(m_job, &QObject::destroyed, this, [this] {
            m_page = 0;
            invalidate();
        });
        // A job that already has pages shows page 1 at once; otherwise onPageAvailable picks page
        // 1 when the first page arrives.
        if (m_job->pageCount() > 0)
            m_page = 1;
    }
    invalidate();
    // The fit comes after the page is chosen, because it depends on that page's size in
    // millimetres.
    applyFit();
    emit pageChanged(m_page);
}

void PageView::onPageAvailable(int pagesSoFar)
{
    // Only the first page changes what is shown; later arrivals are only relayed.
    if (m_page == 0 && pagesSoFar > 0) {
        m_page = 1;
        invalidate();
        applyFit();
        emit pageChanged(m_page);
    }
    emit pageAvailable(pagesSoFar);
}

void PageView::onPagesReplaced()
{
    // The page count may have shrunk, so the view goes back to page 1, or to 0 when no pages are
    // left, and scrolls to the top left.
    m_page = (m_job && m_job->pageCount() > 0) ? 1 : 0;
    invalidate();
    applyFit();
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    emit pageChanged(m_page);
}

void PageView::showPage(int pageNumber)
{
    if (!m_job || pageNumber < 1 || pageNumber > m_job->pageCount())
        return;
    if (pageNumber == m_page)
        return;
    m_page = pageNumber;
    invalidate();
    updateScrollBars();
    // A new page starts at its top; the horizontal position is kept.
    verticalScrollBar()->setValue(0);
    emit pageChanged(m_page);
}

void PageView::setZoom(int percent)
{
    // Any setZoom() call ends fitting, even when the zoom stays the same; setZoom(0) gives 1 and
    // setZoom(5000) gives 1000.
    m_fit = FitMode::None;
    percent = std::clamp(percent, MinZoom, MaxZoom);
    if (percent == m_zoom)
        return;
    m_zoom = percent;
    invalidate();
    emit zoomChanged(m_zoom);
}

void PageView::zoomToPageWidth()
{
    m_fit = FitMode::PageWidth;
    applyFit();
}

void PageView::zoomToEntirePage()
{
    m_fit = FitMode::EntirePage;
    applyFit();
}

QSizeF PageView::pageSizeMm() const
{
    if (m_job && m_page >= 1 && m_page <= m_job->pageCount())
        return m_job->page(m_page).sizeMm;
    // With no page, the default page size keeps the fit and scroll computations defined.
    return PreparedPage().sizeMm;
}

// At 96 dpi and zoom 100 this is 96 / 25.4 ≈ 3.78 pixels per mm, so a 210 mm wide page is 794
// pixels wide.
double PageView::pixelsPerMm() const { return logicalDpiX() / 25.4 * m_zoom / 100.0; }

QSize PageView::pageSizePixels() const
{
    const QSizeF mm = pageSizeMm();
    const double ppm = pixelsPerMm();
    return QSize(qRound(mm.width() * ppm), qRound(mm.height() * ppm));
}

void PageView::applyFit()
{
    if (m_fit == FitMode::None)
        return;
    const QSizeF mm = pageSizeMm();
    const double unit = logicalDpiX() / 25.4 / 100.0; // pixels per mm per zoom percent
    const QSize area = maximumViewportSize();
    const int scroll = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    int zoom = m_zoom;
    if (m_fit == FitMode::PageWidth) {
        // The page will be taller than the view: leave room for the vertical scroll bar.
        const double width = area.width() - 2 * Margin - scroll;
        // Example at 96 dpi with a 900 px viewport and a 16 px scroll bar: (900 - 24 - 16) / (210
        // × 0.0378) ≈ 108.3, which gives 108. Rounding down keeps the page from overflowing by a
        // pixel.
        zoom = int(std::floor(width / (mm.width() * unit)));
    } else {
        const double zw = (area.width() - 2 * Margin) / (mm.width() * unit);
        const double zh = (area.height() - 2 * Margin) / (mm.height() * unit);
        // The smaller of the two zooms is taken, so that both the width and the height fit.
        zoom = int(std::floor(std::min(zw, zh)));
    }
    // A viewport smaller than its margins gives a zero or negative zoom; the clamp raises it to 1.
    zoom = std::clamp(zoom, MinZoom, MaxZoom);
    if (zoom != m_zoom) {
        m_zoom = zoom;
        invalidate();
        emit zoomChanged(m_zoom);
    } else {
        // The zoom is unchanged, so the cache stays valid; only the scroll ranges follow the new
        // viewport size.
        updateScrollBars();
    }
}

void PageView::invalidate()
{
    m_cache = QImage();
    m_cachePage = 0;
    updateScrollBars();
    viewport()->update();
}

void PageView::updateScrollBars()
{
    const QSize page = m_page > 0 ? pageSizePixels() : QSize();
    const QSize view = viewport()->size();
    // The range is how far the page plus its margins overflows the view; for example, 794 + 24 -
    // 600 = 218.
    horizontalScrollBar()->setRange(0, std::max(0, page.width() + 2 * Margin - view.width()));
    verticalScrollBar()->setRange(0, std::max(0, page.height() + 2 * Margin - view.height()));
    horizontalScrollBar()->setPageStep(view.width());
    verticalScrollBar()->setPageStep(view.height());
}

QImage PageView::renderPage(const PreparedPage& page, double pixelsPerMm)
{
    // The image size comes from the page's own paper size, not from the view.
    const QSize size(qRound(page.sizeMm.width() * pixelsPerMm), qRound(page.sizeMm.height() * pixelsPerMm));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    paintPage(p, page, pixelsPerMm);
    p.end();
    return image;
}

QImage PageView::pageImage() const
{
    if (!m_job || m_page < 1 || m_page > m_job->pageCount())
        return QImage();
    // The cache is keyed by page number and zoom; a null image forces a render after invalidate().
    if (m_cache.isNull() || m_cachePage != m_page || m_cacheZoom != m_zoom) {
        const double dpr = devicePixelRatioF();
        // Renders at physical pixel density, then tags the image with that ratio so that drawImage
        // shows it at its logical size.
        m_cache = renderPage(m_job->page(m_page), pixelsPerMm() * dpr);
        m_cache.setDevicePixelRatio(dpr);
        m_cachePage = m_page;
        m_cacheZoom = m_zoom;
    }
    return m_cache;
}

void PageView::paintEvent(QPaintEvent* event)
{
    QPainter p(viewport());
    p.fillRect(event->rect(), DeskColor);
    const QImage image = pageImage();
    if (image.isNull())
        return;
    const QSize page = pageSizePixels();
    const QSize view = viewport()->size();
    // Centred when it is smaller than the view, else moved by the scroll bars.
    const int x = page.width() + 2 * Margin <= view.width() ? (view.width() - page.width()) / 2 : Margin - horizontalScrollBar()->value();
    const int y = page.height() + 2 * Margin <= view.height() ? (view.height() - page.height()) / 2 : Margin - verticalScrollBar()->value();
    p.fillRect(QRect(x + 3, y + 3, page.width(), page.height()), QColor(64, 64, 64)); // shadow
    p.drawImage(QPoint(x, y), image);
    p.setPen(QColor(32, 32, 32));
    // Shrinking by one pixel keeps the one-pixel outline inside the page rectangle.
    p.drawRect(QRect(x, y, page.width(), page.height()).adjusted(0, 0, -1, -1));
}

void PageView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The fit runs before the scroll ranges are updated, so the ranges use the new zoom.
    applyFit();
    updateScrollBars();
}

// Nothing is scrolled in place; paintEvent reads the scroll bar values and draws everything again.
void PageView::scrollContentsBy(int, int) { viewport()->update(); }

QSize PageView::sizeHint() const { return QSize(640, 800); }

} // namespace qrep
