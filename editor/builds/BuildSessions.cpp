/*
 * Holds the BuildSession of each main file and passes its signals on, so that one connection to
 * this object also hears sessions made later. A run goes through For, which makes the session on
 * first use; a closed tab leads to a check of the running sessions against the documents still
 * open.
 */
#include "BuildSessions.h"

#include "BuildSession.h"
#include "Document.h"
#include "TabDocuments.h"

BuildSessions::BuildSessions(TabDocuments* documents, QObject* parent)
    : QObject(parent), documents_(documents) {
    // Told after the tab's document is gone: the documents left are the open ones.
    if (documents)
        connect(documents, &TabDocuments::Closed, this, &BuildSessions::tabClosed,
                Qt::QueuedConnection);
}

BuildSession* BuildSessions::Find(const QString& mainFile) const {
    // Paths are compared as plain strings, so two spellings of one file would get two sessions.
    for (BuildSession* session : sessions_)
        if (session->MainFile() == mainFile)
            return session;
    return nullptr;
}

BuildSession* BuildSessions::For(const QString& mainFile) {
    if (BuildSession* session = Find(mainFile))
        return session;
    auto* session = new BuildSession(mainFile, this);
    // InputSent and RunFailedToStart are not passed on; ConsoleDock::ShowRun connects to the
    // session itself for those.
    connect(session, &BuildSession::RunStarted, this, &BuildSessions::RunStarted);
    connect(session, &BuildSession::RunOutput, this, &BuildSessions::RunOutput);
    connect(session, &BuildSession::RunFinished, this, &BuildSessions::RunFinished);
    sessions_.append(session);
    return session;
}

void BuildSessions::Run(const BuildTarget& target, const ProgramStart& start,
                        std::function<void()> then) {
    For(target.FileName)->Start(start, std::move(then));
}

void BuildSessions::tabClosed() {
    for (BuildSession* session : std::as_const(sessions_)) {
        if (!session->Running())
            continue;
        bool open = false;
        for (const Document* document : documents_->All())
            open = open || document->ProjectMainFile() == session->MainFile();
        if (!open)
            session->Abandon();
    }
}
