#pragma once

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QStringList>

class QTimer;

// A TeX run started ahead of need: it reads a document's preamble (the packages and the
// fonts' setup, most of a short run's time) and then waits on a named pipe. When the
// run is wanted, Go hands it a line of TeX to read (\includeonly{...}, say) and it goes
// on with the body from a file written at that moment (the plan's body). One waits at
// a time.
class WarmTeX : public QObject {
    Q_OBJECT
public:
    explicit WarmTeX(QObject* parent = nullptr);
    ~WarmTeX() override;

    struct Plan {
        QString folder;   // where it runs and writes
        QString job;      // its job name; its files are named after it
        QString preamble; // the main file's text before \begin{document}
        // The file read after Go (relative to folder): the text from \begin{document}.
        QString body;
        QProcessEnvironment environment;
        // The command that typesets the file given last (the job's main file is
        // appended).
        QString program;
        QStringList arguments;
    };
    // Starts a run that waits after plan's preamble; one waiting before ends.
    void Start(const Plan& plan);
    // Whether a run waits (or is on its way to wait) for plan's folder, job and preamble.
    bool Ready(const Plan& plan) const;
    // Whether it has read the preamble and waits for Go.
    bool Waiting() const { return process_ && waiting_; }
    // Hands the waiting run line and gives it up to the caller (parented to owner), or
    // nullptr when it does not wait there yet; then it is ended.
    QProcess* Go(const QByteArray& line, QObject* owner);
    void End();

signals:
    // The run has read the preamble and waits.
    void NowWaiting();
    // The run ended before Go (an error in the preamble, say): nothing waits.
    void Gone();

private:
    // Made by TeX just before it waits.
    QString readyFile() const;
    static constexpr int LookMs = 50;

    QPointer<QProcess> process_;
    QTimer* look_;
    bool waiting_ = false;
    Plan plan_;
    QString pipe_;
};
