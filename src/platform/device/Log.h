#pragma once
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Dodgeball {

enum class LogLevel { Info, Warning };

// The game's log: one line per event, information or warning, to stderr by default. A line break
// inside a text is written as a space so every event stays one line.
class Log {
public:
    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Write(LogLevel level, std::string_view text);

    // Receives every line instead of stderr; an empty sink restores stderr. Returns the old one.
    using Sink = std::function<void(LogLevel, std::string_view)>;
    static Sink SetSink(Sink sink);

    // Collects the lines logged during its lifetime (instead of writing them to stderr).
    class Capture {
    public:
        struct Line {
            LogLevel Level;
            std::string Text;
        };
        Capture();
        ~Capture();
        Capture(const Capture&) = delete;
        Capture& operator=(const Capture&) = delete;
        std::vector<Line> Lines() const;
        std::vector<std::string> Warnings() const;
        std::vector<std::string> Infos() const;

    private:
        mutable std::mutex mutex;
        std::vector<Line> lines;
        Sink previous;
    };
};

} // namespace Dodgeball
