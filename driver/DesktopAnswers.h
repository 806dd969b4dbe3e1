#pragma once

#include "Programs.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

// What the tool chain asks of programs and of the desktop before it builds or views:
// where TeX's fonts.conf is (kpsewhich, once per run of the program), which program
// the distribution associates with PDF files (associate .pdf), the desktop's default
// PDF program, and the program that opens a given PDF. Each is asked off the window's
// thread and kept; the window reads only the kept answers. A program that does not
// answer within its bound is ended, and its empty answer stands until asked again.
class DesktopAnswers : public QObject {
    Q_OBJECT
public:
    // The bound of each program asked.
    int BoundMs = 10000;

    explicit DesktopAnswers(QObject* parent = nullptr);

    // Asks the desktop's PDF program (again), in the environment of the tool chain's
    // programs, and forgets the other answers: at first use, and when the settings
    // change. kpsewhich is asked only the first time.
    void Ask(const QProcessEnvironment& environment);
    // Asks associate, when it was not asked since Ask.
    void AskAssociation();
    // Every answer the commands read is in (kpsewhich's is read by none of them).
    bool Ready() const { return pending_ == 0; }
    // Runs then on this object's thread once every answer asked for is in: now, when
    // they are. Nothing runs once context is gone.
    void WhenReady(const QObject* context, std::function<void()> then);
    // Asks for the program that opens file, when it is not known yet.
    void AskProgramFor(const QString& file);

    // What `associate .pdf` printed (with a failed start said by the caller).
    const CapturedOutput& AssociatePdf() const { return associate_; }
    // The desktop's default PDF program (DesktopPdfViewer), or empty.
    const QString& DesktopPdfViewer() const { return desktopPdfViewer_; }
    // The program that opens file, as asked with AskProgramFor; empty when unknown.
    QString ProgramFor(const QString& file) const { return programs_.value(file); }
    // kpsewhich's two answers, once they are in (a failed start said by the caller).
    const CapturedOutput& FontConfigPath() const { return fontConfigPath_; }
    const CapturedOutput& FontConfigFile() const { return fontConfigFile_; }
    bool FontsAnswered() const { return fontsAnswered_; }
    // The programs that were ended at their bound in the last asking, as their
    // command lines, for the build results to say.
    const QStringList& Overdue() const { return overdue_; }

signals:
    // Every answer asked for is in.
    void Answered();
    // kpsewhich answered (or was ended, or could not be started).
    void FontsIn();

private:
    // One question on a thread of the pool: ask runs there, take back on this
    // object's thread.
    // A counted question holds the commands back until it is answered.
    template <typename Answer>
    void askOffThread(bool counted, std::function<Answer()> ask, std::function<void(Answer)> take);
    void answered();

    int pending_ = 0;
    QProcessEnvironment environment_;
    bool fontsAsked_ = false;
    bool associationAsked_ = false;
    bool fontsAnswered_ = false;
    CapturedOutput associate_;
    CapturedOutput fontConfigPath_;
    CapturedOutput fontConfigFile_;
    QString desktopPdfViewer_;
    QHash<QString, QString> programs_;
    QStringList overdue_;
    QList<QPointer<const QObject>> contexts_;
    QList<std::function<void()>> waiting_;
};
