/*
 * Copies single files of Emscripten's in-memory file system to and from the browser's
 * localStorage. Each mirror call first restores the stored entry into its file, then replaces
 * functions on the global FS object with wrappers that call the earlier ones and save when the
 * path matches. The wrappers stack, so several files can be mirrored side by side, and nothing
 * here takes them off again. Read skips the file system and fetches an entry directly.
 */
#include "platform/backend/web/WebStorage.h"

#include <emscripten/emscripten.h>

#include <cstdlib>

namespace Dodgeball {

namespace {

// The body is JavaScript: the formatter would break its operators.
// clang-format off
EM_JS(void, dodgeball_storage_mirror, (const char* pathText, const char* keyText), {
    var path = UTF8ToString(pathText);
    var key = UTF8ToString(keyText);
    var storage = null;
    try {
        // Reading the property can itself throw when the browser forbids storage, so even this
        // access is guarded.
        storage = window.localStorage;
    } catch (e) {
    }
    if (!storage) {
        console.warn('warning: Local storage unavailable, preferences last for this visit only');
        return;
    }
    var stored = null;
    try {
        // A failed read counts as no entry: stored stays null and the file is left as it was.
        stored = storage.getItem(key);
    } catch (e) {
    }
    var parent = path.substring(0, path.lastIndexOf('/'));
    if (parent) FS.mkdirTree(parent);
    if (stored !== null) FS.writeFile(path, stored);
    var save = function() {
        try {
            storage.setItem(key, FS.readFile(path, {encoding : 'utf8'}));
        } catch (e) {
            console.warn('warning: Preferences could not be kept in local storage: ' + e);
        }
    };
    // Files are written to a temporary name and renamed into place, or written in place and closed.
    var rename = FS.rename;
    FS.rename = function(from, to) {
        // A failing rename throws out of the wrapper, so the stored copy is replaced only after
        // the file is in place.
        rename(from, to);
        if (to === path) save();
    };
    var close = FS.close;
    FS.close = function(stream) {
        // Decided before closing, while the stream is still open. The low two flag bits are the
        // access mode, 0 for read-only, so closing after a plain read saves nothing.
        var written = stream && stream.path === path && (stream.flags & 3) !== 0;
        close(stream);
        if (written) save();
    };
});
// clang-format on

// The same for a binary file, kept in storage as base64; removing the file (or renaming it away) removes the entry.
// The body is JavaScript: the formatter would break its operators.
// clang-format off
EM_JS(void, dodgeball_storage_mirror_binary, (const char* pathText, const char* keyText), {
    var path = UTF8ToString(pathText);
    var key = UTF8ToString(keyText);
    var storage = null;
    try {
        storage = window.localStorage;
    } catch (e) {
    }
    if (!storage) return;
    var parent = path.substring(0, path.lastIndexOf('/'));
    if (parent) FS.mkdirTree(parent);
    try {
        var stored = storage.getItem(key);
        if (stored !== null) {
            // Each decoded character stands for one byte (0 to 255). Malformed base64 throws here,
            // before the file is written.
            var text = atob(stored);
            var bytes = new Uint8Array(text.length);
            for (var i = 0; i < text.length; ++i)
                bytes[i] = text.charCodeAt(i);
            FS.writeFile(path, bytes);
        }
    } catch (e) {
        console.warn('warning: A stored file could not be read back: ' + e);
    }
    var save = function() {
        try {
            var bytes = FS.readFile(path);
            var text = '';
            // Every byte becomes a function argument, and engines limit how many a call may take,
            // hence the slices: 70000 bytes go as 32768, 32768 and 4464.
            for (var i = 0; i < bytes.length; i += 0x8000)
                text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
            storage.setItem(key, btoa(text));
        } catch (e) {
            console.warn('warning: A file could not be kept in local storage: ' + e);
        }
    };
    var forget = function() {
        try {
            storage.removeItem(key);
        } catch (e) {
        }
    };
    var rename = FS.rename;
    FS.rename = function(from, to) {
        rename(from, to);
        if (to === path) save();
        if (from === path) forget();
    };
    var unlink = FS.unlink;
    FS.unlink = function(name) {
        unlink(name);
        if (name === path) forget();
    };
});

// Returns a malloc'd, zero-terminated UTF-8 copy that the caller must free, or null when the entry
// is missing or storage is out of reach.
EM_JS(char*, dodgeball_storage_read, (const char* keyText), {
    var text = null;
    try {
        text = window.localStorage.getItem(UTF8ToString(keyText));
    } catch (e) {
    }
    if (text === null) return 0;
    var bytes = lengthBytesUTF8(text) + 1;
    var ptr = _malloc(bytes);
    stringToUTF8(text, ptr, bytes);
    return ptr;
});
// clang-format on

} // namespace

// Must run before the file's owner first reads it, or the restored text comes too late. Paths are
// compared as exact text.
void WebStorage::MirrorFile(const std::string& path, const std::string& key) {
    dodgeball_storage_mirror(path.c_str(), key.c_str());
}

void WebStorage::MirrorBinaryFile(const std::string& path, const std::string& key) {
    dodgeball_storage_mirror_binary(path.c_str(), key.c_str());
}

std::string WebStorage::Read(const std::string& key) {
    char* text = dodgeball_storage_read(key.c_str());
    if (!text) return {};
    std::string result(text);
    std::free(text);
    return result;
}

} // namespace Dodgeball
