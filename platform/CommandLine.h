#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// The start's command line: file names and the caret options -C<column> and
// -L<line> (option letters in either case), and the messages a later start hands them
// over in. "--inverse-search" before a file marks a viewer's inverse search: the file
// is shown in a tab of its own, never in place of the active tab's text.
namespace CommandLine {

// 1 opens a file, 2 sets the caret column, 3 the caret line, 4 shows a file for an
// inverse search; the caret codes act on the tab the code 1 or 4 before them showed.
enum Code : std::uint32_t {
    OpenFileCode = 1,
    CaretColumnCode = 2,
    CaretLineCode = 3,
    ShowFileCode = 4,
};

inline const QString InverseSearchOption = QStringLiteral("--inverse-search");

struct Message {
    std::uint32_t code;
    QString text;
    bool operator==(const Message& o) const { return code == o.code && text == o.text; }
};

// 2 for -C..., 3 for -L..., 0 for anything else.
std::uint32_t OptionCode(const QString& parameter);

// The characters after an option's two letters, at most 15 of them.
QString OptionText(const QString& parameter);

// A command's number: a decimal that fits a signed 32-bit integer, else 0.
int ReadInteger(const QString& text);

// What a second start sends to the first instance, in order: code 1 (code 4 after
// "--inverse-search") for every parameter naming a file (expanded against
// currentFolder, so it names the file the user meant; a file to open may not exist
// yet, one to show must; a folder is none), then codes 2 and 3 for the
// caret options in their order. The caret options thus apply to the file just
// opened. An option is never a file name.
std::vector<Message> HandOffMessages(const QStringList& parameters, const QString& currentFolder);

// What a first start does: open the first parameter that is not an option (expanded;
// empty when there is none), then apply every caret option in order.
struct FirstStart {
    QString fileName;
    std::vector<Message> caret;
};
FirstStart PlanFirstStart(const QStringList& parameters, const QString& currentFolder);

} // namespace CommandLine
