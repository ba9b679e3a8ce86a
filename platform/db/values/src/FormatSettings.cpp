/*
 * Reads the decimal separator of the environment's numeric locale through a separate locale
 * object, leaving the process's locale as it is; when no locale can be made or the separator is
 * not one byte, the default stays.
 */
#include "plusitem/db/FormatSettings.h"

#include <langinfo.h>
#include <locale.h>

#include <cstring>

namespace plusitem::db {

FormatSettings FormatSettings::fromSystem() {
    FormatSettings settings;
    locale_t locale = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0)) {
        return settings;
    }
    const char* radix = nl_langinfo_l(RADIXCHAR, locale);
    if (radix != nullptr && std::strlen(radix) == 1) {
        settings.decimalSeparator = radix[0];
    }
    freelocale(locale);
    return settings;
}

}  // namespace plusitem::db
