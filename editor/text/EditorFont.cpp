#include "EditorFont.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QToolTip>
#include <QWidget>

namespace EditorFont {

QFont Choose(const QString& family, int pointSize) {
    QFont font;
    const QString hangulFixed = QString::fromLatin1(HangulFixedFamily);
    if (!family.isEmpty() && QFontDatabase::hasFamily(family))
        font = QFont(family);
    else if (QFontDatabase::hasFamily(hangulFixed))
        font = QFont(hangulFixed);
    else
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(pointSize);
    // A family that is missing after all is replaced by the system's; the hint keeps
    // it fixed-width.
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    return font;
}

bool DrawsBackslash(const QFont& font) {
    static QHash<QString, bool> known;
    if (const auto found = known.constFind(font.key()); found != known.constEnd())
        return *found;
    QFont probe = font;
    probe.setPixelSize(40);
    const QRawFont raw = QRawFont::fromFont(probe);
    const QString key = raw.familyName() + u'/' + raw.styleName();
    if (const auto found = known.constFind(key); found != known.constEnd()) {
        known.insert(font.key(), *found);
        return *found;
    }
    // A backslash is one thin diagonal stroke: no row of its glyph is filled for more
    // than a few pixels. A won sign has bars across its whole width.
    const QList<quint32> glyphs = raw.glyphIndexesForString(QStringLiteral("\\"));
    bool draws = false;
    if (!glyphs.isEmpty() && glyphs.first() != 0) {
        const QPainterPath path = raw.pathForGlyph(glyphs.first());
        const QRectF box = path.boundingRect();
        if (box.height() > 0) {
            QImage image(int(box.width()) + 4, int(box.height()) + 4, QImage::Format_Grayscale8);
            image.fill(0);
            QPainter painter(&image);
            painter.translate(2 - box.left(), 2 - box.top());
            painter.fillPath(path, Qt::white);
            painter.end();
            int widest = 0;
            for (int y = 0; y < image.height(); ++y) {
                const uchar* row = image.constScanLine(y);
                int filled = 0;
                for (int x = 0; x < image.width(); ++x)
                    filled += row[x] > 128 ? 1 : 0;
                widest = qMax(widest, filled);
            }
            draws = widest < box.height() / 3;
        }
    }
    known.insert(key, draws);
    known.insert(font.key(), draws);
    return draws;
}

QFont WithBackslash(const QFont& font, const QString& preferredFamily) {
    if (DrawsBackslash(font))
        return font;
    const QStringList families{preferredFamily, QString::fromLatin1(HangulFixedFamily),
                               QFontDatabase::systemFont(QFontDatabase::FixedFont).family(),
                               QStringLiteral("DejaVu Sans")};
    for (const QString& family : families) {
        if (family.isEmpty() || !QFontDatabase::hasFamily(family))
            continue;
        QFont candidate = font;
        candidate.setFamily(family);
        if (DrawsBackslash(candidate))
            return candidate;
    }
    return font;
}

namespace {

// The classes of widgets that show text quoting TeX; others (menus, tabs, buttons)
// keep the window's font.
bool quotesTeX(const QObject* object) {
    for (const char* className :
         {"QLabel", "QAbstractItemView", "QLineEdit", "QTextEdit", "QPlainTextEdit", "QComboBox"})
        if (object->inherits(className))
            return true;
    return false;
}

// Gives each such widget, as it is polished or its font changes, a font that draws a
// backslash.
class BackslashFilter : public QObject {
public:
    explicit BackslashFilter(QObject* parent) : QObject(parent) {}
    QString family;

    void Fix(QWidget* widget) const {
        if (quotesTeX(widget) && !DrawsBackslash(widget->font()))
            widget->setFont(WithBackslash(widget->font(), family));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Polished once shown; a font inherited later (the window's changed) comes
        // as a change.
        if ((event->type() == QEvent::Polish || event->type() == QEvent::FontChange) &&
            watched->isWidgetType())
            Fix(static_cast<QWidget*>(watched));
        return false;
    }
};

} // namespace

void ShowBackslashesInTeXText(const QString& preferredFamily) {
    static BackslashFilter* filter = nullptr;
    if (!filter) {
        filter = new BackslashFilter(qApp);
        qApp->installEventFilter(filter);
    }
    filter->family = preferredFamily;
    for (QWidget* widget : QApplication::allWidgets())
        filter->Fix(widget);
    QToolTip::setFont(WithBackslash(QToolTip::font(), preferredFamily));
}

} // namespace EditorFont
