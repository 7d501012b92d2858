#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace TestSupport {

// A folder of its own under the system's temporary directory, unique per process and instance, removed
// with everything in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return folder; }
    std::filesystem::path File(const std::string& name = "save.db") const { return folder / name; }
    std::size_t EntryCount() const;

private:
    std::filesystem::path folder;
};

// A file's bytes as they stand; empty for a missing file.
std::string ReadBytes(const std::filesystem::path& path);
// Replaces the file's bytes.
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);

} // namespace TestSupport
