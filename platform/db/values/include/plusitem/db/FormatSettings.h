#pragma once

namespace plusitem::db {

// The system's number format as the fields use it to show and read numbers. Kept per record set
// and never taken from the process-wide C locale, which a user interface library may change.
struct FormatSettings {
    char decimalSeparator = '.';

    // The decimal separator of the user's locale (LC_ALL, LC_NUMERIC, LANG), '.' when it has
    // none or it is not a single byte.
    static FormatSettings fromSystem();
};

}  // namespace plusitem::db
