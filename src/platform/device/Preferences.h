#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace Dodgeball {

// Integers stored under string keys, kept in a small JSON object file. The file is read once, when
// the store is made: a missing, unreadable or corrupt file gives the defaults (an empty store) and
// one warning line. SetInt changes memory only; Save writes the file atomically (temp file, then
// rename), so a crash mid-write leaves the previous file whole.
class Preferences {
public:
    static constexpr const char* FileName = "dodgeball-preferences.json";

    explicit Preferences(std::filesystem::path file);

    int GetInt(std::string_view key, int defaultValue = 0) const;
    void SetInt(std::string_view key, int value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();
    // Writes the file; on failure logs one warning line and returns false (the store is kept).
    bool Save() const;
    const std::filesystem::path& File() const { return file; }

    // The store the game uses: FileName in the data folder, loaded on first use. Tests may put
    // their own store in its place; nullptr restores the default. Returns the previous stand-in.
    static Preferences& Shared();
    static Preferences* SetShared(Preferences* replacement);

private:
    void Load();

    std::filesystem::path file;
    std::map<std::string, int, std::less<>> values;
};

} // namespace Dodgeball
