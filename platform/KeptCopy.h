#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

// The text a file held before it was rewritten in place, kept in the user's state
// folder ($XDG_STATE_HOME/Ravolt/saving) for the length of the rewrite. The copy is
// written, synced and read back before the file is touched, and locked while its save
// runs. It names the file and the sizes and digests of both texts, so that a later
// start can tell whether a save that was killed left the file whole (the old or the
// new text: the copy goes) or not (the copy is the truth, and is offered back).
//
// File format: "PelRavolt kept copy 1\n", then "key=value" lines (file, percent-
// encoded UTF-8; old-size, old-sha256, new-size, new-sha256), an empty line, and the
// old text's bytes.
class KeptCopy {
public:
    // Keeps before, the present text of target, which is about to become after. Null
    // with error set when the copy cannot be made whole.
    static std::unique_ptr<KeptCopy> Make(const QString& target, const QByteArray& before,
                                          const QByteArray& after, QString* error);
    // Lets the lock go; the copy stays unless Remove was called.
    ~KeptCopy();
    KeptCopy(const KeptCopy&) = delete;
    KeptCopy& operator=(const KeptCopy&) = delete;

    // The file is whole again: the copy goes.
    void Remove();
    const QString& Path() const { return path_; }

    // A copy left by a save that did not end, with the text it keeps.
    struct Interrupted {
        QString path;   // the copy
        QString target; // the file its save was rewriting
        QByteArray before;
    };
    // The copies no running save holds whose file holds neither the old nor the new
    // text in full; the copies of files that are whole are removed. Oldest first.
    static QList<Interrupted> FindInterrupted(const QString& folder = DefaultFolder());
    // Removes a copy (its file was put back, or the user gave it up).
    static void Discard(const QString& path);

    static QString DefaultFolder();

private:
    KeptCopy(QString path, int fd) : path_(std::move(path)), fd_(fd) {}
    QString path_;
    int fd_;
};
