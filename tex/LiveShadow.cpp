/*
 * Writes the files that live runs read, then files away what the runs leave. Prepare has to come
 * first, because it opens the private folder that ChapterAlone, KeepWhole and ShowSpliced work in;
 * it also writes the sources and the input of a whole run. After a good whole run, KeepWhole
 * records its files' stamps and page count in kept_. ChapterAlone offers a chapter run only while
 * that record holds pages, and KeptIntact compares the record with the disk.
 */
#include "LiveShadow.h"

#include "IncludeOnly.h"
#include "PrivateFolder.h"
#include "SettledRead.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

// Folders below the project's made in the shadow for the chapters' .aux files, at most.
constexpr int MaxFolders = 200;

// The added slash keeps sibling folders out: /p/thesis2/a.tex is not inside /p/thesis.
bool inside(const QString& file, const QString& folder) {
    return file.startsWith(folder + u'/');
}

// A text that switches SyncTeX itself: its pages cannot all be found by their records.
bool setsSyncTeX(const QString& text) {
    // The lookahead rejects longer names such as \synctexfoo. A match in a TeX comment counts too,
    // which costs no more than a whole run where a chapter would have done.
    static const QRegularExpression assignment(QStringLiteral("\\\\synctex(?![A-Za-z@])"));
    return text.contains(assignment);
}

} // namespace

// carry_ is given WholeJob(), which reads base_, so base_ has to stay declared before carry_ in
// the class.
LiveShadow::LiveShadow(const QString& mainFile)
    : main_(mainFile), mainFolder_(QFileInfo(mainFile).absolutePath()),
      base_(QFileInfo(mainFile).completeBaseName()), folder_(FolderOf(mainFile)),
      carry_(mainFile, WholeJob()) {}

// Defined here because the header only declares PrivateFolder, and unique_ptr needs the complete
// type to delete it.
LiveShadow::~LiveShadow() = default;

QString LiveShadow::Root() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/Ravolt");
}

QString LiveShadow::FolderOf(const QString& mainFile) {
    // The first 16 hex digits of the path's SHA-1: the same path finds the same folder in each
    // session, while a thesis.tex in another project gets its own.
    const QByteArray hash =
        QCryptographicHash::hash(mainFile.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return Root() + QStringLiteral("/live/") + QString::fromLatin1(hash);
}

QString LiveShadow::WholeJob() const {
    return base_ + QStringLiteral("-live");
}

QString LiveShadow::PartJob() const {
    return base_ + QStringLiteral("-livepart");
}

QString LiveShadow::PartBody() const {
    return PartJob() + QStringLiteral("-body.tex");
}

QString LiveShadow::ShownPdf() const {
    return folder_ + u'/' + base_ + QStringLiteral(".pdf");
}

QString LiveShadow::KeptPdf() const {
    return folder_ + u'/' + base_ + QStringLiteral("-livefull.pdf");
}

bool LiveShadow::open(QString& error) {
    if (private_)
        return true;
    auto folder = std::make_unique<PrivateFolder>(Root(), QStringLiteral("live/") +
                                                              QFileInfo(folder_).fileName());
    if (!folder->IsOpen()) {
        error = folder->Error();
        return false;
    }
    // What an earlier session left (copies of tabs it had) would hide the project's files.
    folder->Clear();
    // Set only once the folder is open and emptied, so after a failure private_ stays null and the
    // next Prepare tries again.
    private_ = std::move(folder);
    return true;
}

LiveShadow::Prepared LiveShadow::Prepare(const Texts& texts) {
    Prepared prepared;
    if (!open(prepared.error))
        return prepared;
    // Folders below the project's, for the aux files of \include.
    QDirIterator folders(mainFolder_, QDir::Dirs | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    // mid drops the project folder and the slash after it: with /p as the project, /p/ch/a becomes
    // ch/a. Folders past the limit are passed over without an error.
    for (int count = 0; folders.hasNext() && count < MaxFolders; ++count)
        private_->MakeFolders(folders.next().mid(mainFolder_.size() + 1));
    QStringList now;
    for (const auto& [relative, bytes] : texts.sources) {
        if (!private_->Write(relative, bytes, &prepared.error))
            return prepared;
        now << relative;
    }
    for (const QString& old : std::as_const(written_))
        if (!now.contains(old))
            private_->Remove(old);
    written_ = now;
    prepared.mainText = texts.mainText;
    if (!texts.mainInTab) {
        const SettledRead read = ReadFileSettled(main_, 0, AuxCarry::MaxBytes);
        if (!read.ok) {
            prepared.error = QStringLiteral("%1 was not read: %2").arg(main_, read.error);
            return prepared;
        }
        prepared.mainText = QString::fromUtf8(read.bytes);
    }
    const qsizetype ahead = ReadAheadEnd(prepared.mainText);
    prepared.wholeInput = MainName();
    if (ahead >= 0) {
        prepared.wholeInput = WholeJob() + QStringLiteral("-whole.tex");
        // For thesis.tex the wrapper is the preamble up to ahead, then \input{thesis.tex}. The
        // copy it inputs has that part blanked, so the class and packages are not loaded a second
        // time.
        const QString wrapper = prepared.mainText.left(ahead) + QStringLiteral("\n\\input{") +
                                MainName() + QStringLiteral("}\n");
        if (!private_->Write(MainName(), WithReadAheadBlank(prepared.mainText).toUtf8(),
                             &prepared.error) ||
            !private_->Write(prepared.wholeInput, wrapper.toUtf8(), &prepared.error))
            return prepared;
        // Remembering the copy lets the next Prepare remove it, which matters when the text has
        // lost its \begin{document} by then and no blanked copy is written over it.
        if (!now.contains(MainName()))
            written_ << MainName();
    }
    prepared.realBuildChanged = carry_.Refresh(*private_, prepared.notes) > 0;
    return prepared;
}

QString LiveShadow::MainName() const {
    return QFileInfo(main_).fileName();
}

// Goes through the preamble line by line and moves the end past each line that completes a loading
// command. With "\documentclass{article}" (23 characters) as the first line and only macros after
// it, the result is 24, the start of the second line. A preamble that loads nothing gives 0, not
// -1.
qsizetype LiveShadow::ReadAheadEnd(const QString& mainText) {
    const qsizetype begin = mainText.indexOf(QStringLiteral("\\begin{document}"));
    if (begin < 0)
        return -1;
    static const QRegularExpression loads(QStringLiteral(
        "\\\\(documentclass|usepackage|RequirePackage|usetheme|usefonttheme|set[A-Za-z]*font|"
        "new[A-Za-z]*fontfamily|new[A-Za-z]*font)(?![A-Za-z])"));
    qsizetype end = -1;   // after the last line that loads, once its braces are closed
    bool loading = false; // such a line was seen and its braces are not closed yet
    int depth = 0;
    qsizetype lineStart = 0;
    while (lineStart < begin) {
        qsizetype lineEnd = mainText.indexOf(u'\n', lineStart);
        if (lineEnd < 0 || lineEnd >= begin)
            break; // the line of \begin{document} is the body's
        QString line = mainText.mid(lineStart, lineEnd - lineStart);
        // A comment ends the line for TeX.
        for (qsizetype i = 0; i < line.size(); ++i) {
            // Steps over the escaped character as well, so \% does not start a comment and \{ does
            // not change the depth.
            if (line[i] == u'\\') {
                ++i;
            } else if (line[i] == u'%') {
                line.truncate(i);
                break;
            } else if (line[i] == u'{' || line[i] == u'[') {
                ++depth;
            } else if ((line[i] == u'}' || line[i] == u']') && depth > 0) {
                --depth;
            }
        }
        loading = loading || line.contains(loads);
        if (loading && depth == 0) {
            end = lineEnd + 1;
            loading = false;
        }
        lineStart = lineEnd + 1;
    }
    return end >= 0 ? end : 0;
}

QString LiveShadow::WithReadAheadBlank(const QString& mainText) {
    const qsizetype ahead = ReadAheadEnd(mainText);
    QString text = mainText;
    // With -1 the loop does not run and the text comes back unchanged. Carriage returns stay as
    // well, so both the length and the line numbers are kept.
    for (qsizetype i = 0; i < ahead; ++i)
        if (text[i] != u'\n' && text[i] != u'\r')
            text[i] = u' ';
    return text;
}

QString LiveShadow::CopyOf(const QString& file) const {
    return inside(file, mainFolder_) ? folder_ + file.mid(mainFolder_.size()) : QString();
}

QString LiveShadow::ChapterAlone(const QString& changedFile, const QString& mainText,
                                 QString& why) {
    if (!private_ || kept_.pages <= 0 || !inside(changedFile, mainFolder_))
        return {};
    const QString relative = changedFile.mid(mainFolder_.size() + 1);
    const QString name = IncludeOnly::NameOf(IncludeOnly::Included(mainText), relative);
    if (name.isEmpty())
        return {};
    const SettledRead chapter = ReadFileSettled(CopyOf(changedFile), 0, AuxCarry::MaxBytes);
    if (setsSyncTeX(mainText) || (chapter.ok && setsSyncTeX(QString::fromUtf8(chapter.bytes)))) {
        why = QStringLiteral("the text sets \\synctex itself, so a chapter's pages cannot be "
                             "told apart: the whole document runs.");
        return {};
    }
    const QString only = IncludeOnly::Only(mainText, name);
    // The run of it, and what a run of it started ahead reads after the preamble.
    if (only.isEmpty() ||
        !private_->Write(PartJob() + QStringLiteral(".tex"), only.toUtf8(), &why) ||
        !private_->Write(
            PartBody(),
            mainText.mid(mainText.indexOf(QStringLiteral("\\begin{document}"))).toUtf8(), &why))
        return {};
    // The whole run's references, contents and page numbers to start from.
    for (const QString& extension : AuxCarry::JobExtensions()) {
        // A file the whole run did not leave is removed from the chapter's job too, or the chapter
        // would start from the leftovers of an earlier chapter run.
        const QString to = PartJob() + u'.' + extension;
        const SettledRead from =
            ReadFileSettled(folder_ + u'/' + WholeJob() + u'.' + extension, 0, AuxCarry::MaxBytes);
        if (from.ok)
            private_->Write(to, from.bytes);
        else
            private_->Remove(to);
    }
    return name;
}

TeXLog::Result LiveShadow::ReadLog(const QString& job, QStringList& notes) const {
    const SettledRead log =
        ReadFileSettled(folder_ + u'/' + job + QStringLiteral(".log"), 0, MaxBytes);
    if (!log.ok) {
        notes << QStringLiteral("The log of the live run was not read: %1").arg(log.error);
        return {};
    }
    return TeXLog::Parse(log.bytes, folder_);
}

bool LiveShadow::Made(const QString& job) const {
    return QFileInfo(folder_ + u'/' + job + QStringLiteral(".pdf")).isFile();
}

bool LiveShadow::KeepWhole(int pages, QString& error) {
    // Cleared first, so that a failure at any step below leaves no kept run and ChapterAlone asks
    // for a whole one.
    kept_ = {};
    if (!private_)
        return false;
    const QString kept = base_ + QStringLiteral("-livefull");
    for (const QString& extension : {QStringLiteral(".pdf"), QStringLiteral(".synctex")}) {
        // The rename moves the output out of the way of the next whole run. The copy then written
        // under base_ is the one shown, and a spliced PDF can replace it without touching the kept
        // one.
        if (!private_->Rename(WholeJob() + extension, kept + extension)) {
            error = QStringLiteral("The live run's %1 file is missing.").arg(extension);
            return false;
        }
        const SettledRead read = ReadFileSettled(folder_ + u'/' + kept + extension, 0, MaxBytes);
        if (!read.ok || !private_->Write(base_ + extension, read.bytes, &error)) {
            if (!read.ok)
                error = read.error;
            return false;
        }
    }
    private_->Remove(base_ + QStringLiteral(".splice"));
    kept_.pdf = FileStamp::Of(KeptPdf());
    kept_.synctex = FileStamp::Of(folder_ + u'/' + kept + QStringLiteral(".synctex"));
    kept_.pages = pages;
    return pages > 0;
}

// With 12 pages kept, 12 read now pass only if both stamps match as well. After DropKept the kept
// count is 0 and the answer is false whatever is on disk.
bool LiveShadow::KeptIntact(int pagesNow) const {
    return kept_.pages > 0 && pagesNow == kept_.pages && FileStamp::Of(KeptPdf()) == kept_.pdf &&
           FileStamp::Of(folder_ + u'/' + base_ + QStringLiteral("-livefull.synctex")) ==
               kept_.synctex;
}

bool LiveShadow::ShowSpliced(QString& error) {
    const QString shown = base_ + QStringLiteral(".pdf");
    if (!private_ || !private_->Rename(shown + QStringLiteral(".part"), shown)) {
        error = QStringLiteral("The spliced PDF could not take the shown one's place.");
        return false;
    }
    // These records were copied from the whole run and describe its pages, not those of the
    // spliced PDF.
    private_->Remove(base_ + QStringLiteral(".synctex"));
    return true;
}

void LiveShadow::DropKept() {
    kept_ = {};
}
