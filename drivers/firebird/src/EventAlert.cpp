#include "EventAlert.h"

#include <algorithm>
#include <cstring>

#include "ErrorMapping.h"

namespace plusitem::firebird {

namespace {

constexpr ISC_UCHAR kEventBlockVersion = 1;  // EPB_version1

}  // namespace

EventAlert::EventAlert(std::shared_ptr<const ClientApi> api, const std::string& name)
    : api_(std::move(api)), name_(name.substr(0, 255)) {
    // Version, the name's length and bytes, then its count (4 bytes, little endian).
    block_.assign(2 + name_.size() + 4, 0);
    block_[0] = kEventBlockVersion;
    block_[1] = static_cast<ISC_UCHAR>(name_.size());
    for (std::size_t i = 0; i < name_.size(); ++i) {
        block_[2 + i] = static_cast<ISC_UCHAR>(name_[i]);
    }
}

void EventAlert::arm(isc_db_handle* db, std::function<void()> onPosted) {
    std::vector<ISC_UCHAR> block;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        onPosted_ = std::move(onPosted);
        if (queued_ || gone_) {
            return;
        }
        queued_ = true;
        block = block_;
    }
    // Published before the client can call back: see delivered.
    armed_.fetch_add(1, std::memory_order_release);
    // Not under the lock: an engine in this process may deliver at once, on this thread.
    ISC_STATUS_ARRAY status;
    ISC_LONG id = 0;
    api_->isc_que_events(status, db, &id, static_cast<short>(block.size()), block.data(),
                         &EventAlert::delivered, this);
    if (ErrorMapping::failed(status)) {
        const std::lock_guard<std::mutex> lock(mutex_);
        queued_ = false;
        ErrorMapping::check(*api_, status);
    }
}

void EventAlert::forget() {
    std::unique_lock<std::mutex> lock(mutex_);
    gone_ = true;
    queued_ = false;
    onPosted_ = nullptr;
    const std::thread::id self = std::this_thread::get_id();
    delivered_.wait(lock, [&] { return delivering_ == std::thread::id() || delivering_ == self; });
}

void EventAlert::delivered(void* self, ISC_USHORT length, const ISC_UCHAR* updated) {
    auto* alert = static_cast<EventAlert*>(self);
    // The client orders this call after the wait's arming by locks of its own, which a thread
    // checker does not see (the client is not built with it): this read makes the order visible
    // to it, and costs nothing.
    alert->armed_.load(std::memory_order_acquire);
    alert->take(length, updated);
}

void EventAlert::take(ISC_USHORT length, const ISC_UCHAR* updated) {
    std::function<void()> onPosted;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        queued_ = false;
        if (gone_) {
            return;
        }
        // No block: the link the client waits on went (the server ended, the network or the
        // connection was reset). Nothing comes on this attachment any more, so the owner hears of
        // it as of a commit: its check then meets the dead link and connects again.
        if (updated != nullptr && length != 0) {
            // The count as delivered: the next wait comes back once it grows again.
            std::memcpy(block_.data(), updated, std::min<std::size_t>(length, block_.size()));
        }
        onPosted = onPosted_;
        if (!onPosted) {
            return;
        }
        delivering_ = std::this_thread::get_id();
    }
    struct Delivered {
        EventAlert& alert;
        ~Delivered() {
            // Woken under the lock: once forget sees the delivery over, this thread touches the
            // alert no more (the alert may be let go right after).
            const std::lock_guard<std::mutex> lock(alert.mutex_);
            alert.delivering_ = std::thread::id();
            alert.delivered_.notify_all();
        }
    } const done{*this};
    onPosted();
}

}  // namespace plusitem::firebird
