/*
 * Puts questions to programs and to the desktop on pool threads and carries each answer back to
 * the object's own thread, where the fields are written. Ask begins a round; AskAssociation and
 * AskProgramFor add questions to it when they are needed. A counted question raises pending_ and
 * its answer lowers it, and at zero the continuations kept by WhenReady run. The fields have no
 * lock, so the public methods belong on the object's thread.
 */
#include "DesktopAnswers.h"

#include "DesktopAssociation.h"
#include "MessageBoxes.h"
#include "PdfViewer.h"

#include <QThreadPool>

DesktopAnswers::DesktopAnswers(QObject* parent) : QObject(parent) {}

// ask must hold copies of what it needs and leave the object's fields alone, since it runs on
// another thread; take may use them.
template <typename Answer>
void DesktopAnswers::askOffThread(bool counted, std::function<Answer()> ask,
                                  std::function<void(Answer)> take) {
    // Counted before the task starts, so Ready is false as soon as the asking method returns.
    if (counted)
        ++pending_;
    QThreadPool::globalInstance()->start([alive = QPointer<DesktopAnswers>(this), counted,
                                          ask = std::move(ask), take = std::move(take)] {
        Answer answer = ask();
        QMetaObject::invokeMethod(
            alive.data(),
            [alive, counted, take, answer = std::move(answer)] {
                if (!alive)
                    return;
                // The answer is stored before it is counted off, because the last one counted off
                // runs the continuations that read it.
                take(answer);
                if (counted)
                    alive->answered();
            },
            Qt::QueuedConnection);
    });
}

void DesktopAnswers::Ask(const QProcessEnvironment& environment) {
    environment_ = environment;
    overdue_.clear();
    // A copy for the pool thread, which must not read the member.
    const int bound = BoundMs;
    if (!fontsAsked_) {
        // Set before the answer is in, so that another Ask in the meantime does not start
        // kpsewhich again.
        fontsAsked_ = true;
        // Both questions in their order, one after the other.
        using Both = std::pair<CapturedOutput, CapturedOutput>;
        const QString path = QStringLiteral("kpsewhich --var-value=FONTCONFIG_PATH");
        const QString file = QStringLiteral("kpsewhich --var-value=FONTCONFIG_FILE");
        askOffThread<Both>(
            false,
            [environment, path, file, bound] {
                Both both;
                both.first = CaptureProgramOutput(path, environment, bound);
                both.second = CaptureProgramOutput(file, environment, bound);
                return both;
            },
            [this, path, file](const Both& both) {
                fontConfigPath_ = both.first;
                fontConfigFile_ = both.second;
                if (both.first.timedOut)
                    overdue_ << path;
                if (both.second.timedOut)
                    overdue_ << file;
                fontsAnswered_ = true;
                emit FontsIn();
            });
    }
    // Until the new answer arrives, desktopPdfViewer_ keeps the one from the round before.
    askOffThread<QString>(
        true, [] { return ::DesktopPdfViewer(); },
        [this](const QString& viewer) { desktopPdfViewer_ = viewer; });
    // The other answers are asked again when a command needs them.
    associationAsked_ = false;
    associate_ = CapturedOutput();
    programs_.clear();
}

void DesktopAnswers::AskAssociation() {
    if (associationAsked_)
        return;
    associationAsked_ = true;
    const QString command = QStringLiteral("associate .pdf");
    const int bound = BoundMs;
    askOffThread<CapturedOutput>(
        true,
        [environment = environment_, command, bound] {
            return CaptureProgramOutput(command, environment, bound);
        },
        [this, command](const CapturedOutput& output) {
            associate_ = output;
            if (output.timedOut)
                overdue_ << command;
        });
}

void DesktopAnswers::AskProgramFor(const QString& file) {
    if (file.isEmpty() || programs_.contains(file))
        return;
    // The empty entry marks the file as asked, so a repeated call starts no second search. A
    // program that is not found stays empty and is not looked for again until Ask clears the
    // table.
    programs_.insert(file, QString());
    askOffThread<QString>(
        true, [file] { return DesktopAssociation::FindExecutable(file); },
        [this, file](const QString& program) { programs_.insert(file, program); });
}

void DesktopAnswers::WhenReady(const QObject* context, std::function<void()> then) {
    if (Ready()) {
        then();
        return;
    }
    // The two lists run in parallel: entry i of one belongs to entry i of the other, so they must
    // grow and be emptied together.
    contexts_.append(QPointer<const QObject>(context));
    waiting_.append(std::move(then));
}

void DesktopAnswers::answered() {
    // With two questions open, the first answer leaves 1 and returns here; the second reaches 0
    // and goes on.
    if (--pending_ > 0)
        return;
    emit Answered();
    // A continuation may ask again: only those waiting now run.
    const QList<QPointer<const QObject>> contexts = std::exchange(contexts_, {});
    // Each context is tested just before its turn, as an earlier continuation may have destroyed
    // it.
    const QList<std::function<void()>> waiting = std::exchange(waiting_, {});
    // Run from the event loop: an error a command raises is said as the menus say it.
    for (qsizetype i = 0; i < waiting.size(); ++i)
        if (contexts[i])
            MessageBoxes::Guarded(waiting[i]);
}
