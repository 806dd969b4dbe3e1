/*
 * Finds the places in a PDF that a source line made, and the source line behind a place. Open
 * yields one of two forms: a plain PDF gets a scanner of the SyncTeX parser, while a spliced one
 * gets no scanner but the data of both runs in full_ and part_. Forward and Inverse branch on
 * part_, pass the question to those two and convert page numbers. PagesOf builds on Forward and so
 * works for both forms. A query leaves its results in the scanner, so each must be read out before
 * the next begins.
 */
#include "SyncTeXData.h"

#include "SettledRead.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>

#include <algorithm>

extern "C" {
#include <synctex_parser.h>
}

// Only the last suffix is cut: /a/book.v2.pdf gives /a/book.v2.splice.
QString SyncTeXData::SpliceFile(const QString& pdf) {
    const QFileInfo info(pdf);
    return info.absolutePath() + u'/' + info.completeBaseName() + QStringLiteral(".splice");
}

bool SyncTeXData::WriteSplice(const QString& pdf, const Splice& splice) {
    // The text goes to a temporary file that takes the final name on commit, so a reader meets the
    // old description or the whole new one.
    QSaveFile out(SpliceFile(pdf));
    if (!out.open(QIODevice::WriteOnly) ||
        !out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    // openSpliced looks for these same line beginnings and the same order of the four numbers; the
    // two must change together.
    out.write(QStringLiteral("full=%1\npart=%2\npages=%3 %4 %5 %6\n")
                  .arg(splice.full, splice.part)
                  .arg(splice.fullFirst)
                  .arg(splice.fullLast)
                  .arg(splice.partFirst)
                  .arg(splice.partLast)
                  .toUtf8());
    // Fails too when the write before it failed, so that needs no check of its own.
    return out.commit();
}

std::unique_ptr<SyncTeXData> SyncTeXData::openSpliced(const QString& spliceFile, QString* error) {
    // Only a regular file is read, never waited on: a PDF's folder may hold anything.
    const SettledRead in = ReadFileSettled(spliceFile, 0, 64 * 1024);
    // Stays empty and zero when the file cannot be read or a line is missing, so the one check
    // after the loop catches these cases as well.
    Splice splice;
    if (in.ok) {
        for (const QByteArray& raw : in.bytes.split('\n')) {
            const QString line = QString::fromUtf8(raw);
            if (line.startsWith(QStringLiteral("full=")))
                splice.full = line.mid(5);
            else if (line.startsWith(QStringLiteral("part=")))
                splice.part = line.mid(5);
            else if (line.startsWith(QStringLiteral("pages="))) {
                const QStringList pages = line.mid(6).split(u' ');
                // A word that is no number becomes 0, which the check below refuses as a first
                // page.
                if (pages.size() == 4) {
                    splice.fullFirst = pages[0].toInt();
                    splice.fullLast = pages[1].toInt();
                    splice.partFirst = pages[2].toInt();
                    splice.partLast = pages[3].toInt();
                }
            }
        }
    }
    if (splice.full.isEmpty() || splice.part.isEmpty() || splice.fullFirst < 1 ||
        splice.fullLast < splice.fullFirst || splice.partFirst < 1 ||
        splice.partLast < splice.partFirst) {
        if (error)
            *error = QStringLiteral("The SyncTeX data of %1 cannot be read.")
                         .arg(QFileInfo(spliceFile).completeBaseName());
        return nullptr;
    }
    // The whole run changes only when it runs again: its data is read once for all
    // the chapters spliced into it.
    static QMutex mutex;
    // Weak, so remembering the data does not keep it in memory: it goes with the last spliced PDF
    // that uses it.
    static std::weak_ptr<SyncTeXData> lastFull;
    static QString lastPath;
    static FileStamp lastStamp;
    // Taken before the data is read. If the PDF is replaced meanwhile, the remembered stamp is the
    // older one and the next call reads again.
    const FileStamp stamp = FileStamp::Of(splice.full);
    std::shared_ptr<SyncTeXData> full;
    {
        const QMutexLocker lock(&mutex);
        if (lastPath == splice.full && lastStamp == stamp)
            full = lastFull.lock();
    }
    if (!full) {
        // Read outside the lock, so other threads are not held up by the parsing. Two of them may
        // then both read; the later one to finish is remembered. A failed read is remembered as
        // null, which leads to a new attempt next time.
        full = Open(splice.full, error);
        const QMutexLocker lock(&mutex);
        lastFull = full;
        lastPath = splice.full;
        lastStamp = stamp;
    }
    // error comes from whichever of the two could not be opened; part is not tried when full
    // failed.
    auto part = full ? Open(splice.part, error) : nullptr;
    if (!part)
        return nullptr;
    // The null scanner goes with a set part_, by which the queries know a spliced PDF. The folder
    // must be taken before full is moved away on the next line.
    std::unique_ptr<SyncTeXData> data(new SyncTeXData(nullptr, full->folder_));
    data->full_ = std::move(full);
    data->part_ = std::move(part);
    data->splice_ = splice;
    return data;
}

std::unique_ptr<SyncTeXData> SyncTeXData::Open(const QString& pdf, QString* error) {
    const QFileInfo info(pdf);
    const QString base = info.absolutePath() + u'/' + info.completeBaseName();
    // A splice file comes first, even when SyncTeX data of the same name lies beside it.
    if (QFile::exists(SpliceFile(pdf)))
        return openSpliced(SpliceFile(pdf), error);
    if (!QFile::exists(base + QStringLiteral(".synctex.gz")) &&
        !QFile::exists(base + QStringLiteral(".synctex"))) {
        if (error)
            *error = QStringLiteral("%1 has no SyncTeX data: build it again with F5 or F6.")
                         .arg(info.fileName());
        return nullptr;
    }
    // The parser would wait on a FIFO or read a device without end.
    for (const QString& data :
         {base + QStringLiteral(".synctex.gz"), base + QStringLiteral(".synctex")})
        if (QFile::exists(data) && !QFileInfo(data).isFile()) {
            if (error)
                *error =
                    QStringLiteral("%1 is not a regular file.").arg(QFileInfo(data).fileName());
            return nullptr;
        }
    // The parser finds the data file from the PDF's name; the last argument has it parsed at once.
    // The object made below owns the scanner and frees it.
    synctex_scanner_p scanner = synctex_scanner_new_with_output_file(
        QFile::encodeName(info.absoluteFilePath()).constData(), nullptr, 1);
    if (!scanner) {
        if (error)
            *error = QStringLiteral("The SyncTeX data of %1 cannot be read.").arg(info.fileName());
        return nullptr;
    }
    return std::unique_ptr<SyncTeXData>(new SyncTeXData(scanner, info.absolutePath()));
}

SyncTeXData::SyncTeXData(synctex_scanner_t* scanner, const QString& folder)
    : scanner_(scanner), folder_(folder) {}

SyncTeXData::~SyncTeXData() {
    if (scanner_)
        synctex_scanner_free(scanner_);
}

QList<SyncTeXData::Box> SyncTeXData::Forward(const QString& source, int line, int column) const {
    QList<Box> boxes;
    if (part_) {
        // The part's own pages first: they are the newer text.
        for (Box box : part_->Forward(source, line, column))
            if (box.page >= splice_.partFirst && box.page <= splice_.partLast) {
                // With full's pages 10 to 12 replaced by part's 1 to 4, page 3 of part is shown as
                // 10 + (3 - 1) = 12.
                box.page = splice_.fullFirst + (box.page - splice_.partFirst);
                boxes.append(box);
            }
        if (!boxes.isEmpty())
            return boxes;
        for (Box box : full_->Forward(source, line, column)) {
            if (box.page >= splice_.fullFirst && box.page <= splice_.fullLast)
                continue; // pages the part replaced
            // Pages before the exchange keep their numbers. In the same example Shift is 3 - 2 =
            // 1, so page 13 of full becomes 14.
            if (box.page > splice_.fullLast)
                box.page += splice_.Shift();
            boxes.append(box);
        }
        return boxes;
    }
    // TeX records names as it was given them: full, or relative to the PDF's folder.
    const QString relative = QDir(folder_).relativeFilePath(source);
    // For /doc/ch/a.tex and a PDF in /doc the names tried are the full path, ch/a.tex and
    // ./ch/a.tex. The first that yields boxes ends the search, so none is listed twice under two
    // spellings.
    for (const QString& name : {source, relative, QStringLiteral("./") + relative}) {
        if (synctex_display_query(scanner_, QFile::encodeName(name).constData(), line,
                                  qMax(0, column), -1) <= 0)
            continue;
        while (synctex_node_p node = synctex_scanner_next_result(scanner_)) {
            const float h = synctex_node_box_visible_h(node);
            const float v = synctex_node_box_visible_v(node);
            const float height = synctex_node_box_visible_height(node);
            // v is the baseline, with height above it and depth below. At v 100, height 8 and
            // depth 2 the rectangle starts at 92 and is 10 high.
            boxes.append({synctex_node_page(node),
                          QRectF(h, v - height, synctex_node_box_visible_width(node),
                                 height + synctex_node_box_visible_depth(node))});
        }
        if (!boxes.isEmpty())
            break;
    }
    return boxes;
}

std::optional<SyncTeXData::Place> SyncTeXData::Inverse(int page, QPointF point) const {
    if (part_) {
        const int partPages = splice_.partLast - splice_.partFirst;
        // partPages is the distance from first to last, one less than the count. For 10 to 12
        // replaced by 1 to 4 it is 3, so pages 10 to 13 are part's: page 13 asks for its page 4,
        // and page 14 for full's page 13.
        if (page >= splice_.fullFirst && page <= splice_.fullFirst + partPages)
            return part_->Inverse(splice_.partFirst + (page - splice_.fullFirst), point);
        return full_->Inverse(page < splice_.fullFirst ? page : page - splice_.Shift(), point);
    }
    if (synctex_edit_query(scanner_, page, float(point.x()), float(point.y())) <= 0)
        return std::nullopt;
    synctex_node_p node = synctex_scanner_next_result(scanner_);
    if (!node)
        return std::nullopt;
    const char* name = synctex_scanner_get_name(scanner_, synctex_node_tag(node));
    if (!name)
        return std::nullopt;
    Place place;
    // A relative name is read against the PDF's folder and an absolute one stands. Cleaning turns
    // /doc/./ch/a.tex into /doc/ch/a.tex, a form Forward accepts as source.
    place.file = QDir::cleanPath(QDir(folder_).absoluteFilePath(QFile::decodeName(name)));
    place.line = synctex_node_line(node);
    return place;
}

// Asks Forward once for every line, so the cost grows with lastLine. The result is empty when no
// line made a box, and also when lastLine is below 1.
std::optional<std::pair<int, int>> SyncTeXData::PagesOf(const QString& source, int lastLine) const {
    std::optional<std::pair<int, int>> pages;
    for (int line = 1; line <= lastLine; ++line)
        for (const Box& box : Forward(source, line, 0)) {
            if (!pages)
                pages = std::pair(box.page, box.page);
            // Later lines may lie on earlier pages, so both ends are compared each time: boxes on
            // 4, 3 and 6 give 3 to 6.
            pages->first = std::min(pages->first, box.page);
            pages->second = std::max(pages->second, box.page);
        }
    return pages;
}
