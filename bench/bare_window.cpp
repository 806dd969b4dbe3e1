// The floor a start can reach with this toolkit: a bare Qt window holding a QScintilla
// editor with a lexer and the file of the command line, and nothing else.
#include <Qsci/qscilexertex.h>
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {
// Like the program's own start trace: milliseconds since the launch time given (ns).
void mark(const char* what) {
    static const char* launched = std::getenv("PELRAVOLT_START_TRACE");
    if (!launched)
        return;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::fprintf(stderr, "start-trace %.1f %s\n",
                 (double(now.tv_sec) * 1e9 + double(now.tv_nsec) - std::strtod(launched, nullptr)) /
                     1e6,
                 what);
}
} // namespace

int main(int argc, char** argv) {
    mark("main");
    QApplication app(argc, argv);
    mark("application");
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare QScintilla"));
    auto* editor = new QsciScintilla(&window);
    editor->setUtf8(true);
    mark("scintilla made");
    editor->setLexer(new QsciLexerTeX(editor));
    if (argc > 1) {
        QFile file(QString::fromLocal8Bit(argv[1]));
        if (file.open(QIODevice::ReadOnly))
            editor->setText(QString::fromUtf8(file.readAll()));
    }
    window.setCentralWidget(editor);
    window.resize(1000, 700);
    window.show();
    mark("shown");
    QTimer::singleShot(0, [] { mark("event loop"); });
    return app.exec();
}
