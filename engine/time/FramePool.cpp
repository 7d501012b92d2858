#include "engine/time/FramePool.h"

#include <algorithm>
#include <new>

namespace Engine {

namespace {

constexpr std::size_t kGranule = 64;
constexpr std::size_t kClasses = 64; // frames up to 4 KiB are pooled

struct FreeBlock {
    FreeBlock* next;
};

struct Lists {
    FreeBlock* heads[kClasses] = {};
    std::size_t created[kClasses] = {};
    ~Lists()
    {
        for (FreeBlock*& head : heads)
            while (head) {
                FreeBlock* next = head->next;
                ::operator delete(head);
                head = next;
            }
    }
};

Lists& lists()
{
    thread_local Lists instance;
    return instance;
}

std::size_t ClassOf(std::size_t size) { return (size + kGranule - 1) / kGranule; }

} // namespace

void* FramePool::Allocate(std::size_t size)
{
    std::size_t sizeClass = ClassOf(size);
    if (sizeClass >= kClasses)
        return ::operator new(size);
    Lists& all = lists();
    FreeBlock*& head = all.heads[sizeClass];
    if (!head) {
        // A class that runs dry doubles: a crowd of routines reaching a size it never had before allocates a few
        // times early in a game instead of once in every frame that sets a new record.
        const std::size_t more = std::max<std::size_t>(all.created[sizeClass], 4);
        for (std::size_t i = 0; i < more; ++i) {
            auto* block = static_cast<FreeBlock*>(::operator new(sizeClass * kGranule));
            block->next = head;
            head = block;
        }
        all.created[sizeClass] += more;
    }
    FreeBlock* block = head;
    head = block->next;
    return block;
}

void FramePool::Free(void* pointer, std::size_t size) noexcept
{
    std::size_t sizeClass = ClassOf(size);
    if (sizeClass >= kClasses) {
        ::operator delete(pointer);
        return;
    }
    auto* block = static_cast<FreeBlock*>(pointer);
    FreeBlock*& head = lists().heads[sizeClass];
    block->next = head;
    head = block;
}

} // namespace Engine
