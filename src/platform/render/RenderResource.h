#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <utility>

namespace Dodgeball {

// Identity and change counter shared by every GPU-backed resource. The back end keys its uploads by Id (never by
// address, which the allocator may reuse) and re-uploads when Version moves on.
//
// Once the GPU holds a resource its owner may free the CPU copy with DropData, naming how to make it again: the
// generator or loader that built it, run into this same resource. A lost GPU context forgets every upload, and the
// back end then brings dropped data back with RegenerateData for the one upload it needs, and drops it again.
class RenderResource {
public:
    using Regenerator = std::function<void()>;

    RenderResource() : id(NextId()) {}
    // A copy holds whatever data the original holds now; it does not share the original's regenerator.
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

    // Frees the CPU data; regenerate must fill it in again exactly as it was (it may call MarkChanged). The version
    // stays, so what the GPU holds stays valid.
    void DropData(Regenerator regenerate) {
        regenerator = std::move(regenerate);
        ReleaseData();
        dropped = true;
    }
    bool DataDropped() const { return dropped; }
    // Makes dropped data again and keeps it until DropDataAgain; true when the data is there afterwards. A
    // resource whose data is only a regenerable copy counts as unchanged, hence const.
    bool RegenerateData() const {
        if (!dropped) return true;
        if (!regenerator) return false;
        regenerator();
        dropped = false;
        return true;
    }
    // Frees data brought back by RegenerateData, with the regenerator it was dropped with.
    void DropDataAgain() const {
        if (dropped || !regenerator) return;
        const_cast<RenderResource*>(this)->ReleaseData();
        dropped = true;
    }
    // Like DropData, once the GPU holds the data: the back end calls DropAfterUpload after its first upload (for a
    // resource drawn straight after it is built, so the data is not made twice).
    void DropDataOnceUploaded(Regenerator regenerate) { pendingRegenerator = std::move(regenerate); }
    bool DropPendingUpload() const { return static_cast<bool>(pendingRegenerator); }
    void DropAfterUpload() const {
        if (!pendingRegenerator) return;
        auto* self = const_cast<RenderResource*>(this);
        self->DropData(std::move(self->pendingRegenerator));
        self->pendingRegenerator = nullptr;
    }

protected:
    // Frees the type's CPU arrays (keeping what drawing needs without them: sizes, ranges, bounds).
    virtual void ReleaseData() {}

private:
    static std::uint64_t NextId() {
        static std::atomic<std::uint64_t> counter{1};
        return counter++;
    }
    std::uint64_t id;
    std::uint32_t version = 1;
    Regenerator regenerator, pendingRegenerator;
    mutable bool dropped = false;
};

} // namespace Dodgeball
