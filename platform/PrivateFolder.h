#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// A folder of the program's own (state, cache, kept copies, live runs) that nobody else
// can read, add to or change. Every folder from the program's top folder down is made
// 0700 whatever the umask, and before use each is checked to be the user's, a real
// folder (not a link) and not writable by group or others; one that fails is refused,
// named in Error() (as ssh refuses a key folder others can write to). One that is the
// user's but readable by others (made by an older version) is closed to them.
//
// Files in it are written relative to the opened folder: a fresh name made with
// O_EXCL and O_NOFOLLOW, mode 0600, renamed over the file's name, so a link found in
// the folder, planted before or during a session, is replaced and never followed, and
// nothing is ever written outside the folder. (Windows: the user's local application
// data, whose access list lets nobody else in.)
class PrivateFolder {
public:
    // top: the program's top folder (made under its parent, which is the user's, as
    // needed); below: the folders under it, "live/0123abcd" say, or empty.
    PrivateFolder(const QString& top, const QString& below);
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    bool IsOpen() const { return error_.isEmpty(); }
    // Why it was refused, naming the folder.
    QString Error() const { return error_; }
    QString Path() const { return path_; }

    // Gives relative (a name below the folder, "장/c.tex"; never "..") bytes as its
    // whole contents; the folders on the way are made private as needed.
    bool Write(const QString& relative, const QByteArray& bytes, QString* error = nullptr) const;
    // Makes the folders of relative (a folder's name below this one).
    bool MakeFolders(const QString& relative) const;
    // Removes the file relative names (a link: the link itself); true when it is gone.
    bool Remove(const QString& relative) const;
    // Renames from to to, both below the folder; false when from is not there.
    bool Rename(const QString& from, const QString& to) const;
    // Empties the folder; links in it are removed, never followed.
    bool Clear() const;

private:
    QString path_, error_;
    std::intptr_t handle_ = -1; // the open folder (Linux)
};
