#pragma once

#include "FileStamp.h"
#include "TeXOutline.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QTimer;
class TSynEdit;
class TabDocuments;

// What the project of the current tab holds: its outline tree (the main file named by
// the tab's main-project marker, else the tab's own file, with the files it reads as
// branches), its labels, the commands and environments it defines and its bibliography.
// Open files are read from their tabs (unsaved text included), others from disk.
//
// Rebuilt a moment after the text or the tab changes, in slices of about a
// millisecond on the window's thread, so that no key waits for it.
class ProjectOutline : public QObject {
    Q_OBJECT
public:
    // Rebuilt after any document's text or file name changed.
    ProjectOutline(TabDocuments& tabs, QObject* parent);
    ~ProjectOutline() override;

    // Something changed: rebuild after a pause.
    void Schedule();
    // Rebuilds now, to the end.
    void Rebuild();
    // A rebuild waiting for its pause starts now, in slices.
    void Hurry();
    bool Busy() const;

    const TeXOutline::Tree& Tree() const { return *tree_; }
    QString MainFile() const { return mainFile_; }
    // The main file and the files it reads, in the order met.
    QStringList Files() const;
    // In the order met, without repeats.
    QStringList Labels() const { return labels_; }
    QStringList Commands() const { return commands_; }
    QStringList Environments() const { return environments_; }
    // The keys of the project's .bib files (those it names, else those in its folder).
    QStringList BibKeys();

    static constexpr int PauseMs = 300;

signals:
    // A rebuild ended; shapeChanged: entries were added, removed or renamed (otherwise
    // only lines moved).
    void Updated(bool shapeChanged);

private:
    struct Source;
    void start();
    // Works for about budgetMs; true when the rebuild is complete.
    bool step(double budgetMs);
    void finish();
    std::unique_ptr<Source> open(const QString& file, TSynEdit* editor);
    QByteArray diskText(const QString& file);

    TSynEdit* editorOf(const QString& file) const;

    TabDocuments& tabs_;
    QTimer* pause_;
    QTimer* slices_;
    std::unique_ptr<TeXOutline::Tree> tree_;
    QString mainFile_;
    QStringList labels_, commands_, environments_, bibFiles_;

    // The rebuild under way.
    std::vector<std::unique_ptr<Source>> stack_;
    std::unique_ptr<TeXOutline::Tree> building_;
    QString buildingMain_;
    QStringList newLabels_, newCommands_, newEnvironments_, newBibFiles_;
    QSet<QString> seen_;

    struct Cached {
        FileStamp stamp; // of the file when read; none when it could not be read
        QByteArray utf8;
        QStringList keys;
    };
    QHash<QString, Cached> disk_;
};
