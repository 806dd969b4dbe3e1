/*
 * Stacks the pages in a column of rectangles (rects_) measured in content pixels, that is points
 * times zoom_, and paints the part the scroll bars have moved into the viewport. A change of fit,
 * zoom or size takes the place first, lays out again and then returns to that place, since the
 * layout moves the pixels under the bars. Painting draws what cache_ holds and ends by asking
 * PdfPages for the images that are absent or out of date; each comes back through rendered(),
 * which stores it and repaints. Marks, selections and places are kept in points or page fractions,
 * so they outlive a change of zoom.
 */
#include "PdfView.h"

#include "PageColours.h"
#include "PdfPages.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr int Gap = 8;          // pixels between pages and around them
constexpr double MinZoom = 0.1; // pixels per point
constexpr double MaxZoom = 8.0;
constexpr double ZoomStep = 1.2;

} // namespace

PdfView::PdfView(PdfPages& pages, QWidget* parent) : QAbstractScrollArea(parent), pages_(pages) {
    setObjectName(QStringLiteral("pdfView"));
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(40);
    horizontalScrollBar()->setSingleStep(40);
    // Moves without a button show where links are.
    viewport()->setMouseTracking(true);
    connect(&pages_, &PdfPages::Rendered, this, &PdfView::rendered);
    // actionTriggered comes from the reader's handling of a bar and not from setValue() or
    // setRange(), so moves made by GoTo() and Mark() leave the counter alone.
    for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()})
        connect(bar, &QScrollBar::actionTriggered, this, [this] { ++readerMoves_; });
}

void PdfView::SetFit(Fit fit) {
    // Read before the zoom changes: CurrentPlace() divides by zoom_ and looks at the old
    // rectangles. A bar at 200 with zoom 2 is 100 points, which GoTo() turns into 300 at zoom 3.
    const Place place = CurrentPlace();
    fit_ = fit;
    applyFit();
    layoutPages();
    GoTo(place);
}

void PdfView::SetZoom(double pixelsPerPoint) {
    const Place place = CurrentPlace();
    // Without this the next resize would let applyFit() overwrite the zoom chosen here.
    fit_ = Fit::None;
    zoom_ = std::clamp(pixelsPerPoint, MinZoom, MaxZoom);
    layoutPages();
    GoTo(place);
}

// Derives zoom_ from the viewport for the widest and tallest page of the document, so that one
// zoom suits pages of mixed sizes. With 816 by 616 pixels of viewport the room is 800 by 600;
// pages of 600 by 800 points give 1.33 for the width, and 0.75 when the whole page must fit.
// Callers lay out afterwards, as rects_ is left as it was.
void PdfView::applyFit() {
    if (fit_ == Fit::None || pages_.Count() == 0)
        return;
    double widest = 0, tallest = 0;
    for (int page = 0; page < pages_.Count(); ++page) {
        widest = std::max(widest, pages_.PageSize(page).width());
        tallest = std::max(tallest, pages_.PageSize(page).height());
    }
    const QSize room = viewport()->size() - QSize(2 * Gap, 2 * Gap);
    // A viewport without room inside the margins, or pages without a size, keep the former zoom
    // instead of giving zero or a division by zero.
    if (widest <= 0 || tallest <= 0 || room.isEmpty())
        return;
    double zoom = room.width() / widest;
    if (fit_ == Fit::Page)
        zoom = std::min(zoom, room.height() / tallest);
    zoom_ = std::clamp(zoom, MinZoom, MaxZoom);
}

// Rebuilds rects_, the content size and the ranges of the bars from zoom_. Two pages 792 pixels
// high get the tops 8 and 808, and the content ends at 1608, the last gap included.
void PdfView::layoutPages() {
    rects_.clear();
    int y = Gap;
    int widest = 0;
    for (int page = 0; page < pages_.Count(); ++page) {
        const QSize size = (pages_.PageSize(page) * zoom_).toSize();
        rects_.append(QRect(QPoint(0, y), size));
        y += size.height() + Gap;
        widest = std::max(widest, size.width());
    }
    content_ = QSize(widest + 2 * Gap, y);
    // Centred in the view, or at the left margin when wider than it.
    const int room = std::max(content_.width(), viewport()->width());
    for (QRect& rect : rects_)
        rect.moveLeft((room - rect.width()) / 2);
    verticalScrollBar()->setPageStep(viewport()->height());
    // A smaller range pulls the bar's value back with it, so the old scroll position may be lost
    // here. That is why callers take the place before and call GoTo() after.
    verticalScrollBar()->setRange(0, std::max(0, content_.height() - viewport()->height()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setRange(0, std::max(0, content_.width() - viewport()->width()));
    viewport()->update();
    emit PlaceChanged();
}

QRect PdfView::pageRect(int page) const {
    // value() gives a null rectangle for a page out of range, where an index would be out of
    // bounds.
    return rects_.value(page);
}

// The content pixel at the viewport's top left corner. Adding it turns a viewport point into a
// content point, subtracting it does the reverse.
QPoint PdfView::offset() const {
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

PdfView::Place PdfView::CurrentPlace() const {
    Place place;
    const int top = verticalScrollBar()->value();
    for (int page = 0; page < rects_.size(); ++page) {
        const QRect& rect = rects_[page];
        // The gap below a page still belongs to that page. For one with top 8 and height 792 the
        // bottom is 799, so a bar at 807 is still on it and 808 is the start of the next.
        if (rect.bottom() + Gap >= top) {
            place.page = page;
            // May be a little below 0 or above 1: at the very top it is (0 - 8) / 792, which
            // GoTo() multiplies out to 0 again.
            place.down = rect.height() > 0 ? double(top - rect.top()) / rect.height() : 0;
            break;
        }
    }
    place.left = zoom_ > 0 ? horizontalScrollBar()->value() / zoom_ : 0;
    return place;
}

// The reverse of CurrentPlace() at the present zoom. The page is clamped, so a place kept from a
// longer document leads to the last page, and the bars clamp the rest to their ranges.
void PdfView::GoTo(const Place& place) {
    if (rects_.isEmpty())
        return;
    const QRect rect = rects_.value(std::clamp(place.page, 0, int(rects_.size()) - 1));
    verticalScrollBar()->setValue(rect.top() + int(std::lround(place.down * rect.height())));
    horizontalScrollBar()->setValue(int(std::lround(place.left * zoom_)));
    viewport()->update();
    // Sent even if neither bar moved, for the same value may show another page after a new layout.
    emit PlaceChanged();
}

// Compares the visible area of the pages and stops at the first that starts below the view.
int PdfView::CurrentPage() const {
    const QRect view(offset(), viewport()->size());
    // Starting at -1 lets page 0 win with no area at all, and the strict comparison below gives a
    // tie to the earlier page.
    int best = 0, bestArea = -1;
    for (int page = 0; page < rects_.size(); ++page) {
        const QRect shown = rects_[page].intersected(view);
        const int area = shown.isEmpty() ? 0 : shown.width() * shown.height();
        if (area > bestArea) {
            best = page;
            bestArea = area;
        }
        if (rects_[page].top() > view.bottom())
            break;
    }
    return best;
}

QPoint PdfView::ViewportPointOf(int page, QPointF point) const {
    // From points to content pixels, then to the viewport. The result may lie outside the viewport
    // when the place is scrolled away.
    return rects_.value(page).topLeft() + (point * zoom_).toPoint() - offset();
}

void PdfView::Reloaded(const Place& place) {
    // Images of the old document stay on screen until the new ones come.
    applyFit();
    // The page count and sizes may have changed, so the fit is worked out before the layout and
    // the place is gone to last, against the new rectangles.
    layoutPages();
    GoTo(place);
    requestVisible();
}

void PdfView::Mark(int page, const QRectF& box) {
    if (page < 0 || page >= rects_.size())
        return;
    const QRect rect = rects_[page];
    const QRect target(rect.topLeft() + (box.topLeft() * zoom_).toPoint(),
                       (box.size() * zoom_).toSize());
    // The box a third down the view, unless it is in view already.
    const QRect view(offset(), viewport()->size());
    // In a view 600 pixels high a box with its top at 3000 scrolls the bar to 2800, which puts it
    // 200 pixels down. The two directions are tested apart, so a box out of view only sideways may
    // move both bars.
    if (!view.contains(target))
        verticalScrollBar()->setValue(target.top() - viewport()->height() / 3);
    if (target.right() > view.right() || target.left() < view.left())
        horizontalScrollBar()->setValue(target.left() - Gap);
    markPage_ = page;
    markBox_ = box;
    viewport()->update();
    emit PlaceChanged();
}

void PdfView::SetDarkMode(bool dark) {
    if (dark == dark_)
        return;
    // No image is thrown away: paintEvent() picks between the two copies and makes the dark one
    // when it is first needed.
    dark_ = dark;
    viewport()->update();
}

QList<int> PdfView::visiblePages() const {
    QList<int> pages;
    const QRect view(offset(), viewport()->size());
    // The pages in view, then one above and one below, for scrolling.
    const QRect near = view.adjusted(0, -view.height() / 2, 0, view.height() / 2);
    for (int page = 0; page < rects_.size(); ++page)
        if (rects_[page].intersects(near))
            pages.append(page);
    // Pages on screen come first, so that they are requested before those kept ready for
    // scrolling; the stable sort leaves document order within both groups.
    std::stable_sort(pages.begin(), pages.end(), [&](int a, int b) {
        return rects_[a].intersects(view) && !rects_[b].intersects(view);
    });
    return pages;
}

// Tells PdfPages which pages matter now, then requests those whose cached image has another
// generation or size. Once the images match, it requests nothing, which ends the round of
// painting, rendering and painting again.
void PdfView::requestVisible() {
    const QList<int> pages = visiblePages();
    pages_.SetWanted(QSet<int>(pages.begin(), pages.end()));
    const qreal ratio = devicePixelRatioF();
    for (const int page : pages) {
        // Sizes are in device pixels: a page of 600 by 800 on a screen with ratio 2 is asked for
        // at 1200 by 1600. rendered() and PageSharp() compute the same product, and the
        // comparisons fail if one of them differs.
        const QSize size = rects_[page].size() * ratio;
        const auto it = cache_.constFind(page);
        if (it == cache_.cend() || it->generation != pages_.Generation() || it->size != size)
            pages_.Request(page, size);
    }
}

void PdfView::rendered(int page, quint64 generation, const QImage& image) {
    // An image can arrive after its document was replaced by another generation or by one with
    // fewer pages; it is dropped, and what the cache holds stays.
    if (generation != pages_.Generation() || page >= rects_.size() || image.isNull())
        return;
    const QSize wantedSize = rects_[page].size() * devicePixelRatioF();
    if (image.size() != wantedSize) {
        // An older zoom: the current one is asked for (again, if it was asked for
        // while this one rendered).
        requestVisible();
        return;
    }
    // A page not cached yet gets an empty entry here, whose images count 0 bytes, so the
    // subtraction is right for new and replaced images alike.
    Cached& cached = cache_[page];
    cachedBytes_ -= cached.image.sizeInBytes() + cached.dark.sizeInBytes();
    cached.image = image;
    cached.image.setDevicePixelRatio(devicePixelRatioF());
    // The dark copy belongs to the former image; paintEvent() makes another from the new one.
    cached.dark = QImage();
    cached.generation = generation;
    cached.size = wantedSize;
    // Stamped before evict(), or a new entry with 0 would be the first to go.
    cached.used = ++clock_;
    cachedBytes_ += cached.image.sizeInBytes();
    // cached refers into cache_, from which evict() may erase, so it is not used after this call.
    evict();
    if (rects_[page].intersects(QRect(offset(), viewport()->size())))
        viewport()->update();
}

// The same test of generation and size as in requestVisible(): a sharp page is one that would not
// be requested again.
bool PdfView::PageSharp(int page) const {
    const auto it = cache_.constFind(page);
    return it != cache_.cend() && page < rects_.size() && it->generation == pages_.Generation() &&
           it->size == rects_[page].size() * devicePixelRatioF();
}

void PdfView::evict() {
    // The last entry stays even if it alone exceeds the bound. At four bytes a pixel an image of
    // 1200 by 1600 takes 7,680,000 bytes, so 17 fit in CacheBytes and the 18th pushes one out.
    while (cachedBytes_ > CacheBytes && cache_.size() > 1) {
        auto oldest = cache_.begin();
        for (auto it = cache_.begin(); it != cache_.end(); ++it)
            if (it->used < oldest->used)
                oldest = it;
        // Counted off while the iterator is still valid; erase() ends that.
        cachedBytes_ -= oldest->image.sizeInBytes() + oldest->dark.sizeInBytes();
        cache_.erase(oldest);
    }
}

void PdfView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const QPoint shift = -offset();
    const QRect view(offset(), viewport()->size());
    const QColor blank = dark_ ? PageColours::Dark : QColor(Qt::white);
    for (int page = 0; page < rects_.size(); ++page) {
        const QRect rect = rects_[page];
        if (!rect.intersects(view))
            continue;
        const QRect target = rect.translated(shift);
        // A find() that allows writing, because painting fills in the dark copy and the time of
        // use.
        const auto it = cache_.find(page);
        if (it != cache_.end() && !it->image.isNull()) {
            // An older image (another zoom, the document before a rebuild) is shown
            // scaled until the new one comes: no flicker.
            if (dark_ && it->dark.isNull()) {
                it->dark = PageColours::ForTheDark(it->image);
                it->dark.setDevicePixelRatio(it->image.devicePixelRatio());
                cachedBytes_ += it->dark.sizeInBytes();
            }
            painter.drawImage(target, dark_ ? it->dark : it->image);
            it->used = ++clock_;
        } else {
            painter.fillRect(target, blank);
        }
        if (page == markPage_) {
            // The box is scaled from points at each painting, so the mark stays on its spot
            // through zooming and scrolling.
            const QRectF box(target.topLeft() + markBox_.topLeft() * zoom_,
                             markBox_.size() * zoom_);
            painter.fillRect(box.adjusted(-2, -2, 2, 2), QColor(255, 200, 0, 90));
            painter.setPen(QPen(QColor(230, 120, 0), 1.5));
            painter.drawRect(box.adjusted(-2, -2, 2, 2));
        }
        if (page == selectPage_) {
            // A drag up or to the left puts the second corner before the first; normalized() gives
            // a rectangle with a positive size.
            const QRectF selected = QRectF(selectFrom_, selectTo_).normalized();
            painter.fillRect(
                QRectF(target.topLeft() + selected.topLeft() * zoom_, selected.size() * zoom_),
                QColor(60, 120, 220, 70));
        }
    }
    // Scrolling, zooming and resizing all end in a repaint, so asking here covers them without a
    // call of their own.
    requestVisible();
}

void PdfView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // rects_ still holds the layout for the old size, so this is the place before the resize. The
    // ranges set in layoutPages() can show or hide a bar, which resizes the viewport and leads
    // here again.
    const Place place = CurrentPlace();
    applyFit();
    layoutPages();
    GoTo(place);
}

// Runs when a bar's value changes, whoever changed it, so the reader's moves are not counted here.
void PdfView::scrollContentsBy(int, int) {
    viewport()->update();
    emit PlaceChanged();
}

void PdfView::wheelEvent(QWheelEvent* event) {
    ++readerMoves_;
    if (event->modifiers() & Qt::ControlModifier) {
        // One notch is 120: a delta of 240 makes 2 steps and a zoom 1.44 times as large, -120
        // divides it by 1.2. The division drops what is left of a notch.
        const int steps = event->angleDelta().y() / 120;
        if (steps != 0)
            SetZoom(zoom_ * std::pow(ZoomStep, steps));
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

bool PdfView::event(QEvent* event) {
    // The window's own shortcuts (Edit → Copy, zoom keys of the editor) would take
    // these keys before they reach the pane that has the focus.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (((key->modifiers() & Qt::ControlModifier) &&
             (key->key() == Qt::Key_C || key->key() == Qt::Key_Plus ||
              key->key() == Qt::Key_Equal || key->key() == Qt::Key_Minus ||
              key->key() == Qt::Key_0)) ||
            ((key->modifiers() & Qt::AltModifier) &&
             (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right))) {
            // Accepting the override makes Qt deliver the key as an ordinary press, which
            // keyPressEvent() handles. A Ctrl or Alt key added there needs an entry in this
            // condition too, or a shortcut of the window can take it.
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void PdfView::clearMark() {
    if (markPage_ < 0)
        return;
    markPage_ = -1;
    viewport()->update();
}

void PdfView::keyPressEvent(QKeyEvent* event) {
    // Any key press counts, a modifier on its own included.
    clearMark();
    ++readerMoves_;
    QScrollBar* bar = verticalScrollBar();
    if (event->modifiers() & Qt::ControlModifier) {
        switch (event->key()) {
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            SetZoom(zoom_ * ZoomStep);
            return;
        case Qt::Key_Minus:
            SetZoom(zoom_ / ZoomStep);
            return;
        case Qt::Key_0:
            SetFit(Fit::Width);
            return;
        case Qt::Key_C:
            // With nothing selected the clipboard keeps what it had. The second copy is for
            // systems with a selection clipboard, pasted with the middle button.
            if (const QString text = SelectedText(); !text.isEmpty()) {
                QClipboard* clipboard = QApplication::clipboard();
                clipboard->setText(text);
                if (clipboard->supportsSelection())
                    clipboard->setText(text, QClipboard::Selection);
            }
            return;
        // Other keys with Ctrl go on to the switches below, so Ctrl+Home acts like Home.
        default:
            break;
        }
    }
    if (event->modifiers() & Qt::AltModifier) {
        if (event->key() == Qt::Key_Left) {
            Back();
            return;
        }
        if (event->key() == Qt::Key_Right) {
            Forth();
            return;
        }
    }
    switch (event->key()) {
    case Qt::Key_PageDown:
    case Qt::Key_Space:
        // Two gaps less than a full view: with 600 pixels the step is 584, and the last 16 stay
        // visible to read on from.
        bar->setValue(bar->value() + bar->pageStep() - 2 * Gap);
        return;
    case Qt::Key_PageUp:
        bar->setValue(bar->value() - bar->pageStep() + 2 * Gap);
        return;
    case Qt::Key_Home:
        bar->setValue(0);
        return;
    case Qt::Key_End:
        bar->setValue(bar->maximum());
        return;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}

// Gives -1 between pages and beside them, and then leaves inPage untouched. inPage may be null. At
// zoom 2 a point 100 pixels from the page's left edge is 50 points in.
int PdfView::pageAt(QPoint viewportPoint, QPointF* inPage) const {
    const QPoint point = viewportPoint + offset();
    for (int page = 0; page < rects_.size(); ++page) {
        if (rects_[page].contains(point)) {
            if (inPage)
                *inPage = QPointF(point - rects_[page].topLeft()) / zoom_;
            return page;
        }
    }
    return -1;
}

void PdfView::mousePressEvent(QMouseEvent* event) {
    setFocus();
    clearMark();
    if (event->button() != Qt::LeftButton)
        return;
    QPointF point;
    const int page = pageAt(event->position().toPoint(), &point);
    if (page < 0)
        return;
    // Handled before the selection starts, so a Ctrl+click neither begins a drag nor follows a
    // link.
    if (event->modifiers() & Qt::ControlModifier) {
        emit InverseSearch(page, point);
        return;
    }
    pressedAt_ = event->position().toPoint();
    // A press on a link follows it when released there; a drag from it selects.
    pressedOnLink_ = linkAt(pressedAt_).has_value();
    selectPage_ = page;
    // Both corners start at the press, so the rectangle is empty until the mouse moves.
    selectFrom_ = selectTo_ = point;
    viewport()->update();
}

void PdfView::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) {
        const std::optional<PdfLink> link = linkAt(event->position().toPoint());
        viewport()->setCursor(link ? Qt::PointingHandCursor : Qt::ArrowCursor);
        // A link within the document has the hand cursor but no tip when both its url and file are
        // empty.
        const QString out = !link ? QString() : !link->url.isEmpty() ? link->url : link->file;
        // Plain text, cut: an address may be megabytes long or hold markup.
        if (!out.isEmpty())
            QToolTip::showText(event->globalPosition().toPoint(),
                               QStringLiteral("<qt>") +
                                   PdfLink::Readable(out, PdfLink::TipLength).toHtmlEscaped() +
                                   QStringLiteral("</qt>"),
                               viewport());
        else
            QToolTip::hideText();
        return;
    }
    if (selectPage_ < 0)
        return;
    const QRect rect = rects_.value(selectPage_);
    const QPoint inside = event->position().toPoint() + offset();
    // Held to the page where the drag began, even when the mouse leaves it. A page 600 pixels wide
    // allows 0 to 599, which is 299.5 points at zoom 2.
    selectTo_ = QPointF(std::clamp(inside.x(), rect.left(), rect.right()) - rect.left(),
                        std::clamp(inside.y(), rect.top(), rect.bottom()) - rect.top()) /
                zoom_;
    viewport()->update();
}

void PdfView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || selectPage_ < 0)
        return;
    // Across and down are added: 3 pixels sideways is still a click, 2 across and 2 down is a
    // drag.
    if ((event->position().toPoint() - pressedAt_).manhattanLength() >= 4)
        return; // a drag: the selection stays
    // A click, no drag: nothing selected.
    selectPage_ = -1;
    viewport()->update();
    if (pressedOnLink_)
        if (const std::optional<PdfLink> link = linkAt(event->position().toPoint()))
            Follow(*link);
}

std::optional<PdfLink> PdfView::linkAt(QPoint viewportPoint) const {
    QPointF point;
    const int page = pageAt(viewportPoint, &point);
    if (page < 0)
        return std::nullopt;
    // Kept in a local list because At() returns a pointer to one of its elements; the link is
    // copied out before the list goes.
    const QList<PdfLink> links = pages_.Links(page);
    if (const PdfLink* link = PdfLinkReader::At(links, point))
        return *link;
    return std::nullopt;
}

void PdfView::Follow(const PdfLink& link) {
    if (!link.Internal()) {
        emit OpenLink(link);
        return;
    }
    // A link may name a page that the document as laid out does not have; then neither the view
    // nor the history changes.
    if (link.page >= rects_.size())
        return;
    ++readerMoves_;
    back_.push(CurrentPlace());
    // Following a link from a place reached with Back() starts a new branch, so the places ahead
    // no longer apply.
    forth_.clear();
    Place place = CurrentPlace();
    place.page = link.page;
    // The destination a little below the view's top, so that the line above it shows
    // what it belongs to.
    const double height = pages_.PageSize(link.page).height();
    // With the destination 300 points down a page of 800, at zoom 2, the two gaps are 8 points and
    // the result is 292 / 800 = 0.365. Without a destination height the page's top is shown.
    place.down =
        link.top && height > 0 ? std::max(0.0, (*link.top - 2.0 * Gap / zoom_) / height) : 0.0;
    // The view moves sideways only if the destination is left of it or beyond its right edge;
    // otherwise the reader's horizontal position is kept.
    if (link.left &&
        (*link.left < place.left || *link.left * zoom_ > place.left * zoom_ + viewport()->width()))
        place.left = std::max(0.0, *link.left - Gap / zoom_);
    GoTo(place);
}

bool PdfView::Back() {
    if (back_.isEmpty())
        return false;
    // The place left goes on the other stack before the move, so Forth() can return to it. Places
    // hold page fractions and stay usable after a zoom.
    forth_.push(CurrentPlace());
    GoTo(back_.pop());
    return true;
}

bool PdfView::Forth() {
    if (forth_.isEmpty())
        return false;
    back_.push(CurrentPlace());
    GoTo(forth_.pop());
    return true;
}

QString PdfView::SelectedText() const {
    if (selectPage_ < 0)
        return {};
    // Both corners are in the page's points, so the text found does not depend on the zoom or the
    // scroll position.
    return pages_.Text(selectPage_, QRectF(selectFrom_, selectTo_).normalized());
}
