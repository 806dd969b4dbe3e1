/*
 * Holds a short list of file names and mirrors it in a settings section and a menu. The
 * constructor loads the list; Add and Remove change it, refill the menu and start a one-shot
 * timer, and the timer or the destructor writes it. Choosing an entry only emits Chosen and leaves
 * the list alone.
 */
#include "RecentFiles.h"

#include "IniFile.h"
#include "Settings.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QTimer>

namespace {

const QString Section = QString::fromLatin1(SettingKeys::RecentFilesSection);

QString keyOf(int i) {
    return QStringLiteral("File") + QString::number(i + 1);
}

} // namespace

RecentFiles::RecentFiles(const QString& iniFile, QMenu* menu, QObject* parent)
    : QObject(parent), iniFile_(iniFile), menu_(menu), writeLater_(new QTimer(this)) {
    const IniFile ini(iniFile_);
    for (int i = 0; i < Count; ++i) {
        const QString file = ini.ReadString(Section, keyOf(i), QString());
        // Empty and repeated entries are skipped, so gaps close up: File1 and File3 alone load as
        // the first two.
        if (!file.isEmpty() && !files_.contains(file))
            files_ << file;
    }
    writeLater_->setSingleShot(true);
    writeLater_->setInterval(1000);
    connect(writeLater_, &QTimer::timeout, this, [this] { write(files_); });
    connect(menu_, &QMenu::aboutToShow, this, &RecentFiles::fill);
    fill();
}

RecentFiles::~RecentFiles() {
    if (writeLater_->isActive())
        write(files_);
}

QStringList RecentFiles::Files() const {
    return files_;
}

void RecentFiles::Add(const QString& file) {
    // A name the settings file cannot hold on one line is not remembered.
    if (file.isEmpty() || !IniFile::Writable(Section, keyOf(0), file))
        return;
    if (!files_.isEmpty() && files_.first() == file)
        return;
    files_.removeAll(file);
    files_.prepend(file);
    files_ = files_.mid(0, Count);
    // Starting a running timer begins its second anew, so a burst is written once, after its last
    // change.
    writeLater_->start();
    fill(); // a disabled menu is never opened, so never filled by its opening
}

void RecentFiles::Remove(const QString& file) {
    if (files_.removeAll(file) > 0) {
        writeLater_->start();
        fill();
    }
}

void RecentFiles::write(const QStringList& files) {
    QList<std::pair<QString, QString>> keys;
    // Every key is written: with three files, value(i) gives an empty string for File4 to File10,
    // which overwrites names left from a longer list.
    for (int i = 0; i < Count; ++i)
        keys.append({keyOf(i), files.value(i)});
    IniFile::MakeFolderFor(iniFile_); // made on the first write
    IniFile(iniFile_).WriteStrings(Section, keys);
}

void RecentFiles::fill() {
    menu_->clear();
    const QStringList files = Files();
    for (int i = 0; i < files.size(); ++i) {
        // "&1 name": a key to choose it; "&" in a name is shown as written.
        QString label = files[i];
        label.replace(u'&', QStringLiteral("&&"));
        // The tenth entry gets the key 0. The name goes in last, so a "%1" in it is not taken for
        // a placeholder.
        QAction* action =
            menu_->addAction(QStringLiteral("&%1 %2").arg(i + 1 == 10 ? 0 : i + 1).arg(label));
        connect(action, &QAction::triggered, this, [this, file = files[i]] { emit Chosen(file); });
    }
    menu_->setEnabled(!files.isEmpty());
}
