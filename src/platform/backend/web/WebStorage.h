#pragma once
#include <string>

namespace Dodgeball {

// The browser's localStorage behind one file of the in-memory file system: MirrorFile writes the stored text to
// the file (when there is one) and from then on copies the file back into storage whenever it is renamed into place
// or closed after writing. Code that keeps its data in files (the preferences) thereby persists across visits
// without knowing about the browser. Storage that is full or forbidden (private mode) only logs a warning.
class WebStorage {
public:
    static void MirrorFile(const std::string& path, const std::string& key);
    // The same for a binary file (kept as base64, written whole by a rename into place); removing the file or
    // renaming it away forgets the stored copy.
    static void MirrorBinaryFile(const std::string& path, const std::string& key);
    // The stored text, or empty when there is none.
    static std::string Read(const std::string& key);
};

} // namespace Dodgeball
