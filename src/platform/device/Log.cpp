/*
 * Turns each message into a single line and hands it to the installed sink, or to stderr when
 * there is none. One mutex guards both the sink and the output, so lines from different threads do
 * not mix. Capture builds on SetSink: it swaps in a sink that stores lines and later puts the old
 * one back, so nested captures must end in reverse order.
 */
#include "platform/device/Log.h"

#include <cstdio>

namespace Dodgeball {

namespace {

std::mutex& SinkMutex() {
    static std::mutex m;
    return m;
}

Log::Sink& CurrentSink() {
    static Log::Sink sink;
    return sink;
}

} // namespace

void Log::Info(std::string_view text) {
    Write(LogLevel::Info, text);
}

void Log::Warning(std::string_view text) {
    Write(LogLevel::Warning, text);
}

void Log::Write(LogLevel level, std::string_view text) {
    std::string line(text);
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    // The lock is held while the sink runs, so a sink must not log or call SetSink itself.
    std::lock_guard lock(SinkMutex());
    if (auto& sink = CurrentSink()) {
        sink(level, line);
        return;
    }
    std::fprintf(stderr, "%s%s\n", level == LogLevel::Warning ? "warning: " : "", line.c_str());
    std::fflush(stderr);
}

Log::Sink Log::SetSink(Sink sink) {
    std::lock_guard lock(SinkMutex());
    Sink previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return previous;
}

Log::Capture::Capture() {
    // The sink holds this object's address, so a Capture must stay in place while installed.
    previous = SetSink([this](LogLevel level, std::string_view text) {
        std::lock_guard lock(mutex);
        lines.push_back({level, std::string(text)});
    });
}

Log::Capture::~Capture() {
    SetSink(std::move(previous));
}

std::vector<Log::Capture::Line> Log::Capture::Lines() const {
    std::lock_guard lock(mutex);
    return lines;
}

std::vector<std::string> Log::Capture::Warnings() const {
    std::lock_guard lock(mutex);
    std::vector<std::string> out;
    for (const auto& l : lines)
        if (l.Level == LogLevel::Warning) out.push_back(l.Text);
    return out;
}

std::vector<std::string> Log::Capture::Infos() const {
    std::lock_guard lock(mutex);
    std::vector<std::string> out;
    for (const auto& l : lines)
        if (l.Level == LogLevel::Info) out.push_back(l.Text);
    return out;
}

} // namespace Dodgeball
