#pragma once

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

// A link of a PDF page: where it is on its page and where it leads.
struct PdfLink {
    QRectF area; // in points of its page, from the page's top left
    // Within the document: a page (from 0) and, when the link says so, the place on it
    // (points from the page's top left) that should come to the view's top.
    int page = -1;
    std::optional<double> top, left;
    // Out of the document: an address (a URL, mailto:), or a file named by the PDF
    // (relative to the PDF's folder unless absolute).
    QString url;
    QString file;

    bool Internal() const { return page >= 0; }
    // Where a link out of the document leads: its address, or its file made absolute
    // against pdfFolder.
    QUrl Target(const QString& pdfFolder) const;
    // Web pages and mail open at a click; anything else (a file, another scheme) is
    // opened only once the reader agreed.
    static bool OpensWithoutAsking(const QUrl& target);
    // An address as it is shown (a tool tip, a question, a status line): at most
    // length characters, cut in the middle with "…" (both ends tell where it leads), and
    // line breaks and other controls as blanks. It is plain text: whoever shows it
    // shows it as such.
    static QString Readable(const QString& address, int length);
    static constexpr int TipLength = 120;
    static constexpr int QuestionLength = 400;
};

// Reads the links of a PDF's pages with Poppler, which resolves named destinations
// (hyperref's anchors) to their pages. One reader is used by one thread at a time.
class PdfLinkReader {
public:
    // Nullptr when bytes are no PDF Poppler can read.
    static std::unique_ptr<PdfLinkReader> Open(const QByteArray& bytes);
    ~PdfLinkReader();

    // The links of page (from 0), in the order the page lists them.
    QList<PdfLink> Links(int page) const;

    // The link at point (points) among links: the last one listed, as it is drawn on top.
    static const PdfLink* At(const QList<PdfLink>& links, QPointF point);

private:
    struct Document;
    explicit PdfLinkReader(std::unique_ptr<Document> document);
    std::unique_ptr<Document> document_;
};
