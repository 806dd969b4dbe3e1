#pragma once

#include <QList>
#include <QObject>
#include <QString>

class BuildSession;
class ConsoleDock;
class TabDocuments;

// The window's build sessions, one per main file: every tab whose document builds
// the same main file (a chapter with its main-project marker, and the main file
// itself) shares it. A session lives as long as the window; when the last tab of a
// main file whose run goes is closed, the run is ended and nothing follows it.
class BuildSessions : public QObject {
    Q_OBJECT
public:
    BuildSessions(ConsoleDock* console, TabDocuments& documents, QObject* parent);

    // The session of mainFile (a full path), made on first use.
    BuildSession* For(const QString& mainFile);
    BuildSession* Find(const QString& mainFile) const;
    QList<BuildSession*> All() const { return sessions_; }

signals:
    // A run of one of the sessions ended.
    void RunFinished(BuildSession* session);

private:
    void tabClosed();

    ConsoleDock* console_;
    TabDocuments& documents_;
    QList<BuildSession*> sessions_;
};
