#pragma once
// What tells one state of a file on the disk from another.

#include <QString>
#include <cstdint>

namespace platform {

// Which file it is (device and inode) and when it was last written. A copy that keeps the
// times sets the modification time back, but nothing sets the status-change time back: every
// write, rename or change of rights moves it on.
struct FileStamp
{
    std::int64_t size = -1;    // -1: the file could not be read
    std::int64_t modified = 0; // nanoseconds
    std::int64_t changed = 0;  // nanoseconds
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileStamp&) const = default;
};

FileStamp fileStamp(const QString& path);

} // namespace platform
