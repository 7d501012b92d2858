/*
 * Takes a flock on a freshly opened descriptor and ties it to the object: moving hands the
 * descriptor on, and destruction closes it, which releases the lock.
 */
#include "engine/prefs/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace Engine {

FileLock FileLock::TryAcquire(const std::filesystem::path& path, int& error)
{
    error = 0;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = errno;
        return {};
    }
    int result;
    // A signal can interrupt the call, which is no refusal, so it is tried again.
    do
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        // Saved before close, which may overwrite errno.
        error = errno;
        ::close(fd);
        return {};
    }
    return FileLock(fd);
}

bool FileLock::Names(const std::filesystem::path& path) const
{
    struct stat held {};
    struct stat named {};
    if (descriptor < 0 || ::fstat(descriptor, &held) != 0 || ::stat(path.c_str(), &named) != 0)
        return false;
    // Device and inode together identify a file, so a new file under the old name compares
    // unequal.
    return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

FileLock::~FileLock()
{
    if (descriptor >= 0)
        ::close(descriptor); // the lock goes with the descriptor
}

// The source is left at -1, so its destructor closes nothing.
FileLock::FileLock(FileLock&& other) noexcept : descriptor(std::exchange(other.descriptor, -1)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept
{
    if (this != &other) {
        if (descriptor >= 0)
            ::close(descriptor);
        descriptor = std::exchange(other.descriptor, -1);
    }
    return *this;
}

} // namespace Engine
