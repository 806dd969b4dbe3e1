// The build menu end to end in the real window with the real TeX Live.
#include "CommonDialogs.h"
#include "ConsoleDock.h"
#include "Editor_U.h"
#include "MessageBoxes.h"
#include "ProcessLife.h"
#include "TSynEdit.h"
#include "TTeX_U.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

QString pdfText(const QString& pdf) {
    QProcess text;
    text.start(s("pdftotext"), {pdf, s("-")});
    text.waitForFinished();
    return QString::fromUtf8(text.readAllStandardOutput());
}

} // namespace

class TestBuild : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    QStringList boxes;
    QStringList saveAs;
    std::unique_ptr<ProcessLife> life;
    std::unique_ptr<TEditor_F> window;

    void trigger(const char* name) { window->Action(s(name))->trigger(); }

private slots:
    void initTestCase() {
        QVERIFY(tmp.isValid());
        const QString run = tmp.filePath(s("run"));
        QDir().mkpath(run);
        QFile::setPermissions(run, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(run));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(tmp.filePath(s("config"))));
        // The desktop's viewer is a recorder: nothing is shown on this machine.
        keepSystemDesktopEntriesOut(tmp.path());
        const QString bin = tmp.filePath(s("bin"));
        QDir().mkpath(bin);
        QVERIFY(QFile::link(s(TESTS_TOOLS "/record"), bin + s("/xdg-open")));
        qputenv("PATH", QFile::encodeName(bin) + ':' + qgetenv("PATH"));
        qputenv("RECORD_LOG", QFile::encodeName(tmp.filePath(s("viewer.log"))));
        MessageBoxes::SetAnswerer(
            [this](MessageBoxes::Kind, const QString& text) { boxes << text; });
        CommonDialogs::Answerers answerers;
        answerers.fileName = [this](const QString&, const QString&) {
            return saveAs.isEmpty() ? QString() : saveAs.takeFirst();
        };
        answerers.saveChanges = [](const QString&) { return CommonDialogs::SaveAnswer::Discard; };
        CommonDialogs::SetAnswerers(answerers);
        life = std::make_unique<ProcessLife>(s(PELRAVOLT_EXE)); // a TeX Live install
        window = std::make_unique<TEditor_F>(*life, QStringList());
        window->Driver().DistFolder = s(PELRAVOLT_DIST);
        window->show();
    }
    void init() { boxes.clear(); }
    void cleanupTestCase() {
        window.reset();
        life.reset();
    }

    void unsavedTextIsNotBuilt() {
        trigger("menuXvelmont");
        trigger("MenuRavoltCompileOnce");
        QCOMPARE(boxes, QStringList{s("Save file before compiling")});
        QCOMPARE(window->ConsolePages()->Pages()->count(), 0);
    }

    void compileOnceBuildsTheTemplate() {
        const QString file = tmp.filePath(s("한글 폴더/템플릿.tex"));
        QDir().mkpath(QFileInfo(file).absolutePath());
        trigger("menuXvelmont");
        saveAs = {file};
        trigger("menuSaveUTF8");
        trigger("MenuRavoltCompileOnce");
        QVERIFY(boxes.isEmpty());
        const QString pdf = tmp.filePath(s("한글 폴더/템플릿.pdf"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(pdf) && pdfText(pdf).contains(s("작성중입니다")),
                                 60000);
        QVERIFY(pdfText(pdf).contains(s("이 글은 PelRavolt에서 작성중입니다.")));
        QVERIFY(window->ConsolePages()->Pages()->count() >= 1);
    }

    void quickViewWaitsWhileTheEditorAnswers() {
        TSynEdit* editor = window->CurrentEditor();
        const QString before = editor->text();
        // Typing during the build: the window is serviced inside the wait.
        QTimer::singleShot(300, [&] {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, s("z"));
            QApplication::sendEvent(editor, &press);
        });
        QFile::remove(tmp.filePath(s("viewer.log")));
        trigger("MenuRavoltQuickView");
        QVERIFY(editor->text() != before);
        QVERIFY(!window->Driver().WaitForTools);
        // The PDF went to the desktop's viewer through pdfopen.
        const auto viewed = [&] {
            QFile log(tmp.filePath(s("viewer.log")));
            return log.open(QIODevice::ReadOnly) &&
                   QString::fromUtf8(log.readAll())
                       .contains(s("arg=[") + tmp.filePath(s("한글 폴더/템플릿.pdf")) + s("]"));
        };
        QTRY_VERIFY_WITH_TIMEOUT(viewed(), 10000);
        editor->undo();
        editor->SetModified(false);
    }

    void finalizeBuildsWithLatexmk() {
        const QString file = tmp.filePath(s("final/report.tex"));
        writeFile(file, "\\documentclass{xvelmont}\\begin{document}최종 빌드\\end{document}\n");
        window->OpenFile(file, false, false);
        trigger("menuRavoltFin");
        const QString pdf = tmp.filePath(s("final/report.pdf"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(tmp.filePath(s("final/report.fdb_latexmk"))) &&
                                     QFile::exists(pdf),
                                 60000);
        QTRY_VERIFY_WITH_TIMEOUT(pdfText(pdf).contains(s("최종 빌드")), 30000);
    }

    void aChapterBuildsItsMainFile() {
        const QString main = tmp.filePath(s("thesis/thesis.tex"));
        writeFile(main,
                  "\\documentclass{xvelmont}\\begin{document}\\input{chap/a}\\end{document}\n");
        writeFile(tmp.filePath(s("thesis/chap/a.tex")),
                  "%PROJECTMAIN = ../thesis.tex\n장 본문입니다.\n");
        window->OpenFile(tmp.filePath(s("thesis/chap/a.tex")), false, false);
        trigger("MenuRavoltCompileOnce");
        const QString pdf = tmp.filePath(s("thesis/thesis.pdf"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(pdf) && pdfText(pdf).contains(s("장 본문입니다")),
                                 60000);
        QVERIFY(!QFile::exists(tmp.filePath(s("thesis/chap/a.pdf"))));
        QCOMPARE(window->Driver().WorkDir, tmp.filePath(s("thesis")));
    }
};

QTEST_MAIN(TestBuild)
#include "tst_build.moc"
