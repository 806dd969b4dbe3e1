/*
 * Sends each message to the first taker in a fixed order: the held-back list while a Deferred
 * lives, the answerer, the log file, and last a modal box. Deferred objects share one depth
 * counter, and the last to end has the event loop pass the list through Show again. The shared
 * state sits in function-local statics without a lock, so use belongs on the GUI thread, where
 * QMessageBox has to run anyway.
 */
#include "MessageBoxes.h"

#include <stdexcept>

#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <QWidget>
#include <utility>

namespace MessageBoxes {
namespace {

Answerer& answerer() {
    static Answerer instance;
    return instance;
}

// QPointer turns null when the window is destroyed, so a late box gets no parent instead of a
// dangling one.
QPointer<QWidget>& parentWindow() {
    static QPointer<QWidget> window;
    return window;
}

struct Held {
    int depth = 0;
    QList<std::pair<Kind, QString>> boxes;
};
Held& held() {
    static Held instance;
    return instance;
}

// True whenever the variable is set, even if the file cannot be opened, so that no box then waits
// for a click.
bool logToFile(Kind kind, const QString& text) {
    const QByteArray path = qgetenv("PELRAVOLT_MESSAGE_LOG");
    if (path.isEmpty())
        return false;
    QFile log(QFile::decodeName(path));
    if (log.open(QIODevice::Append)) {
        QString line = text;
        line.replace(u'\r', QStringLiteral("\\r")).replace(u'\n', QStringLiteral("\\n"));
        log.write((KindName(kind) + u'\t' + line + u'\n').toUtf8());
    }
    return true;
}

} // namespace

QString KindName(Kind kind) {
    switch (kind) {
    case Kind::Plain:
        return QStringLiteral("plain");
    case Kind::Information:
        return QStringLiteral("information");
    case Kind::Warning:
        return QStringLiteral("warning");
    case Kind::Error:
        return QStringLiteral("error");
    }
    return {};
}

Deferred::Deferred() {
    ++held().depth;
}

Deferred::~Deferred() {
    // With two nested objects the inner one takes the depth from 2 to 1 and leaves the list to the
    // outer one.
    if (--held().depth > 0 || held().boxes.isEmpty())
        return;
    QTimer::singleShot(0, [] {
        // The list is emptied before the first box opens, because a box runs its own event loop,
        // in which further messages may be held back. If a new Deferred lives by then, Show simply
        // queues these again.
        const auto boxes = std::exchange(held().boxes, {});
        for (const auto& [kind, text] : boxes)
            Show(kind, text);
    });
}

void Show(Kind kind, const QString& text) {
    if (held().depth > 0) {
        held().boxes.append({kind, text});
        return;
    }
    if (answerer()) {
        answerer()(kind, text);
        return;
    }
    if (logToFile(kind, text))
        return;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (kind) {
    case Kind::Plain:
        icon = QMessageBox::NoIcon;
        break;
    case Kind::Information:
        icon = QMessageBox::Information;
        break;
    case Kind::Warning:
        icon = QMessageBox::Warning;
        break;
    case Kind::Error:
        icon = QMessageBox::Critical;
        break;
    }
    QString shown = text;
    // The pair goes first; replacing single carriage returns before it would turn one line break
    // into two.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QMessageBox box(icon, QCoreApplication::applicationName(), shown, QMessageBox::Ok,
                    parentWindow());
    box.exec();
}

void SetParentWindow(QWidget* window) {
    parentWindow() = window;
}

void SetAnswerer(Answerer a) {
    answerer() = std::move(a);
}

// Only exceptions derived from std::exception become a box; others pass on to the caller.
void Guarded(const std::function<void()>& command) {
    try {
        command();
    } catch (const std::exception& e) {
        Error(QString::fromUtf8(e.what()));
    }
}

} // namespace MessageBoxes
