#include "engine/physics/GridBroadphase.h"

#include "engine/core/Random.h"

#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <utility>
#include <vector>

using Engine::GridBroadphase;

namespace {

struct Box {
    btVector3 low, high;
    btBroadphaseProxy* proxy = nullptr;
};

bool Overlap(const btVector3& lowA, const btVector3& highA, const btVector3& lowB, const btVector3& highB)
{
    for (int axis = 0; axis < 3; ++axis)
        if (lowA[axis] > highB[axis] || highA[axis] < lowB[axis])
            return false;
    return true;
}

// A box grown on every side by one and a half times its size and four margins holds any enlarged box the
// broadphase keeps for it: the box may have shrunk a little and moved across its enlarged box since that was made.
bool Near(const Box& a, const Box& b)
{
    auto grow = [](const Box& box, btVector3& low, btVector3& high) {
        const btVector3 reach = (box.high - box.low) * btScalar(1.5) + btVector3(0.21f, 0.21f, 0.21f);
        low = box.low - reach;
        high = box.high + reach;
    };
    btVector3 lowA, highA, lowB, highB;
    grow(a, lowA, highA);
    grow(b, lowB, highB);
    return Overlap(lowA, highA, lowB, highB);
}

std::set<std::pair<const void*, const void*>> PairsIn(btHashedOverlappingPairCache& cache)
{
    std::set<std::pair<const void*, const void*>> pairs;
    btBroadphasePairArray& array = cache.getOverlappingPairArray();
    for (int i = 0; i < array.size(); ++i) {
        const void* a = array[i].m_pProxy0;
        const void* b = array[i].m_pProxy1;
        pairs.insert(a < b ? std::pair{a, b} : std::pair{b, a});
    }
    return pairs;
}

} // namespace

// Boxes of every size walk, jump across the grid, leave and come back, in all three dimensions and on both sides
// of zero, with a few larger than the grid keeps in cells. After every detection the cache holds every pair whose
// boxes overlap, no pair twice, and no pair of boxes that are not near each other.
TEST(GridBroadphase, PairsFollowTheBoxesThroughWalksJumpsDeparturesAndArrivals)
{
    btHashedOverlappingPairCache cache;
    GridBroadphase grid(cache, 4.0f);
    Engine::Random random(11);
    auto uniform = [&](float low, float high) { return random.Range(low, high); };
    auto place = [&](Box& box) {
        const btVector3 centre(uniform(-30, 30), uniform(-6, 10), uniform(-30, 30));
        const float roll = uniform(0, 1);
        const float half = roll < 0.03f ? uniform(20, 40) : roll < 0.2f ? uniform(2, 6) : uniform(0.1f, 1.2f);
        box.low = centre - btVector3(half, half * 0.5f, half);
        box.high = centre + btVector3(half, half * 0.5f, half);
    };
    std::vector<Box> boxes(400);
    for (Box& box : boxes) {
        place(box);
        box.proxy = grid.createProxy(box.low, box.high, 0, &box, 1, 1, nullptr);
    }

    for (int step = 0; step < 200; ++step) {
        for (Box& box : boxes) {
            const float roll = uniform(0, 1);
            if (box.proxy && roll < 0.4f) {
                const btVector3 move(uniform(-0.3f, 0.3f), uniform(-0.1f, 0.1f), uniform(-0.3f, 0.3f));
                box.low += move;
                box.high += move;
                grid.setAabb(box.proxy, box.low, box.high, nullptr);
            } else if (box.proxy && roll < 0.42f) {
                place(box);
                grid.setAabb(box.proxy, box.low, box.high, nullptr);
            } else if (box.proxy && roll < 0.44f) {
                grid.destroyProxy(box.proxy, nullptr);
                box.proxy = nullptr;
            } else if (!box.proxy && roll < 0.1f) {
                place(box);
                box.proxy = grid.createProxy(box.low, box.high, 0, &box, 1, 1, nullptr);
            }
        }
        grid.calculateOverlappingPairs(nullptr);

        const auto pairs = PairsIn(cache);
        ASSERT_EQ(pairs.size(), static_cast<std::size_t>(cache.getNumOverlappingPairs())) << "at step " << step;
        for (std::size_t i = 0; i < boxes.size(); ++i)
            for (std::size_t j = i + 1; j < boxes.size(); ++j) {
                const Box& a = boxes[i];
                const Box& b = boxes[j];
                if (!a.proxy || !b.proxy)
                    continue;
                const void* x = a.proxy < b.proxy ? a.proxy : b.proxy;
                const void* y = a.proxy < b.proxy ? b.proxy : a.proxy;
                const bool held = pairs.count({x, y}) == 1;
                if (Overlap(a.low, a.high, b.low, b.high)) {
                    ASSERT_TRUE(held) << "boxes " << i << " and " << j << " overlap at step " << step;
                } else if (!Near(a, b)) {
                    ASSERT_FALSE(held) << "boxes " << i << " and " << j << " are apart at step " << step;
                }
            }
    }
}

TEST(GridBroadphase, BoxQueriesMeetEachColliderOnceHoweverManyCellsItCovers)
{
    btHashedOverlappingPairCache cache;
    GridBroadphase grid(cache, 1.0f);
    btBroadphaseProxy* small = grid.createProxy({0.2f, 0.2f, 0.2f}, {0.4f, 0.4f, 0.4f}, 0, nullptr, 1, 1, nullptr);
    btBroadphaseProxy* wide = grid.createProxy({-3.5f, -0.5f, -3.5f}, {3.5f, 0.5f, 3.5f}, 0, nullptr, 1, 1, nullptr);
    btBroadphaseProxy* huge = grid.createProxy({-60, -60, -60}, {60, 60, 60}, 0, nullptr, 1, 1, nullptr);
    btBroadphaseProxy* far = grid.createProxy({900, 0, 900}, {901, 1, 901}, 0, nullptr, 1, 1, nullptr);

    struct Counter final : btBroadphaseAabbCallback {
        std::vector<const btBroadphaseProxy*> met;
        bool process(const btBroadphaseProxy* proxy) override
        {
            met.push_back(proxy);
            return true;
        }
    };
    struct Case {
        btVector3 low, high;
        std::set<const btBroadphaseProxy*> expected;
    };
    const Case cases[] = {
        {{-3, -0.5f, -3}, {3, 0.5f, 3}, {small, wide, huge}},      // spans many of the wide box's cells
        {{0.3f, 0.3f, 0.3f}, {0.3f, 0.3f, 0.3f}, {small, wide, huge}}, // a point
        {{20, 20, 20}, {21, 21, 21}, {huge}},
        {{-1000, -1000, -1000}, {1000, 1000, 1000}, {small, wide, huge, far}}, // larger than the grid walks
    };
    for (const Case& c : cases) {
        Counter counter;
        grid.aabbTest(c.low, c.high, counter);
        const std::set<const btBroadphaseProxy*> met(counter.met.begin(), counter.met.end());
        EXPECT_EQ(counter.met.size(), met.size()) << "a collider was met twice";
        EXPECT_EQ(met, c.expected);
    }

    // The small, the wide and the huge box overlap each other; the far one overlaps nobody.
    EXPECT_EQ(cache.getNumOverlappingPairs(), 3);
    grid.destroyProxy(wide, nullptr);
    EXPECT_EQ(cache.getNumOverlappingPairs(), 1);
    EXPECT_EQ(grid.ProxyCount(), 3u);
}

TEST(GridBroadphase, ReusedProxiesKeepIdsUniqueAmongTheLiving)
{
    btHashedOverlappingPairCache cache;
    GridBroadphase grid(cache, 4.0f);
    std::vector<btBroadphaseProxy*> proxies;
    for (int i = 0; i < 600; ++i)
        proxies.push_back(grid.createProxy({0, 0, 0}, {1, 1, 1}, 0, nullptr, 1, 1, nullptr));
    for (int i = 0; i < 600; i += 2)
        grid.destroyProxy(proxies[static_cast<std::size_t>(i)], nullptr);
    for (int i = 0; i < 600; i += 2)
        proxies[static_cast<std::size_t>(i)] = grid.createProxy({0, 0, 0}, {1, 1, 1}, 0, nullptr, 1, 1, nullptr);

    std::set<int> ids;
    for (const btBroadphaseProxy* proxy : proxies)
        ids.insert(proxy->getUid());
    EXPECT_EQ(ids.size(), proxies.size());
    EXPECT_EQ(cache.getNumOverlappingPairs(), 600 * 599 / 2);
}

// A collider thrown to infinity or given NaN lands on the grid's edge instead of an undefined conversion, and
// still leaves cleanly.
TEST(GridBroadphase, CoordinatesBeyondTheGridLandOnItsEdge)
{
    btHashedOverlappingPairCache cache;
    GridBroadphase grid(cache, 4.0f);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    btBroadphaseProxy* a = grid.createProxy({1e30f, 0, 0}, {inf, 1, 1}, 0, nullptr, 1, 1, nullptr);
    btBroadphaseProxy* b = grid.createProxy({nan, nan, nan}, {nan, nan, nan}, 0, nullptr, 1, 1, nullptr);
    btBroadphaseProxy* c = grid.createProxy({0, 0, 0}, {1, 1, 1}, 0, nullptr, 1, 1, nullptr);
    grid.setAabb(c, {-inf, -1, -1}, {-1e30f, 1, 1}, nullptr);
    grid.calculateOverlappingPairs(nullptr);
    for (btBroadphaseProxy* proxy : {a, b, c})
        grid.destroyProxy(proxy, nullptr);
    EXPECT_EQ(grid.ProxyCount(), 0u);
    EXPECT_EQ(cache.getNumOverlappingPairs(), 0);
}

// Groups and masks are Bullet's own test: colliders of layers that ignore each other never pair, however crowded
// their cell, while a box query still meets all of them.
TEST(GridBroadphase, LayersThatIgnoreEachOtherNeverPairButQueriesMeetThem)
{
    btHashedOverlappingPairCache cache;
    GridBroadphase grid(cache, 4.0f);
    constexpr int kWalker = 1, kItem = 2;
    std::vector<btBroadphaseProxy*> items;
    for (int i = 0; i < 40; ++i) // a crowded rack: one cell outgrows several blocks
        items.push_back(grid.createProxy({0.1f * i, 0, 0}, {0.1f * i + 0.5f, 0.5f, 0.5f}, 0, nullptr, kItem, kWalker,
                                         nullptr));
    EXPECT_EQ(cache.getNumOverlappingPairs(), 0); // items ignore items
    btBroadphaseProxy* walker = grid.createProxy({-1, 0, 0}, {0, 1, 1}, 0, nullptr, kWalker, kWalker, nullptr);
    for (float x = -1; x < 5; x += 0.1f)
        grid.setAabb(walker, {x, 0, 0}, {x + 1, 1, 1}, nullptr);
    EXPECT_EQ(cache.getNumOverlappingPairs(), 0) << "a walker that ignores items paired with one";
    btBroadphaseProxy* picker = grid.createProxy({0, 0, 0}, {4.5f, 1, 1}, 0, nullptr, kWalker, kItem, nullptr);
    EXPECT_EQ(cache.getNumOverlappingPairs(), 40);

    struct Counter final : btBroadphaseAabbCallback {
        int met = 0;
        bool process(const btBroadphaseProxy*) override { return ++met > 0; }
    } counter;
    grid.aabbTest({0, 0, 0}, {5, 1, 1}, counter);
    EXPECT_EQ(counter.met, 42);

    for (std::size_t i = 0; i < items.size(); i += 2)
        grid.destroyProxy(items[i], nullptr);
    grid.setAabb(picker, {0, 0, 0}, {4.6f, 1, 1}, nullptr);
    grid.calculateOverlappingPairs(nullptr);
    EXPECT_EQ(cache.getNumOverlappingPairs(), 20);
}
