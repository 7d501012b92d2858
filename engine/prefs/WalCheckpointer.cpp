#include "engine/prefs/WalCheckpointer.h"

#include <sqlite3.h>

#include <sys/resource.h>
#include <unistd.h>

#include <utility>

namespace Engine {

WalCheckpointer::WalCheckpointer(sqlite3* writerConnection, SQLite::Database checkpointer, Settings chosen)
    : writer(writerConnection), connection(std::move(checkpointer)), settings(chosen)
{
#ifdef __EMSCRIPTEN__
    // The browser build has no threads: SQLite copies the log inside the commit that fills it, which costs
    // little in a file system held in memory.
    sqlite3_wal_autocheckpoint(writer, settings.pagesPerCheckpoint);
#else
    // In this order: setting wal_autocheckpoint installs SQLite's own hook, which ours then replaces.
    sqlite3_wal_autocheckpoint(writer, 0);
    sqlite3_wal_hook(writer, &WalCheckpointer::OnCommit, this);
    thread = std::thread([this] { Run(); });
#endif
}

WalCheckpointer::~WalCheckpointer()
{
#ifndef __EMSCRIPTEN__
    sqlite3_wal_hook(writer, nullptr, nullptr);
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    wake.notify_one();
    thread.join();
#endif
}

std::optional<std::string> WalCheckpointer::TakeFailure()
{
    std::lock_guard lock(mutex);
    return std::exchange(failure, std::nullopt);
}

int WalCheckpointer::OnCommit(void* self, sqlite3*, const char*, int pagesInLog)
{
    auto& checkpointer = *static_cast<WalCheckpointer*>(self);
    bool full = pagesInLog >= checkpointer.settings.pagesPerCheckpoint;
    {
        std::lock_guard lock(checkpointer.mutex);
        checkpointer.written = true;
        full = full && !checkpointer.logFull; // one wake-up per checkpoint, not one per commit
        checkpointer.logFull = checkpointer.logFull || full;
    }
    if (full)
        checkpointer.wake.notify_one();
    return SQLITE_OK;
}

void WalCheckpointer::Run()
{
    // The lowest priority (Linux sets it per thread): on a busy machine the processor goes to the game's
    // thread first. The locks it keeps across I/O are none that a commit waits for; the others it holds for
    // moments only.
#ifndef __EMSCRIPTEN__
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
#endif
    std::unique_lock lock(mutex);
    while (!stopping) {
        wake.wait_for(lock, settings.idleDelay, [this] { return stopping || logFull; });
        if (stopping || !written)
            continue;
        written = logFull = false;
        lock.unlock();
        Checkpoint();
        lock.lock();
    }
    lock.unlock();
    Checkpoint();
}

void WalCheckpointer::Checkpoint()
{
    const int rc = sqlite3_wal_checkpoint_v2(connection.getHandle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr,
                                             nullptr);
    if (rc == SQLITE_OK || rc == SQLITE_BUSY) // busy: another checkpoint is running; the next one catches up
        return;
    std::string message = sqlite3_errmsg(connection.getHandle());
    std::lock_guard lock(mutex);
    if (!failure)
        failure = std::move(message);
}

} // namespace Engine
