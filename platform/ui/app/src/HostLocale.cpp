/*
 * Records the name of each locale category when it is constructed, and restore() puts back every
 * category whose current name differs from the recorded one.
 */
#include "plusitem/ui/HostLocale.h"

#include <clocale>
#include <cstring>

namespace plusitem::ui {

namespace {

constexpr int kCategory[] = {LC_CTYPE,    LC_NUMERIC,   LC_TIME,        LC_COLLATE,
                             LC_MONETARY, LC_MESSAGES,  LC_PAPER,       LC_NAME,
                             LC_ADDRESS,  LC_TELEPHONE, LC_MEASUREMENT, LC_IDENTIFICATION};

}  // namespace

HostLocale::HostLocale() {
    static_assert(std::size(kCategory) == kCategories);
    for (std::size_t i = 0; i < kCategories; ++i) {
        const char* name = std::setlocale(kCategory[i], nullptr);
        // A category whose name cannot be read is recorded as "C".
        names_[i] = name != nullptr ? name : "C";
    }
}

void HostLocale::restore() const {
    for (std::size_t i = 0; i < kCategories; ++i) {
        const char* now = std::setlocale(kCategory[i], nullptr);
        // Only changed categories are set again, so setlocale is not called for unchanged ones.
        if (now == nullptr || names_[i] != now) {
            std::setlocale(kCategory[i], names_[i].c_str());
        }
    }
}

}  // namespace plusitem::ui
