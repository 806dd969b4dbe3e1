#include "SyncTeXData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

extern "C" {
#include <synctex_parser.h>
}

std::unique_ptr<SyncTeXData> SyncTeXData::Open(const QString& pdf, QString* error) {
    const QFileInfo info(pdf);
    const QString base = info.absolutePath() + u'/' + info.completeBaseName();
    if (!QFile::exists(base + QStringLiteral(".synctex.gz")) &&
        !QFile::exists(base + QStringLiteral(".synctex"))) {
        if (error)
            *error = QStringLiteral("%1 has no SyncTeX data: build it again with F5 or F6.")
                         .arg(info.fileName());
        return nullptr;
    }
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
    synctex_scanner_free(scanner_);
}

QList<SyncTeXData::Box> SyncTeXData::Forward(const QString& source, int line, int column) const {
    QList<Box> boxes;
    // TeX records names as it was given them: full, or relative to the PDF's folder.
    const QString relative = QDir(folder_).relativeFilePath(source);
    for (const QString& name : {source, relative, QStringLiteral("./") + relative}) {
        if (synctex_display_query(scanner_, QFile::encodeName(name).constData(), line,
                                  qMax(0, column), -1) <= 0)
            continue;
        while (synctex_node_p node = synctex_scanner_next_result(scanner_)) {
            const float h = synctex_node_box_visible_h(node);
            const float v = synctex_node_box_visible_v(node);
            const float height = synctex_node_box_visible_height(node);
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
    if (synctex_edit_query(scanner_, page, float(point.x()), float(point.y())) <= 0)
        return std::nullopt;
    synctex_node_p node = synctex_scanner_next_result(scanner_);
    if (!node)
        return std::nullopt;
    const char* name = synctex_scanner_get_name(scanner_, synctex_node_tag(node));
    if (!name)
        return std::nullopt;
    Place place;
    place.file = QDir::cleanPath(QDir(folder_).absoluteFilePath(QFile::decodeName(name)));
    place.line = synctex_node_line(node);
    return place;
}
