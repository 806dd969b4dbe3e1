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

private:
    SyncTeXData(synctex_scanner_t* scanner, const QString& folder);

    synctex_scanner_t* scanner_;
    QString folder_; // the PDF's, against which recorded names are read
};
