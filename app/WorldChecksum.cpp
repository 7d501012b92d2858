/*
 * Folds the save entries, the records and the component positions into one running hash, so the
 * order of the calls is itself part of the result. Each list and each text is preceded by its
 * size, which keeps neighbouring data from running together. Compute refills the three member
 * lists on every call, so one instance must not be used by two threads at once.
 */
#include "app/WorldChecksum.h"

#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "gameplay/Movement.h"
#include "gameplay/ZombieHP.h"
#include "model/item_carrying/CarryableItem.h"

#include <bit>
#include <cstring>

namespace App {

namespace {

class Fnv1a {
public:
    void Bytes(const void* data, std::size_t size)
    {
        // Unsigned bytes keep a value of 0x80 or more from being sign-extended into the upper bits
        // of the hash.
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            hash ^= p[i];
            hash *= 0x100000001b3ULL;
        }
    }
    template <class T>
    void Value(T value)
    {
        // Hashes the value as it lies in memory, so T must have no padding, and the result depends
        // on the machine's byte order.
        Bytes(&value, sizeof value);
    }
    void Text(std::string_view text)
    {
        // With the length first, "ab" then "c" hashes differently from "a" then "bc".
        Value<std::uint64_t>(text.size());
        Bytes(text.data(), text.size());
    }
    void Position(const Engine::Vec3& p)
    {
        // Bit patterns make the comparison exact: 0.0 and -0.0 compare equal as floats but hash
        // differently.
        Value(std::bit_cast<std::uint32_t>(p.x));
        Value(std::bit_cast<std::uint32_t>(p.y));
        Value(std::bit_cast<std::uint32_t>(p.z));
    }
    std::uint64_t Result() const { return hash; }

private:
    std::uint64_t hash = 0xcbf29ce484222325ULL;
};

template <class T>
void Gather(const Engine::Scene& scene, std::vector<T*>& out)
{
    out.clear();
    for (std::size_t i = 0; i < scene.RootCount(); ++i)
        scene.Root(i).GetComponentsInChildren<T>(out);
}

} // namespace

std::uint64_t WorldChecksum::Compute(const SaveMirror::Entries& save, const SaveMirror::Records& records,
                                     const Engine::Scene& scene)
{
    Fnv1a hash;
    hash.Value<std::uint64_t>(save.size());
    for (const auto& [key, value] : save) {
        hash.Text(key);
        // The kind tells int 0 from float 0.0f, whose four bytes are all zero in both cases.
        hash.Value<std::uint8_t>(static_cast<std::uint8_t>(value.index()));
        if (const int* i = std::get_if<int>(&value))
            hash.Value(*i);
        else if (const float* f = std::get_if<float>(&value))
            hash.Value(std::bit_cast<std::uint32_t>(*f));
        else
            hash.Text(std::get<std::string>(value));
    }
    hash.Value<std::uint64_t>(records.size());
    for (const auto& [name, value] : records) {
        hash.Text(name);
        hash.Value(value);
    }
    Gather(scene, players);
    Gather(scene, zombies);
    Gather(scene, items);
    // The counts keep a zombie that left from reading as an item that moved.
    hash.Value<std::uint64_t>(players.size());
    for (const auto* player : players)
        hash.Position(player->_body ? player->_body->Position() : player->GetNode().Position());
    hash.Value<std::uint64_t>(zombies.size());
    for (const auto* zombie : zombies)
        hash.Position(zombie->GetNode().Position());
    hash.Value<std::uint64_t>(items.size());
    for (const auto* item : items)
        hash.Position(item->GetNode().Position());
    return hash.Result();
}

} // namespace App
