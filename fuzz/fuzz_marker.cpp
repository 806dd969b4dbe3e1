// The main-project marker of the first two lines.
#include "ProjectMarker.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    ProjectMainFromMarker(bytes, QStringLiteral("/doc/chap"));
    return 0;
}
