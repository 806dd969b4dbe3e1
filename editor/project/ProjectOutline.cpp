/*
 * Builds the outline of the current tab's project by reading its main file and, where they are
 * named, the files it inputs, each from its open editor or else from disk. A change restarts a
 * pause; when that runs out, start() sets up the main file and step() works in slices of about a
 * millisecond until the stack of open files is empty. The tree and the lists grow in separate
 * members, so readers keep seeing the last complete outline until finish() swaps them in and emits
 * Updated. Bibliography keys are read apart from this, on request, through the same cache of disk
 * files.
 */
#include "ProjectOutline.h"
#include "SettledRead.h"

#include "Document.h"
#include "TSynEdit.h"
#include "TabDocuments.h"
#include "TextCodec.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <cstring>

using TeXOutline::Entry;
using TeXOutline::Kind;

namespace {
// Lines read at a time: a few hundred microseconds of a dense document.
constexpr int ChunkLines = 1000;
// \input nested deeper than this is not followed (TeX's own limit is about as deep).
constexpr size_t MaxDepth = 16;
} // namespace

// One file being read: from its tab's editor (a chunk of lines at a time, straight out
// of the editor's buffer) or from its text on disk.
struct ProjectOutline::Source {
    QString file;
    // Becomes null if the editor is destroyed during the reading; text is empty then, so the next
    // readChunk() just ends this source.
    QPointer<TSynEdit> editor;
    QByteArray text; // UTF-8, when read from disk
    qsizetype position = 0;
    int nextLine = 1;
    bool read = false;
    // Entries of the last chunk; those before next are in the tree already. They wait here while
    // an input file is read.
    QList<Entry> pending;
    qsizetype next = 0;

    // Replaces pending with the entries of the next lines, so it is called when the former ones
    // are used up. An editor of 2500 lines gives three chunks, and the fourth call sets read.
    void readChunk() {
        pending.clear();
        next = 0;
        if (editor) {
            const long lines = editor->SendScintilla(QsciScintilla::SCI_GETLINECOUNT);
            const long from = nextLine - 1;
            if (from >= lines) {
                read = true;
                return;
            }
            const long to = qMin<long>(from + ChunkLines, lines);
            const long start = editor->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, from);
            const long end = to < lines
                                 ? editor->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, to)
                                 : editor->SendScintilla(QsciScintilla::SCI_GETLENGTH);
            // This points into the editor's own buffer and holds only until the text changes, so
            // it is scanned at once and not stored.
            const auto* data = reinterpret_cast<const char*>(
                editor->SendScintilla(QsciScintilla::SCI_GETRANGEPOINTER, start, end - start));
            if (data)
                TeXOutline::ScanUtf8(data, end - start, nextLine, pending);
            nextLine = int(to) + 1;
            return;
        }
        if (position >= text.size()) {
            read = true;
            return;
        }
        const char* begin = text.constData() + position;
        const char* end = text.constData() + text.size();
        const char* p = begin;
        int lines = 0;
        for (; lines < ChunkLines && p < end; ++lines) {
            const char* lineEnd = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
            // A last line without a line break ends at the end of the text and still counts as a
            // line.
            p = lineEnd ? lineEnd + 1 : end;
        }
        TeXOutline::ScanUtf8(begin, p - begin, nextLine, pending);
        nextLine += lines;
        position = p - text.constData();
    }
};

ProjectOutline::ProjectOutline(TabDocuments& tabs, QObject* parent)
    : QObject(parent), tabs_(tabs), pause_(new QTimer(this)), slices_(new QTimer(this)),
      tree_(std::make_unique<TeXOutline::Tree>()) {
    // Single shot, and each start() begins the wait anew, so steady typing puts the reading off
    // until it stops for PauseMs.
    pause_->setSingleShot(true);
    pause_->setInterval(PauseMs);
    connect(pause_, &QTimer::timeout, this, [this] {
        start();
        slices_->start();
    });
    connect(&tabs, &TabDocuments::TextChanged, this, &ProjectOutline::Schedule);
    connect(&tabs, &TabDocuments::FileNameChanged, this, &ProjectOutline::Schedule);
    // A zero timer: each slice runs once the events waiting (keys first) are handled.
    slices_->setInterval(0);
    connect(slices_, &QTimer::timeout, this, [this] {
        if (step(1.0)) {
            slices_->stop();
            finish();
        }
    });
}

// Defined here because destroying the owned sources needs Source to be a complete type.
ProjectOutline::~ProjectOutline() = default;

// Drops a reading under way, whose line positions may no longer fit the text. What was published
// last stays in use.
void ProjectOutline::Schedule() {
    slices_->stop();
    stack_.clear();
    pause_->start();
}

void ProjectOutline::Rebuild() {
    pause_->stop();
    slices_->stop();
    start();
    // The budget of 1e9 milliseconds makes one call run to the end, so the outline is ready when
    // this returns.
    while (!step(1e9)) {
    }
    finish();
}

// Skips the rest of the pause but still works in slices. A reading already under way is left to go
// on.
void ProjectOutline::Hurry() {
    if (!pause_->isActive())
        return;
    pause_->stop();
    start();
    slices_->start();
}

bool ProjectOutline::Busy() const {
    return pause_->isActive() || slices_->isActive();
}

std::unique_ptr<ProjectOutline::Source> ProjectOutline::open(const QString& file,
                                                             TSynEdit* editor) {
    auto source = std::make_unique<Source>();
    source->file = file;
    source->editor = editor;
    // An open editor comes before the disk, so unsaved changes show in the outline.
    if (!editor)
        source->text = diskText(file);
    return source;
}

QByteArray ProjectOutline::diskText(const QString& file) {
    // A file counts as changed as a document's file does: by its stamp (which file,
    // size, modification and change time), so a rewrite that keeps time and size
    // (cp -p, rsync -t) is read again.
    Cached& cached = disk_[file];
    if (cached.stamp.exists && cached.stamp == FileStamp::Of(file))
        return cached.utf8;
    // Emptied before reading: if that fails, the entry has no stamp and the next call tries again.
    cached = {};
    const SettledRead read = ReadFileSettled(file, 0, 64 * 1024 * 1024);
    if (!read.ok)
        return {};
    try {
        cached.utf8 = TextCodec::Load(read.bytes).text.toUtf8();
    } catch (const std::exception&) {
        return {};
    }
    // Set last, once the text is decoded, and taken from the read itself so that it describes
    // these very bytes.
    cached.stamp = read.stamp;
    return cached.utf8;
}

TSynEdit* ProjectOutline::editorOf(const QString& file) const {
    const Document* document = tabs_.Find(file);
    return document ? document->Editor() : nullptr;
}

void ProjectOutline::start() {
    stack_.clear();
    seen_.clear();
    newLabels_.clear();
    newCommands_.clear();
    newEnvironments_.clear();
    newBibFiles_.clear();
    const Document* document = tabs_.Current();
    TSynEdit* current = document ? document->Editor() : nullptr;
    const QString file = document ? document->FileName() : QString();
    buildingMain_ = file;
    TSynEdit* mainEditor = current;
    // A tab that belongs to another main file shows that file's outline. If the main file is not
    // open, its editor is null and open() reads it from disk.
    if (document && document->ProjectMainFile() != file) {
        buildingMain_ = document->ProjectMainFile();
        mainEditor = editorOf(buildingMain_);
    }
    building_ = std::make_unique<TeXOutline::Tree>(buildingMain_);
    building_->Reserve(tree_->Nodes().size() + 256);
    // Without a tab the stack stays empty, step() is done at once and finish() publishes an empty
    // outline.
    if (!current)
        return;
    // The main file counts as seen, so a file that inputs it back does not start a circle.
    seen_.insert(buildingMain_);
    stack_.push_back(open(buildingMain_, mainEditor));
}

// Gives true when the stack is empty and false when the time is up; the state is in the members,
// so the next call goes on from there. The clock is looked at between chunks and runs of entries,
// so a slice can overrun by one of them.
bool ProjectOutline::step(double budgetMs) {
    QElapsedTimer clock;
    clock.start();
    const QString folder =
        buildingMain_.isEmpty() ? QString() : QFileInfo(buildingMain_).absolutePath();
    while (!stack_.empty()) {
        if (clock.nsecsElapsed() > budgetMs * 1e6)
            return false;
        // The reference outlasts the push_back() below, as the stack holds pointers and the source
        // itself does not move.
        Source& source = *stack_.back();
        if (source.next < source.pending.size()) {
            // Entries are taken one by one: a file read in between goes first.
            bool entered = false;
            // Ends when a file is entered, so its entries come before the rest of this one. For a
            // section A, an input of b and a section C the order is A, b, the contents of b, C.
            while (!entered && source.next < source.pending.size()) {
                const Entry& entry = source.pending[source.next++];
                const int node = building_->Add(entry);
                switch (entry.kind) {
                case Kind::Label:
                    newLabels_.append(entry.text);
                    break;
                case Kind::Command:
                    newCommands_.append(entry.text);
                    break;
                case Kind::Environment:
                    newEnvironments_.append(entry.text);
                    break;
                case Kind::Bibliography:
                    newBibFiles_.append(entry.text);
                    break;
                case Kind::File: {
                    // A document without a name has no folder to look in. The entry keeps its node
                    // but is not followed, as when the nesting is too deep.
                    if (folder.isEmpty() || stack_.size() >= MaxDepth)
                        break;
                    // Names are resolved from the main file's folder, also in files that lie
                    // elsewhere, as TeX does from where it runs.
                    const QString path = TeXOutline::ResolveInput(entry.text, folder);
                    // A file input twice is read at its first place only; the later node stays
                    // without contents.
                    if (path.isEmpty() || seen_.contains(path))
                        break;
                    seen_.insert(path);
                    building_->EnterFile(node, path);
                    stack_.push_back(open(path, editorOf(path)));
                    entered = true;
                    break;
                }
                default:
                    break;
                }
            }
            continue;
        }
        if (!source.read) {
            source.readChunk();
            continue;
        }
        stack_.pop_back();
        // Pairs with EnterFile() above. The main file was not entered that way, so nothing is left
        // when the stack runs empty.
        if (!stack_.empty())
            building_->LeaveFile();
    }
    return true;
}

void ProjectOutline::finish() {
    if (!building_)
        return;
    // Compared before the move below replaces the old tree.
    const bool shapeChanged = !tree_->SameShape(*building_);
    tree_ = std::move(building_);
    mainFile_ = buildingMain_;
    newLabels_.removeDuplicates();
    newCommands_.removeDuplicates();
    newEnvironments_.removeDuplicates();
    labels_ = std::exchange(newLabels_, {});
    commands_ = std::exchange(newCommands_, {});
    environments_ = std::exchange(newEnvironments_, {});
    bibFiles_ = std::exchange(newBibFiles_, {});
    // Comes last, so that receivers find the tree, the main file and the lists all from the same
    // reading.
    emit Updated(shapeChanged);
}

// The main file comes first, then the others in the order of the tree, each once.
QStringList ProjectOutline::Files() const {
    QStringList files;
    if (!mainFile_.isEmpty())
        files << mainFile_;
    for (const TeXOutline::Tree::Node& node : tree_->Nodes())
        if (node.kind == TeXOutline::Kind::File && !node.file.isEmpty() &&
            !files.contains(node.file))
            files << node.file;
    return files;
}

// Reads from disk when asked, and only files whose stamp has changed. The names are taken from the
// main file's folder: refs becomes refs.bib, while a name that ends in .bib in either case is
// kept.
QStringList ProjectOutline::BibKeys() {
    if (mainFile_.isEmpty())
        return {};
    const QDir folder = QFileInfo(mainFile_).absoluteDir();
    QStringList files;
    for (const QString& name : bibFiles_)
        files.append(
            folder.absoluteFilePath(name.endsWith(QLatin1String(".bib"), Qt::CaseInsensitive)
                                        ? name
                                        : name + QStringLiteral(".bib")));
    // If the document names no bibliography, the .bib files in its folder stand in.
    if (files.isEmpty())
        for (const QString& name : folder.entryList({QStringLiteral("*.bib")}, QDir::Files))
            files.append(folder.absoluteFilePath(name));
    QStringList keys;
    for (const QString& file : files) {
        Cached& cached = disk_[file];
        if (!cached.stamp.exists || cached.stamp != FileStamp::Of(file)) {
            // A file that cannot be read adds no keys and is tried again at the next call, since
            // its entry stays without a stamp.
            cached = {};
            const SettledRead read = ReadFileSettled(file);
            if (read.ok) {
                cached.keys = TeXOutline::BibKeys(read.bytes);
                cached.stamp = read.stamp;
            }
        }
        keys += cached.keys;
    }
    keys.removeDuplicates();
    return keys;
}
