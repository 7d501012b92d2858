#pragma once

#include <SQLiteCpp/Database.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

struct sqlite3;

namespace Engine {

// Copies a WAL database's log back into the database on a thread and a connection of its own. Left to
// SQLite, that copy runs inside the commit that fills the log and stalls it for 10 ms and more.
//
// Concurrency: the writer's connection stays on its owner's thread. The only code of this class that runs
// there is the constructor, the destructor, TakeFailure and the commit hook, which takes the mutex for a
// moment; the checkpointer's connection is touched only by the checkpoint thread. A PASSIVE checkpoint takes
// no lock a writer waits for (only, for a moment, the write lock while it rereads a header that a commit is
// rewriting), so commits do not block on it; the WAL index that SQLite shares between the connections of
// the process keeps the two consistent. The thread runs at the lowest priority, so that on a busy machine it
// is the copy that waits, not the game.
class WalCheckpointer {
public:
    struct Settings {
        // A checkpoint starts as soon as a commit leaves at least this many pages in the log...
        int pagesPerCheckpoint = 256;
        // ...and otherwise this long after a write, so that an idle game's log is emptied too.
        std::chrono::milliseconds idleDelay{1000};
    };

    // Turns the writer's automatic checkpoints off and hooks its commits. checkpointer must be another
    // connection to the same database, already in WAL mode.
    WalCheckpointer(sqlite3* writer, SQLite::Database checkpointer, Settings settings);
    // Unhooks the writer, stops the thread after a last checkpoint and joins it. Call on the writer's thread.
    ~WalCheckpointer();
    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;

    // The first checkpoint failure since the last call, for the writer's thread to report: the log is not
    // safe to write from the checkpoint thread.
    std::optional<std::string> TakeFailure();

private:
    static int OnCommit(void* self, sqlite3* db, const char* schema, int pagesInLog);
    void Run();
    void Checkpoint();

    sqlite3* writer;
    SQLite::Database connection;
    const Settings settings;

    std::mutex mutex;
    std::condition_variable wake;
    // Guarded by mutex.
    bool written = false;
    bool logFull = false;
    bool stopping = false;
    std::optional<std::string> failure;

    std::thread thread; // last: starts once everything it reads exists
};

} // namespace Engine
