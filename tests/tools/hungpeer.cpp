// A program on the session bus that never answers: it takes the name given, then
// stops itself, so every call to it waits for the caller's time limit.
#include <QCoreApplication>
#include <QDBusConnection>

#include <csignal>
#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    if (argc < 2 || !QDBusConnection::sessionBus().registerService(QString::fromUtf8(argv[1]))) {
        std::fprintf(stderr, "hungpeer: cannot take the name\n");
        return 1;
    }
    std::raise(SIGSTOP);
    return QCoreApplication::exec();
}
