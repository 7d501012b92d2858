#pragma once

#include <BulletCollision/BroadphaseCollision/btBroadphaseInterface.h>
#include <BulletCollision/BroadphaseCollision/btBroadphaseProxy.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class btOverlappingPairCache;

namespace Engine {

// Bullet's broadphase on a uniform grid of cubic cells, hashed by cell. A tree's queries walk from its root, so
// every move costs more as the level grows, and its nodes are spread over the heap; here a move looks at the few
// cells around the collider and nothing else, so a step costs what the moved colliders cost, at any level size.
//
// Pairs are decided on a collider's enlarged box: its box grown by a margin and by half its size in the direction
// it last moved. A collider that stays inside its enlarged box costs one comparison; one that leaves it gets a
// new one, moves between cells and meets its neighbours again. A pair is added when two enlarged boxes start to
// overlap and removed at the next detection after they stop; the narrow phase decides what touches.
//
// A collider covering more than kMaxCells cells is kept in a list of its own that every query also reads; a level
// that has many of them wants a larger cell.
class GridBroadphase final : public btBroadphaseInterface {
public:
    static constexpr std::size_t kMaxCells = 512;

    // The pair cache outlives the broadphase.
    GridBroadphase(btOverlappingPairCache& pairCache, float cellSize);
    ~GridBroadphase() override;
    GridBroadphase(const GridBroadphase&) = delete;
    GridBroadphase& operator=(const GridBroadphase&) = delete;

    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr,
                                   int collisionFilterGroup, int collisionFilterMask, btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;
    void getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const override;
    // Offers every collider whose enlarged box meets the ray's box; the callback makes the exact test.
    void rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
                 const btVector3& aabbMin, const btVector3& aabbMax) override;
    // Every collider whose enlarged box meets the box, each once.
    void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback) override;
    // Removes the pairs whose enlarged boxes parted since the last call.
    void calculateOverlappingPairs(btDispatcher* dispatcher) override;
    btOverlappingPairCache* getOverlappingPairCache() override { return &pairs; }
    const btOverlappingPairCache* getOverlappingPairCache() const override { return &pairs; }
    void getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const override;
    void printStats() override {}

    std::size_t ProxyCount() const { return liveCount; }

private:
    struct Range {
        std::array<int, 3> low{}, high{};
        bool operator==(const Range&) const = default;
        std::size_t Count() const;
    };
    struct Proxy;
    // A cell's members lie side by side in one shared store, so that a scan of a crowded cell reads them in order.
    // Blocks come in sizes of 4 << k members; a cell that outgrows its block moves to a larger one and leaves the
    // old one to the next cell of that size, so that a running level takes its blocks from the free lists instead
    // of the heap. Each member's filter sits beside it: a walker among colliders of a layer it ignores reads the
    // block only.
    struct Member {
        Proxy* proxy;
        int group;
        int mask;
    };
    static constexpr std::uint32_t kNoBlock = ~0u;
    struct Cell {
        std::uint64_t key = 0;
        std::uint32_t offset = 0;
        std::uint32_t count = 0;
        std::uint32_t sizeClass = kNoBlock;
    };

    Proxy& Allocate();
    Range RangeOf(const btVector3& low, const btVector3& high) const;
    void Enter(Proxy& proxy);
    void Leave(Proxy& proxy);
    Cell* FindCell(std::uint64_t key);
    Cell& CellAt(std::uint64_t key);
    void Link(Cell& cell, Proxy& proxy);
    std::uint32_t TakeBlock(std::uint32_t sizeClass);
    void Unlink(Cell& cell, const Proxy& proxy);
    void Rehash(std::size_t slots);
    // Calls visit once for every collider whose enlarged box meets [low, high] and, for a collider's own query,
    // whose groups and masks let the two collide.
    template <class Visit>
    void Query(const btVector3& low, const btVector3& high, const Proxy* self, Visit&& visit);
    void MeetNeighbours(Proxy& proxy);

    btOverlappingPairCache& pairs;
    float cellSize;
    float inverseCell;
    std::vector<std::unique_ptr<Proxy[]>> blocks; // proxies never move: Bullet keeps pointers to them
    Proxy* freeList = nullptr;
    std::size_t liveCount = 0;
    std::vector<Cell> cells;
    std::vector<Member> store;
    std::array<std::vector<std::uint32_t>, 24> freeBlocks; // offsets into the store, by size class
    std::vector<std::uint32_t> slots; // open addressing: index into cells plus one, 0 for empty
    std::vector<Proxy*> oversized;
    std::uint32_t queryStamp = 0;
    std::uint32_t step = 1;
    bool anyMoved = false;
};

} // namespace Engine
