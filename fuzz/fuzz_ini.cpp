// The INI reader and writer: any bytes read, a key written, the file read back.
#include "IniFile.h"

#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One folder serves all runs of the process; truncating the file below keeps a run's bytes
    // from reaching the next.
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fuzz.ini"));
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        // The block closes the file, so its bytes are written out before IniFile opens the path.
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
    }
    IniFile ini(path);
    // The results are dropped: these reads only have to get through arbitrary bytes.
    ini.ReadString(QStringLiteral("TeXSystem"), QStringLiteral("userDefinedPDFViewer"), QString());
    ini.ReadBool(QStringLiteral("TeXSystem"), QStringLiteral("PDFCloseWhenMakePDF"), true);
    ini.ReadInteger(QStringLiteral("Ravolt"), QStringLiteral("EditorFontSize"), 0);
    ini.WriteString(QStringLiteral("TeXSystem"), QStringLiteral("userDefinedPDFViewer"),
                    QStringLiteral("x"));
    // ini still exists here, so the value must have reached the file by the time WriteString
    // returned.
    if (IniFile(path).ReadString(QStringLiteral("TeXSystem"),
                                 QStringLiteral("userDefinedPDFViewer"),
                                 QString()) != QStringLiteral("x"))
        __builtin_trap(); // a value written must read back
    return 0;
}
