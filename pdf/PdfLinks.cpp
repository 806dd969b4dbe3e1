/*
 * Turns the links of a PDF held in memory into plain PdfLink values. Open loads the document,
 * Links converts one page's Poppler links into areas in points with a page, a file or an address
 * to go to, and At picks the link under a point. For a file or an address, Target builds the URL,
 * and OpensWithoutAsking judges that URL by its scheme.
 */
#include "PdfLinks.h"

#include <poppler-link.h>
#include <poppler-qt6.h>

#include <QDir>

QUrl PdfLink::Target(const QString& pdfFolder) const {
    // An address wins over a file name; a link with neither, such as one within the document,
    // gives an empty URL.
    if (!url.isEmpty())
        return QUrl(url, QUrl::TolerantMode);
    if (file.isEmpty())
        return {};
    return QUrl::fromLocalFile(QDir(pdfFolder).absoluteFilePath(file));
}

bool PdfLink::OpensWithoutAsking(const QUrl& target) {
    // A link to a file becomes a file URL in Target, so it is not among the schemes accepted here.
    const QString scheme = target.scheme().toLower();
    return target.isValid() && (scheme == u"http" || scheme == u"https" || scheme == u"mailto");
}

QString PdfLink::Readable(const QString& address, int length) {
    // Cuts out the middle and keeps both ends: for length 10, 4 characters, the ellipsis and 5
    // more make 10.
    QString shown = address.size() > length
                        ? address.left((length - 1) / 2) + u'…' + address.right(length / 2)
                        : address;
    for (QChar& c : shown)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = u' ';
    return shown;
}

struct PdfLinkReader::Document {
    std::unique_ptr<Poppler::Document> poppler;
};

PdfLinkReader::PdfLinkReader(std::unique_ptr<Document> document) : document_(std::move(document)) {}

PdfLinkReader::~PdfLinkReader() = default;

std::unique_ptr<PdfLinkReader> PdfLinkReader::Open(const QByteArray& bytes) {
    auto document = std::make_unique<Document>();
    document->poppler = Poppler::Document::loadFromData(bytes);
    // A document still waiting for its password counts as not opened, so Links can use document_
    // without checking it.
    if (!document->poppler || document->poppler->isLocked())
        return nullptr;
    return std::unique_ptr<PdfLinkReader>(new PdfLinkReader(std::move(document)));
}

QList<PdfLink> PdfLinkReader::Links(int page) const {
    QList<PdfLink> links;
    const std::unique_ptr<Poppler::Page> shown = document_->poppler->page(page);
    if (!shown)
        return links;
    const QSizeF size = shown->pageSizeF();
    // Poppler gives areas and places as fractions of the page, from its top left.
    const auto inPoints = [&](const QRectF& area) {
        const QRectF rect = area.normalized();
        return QRectF(rect.left() * size.width(), rect.top() * size.height(),
                      rect.width() * size.width(), rect.height() * size.height());
    };
    for (const std::unique_ptr<Poppler::Link>& link : shown->links()) {
        PdfLink found;
        found.area = inPoints(link->linkArea());
        switch (link->linkType()) {
        case Poppler::Link::Goto: {
            const auto* go = static_cast<const Poppler::LinkGoto*>(link.get());
            if (go->isExternal()) {
                found.file = go->fileName();
                break;
            }
            const Poppler::LinkDestination destination = go->destination();
            if (destination.pageNumber() < 1 ||
                destination.pageNumber() > document_->poppler->numPages())
                continue; // a name the document does not define
            // Destinations count pages from 1, while page() and found.page count from 0.
            found.page = destination.pageNumber() - 1;
            const std::unique_ptr<Poppler::Page> target = document_->poppler->page(found.page);
            // The place is a fraction of the target page, whose size may differ from this one's:
            // 0.25 down an 800 point page is 200.
            const QSizeF targetSize = target ? target->pageSizeF() : size;
            if (destination.isChangeTop())
                found.top = destination.top() * targetSize.height();
            if (destination.isChangeLeft())
                found.left = destination.left() * targetSize.width();
            break;
        }
        case Poppler::Link::Browse:
            found.url = static_cast<const Poppler::LinkBrowse*>(link.get())->url();
            break;
        case Poppler::Link::Execute:
            // A file the PDF would start: offered to open, never run with arguments.
            found.file = static_cast<const Poppler::LinkExecute*>(link.get())->fileName();
            break;
        default:
            continue;
        }
        if (found.Internal() || !found.url.isEmpty() || !found.file.isEmpty())
            links.append(found);
    }
    return links;
}

const PdfLink* PdfLinkReader::At(const QList<PdfLink>& links, QPointF point) {
    // Searches from the back, so where areas overlap the later link wins. The pointer returned
    // leads into links and lasts only as long as that list is kept unchanged.
    for (auto it = links.crbegin(); it != links.crend(); ++it)
        if (it->area.contains(point))
            return &*it;
    return nullptr;
}
