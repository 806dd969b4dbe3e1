// Windows: the system's calls under FileStamp and ReadFileSettled. A file's identity is
// its volume's serial number and its file index; its times are the last write and the
// last change (of data or attributes) of its basic information.
#include "FileAccess.h"

#include "SystemText.h"
#include <io.h>

#include <windows.h>

namespace {

// A FILETIME-scaled count (100 ns since 1601) as nanoseconds since 1970.
qint64 toUnixNs(LONGLONG ticks) {
    constexpr LONGLONG From1601To1970 = 116444736000000000LL;
    return qint64(ticks - From1601To1970) * 100;
}

LONGLONG ticksOf(const FILETIME& time) {
    return LONGLONG((ULONGLONG(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

HANDLE open(const QString& path, DWORD access) {
    // Folders open too (backup semantics), so that they are told apart from files.
    return CreateFileW(reinterpret_cast<const wchar_t*>(path.utf16()), access,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

FileStamp stampOf(HANDLE file, bool& regular) {
    regular = false;
    BY_HANDLE_FILE_INFORMATION info{};
    FILE_BASIC_INFO basic{};
    if (!GetFileInformationByHandle(file, &info) ||
        !GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic))
        return {};
    regular =
        GetFileType(file) == FILE_TYPE_DISK && !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    FileStamp stamp;
    stamp.exists = true;
    stamp.device = info.dwVolumeSerialNumber;
    stamp.inode = (quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    stamp.size = qint64((quint64(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    stamp.modifiedNs = toUnixNs(ticksOf(info.ftLastWriteTime));
    stamp.changedNs = toUnixNs(basic.ChangeTime.QuadPart);
    return stamp;
}

} // namespace

FileStamp FileStamp::Of(const QString& path) {
    return FileAccess::StampOfPath(path);
}

FileStamp FileStamp::OfDescriptor(int fd) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (handle == INVALID_HANDLE_VALUE)
        return {};
    bool regular = false;
    return stampOf(handle, regular);
}

namespace FileAccess {

Handle OpenForReading(const QString& path, QString& error) {
    HANDLE file = open(path, GENERIC_READ);
    if (file == INVALID_HANDLE_VALUE) {
        error = SystemErrorText(GetLastError());
        return {};
    }
    return {reinterpret_cast<std::intptr_t>(file)};
}

void Close(Handle file) {
    CloseHandle(reinterpret_cast<HANDLE>(file.value));
}

FileStamp StampOf(Handle file, bool& regular) {
    return stampOf(reinterpret_cast<HANDLE>(file.value), regular);
}

qint64 Read(Handle file, char* into, qint64 size, QString& error) {
    DWORD got = 0;
    if (!ReadFile(reinterpret_cast<HANDLE>(file.value), into, DWORD(size), &got, nullptr)) {
        error = SystemErrorText(GetLastError());
        return -1;
    }
    return qint64(got);
}

FileStamp StampOfPath(const QString& path) {
    if (path.isEmpty())
        return {};
    HANDLE file = open(path, FILE_READ_ATTRIBUTES);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    bool regular = false;
    const FileStamp stamp = stampOf(file, regular);
    CloseHandle(file);
    return stamp;
}

qint64 NowNs() {
    FILETIME now{};
    GetSystemTimePreciseAsFileTime(&now);
    return toUnixNs(ticksOf(now));
}

} // namespace FileAccess
