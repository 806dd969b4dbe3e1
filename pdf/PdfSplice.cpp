/*
 * Exchanges a run of pages in one PDF for pages of another, using qpdf. Write adds the new pages
 * behind the old ones, removes the old ones, and then brings the named destinations into line
 * before it writes the result. Destinations refer to pages by object, so Write records which
 * object each copied page became and which objects were removed. The helpers let qpdf's exceptions
 * pass; PageCount and Write turn them into a return value and an error text.
 */
#include "PdfSplice.h"

#include <QFile>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFNameTreeObjectHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Throws when the file cannot be opened or read as a PDF, so it is called within a try block.
void open(QPDF& pdf, const QString& file) {
    pdf.setSuppressWarnings(true);
    pdf.processFile(QFile::encodeName(file).constData());
}

QString fromException(const std::exception& e) {
    return QString::fromLocal8Bit(e.what());
}

// The array of a destination: [page /XYZ left top zoom] itself, or under /D.
QPDFObjectHandle destinationArray(QPDFObjectHandle destination) {
    // Anything without a usable array gives an uninitialised handle, which callers must test with
    // isInitialized before using it.
    if (destination.isDictionary())
        destination = destination.getKey("/D");
    return destination.isArray() && destination.getArrayNItems() > 0 ? destination
                                                                     : QPDFObjectHandle();
}

// The object id of the page a destination leads to. Without one it is the empty id, which no page
// has, so lookups among removed or copied pages find nothing.
QPDFObjGen pageOf(QPDFObjectHandle destination) {
    QPDFObjectHandle array = destinationArray(destination);
    if (!array.isInitialized())
        return {};
    return array.getArrayItem(0).getObjGen();
}

// The destination of the chapter's run made over to a page of the spliced PDF: the
// same view, the new page. Null when it holds more than the page and plain values.
QPDFObjectHandle madeOver(QPDFObjectHandle destination, QPDFObjectHandle page) {
    QPDFObjectHandle array = destinationArray(destination);
    if (!array.isInitialized())
        return QPDFObjectHandle::newNull();
    QPDFObjectHandle made = QPDFObjectHandle::newArray();
    made.appendItem(page);
    for (int i = 1; i < array.getArrayNItems(); ++i) {
        QPDFObjectHandle item = array.getArrayItem(i);
        // An indirect item belongs to the other PDF and has no meaning in this one. Plain values
        // are copied: [old /XYZ 72 700 null] becomes [new /XYZ 72 700 null].
        if (item.isIndirect() || !item.isScalar())
            return QPDFObjectHandle::newNull();
        made.appendItem(item.shallowCopy());
    }
    return made;
}

// The named destinations of a document: its name tree, made when it has none.
QPDFNameTreeObjectHelper destinationsOf(QPDF& pdf) {
    QPDFObjectHandle root = pdf.getRoot();
    QPDFObjectHandle names = root.getKey("/Names");
    // A missing key reads as null, so this covers both no entry and one of the wrong type. The new
    // dictionary is hung into the root, so what is inserted later reaches the written file.
    if (!names.isDictionary()) {
        names = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
        root.replaceKey("/Names", names);
    }
    QPDFObjectHandle tree = names.getKey("/Dests");
    if (!tree.isDictionary()) {
        tree = pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Names [] >>"));
        names.replaceKey("/Dests", tree);
    }
    return QPDFNameTreeObjectHelper(tree, pdf);
}

} // namespace

namespace PdfSplice {

int PageCount(const QString& pdf, QString* error) {
    try {
        QPDF document;
        open(document, pdf);
        return int(QPDFPageDocumentHelper(document).getAllPages().size());
    } catch (const std::exception& e) {
        if (error)
            *error = fromException(e);
        return -1;
    }
}

bool Write(const Pages& pages, const QString& out, QString* error) {
    try {
        QPDF full, part;
        open(full, pages.full);
        open(part, pages.part);
        QPDFPageDocumentHelper fullPages(full), partPages(part);
        const std::vector<QPDFPageObjectHelper> old = fullPages.getAllPages();
        const std::vector<QPDFPageObjectHelper> now = partPages.getAllPages();
        // Both ranges count from 1 and include their ends. They are checked before anything is
        // changed, as the indexing below relies on them.
        if (pages.fullFirst < 1 || pages.fullLast < pages.fullFirst ||
            pages.fullLast > int(old.size()) || pages.partFirst < 1 ||
            pages.partLast < pages.partFirst || pages.partLast > int(now.size())) {
            if (error)
                *error = QStringLiteral("The pages to exchange are not in the PDFs.");
            return false;
        }
        // The chapter's new pages after its old ones, then the old ones out.
        QPDFPageObjectHelper after = old[size_t(pages.fullLast - 1)];
        std::map<QPDFObjGen, QPDFObjectHandle> copied; // part's page → the spliced PDF's
        for (int page = pages.partFirst; page <= pages.partLast; ++page) {
            QPDFPageObjectHelper foreign = now[size_t(page - 1)];
            fullPages.addPageAt(foreign, false, after);
            // The copy is fetched by its place, the old pages being still there. With fullLast 5
            // and partFirst 1, part's page 1 lands at index 5 and page 2 at index 6. Moving after
            // along keeps the pages in order.
            after = fullPages.getAllPages()[size_t(pages.fullLast + page - pages.partFirst)];
            copied[foreign.getObjectHandle().getObjGen()] = after.getObjectHandle();
        }
        std::set<QPDFObjGen> removed;
        // The pages are removed by object, not by number, so one removal does not shift the next.
        for (int page = pages.fullFirst; page <= pages.fullLast; ++page) {
            removed.insert(old[size_t(page - 1)].getObjectHandle().getObjGen());
            fullPages.removePage(old[size_t(page - 1)]);
        }

        // Named destinations: the chapter run's on its pages replace those of the old
        // pages; the others stay as the whole run has them.
        QPDFNameTreeObjectHelper destinations = destinationsOf(full);
        // Names that lead to removed pages. They are gathered first and removed at the end, so the
        // tree is not changed while it is walked.
        std::set<std::string> stale;
        for (const auto& [name, destination] : destinations)
            if (removed.count(pageOf(destination)))
                stale.insert(name);
        QPDFObjectHandle partNames = part.getRoot().getKey("/Names");
        if (partNames.isDictionary() && partNames.getKey("/Dests").isDictionary())
            for (const auto& [name, destination] :
                 QPDFNameTreeObjectHelper(partNames.getKey("/Dests"), part)) {
                // Destinations on pages of part that were not copied are passed over.
                const auto page = copied.find(pageOf(destination));
                if (page == copied.end())
                    continue;
                QPDFObjectHandle made = madeOver(destination, page->second);
                if (made.isNull())
                    continue;
                destinations.insert(name, made);
                // The name now leads to a new page and must survive the removal below. If old
                // pages held a and b and the chapter's run has only a, then a is replaced and b
                // goes.
                stale.erase(name);
            }
        for (const std::string& name : stale)
            destinations.remove(name);

        // The changes to full are in memory until here. The part stays open too, since qpdf may
        // read the copied pages' streams from it only while writing.
        QPDFWriter writer(full, QFile::encodeName(out).constData());
        writer.write();
        return true;
    } catch (const std::exception& e) {
        if (error)
            *error = fromException(e);
        return false;
    }
}

} // namespace PdfSplice
