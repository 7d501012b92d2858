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
    std::size_t CellCount() const { return cells.size(); }

private:
    struct Range {
        std::array<int, 3> low{}, high{};
        bool operator==(const Range&) const = default;
        std::size_t Count() const;
    };
    struct Proxy;
    // A cell's members are a list through one shared pool, so that a collider entering a cell it never stood in
    // takes a free entry instead of growing a list of that cell's own.
    struct Entry {
        Proxy* proxy;
        std::uint32_t next; // index plus one; 0 ends the list
    };
    struct Cell {
        std::uint64_t key = 0;
        std::uint32_t head = 0;
    };

    Proxy& Allocate();
    Range RangeOf(const btVector3& low, const btVector3& high) const;
    void Enter(Proxy& proxy);
    void Leave(Proxy& proxy);
    Cell* FindCell(std::uint64_t key);
    Cell& CellAt(std::uint64_t key);
    void Link(Cell& cell, Proxy& proxy);
    void Unlink(Cell& cell, const Proxy& proxy);
    void Rehash(std::size_t slots);
    // Calls visit once for every other collider whose enlarged box meets [low, high].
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
    std::vector<Entry> entries;
    std::uint32_t freeEntries = 0; // index plus one
    std::vector<std::uint32_t> slots; // open addressing: index into cells plus one, 0 for empty
    std::vector<Proxy*> oversized;
    std::uint32_t queryStamp = 0;
    std::uint32_t step = 1;
    bool anyMoved = false;
};

} // namespace Engine
