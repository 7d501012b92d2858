#pragma once

#include <string>
#include <string_view>

namespace Engine {

// Persistent key-value store of int, float and text values. A missing key, or a key that holds another
// kind, reads as the default (0, 0.0 or empty text unless the caller gives another).
class IPreferenceStore {
public:
    // What a Commit did: `wrote` when changes reached the file; `failed` when there were changes and they did not
    // (the store has stopped saving, see the store's own notes).
    struct CommitResult {
        bool wrote = false;
        bool failed = false;
    };

    enum class EKind { Int, Float, Text };

    virtual ~IPreferenceStore() = default;

    virtual bool HasKey(std::string_view key) const = 0;
    virtual int GetInt(std::string_view key, int defaultValue = 0) const = 0;
    virtual float GetFloat(std::string_view key, float defaultValue = 0.0f) const = 0;
    virtual std::string GetString(std::string_view key, std::string_view defaultValue = {}) const = 0;
    // Whether the key's entry reads as a value of `kind` as it stands, not as the default: false for a missing key,
    // an entry of another kind, or a value that no entry of the kind can hold. Quiet: nothing is logged.
    virtual bool Holds(std::string_view key, EKind kind) const = 0;
    virtual void SetInt(std::string_view key, int value) = 0;
    virtual void SetFloat(std::string_view key, float value) = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;
    virtual void DeleteKey(std::string_view key) = 0;
    virtual void DeleteAll() = 0;

    // Makes every set and delete since the last commit durable together, as one change. Call it once after each
    // frame (or after an action outside the frame loop), so that the file only ever holds states the world
    // passed through at a frame's end. Reads see the writes before their commit. A store that keeps nothing
    // beyond the process commits nothing.
    virtual CommitResult Commit() { return {}; }
};

} // namespace Engine
