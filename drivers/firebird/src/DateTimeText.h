#pragma once

#include <ibase.h>

#include <string>

namespace plusitem::firebird {

// Firebird's date and time values as the text the data layers carry: "YYYY-MM-DD",
// "HH:MM:SS.ffff" (ten-thousandths, Firebird's own precision) and the two joined by a blank.
class DateTimeText {
  public:
    static std::string date(ISC_DATE days);
    static std::string time(ISC_TIME ticks);
    static std::string timestamp(const ISC_TIMESTAMP& ts) {
        return date(ts.timestamp_date) + ' ' + time(ts.timestamp_time);
    }
};

}  // namespace plusitem::firebird
