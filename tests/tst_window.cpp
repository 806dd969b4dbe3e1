// The main window driven offscreen through its menus, keys and dialogs.
#include "About.h"
#include "BuildResultsDock.h"
#include "CommonDialogs.h"
#include "Document.h"
#include "EditorFont.h"
#include "EditorTestAccess.h"
#include "Editor_U.h"
#include "HandOffReceiver.h"
#include "IniFile.h"
#include "MessageBoxes.h"
#include "PreferencesDialog.h"
#include "ProcessLife.h"
#include "RecentFiles.h"
#include "RecoveryKeeper.h"
#include "RecoveryStore.h"
#include "TFindDialog.h"
#include "TSynEdit.h"
#include "TabDocuments.h"
#include "TestSupport.h"

#include <Qsci/qscicommandset.h>
#include <Qsci/qsciscintilla.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolTip>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

class TestWindow : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    QStringList boxes;
    QStringList fileAnswers; // next answers of the open and save dialogs
    QList<CommonDialogs::SaveAnswer> saveAnswers;
    QStringList questions;
    bool proceed = true;
    std::unique_ptr<ProcessLife> life;
    std::unique_ptr<TEditor_F> window;

    TSynEdit* editor() const { return window->CurrentEditor(); }
    void trigger(const char* name) {
        QAction* action = Peek(*window).Action(s(name));
        QVERIFY2(action, name);
        action->trigger();
    }
    QString status(int panel) { return Peek(*window).StatusPanel(panel)->text(); }

    // Opens the Save dialog, cancels it, and tells the name it proposed.
    QString nameTheSaveDialogProposes() {
        QString proposed;
        CommonDialogs::Answerers one;
        one.fileName = [&](const QString&, const QString& initial) {
            proposed = initial;
            return QString();
        };
        CommonDialogs::SetAnswerers(one);
        trigger("menuSaveUTF8");
        initTestCase();
        return proposed;
    }

    // The texts of the recovery files kept now.
    QList<QByteArray> keptRecoveryTexts() const {
        const QString folder = tmp.filePath(s("state/Ravolt/recovery"));
        QList<QByteArray> texts;
        for (const QString& name : QDir(folder).entryList({s("*.recovery")}, QDir::Files))
            texts << RecoveryStore::Decode(readAll(folder + u'/' + name))->text;
        return texts;
    }

private slots:
    void initTestCase() {
        QVERIFY(tmp.isValid());
        usePrivateFolders(tmp.path());
        MessageBoxes::SetAnswerer(
            [this](MessageBoxes::Kind, const QString& text) { boxes << text; });
        CommonDialogs::Answerers answerers;
        answerers.fileName = [this](const QString&, const QString&) {
            return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
        };
        answerers.saveChanges = [this](const QString& text) {
            questions << text;
            return saveAnswers.isEmpty() ? CommonDialogs::SaveAnswer::Cancel
                                         : saveAnswers.takeFirst();
        };
        answerers.proceed = [this](const QString& text) {
            questions << text;
            return proceed;
        };
        answerers.printer = [this](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(tmp.filePath(s("printed.pdf")));
            return true;
        };
        CommonDialogs::SetAnswerers(answerers);
    }
    void init() {
        boxes.clear();
        questions.clear();
        fileAnswers.clear();
        saveAnswers.clear();
        proceed = true;
        life = std::make_unique<ProcessLife>(s("/opt/viewer/TextViewer"));
        window = std::make_unique<TEditor_F>(*life, QStringList());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanup() {
        saveAnswers = {CommonDialogs::SaveAnswer::Discard, CommonDialogs::SaveAnswer::Discard,
                       CommonDialogs::SaveAnswer::Discard, CommonDialogs::SaveAnswer::Discard};
        window.reset();
        life.reset();
    }

    void menus_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("image");
        const struct {
            const char *name, *caption, *keys;
            int image;
        } rows[] = {
            {"menuNewFile", "New File", "Ctrl+N", 0},
            {"menuOpen", "&Open", "Ctrl+O", 1},
            {"menuSaveUTF8", "&Save (UTF-8)", "Ctrl+S", 2},
            {"MenuCloseFile", "Close File", "Ctrl+W", -1},
            {"menuOpenEUCKR", " Open (EUC-KR)", "", -1},
            {"menuSaveEucKR", " Save (EUC-KR)", "", -1},
            {"MenuPrint", "&Print", "Ctrl+P", 3},
            {"MenuExit", "e&Xit", "", -1},
            {"menuCopy", "&Copy", "", 4},
            {"menuPaste", "&Paste", "", 5},
            {"menuUndo", "&Undo", "Ctrl+Z", 6},
            {"menuRedo", "Redo", "Ctrl+Shift+Z", 7},
            {"menFind", "&Find", "Ctrl+F", 8},
            {"menSearchAgain", "&Search again", "F3", -1},
            {"menSearchandRepalce", "&Replace", "Ctrl+R", 9},
            {"menuGoToLine", "&Go to line...", "Ctrl+G", -1},
            {"menuOutline", "&Outline", "Ctrl+Shift+O", -1},
            {"menRegex", "Regular expression", "Ctrl+Shift+F", -1},
            {"MenuSpellerkoKR", "Speller ko_KR", "", -1},
            {"MenuSpellerenUS", "Speller en_US", "", -1},
            {"menuFont", "&Font", "", -1},
            {"MenuRavoltQuickView", "&Quick view", "F5", 10},
            {"MenuRavoltCompileOnce", "Compile Once", "F6", 11},
            {"MenuRavoltViewPDF", "view PDF", "F7", 12},
            {"menuRavoltFin", "Finalize", "F8", 13},
            {"MenuRavoltFontcache", "font caching", "", -1},
            {"menuAbout", "About", "", -1},
            {"menuXvelmont", "xvelmont", "", -1},
            {"menuBeamer", "Beamer", "", -1},
        };
        for (const auto& r : rows)
            QTest::newRow(r.name) << s(r.name) << s(r.caption) << s(r.keys) << r.image;
    }
    void menus() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, keys);
        QFETCH(int, image);
        QAction* action = Peek(*window).Action(name);
        QVERIFY(action);
        QCOMPARE(action->text(), caption);
        QCOMPARE(action->shortcut().toString(), keys);
        QCOMPARE(action->property("imageIndex").isValid() ? action->property("imageIndex").toInt()
                                                          : -1,
                 image);
        if (image >= 0)
            QCOMPARE(action->icon().actualSize(QSize(22, 22)), QSize(22, 22));
        const bool disabled = name == u"MenuRavoltFontcache" || name == u"menuBeamer";
        if (disabled)
            QVERIFY(!action->isEnabled());
    }

    void toolBar() {
        QStringList order, hints;
        for (QAction* action : Peek(*window).ToolBar()->actions()) {
            QWidget* w = Peek(*window).ToolBar()->widgetForAction(action);
            order << (action->isSeparator() ? action->objectName() : w->objectName());
            if (!action->isSeparator())
                hints << w->toolTip();
        }
        QCOMPARE(order.join(u' '),
                 s("ToolButton1 ToolButton2 ToolButton3 ToolButton4 ToolButton5 ToolButton6 "
                   "ToolButton7 ToolButton8 ToolButton9 ToolButton11 ToolButton10 ToolButton12 "
                   "ToolButton17 ToolButton13 ToolButton14 ToolButton15 ToolButton16 "
                   // then the PDF pane's and the live preview's toggles
                   "ToolButtonPdfPane ToolButtonLiveSeparator ToolButtonLive"));
        QCOMPARE(hints.join(u'|'),
                 s("New File|Open|Save (UTF-8)|Print|Copy|Paste|Undo|Redo|Find|Replace|"
                   "Quick view|Compile Once|view PDF|Finalize|"
                   "PDF|"
                   "Live preview: the PDF follows the typing, without a save"));
    }

    void tabs() {
        QTabWidget* tabs = window->PageControl();
        QCOMPARE(window->CurrentFileName(), s("ERROR ON FILENAMELIST stinglist"));
        trigger("menuNewFile"); // before any OpenFile: one empty entry for two tabs
        QCOMPARE(window->FileNameList(), QStringList{QString()});
        QCOMPARE(window->CurrentFileName(), s("ERROR ON FILENAMELIST stinglist"));
        window->OpenFile(tmp.filePath(s("second.tex")), false, false);
        QCOMPARE(window->FileNameList(), (QStringList{QString(), tmp.filePath(s("second.tex"))}));
        QCOMPARE(tabs->tabText(1), s("second.tex"));
        trigger("menuNewFile");
        QCOMPARE(tabs->count(), 3);
        QCOMPARE(tabs->currentIndex(), 2);

        tabs->setCurrentIndex(1);
        trigger("MenuCloseFile"); // the middle one: the next to the right
        QCOMPARE(tabs->count(), 2);
        QCOMPARE(tabs->currentIndex(), 1);
        QCOMPARE(window->FileNameList(), (QStringList{QString(), QString()}));
        trigger("MenuCloseFile"); // the last one: the first
        QCOMPARE(tabs->currentIndex(), 0);
        trigger("MenuCloseFile");
        QCOMPARE(boxes, QStringList{s("Cannot close 1st tabsheet")});
        QCOMPARE(tabs->count(), 1);
    }

    void templateAndStatusBar() {
        const QString file = tmp.filePath(s("old.tex"));
        writeFile(file, "old\n");
        window->OpenFile(file, false, false);
        trigger("menuXvelmont");
        QCOMPARE(editor()->lines(), 28);
        QCOMPARE(editor()->text(0), s("\\documentclass{xvelmont}\n"));
        QCOMPARE(editor()->text(13), s(" 이 글은 PelRavolt에서 작성중입니다.\n"));
        QCOMPARE(editor()->text(27), s("\\end{document}"));
        QVERIFY(editor()->Modified());
        QCOMPARE(window->CurrentFileName(), file);
        // The status bar follows on the window's timer.
        QTRY_COMPARE(status(0), file + s(" modified"));

        editor()->SetCaretY(12);
        editor()->SetCaretX(5);
        QTRY_COMPARE(status(1), s("C:5 L:12 28 Lines"));
        QVERIFY(status(2).endsWith(s(" 11")));
        // Past the end of a line is a valid caret place.
        editor()->SetCaretY(9);
        editor()->SetCaretX(7);
        QTRY_COMPARE(status(1), s("C:7 L:9 28 Lines"));

        // Saving right after the template proposes the old file's name.
        QCOMPARE(nameTheSaveDialogProposes(), file);
    }

    void tabKeyAndUndoChord() {
        QApplication::setActiveWindow(window.get());
        editor()->setFocus();
        QTRY_VERIFY(editor()->hasFocus());
        QTest::keyClick(editor(), Qt::Key_Tab);
        QCOMPARE(editor()->text(), QString(8, u' '));
        QTest::keyClicks(editor(), s("abc"));
        QTest::keyClick(editor(), Qt::Key_Backspace, Qt::AltModifier);
        QCOMPARE(editor()->text(), QString(8, u' ') + s("abc"));
        QTest::keyClick(editor(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(editor()->text(), QString(8, u' '));

        trigger("menuNewFile");
        TSynEdit* second = editor();
        second->setFocus();
        QTRY_VERIFY(second->hasFocus());
        QTest::keyClicks(second, s("xyz"));
        QTest::keyClick(second, Qt::Key_Backspace, Qt::AltModifier);
        QCOMPARE(second->text(), QString());
        QTest::keyClick(second, Qt::Key_Tab);
        QVERIFY(!second->hasFocus());
        QCOMPARE(second->text(), QString());
    }

    void endAndSmartTab() {
        editor()->setText(s("  word  next  \n"));
        editor()->SetCaretY(1);
        QTest::keyClick(editor(), Qt::Key_End); // after the last non-blank
        QCOMPARE(editor()->CaretX(), 13);
        QTest::keyClick(editor(), Qt::Key_End); // then the line's end
        QCOMPARE(editor()->CaretX(), 15);
        QTest::keyClick(editor(), Qt::Key_Down);
        QTest::keyClick(editor(), Qt::Key_Home);
        QTest::keyClick(editor(), Qt::Key_Tab); // to "word" of the line above
        QCOMPARE(editor()->CaretX(), 3);
        QTest::keyClick(editor(), Qt::Key_Tab); // to "next"
        QCOMPARE(editor()->CaretX(), 9);
        QCOMPARE(window->CurrentDocument()->SavedText(), s("  word  next\r\n"));
    }

    void encodingsRoundTrip_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("eucKrOpen");
        QTest::addColumn<bool>("utf8Save");
        QTest::addColumn<QByteArray>("saved");
        const QByteArray korean = s("\\section{한글}\n본문\n").toUtf8();
        QTest::newRow("UTF-8 without mark gains it, LF kept")
            << korean << false << true << QByteArray("\xEF\xBB\xBF") + korean;
        QTest::newRow("EUC-KR stays EUC-KR")
            << QByteArray("\\section{\xC7\xD1\xB1\xDB}\r\n\x8C\x63\r\n") << true << false
            << QByteArray("\\section{\xC7\xD1\xB1\xDB}\r\n\x8C\x63\r\n");
        QTest::newRow("EUC-KR saved as UTF-8") << QByteArray("\xC7\xD1\r\n") << true << true
                                               << QByteArray("\xEF\xBB\xBF") + s("한\r\n").toUtf8();
        QTest::newRow("UTF-16 through the UTF-8 command")
            << QByteArray("\xFF\xFE\x5C\xD5\x0D\x00", 6) << false << true
            << QByteArray("\xEF\xBB\xBF") + s("한\r").toUtf8();
        QTest::newRow("ASCII saved in EUC-KR")
            << QByteArray("a \nb") << false << false << QByteArray("a\nb");
    }
    void encodingsRoundTrip() {
        QFETCH(QByteArray, file);
        QFETCH(bool, eucKrOpen);
        QFETCH(bool, utf8Save);
        QFETCH(QByteArray, saved);
        const QString in = tmp.filePath(s("in.tex"));
        const QString out = tmp.filePath(s("out folder/저장.tex"));
        QDir().mkpath(tmp.filePath(s("out folder")));
        writeFile(in, file);
        fileAnswers = {in, out};
        trigger(eucKrOpen ? "menuOpenEUCKR" : "menuOpen");
        QCOMPARE(window->CurrentFileName(), in);
        // Read in, the text is unmodified, with nothing to undo.
        QVERIFY(!editor()->Modified());
        QVERIFY(!editor()->isUndoAvailable());
        trigger(utf8Save ? "menuSaveUTF8" : "menuSaveEucKR");
        QCOMPARE(readAll(out), saved);
        QVERIFY(!editor()->Modified());
        QCOMPARE(window->CurrentFileName(), out);
        QVERIFY(boxes.isEmpty());
        // Opened again, it reads back what was saved.
        const QString text = window->CurrentDocument()->SavedText();
        editor()->setText(QString());
        editor()->SetModified(false);
        window->OpenFile(out, !utf8Save, false);
        QCOMPARE(window->CurrentDocument()->SavedText(), text);
    }

    // One bad byte does not cost the whole text: a UTF-8 file broken in one place is
    // read as UTF-8; a real code-page-949 file is still read as code page 949.
    void aFewBadBytesInUtf8() {
        const QByteArray korean = "\xEB\x85\xBC\xEB\xAC\xB8\xEC\x9D\x84 " // 논문을
                                  "\xEC\x93\xB4\xEB\x8B\xA4.";            // 쓴다.
        const QString file = tmp.filePath(s("stray.tex"));
        writeFile(file,
                  korean + "\n" + korean + "\n" + korean + "\xFF" + korean + "\n" + korean + "\n");
        window->OpenFile(file, false, false);
        const QString text = editor()->text();
        QCOMPARE(text.count(QChar(QChar::ReplacementCharacter)), 1);
        QCOMPARE(text.count(s("논문을 쓴다.")), 5);
        QCOMPARE(boxes.size(), 1);
        QVERIFY(boxes[0].endsWith(s("The first stands on line 3.")));
        fileAnswers = {file};
        trigger("menuSaveUTF8");
        QCOMPARE(QString::fromUtf8(readAll(file)).count(s("논문을 쓴다.")), 5);

        const QString cp949 = tmp.filePath(s("real949.tex"));
        writeFile(cp949, "\xB3\xED\xB9\xAE\xC0\xBB \xBE\xB4\xB4\xD9.\n"); // 논문을 쓴다.
        boxes.clear();
        window->OpenFile(cp949, false, false);
        QCOMPARE(editor()->text(), s("논문을 쓴다.\n"));
        QVERIFY(boxes.isEmpty());
    }

    // A file rewritten by another program while open in a tab.
    void filesChangedOnDisk() {
        const QString file = tmp.filePath(s("shared.tex"));
        writeFile(file, "one\ntwo\nthree\nfour\n");
        window->OpenFile(file, false, false);
        editor()->SetCaretY(3);
        const auto rewrite = [&](const char* text) {
            QProcess other; // another program writes the file
            other.start(s("sh"), {s("-c"), s("printf '%s' \"$1\" > \"$2\""), s("sh"),
                                  QString::fromUtf8(text), file});
            QVERIFY(other.waitForFinished());
        };

        // Without unsaved text the tab reloads on its own, the caret on its line.
        rewrite("ONE\nTWO\nTHREE\nFOUR\nFIVE\n");
        window->CheckFileOnDisk();
        QCOMPARE(editor()->text(), s("ONE\nTWO\nTHREE\nFOUR\nFIVE\n"));
        QCOMPARE(editor()->CaretY(), 3);
        QVERIFY(questions.isEmpty() && boxes.isEmpty());

        // With unsaved text the user is asked once; kept, the text stays.
        editor()->setText(s("mine\n"));
        rewrite("theirs, longer\n");
        proceed = false;
        window->CheckFileOnDisk();
        QCOMPARE(questions.size(), 1);
        QVERIFY(questions[0].contains(s("was changed by another program")));
        QCOMPARE(editor()->text(), s("mine\n"));
        window->CheckFileOnDisk();
        QCOMPARE(questions.size(), 1);
        // A save over the changed file asks first; refused, the file keeps their text.
        fileAnswers = {file};
        trigger("menuSaveUTF8");
        QCOMPARE(questions.size(), 2);
        QVERIFY(questions[1].contains(s("Save over it?")));
        QCOMPARE(readAll(file), QByteArray("theirs, longer\n"));
        // Changed again and reloaded on request.
        rewrite("theirs, once more\n");
        proceed = true;
        window->CheckFileOnDisk();
        QCOMPARE(editor()->text(), s("theirs, once more\n"));
        QVERIFY(!editor()->Modified());

        // A file that goes away is said once; the text stays.
        QFile::remove(file);
        window->CheckFileOnDisk();
        window->CheckFileOnDisk();
        QCOMPARE(boxes.size(), 1);
        QVERIFY(boxes[0].contains(s("was deleted or moved")));
        QCOMPARE(editor()->text(), s("theirs, once more\n"));
    }

    // Another program's rewrites that a size-and-time comparison misses, and the file
    // going away under a tab that holds no unsaved text.
    void changesThatKeepSizeAndTime_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("cp -p") << s("printf 'ABCD\\n' > \"$1.new\"; touch -r \"$1\" \"$1.new\"; "
                                    "cp -p \"$1.new\" \"$1\"");
        QTest::newRow("touch -r") << s("cp -p \"$1\" \"$1.time\"; printf 'WXYZ\\n' > \"$1\"; "
                                       "touch -r \"$1.time\" \"$1\"");
        QTest::newRow("rsync -t / tar x") << s("printf 'QRST\\n' > \"$1.new\"; touch -r \"$1\" "
                                               "\"$1.new\"; mv \"$1.new\" \"$1\"");
    }
    void changesThatKeepSizeAndTime() {
        QFETCH(QString, command);
        const QString file = tmp.filePath(s("same-size.tex"));
        writeFile(file, "abcd\n");
        window->OpenFile(file, false, false);
        const QFileInfo before(file);
        QProcess other;
        other.start(s("sh"), {s("-c"), command, s("sh"), file});
        QVERIFY(other.waitForFinished());
        const QFileInfo after(file);
        QCOMPARE(after.size(), before.size());
        QCOMPARE(after.lastModified(), before.lastModified());
        // The tab holds unsaved text: the change is asked about, and a save asks first.
        editor()->setText(s("mine\n"));
        proceed = false;
        window->CheckFileOnDisk();
        QCOMPARE(questions.size(), 1);
        fileAnswers = {file};
        trigger("menuSaveUTF8");
        QCOMPARE(questions.size(), 2);
        QVERIFY(questions[1].contains(s("Save over it?")));
        QVERIFY(readAll(file) != QByteArray("\xEF\xBB\xBFmine\n"));
    }

    // A change of metadata alone (the bytes are what the tab read or wrote) asks
    // nothing, neither at once nor at the next save; after a kept change too.
    void metadataAloneIsNoChange_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("chmod") << s("chmod 600 \"$1\"");
        QTest::newRow("touch -m -d") << s("touch -m -d '2001-02-03 04:05:06' \"$1\"");
        QTest::newRow("a hard link made") << s("ln \"$1\" \"$1.link\"");
        QTest::newRow("setfattr") << s("setfattr -n user.tag -v x \"$1\"");
        QTest::newRow("chattr +A") << s("chattr +A \"$1\" || setfattr -n user.a -v 1 \"$1\"");
        QTest::newRow("the same bytes written again")
            << s("cp \"$1\" \"$1.same\"; cat \"$1.same\" > \"$1\"");
    }
    void metadataAloneIsNoChange() {
        QFETCH(QString, command);
        const QString file = tmp.filePath(s("metadata/a.tex"));
        QDir(tmp.filePath(s("metadata"))).removeRecursively();
        writeFile(file, "abcd\n");
        window->OpenFile(file, false, false);
        editor()->setText(s("mine\n"));
        const auto other = [&](const QString& line) {
            QProcess run;
            run.start(s("sh"), {s("-c"), line, s("sh"), file});
            QVERIFY(run.waitForFinished());
        };
        other(command);
        window->CheckFileOnDisk();
        QCOMPARE(questions, QStringList());
        fileAnswers = {file};
        trigger("menuSaveUTF8");
        QCOMPARE(questions, QStringList());
        QCOMPARE(readAll(file), QByteArray("\xEF\xBB\xBFmine\n"));

        // Their change kept over, then only their file's metadata changes.
        editor()->setText(s("mine again\n"));
        other(s("printf 'theirs\\n' > \"$1\""));
        proceed = false;
        window->CheckFileOnDisk();
        QCOMPARE(questions.size(), 1);
        other(command == u"chmod" ? s("chmod 644 \"$1\"") : command);
        window->CheckFileOnDisk();
        QCOMPARE(questions.size(), 1);
        // A real change after that is still seen.
        other(s("printf 'THEIRS\\n' > \"$1\""));
        window->CheckFileOnDisk();
        QCOMPARE(questions.size(), 2);
        questions.clear();
    }

    void aDeletedFileKeepsItsText() {
        const QString file = tmp.filePath(s("deleted.tex"));
        writeFile(file, "only copy\n");
        window->OpenFile(file, false, false);
        QVERIFY(!editor()->Modified());
        QFile::remove(file);
        window->CheckFileOnDisk();
        QCOMPARE(boxes.size(), 1);
        QVERIFY(editor()->Modified()); // closing asks before the only copy is dropped
        saveAnswers = {CommonDialogs::SaveAnswer::Cancel};
        QVERIFY(!window->close());
        QCOMPARE(editor()->text(), s("only copy\n"));
    }

    // "> file" truncates, then writes: a tab that reloads meanwhile waits until the
    // file is still, and never takes the empty or half-written text for the file's.
    void noReloadOfAHalfWrittenFile() {
        const QString file = tmp.filePath(s("racing.tex"));
        QByteArray full;
        for (int i = 0; i < 2000; ++i)
            full += "line " + QByteArray::number(i) + " of their text\n";
        writeFile(file, "first\n");
        window->OpenFile(file, false, false);
        for (int round = 0; round < 5; ++round) {
            writeFile(tmp.filePath(s("racing.new")), full + QByteArray::number(round) + '\n');
            QProcess other; // truncates, then writes in pieces
            other.start(s("sh"), {s("-c"),
                                  s("{ sleep 0.1; head -c 20000 \"$2\"; sleep 0.1; "
                                    "tail -c +20001 \"$2\"; } > \"$1\""),
                                  s("sh"), file, tmp.filePath(s("racing.new"))});
            QVERIFY(other.waitForStarted());
            QElapsedTimer waiting; // until the shell has emptied the file
            waiting.start();
            while (QFileInfo(file).size() != 0 && waiting.elapsed() < 5000)
                QThread::msleep(2);
            QCOMPARE(QFileInfo(file).size(), 0);
            window->CheckFileOnDisk();
            QVERIFY(other.waitForFinished());
            window->CheckFileOnDisk(); // whatever was missed is seen now
            QCOMPARE(editor()->text().toUtf8(), full + QByteArray::number(round) + '\n');
            QVERIFY(!editor()->Modified());
            // The window knows the file as it is: a save does not ask.
            editor()->insertAt(s("x"), 0, 0);
            fileAnswers = {file};
            trigger("menuSaveUTF8");
            QVERIFY(questions.isEmpty());
        }
    }

    // A name with a line break is not written to the settings file, where it would
    // make a section or key of its own.
    void noLineBreakReachesTheSettingsFile() {
        const QString folder = tmp.filePath(s("x\n[TeXSystem]\nuserDefinedPDFViewer="));
        const QString file = folder + s("/evil.tex");
        writeFile(file, "text\n");
        window->OpenFile(file, false, false);
        QCOMPARE(editor()->text(), s("text\n"));
        QVERIFY(!Peek(*window).Recent()->Files().contains(file));
        window.reset(); // writes what is due
        const IniFile ini(tmp.filePath(s("config/Ravolt/Ravolt.ini")));
        QVERIFY(!ini.ValueExists(s("TeXSystem"), s("userDefinedPDFViewer")) ||
                ini.ReadString(s("TeXSystem"), s("userDefinedPDFViewer"), {}).isEmpty());
        QVERIFY(!readAll(ini.FileName()).contains("evil.tex"));
    }

    // Folding: the preamble, sections by level, environments; at the caret and all
    // sections at once.
    void folding() {
        editor()->setText(s("\\documentclass{article}\n" // 0
                            "\\usepackage{kotex}\n"      // 1
                            "\\begin{document}\n"        // 2
                            "\\section{A}\n"             // 3
                            "text\n"                     // 4
                            "\\begin{itemize}\n"         // 5
                            "\\item x\n"                 // 6
                            "\\end{itemize}\n"           // 7
                            "\\subsection{B}\n"          // 8
                            "more\n"                     // 9
                            "\\section{C}\n"             // 10
                            "end\n"                      // 11
                            "\\end{document}\n"));       // 12
        const auto visible = [&](int line) {
            return editor()->SendScintilla(QsciScintilla::SCI_GETLINEVISIBLE, line) != 0;
        };
        editor()->SetCaretY(7);
        trigger("menuFoldHere"); // the itemize around the caret
        QVERIFY(visible(5) && !visible(6) && !visible(7) && visible(8));
        trigger("menuUnfoldHere");
        QVERIFY(visible(6) && visible(7));
        trigger("menuFoldSections");
        for (int line : {0, 1, 2, 3, 10, 12})
            QVERIFY2(visible(line), qPrintable(QString::number(line)));
        for (int line : {4, 5, 8, 9, 11})
            QVERIFY2(!visible(line), qPrintable(QString::number(line)));
        editor()->SetCaretY(1);
        trigger("menuFoldHere"); // the preamble
        QVERIFY(visible(0) && !visible(1) && visible(2));

        // By level in a chaptered text: chapters stay open over their folded sections;
        // to chapters, only the chapter lines; Unfold all opens everything.
        editor()->setText(s("\\begin{document}\n"  // 0
                            "\\chapter{One}\n"     // 1
                            "\\section{A}\n"       // 2
                            "text\n"               // 3
                            "\\subsection{B}\n"    // 4
                            "more\n"               // 5
                            "\\chapter{Two}\n"     // 6
                            "\\section{C}\n"       // 7
                            "end\n"                // 8
                            "\\end{document}\n")); // 9
        trigger("menuFoldSections");
        for (int line : {0, 1, 2, 6, 7, 9})
            QVERIFY2(visible(line), qPrintable(QString::number(line)));
        for (int line : {3, 4, 5, 8})
            QVERIFY2(!visible(line), qPrintable(QString::number(line)));
        trigger("menuFoldLevel3"); // subsections folded, sections open
        QVERIFY(visible(3) && visible(4) && !visible(5));
        trigger("menuFoldLevel1");
        QVERIFY(visible(1) && !visible(2) && !visible(5) && visible(6) && !visible(7));
        // Typing in a folded block opens it first.
        editor()->setFocus();
        editor()->SetCaretY(4); // "text", hidden under chapter One
        editor()->SetCaretX(1);
        QTest::keyClicks(editor(), s("x"));
        QVERIFY(visible(3));
        QCOMPARE(editor()->LineText(3), s("xtext"));
        trigger("menuUnfoldAll");
        for (int line = 0; line < 10; ++line)
            QVERIFY2(visible(line), qPrintable(QString::number(line)));

        // Folding many headings at once leaves the scroll bar in step: at its end the
        // last heading is in view.
        QString many;
        for (int i = 0; i < 400; ++i)
            many += s("\\section{%1}\nline\nline\n").arg(i);
        editor()->setText(many);
        trigger("menuFoldSections");
        QScrollBar* bar = editor()->verticalScrollBar();
        bar->setValue(bar->maximum());
        const long first = editor()->SendScintilla(QsciScintilla::SCI_GETFIRSTVISIBLELINE);
        const long shown = editor()->SendScintilla(QsciScintilla::SCI_LINESONSCREEN);
        const long lastShown = editor()->SendScintilla(QsciScintilla::SCI_VISIBLEFROMDOCLINE,
                                                       long(editor()->LineCount() - 1));
        // 400 headings and the last line: the bar's range is Scintilla's.
        QCOMPARE(lastShown, 400L);
        QCOMPARE(bar->maximum(), int(lastShown + 1 - shown));
        QCOMPARE(first, long(bar->maximum()));

        // A run of comment lines folds under its first; a lone one does not fold.
        editor()->setText(s("% one\n  % two\n% three\ntext\n% lone\nx\n"));
        const auto header = [&](int line) {
            return (editor()->SendScintilla(QsciScintilla::SCI_GETFOLDLEVEL, line) &
                    QsciScintilla::SC_FOLDLEVELHEADERFLAG) != 0;
        };
        editor()->SetCaretY(3);
        trigger("menuFoldHere");
        QVERIFY(visible(0) && !visible(1) && !visible(2) && visible(3) && visible(4));
        trigger("menuUnfoldHere");
        QVERIFY(header(0) && !header(1) && !header(4));
        // The run shrinks to one line as the second stops being a comment.
        editor()->setSelection(1, 0, 3, 0);
        editor()->replaceSelectedText(s("code\n"));
        editor()->SendScintilla(QsciScintilla::SCI_COLOURISE, 0L, -1L);
        QVERIFY(!header(0));
        editor()->setText(QString());
        editor()->SetModified(false);
    }

    // Comment / uncomment lines: every line of the selection gets a % at its start (a
    // blank one none), and all-commented lines lose the first one after their blanks;
    // one undo step each way. Cut and Select all are in the menu with their keys.
    void commentLines() {
        editor()->setText(s("a\n  % b\n\nc 한글\nd\n"));
        editor()->setSelection(0, 0, 4, 0); // the fourth line's start: up to line 3
        trigger("menuToggleComment");
        QCOMPARE(editor()->text(), s("%a\n%  % b\n\n%c 한글\nd\n"));
        trigger("menuToggleComment");
        QCOMPARE(editor()->text(), s("a\n  % b\n\nc 한글\nd\n"));
        editor()->undo();
        QCOMPARE(editor()->text(), s("%a\n%  % b\n\n%c 한글\nd\n"));
        editor()->undo();
        QCOMPARE(editor()->text(), s("a\n  % b\n\nc 한글\nd\n"));
        // The caret's line alone, commented with blanks before the sign.
        editor()->SetCaretY(2);
        trigger("menuToggleComment");
        QCOMPARE(editor()->LineText(1), s("   b"));
        QCOMPARE(Peek(*window).Action(s("menuToggleComment"))->shortcut(),
                 QKeySequence(Qt::CTRL | Qt::Key_Slash));
        // The key itself, in the focused editor: the editor component's own binding of
        // Ctrl+/ (a move by word parts) does not take it first.
        window->activateWindow();
        editor()->setFocus();
        QTRY_VERIFY(editor()->hasFocus());
        editor()->SetCaretY(4);
        QTest::keyClick(editor(), Qt::Key_Slash, Qt::ControlModifier);
        QCOMPARE(editor()->LineText(3), s("%c 한글"));
        QTest::keyClick(editor(), Qt::Key_Slash, Qt::ControlModifier);
        QCOMPARE(editor()->LineText(3), s("c 한글"));
        // No key a menu shows is left in the editor component's own table, but the
        // editing keys it does itself as the menu would (undo, cut, select all).
        QList<QKeySequence> editing;
        for (const auto key : {QKeySequence::Undo, QKeySequence::Redo, QKeySequence::Cut,
                               QKeySequence::Copy, QKeySequence::Paste, QKeySequence::SelectAll})
            editing += QKeySequence::keyBindings(key);
        QList<QAction*> actions = window->menuBar()->actions();
        while (!actions.isEmpty()) {
            QAction* action = actions.takeFirst();
            if (action->menu())
                actions += action->menu()->actions();
            for (const QKeySequence& key : action->shortcuts())
                QVERIFY2(editing.contains(key) ||
                             !editor()->standardCommands()->boundTo(key[0].toCombined()),
                         qPrintable(key.toString()));
        }
        QCOMPARE(Peek(*window).Action(s("menuCut"))->shortcut(), QKeySequence(QKeySequence::Cut));
        trigger("menuSelectAll");
        QCOMPARE(editor()->selectedText(), editor()->text());
        trigger("menuCut");
        QCOMPARE(editor()->text(), QString());
        editor()->SetModified(false);
    }

    // Closing pairs: the twin comes with the opening character, is stepped over when
    // typed, goes with Backspace; none after a backslash or before a word; one undo
    // step; none while an input method composes, once after it committed.
    void closingPairs() {
        editor()->setText(QString());
        editor()->setFocus();
        QTest::keyClicks(editor(), s("a{"));
        QCOMPARE(editor()->text(), s("a{}"));
        QCOMPARE(editor()->CaretX(), 3);
        QTest::keyClicks(editor(), s("x}"));
        QCOMPARE(editor()->text(), s("a{x}"));
        QTest::keyClicks(editor(), s(" ($"));
        QCOMPARE(editor()->text(), s("a{x} ($$)"));
        QTest::keyClick(editor(), Qt::Key_Backspace);
        QCOMPARE(editor()->text(), s("a{x} ()"));
        editor()->undo();
        QCOMPARE(editor()->text(), s("a{x} ($$)"));
        editor()->undo(); // the pair was one step
        QCOMPARE(editor()->text(), s("a{x} ()"));

        editor()->setText(s("word"));
        editor()->SetCaretX(1);
        QTest::keyClicks(editor(), s("["));
        QCOMPARE(editor()->text(), s("[word")); // before a word: no twin
        editor()->setText(s("\\"));
        editor()->SetCaretX(2);
        QTest::keyClicks(editor(), s("{"));
        QCOMPARE(editor()->text(), s("\\{"));

        // Hangul composing: the brace pairs once, after the syllable was committed.
        editor()->setText(QString());
        QInputMethodEvent composing(s("하"), {});
        QApplication::sendEvent(editor(), &composing);
        QTest::keyClicks(editor(), s("{"));
        QInputMethodEvent committed;
        committed.setCommitString(s("한"));
        QApplication::sendEvent(editor(), &committed);
        QTest::keyClicks(editor(), s("{"));
        QCOMPARE(editor()->text().count(u'}'), 1);
        QVERIFY(editor()->text().contains(s("한")));
        editor()->SetModified(false);
    }

    // Every edit reaches the recovery file, one that keeps the text's length made by
    // a dialog's Replace All too (no key, no menu item reaches the editor).
    void aReplaceAllOfTheSameLengthIsKept() {
        const QString file = tmp.filePath(s("same.tex"));
        writeFile(file, "one two one\n");
        window->OpenFile(file, false, false);
        RecoveryKeeper* keeper = Peek(*window).Recovery();
        keeper->SetPauseMs(0);
        Peek(*window).ReplaceDialog()->SetFindText(s("one"));
        Peek(*window).ReplaceDialog()->SetReplaceText(s("ONE"));
        Peek(*window).ReplaceDialog()->SetOptions(TFindDialog::frDown);
        editor()->SetCaretY(1);
        editor()->SetCaretX(1);
        QTest::mouseClick(Peek(*window).ReplaceDialog()->ReplaceAllButton(), Qt::LeftButton);
        QCOMPARE(editor()->text(), s("ONE two ONE\n"));
        keeper->Tick();
        keeper->Store().Flush();
        const QList<QByteArray> kept = keptRecoveryTexts();
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept[0], QByteArray("ONE two ONE\n"));
        keeper->SetPauseMs(RecoveryKeeper::PauseMs);
        editor()->SetModified(false);
        keeper->Tick();
    }

    // The recovery writer on a full disk: it fails quietly, the file is never touched,
    // and typing goes on.
    void recoveryOnAFullDisk() {
        const QString file = tmp.filePath(s("full.tex"));
        writeFile(file, "old\n");
        window->OpenFile(file, false, false);
        RecoveryKeeper* keeper = Peek(*window).Recovery();
        keeper->SetPauseMs(0);
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit before{};
        getrlimit(RLIMIT_FSIZE, &before);
        rlimit none = before;
        none.rlim_cur = 0;
        setrlimit(RLIMIT_FSIZE, &none);
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(editor(), Qt::Key_X);
            keeper->Tick();
            keeper->Store().Flush();
        }
        setrlimit(RLIMIT_FSIZE, &before);
        QCOMPARE(editor()->text(), s("xxxold\n"));
        QCOMPARE(readAll(file), QByteArray("old\n"));
        QVERIFY(boxes.isEmpty());
        // With room again the next pause writes it.
        QTest::keyClick(editor(), Qt::Key_Y);
        keeper->Tick();
        keeper->Store().Flush();
        const QList<QByteArray> kept = keptRecoveryTexts();
        QCOMPARE(kept.size(), 1);
        // Typed near the start: the text is kept whole, from both sides of the editor's gap.
        QCOMPARE(kept[0], QByteArray("xxxyold\n"));
        keeper->SetPauseMs(RecoveryKeeper::PauseMs);
        editor()->SetModified(false);
    }

    void lossyFilesWarnOnOpenAndSave() {
        const QString file = tmp.filePath(s("lossy.tex"));
        writeFile(file, "\xC7\xD1\xFF");
        window->OpenFile(file, true, false);
        QCOMPARE(boxes.size(), 1);
        QVERIFY(boxes[0].contains(s("saving the file will replace them")));

        editor()->setText(s("a😀"));
        fileAnswers = {file};
        proceed = false;
        const QByteArray before = readAll(file);
        trigger("menuSaveEucKR");
        QCOMPARE(questions.size(), 1);
        QCOMPARE(readAll(file), before);
        proceed = true;
        fileAnswers = {file};
        trigger("menuSaveEucKR");
        QCOMPARE(readAll(file), QByteArray("a?"));
    }

    void oddUtf16IsAnError() {
        const QString file = tmp.filePath(s("odd.tex"));
        const QString previous = tmp.filePath(s("previous.tex"));
        writeFile(file, QByteArray("\xFF\xFE\x41", 3));
        writeFile(previous, "previous text\n");
        window->OpenFile(previous, false, false);
        fileAnswers = {file};
        trigger("menuOpen");
        QCOMPARE(boxes, QStringList{file + s(":\r\nThe UTF-16 file has an odd number of bytes.")});
        // The tab keeps its name and text: the next save proposes the old name.
        QCOMPARE(window->CurrentFileName(), previous);
        QCOMPARE(editor()->text(), s("previous text\n"));
        QCOMPARE(nameTheSaveDialogProposes(), previous);
        QCOMPARE(readAll(file), QByteArray("\xFF\xFE\x41", 3));
        boxes.clear();
        HandOffReceiver(*window).WMCopyData(1, QFile::encodeName(file));
        QCOMPARE(boxes, QStringList{s("Error on Message receiving")});
    }

    // Open over unsaved text: no question, the file gets a tab of its own and the
    // text stays as it was. Open and Recent files follow the rule a handed-over file
    // does: a file in a tab is shown there.
    void openingNeverAsksAboutUnsavedText() {
        const QString first = tmp.filePath(s("first.tex"));
        const QString second = tmp.filePath(s("second.tex"));
        writeFile(first, "first\n");
        writeFile(second, "second\n");
        window->OpenFile(first, false, false);
        editor()->setText(s("typed"));
        fileAnswers = {second};
        trigger("menuOpen");
        QVERIFY(questions.isEmpty());
        QCOMPARE(window->FileNameList(), (QStringList{first, second}));
        QCOMPARE(window->CurrentFileName(), second);
        QVERIFY(!editor()->Modified());
        QCOMPARE(window->Documents().At(0)->Editor()->text(), s("typed"));
        QVERIFY(window->Documents().At(0)->Modified());

        fileAnswers = {first};
        trigger("menuOpen");
        QCOMPARE(window->PageControl()->currentIndex(), 0);
        QCOMPARE(editor()->text(), s("typed"));
        window->ShowDocument(*window->Documents().At(1));
        Peek(*window).Recent()->Chosen(first);
        QCOMPARE(window->PageControl()->currentIndex(), 0);
        QCOMPARE(window->PageControl()->count(), 2);
        QVERIFY(questions.isEmpty());
        QVERIFY(boxes.isEmpty());
    }

    // Qt's own file dialogs, driven as a user types into them.
    void fileDialogsTakeAnyTypedName_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("save: quotes in the name")
            << s("menuSaveUTF8") << s("q\"uote 'x.tex") << s("q\"uote 'x.tex");
        QTest::newRow("save: quotes, no extension")
            << s("menuSaveUTF8") << s("say \"hi\"") << s("say \"hi\".tex");
        QTest::newRow("open: a name that does not exist")
            << s("menuOpen") << s("새 파일.tex") << s("새 파일.tex");
    }
    void fileDialogsTakeAnyTypedName() {
        QFETCH(QString, command);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        const QString folder = tmp.filePath(s("dialog"));
        QDir().mkpath(folder);
        QDir::setCurrent(folder);
        window->OpenFile(tmp.filePath(s("dialog/start.tex")), false, false);
        editor()->setText(s("text"));
        CommonDialogs::Answerers real;
        real.saveChanges = [](const QString&) { return CommonDialogs::SaveAnswer::Discard; };
        CommonDialogs::SetAnswerers(real);
        bool typedIn = false;
        QTimer::singleShot(200, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            dialog->setDirectory(folder);
            auto* edit = dialog->findChild<QLineEdit*>(s("fileNameEdit"));
            edit->insert(typed); // as an input method hands its text over
            QTest::keyClick(edit, Qt::Key_Return);
            typedIn = true;
        });
        trigger(command.toUtf8().constData());
        initTestCase();
        QVERIFY(typedIn);
        QCOMPARE(window->CurrentFileName(), folder + u'/' + expected);
        if (command == u"menuSaveUTF8")
            QCOMPARE(readAll(folder + u'/' + expected), QByteArray("\xEF\xBB\xBFtext"));
    }

    void failedSavesKeepTheOldFile() {
        const QString file = tmp.filePath(s("keep.tex"));
        writeFile(file, "old contents\n");

        // A disk that fills up at any point of the write: the process may write no
        // more than `limit` bytes to a file.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit before{};
        getrlimit(RLIMIT_FSIZE, &before);
        for (const rlim_t limit : {rlim_t(0), rlim_t(1), rlim_t(3), rlim_t(4096), rlim_t(5002)}) {
            window->OpenFile(file, false, false);
            editor()->setText(QString(5000, u'x'));
            boxes.clear();
            rlimit small = before;
            small.rlim_cur = limit;
            setrlimit(RLIMIT_FSIZE, &small);
            fileAnswers = {file};
            trigger("menuSaveUTF8");
            setrlimit(RLIMIT_FSIZE, &before);

            QCOMPARE(boxes, QStringList{s("Cannot save ") + file + s(".\r\nFile too large")});
            QCOMPARE(readAll(file), QByteArray("old contents\n"));
            QVERIFY(editor()->Modified());
            QCOMPARE(window->CurrentFileName(), file);
            QCOMPARE(QDir(tmp.path()).entryList({s(".pelravolt-*")}, QDir::Hidden | QDir::Files),
                     QStringList());
        }

        // The next save dialog starts with the tab's name; a missing folder fails too,
        // and the tab still names its file.
        QString proposed = s("unset");
        CommonDialogs::Answerers one;
        one.fileName = [&](const QString&, const QString& initial) {
            proposed = initial;
            return tmp.filePath(s("no such folder/x.tex"));
        };
        CommonDialogs::SetAnswerers(one);
        trigger("menuSaveUTF8");
        initTestCase();
        QCOMPARE(proposed, file);
        QCOMPARE(window->CurrentFileName(), file);
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes[1], s("Cannot save ") + tmp.filePath(s("no such folder/x.tex")) +
                               s(".\r\nNo such file or directory"));
    }

    void savesFollowLinksAndKeepModes() {
        const QString target = tmp.filePath(s("real.tex"));
        const QString link = tmp.filePath(s("link.tex"));
        writeFile(target, "old\n");
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        QVERIFY(QFile::link(target, link));
        window->OpenFile(link, false, false);
        editor()->setText(s("new"));
        fileAnswers = {link};
        trigger("menuSaveUTF8");
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(readAll(target), QByteArray("\xEF\xBB\xBFnew"));
        struct stat st {};
        QCOMPARE(stat(QFile::encodeName(target).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0640);
    }

    void unsavedTextIsNeverDroppedSilently() {
        const QString file = tmp.filePath(s("a.tex"));
        writeFile(file, "disk\n");
        trigger("menuNewFile");
        editor()->setText(s("typed"));
        saveAnswers = {CommonDialogs::SaveAnswer::Cancel};
        trigger("MenuCloseFile");
        QCOMPARE(window->PageControl()->count(), 2);
        QCOMPARE(questions.size(), 1);

        saveAnswers = {CommonDialogs::SaveAnswer::Cancel};
        window->OpenFile(file, false, false);
        QCOMPARE(editor()->text(), s("typed"));
        saveAnswers = {CommonDialogs::SaveAnswer::Cancel};
        trigger("menuXvelmont");
        QCOMPARE(editor()->text(), s("typed"));

        saveAnswers = {CommonDialogs::SaveAnswer::Cancel};
        QVERIFY(!window->close());
        QVERIFY(window->isVisible());

        saveAnswers = {CommonDialogs::SaveAnswer::Save};
        fileAnswers = {tmp.filePath(s("kept.tex"))};
        trigger("MenuCloseFile");
        QCOMPARE(readAll(tmp.filePath(s("kept.tex"))), QByteArray("\xEF\xBB\xBFtyped"));
        QCOMPARE(window->PageControl()->count(), 1);

        editor()->setText(s("more"));
        saveAnswers = {CommonDialogs::SaveAnswer::Discard};
        window->OpenFile(file, false, false);
        QCOMPARE(editor()->text(), s("disk\n"));
    }

    void openingRules() {
        const QString a = tmp.filePath(s("first.tex"));
        const QString b = tmp.filePath(s("other.tex"));
        writeFile(a, "one\n");
        writeFile(b, "two\n");
        window->OpenFile(a, false, false);
        trigger("menuNewFile");
        window->OpenFile(b, false, false);
        QCOMPARE(window->PageControl()->currentIndex(), 1);
        window->OpenFile(a, false, false); // open in another tab: that tab, read again
        QCOMPARE(window->PageControl()->currentIndex(), 0);
        QCOMPARE(editor()->text(), s("one\n"));

        fileAnswers = {}; // cancelled
        trigger("menuOpen");
        QCOMPARE(window->CurrentFileName(), a);

        // A name that does not exist yet: the tab takes it and keeps its text and its
        // state; nothing was deleted, so nothing is said; the first save makes the file.
        const QString missing = tmp.filePath(s("missing.tex"));
        fileAnswers = {missing};
        trigger("menuOpen");
        QCOMPARE(window->CurrentFileName(), missing);
        QCOMPARE(editor()->text(), s("one\n"));
        QVERIFY(!editor()->Modified());
        window->CheckFileOnDisk();
        QApplication::processEvents();
        QVERIFY(!editor()->Modified());
        QVERIFY(boxes.isEmpty());
        QCOMPARE(nameTheSaveDialogProposes(), missing);
        fileAnswers = {missing};
        trigger("menuSaveUTF8");
        QCOMPARE(readAll(missing), QByteArray("\xEF\xBB\xBFone\n"));
        QVERIFY(boxes.isEmpty());
    }

    // Reading and checking act on the document given, whichever tab is shown: a file
    // read into a tab behind, and changed on disk there, is read again there while the
    // shown tab stays; a file that cannot be read leaves the document as it was.
    void documentsOwnTheirFiles() {
        const QString a = tmp.filePath(s("own-a.tex"));
        const QString b = tmp.filePath(s("own-b.tex"));
        const QString c = tmp.filePath(s("own-c.tex"));
        writeFile(a, "a\n");
        writeFile(b, "b\n");
        writeFile(c, "c\n");
        window->OpenFile(a, false, false);
        trigger("menuNewFile");
        window->OpenFile(b, false, false);
        QCOMPARE(window->PageControl()->currentIndex(), 1);
        Document* behind = window->Documents().At(0);
        window->ReadFile(*behind, c, false);
        QCOMPARE(window->PageControl()->currentIndex(), 1);
        QCOMPARE(behind->FileName(), c);
        QCOMPARE(behind->Editor()->text(), s("c\n"));
        QCOMPARE(window->PageControl()->tabText(0), s("own-c.tex"));
        QCOMPARE(window->Documents().Find(c), behind);

        writeFile(c, "c, changed by another program\n");
        window->CheckOnDisk(*behind);
        QCOMPARE(behind->Editor()->text(), s("c, changed by another program\n"));
        QVERIFY(!behind->Modified());
        QCOMPARE(window->PageControl()->currentIndex(), 1);
        QCOMPARE(window->CurrentFileName(), b);
        QVERIFY(boxes.isEmpty());

        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 window->ReadFile(*behind, tmp.filePath(s("none.tex")), false));
        QCOMPARE(behind->FileName(), c);
        QCOMPARE(behind->Editor()->text(), s("c, changed by another program\n"));
    }

    void printsToPdf() {
        trigger("menuXvelmont");
        trigger("MenuPrint");
        const QString pdf = tmp.filePath(s("printed.pdf"));
        QVERIFY(QFile::exists(pdf));
        QProcess text;
        text.start(s("pdftotext"), {pdf, s("-")});
        QVERIFY(text.waitForFinished());
        const QString printed = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(printed.contains(s("documentclass{xvelmont}")), qPrintable(printed));
        QVERIFY2(printed.contains(s("작성중입니다")), qPrintable(printed));
    }

    void highlighterKinds() {
        editor()->setText(s("\\section{장} text % note\n$x$ & [a]"));
        const QByteArray bytes = editor()->text().toUtf8();
        const auto kindAt = [&](const char* what) {
            return editor()->TokenKindAt(int(bytes.indexOf(what)));
        };
        QCOMPARE(kindAt("\\section"), s("ControlSequence"));
        QCOMPARE(kindAt("{"), s("Brace"));
        QCOMPARE(kindAt("장"), s("Text"));
        QCOMPARE(kindAt("text"), s("Text"));
        QCOMPARE(kindAt("note"), s("Comment"));
        QCOMPARE(kindAt("$"), s("MathMode"));
        QCOMPARE(kindAt("&"), s("Symbol"));
        QCOMPARE(kindAt("["), s("Bracket"));
        QCOMPARE(kindAt(" text"), s("Space"));
    }

    // Ctrl+G: a small dialog; the line comes into view, the caret at its start.
    void goToLine() {
        QString text;
        for (int i = 1; i <= 500; ++i)
            text += s("line %1 with some words\n").arg(i);
        editor()->setText(text);
        editor()->SetCaretY(3);
        editor()->SetCaretX(5);
        CommonDialogs::SetAnswerers({});
        QTimer::singleShot(200, [] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog)
                return;
            auto* box = dialog->findChild<QSpinBox*>();
            box->selectAll();
            QTest::keyClicks(box, s("420"));
            QTest::keyClick(box, Qt::Key_Return);
        });
        QTest::keyClick(editor(), Qt::Key_G, Qt::ControlModifier);
        initTestCase();
        QCOMPARE(editor()->CaretY(), 420);
        QCOMPARE(editor()->CaretX(), 1); // columns count from 1
        const int first = int(editor()->SendScintilla(QsciScintilla::SCI_GETFIRSTVISIBLELINE));
        const int shown = int(editor()->SendScintilla(QsciScintilla::SCI_LINESONSCREEN));
        QVERIFY(first <= 419 && 419 < first + shown);
    }

    // Ctrl+Tab and Ctrl+PgDown from the first editor (where Tab is typed) and from a new
    // tab (where Tab moves the focus): the next tab, the focus in its editor.
    void tabsFromTheKeyboard() {
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        TSynEdit* first = editor();
        first->setFocus();
        window->NewTab();
        TSynEdit* second = editor();
        window->NewTab();
        TSynEdit* third = editor();
        window->PageControl()->setCurrentIndex(0);
        first->setFocus();
        QTest::keyClick(first, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(editor(), second);
        QCOMPARE(QApplication::focusWidget(), second);
        QTest::keyClick(second, Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(editor(), third);
        QCOMPARE(QApplication::focusWidget(), third);
        QTest::keyClick(third, Qt::Key_Tab, Qt::ControlModifier); // wraps around
        QCOMPARE(editor(), first);
        QTest::keyClick(first, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(editor(), third);
        QTest::keyClick(third, Qt::Key_PageUp, Qt::ControlModifier);
        QCOMPARE(editor(), second);
        QCOMPARE(first->text(), QString()); // no tab typed anywhere
        QCOMPARE(second->text(), QString());
        // Ctrl+W closes the tab shown (asking about unsaved text as closing does).
        const int tabs = window->PageControl()->count();
        second->setFocus();
        // Sent to the window: the editor that has the keys goes with its tab.
        QTest::keyClick(window.get(), Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(window->PageControl()->count(), tabs - 1);
        QCOMPARE(window->PageControl()->indexOf(second), -1);
    }

    // Tabs that share a file's name show the end of the folder that tells them apart;
    // when one goes, the other is its name alone again.
    void tabsThatShareANameTellTheirFolders() {
        const QString first = tmp.filePath(s("논문/main.tex"));
        const QString second = tmp.filePath(s("발표/main.tex"));
        writeFile(first, "a\n");
        writeFile(second, "b\n");
        window->NewTab();
        window->OpenFile(first, false, false);
        const int one = window->PageControl()->currentIndex();
        QCOMPARE(window->PageControl()->tabText(one), s("main.tex"));
        window->NewTab();
        window->OpenFile(second, false, false);
        const int two = window->PageControl()->currentIndex();
        QCOMPARE(window->PageControl()->tabText(one), s("main.tex — 논문"));
        QCOMPARE(window->PageControl()->tabText(two), s("main.tex — 발표"));
        window->CloseCurrentTab();
        QTRY_COMPARE(window->PageControl()->tabText(one), s("main.tex"));
        window->PageControl()->setCurrentIndex(one);
        window->CloseCurrentTab();
    }

    // The last ten files opened or saved, newest first, in a section of the INI file.
    void recentFiles() {
        QStringList files;
        for (int i = 1; i <= 12; ++i) {
            files << tmp.filePath(s("recent/r%1.tex").arg(i));
            writeFile(files.last(), "x\n");
            window->OpenFile(files.last(), false, false);
        }
        QMenu* menu = window->findChild<QMenu*>(s("menuRecentFiles"));
        QVERIFY(menu);
        // Enabled and filled as soon as there is a file, before it was ever opened (a
        // disabled menu never opens).
        QVERIFY(menu->isEnabled());
        QCOMPARE(menu->actions().size(), 10);
        emit menu->aboutToShow();
        QCOMPARE(menu->actions().size(), 10);
        QCOMPARE(menu->actions().first()->text(), s("&1 ") + files[11]);
        QCOMPARE(menu->actions().last()->text(), s("&0 ") + files[2]);
        QTRY_VERIFY(QString::fromUtf8(readAll(tmp.filePath(s("config/Ravolt/Ravolt.ini"))))
                        .contains(s("File10=") + files[2]));
        // A file that went away is said so and dropped; another is opened.
        QFile::remove(files[10]);
        menu->actions()[1]->trigger();
        QCOMPARE(boxes, QStringList{files[10] + s(" no longer exists.")});
        QVERIFY(!Peek(*window).Recent()->Files().contains(files[10]));
        emit menu->aboutToShow();
        menu->actions()[5]->trigger();
        QCOMPARE(window->CurrentFileName(), Peek(*window).Recent()->Files().first());
        // Saved under a new name, it is the newest.
        fileAnswers = {tmp.filePath(s("recent/saved.tex"))};
        trigger("menuSaveUTF8");
        QCOMPARE(Peek(*window).Recent()->Files().first(), tmp.filePath(s("recent/saved.tex")));
    }

    void fontFromTheIniAndTheDialog() {
        // "gulimche" is missing here: a fixed-width font with Hangul stands in, where
        // narrow and wide letters end in the same column and a syllable is two columns.
        QCOMPARE(editor()->EditorFont().family(), s("NanumGothicCoding"));
        QCOMPARE(editor()->EditorFont().pointSize(), 11);
        const QFontMetrics metrics(editor()->EditorFont());
        QCOMPARE(metrics.horizontalAdvance(s("iiiiiiiiii")),
                 metrics.horizontalAdvance(s("MMMMMMMMMM")));
        QCOMPARE(metrics.horizontalAdvance(s("한글")), metrics.horizontalAdvance(s("MMMM")));
        // In the editor itself: the two lines end at the same pixel.
        editor()->setText(s("iiiiiiiiii\nMMMMMMMMMM\n한글한글한\n"));
        const auto endX = [&](int line) {
            return editor()->SendScintilla(
                QsciScintilla::SCI_POINTXFROMPOSITION, 0,
                editor()->SendScintilla(QsciScintilla::SCI_GETLINEENDPOSITION, line));
        };
        QCOMPARE(endX(0), endX(1));
        QCOMPARE(endX(2), endX(1));
        // A font the system has is taken as configured.
        writeFile(tmp.filePath(s("config/Ravolt/Ravolt.ini")),
                  "[Ravolt]\nEditorFontName=DejaVu Sans Mono\nEditorFontSize=13\n");
        editor()->SetModified(false);
        cleanup();
        init();
        QCOMPARE(editor()->EditorFont().family(), s("DejaVu Sans Mono"));
        QCOMPARE(editor()->EditorFont().pointSize(), 13);
        QFile::remove(tmp.filePath(s("config/Ravolt/Ravolt.ini")));
        QVERIFY(AboutText().contains(s("QScintilla")));
    }

    // Options → Preferences…: through the dialog as a user sets it. A value that would
    // break something is said and holds OK back; OK writes only the keys that changed,
    // every byte written by hand stays; Cancel writes nothing.
    void preferencesKeepTheHandWrittenFile() {
        const QString ini = tmp.filePath(s("config/Ravolt/Ravolt.ini"));
        const QByteArray hand = "; written by hand\r\n[TeXSystem]\r\nuserDefinedPDFViewer = \r\n"
                                "PDFCloseWhenMakePDF=0x1\r\n[Ravolt]\r\nEditorFontSize = 12 \r\n";
        writeFile(ini, hand);
        const auto dialog = [&]() -> PreferencesDialog* {
            trigger("menuPreferences");
            auto* shown = window->findChild<PreferencesDialog*>();
            return shown && shown->isVisible() ? shown : nullptr;
        };
        const auto check = [](PreferencesDialog* d, const char* section, const char* key) {
            return qobject_cast<QCheckBox*>(d->Field(s(section), s(key)));
        };
        PreferencesDialog* d = dialog();
        QVERIFY(d);
        QVERIFY(check(d, "TeXSystem", "PDFCloseWhenMakePDF")->isChecked()); // "0x1" is on
        QCOMPARE(qobject_cast<QSpinBox*>(d->Field(s("Ravolt"), s("EditorFontSize")))->value(), 12);
        auto* ok = d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        auto* viewer = d->Field(s("TeXSystem"), s("userDefinedPDFViewer"))->findChild<QLineEdit*>();
        viewer->setText(s("/no/such/viewer"));
        QVERIFY(!ok->isEnabled());
        QVERIFY(!d->findChild<QLabel*>(s("userDefinedPDFViewerProblem"))->isHidden());
        viewer->setText(s("PelRavolt"));
        QVERIFY(ok->isEnabled());
        viewer->clear();
        check(d, "PelRavolt", "SaveBeforeBuild")->setChecked(true);
        check(d, "PelRavolt", "SaveWithoutAsking")->setChecked(true);
        check(d, "PelRavolt", "OpenFilesInNewTabs")->setChecked(true);
        QTest::mouseClick(ok, Qt::LeftButton);
        QTRY_VERIFY(!window->findChild<PreferencesDialog*>());
        const QByteArray written = readAll(ini);
        QVERIFY2(written.startsWith(hand), written.constData());
        QCOMPARE(written.mid(hand.size()), QByteArray("[PelRavolt]\r\nSaveBeforeBuild=1\r\n"
                                                      "SaveWithoutAsking=1\r\n"
                                                      "OpenFilesInNewTabs=1\r\n"));
        for (const char* item :
             {"menuSaveBeforeBuild", "menuSaveWithoutAsking", "menuOpenInNewTabs"})
            QVERIFY2(Peek(*window).Action(s(item))->isChecked(), item);

        d = dialog();
        QVERIFY(d);
        check(d, "PelRavolt", "SaveBeforeBuild")->setChecked(false);
        d->reject();
        QTRY_VERIFY(!window->findChild<PreferencesDialog*>());
        QCOMPARE(readAll(ini), written);
        QVERIFY(Peek(*window).Action(s("menuSaveBeforeBuild"))->isChecked());

        // Flipped in the menu, a switch is written; the next start has it.
        trigger("menuSaveWithoutAsking");
        QVERIFY(readAll(ini).contains("SaveWithoutAsking=0\r\n"));
        cleanup();
        init();
        QVERIFY(!Peek(*window).SaveWithoutAsking());
        QVERIFY(Peek(*window).SaveBeforeBuild());
        QFile::remove(ini);
    }

    // "Save without asking for a name": Ctrl+S writes a named file in its own form,
    // no dialog; an untitled text still gets one.
    void saveWithoutAsking_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("saved");
        QTest::newRow("EUC-KR stays EUC-KR")
            << QByteArray("\xC7\xD1\xB1\xDB\n") << QByteArray("\xC7\xD1\xB1\xDB!\n");
        QTest::newRow("UTF-8 without mark, CR LF")
            << QByteArray("\xED\x95\x9C\r\n") << QByteArray("\xED\x95\x9C!\r\n");
        QTest::newRow("UTF-8 with mark")
            << QByteArray("\xEF\xBB\xBFx\n") << QByteArray("\xEF\xBB\xBFx!\n");
        QTest::newRow("UTF-16 big-endian")
            << QByteArray("\xFE\xFF\x00x\x00\n", 6) << QByteArray("\xFE\xFF\x00x\x00!\x00\n", 8);
        QTest::newRow("plain ASCII is written as UTF-8") << QByteArray("x\n") << QByteArray("x!\n");
    }
    void saveWithoutAsking() {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, saved);
        Peek(*window).Action(s("menuSaveWithoutAsking"))->setChecked(true);
        const QString name = tmp.filePath(s("own.tex"));
        writeFile(name, file);
        window->OpenFile(name, false, false);
        editor()->SetCaretY(1);
        editor()->SetCaretX(editor()->LineText(0).size() + 1);
        QTest::keyClicks(editor(), s("!"));
        QTest::keyClick(editor(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(readAll(name), saved);
        QVERIFY(!editor()->Modified());
        QVERIFY(boxes.isEmpty());
        // Untitled: the dialog.
        trigger("menuNewFile");
        editor()->setText(s("new"));
        fileAnswers = {tmp.filePath(s("untitled.tex"))};
        QTest::keyClick(editor(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(fileAnswers.isEmpty());
        QCOMPARE(readAll(tmp.filePath(s("untitled.tex"))), QByteArray("\xEF\xBB\xBFnew"));
        Peek(*window).Action(s("menuSaveWithoutAsking"))->setChecked(false);
    }

    // Fonts that draw U+005C as a won sign are found by their glyph; with such a UI font,
    // text that quotes TeX takes the editor's font family instead.
    void texTextShowsBackslashes() {
        const struct {
            const char* family;
            bool backslash;
        } fonts[] = {{"Baekmuk Dotum", false},    {"Baekmuk Gulim", false},
                     {"Baekmuk Batang", true},    {"DejaVu Sans", true},
                     {"NanumGothicCoding", true}, {"NanumGothic", false}};
        for (const auto& font : fonts)
            QVERIFY2(EditorFont::DrawsBackslash(QFont(s(font.family))) == font.backslash,
                     font.family);

        const QFont before = QApplication::font();
        QApplication::setFont(QFont(s("Baekmuk Dotum"), 10));
        cleanup();
        init();
        const QString editorFamily = editor()->EditorFont().family();
        QVERIFY(EditorFont::DrawsBackslash(editor()->EditorFont()));
        const auto takesEditorFamily = [&](const QFont& font) {
            return font.family() == editorFamily && EditorFont::DrawsBackslash(font) &&
                   font.pointSize() == 10;
        };
        QVERIFY(takesEditorFamily(QToolTip::font()));
        QLabel label(s("\\section{A}"));
        label.ensurePolished(); // as when shown
        QVERIFY(takesEditorFamily(label.font()));
        QMessageBox box(QMessageBox::Warning, s("PelRavolt"), s("\\foo undefined"));
        box.findChild<QLabel*>(s("qt_msgbox_label"))->ensurePolished();
        QVERIFY(takesEditorFamily(box.findChild<QLabel*>(s("qt_msgbox_label"))->font()));
        // The window's own font a Korean one too, as a Korean desktop maps its 굴림.
        window->setFont(QFont(s("Baekmuk Dotum"), 10));
        auto* results = Peek(*window).BuildResults()->findChild<QAbstractItemView*>();
        QVERIFY(results);
        results->ensurePolished();
        QVERIFY(takesEditorFamily(results->font()));
        trigger("menFind");
        QVERIFY(takesEditorFamily(Peek(*window).FindDialog()->findChild<QLineEdit*>()->font()));
        // Menus keep the window's font.
        QCOMPARE(window->menuBar()->font(), window->font());

        QApplication::setFont(before);
        QToolTip::setFont(before);
        Peek(*window).FindDialog()->close();
    }
};

QTEST_MAIN(TestWindow)
#include "tst_window.moc"
