#pragma once
#include <atomic>
#include <cstdint>

namespace Dodgeball {

// Identity and change counter shared by every GPU-backed resource. The back end keys its uploads by Id (never by
// address, which the allocator may reuse) and re-uploads when Version moves on.
class RenderResource {
public:
    RenderResource() : id(NextId()) {}
    RenderResource(const RenderResource&) : id(NextId()) {}
    RenderResource& operator=(const RenderResource&) {
        ++version;
        return *this;
    }
    virtual ~RenderResource() = default;

    std::uint64_t Id() const { return id; }
    std::uint32_t Version() const { return version; }
    // Call after changing the data so the back end uploads it again.
    void MarkChanged() { ++version; }

private:
    static std::uint64_t NextId() {
        static std::atomic<std::uint64_t> counter{1};
        return counter++;
    }
    std::uint64_t id;
    std::uint32_t version = 1;
};

} // namespace Dodgeball
