/*
 * Gives a test an empty folder of its own that is deleted with the object, and helpers that read
 * and write whole files as raw bytes.
 */
#include "support/TempFolder.h"

#include <unistd.h>

#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace TestSupport {

TempFolder::TempFolder()
{
    static int counter = 0;
    // The process id separates test processes running side by side, the counter the folders within
    // one process.
    folder = fs::temp_directory_path() /
             ("gravekeeper-test-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
    fs::remove_all(folder);
    fs::create_directories(folder);
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    // The overload with an error code reports a failed delete without throwing, which a destructor
    // must not do.
    fs::remove_all(folder, ignored);
}

std::size_t TempFolder::EntryCount() const
{
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

} // namespace TestSupport
