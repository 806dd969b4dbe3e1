#pragma once

#include "DocumentContext.h"
#include "RunHost.h"

#include <QList>
#include <QObject>
#include <QString>

class BuildSession;
class TabDocuments;

// The window's build sessions, one per main file: every tab whose document builds
// the same main file (a chapter with its main-project marker, and the main file
// itself) shares it. A session lives as long as the window; when the last tab of a
// main file whose run goes is closed, the run is ended and nothing follows it.
//
// The sessions are where the tool chain's runs go, and they keep the document the
// build commands act on (the last usable one).
class BuildSessions : public QObject, public RunHost {
    Q_OBJECT
public:
    // Without documents (none: no tab is ever closed), runs go on until they end.
    BuildSessions(TabDocuments* documents, QObject* parent);

    // Hands the run to the session of target's main file.
    void Run(const BuildTarget& target, const ProgramStart& start,
             std::function<void()> then) override;
    DocumentContext& Context() { return context_; }

    // The session of mainFile (a full path), made on first use.
    BuildSession* For(const QString& mainFile);
    BuildSession* Find(const QString& mainFile) const;
    QList<BuildSession*> All() const { return sessions_; }

signals:
    // A session starts a run.
    void RunStarted(BuildSession* session);
    void RunOutput(BuildSession* session, const QString& text);
    // A run of one of the sessions ended.
    void RunFinished(BuildSession* session);

private:
    void tabClosed();

    TabDocuments* documents_;
    DocumentContext context_;
    QList<BuildSession*> sessions_;
};
