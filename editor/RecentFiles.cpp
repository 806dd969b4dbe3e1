/*
 * Keeps a list of files, newest first, in an ini file and offers it as a menu. Files() reads the
 * ini file anew at each call, Add() and Remove() change that list and store it through write(),
 * and fill() rebuilds the menu from it each time it is about to show.
 */
#include "RecentFiles.h"

#include "IniFile.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

namespace {

const QString Section = QStringLiteral("RecentFiles");

QString keyOf(int i) {
    return QStringLiteral("File") + QString::number(i + 1);
}

} // namespace

RecentFiles::RecentFiles(const QString& iniFile, QMenu* menu, QObject* parent)
    : QObject(parent), iniFile_(iniFile), menu_(menu) {
    connect(menu_, &QMenu::aboutToShow, this, &RecentFiles::fill);
    fill();
}

QStringList RecentFiles::Files() const {
    const IniFile ini(iniFile_);
    QStringList files;
    for (int i = 0; i < Count; ++i) {
        const QString file = ini.ReadString(Section, keyOf(i), QString());
        if (!file.isEmpty() && !files.contains(file))
            files << file;
    }
    return files;
}

void RecentFiles::Add(const QString& file) {
    if (file.isEmpty())
        return;
    QStringList files = Files();
    if (!files.isEmpty() && files.first() == file)
        return;
    files.removeAll(file);
    files.prepend(file);
    // Adding to a full list drops its oldest file.
    write(files.mid(0, Count));
}

void RecentFiles::Remove(const QString& file) {
    QStringList files = Files();
    if (files.removeAll(file) > 0)
        write(files);
}

void RecentFiles::write(const QStringList& files) {
    QList<std::pair<QString, QString>> keys;
    // All Count keys are written, and value() gives an empty string past the end, so after a
    // removal the last old entry is blanked and Files() skips it.
    for (int i = 0; i < Count; ++i)
        keys.append({keyOf(i), files.value(i)});
    QDir().mkpath(QFileInfo(iniFile_).absolutePath()); // made on the first write
    IniFile(iniFile_).WriteStrings(Section, keys);
}

void RecentFiles::fill() {
    menu_->clear();
    const QStringList files = Files();
    for (int i = 0; i < files.size(); ++i) {
        // "&1 name": a key to choose it; "&" in a name is shown as written.
        QString label = files[i];
        label.replace(u'&', QStringLiteral("&&"));
        // The tenth file gets the key 0, as 10 is not a single key.
        QAction* action =
            menu_->addAction(QStringLiteral("&%1 %2").arg(i + 1 == 10 ? 0 : i + 1).arg(label));
        connect(action, &QAction::triggered, this, [this, file = files[i]] { emit Chosen(file); });
    }
    menu_->setEnabled(!files.isEmpty());
}
