/*
 * Deletes a save and its companions in a fixed order: it settles the path, turns away a folder or
 * an absent save, takes the lock, asks, and only then removes. A refusal, a declined question or a
 * failed removal returns 1, while a finished removal and a save that was not there return 0. The
 * lock is a local object that lives to the end of the function, so it spans both the question and
 * the removal.
 */
#include "app/ResetSave.h"

#include "engine/prefs/FileLock.h"
#include "engine/prefs/SqlitePreferenceStore.h"

#include <fmt/ostream.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <istream>
#include <ostream>
#include <string>

namespace App {

// Takes the save's lock first, so that a game playing on the save is never pulled from under it, and removes the
// database and its journal companions only, while it holds the lock.
int ResetSave(const GameOptions& options, std::istream& in, std::ostream& out, std::ostream& err)
{
    std::filesystem::path save = options.savePath.empty() ? Engine::SqlitePreferenceStore::DefaultSavePath()
                                                          : std::filesystem::path(options.savePath);
    std::error_code error;
    if (std::filesystem::is_directory(save, error)) {
        fmt::print(err, "{}: is a folder, not a save; nothing was removed.\n", save.string());
        return 1;
    }
    if (!std::filesystem::exists(save, error)) {
        fmt::print(out, "{}: no save to reset; the next game starts fresh.\n", save.string());
        return 0;
    }
    // EWOULDBLOCK is how a lock attempt that does not wait reports another holder; any other
    // number is a failure of the locking itself and is shown with its system text.
    int lockError = 0;
    Engine::FileLock lock = Engine::FileLock::TryAcquire(save, lockError);
    if (!lock.Held()) {
        if (lockError == EWOULDBLOCK)
            fmt::print(err, "{}: a game is playing on this save; close it first. Nothing was removed.\n",
                       save.string());
        else
            fmt::print(err, "{}: cannot take the save's lock ({}); nothing was removed.\n", save.string(),
                       std::strerror(lockError));
        return 1;
    }
    if (!options.yes) {
        fmt::print(out, "Delete the save {} and start afresh? [y/N] ", save.string());
        out.flush();
        std::string answer;
        // End of input counts as a no, and so does anything but the three exact answers: "Yes"
        // keeps the save.
        if (!std::getline(in, answer) || (answer != "y" && answer != "Y" && answer != "yes")) {
            fmt::print(out, "Kept the save.\n");
            return 1;
        }
    }
    // The database goes last, so that after a failure on a companion it is still there and a
    // second run gets past the existence check. A companion that does not exist sets no error.
    for (const char* suffix : {"-wal", "-shm", ""}) {
        std::filesystem::remove(save.string() + suffix, error);
        if (error) {
            fmt::print(err, "{}{}: cannot be removed ({}).\n", save.string(), suffix, error.message());
            return 1;
        }
    }
    fmt::print(out, "Removed {}; the next game starts fresh.\n", save.string());
    return 0;
}

} // namespace App
