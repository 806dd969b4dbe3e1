#pragma once

#include <QAbstractScrollArea>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QStack>

#include <optional>

class PdfPages;
struct PdfLink;

// The pages of a PDF one below the other, scrolled continuously: zoom (fit width, fit
// page, Ctrl+wheel, Ctrl+plus and minus), Page Up and Down, Home and End, a dragged
// rectangle's text copied with Ctrl+C, a dark mode that inverts the pages, links
// followed with a click (Alt+Left goes back where the link was, Alt+Right forth again). The
// window's thread only paints finished images: missing pages are asked of PdfPages, which renders
// them on its own thread; the images kept are bounded (CacheBytes), the least recently shown going
// first.
class PdfView : public QAbstractScrollArea {
    Q_OBJECT
public:
    PdfView(PdfPages& pages, QWidget* parent = nullptr);

    enum class Fit { None, Width, Page };
    void SetFit(Fit fit);
    Fit CurrentFit() const { return fit_; }
    // Pixels per point.
    double Zoom() const { return zoom_; }
    void SetZoom(double pixelsPerPoint);

    // Where the view is: the page at the top of the view and how far down it (a
    // fraction of its height), and the left edge in points.
    struct Place {
        int page = 0;
        double down = 0;
        double left = 0;
    };
    Place CurrentPlace() const;
    void GoTo(const Place& place);
    // Goes up each time the reader moves the view (wheel, keys, scroll bars, links);
    // the program's own moves leave it.
    quint64 ReaderMoves() const { return readerMoves_; }
    // The page that fills most of the view, from 0.
    int CurrentPage() const;
    // Where a place of a page (points) is in the view.
    QPoint ViewportPointOf(int page, QPointF point) const;

    // The document was (re)loaded: lays out again at the same place and zoom; the old
    // images stay until the new ones come.
    void Reloaded(const Place& place);

    // Scrolls box (points) of page into view and marks it until the next key or click
    // in the view (a slow build's mark is still there when the reader looks).
    void Mark(int page, const QRectF& box);
    bool Marked() const { return markPage_ >= 0; }
    int MarkedPage() const { return markPage_; }
    const QRectF& MarkedBox() const { return markBox_; }

    void SetDarkMode(bool dark);

    // The text of the dragged rectangle, or empty.
    QString SelectedText() const;

    // Follows link: a place in the document is gone to (the place left is kept for
    // Back); a link out of it is handed on (OpenLink).
    void Follow(const PdfLink& link);
    // Back to where the last link followed was, and forth again.
    bool Back();
    bool Forth();

    // Whether page has its image of the shown document at the current zoom (else a
    // placeholder or an older image, scaled, stands in).
    bool PageSharp(int page) const;

    static constexpr qint64 CacheBytes = 128LL * 1024 * 1024;
    qint64 CachedBytes() const { return cachedBytes_; }

signals:
    // Ctrl+click: a place on a page (from 0), in points.
    void InverseSearch(int page, QPointF point);
    void PlaceChanged();
    // A click on a link that leads out of the document.
    void OpenLink(const PdfLink& link);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct Cached {
        QImage image; // as rendered, on paper
        QImage dark;  // for dark mode, made when first painted so
        quint64 generation = 0;
        QSize size;
        qint64 used = 0;
    };
    void layoutPages();
    void clearMark();
    void applyFit();
    QRect pageRect(int page) const; // in content pixels
    QPoint offset() const;
    // The page under a point of the viewport, and the point in that page's points.
    int pageAt(QPoint viewportPoint, QPointF* inPage) const;
    QList<int> visiblePages() const;
    // The link under a point of the viewport, if any (copied: the list may change).
    std::optional<PdfLink> linkAt(QPoint viewportPoint) const;
    void requestVisible();
    void rendered(int page, quint64 generation, const QImage& image);
    void evict();

    PdfPages& pages_;
    Fit fit_ = Fit::Width;
    double zoom_ = 1.0;
    QList<QRect> rects_;
    QSize content_;
    QHash<int, Cached> cache_;
    qint64 cachedBytes_ = 0;
    qint64 clock_ = 0;
    bool dark_ = false;
    int markPage_ = -1;
    QRectF markBox_;
    // A drag: its page and rectangle in points.
    int selectPage_ = -1;
    QPointF selectFrom_, selectTo_;
    QPoint pressedAt_;
    bool pressedOnLink_ = false;
    QStack<Place> back_, forth_;
    quint64 readerMoves_ = 0;
};
