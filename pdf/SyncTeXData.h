#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <memory>
#include <optional>

struct synctex_scanner_t;

// The SyncTeX data TeX wrote beside a PDF (name.synctex.gz or name.synctex), parsed
// once: where a source line was typeset, and which source line made a place on a page.
// Pages count from 1; places and boxes are in PDF points from the page's top left.
//
// A PDF spliced from two runs (a whole document with one chapter's pages taken from a
// run of that chapter alone) has a name.splice beside it instead: the two PDFs and the
// page ranges exchanged, written by WriteSplice. Its data is both runs' data, the pages
// numbered as the spliced PDF has them.
class SyncTeXData {
public:
    // The data of pdf, or null with the reason in error.
    static std::unique_ptr<SyncTeXData> Open(const QString& pdf, QString* error);
    ~SyncTeXData();

    SyncTeXData(const SyncTeXData&) = delete;
    SyncTeXData& operator=(const SyncTeXData&) = delete;

    struct Box {
        int page = 0;
        QRectF rect;
    };
    // The boxes typeset from line (1-based) of source (a full path), first page first.
    QList<Box> Forward(const QString& source, int line, int column) const;

    struct Place {
        QString file; // a full, clean path
        int line = 0;
    };
    // The source line that made point on page.
    std::optional<Place> Inverse(int page, QPointF point) const;

    // The first and last page holding lines 1 to lastLine of source.
    std::optional<std::pair<int, int>> PagesOf(const QString& source, int lastLine) const;

    // Pages first to last (from 1) of part and the pages first to last of full
    // they stand in for.
    struct Splice {
        QString full, part; // the PDFs
        int fullFirst = 0, fullLast = 0, partFirst = 0, partLast = 0;
        int Shift() const { return (partLast - partFirst) - (fullLast - fullFirst); }
    };
    // Writes what makes pdf a spliced one; false when that cannot be written.
    static bool WriteSplice(const QString& pdf, const Splice& splice);
    // The file that describes pdf as spliced, whether there is one or not.
    static QString SpliceFile(const QString& pdf);

private:
    SyncTeXData(synctex_scanner_t* scanner, const QString& folder);
    static std::unique_ptr<SyncTeXData> openSpliced(const QString& spliceFile, QString* error);

    synctex_scanner_t* scanner_ = nullptr;
    QString folder_; // the PDF's, against which recorded names are read
    // Of a spliced PDF: the data of both runs.
    // The whole run's data is shared by the spliced PDFs made from it one after the
    // other (read once): they are queried by one reader, one at a time.
    std::shared_ptr<SyncTeXData> full_;
    std::unique_ptr<SyncTeXData> part_;
    Splice splice_;
};
