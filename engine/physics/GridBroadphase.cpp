/*
 * Finds candidate collision pairs by hashing enlarged boxes into grid cells. createProxy and
 * setAabb place a proxy with Enter, then MeetNeighbours runs a Query around it and adds the pairs
 * found to the pair cache at once; calculateOverlappingPairs later drops pairs that have parted
 * and advances the step. Ray and box tests use the same Query without a filter. Queries share one
 * stamp and write it into the proxies, so even a test changes state and two queries must not run
 * at the same time.
 */
#include "engine/physics/GridBroadphase.h"

#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace Engine {

namespace {

// Proxies allocated together in one pool block.
constexpr int kBlock = 256;
// Added on each side of a box, so a unit box gets an enlarged box 1.1 wide.
constexpr btScalar kMargin = btScalar(0.05);
constexpr btScalar kSlack = btScalar(1e-4); // rounding, so that a box is not refitted on every step
// Cell coordinates fit 21 bits each, which puts the edge of the grid thousands of kilometres out.
constexpr int kLimit = (1 << 20) - 1;

// Packs three cell coordinates into one key: x from bit 42, y from bit 21, z from bit 0. Adding
// 2^20 makes negatives positive, so -1 becomes 1048575 and 0 becomes 1048576. Coordinates within
// kLimit map to 1..2097151, so the mask cuts nothing off and distinct cells get distinct keys.
std::uint64_t CellKey(int x, int y, int z)
{
    auto bits = [](int v) { return static_cast<std::uint64_t>(v + (1 << 20)) & 0x1FFFFF; };
    return (bits(x) << 42) | (bits(y) << 21) | bits(z);
}

// Boxes that share just a face count as overlapping. Query and calculateOverlappingPairs both use
// this test, so a pair is not added by one rule and removed by another.
bool Overlap(const btVector3& lowA, const btVector3& highA, const btVector3& lowB, const btVector3& highB)
{
    return lowA.x() <= highB.x() && highA.x() >= lowB.x() && lowA.y() <= highB.y() && highA.y() >= lowB.y() &&
           lowA.z() <= highB.z() && highA.z() >= lowB.z();
}

// Bullet's own test of groups and masks, which the pair cache would make anyway.
bool Collide(int groupA, int maskA, int groupB, int maskB) { return (groupA & maskB) != 0 && (groupB & maskA) != 0; }

bool Contains(const btVector3& outerLow, const btVector3& outerHigh, const btVector3& low, const btVector3& high)
{
    return outerLow.x() <= low.x() && outerLow.y() <= low.y() && outerLow.z() <= low.z() &&
           high.x() <= outerHigh.x() && high.y() <= outerHigh.y() && high.z() <= outerHigh.z();
}

// Calls visit with the key of every cell of the range.
template <class Visit>
void ForEachCell(const std::array<int, 3>& low, const std::array<int, 3>& high, Visit&& visit)
{
    // Both ends of the range are included, so equal low and high still visit one cell.
    for (int x = low[0]; x <= high[0]; ++x)
        for (int y = low[1]; y <= high[1]; ++y)
            for (int z = low[2]; z <= high[2]; ++z)
                visit(CellKey(x, y, z));
}

} // namespace

// A pool slot that is either a living collider or a link in the free list. Bullet sees the base
// class with the exact box; the fields here serve the grid. The range and inCells record where
// Enter put the proxy, and Leave relies on them.
struct GridBroadphase::Proxy final : btBroadphaseProxy {
    btVector3 low{0, 0, 0}; // the enlarged box pairs are decided on
    btVector3 high{0, 0, 0};
    Range range;
    std::uint32_t seen = 0;  // query stamp, so that a collider in several cells is met once
    std::uint32_t moved = 0; // step in which its enlarged box last changed
    // Set between createProxy and destroyProxy; scans over whole pool blocks skip the free slots
    // by it.
    bool live = false;
    bool inCells = false;    // false: one of the oversized
    Proxy* nextFree = nullptr;
};

// Cells covered, with both ends included: low 0 and high 1 on each axis gives 2 * 2 * 2 = 8.
// RangeOf keeps high at or above low, so no factor is zero or negative.
std::size_t GridBroadphase::Range::Count() const
{
    std::size_t count = 1;
    for (int axis = 0; axis < 3; ++axis)
        count *= static_cast<std::size_t>(high[axis] - low[axis] + 1);
    return count;
}

// A size that is zero, negative or NaN falls back to 1. cellSize must stay declared before
// inverseCell, which is computed from it.
GridBroadphase::GridBroadphase(btOverlappingPairCache& pairCache, float size)
    : pairs(pairCache), cellSize(size > 0 ? size : 1.0f), inverseCell(1.0f / cellSize)
{
    // Room for a level the size of the graveyard, so that its running frames never grow the grid.
    cells.reserve(2048);
    store.reserve(32768);
    for (auto& spare : freeBlocks)
        spare.reserve(256);
    // The slot table must exist before the first lookup, and its size must be a power of two
    // because lookups mask with size minus one.
    Rehash(4096);
}

// Defined here because destroying the blocks needs the complete Proxy type.
GridBroadphase::~GridBroadphase() = default;

GridBroadphase::Proxy& GridBroadphase::Allocate()
{
    if (!freeList) {
        // Each proxy keeps its place in the pool as its id: ids stay small and unique among the living.
        const int first = static_cast<int>(blocks.size()) * kBlock;
        blocks.push_back(std::make_unique<Proxy[]>(kBlock));
        Proxy* block = blocks.back().get();
        // Built backwards so that the lowest id is handed out first: the first block gives ids 1
        // to 256, the second 257 to 512.
        for (int i = kBlock - 1; i >= 0; --i) {
            block[i].m_uniqueId = first + i + 1;
            block[i].nextFree = freeList;
            freeList = &block[i];
        }
    }
    Proxy& proxy = *freeList;
    freeList = proxy.nextFree;
    proxy.nextFree = nullptr;
    return proxy;
}

GridBroadphase::Range GridBroadphase::RangeOf(const btVector3& low, const btVector3& high) const
{
    // Out-of-range and NaN coordinates land on the grid's edge rather than in undefined conversions.
    auto coordinate = [this](btScalar v) {
        const float c = std::floor(static_cast<float>(v) * inverseCell);
        // Written as a negated comparison so that NaN, which fails every comparison, is caught
        // here as well.
        if (!(c > -static_cast<float>(kLimit)))
            return -kLimit;
        if (!(c < static_cast<float>(kLimit)))
            return kLimit;
        return static_cast<int>(c);
    };
    Range range;
    for (int axis = 0; axis < 3; ++axis) {
        range.low[axis] = coordinate(low[axis]);
        // Keeps the range from being inverted when the high corner is NaN or below the low one.
        range.high[axis] = std::max(range.low[axis], coordinate(high[axis]));
    }
    return range;
}

// Linear probing from the multiplied key's upper bits. The search ends because CellAt keeps at
// least half of the slots empty, and cells are not removed, so an empty slot proves the key is
// absent. The pointer lasts until CellAt adds a cell.
GridBroadphase::Cell* GridBroadphase::FindCell(std::uint64_t key)
{
    const std::size_t mask = slots.size() - 1;
    for (std::size_t i = (key * 0x9E3779B97F4A7C15ull) >> 40 & mask;; i = (i + 1) & mask) {
        const std::uint32_t slot = slots[i];
        if (slot == 0)
            return nullptr;
        if (cells[slot - 1].key == key)
            return &cells[slot - 1];
    }
}

GridBroadphase::Cell& GridBroadphase::CellAt(std::uint64_t key)
{
    if (Cell* found = FindCell(key))
        return *found;
    // Grows before the cell is added; otherwise Rehash would place the new cell and the code below
    // would place it a second time. With 4096 slots, 2048 cells fit and the next one doubles the
    // table.
    if ((cells.size() + 1) * 2 > slots.size())
        Rehash(slots.size() * 2);
    cells.push_back({key});
    const std::size_t mask = slots.size() - 1;
    std::size_t i = (key * 0x9E3779B97F4A7C15ull) >> 40 & mask;
    while (slots[i] != 0)
        i = (i + 1) & mask;
    slots[i] = static_cast<std::uint32_t>(cells.size());
    return cells.back();
}

// Rebuilds the slots from the cells, whose indices stay the same. The count must be a power of two
// larger than the number of cells, or the probing would not end.
void GridBroadphase::Rehash(std::size_t count)
{
    slots.assign(count, 0);
    const std::size_t mask = count - 1;
    for (std::size_t c = 0; c < cells.size(); ++c) {
        std::size_t i = (cells[c].key * 0x9E3779B97F4A7C15ull) >> 40 & mask;
        while (slots[i] != 0)
            i = (i + 1) & mask;
        slots[i] = static_cast<std::uint32_t>(c + 1);
    }
}

// Returns the offset of a block of 4 << sizeClass members, so class 0 holds 4 and class 3 holds
// 32. A reused block still has its old contents; the cell's count tells which members are valid.
std::uint32_t GridBroadphase::TakeBlock(std::uint32_t sizeClass)
{
    std::vector<std::uint32_t>& spare = freeBlocks[sizeClass];
    if (!spare.empty()) {
        const std::uint32_t offset = spare.back();
        spare.pop_back();
        return offset;
    }
    const auto offset = static_cast<std::uint32_t>(store.size());
    store.resize(store.size() + (std::size_t{4} << sizeClass));
    return offset;
}

// Appends the proxy, moving a full cell to the next size first. A new cell has no block and takes
// class 0; its fifth member moves the four others to a block of 8 and frees the old block for
// reuse.
void GridBroadphase::Link(Cell& cell, Proxy& proxy)
{
    const std::uint32_t capacity = cell.sizeClass == kNoBlock ? 0 : 4u << cell.sizeClass;
    if (cell.count == capacity) {
        const std::uint32_t larger = cell.sizeClass == kNoBlock ? 0 : cell.sizeClass + 1;
        const std::uint32_t offset = TakeBlock(larger); // may move the store: indices only from here
        std::copy_n(store.begin() + cell.offset, cell.count, store.begin() + offset);
        if (cell.sizeClass != kNoBlock)
            freeBlocks[cell.sizeClass].push_back(cell.offset);
        cell.offset = offset;
        cell.sizeClass = larger;
    }
    // The filter is copied, so a change to a linked proxy's group or mask reaches the cells only
    // when it is linked again.
    store[cell.offset + cell.count++] = {&proxy, proxy.m_collisionFilterGroup, proxy.m_collisionFilterMask};
}

// Fills the gap with the last member, so order is not kept. An emptied cell keeps its block for
// later members.
void GridBroadphase::Unlink(Cell& cell, const Proxy& proxy)
{
    const auto first = store.begin() + cell.offset;
    const auto last = first + cell.count;
    if (auto found = std::find_if(first, last, [&](const Member& m) { return m.proxy == &proxy; }); found != last) {
        *found = *(last - 1);
        --cell.count;
    }
}

// Overwrites the stored range, so a proxy that is already placed must go through Leave first.
void GridBroadphase::Enter(Proxy& proxy)
{
    proxy.range = RangeOf(proxy.low, proxy.high);
    proxy.inCells = proxy.range.Count() <= kMaxCells;
    if (!proxy.inCells) {
        oversized.push_back(&proxy);
        return;
    }
    ForEachCell(proxy.range.low, proxy.range.high, [&](std::uint64_t key) { Link(CellAt(key), proxy); });
}

// Walks the stored range rather than one computed from the box, because setAabb has already
// replaced the box when it calls this.
void GridBroadphase::Leave(Proxy& proxy)
{
    if (!proxy.inCells) {
        if (auto found = std::find(oversized.begin(), oversized.end(), &proxy); found != oversized.end()) {
            *found = oversized.back();
            oversized.pop_back();
        }
        return;
    }
    ForEachCell(proxy.range.low, proxy.range.high, [&](std::uint64_t key) {
        if (Cell* cell = FindCell(key))
            Unlink(*cell, proxy);
    });
}

// The visitor must not add, move or remove colliders, since the loops hold a pointer into cells
// and read the store, nor start another query, which would change the stamp.
template <class Visit>
void GridBroadphase::Query(const btVector3& low, const btVector3& high, const Proxy* self, Visit&& visit)
{
    if (++queryStamp == 0) { // wrapped: no proxy may keep a stamp that looks current
        for (auto& block : blocks)
            for (int i = 0; i < kBlock; ++i)
                block[i].seen = 0;
        queryStamp = 1;
    }
    auto offer = [&](Proxy* other) {
        if (other == self || other->seen == queryStamp)
            return;
        // Stamped before the box test, so a proxy that fails it is not tested again in the next
        // cell.
        other->seen = queryStamp;
        if (Overlap(low, high, other->low, other->high))
            visit(*other);
    };
    const Range r = RangeOf(low, high);
    // Scanning the pool replaces visiting more than kMaxCells cells. It covers the oversized
    // proxies too, hence the early return.
    if (r.Count() > kMaxCells) {
        for (auto& block : blocks)
            for (int i = 0; i < kBlock; ++i)
                if (block[i].live && (!self || Collide(self->m_collisionFilterGroup, self->m_collisionFilterMask,
                                                       block[i].m_collisionFilterGroup,
                                                       block[i].m_collisionFilterMask)))
                    offer(&block[i]);
        return;
    }
    ForEachCell(r.low, r.high, [&](std::uint64_t key) {
        // FindCell rather than CellAt, so that a query through empty space creates no cells.
        const Cell* cell = FindCell(key);
        if (!cell)
            return;
        for (std::uint32_t i = cell->offset; i < cell->offset + cell->count; ++i) {
            const Member& member = store[i];
            if (!self || Collide(self->m_collisionFilterGroup, self->m_collisionFilterMask, member.group, member.mask))
                offer(member.proxy);
        }
    });
    for (Proxy* other : oversized)
        if (!self || Collide(self->m_collisionFilterGroup, self->m_collisionFilterMask, other->m_collisionFilterGroup,
                             other->m_collisionFilterMask))
            offer(other);
}

// The stamp marks this proxy's pairs for another look in calculateOverlappingPairs, as the query
// below adds pairs but removes none.
void GridBroadphase::MeetNeighbours(Proxy& proxy)
{
    proxy.moved = step;
    anyMoved = true;
    // The pair cache applies the filter and keeps pairs it already holds.
    Query(proxy.low, proxy.high, &proxy, [&](Proxy& other) { pairs.addOverlappingPair(&proxy, &other); });
}

btBroadphaseProxy* GridBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int /*shapeType*/,
                                               void* userPtr, int collisionFilterGroup, int collisionFilterMask,
                                               btDispatcher* /*dispatcher*/)
{
    Proxy& proxy = Allocate();
    proxy.m_clientObject = userPtr;
    proxy.m_collisionFilterGroup = collisionFilterGroup;
    proxy.m_collisionFilterMask = collisionFilterMask;
    proxy.m_aabbMin = aabbMin;
    proxy.m_aabbMax = aabbMax;
    proxy.low = aabbMin - btVector3(kMargin, kMargin, kMargin);
    proxy.high = aabbMax + btVector3(kMargin, kMargin, kMargin);
    proxy.live = true;
    ++liveCount;
    Enter(proxy);
    MeetNeighbours(proxy);
    return &proxy;
}

void GridBroadphase::destroyProxy(btBroadphaseProxy* handle, btDispatcher* dispatcher)
{
    auto& proxy = static_cast<Proxy&>(*handle);
    // Pairs go first, so the cache keeps no pointer to a slot that Allocate may hand out again.
    pairs.removeOverlappingPairsContainingProxy(&proxy, dispatcher);
    Leave(proxy);
    proxy.live = false;
    proxy.m_clientObject = nullptr;
    proxy.nextFree = freeList;
    freeList = &proxy;
    --liveCount;
}

void GridBroadphase::setAabb(btBroadphaseProxy* handle, const btVector3& aabbMin, const btVector3& aabbMax,
                             btDispatcher* /*dispatcher*/)
{
    auto& proxy = static_cast<Proxy&>(*handle);
    // Taken before the stored box is replaced below; it follows the low corner, so growth on that
    // side also counts as movement.
    const btVector3 delta = aabbMin - proxy.m_aabbMin;
    const btVector3 size = aabbMax - aabbMin;
    proxy.m_aabbMin = aabbMin;
    proxy.m_aabbMax = aabbMax;
    // A box that shrank a lot (a scale tween, a jump from a large shape) gets an enlarged box of its new size; one
    // that turns (a rotated cube's box breathes by half) keeps its own.
    const btVector3 loose = (proxy.high - proxy.low) - size * btScalar(2.5);
    // Both conditions must hold to keep the box. If size 4 shrinks to 1, the enlarged 4.1 leaves
    // 4.1 - 2.5 = 1.6, above the limit of about 0.1, and is refitted. A box of zero thickness
    // leaves exactly its two margins, which is why the limit includes them.
    if (Contains(proxy.low, proxy.high, aabbMin, aabbMax) && loose.x() <= 2 * kMargin + kSlack &&
        loose.y() <= 2 * kMargin + kSlack && loose.z() <= 2 * kMargin + kSlack)
        return;
    // Reaches half its size ahead in the direction it moves, so that a walker leaves its box every few steps.
    btVector3 low = aabbMin - btVector3(kMargin, kMargin, kMargin);
    btVector3 high = aabbMax + btVector3(kMargin, kMargin, kMargin);
    // A unit box moved from x = 0 to 0.2 gets 0.15 to 1.75. Two more such steps end at 1.6 and
    // stay inside; the third reaches 1.8 and is refitted.
    for (int axis = 0; axis < 3; ++axis) {
        if (delta[axis] < 0)
            low[axis] -= size[axis] * btScalar(0.5);
        else if (delta[axis] > 0)
            high[axis] += size[axis] * btScalar(0.5);
    }
    proxy.low = low;
    proxy.high = high;
    const Range range = RangeOf(low, high);
    // Cells hold pointers to the proxy, not its box, so an unchanged range needs no relinking.
    if (!(range == proxy.range) || !proxy.inCells) {
        Leave(proxy);
        Enter(proxy);
    }
    MeetNeighbours(proxy);
}

// Returns the exact box last set, not the enlarged one.
void GridBroadphase::getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const
{
    aabbMin = proxy->m_aabbMin;
    aabbMax = proxy->m_aabbMax;
}

void GridBroadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
                             const btVector3& aabbMin, const btVector3& aabbMax)
{
    // One box spans the whole ray, so a long diagonal ray can cover more than kMaxCells cells and
    // make Query scan the pool.
    btVector3 low = rayFrom, high = rayFrom;
    low.setMin(rayTo);
    high.setMax(rayTo);
    low += aabbMin; // a swept box widens the ray by its own extents
    high += aabbMax;
    Query(low, high, nullptr, [&](Proxy& proxy) { rayCallback.process(&proxy); });
}

void GridBroadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback)
{
    Query(aabbMin, aabbMax, nullptr, [&](Proxy& proxy) { callback.process(&proxy); });
}

// Only pairs with a proxy stamped in the current step are tested, since the boxes of the others
// have not changed. Without any stamp the pair array is not read at all.
void GridBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher)
{
    if (anyMoved) {
        // Backwards: a removal moves the last pair, already looked at, into the freed place.
        btBroadphasePairArray& array = pairs.getOverlappingPairArray();
        for (int i = array.size() - 1; i >= 0; --i) {
            if (i >= array.size())
                continue; // a removal's callback removed more than one pair
            auto& a = static_cast<Proxy&>(*array[i].m_pProxy0);
            auto& b = static_cast<Proxy&>(*array[i].m_pProxy1);
            if ((a.moved == step || b.moved == step) && !Overlap(a.low, a.high, b.low, b.high))
                pairs.removeOverlappingPair(&a, &b, dispatcher);
        }
    }
    anyMoved = false;
    // Advancing the step makes the existing stamps out of date, so those pairs are skipped until
    // one of their proxies is refitted.
    ++step;
}

// Joins the exact boxes of the living proxies by walking the whole pool, so the cost follows the
// pool size. With none alive, the result is a zero box at the origin.
void GridBroadphase::getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const
{
    bool any = false;
    for (const auto& block : blocks)
        for (int i = 0; i < kBlock; ++i) {
            const Proxy& proxy = block[i];
            if (!proxy.live)
                continue;
            if (!any) {
                aabbMin = proxy.m_aabbMin;
                aabbMax = proxy.m_aabbMax;
                any = true;
            }
            aabbMin.setMin(proxy.m_aabbMin);
            aabbMax.setMax(proxy.m_aabbMax);
        }
    if (!any)
        aabbMin = aabbMax = btVector3(0, 0, 0);
}

} // namespace Engine
