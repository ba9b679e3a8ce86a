/*
 * Renders Firebird's day and tick counts as fixed-format text: date shifts the day count onto an
 * epoch of 0000-03-01 and applies civil-from-days arithmetic, time splits ticks into seconds and
 * ten-thousandths.
 */
#include "DateTimeText.h"

#include <cstdio>

namespace plusitem::firebird {

std::string DateTimeText::date(ISC_DATE days) {
    // Firebird counts days from 1858-11-17, which is 678881 days after 0000-03-01 in the
    // proleptic Gregorian calendar; the rest is the usual civil-from-days arithmetic.
    const long long z = static_cast<long long>(days) + 678881;
    // An era is 400 years (146097 days); subtracting 146096 for negative z makes the division
    // round down.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    // Day 0: z 678881, era 4, doe 94493, yoe 258, doy 261, mp 8, giving day 17, month 11, year
    // 1858.
    const long long day = doy - (153 * mp + 2) / 5 + 1;
    // mp counts months from March, so 10 and 11 are January and February of the next year, hence
    // the +1 to year.
    const long long month = mp < 10 ? mp + 3 : mp - 9;
    const long long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    char text[64];
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld", year, month, day);
    return text;
}

std::string DateTimeText::time(ISC_TIME ticks) {
    // 450000000 ticks is 45000 seconds, printed as 12:30:00.0000.
    const unsigned seconds = ticks / ISC_TIME_SECONDS_PRECISION;
    char text[64];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u.%04u", seconds / 3600, seconds / 60 % 60,
                  seconds % 60, static_cast<unsigned>(ticks % ISC_TIME_SECONDS_PRECISION));
    return text;
}

}  // namespace plusitem::firebird
