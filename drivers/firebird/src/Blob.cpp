/*
 * Reads or writes a whole blob in segments of at most kSegment bytes. A private Blob owns the
 * handle, so when a check throws midway its destructor cancels a blob being written or closes one
 * being read.
 */
#include "Blob.h"

#include <algorithm>

#include "ErrorMapping.h"

namespace plusitem::firebird {

namespace {
// Fits the unsigned short length that the segment calls take.
constexpr unsigned short kSegment = 32768;
}

Blob::~Blob() {
    if (handle_ != 0) {
        ISC_STATUS_ARRAY status;
        // An unfinished new blob is thrown away; an unfinished read is simply closed.
        if (writing_) {
            api_.isc_cancel_blob(status, &handle_);
        } else {
            api_.isc_close_blob(status, &handle_);
        }
    }
}

std::string Blob::read(const ClientApi& api, isc_db_handle* db, isc_tr_handle* tr, ISC_QUAD id) {
    Blob blob(api);
    ISC_STATUS_ARRAY status;
    api.isc_open_blob2(status, db, tr, &blob.handle_, &id, 0, nullptr);
    ErrorMapping::check(api, status);
    std::string bytes;
    char buffer[kSegment];
    for (;;) {
        unsigned short length = 0;
        // isc_segment means buffer was filled with part of a longer segment; the loop appends it
        // and reads on until isc_segstr_eof.
        const ISC_STATUS rc = api.isc_get_segment(status, &blob.handle_, &length, kSegment, buffer);
        if (rc == isc_segstr_eof) {
            break;
        }
        if (rc != 0 && rc != isc_segment) {  // isc_segment: a part of a longer segment
            ErrorMapping::check(api, status);
        }
        bytes.append(buffer, length);
    }
    api.isc_close_blob(status, &blob.handle_);
    ErrorMapping::check(api, status);
    return bytes;
}

ISC_QUAD Blob::write(const ClientApi& api, isc_db_handle* db, isc_tr_handle* tr,
                     const std::string& bytes) {
    Blob blob(api);
    // Set before creating the blob, so a failure makes the destructor cancel the blob instead of
    // closing it.
    blob.writing_ = true;
    ISC_QUAD id{};
    ISC_STATUS_ARRAY status;
    api.isc_create_blob2(status, db, tr, &blob.handle_, &id, 0, nullptr);
    ErrorMapping::check(api, status);
    // For 70000 bytes the segments are 32768, 32768 and 4464; empty bytes put no segment and leave
    // an empty blob.
    for (std::size_t at = 0; at < bytes.size(); at += kSegment) {
        const auto length =
            static_cast<unsigned short>(std::min<std::size_t>(kSegment, bytes.size() - at));
        api.isc_put_segment(status, &blob.handle_, length, bytes.data() + at);
        ErrorMapping::check(api, status);
    }
    api.isc_close_blob(status, &blob.handle_);
    ErrorMapping::check(api, status);
    return id;
}

}  // namespace plusitem::firebird
