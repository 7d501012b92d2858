#pragma once

#include <filesystem>

namespace Engine {

// An advisory whole-file lock (flock), held while the object lives and released by the kernel when the
// process dies, so a killed game never leaves a stale lock behind. Each holder opens the file anew, so two
// holders conflict even inside one process.
//
// On a database file: closing any descriptor of a file drops every POSIX record lock this process holds on
// it, which are SQLite's locks. Destroy the lock only after the file's SQLite connections are closed.
class FileLock {
public:
    // Creates the file when it is missing. On failure the result holds no lock and error is the errno:
    // EWOULDBLOCK when another holder has the lock.
    [[nodiscard]] static FileLock TryAcquire(const std::filesystem::path& path, int& error);

    FileLock() = default;
    ~FileLock();
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool Held() const { return descriptor >= 0; }
    // Whether `path` still names the file this lock holds (not removed, not replaced by another file).
    bool Names(const std::filesystem::path& path) const;

private:
    explicit FileLock(int descriptor) : descriptor(descriptor) {}

    int descriptor = -1;
};

} // namespace Engine
