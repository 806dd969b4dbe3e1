#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QMenu;
class QTimer;

// The last ten files opened or saved, newest first, kept in the settings file in a
// section of their own ([RecentFiles], File1 to File10), and shown as a submenu. The
// list is read when the window starts and written a moment after it changes.
class RecentFiles : public QObject {
    Q_OBJECT
public:
    static constexpr int Count = 10;

    // iniFile: where the list is kept; menu: the submenu, filled whenever it opens.
    RecentFiles(const QString& iniFile, QMenu* menu, QObject* parent);
    // Writes what is still to be written.
    ~RecentFiles() override;

    QStringList Files() const;
    // A file was opened or saved: it goes to the top.
    void Add(const QString& file);
    void Remove(const QString& file);

signals:
    // The user chose a file of the menu (which may no longer exist).
    void Chosen(const QString& file);

private:
    void write(const QStringList& files);
    void fill();

    QString iniFile_;
    QMenu* menu_;
    QStringList files_;
    // Many files opened at once (a file manager's selection) make one write.
    QTimer* writeLater_;
};
