#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// The text a file held before it was rewritten in place, kept in the user's state
// folder ($XDG_STATE_HOME/Ravolt/saving) for the length of the rewrite. The copy is
// written, synced and read back before the file is touched, and locked while its save
// runs. It holds the file's name, when it was made, the old text and the new one, so
// that a later start can tell what a save that was killed left behind: the old or the
// new text in full (the copy goes), a mixture that only that save can have written
// (new text up to some point, old text after it: the old text is offered back), or a
// file changed since by somebody else (the copy is no longer offered and is put aside
// as a plain file in $XDG_STATE_HOME/Ravolt/kept, where the user can find it).
//
// File format: "PelRavolt kept copy 2\n", then "key=value" lines (file, percent-
// encoded UTF-8; made, milliseconds since 1970 UTC; old-size, old-sha256, new-size,
// new-sha256), an empty line, the old text's bytes and the new text's bytes. Copies
// of format 1 (no "made", the old text only) are still read.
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

    // Whether file is what a save from before to after leaves when it is stopped
    // part way: the new text up to some point and the old text from there on (the
    // length set last). The old or new text in full is not such a mixture.
    static bool LeftPartWay(const QByteArray& file, const QByteArray& before,
                            const QByteArray& after);

    // One copy as read back.
    struct Copy {
        QString path;
        QString target;
        QDateTime made;
        QByteArray before;
        QByteArray after;
        bool knowsAfter = false; // format 1 kept the old text only
        qint64 newSize = -1;
        QByteArray newDigest;
    };
    // What each copy of one file is, given what the file holds now and its copies
    // oldest first. Walked from the newest: a copy whose save left the file as it is
    // part way leads to its own old text, which the next older copy is judged against;
    // the oldest text reached that way is the one to offer.
    enum class Verdict {
        Whole, // its save left the text it was judged against whole: not needed
        Chain, // its save was stopped part way; superseded by or offering its old text
        Stale, // the text it was judged against was changed by something else since
    };
    struct Judgement {
        QList<Verdict> verdicts; // one per copy
        int offer = -1;          // the copy whose old text is offered, or -1
    };
    static Judgement Judge(const QByteArray& now, const QList<Copy>& oldestFirst);

    // What a start finds in the folder. The copies of an offered file stay locked
    // while the Offer lives, so no other window offers them too.
    class Claim;
    struct Offer {
        QString target;
        QByteArray before;      // the oldest whole text: what Recover writes back
        QDateTime made;         // when its copy was made
        qint64 presentSize = 0; // what the file holds now
        QDateTime presentChanged;
        QStringList copies; // every copy of the file; gone once the offer is answered
        std::shared_ptr<Claim> claim;
    };
    struct Notice {
        QString target; // empty when a damaged copy does not say
        QDateTime made;
        QString keptIn; // where the text or the copy was put
    };
    struct Findings {
        QList<Offer> offers;
        QList<Notice> retired; // files changed since their save was interrupted
        QList<Notice> damaged; // files left part way whose copy cannot be trusted
    };
    // Copies no running save and no other window holds, judged against their files;
    // copies no longer needed are removed, stale ones put aside, damaged ones of a
    // file that is not whole moved aside.
    static Findings Find(const QString& folder = DefaultFolder());
    // Removes the copies of an answered offer.
    static void Discard(const Offer& offer);

    // After a save of target that succeeded: copies of it that no save holds are put
    // aside (the file no longer is what their interrupted save left). Where each went.
    static QStringList RetireCopiesOf(const QString& target,
                                      const QString& folder = DefaultFolder());

    static QString DefaultFolder();
    // Where texts no longer offered are put: $XDG_STATE_HOME/Ravolt/kept.
    static QString AsideFolder();

private:
    KeptCopy(QString path, int fd) : path_(std::move(path)), fd_(fd) {}
    QString path_;
    int fd_;
};
