#include "engine/time/FramePool.h"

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
    FreeBlock*& head = lists().heads[sizeClass];
    if (head) {
        FreeBlock* block = head;
        head = block->next;
        return block;
    }
    return ::operator new(sizeClass * kGranule);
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
