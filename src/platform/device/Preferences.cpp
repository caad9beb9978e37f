/*
 * Keeps integer settings in a sorted map that is filled from a JSON file at construction and
 * written back only by Save. Loading takes the whole file or nothing, and problems with the file
 * end in a log line rather than an error for the caller. Shared hands out either a replacement
 * store or a default one built on first use.
 */
#include "platform/device/Preferences.h"

#include "platform/device/DataFolder.h"
#include "platform/device/Log.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>
#include <unistd.h>

namespace Dodgeball {

namespace {

constexpr const char* ReadWarning = "Preferences could not be read, using defaults: ";
constexpr const char* SaveWarning = "Preferences could not be saved: ";

// The pointer is not owned: whoever sets a replacement keeps it alive while it is in use.
Preferences*& SharedReplacement() {
    static Preferences* replacement = nullptr;
    return replacement;
}

} // namespace

Preferences::Preferences(std::filesystem::path path) : file(std::move(path)) {
    Load();
}

void Preferences::Load() {
    // Cleared first, so every early return below leaves an empty store and GetInt gives its
    // callers' defaults.
    values.clear();
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        // The first launch: nothing is wrong, so it is information rather than a warning.
        Log::Info(std::string(ReadWarning) + "no file at " + file.string());
        return;
    }
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    if (in) text << in.rdbuf();
    if (!in || in.bad()) {
        Log::Warning(std::string(ReadWarning) + "cannot open " + file.string());
        return;
    }
    // With exceptions off, bad JSON, an empty file included, comes back as a discarded value.
    const nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded() || !doc.is_object()) {
        Log::Warning(std::string(ReadWarning) + "not a JSON object in " + file.string());
        return;
    }
    // Filled aside and moved into values only after the last entry passes.
    std::map<std::string, int, std::less<>> loaded;
    for (const auto& [key, value] : doc.items()) {
        // The unsigned test is needed because large values wrap in the signed reads:
        // 18446744073709551615 reads as -1 there and would pass both range checks. Fractions,
        // booleans and strings fail the first test.
        const bool fits = value.is_number_integer() && value.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                          value.get<std::int64_t>() <= std::numeric_limits<int>::max() &&
                          !(value.is_number_unsigned() && value.get<std::uint64_t>() > std::numeric_limits<int>::max());
        if (!fits) {
            // A file we did not write: trust none of it rather than half of it.
            Log::Warning(std::string(ReadWarning) + "value of \"" + key + "\" is not an integer in " + file.string());
            return;
        }
        loaded.emplace(key, value.get<int>());
    }
    values = std::move(loaded);
}

int Preferences::GetInt(std::string_view key, int defaultValue) const {
    const auto it = values.find(key);
    return it != values.end() ? it->second : defaultValue;
}

void Preferences::SetInt(std::string_view key, int value) {
    const auto it = values.find(key);
    if (it != values.end())
        it->second = value;
    else
        values.emplace(std::string(key), value);
}

bool Preferences::HasKey(std::string_view key) const {
    return values.find(key) != values.end();
}

void Preferences::DeleteKey(std::string_view key) {
    const auto it = values.find(key);
    if (it != values.end()) values.erase(it);
}

void Preferences::DeleteAll() {
    values.clear();
}

bool Preferences::Save() const {
    // Starts as an object so that an empty store is written as {}; a default json value would be
    // null, which Load rejects.
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [key, value] : values)
        doc[key] = value;
    const std::string text = doc.dump(2) + "\n";

    // The temp file sits beside the target so that the rename stays within one file system.
    std::filesystem::path temp = file;
    // The process id keeps two running copies from writing the same temporary file.
    temp += ".tmp" + std::to_string(static_cast<long>(::getpid()));
    std::error_code ec;
    // The error is not checked here: if the folder is missing, opening the temporary file fails
    // below and is reported there.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (out) out << text;
        // Flushed before the check, so that errors in writing buffered text show up while the old
        // file is still untouched.
        out.flush();
        if (!out) {
            out.close();
            std::filesystem::remove(temp, ec);
            Log::Warning(std::string(SaveWarning) + "cannot write " + temp.string());
            return false;
        }
    }
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        // A second error code keeps the rename's reason for the warning.
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        Log::Warning(std::string(SaveWarning) + ec.message());
        return false;
    }
    return true;
}

Preferences& Preferences::Shared() {
    // Checked first, so a replacement set early keeps the default file from being loaded at all.
    if (Preferences* replacement = SharedReplacement()) return *replacement;
    static Preferences shared(DataFolder::Path() / FileName);
    return shared;
}

Preferences* Preferences::SetShared(Preferences* replacement) {
    Preferences* previous = SharedReplacement();
    SharedReplacement() = replacement;
    return previous;
}

} // namespace Dodgeball
